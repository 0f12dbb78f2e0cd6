/*
 * Converts rows of the defect type table into TDefectRec values and packs or unpacks their formula
 * lines, stored as one blob of fixed-size entries. LoadDefectTypes reads a row through the
 * tolerant helpers Text and Real and hands its blob to DecodeDefectLines, while EncodeDefectLines
 * writes the same layout back. The two codecs must agree on the offsets: name at 0, formula at
 * 256, harmonics at 512. Recommendation and NewDefectLtype serve the callers, one choosing a text
 * by level and the other a key for a new row.
 */
#include "diagnostics/defect_types.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"
#include "diagnostics/levels.h"
#include "base/short_string.h"
#include "records/blob_fields.h"
#include "storage/diagnostics_rows.h"

namespace vmx::diagnostics {
namespace {

// One length byte plus kDefectTextMax characters; two such fields and the 16-bit harmonic count
// make up the 514 bytes of an entry.
constexpr std::size_t kTextField = 256;

std::string Text(const storage::Row& row, std::string_view field) {
    const storage::Value* v = storage::FindValue(row, field);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
}

double Real(const storage::Row& row, std::string_view field) {
    const storage::Value* v = storage::FindValue(row, field);
    if (!v) return 0;
    if (const auto* d = std::get_if<double>(v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    return 0;  // an empty threshold reads as 0
}

// A non-finite value gives 0, and the clamp keeps the cast within the range of int. Halves go to
// the even neighbour: 12.5 becomes 12 and 13.5 becomes 14.
int WholePercent(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(base::RoundHalfEven(std::clamp(v, -1e9, 1e9)));
}

}  // namespace

std::vector<DefectLine> DecodeDefectLines(std::span<const std::uint8_t> data) {
    // The integer division drops a partial tail: 1030 bytes give 2 entries and the last 2 bytes
    // are not read.
    std::vector<DefectLine> lines(data.size() / kDefectEntrySize);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto entry = data.subspan(i * kDefectEntrySize, kDefectEntrySize);
        lines[i].name = base::ReadShortString(entry.first(kTextField));
        lines[i].formula = base::ReadShortString(entry.subspan(kTextField, kTextField));
        lines[i].harmonics = records::U16At(entry, 2 * kTextField);
    }
    return lines;
}

std::vector<std::uint8_t> EncodeDefectLines(std::span<const DefectLine> lines) {
    std::vector<std::uint8_t> out(lines.size() * kDefectEntrySize, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto entry = std::span(out).subspan(i * kDefectEntrySize, kDefectEntrySize);
        base::WriteShortString(entry.first(kTextField), lines[i].name);
        base::WriteShortString(entry.subspan(kTextField, kTextField), lines[i].formula);
        records::PutU16At(entry, 2 * kTextField, lines[i].harmonics);
    }
    return out;
}

std::vector<TDefectRec> LoadDefectTypes(storage::TdmData& data) {
    std::vector<TDefectRec> types;
    for (const auto& row : storage::DefectTypeRows(data)) {
        TDefectRec t;
        t.id = static_cast<std::int64_t>(Real(row, "ID"));
        t.ltype = static_cast<int>(Real(row, "LTYPE"));
        t.name = Text(row, "Name");
        if (const storage::Value* blob = storage::FindValue(row, "DData")) {
            if (const auto* bytes = std::get_if<storage::Blob>(blob)) t.lines = DecodeDefectLines(*bytes);
        }
        // Keeps the frequencies parallel to the lines, so an index valid for one is valid for the
        // other even before any formula is evaluated.
        t.frequencies.assign(t.lines.size(), 0.0);
        t.thresholds = {WholePercent(Real(row, "DBM1")), WholePercent(Real(row, "DBM2")), WholePercent(Real(row, "DBM3"))};
        for (std::size_t i = 0; i < 4; ++i) t.recommendations[i] = Text(row, "DBMRECOMMEND" + std::to_string(i + 1));
        types.push_back(std::move(t));
    }
    return types;
}

const std::string& Recommendation(const TDefectRec& type, double level) {
    // Zones run from 1 to 4, hence the index shift below. With thresholds 10, 20, 30 a level of 20
    // is in zone 2 and yields recommendations[1]. The returned reference points into `type` and
    // must not outlive it.
    const int zone = DefectZoneOf(level, type.thresholds[0], type.thresholds[1], type.thresholds[2]);
    return type.recommendations[static_cast<std::size_t>(zone - 1)];
}

int NewDefectLtype(storage::TdmData& data) {
    const auto smallest = storage::SmallestDefectLtype(data);
    return static_cast<int>((smallest ? *smallest : 0) - 1);
}

}  // namespace vmx::diagnostics
