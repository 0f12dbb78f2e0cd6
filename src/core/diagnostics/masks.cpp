/*
 * Encodes and decodes mask blobs, finds the mask that fits a measurement, and rates the
 * measurement by how far its lines rise above the spectrum masks of its point. For a rating,
 * SpectrumAlarm resolves the point, MasksToCheck finds and decodes one mask per unit mode, and
 * CheckAgainst reduces them to one worst percentage and a state. Only EvaluateSpectrumAlarm goes
 * on to store that state. Mask rows are reached through the storage functions, and an ID of 0
 * stands for "no mask" between the functions here. Linear masks take no part in the rating; they
 * are created, copied, rewritten and given standard line names.
 */
#include "diagnostics/masks.h"

#include <algorithm>

#include "app/texts.h"
#include "diagnostics/bearing.h"
#include "storage/diagnostics_rows.h"
#include "storage/mask_rows.h"
#include "storage/plant_rows.h"
#include "storage/write_transaction.h"
#include "diagnostics/spectrum_values.h"
#include "records/blob_fields.h"
#include "records/kinds.h"
#include "base/plant_levels.h"

namespace vmx::diagnostics {

using storage::TdmData;

// Takes the smaller of the announced and the held count: a blob of 20 bytes with lines = 5 holds
// 20 / 8 = 2 whole entries, so two come back and the last 4 bytes are ignored. A negative line
// count gives an empty result.
std::vector<SpectrumMaskEntry> DecodeSpectrumMask(std::span<const std::uint8_t> data, std::int64_t lines) {
    const auto held = static_cast<std::int64_t>(data.size() / kSpectrumEntrySize);
    const std::int64_t count = std::clamp<std::int64_t>(lines, 0, held);
    std::vector<SpectrumMaskEntry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].frequency = records::F32At(data, i * kSpectrumEntrySize);
        entries[i].amplitude = records::F32At(data, i * kSpectrumEntrySize + 4);
    }
    return entries;
}

// Writes the layout DecodeSpectrumMask reads: frequency at byte 0 of an entry, amplitude at byte
// 4, so the entry with index 2 fills bytes 16 to 23. Both functions and kSpectrumEntrySize have to
// change together, or masks already stored are misread.
std::vector<std::uint8_t> EncodeSpectrumMask(std::span<const SpectrumMaskEntry> entries) {
    std::vector<std::uint8_t> out(entries.size() * kSpectrumEntrySize, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        records::PutF32At(out, i * kSpectrumEntrySize, entries[i].frequency);
        records::PutF32At(out, i * kSpectrumEntrySize + 4, entries[i].amplitude);
    }
    return out;
}

std::int64_t FindMask(TdmData& data, std::int64_t pointId, int maskType, const records::TNodeData& rec, int mode) {
    const records::LineRange range = records::MaskLineRange(rec.PointCount, rec.DataKind);
    // An upper limit of 0 means no mask can fit this record, so the database is not asked at all.
    if (range.upper <= 0) return 0;
    storage::MaskQuery q;
    q.pointId = pointId;
    q.maskType = maskType;
    q.minLines = range.lower;
    q.maxLines = range.upper;
    q.dataType = rec.DataKind;
    // kAnyMode belongs to this module and kAnySubKind to the query; they are mapped explicitly so
    // that neither has to keep the other's value.
    q.subKind = mode == kAnyMode ? storage::MaskQuery::kAnySubKind : mode;
    q.minFrq = rec.FreqMin;
    q.maxFrq = rec.FreqMax;
    return storage::FindMask(data, q);
}

std::optional<std::vector<SpectrumMaskEntry>> LoadSpectrumMask(TdmData& data, std::int64_t maskId) {
    const auto body = storage::LoadMask(data, maskId);
    // An ID of the other mask type gives the same nullopt as a missing mask, because its body must
    // not reach the wrong decoder.
    if (!body || body->type != kSpectrumMask) return std::nullopt;
    return DecodeSpectrumMask(body->data, body->lines);
}

std::optional<LinearMask> LoadLinearMask(TdmData& data, std::int64_t maskId) {
    const auto body = storage::LoadMask(data, maskId);
    if (!body || body->type != kLinearMask) return std::nullopt;
    return DecodeLinearMask(body->data, body->lines);
}

