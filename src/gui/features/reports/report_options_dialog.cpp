/*
 * Shows the option pages a measurement report has and converts between their controls and
 * MeasurementOptions. AskReportOptions is the whole round trip: it loads the options stored under
 * the form name, runs the dialog, and on acceptance stores and returns the result. The controls of
 * all three pages exist whatever the report, so SetOptions and Options need not ask which pages
 * are visible.
 */
#include "report_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/log.h"
#include "page_layout_box.h"
#include "app/settings_store.h"
#include "records/kinds.h"

namespace vmx::gui {

ReportOptionsDialog::ReportOptionsDialog(const QString& title, int pages, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    tabs_ = new QTabWidget(this);

    auto* layoutPage = new QWidget;
    page_ = new PageLayoutBox(layoutPage);
    auto* ll = new QVBoxLayout(layoutPage);
    ll->addWidget(page_);
    ll->addStretch();

    auto* formatPage = new QWidget;
    decibels_ = new QCheckBox(tr("in decibels"), formatPage);
    decibels_->setObjectName(QStringLiteral("inDecibels"));
    filter_ = new QCheckBox(tr("filter"), formatPage);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setToolTip(tr("Filter measurements by value"));
    unit_ = new QComboBox(formatPage);
    unit_->setObjectName(QStringLiteral("filterUnit"));
    // The blank entry comes first and carries -1, which makes index 0 the choice of no quantity.
    unit_->addItem(QString(), -1);
    for (int q : {records::QuantityA, records::QuantityV, records::QuantityS})
        unit_->addItem(QString::fromStdString(records::QuantityName(q)), q);
    deviation_ = new QDoubleSpinBox(formatPage);
    deviation_->setObjectName(QStringLiteral("filterValue"));
    // Values are clamped to this range, so a stored 250 is shown, and later returned, as 200. The
    // box also rounds to two decimals, Qt's default.
    deviation_->setRange(0, 200);
    deviation_->setSuffix(QStringLiteral(" dB"));
    auto* fl = new QFormLayout(formatPage);
    fl->addRow(decibels_);
    fl->addRow(filter_);
    fl->addRow(tr("measurement mode"), unit_);
    fl->addRow(tr("deviation from maximum"), deviation_);

    auto* averagePage = new QWidget;
    showAverage_ = new QCheckBox(tr("show average data"), averagePage);
    showAverage_->setObjectName(QStringLiteral("showAverage"));
    method_ = new QComboBox(averagePage);
    method_->setObjectName(QStringLiteral("averageMethod"));
    // The position in this list is the number of the AverageMethod, cast both ways in SetOptions
    // and Options, so the entries must keep the order of that enumeration.
    method_->addItem(tr("arithmetic mean"));
    method_->addItem(tr("mean square value"));
    averageOnly_ = new QCheckBox(tr("show average data only"), averagePage);
    averageOnly_->setObjectName(QStringLiteral("averageOnly"));
    auto* al = new QFormLayout(averagePage);
    al->addRow(showAverage_);
    al->addRow(tr("Average method"), method_);
    al->addRow(averageOnly_);

    // A page the report does not have stays hidden: its controls keep the defaults.
    const std::pair<QWidget*, QString> all[] = {
        {layoutPage, tr("Page layout")}, {formatPage, tr("Data format")}, {averagePage, tr("Average")}};
    // In the same order as the pages in all[], as one index serves both arrays.
    const int flags[] = {PageLayout, DataFormat, Average};
    for (int i = 0; i < 3; ++i) {
        // With DataFormat | Average, which is 6, the test gives 0 for PageLayout (1) and a set bit
        // for the other two, so two tabs appear.
        if (pages & flags[i]) {
            tabs_->addTab(all[i].first, all[i].second);
        } else {
            // addTab gives a page its parent; a page left out has none yet, and needs the dialog
            // as parent to be freed with it. It must also be hidden, or it would appear on top of
            // the dialog when that is shown.
            all[i].first->setParent(this);
            all[i].first->hide();
        }
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(filter_, &QCheckBox::toggled, this, &ReportOptionsDialog::UpdateEnabling);
    connect(showAverage_, &QCheckBox::toggled, this, &ReportOptionsDialog::UpdateEnabling);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // Fills in the defaults after the connections are made and brings the enabling into line with
    // them.
    SetOptions({});
}

void ReportOptionsDialog::SetOptions(const reports::MeasurementOptions& o) {
    page_->SetLayout(o.orientation == 1, o.columns);
    decibels_->setChecked(o.decibels);
    filter_->setChecked(o.filter);
    // findData gives -1 for a unit not in the list, and max turns that into index 0, the blank
    // entry. Options then returns -1 as the unit.
    unit_->setCurrentIndex(std::max(0, unit_->findData(o.filterUnit)));
    deviation_->setValue(o.filterValue);
    showAverage_->setChecked(o.showAverage);
    method_->setCurrentIndex(static_cast<int>(o.averageMethod));
    averageOnly_->setChecked(o.averageOnly);
    // Needed even with the connections: a box set to the state it already has emits no toggled.
    UpdateEnabling();
}

reports::MeasurementOptions ReportOptionsDialog::Options() const {
    reports::MeasurementOptions o;
    o.orientation = page_->Landscape() ? 1 : 0;
    o.columns = page_->Columns();
    o.decibels = decibels_->isChecked();
    o.filter = filter_->isChecked();
    o.filterUnit = unit_->currentData().toInt();
    o.filterValue = deviation_->value();
    o.showAverage = showAverage_->isChecked();
    o.averageMethod = static_cast<reports::AverageMethod>(method_->currentIndex());
    // The box may still be checked while disabled; without averages it must not count.
    o.averageOnly = o.showAverage && averageOnly_->isChecked();
    return o;
}

// Disabling keeps the values, so switching the filter off and on again brings back the same unit
// and deviation, and Options returns them meanwhile.
void ReportOptionsDialog::UpdateEnabling() {
    // The deviation means something only with the filter on.
    deviation_->setEnabled(filter_->isChecked());
    unit_->setEnabled(filter_->isChecked());
    method_->setEnabled(showAverage_->isChecked());
    averageOnly_->setEnabled(showAverage_->isChecked());
}

std::optional<reports::MeasurementOptions> AskReportOptions(std::string_view form, const QString& title, int pages,
                                                            QWidget* parent, bool keep) {
    app::SettingsStore store;
    ReportOptionsDialog dialog(title, pages, parent);
    dialog.SetOptions(reports::LoadMeasurementOptions(store, form));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Controls on hidden pages are read too, so the values loaded for them are stored again rather
    // than reset.
    const reports::MeasurementOptions o = dialog.Options();
    if (keep) {
        reports::StoreMeasurementOptions(store, form, o);
        // A failed save is only logged: the caller still gets the options and can print.
        if (!store.Save()) app::Log("The report options could not be kept in " + store.File().string());
    }
    return o;
}

}  // namespace vmx::gui
