#include "reports/mask_series.h"

#include "graphs/spectrum_mask.h"

namespace vmx::reports {

MaskSeriesSource DatabaseMaskSeries(storage::TdmData& data) {
    return [&data](const records::TNodeData& rec, bool dB, bool linear) {
        std::vector<ChartSeries> out;
        if (linear) return out;
        graphs::MaskSeries mask = graphs::SpectrumMaskSeries(data, rec, rec.Quantity, dB);
        if (mask.points.empty()) return out;
        ChartSeries s{std::move(mask.name), SeriesKind::Line, 0xE00000, {}};
        for (const auto& p : mask.points) s.points.emplace_back(p.x, p.y);
        out.push_back(std::move(s));
        return out;
    };
}

}  // namespace vmx::reports
