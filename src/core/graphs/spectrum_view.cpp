/*
 * Holds the state behind the chart of one record: shown values, cursor, markers, rotation speed,
 * general level and an editable spectrum mask. SetRecord resets that state and goes through
 * SetMode, which fills currentY_, sets the X limits, sums the level and redraws. currentY_ stays
 * in the record's own units; MainY and Convert apply dB when a value is read. Markers are rebuilt
 * from the cursor, so RefreshCursor ends in UpdateMarkers. A change of mode or dB reloads the
 * mask, which is why both ask about unsaved edits before they alter anything.
 */
#include "graphs/spectrum_view.h"

#include <algorithm>
#include <cmath>

#include "app/texts.h"
#include "base/display_format.h"
#include "base/plant_levels.h"
#include "diagnostics/middle_line.h"
#include "diagnostics/defect_calculator.h"
#include "diagnostics/masks.h"
#include "graphs/spectrum_mask.h"
#include "records/blob_fields.h"
#include "records/coefficients.h"
#include "records/decoding.h"
#include "records/headers.h"
#include "records/kinds.h"
#include "storage/diagnostics_rows.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"

namespace vmx::graphs {

using records::ChartPoint;

// Each readable tacho record overwrites the result of the one before, so the last in row order
// gives the speed. Templates are passed over, and 0 means that no reading was found.
double PointTachoRpm(storage::TdmData& data, std::int64_t pointId) {
    double rpm = 0;
    for (const auto& row : storage::ReadChildRows(data, kLevelMeasurement, pointId)) {
        const auto info = storage::GetMeasurementInfo(data, row.id);
        if (!info || info->kind != records::DataKindTacho || info->isTemplate) continue;
        if (const auto m = storage::ReadMeasurementRow(data, row.id)) rpm = records::TachoHeader(m->header).Rpm();
    }
    return rpm;
}

// The mode selects the array for FFT spectra only. A signal goes by its own Quantity, and an APFC
// record keeps its amplitude in A and the angle, which ApfcReadout prints in degrees, in S.
std::vector<double> ShownValues(const records::TNodeData& rec, int mode, bool apfcAmplitude) {
    const auto copy = [](const records::ValueArray& a) { return std::vector<double>(a.begin(), a.end()); };
    const auto byQuantity = [&](int q) { return copy(q == records::QuantityV ? rec.V : q == records::QuantityS ? rec.S : rec.A); };
    switch (rec.DataKind) {
        case records::DataKindOctave: return copy(rec.OctaveValues);
        case records::DataKindFft: return byQuantity(mode);
        case records::DataKindSignal: return byQuantity(rec.Quantity);
        case records::DataKindApfc: return copy(apfcAmplitude ? rec.A : rec.S);
        default: return {};
    }
}

std::string RecordFootText(const records::TNodeData& rec) { return rec.Name; }

records::AxisRange HomeYRange(records::AxisRange drawn, const SpectrumView& view) {
    // MinY and MaxY are unconverted values, so they can widen the range only while the chart is
    // not in dB. Mask points already carry the shown unit and count in both cases.
    if (view.MasksAvailable() && !view.Decibels()) {
        drawn.min = std::min(drawn.min, view.MinY());
        drawn.max = std::max(drawn.max, view.MaxY());
    }
    for (const records::ChartPoint& p : view.MaskPoints()) {
        // One infinite point would otherwise make the whole axis range infinite.
        if (!std::isfinite(p.y)) continue;
        drawn.min = std::min(drawn.min, p.y);
        drawn.max = std::max(drawn.max, p.y);
    }
    return drawn;
}

SpectrumView::SpectrumView(storage::TdmData& data, app::Prompter& prompter) : data_(data), prompter_(prompter) {}

SpectrumView::~SpectrumView() = default;

// ---- Record ----

void SpectrumView::SetRecord(const records::TNodeData& rec) {
    SetPointCount(0);  // the cursor starts over on the new record
    rec_ = rec;
    hasRecord_ = true;
    // The calculator was built for the previous record and point; Calculator() makes a new one
    // when it is next needed.
    calculator_.reset();
    pointId_ = storage::MeasurementPointId(data_, rec_.Id).value_or(0);
    userMarks_.clear();
    inOrders_ = false;
    apfcAmplitude_ = true;
    // Marking the old mask as saved keeps SetMode below from asking about it. A caller that wants
    // the question must go through MayDiscardMask before setting a record.
    maskSaved_ = true;
    editMask_ = false;

    const int kind = rec_.DataKind;
    SetLogX(kind == records::DataKindOctave || (kind == records::DataKindApfc && rec_.StepLength != 0));
    showPhases_ = PhasesAvailable();
    pointTachoRpm_ = MasksAvailable() && pointId_ != 0 ? graphs::PointTachoRpm(data_, pointId_) : 0;
    activeRpm_ = pointId_ != 0 ? storage::GetPointTacho(data_, pointId_).value_or(0) : 0;

    // SetMode does nothing when the mode is unchanged or modes are locked. Both states are cleared
    // here so that it runs in full for the new record, even if the quantity is the same as before.
    mode_ = kNoMode;
    modeEnabled_ = true;
    const int own = rec_.Quantity <= records::QuantityS ? rec_.Quantity : records::QuantityA;
    SetMode(own);
    // From here on only an FFT spectrum can change its mode. This must follow SetMode, which would
    // refuse the other kinds.
    modeEnabled_ = kind == records::DataKindFft;
    // FirstShownLine depends on Points(), and that on currentY_, which SetMode has just filled.
    // Placed earlier, the cursor would be limited by the previous record's values.
    SetCursorIndex(FirstShownLine());
    Changed(ChangedData | ChangedAxes | ChangedMask | ChangedMarkers);
}

bool SpectrumView::HarmonicsAvailable() const { return hasRecord_ && rec_.DataKind == records::DataKindFft; }
bool SpectrumView::MasksAvailable() const {
    return hasRecord_ && (rec_.DataKind == records::DataKindOctave || rec_.DataKind == records::DataKindFft);
}
bool SpectrumView::OrdersAvailable() const { return HarmonicsAvailable(); }
bool SpectrumView::PhasesAvailable() const {
    return hasRecord_ && rec_.HasPhase != 0 && rec_.DataKind != records::DataKindOctave;
}
bool SpectrumView::EnvelopeSpectrum() const {
    return hasRecord_ && diagnostics::HasMiddleLine(rec_);
}

// The signal header's first line is held to the last point, so the result is a valid index
// whenever there are points, and 0 when there are none.
int SpectrumView::FirstShownLine() const {
    if (!hasRecord_ || rec_.DataKind == records::DataKindApfc) return 0;
    const int n = Points();
    if (n <= 0) return 0;
    return std::min<int>(rec_.Signal().FirstLine(), n - 1);
}

int SpectrumView::Points() const {
    // The smallest of the three lengths wins: a PointCount of 400 with 400 X values but 399 shown
    // values gives 399. Loops over X and currentY_ rely on this limit.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(rec_.PointCount, 0)), rec_.X.size(),
                                    currentY_.size()});
    return static_cast<int>(n);
}

