/*
 * Builds the printable report of alignment records: a heading and header list for each, then
 * sketches, tables and charts chosen by the record's alignment program. BuildAlignmentReport fills
 * the value and summary tables once per record and hands them to a section function, which appends
 * blocks to the record's group; the flatness section adds several groups of its own instead.
 * Figures come from the cells of those two tables or, for serial numbers, foot adjustments, the
 * bolt count and the flatness grid, straight from AlignHeader. Large flatness grids are cut into
 * pieces by two separate functions, one for pictures and one for tables.
 */
#include "reports/alignment_report.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/texts.h"
#include "base/date_time.h"
#include "base/display_format.h"
#include "base/number_format.h"
#include "base/oem_text.h"
#include "records/alignment.h"
#include "records/alignment_tables.h"
#include "records/blob_fields.h"
#include "records/flatness.h"
#include "records/kinds.h"
#include "records/record_tables.h"
#include "reports/common.h"

namespace vmx::reports {
namespace {

using records::RecordTable;
using records::TNodeData;

// Symbols by sign class: about zero, negative, positive.
constexpr const char* kValueSymbols[] = {"\xE2\x97\x86", "\xE2\x96\xBC", "\xE2\x96\xB2"};  // ◆ ▼ ▲
// Value symbols are sets of three per symbol kind (image offset + sign class): the second set is
// drawn in outline, so no number beside a symbol can be read as a value.
constexpr const char* kOutlineSymbols[] = {"\xE2\x97\x87", "\xE2\x96\xBD", "\xE2\x96\xB3"};  // ◇ ▽ △
// Only the parity of imageOffset / 3 matters: offset 4 gives 1 and the outline set, offset 6 gives
// 2 and the filled one. SignClass then indexes the set, so both arrays must keep its order 0, 1,
// 2.
std::string ValueSymbol(double v, std::int64_t imageOffset) {
    const int cls = SignClass(v);
    return (imageOffset / 3) % 2 == 0 ? kValueSymbols[cls] : kOutlineSymbols[cls];
}
// The angle mark of an angular row by sign class: none, turned back, turned forward.
constexpr const char* kAngleMarks[] = {"", "\xE2\x86\xBA", "\xE2\x86\xBB"};  // ↺ ↻

// A width such as the 10 in "%10.3f" pads the number with blanks, which are trimmed so that a unit
// or symbol can follow directly.
std::string Fixed(std::string_view pattern, double v) { return base::Trim(base::ShownText(pattern, {v})); }

// Whole numbers and doubles both come back as double, any other cell as 0. Since 0 can also be a
// real reading, a caller that must tell a missing value apart, as LineSection does, passes
// `present`.
double Num(const records::Cell& c, bool* present = nullptr) {
    if (const auto* d = std::get_if<double>(&c)) {
        if (present) *present = true;
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&c)) {
        if (present) *present = true;
        return static_cast<double>(*i);
    }
    if (present) *present = false;
    return 0;
}

// A plain sketch of the two machines with one dimension line per label, longest at the bottom.
Drawing MachineSketch(const std::string& caption, const std::vector<std::pair<std::string, std::string>>& labels) {
    Drawing d;
    d.width = 120;
    // Each label takes 7 units below the machines: four labels give 34 + 28 = 62, with the last
    // line at y = 32 + 21 = 53.
    d.height = 34 + 7 * static_cast<double>(labels.size());
    auto box = [&](double x0, double y0, double x1, double y1, Rgb fill) {
        d.shapes.push_back(PolygonShape({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, fill, 0.3));
    };
    auto line = [&](double x0, double y0, double x1, double y1, double w = 0.25) {
        d.shapes.push_back(LineShape(x0, y0, x1, y1, kBlack, w));
    };
    auto text = [&](const std::string& t, double x, double y, double size = 7) { d.shapes.push_back(TextShape(t, x, y, size)); };
    text(caption, 60, 3, 8);
    box(8, 10, 52, 26, 0xD8E4F0);   // stationary machine
    box(68, 10, 112, 26, 0xF0E0C8);  // machine to move
    line(52, 18, 68, 18, 0.8);       // coupling
    box(58, 14, 62, 22, 0x909090);
    text("S", 30, 18, 9);
    text("M", 90, 18, 9);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double y = 32 + 7 * static_cast<double>(i);
        // The lines start at x = 30, the middle of the stationary machine, and each ends 14
        // further right: 74, 88, 102. The fourth would reach 116 and is held at 112, the right
        // edge of the other machine.
        const double x1 = std::min(112.0, 60 + 14.0 * static_cast<double>(i + 1));
        line(30, y, x1, y);
        line(30, y - 1.5, 30, y + 1.5);
        line(x1, y - 1.5, x1, y + 1.5);
        text(labels[i].first + ": " + labels[i].second, (30 + x1) / 2, y - 2.2, 6.5);
    }
    return d;
}

// A vertically mounted pair: the machine to move stands on the stationary one's flange. The
// heights measured from the stationary unit are vertical dimension lines beside the machines;
// the diameter (the last label) spans the flange.
Drawing VerticalMachineSketch(const std::string& caption,
                              const std::vector<std::pair<std::string, std::string>>& heights,
                              const std::pair<std::string, std::string>& diameter) {
    Drawing d;
    d.width = 120;
    d.height = 76;
    auto box = [&](double x0, double y0, double x1, double y1, Rgb fill) {
        d.shapes.push_back(PolygonShape({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, fill, 0.3));
    };
    auto line = [&](double x0, double y0, double x1, double y1) {
        d.shapes.push_back(LineShape(x0, y0, x1, y1, kBlack, 0.25));
    };
    d.shapes.push_back(TextShape(caption, 60, 3, 8));
    box(42, 10, 78, 32, 0xF0E0C8);  // machine to move, on top
    box(32, 32, 88, 35, 0x909090);  // flange
    box(38, 35, 82, 60, 0xD8E4F0);  // stationary machine
    line(60, 8, 60, 62);            // the common axis
    d.shapes.push_back(TextShape("M", 52, 21, 9));
    d.shapes.push_back(TextShape("S", 52, 48, 9));
    // Heights from the stationary unit (its top, the shaft end) upwards, each a step further right.
    const double base = 60;
    const double tops[] = {12, 22, 33};
    // The first height is the longest line, from 60 up to 12. The index is held at 2, so a fourth
    // height would reuse the last top instead of reading past the array.
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double x = 92 + 9 * static_cast<double>(i);
        const double top = tops[std::min<std::size_t>(i, 2)];
        line(x, base, x, top);
        line(x - 1.5, base, x + 1.5, base);
        line(x - 1.5, top, x + 1.5, top);
        d.shapes.push_back(TextShape(heights[i].first + ": " + heights[i].second, x - 2.2, (base + top) / 2, 6, 90));
    }
    // An empty caption leaves the diameter out. Its line runs from 32 to 88, exactly the width of
    // the flange box.
    if (!diameter.first.empty()) {
        line(32, 68, 88, 68);
        line(32, 66.5, 32, 69.5);
        line(88, 66.5, 88, 69.5);
        d.shapes.push_back(TextShape(diameter.first + ": " + diameter.second, 60, 72.5, 6.5));
    }
    return d;
}

// The flange with its bolts, for the numbers of bolts the sketches exist for.
Drawing BoltCircle(int bolts) {
    Drawing d;
    d.width = d.height = 40;
    d.shapes.push_back(CircleShape(20, 20, 17, std::nullopt, kBlack, 0.4));
    for (int i = 0; i < bolts; ++i) {
        // The first bolt sits at three o'clock and the others follow counter-clockwise, because y
        // grows downwards and the sine is subtracted. Four bolts land at (32, 20), (20, 8), (8,
        // 20) and (20, 32).
        const double a = 2 * std::numbers::pi * i / bolts;
        d.shapes.push_back(CircleShape(20 + 12 * std::cos(a), 20 - 12 * std::sin(a), 1.8, 0x808080));
    }
    return d;
}

// The first column is laid out for row names, left-aligned and 2.5 times as wide as the others,
// which are right-aligned for numbers. Callers give each row one cell per caption.
Table TableOf(const std::vector<std::string>& captions, std::vector<std::vector<std::string>> rows) {
    Table t;
    for (std::size_t i = 0; i < captions.size(); ++i)
        t.columns.push_back({captions[i], i == 0 ? 2.5 : 1, i == 0 ? Align::Left : Align::Right});
    t.rows = std::move(rows);
    return t;
}

void HorizontalSection(Group& g, const TNodeData& rec, const RecordTable& values) {
    // Rows 1..4 are the machine's distances, 5..8 the offsets and angles.
    std::vector<std::pair<std::string, std::string>> dims;
    const char* dimKeys[] = {"rptAlSM", "rptAlSCoupling", "rptAlSFront", "rptAlSRear"};
    // A shorter value table gives fewer dimension lines rather than a read past its end. The same
    // distances serve both sketches, which differ only in their caption.
    for (std::size_t r = 0; r < std::min<std::size_t>(4, values.RowCount()); ++r)
        dims.emplace_back(app::Tr(dimKeys[r]), Fixed("%10f", Num(values.Get(r, "AlValue"))));
    g.blocks.push_back(MachineSketch(app::Tr("rptAlHorizontal3h"), dims));
    g.blocks.push_back(MachineSketch(app::Tr("rptAlVertical12h"), dims));
    std::vector<std::vector<std::string>> rows;
    for (std::size_t r = 4; r < std::min<std::size_t>(8, values.RowCount()); ++r) {
        const double v = Num(values.Get(r, "AlValue"));
        const std::int64_t offset = static_cast<std::int64_t>(Num(values.Get(r, "AlImageOffset")));
        // Rows count from 0 here, so 5 and 7 are the angles, 4 and 6 the offsets. An angle that
        // SignClass takes as about zero still gets an empty mark.
        const bool angular = r == 5 || r == 7;
        rows.push_back({CellText(values.Get(r, "AlText")),
                        Fixed("%10.3f", v) + " " + CellText(values.Get(r, "AlUnit")), ValueSymbol(v, offset),
                        angular ? kAngleMarks[SignClass(v)] : ""});
    }
    g.blocks.push_back(TableOf({"", app::Tr("rptValue"), "", ""}, std::move(rows)));
    // Position adjustment of the feet in both planes.
    std::vector<std::vector<std::string>> feet;
    // Each number is the byte offset in AlignHeader of the first foot's float. The second foot
    // follows 4 bytes later, so the reads are at 127 and 131, then at 143 and 147.
    const std::pair<const char*, std::size_t> planes[] = {{"rptAlHorizontal3h", 127}, {"rptAlVertical12h", 143}};
    for (auto [key, off] : planes) {
        std::vector<std::string> row{app::Tr(key)};
        for (std::size_t k = 0; k < 2; ++k) {
            // Converted before it is classed, so the 0.01 limit of SignClass applies to the number
            // as printed, in the record's display unit.
            const double v = records::AlignDisplayValue(rec.AlignUnits, records::AlignUnitOffset,
                                                        records::F32At(rec.AlignHeader, off + 4 * k));
            row.push_back(Fixed("%10.3f", v) + " " + kValueSymbols[SignClass(v)]);
        }
        feet.push_back(std::move(row));
    }
    Table t = TableOf({"", app::Tr("rptAlFoot1"), app::Tr("rptAlFoot2")}, std::move(feet));
    t.caption = app::Tr("rptAlPositionAdjustment");
    g.blocks.push_back(std::move(t));
}

// Lists the rows of the value table as they come and picks some again by row number for the
// sketch. Those numbers depend on the order in which FillValueTable writes the rows of each
// program, so the two must change together.
void ListSection(Group& g, const TNodeData& rec, const RecordTable& values, const RecordTable& summary) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> shown;  // the value as the list shows it, with its unit
    for (std::size_t r = 0; r < values.RowCount(); ++r) {
        const std::string value = CellText(values.Get(r, "AlValue"), "0.###");
        const std::string unit = CellText(values.Get(r, "AlUnit"));
        std::string symbol;
        // A row that asks for no image keeps an empty symbol, so that each row still has four
        // cells.
        if (Num(values.Get(r, "AlNeedImage")) != 0)
            symbol = ValueSymbol(Num(values.Get(r, "AlValue")), static_cast<std::int64_t>(Num(values.Get(r, "AlImageOffset"))));
        rows.push_back({CellText(values.Get(r, "AlText")), value, unit, symbol});
        shown.push_back(value + " " + unit);
    }
    // `row` counts from 1 and must not be 0, which would index before the first entry. A row
    // beyond the table gives an empty value, and the sketch still draws its dimension line.
    auto label = [&](const char* key, std::size_t row) {
        return std::pair{app::Tr(key), row <= shown.size() ? shown[row - 1] : std::string()};
    };
    std::vector<std::pair<std::string, std::string>> dims;
    switch (rec.AlignProgram) {
        case records::AlignSoftFoot:
            dims = {label("rptAlSM", 1), label("rptAlSCoupling", 2), label("rptAlSFront", 3), label("rptAlSRear", 4)};
            break;
        case records::AlignVertical: break;  // a sketch of its own below
        case records::AlignCardan: dims = {label("rptAlSM", 1), label("rptAlF1F2", 2)}; break;
        case records::AlignSpindle: dims = {label("rptAlM1M2", 1)}; break;
        default: break;
    }
    const std::string caption = records::AlignProgramName(rec.AlignProgram, rec.AlignReadings);
    if (rec.AlignProgram == records::AlignVertical)
        g.blocks.push_back(VerticalMachineSketch(
            caption, {label("rptAlSM", 1), label("rptAlSCentre", 2), label("rptAlSFlange", 3)},
            label("rptAlSDiameter", 5)));
    else
        g.blocks.push_back(MachineSketch(caption, dims));
    if (rec.AlignProgram == records::AlignVertical) {
        // The value table shows the same float as the number of bolts.
        const float count = records::F32At(rec.AlignHeader, 71);
        // Only exactly 4, 6 or 8 gives a drawing; a value such as 5 or 4.5 becomes 0 and the bolt
        // circle is left out.
        const int bolts = count == 4.0f ? 4 : count == 6.0f ? 6 : count == 8.0f ? 8 : 0;
        if (bolts != 0) {
            Drawing d = BoltCircle(bolts);
            d.labels = {app::TrF("rptAlBolts", {bolts})};
            g.blocks.push_back(std::move(d));
        }
    }
    g.blocks.push_back(TableOf({"", app::Tr("rptValue"), "", ""}, std::move(rows)));
    if (rec.AlignProgram == records::AlignCardan) {
        std::vector<std::string> captions{""};
        // The captions are looked up in the summary's own columns, in this fixed order. The rows
        // below have five cells, so each of the four names must match a column, or the captions
        // would shift against the cells.
        for (const char* c : {"AlValue", "AlUnit", "AlCorF1", "AlCorF2"})
            for (const auto& col : summary.Columns())
                if (col.Name == c) captions.push_back(col.Caption);
        std::vector<std::vector<std::string>> sum;
        for (std::size_t r = 0; r < summary.RowCount(); ++r)
            sum.push_back({CellText(summary.Get(r, "AlText")), CellText(summary.Get(r, "AlValue")),
                           CellText(summary.Get(r, "AlUnit")), CellText(summary.Get(r, "AlCorF1")),
                           CellText(summary.Get(r, "AlCorF2"))});
        g.blocks.push_back(TableOf(captions, std::move(sum)));
    }
}

