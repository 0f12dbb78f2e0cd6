/*
 * Builds in-memory records, either zero-filled or from a stored measurement row, and empties them
 * for reuse. LoadMeasurement copies the header first, because the sizes, settings and ranges that
 * follow are read from it; its switch then works out how many value bytes the kind needs and
 * copies that many, padded with zeros when the data is short. Values stay undecoded bytes here.
 * The loaders may also change the record's header to match what they found or converted.
 */
#include "records/node_data.h"

#include <algorithm>
#include <cstring>

#include "base/rounding.h"
#include "records/alignment.h"
#include "records/coefficients.h"
#include "records/kinds.h"
#include "base/plant_levels.h"

namespace vmx::records {

// LoadMeasurement sets the point count of octave records to a literal 34, and MaskLineRange ends
// at 34, so both must change together with this table.
const std::array<double, 34> kOctaveCentres = {4,    5,    6.3,  8,    10,   12.5, 16,   20,   25,
                                               31.5, 40,   50,   63,   80,   100,  125,  160,  200,
                                               250,  315,  400,  500,  630,  800,  1000, 1250, 1600,
                                               2000, 2500, 3150, 4000, 5000, 6300, 8000};

namespace {

// Copies what `from` holds into a zero-filled buffer of `size` bytes; true when it was complete.
bool ReadInto(std::vector<std::uint8_t>& to, std::size_t size, std::span<const std::uint8_t> from) {
    // If 800 bytes are wanted and 500 come, 500 are copied, 300 zeros follow and the result is
    // false.
    const std::size_t n = std::min(size, from.size());
    to.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
    to.resize(size, 0);
    return n == size;
}

void LoadSignalFields(TNodeData& rec) {
    const SignalHeader h(rec.Header);
    // In the header of kind 8, byte 15 belongs to the final frequency, so its bit 0 says nothing
    // about the storage form there.
    if (rec.DataKind != DataKindApfc) rec.StoredAsDoubles = h.StoredAsDoubles();
    rec.Quantity = static_cast<std::uint8_t>(h.Quantity());
    rec.IntegratorMode = h.IntegratorMode();
    if (rec.IntegratorMode == IntegratorEnvelope) rec.EnvelopeCarrier = h.EnvelopeCarrier();
    rec.AveragingOn = h.AveragingOn();
    if (rec.AveragingOn) {
        rec.AveragingType = h.AveragingType();
        rec.AveragingDomain = h.AveragingDomain();
    }
    rec.StartMode = h.StartMode();
    rec.Trigger = h.Trigger();
    rec.SensorKind = h.SensorKind();
    rec.Window = h.Window();
    if (rec.DataKind == DataKindFft) rec.LineCount = h.FftLineCount();
    if (rec.DataKind == DataKindFft || rec.DataKind == DataKindSignal) {
        rec.Tracking = h.Tracking();
        rec.HasPhase = h.HasPhase();
    }
    rec.Booster = h.Booster();
}

void LoadFrequencyRange(TNodeData& rec) {
    const SignalHeader h(rec.Header);
    rec.FreqMin = ActiveCoefficients().LowFrequency(h.LowFreqSelect());
    rec.FreqMax = h.FreqMax();
}

// DATA of spectra and time signals: the calibration block, then `valueBytes` of values.
void LoadCalibratedData(TNodeData& rec, std::span<const std::uint8_t> data, std::size_t valueBytes) {
    const std::size_t cal = std::min(kCalibrationSize, data.size());
    // Data shorter than the calibration block fills only its start; the subspan below is then
    // empty and the values become all zeros.
    std::copy_n(data.begin(), cal, rec.Calibration.begin());
    const bool complete = ReadInto(rec.Values, valueBytes, data.subspan(cal));
    if (!complete) rec.Header[3] &= static_cast<std::uint8_t>(~1u);  // the phase spectrum is absent
}

void LoadAlignment(TNodeData& rec, std::span<const std::uint8_t> data) {
    // Needs AlignHeader already normalised, which LoadMeasurement does before its switch.
    const AlignDerived d = DeriveAlignment(rec.AlignHeader);
    rec.AlignProgram = static_cast<std::uint8_t>(d.program);
    rec.AlignUnits = static_cast<std::uint8_t>(d.units);
    rec.AlignReadings = static_cast<std::uint8_t>(d.readings);
    // The tolerance of bore and straightness records defaults to 0.6 and is overlaid by up to four
    // stored bytes.
    float tolerance = (d.program == AlignBoreCenterline || d.program == AlignStraightness) ? 0.6f : 0.0f;
    if (!data.empty()) std::memcpy(&tolerance, data.data(), std::min<std::size_t>(4, data.size()));
    rec.AlignData = tolerance;
}

}  // namespace

void Release(TNodeData& rec) {
    // The arrays keep their memory, emptied: the next record opened into `rec` fills them without
    // asking the heap, and through it the system, for the same pages again.
    TNodeData cleared;
    // Clearing keeps the capacity and the swap hands it to the fresh record, which is moved back
    // over rec at the end and so resets the other fields.
    auto keep = [](auto& from, auto& to) {
        from.clear();
        to.swap(from);
    };
    keep(rec.Values, cleared.Values);
    keep(rec.AlignHeader, cleared.AlignHeader);
    keep(rec.X, cleared.X);
    keep(rec.OctaveValues, cleared.OctaveValues);
    keep(rec.A, cleared.A);
    keep(rec.V, cleared.V);
    keep(rec.S, cleared.S);
    rec = std::move(cleared);
}

// 400 stays 400, 760 becomes 800, and the tie at 1250 goes to the even hundred, 1200.
int DisplayedLines(int n) { return static_cast<int>(base::RoundHalfEven(n / 100.0) * 100); }

TNodeData CreateEmptyRecord(int kind, int n, int quantity) {
    TNodeData rec;
    rec.Level = 4;
    rec.DataKind = static_cast<std::uint8_t>(kind);
    rec.KindName = records::KindName(kind);
    rec.Quantity = static_cast<std::uint8_t>(quantity);
    n = std::clamp(n, 0, kMaxPointCount);
    rec.PointCount = n;
    // FFT arrays may be longer than PointCount so that each displayed line has an element: n = 760
    // gets 800, while 1250 keeps 1250.
    const auto size = static_cast<std::size_t>(kind == DataKindFft ? std::max(n, DisplayedLines(n)) : n);
    const auto zeroed = [size](std::initializer_list<ValueArray*> arrays) {
        SizeTogether(arrays, size);
        for (ValueArray* a : arrays) std::fill(a->begin(), a->end(), 0.0);
    };
    if (kind == DataKindOctave) zeroed({&rec.X, &rec.OctaveValues});
    else if (kind == DataKindFft || kind == DataKindSignal) zeroed({&rec.X, &rec.A, &rec.V, &rec.S});
    return rec;
}

void LoadMeasurement(const MeasurementRow& row, TNodeData& rec) {
    rec.Id = static_cast<std::int32_t>(row.id);
    rec.Name = row.name;
    rec.CreationDate = row.creationDate.value_or(0);
    rec.DataKind = 0;
    // The caller must set Level beforehand. Other levels take just the id, name and date and leave
    // with kind 0.
    if (rec.Level != kLevelMeasurement) return;

    // A code that does not fit the byte is an error record too, never another kind by truncation.
    rec.DataKind = static_cast<std::uint8_t>(row.kind >= 0 && row.kind <= 255 ? row.kind : DataKindError);
    rec.KindName = KindName(rec.DataKind);
    rec.IsTemplate = row.isTemplate;

    if (rec.DataKind == DataKindAlignment) {
        rec.AlignHeader = NormaliseAlignContainer(row.header);
    } else {
        // Zeroing first removes leftovers of an earlier record when the stored header is short.
        rec.Header.fill(0);
        std::copy_n(row.header.begin(), std::min(kHeaderSize, row.header.size()), rec.Header.begin());
    }

    // Templates stop after their own data block, so the kind-specific fields and values below are
    // not set for them.
    if (rec.IsTemplate) {
        rec.TemplateData.fill(0);
        std::copy_n(row.data.begin(), std::min(kTemplateDataSize, row.data.size()), rec.TemplateData.begin());
        return;
    }

    const SignalHeader h(rec.Header);
    switch (rec.DataKind) {
        case DataKindOctave: {
            LoadSignalFields(rec);
            rec.PointCount = 34;
            rec.X.assign(kOctaveCentres.begin(), kOctaveCentres.end());
            rec.FreqMin = 4;
            rec.FreqMax = 8000;
            // That is 8 bytes for each of the 34 bands when stored as doubles, or 6 as raw
            // readings.
            LoadCalibratedData(rec, row.data, rec.StoredAsDoubles ? 272 : 204);
            break;
        }
        case DataKindFft: {
            LoadSignalFields(rec);
            const int n = std::min(rec.LineCount, kMaxPointCount);
            rec.PointCount = n;
            std::size_t valueBytes = 2 * static_cast<std::size_t>(n);
            // A stored phase spectrum adds a second double per line: 400 lines take 6400 bytes
            // instead of 3200, against 800 raw. The size must be worked out before
            // LoadCalibratedData, which may clear the phase bit.
            if (rec.StoredAsDoubles) valueBytes = (h.PhaseFollows() && h.HasPhase() ? 16 : 8) * static_cast<std::size_t>(n);
            LoadFrequencyRange(rec);
            LoadCalibratedData(rec, row.data, valueBytes);
            break;
        }
        case DataKindSignal: {
            LoadSignalFields(rec);
            std::size_t valueBytes;
            if (h.ExplicitSizes()) {
                rec.PointCount = h.SizeField();
                valueBytes = 8 * static_cast<std::size_t>(rec.PointCount);
            } else {
                // The size counts blocks of 1024 points; even the largest, 65535, fits an int
                // before the limit is applied.
                rec.PointCount = std::min(1024 * static_cast<int>(h.SizeField()), kMaxPointCount);
                valueBytes = (rec.StoredAsDoubles ? 8 : 2) * static_cast<std::size_t>(rec.PointCount);
            }
            LoadFrequencyRange(rec);
            LoadCalibratedData(rec, row.data, valueBytes);
            break;
        }
        case DataKindApfc: {
            LoadSignalFields(rec);
            const ApfcHeader a(rec.Header);
            rec.StepLength = a.StepLength();
            rec.MeasMode1 = a.MeasMode1();
            rec.MeasMode2 = a.MeasMode2();
            rec.PointCount = a.PointCount();
            // The instrument gives the frequencies in rpm.
            const auto f0 = static_cast<float>(a.InitialFrequency() / 60.0);
            const auto f1 = static_cast<float>(a.FinalFrequency() / 60.0);
            // The record's header is rewritten so that later readers get the same unit as XFirst
            // and XLast: 3000 rpm becomes 50.
            PutF32At(rec.Header, 10, f0);
            PutF32At(rec.Header, 14, f1);
            rec.XFirst = f0;
            rec.XLast = f1;
            ReadInto(rec.Values, 8 * static_cast<std::size_t>(rec.PointCount), row.data);
            break;
        }
        case DataKindBalance: {
            const BalanceHeader b(rec.Header);
            rec.PointCount = b.Points() * b.Planes();
            rec.Quantity = static_cast<std::uint8_t>(b.Quantity());
            ReadInto(rec.Values, b.DataBytes(), row.data);
            break;
        }
        case DataKindAlignment: LoadAlignment(rec, row.data); break;
        default: break;  // point values live in the header; error records are not decoded
    }
}

LineRange MaskLineRange(int n, int kind) {
    if (kind == DataKindOctave) return {1, 34};
    if (kind != DataKindFft || n <= 0 || n > 6400) return {1, 0};
    for (int upper : {400, 800, 1600, 3200, 6400})
        if (upper >= n) return {1, upper};
    return {1, 0};
}

}  // namespace vmx::records
