/*
 * Shows one node at a time across a set of tabs and passes pending edits on to storage. ShowNode
 * saves and clears the previous node, reads the new one into the shared PageContext, fills the
 * tabs and picks the one to open; measurements take a further step through ShowMeasurement. Tabs
 * built on PageContext work from that shared state, so it has to be filled before they are shown.
 * Later tab switches go through PageChanged, which stores template parameters and fills some pages
 * on demand. Much of the rest forwards calls to the tab that holds the data.
 */
#include "node_pages.h"

#include <QEvent>

#include "app/settings.h"
#include "app/settings_store.h"
#include "app/interaction.h"
#include "app/log.h"
#include "attributes_tab.h"
#include "base/error.h"
#include "base/plant_levels.h"
#include "data_tab.h"
#include "diagnostics/masks.h"
#include "mask_page.h"
#include "node_resource_tab.h"
#include "page_context.h"
#include "page_rules.h"
#include "picture_tab.h"
#include "preview_chart.h"
#include "properties_tab.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "render/qt_text.h"
#include "spectrum_tab.h"
#include "storage/measurement_store.h"
#include "storage/node_view.h"
#include "template_params_tab.h"

namespace vmx::gui {

using namespace vmx::records;
namespace storage = vmx::storage;

// The tabs are created once and live as long as the widget; a node only changes which of them are
// visible. The mask and resource tabs get no PageContext and receive the database and point id
// through ShowPoint instead.
NodePages::NodePages(QWidget* parent) : QTabWidget(parent), page_(std::make_unique<PageContext>(*this)) {
    setObjectName("pcNode");
    picture_ = new PictureTab(*page_, this);
    addTab(picture_, QString());
    data_ = new DataTab(*page_, this);
    addTab(data_, QString());
    spectrum_ = new SpectrumTab(*page_, this);
    addTab(spectrum_, QString());
    parametersTab_ = new TemplateParamsTab(*page_, this);
    addTab(parametersTab_, QString());
    properties_ = new PropertiesTab(*page_, this);
    addTab(properties_, QString());
    maskTab_ = new MaskPage(this);
    maskTab_->setObjectName(kTabMask);
    connect(maskTab_, &MaskPage::masksChanged, this, &NodePages::pointMasksChanged);
    addTab(maskTab_, QString());
    resourceTab_ = new NodeResourceTab(this);
    resourceTab_->setObjectName(kTabNodeResource);
    addTab(resourceTab_, QString());
    attributes_ = new AttributesTab(*page_, this);
    addTab(attributes_, QString());
    // Retranslate and ClearWidgets call into the tabs, so both have to wait until the last one
    // exists.
    Retranslate();
    ClearWidgets();
    picture_->UpdateEnabling();
    // Connected last, so that adding and hiding tabs above does not run PageChanged on a
    // half-built widget. Qt does not support exceptions leaving a slot, so they end here: a
    // SilentCancel is dropped quietly, an Error is shown if there is a prompter.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        try {
            PageChanged();
        } catch (const vmx::SilentCancel&) {
        } catch (const Error& e) {
            if (page_->prompter) page_->prompter->ShowFailure(e);
        }
    });
}

// Defined here, where PageContext is a complete type, because unique_ptr needs that to delete it.
NodePages::~NodePages() = default;

void NodePages::SetWaitWindow(WaitWindow* wait) { page_->wait = wait; }
void NodePages::SetPrompter(vmx::app::Prompter* prompter) {
    page_->prompter = prompter;
    // The mask page keeps its own prompter pointer, so it has to be told separately.
    maskTab_->SetPrompter(prompter);
}
void NodePages::SetWriter(DatabaseWriter writer) {
    // Copied first and moved second; in the reverse order the context would receive a moved-from
    // writer.
    page_->writer = writer;
    maskTab_->SetWriter(std::move(writer));
}
void NodePages::SetSettings(const vmx::app::ProgramSettings* settings) { page_->settings = settings; }
void NodePages::SetSettingsFile(const std::filesystem::path& iniFile) { page_->iniFile = iniFile; }

vmx::storage::TdmData* NodePages::ShownContext() const { return page_->ctx; }

// Hiding the current tab makes Qt select another one, so this call can run PageChanged.
void NodePages::SetTabShown(QWidget* tab, bool visible) { setTabVisible(indexOf(tab), visible); }

// Searches by object name rather than title, so the result does not depend on the language.
// Returns -1 when no tab has the name.
int NodePages::TabIndex(const QString& name) const {
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == name) return i;
    return -1;
}