// Accepts digits only, without sign, blank or decimal point; an empty text is no number. The limit
// is checked after each digit, so v reaches at most 1000009 before the function gives up and
// cannot overflow.
std::optional<int> WholeNumber(const std::string& s) {
    if (s.empty()) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > 100000) return std::nullopt;
    }
    return v;
}

// Goes through the summary once to fill the printed table, find the extremes and collect the chart
// points. Horizontal readings are x and vertical ones y throughout, although the table prints the
// vertical column first.
void LineSection(Group& g, const TNodeData& rec, const RecordTable& values, const RecordTable& summary) {
    std::vector<std::vector<std::string>> rows;
    std::vector<double> dist, xs, ys;
    double minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
    bool haveMin = false, haveMax = false;
    // The rows with the extremes are recognised only by their text in AlNum, so the summary must
    // have been filled with the same language active.
    const std::string minName = app::Tr("recAlMin"), maxName = app::Tr("recAlMax");
    for (std::size_t r = 0; r < summary.RowCount(); ++r) {
        const std::string num = CellText(summary.Get(r, "AlNum"));
        rows.push_back({num, CellText(summary.Get(r, "AlRef")), CellText(summary.Get(r, "AlDist"), "0.###"),
                        CellText(summary.Get(r, "AlVer"), "0.000"), CellText(summary.Get(r, "AlHor"), "0.000")});
        bool hasX = false, hasY = false;
        const double x = Num(summary.Get(r, "AlHor"), &hasX), y = Num(summary.Get(r, "AlVer"), &hasY);
        // The commas keep all three assignments under the one condition. A row that lacks either
        // reading leaves the extreme unset.
        if (num == minName && hasX && hasY) minX = x, minY = y, haveMin = true;
        if (num == maxName && hasX && hasY) maxX = x, maxY = y, haveMax = true;
        // A row numbered 0, or named by a word, appears in the table but not in the charts. The
        // three vectors grow together, so index i means the same reading in each of them.
        const auto n = WholeNumber(num);
        if (n && *n != 0 && hasX && hasY) {
            dist.push_back(Num(summary.Get(r, "AlDist")));
            xs.push_back(x);
            ys.push_back(y);
        }
    }
    Table t = TableOf({app::Tr("rptAlNum"), app::Tr("rptAlFixedRef"), app::Tr("rptAlDist"), app::Tr("rptAlYData"), app::Tr("rptAlXData")},
                      std::move(rows));
    // This column holds a short number instead of a name, so it gives up the extra width TableOf
    // assigns.
    t.columns[0].weight = 1;
    g.blocks.push_back(std::move(t));
    KeyValueList list;
    for (std::size_t r = 0; r < values.RowCount(); ++r)
        list.rows.emplace_back(CellText(values.Get(r, "AlText")), base::Trim(CellText(values.Get(r, "AlStrValue"))));
    g.blocks.push_back(std::move(list));

    const double t0 = rec.AlignData;
    // One pair of limits serves both charts, so that horizontal and vertical readings are drawn to
    // the same scale. An extreme that was not found is passed as 10000 or -10000, the values
    // LineChartLimits itself starts from.
    const AxisLimits lim = LineChartLimits(haveMin ? minX : 10000, haveMin ? minY : 10000, haveMax ? maxX : -10000,
                                           haveMax ? maxY : -10000, t0);
    // The tolerance lines are drawn at two decimals, 0.125 becoming 0.13, while the limits above
    // use the unrounded value.
    const double t2 = std::round(t0 * 100) / 100;
    auto chart = [&](const char* titleKey, const std::vector<double>& v) {
        Chart c;
        c.title = app::Tr(titleKey);
        // Axes in their units; the end points a little inside the frame, not on it.
        c.x.title = app::Tr("rptAlDist") + ", " + records::AlignUnitName(rec.AlignUnits, records::AlignUnitDistance);
        c.y.title = records::AlignUnitName(rec.AlignUnits, records::AlignUnitOffset);
        if (!dist.empty()) {
            const auto [lo, hi] = std::minmax_element(dist.begin(), dist.end());
            // Leaves 5 % of the range free at each end: 0 to 2000 becomes -100 to 2100. The floor
            // of 0.001 keeps the axis from shrinking to zero length when all readings share one
            // distance.
            const double room = std::max((*hi - *lo) * 0.05, 1e-3);
            c.x.min = *lo - room;
            c.x.max = *hi + room;
        }
        c.y.min = lim.min;
        c.y.max = lim.max;
        c.height = 60;
        c.legend = true;
        ChartSeries readings{app::Tr("rptAlReadings"), SeriesKind::Points, 0x0000C0, {}};
        for (std::size_t i = 0; i < v.size(); ++i) readings.points.emplace_back(dist[i], v[i]);
        c.series.push_back(std::move(readings));
        // Without a tolerance the chart shows the readings alone; the zero line is left out
        // together with the two limits.
        if (t0 != 0) {
            ChartSeries up{app::Tr("rptAlTolerance"), SeriesKind::Line, 0xC00000, {}};
            ChartSeries down{app::Tr("rptAlTolerance"), SeriesKind::Line, 0xC00000, {}};
            ChartSeries zero{app::Tr("rptAlZero"), SeriesKind::Line, 0x008000, {}};
            for (double d : dist) {
                up.points.emplace_back(d, t2);
                down.points.emplace_back(d, -t2);
                zero.points.emplace_back(d, 0);
            }
            c.series.push_back(std::move(up));
            c.series.push_back(std::move(down));
            c.series.push_back(std::move(zero));
        }
        return c;
    };
    g.blocks.push_back(chart("rptAlXData", xs));
    g.blocks.push_back(chart("rptAlYData", ys));
}

