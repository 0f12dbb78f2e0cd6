/*
 * Lays a record out as rows of two tables, one for its values and one for its summary figures. The
 * Make functions create the columns of all kinds in advance and hide them; the Fill functions hide
 * them again, branch on DataKind, append rows and reveal the columns that kind uses. Filling does
 * not clear earlier rows, so a caller who wants this record alone must call ClearRows first.
 * Octave, FFT and frequency-response rows need the decoded arrays, while balancing rows are read
 * straight from the stored Values. Alignment records are handed to their own functions.
 */
#include "records/record_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>

#include "app/texts.h"
#include "base/display_format.h"
#include "base/number_format.h"
#include "base/rounding.h"
#include "records/alignment_tables.h"
#include "records/coefficients.h"
#include "records/kinds.h"

namespace vmx::records {
namespace {

// The order matters: FillValueTable reveals the balancing columns by position, from "PointNo" at
// index 31 to the end. A column inserted before it shifts that index, and one appended here is
// shown for balancing records as well.
const char* const kValueColumns[] = {
    "Date", "EPC", "TachoMin", "TachoSec", "TachoHz", "D", "N", "dBi", "dBm", "dBc", "Termo", "TermoFaren",
    "slbCarrier", "slbFin_Excess", "slbTear", "slbGrip", "slbFinThrsh", "slbTearThrsh", "slbGripThrsh",
    "slbTearThrshInd", "slbGripThrshInd", "slbFreq", "F", "Frms", "A", "V", "S", "Fazes", "Ampl", "Frequency",
    "FrequencyMin", "PointNo", "PlaneNo", "AP0Value", "AP0Angle", "AP1Value", "AP1Angle", "TrWeightValue",
    "TrWeightAngle", "ADValue", "ADAngle", "PValue", "PAngle", "QRValue", "QRAngle", "AOValue", "AOAngle",
    "AOCValue", "AOCAngle", "RestVibValue", "RestVibAngle"};

const char* const kSummaryColumns[] = {"rms A", "rms V", "rms S", "Amplituda", "Diff", "MaxAmp", "MinAmp",
                                       "Mode", "PointCount", "PlaneCount", "UnknownK", "Opti", "Angle", "Frqc"};

// Builds the text key from the prefix and the name without its spaces, so "sum" and "rms A" give
// "sumrmsA".
std::string Caption(const char* prefix, const std::string& name) {
    std::string key = prefix;
    for (char c : name)
        if (c != ' ') key += c;
    return app::Tr(key);
}

// Balancing values: amplitude and angle pairs, stored in one of two layouts.
class Balance {
public:
    // The most points and planes an instrument balances with: the counts of a damaged header (up
    // to 255 each) would make tens of thousands of rows of nothing.
    static constexpr int kMaxPoints = 14;
    static constexpr int kMaxPlanes = 8;
    // Members are initialised in the order they are declared, so `h_` must stay declared before
    // `p_` and `q_`, which read it. The record is held by reference and must outlive this object.
    explicit Balance(const TNodeData& rec)
        : rec_(rec),
          h_(rec.Header),
          p_(std::min(h_.Points(), kMaxPoints)),
          q_(std::min(h_.Planes(), kMaxPlanes)) {}
    int P() const { return p_; }
    int Q() const { return q_; }
    bool Extended() const { return h_.Extended(); }