std::int64_t SaveSpectrumMask(TdmData& data, std::span<const SpectrumMaskEntry> entries, const records::TNodeData& rec,
                              std::int64_t pointId, int mode, std::int64_t existingId, std::string_view name) {
    if (entries.empty() || pointId == 0) return 0;
    storage::MaskSave save;
    save.pointId = pointId;
    save.maskId = existingId;
    save.type = kSpectrumMask;
    save.lines = static_cast<std::int64_t>(entries.size());
    // Kind, mode, line count and frequency limits are what FindMask filters by later. They are
    // taken from the record the mask was made for, so that the mask is found again for records
    // like it.
    save.dataType = rec.DataKind;
    save.subKind = mode;
    save.minFrq = rec.FreqMin;
    save.maxFrq = rec.FreqMax;
    save.name = std::string(name);
    return storage::SaveMask(data, EncodeSpectrumMask(entries), save);
}

std::int64_t CreateLinearMask(TdmData& data, std::string_view name, const LinearMask& mask) {
    return storage::CreateUnlinkedMask(data, kLinearMask, name, static_cast<std::int64_t>(mask.lines.size()),
                                       EncodeLinearMask(mask));
}

// The result carries the lowest free number, not the next higher one: "Pump (3)" gives "Pump (2)"
// when that is free, and "Pump (4)" when (2) and (3) are both taken. Only digits in the brackets,
// and at least one, count as a copy number, so "Pump ()" and "Pump (old)" keep their endings and
// become "Pump () (2)" and "Pump (old) (2)".
std::string UniqueCopyName(std::string_view name, std::span<const std::string> taken) {
    std::string base(name);
    // "Name (3)" copied again is "Name (4)", not "Name (3) (2)".
    if (const auto open = base.rfind(" ("); open != std::string::npos && base.size() > open + 3 && base.back() == ')' &&
        std::all_of(base.begin() + static_cast<std::ptrdiff_t>(open) + 2, base.end() - 1,
                    [](char c) { return c >= '0' && c <= '9'; }))
        base.erase(open);
    // Ends without a limit on n because `taken` is finite. The comparison is exact, so names that
    // differ only in case count as different.
    for (int n = 2;; ++n) {
        std::string candidate = base + " (" + std::to_string(n) + ")";
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return candidate;
    }
}

std::int64_t CopyLinearMask(TdmData& data, std::int64_t maskId) {
    const auto row = storage::ReadMaskRow(data, maskId);
    if (!row || row->type != kLinearMask) return 0;
    storage::MaskListFilter filter;
    filter.type = kLinearMask;
    // A lower limit of 0 leaves out no mask for having few lines; its name is taken all the same.
    filter.minLines = 0;
    std::vector<std::string> taken;
    for (auto& mask : storage::ListMasks(data, filter)) taken.push_back(std::move(mask.name));
    return storage::CopyMask(data, maskId, UniqueCopyName(row->name, taken));
}

bool WriteLinearMask(TdmData& data, std::int64_t maskId, const LinearMask& mask) {
    if (mask.lines.empty()) return false;
    return storage::SaveMaskData(data, maskId, EncodeLinearMask(mask), kLinearMask,
                                 static_cast<std::int64_t>(mask.lines.size()));
}

void SetLink(TdmData& data, std::int64_t pointId, std::int64_t oldId, std::int64_t newId) {
    storage::LinkMask(data, pointId, oldId, newId);
}

std::vector<ModeMask> MasksToCheck(TdmData& data, const records::TNodeData& rec, std::int64_t pointId) {
    std::vector<int> modes;
    if (rec.DataKind == records::DataKindFft) {
        modes = {records::QuantityA, records::QuantityV, records::QuantityS};
    } else if (rec.DataKind == records::DataKindOctave) {
        modes = {rec.Quantity};
    }
    std::vector<ModeMask> masks;
    // A mode without a fitting mask is left out rather than added empty. An FFT record whose point
    // has only a V mask gives one element with mode V, and masksUsed then counts 1.
    for (int mode : modes) {
        const std::int64_t id = FindMask(data, pointId, kSpectrumMask, rec, mode);
        if (id == 0) continue;
        if (auto entries = LoadSpectrumMask(data, id)) masks.push_back({mode, std::move(*entries)});
    }
    return masks;
}

// Keeps the single largest excess over all lines of all masks. An amplitude of 2.3 against a mask
// value of 2.0 is 0.3 * 100 / 2.0 = 15 % above it and gives state 3; 2.1 is 5 % above and gives
// state 2. With no masks the state is 1 as well, so only masksUsed tells "nothing compared" from
// "nothing exceeded".
MaskCheckResult CheckAgainst(const records::TNodeData& rec, std::span<const ModeMask> masks) {
    MaskCheckResult result;
    for (const auto& mask : masks) {
        ++result.masksUsed;
        const auto values = Amplitudes(rec, mask.mode);
        // Lines that only one side has are not compared: a mask of 400 entries against 300
        // amplitudes checks the first 300.
        const std::size_t n = std::min(mask.entries.size(), values.size());
        for (std::size_t j = 0; j < n; ++j) {
            // The tests below are negated comparisons so that a NaN on either side also skips the
            // line instead of reaching the percentage.
            const double e = mask.entries[j].amplitude;
            // No reference, no excess: the percentage over 0 is undefined.
            if (!(e > 0) || !(values[j] > e)) continue;
            result.largestExcess = std::max(result.largestExcess, (values[j] - e) * 100.0 / e);
        }
    }
    result.alarm = result.largestExcess > 10 ? 3 : result.largestExcess > 0 ? 2 : 1;
    return result;
}