// Prints one block of the grid. The first row carries the column positions, the first two columns
// the row's number and position. `shading` runs parallel to `rows`, so each row added needs a
// shading row of the same width.
Table FlatnessTable(const TNodeData& rec, const FlatTableBlock& b) {
    const records::FlatnessPlane plane(rec.AlignHeader);
    const bool circular = plane.Circular();
    Table t;
    t.caption = app::Tr("rptAlFlatPosition");
    t.columns.push_back({app::Tr(circular ? "rptAlFlatCircle" : "rptAlFlatY"), 0.8, Align::Center});
    t.columns.push_back({app::Tr(circular ? "rptAlFlatDiameter" : "rptAlFlatDistance"), 1.2, Align::Right});
    const std::string columnName = app::Tr(circular ? "rptAlFlatPoints" : "rptAlFlatX");
    std::vector<std::string> positions{"", ""};
    for (int c = b.left; c <= b.right; ++c) {
        t.columns.push_back({columnName + "|" + std::to_string(c), 1, Align::Right});
        positions.push_back(Fixed(circular ? "%10.3f\xC2\xB0" : "%10.3f", plane.GridX(c)));
    }
    t.rows.push_back(positions);
    t.shading.emplace_back(positions.size(), kWhite);
    const bool forward = circular || plane.RowsInStoredOrder();
    for (int k = b.top; k <= b.bottom; ++k) {
        // Mirrors k within the block: for rows 1 to 36, k = 1 prints row 36. FlatnessTableBlocks
        // reverses the order of the blocks under the same condition, so 40 rows run from 40 to 37
        // in one block and from 36 to 1 in the next.
        const int r = forward ? k : b.bottom - (k - b.top);
        std::vector<std::string> row{circular ? "D" + std::to_string(r) : std::to_string(r),
                                     Fixed("%10.3f", plane.GridY(r))};
        std::vector<Rgb> shade{kWhite, kWhite};
        for (int c = b.left; c <= b.right; ++c) {
            // Deviation takes the column first, but IsReferencePoint below takes the row first;
            // both are ints, so the compiler would not notice a swap. A point without a value
            // leaves its cell empty.
            const auto v = plane.Deviation(c, r);
            row.push_back(v ? Fixed("%10.3f", *v) : std::string());
            shade.push_back(plane.IsReferencePoint(r, c) ? kSilver : kWhite);
        }
        t.rows.push_back(std::move(row));
        t.shading.push_back(std::move(shade));
    }
    return t;
}