void SpectrumView::ChooseCurrentY() {
    currentY_ = ShownValues(rec_, mode_, apfcAmplitude_);
    const int n = Points();
    // Both limits start at 0, so the range includes zero: values from 2 to 5 give 0 to 5. NaN and
    // infinite values are left out.
    double lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
        const double v = currentY_[static_cast<std::size_t>(i)];
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A spectrum's own extremes in the mode count too: a decoded one's lie within its values, a
    // blank one declares the range a mask is drawn in (mask steps are a percentage of MaxY).
    if (MasksAvailable()) {
        const bool v = mode_ == records::QuantityV, s = mode_ == records::QuantityS;
        lo = std::min(lo, v ? rec_.MinV : s ? rec_.MinS : rec_.MinA);
        hi = std::max(hi, v ? rec_.MaxV : s ? rec_.MaxS : rec_.MaxA);
    }
    SetMinY(lo);
    SetMaxY(hi);
}

// ---- Mode and dB ----

bool SpectrumView::ConfirmDiscard() {
    // The question appears only while a mask has unsaved changes. False means the user declined,
    // and the caller must then leave its state as it was.
    return maskSaved_ || prompter_.Confirm("strMaskNotSaved", app::Tr("strMaskNotSaved"));
}

bool SpectrumView::SetMode(int mode) {
    if (mode == mode_ || !modeEnabled_ || mode < records::QuantityA || mode > records::QuantityS) return false;
    // Asked before mode_ changes, so that a refusal leaves the curve, the mask and the mode in
    // step.
    if (!ConfirmDiscard()) return false;
    mode_ = mode;
    Changed(ChangedData | ChangedAxes);
    if (!hasRecord_) return true;
    if (calculator_) calculator_->SetMode(mode);
    // The order matters: Points() counts currentY_, so the values are chosen before the point
    // count is set. The start and end X follow the new limits before UpdateGeneralLevel, which
    // sums only the lines between them.
    ChooseCurrentY();
    SetPointCount(Points());
    const records::AxisRange range = RecordXRange(rec_);
    SetMinX(range.min);
    SetMaxX(range.max);
    SetStartX(MinX());
    SetEndX(MaxX());
    UpdateGeneralLevel();
    Redraw();
    return true;
}

