// Any bytes as a defect formula, and as the stored blobs of defect types and masks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/error.h"
#include "diagnostics/defect_types.h"
#include "diagnostics/formula.h"
#include "diagnostics/linear_mask.h"
#include "diagnostics/masks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vmx::diagnostics;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FormulaValues values;
    values.fvr = 25;
    values.fout = 89.6;
    values.fin = 135.4;
    values.fball = 58.9;
    values.fsep = -9.95;  // a negative value must stay one operand
    values.z = 9;
    try {
        EvaluateFormula(text, values);
    } catch (const vmx::Error&) {
        // A bad formula is reported, never anything else.
    }
    const std::span<const std::uint8_t> bytes(data, size);
    for (const auto& line : DecodeDefectLines(bytes)) {
        try {
            EvaluateFormula(line.formula, values);
        } catch (const vmx::Error&) {
        }
    }
    const std::int64_t lines = size > 0 ? data[0] * 7 : 0;
    DecodeLinearMask(bytes, lines);
    DecodeSpectrumMask(bytes, lines);
    return 0;
}
