#include "reports/mask_series.h"

#include "diagnostics/masks.h"
#include "records/coefficients.h"
#include "storage/diagnostics_rows.h"
#include "storage/mask_rows.h"

namespace vmx::reports {

MaskSeriesSource DatabaseMaskSeries(storage::TdmData& data) {
    return [&data](const records::TNodeData& rec, bool dB, bool linear) {
        std::vector<ChartSeries> out;
        if (linear) return out;
        const auto point = storage::MeasurementPointId(data, rec.Id);
        if (!point) return out;
        const std::int64_t id = diagnostics::FindMask(data, *point, diagnostics::kSpectrumMask, rec, rec.Quantity);
        if (id == 0) return out;
        const auto entries = diagnostics::LoadSpectrumMask(data, id);
        if (!entries) return out;
        ChartSeries s{storage::MaskName(data, id).value_or(std::string()), SeriesKind::Line, 0xE00000, {}};
        for (const auto& e : *entries)
            if (e.amplitude > 0) s.points.emplace_back(e.frequency, records::ToDb(rec.Quantity, dB, e.amplitude));
        if (!s.points.empty()) out.push_back(std::move(s));
        return out;
    };
}

}  // namespace vmx::reports
