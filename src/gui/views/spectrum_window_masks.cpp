// The spectrum window's masks and the point's speed: choosing, saving and unlinking masks, the
// active lines of the linear mask, and the tachometer value. Each of them writes the point's
// rows, so each write goes through the window's writer.
#include <qcustomplot.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QLocale>

#include "app/interaction.h"
#include "base/number_format.h"
#include "diagnostics/masks.h"
#include "graphs/overlays.h"
#include "linear_mask_dialogs.h"
#include "mask_choice_dialog.h"
#include "render/charts/overlay_plot.h"
#include "render/charts/record_plot.h"
#include "render/qt_text.h"
#include "spectrum_window.h"

#include <QStatusBar>
#include "storage/plant_rows.h"

namespace vmx::gui {

using namespace vmx::records;

// Runs a body that changes the point's rows, through the installed writer or, without one, under
// the guard with the window's prompter. The callers let the body fill their locals by reference
// and read them right after, so the body has to finish before this returns. True means the write
// went through; what the body itself achieved comes back in the captured flag.
bool SpectrumWindow::Write(const WriteBody& body) {
    return sources_.write ? sources_.write(body) : RunGuarded(sources_.prompter, body) == GuardEnd::Done;
}

void SpectrumWindow::SaveMask() {
    // Starts false so that a write that is refused or breaks off leaves no success message. The
    // refresh below runs either way.
    bool saved = false;
    Write([&] { saved = view_->SaveMask(); });
    if (saved) statusBar()->showMessage(tr("The mask is saved."));
    Sync();
    UpdateEnabling();
}

void SpectrumWindow::UnlinkMask(int maskType) {
    Write([&] { view_->UnlinkMask(maskType); });
    Sync();
    DrawOverlays();
}

void SpectrumWindow::TakeTachoReading() {
    bool taken = false;
    // Two separate failures end here: the write did not go through, or it did but the view took no
    // reading. Both leave the typed text and the drawing as they were.
    if (!Write([&] { taken = view_->TakeTachoReading(); }) || !taken) return;
    tacho_->setText(Q(base::FormatPicture("0.###", view_->ActiveRpm(), base::DisplayLocale())));
    DrawOverlays();
    Sync();
}

void SpectrumWindow::ShowTachoZero(const std::string& message) {
    app::Question q;
    q.kind = app::MessageKind::Information;
    q.key = "strTachoZero";
    q.text = message;
    q.buttons = {app::Button::Ok};
    sources_.prompter->Ask(q);
    tacho_->setFocus();
}

// Stores a speed the user typed, then shows the speed the view holds. Text that is not a number,
// or a negative one, is not written and is replaced by the reloaded value; 0 is accepted.
void SpectrumWindow::RefreshTacho() {
    if (view_->PointId() == 0) {
        tacho_->clear();
        tacho_->setEnabled(false);
        return;
    }
    const QString typed = tacho_->text().trimmed();
    // Only text edited by the user counts. setText clears the modified mark, so a value shown by
    // the program is not written back.
    if (tacho_->isModified() && !typed.isEmpty()) {
        bool ok = false;
        const double rpm = QLocale().toDouble(typed, &ok);
        if (ok && rpm >= 0) Write([&] { storage::SetPointTacho(*sources_.data, view_->PointId(), rpm); });
        tacho_->setModified(false);
    }
    // Reloaded after the write, so the field and the overlays follow the view's value even when
    // the typed one was rejected.
    view_->ReloadActiveRpm();
    tacho_->setText(Q(base::FormatPicture("0.###", view_->ActiveRpm(), base::DisplayLocale())));
    DrawOverlays();
    Sync();
}

void SpectrumWindow::SelectMask() {
    // Asked before the dialog opens, so a refusal leaves the current mask and its link untouched.
    if (!view_->MayDiscardMask()) return;
    const TNodeData& r = view_->Record();
    MaskChoiceFilter filter;
    filter.dataType = r.DataKind;
    filter.mode = view_->Mode();
    filter.minFrq = r.FreqMin;
    filter.maxFrq = r.FreqMax;
    filter.lmax = MaskLineRange(r.PointCount, r.DataKind).upper;
    // Draws the mask under consideration as a series of its own, so trying masks in the dialog
    // does not touch the linked one.
    auto preview = [this](const std::vector<diagnostics::SpectrumMaskEntry>& entries) {
        std::vector<ChartPoint> points;
        for (const auto& e : entries) points.push_back({e.frequency, e.amplitude});
        charts::SetSeriesPoints(*plot_, SeriesMaskPreview, points);
        plot_->replot();
    };
    const std::int64_t id =
        MaskChoiceDialog::Choose(*sources_.data, *sources_.prompter, filter, preview, view_->LinkedMaskId(), this);
    charts::SetSeriesPoints(*plot_, SeriesMaskPreview, {});
    // An id of 0 means no choice. With mask 7 linked, picking 7 again writes nothing, while
    // picking 9 calls ChooseMask(9).
    if (id != 0 && id != view_->LinkedMaskId()) Write([&] { view_->ChooseMask(id); });
    Sync();
    DrawOverlays();
}

void SpectrumWindow::SelectLinearMask() {
    auto preview = [this](const diagnostics::LinearMask& mask) {
        charts::SetVerticalLines(*plot_, SeriesLinearMaskPreview,
                                 graphs::LinearMaskLines(mask, view_->ActiveRpm(), view_->MinX(), view_->MaxX()));
        plot_->replot();
    };
    // Read before the catalogue runs, because SetLink needs the old id beside the new one.
    const std::int64_t current = LinkedLinearMask();
    const std::int64_t id =
        LinearMaskCatalogue::Run(*sources_.data, *sources_.prompter, LinearMaskUse::Choose, preview, current, this);
    charts::SetVerticalLines(*plot_, SeriesLinearMaskPreview, std::vector<double>{});
    if (id != 0 && id != current) Write([&] { diagnostics::SetLink(*sources_.data, view_->PointId(), current, id); });
    DrawOverlays();
}

void SpectrumWindow::EnableLines() {
    const std::int64_t id = LinkedLinearMask();
    if (id == 0) return;
    ActiveLinesDialog dialog(*sources_.data, id, this);
    // Under the "Lines" button, where the user's eye is.
    if (QWidget* button = linearBar_->widgetForAction(enableLines_)) {
        // The dialog takes its final size first, then its top left corner goes to the button's
        // lower left corner. Without a widget for the action it keeps its default place.
        dialog.adjustSize();
        dialog.move(button->mapToGlobal(QPoint(0, button->height())));
    }
    dialog.SetPreview([this](const diagnostics::LinearMask& mask) {
        charts::SetVerticalLines(*plot_, SeriesLinearMaskPreview,
                                 graphs::LinearMaskLines(mask, view_->ActiveRpm(), view_->MinX(), view_->MaxX()));
        plot_->replot();
    });
    const bool ok = dialog.exec() == QDialog::Accepted;
    charts::SetVerticalLines(*plot_, SeriesLinearMaskPreview, std::vector<double>{});
    if (ok) DrawOverlays();
    // Needed after a cancel too: the preview lines are already removed from the plot's data but
    // stay on screen until it is painted again.
    plot_->replot();
}

}  // namespace vmx::gui
