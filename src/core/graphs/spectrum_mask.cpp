/*
 * Turns a stored spectrum mask into chart points, and chart points back into stored entries. The
 * lookup goes from the record to its point ID, from there to a mask ID and then to the entries;
 * those inside the record's X range become points, and drawnAt notes where each one came from.
 * MaskEntries uses drawnAt and stored to put edited points back in their places, so points must
 * keep their order and number between loading and saving.
 */
#include "graphs/spectrum_mask.h"

#include <algorithm>

#include "records/coefficients.h"
#include "records/kinds.h"
#include "storage/diagnostics_rows.h"
#include "storage/mask_rows.h"

namespace vmx::graphs {

records::AxisRange RecordXRange(const records::TNodeData& rec) {
    // PointCount can be negative or larger than X, so it is limited to 0 and the array's size
    // before it serves as an iterator offset.
    const std::size_t n = std::min(rec.X.size(), static_cast<std::size_t>(std::max(rec.PointCount, 0)));
    if (n == 0) return {0, 0};
    const auto [lo, hi] = std::minmax_element(rec.X.begin(), rec.X.begin() + static_cast<std::ptrdiff_t>(n));
    return {*lo, *hi};
}

MaskSeries SpectrumMaskSeries(storage::TdmData& data, const records::TNodeData& rec, std::int64_t pointId, int mode,
                              bool dB) {
    MaskSeries out;
    if (rec.DataKind != records::DataKindOctave && rec.DataKind != records::DataKindFft) return out;
    if (pointId == 0 || rec.IsTemplate) return out;
    const std::int64_t id = diagnostics::FindMask(data, pointId, diagnostics::kSpectrumMask, rec, mode);
    if (id == 0) return out;
    const auto entries = diagnostics::LoadSpectrumMask(data, id);
    if (!entries) return out;
    out.maskId = id;
    out.name = storage::MaskName(data, id).value_or(std::string());
    const records::AxisRange range = RecordXRange(rec);
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const auto& e = (*entries)[i];
        // Both ends count as inside. With a range of 10 to 1000, entries at 5, 10, 500 and 2000
        // give two points and drawnAt {1, 2}, while stored keeps all four.
        if (e.frequency < range.min || e.frequency > range.max) continue;
        out.points.push_back({e.frequency, records::ToDb(mode, dB, e.amplitude)});
        out.drawnAt.push_back(i);
    }
    out.stored = *entries;
    return out;
}

MaskSeries SpectrumMaskSeries(storage::TdmData& data, const records::TNodeData& rec, int mode, bool dB) {
    const auto point = storage::MeasurementPointId(data, rec.Id);
    if (!point) return {};
    return SpectrumMaskSeries(data, rec, *point, mode, dB);
}

std::vector<records::ChartPoint> MaskFromCurve(std::span<const records::ChartPoint> curve, int dx, double dyPercent,
                                               double maxY) {
    std::vector<records::ChartPoint> out;
    out.reserve(curve.size());
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(curve.size());
    const std::ptrdiff_t d = std::max(dx, 0);
    // The same lift goes on each point: maxY 8 with dyPercent 25 raises the mask by 2.
    const double lift = maxY * dyPercent / 100;
    for (std::ptrdiff_t j = 0; j < n; ++j) {
        double top = curve[static_cast<std::size_t>(j)].y;
        // The window is cut at the curve's ends: with d = 2, point 0 looks at points 0 to 2. A
        // negative dx counts as 0 and leaves the point's own value.
        for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(0, j - d); k <= std::min(n - 1, j + d); ++k)
            top = std::max(top, curve[static_cast<std::size_t>(k)].y);
        out.push_back({curve[static_cast<std::size_t>(j)].x, top + lift});
    }
    return out;
}

std::vector<diagnostics::SpectrumMaskEntry> MaskEntries(std::span<const records::ChartPoint> points, int mode,
                                                        bool dB) {
    std::vector<diagnostics::SpectrumMaskEntry> out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back({static_cast<float>(p.x), static_cast<float>(records::FromDb(mode, dB, p.y))});
    return out;
}

std::vector<diagnostics::SpectrumMaskEntry> MaskEntries(const MaskSeries& series,
                                                        std::span<const records::ChartPoint> points, int mode, bool dB) {
    std::vector<diagnostics::SpectrumMaskEntry> drawn = MaskEntries(points, mode, dB);
    // Point k replaces entry drawnAt[k], which works only while both lists have the same length.
    if (series.drawnAt.size() != drawn.size() || series.drawnAt.empty()) return drawn;
    std::vector<diagnostics::SpectrumMaskEntry> out = series.stored;
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        if (series.drawnAt[k] >= out.size()) return drawn;
        out[series.drawnAt[k]] = drawn[k];
    }
    return out;
}

}  // namespace vmx::graphs
