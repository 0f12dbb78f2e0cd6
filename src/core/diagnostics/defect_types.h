#pragma once
// Defect types: named sets of frequency formulas with three thresholds of the defect level (in
// percent) and four recommendation texts, kept as InfoLevelTypes rows with a negative LTYPE.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/dm_data.h"

namespace vmx::diagnostics {

inline constexpr std::size_t kDefectEntrySize = 514;
inline constexpr std::size_t kDefectTextMax = 255;

struct DefectLine {
    std::string name;
    std::string formula;
    std::uint16_t harmonics = 0;  // 0: every harmonic up to the spectrum's end
    bool operator==(const DefectLine&) const = default;
};

// The whole 514-byte entries of a DData blob (a trailing partial entry is ignored).
std::vector<DefectLine> DecodeDefectLines(std::span<const std::uint8_t> data);
// Name and formula cut to 255 characters.
std::vector<std::uint8_t> EncodeDefectLines(std::span<const DefectLine> lines);

struct TDefectRec {
    std::int64_t id = 0;
    int ltype = 0;
    std::string name;
    std::vector<DefectLine> lines;
    std::vector<double> frequencies;       // one per line, evaluated by the calculator
    std::array<int, 3> thresholds{};       // rounded to whole percent
    std::array<std::string, 4> recommendations;
};

// Every defect type of the database in the table's order.
std::vector<TDefectRec> LoadDefectTypes(storage::TdmData& data);

// The recommendation of the zone a level falls in.
const std::string& Recommendation(const TDefectRec& type, double level);

// LTYPE for a new defect type: one below the smallest negative LTYPE, -1 when there is none.
int NewDefectLtype(storage::TdmData& data);

}  // namespace vmx::diagnostics
