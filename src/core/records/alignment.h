#pragma once
// The alignment record: the instrument's variable-size container kept as the record's header,
// the program, units and readings mode derived from it, its names and display rounding. The
// flatness plane inside a container is read through flatness.h.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vmx::records {

inline constexpr std::size_t kAlignMaxSize = 26061;
inline constexpr float kAlignMissing = 10000000.0f;  // a reading or deviation that was not taken

// Alignment programs as the program knows them (0: unknown instrument code).
inline constexpr int AlignHorizontal = 1;
inline constexpr int AlignSoftFoot = 2;
inline constexpr int AlignVertical = 3;
inline constexpr int AlignBoreCenterline = 4;
inline constexpr int AlignCardan = 5;
inline constexpr int AlignSpindle = 6;
inline constexpr int AlignStraightness = 7;
inline constexpr int AlignFlatness = 8;

// Unit kinds of displayed values.
inline constexpr int AlignUnitDistance = 1;
inline constexpr int AlignUnitOffset = 2;
inline constexpr int AlignUnitAngular = 3;
inline constexpr int AlignUnitAngle = 4;
inline constexpr int AlignUnitReading = 5;  // readings of bore and straightness points: always 3 decimals

// The container as kept in memory: older layouts moved into the current one, cut to at most
// kAlignMaxSize bytes; bytes the program does not interpret are kept as they were.
std::vector<std::uint8_t> NormaliseAlignContainer(std::span<const std::uint8_t> blob);
// The length the container declares: 36 + the section lengths (26061 when the section count is 0),
// capped at kAlignMaxSize.
std::size_t AlignContainerLength(std::span<const std::uint8_t> container);

struct AlignDerived {
    int program = 0;   // 1..8, 0 when the instrument's code is unknown
    int units = 0;     // 0 metric, 2 imperial
    int readings = 0;  // 1 for the soft-foot check
};
AlignDerived DeriveAlignment(std::span<const std::uint8_t> container);

std::string AlignProgramName(int program, int readings = 0);
std::string AlignUnitName(int units, int unitKind);
// The value as shown: rounded to 3 decimals (metric) or 2 (imperial) through "%10.3f"/"%10.2f".
double AlignDisplayValue(int units, int unitKind, double value);

// Flatness plane shape of a container: false rectangular, true circular.
bool FlatnessCircular(std::span<const std::uint8_t> container);
std::string FlatnessShapeName(std::span<const std::uint8_t> container);

}  // namespace vmx::records
