/*
 * Drives the catalogue dialog through its child widgets, without showing it, and compares what
 * Options() returns after each change. The dialog starts with kinds 3 and 4, is altered, then
 * reset by its own button.
 */
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "catalogue_dialog.h"

using namespace vmx;
using namespace vmx::gui;

class CatalogueDialogTest : public QObject {
    Q_OBJECT
private slots:
    void catalogueDialogOptions() {
        CatalogueDialog d({3, 4});
        auto box = [&](const char* text) {
            for (QCheckBox* c : d.findChildren<QCheckBox*>())
                if (c->text() == QLatin1String(text)) return c;
            // The cast gives both returns one type; a bare nullptr would break the lambda's return
            // type deduction.
            return static_cast<QCheckBox*>(nullptr);
        };
        QCOMPARE(d.windowTitle(), QStringLiteral("Graphics catalog forming"));
        reports::CatalogueOptions initial;
        initial.kinds = {3, 4};
        QVERIFY(d.Options() == initial);
        box("include properties")->setChecked(false);
        QVERIFY(!box("name and path only")->isEnabled());
        box("by decibels")->setChecked(true);
        // Kind 3 has the first row, so unchecking row 0 turns {3, 4} into {4}.
        d.findChild<QListWidget*>()->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(d.Options().kinds, std::set<int>{4});
        QVERIFY(d.Options().decibels);
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Initial settings")) b->click();
        QVERIFY(!d.Options().decibels);
        QVERIFY(d.Options().properties);
        QVERIFY(box("name and path only")->isEnabled());
    }
};

QTEST_MAIN(CatalogueDialogTest)
#include "catalogue_dialog_test.moc"
