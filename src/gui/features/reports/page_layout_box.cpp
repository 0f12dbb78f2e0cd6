/*
 * Holds a report's orientation and column count in its controls, for dialogs that set them with
 * SetLayout and read them back. The two radio buttons share one parent, so Qt keeps them exclusive
 * and checking one unchecks the other.
 */
#include "page_layout_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>

namespace vmx::gui {

PageLayoutBox::PageLayoutBox(QWidget* parent) : QGroupBox(tr("Page orientation"), parent) {
    portrait_ = new QRadioButton(tr("Portrait"), this);
    landscape_ = new QRadioButton(tr("Landscape"), this);
    portrait_->setObjectName(QStringLiteral("portrait"));
    landscape_->setObjectName(QStringLiteral("landscape"));
    columns_ = new QSpinBox(this);
    columns_->setObjectName(QStringLiteral("columns"));
    columns_->setRange(1, 4);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);
    auto* layout = new QFormLayout(this);
    layout->addRow(orientation);
    layout->addRow(tr("columns number"), columns_);
    portrait_->setChecked(true);
}

void PageLayoutBox::SetLayout(bool landscape, int columns) {
    (landscape ? landscape_ : portrait_)->setChecked(true);
    // The spin box clamps to its range of 1 to 4: a stored 0 becomes 1 and a 6 becomes 4.
    columns_->setValue(columns);
}

bool PageLayoutBox::Landscape() const { return landscape_->isChecked(); }
int PageLayoutBox::Columns() const { return columns_->value(); }

}  // namespace vmx::gui
