/*
 * Keeps a point's frequency tables as a fixed-layout blob and holds the automatic rows in step
 * with its speed. The blob is a head with the speed, the bearing and four row counts, followed by
 * the rows of all tables in one run, so the counts alone tell where a table begins. A row's origin
 * decides who maintains it: refreshing touches rotation and bearing rows and leaves the user's
 * rows alone. Bearing rows are added with a placeholder frequency, so a refresh has to follow.
 */
#include "reports/summary_settings.h"

#include <algorithm>

#include "app/texts.h"
#include "base/rounding.h"
#include "base/short_string.h"
#include "records/blob_fields.h"
#include "records/headers.h"
#include "records/kinds.h"
#include "storage/measurement_store.h"

namespace vmx::reports {
namespace {

using records::Bytes;

// Writes the low byte first on any host: 258 becomes 2, 1, 0, 0. The unsigned copy keeps the
// shifts well defined for negative values.
void PutI32(std::span<std::uint8_t> b, std::size_t off, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Limits instead of wrapping: 300 is kept as 255, where a plain cast would give 44.
std::uint8_t Small(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// 24.66667 becomes 24.667, and 0.0625 becomes 0.062 because 62.5 goes to the even 62.
double Round3(double x) { return static_cast<double>(base::RoundHalfEven(x * 1000)) / 1000; }

// Zero means that no speed is known: the rotation row is then removed and bearing rows are neither
// added nor moved.
double PointFrequencies::Frequency() const { return rpm == 0 ? 0 : Round3(rpm / 60); }

std::vector<std::uint8_t> EncodePointFrequencies(const PointFrequencies& p) {
    std::size_t rows = 0;
    for (const auto& t : p.tables) rows += t.size();
    // Three rows take 37 + 264 = 301 bytes. The zero fill gives a fixed value to bytes no field
    // covers, from 17 on in the head and from 68 on in a row.
    std::vector<std::uint8_t> b(kSummaryHeadSize + kSummaryRowSize * rows, 0);
    records::PutF32At(b, 0, static_cast<float>(p.rpm));
    PutI32(b, 4, p.bearing);
    for (std::size_t t = 0; t < p.tables.size(); ++t)
        records::PutU16At(b, 8 + 2 * t, static_cast<std::uint16_t>(std::min<std::size_t>(p.tables[t].size(), 65535)));
    b[16] = p.printBearing ? 1 : 0;
    std::size_t off = kSummaryHeadSize;
    for (const auto& table : p.tables) {
        for (const FrequencyRow& r : table) {
            const std::span<std::uint8_t> row(b.data() + off, kSummaryRowSize);
            records::PutF32At(row, 0, static_cast<float>(Round3(r.freq)));
            // The field is one length byte and up to 50 bytes of text, ending right before the
            // flag at 55.
            base::WriteShortString(row.subspan(4, kSummaryDescrMax + 1), r.descr);
            row[55] = r.active ? 1 : 0;
            row[56] = Small(r.harmK);
            row[57] = Small(r.subHarmK);
            row[58] = Small(r.modK);
            records::PutF32At(row, 59, static_cast<float>(Round3(r.modFreq)));
            row[63] = static_cast<std::uint8_t>(r.origin);
            records::PutF32At(row, 64, static_cast<float>(r.koef));
            off += kSummaryRowSize;
        }
    }
    return b;
}

PointFrequencies DecodePointFrequencies(std::span<const std::uint8_t> blob) {
    PointFrequencies p;
    // Without a whole head nothing is read, and the caller gets the default settings.
    if (blob.size() < kSummaryHeadSize) return p;
    p.rpm = records::F32At(blob, 0);
    p.bearing = static_cast<std::int32_t>(records::U32At(blob, 4));
    p.printBearing = records::ByteAt(blob, 16) == 1;
    // One offset runs on through all the tables and is not reset between them, since their rows
    // lie end to end.
    std::size_t off = kSummaryHeadSize;
    for (std::size_t t = 0; t < p.tables.size(); ++t) {
        const std::size_t count = records::U16At(blob, 8 + 2 * t);
        for (std::size_t i = 0; i < count && off + kSummaryRowSize <= blob.size(); ++i, off += kSummaryRowSize) {
            const Bytes row = blob.subspan(off, kSummaryRowSize);
            FrequencyRow r;
            // A 32-bit float returns 24.667 slightly off. Rounding again restores the value Round3
            // gives, so the exact comparisons in the refresh functions still match.
            r.freq = Round3(records::F32At(row, 0));
            r.descr = base::ReadShortString(row.subspan(4, kSummaryDescrMax + 1));
            r.active = row[55] == 1;
            r.harmK = row[56];
            r.subHarmK = row[57];
            r.modK = row[58];
            r.modFreq = Round3(records::F32At(row, 59));
            // Keeps the cast inside the enum: a stored 7 becomes 2, a bearing row.
            r.origin = static_cast<RowOrigin>(std::min<int>(row[63], 2));
            r.koef = Round3(records::F32At(row, 64));
            p.tables[t].push_back(std::move(r));
        }
    }
    return p;
}

void NormaliseRow(FrequencyRow& row) {
    // The first harmonic or subharmonic is the row's own frequency, so a limit of 1 would add
    // nothing.
    if (row.harmK < 2) row.harmK = 0;
    if (row.subHarmK < 2) row.subHarmK = 0;
    if (row.modK < 1) row.modK = 0;
}

void RefreshRotationRow(std::vector<FrequencyRow>& table, double frequency) {
    auto it = std::find_if(table.begin(), table.end(), [](const FrequencyRow& r) { return r.origin == RowOrigin::Rotation; });
    if (frequency == 0) {
        if (it != table.end()) table.erase(it);
        return;
    }
    if (it == table.end()) {
        table.push_back({});
        // The push may move the rows in memory, so the iterator is taken afresh.
        it = std::prev(table.end());
        it->origin = RowOrigin::Rotation;
        it->active = true;
    }
    // The description is set only along with a new frequency, so text changed by hand survives a
    // refresh at the same speed. A new row starts at 0 and so always gets both.
    if (it->freq != frequency) {
        it->freq = frequency;
        it->descr = app::Tr("rptSumRotating");
    }
}

void RefreshBearingFrequencies(std::vector<FrequencyRow>& table, double frequency) {
    // Without a speed the rows keep their last frequencies. Otherwise koef 3.572 at 24.667 Hz
    // gives 88.111.
    if (frequency == 0) return;
    for (FrequencyRow& r : table)
        if (r.origin == RowOrigin::Bearing && r.freq != Round3(r.koef * frequency)) r.freq = Round3(r.koef * frequency);
}

void AddBearingRows(std::vector<FrequencyRow>& table, const diagnostics::LinearMask& mask, double frequency) {
    if (frequency == 0) return;
    for (const diagnostics::LinearMaskLine& line : mask.lines) {
        // A coefficient of 1 is the rotation frequency itself, which has its own row.
        if (!line.active || line.coefficient >= diagnostics::kHarmonicFamilyOffset || line.coefficient == 1) continue;
        FrequencyRow r;
        r.descr = line.name.substr(0, kSummaryDescrMax);
        r.koef = line.coefficient;
        // A placeholder until RefreshBearingFrequencies sets the real value. The row also starts
        // inactive, so it does not print until switched on.
        r.freq = -0.001;
        r.origin = RowOrigin::Bearing;
        table.push_back(std::move(r));
    }
}

int RemoveBearingRows(std::vector<FrequencyRow>& table) {
    return static_cast<int>(std::erase_if(table, [](const FrequencyRow& r) { return r.origin == RowOrigin::Bearing; }));
}

void ChangeBearing(PointFrequencies& p, const std::optional<diagnostics::LinearMask>& mask) {
    // The removal runs first and for every table, with or without a mask; its count tells whether
    // the table had bearing rows to replace.
    for (auto& table : p.tables)
        if (RemoveBearingRows(table) > 0 && mask) AddBearingRows(table, *mask, p.Frequency());
    RefreshAutomaticRows(p);
}

void InsertBearingRows(PointFrequencies& p, const std::optional<diagnostics::LinearMask>& mask,
                       std::span<const int> tables) {
    for (int t : tables) {
        if (t < 0 || t >= kSummaryTables) continue;
        auto& table = p.tables[static_cast<std::size_t>(t)];
        // Removing first keeps a repeated insert from doubling the rows.
        RemoveBearingRows(table);
        if (mask) AddBearingRows(table, *mask, p.Frequency());
    }
    RefreshAutomaticRows(p);
}

// Needed after a change of rpm or of bearing rows; a second call without a change alters nothing.
void RefreshAutomaticRows(PointFrequencies& p) {
    const double f = p.Frequency();
    for (auto& table : p.tables) {
        RefreshRotationRow(table, f);
        RefreshBearingFrequencies(table, f);
    }
}

PointFrequencies LoadPointFrequencies(storage::TdmData& data, std::int64_t pointId,
                                      std::span<const records::TNodeData* const> tachoRecords) {
    // The first read only serves to learn the row counts, which size the second: five rows ask for
    // 37 + 440 = 477 bytes.
    std::vector<std::uint8_t> head(125, 0);
    PointFrequencies p;
    if (storage::ReadReportData(data, kSummaryRepId, kSummaryNodeType, pointId, head)) {
        std::size_t rows = 0;
        for (std::size_t t = 0; t < 4; ++t) rows += records::U16At(head, 8 + 2 * t);
        std::vector<std::uint8_t> blob(kSummaryHeadSize + kSummaryRowSize * rows, 0);
        storage::ReadReportData(data, kSummaryRepId, kSummaryNodeType, pointId, blob);
        p = DecodePointFrequencies(blob);
    }
    if (p.rpm == 0)
        for (const records::TNodeData* rec : tachoRecords)
            if (rec->DataKind == records::DataKindTacho) p.rpm = records::TachoHeader(rec->HeaderBytes()).Rpm();
    // Runs for points without stored settings too: once a speed is known, each of their tables
    // gets an active rotation row.
    RefreshAutomaticRows(p);
    return p;
}

void SavePointFrequencies(storage::TdmData& data, std::int64_t pointId, const PointFrequencies& p) {
    storage::ReportDataRow row;
    // The same three keys as in LoadPointFrequencies, or the row would not be found again.
    row.repId = kSummaryRepId;
    row.nodeType = kSummaryNodeType;
    row.nodeId = pointId;
    const std::vector<std::uint8_t> blob = EncodePointFrequencies(p);
    row.nodeData.assign(blob.begin(), blob.end());
    storage::CopyReportData(data, row);
}

}  // namespace vmx::reports