    // Extended block.
    std::pair<double, double> At(std::size_t amplitude) const { return At(amplitude, amplitude + 4); }
    // Both arguments are byte offsets into Values. The one-argument form serves pairs whose angle
    // directly follows the amplitude, 4 bytes on.
    std::pair<double, double> At(std::size_t amplitude, std::size_t angle) const {
        return {F32At(rec_.Values, amplitude), F32At(rec_.Values, angle)};
    }
    // Item k of the item format, counted from 1.
    std::pair<double, double> Item(long k) const {
        // An item takes 8 bytes, so item 1 starts at byte 0 and item 3 at byte 16. Without this
        // guard, k = 0 would wrap to a huge offset in the unsigned conversion.
        if (k < 1) return {0, 0};
        return At(8 * static_cast<std::size_t>(k - 1));
    }

private:
    const TNodeData& rec_;
    BalanceHeader h_;
    int p_, q_;
};

// Both derived names must exist in kValueColumns, because Set throws for an unknown column.
void SetPair(RecordTable& t, std::size_t row, const char* base, std::pair<double, double> v) {
    t.Set(row, std::string(base) + "Value", v.first);
    t.Set(row, std::string(base) + "Angle", v.second);
}

// Writes the rows plane by plane, with the points inside each plane. The extended layout uses
// fixed byte offsets; in the item layout the start of each group depends on the numbers of points
// and planes.
void FillBalance(RecordTable& t, const TNodeData& rec) {
    const Balance b(rec);
    const long P = b.P(), Q = b.Q();
    if (b.Extended()) {
        for (long q = 1; q <= Q; ++q) {
            for (long p = 1; p <= P; ++p) {
                const std::size_t row = t.AddRow();
                const auto sq = static_cast<std::size_t>(q), sp = static_cast<std::size_t>(p);
                t.Set(row, "PointNo", static_cast<std::int64_t>(p));
                t.Set(row, "PlaneNo", static_cast<std::int64_t>(q));
                // The pairs in this block have no plane index, so they are written once, on the
                // rows of plane 1, and stay empty on the rows of other planes.
                if (q == 1) {
                    SetPair(t, row, "AOC", b.At(602 + 8 * sp));
                    SetPair(t, row, "AO", b.At(730 + 8 * sp));
                    SetPair(t, row, "AP0", b.At(586 + 32 + 8 * sp));
                    SetPair(t, row, "RestVib", b.At(746 + 8 * sp));
                    SetPair(t, row, "QR", b.At(586 + 8));
                    SetPair(t, row, "P", b.At(714 + 8));
                }
                // Amplitudes and angles lie in separate runs 80 bytes apart here, hence the two
                // offsets: p = 1, q = 1 reads bytes 930 and 1010, and q = 2 reads 934 and 1014.
                // The first index runs over planes, not points, hence the limit Q.
                if (p <= Q) SetPair(t, row, "TrWeight", b.At(766 + 160 * sp + 4 * sq, 846 + 160 * sp + 4 * sq));
                SetPair(t, row, "AD", b.At(666 + 16 * sq + 8 * sp));
                SetPair(t, row, "AP1", b.At(602 + 32 * sq + 8 * sp));
            }
        }
        return;
    }
    // The groups follow one another without gaps: TrWeight (Q * Q items), AOC (P), AO (P), QR (Q),
    // AD (Q * P), AP0 (P), AP1 (Q * P), P (Q), RestVib (P). With P = 2 and Q = 1 that is item 1,
    // 2-3, 4-5, 6, 7-8, 9-10, 11-12, 13 and 14-15. A change in the size of one group moves the
    // start of all groups after it.
    for (long q = 1; q <= Q; ++q) {
        // A row carries pairs indexed by point and pairs indexed by plane, so the longer range
        // sets the row count. With P = 2 and Q = 3 each plane gets three rows, and the third has
        // no PointNo.
        for (long p = 1; p <= std::max(P, Q); ++p) {
            const std::size_t row = t.AddRow();
            t.Set(row, "PlaneNo", static_cast<std::int64_t>(q));
            if (p <= P) t.Set(row, "PointNo", static_cast<std::int64_t>(p));
            if (q == 1 && p <= P) {
                SetPair(t, row, "AOC", b.Item(Q * Q + p));
                SetPair(t, row, "AO", b.Item(Q * Q + P + p));
                SetPair(t, row, "AP0", b.Item((Q + P + 1) * Q + 2 * P + p));
                SetPair(t, row, "RestVib", b.Item(3 * P + Q * P + Q * (Q + P + 2) + p));
            }
            if (q == 1 && p <= Q) {
                SetPair(t, row, "QR", b.Item(Q * Q + 2 * P + p));
                SetPair(t, row, "P", b.Item((Q + P + 1) * Q + 3 * P + Q * P + p));
            }
            if (p <= Q) SetPair(t, row, "TrWeight", b.Item((q - 1) * Q + p));
            if (p <= P) {
                SetPair(t, row, "AD", b.Item((q - 1) * P + Q * (Q + 1) + 2 * P + p));
                SetPair(t, row, "AP1", b.Item((q - 1) * P + (Q + P + 1) * Q + 3 * P + p));
            }
        }
    }
}

// The comparison is strict, so a value equal to its threshold is reported as not detected. Both
// outcomes are text, unlike the numeric threshold columns beside them.
Cell SlideResult(float value, float threshold) {
    if (value > threshold) return base::ShownPicture("0.####", value);
    return app::Tr("strNotDetected");
}

}  // namespace

RecordTable MakeValueTable() {
    RecordTable t;
    for (const char* name : kValueColumns) t.AddColumn(name, Caption("col", name));
    AddAlignmentValueColumns(t);
    // AddColumn creates columns visible, so they are hidden once all of them exist.
    t.HideAll();
    return t;
}

RecordTable MakeSummaryTable() {
    RecordTable t;
    for (const char* name : kSummaryColumns) t.AddColumn(name, Caption("sum", name));
    AddAlignmentSummaryColumns(t);
    t.HideAll();
    return t;
}

int BearingCondition(const TNodeData& rec) { return BearingHeader(rec.Header).Condition(); }

// Gives the phase in whole degrees of an FFT line counted from 1, or nothing when the record has
// no phase for it. The phase comes either from a full array stored after the spectrum values or
// from a ten-entry table in the header.
std::optional<std::int64_t> FftPhase(const TNodeData& rec, int line) {
    const SignalHeader h(rec.Header);
    if (!rec.HasPhase || line < 1) return std::nullopt;
    if (h.PhaseFollows()) {
        const std::size_t n = static_cast<std::size_t>(std::max(rec.PointCount, 0));
        const double phi = F64At(rec.Values, 8 * (n + static_cast<std::size_t>(line) - 1));
        std::int64_t degrees = base::RoundHalfEven(phi * 180 / std::numbers::pi);
        // Moves negative angles into the positive range, so -90 becomes 270.
        if (degrees < 0) degrees += 360;
        return degrees;
    }
    for (int i = 0; i < 10; ++i) {
        const int entryLine = h.PhaseTableLine(i);
        // Entries for lines below FirstLine are ignored, and the first matching entry wins.
        if (entryLine == line && entryLine >= h.FirstLine()) return h.PhaseTableDegrees(i);
    }
    return std::nullopt;
}

void FillValueTable(RecordTable& t, const TNodeData& rec, bool dB) {
    t.HideAll();
    const Bytes header(rec.Header);
    switch (rec.DataKind) {
        case DataKindTacho: {
            const TachoHeader h(header);
            const std::size_t row = t.AddRow();
            t.Set(row, "Date", rec.CreationDate);
            t.Set(row, "EPC", static_cast<std::int64_t>(h.PulsesPerTurn()));
            t.Set(row, "TachoMin", h.Rpm());
            t.Set(row, "TachoSec", h.FrequencyHz());
            // Shown explicitly because the cell stays empty at zero frequency, where the division
            // is skipped; otherwise the column would vanish. A frequency of 50 gives 20.
            t.SetVisible("TachoHz", true);
            if (h.FrequencyHz() != 0) t.Set(row, "TachoHz", 1000 / h.FrequencyHz());
            break;
        }
        case DataKindBearing: {
            const BearingHeader h(header);
            const std::size_t row = t.AddRow();
            t.Set(row, "Date", rec.CreationDate);
            t.Set(row, "D", static_cast<std::int64_t>(h.Diameter()));
            t.Set(row, "N", static_cast<std::int64_t>(h.Rpm()));
            t.Set(row, "dBi", static_cast<std::int64_t>(h.DBi()));
            t.Set(row, "dBm", static_cast<std::int64_t>(h.DBm()));
            t.Set(row, "dBc", static_cast<std::int64_t>(h.DBc()));
            break;
        }
        case DataKindThermo: {
            const ThermoHeader h(header);
            const std::size_t row = t.AddRow();
            t.Set(row, "Date", rec.CreationDate);
            t.Set(row, "Termo", h.Celsius());
            t.Set(row, "TermoFaren", h.Fahrenheit());
            break;
        }
        case DataKindSlideBearing: {
            const SlideBearingHeader h(header);
            const std::size_t row = t.AddRow();
            t.Set(row, "Date", rec.CreationDate);
            t.Set(row, "slbCarrier", static_cast<std::int64_t>(h.Carrier()));
            t.Set(row, "slbFin_Excess", SlideResult(h.Excess(), h.ExcessThreshold()));
            t.Set(row, "slbTear", SlideResult(h.Wear(), h.WearThreshold()));
            t.Set(row, "slbGrip", SlideResult(h.Seizure(), h.SeizureThreshold()));
            t.Set(row, "slbFinThrsh", static_cast<double>(h.ExcessThreshold()));
            t.Set(row, "slbTearThrsh", static_cast<double>(h.WearThreshold()));
            t.Set(row, "slbGripThrsh", static_cast<double>(h.SeizureThreshold()));
            t.Set(row, "slbTearThrshInd", static_cast<double>(h.WearIndicatorThreshold()));
            t.Set(row, "slbGripThrshInd", static_cast<std::int64_t>(h.SeizureIndicatorThreshold()));
            t.Set(row, "slbFreq", static_cast<std::int64_t>(h.Frequency()));
            break;
        }
        case DataKindOctave: {
            // Columns are revealed before the loop so that a spectrum without rows still shows its
            // headings.
            t.SetVisible("F", true);
            t.SetVisible("Frms", true);
            // Bounded by the arrays as well as by the declared count, so a record that is not
            // decoded yet gives no rows instead of reading past the end. A negative count is
            // raised to 0 before the cast, which would otherwise make it huge.
            const std::size_t n = std::min({static_cast<std::size_t>(std::max(rec.PointCount, 0)), rec.X.size(),
                                             rec.OctaveValues.size()});
            for (std::size_t b = 0; b < n; ++b) {
                const std::size_t row = t.AddRow();
                t.Set(row, "F", rec.X[b]);
                t.Set(row, "Frms", ToDb(rec.Quantity, dB, rec.OctaveValues[b]));
            }
            break;
        }
        case DataKindFft: {
            for (const char* c : {"F", "A", "V", "S", "Fazes"}) t.SetVisible(c, true);
            const std::size_t first = SignalHeader(header).FirstLine();
            // The displayed count can exceed PointCount, for example 1600 for 1590 points; the
            // extra lines are zeros in the decoded arrays. The array sizes still cap the loop.
            const std::size_t u = std::min({static_cast<std::size_t>(std::max(DisplayedLines(rec.PointCount), 0)),
                                             rec.X.size(), rec.A.size(), rec.V.size(), rec.S.size()});
            for (std::size_t k = first; k < u; ++k) {
                const std::size_t row = t.AddRow();
                t.Set(row, "F", rec.X[k]);
                t.Set(row, "A", ToDb(QuantityA, dB, rec.A[k]));
                t.Set(row, "V", ToDb(QuantityV, dB, rec.V[k]));
                t.Set(row, "S", ToDb(QuantityS, dB, rec.S[k]));
                // `k` counts from 0 but FftPhase counts from 1. Lines without a phase keep an
                // empty cell.
                if (auto phase = FftPhase(rec, static_cast<int>(k) + 1)) t.Set(row, "Fazes", *phase);
            }
            break;
        }
        case DataKindBalance: {
            for (const char* c : std::span(kValueColumns).subspan(31)) t.SetVisible(c, true);
            FillBalance(t, rec);
            break;
        }
        case DataKindApfc: {
            for (const char* c : {"Fazes", "Ampl", "Frequency", "FrequencyMin"}) t.SetVisible(c, true);
            const std::size_t n = std::min({static_cast<std::size_t>(std::max(rec.PointCount, 0)), rec.X.size(),
                                             rec.A.size(), rec.S.size()});
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t row = t.AddRow();
                // For this kind S holds the phase and A the amplitude, so S is rounded to whole
                // degrees and not passed to ToDb.
                t.Set(row, "Fazes", base::RoundHalfEven(rec.S[i]));
                t.Set(row, "Ampl", ToDb(QuantityA, dB, rec.A[i]));
                t.Set(row, "Frequency", rec.X[i]);
                // Per second to per minute: 25 becomes 1500.
                t.Set(row, "FrequencyMin", rec.X[i] * 60);
            }
            break;
        }
        case DataKindAlignment: FillAlignmentValueRows(t, rec); break;
        // Time signals end up here too: they get no value rows, and all columns stay hidden.
        default: break;
    }
}