bool SpectrumView::SetDecibels(bool on) {
    if (on == decibels_) return false;
    if (!ConfirmDiscard()) return false;
    // currentY_ needs no refill, because it holds unconverted values. The mask points do hold
    // converted ones, and Redraw loads them again in the new unit.
    decibels_ = on;
    Changed(ChangedData | ChangedAxes);
    UpdateGeneralLevel();
    Redraw();
    return true;
}

void SpectrumView::SetThreeLineValues(bool on) {
    if (on == threeLine_) return;
    threeLine_ = on;
    // A mark keeps the Y it was set with, which the curve no longer has once the line values are
    // formed differently.
    userMarks_.clear();
    Changed(ChangedData);
    RereadCursor();
}

void SpectrumView::SetApfcAmplitude(bool shown) {
    if (shown == apfcAmplitude_) return;
    apfcAmplitude_ = shown;
    userMarks_.clear();
    Changed(ChangedData);
    // The choice is remembered for any kind of record, but only an APFC curve is drawn from it.
    // SetRecord puts it back to amplitude.
    if (rec_.DataKind != records::DataKindApfc) return;
    ChooseCurrentY();
    RereadCursor();
}

// Reloading the mask drops unsaved edits, so SetMode and SetDecibels call this only after
// ConfirmDiscard has agreed.
void SpectrumView::Redraw() {
    // Marks stood on the old curve: they go with it.
    userMarks_.clear();
    if (MasksAvailable()) DrawMask();
    Changed(ChangedData);
    RereadCursor();
}

double SpectrumView::Convert(double v) const { return records::ToDb(mode_, decibels_, v); }

double SpectrumView::XAt(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < rec_.X.size() ? rec_.X[static_cast<std::size_t>(i)] : 0;
}

double SpectrumView::MainY(int i) const {
    const int n = Points();
    if (i < 0 || i >= n) return 0;
    const double v = currentY_[static_cast<std::size_t>(i)];
    // An FFT line goes through BandLevel, which receives the unconverted array together with mode,
    // dB and the three-line choice. A signal is not converted at all. An APFC amplitude is
    // converted as QuantityA whatever the mode, and its angle stays as it is.
    switch (rec_.DataKind) {
        case records::DataKindFft:
            return records::BandLevel(currentY_, i + 1, n, mode_, decibels_, threeLine_);
        case records::DataKindSignal: return v;
        case records::DataKindApfc: return apfcAmplitude_ ? records::ToDb(records::QuantityA, decibels_, v) : v;
        default: return Convert(v);
    }
}

std::vector<ChartPoint> SpectrumView::MainCurve() const {
    std::vector<ChartPoint> out;
    const int n = Points();
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back({XAt(i), MainY(i)});
    return out;
}

// ---- Cursor ----

double SpectrumView::LineHalfWidth() const { return PointCount() > 0 ? MaxX() / PointCount() / 2 : 0; }

void SpectrumView::RefreshCursor() {
    const int i = CursorIndex();
    if (i < 0 || i >= Points()) return;
    // The cross starts on the curve and, in edit mode, moves to the mask point with the cursor's
    // index. ToggleUserMark later copies this position, and ApfcReadout prints its X.
    ChartPoint p{std::max(XAt(i), MinX()), MainY(i)};
    if (editMask_ && static_cast<std::size_t>(i) < maskPoints_.size()) p = maskPoints_[static_cast<std::size_t>(i)];
    if (!LogX()) {
        // To the centre of the line.
        const double h = LineHalfWidth();
        // With MaxX 1000 and 500 points the half width is 1. A line at 500 puts the cross at 501;
        // one at 1000 would land on 1001, past the axis, and is drawn at 999 instead.
        p.x += h;
        if (p.x > MaxX()) p.x = MaxX() - h;
    }
    cross_ = p;
    UpdateMarkers();
    Changed(ChangedCursor | ChangedMarkers);
}