// The key under which the open tab is remembered. Nodes with the same key share one remembered
// tab; the data kind counts only for measurements and is passed as 0 on other levels.
std::string NodePages::TabKey() const {
    const PageContext& p = *page_;
    return TabMemoryKey(p.level, p.level == kLevelMeasurement ? p.rec.DataKind : 0, p.IsTemplate());
}

void NodePages::Retranslate() {
    setTabText(indexOf(picture_), tr("Picture"));
    setTabText(indexOf(data_), tr("Data"));
    setTabText(indexOf(spectrum_), tr("Spectrum"));
    setTabText(indexOf(parametersTab_), tr("Parameters"));
    setTabText(indexOf(properties_), tr("Properties"));
    setTabText(indexOf(maskTab_), tr("Mask"));
    setTabText(indexOf(resourceTab_), tr("Node resourse"));
    resourceTab_->Retranslate();
    setTabText(indexOf(attributes_), tr("Attributes"));
    picture_->Retranslate();
    data_->Retranslate();
    parametersTab_->Retranslate();
    // Comes after the data tab's Retranslate, because the info line is taken from that tab.
    spectrum_->SetInfo(data_->InfoText());
    properties_->Refresh(picture_->Remarks());
}

// ---------------------------------------------------------------------------------------------
// Showing

void NodePages::ClearWidgets() {
    // Resets the tabs without saving anything; ClearViews is the variant that saves first.
    PageContext& p = *page_;
    // Reset before any tab is hidden: hiding can switch tabs and run PageChanged, which would
    // otherwise have the resource tab compute for the point being left.
    p.shown = false;
    Release(p.rec);
    p.dataRemark.clear();
    SetTabShown(data_, false);
    SetTabShown(spectrum_, false);
    SetTabShown(parametersTab_, false);
    parametersTab_->Clear();
    SetTabShown(maskTab_, false);
    maskTab_->ShowPoint(nullptr, 0, true);
    SetTabShown(resourceTab_, false);
    resourceTab_->ShowPoint(nullptr, 0);
    data_->Clear();
    spectrum_->Clear(data_->InfoText());
    picture_->Clear();
    attributes_->Clear();
    properties_->Refresh(picture_->Remarks());
}

void NodePages::ShowMeasurement() {
    PageContext& p = *page_;
    data_->ShowMeasurement();
    spectrum_->SetComment(Q(p.dataRemark));
    SetTabShown(data_, true);
    // A template has parameters instead of a spectrum, so it opens on them and skips decoding,
    // drawing and the mask check.
    if (p.rec.IsTemplate) {
        parametersTab_->Show();
        SetTabShown(parametersTab_, true);
        setCurrentWidget(parametersTab_);
        return;
    }
    p.Status(p.KindStatus(tr("Calculating data")));
    // Has to precede Draw and the mask check, which work on the decoded record.
    DecodeRecord(p.rec, p.NoiseReduction());
    p.Status(p.KindStatus(tr("Visualizing data")));
    const bool drawn = spectrum_->Draw();
    spectrum_->SetInfo(data_->InfoText());
    // Only octave and FFT records are checked against masks here. The signal goes out only when
    // the check yields a result.
    if (p.rec.DataKind == DataKindOctave || p.rec.DataKind == DataKindFft) {
        p.Status(Q(diagnostics::MaskCheckCaption(p.rec)));
        try {
            if (const auto alarm = diagnostics::SpectrumAlarm(*p.ctx, p.rec)) emit measurementAlarm(p.id, *alarm);
        } catch (const Error& e) {
            // The state picture is a convenience; a failed check must not stop the showing.
            app::Log("Mask check failed: " + std::string(e.what()));
        }
    }
    // If nothing was drawn the spectrum tab stays hidden, and the same flag steers the choice of
    // the start tab below.
    SetTabShown(spectrum_, drawn);
    const int start = TabIndex(Q(MeasurementStartTab(p.rec.DataKind, false, drawn)));
    // With no matching tab (-1) the current one stays. ShowNode may still replace this choice with
    // the remembered tab.
    if (start >= 0) setCurrentIndex(start);
}

void NodePages::PageChanged() {
    // Runs on a tab switch and once at the end of ShowNode. Data and properties are filled when
    // their page comes up, so they reflect edits made on other tabs meanwhile.
    QWidget* page = currentWidget();
    // Leaving the template's parameters stores them, as leaving the node does.
    if (page != parametersTab_ && parametersTab_->Dirty() && !page_->readOnly)
        page_->Write([this] { parametersTab_->WriteIfChanged(); });
    if (page == data_) {
        data_->Fill();
    } else if (page == properties_) {
        properties_->Refresh(picture_->Remarks());
    } else if (page == resourceTab_ && page_->shown && page_->level == kLevelPoint) {
        // Computed each time it is shown: the mileage log changes outside the program.
        resourceTab_->ShowPoint(page_->ctx, page_->id);
    }
}

