#include "template_params_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/interaction.h"
#include "app/texts.h"
#include "base/error.h"
#include "device/device_kinds.h"
#include "page_context.h"
#include "page_rules.h"
#include "render/qt_text.h"
#include "storage/measurement_store.h"

namespace vmx::gui {

namespace dev = vmx::device;

namespace {

QString ViewText(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QWidget* MakeControl(const dev::ParamField& f, QWidget* parent) {
    QWidget* w = nullptr;
    switch (f.kind) {
        case dev::ParamKind::Choice: {
            auto* box = new QComboBox(parent);
            for (std::string_view c : f.choices) box->addItem(ViewText(c));
            w = box;
            break;
        }
        case dev::ParamKind::Flag: w = new QCheckBox(parent); break;
        case dev::ParamKind::Integer: {
            auto* spin = new QSpinBox(parent);
            spin->setRange(static_cast<int>(f.min), static_cast<int>(f.max));
            // A value is taken when typed out, not at every keystroke (the model may round it).
            spin->setKeyboardTracking(false);
            w = spin;
            break;
        }
        case dev::ParamKind::Real: {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setDecimals(f.decimals);
            spin->setRange(f.min, f.max);
            spin->setKeyboardTracking(false);
            w = spin;
            break;
        }
    }
    w->setObjectName(ViewText(f.name));
    return w;
}

}  // namespace

TemplateParamsTab::TemplateParamsTab(const PageContext& page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(kTabParameters);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    deviceCaption_ = new QLabel(this);
    device_ = new QLabel(this);
    device_->setObjectName("lblDevice");
    top->addWidget(deviceCaption_);
    top->addWidget(device_, 1);
    layout->addLayout(top);
    auto* desc = new QHBoxLayout;
    descriptionCaption_ = new QLabel(this);
    description_ = new QLineEdit(this);
    description_->setObjectName("edDescription");
    description_->setMaxLength(static_cast<int>(dev::kTaskBlockSize) - 1);
    desc->addWidget(descriptionCaption_);
    desc->addWidget(description_, 1);
    layout->addLayout(desc);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pcParameters");
    layout->addWidget(pages_, 1);
    connect(description_, &QLineEdit::editingFinished, this, [this] {
        if (!params_ || description_->text().toStdString() == params_->Description()) return;
        try {
            params_->SetDescription(description_->text().toStdString());
            dirty_ = true;
        } catch (const Error& e) {
            if (page_.prompter) page_.prompter->ShowFailure(e);
            description_->setText(Q(params_->Description()));
        }
    });
    Retranslate();
    Clear();
}

TemplateParamsTab::~TemplateParamsTab() = default;

void TemplateParamsTab::Retranslate() {
    deviceCaption_->setText(tr("Device"));
    descriptionCaption_->setText(tr("Description"));
}

void TemplateParamsTab::Clear() {
    params_.reset();
    dirty_ = false;
    while (pages_->count() > 0) {
        QWidget* w = pages_->widget(0);
        pages_->removeTab(0);
        delete w;
    }
    device_->clear();
    description_->clear();
}

void TemplateParamsTab::Show() {
    Clear();
    if (!page_.IsTemplate() || !dev::HasParameterPages(page_.rec.DataKind)) return;
    params_ = std::make_unique<dev::TemplateParams>(page_.rec.DataKind, page_.rec.Header, page_.rec.TemplateData);
    Build();
    Sync();
}

void TemplateParamsTab::Build() {
    const bool editable = !page_.readOnly;
    for (dev::ParamPage pg : params_->Pages()) {
        auto* sheet = new QWidget(pages_);
        auto* form = new QFormLayout(sheet);
        for (const dev::ParamField* f : params_->Fields()) {
            if (f->page != pg) continue;
            QWidget* control = MakeControl(*f, sheet);
            control->setProperty("vmxEditable", editable);
            form->addRow(ViewText(f->name), control);
            const dev::ParamField& field = *f;
            if (auto* box = qobject_cast<QComboBox*>(control))
                connect(box, &QComboBox::currentIndexChanged, this, [this, &field](int i) { Apply(field, i); });
            else if (auto* check = qobject_cast<QCheckBox*>(control))
                connect(check, &QCheckBox::toggled, this, [this, &field](bool on) { Apply(field, on ? 1 : 0); });
            else if (auto* spin = qobject_cast<QSpinBox*>(control))
                connect(spin, &QSpinBox::valueChanged, this, [this, &field](int v) { Apply(field, v); });
            else if (auto* real = qobject_cast<QDoubleSpinBox*>(control))
                connect(real, &QDoubleSpinBox::valueChanged, this, [this, &field](double v) { Apply(field, v); });
        }
        pages_->addTab(sheet, ViewText(dev::ParamPageName(pg)));
    }
    const bool hasDescription = !params_->T58kStyle();
    descriptionCaption_->setVisible(hasDescription);
    description_->setVisible(hasDescription);
    description_->setReadOnly(!editable);
}

void TemplateParamsTab::Sync() {
    if (!params_) return;
    device_->setText(Q(dev::DeviceKindName(params_->DeviceKind())));
    {
        const QSignalBlocker block(description_);
        description_->setText(Q(params_->Description()));
    }
    for (const dev::ParamField* f : params_->Fields()) {
        auto* control = pages_->findChild<QWidget*>(ViewText(f->name));
        if (!control) continue;
        const QSignalBlocker block(control);
        const double v = params_->Value(*f);
        if (auto* box = qobject_cast<QComboBox*>(control))
            box->setCurrentIndex(static_cast<int>(v));
        else if (auto* check = qobject_cast<QCheckBox*>(control))
            check->setChecked(v != 0);
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            spin->setValue(static_cast<int>(std::lround(v)));
        else if (auto* real = qobject_cast<QDoubleSpinBox*>(control))
            real->setValue(v);
        control->setEnabled(control->property("vmxEditable").toBool() && params_->Enabled(*f));
    }
}

void TemplateParamsTab::Apply(const dev::ParamField& field, double value) {
    if (!params_) return;
    try {
        params_->Set(field.name, value);
        dirty_ = true;
    } catch (const Error& e) {
        if (page_.prompter) page_.prompter->ShowFailure(e);
    }
    // What follows from the change (or the refused value) shows at once.
    Sync();
}

void TemplateParamsTab::WriteIfChanged() {
    if (!dirty_ || !params_ || !page_.IsTemplate() || page_.readOnly || !page_.ctx) return;
    auto row = storage::ReadMeasurementRow(*page_.ctx, page_.id);
    if (!row) throw Error(app::TrF("strTreeNodeNotFound", {std::to_string(page_.id)}));
    row->header.assign(params_->Header().begin(), params_->Header().end());
    row->creationDate.reset();
    if (!params_->T58kStyle()) row->data.assign(params_->TaskBlock().begin(), params_->TaskBlock().end());
    if (!storage::ReplaceMeasurement(*page_.ctx, page_.id, *row))
        throw Error(app::TrF("strTreeNodeNotFound", {std::to_string(page_.id)}));
    dirty_ = false;
}

}  // namespace vmx::gui