MaskCheckResult CheckMasks(TdmData& data, const records::TNodeData& rec, std::int64_t pointId) {
    return CheckAgainst(rec, MasksToCheck(data, rec, pointId));
}

void StoreAlarm(TdmData& data, std::int64_t measurementId, int alarm) {
    storage::StoreMeasurementAlarm(data, measurementId, alarm);
}

// The tests on the record come first, so an unsuitable one costs no database access. nullopt means
// that no state applies, whereas a point without masks still yields state 1.
std::optional<int> SpectrumAlarm(TdmData& data, const records::TNodeData& rec) {
    if (rec.Level != kLevelMeasurement || rec.IsTemplate) return std::nullopt;
    if (rec.DataKind != records::DataKindOctave && rec.DataKind != records::DataKindFft) return std::nullopt;
    const auto point = storage::MeasurementPointId(data, rec.Id);
    if (!point) return std::nullopt;
    return CheckMasks(data, rec, *point).alarm;
}

std::optional<int> EvaluateSpectrumAlarm(TdmData& data, const records::TNodeData& rec) {
    const auto alarm = SpectrumAlarm(data, rec);
    // When no state applies, a value stored by an earlier evaluation stays as it is.
    if (alarm) StoreAlarm(data, rec.Id, *alarm);
    return alarm;
}

std::string MaskCheckCaption(const records::TNodeData& rec) {
    return app::Tr("strMasksCalculating") + " [" + records::KindName(rec.DataKind) + "]...";
}

records::PointMasks MaskNamesFor(TdmData& data, const records::TNodeData& rec, std::int64_t pointId) {
    records::PointMasks names;
    // The index serves both as the unit mode and as the slot in names.spectrum, so the two
    // numberings have to stay the same. A mode without a mask leaves its slot as constructed.
    for (int mode = 0; mode < 3; ++mode) {
        if (const std::int64_t id = FindMask(data, pointId, kSpectrumMask, rec, mode)) {
            names.spectrum[static_cast<std::size_t>(mode)] = storage::MaskName(data, id);
        }
    }
    if (const std::int64_t id = FindMask(data, pointId, kLinearMask, rec, kAnyMode)) names.linear = storage::MaskName(data, id);
    return names;
}

records::PointMasks DatabaseMaskNames::MasksOf(const records::TNodeData& rec) {
    const auto point = storage::MeasurementPointId(data_, rec.Id);
    if (!point) return {};
    return MaskNamesFor(data_, rec, *point);
}

std::string MaskListCaption(const storage::PointMaskRow& mask) {
    if (mask.type == kLinearMask) return app::Tr("strMaskLinear") + " - " + mask.name;
    static constexpr const char* kLetters[3] = {"A", "V", "S"};
    // The subtype comes from a stored row, so it is checked before it indexes the table: 1 shows
    // "V", while 7 or -1 shows "?".
    const char* letter = mask.dataSubType >= 0 && mask.dataSubType < 3 ? kLetters[mask.dataSubType] : "?";
    return records::KindName(mask.dataType) + " [" + letter + "] - " + mask.name;
}

int ProcessLinearMaskReference(TdmData& data) {
    // One transaction spans the loop and is committed after it, so the masks do not end up partly
    // in one language and partly in another.
    storage::WriteTransaction tx(data);
    int rewritten = 0;
    for (const std::int64_t id : storage::MasksOfShape(data, kLinearMask, 10)) {
        const auto body = storage::LoadMask(data, id);
        if (!body) continue;
        LinearMask mask = DecodeLinearMask(body->data, 10);
        // A body cut short keeps what it has; the missing lines come back as blank ones.
        mask.lines.resize(10);
        // The blob is rewritten whole, so the coefficients and flags have to come from the decoded
        // mask; only the names are replaced. StandardLineName counts from 1, the vector from 0.
        for (int i = 1; i <= 10; ++i) mask.lines[static_cast<std::size_t>(i - 1)].name = StandardLineName(i);
        if (WriteLinearMask(data, id, mask)) ++rewritten;
    }
    tx.Commit();
    return rewritten;
}

}  // namespace vmx::diagnostics