// Finishes `g` itself by moving it into `out`, then adds the picture and table groups behind it.
// The caller must neither push `g` again nor append to it afterwards.
void FlatnessSection(std::vector<Group>& out, Group& g, const TNodeData& rec, const RecordTable& values,
                     const ReportInput& in) {
    KeyValueList list;
    for (std::size_t r = 0; r < values.RowCount(); ++r)
        list.rows.emplace_back(CellText(values.Get(r, "AlText")), base::Trim(CellText(values.Get(r, "AlStrValue"))));
    g.blocks.push_back(std::move(list));
    out.push_back(std::move(g));

    const records::FlatnessPlane plane(rec.AlignHeader);
    const int X = plane.Columns(), Y = plane.Rows();
    const bool circular = plane.Circular(), stored = plane.RowsInStoredOrder();
    const auto pieces = FlatnessPictureBlocks(X, Y, circular, stored);
    // Type 1 shows the grid with its dimensions, type 2 the deviations. Each type has its own
    // group, which holds all the pieces of the surface.
    for (int type = 1; type <= 2; ++type) {
        Group pictures;
        pictures.record = rec.Path;
        pictures.keepTogether = true;
        for (const FlatTableBlock& p : pieces) {
            Drawing d = FlatnessDrawing(rec, p, type, true);
            // The settings may ask for the pictures as lines and texts where a printer takes them.
            d.vectorInPrint = in.settings.printMethod == 0;  // kPrintMethodChoices[0]
            pictures.blocks.push_back(std::move(d));
        }
        out.push_back(std::move(pictures));
    }
    const auto blocks = FlatnessTableBlocks(X, Y, circular, in.settings.paperOrientation == 1 ? 1 : 0, stored);
    // The inner loop does the advancing and runs at least once, so the outer one ends. It gathers
    // neighbouring blocks with the same first column, which relies on FlatnessTableBlocks listing
    // all row blocks of one column range before the next range.
    for (std::size_t i = 0; i < blocks.size();) {
        Group tables;
        tables.record = rec.Path;
        tables.keepTogether = true;
        const int left = blocks[i].left;
        for (; i < blocks.size() && blocks[i].left == left; ++i) tables.blocks.push_back(FlatnessTable(rec, blocks[i]));
        out.push_back(std::move(tables));
    }
}

}  // namespace