// The order matters: save and remember the old node, clear, read the new one, fill the tabs, then
// choose the tab. If reading or filling throws, the views are left empty and the exception goes on
// to the caller.
void NodePages::ShowNode(vmx::storage::TdmData& ctx, int level, std::int64_t id, bool readOnly) {
    PageContext& p = *page_;
    if (p.shown) {
        // A list that cannot be written must not keep the user on the node: say so and go on.
        p.Write([this] {
            if (!SavePendingEdits()) app::Log("Remarks of the node left were not written (read-only).");
        });
        // Has to run before the clearing, since the key is built from the old node's level and
        // record, and the tab name from the page still open.
        RememberActiveTab();
        // Edits that could not be written are given up here. Left dirty, they would be saved a
        // second time by ClearViews just below.
        picture_->SetClean();
        attributes_->SetClean();
        parametersTab_->SetClean();
    }
    ClearViews();
    try {
        p.ctx = &ctx;
        p.level = level;
        p.id = id;
        p.readOnly = readOnly;
        auto view = storage::ReadNodeView(ctx, level, id);
        // No view for this id is not treated as an error: the pages stay empty and nothing is
        // thrown.
        if (!view) {
            ClearViews();
            emit viewsChanged();
            return;
        }
        p.rec = std::move(view->record);
        p.rec.Loaded = true;  // the parameter list tells an open node by it
        p.dataRemark = std::move(view->dataRemark);
        // Set only once the record is in place, because ShownRecord and SavePendingEdits take this
        // flag as proof of a usable node.
        p.shown = true;
        if (const auto alarm = storage::BearingConditionAlarm(p.rec)) emit measurementAlarm(id, *alarm);
        picture_->Show(std::move(view->remarks), QString::fromStdString(p.rec.PicRemark));
        // The picture is the default page; a measurement's start tab or the remembered tab can
        // replace it further down.
        setCurrentWidget(picture_);
        SetTabShown(resourceTab_, false);
        SetTabShown(attributes_, level != kLevelMeasurement);
        // Above measurements the record carries the node's own list.
        attributes_->Show(level == kLevelMeasurement ? std::vector<AttributeEntry>{} : p.rec.Attributes, readOnly);
        if (level == kLevelPoint) {
            SetTabShown(maskTab_, true);
            maskTab_->ShowPoint(&ctx, id, readOnly);
            SetTabShown(resourceTab_, true);
        }
        if (level == kLevelMeasurement) ShowMeasurement();
        // The remembered tab wins over the start tab, but only if it is visible: when "Spectrum"
        // is remembered and this record could not be drawn, ActivateTab refuses and the start tab
        // stays. Templates keep their parameters page.
        if (!p.IsTemplate()) {
            const app::SettingsStore settings(p.Ini());
            const std::string kind = TabKey();
            const app::TextKey key = app::keys::RememberedTab(kind);
            if (settings.Has(key)) ActivateTab(QString::fromStdString(settings.Get(key)));
        }
        properties_->Refresh(picture_->Remarks());
        picture_->UpdateRemarkText();
        // Called directly because currentChanged is not emitted when the final tab is the one
        // already open, and its page would then keep old content.
        PageChanged();
    } catch (...) {
        ClearViews();
        emit viewsChanged();
        throw;
    }
    p.Status(QString());
    emit viewsChanged();
}

void NodePages::ClearViews() {
    // Saving needs the context and the shown flag, so it comes before ClearWidgets and the reset
    // of the pointer.
    if (page_->shown) page_->Write([this] { SavePendingEdits(); });
    ClearWidgets();
    page_->ctx = nullptr;
    picture_->UpdateEnabling();
    emit viewsChanged();
}

// Writes the lists marked dirty and returns true if there was nothing to save. False means that a
// dirty list met a read-only node or that the remarks were not written; the other lists are still
// tried after that.
bool NodePages::SavePendingEdits() {
    const PageContext& p = *page_;
    if (!p.shown || !p.ctx) return true;
    bool ok = true;
    if (picture_->Dirty()) {
        ok = !p.readOnly && storage::WriteRemarks(*p.ctx, p.level, p.id, picture_->Remarks());
        // Marked clean only after a successful write, so remarks that failed stay pending.
        if (ok) picture_->SetClean();
    }
    if (attributes_->Dirty()) {
        if (p.readOnly) {
            ok = false;
        } else {
            attributes_->WriteIfChanged();
        }
    }
    if (parametersTab_->Dirty()) {
        if (p.readOnly) {
            ok = false;
        } else {
            parametersTab_->WriteIfChanged();
        }
    }
    return ok;
}

