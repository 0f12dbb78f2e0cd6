// The user's guide built into the program: every page opens, every link leads to a page of the
// guide or outside it, every picture is there; F1's page follows the window in front.
#include <QDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

#include "features/help/help_rules.h"
#include "features/help/user_guide_window.h"
#include "report_preview.h"

using namespace vmx;
using namespace vmx::gui;

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void everyPageOpensWithItsLinksAndPictures() {
        const QStringList pages = QDir(QStringLiteral(":/guide")).entryList({QStringLiteral("*.md")});
        QVERIFY(pages.size() >= 8);
        UserGuideWindow guide;
        for (const QString& page : pages) {
            guide.ShowPage(page);
            QCOMPARE(guide.Page(), page);
            QVERIFY2(guide.windowTitle().startsWith(QStringLiteral("User's guide - ")), qPrintable(guide.windowTitle()));
            QTextDocument* doc = guide.Browser()->document();
            QVERIFY2(!guide.Browser()->toPlainText().trimmed().isEmpty(), qPrintable(page));
            for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next()) {
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat f = it.fragment().charFormat();
                    if (f.isImageFormat()) {
                        const QString name = f.toImageFormat().name();
                        QVERIFY2(QFile::exists(QStringLiteral(":/guide/") + name), qPrintable(page + ": " + name));
                    }
                    if (f.isAnchor()) {
                        const QString href = f.anchorHref();
                        if (href.contains(QLatin1Char(':')) || href.startsWith(QLatin1Char('#'))) continue;
                        QVERIFY2(pages.contains(href.section(QLatin1Char('#'), 0, 0)), qPrintable(page + ": " + href));
                    }
                }
            }
        }
        // An unknown page shows the contents rather than an empty window.
        guide.ShowPage(QStringLiteral("no-such-page.md"));
        QCOMPARE(guide.Page(), QString::fromLatin1(kGuideContents));
        // The contents link every other page.
        guide.ShowPage(QString::fromLatin1(kGuideContents));
        const QString contents = guide.Browser()->toHtml();
        for (const QString& page : pages)
            if (page != QLatin1String(kGuideContents)) QVERIFY2(contents.contains(page), qPrintable(page));
    }

    // F1's page by the class of the window in front; a window the guide has no page of, or none,
    // gets the contents.
    void pageOfTheWindowInFront() {
        reports::Document doc;
        doc.name = "Numbers";
        ReportPreview preview(doc);
        QCOMPARE(GuidePageFor(&preview), QStringLiteral("reports.md"));
        QWidget other;
        QCOMPARE(GuidePageFor(&other), QString::fromLatin1(kGuideContents));
        QCOMPARE(GuidePageFor(nullptr), QString::fromLatin1(kGuideContents));
    }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
