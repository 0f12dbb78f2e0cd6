#pragma once
// The flatness plane of an alignment container: its grid, deviations and results, as the value
// and summary tables and the alignment report show them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "records/blob_fields.h"

namespace vmx::records {

// Readings modes and offset signs of a flatness plane.
inline constexpr int FlatnessAbsolute = 0;
inline constexpr int FlatnessRefPoints = 1;
inline constexpr int FlatnessBestFit = 2;
inline constexpr int FlatnessOffsetPlusMinus = 0;
inline constexpr int FlatnessOffsetAllPlus = 1;
inline constexpr int FlatnessOffsetAllMinus = 2;

// The instrument's mark for rows stored first to last; without it the last row comes first.
inline constexpr std::uint32_t kFlatnessRowOrderMarker = 0x7E000001;

// Container offsets of the editable tolerance and the instrument's statistics.
inline constexpr std::size_t kFlatnessToleranceOffset = 19607;
inline constexpr std::size_t kFlatnessAverageOffset = 19611;
inline constexpr std::size_t kFlatnessDeviationOffset = 19615;

// A read-only view over the container (which must outlive it). Columns and rows count from 1.
class FlatnessPlane {
public:
    explicit FlatnessPlane(Bytes container) : c_(container) {}

    int Columns() const { return ByteAt(c_, 53); }
    int Rows() const { return ByteAt(c_, 54); }
    bool Circular() const { return (ByteAt(c_, 48) & 0x20) != 0; }
    bool IrregularGrid() const { return (ByteAt(c_, 48) & 0x10) != 0; }
    // 1 three reference points, 2 best fit, anything else absolute data.
    int Readings() const { return ByteAt(c_, 48) & 3; }
    // 1 all+, 2 all-, anything else +-.
    int OffsetSign() const { return (ByteAt(c_, 48) >> 2) & 3; }
    bool RowsInStoredOrder() const { return U32At(c_, 49) == kFlatnessRowOrderMarker; }
    // Size of a rectangular plane in each direction.
    double SizeX() const { return F32At(c_, 63); }
    double SizeY() const { return F32At(c_, 67); }
    double Tolerance() const { return F32At(c_, kFlatnessToleranceOffset); }
    double Average() const { return F32At(c_, kFlatnessAverageOffset); }
    double StandardDeviation() const { return F32At(c_, kFlatnessDeviationOffset); }

    // The deviation at a grid point; nothing when it was not measured.
    std::optional<double> Deviation(int column, int row) const;

    // Position of grid column n (degrees around a circular plane) and of grid row n.
    double GridX(int n) const;
    double GridY(int n) const;

    struct Extreme {
        double value = 0;
        int column = 0;
        int row = 0;
    };
    struct Extremes {
        Extreme max{-1000000, 0, 0};
        Extreme min{1000000, 0, 0};
        bool found = false;  // false: no measured value in the grid
    };
    Extremes FindExtremes() const;

    // The three reference points as (row, column).
    std::array<std::pair<int, int>, 3> ReferencePoints() const;
    // Whether a grid point is one of the reference points (only in that readings mode).
    bool IsReferencePoint(int row, int column) const;

private:
    Bytes c_;
};

// Class of a deviation against the tolerance: 0 for no deviation; 1..4 by quarter, half, whole
// tolerance and beyond, negative for deviations below the plane; 1 when there is no tolerance.
int FlatnessPointClass(double value, double tolerance);

// Names of the coded settings, in the active language.
std::string FlatnessReadingsName(int readings);
std::string FlatnessOffsetName(int offsetSign);

}  // namespace vmx::records
