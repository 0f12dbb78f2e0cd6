// The measurement reports' option pages: only the pages a report has, the deviation usable with
// the filter only, and the options as they were set.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "report_options_dialog.h"

using namespace vmx;
using namespace vmx::gui;

class ReportOptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Two dialogs are used: one with two of the pages, for what is shown and enabled, and one with
    // all three, so that every option set below has its page.
    void pagesEnablingAndOptions() {
        ReportOptionsDialog fft(QStringLiteral("FFT"), ReportOptionsDialog::DataFormat | ReportOptionsDialog::Average);
        QCOMPARE(fft.findChild<QTabWidget*>()->count(), 2);
        // The dialog is never shown, so isVisible() would be false for any child. isVisibleTo()
        // tells whether the box would appear once the dialog is shown, which makes the check
        // meaningful.
        QVERIFY(!fft.findChild<QSpinBox*>(QStringLiteral("columns"))->isVisibleTo(&fft));
        auto* filter = fft.findChild<QCheckBox*>(QStringLiteral("filter"));
        auto* deviation = fft.findChild<QDoubleSpinBox*>(QStringLiteral("filterValue"));
        QVERIFY(!deviation->isEnabled());
        filter->setChecked(true);
        QVERIFY(deviation->isEnabled());

        ReportOptionsDialog all(QStringLiteral("1/3"), ReportOptionsDialog::PageLayout | ReportOptionsDialog::DataFormat |
                                                           ReportOptionsDialog::Average);
        reports::MeasurementOptions o;
        o.orientation = 1;
        o.columns = 3;
        o.decibels = true;
        o.filter = true;
        o.filterUnit = 2;
        o.filterValue = 7.5;
        o.showAverage = true;
        o.averageMethod = reports::AverageMethod::MeanSquare;
        o.averageOnly = true;
        all.SetOptions(o);
        // The whole structure is compared after a round trip through the widgets, so a field lost
        // in SetOptions() or Options() fails here.
        QVERIFY(all.Options() == o);
        // "Only" the averages means nothing without them.
        all.findChild<QCheckBox*>(QStringLiteral("showAverage"))->setChecked(false);
        // averageOnly went in as true and nothing cleared it directly; unchecking showAverage
        // alone makes Options() report false.
        QVERIFY(!all.Options().averageOnly);
    }
};

QTEST_MAIN(ReportOptionsDialogTest)
#include "report_options_dialog_test.moc"