// The result indexes the symbol and angle arrays. 0.005 gives 0, -0.5 gives 1 and 0.5 gives 2.
int SignClass(double v) {
    if (std::fabs(v) < 0.01) return 0;
    return v >= 0 ? 2 : 1;
}

// Puts ten zeros in front and keeps the last ten characters: 1234 becomes 0000001234. The largest
// 32-bit number has ten digits, so none is ever cut off.
std::string SerialText(std::uint32_t serial) {
    const std::string s = "0000000000" + std::to_string(serial);
    return s.substr(s.size() - 10);
}

// Blocks count from 1 and include both ends. With o = 0, a grid of 20 columns and 40 rows gives
// columns 1-8, 9-16 and 17-20, each with rows 1-36 and 37-40. With o = 1 blocks are wider and
// shorter, starting from 13 columns and 25 rows.
std::vector<FlatTableBlock> FlatnessTableBlocks(int X, int Y, bool circular, int o, bool rowsInStoredOrder) {
    std::vector<FlatTableBlock> out;
    if (X <= 0 || Y <= 0) return out;
    int C = circular ? 8 + 5 * o : 9 + 4 * o;
    int Rt = 36 - 11 * o;
    // Avoids a last block of just one column, or widens one of two: 10 columns split into 8 and 2
    // instead of 9 and 1. Grids of one or two columns fit into a single block and are left alone.
    if ((X % C == 1 || X % C == 2) && X > 2) --C;
    // When all columns fit into one block, the rows are not split either: 5 columns and 50 rows
    // give a single block.
    if ((X - 1) / C == 0) Rt = Y;
    const int rowBlocks = (Y - 1) / Rt + 1;
    const bool forward = circular || rowsInStoredOrder;
    for (int a = 1; a <= (X - 1) / C + 1; ++a) {
        for (int k = 1; k <= rowBlocks; ++k) {
            const int b = forward ? k : rowBlocks - k + 1;
            out.push_back({(a - 1) * C + 1, std::min(X, a * C), (b - 1) * Rt + 1, std::min(Y, b * Rt)});
        }
    }
    return out;
}

