#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/reports/report_fixtures.h"
#include "device/instrument_files.h"
#include "records/alignment.h"
#include "records/blob_fields.h"
#include "records/flatness.h"
#include "app/texts.h"
#include "base/number_format.h"
#include "base/oem_text.h"
#include "reports/alignment_report.h"

namespace vmx::reports {
namespace {

namespace fx = vmx::fixtures;
using test::BlocksOf;
using test::SampleRecord;

std::unique_ptr<records::TNodeData> Alignment(std::uint8_t program, const std::string& path = "P/S/R/Pump (a)") {
    fx::AlignmentParams p;
    p.program = program;
    return SampleRecord(device::FileKindAlignment, fx::AlignmentFile(p), path);
}

void PutFloat(std::vector<std::uint8_t>& c, std::size_t off, float v) { std::memcpy(c.data() + off, &v, 4); }

Document Build(std::initializer_list<const records::TNodeData*> recs, int orientation = 0) {
    ReportInput in;
    in.records = recs;
    in.settings.paperOrientation = orientation;
    return BuildAlignmentReport(in);
}

const KeyValueList* ListWith(const Document& doc, const std::string& key) {
    for (const KeyValueList* l : BlocksOf<KeyValueList>(doc))
        for (const auto& [k, v] : l->rows)
            if (k == key) return l;
    return nullptr;
}

std::string ValueOf(const KeyValueList& l, const std::string& key) {
    for (const auto& [k, v] : l.rows)
        if (k == key) return v;
    return {};
}

TEST(AlignmentReport, HeaderShowsInstrumentUnitsAndProgram) {
    const auto rec = Alignment(0);
    ASSERT_EQ(rec->AlignProgram, records::AlignHorizontal);
    const Document doc = Build({rec.get()}, 1);
    EXPECT_EQ(doc.title, "Alignment report");
    EXPECT_TRUE(doc.landscape);
    const KeyValueList* head = ListWith(doc, "S Unit:");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(ValueOf(*head, "Kalvex Laser Alignment system"), "No. 0000000001");
    EXPECT_EQ(ValueOf(*head, "S Unit:"), "No. 0000000002");
    EXPECT_EQ(ValueOf(*head, "M Unit:"), "No. 0000000003");
    EXPECT_EQ(ValueOf(*head, "Program:"), records::AlignProgramName(records::AlignHorizontal));
    EXPECT_EQ(ValueOf(*head, "Date:").size(), 19u);
    EXPECT_EQ(SerialText(12345), "0000012345");
    EXPECT_EQ(SerialText(4294967295u), "4294967295");
    EXPECT_FALSE(Build({rec.get()}, 0).landscape);
}

TEST(AlignmentReport, SignClassesAndPositionAdjustment) {
    struct Case {
        double v;
        int cls;
    };
    for (const Case c : {Case{-0.005, 0}, Case{0.0099, 0}, Case{-0.02, 1}, Case{0.02, 2}, Case{0, 0}, Case{0.01, 2}})
        EXPECT_EQ(SignClass(c.v), c.cls) << c.v;

    const auto rec = Alignment(0);
    const Document doc = Build({rec.get()});
    const Table* feet = nullptr;
    for (const Table* t : BlocksOf<Table>(doc))
        if (t->caption == "Position adjustment") feet = t;
    ASSERT_NE(feet, nullptr);
    ASSERT_EQ(feet->rows.size(), 2u);
    // Feet 1 and 2 of the horizontal plane (-0.2, 0.3) and of the vertical plane (0.11, -0.07).
    EXPECT_EQ(feet->rows[0][1].substr(0, 6), "-0.200");
    EXPECT_EQ(feet->rows[0][2].substr(0, 5), "0.300");
    EXPECT_EQ(feet->rows[1][1].substr(0, 5), "0.110");
    EXPECT_EQ(feet->rows[1][2].substr(0, 6), "-0.070");
    // Each value carries the arrow of its sign class.
    EXPECT_NE(feet->rows[0][1].substr(7), feet->rows[0][2].substr(6));

    // Offsets and angles: a symbol by sign class and symbol set, never a number beside it; the
    // angular rows also get an angle mark of their sign class.
    const Table* values = nullptr;
    for (const Table* t : BlocksOf<Table>(doc))
        if (t->columns.size() == 4 && t->caption.empty()) values = t;
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->rows.size(), 4u);
    for (std::size_t r = 0; r < 4; ++r) {
        const auto& row = values->rows[r];
        const double v = std::stod(row[1]);
        EXPECT_FALSE(row[2].empty()) << r;
        EXPECT_EQ(row[2].find_first_of("0123456789"), std::string::npos) << row[2];
        const bool angular = r == 1 || r == 3;
        EXPECT_EQ(row[3].empty(), !angular || SignClass(v) == 0) << r;
        if (angular && SignClass(v) != 0) {
            EXPECT_EQ(row[3], SignClass(v) == 1 ? "\xE2\x86\xBA" : "\xE2\x86\xBB") << r;
        }
    }
}

// The offsets and angles of a horizontal alignment: three decimals with the unit, the symbol of
// the sign class in its symbol set (offsets use the second, outlined set), and the turn of the
// angular rows.
TEST(AlignmentReport, OffsetAndAngleRows) {
    const auto rec = Alignment(0);
    const Document doc = Build({rec.get()});
    const Table* values = nullptr;
    for (const Table* t : BlocksOf<Table>(doc))
        if (t->columns.size() >= 3 && t->columns[1].caption == "Value") values = t;
    ASSERT_NE(values, nullptr);
    const std::vector<std::vector<std::string>> expected{
        {"Horizontal offset:", "0.120 mm", "\xE2\x96\xB3", ""},
        {"Horizontal angular:", "0.034 1/100 mm", "\xE2\x96\xB2", "\xE2\x86\xBB"},
        {"Vertical offset:", "-0.050 mm", "\xE2\x96\xBD", ""},
        {"Vertical angular:", "0.021 1/100 mm", "\xE2\x96\xB2", "\xE2\x86\xBB"},
    };
    EXPECT_EQ(values->rows, expected);
}

TEST(AlignmentReport, VerticalShowsTheBoltSketchOfItsBoltCount) {
    for (const auto& [bolts, shown] : {std::pair{6.0f, 6}, std::pair{8.0f, 8}, std::pair{4.0f, 4}, std::pair{5.0f, 0}}) {
        auto rec = Alignment(5);
        ASSERT_EQ(rec->AlignProgram, records::AlignVertical);
        PutFloat(rec->AlignHeader, 71, bolts);
        int sketches = 0, boltCircles = 0;
        const Document doc = Build({rec.get()});
        for (const Drawing* d : BlocksOf<Drawing>(doc)) {
            if (d->labels.empty()) continue;
            ++sketches;
            boltCircles = static_cast<int>(std::count_if(d->shapes.begin(), d->shapes.end(),
                                                         [](const Shape& s) { return s.kind == Shape::Circle && s.fill; }));
        }
        EXPECT_EQ(sketches, shown ? 1 : 0) << bolts;
        EXPECT_EQ(boltCircles, shown) << bolts;
    }
}

// The machines of the sketch stand as the program mounts them: side by side for a horizontal
// pair, the machine to move on top of the stationary one for a vertical pair, whose heights are
// drawn upright and whose diameter spans the flange.
TEST(AlignmentReport, SketchStandsTheMachinesAsTheProgramMountsThem) {
    struct Box {
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    };
    auto boxOf = [](const Drawing& d, Rgb fill) {
        Box b;
        for (const Shape& s : d.shapes)
            if (s.kind == Shape::Polygon && s.fill == fill)
                for (const auto& [x, y] : s.points) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    };
    for (const auto& [program, stacked] : {std::pair{std::uint8_t{0}, false}, std::pair{std::uint8_t{5}, true}}) {
        SCOPED_TRACE(int(program));
        const auto rec = Alignment(program);
        const Document doc = Build({rec.get()});
        const Drawing* sketch = BlocksOf<Drawing>(doc).front();
        const Box stationary = boxOf(*sketch, 0xD8E4F0), moved = boxOf(*sketch, 0xF0E0C8);
        if (stacked) {
            EXPECT_LE(moved.bottom, stationary.top);
            EXPECT_LT(stationary.left, moved.right);
            EXPECT_LT(moved.left, stationary.right);
            int upright = 0;
            bool diameter = false;
            for (const Shape& s : sketch->shapes) {
                if (s.kind != Shape::Text) continue;
                if (s.rotation == 90) ++upright;
                diameter = diameter || s.text.rfind(app::Tr("rptAlSDiameter"), 0) == 0;
            }
            EXPECT_EQ(upright, 3);
            EXPECT_TRUE(diameter);
        } else {
            EXPECT_LE(stationary.right, moved.left);
        }
    }
}

TEST(AlignmentReport, FlatnessTableAndPictureSplits) {
    using B = FlatTableBlock;
    // 20 x 50 in portrait: 20 mod 9 = 2, so 8 columns per table; 36 rows per table.
    EXPECT_EQ(FlatnessTableBlocks(20, 50, false, 0, true),
              (std::vector<B>{{1, 8, 1, 36}, {1, 8, 37, 50}, {9, 16, 1, 36}, {9, 16, 37, 50}, {17, 20, 1, 36}, {17, 20, 37, 50}}));
    // Rows stored last first: the row blocks run backwards.
    EXPECT_EQ(FlatnessTableBlocks(20, 50, false, 0, false).front(), (B{1, 8, 37, 50}));
    // Nine columns fit one table, which then holds all rows.
    EXPECT_EQ(FlatnessTableBlocks(9, 50, false, 0, true), (std::vector<B>{{1, 9, 1, 50}}));
    // Landscape: 13 columns, 25 rows; circular planes 8 + 5 columns.
    EXPECT_EQ(FlatnessTableBlocks(26, 30, false, 1, true).size(), 4u);
    EXPECT_EQ(FlatnessTableBlocks(16, 4, true, 0, false), (std::vector<B>{{1, 8, 1, 4}, {9, 16, 1, 4}}));
    EXPECT_TRUE(FlatnessTableBlocks(0, 5, false, 0, true).empty());

    // Picture pieces share their boundary line.
    EXPECT_EQ(FlatnessPictureBlocks(50, 10, false, true), (std::vector<B>{{1, 40, 1, 10}, {40, 50, 1, 10}}));
    EXPECT_EQ(FlatnessPictureBlocks(40, 79, false, true), (std::vector<B>{{1, 40, 1, 40}, {1, 40, 40, 79}}));
    EXPECT_EQ(FlatnessPictureBlocks(60, 30, true, true), (std::vector<B>{{1, 60, 1, 30}}));
}

TEST(AlignmentReport, FlatnessSectionFromARecord) {
    auto rec = Alignment(35);
    ASSERT_EQ(rec->AlignProgram, records::AlignFlatness);
    const records::FlatnessPlane plane(rec->AlignHeader);
    const Document doc = Build({rec.get()});
    const auto tables = BlocksOf<Table>(doc);
    ASSERT_EQ(tables.size(), 1u);
    const Table& t = *tables[0];
    EXPECT_EQ(t.caption, "Position");
    EXPECT_EQ(t.columns[0].caption, "Y");
    EXPECT_EQ(t.columns[2].caption, "X|1");
    ASSERT_EQ(t.rows.size(), static_cast<std::size_t>(plane.Rows()) + 1);
    ASSERT_EQ(t.columns.size(), static_cast<std::size_t>(plane.Columns()) + 2);
    // Each cell shows the deviation ("0.000"), empty where none was measured; reference points in silver.
    int silver = 0, empty = 0;
    for (int r = 1; r <= plane.Rows(); ++r)
        for (int c = 1; c <= plane.Columns(); ++c) {
            const std::string& cell = t.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c) + 1];
            const auto v = plane.Deviation(c, r);
            if (!v) ++empty;
            else EXPECT_EQ(cell.find('.') + 4, cell.size()) << cell;
            EXPECT_EQ(cell.empty(), !v.has_value());
            if (t.shading[static_cast<std::size_t>(r)][static_cast<std::size_t>(c) + 1] == kSilver) {
                ++silver;
                EXPECT_TRUE(plane.IsReferencePoint(r, c));
            }
        }
    EXPECT_EQ(empty, 1);
    EXPECT_GE(silver, 1);
    // Two pictures (grid and classes), each in a group of its own; raster on screen, and in print
    // as lines and texts unless the settings ask for bitmaps.
    const auto pictures = BlocksOf<Drawing>(doc);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_TRUE(pictures[0]->raster);
    EXPECT_TRUE(pictures[0]->vectorInPrint);
    ReportInput bitmaps;
    bitmaps.records = {rec.get()};
    bitmaps.settings.printMethod = 1;
    const Document printed = BuildAlignmentReport(bitmaps);
    EXPECT_FALSE(BlocksOf<Drawing>(printed)[0]->vectorInPrint);
    // The settings choice of each stored value names what that value prints.
    EXPECT_EQ(app::Tr(kPrintMethodChoices[0]), "metafile");
    EXPECT_EQ(app::Tr(kPrintMethodChoices[1]), "bitmap");
}

