// The spectrum stack of ten generated spectra: drawn back to front, modes, hiding a spectrum, the
// cursor across the stack, the view controls, and the forecast opened from it with its limits.
#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cmath>

#include "features/trends/trends_rules.h"
#include "forecast_window.h"
#include "gui/enabling_states.h"
#include "gui/screenshot.h"
#include "records/kinds.h"
#include "render/charts/forecast_plot.h"
#include "render/charts/stack_plot.h"
#include "stack_window.h"

using namespace vmx;
using gui::ForecastWindow;
using gui::StackWindow;

namespace {

// Month after month the same machine: 800 lines to 400 Hz (every other one 400 lines), a
// running-speed peak at 25 Hz and a bearing tone at 157 Hz that grows month by month.
std::vector<records::TNodeData> Months(int count) {
    std::vector<records::TNodeData> out;
    for (int m = 0; m < count; ++m) {
        const int lines = m % 2 == 0 ? 800 : 400;
        records::TNodeData rec = records::CreateEmptyRecord(records::DataKindFft, lines, records::QuantityV);
        for (int k = 1; k <= lines; ++k) {
            const auto i = static_cast<std::size_t>(k - 1);
            const double f = k * 400.0 / lines;
            const double v = 0.2 + 3 * std::exp(-std::pow((f - 25) / 2, 2)) +
                             (0.5 + 0.4 * m) * std::exp(-std::pow((f - 157) / 3, 2)) + 0.05 * std::sin(k * 0.7);
            rec.X[i] = f;
            rec.V[i] = v;
            rec.A[i] = v * f / 50;
            rec.S[i] = v * 50 / std::max(f, 1.0);
        }
        rec.PointCount = lines;
        rec.XLast = 400;
        rec.Quantity = records::QuantityV;
        rec.CreationDate = 46000 + 30 * m + 0.4;
        rec.Name = "Fan " + std::to_string(m + 1);
        out.push_back(std::move(rec));
    }
    return out;
}

QList<QCPCurve*> Ribbons(QCustomPlot* plot) {
    QList<QCPCurve*> out;
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (auto* c = qobject_cast<QCPCurve*>(plot->plottable(i)); c && c->objectName().startsWith("TrendSeries") &&
                                                                    !c->objectName().startsWith("TrendSeriesCursor"))
            out.append(c);
    return out;
}

}  // namespace

class StackWindowTest : public QObject {
    Q_OBJECT
private slots:
    void tenSpectraStackBackToFront() {
        StackWindow window(Months(10));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The record's own unit after opening; the finest grid is the 800-line one.
        QCOMPARE(window.View().Mode(), records::QuantityV);
        QCOMPARE(window.View().PointCount(), 799);
        auto ribbons = Ribbons(window.Plot());
        QCOMPARE(ribbons.size(), 10);
        // Drawn from the back: the first record first, the last (nearest) last.
        QCOMPARE(ribbons.front()->name(), QStringLiteral("Fan 1"));
        QCOMPARE(ribbons.back()->name(), QStringLiteral("Fan 10"));
        test::SaveScreenshot(&window, "stack_of_ten_spectra");

        // The cursor on the bearing tone reads every spectrum there.
        window.View().SetCursorIndex(window.View().IndexAtOrBeyond(157));
        window.Sync();
        auto* first = window.findChild<QLabel*>("lbData1");
        auto* last = window.findChild<QLabel*>("lbData10");
        QVERIFY(first && last);
        QVERIFY(last->text().toDouble() > first->text().toDouble() + 3);

        // Another unit rebuilds every spectrum; hiding one takes it out of the stack.
        window.findChild<QAction*>("ModeAItem")->trigger();
        QCOMPARE(window.View().Mode(), records::QuantityA);
        QCOMPARE(window.findChild<QToolButton*>("btnMode")->text(), QStringLiteral("A"));
        window.findChild<QCheckBox*>("cbSeries3")->setChecked(false);
        QCOMPARE(Ribbons(window.Plot()).size(), 9);
        QCOMPARE(window.View().CursorTrend().size(), std::size_t{9});
    }

