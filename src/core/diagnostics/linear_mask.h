#pragma once
// Linear masks ("sets of lines"): the geometry of a rolling bearing and a list of named
// characteristic frequencies as orders of the rotation speed, each optionally a whole harmonic
// family, each active or not. Stored as a 24-byte header and 60-byte line entries.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vmx::diagnostics {

inline constexpr std::size_t kLinearHeaderSize = 24;
inline constexpr std::size_t kLinearLineSize = 60;
inline constexpr std::size_t kLinearNameMax = 50;
// A stored coefficient of this much or more marks a harmonic family of (coefficient - 1000).
inline constexpr float kHarmonicFamilyOffset = 1000.0f;

struct BearingGeometry {
    std::int32_t balls = 0;        // z
    float ballDiameter = 0;        // d
    float contactAngle = 0;        // alpha, taken as radians
    float pitchDiameter = 0;       // D, the "separator diameter"
    float innerDiameter = 0;
    float outerDiameter = 0;
    bool operator==(const BearingGeometry&) const = default;
};

struct LinearMaskLine {
    std::string name;      // at most 50 characters when stored
    float coefficient = 0; // as stored: the order, plus 1000 for a family
    bool active = false;
    bool operator==(const LinearMaskLine&) const = default;
};

struct LinearMask {
    BearingGeometry geometry;
    std::vector<LinearMaskLine> lines;
};

// Reads the header and the lines that `lines` announces and the blob holds completely; a short
// header reads as zeros.
LinearMask DecodeLinearMask(std::span<const std::uint8_t> data, std::int64_t lines);
// 24 + 60 * lines bytes; unused bytes are 0.
std::vector<std::uint8_t> EncodeLinearMask(const LinearMask& mask);

// Whether a stored coefficient marks a harmonic family, and its base order.
inline bool IsHarmonicFamily(float coefficient) { return coefficient >= kHarmonicFamilyOffset; }
inline double BaseOrder(float coefficient) {
    return IsHarmonicFamily(coefficient) ? double(coefficient) - kHarmonicFamilyOffset : double(coefficient);
}

}  // namespace vmx::diagnostics