TEST(AlignmentReport, FlatnessPointAtTheToleranceIsRedWithPlus) {
    auto rec = Alignment(35);
    const records::FlatnessPlane plane(rec->AlignHeader);
    // The largest positive deviation becomes the tolerance.
    double top = 0;
    for (int r = 1; r <= plane.Rows(); ++r)
        for (int c = 1; c <= plane.Columns(); ++c)
            if (auto v = plane.Deviation(c, r)) top = std::max(top, *v);
    ASSERT_GT(top, 0);
    PutFloat(rec->AlignHeader, records::kFlatnessToleranceOffset, static_cast<float>(top));
    const FlatTableBlock whole{1, plane.Columns(), 1, plane.Rows()};
    const Drawing d = FlatnessDrawing(*rec, whole, 2, false);
    const std::string text = base::Trim(base::FormatText("%10.3f", {static_cast<double>(static_cast<float>(top))}));
    const Shape* label = nullptr;
    for (const Shape& s : d.shapes)
        if (s.kind == Shape::Text && s.text == text) label = &s;
    ASSERT_NE(label, nullptr);
    const double x = label->points[0].first;
    bool red = false, vertical = false;
    for (const Shape& s : d.shapes) {
        if (s.kind == Shape::Circle && std::abs(s.points[0].first - x) < 1e-6 && s.fill == Rgb{0xE02020}) red = true;
        if (s.kind == Shape::Line && std::abs(s.points[0].first - x) < 1e-6 && std::abs(s.points[1].first - x) < 1e-6)
            vertical = true;
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(vertical);
    // The grid picture has no classes and no deviation texts.
    for (const Shape& s : FlatnessDrawing(*rec, whole, 1, false).shapes) EXPECT_NE(s.text, text);
}

// On a fine grid the class circles and deviation values shrink with the grid pitch: neighbours
// never overlap, and a value fits between its neighbours; a coarse grid keeps the natural sizes.
TEST(AlignmentReport, FlatnessPointsFollowTheGridPitch) {
    struct Case {
        std::uint8_t columns, rows;
        double radius;  // of a class circle
    };
    for (const Case& c : {Case{4, 3, 1.6}, Case{40, 40, 0}}) {
        fx::AlignmentParams p;
        p.program = 35;
        p.columns = c.columns;
        p.rows = c.rows;
        const auto rec = SampleRecord(device::FileKindAlignment, fx::AlignmentFile(p), "P/S/R/Plate (f)");
        const Drawing d = FlatnessDrawing(*rec, {1, c.columns, 1, c.rows}, 2, false);
        std::vector<const Shape*> circles, values;
        for (const Shape& s : d.shapes) {
            if (s.kind == Shape::Circle && s.fill) circles.push_back(&s);
            // Deviation values are written "0.000"; dimensions "0.0".
            if (s.kind == Shape::Text && s.text.find('.') + 4 == s.text.size()) values.push_back(&s);
        }
        ASSERT_GT(circles.size(), static_cast<std::size_t>(c.columns * c.rows) / 2) << int(c.columns);
        ASSERT_FALSE(values.empty());
        double pitch = 1e9, radius = 0;
        for (std::size_t i = 0; i < circles.size(); ++i) {
            radius = std::max(radius, circles[i]->radius);
            for (std::size_t j = i + 1; j < circles.size(); ++j)
                pitch = std::min(pitch, std::hypot(circles[i]->points[0].first - circles[j]->points[0].first,
                                                   circles[i]->points[0].second - circles[j]->points[0].second));
        }
        if (c.radius > 0) {
            EXPECT_DOUBLE_EQ(radius, c.radius);
        }
        EXPECT_LT(2 * radius, pitch) << int(c.columns);
        // A digit is about 0.6 of the font size wide (1 point = 0.3528 mm).
        for (const Shape* v : values)
            EXPECT_LT(static_cast<double>(v->text.size()) * 0.6 * v->textSize * 0.3528, pitch) << v->text;
    }
}

TEST(AlignmentReport, StraightnessChartsFollowTheTolerance) {
    auto rec = Alignment(34);
    ASSERT_EQ(rec->AlignProgram, records::AlignStraightness);
    rec->AlignData = 0;
    const Document bare = Build({rec.get()});
    auto charts = BlocksOf<Chart>(bare);
    ASSERT_EQ(charts.size(), 2u);
    ASSERT_EQ(charts[0]->series.size(), 1u);  // readings only
    EXPECT_EQ(charts[0]->series[0].points.size(), 5u);
    EXPECT_EQ(charts[0]->series[0].points[0].second, 0.01);  // X reading of point 1
    // Axes name their units, a legend names the series, the end points sit inside the frame.
    const std::string distance = records::AlignUnitName(rec->AlignUnits, records::AlignUnitDistance);
    EXPECT_NE(charts[0]->x.title.find(distance), std::string::npos) << charts[0]->x.title;
    EXPECT_EQ(charts[0]->y.title, records::AlignUnitName(rec->AlignUnits, records::AlignUnitOffset));
    EXPECT_TRUE(charts[0]->legend);
    ASSERT_TRUE(charts[0]->x.min && charts[0]->x.max);
    EXPECT_LT(*charts[0]->x.min, charts[0]->series[0].points.front().first);
    EXPECT_GT(*charts[0]->x.max, charts[0]->series[0].points.back().first);

    rec->AlignData = 0.056f;
    const Document doc = Build({rec.get()});
    charts = BlocksOf<Chart>(doc);
    ASSERT_EQ(charts[1]->series.size(), 4u);
    EXPECT_EQ(charts[1]->series[1].points[0].second, 0.06);
    EXPECT_EQ(charts[1]->series[2].points[0].second, -0.06);
    EXPECT_EQ(charts[1]->series[3].points[0].second, 0);
    EXPECT_EQ(charts[0]->y.min, charts[1]->y.min);
    // The summary table: one row per point and the statistics rows.
    const Table& t = *BlocksOf<Table>(doc)[0];
    EXPECT_EQ(t.columns[3].caption, "Y data");
    EXPECT_EQ(t.rows[0][3], "-0.020");

    struct Limits {
        double minX, minY, maxX, maxY, t, lo, hi;
    };
    for (const Limits l : {Limits{-1, -2, 3, 1, 0, -2.2, 3.3}, Limits{10000, 10000, -10000, -10000, 0.5, -0.55, 0.55},
                           Limits{0.1, 0.2, 0.3, 0.4, 0, 0, 0.44}}) {
        const AxisLimits a = LineChartLimits(l.minX, l.minY, l.maxX, l.maxY, l.t);
        EXPECT_DOUBLE_EQ(a.min, l.lo);
        EXPECT_DOUBLE_EQ(a.max, l.hi);
    }
}

}  // namespace
}  // namespace vmx::reports
