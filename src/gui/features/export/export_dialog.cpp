/*
 * Collects the settings of an export and starts it through a callback supplied by the owner. The
 * widgets themselves hold the state: SetOptions writes an options value into them and Options
 * builds one back from them. OK passes that value to the callback, whose result decides whether
 * the dialog closes. The constructor creates the controls without captions; Retranslate fills them
 * in, then and after a language change, while UpdateEnabling matches the controls to the chosen
 * format and the filter tick.
 */
#include "features/export/export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "records/kinds.h"

namespace vmx::gui {

ExportDialog::ExportDialog(std::function<bool(const xport::ExportOptions&)> run, QWidget* parent)
    : QDialog(parent), run_(std::move(run)) {
    setObjectName(QStringLiteral("frmExcelExport"));
    pages_ = new QTabWidget(this);
    auto* page = new QWidget(pages_);
    formatLabel_ = new QLabel(page);
    format_ = new QComboBox(page);
    format_->setObjectName(QStringLiteral("cbFormat"));
    // Blank rows that Retranslate names later. The row number is cast straight to ExportFormat, so
    // the order of rows must follow that enumeration.
    for (int i = 0; i < 3; ++i) format_->addItem(QString());
    perPoint_ = new QCheckBox(page);
    perPoint_->setObjectName(QStringLiteral("cbPerPoint"));
    pathInName_ = new QCheckBox(page);
    pathInName_->setObjectName(QStringLiteral("cbPathInName"));
    byName_ = new QCheckBox(page);
    byName_->setObjectName(QStringLiteral("cbSheetByName"));

    dataFormat_ = new QGroupBox(page);
    quantity_ = new QComboBox(dataFormat_);
    quantity_->setObjectName(QStringLiteral("cbQuantity"));
    // The quantity travels as item data, one less than the row: row 0 carries -1 for "Own
    // quantity", and rows 1 to 3 carry 0 to 2.
    for (int i = 0; i < 4; ++i) quantity_->addItem(QString(), i - 1);
    decibels_ = new QCheckBox(dataFormat_);
    decibels_->setObjectName(QStringLiteral("cbDecibels"));
    filter_ = new QCheckBox(dataFormat_);
    filter_->setObjectName(QStringLiteral("cbFilter"));
    filterDb_ = new QDoubleSpinBox(dataFormat_);
    filterDb_->setObjectName(QStringLiteral("edFilterDb"));
    filterDb_->setRange(0, 200);
    filterDb_->setDecimals(1);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filter_);
    filterRow->addWidget(filterDb_);
    auto* dataLayout = new QVBoxLayout(dataFormat_);
    dataLayout->addWidget(quantity_);
    dataLayout->addWidget(decibels_);
    dataLayout->addLayout(filterRow);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(formatLabel_);
    formatRow->addWidget(format_, 1);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(formatRow);
    pageLayout->addWidget(perPoint_);
    pageLayout->addWidget(pathInName_);
    pageLayout->addWidget(byName_);
    pageLayout->addWidget(dataFormat_);
    pageLayout->addStretch();
    pages_->addTab(page, QString());

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);

    connect(ok_, &QPushButton::clicked, this, &ExportDialog::Start);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after the rows were added, so filling the box does not call UpdateEnabling;
    // the constructor calls it once at its end for the initial state.
    connect(format_, &QComboBox::currentIndexChanged, this, &ExportDialog::UpdateEnabling);
    connect(filter_, &QCheckBox::toggled, this, &ExportDialog::UpdateEnabling);
    Retranslate();
    UpdateEnabling();
}

