/*
 * Shows a template's measuring task as editable controls, with the TemplateParams model holding
 * the values that count. Show makes the model from the page's record, Build makes one sheet per
 * model page and connects the controls, and Sync copies the model's values into them. An edit goes
 * through Apply into the model and then back through Sync, so a control may end up showing
 * something other than what was typed. Edits stay in memory, marked by dirty_, until
 * WriteIfChanged stores them. Clear drops model and edits together, so the write has to come
 * before the next Show or Clear.
 */
#include "template_params_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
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

// A string_view need not end in a zero byte, so its length is passed along.
QString ViewText(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The captions of the controls by name; a field without one shows its name.
struct Caption {
    // Matched exactly, case included, with ParamField::name.
    std::string_view name;
    const char* text;
};
// QT_TRANSLATE_NOOP just marks the texts for translation, and CaptionOf looks them up. The context
// given here must stay the full class name, or tr() will not find the translations. Two names may
// share a caption, but a name listed twice would show its first entry.
constexpr Caption kCaptions[] = {
    {"rgVibParam", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Vibration parameter")},
    {"rgIntegrator", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Integrator")},
    {"cbEnvelopeCarrier", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Envelope carrier, kHz")},
    {"rgProbeType", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Probe type")},
    {"ceChS", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Probe sensitivity")},
    {"rgAmpMode1", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Amplifier mode, channel 1")},
    {"rgInput1", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Input, channel 1")},
    {"rgAmpMode2", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Amplifier mode, channel 2")},
    {"rgInput2", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Input, channel 2")},
    {"rgAmplifier", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Amplifier parameters")},
    {"cbTrackingAnalisys", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Tracking analysis")},
    {"ceSyncK", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Sync*K")},
    {"cbPhase", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Phase")},
    {"seSampleLength", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Sample length x 1024")},
    {"seSamplePeriod", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Sample period")},
    {"rgTrigger", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Trigger")},
    {"rgStartMode", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Start mode")},
    {"seDelay", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Delay, ms")},
    {"seThreshold", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Threshold, %")},
    {"cbLines", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Number of lines")},
    {"cbFNCH", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Low-pass filter Fmax, Hz")},
    {"rgHPF", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "High-pass filter")},
    {"rgWindow", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Window type")},
    {"rgAVRG", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Averaging")},
    {"rgAvrgDomain", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Averaging domain")},
    {"seAvgCount", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Averaging count")},
    {"rgStep", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Step")},
    {"rgDirection", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Direction")},
    {"rgRepetition", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Repetition")},
    {"ceStartFreq", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Start frequency, Hz")},
    {"ceEndFreq", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "End frequency, Hz")},
    {"seHarmonic", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Harmonic number")},
    {"sePoints", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Number of points")},
    {"rgChAmpMode1", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Amplifier mode, channel 1")},
    {"rgChInput1", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Input, channel 1")},
    {"rgChAmpMode2", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Amplifier mode, channel 2")},
    {"rgChInput2", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Input, channel 2")},
    {"cbChCarrier", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Envelope carrier, kHz")},
    {"rgChWindow", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Window type")},
    {"cbChLines", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Number of lines")},
    {"rgChHPF", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "High-pass filter, Hz")},
    {"seLPF", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Low-pass filter, Hz")},
    {"rgChTrigger", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Trigger")},
    {"rgChAVRG", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Averaging")},
    {"seChAvgCount", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Averaging count")},
    {"ceShaftDiameter", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Shaft diameter, mm")},
    {"ceNrpm", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Rotation frequency, rpm")},
    {"ceInitialLevel", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Initial level, dB")},
    {"ceBearChS", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Probe sensitivity")},
    {"rgBearAmplifier", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Amplifier setup")},
    {"cedPlantsCount", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Planes number")},
    {"sePointsNumber", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Points number")},
    {"seUnknownCouplings", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Unknown couplings")},
    {"seOptimisations", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Optimisations number")},
    {"seTachoAngle", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Tacho setup angle, degrees")},
    {"ceRotationFreq", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Rotation frequency")},
    {"rgMeasMode", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Measurement mode")},
    {"cbSlideCarrier", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Carrier frequency, kHz")},
    {"seSlideRpm", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Rotation frequency")},
    {"ceTearLevel", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Tear level")},
    {"ceWearOffLevel", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Wear-off level")},
    {"ceGripLevel", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Grip level")},
    {"ceWearOffIndication", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Wear-off indication level")},
    {"seGripIndication", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Grip indication level")},
    {"rgTermoUnit", QT_TRANSLATE_NOOP("vmx::gui::TemplateParamsTab", "Unit")},
};

// Translates at the time of the call, so a caption keeps the language that was active when Build
// made its form row.
QString CaptionOf(std::string_view name) {
    for (const Caption& c : kCaptions)
        if (c.name == name) return TemplateParamsTab::tr(c.text);
    return ViewText(name);
}

// The probe sensitivity fields, which offer the sensitivities typed lately.
constexpr std::string_view kSensitivityFields[] = {"ceChS", "ceBearChS"};
// Adding an eleventh value drops the oldest one.
constexpr int kMaxRecentSensitivities = 10;

bool IsSensitivity(std::string_view name) {
    return std::find(std::begin(kSensitivityFields), std::end(kSensitivityFields), name) != std::end(kSensitivityFields);
}

// Makes the control that suits the field's kind, without a value and without connections: Build
// connects it and Sync fills it. Each ParamKind needs a case here, since the code after the switch
// uses the control unconditionally.
QWidget* MakeControl(const dev::ParamField& f, QWidget* parent) {
    QWidget* w = nullptr;
    switch (f.kind) {
        case dev::ParamKind::Choice: {
            auto* box = new QComboBox(parent);
            // The items keep the order of the choices, because the item's index is the value
            // exchanged with the model: picking the third choice sends 2.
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
            // The box rounds its value to this many decimals, and the menu of recent sensitivities
            // formats its entries with the same number.
            spin->setDecimals(f.decimals);
            spin->setRange(f.min, f.max);
            spin->setKeyboardTracking(false);
            w = spin;
            break;
        }
    }
    // Sync finds the control again by this name, so field names must be unique across all the
    // sheets.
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
    // The limit counts UTF-16 units while the model receives UTF-8, where one letter can take
    // several bytes. A text that fits the field can therefore be longer for the model, which may
    // refuse it with an Error.
    description_->setMaxLength(static_cast<int>(dev::kTaskBlockSize) - 1);
    desc->addWidget(descriptionCaption_);
    desc->addWidget(description_, 1);
    layout->addLayout(desc);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pcParameters");
    layout->addWidget(pages_, 1);
    // editingFinished comes on Enter and also when the field loses focus, so it arrives without
    // any edit as well. The comparison keeps such a visit from marking the template as changed.
    connect(description_, &QLineEdit::editingFinished, this, [this] {
        if (!params_ || description_->text().toStdString() == params_->Description()) return;
        try {
            params_->SetDescription(description_->text().toStdString());
            dirty_ = true;
        } catch (const Error& e) {
            // After a refusal the field goes back to the model's text, so that it does not show a
            // description that would not be written. dirty_ keeps its former value, as the throw
            // skips the line that sets it.
            if (page_.prompter) page_.prompter->ShowFailure(e);
            description_->setText(Q(params_->Description()));
        }
    });
    // Both need the widgets made above. Clear brings the tab into its empty state until Show is
    // called.
    Retranslate();
    Clear();
}

TemplateParamsTab::~TemplateParamsTab() = default;

// Sets the two fixed captions. The captions of the fields are made in Build and take a new
// language at the next Show.
void TemplateParamsTab::Retranslate() {
    deviceCaption_->setText(tr("Device"));
    descriptionCaption_->setText(tr("Description"));
}

// Discards the model and any edits not yet written. The model goes first: the handlers test
// params_ before anything else, so a signal sent while the controls are being deleted has no
// effect.
void TemplateParamsTab::Clear() {
    params_.reset();
    dirty_ = false;
    // removeTab takes a sheet out without deleting it, hence the explicit delete. Deleting the
    // sheet also deletes its controls and with them the connections that refer to fields of the
    // old model.
    while (pages_->count() > 0) {
        QWidget* w = pages_->widget(0);
        pages_->removeTab(0);
        delete w;
    }
    device_->clear();
    description_->clear();
}

// Starts from an empty tab each time, so a node that is no template, or a kind without parameter
// pages, leaves no controls of the previous node behind.
void TemplateParamsTab::Show() {
    Clear();
    if (!page_.IsTemplate() || !dev::HasParameterPages(page_.rec.DataKind)) return;
    params_ = std::make_unique<dev::TemplateParams>(page_.rec.DataKind, page_.rec.Header, page_.rec.TemplateData);
    // Build before Sync, as Sync looks for controls that must already exist. Values are set with
    // signals blocked, so dirty_ is still false when Show returns.
    Build();
    Sync();
}

// Makes a sheet for each model page in the model's order and picks that page's fields from the
// full list. Expects pages_ to be empty, as Clear leaves it.
void TemplateParamsTab::Build() {
    const bool editable = !page_.readOnly;
    for (dev::ParamPage pg : params_->Pages()) {
        auto* sheet = new QWidget(pages_);
        auto* form = new QFormLayout(sheet);
        for (const dev::ParamField* f : params_->Fields()) {
            if (f->page != pg) continue;
            QWidget* control = MakeControl(*f, sheet);
            // Remembers that the node may be edited at all. Sync combines this with the model's
            // own enabling, which can change with every edit.
            control->setProperty("vmxEditable", editable);
            if (IsSensitivity(f->name)) {
                auto* row = new QHBoxLayout;
                row->addWidget(control, 1);
                row->addWidget(RecentButton(control, sheet));
                form->addRow(CaptionOf(f->name), row);
            } else {
                form->addRow(CaptionOf(f->name), control);
            }
            // The handlers below keep a reference to this field, so it must live as long as the
            // control. Clear removes controls and model together.
            const dev::ParamField& field = *f;
            // Every kind of control reports through Apply as a double: a choice as its index, a
            // flag as 0 or 1, the numbers as they are. The choices were added before this
            // connection, so filling the box does not count as an edit.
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
    // This style has no description, and WriteIfChanged leaves the stored data alone for it.
    const bool hasDescription = !params_->T58kStyle();
    descriptionCaption_->setVisible(hasDescription);
    description_->setVisible(hasDescription);
    description_->setReadOnly(!editable);
}

// Copies values and enabling from the model to every control. All of them are refreshed, not just
// the edited one, because one change may alter or disable other fields.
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
        // Without the block, setting a value would send the change signal, which leads to Apply
        // and from there back here, and would mark an untouched template as changed.
        const QSignalBlocker block(control);
        const double v = params_->Value(*f);
        // An integer field is rounded, not cut: 2.9999 from the model shows as 3.
        if (auto* box = qobject_cast<QComboBox*>(control))
            box->setCurrentIndex(static_cast<int>(v));
        else if (auto* check = qobject_cast<QCheckBox*>(control))
            check->setChecked(v != 0);
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            spin->setValue(static_cast<int>(std::lround(v)));
        else if (auto* real = qobject_cast<QDoubleSpinBox*>(control))
            real->setValue(v);
        const bool enabled = control->property("vmxEditable").toBool() && params_->Enabled(*f);
        control->setEnabled(enabled);
        // The button beside a sensitivity field follows that field, so a disabled value cannot be
        // changed through its menu. For ceChS the name is btnSelectPrevceChS; other fields have no
        // such button.
        if (auto* button = pages_->findChild<QToolButton*>("btnSelectPrev" + control->objectName()))
            button->setEnabled(enabled);
    }
}

// Takes one edit into the model. When Set throws, the failure is shown if there is a prompter, and
// the Sync at the end puts the model's value back into the control.
void TemplateParamsTab::Apply(const dev::ParamField& field, double value) {
    if (!params_) return;
    try {
        params_->Set(field.name, value);
        dirty_ = true;
        // Comes after Set, so a refused value is not offered again.
        if (IsSensitivity(field.name)) AddRecentSensitivity(value);
    } catch (const Error& e) {
        if (page_.prompter) page_.prompter->ShowFailure(e);
    }
    // What follows from the change (or the refused value) shows at once.
    Sync();
}

// Makes the "..." button that offers the recent sensitivities. The control must be a
// QDoubleSpinBox that already has its object name, since the button's name is derived from it and
// the menu uses its decimals.
QWidget* TemplateParamsTab::RecentButton(QWidget* control, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName("btnSelectPrev" + control->objectName());
    button->setText("...");
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    auto* spin = qobject_cast<QDoubleSpinBox*>(control);
    // The menu is filled each time it opens, so it shows the list as it is then. Choosing an entry
    // sets the spin box, whose change signal takes the usual way through Apply and moves that
    // value to the front.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, spin] {
        menu->clear();
        for (double v : recent_)
            menu->addAction(QString::number(v, 'f', spin->decimals()), spin, [spin, v] { spin->setValue(v); });
    });
    return button;
}

// Keeps the list newest first and without duplicates: adding 5 to 10, 5, 2 gives 5, 10, 2. Zero
// and negative values are ignored.
void TemplateParamsTab::AddRecentSensitivity(double value) {
    if (value <= 0) return;
    recent_.removeAll(value);
    recent_.prepend(value);
    while (recent_.size() > kMaxRecentSensitivities) recent_.removeLast();
}

// Takes the values newest first and adds them from the back, because each one is put in front: 3,
// 2, 1 is added as 1, 2, 3 and ends up as 3, 2, 1. Invalid, duplicate and surplus values are
// dropped on the way. The parameter is a copy, so the tab's own list may be passed.
void TemplateParamsTab::SetRecentSensitivities(QList<double> values) {
    recent_.clear();
    for (auto it = values.crbegin(); it != values.crend(); ++it) AddRecentSensitivity(*it);
}

// Does nothing without changes, without a model, for a read-only page or without a context.
// Otherwise it stores the model's header and, where the style has a description, the task block.
void TemplateParamsTab::WriteIfChanged() {
    if (!dirty_ || !params_ || !page_.IsTemplate() || page_.readOnly || !page_.ctx) return;
    // The row is read afresh and only some of its fields are replaced, so the others go back as
    // they are stored now.
    auto row = storage::ReadMeasurementRow(*page_.ctx, page_.id);
    if (!row) throw Error(app::TrF("strTreeNodeNotFound", {std::to_string(page_.id)}));
    row->header.assign(params_->Header().begin(), params_->Header().end());
    row->creationDate.reset();
    if (!params_->T58kStyle()) row->data.assign(params_->TaskBlock().begin(), params_->TaskBlock().end());
    // The node can be gone here as well as at the read above, and both cases give the same error.
    if (!storage::ReplaceMeasurement(*page_.ctx, page_.id, *row))
        throw Error(app::TrF("strTreeNodeNotFound", {std::to_string(page_.id)}));
    // Reached only after a successful write. An exception leaves the changes marked, so the write
    // can be tried again.
    dirty_ = false;
}

}  // namespace vmx::gui
