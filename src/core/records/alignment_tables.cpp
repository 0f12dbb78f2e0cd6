/*
 * Builds the value and summary tables of an alignment record and handles the tolerance fields that
 * can be edited in them. Columns are added first; the fill functions then branch on the record's
 * program, read floats at fixed byte offsets of its container, add rows and finally choose the
 * visible columns. Line programs go through ReadLinePoints and PointMissing, so both tables agree
 * on which points exist, while flatness goes through FlatnessPlane. A tolerance row carries a
 * field name, and SetAlignmentField and AlignmentFieldValue use that same name to find where the
 * number is stored.
 */
#include "records/alignment_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "app/texts.h"
#include "base/display_format.h"
#include "base/number_format.h"
#include "base/oem_text.h"
#include "records/alignment.h"
#include "records/flatness.h"
#include "records/kinds.h"

namespace vmx::records {
namespace {

// The point count is a byte and could reach 255, but the container has room for 150: interval 150
// ends at byte 656, directly before the readings of point 1 at 657.
constexpr int kMaxLinePoints = 150;

float Field(const TNodeData& rec, std::size_t off) { return F32At(rec.AlignHeader, off); }

// Reads a float at a byte offset of the container and rounds it for its unit kind. The image
// columns are written only on request and otherwise stay unset.
void ValueRow(RecordTable& t, const TNodeData& rec, const std::string& text, std::size_t off, int unitKind,
              bool image = false, int imageOffset = 0) {
    const std::size_t row = t.AddRow();
    t.Set(row, "AlText", text);
    t.Set(row, "AlValue", AlignDisplayValue(rec.AlignUnits, unitKind, Field(rec, off)));
    t.Set(row, "AlUnit", AlignUnitName(rec.AlignUnits, unitKind));
    if (image) {
        t.Set(row, "AlNeedImage", std::int64_t{1});
        t.Set(row, "AlImageOffset", static_cast<std::int64_t>(imageOffset));
    }
}

// Puts ready-made text into AlStrValue instead of AlValue, which is why FillAlignmentValueRows
// switches between these two columns.
void TextRow(RecordTable& t, const std::string& text, const std::string& value) {
    const std::size_t row = t.AddRow();
    t.Set(row, "AlText", text);
    t.Set(row, "AlStrValue", value);
}

// Prints three decimals even after a coarser rounding: an imperial total of 1.236 is first rounded
// to 1.24 and then printed as 1.240.
std::string Fixed3(double v) { return base::ShownText("%10.3f", {v}); }

// Counts from 1, so the first interval lies at byte 57.
double Interval(const TNodeData& rec, int n) { return Field(rec, 53 + 4 * static_cast<std::size_t>(n)); }

// Sum of the intervals 1..last that start at points still present.
double IntervalSum(const TNodeData& rec, const LinePoints& lp, int last, int* counted) {
    double sum = 0;
    int n = 0;
    for (int i = 1; i <= last; ++i) {
        // A missing point drops the interval that starts at it, from both the sum and the count. A
        // `last` of 0 or less gives 0.
        if (PointMissing(rec, lp, i)) continue;
        sum += Interval(rec, i);
        ++n;
    }
    if (counted) *counted = n;
    return sum;
}

void LineValueRows(RecordTable& t, const TNodeData& rec) {
    const LinePoints lp = ReadLinePoints(rec);
    int intervals = 0;
    // Five points have four intervals, hence count - 1. The total is rounded once, while
    // LineSummaryRows rounds each interval before adding: two metric intervals of 100.0004 give
    // 200.001 here and 200.000 there.
    const double total = IntervalSum(rec, lp, lp.count - 1, &intervals);
    TextRow(t, app::Tr("recAlTotalLength"), Fixed3(AlignDisplayValue(rec.AlignUnits, AlignUnitOffset, total)));
    TextRow(t, app::Tr("recAlIntervals"), base::FormatText("%10d", {static_cast<std::int64_t>(intervals)}));
    const char* fixedKeys[] = {"recAlFixedPosition1", "recAlFixedPosition2"};
    for (int i = 0; i < 2; ++i) {
        // The byte counts from 0. A stored 2 means point 3, whose position is the sum of intervals
        // 1 and 2; a fixed point beyond the last one gets no row.
        const int fixed = ByteAt(rec.AlignHeader, 1862 + static_cast<std::size_t>(i)) + 1;
        if (fixed > lp.count) continue;
        const double before = IntervalSum(rec, lp, fixed - 1, nullptr);
        TextRow(t, app::Tr(fixedKeys[i]), Fixed3(AlignDisplayValue(rec.AlignUnits, AlignUnitOffset, before)));
    }
    const std::size_t row = t.AddRow();
    t.Set(row, "AlText", app::Tr("strAlignmentParameterTolerance"));
    // The line tolerance comes from the record's AlignData, not from the container. FieldPointer
    // must hold the constant that SetAlignmentField compares with, or an edit finds no field.
    t.Set(row, "AlStrValue", Fixed3(rec.AlignData));
    t.Set(row, "format", std::string("%10.3f"));
    t.Set(row, "FieldType", kEditableFieldType);
    t.Set(row, "FieldPointer", std::string(kLineToleranceField));
    if (lp.spliceMode) TextRow(t, app::Tr("recAlSplices"), std::to_string(lp.highestSplice));
}

void LineSummaryRows(RecordTable& t, const TNodeData& rec) {
    const LinePoints lp = ReadLinePoints(rec);
    const std::string refCaption = app::Tr("sumAlRef");
    const int fixed1 = ByteAt(rec.AlignHeader, 1862) + 1;
    const int fixed2 = ByteAt(rec.AlignHeader, 1863) + 1;
    double distance = 0;
    // Starting values for the search. If no point is present, `any` stays false and they never
    // reach the table.
    double minY = 10000000, maxY = -10000000, minX = 10000000, maxX = -10000000, sumY = 0, sumX = 0;
    bool any = false;
    for (int n = 1; n <= lp.count; ++n) {
        const bool missing = PointMissing(rec, lp, n);
        const std::size_t row = t.AddRow();
        t.Set(row, "AlNum", std::to_string(n) + (missing ? "o" : ""));
        // When both fixed positions name the same point, the first wins and the row is marked 1.
        t.Set(row, "AlRef", n == fixed1 ? refCaption + " 1" : n == fixed2 ? refCaption + " 2" : std::string());
        // The distance is written before this point's own interval is added, so point 1 shows 0.
        // With intervals 100, 200 and 300 and point 2 missing, the rows show 0, 100, 100 and 400.
        t.Set(row, "AlDist", distance);
        if (!missing) {
            double interval = AlignDisplayValue(rec.AlignUnits, AlignUnitOffset, Interval(rec, n));
            // An interval outside 0.05 to 16000 after rounding counts as 0 and leaves the distance
            // unchanged.
            if (interval < 0.05 || interval > 16000) interval = 0;
            distance += interval;
            // A missing point takes no part: its reading columns stay empty.
            const double y = Field(rec, 653 + 8 * static_cast<std::size_t>(n));
            const double x = Field(rec, 649 + 8 * static_cast<std::size_t>(n));
            t.Set(row, "AlVer", AlignDisplayValue(rec.AlignUnits, AlignUnitReading, y));
            t.Set(row, "AlHor", AlignDisplayValue(rec.AlignUnits, AlignUnitReading, x));
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            sumY += y;
            sumX += x;
            any = true;
        }
    }
    // Takes unrounded figures and rounds them only for display, so the peak-to-peak value is the
    // rounded difference, not a difference of rounded values.
    auto stat = [&](const std::string& name, double y, double x, bool defined) {
        const std::size_t row = t.AddRow();
        t.Set(row, "AlNum", name);
        if (!defined) return;  // no points: nothing to show
        t.Set(row, "AlVer", AlignDisplayValue(rec.AlignUnits, AlignUnitReading, y));
        t.Set(row, "AlHor", AlignDisplayValue(rec.AlignUnits, AlignUnitReading, x));
    };
    stat(app::Tr("recAlMin"), minY, minX, any);
    stat(app::Tr("recAlMax"), maxY, maxX, any);
    stat(app::Tr("strAlignmentParameterAvg"), sumY / std::max(lp.count, 1), sumX / std::max(lp.count, 1), any);
    stat(app::Tr("strAlignmentParameterPeakPeak"), maxY - minY, maxX - minX, any);
}

void CardanSummaryRows(RecordTable& t, const TNodeData& rec) {
    // Each offset starts a group of three floats: the angular value, then two offsets 4 and 8
    // bytes further on. The first row therefore reads bytes 123, 127 and 131.
    const std::pair<const char*, std::size_t> rows[] = {{"strAlignmentParameterHiz", 123}, {"strAlignmentParameterViz", 139}};
    for (auto [key, off] : rows) {
        const std::size_t row = t.AddRow();
        t.Set(row, "AlText", app::Tr(key));
        t.Set(row, "AlValue", AlignDisplayValue(rec.AlignUnits, AlignUnitAngular, Field(rec, off)));
        t.Set(row, "AlUnit", AlignUnitName(rec.AlignUnits, AlignUnitAngular));
        t.Set(row, "AlCorF1", AlignDisplayValue(rec.AlignUnits, AlignUnitOffset, Field(rec, off + 4)));
        t.Set(row, "AlCorF2", AlignDisplayValue(rec.AlignUnits, AlignUnitOffset, Field(rec, off + 8)));
    }
}

void FlatnessValueRows(RecordTable& t, const TNodeData& rec) {
    const FlatnessPlane plane(rec.AlignHeader);
    TextRow(t, app::Tr("strAlignmentParameterPlaneShape"), FlatnessShapeName(rec.AlignHeader));
    // Size and grid rows are written for rectangular planes only.
    if (!plane.Circular()) {
        const std::string grid = app::Tr(plane.IrregularGrid() ? "strAlignmentGridIrRegular" : "strAlignmentGridRegular");
        TextRow(t, app::Tr("strAlignmentParameterAcrossX"),
                app::TrF("strAlignmentParameterAcrossFormatX", {plane.SizeX(), plane.Columns()}) + " " + grid);
        TextRow(t, app::Tr("strAlignmentParameterAcrossY"),
                app::TrF("strAlignmentParameterAcrossFormatY", {plane.SizeY(), plane.Rows()}) + " " + grid);
    }
    std::string readings = FlatnessReadingsName(plane.Readings());
    // Reference points are appended to the readings name as row and column pairs, for example
    // (1;2),(3;4).
    if (plane.Readings() == FlatnessRefPoints) {
        std::string points;
        for (const auto& [row, column] : plane.ReferencePoints())
            points += (points.empty() ? "" : ",") + base::FormatText("(%d;%d)", {row, column});
        readings += points;
    }
    TextRow(t, app::Tr("strAlignmentParameterReadings"), readings);
    TextRow(t, app::Tr("strAlignmentParameterOffset"), FlatnessOffsetName(plane.OffsetSign()));
    // A grid without a single measured value has no extremes: those rows stay empty rather
    // than showing the search's starting values.
    const FlatnessPlane::Extremes e = plane.FindExtremes();
    auto extreme = [&](const FlatnessPlane::Extreme& x) {
        return e.found ? base::ShownText("%10.3f(%d;%d)", {x.value, x.row, x.column}) : std::string();
    };
    TextRow(t, app::Tr("recAlMaxValue"), extreme(e.max));
    TextRow(t, app::Tr("recAlMinValue"), extreme(e.min));
    // Computed even when nothing was found, but shown only with e.found set; the sign is dropped.
    const double pkpk = e.max.value - e.min.value;
    TextRow(t, app::Tr("strAlignmentParameterPeakPeak"), e.found ? Fixed3(pkpk < 0 ? -pkpk : pkpk) : std::string());
    const std::size_t row = t.AddRow();
    t.Set(row, "AlText", app::Tr("strAlignmentParameterTolerance"));
    // This tolerance lives inside the container, unlike that of the line programs, so the row
    // carries a different field name.
    t.Set(row, "AlStrValue", Fixed3(plane.Tolerance()));
    t.Set(row, "format", std::string("%10.3f"));
    t.Set(row, "FieldType", kEditableFieldType);
    t.Set(row, "FieldPointer", std::string(kFlatnessToleranceField));
    TextRow(t, app::Tr("strAlignmentParameterAvg"), Fixed3(plane.Average()));
    TextRow(t, app::Tr("strAlignmentParameterStandartDeviation"), Fixed3(plane.StandardDeviation()));
}

void FlatnessSummaryRows(RecordTable& t, const TNodeData& rec) {
    const FlatnessPlane plane(rec.AlignHeader);
    const int columns = plane.Columns();
    const int rows = plane.Rows();
    // The number of columns depends on the grid, so they are created on demand; the check lets a
    // table be filled again without adding a column twice.
    for (int n = 1; n <= columns; ++n) {
        const std::string name = FlatnessColumnName(n);
        if (!t.HasColumn(name)) t.AddColumn(name, std::to_string(n));
    }
    // Hiding everything first also removes columns left visible by a wider grid filled earlier.
    t.HideAll();
    t.SetVisible("AlNum", true);
    t.SetVisible("AlYPos", true);
    for (int n = 1; n <= columns; ++n) t.SetVisible(FlatnessColumnName(n), true);

    const bool circular = plane.Circular();
    // The first row is a heading that holds the position of each grid column; the measured rows
    // follow it. The two escaped bytes are the degree sign in UTF-8.
    std::size_t row = t.AddRow();
    t.Set(row, "AlNum", std::string());
    t.Set(row, "AlYPos", app::Tr("recAlPosition"));
    for (int n = 1; n <= columns; ++n)
        t.Set(row, FlatnessColumnName(n), base::ShownText(circular ? "%10.1f\xC2\xB0" : "%10.1f", {plane.GridX(n)}));
    const bool storedOrder = circular || plane.RowsInStoredOrder();
    for (int j = 1; j <= rows; ++j) {
        // Otherwise the last row comes first: with 4 rows, j = 1 gives r = 4. Label, position and
        // deviations all use r, so they stay together.
        const int r = storedOrder ? j : rows - j + 1;
        row = t.AddRow();
        t.Set(row, "AlNum", circular ? "D" + std::to_string(r) : std::to_string(r));
        t.Set(row, "AlYPos", base::ShownText("%10.1f", {plane.GridY(r)}));
        for (int n = 1; n <= columns; ++n) {
            // Deviation takes the column before the row. A point without a value gives an empty
            // cell, not 0.
            const auto v = plane.Deviation(n, r);
            t.Set(row, FlatnessColumnName(n), v ? base::Trim(base::ShownText("%10.3f", {*v})) : std::string());
        }
    }
}

}  // namespace

// Adding, showing and filling a grid column all build its name here, so the three steps address
// the same column.
std::string FlatnessColumnName(int n) { return "AlX" + std::to_string(n); }

LinePoints ReadLinePoints(const TNodeData& rec) {
    LinePoints lp;
    lp.count = std::min<int>(ByteAt(rec.AlignHeader, 49), kMaxLinePoints);
    // Code 34 is the one DeriveAlignment maps to straightness, and word 0 is the section count.
    // Only a straightness container with seven sections has its splice bytes read.
    lp.spliceMode = ByteAt(rec.AlignHeader, 34) == 34 && U16At(rec.AlignHeader, 0) == 7;
    // Scans all 150 slots, not just the first lp.count, and keeps the largest number.
    if (lp.spliceMode)
        for (std::size_t k = 0; k < kMaxLinePoints; ++k)
            lp.highestSplice = std::max<int>(lp.highestSplice, ByteAt(rec.AlignHeader, 3690 + k));
    return lp;
}

bool PointMissing(const TNodeData& rec, const LinePoints& lp, int n) {
    // The marker counts only once a splice number above 0 was read; otherwise a point is present
    // whatever it stores. Only the float at 653 + 8n is tested. Exact comparison works because
    // 10000000 has an exact float form.
    return lp.highestSplice > 0 && Field(rec, 653 + 8 * static_cast<std::size_t>(n)) == kAlignMissing;
}

// Caption keys are built from the column name, such as colAlText, so renaming a column also
// changes the text key it needs.
void AddAlignmentValueColumns(RecordTable& t) {
    for (const char* name : {"AlText", "AlValue", "AlUnit", "AlNeedImage", "AlImageOffset", "AlStrValue", "format",
                             "FieldPointer", "FieldType"})
        t.AddColumn(name, app::Tr(std::string("col") + name));
}

void AddAlignmentSummaryColumns(RecordTable& t) {
    t.AddColumn("AlNum", app::Tr("sumAlNum"));
    t.AddColumn("AlYPos", app::Tr("sumAlYPos"));
    t.AddColumn("AlRef", app::Tr("sumAlRef"));
    t.AddColumn("AlDist", app::Tr("sumAlDist"));
    t.AddColumn("AlVer", app::Tr("sumAlVer"), "0.000");
    t.AddColumn("AlHor", app::Tr("sumAlHor"), "0.000");
    // Three columns are shared with the value table. If they exist already they keep their caption
    // and format; AddAlignmentValueColumns makes no such check, so in a shared table it comes
    // first.
    if (!t.HasColumn("AlText")) t.AddColumn("AlText", app::Tr("sumAlText"));
    if (!t.HasColumn("AlValue")) t.AddColumn("AlValue", app::Tr("sumAlValue"), "0.###");
    if (!t.HasColumn("AlUnit")) t.AddColumn("AlUnit", app::Tr("sumAlUnit"));
    t.AddColumn("AlCorF1", app::Tr("sumAlCorF1"), "0.###");
    t.AddColumn("AlCorF2", app::Tr("sumAlCorF2"), "0.###");
}

void FillAlignmentValueRows(RecordTable& t, const TNodeData& rec) {
    const int program = rec.AlignProgram;
    // Offsets have a meaning only together with the program: byte 47 starts a different distance
    // for the horizontal, vertical and cardan programs. Rows appear in the order of the calls, so
    // moving a call moves its row.
    switch (program) {
        case AlignHorizontal:
        case AlignSoftFoot:
        case AlignVertical:
            ValueRow(t, rec, app::Tr("strAlignmentSM"), 63, AlignUnitDistance);
            ValueRow(t, rec, app::Tr("strAlignmentSCenter"), 67, AlignUnitDistance);
            break;
        case AlignCardan:
            ValueRow(t, rec, app::Tr("strAlignmentSM"), 63, AlignUnitDistance);
            ValueRow(t, rec, app::Tr("strAlignmentF1F2"), 47, AlignUnitDistance);
            break;
        case AlignSpindle:
            ValueRow(t, rec, app::Tr("strAlignmentM1M2"), 49, AlignUnitDistance);
            ValueRow(t, rec, app::Tr("strAlignmentHor"), 53, AlignUnitAngle, true, 0);
            ValueRow(t, rec, app::Tr("strAlignmentVer"), 57, AlignUnitAngle, true, 3);
            break;
        default: break;
    }
    if (program == AlignHorizontal || program == AlignSoftFoot) {
        ValueRow(t, rec, app::Tr("strAlignmentSF1"), 47, AlignUnitDistance);
        ValueRow(t, rec, app::Tr("strAlignmentSF2"), 51, AlignUnitDistance);
    } else if (program == AlignVertical) {
        ValueRow(t, rec, app::Tr("strAlignmentSFlange"), 47, AlignUnitDistance);
        // Written by hand because ValueRow would round the number and attach a unit; this one goes
        // in as stored, with an empty unit.
        const std::size_t row = t.AddRow();
        t.Set(row, "AlText", app::Tr("strAlignmentSBolts"));
        t.Set(row, "AlValue", static_cast<double>(Field(rec, 71)));
        t.Set(row, "AlUnit", std::string());
        ValueRow(t, rec, app::Tr("strAlignmentSDiameter"), 51, AlignUnitDistance);
    }
    if (program == AlignHorizontal || program == AlignVertical) {
        // Both programs keep these four results at the same offsets and differ only in captions.
        // Cardan results at 123 and 139 are left to CardanSummaryRows.
        const bool vertical = program == AlignVertical;
        ValueRow(t, rec, app::Tr(vertical ? "strAlignmentParameterHsmVert" : "strAlignmentParameterHsm"), 119, AlignUnitOffset, true, 3);
        ValueRow(t, rec, app::Tr(vertical ? "strAlignmentParameterHizVert" : "strAlignmentParameterHiz"), 123, AlignUnitAngular, true, 0);
        ValueRow(t, rec, app::Tr(vertical ? "strAlignmentParameterVsmVert" : "strAlignmentParameterVsm"), 135, AlignUnitOffset, true, 3);
        ValueRow(t, rec, app::Tr(vertical ? "strAlignmentParameterVizVert" : "strAlignmentParameterViz"), 139, AlignUnitAngular, true, 0);
    } else if (program == AlignSoftFoot) {
        // A caption row without a value, followed by four floats at 183, 187, 191 and 195.
        const std::size_t row = t.AddRow();
        t.Set(row, "AlText", app::Tr("strAlignmentParameterSoftFoots"));
        const char* feet[] = {"strAlignmentFoot1", "strAlignmentFoot2", "strAlignmentFoot3", "strAlignmentFoot4"};
        for (std::size_t i = 0; i < 4; ++i) ValueRow(t, rec, app::Tr(feet[i]), 183 + 4 * i, AlignUnitOffset);
    } else if (program == AlignBoreCenterline || program == AlignStraightness) {
        LineValueRows(t, rec);
    } else if (program == AlignFlatness) {
        FlatnessValueRows(t, rec);
    }
    // Text-row programs show the text column, the others value and unit.
    t.HideAll();
    // Runs after the rows are filled. The image, format and field columns stay hidden but still
    // carry their data. An unknown program gets no rows, yet its text, value and unit columns are
    // shown.
    const bool textRows = program == AlignBoreCenterline || program == AlignStraightness || program == AlignFlatness;
    t.SetVisible("AlText", true);
    t.SetVisible("AlStrValue", textRows);
    t.SetVisible("AlValue", !textRows);
    t.SetVisible("AlUnit", !textRows);
}

void FillAlignmentSummaryRows(RecordTable& t, const TNodeData& rec) {
    // Programs not listed add no rows and leave the visibility as it was. Flatness sets its own
    // visible columns because their number depends on the grid.
    switch (rec.AlignProgram) {
        case AlignCardan:
            CardanSummaryRows(t, rec);
            t.HideAll();
            for (const char* c : {"AlText", "AlValue", "AlUnit", "AlCorF1", "AlCorF2"}) t.SetVisible(c, true);
            break;
        case AlignBoreCenterline:
        case AlignStraightness:
            LineSummaryRows(t, rec);
            t.HideAll();
            for (const char* c : {"AlNum", "AlRef", "AlDist", "AlVer", "AlHor"}) t.SetVisible(c, true);
            break;
        case AlignFlatness: FlatnessSummaryRows(t, rec); break;
        default: break;
    }
}

bool SetAlignmentField(TNodeData& rec, std::string_view fieldPointer, double value) {
    if (rec.DataKind != DataKindAlignment) return false;
    // Both tolerances are kept with float precision, so a line tolerance entered as 0.1 reads back
    // as about 0.1000000015.
    const auto stored = static_cast<float>(value);
    if (fieldPointer == kLineToleranceField) {
        rec.AlignData = stored;
        return true;
    }
    if (fieldPointer == kFlatnessToleranceField) {
        // The four bytes must lie inside the container; if it is too short, nothing is written and
        // the caller gets false.
        if (rec.AlignHeader.size() < kFlatnessToleranceOffset + 4) return false;
        PutF32At(rec.AlignHeader, kFlatnessToleranceOffset, stored);
        return true;
    }
    return false;
}

// A name other than the line tolerance reads the flatness tolerance, and the record kind is not
// checked, so callers must pass one of the two known names.
double AlignmentFieldValue(const TNodeData& rec, std::string_view fieldPointer) {
    return fieldPointer == kLineToleranceField ? rec.AlignData : FlatnessPlane(rec.AlignHeader).Tolerance();
}

std::optional<double> ParseAlignmentNumber(std::string_view text) {
    std::string s = base::Trim(text);
    // A decimal comma is accepted, so "1,5" gives 1.5. Thousands separators are not: "1,234.5"
    // turns into "1.234.5" and is refused because text is left over.
    std::replace(s.begin(), s.end(), ',', '.');
    // A leading plus sign is accepted as a typed number has it; from_chars would refuse it.
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // "+2" loses its sign and parses, while "+-2" and a lone "+" keep theirs and are refused by
    // from_chars.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used up, so "0.5mm" fails, as do empty text and numbers out of range.
    // from_chars accepts "inf" and "nan", which the last test turns away.
    if (ec != std::errc() || end != last || first == last || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace vmx::records
