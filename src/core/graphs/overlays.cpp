/*
 * Turns linear masks, defect formulas and the middle line into plain lists of lines and points,
 * without drawing anything. DefectItemLines does the choosing: it loads the point's mask through
 * PointLinearMask and passes it to LinearMaskLines or DefectFormulaLines. Both divide rpm by 60 to
 * get the rotation frequency and cap each family at kMaxOverlayHarmonics. The middle line needs no
 * mask, only the record and its parameters.
 */
#include "graphs/overlays.h"

#include <cmath>

#include "diagnostics/formula.h"
#include "diagnostics/masks.h"
#include "diagnostics/spectrum_values.h"
#include "records/coefficients.h"
#include "records/kinds.h"

namespace vmx::graphs {

using diagnostics::LinearMask;

std::vector<OverlayLine> LinearMaskLines(const LinearMask& mask, double rpm, double minX, double maxX) {
    std::vector<OverlayLine> out;
    for (std::size_t i = 0; i < mask.lines.size(); ++i) {
        const auto& line = mask.lines[i];
        if (!line.active) continue;
        // Inactive lines are counted too, so switching one off does not recolour the rest.
        const int number = static_cast<int>(i) + 1;
        const diagnostics::LineColour colour = diagnostics::LinearLineColour(number);
        // An order of 3 at 1500 rpm gives 75 Hz.
        const double f = diagnostics::BaseOrder(line.coefficient) * rpm / 60.0;
        if (!diagnostics::IsHarmonicFamily(line.coefficient)) {
            if (f >= minX && f <= maxX) out.push_back({f, colour, number});
            continue;
        }
        // Also keeps the division below from dividing by zero.
        if (!(f > 0)) continue;
        // With f = 25 and maxX = 110 top is 4, which gives 50, 75 and 100. It stays a double
        // because a tiny f can push the quotient beyond int.
        const double top = std::floor(maxX / f);
        for (int k = 2; k <= top && k <= kMaxOverlayHarmonics; ++k) out.push_back({k * f, colour, number});
    }
    return out;
}

std::vector<OverlayLine> DefectFormulaLines(const LinearMask& mask, const diagnostics::TDefectRec& type, double rpm,
                                            double largestX) {
    const double rotation = rpm / 60.0;
    // Takes a 1-based line number and gives the raw coefficient, whether or not the line is
    // active; a line the mask lacks counts as 0.
    auto order = [&](std::size_t line) {
        return line <= mask.lines.size() ? double(mask.lines[line - 1].coefficient) : 0.0;
    };
    diagnostics::FormulaValues values;
    values.fout = rotation * order(1);
    values.fin = rotation * order(2);
    values.fball = rotation * order(3);
    values.fsep = rotation * order(4);
    values.fvr = rotation * order(5);
    values.z = mask.geometry.balls;

    std::vector<OverlayLine> out;
    diagnostics::FormulaEvaluator evaluator;
    for (const auto& line : type.lines) {
        const double f = evaluator.Evaluate(line.formula, values);
        if (!(f > 0)) continue;
        double n = std::floor(largestX / f);
        // With f = 40 and largestX = 170 n is 4; a harmonic count of 3 leaves 40, 80 and 120.
        if (line.harmonics != 0) n = std::min(n, double(line.harmonics));
        for (int k = 1; k <= n && k <= kMaxOverlayHarmonics; ++k) {
            // Rounding in the division can let the last multiple pass the limit.
            if (k * f > largestX) break;
            out.push_back({k * f, kDefectLineColour, 0});
        }
    }
    return out;
}

std::optional<LinearMask> PointLinearMask(storage::TdmData& data, std::int64_t pointId, const records::TNodeData& rec) {
    const std::int64_t id = diagnostics::FindMask(data, pointId, diagnostics::kLinearMask, rec, rec.Quantity);
    if (id == 0) return std::nullopt;
    return diagnostics::LoadLinearMask(data, id);
}

std::vector<OverlayLine> DefectItemLines(storage::TdmData& data, std::int64_t pointId, const records::TNodeData& rec,
                                         int item, double rpm, double minX, double maxX) {
    const auto mask = PointLinearMask(data, pointId, rec);
    if (!mask) return {};
    if (item <= 0 || mask->lines.size() <= 5) return LinearMaskLines(*mask, rpm, minX, maxX);
    for (const auto& type : diagnostics::LoadDefectTypes(data)) {
        // Item 3 takes the first type whose ltype is -3.
        if (type.ltype == -item) return DefectFormulaLines(*mask, type, rpm, maxX);
    }
    return {};
}

std::vector<records::ChartPoint> MiddleLinePoints(const records::TNodeData& rec, int mode, bool dB,
                                                  const diagnostics::MiddleLineParams& params) {
    std::vector<records::ChartPoint> out;
    if (!diagnostics::HasMiddleLine(rec)) return out;
    const auto values = diagnostics::MiddleLine(rec, mode, params);
    const auto x = diagnostics::Frequencies(rec, mode);
    const std::size_t n = std::min(values.size(), x.size());
    out.reserve(n);
    // The middle line is computed first and converted to dB only here, point by point.
    for (std::size_t i = 0; i < n; ++i) out.push_back({x[i], records::ToDb(mode, dB, values[i])});
    return out;
}

std::vector<records::ChartPoint> WindowMiddleLine(const records::TNodeData& rec, bool dB) {
    return MiddleLinePoints(rec, rec.Quantity, dB, diagnostics::kCalculatorMiddleLine);
}

}  // namespace vmx::graphs