// Cuts a rectangular grid into pieces of at most 40 x 40 points. A circular surface stays whole,
// because its piece size is its own size.
std::vector<FlatTableBlock> FlatnessPictureBlocks(int X, int Y, bool circular, bool rowsInStoredOrder) {
    std::vector<FlatTableBlock> out;
    if (X <= 0 || Y <= 0) return out;
    const int P = circular ? X : 40, Q = circular ? Y : 40;
    auto spans = [](int count, int size) {
        std::vector<std::pair<int, int>> s;
        for (int f = 1;; ++f) {
            // Steps by size - 1, so that neighbouring pieces share a border line: 80 columns give
            // 1-40, 40-79 and 79-80. With a size below 2 the step would be 0 and the loop would
            // stand still, hence the second condition for leaving it.
            const int first = (f - 1) * (size - 1) + 1;
            const int last = std::min(count, first + size - 1);
            s.emplace_back(first, last);
            if (last >= count || size < 2) break;
        }
        return s;
    };
    auto rows = spans(Y, Q);
    if (!circular && !rowsInStoredOrder) std::reverse(rows.begin(), rows.end());
    for (auto [c0, c1] : spans(X, P))
        for (auto [r0, r1] : rows) out.push_back({c0, c1, r0, r1});
    return out;
}

// Both tolerance lines take part in the range, and each end is then moved outwards by a tenth of
// its value. With minimum -0.04, maximum 0.06 and tolerance 0.05 the range is -0.05 to 0.06, which
// becomes -0.055 to 0.066.
AxisLimits LineChartLimits(double minX, double minY, double maxX, double maxY, double t) {
    const double q = std::min({10000.0, minX, minY, -t});
    const double p = std::max({-10000.0, maxX, maxY, t});
    auto r3 = [](double v) { return std::round(v * 1000) / 1000; };
    return {r3(q - std::fabs(0.1 * q)), r3(p + std::fabs(0.1 * p))};
}

