/*
 * Puts several FFT spectra on one shared frequency grid so that they can be drawn and read
 * together. The StackView constructor picks the finest line spacing as the grid but resamples
 * nothing; Build, called directly or through SetBand, fills the points, the axis limits and the
 * cursor series, and the read-outs depend on what it left behind. OrderForStack is a separate step
 * that settles the date order beforehand. The trends then turn each active spectrum into one dated
 * value, taken either from its own lines in the band or from its point at the cursor.
 */
#include "trends/stack.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/texts.h"
#include "base/number_format.h"
#include "graphs/spectrum_view.h"
#include "records/kinds.h"
#include "records/record_tables.h"

namespace vmx::trends {

using records::TNodeData;

namespace {

// The top of the record's frequency range: the range the instrument measured when the header
// names it (the last line lies one spacing below it), else the last line's frequency.
double LargestX(const TNodeData& rec) { return rec.FreqMax > 0 ? rec.FreqMax : rec.XLast; }

}  // namespace

// With a top frequency of 1000 and 400 lines the spacing is 2.5. A result of 0 marks a record
// without lines, and both Resample and the StackView constructor test for it before using the
// spacing.
double LineSpacing(const TNodeData& rec) {
    return rec.PointCount > 0 ? LargestX(rec) / rec.PointCount : 0;
}

namespace {

std::vector<StackPoint> Resample(const TNodeData& rec, const std::vector<double>& values, double grid,
                                 const std::optional<BandLimits>& limits) {
    std::vector<StackPoint> points;
    const double spacing = LineSpacing(rec);
    // The header's line count may exceed the decoded arrays, so the shortest of the three bounds
    // each index below.
    const int lines = std::min({rec.PointCount, static_cast<int>(rec.X.size()), static_cast<int>(values.size())});
    // Without this test a zero grid or spacing would be a divisor further down, and the clamp
    // would get an upper bound below 1.
    if (grid <= 0 || spacing <= 0 || lines <= 0) return points;
    const auto last = static_cast<int>(std::lround(LargestX(rec) / grid)) - 1;
    points.reserve(static_cast<std::size_t>(std::max(last, 0)));
    for (int o = 1; o <= last; ++o) {
        // A grid position that falls on a line exactly must not round up to the next one.
        const double exact = o * grid / spacing;
        const int k = std::clamp(static_cast<int>(std::ceil(exact - 1e-9 * exact)), 1, lines);
        const double x = rec.X[static_cast<std::size_t>(k - 1)];
        if (limits) {
            // The limits are whole Hz, so the line's frequency is rounded before the test: a line
            // at 10.4 belongs to a band that ends at 10, one at 10.6 does not.
            const double whole = std::round(x);
            if (whole < limits->from || whole > limits->to) continue;
        }
        points.push_back({o, k, x, values[static_cast<std::size_t>(k - 1)]});
    }
    return points;
}

}  // namespace

std::vector<StackPoint> ResampleOnGrid(const TNodeData& rec, int mode, double grid,
                                       const std::optional<BandLimits>& limits) {
    return Resample(rec, graphs::ShownValues(rec, mode), grid, limits);
}

bool StackableKind(int kind, bool isTemplate) { return kind == records::DataKindFft && !isTemplate; }

std::optional<std::vector<TNodeData>> OrderForStack(std::vector<TNodeData> spectra, app::Prompter& prompter) {
    // Equal dates count as sorted, so records sharing a date never raise the question by
    // themselves.
    const auto byDate = [](const TNodeData& a, const TNodeData& b) { return a.CreationDate < b.CreationDate; };
    if (std::is_sorted(spectra.begin(), spectra.end(), byDate)) return spectra;
    const app::Button answer =
        prompter.Ask({app::MessageKind::Confirmation, "strTrendNotSorted",
                      app::Tr("strTrendNotSorted") + "\n" + app::Tr("strTrendSortQuestion"),
                      {app::Button::Yes, app::Button::No, app::Button::Cancel}});
    // A stable sort leaves spectra with the same date in the order they were given. Any answer
    // besides Yes and No ends in nullopt, not just Cancel.
    if (answer == app::Button::Yes) std::stable_sort(spectra.begin(), spectra.end(), byDate);
    else if (answer != app::Button::No) return std::nullopt;
    return spectra;
}

// The sizes are read from spectra_, not from the parameter, which has already been moved from.
// This works because spectra_ is declared before points_ and active_ and is therefore initialised
// first. All series start active.
StackView::StackView(std::vector<TNodeData> spectra)
    : spectra_(std::move(spectra)), points_(spectra_.size()), active_(spectra_.size(), 1) {
    double finest = 0;
    for (std::size_t i = 0; i < spectra_.size(); ++i) {
        const double spacing = LineSpacing(spectra_[i]);
        // The strict comparison keeps the first record among those with equal spacing. If no
        // record has lines, the grid stays 0 and Resample returns no points.
        if (spacing > 0 && (finest == 0 || spacing < finest)) {
            finest = spacing;
            reference_ = i;
        }
    }
    grid_ = finest;
}

// Every mode other than V and S reads as "A", including kStackNoMode before the first Build.
std::string StackView::ModeLetter() const {
    return mode_ == records::QuantityV ? "V" : mode_ == records::QuantityS ? "S" : "A";
}

void StackView::Build(int mode) {
    // The cursor's grid position has to be taken before the loop replaces the points, because an
    // index means another position once the band changes.
    const int oldGrid =
        CursorIndex() >= 0 && static_cast<std::size_t>(CursorIndex()) < CursorPoints().size()
            ? CursorPoints()[static_cast<std::size_t>(CursorIndex())].grid
            : 0;
    mode_ = mode;
    double lo = 0, hi = 0;
    // The first point seeds both limits, so 0 is not forced into the Y range. Inactive series
    // count too, which means that switching a series off does not rescale the axis.
    bool any = false;
    std::size_t most = 0;
    for (std::size_t i = 0; i < spectra_.size(); ++i) {
        points_[i] = ResampleOnGrid(spectra_[i], mode, grid_, band_);
        for (const StackPoint& p : points_[i]) {
            lo = any ? std::min(lo, p.y) : p.y;
            hi = any ? std::max(hi, p.y) : p.y;
            any = true;
        }
        // On a tie the earlier series stays the cursor series. The header's line count decides,
        // not the number of points left in the band.
        if (spectra_[i].PointCount > spectra_[most].PointCount) most = i;
    }
    cursorSeries_ = most;
    const auto& ref = CursorPoints();
    // The cursor is restored by subtraction, which relies on the reference points having
    // consecutive grid positions: with a first position of 41, position 50 becomes index 9.
    bandFirst_ = ref.empty() ? 0 : ref.front().grid;
    bandLast_ = ref.empty() ? 0 : ref.back().grid;
    SetMinY(lo);
    SetMaxY(hi);
    SetMinX(ref.empty() ? 0 : ref.front().x);
    SetMaxX(ref.empty() ? 0 : ref.back().x);
    SetPointCount(static_cast<int>(ref.size()));
    // The cursor stays on its grid position when the band still shows it.
    if (oldGrid > 0 && oldGrid >= bandFirst_ && oldGrid <= bandLast_) SetCursorIndex(oldGrid - bandFirst_);
    RereadCursor();
    Changed(graphs::ChangedData | graphs::ChangedLimits);
}

const std::vector<StackPoint>& StackView::CursorPoints() const {
    // The function returns a reference, so the empty result needs static storage to outlive the
    // call.
    static const std::vector<StackPoint> kNone;
    return points_.empty() ? kNone : points_[cursorSeries_];
}

void StackView::SetBand(const std::optional<BandLimits>& limits) {
    band_ = limits;
    // A band may be set before any mode was chosen; amplitudes in mode A are then built.
    Build(mode_ == kStackNoMode ? records::QuantityA : mode_);
    Changed(graphs::ChangedRange);
}

void StackView::SetActive(std::size_t series, bool on) {
    // The range test must come first, since Active indexes without a check. An unchanged state
    // sends no notification.
    if (series >= active_.size() || Active(series) == on) return;
    active_[series] = on ? 1 : 0;
    Changed(graphs::ChangedData | graphs::ChangedCursor);
}

double StackView::XAt(int i) const {
    const auto& ref = CursorPoints();
    return i >= 0 && static_cast<std::size_t>(i) < ref.size() ? ref[static_cast<std::size_t>(i)].x : 0;
}

double StackView::AmplitudeAt(std::size_t series, int index) const {
    if (series >= points_.size() || index < 0 || static_cast<std::size_t>(index) >= points_[series].size()) return 0;
    return points_[series][static_cast<std::size_t>(index)].y;
}

std::string StackView::AmplitudeText(std::size_t series) const {
    return base::FormatPicture("0.###", AmplitudeAt(series, CursorIndex()));
}

std::int64_t StackView::PhaseAt(std::size_t series) const {
    if (series >= spectra_.size()) return 0;
    const TNodeData& rec = spectra_[series];
    if (rec.PointCount <= 0) return 0;
    // A coarser record shows each line on several grid positions.
    const double perLine = static_cast<double>(points_[series].size()) / rec.PointCount;
    // The lower bound of 1 prevents a division by zero when the series has no points, or fewer
    // than half as many as the record has lines.
    const int ratio = std::max(1, static_cast<int>(std::lround(perLine)));
    return records::FftPhase(rec, CursorIndex() / ratio).value_or(0);
}

// Where a frequency repeats, the first of its points is returned. An empty series gives 0, so the
// result alone does not prove that a point exists.
int StackView::IndexAtOrBeyond(double x) const {
    const auto& ref = CursorPoints();
    for (std::size_t i = 0; i < ref.size(); ++i)
        if (ref[i].x >= x) return static_cast<int>(i);
    return ref.empty() ? 0 : static_cast<int>(ref.size()) - 1;
}

std::vector<DatedValue> StackView::BandTrend() const {
    std::vector<DatedValue> out;
    const auto& ref = CursorPoints();
    for (std::size_t s = 0; s < spectra_.size(); ++s) {
        if (!Active(s)) continue;
        const TNodeData& rec = spectra_[s];
        const auto values = graphs::ShownValues(rec, mode_);
        // A negative count is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned number.
        const std::size_t lines =
            std::min({static_cast<std::size_t>(std::max(rec.PointCount, 0)), values.size(), rec.X.size()});
        // Each spectrum's own lines within the band: a coarser spectrum's line numbers are not the
        // grid's, and reading them by grid position would take another band's lines.
        double sum = 0;
        if (!ref.empty())
            for (std::size_t k = 0; k < lines; ++k)
                if (rec.X[k] >= ref.front().x && rec.X[k] <= ref.back().x) sum += values[k] * values[k];
        // Amplitudes 3 and 4 in the band give 5. An active spectrum with no line in the band still
        // adds an entry, with value 0.
        out.push_back({rec.CreationDate, std::sqrt(sum)});
    }
    return out;
}

std::vector<DatedValue> StackView::CursorTrend() const {
    std::vector<DatedValue> out;
    for (std::size_t s = 0; s < spectra_.size(); ++s)
        if (Active(s)) out.push_back({spectra_[s].CreationDate, AmplitudeAt(s, CursorIndex())});
    return out;
}

std::string StackView::FootTexts() const {
    std::vector<std::string> seen;
    std::string text;
    for (const TNodeData& rec : spectra_) {
        std::string foot = graphs::RecordFootText(rec);
        if (std::find(seen.begin(), seen.end(), foot) != seen.end()) continue;
        if (!text.empty()) text += '\n';
        text += foot;
        // The text is moved only after it was appended, because its content is unspecified
        // afterwards.
        seen.push_back(std::move(foot));
    }
    return text;
}

}  // namespace vmx::trends
