/*
 * Turns the masks and lines of a measurement point into chart series that reports can print. One
 * path reads the database for a record, the other copies the state of a SpectrumView; both send
 * lines through VerticalLineSeries and curves through CurveSeries. OpenedWindowChart creates such
 * a view for a record and then leaves the conversion to WindowChart. The resulting series own
 * their points, so they outlive the view and the spans they were built from.
 */
#include "reports/mask_series.h"

#include <algorithm>

#include "graphs/spectrum_mask.h"
#include "records/kinds.h"
#include "storage/diagnostics_rows.h"
#include "storage/plant_rows.h"

namespace vmx::reports {
namespace {

// The window's colours: the spectrum mask navy, the middle line yellow.
constexpr Rgb kMaskColour = 0x000080;
constexpr Rgb kMiddleLineColour = 0xFFFF00;

ChartSeries CurveSeries(std::string name, Rgb colour, std::span<const records::ChartPoint> points) {
    ChartSeries s{std::move(name), SeriesKind::Line, colour, {}};
    s.points.reserve(points.size());
    for (const auto& p : points) s.points.emplace_back(p.x, p.y);
    return s;
}

bool HasMasks(const records::TNodeData& rec) {
    return !rec.IsTemplate &&
           (rec.DataKind == records::DataKindOctave || rec.DataKind == records::DataKindFft);
}

}  // namespace

std::vector<ChartSeries> VerticalLineSeries(std::span<const graphs::OverlayLine> lines) {
    std::vector<ChartSeries> out;
    for (const auto& line : lines) {
        // Each channel is widened to Rgb before the shift and packed as 0xRRGGBB: r 255, g 128, b
        // 0 give 0xFF8000.
        const Rgb colour = (Rgb{line.colour.r} << 16) | (Rgb{line.colour.g} << 8) | Rgb{line.colour.b};
        auto it =
            std::find_if(out.begin(), out.end(), [&](const ChartSeries& s) { return s.colour == colour; });
        if (it == out.end()) {
            out.push_back(
                {records::SeriesCaption(records::SeriesLinearMask), SeriesKind::VerticalLines, colour, {}});
            // push_back may move the elements, so the iterator is taken again before it is used.
            it = out.end() - 1;
        }
        it->points.emplace_back(line.x, 0.0);
    }
    return out;
}

MaskSeriesSource DatabaseMaskSeries(storage::TdmData& data) {
    // The returned source holds a reference to data, which must outlive it.
    return [&data](const records::TNodeData& rec, bool dB, bool linear) {
        std::vector<ChartSeries> out;
        if (!HasMasks(rec)) return out;
        if (!linear) {
            graphs::MaskSeries mask = graphs::SpectrumMaskSeries(data, rec, rec.Quantity, dB);
            if (!mask.points.empty())
                out.push_back(CurveSeries(std::move(mask.name), kMaskColour, mask.points));
            return out;
        }
        // Id 0 stands for no point, and the record then gets no lines.
        const std::int64_t point = storage::MeasurementPointId(data, rec.Id).value_or(0);
        if (point == 0) return out;
        // A point without a stored speed passes rpm 0 on to DefectItemLines.
        const double rpm = storage::GetPointTacho(data, point).value_or(0);
        const records::AxisRange x = graphs::RecordXRange(rec);
        return VerticalLineSeries(graphs::DefectItemLines(data, point, rec, 0, rpm, x.min, x.max));
    };
}

ShownChart WindowChart(const graphs::SpectrumView& view, std::span<const graphs::OverlayLine> lines,
                       std::span<const records::ChartPoint> middleLine) {
    ShownChart shown;
    shown.mode = view.Mode();
    shown.dB = view.Decibels();
    shown.threeLineValues = view.ThreeLineValues();
    // Speed 0 tells the chart to label its axis in Hz, so the view's speed is passed on only while
    // it shows orders.
    shown.ordersRpm = view.InOrders() ? view.ActiveRpm() : 0;
    if (!view.MaskPoints().empty())
        shown.overlays.push_back(
            CurveSeries(records::SeriesCaption(records::SeriesMask), kMaskColour, view.MaskPoints()));
    for (ChartSeries& s : VerticalLineSeries(lines)) shown.overlays.push_back(std::move(s));
    if (!middleLine.empty())
        shown.overlays.push_back(
            CurveSeries(records::SeriesCaption(records::SeriesMiddleLine), kMiddleLineColour, middleLine));
    // The general level belongs to spectra.
    if (view.MasksAvailable()) {
        shown.levelCaption = view.LevelCaption();
        shown.rangeCaption = view.RangeCaption();
    }
    return shown;
}

ShownChart OpenedWindowChart(storage::TdmData& data, app::Prompter& prompter, const records::TNodeData& rec,
                             bool threeLineValues) {
    graphs::SpectrumView view(data, prompter);
    // The record is set first because the point, speed and x range used for the lines below are
    // read from the view.
    view.SetRecord(rec);
    view.SetThreeLineValues(threeLineValues);
    std::vector<graphs::OverlayLine> lines;
    if (view.MasksAvailable() && view.PointId() != 0)
        lines =
            graphs::DefectItemLines(data, view.PointId(), rec, 0, view.ActiveRpm(), view.MinX(), view.MaxX());
    return WindowChart(view, lines, graphs::WindowMiddleLine(rec, view.Decibels()));
}

}  // namespace vmx::reports
