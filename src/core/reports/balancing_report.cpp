/*
 * Turns balancing records into a printable document. Each accepted record yields a group with its
 * attributes and value table, a parameter group if the settings ask for it, and then one group per
 * step of the procedure. Table and steps both read a value table filled from the record with the
 * same arguments, so they show the same figures. Steps pick rows by plane and point number and
 * columns by a base name with "Value" or "Angle" added, and each picked row becomes one arrow
 * diagram.
 */
#include "reports/balancing_report.h"

#include <cmath>
#include <numbers>

#include "base/display_format.h"
#include "base/number_format.h"
#include "records/headers.h"
#include "records/kinds.h"
#include "records/record_tables.h"
#include "reports/common.h"
#include "app/texts.h"

namespace vmx::reports {
namespace {

using records::RecordTable;

// Gives a number only if the cell holds an integer, so callers can tell a cell without one from a
// real 0.
std::optional<std::int64_t> IntCell(const RecordTable& t, std::size_t r, const char* column) {
    if (const auto* i = std::get_if<std::int64_t>(&t.Get(r, column))) return *i;
    return std::nullopt;
}
// Integers are widened to double. Other content counts as 0, so its diagram shows amplitude 0 or
// an arrow pointing right.
double NumCell(const RecordTable& t, std::size_t r, const std::string& column) {
    const records::Cell& c = t.Get(r, column);
    if (const auto* d = std::get_if<double>(&c)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&c)) return static_cast<double>(*i);
    return 0;
}

// The value-table columns in print order: name base (Value/Angle pairs) and caption key.
struct PairColumn {
    // Completed with "Value" and "Angle": "AOC" names the columns AOCValue and AOCAngle.
    const char* base;
    const char* caption;
};
// ValueTable walks this list once for the headings and once per row for the cells, so its order
// keeps the two aligned.
constexpr PairColumn kPairs[] = {
    {"TrWeight", "rptBalInitialWeight"}, {"AOC", "rptBalResidue"},     {"AO", "rptBalCompens"},
    {"QR", "rptBalCorrection"},          {"AD", "rptBalInfluence"},    {"AP0", "rptBalRun0"},
    {"AP1", "rptBalTrialRun"},           {"RestVib", "rptBalRunFinal"},
};

Table ValueTable(const RecordTable& t) {
    Table out;
    out.columns.push_back({app::Tr("rptBalPlane"), 1.2, Align::Center});
    out.columns.push_back({app::Tr("rptBalPoint"), 1, Align::Center});
    for (const PairColumn& p : kPairs) {
        const std::string group = app::Tr(p.caption) + "|";
        // The string_view makes this a comparison of characters; comparing the bare pointers would
        // not be reliable.
        const bool weight = std::string_view(p.base) == "TrWeight";
        out.columns.push_back({group + app::Tr(weight ? "rptBalWeight" : "rptBalAmp"), 1, Align::Right});
        out.columns.push_back({group + app::Tr("rptBalDeg"), 1, Align::Right});
    }
    std::optional<std::int64_t> plane;
    for (std::size_t r = 0; r < t.RowCount(); ++r) {
        std::vector<std::string> row;
        row.push_back(CellText(t.Get(r, "PlaneNo")));
        row.push_back(CellText(t.Get(r, "PointNo")));
        for (const PairColumn& p : kPairs) {
            row.push_back(CellText(t.Get(r, std::string(p.base) + "Value")));
            row.push_back(CellText(t.Get(r, std::string(p.base) + "Angle")));
        }
        const auto rowPlane = IntCell(t, r, "PlaneNo");
        // A group starts where the plane number changes: planes 1, 1, 2, 2 give the single start
        // 2. Row 0 is not listed.
        if (r > 0 && rowPlane != plane) out.groupStarts.push_back(r);
        plane = rowPlane;
        out.rows.push_back(std::move(row));
    }
    return out;
}

std::string Fmt(double v) { return base::ShownPicture("0.###", v); }

}  // namespace

// The order of the add calls is the order of the procedure. With two planes the numbers run 0
// initial run, 1 and 2 weight and run for plane 1, 3 and 4 the same for plane 2, 5 correction,
// then the residue without a number, and 6 final run.
std::vector<BalancingStep> BalancingSteps(const records::TNodeData& rec) {
    RecordTable t = records::MakeValueTable();
    records::FillValueTable(t, rec, false);
    const records::BalanceHeader h(rec.Header);
    const int Q = h.Planes();
    const double freq = h.RotationFrequency();

    std::vector<BalancingStep> steps;
    int stepNo = 0;
    // Appends one step with a diagram for each row that `take` accepts, reading the columns named
    // by `base`. The counter moves only for numbered steps. A step that matches no row is still
    // added, with no diagrams.
    auto add = [&](const char* stage, bool numbered, auto&& take, const char* label, const std::string& base,
                   bool withFreq) {
        BalancingStep s;
        s.name = numbered ? base::FormatText("%s %d. %s", {app::Tr("StrStep"), stepNo++, app::Tr(stage)}) : app::Tr(stage);
        for (std::size_t r = 0; r < t.RowCount(); ++r) {
            const auto plane = IntCell(t, r, "PlaneNo");
            const auto point = IntCell(t, r, "PointNo");
            // The numbers must be present before `take` runs, because it compares plain integers.
            if (!plane || !point || !take(*plane, *point)) continue;
            StepDiagram d;
            d.no = base::FormatText("%s %d", {app::Tr(label), *point});
            d.amplitude = NumCell(t, r, base + "Value");
            d.angle = NumCell(t, r, base + "Angle");
            if (withFreq) d.frequency = freq;
            s.diagrams.push_back(std::move(d));
        }
        steps.push_back(std::move(s));
    };
    auto planeOne = [](std::int64_t plane, std::int64_t) { return plane == 1; };
    add("StrStage1", true, planeOne, "StrPoint", "AP0", true);
    for (int i = 1; i <= Q; ++i) {
        // The point number serves as a plane number here and is printed after the plane label. For
        // i = 2 the rows (plane 2, point 1) and (plane 2, point 2) pass, giving the weights of
        // planes 1 and 2.
        add("StrStage2", true, [i](std::int64_t plane, std::int64_t point) { return plane >= point && plane == i; },
            "StrPlane", "TrWeight", false);
        add("StrStage3", true, [i](std::int64_t plane, std::int64_t) { return plane == i; }, "StrPoint", "AP1", true);
    }
    // Point numbers again stand for planes, so points above Q are left out: with Q = 2, the row
    // for plane 1 and point 3 gives no diagram.
    add("StrStage4", true, [Q](std::int64_t plane, std::int64_t point) { return plane == 1 && point <= Q; },
        "StrPlane", "QR", true);
    add("StrStage5", false, planeOne, "StrPoint", "AOC", true);
    add("StrStage6", true, planeOne, "StrPoint", "RestVib", true);
    return steps;
}