    void viewControlsClampWhatIsTyped() {
        StackWindow window(Months(3));
        window.show();
        auto* edit = window.findChild<QLineEdit*>("edZoom");
        auto* bar = window.findChild<QScrollBar*>("sbZoom");
        QVERIFY(edit && bar);
        // Past the end while the bar already stands there: the field still shows what is kept.
        const QList<std::pair<QString, int>> cases = {{"999", 500}, {"600", 500}, {"", 1}, {"250", 250}};
        for (const auto& [typed, kept] : cases) {
            edit->setText(typed);
            emit edit->editingFinished();
            QCOMPARE(bar->value(), kept);
            QCOMPARE(edit->text(), QString::number(kept));
            QCOMPARE(window.Camera().zoom, kept);
        }
        auto* rotation = window.findChild<QScrollBar*>("sbRotation");
        rotation->setValue(300);
        QCOMPARE(window.Camera().rotation, 300);
        QCOMPARE(window.findChild<QLineEdit*>("edRotation")->text(), QStringLiteral("300"));
    }

    void doubleClickPlacesTheCursorAndABandZooms() {
        StackWindow window(Months(4));
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto projection = charts::StackProjectionOf(*window.Plot(), window.View(), window.Camera());
        const double x = projection.Project(100, 0, 0).x;
        window.PlaceCursorAt(x);
        QVERIFY(std::abs(window.View().CursorFrequency() - 100) <= 1);
        // Lines 0.5 Hz apart whose whole Hz lie in the band: 99.5 (rounded to 100) .. 200.
        window.SetBand(trends::BandLimits{100, 200});
        QCOMPARE(window.View().PointCount(), 202);
        QVERIFY(std::abs(window.View().CursorFrequency() - 100) <= 1);
        window.ResetZoom();
        QCOMPARE(window.View().PointCount(), 799);
    }

    void trendOnCursorOpensTheForecast() {
        StackWindow window(Months(10));
        window.show();
        window.View().SetCursorIndex(window.View().IndexAtOrBeyond(157));
        window.Sync();
        bool checked = false;
        connect(&window, &StackWindow::forecastOpened, this, [&](ForecastWindow* forecast) {
            QTimer::singleShot(0, forecast, [&, forecast] {
                auto* data = forecast->Plot()->findChild<QCPGraph*>("seData");
                auto* trend = forecast->Plot()->findChild<QCPGraph*>("seTrend");
                QVERIFY(data && trend);
                QCOMPARE(data->dataCount(), 10);
                QCOMPARE(forecast->MinimumField()->text(), QStringLiteral("0"));
                QCOMPARE(forecast->MaximumField()->text(), QStringLiteral("10"));
                // The tone grows by 0.4 MM/S a month: it reaches 3 in the ninth month.
                forecast->MaximumField()->setText("3");
                QVERIFY(forecast->RefreshLimits());
                const double crossing = *forecast->View().Result().upperCrossing;
                QVERIFY(crossing > 46000 + 30 * 5 && crossing < 46000 + 30 * 8);
                QCOMPARE((trend->data()->constEnd() - 1)->key, charts::DayCountToAxisSeconds(crossing));
                test::SaveScreenshot(forecast, "limit_crossing_forecast");
                // A field that is no number keeps the limits it had.
                forecast->MinimumField()->setText("low");
                QTimer::singleShot(0, [] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
                });
                QVERIFY(!forecast->RefreshLimits());
                QCOMPARE(forecast->View().Upper(), 3.0);
                const reports::Chart printed = forecast->PrintedChart();
                QVERIFY(QString::fromStdString(printed.title).contains("for\nFan 1\nFan 2"));
                QCOMPARE(printed.series.size(), std::size_t{4});
                checked = true;
                forecast->close();
            });
        });
        window.findChild<QAction*>("btnTrendOnCursor")->trigger();
        QVERIFY(checked);
    }

    void showTrendNeedsCheckedOrSelectedNodesOfAPlantTree() {
        const struct {
            gui::CurrentTree tree;
            bool checked, selection, busy, enabled;
        } cases[] = {
            {gui::CurrentTree::Main, true, false, false, true},
            {gui::CurrentTree::Additional, false, true, false, true},
            {gui::CurrentTree::Main, false, false, false, false},
            {gui::CurrentTree::DeviceMemory, true, true, false, false},
            {gui::CurrentTree::Main, true, true, true, false},
        };
        for (const auto& c : cases) {
            gui::EnablingState s;
            s.tree = c.tree;
            s.hasChecked = c.checked;
            s.hasSelection = c.selection;
            s.busy = c.busy;
            QCOMPARE(gui::ComputeTrendCommands(s).showTrend, c.enabled);
        }
    }
};

QTEST_MAIN(StackWindowTest)
#include "stack_window_test.moc"
