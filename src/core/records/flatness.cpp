/*
 * Decodes deviations, grid positions and reference points straight from the byte container of a
 * flatness plane, and turns deviations and coded settings into classes and names. Nothing is
 * cached, so each call reads the bytes again. FindExtremes walks the grid through Deviation, whose
 * empty result stands for a point without a measurement, and IsReferencePoint compares against the
 * list that ReferencePoints decodes.
 */
#include "records/flatness.h"

#include "app/texts.h"
#include "records/alignment.h"

namespace vmx::records {

std::optional<double> FlatnessPlane::Deviation(int column, int row) const {
    if (column < 1 || row < 1) return std::nullopt;
    // Values lie column by column with room for 40 floats in each, whatever Rows() says: column 1
    // row 1 is at 87, row 2 at 91 and column 2 row 1 at 247.
    const float v = F32At(c_, 160 * static_cast<std::size_t>(column) + 4 * static_cast<std::size_t>(row) - 77);
    if (v == kAlignMissing) return std::nullopt;
    return v;
}

double FlatnessPlane::GridX(int n) const {
    const int count = Columns();
    if (Circular()) return count > 0 ? (360.0 * n - 360.0) / count : 0.0;
    if (IrregularGrid()) return n <= 1 ? 0.0 : F32At(c_, 19279 + 4 * static_cast<std::size_t>(n));
    // A single grid line has no spacing; it sits at the origin.
    return count > 1 ? (n - 1) * SizeX() / (count - 1) : 0.0;
}

double FlatnessPlane::GridY(int n) const {
    if (n < 1) return 0.0;
    // Circular rows store their first position too, hence n + 1: row 1 reads 19447, the slot an
    // irregular rectangular grid uses for row 2.
    if (Circular()) return F32At(c_, 19439 + 4 * static_cast<std::size_t>(n + 1));
    if (IrregularGrid()) return n == 1 ? 0.0 : F32At(c_, 19439 + 4 * static_cast<std::size_t>(n));
    const int count = Rows();
    return count > 1 ? (n - 1) * SizeY() / (count - 1) : 0.0;
}

FlatnessPlane::Extremes FlatnessPlane::FindExtremes() const {
    Extremes e;
    for (int column = 1; column <= Columns(); ++column) {
        for (int row = 1; row <= Rows(); ++row) {
            const auto v = Deviation(column, row);
            if (!v || *v != *v) continue;  // not measured, or not a number
            e.found = true;
            // Strict comparisons keep the first of equal values in column order.
            if (*v > e.max.value) e.max = {*v, column, row};
            if (*v < e.min.value) e.min = {*v, column, row};
        }
    }
    return e;
}

std::array<std::pair<int, int>, 3> FlatnessPlane::ReferencePoints() const {
    std::array<std::pair<int, int>, 3> points;
    // The row and column bytes count from 0 and lie in pairs at 57, 59 and 61.
    for (std::size_t i = 1; i <= 3; ++i)
        points[i - 1] = {ByteAt(c_, 55 + 2 * i) + 1, ByteAt(c_, 56 + 2 * i) + 1};
    return points;
}

bool FlatnessPlane::IsReferencePoint(int row, int column) const {
    if (Readings() != FlatnessRefPoints) return false;
    for (const auto& [r, c] : ReferencePoints())
        if (r == row && c == column) return true;
    return false;
}

int FlatnessPointClass(double value, double tolerance) {
    if (value == 0) return 0;
    if (tolerance == 0) return 1;
    const int sign = value < 0 ? -1 : 1;
    const double a = value < 0 ? -value : value;
    // With a tolerance of 1.0, 0.2 gives 1, 0.25 gives 2, -0.6 gives -3 and exactly 1.0 gives 4: a
    // value on a limit belongs to the class above.
    int cls = 4;
    if (a < tolerance / 4) cls = 1;
    else if (a < tolerance / 2) cls = 2;
    else if (a < tolerance) cls = 3;
    return cls * sign;
}

std::string FlatnessReadingsName(int readings) {
    if (readings == FlatnessRefPoints) return app::Tr("strAlignmentReadingsRefPoints");
    if (readings == FlatnessBestFit) return app::Tr("strAlignmentReadingsBestFit");
    return app::Tr("strAlignmentReadingsAbsolute");
}

std::string FlatnessOffsetName(int offsetSign) {
    if (offsetSign == FlatnessOffsetAllPlus) return app::Tr("strAlignmentOffsetAllP");
    if (offsetSign == FlatnessOffsetAllMinus) return app::Tr("strAlignmentOffsetAllM");
    return app::Tr("strAlignmentOffsetPM");
}

}  // namespace vmx::records