int SpectrumView::ClickedIndex(double x) const {
    const int n = Points();
    if (n <= 0) return 0;
    double index = 0;
    switch (rec_.DataKind) {
        case records::DataKindFft: {
            const int lines = records::DisplayedLines(rec_.PointCount);
            const double fmax = rec_.Signal().FreqMax();
            if (lines > 0 && fmax > 0) index = std::nearbyint(x / (fmax / lines));
            break;
        }
        case records::DataKindSignal: {
            // The time step is taken from the first two points, so the index is right only for
            // evenly spaced samples that start at 0.
            const double dt = n > 1 ? rec_.X[1] - rec_.X[0] : 0;
            if (dt > 0) index = std::nearbyint(x / dt);
            break;
        }
        case records::DataKindApfc: {
            const double width = (MaxX() - MinX()) / PointCount();
            if (width > 0) index = std::nearbyint((x - MinX()) / width) - 2;
            break;
        }
        case records::DataKindOctave: {
            // The bar under the pointer on the logarithmic axis.
            double best = 0;
            for (int i = 0; i < n; ++i) {
                const double xi = rec_.X[static_cast<std::size_t>(i)];
                if (xi <= 0 || x <= 0) continue;
                // Distance is measured as a ratio, as the axis shows it. Between bars at 100 and
                // 200 a click at 145 selects 200, although 100 is nearer in Hz: the logs are 0.32
                // against 0.37.
                const double d = std::abs(std::log(xi / x));
                if (i == 0 || d < best) {
                    best = d;
                    index = i;
                }
            }
            break;
        }
        default: break;
    }
    // A NaN would pass through the clamp unchanged, and converting it to int is undefined.
    if (!std::isfinite(index)) index = 0;
    return static_cast<int>(std::clamp<double>(index, FirstShownLine(), n - 1));
}

void SpectrumView::PlaceCursorAt(double x) { SetCursorIndex(ClickedIndex(x)); }

std::string SpectrumView::XText(double x) const {
    if (!inOrders_) return ReadoutText(x);
    // Without a speed no order can be given, so the readout is blank. AxisLabel falls back to the
    // plain label in that case.
    return activeRpm_ == 0 ? std::string() : ReadoutText(x / OrdersDivisor());
}

std::string SpectrumView::AxisLabel(double x) const {
    if (inOrders_ && activeRpm_ != 0) return base::ShownPicture("0.###", x / OrdersDivisor());
    return records::AxisLabelText(x);
}

std::optional<ApfcReadouts> SpectrumView::ApfcReadout() const {
    const int i = CursorIndex();
    if (rec_.DataKind != records::DataKindApfc || i < 0 || i >= Points()) return std::nullopt;
    // Points() covers X and the array being shown, but not the other one. A or S may therefore end
    // before i, and then reads as 0.
    const auto at = [&](const records::ValueArray& a) { return static_cast<std::size_t>(i) < a.size() ? a[static_cast<std::size_t>(i)] : 0.0; };
    return ApfcReadouts{base::ShownPicture("##0.0", records::ToDb(records::QuantityA, decibels_, at(rec_.A))),
                        base::ShownPicture("##0.000", cross_.x), base::ShownPicture("##0\u00B0;-##0\u00B0", at(rec_.S))};
}

std::optional<MiddleLineReadouts> SpectrumView::MiddleLineReadout(std::span<const double> middleLine) {
    // The middle line comes from the caller and may be shorter than the curve, so the cursor must
    // lie within both.
    const int n = std::min(Points(), static_cast<int>(middleLine.size()));
    const int i = CursorIndex();
    if (!EnvelopeSpectrum() || n == 0 || i < 0 || i >= n) return std::nullopt;
    const double m = middleLine[static_cast<std::size_t>(std::min(i + 1, n - 1))];
    MiddleLineReadouts out;
    out.approximated = base::ShownPicture("0.####", m);
    out.delta = base::ShownText("%8.4f", {MainY(i) - m});
    out.modulationShown = decibels_;
    const double level = Calculator().LevelAt(CursorX());
    // A level of 0 or below leaves the modulation text empty, while modulationShown still follows
    // the dB setting.
    if (level > 0) out.modulation = base::ShownText("%6.2f%%", {level});
    return out;
}

// ---- Markers ----

void SpectrumView::UpdateMarkers() {
    // The list is built anew from the cursor position and the marker settings, so any change to
    // either must end in a call here. Kinds other than FFT, and a logarithmic axis, leave it
    // empty.
    markers_.clear();
    Changed(ChangedMarkers);
    if (!HarmonicsAvailable() || LogX() || !MarkersShown()) return;
    const int n = Points();
    if (n <= 0) return;
    const double h = LineHalfWidth();
    const auto at = [&](int idx, std::uint32_t colour) {
        if (idx < 0 || idx >= n) return;  // past the record: not drawn
        markers_.push_back({std::max(XAt(idx), MinX()) + h, Convert(currentY_[static_cast<std::size_t>(idx)]), colour});
    };
    if (showHarmonics_) {
        for (int k = 1; k <= harmonicCount_; ++k) {
            const int j = std::min(RoundPosition(k * CursorPosition()) + 1, PointCount());
            at(j - 1, k == 2 ? kMarkerRed : kMarkerWhite);
        }
    }
    if (showSubharmonics_) {
        for (int i = 1; i <= subharmonicCount_; ++i) at(RoundPosition(CursorPosition() / i), kMarkerGreen);
    }
    if (showSidebands_) {
        for (int c = 1; c <= sidebandCount_; ++c) {
            // Each multiple is rounded on its own, so the error does not add up. With the cursor
            // on 100 and a spacing of 2.4, the first pair falls on 98 and 102 and the second on 95
            // and 105.
            const double below = CursorIndex() - c * sidebandSpacing_;
            if (below > 0) at(static_cast<int>(std::nearbyint(below)), kMarkerGreen);
            const double above = CursorIndex() + c * sidebandSpacing_;
            if (above <= PointCount()) {
                const int idx = static_cast<int>(std::nearbyint(above));
                if (idx < n) markers_.push_back({XAt(idx) + h, MainY(idx), kMarkerBlue});
            }
        }
    }
}