// Templates are left out, matching ShowNode, which does not restore a tab for them. A settings
// file that cannot be saved is only logged, as it must not block leaving the node.
void NodePages::RememberActiveTab() {
    if (!page_->shown || page_->IsTemplate()) return;
    app::SettingsStore settings(page_->Ini());
    const std::string kind = TabKey();
    settings.Set(app::keys::RememberedTab(kind), ActiveTabName().toStdString());
    if (!settings.Save()) app::Log("The tab of the node page could not be remembered in " + settings.File().string());
}

// Null when no node is shown. The pointer refers to the shared record, whose content is replaced
// by the next ShowNode, so callers should not keep it.
const vmx::records::TNodeData* NodePages::ShownRecord() const { return page_->shown ? &page_->rec : nullptr; }
bool NodePages::HasShownNode() const { return page_->shown; }
// Level and id are not reset by ClearViews and then still describe the last node; check
// HasShownNode before using them.
int NodePages::ShownLevel() const { return page_->level; }
std::int64_t NodePages::ShownId() const { return page_->id; }

bool NodePages::SpectrumTabVisible() const { return isTabVisible(indexOf(spectrum_)); }
bool NodePages::DataTabVisible() const { return isTabVisible(indexOf(data_)); }

bool NodePages::TabVisible(const QString& name) const {
    const int index = TabIndex(name);
    return index >= 0 && isTabVisible(index);
}

// A hidden or unknown tab is refused with false and the current one stays, so a node cannot open
// on a page it does not offer.
bool NodePages::ActivateTab(const QString& name) {
    if (!TabVisible(name)) return false;
    setCurrentIndex(TabIndex(name));
    return true;
}

QString NodePages::ActiveTabName() const { return currentWidget() ? currentWidget()->objectName() : QString(); }

void NodePages::ShowProperties() {
    // Refreshed explicitly, because setCurrentWidget triggers no PageChanged when the properties
    // page is already open.
    properties_->Refresh(picture_->Remarks());
    setCurrentWidget(properties_);
}

void NodePages::ZoomIn() { spectrum_->Preview()->ZoomIn(); }
void NodePages::ZoomOut() { spectrum_->Preview()->ZoomOut(); }
void NodePages::ZoomReset() { spectrum_->Preview()->ZoomReset(); }

QWidget* NodePages::PictureArea() const { return picture_->PictureArea(); }

const std::vector<vmx::storage::Remark>& NodePages::Remarks() const { return picture_->Remarks(); }
void NodePages::InsertRemark() { picture_->InsertRemark(); }
bool NodePages::SetRemarkText(int row, const QString& text) { return picture_->SetRemarkText(row, text); }
void NodePages::EditRemark(int row) { picture_->EditRemark(row); }
bool NodePages::DeleteRemark(int row) { return picture_->DeleteRemark(row); }

const std::vector<vmx::records::AttributeEntry>& NodePages::Attributes() const { return attributes_->Entries(); }
std::vector<int> NodePages::MissingAttributeNumbers() const { return attributes_->Missing(); }
bool NodePages::AddAttribute(int number, int row) { return attributes_->Add(number, row); }
bool NodePages::InsertAttribute(int number, int row) { return attributes_->Insert(number, row); }
bool NodePages::DeleteAttribute(int row) { return attributes_->Delete(row); }
bool NodePages::SetAttributeValue(int row, const QString& value) { return attributes_->SetValue(row, value); }

QTableView* NodePages::ValueGrid() const { return data_->ValueGrid(); }
QTableView* NodePages::SummaryGrid() const { return data_->SummaryGrid(); }
QTableView* NodePages::RemarkGrid() const { return picture_->RemarkGrid(); }
QTableView* NodePages::AttributeGrid() const { return attributes_->Grid(); }
QTableView* NodePages::PropertiesGrid() const { return properties_->Grid(); }
PreviewChart* NodePages::Preview() const { return spectrum_->Preview(); }
MaskPage* NodePages::Masks() const { return maskTab_; }

void NodePages::RedrawPreview() {
    // Draws again from the record already held, without reading or decoding it anew. Templates are
    // skipped, as ShowMeasurement never draws them.
    if (page_->IsMeasurement() && !page_->rec.IsTemplate) spectrum_->Draw();
}

void NodePages::changeEvent(QEvent* event) {
    // Titles and texts are set again in place, so the shown node and the open tab survive a change
    // of language.
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QTabWidget::changeEvent(event);
}

}  // namespace vmx::gui