// Lays out one piece in a frame 170 wide, as rings for a circular surface or as a grid to scale
// otherwise. Both branches only collect their points while placing them and draw them last through
// drawPoints.
Drawing FlatnessDrawing(const TNodeData& rec, const FlatTableBlock& piece, int drawType, bool raster) {
    const records::FlatnessPlane plane(rec.AlignHeader);
    const bool circular = plane.Circular();
    const double tol = plane.Tolerance();
    Drawing d;
    d.raster = raster;
    d.width = 170;
    // Elements go by number: 0 and 1 are the overall dimensions, 2 and 3 the spacings, 4 and 5 the
    // column and row numbers, 6 the cross for a missing value, 8 the class and 9 the value. Type 1
    // takes 0 to 7, type 2 all but the spacings.
    auto has = [drawType](int element) {
        if (drawType == 1) return element <= 7;
        return element != 2 && element != 3;
    };
    auto line = [&](double x0, double y0, double x1, double y1, Rgb pen = kBlack, double w = 0.2) {
        d.shapes.push_back(LineShape(x0, y0, x1, y1, pen, w));
    };
    auto text = [&](const std::string& t, double x, double y, double size = 5, double rotation = 0) {
        d.shapes.push_back(TextShape(t, x, y, size, rotation));
    };
    auto circle = [&](double x, double y, double r, std::optional<Rgb> fill, Rgb pen = kBlack) {
        d.shapes.push_back(CircleShape(x, y, r, fill, pen));
    };
    // Points are drawn once the grid is placed: their circles and values follow the pitch of the
    // grid, so that neighbours on a fine grid (40 x 40 pieces) neither touch nor overprint.
    struct Spot {
        double x, y;
        int c, r;
    };
    std::vector<Spot> spots;
    auto point = [&](double x, double y, int c, int r) { spots.push_back({x, y, c, r}); };
    // drawPoint reads this by reference, so drawPoints must set it before it draws the first spot.
    double scale = 1;
    auto drawPoint = [&](const Spot& s) {
        const double x = s.x, y = s.y;
        const int c = s.c, r = s.r;
        const auto v = plane.Deviation(c, r);
        // A point without a value gets a cross and nothing more: no circle, class, reference mark
        // or number.
        if (!v) {
            if (has(6)) {
                const double e = scale;
                line(x - e, y - e, x + e, y + e, 0xC00000);
                line(x - e, y + e, x + e, y - e, 0xC00000);
            }
            return;
        }
        const double rad = (drawType == 2 ? 1.6 : 0.9) * scale;
        if (drawType == 1) circle(x, y, rad, 0x909090);
        if (has(8) && drawType == 2) {
            const int cls = records::FlatnessPointClass(*v, tol);
            // The magnitude of the class picks the fill and its sign the mark. Class -3 gets the
            // third fill with a horizontal bar, class 3 the same fill with the bar crossed into a
            // plus, and class 0 no mark.
            const int a = cls < 0 ? -cls : cls;
            const Rgb fill = a <= 1 ? 0x4060FF : a == 2 ? 0x20B020 : a == 3 ? 0xF0D000 : 0xE02020;
            circle(x, y, rad, fill);
            if (cls != 0) line(x - rad * 0.6, y, x + rad * 0.6, y, kBlack, 0.3);
            if (cls > 0) line(x, y - rad * 0.6, x, y + rad * 0.6, kBlack, 0.3);
        }
        // A reference point is marked by a triangle below the circle, its tip touching the lower
        // edge.
        if (plane.IsReferencePoint(r, c)) {
            d.shapes.push_back(PolygonShape({{x, y + rad}, {x - rad, y + rad * 2.2}, {x + rad, y + rad * 2.2}}, 0x808080));
        }
        if (has(9) && drawType == 2) text(Fixed("%10.3f", *v), x, y - rad - 1.5 * scale, 4.5 * scale);
    };
    auto drawPoints = [&] {
        // The natural sizes want about 6 mm between neighbours (a value of "-0.123" at 4.5 points).
        constexpr double kNaturalPitch = 6;
        double pitch = kNaturalPitch;
        for (std::size_t i = 0; i < spots.size(); ++i)
            for (std::size_t j = i + 1; j < spots.size(); ++j) {
                // Coinciding points are passed over, or the scale would drop to almost nothing.
                // The pitch starts at 6, so the scale never exceeds 1; 40 evenly spaced columns
                // over a width of 140 are about 3.6 apart and give about 0.6.
                const double dist = std::hypot(spots[i].x - spots[j].x, spots[i].y - spots[j].y);
                if (dist > 1e-9) pitch = std::min(pitch, dist);
            }
        scale = pitch / kNaturalPitch;
        for (const Spot& s : spots) drawPoint(s);
    };

    if (circular) {
        d.height = 150;
        const double cx = 85, cy = 75, rmax = 60;
        double dmax = 0;
        for (int r = piece.top; r <= piece.bottom; ++r) dmax = std::max(dmax, std::fabs(plane.GridY(r)));
        // The largest diameter of the piece is drawn at radius 60 and the others in proportion:
        // 300 and 600 give 30 and 60. If all diameters are 0, each ring gets radius 60, which
        // avoids a division by zero.
        auto radius = [&](int r) { return dmax > 0 ? rmax * std::fabs(plane.GridY(r)) / dmax : rmax; };
        for (int r = piece.top; r <= piece.bottom; ++r) circle(cx, cy, radius(r), std::nullopt, 0x808080);
        if (drawType == 1 && has(1)) {
            line(cx - rmax, cy + rmax + 6, cx + rmax, cy + rmax + 6);
            text("\xC3\x98 " + Fixed("%10.1f", dmax), cx, cy + rmax + 4, 5);
        }
        for (int r = piece.top; r <= piece.bottom; ++r) {
            if (drawType == 1) text("D" + std::to_string(r), cx + radius(r) + 3, cy, 4.5);
            for (int c = piece.left; c <= piece.right; ++c) {
                // On a circular surface GridX is an angle in degrees, counted counter-clockwise
                // from three o'clock since the sine is subtracted.
                const double a = plane.GridX(c) * std::numbers::pi / 180;
                const double x = cx + radius(r) * std::cos(a), y = cy - radius(r) * std::sin(a);
                // Point numbers are written once, while the last ring is handled, and stand
                // outside the largest ring.
                if (drawType == 1 && r == piece.bottom) text(std::to_string(c), cx + (rmax + 6) * std::cos(a), cy - (rmax + 6) * std::sin(a), 4.5);
                point(x, y, c, r);
            }
        }
        drawPoints();
        return d;
    }

    const bool forward = plane.RowsInStoredOrder();
    const int cols = piece.right - piece.left + 1, rows = piece.bottom - piece.top + 1;
    const double gx0 = plane.GridX(piece.left), gx1 = plane.GridX(piece.right);
    // Rows in table order: the k-th printed row of the piece.
    auto rowAt = [&](int k) { return forward ? piece.top + k : piece.bottom - k; };
    // Taken from the first and last printed rows, so spanY can be negative. Because yAt divides by
    // the same signed span, its positions still run from the top downwards.
    const double gy0 = plane.GridY(rowAt(0)), gy1 = plane.GridY(rowAt(rows - 1));
    const double left = 18, top = 12, w = 140;
    const double spanX = gx1 - gx0, spanY = gy1 - gy0;
    // Keeps the true proportions within 10 to 190: a grid 2000 wide and 1000 high gets 140 * 0.5 =
    // 70. Without any width there is no proportion to follow, so each row gets 6.
    const double h = std::clamp(spanX != 0 ? w * std::fabs(spanY / spanX) : 6.0 * rows, 10.0, 190.0);
    d.height = top + h + 22;
    // Columns stand at their real positions, so uneven spacing shows. When all share one position
    // they are spread evenly by index, and a single column stays at the left edge; yAt does the
    // same for rows.
    auto xAt = [&](int c) {
        return spanX != 0 ? left + w * (plane.GridX(c) - gx0) / spanX
                          : left + (cols > 1 ? w * (c - piece.left) / (cols - 1) : 0);
    };
    auto yAt = [&](int k) {
        const int r = rowAt(k);
        return spanY != 0 ? top + h * (plane.GridY(r) - gy0) / spanY : top + (rows > 1 ? h * k / (rows - 1) : 0);
    };
    for (int c = piece.left; c <= piece.right; ++c) line(xAt(c), yAt(0), xAt(c), yAt(rows - 1), 0xB0B0B0, 0.1);
    for (int k = 0; k < rows; ++k) line(xAt(piece.left), yAt(k), xAt(piece.right), yAt(k), 0xB0B0B0, 0.1);
    const double bottom = yAt(rows - 1);
    if (has(0)) {
        const double y = bottom + 12;
        line(xAt(piece.left), y, xAt(piece.right), y);
        text(Fixed("%10.1f", std::fabs(spanX)), (xAt(piece.left) + xAt(piece.right)) / 2, y + 2.5, 5);
    }
    if (has(1)) {
        const double x = left + w + 8;
        line(x, yAt(0), x, bottom);
        text(Fixed("%10.1f", std::fabs(spanY)), x + 3, (yAt(0) + bottom) / 2, 5, 90);
    }
    if (has(2))
        for (int c = piece.left + 1; c <= piece.right; ++c)
            text(Fixed("%10.1f", plane.GridX(c) - plane.GridX(c - 1)), (xAt(c) + xAt(c - 1)) / 2, bottom + 6, 3.5);
    // Printed rows may run against the stored order, which would turn the difference negative, so
    // its absolute value is shown.
    if (has(3))
        for (int k = 1; k < rows; ++k)
            text(Fixed("%10.1f", std::fabs(plane.GridY(rowAt(k)) - plane.GridY(rowAt(k - 1)))), left + w + 3,
                 (yAt(k) + yAt(k - 1)) / 2, 3.5);
    if (has(4))
        for (int c = piece.left; c <= piece.right; ++c) text(std::to_string(c), xAt(c), top - 7, 4);
    if (has(5))
        for (int k = 0; k < rows; ++k) text(std::to_string(rowAt(k)), left - 8, yAt(k), 4);
    // Collected last, after the grid lines, so that the circles and marks follow the lines in the
    // drawing's list. The spot keeps the stored row number, not k, because drawPoint uses it to
    // look up the deviation.
    for (int k = 0; k < rows; ++k)
        for (int c = piece.left; c <= piece.right; ++c) point(xAt(c), yAt(k), c, rowAt(k));
    drawPoints();
    return d;
}

