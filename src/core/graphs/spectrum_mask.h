#pragma once
// The spectrum mask of a record's point as chart points: looked up for a record and unit mode,
// made from the shown curve, and turned back into stored entries.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "diagnostics/masks.h"
#include "records/chart_model.h"
#include "records/node_data.h"
#include "storage/dm_data.h"

namespace vmx::graphs {

struct MaskSeries {
    std::int64_t maskId = 0;  // 0: no mask fits
    std::string name;
    std::vector<records::ChartPoint> points;
    // Every stored entry, and for each drawn point the index of its entry: a mask saved back
    // keeps the entries outside the record's range where they were.
    std::vector<diagnostics::SpectrumMaskEntry> stored;
    std::vector<std::size_t> drawnAt;
};

// The record's X range over its points: {smallest, largest}; {0, 0} without points.
records::AxisRange RecordXRange(const records::TNodeData& rec);

// The spectrum mask linked to `pointId` that fits the record in `mode` (1/3-octave and FFT
// spectra only): each entry whose frequency lies in the record's X range, its amplitude in
// `mode`, in dB when asked. Empty when none fits or it cannot be loaded.
MaskSeries SpectrumMaskSeries(storage::TdmData& data, const records::TNodeData& rec, std::int64_t pointId, int mode,
                              bool dB);
// The same for the record's own point, looked up by the record's ID.
MaskSeries SpectrumMaskSeries(storage::TdmData& data, const records::TNodeData& rec, int mode, bool dB);

// A new mask over a curve: point j gets the largest Y of points j - dx .. j + dx (within the
// curve) plus maxY * dyPercent / 100, at the X of point j.
std::vector<records::ChartPoint> MaskFromCurve(std::span<const records::ChartPoint> curve, int dx, double dyPercent,
                                               double maxY);

// Chart points (in `mode`, dB when asked) back to stored entries.
std::vector<diagnostics::SpectrumMaskEntry> MaskEntries(std::span<const records::ChartPoint> points, int mode, bool dB);
// The entries of a drawn mask saved back: `series.stored` with each drawn entry replaced by its
// point; the points alone when they are not the series' drawn ones (a mask made anew).
std::vector<diagnostics::SpectrumMaskEntry> MaskEntries(const MaskSeries& series,
                                                        std::span<const records::ChartPoint> points, int mode, bool dB);

}  // namespace vmx::graphs
