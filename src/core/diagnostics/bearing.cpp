/*
 * Turns a bearing's geometry into defect orders, and those into ten named mask lines with matching
 * colours. StandardBearingLines combines the coefficients with the names, so both must keep the
 * same line order, which repeats after five.
 */
#include "diagnostics/bearing.h"

#include <cmath>
#include <string>

#include "app/texts.h"

namespace vmx::diagnostics {

std::array<double, 5> BearingCoefficients(const BearingGeometry& g) {
    const double z = g.balls;
    const double d = g.ballDiameter;
    const double pitch = g.pitchDiameter;
    const double q = pitch != 0 ? d / pitch : 0;
    const double c = std::cos(double(g.contactAngle));
    // With 8 balls of diameter 10, pitch diameter 40 and angle 0, q is 0.25 and the orders are 3,
    // 5, 1.875, 0.375 and 1.
    std::array<double, 5> k = {(z / 2) * (1 - q * c), (z / 2) * (1 + q * c),
                               d != 0 ? (pitch / (2 * d)) * (1 - q * q * c * c) : 0, 0.5 * (1 - q * c), 1};
    for (double& v : k) {
        if (!std::isfinite(v)) v = 0;
    }
    return k;
}

std::string StandardLineName(int line) {
    static constexpr const char* kKeys[5] = {"StrMaskDefectName5", "StrMaskDefectName1", "StrMaskDefectName2",
                                             "StrMaskDefectName3", "StrMaskDefectName4"};
    std::string name = app::Tr(kKeys[((line % 5) + 5) % 5]);
    if (line >= 6 && line <= 10) name += " (N)";
    return name;
}

std::vector<LinearMaskLine> StandardBearingLines(const BearingGeometry& g) {
    const auto k = BearingCoefficients(g);
    std::vector<LinearMaskLine> lines;
    for (int family = 0; family < 2; ++family) {
        for (int i = 0; i < 5; ++i) {
            LinearMaskLine line;
            line.name = StandardLineName(family * 5 + i + 1);
            line.coefficient = static_cast<float>(k[static_cast<std::size_t>(i)] + (family ? kHarmonicFamilyOffset : 0));
            line.active = family == 0;
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

LineColour LinearLineColour(int line) {
    static constexpr LineColour kTable[6] = {
        {0, 0, 0}, {0, 128, 0}, {0, 0, 128}, {255, 0, 0}, {255, 255, 0}, {0, 255, 255}};
    if (line < 1) return kTable[0];
    int index = line / 6 + line % 6;
    // Past line 10 the index runs off the table; keep to the five line colours.
    if (index > 5) index = (index - 1) % 5 + 1;
    return kTable[index];
}

}  // namespace vmx::diagnostics
