/*
 * Turns a record into the ordered caption and value rows of its parameter list. BuildParameterRows
 * writes the name and date rows that any open node gets and, for a measurement, picks the block
 * that fits its kind; SignalRows supplies that block for octave, FFT and time-signal records. Both
 * append through one Builder, so the order of the calls is the order on screen. ParameterList
 * keeps the finished rows for one record address and builds them again when a different address is
 * set.
 */
#include "records/parameter_list.h"

#include "app/texts.h"
#include "base/date_time.h"
#include "base/display_format.h"
#include "base/number_format.h"
#include "base/rounding.h"
#include "records/alignment.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "base/plant_levels.h"

namespace vmx::records {
namespace {

std::string Int(std::int64_t v) { return std::to_string(v); }

// Appends to a list owned by the caller, which must outlive the builder because only a reference
// is held.
class Builder {
public:
    explicit Builder(ParameterRows& rows) : rows_(rows) {}
    void Add(const char* key, std::string value) { rows_.emplace_back(app::Tr(key), std::move(value)); }
    // For captions that are already composed, such as a mask caption with its quantity letter
    // filled in; Add would look the text up as a key.
    void AddNamed(std::string name, std::string value) { rows_.emplace_back(std::move(name), std::move(value)); }

private:
    ParameterRows& rows_;
};

// Any quantity other than V or S falls back to the A value.
double QuantityRms(const TNodeData& rec) {
    if (rec.Quantity == QuantityV) return rec.RmsV;
    if (rec.Quantity == QuantityS) return rec.RmsS;
    return rec.RmsA;
}

// Expects an octave, FFT or time-signal record, since the header is read as a SignalHeader without
// a check here. A null `masks` leaves the mask rows out.
void SignalRows(Builder& b, const TNodeData& rec, const std::string& unit, MaskNames* masks) {
    const Bytes h(rec.Header);
    const SignalHeader s(h);
    const int kind = rec.DataKind;
    b.Add("parAmplifierMode", IntegratorModeName(rec.IntegratorMode));
    // The carrier has a meaning only in the envelope mode, so other modes get no row for it.
    if (rec.IntegratorMode == IntegratorEnvelope) b.Add("parEnvelopeCarrier", base::ShownPicture("#0.##", rec.EnvelopeCarrier));
    b.Add("parAverages", rec.AveragingOn ? app::TrF("IDS_0", {static_cast<std::int64_t>(s.Averages())}) : app::Tr("IDS_1"));
    if (rec.AveragingOn) {
        b.Add("parAveraging", AveragingDomainName(rec.AveragingDomain));
        b.Add("parAveragingType", AveragingTypeName(rec.AveragingType));
    }
    b.Add("parBooster", BoosterName(rec.Booster));
    b.Add("parSensorSensitivity", base::ShownPicture("#0.#####", s.Sensitivity()) + " " + unit);
    b.Add("parAmplifierKoeff", Int(s.GainCode() / 2));
    b.Add("parStartMode", app::TrF("IDS_2", {StartModeName(rec.StartMode), static_cast<std::int64_t>(s.StartDelay())}));
    b.Add("parTrigger", TriggerName(rec.Trigger));
    if (rec.Trigger == 1) b.Add("parTriggerThreshold", Int(s.TriggerThreshold()));
    b.Add("parWindowType", WindowName(rec.Window));
    b.Add("parRange", base::FormatText("%d..%d", {static_cast<std::int64_t>(rec.FreqMin), static_cast<std::int64_t>(rec.FreqMax)}));
    // An FFT shows its rounded line count, so 1602 points read as 1600; the other kinds show the
    // exact count.
    b.Add("parLinesFft", Int(kind == DataKindFft ? DisplayedLines(rec.PointCount) : rec.PointCount));

    if (kind == DataKindOctave || kind == DataKindFft) {
        b.Add("parCommonLevel", app::Tr("RMSName") + " = " + base::ShownPicture("0.####", QuantityRms(rec)));
        if (masks) {
            const PointMasks m = masks->MasksOf(rec);
            const char* letters[] = {"A", "V", "S"};
            // The index follows the A, V, S order of PointMasks::spectrum, so the letters must
            // stay in that order. A quantity without a mask gets no row.
            for (std::size_t q = 0; q < 3; ++q)
                if (m.spectrum[q]) b.AddNamed(app::TrF("parEnvelopeMask", {std::string(letters[q])}), *m.spectrum[q]);
            if (m.linear) b.Add("parLinearMask", *m.linear);
        }
    }
    if (kind == DataKindSignal) {
        b.Add("parSamplingPeriod", Int(s.SamplingPeriod()) + " " + app::Tr("parMcs"));
        // With explicit sizes the field is divided by 1024 and by 2, so 8192 is shown as 4;
        // otherwise it is shown unchanged. The 1024.0 keeps the division in floating point, which
        // leaves the rounding to RoundHalfEven.
        b.Add("parSamplingLength",
              Int(s.ExplicitSizes() ? base::RoundHalfEven(s.SizeField() / 1024.0 / 2) : s.SizeField()));
        b.Add("parMinAmpl", app::Tr("parMin") + base::ShownPicture("0.###", rec.MinValue));
        b.Add("parMaxAmpl", app::Tr("parMax") + base::ShownPicture("0.###", rec.MaxValue));
        b.Add("parWidth", base::ShownPicture("#0.#####", rec.PeakToPeak));
    }
    if (kind == DataKindFft || kind == DataKindSignal) {
        b.Add("parTracking", YesNoName(rec.Tracking));
        b.Add("parPhase", YesNoName(rec.HasPhase));
        b.Add("parSynchroK", base::ShownPicture("#####0.#####", s.SynchroK()));
    }
}

}  // namespace

ParameterRows BuildParameterRows(const TNodeData* rec, MaskNames* masks) {
    ParameterRows rows;
    Builder b(rows);
    // This test comes before any other use of `rec`. A null or unopened record gets a single
    // explanatory row and no name or date.
    if (rec == nullptr || !rec->Loaded) {
        b.Add("parNoData", app::Tr("parNodeNotOpen"));
        return rows;
    }
    b.Add("parName", rec->Name);
    if (rec->Level == kLevelMeasurement) {
        b.Add("parTemplate", YesNoName(rec->IsTemplate ? 1 : 0));
        const int kind = rec->DataKind;
        const Bytes h(rec->Header);
        // Templates skip the kind block and show just the name, the template flag and the date.
        // Alignment has its own branch below because its header is not one of these layouts.
        if (!rec->IsTemplate && (kind == DataKindOctave || kind == DataKindFft || kind == DataKindSignal ||
                                 kind == DataKindBalance || kind == DataKindApfc)) {
            // The top bit of calibration byte 75 selects the mV/g unit, but it counts only when
            // the calibration block is valid; otherwise the sensor kind names the unit.
            const bool mvPerG = CalibrationValid(rec->Calibration) && (rec->Calibration[75] & 0x80);
            const std::string unit = mvPerG ? app::Tr("parSensUnitMvG") : SensorUnitName(rec->SensorKind);
            b.Add("parUnits", QuantityName(rec->Quantity));
            if (kind == DataKindApfc) {
                const ApfcHeader a(h);
                b.Add("parStartDelay", Int(a.StartDelay()) + " " + app::Tr("parMs"));
                b.Add("parSensorSensitivity", base::ShownPicture("#0.#####", a.Sensitivity()) + " " + unit);
                b.Add("parInitialFrequency", base::ShownPicture("######0.####", a.InitialFrequency()));
                b.Add("parFiniteFrequency", base::ShownPicture("######0.####", a.FinalFrequency()));
                b.Add("parPointCount", Int(a.PointCount()));
                b.Add("parStepLength", StepLengthName(rec->StepLength));
                b.Add("parTachoImpulses", Int(a.TachoPulses()));
                b.Add("parHarmonic", Int(a.Harmonic()));
                b.Add("parMeasMode1", MeasMode1Name(rec->MeasMode1));
                b.Add("parMeasMode2", MeasMode2Name(rec->MeasMode2));
            } else if (kind == DataKindBalance) {
                const BalanceHeader bal(h);
                b.Add("parLinesFft", Int(bal.Points()));
                b.Add("parPlanes", Int(bal.Planes()));
                b.Add("parUnknownCoeffs", Int(bal.UnknownCoefficients()));
                b.Add("parOptimizations", Int(bal.Optimizations()));
                b.Add("parTachoAngle", Int(bal.TachoAngle()));
                b.Add("parRotationFrequency", base::ShownPicture("#0.#####", bal.RotationFrequency()));
            } else {
                SignalRows(b, *rec, unit, masks);
            }
        }
        if (!rec->IsTemplate && kind == DataKindAlignment) {
            b.Add("parUnits", AlignUnitName(rec->AlignUnits, AlignUnitDistance));
            b.Add("parProgram", AlignProgramName(rec->AlignProgram, rec->AlignReadings));
        }
    }
    // Outside the level test, so nodes above the measurement level get a date row too.
    b.Add("parMeasureDate", base::ShownDateTime(rec->CreationDate));
    return rows;
}

void ParameterList::SetRecord(const TNodeData* rec) {
    // Records are compared by address, not by content, and `built_` is needed because `current_`
    // starts as null: without it a first call with null would return early and leave the list
    // empty instead of showing the "not open" row.
    if (built_ && rec == current_) return;
    current_ = rec;
    built_ = true;
    rows_ = BuildParameterRows(rec, masks_);
}

}  // namespace vmx::records
