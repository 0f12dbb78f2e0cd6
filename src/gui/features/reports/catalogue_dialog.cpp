/*
 * Collects the options of a spectrum catalogue and gives them back as one value. The constructor
 * builds the controls and ends with InitialSettings; a caller may then set options and page
 * layout, run the dialog, and read Options and Landscape once it is accepted. The controls
 * themselves hold the state, so no copy of the options is kept beside them.
 */
#include "catalogue_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "page_layout_box.h"
#include "records/kinds.h"

namespace vmx::gui {

CatalogueDialog::CatalogueDialog(const std::set<int>& kinds, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Graphics catalog forming"));
    kinds_ = new QListWidget(this);
    for (int kind : kinds) {
        auto* item = new QListWidgetItem(QString::fromStdString(records::KindName(kind)), kinds_);
        // The kind's number travels with the item, so Options can read it back without parsing the
        // displayed name.
        item->setData(Qt::UserRole, kind);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    masks_ = new QCheckBox(tr("include masks"), this);
    decibels_ = new QCheckBox(tr("by decibels"), this);
    properties_ = new QCheckBox(tr("include properties"), this);
    linearMasks_ = new QCheckBox(tr("include linear masks"), this);
    coloured_ = new QCheckBox(tr("colored spectrum"), this);
    nameOnly_ = new QCheckBox(tr("name and path only"), this);
    page_ = new PageLayoutBox(this);

    auto* initial = new QPushButton(tr("Initial settings"), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Generate"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(initial, &QPushButton::clicked, this, &CatalogueDialog::InitialSettings);
    connect(properties_, &QCheckBox::toggled, this, &CatalogueDialog::UpdateEnabling);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kinds_);
    // The element type is spelled out because check boxes and the layout box are different pointer
    // types, from which a plain braced list cannot be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{masks_, decibels_, properties_, nameOnly_, linearMasks_, coloured_, page_})
        layout->addWidget(w);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(initial);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    // Must come last, as it writes to the controls created above.
    InitialSettings();
}

void CatalogueDialog::InitialSettings() {
    // The page layout is not among the initial settings.
    const int columns = page_->Columns();
    // SetOptions also writes the default number of columns, which is why the count is read before
    // it and put back after it: with 3 columns chosen, 3 remain.
    SetOptions(reports::CatalogueOptions{}, page_->Landscape());
    page_->SetLayout(page_->Landscape(), columns);
}

void CatalogueDialog::SetPageLayout(bool landscape, int columns) { page_->SetLayout(landscape, columns); }

// The list of kinds is left alone: o.kinds is not read, and the user's checks stay as they are.
void CatalogueDialog::SetOptions(const reports::CatalogueOptions& o, bool landscape) {
    masks_->setChecked(o.masks);
    decibels_->setChecked(o.decibels);
    properties_->setChecked(o.properties);
    linearMasks_->setChecked(o.linearMasks);
    coloured_->setChecked(o.coloured);
    nameOnly_->setChecked(o.nameOnly);
    page_->SetLayout(landscape, o.columns);
    // Called directly because toggled is not emitted when setChecked leaves the state as it was.
    UpdateEnabling();
}

void CatalogueDialog::UpdateEnabling() { nameOnly_->setEnabled(properties_->isChecked()); }

reports::CatalogueOptions CatalogueDialog::Options() const {
    reports::CatalogueOptions o;
    // Emptied first, whatever the default options hold, so that just the checked kinds get in;
    // with none checked the set stays empty.
    o.kinds.clear();
    for (int i = 0; i < kinds_->count(); ++i)
        if (kinds_->item(i)->checkState() == Qt::Checked) o.kinds.insert(kinds_->item(i)->data(Qt::UserRole).toInt());
    o.masks = masks_->isChecked();
    o.decibels = decibels_->isChecked();
    o.properties = properties_->isChecked();
    o.linearMasks = linearMasks_->isChecked();
    o.coloured = coloured_->isChecked();
    // A disabled box keeps its check mark, so "name and path only" counts only while the
    // properties are included.
    o.nameOnly = o.properties && nameOnly_->isChecked();
    o.columns = page_->Columns();
    return o;
}

bool CatalogueDialog::Landscape() const { return page_->Landscape(); }

}  // namespace vmx::gui
