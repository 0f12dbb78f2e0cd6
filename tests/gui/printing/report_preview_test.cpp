/*
 * Drives the report preview as a user would, through its tool buttons, fields, keys and wheel, and
 * reads back page, zoom and status. Doc() supplies a report whose row count decides how many pages
 * there are, Button() finds a control by its tool tip, and Type() enters text into a field. The
 * tests build their own window but share one thing: the zoom a preview was closed with, which the
 * next one opens at. A test that closes a preview at another zoom must therefore put the whole
 * page back, or later tests start from the wrong mode.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "gui/window_support.h"
#include "report_preview.h"
#include "wait_window.h"

using namespace vmx;
using namespace vmx::gui;

namespace {

// The row count is the only knob: 3 rows stay on one page, 400 give at least five. The rows run
// from "0" upwards with the same value, since the tests look at pages and not at contents.
reports::Document Doc(std::size_t rows) {
    reports::Document doc;
    doc.name = doc.title = "Numbers";
    reports::Table t;
    t.columns = {{"No"}, {"Value"}};
    for (std::size_t r = 0; r < rows; ++r) t.rows.push_back({std::to_string(r), "1.5"});
    doc.groups.push_back(reports::Group{{t}});
    return doc;
}

// The English tool tip is the key and must match exactly. The result is null when no button
// carries it, and the tests use the pointer without checking it.
QToolButton* Button(const ReportPreview& w, const char* tip) {
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String(tip)) return b;
    return nullptr;
}

// Enabled states of first, previous, next, last.
QString Enabling(const ReportPreview& w) {
    QString s;
    // The order of the tips fixes the order of the digits. On the first of several pages the
    // result is "0011": nothing to go back to, but next and last are available.
    for (const char* tip : {"First page", "Previous page", "Next page", "Last page"})
        s += Button(w, tip)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // With the old text selected, the typed text replaces it; otherwise "4" would be added to the
    // page number already in the field. Return then commits the entry.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class ReportPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void onePageReportDisablesPaging() {
        ReportPreview w(Doc(3));
        w.show();
        QCOMPARE(w.PageCount(), 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Preview report [Numbers]"));
        QCOMPARE(Enabling(w), QStringLiteral("0000"));
        bool found = false;
        for (QLabel* l : w.findChildren<QLabel*>()) found = found || l->text() == QLatin1String("of 1");
        QVERIFY(found);
    }

    void pagingByButtonsFieldAndKeys() {
        ReportPreview w(Doc(400));
        w.show();
        const int n = w.PageCount();
        // The exact count is left open. At least five pages are needed so that page 4, typed
        // below, is neither the first nor the last.
        QVERIFY(n >= 5);
        QCOMPARE(w.CurrentPage(), 1);
        QCOMPARE(Enabling(w), QStringLiteral("0011"));
        Button(w, "Next page")->click();
        QCOMPARE(w.CurrentPage(), 2);
        QCOMPARE(Enabling(w), QStringLiteral("1111"));
        auto* page = w.findChild<QLineEdit*>(QStringLiteral("pageEdit"));
        QCOMPARE(page->text(), QStringLiteral("2"));
        Type(page, QStringLiteral("4"));
        QCOMPARE(w.CurrentPage(), 4);
        // A number beyond the end lands on the last page instead of being refused, so the forward
        // buttons go off: "1100".
        Type(page, QStringLiteral("999"));
        QCOMPARE(w.CurrentPage(), n);
        QCOMPARE(Enabling(w), QStringLiteral("1100"));
        auto* scroll = w.findChild<QScrollArea*>();
        // The page keys are tried with the focus in the page area, because a focused text field
        // keeps such keys for itself, as the end of this test checks.
        scroll->setFocus();
        QTest::keyClick(scroll, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w.CurrentPage(), 1);
        QTest::keyClick(scroll, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.CurrentPage(), 2);
        QTest::keyClick(scroll, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w.CurrentPage(), n);
        Button(w, "First page")->click();
        QCOMPARE(w.CurrentPage(), 1);
        // Keys typed into a field stay there.
        page->setFocus();
        // The same key took the page area to page n; in the field it only concerns the text, so
        // page 1 stays.
        QTest::keyClick(page, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w.CurrentPage(), 1);
    }

    void zoomFieldAndButtons() {
        ReportPreview w(Doc(10));
        w.resize(800, 600);
        w.show();
        QCOMPARE(w.Zoom(), ReportPreview::ZoomMode::WholePage);
        QVERIFY(Button(w, "View whole page")->isChecked());
        auto* zoom = w.findChild<QLineEdit*>(QStringLiteral("zoomEdit"));
        Type(zoom, QStringLiteral("150"));
        QCOMPARE(w.ZoomPercent(), 150);
        QCOMPARE(w.Zoom(), ReportPreview::ZoomMode::Percent);
        QVERIFY(!Button(w, "View whole page")->isChecked());
        QVERIFY(!Button(w, "View page by width")->isChecked());
        // Text that is no number does not keep the earlier 150: the zoom falls back to 100 and the
        // field is rewritten to show it.
        Type(zoom, QStringLiteral("abc"));
        QCOMPARE(w.ZoomPercent(), 100);
        QCOMPARE(zoom->text(), QStringLiteral("100"));
        Button(w, "View page by width")->click();
        QVERIFY(Button(w, "View page by width")->isChecked());
        // The percentage for the page width follows from the window size, so the field is compared
        // with the window's own value and not with a fixed number.
        QCOMPARE(zoom->text(), QString::number(w.ZoomPercent()));
        Button(w, "View whole page")->click();
        QVERIFY(w.ZoomPercent() < 100);
    }

    void wheelMovesAcrossPages() {
        ReportPreview w(Doc(400));
        w.resize(800, 600);
        w.show();
        // At whole page there would be nothing to scroll. A fixed 100 % makes the page taller than
        // the 600 pixel window, which gives the scroll bar a range.
        w.SetZoomPercent(100);
        auto* v = w.findChild<QScrollArea*>()->verticalScrollBar();
        QVERIFY(v->maximum() > 0);
        auto wheel = [&](int delta) {
            // Only the angle delta is filled in, as a plain mouse wheel does; 120 is one notch and
            // a negative value scrolls down. The event is sent and not posted, so its effect can
            // be checked on return.
            QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.findChild<QScrollArea*>()->viewport(), &e);
        };
        wheel(-120);
        QCOMPARE(v->value(), 30);  // a quarter of the delta
        QCOMPARE(w.CurrentPage(), 1);
        // From the bottom edge one more notch turns to the top of the next page, and a notch back
        // lands at the bottom of the page before, so reading goes on where it left off.
        v->setValue(v->maximum());
        wheel(-120);
        QCOMPARE(w.CurrentPage(), 2);
        QCOMPARE(v->value(), v->minimum());
        wheel(120);
        QCOMPARE(w.CurrentPage(), 1);
        QCOMPARE(v->value(), v->maximum());
        // Not above page 1.
        v->setValue(0);
        wheel(120);
        QCOMPARE(w.CurrentPage(), 1);
    }

    void savesPdfAndSaysWhyNot() {
        QTemporaryDir dir;
        ReportPreview w(Doc(100));
        QVERIFY(w.SaveAsPdf(dir.filePath(QStringLiteral("r.pdf"))));
        QCOMPARE(w.StatusText(), QStringLiteral("Saved as PDF: ") + dir.filePath(QStringLiteral("r.pdf")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("r.pdf"))).size() > 1000);
        // The failing save below blocks in a modal message box. The timer has to be queued before
        // that call, so that it fires inside the box's own event loop and closes it.
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top)) {
                    QVERIFY(box->text().contains(QStringLiteral("missing")));
                    box->accept();
                }
        });
        QVERIFY(!w.SaveAsPdf(dir.filePath(QStringLiteral("missing/r.pdf"))));
        QVERIFY(w.StatusText().startsWith(QStringLiteral("Not saved: ")));
    }

    // A preview opens at the whole page, in a window that fits the screen's available area; on
    // a screen 1000 pixels high too.
    void opensAtTheWholePageInAWindowThatFits() {
        ReportPreview w(Doc(10));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect available = w.screen()->availableGeometry();
        QVERIFY(w.frameGeometry().height() <= available.height());
        QVERIFY(w.frameGeometry().width() <= available.width());
        QCOMPARE(w.Zoom(), ReportPreview::ZoomMode::WholePage);
        // The page fills the height or the width of the area it is shown in.
        const QScrollArea* scroll = w.findChild<QScrollArea*>();
        // Fitting a whole page makes one dimension the tight one, so either may pass. Nine tenths
        // leave room for a margin: in an area 600 high, a page over 540 is enough.
        const QSize page = scroll->widget()->size(), area = scroll->viewport()->size();
        QVERIFY2(page.height() > area.height() * 9 / 10 || page.width() > area.width() * 9 / 10,
                 qPrintable(QStringLiteral("%1x%2 in %3x%4 at %5 %").arg(page.width()).arg(page.height())
                                .arg(area.width()).arg(area.height()).arg(w.ZoomPercent())));

        // The available area starts 30 pixels down and is 970 high, which makes a screen of 1000.
        // The window must stay within 970 - 40 = 930, and a 210 x 297 page must give a window
        // higher than wide.
        const QSize onSmallScreen = PreviewWindowSize(QRect(0, 30, 1920, 970), QSizeF(210, 297));
        QVERIFY(onSmallScreen.height() <= 970 - 40);
        QVERIFY(onSmallScreen.width() < onSmallScreen.height());
        const QSize landscape = PreviewWindowSize(QRect(0, 0, 1024, 738), QSizeF(297, 210));
        QVERIFY(landscape.width() <= 1024 && landscape.height() <= 738 - 40);
    }

    // The zoom a preview was closed with is where the next one opens.
    void nextPreviewOpensAtTheZoomKept() {
        {
            // The inner block destroys the first preview before the second is built, so the zoom
            // can only come from what was kept when the first was closed.
            ReportPreview first(Doc(10));
            first.show();
            first.SetZoomPercent(150);
            first.reject();
        }
        ReportPreview second(Doc(10));
        second.show();
        QCOMPARE(second.Zoom(), ReportPreview::ZoomMode::Percent);
        QCOMPARE(second.ZoomPercent(), 150);
        // Closing at the whole page replaces the kept 150 %, so that it does not carry over into
        // previews opened later.
        Button(second, "View whole page")->click();
        second.reject();
    }

    // "100 %" stays pressed while the zoom is 100 %, paging included.
    void actualSizeStaysPressedWhilePaging() {
        ReportPreview w(Doc(400));
        w.show();
        Button(w, "100 %")->click();
        QVERIFY(Button(w, "100 %")->isChecked());
        Button(w, "Next page")->click();
        QCOMPARE(w.CurrentPage(), 2);
        QVERIFY(Button(w, "100 %")->isChecked());
        Type(w.findChild<QLineEdit*>(QStringLiteral("zoomEdit")), QStringLiteral("150"));
        QVERIFY(!Button(w, "100 %")->isChecked());
    }

    // "Preparing report ..." shows while the report is built, not only while it is laid out.
    void preparingShowsWhileTheReportIsBuilt() {
        QWidget parent;
        parent.show();
        QString during;
        // Installed before ShowReport(), which does not return until the preview is closed.
        vmx::test::WhenModal<ReportPreview> close([](ReportPreview& p) { p.reject(); });
        ShowReport(
            [&] {
                // This runs as the report is being built, the one moment at which the wait
                // window's text can be caught. If no wait window is shown by then, the string
                // stays empty and the comparison below fails.
                for (WaitWindow* wait : parent.findChildren<WaitWindow*>())
                    if (wait->IsShown()) during = wait->Status();
                return Doc(3);
            },
            &parent);
        QVERIFY(close.seen);
        QCOMPARE(during, QStringLiteral("Preparing report ..."));
    }
};

QTEST_MAIN(ReportPreviewTest)
#include "report_preview_test.moc"