void SpectrumView::SetShowHarmonics(bool on) {
    // On a logarithmic axis or for another kind of record a request to show counts as a request to
    // hide. The two setters below follow the same rule.
    on = on && HarmonicsAvailable() && !LogX();
    if (on == showHarmonics_) return;
    showHarmonics_ = on;
    // The highest harmonic moves by one line per step.
    SetCursorStep(on && harmonicCount_ > 0 ? 1.0 / harmonicCount_ : 1.0);
    UpdateMarkers();
}

void SpectrumView::SetShowSubharmonics(bool on) {
    on = on && HarmonicsAvailable() && !LogX();
    if (on == showSubharmonics_) return;
    showSubharmonics_ = on;
    UpdateMarkers();
}

void SpectrumView::SetShowSidebands(bool on) {
    on = on && HarmonicsAvailable() && !LogX();
    if (on == showSidebands_) return;
    showSidebands_ = on;
    UpdateMarkers();
}

void SpectrumView::SetHarmonicCount(int n) {
    n = std::clamp(n, 0, kMaxHarmonicCount);
    if (n == harmonicCount_) return;
    harmonicCount_ = n;
    Changed(ChangedSettings);
    if (showHarmonics_) SetCursorStep(1);
    UpdateMarkers();
}

void SpectrumView::SetSubharmonicCount(int n) {
    n = std::clamp(n, 0, kMaxHarmonicCount);
    if (n == subharmonicCount_) return;
    subharmonicCount_ = n;
    Changed(ChangedSettings);
    UpdateMarkers();
}

void SpectrumView::SetSidebandCount(int n) {
    // Sidebands keep at least one pair, unlike harmonics and subharmonics, whose count may go down
    // to 0.
    n = std::clamp(n, 1, kMaxSidebandCount);
    if (n == sidebandCount_) return;
    sidebandCount_ = n;
    Changed(ChangedSettings);
    UpdateMarkers();
}

void SpectrumView::SetSidebandSpacing(double lines) {
    // NaN has to be stopped here: the clamp lets it through, and as it never equals the stored
    // spacing, each call would count as a change.
    if (!std::isfinite(lines)) return;
    lines = std::clamp(lines, 0.0, kMaxSidebandSpacing);
    if (lines == sidebandSpacing_) return;
    sidebandSpacing_ = lines;
    Changed(ChangedSettings);
    UpdateMarkers();
}

void SpectrumView::SetSidebandSpacingHz(double hz) {
    const int n = Points(), first = FirstShownLine();
    // The mean spacing needs at least two shown lines, and a point count above the first line
    // keeps its divisor positive.
    if (n - 1 <= first || PointCount() <= first) return;
    const double mean = (XAt(n - 1) - XAt(first)) / (PointCount() - first);
    // Written as a negation so that a NaN mean is refused too.
    if (!(mean > 0)) return;
    SetSidebandSpacing(hz / mean);
}

void SpectrumView::ApplyLogX() {
    if (!LogX()) return;
    // Harmonic positions mean nothing on a logarithmic axis.
    showHarmonics_ = showSubharmonics_ = showSidebands_ = false;
    // Harmonics may have left a fractional cursor step. The flags above are cleared without their
    // setters, so the step has to be put back here.
    SetCursorStep(1);
    markers_.clear();
    Changed(ChangedMarkers);
}