// Dimensions follow from `size`: 30 gives a margin of 4.8, a radius of 10.2 and a pen of 0.204.
// The margin leaves room for the angle marks outside the circle.
Drawing DirectionDiagram(double angle, double size) {
    Drawing d;
    d.width = d.height = size;
    d.raster = true;  // drawn large and reduced, so the thin arrow stays smooth at any zoom
    const double margin = size * 0.16;
    const double cx = size / 2, cy = size / 2, r = size / 2 - margin;
    const double pen = r * 2 / 100;
    d.shapes.push_back(CircleShape(cx, cy, r, std::nullopt, kBlack, pen));
    // Counter-clockwise on paper: y grows downward, so the angle turns the other way.
    const double a = angle * std::numbers::pi / 180;
    // Rotates an offset from the centre by -a, then moves it to the centre. At 90 degrees the
    // offset (r, 0) becomes (cx, cy - r), the top of the circle.
    auto turn = [&](double dx, double dy) {
        return std::pair{std::cos(-a) * dx - std::sin(-a) * dy + cx, std::sin(-a) * dx + std::cos(-a) * dy + cy};
    };
    const double head = 2 * r * 27 / 300, half = 2 * r * 12 / 300;
    // The shaft ends at the base of the arrowhead, and the filled triangle covers the rest up to
    // the circle.
    const auto base = turn(r - head, 0);
    d.shapes.push_back(LineShape(cx, cy, base.first, base.second, kBlack, pen));
    d.shapes.push_back(PolygonShape({turn(r, 0), turn(r - head, -half), turn(r - head, half)}, kBlack));
    auto mark = [&](const char* key, double x, double y) { d.shapes.push_back(TextShape(app::Tr(key), x, y, 6)); };
    mark("rptDeg0", size - margin / 2 - 0.5, cy);
    mark("rptDeg90", cx, margin / 2);
    mark("rptDeg180", margin / 2 + 0.5, cy);
    mark("rptDeg270", cx, size - margin / 2);
    return d;
}

// Rejected records are listed in `skipped` with the reason and do not count as printed.
Document BuildBalancingReport(const ReportInput& in) {
    Document doc = NewDocument(app::Tr("rptBalancing"), in.settings);
    for (const records::TNodeData* rec : in.records) {
        if (auto why = SkipReason(*rec, {records::DataKindBalance})) {
            doc.skipped.emplace_back(rec->Path, *why);
            continue;
        }
        ++doc.printed;
        Group head;
        head.record = rec->Path;
        head.blocks.push_back(Heading{rec->Path, 1});
        KeyValueList attrs = AttributesList(*rec);
        if (!attrs.rows.empty()) head.blocks.push_back(std::move(attrs));
        RecordTable t = records::MakeValueTable();
        records::FillValueTable(t, *rec, false);
        head.blocks.push_back(ValueTable(t));
        doc.groups.push_back(std::move(head));

        if (in.settings.printParameters) {
            Group params;
            params.record = rec->Path;
            // Parameters and steps get groups of their own, so each is kept together separately
            // and not the whole record as one.
            params.keepTogether = true;
            params.blocks.push_back(ParametersList(*rec, in.masks));
            doc.groups.push_back(std::move(params));
        }
        for (const BalancingStep& step : BalancingSteps(*rec)) {
            Group g;
            g.record = rec->Path;
            g.keepTogether = true;
            DrawingRow row;
            row.caption = step.name;
            for (const StepDiagram& s : step.diagrams) {
                Drawing cell = DirectionDiagram(s.angle, 30);
                cell.labels = {s.no, app::Tr("rptBalAmp") + " " + Fmt(s.amplitude), app::Tr("rptBalDeg") + " " + Fmt(s.angle)};
                // Trial weights carry no frequency, so their diagrams get three labels instead of
                // four.
                if (s.frequency) cell.labels.push_back(app::Tr("rptBalFreq") + " " + Fmt(*s.frequency));
                row.cells.push_back(std::move(cell));
            }
            g.blocks.push_back(std::move(row));
            doc.groups.push_back(std::move(g));
        }
    }
    return doc;
}

}  // namespace vmx::reports