// Each record becomes one group, or several for flatness. Records that SkipReason turns down are
// listed with their reason and leave no group.
Document BuildAlignmentReport(const ReportInput& in) {
    Document doc = NewDocument(app::Tr("rptAlignment"), in.settings, in.settings.paperOrientation == 1);
    // Each record's header carries the logo, not only the first page.
    if (doc.logo) doc.logo->inTitleBand = false;
    for (const TNodeData* rec : in.records) {
        if (auto why = SkipReason(*rec, {records::DataKindAlignment})) {
            doc.skipped.emplace_back(rec->Path, *why);
            continue;
        }
        ++doc.printed;
        Group g;
        // The count is raised first and leaves out skipped records, so the first record actually
        // printed does not ask for a new page.
        g.newPage = doc.printed > 1;
        g.record = rec->Path;
        g.blocks.push_back(Heading{rec->Path, 1});
        // The three serial numbers are unsigned 32-bit values lying one after another in the
        // header, at byte offsets 35, 39 and 43.
        const auto& c = rec->AlignHeader;
        const std::string no = app::Tr("rptAlNo") + " ";
        KeyValueList head;
        head.rows = {
            {app::Tr("rptAlDevice"), no + SerialText(records::U32At(c, 35))},
            {app::Tr("rptAlSUnit"), no + SerialText(records::U32At(c, 39))},
            {app::Tr("rptAlMUnit"), no + SerialText(records::U32At(c, 43))},
            {app::Tr("rptAlDate"), base::ShownDateTime(rec->CreationDate)},
            {app::Tr("rptAlProgram"), records::AlignProgramName(rec->AlignProgram, rec->AlignReadings)},
            {app::Tr("rptAlUnit"), records::AlignUnitName(rec->AlignUnits, records::AlignUnitDistance)},
        };
        g.blocks.push_back(std::move(head));
        KeyValueList attrs = AttributesList(*rec);
        if (!attrs.rows.empty()) g.blocks.push_back(std::move(attrs));
        if (in.settings.printParameters) g.blocks.push_back(ParametersList(*rec, in.masks));

        RecordTable values = records::MakeValueTable();
        records::FillValueTable(values, *rec, false);
        RecordTable summary = records::MakeSummaryTable();
        records::FillSummaryTable(summary, *rec, false);
        // Each section appends to `g`, which is pushed after the switch. A program without a case
        // still gets its heading, header list and, where present, its attributes and parameters.
        switch (rec->AlignProgram) {
            case records::AlignHorizontal: HorizontalSection(g, *rec, values); break;
            case records::AlignSoftFoot:
            case records::AlignVertical:
            case records::AlignCardan:
            case records::AlignSpindle: ListSection(g, *rec, values, summary); break;
            case records::AlignBoreCenterline:
            case records::AlignStraightness: LineSection(g, *rec, values, summary); break;
            // FlatnessSection has already moved `g` into doc.groups, so `continue` skips the push
            // below, which would add an emptied group.
            case records::AlignFlatness: FlatnessSection(doc.groups, g, *rec, values, in); continue;
            default: break;
        }
        doc.groups.push_back(std::move(g));
    }
    return doc;
}

}  // namespace vmx::reports