std::vector<double> SpectrumView::PhaseMarkers() const {
    std::vector<double> out;
    if (!PhasesAvailable()) return out;
    const records::SignalHeader h(rec_.Header);
    if (rec_.DataKind == records::DataKindFft && h.PhaseFollows()) return out;
    const int n = Points();
    for (std::size_t i = 0; i < 10; ++i) {
        const int b = records::U16At(rec_.Header, 24 + 4 * i);  // the line doubled
        // Line 0 is the table's unused entry (or a phase at 0 Hz, which means nothing); a line
        // the table names twice is drawn once.
        if (b / 2 == 0 || b < h.FirstLine() || b / 2 > PointCount() || b / 2 >= n) continue;
        const double x = XAt(b / 2);
        if (std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    }
    return out;
}

void SpectrumView::SetShowPhases(bool on) {
    on = on && PhasesAvailable();
    if (on == showPhases_) return;
    showPhases_ = on;
    Changed(ChangedMarkers);
}

void SpectrumView::ToggleUserMark() {
    if (Points() == 0) return;
    const ChartPoint p = cross_;
    // Comparing X exactly works because RefreshCursor computes the same X each time the cursor
    // returns to a line. A second press on that line therefore removes the mark.
    const auto it = std::find_if(userMarks_.begin(), userMarks_.end(), [&](const ChartPoint& m) { return m.x == p.x; });
    if (it != userMarks_.end()) userMarks_.erase(it);
    else userMarks_.push_back(p);
    Changed(ChangedMarkers);
}

// True means the key is used up, even if nothing changed. The arrows act here only with Ctrl and
// in edit mode; otherwise false leaves them to the caller.
bool SpectrumView::HandleKey(GraphKey key, bool ctrl) {
    if (key == GraphKey::Space && !ctrl) {
        ToggleUserMark();
        return true;
    }
    if (!ctrl || !editMask_) return false;
    if (key != GraphKey::Left && key != GraphKey::Right && key != GraphKey::Up && key != GraphKey::Down) return false;
    const int i = CursorIndex();
    const int n = static_cast<int>(maskPoints_.size());
    if (i < 0 || i >= n) return true;
    if (key == GraphKey::Up || key == GraphKey::Down) {
        // The step is a percentage of the shown maximum: a base of 8 with maskDY_ 25 moves the
        // point by 2.
        const double step = MaskStepBase() * maskDY_ / 100;
        maskPoints_[static_cast<std::size_t>(i)].y += key == GraphKey::Up ? step : -step;
    } else {
        // Spreads the value at the cursor over MaskDX lines and follows it.
        const int target = key == GraphKey::Left ? std::max(0, i - maskDX_) : std::min(n - 1, i + maskDX_);
        const double v = maskPoints_[static_cast<std::size_t>(i)].y;
        for (int k = std::min(i, target); k <= std::max(i, target); ++k) maskPoints_[static_cast<std::size_t>(k)].y = v;
        SetCursorIndex(std::min(target, PointCount() - 1));
    }
    maskSaved_ = false;
    Changed(ChangedMask);
    // Up and Down change the point without moving the cursor, so the cross has to be told to
    // follow it.
    RefreshCursor();
    return true;
}

// ---- Rotation speed and orders ----

void SpectrumView::ReloadActiveRpm() {
    const double rpm = pointId_ != 0 ? storage::GetPointTacho(data_, pointId_).value_or(0) : 0;
    if (rpm == activeRpm_) return;
    activeRpm_ = rpm;
    Changed(ChangedAxes | ChangedCursor | ChangedRange);
    // The speed does not enter the sum itself, but in orders the level is 0 without a speed and
    // has to return once there is one.
    UpdateGeneralLevel();
}

bool SpectrumView::TakeTachoReading() {
    // The reading is stored first; if that fails, the active speed stays as it was and still
    // matches the stored one.
    if (pointId_ == 0 || !storage::SetPointTacho(data_, pointId_, pointTachoRpm_)) return false;
    activeRpm_ = pointTachoRpm_;
    Changed(ChangedAxes | ChangedCursor | ChangedRange);
    UpdateGeneralLevel();
    return true;
}

std::string SpectrumView::TachoButtonText() const { return app::TrF("strTachoButton", {pointTachoRpm_}); }

std::optional<std::string> SpectrumView::ToggleOrders() {
    if (!OrdersAvailable()) return std::nullopt;
    // A returned text is the message explaining why the switch was not made; nullopt means that it
    // was made or that the record has no orders. The speed is tested only on the way into orders,
    // so going back to Hz works without one.
    if (!inOrders_ && activeRpm_ == 0) return app::Tr("strTachoZero") + "\n" + app::Tr("strTachoSetValue");
    inOrders_ = !inOrders_;
    Changed(ChangedAxes | ChangedCursor | ChangedRange);
    UpdateGeneralLevel();
    return std::nullopt;
}

std::string SpectrumView::OrdersHint() const {
    return app::Tr(inOrders_ ? "strOrdersHintHz" : "strOrdersHintOrders");
}

// ---- General level ----

void SpectrumView::UpdateGeneralLevel() {
    double level = 0;
    if (MasksAvailable() && Points() > 0 && !(inOrders_ && activeRpm_ == 0)) {
        double s = 0;
        // The level is the root of the sum of squares over the lines from StartX to EndX, both
        // included: two lines of 3 and 4 give 5. A range without lines gives 0.
        for (int i = 0; i < Points(); ++i) {
            const double x = XAt(i);
            if (x < StartX() || x > EndX()) continue;
            const double v = Convert(currentY_[static_cast<std::size_t>(i)]);
            s += v * v;
        }
        level = std::sqrt(s);
    }
    SetGeneralLevel(level);
}

std::string SpectrumView::LevelCaption() const {
    return " T = " + base::ShownPicture("0.###", GeneralLevel()) + " ";
}

std::string SpectrumView::RangeCaption() const {
    // StartX and EndX are left untouched in orders; only these copies are divided for the caption.
    double from = StartX(), to = EndX();
    if (inOrders_) {
        if (activeRpm_ == 0) from = to = 0;
        else {
            from /= OrdersDivisor();
            to /= OrdersDivisor();
        }
    }
    return app::Tr("strRangeFrom") + " " + base::ShownPicture("0.###", from) + " " + app::Tr("strRangeTo") + " " +
           base::ShownPicture("0.###", to) + " " + app::Tr("strHz");
}

void SpectrumView::ResetRange() {
    SetStartX(MinX());
    SetEndX(MaxX());
}

// ---- Spectrum mask ----

void SpectrumView::DrawMask() {
    maskPoints_.clear();
    linkedMask_ = 0;
    loadedMask_ = {};
    if (MasksAvailable()) {
        // A mask that does not fit, or a pointId_ of 0, gives an empty series, so linkedMask_
        // becomes 0 and there is nothing to edit.
        loadedMask_ = SpectrumMaskSeries(data_, rec_, pointId_, mode_, decibels_);
        maskPoints_ = loadedMask_.points;
        linkedMask_ = loadedMask_.maskId;
    }
    maskSaved_ = true;
    editMask_ = false;
    Changed(ChangedMask);
}

void SpectrumView::SetEditMask(bool on) {
    // Editing needs points to move, so without a mask the request counts as off.
    on = on && !maskPoints_.empty();
    if (on == editMask_) return;
    editMask_ = on;
    Changed(ChangedMask);
    // The cross jumps between the curve and the mask point when edit mode changes.
    RefreshCursor();
}

void SpectrumView::SetMaskDX(int lines) {
    lines = std::max(lines, 0);
    if (lines == maskDX_) return;
    maskDX_ = lines;
    Changed(ChangedSettings);
}

void SpectrumView::SetMaskDY(double percent) {
    if (!std::isfinite(percent) || percent == maskDY_) return;
    maskDY_ = percent;
    Changed(ChangedSettings);
}

void SpectrumView::CreateMask() {
    if (!MasksAvailable() || Points() == 0) return;
    maskPoints_ = MaskFromCurve(MainCurve(), maskDX_, maskDY_, MaskStepBase());
    // The new points have no stored entries behind them. If the old drawnAt were kept and its
    // length happened to match, SaveMask would write them into the wrong entries.
    loadedMask_ = {};
    maskSaved_ = false;
    Changed(ChangedMask);
    RefreshCursor();
}

bool SpectrumView::SaveMask() {
    if (maskPoints_.empty() || pointId_ == 0 || !MasksAvailable()) return false;
    // Looked up again at saving time, because the mask that fits this point and mode need not be
    // the one that was loaded. Replacing it needs the user's consent.
    const std::int64_t existing = diagnostics::FindMask(data_, pointId_, diagnostics::kSpectrumMask, rec_, mode_);
    if (existing != 0 && !prompter_.Confirm("strMaskExists", app::Tr("strMaskExists"))) return false;
    // Only the mask the points were drawn from has entries to keep.
    if (loadedMask_.maskId != existing) loadedMask_ = {};
    std::vector<diagnostics::SpectrumMaskEntry> entries = MaskEntries(loadedMask_, maskPoints_, mode_, decibels_);
    const std::int64_t id =
        diagnostics::SaveSpectrumMask(data_, entries, rec_, pointId_, mode_, existing, RecordFootText(rec_));
    if (id == 0) return false;
    if (loadedMask_.drawnAt.size() != maskPoints_.size()) {
        loadedMask_.drawnAt.resize(maskPoints_.size());
        // These points were stored as the whole mask, so point i is entry i: three points give {0,
        // 1, 2}. The next save then finds equal lengths and replaces the entries in place.
        for (std::size_t i = 0; i < maskPoints_.size(); ++i) loadedMask_.drawnAt[i] = i;
    }
    loadedMask_.maskId = id;
    loadedMask_.stored = std::move(entries);
    linkedMask_ = id;
    maskSaved_ = true;
    Changed(ChangedMask);
    return true;
}

// MaxY is unconverted, so in dB it is converted first, and the percentage applies to the maximum
// as shown. CreateMask and the arrow keys share this base.
double SpectrumView::MaskStepBase() const { return decibels_ ? Convert(MaxY()) : MaxY(); }

bool SpectrumView::MayDiscardMask() { return ConfirmDiscard(); }

void SpectrumView::ChooseMask(std::int64_t maskId) {
    if (pointId_ == 0 || maskId == linkedMask_) return;
    diagnostics::SetLink(data_, pointId_, linkedMask_, maskId);
    // The mask is looked up afresh, so the chosen one appears only if it fits the record and mode.
    // Unsaved edits go without a question here and in UnlinkMask; callers have to ask through
    // MayDiscardMask beforehand.
    DrawMask();
    RefreshCursor();
}

bool SpectrumView::UnlinkMask(int maskType) {
    bool unlinked = false;
    if (pointId_ != 0 && MasksAvailable()) {
        // A spectrum mask belongs to one unit mode, so only the one for the current mode is
        // unlinked; other mask types are searched in any mode.
        const int mode = maskType == diagnostics::kSpectrumMask ? mode_ : diagnostics::kAnyMode;
        const std::int64_t id = diagnostics::FindMask(data_, pointId_, maskType, rec_, mode);
        if (id != 0 && prompter_.Confirm("strMaskUnlink", app::Tr("strMaskUnlink"))) {
            diagnostics::SetLink(data_, pointId_, id, 0);
            unlinked = true;
        }
    }
    DrawMask();
    RefreshCursor();
    return unlinked;
}

void SpectrumView::Close() {
    // SaveMask can put a second question of its own when a fitting mask is already stored.
    if (!maskSaved_ && prompter_.Confirm("strMaskSaveOnClose", app::Tr("strMaskSaveOnClose"))) SaveMask();
}

// ---- Refined rotation frequency ----

diagnostics::TDefectCalculator& SpectrumView::Calculator() {
    // Built on first use, as many records never need it. It receives a pointer to rec_, so
    // SetRecord must drop it when the record is replaced, while SetMode hands later mode changes
    // on to it.
    if (!calculator_) calculator_ = std::make_unique<diagnostics::TDefectCalculator>(data_, mode_, &rec_, pointId_);
    return *calculator_;
}

// Tries rotation frequencies around the active speed, one line spacing apart, and returns in Hz
// the one whose defect levels add up to the most. The window's own calculator and speed are not
// changed.
std::optional<double> SpectrumView::RefinedFrequency(double percent) {
    if (!EnvelopeSpectrum() || !(activeRpm_ > 0) || !std::isfinite(percent)) return std::nullopt;
    const int first = FirstShownLine();
    if (first + 2 >= Points()) return std::nullopt;
    const double step = XAt(first + 2) - XAt(first + 1);
    if (!(step > 0)) return std::nullopt;
    // From percent of the speed in rpm to Hz: 3000 rpm with 2 percent gives 49 to 51 Hz. A
    // negative percent turns the limits round and is refused below.
    const double lo = (100 - percent) * activeRpm_ / 100 / 60;
    const double hi = (100 + percent) * activeRpm_ / 100 / 60;
    if (hi < lo) return std::nullopt;
    // A fresh calculator: the window's own keeps the point's speed.
    diagnostics::TDefectCalculator calc(data_, mode_, &rec_, pointId_);
    constexpr double kMaxSteps = 100000;
    // From 49 to 51 Hz in steps of 0.25 there are 8 steps and 9 trials. The small addition keeps a
    // quotient such as 7.9999999999 from losing the last trial, and the cap bounds the loop when
    // the spacing is very fine.
    const double steps = std::min(std::floor((hi - lo) / step + 1e-9), kMaxSteps);
    // Starting below 0 lets the first trial win even with a sum of 0. If no trial finds any level,
    // all of them tie and the last one is returned.
    double best = lo, bestSum = -1;
    for (int k = 0; k <= static_cast<int>(steps); ++k) {
        const double f = lo + k * step;
        calc.SetRotationFrequency(f);
        double sum = 0;
        for (int t = 0; t < calc.DefectTypeCount(); ++t) sum += calc.TypeLevel(t);
        if (sum >= bestSum) {  // a later frequency wins a tie
            bestSum = sum;
            best = f;
        }
    }
    return best;
}

std::string SpectrumView::RefinedFrequencyText(double hz) {
    // The value arrives in Hz and is shown in rpm: 49.5 becomes 2970.
    return base::ShownPicture("0.##", hz * 60) + " " + app::Tr("strRpm");
}

}  // namespace vmx::graphs
