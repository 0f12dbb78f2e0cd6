/*
 * Collects five smoothing values, computes a middle line from a record with them and passes it to
 * a callback. The constructor fills the fields from the settings file, and Create reads them back,
 * saves them, computes the line and reports it. The dialog stays open after Create, so values can
 * be adjusted and the line made again; each run replaces the line held here. Closing saves
 * nothing, so edits not followed by Create are lost.
 */
#include "middle_line_dialog.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/log.h"
#include "app/settings_store.h"

namespace vmx::gui {

namespace {

// The dialog's values live in the settings file from one use to the next, in the ranges of its
// fields.
constexpr std::string_view kSection = "MiddleLine";
// Used when the settings file holds no value yet. The limits in the keys below repeat those of the
// spin boxes, so a change to one needs the same change to the other.
constexpr const auto& kDefaults = vmx::diagnostics::kDialogMiddleLine;
constexpr vmx::app::FloatKey kK1{kSection, "K1", kDefaults.k1, 0, 1000};
constexpr vmx::app::FloatKey kK2{kSection, "K2", kDefaults.k2, 0, 1000};
constexpr vmx::app::IntKey kQuantity{kSection, "Quantity", kDefaults.passes, 0, 1000};
constexpr vmx::app::IntKey kSkew{kSection, "Skew", kDefaults.shift, 0, 100000};
constexpr vmx::app::FloatKey kSqueeze{kSection, "Squeeze", kDefaults.squeeze, 0, 1000};

QDoubleSpinBox* Coefficient(QWidget* parent, const char* name, int decimals) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Set before the range and any value, since the box rounds what it is given to this many
    // decimals: with 5, 0.123456 becomes 0.12346.
    box->setDecimals(decimals);
    box->setRange(0, 1000);
    box->setSingleStep(0.01);
    return box;
}

}  // namespace

// Reads the settings anew on each call and needs no open dialog.
vmx::diagnostics::MiddleLineParams MiddleLineDialog::StoredParams() {
    const vmx::app::SettingsStore stored;
    vmx::diagnostics::MiddleLineParams p;
    p.k1 = stored.Get(kK1);
    p.k2 = stored.Get(kK2);
    p.passes = stored.Get(kQuantity);
    p.shift = stored.Get(kSkew);
    p.squeeze = stored.Get(kSqueeze);
    return p;
}

MiddleLineDialog::MiddleLineDialog(const vmx::records::TNodeData& rec, int mode, QWidget* parent)
    : QDialog(parent), rec_(rec), mode_(mode) {
    setObjectName(QStringLiteral("frmEnvelope"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    k1_ = Coefficient(this, "edK1", 5);
    k2_ = Coefficient(this, "edK2", 5);
    squeeze_ = Coefficient(this, "edSqueeze", 4);
    quantity_ = new QSpinBox(this);
    quantity_->setObjectName(QStringLiteral("edQuantity"));
    quantity_->setRange(0, 1000);
    skew_ = new QSpinBox(this);
    skew_->setObjectName(QStringLiteral("edSkew"));
    skew_->setRange(0, 100000);
    k1Label_ = new QLabel(this);
    k2Label_ = new QLabel(this);
    quantityLabel_ = new QLabel(this);
    skewLabel_ = new QLabel(this);
    squeezeLabel_ = new QLabel(this);
    create_ = new QPushButton(this);
    create_->setObjectName(QStringLiteral("btnCreate"));
    create_->setDefault(true);
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("btnClose"));

    auto* form = new QFormLayout;
    form->addRow(k1Label_, k1_);
    form->addRow(k2Label_, k2_);
    form->addRow(quantityLabel_, quantity_);
    form->addRow(skewLabel_, skew_);
    form->addRow(squeezeLabel_, squeeze_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(create_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Done before the quantity handler is connected, so a skew the user chose last time is kept.
    // Afterwards each change of the quantity overwrites the skew: 20 passes give 60. A skew typed
    // after that stays until the quantity changes again.
    SetParams(StoredParams());
    // More passes smooth further; the shift that centres the line again grows with them.
    connect(quantity_, &QSpinBox::valueChanged, this, [this](int passes) { skew_->setValue(3 * passes); });
    connect(create_, &QPushButton::clicked, this, [this] { Create(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    Retranslate();
}

// Only stores the callback; nothing is drawn until Create runs.
void MiddleLineDialog::SetPreview(MiddleLinePreview preview) { preview_ = std::move(preview); }

vmx::diagnostics::MiddleLineParams MiddleLineDialog::Params() const {
    vmx::diagnostics::MiddleLineParams p;
    p.k1 = k1_->value();
    p.k2 = k2_->value();
    p.passes = quantity_->value();
    p.shift = skew_->value();
    p.squeeze = squeeze_->value();
    return p;
}

void MiddleLineDialog::SetParams(const vmx::diagnostics::MiddleLineParams& p) {
    // Without signals from the quantity box its handler does not run, so the skew comes from
    // p.shift and not from 3 * passes.
    const QSignalBlocker block(quantity_);
    k1_->setValue(p.k1);
    k2_->setValue(p.k2);
    quantity_->setValue(p.passes);
    skew_->setValue(p.shift);
    squeeze_->setValue(p.squeeze);
}

void MiddleLineDialog::Create() {
    // One snapshot of the fields serves both the saving and the computation, so the stored values
    // are those the line was made with.
    const auto p = Params();
    vmx::app::SettingsStore stored;
    stored.Set(kK1, p.k1);
    stored.Set(kK2, p.k2);
    stored.Set(kQuantity, p.passes);
    stored.Set(kSkew, p.shift);
    stored.Set(kSqueeze, p.squeeze);
    // The line is made all the same: the values are only what the dialog offers next time.
    if (!stored.Save()) vmx::app::Log("Middle line values not saved to " + stored.File().string());
    // Kept in line_ before the callback runs, so Line() already returns the new line from inside
    // it, and also works with no callback set.
    line_ = vmx::diagnostics::MiddleLine(rec_, mode_, p);
    if (preview_) preview_(line_);
}

void MiddleLineDialog::changeEvent(QEvent* event) {
    // Qt sends this event when a translator is installed or removed; the texts are set again while
    // the field values stay as they are.
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void MiddleLineDialog::Retranslate() {
    setWindowTitle(tr("Middle line"));
    k1Label_->setText(tr("K1"));
    k2Label_->setText(tr("K2"));
    quantityLabel_->setText(tr("Quantity"));
    skewLabel_->setText(tr("Skew"));
    squeezeLabel_->setText(tr("Squeeze"));
    create_->setText(tr("Create"));
    close_->setText(tr("Close"));
}

}  // namespace vmx::gui
