#pragma once
// Spectrum masks (a reference amplitude per spectral line) and linear masks of measuring points:
// their blobs, the lookup of the mask that fits a measurement, saving, linking, the mask check
// that sets a measurement's alarm state, and the rewriting of standard line names.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/linear_mask.h"
#include "records/node_data.h"
#include "records/parameter_list.h"
#include "storage/mask_rows.h"
#include "storage/dm_data.h"

namespace vmx::diagnostics {

inline constexpr int kSpectrumMask = 1;
inline constexpr int kLinearMask = 2;
inline constexpr std::size_t kSpectrumEntrySize = 8;
// FindMask mode that accepts a spectrum mask of any unit mode.
inline constexpr int kAnyMode = -1;

struct SpectrumMaskEntry {
    float frequency = 0;  // Hz
    float amplitude = 0;  // in the unit of the mask's mode, never dB
    bool operator==(const SpectrumMaskEntry&) const = default;
};

// The entries `lines` announces that the blob holds completely.
std::vector<SpectrumMaskEntry> DecodeSpectrumMask(std::span<const std::uint8_t> data, std::int64_t lines);
std::vector<std::uint8_t> EncodeSpectrumMask(std::span<const SpectrumMaskEntry> entries);

// The mask of the point that fits the record: 0 when none. Spectrum masks must match the
// record's kind, mode (unless kAnyMode) and frequency limits; both kinds must have a line count
// in 1..Lmax of the record (34 for 1/3-octave spectra, the next of 400..6400 for FFT spectra, no
// mask for other kinds). The first fitting link wins.
std::int64_t FindMask(storage::TdmData& data, std::int64_t pointId, int maskType, const records::TNodeData& rec,
                      int mode);

std::optional<std::vector<SpectrumMaskEntry>> LoadSpectrumMask(storage::TdmData& data, std::int64_t maskId);
std::optional<LinearMask> LoadLinearMask(storage::TdmData& data, std::int64_t maskId);

// Saves a spectrum mask made for a record under `name`: into `existingId` when not 0 (nothing
// happens when it does not exist; its date is kept), else as a new mask dated now and linked to
// the point. Returns the mask's ID, 0 when nothing was saved (no entries or no point).
std::int64_t SaveSpectrumMask(storage::TdmData& data, std::span<const SpectrumMaskEntry> entries,
                              const records::TNodeData& rec, std::int64_t pointId, int mode, std::int64_t existingId,
                              std::string_view name);
// A new linear mask row; returns its ID.
std::int64_t CreateLinearMask(storage::TdmData& data, std::string_view name, const LinearMask& mask);
// The name a copy takes: the name (without a trailing " (n)") followed by " (2)", or by the
// smallest number from 2 that makes a name not among `taken`.
std::string UniqueCopyName(std::string_view name, std::span<const std::string> taken);
// Duplicates a linear mask (header and lines, byte for byte) into a new catalogue entry, linked to
// no point, under a name no other linear mask has. Returns its ID, 0 when there is no such linear
// mask.
std::int64_t CopyLinearMask(storage::TdmData& data, std::int64_t maskId);
// Rewrites the lines of an existing linear mask; false when nothing was written (no such mask,
// no lines).
bool WriteLinearMask(storage::TdmData& data, std::int64_t maskId, const LinearMask& mask);
// Relinks the point from `oldId` (or `newId`) to `newId`; newId 0 unlinks. Never deletes a mask.
void SetLink(storage::TdmData& data, std::int64_t pointId, std::int64_t oldId, std::int64_t newId);

struct MaskCheckResult {
    double largestExcess = 0;  // percent above the mask, 0 when nothing exceeds it
    int alarm = 1;             // 1 normal, 2 warning (above 0 %), 3 alarm (above 10 %)
    int masksUsed = 0;
};
// The spectrum mask of one unit mode, as the check uses it.
struct ModeMask {
    int mode = 0;
    std::vector<SpectrumMaskEntry> entries;
};
// The masks a check compares a record with: for FFT spectra the point's masks of A, V and S,
// for 1/3-octave spectra the mask of their own quantity, none for other kinds.
std::vector<ModeMask> MasksToCheck(storage::TdmData& data, const records::TNodeData& rec, std::int64_t pointId);
// Line j of the record in each mask's mode against entry j of the mask (by index, not by
// frequency). An entry of amplitude 0 or less has no reference and is skipped.
MaskCheckResult CheckAgainst(const records::TNodeData& rec, std::span<const ModeMask> masks);
// MasksToCheck, then CheckAgainst.
MaskCheckResult CheckMasks(storage::TdmData& data, const records::TNodeData& rec, std::int64_t pointId);
// Writes a measurement's ALARM without touching its modification date (the state is derived).
void StoreAlarm(storage::TdmData& data, std::int64_t measurementId, int alarm);
// The state of a measurement shown to the user: a decoded, non-template 1/3-octave or FFT
// spectrum checked against its point's masks. nullopt for templates, other kinds and
// measurements without a point. Only reads.
std::optional<int> SpectrumAlarm(storage::TdmData& data, const records::TNodeData& rec);
// SpectrumAlarm, stored as the measurement's ALARM (nothing written when nullopt).
std::optional<int> EvaluateSpectrumAlarm(storage::TdmData& data, const records::TNodeData& rec);
// The status text while the check runs.
std::string MaskCheckCaption(const records::TNodeData& rec);

// Names of the masks that fit the record for each quantity A, V, S and of its linear mask.
records::PointMasks MaskNamesFor(storage::TdmData& data, const records::TNodeData& rec, std::int64_t pointId);

// The mask rows of the parameter list, from a database: the record's point is looked up by the
// record's ID.
class DatabaseMaskNames final : public records::MaskNames {
public:
    explicit DatabaseMaskNames(storage::TdmData& data) : data_(data) {}
    records::PointMasks MasksOf(const records::TNodeData& rec) override;

private:
    storage::TdmData& data_;
};

// The entry of a point's mask list: "Linear - name" or "FFT [A] - name".
std::string MaskListCaption(const storage::PointMaskRow& mask);

// Rewrites the line names of every linear mask of exactly ten lines in the active language
// (the standard bearing names, " (N)" for lines 6-10), keeping coefficients and flags, in one
// transaction. Returns the number of masks rewritten.
int ProcessLinearMaskReference(storage::TdmData& data);

}  // namespace vmx::diagnostics
