#pragma once
// What the summary report follows on each measuring point: tables of frequencies for the A, V, S
// and envelope spectra, the point's speed and bearing, and whether bearing measurements print.
// Kept per point in the report data rows under "rptfreq".
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "diagnostics/linear_mask.h"
#include "records/node_data.h"
#include "storage/dm_data.h"

namespace vmx::reports {

inline constexpr const char* kSummaryRepId = "rptfreq";
inline constexpr int kSummaryNodeType = 3;
inline constexpr std::size_t kSummaryHeadSize = 37;
inline constexpr std::size_t kSummaryRowSize = 88;
inline constexpr std::size_t kSummaryDescrMax = 50;

enum class RowOrigin { User = 0, Rotation = 1, Bearing = 2 };

struct FrequencyRow {
    std::string descr;
    double freq = 0;  // Hz
    bool active = false;
    int harmK = 0;     // highest harmonic taken into account; 0 or at least 2
    int subHarmK = 0;  // the same for subharmonics
    int modK = 0;      // sideband pairs
    double modFreq = 0;  // sideband spacing, Hz
    RowOrigin origin = RowOrigin::User;
    double koef = 0;  // bearing rows: the multiple of the rotation frequency
    bool operator==(const FrequencyRow&) const = default;
};

// Tables by spectrum: 0 A, 1 V, 2 S, 3 envelope.
inline constexpr int kSummaryTables = 4;

struct PointFrequencies {
    double rpm = 0;
    std::int32_t bearing = 0;  // linear mask ID, 0 none
    std::array<std::vector<FrequencyRow>, kSummaryTables> tables;
    bool printBearing = false;
    bool operator==(const PointFrequencies&) const = default;

    // The rotation frequency, Hz: rpm / 60 to three decimals.
    double Frequency() const;
};

// round(x * 1000) / 1000, halves to even.
double Round3(double x);

// 37 + 88 N bytes, N the rows of all four tables; frequencies to three decimals, descriptions cut.
std::vector<std::uint8_t> EncodePointFrequencies(const PointFrequencies& p);
// A short blob reads as far as it goes: the rows it holds completely.
PointFrequencies DecodePointFrequencies(std::span<const std::uint8_t> blob);

// A row's entry rules: harmonics and subharmonics below 2 become 0, modulations below 1 too.
void NormaliseRow(FrequencyRow& row);

// The rotation row of a table follows the point's frequency: removed at 0, else made or set to it.
void RefreshRotationRow(std::vector<FrequencyRow>& table, double frequency);
// Bearing rows at koef x the rotation frequency (to three decimals).
void RefreshBearingFrequencies(std::vector<FrequencyRow>& table, double frequency);
// The mask's active characteristic lines (not families, not the rotation line) as bearing rows.
void AddBearingRows(std::vector<FrequencyRow>& table, const diagnostics::LinearMask& mask, double frequency);
int RemoveBearingRows(std::vector<FrequencyRow>& table);
// A new bearing: the tables that had bearing rows get those of `mask` instead (none without it).
void ChangeBearing(PointFrequencies& p, const std::optional<diagnostics::LinearMask>& mask);
// The bearing rows of `mask` in the given tables, whether they had some or not.
void InsertBearingRows(PointFrequencies& p, const std::optional<diagnostics::LinearMask>& mask,
                       std::span<const int> tables);
// The rotation and bearing rows after a change of speed.
void RefreshAutomaticRows(PointFrequencies& p);

// The point's stored settings; a point without them starts with empty tables. Without a stored
// speed the point takes that of the last of `tachoRecords` (its tachometer measurements).
PointFrequencies LoadPointFrequencies(storage::TdmData& data, std::int64_t pointId,
                                      std::span<const records::TNodeData* const> tachoRecords = {});
void SavePointFrequencies(storage::TdmData& data, std::int64_t pointId, const PointFrequencies& p);

}  // namespace vmx::reports
