#pragma once
// The five levels of the plant tree, from the plant down to the measurement. Levels are plain ints
// because they index tables, icon sets and per-level arrays; these names say which level is meant.

namespace vmx {

inline constexpr int kLevelPlant = 0;
inline constexpr int kLevelWorkshop = 1;
inline constexpr int kLevelRoute = 2;
inline constexpr int kLevelPoint = 3;
inline constexpr int kLevelMeasurement = 4;
inline constexpr int kLevelCount = 5;

}  // namespace vmx