// Each kind handled in this function adds a single row, and only the cells set on it become
// visible columns.
void FillSummaryTable(RecordTable& t, const TNodeData& rec, bool dB) {
    t.HideAll();
    switch (rec.DataKind) {
        case DataKindOctave: {
            const std::size_t row = t.AddRow();
            // An octave spectrum has a level for its own quantity alone, so the columns of the
            // other two stay hidden.
            if (rec.Quantity == QuantityA) {
                t.Set(row, "Amplituda", ToDb(QuantityA, dB, rec.Amplitude));
                t.Set(row, "rms A", ToDb(QuantityA, dB, rec.RmsA));
            } else if (rec.Quantity == QuantityV) {
                t.Set(row, "rms V", ToDb(QuantityV, dB, rec.RmsV));
            } else if (rec.Quantity == QuantityS) {
                t.Set(row, "Diff", rec.PeakToPeak);
                t.Set(row, "rms S", ToDb(QuantityS, dB, rec.RmsS));
            }
            break;
        }
        case DataKindFft: {
            const std::size_t row = t.AddRow();
            const double rmsA = ToDb(QuantityA, dB, rec.RmsA);
            t.Set(row, "rms A", rmsA);
            t.Set(row, "rms V", ToDb(QuantityV, dB, rec.RmsV));
            t.Set(row, "rms S", ToDb(QuantityS, dB, rec.RmsS));
            t.Set(row, "Diff", 2 * 1.414214 * rmsA);
            if (rec.Quantity == QuantityA) t.Set(row, "Amplituda", ToDb(QuantityA, dB, rec.Amplitude));
            break;
        }
        case DataKindSignal: {
            const std::size_t row = t.AddRow();
            // Extremes and span of a time signal are shown as they are, whatever `dB` says.
            t.Set(row, "MaxAmp", rec.MaxValue);
            t.Set(row, "MinAmp", rec.MinValue);
            t.Set(row, "Diff", rec.PeakToPeak);
            break;
        }
        case DataKindBalance: {
            const BalanceHeader h(rec.Header);
            const std::size_t row = t.AddRow();
            // These are the counts as the header states them, without the limits of 14 points and
            // 8 planes that apply to the value rows.
            t.Set(row, "PointCount", static_cast<std::int64_t>(h.Points()));
            t.Set(row, "PlaneCount", static_cast<std::int64_t>(h.Planes()));
            t.Set(row, "UnknownK", static_cast<std::int64_t>(h.UnknownCoefficients()));
            t.Set(row, "Opti", static_cast<std::int64_t>(h.Optimizations()));
            t.Set(row, "Angle", static_cast<std::int64_t>(h.TachoAngle()));
            t.Set(row, "Frqc", static_cast<double>(h.RotationFrequency()));
            t.Set(row, "Mode", QuantityName(rec.Quantity));
            break;
        }
        case DataKindAlignment: FillAlignmentSummaryRows(t, rec); break;
        default: break;
    }
}

}  // namespace vmx::records