xport::ExportOptions ExportDialog::Options() const {
    xport::ExportOptions o;
    o.format = static_cast<xport::ExportFormat>(format_->currentIndex());
    o.perPoint = perPoint_->isChecked();
    o.pathInSheetName = pathInName_->isChecked();
    o.sheetByName = byName_->isChecked();
    // Takes the item data, not the row: with row 2 selected this gives 1.
    o.values.quantity = quantity_->currentData().toInt();
    o.values.dB = decibels_->isChecked();
    // The filter works only when ticked and with a level above 0.
    o.values.filterDb = filter_->isChecked() ? filterDb_->value() : 0;
    return o;
}

void ExportDialog::SetOptions(const xport::ExportOptions& o) {
    format_->setCurrentIndex(static_cast<int>(o.format));
    perPoint_->setChecked(o.perPoint);
    pathInName_->setChecked(o.pathInSheetName);
    byName_->setChecked(o.sheetByName);
    // findData gives -1 for a quantity that is not in the list, and max turns that into row 0. A
    // quantity of 5 thus shows as "Own quantity", while 1 selects row 2.
    quantity_->setCurrentIndex(std::max(quantity_->findData(o.values.quantity), 0));
    decibels_->setChecked(o.values.dB);
    filter_->setChecked(o.values.filterDb > 0);
    // A level of 0 only clears the tick and leaves the previous number in the box. Other levels
    // are fitted to the box's range and single decimal, so 250 becomes 200.
    if (o.values.filterDb > 0) filterDb_->setValue(o.values.filterDb);
    // Needed even though the signals are connected, because they are not emitted when a value
    // stays the same.
    UpdateEnabling();
}

void ExportDialog::Start() {
    // The test of run_ comes first because calling an empty std::function throws. With no runner,
    // OK leaves the dialog open.
    if (run_ && run_(Options())) accept();
}

// A workbook allows all five controls, though the level also needs the filter ticked. CSV allows
// none of them, and the remaining format only perPoint_. Disabling does not clear a tick, so the
// choices come back when the format is switched back, and Options reads them whatever the format.
void ExportDialog::UpdateEnabling() {
    const auto format = static_cast<xport::ExportFormat>(format_->currentIndex());
    const bool workbook = format == xport::ExportFormat::Xlsx;
    perPoint_->setEnabled(format != xport::ExportFormat::Csv);
    pathInName_->setEnabled(workbook);
    byName_->setEnabled(workbook);
    filter_->setEnabled(workbook);
    filterDb_->setEnabled(workbook && filter_->isChecked());
}

void ExportDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

// Replaces texts in place, so the selected rows, their item data and the ticks survive a language
// change. It uses every control, hence the constructor calls it only once all of them exist.
void ExportDialog::Retranslate() {
    setWindowTitle(tr("Export data"));
    pages_->setTabText(0, tr("Microsoft Excel"));
    formatLabel_->setText(tr("Format"));
    format_->setItemText(0, tr("Workbook (*.xlsx)"));
    format_->setItemText(1, tr("CSV, a file for each measurement (*.csv)"));
    format_->setItemText(2, tr("Universal File Format 58 (*.unv)"));
    perPoint_->setText(tr("different workbook for each point"));
    pathInName_->setText(tr("include path into worksheet name"));
    byName_->setText(tr("worksheet names by measurements"));
    dataFormat_->setTitle(tr("Data format"));
    quantity_->setItemText(0, tr("Own quantity"));
    const char* letters[] = {"A", "V", "S"};
    // Row 0 is already taken, so quantity q goes to row q + 1, the row whose item data is q: q = 1
    // puts "V" and its name in row 2.
    for (int q = 0; q < 3; ++q)
        quantity_->setItemText(q + 1, QStringLiteral("%1, %2").arg(QLatin1String(letters[q]),
                                                                   QString::fromStdString(records::QuantityName(q))));
    decibels_->setText(tr("in decibels"));
    filter_->setText(tr("filter"));
    filterDb_->setToolTip(tr("deviation from maximum"));
    filterDb_->setSuffix(tr(" dB"));
    ok_->setText(tr("OK"));
    cancel_->setText(tr("Cancel"));
}

}  // namespace vmx::gui
