/*
 * Turns the stored bytes of measurement records into physical values and statistics, and prepares
 * raw records for storage as doubles. DecodeRecord chooses the double or raw path, which
 * dispatches on the data kind; a decoder sizes the arrays, fills the measured quantity, and for an
 * FFT derives the other two by integration. Results go back into the record, whose header and
 * calibration block are shared state that some steps also rewrite. ConvertForStorage needs the
 * values still in raw form and returns new bytes, leaving their placement to the caller.
 * Averaging, band levels and polynomial fits work on records already decoded.
 */
#include "records/decoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "app/texts.h"
#include "base/mantissa.h"
#include "base/number_format.h"
#include "base/rounding.h"
#include "records/coefficients.h"
#include "records/kinds.h"

namespace vmx::records {
namespace {

// A calibration term of 0 (an instrument that was never calibrated) leaves no value to show;
// storing or drawing an infinity or NaN would spoil every sum, chart and export built on it.
double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Entry 3 is 0 in both window tables, so levels scaled with it end as 0 or NaN, and FiniteOrZero
// turns the NaN into 0.
constexpr float kWindowC[4] = {0.00586176f, 0.0095849f, 0.0115497f, 0.0f};
constexpr float kWindowD[4] = {0.61235f, 1.0f, 1.2052917f, 0.0f};
constexpr double kTwoPi = 6.283185307179586477;
constexpr double kPowerOfTwoGain[5] = {1, 2, 4, 8, 16};
constexpr double kOverallToPeak = 241.5546875;
constexpr char kPeakToPeakPicture[] = "\xE2\x80\xA1 #######0.###";

// Mantissa/exponent value of two calibration words (the exponent is stored as a whole word).
double CalWords(const TNodeData& rec, std::size_t mWord, std::size_t eWord) {
    const std::uint16_t m = U16At(rec.Calibration, 2 * mWord);
    const std::uint16_t e = U16At(rec.Calibration, 2 * eWord);
    // An exponent above 255 does not fit the one-byte parameter, and a cast would wrap 256 to 0.
    // The value is computed here as m * 2^-e instead, which is tiny: 65535 with e = 256 gives
    // about 5.7e-73.
    return e <= 255 ? base::MantissaValue(m, static_cast<std::uint8_t>(e)) : std::ldexp(static_cast<double>(m), -e);
}

float CalF32(const TNodeData& rec, std::size_t off) { return F32At(rec.Calibration, off); }
std::uint8_t CalByte(const TNodeData& rec, std::size_t off) { return ByteAt(rec.Calibration, off); }

// The array an integrator mode measures: A for Lin and Envelope, V for Int1, S for Int2.
ValueArray& MeasuredArray(TNodeData& rec, int mode) {
    if (mode == IntegratorInt1) return rec.V;
    if (mode == IntegratorInt2) return rec.S;
    return rec.A;
}

// The two arrays derived from the measured one.
std::array<ValueArray*, 2> DerivedArrays(TNodeData& rec, int mode) {
    // Together with MeasuredArray this names A, V and S once each in every mode. A decoder that
    // fills the measured array and clears or derives these two therefore leaves none of the unset
    // values from SizeSpectrum in them.
    if (mode == IntegratorInt1) return {&rec.A, &rec.S};
    if (mode == IntegratorInt2) return {&rec.V, &rec.A};
    return {&rec.V, &rec.S};
}

// Two doubles (one SSE2 register) processed together. Every lane does exactly the scalar arithmetic (IEEE division
// and multiplication round the same in a vector register), so results stay bit for bit those of
// the plain loops; only the number of instructions drops. The blends keep a zero frequency at zero
// without branching: the division by it still happens and its result is thrown away.
using Lanes = double __attribute__((vector_size(16)));
using LaneMask = long long __attribute__((vector_size(16)));
// Loops advance by this many values and need a scalar loop behind them for the remainder.
constexpr std::size_t kLanes = 2;

// The copy through memcpy allows an address that is not aligned to 16 bytes, which happens when a
// loop starts at an odd line.
Lanes LoadLanes(const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void StoreLanes(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// The caller chooses the starting bounds, and they take part in the result: {0, 0} keeps 0 inside
// the range. A NaN given to Add changes neither bound, because comparisons with it are false.
struct Extremes {
    double min, max;
    void Add(double v) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
};

void SetExtremes(TNodeData& rec, int quantity, const Extremes& e) {
    if (quantity == QuantityV) {
        rec.MinV = e.min;
        rec.MaxV = e.max;
    } else if (quantity == QuantityS) {
        rec.MinS = e.min;
        rec.MaxS = e.max;
    } else {
        rec.MinA = e.min;
        rec.MaxA = e.max;
    }
}

void SetRms(TNodeData& rec, int quantity, double rms) {
    if (quantity == QuantityV) rec.RmsV = rms;
    else if (quantity == QuantityS) rec.RmsS = rms;
    else rec.RmsA = rms;
}

// L / J / (K / d) / c: the instrument's overall level in physical units.
double OverallLevel(const TNodeData& rec) {
    const SignalHeader h(rec.Header);
    // Dividing by K / d multiplies by d, so this is L * d / (J * K * c). With L = 1000, J = 100, K
    // = 2 and window 1 (c = 0.0095849, d = 1) the level is about 521.65.
    return FiniteOrZero(h.OverallLevel() / SensitivityJ(rec) / (GainK(rec) / WindowD(rec.Window)) / WindowC(rec.Window));
}

// Int1 and Envelope change neither field. The Lin and Int2 results depend on the header's level,
// not on the decoded lines.
void PeakValuesFromLevel(TNodeData& rec) {
    if (rec.IntegratorMode == IntegratorLin) rec.Amplitude = OverallLevel(rec) / kOverallToPeak;
    else if (rec.IntegratorMode == IntegratorInt2) rec.PeakToPeak = OverallLevel(rec);
}

// X, A, V and S sized to `size` values in one allocation, the values unset: the decoder writes or
// zeroes every one.
void SizeSpectrum(TNodeData& rec, std::size_t size) {
    ValueArray* const arrays[] = {&rec.X, &rec.A, &rec.V, &rec.S};
    SizeTogether(arrays, size);
}

// For a decoder that fills just part of the lines, so the remainder must already be 0.
void ZeroedSpectrum(TNodeData& rec, std::size_t size) {
    SizeSpectrum(rec, size);
    for (ValueArray* a : {&rec.X, &rec.A, &rec.V, &rec.S}) std::fill(a->begin(), a->end(), 0.0);
}

// SetExtremes has to run first, since the overall extremes are copied from the fields of the
// record's quantity.
void FinishSignal(TNodeData& rec) {
    if (rec.Quantity == QuantityV) {
        rec.MaxValue = rec.MaxV;
        rec.MinValue = rec.MinV;
    } else if (rec.Quantity == QuantityS) {
        rec.MaxValue = rec.MaxS;
        rec.MinValue = rec.MinS;
    } else {
        rec.MaxValue = rec.MaxA;
        rec.MinValue = rec.MinA;
    }
    rec.PeakToPeak = rec.MaxValue - rec.MinValue;
    rec.PeakToPeakText = base::FormatPicture(kPeakToPeakPicture, rec.PeakToPeak);
    // The callers size X to PointCount, so a non-empty X makes PointCount - 1 a valid index. An
    // empty signal keeps its earlier XFirst and XLast.
    if (!rec.X.empty()) {
        rec.XFirst = rec.X.front();
        rec.XLast = rec.X[static_cast<std::size_t>(rec.PointCount) - 1];
    }
}

// Statistics of the 1/3-octave bands after the first used one.
void OctaveStatistics(TNodeData& rec) {
    const std::size_t first = SignalHeader(rec.Header).FirstLine();
    double sum = 0;
    // Starting from 0 keeps 0 in the range: bands of 3 and 5 give a minimum of 0 and a maximum of
    // 5.
    Extremes e{0, 0};
    for (std::size_t b = first; b < 34; ++b) {
        const double v = rec.OctaveValues[b];
        sum += v * v;
        e.Add(v);
    }
    // This is the root of the summed squares, not of their mean: bands of 3 and 4 give 5.
    SetRms(rec, rec.Quantity, std::sqrt(sum));
    SetExtremes(rec, rec.Quantity, e);
    if (rec.Quantity == QuantityA) rec.Amplitude = OverallLevel(rec) / kOverallToPeak;
    if (rec.Quantity == QuantityS && rec.IntegratorMode == IntegratorInt2) rec.PeakToPeak = OverallLevel(rec);
    rec.XFirst = kOctaveCentres.front();
    rec.XLast = kOctaveCentres.back();
}

double OctaveBandFromMantissa(const TNodeData& rec, std::size_t band) {
    // The band is 1-based. 34 two-byte mantissas come first, followed by one exponent byte per
    // band: band 1 uses offsets 0 and 68, band 34 uses 66 and 101. Band 0 would wrap the unsigned
    // offset.
    return MantissaAt(rec.Values, 2 * (band - 1), 67 + band);
}

// Replaces the record's point count with the fixed 34 bands, which the loops over OctaveValues
// rely on.
void PrepareOctave(TNodeData& rec) {
    rec.PointCount = 34;
    rec.X.assign(kOctaveCentres.begin(), kOctaveCentres.end());
    rec.OctaveValues.assign(34, 0);
}

// Sums and extremes of the four arrays of an FFT, line by line. Each quantity keeps its own lane,
// so every sum adds its lines in line order exactly as a scalar loop would.
class FftStatistics {
public:
    // One line given as the lanes (A, V) and (S, X).
    void Add(Lanes av, Lanes sx) {
        sumAv_ += av * av;
        sumSx_ += sx * sx;  // the X lane's sum is not used
        // The forms of std::min(m, v) and std::max(m, v), lane by lane.
        minAv_ = av < minAv_ ? av : minAv_;
        maxAv_ = maxAv_ < av ? av : maxAv_;
        minSx_ = sx < minSx_ ? sx : minSx_;
        maxSx_ = maxSx_ < sx ? sx : maxSx_;
    }
    void AddLine(const TNodeData& rec, std::size_t k) { Add(Lanes{rec.A[k], rec.V[k]}, Lanes{rec.S[k], rec.X[k]}); }
    void Store(TNodeData& rec) const {
        rec.RmsA = std::sqrt(sumAv_[0]);
        rec.RmsV = std::sqrt(sumAv_[1]);
        rec.RmsS = std::sqrt(sumSx_[0]);
        SetExtremes(rec, QuantityA, {minAv_[0], maxAv_[0]});
        SetExtremes(rec, QuantityV, {minAv_[1], maxAv_[1]});
        SetExtremes(rec, QuantityS, {minSx_[0], maxSx_[0]});
        rec.XFirst = minSx_[1];
        rec.XLast = maxSx_[1];
    }

private:
    // Everything starts at 0, so a minimum is at most 0 and a maximum at least 0, and Store writes
    // zeros when no line was added. For non-negative frequencies the XFirst it stores is therefore
    // 0.
    Lanes sumAv_{}, sumSx_{}, minAv_{}, maxAv_{}, minSx_{}, maxSx_{};
};

// Fills the two quantities the integrator mode did not measure for lines [from, to), and sets the
// RMS values and extremes over lines [statsFrom, to) (statsFrom <= from). Both happen in one pass
// so that the divisions of one line overlap the additions of the previous ones.
void IntegrateFft(TNodeData& rec, int mode, std::size_t statsFrom, std::size_t from, std::size_t to) {
    // The loops below index the four arrays without further checks, so the shortest one sets the
    // limit.
    to = std::min({to, rec.X.size(), rec.A.size(), rec.V.size(), rec.S.size()});
    FftStatistics stats;
    std::size_t k = statsFrom;
    // Lines before `from` enter the statistics with the values they already hold; nothing is
    // derived for them. The caller must have set them.
    for (; k < std::min(from, to); ++k) stats.AddLine(rec, k);
    const double* x = rec.X.data();
    double* a = rec.A.data();
    double* v = rec.V.data();
    double* s = rec.S.data();
    const Lanes zero = {0, 0};
    for (; k + kLanes <= to; k += kLanes) {
        const Lanes xs = LoadLanes(x + k);
        const LaneMask atZero = xs == zero;
        const Lanes w = kTwoPi * xs;
        Lanes as, vs, ss;
        // With w = 2 * pi * x, V gives A = w * V / 1000 and S = V * 1000 / w. At x = 50 and V =
        // 10, w is about 314.16, A about 3.142 and S about 31.83.
        if (mode == IntegratorInt1) {
            vs = LoadLanes(v + k);
            as = atZero ? zero : w * vs / 1000;
            ss = atZero ? zero : vs * 1000 / w;
            StoreLanes(a + k, as);
            StoreLanes(s + k, ss);
        } else if (mode == IntegratorInt2) {
            // V has to be computed before A here, because A is derived from the new V and not
            // directly from S.
            ss = LoadLanes(s + k);
            vs = atZero ? zero : w * ss / 1000;
            as = atZero ? zero : w * vs / 1000;
            StoreLanes(v + k, vs);
            StoreLanes(a + k, as);
        } else {
            as = LoadLanes(a + k);
            vs = atZero ? zero : as * 1000 / w;
            ss = atZero ? zero : vs * 1000 / w;
            StoreLanes(v + k, vs);
            StoreLanes(s + k, ss);
        }
        // Line k as (A, V) and (S, X), then line k + 1.
        stats.Add(__builtin_shufflevector(as, vs, 0, 2), __builtin_shufflevector(ss, xs, 0, 2));
        stats.Add(__builtin_shufflevector(as, vs, 1, 3), __builtin_shufflevector(ss, xs, 1, 3));
    }
    // Handles the last line when the number of lines is odd. The operations keep the order of the
    // paired loop so that a line's value does not depend on which loop reached it.
    for (; k < to; ++k) {
        const double w = kTwoPi * x[k];
        if (mode == IntegratorInt1) {
            a[k] = x[k] == 0 ? 0 : w * v[k] / 1000;
            s[k] = x[k] == 0 ? 0 : v[k] * 1000 / w;
        } else if (mode == IntegratorInt2) {
            v[k] = x[k] == 0 ? 0 : w * s[k] / 1000;
            a[k] = x[k] == 0 ? 0 : w * v[k] / 1000;
        } else {
            v[k] = x[k] == 0 ? 0 : a[k] * 1000 / w;
            s[k] = x[k] == 0 ? 0 : v[k] * 1000 / w;
        }
        stats.AddLine(rec, k);
    }
    // Overwrites the three RMS values, the extremes, XFirst and XLast. A caller that wants other
    // values in those fields must set them after this call.
    stats.Store(rec);
}

void DecodeConvertedFft(TNodeData& rec) {
    // Without an upper frequency there is no line spacing to compute; the record's arrays stay as
    // they were and Derived is not set.
    if (rec.FreqMax == 0) return;
    const SignalHeader h(rec.Header);
    const int n = rec.PointCount;
    const int u = DisplayedLines(n);
    // The stored and the displayed line counts can differ either way, and the arrays must hold the
    // larger: stored values are read up to n, while derived ones go up to u.
    const std::size_t size = static_cast<std::size_t>(std::max(n, u));
    SizeSpectrum(rec, size);
    const std::size_t h16 = h.FirstLine();
    // The spacing is kept in single precision as the instrument computes it. A zero sampling
    // period falls back to the upper frequency, which the loader derived from the same header.
    float df = 0;
    if (u > 0) {
        if (h.ExplicitSizes() || h.SamplingPeriod() == 0) df = static_cast<float>(static_cast<double>(rec.FreqMax) / u);
        else df = static_cast<float>((390625.0 / h.SamplingPeriod()) / u);
    }
    const auto top = static_cast<std::size_t>(std::max(u, 0));
    // SizeSpectrum leaves the values unset, so lines outside the used range must be cleared
    // explicitly.
    ZeroOutside(rec.X, h16, top);
    for (std::size_t k = h16; k < top; ++k) rec.X[k] = static_cast<double>(k) * df;

    ValueArray& measured = MeasuredArray(rec, rec.IntegratorMode);
    const auto stored = static_cast<std::size_t>(std::max(n, 0));
    // Reads no further than the stored count; when more lines are displayed than stored, the next
    // step clears the rest.
    F64ArrayAt(rec.Values, 0, std::span(measured).first(stored));
    ZeroOutside(measured, 0, stored);
    // Lines before the first used one and past the displayed ones stay 0; the statistics read
    // the line before the first.
    for (ValueArray* derived : DerivedArrays(rec, rec.IntegratorMode)) ZeroOutside(*derived, h16, top);
    // Statistics begin one line before integration does: with a first line of 3 they start at 2. A
    // first line of 0 is kept at 0, as subtracting 1 would wrap the unsigned index.
    IntegrateFft(rec, rec.IntegratorMode, h16 > 0 ? h16 - 1 : 0, h16, top);

    // A header with explicit sizes carries its own overall RMS, which replaces the one summed from
    // the lines. This must follow IntegrateFft, or that call would overwrite it. In Lin mode an
    // RMS of 1 gives an amplitude of about 1.414.
    if (h.ExplicitSizes()) {
        const double f = h.OverallRms();
        switch (rec.IntegratorMode) {
            case IntegratorLin: rec.Amplitude = std::sqrt(2.0) * f; rec.RmsA = f; break;
            case IntegratorInt1: rec.RmsV = f; break;
            case IntegratorInt2: rec.PeakToPeak = h.OverallLevel(); rec.RmsS = f; break;
            default: break;
        }
    } else {
        PeakValuesFromLevel(rec);
    }
    rec.Derived = 1;
}

void DecodeConvertedOctave(TNodeData& rec) {
    PrepareOctave(rec);
    F64ArrayAt(rec.Values, 0, rec.OctaveValues);
    OctaveStatistics(rec);
    rec.Derived = 1;
}

// Gain of a valid calibration block; 0 when the block has to be replaced by the defaults.
double SignalGain(TNodeData& rec) {
    // The smallest usable factors are checked before the product is built, so a return of 0 can
    // serve as the signal to write defaults. That check comes first and leaves the block
    // unchanged.
    if (!CalibrationValid(rec.Calibration) || CalF32(rec, 106) < 0.000001f || CalF32(rec, 172) < 0.000001f ||
        CalF32(rec, 244) < 0.00001f)
        return 0;
    float scale = CalF32(rec, 244);
    // A factor outside 1.2 to 5 is replaced in the block itself, not just in this product, so
    // later reads of the record see 2.32 as well.
    if (scale < 1.2f || scale > 5.0f) {
        scale = 2.32f;
        PutF32At(rec.Calibration, 244, scale);
    }
    // The channel picks the slot of the per-channel bytes and float tables. For channel 1 with
    // byte 61 equal to 0x21, r is 2 and the first factor is read at 124 + 16 + 8 = 148. The
    // power-of-two index comes from the low half of byte 60 whatever the channel: 3 gives a gain
    // of 8.
    const std::size_t ch = CalByte(rec, 249);
    const std::size_t q = CalByte(rec, 63 + ch);
    const std::size_t r = CalByte(rec, 60 + ch) / 16;
    const std::size_t gainIndex = CalByte(rec, 60) & 15;
    // An index past the gain table (a damaged block) leaves that factor out.
    const double powerGain = gainIndex < 5 ? kPowerOfTwoGain[gainIndex] : 1.0;
    double g = CalF32(rec, 124 + 16 * ch + 4 * r);
    g *= powerGain;
    g *= CalF32(rec, 172 + 16 * ch + 4 * q);
    // Setting 3 uses a fixed 10 in place of the channel's stored factor. The two conditional
    // factors that follow fall back to 1, which leaves the product unchanged.
    g *= q == 3 ? 10.0 : static_cast<double>(CalF32(rec, 106 + 4 * ch));
    g *= (CalByte(rec, 69 + ch) != 10 && q != 0) ? static_cast<double>(CalF32(rec, 236 + 4 * ch)) : 1.0;
    g *= (CalByte(rec, 75) & 0x80) ? static_cast<double>(CalF32(rec, ch == 0 ? 204 : 216)) : 1.0;
    g *= scale;
    return g;
}

void DecodeConvertedSignal(TNodeData& rec) {
    const std::size_t n = static_cast<std::size_t>(rec.PointCount);
    SizeSpectrum(rec, n);
    for (ValueArray* derived : DerivedArrays(rec, rec.IntegratorMode)) std::fill(derived->begin(), derived->end(), 0.0);
    double timeBase;
    const float tb = CalF32(rec, 77);
    // The calibration's own time value is preferred, but needs a valid block and a non-zero value
    // to divide by. Otherwise the header's sampling period decides.
    if (CalibrationValid(rec.Calibration) && tb != 0) {
        timeBase = 1000 / tb;
    } else {
        // A zero period is replaced by 1 in the record's header before the division, so the change
        // outlasts this call.
        if (SignalHeader(rec.Header).SamplingPeriod() == 0) PutU16At(rec.Header, 10, 1);
        timeBase = 1000000.0 / SignalHeader(rec.Header).SamplingPeriod();
    }
    {
        const double count = static_cast<double>(n);
        double* x = rec.X.data();
        std::size_t i = 0;
        Lanes index = {0, 1};
        const Lanes step = {kLanes, kLanes};
        // Point i lies at i * timeBase / n, so the last point is one step short of the full time
        // base: 1000 points over 200 end at 199.8. Both loops use the same order of operations.
        for (; i + kLanes <= n; i += kLanes, index += step) StoreLanes(x + i, index * timeBase / count);
        for (; i < n; ++i) x[i] = static_cast<double>(i) * timeBase / count;
    }

    double g = SignalGain(rec);
    // The defaults are written into the block, but this decode uses a gain of exactly 1, so the
    // stored values pass through unscaled.
    if (g == 0) {
        WriteCalibrationDefaults(rec);
        g = 1.0;
    }
    const double scale = 1 / g;
    ValueArray& measured = MeasuredArray(rec, rec.IntegratorMode);
    F64ArrayAt(rec.Values, 0, std::span(measured).first(n));
    // The bounds start inverted so that the first sample sets both and 0 is not forced into the
    // range. This relies on samples staying within 10000000 of zero on either side.
    Extremes e{10000000, -10000000};
    for (std::size_t i = 0; i < n; ++i) {
        const double v = measured[i] * scale;
        measured[i] = v;
        e.Add(v);
    }
    SetExtremes(rec, rec.IntegratorMode == IntegratorInt1 ? QuantityV : rec.IntegratorMode == IntegratorInt2 ? QuantityS : QuantityA, e);
    FinishSignal(rec);
    rec.Derived = 1;
}

bool NoiseKept(int line, int reading, int threshold) { return threshold >= line ? reading > 7 : reading > 2; }

void DecodeRawFft(bool noiseReduction, TNodeData& rec) {
    const SignalHeader h(rec.Header);
    const int n = rec.PointCount;
    const int e = DisplayedLines(n);
    const std::size_t size = static_cast<std::size_t>(std::max(n, e));
    ZeroedSpectrum(rec, size);
    const std::size_t h16 = h.FirstLine();
    const auto top = static_cast<std::size_t>(std::max(e, 0));
    const int threshold = NoiseThreshold(rec.FreqMax, rec.FreqMin);
    // Int1 and Int2 readings need one more divisor from the calibration words; in the other modes
    // it is left out. A divisor of 0 is caught by FiniteOrZero in the loop.
    double integrator = 1;
    if (rec.IntegratorMode == IntegratorInt1) integrator = CalWords(rec, 18, 19);
    if (rec.IntegratorMode == IntegratorInt2) integrator = CalWords(rec, 20, 21);
    ValueArray& measured = MeasuredArray(rec, rec.IntegratorMode);
    for (std::size_t k = h16; k < top; ++k) {
        double raw = U16At(rec.Values, 2 * k);
        // The noise test takes line numbers from 1 while k counts from 0. It looks at the raw
        // reading, so it has to come before scaling.
        if (noiseReduction && !NoiseKept(static_cast<int>(k) + 1, static_cast<int>(raw), threshold)) raw = 0;
        double v = raw / SensitivityJ(rec) / (GainK(rec) / WindowD(rec.Window));
        if (rec.IntegratorMode == IntegratorInt1 || rec.IntegratorMode == IntegratorInt2) v /= integrator;
        measured[k] = FiniteOrZero(v);
    }
    IntegrateFft(rec, rec.IntegratorMode, h16, h16, top);
    PeakValuesFromLevel(rec);
    rec.XFirst = h16 < size ? rec.X[h16] : 0;
    rec.XLast = top > 0 ? rec.X[top - 1] : 0;
    rec.Derived = 1;
}

void DecodeRawOctave(TNodeData& rec) {
    PrepareOctave(rec);
    const std::size_t first = SignalHeader(rec.Header).FirstLine();
    // Bands up to the first line keep the 0 that PrepareOctave gave them.
    for (std::size_t b = first + 1; b <= 34; ++b) rec.OctaveValues[b - 1] = OctaveBandFromMantissa(rec, b);
    OctaveStatistics(rec);
    rec.Derived = 1;
}

void DecodeRawSignal(TNodeData& rec) {
    const std::size_t n = static_cast<std::size_t>(rec.PointCount);
    SizeSpectrum(rec, n);
    for (ValueArray* derived : DerivedArrays(rec, rec.IntegratorMode)) std::fill(derived->begin(), derived->end(), 0.0);
    if (SignalHeader(rec.Header).SamplingPeriod() == 0) PutU16At(rec.Header, 10, 1);
    const double period = SignalHeader(rec.Header).SamplingPeriod();
    const double j = SensitivityJ(rec), k = GainK(rec);
    double integrator = 1;
    if (rec.IntegratorMode == IntegratorInt1) integrator = CalWords(rec, 18, 19);
    if (rec.IntegratorMode == IntegratorInt2) integrator = CalWords(rec, 20, 21);
    ValueArray& measured = MeasuredArray(rec, rec.IntegratorMode);
    Extremes e{0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        // A period of 500 puts the points 0.5 apart.
        rec.X[i] = static_cast<double>(i) * period / 1000;
        // The words are unsigned with their zero at 32768, so 0 becomes -32768 and 65535 becomes
        // 32767.
        const double r = static_cast<double>(U16At(rec.Values, 2 * i)) - 32768;
        double v = r / j / k;
        if (rec.IntegratorMode == IntegratorInt1 || rec.IntegratorMode == IntegratorInt2) v /= integrator;
        v = FiniteOrZero(v);
        measured[i] = v;
        // The first sample seeds both bounds, so a signal that stays above 0 keeps its true
        // minimum. An empty signal leaves both at 0.
        if (i == 0) e = {v, v};
        e.Add(v);
    }
    SetExtremes(rec, rec.IntegratorMode == IntegratorInt1 ? QuantityV : rec.IntegratorMode == IntegratorInt2 ? QuantityS : QuantityA, e);
    FinishSignal(rec);
    rec.Derived = 1;
}

// Serves both the raw and the converted path, because ConvertForStorage copies this kind's bytes
// in their original layout.
void DecodeApfc(TNodeData& rec) {
    const std::size_t n = static_cast<std::size_t>(rec.PointCount);
    SizeSpectrum(rec, n);
    std::fill(rec.V.begin(), rec.V.end(), 0.0);  // the one array a frequency response has no values for
    const ApfcHeader h(rec.Header);
    const double f0 = h.InitialFrequency(), f1 = h.FinalFrequency();
    const int step = h.StepLength();
    // Step codes 4 and 8 mean 3 and 6 points per octave; other non-zero codes are taken as 12.
    // Code 0 selects linear spacing below and does not use this number.
    const int perOctave = step == 4 ? 3 : step == 8 ? 6 : 12;
    Extremes ea{0, 0}, es{0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        // The block holds 8 bytes per point in consecutive runs: A mantissas, X mantissas, A
        // exponents, X exponents, then signed S words. With n = 100, point 3 reads A at 6 and 403,
        // X at 206 and 503, and S at 606.
        double x = MantissaAt(rec.Values, 2 * n + 2 * i, 5 * n + i);
        // A stored frequency of 0 is rebuilt from the header. Linear steps from 10 to 110 over 100
        // points give 10 + i, ending at 109. With 3 points per octave from 10, point 3 lies at 20.
        if (x == 0) {
            if (step == 0) x = f0 + (f1 - f0) * static_cast<double>(i) / static_cast<double>(n);
            else x = f0 * std::pow(2.0, static_cast<double>(i) / perOctave);
        }
        rec.X[i] = x;
        rec.A[i] = MantissaAt(rec.Values, 2 * i, 4 * n + i);
        rec.S[i] = I16At(rec.Values, 6 * n + 2 * i);
        ea.Add(rec.A[i]);
        es.Add(rec.S[i]);
    }
    SetExtremes(rec, QuantityA, ea);
    SetExtremes(rec, QuantityS, es);
    // The range comes from the header's limits, so XLast can differ from the last value in X.
    rec.XFirst = f0;
    rec.XLast = f1;
    rec.Derived = 1;
}

}  // namespace

// The mask keeps the index inside the four entries for any code, negative ones included.
float WindowC(int window) { return kWindowC[window & 3]; }
float WindowD(int window) { return kWindowD[window & 3]; }

double SensitivityJ(const TNodeData& rec) { return SignalHeader(rec.Header).Sensitivity(); }

double GainK(const TNodeData& rec) {
    // Two neighbouring codes share one gain: 4 and 5 both read mantissa word 2 and exponent word
    // 11.
    const std::size_t k = SignalHeader(rec.Header).GainCode() / 2;
    return CalWords(rec, k, 9 + k);
}

// Both bits of 0x82 must be set: 0x83 passes, 0x80 alone does not.
bool CalibrationValid(std::span<const std::uint8_t, kCalibrationSize> cal) { return (cal[248] & 0x82) == 0x82; }

void WriteCalibrationDefaults(TNodeData& rec) {
    // Writes a run of floats from a byte offset, four bytes apart. The rows at 124 and 172 are
    // spaced 16 bytes per channel, matching the offsets SignalGain computes. The third value at
    // 236 lands on 244, the scale factor SignalGain checks.
    auto put = [&](std::size_t off, std::initializer_list<float> values) {
        for (float v : values) {
            PutF32At(rec.Calibration, off, v);
            off += 4;
        }
    };
    for (std::size_t ch = 0; ch < 3; ++ch) put(124 + 16 * ch, {0.5f, 5.0f, 50.0f, 500.0f});
    put(172, {1.0f, 0.09f, 0.009f, 1.0f});
    put(188, {1.0f, 0.09f, 0.009f, 1.0f});
    put(204, {0.15f, 0.09f, 0.009f, 0.15f});
    put(220, {0.0003136f, 0.00005f, 0.0001f, 0.00005f});
    put(236, {1.0f, 1.0f, 2.32f});
    put(106, {100.0f, 100.0f, 10.0f});
    // In a block marked valid, the setting bytes are kept and just the float tables are replaced.
    if (!CalibrationValid(rec.Calibration)) {
        const std::size_t ch = rec.Calibration[249];
        rec.Calibration[75] = 0x80;
        // The channel number comes from the block being repaired and can be as high as 255, so the
        // derived offsets are checked against the block size before writing.
        if (63 + ch < kCalibrationSize) rec.Calibration[63 + ch] = static_cast<std::uint8_t>(rec.IntegratorMode);
        if (60 + ch < kCalibrationSize) rec.Calibration[60 + ch] = 1;
        rec.Calibration[60] = 1;
    }
}

// Gives the last line, counted from 1, to which NoiseKept applies its stricter limit. A lower
// frequency of 2 shortens that range, and upper frequencies not listed use 4.
int NoiseThreshold(int freqMax, int freqMin) {
    const bool low = freqMin == 2;
    switch (freqMax) {
        case 40: return low ? 30 : 125;
        case 100: return low ? 16 : 50;
        case 200: return low ? 8 : 25;
        case 400: return low ? 4 : 15;
        case 1000: return low ? 4 : 7;
        default: return 4;
    }
}

std::vector<std::uint8_t> ConvertForStorage(TNodeData& rec, std::string_view instrumentVersion, bool noiseReduction) {
    // The comparison is by characters, not by number, so it orders versions properly when they are
    // zero-padded digits of the same width. An empty version counts as older.
    const bool newer = instrumentVersion >= std::string_view("080101000");
    const SignalHeader h(rec.Header);
    const std::size_t h16 = h.FirstLine();
    std::vector<std::uint8_t> out;
    // Takes a value index, not a byte offset, and replaces infinities and NaN with 0 before they
    // are stored.
    auto putDouble = [&out](std::size_t i, double v) { PutF64At(out, 8 * i, FiniteOrZero(v)); };

    switch (rec.DataKind) {
        case DataKindOctave: {
            out.assign(34 * 8, 0);
            for (std::size_t b = h16 + 1; b <= 34; ++b) putDouble(b - 1, OctaveBandFromMantissa(rec, b));
            break;
        }
        case DataKindFft: {
            const auto n = static_cast<std::size_t>(std::max(rec.PointCount, 0));
            const auto e = static_cast<std::size_t>(std::max(DisplayedLines(rec.PointCount), 0));
            // The output covers the stored lines, and those that the loop skips remain 0.
            out.assign(8 * n, 0);
            const double o = newer && rec.FreqMin == 2 ? CalWords(rec, 28, 29) : 1.0;
            const double m = newer && rec.FreqMax <= 204 ? CalWords(rec, 52, 61) : 1.0;
            const double j = SensitivityJ(rec);
            const double kd = GainK(rec) / WindowD(rec.Window);
            const int threshold = NoiseThreshold(rec.FreqMax, rec.FreqMin);
            // Newer instruments count the first used line one lower.
            const std::size_t first = (newer ? h16 : h16 + 1);
            double sumSquares = 0;
            // Lines count from 1 here. The lower bound of 1 matters for newer instruments with a
            // first line of 0, where i - 1 would wrap.
            for (std::size_t i = std::max<std::size_t>(first, 1); i <= std::min(e, n); ++i) {
                double raw = U16At(rec.Values, 2 * (i - 1));
                if (noiseReduction && !NoiseKept(static_cast<int>(i), static_cast<int>(raw), threshold)) raw = 0;
                double v;
                if (rec.IntegratorMode == IntegratorInt1) v = raw / j / kd / CalWords(rec, 18, 19) * o * m;
                else if (rec.IntegratorMode == IntegratorInt2) v = raw / j / kd / CalWords(rec, 20, 21) * o * m;
                else v = raw / j / kd * o * m;
                v = FiniteOrZero(v);
                sumSquares += v * v;
                putDouble(i - 1, v);
            }
            // Recomputes the header's level from the converted lines by multiplying with the
            // factors that OverallLevel divides by. The constant is 2 * sqrt(2), the ratio of
            // peak-to-peak to RMS for a sine.
            if (newer && rec.IntegratorMode == IntegratorInt2) {
                const double level = 2.82842712 * std::sqrt(sumSquares) * j * kd * WindowC(rec.Window);
                // Converting a NaN or an out-of-range double to a 16-bit integer is undefined, and
                // clamp does not remove a NaN. Both are handled before the cast: 70000 becomes
                // 65535.
                const double clamped = std::isfinite(level) ? std::clamp(level, 0.0, 65535.0) : 0.0;
                PutU16At(rec.Header, 4, static_cast<std::uint16_t>(base::RoundHalfEven(clamped)));
            }
            break;
        }
        case DataKindSignal: {
            const auto n = static_cast<std::size_t>(std::max(rec.PointCount, 0));
            out.assign(8 * n, 0);
            const double j = SensitivityJ(rec), k = GainK(rec);
            // Window 3 makes this 0 / 0; the resulting NaN is stored as 0 by putDouble.
            const double cd = static_cast<double>(WindowC(rec.Window)) / WindowD(rec.Window);
            for (std::size_t i = 0; i < n; ++i) {
                const double r = static_cast<double>(U16At(rec.Values, 2 * i)) - 32736;
                double v;
                if (rec.IntegratorMode == IntegratorInt1) v = r / j / k / cd / 22.164;
                else if (rec.IntegratorMode == IntegratorInt2) v = r / j / k / cd / (2 * CalWords(rec, 28, 29));
                else v = r / j / k / cd / 241.55468;
                putDouble(i, v);
            }
            break;
        }
        case DataKindBalance: {
            // The header decides the output length: longer input is cut off, and shorter input is
            // followed by zeros.
            const std::size_t size = BalanceHeader(rec.Header).DataBytes();
            out.assign(size, 0);
            std::copy_n(rec.Values.begin(), std::min(size, rec.Values.size()), out.begin());
            break;
        }
        case DataKindApfc: {
            const std::size_t size = 8 * static_cast<std::size_t>(std::max(rec.PointCount, 0));
            out.assign(size, 0);
            std::copy_n(rec.Values.begin(), std::min(size, rec.Values.size()), out.begin());
            break;
        }
        default: out = rec.Values; break;
    }
    return out;
}

void DecodeConverted(TNodeData& rec) {
    // Templates keep their arrays and Derived flag as they are. Kinds without a decoder, balance
    // among them, are also left alone.
    if (rec.IsTemplate) return;
    switch (rec.DataKind) {
        case DataKindFft: DecodeConvertedFft(rec); break;
        case DataKindOctave: DecodeConvertedOctave(rec); break;
        case DataKindSignal: DecodeConvertedSignal(rec); break;
        case DataKindApfc: DecodeApfc(rec); break;
        default: break;
    }
}

void DecodeRaw(bool noiseReduction, TNodeData& rec) {
    if (rec.IsTemplate) return;
    switch (rec.DataKind) {
        case DataKindFft: DecodeRawFft(noiseReduction, rec); break;
        case DataKindOctave: DecodeRawOctave(rec); break;
        case DataKindSignal: DecodeRawSignal(rec); break;
        case DataKindApfc: DecodeApfc(rec); break;
        default: break;
    }
}

// Noise reduction affects raw FFT records alone. For records stored as doubles the choice was made
// during conversion, so the flag is ignored.
void DecodeRecord(TNodeData& rec, bool noiseReduction) {
    // Time signals with explicit sizes always hold doubles.
    const bool doubles = rec.StoredAsDoubles || (rec.DataKind == DataKindSignal && SignalHeader(rec.Header).ExplicitSizes());
    if (doubles) DecodeConverted(rec);
    else DecodeRaw(noiseReduction, rec);
}

std::vector<TNodeData> AverageRecords(const std::vector<const TNodeData*>& records, int method) {
    std::vector<TNodeData> averages;
    std::vector<int> counts;
    // Maps kind, point count and quantity to an index in `averages`. An index stays valid when
    // push_back moves the elements, which a pointer would not. Groups come out in the order in
    // which they first appear.
    std::map<std::tuple<int, int, int>, std::size_t> groups;
    auto add = [method](ValueArray& sum, const ValueArray& values) {
        const std::size_t n = std::min(sum.size(), values.size());
        for (std::size_t i = 0; i < n; ++i) sum[i] += method == 1 ? values[i] * values[i] : values[i];
    };
    auto addOne = [method](double& sum, double v) { sum += method == 1 ? v * v : v; };
    for (const TNodeData* rec : records) {
        // Null entries and kinds other than octave and FFT are skipped without being counted.
        if (rec == nullptr || (rec->DataKind != DataKindOctave && rec->DataKind != DataKindFft)) continue;
        const auto key = std::make_tuple(static_cast<int>(rec->DataKind), rec->PointCount, static_cast<int>(rec->Quantity));
        auto it = groups.find(key);
        if (it == groups.end()) {
            TNodeData avg = CreateEmptyRecord(rec->DataKind, rec->PointCount, rec->Quantity);
            avg.Name = base::FormatText("%s, %s, %s(%d), %s",
                                        {app::Tr("StrAverageData"), app::Tr(method == 0 ? "strAverageMethod0" : "strAverageMethod1"),
                                         records::KindName(rec->DataKind), static_cast<std::int64_t>(rec->PointCount),
                                         QuantityName(rec->Quantity)});
            if (rec->DataKind == DataKindFft) avg.IntegratorMode = rec->IntegratorMode;
            it = groups.emplace(key, averages.size()).first;
            averages.push_back(std::move(avg));
            counts.push_back(0);
        }
        TNodeData& avg = averages[it->second];
        ++counts[it->second];
        const std::size_t nx = std::min(avg.X.size(), rec->X.size());
        // X is copied, not averaged, so the axis of the group's last record remains.
        std::copy_n(rec->X.begin(), nx, avg.X.begin());
        if (rec->DataKind == DataKindOctave) {
            add(avg.OctaveValues, rec->OctaveValues);
            addOne(avg.Amplitude, rec->Amplitude);
            addOne(avg.PeakToPeak, rec->PeakToPeak);
        } else {
            add(avg.A, rec->A);
            add(avg.V, rec->V);
            add(avg.S, rec->S);
        }
    }
    for (std::size_t g = 0; g < averages.size(); ++g) {
        TNodeData& avg = averages[g];
        const double n = counts[g];
        auto finish = [method, n](double& v) { v = method == 1 ? std::sqrt(v) : v / n; };
        auto rms = [](const ValueArray& values) {
            double sum = 0;
            for (double v : values) sum += v * v;
            return std::sqrt(sum);
        };
        if (avg.DataKind == DataKindOctave) {
            for (double& v : avg.OctaveValues) finish(v);
            finish(avg.Amplitude);
            finish(avg.PeakToPeak);
            // Octave records have one value array, so the same RMS goes into the three fields.
            avg.RmsA = avg.RmsV = avg.RmsS = rms(avg.OctaveValues);
        } else {
            for (auto* arr : {&avg.A, &avg.V, &avg.S})
                for (double& v : *arr) finish(v);
            // The RMS values are computed from the averaged lines, not averaged from the records'
            // own RMS values, so they match the arrays returned.
            avg.RmsA = rms(avg.A);
            avg.RmsV = rms(avg.V);
            avg.RmsS = rms(avg.S);
        }
        avg.Derived = 1;
    }
    return averages;
}

double BandLevel(std::span<const double> values, int line, int n, int quantity, bool dB, bool withNeighbours) {
    n = std::min(n, static_cast<int>(values.size()));
    // Lines count from 1. A line outside the available values is treated as level 0, still passed
    // through ToDb so the result has the requested scale.
    if (line < 1 || line > n) return ToDb(quantity, dB, 0);
    double v;
    if (withNeighbours) {
        double sum = 0;
        for (int i = std::max(line - 1, 1); i <= std::min(line + 1, n); ++i) {
            const double x = values[static_cast<std::size_t>(i - 1)];
            sum += x * x;
        }
        v = std::sqrt(sum);
    } else {
        v = values[static_cast<std::size_t>(line - 1)];
    }
    return ToDb(quantity, dB, v);
}

std::array<double, 7> PolynomialFit(const TNodeData& rec, int array, int degree) {
    std::array<double, 7> a{};
    if (degree < 1 || degree > 6) return a;
    // FFT records in modes other than Envelope get the constant polynomial 1 without a fit.
    if (rec.DataKind == DataKindFft && rec.IntegratorMode != IntegratorEnvelope) {
        a[0] = 1;
        return a;
    }
    const ValueArray& y = array == 1 ? rec.V : array == 2 ? rec.S : rec.A;
    const std::size_t points = std::min({static_cast<std::size_t>(std::max(rec.PointCount, 0)), rec.X.size(), y.size()});
    const int m = degree + 1;
    // Degree 6 needs 7 rows, plus a column for the right-hand side, which sits at index m. The
    // power sums go up to x^12, hence 13 powers.
    long double mat[7][8] = {};
    // Normal equations: sum of x^(j+k) against sum of y*x^j.
    for (std::size_t i = 0; i < points; ++i) {
        const long double x = rec.X[i];
        long double powers[13];
        powers[0] = 1;
        for (int p = 1; p < 2 * m - 1; ++p) powers[p] = powers[p - 1] * x;
        for (int j = 0; j < m; ++j) {
            for (int k = 0; k < m; ++k) mat[j][k] += powers[j + k];
            mat[j][m] += static_cast<long double>(y[i]) * powers[j];
        }
    }
    // Gaussian elimination in the given row order.
    for (int k = 0; k < m; ++k) {
        // A zero pivot means the points do not determine the polynomial, as when there are no
        // points. The coefficients returned are then still zero. Passing this test for each row
        // also makes the division in the back substitution valid.
        if (mat[k][k] == 0) return a;
        for (int i = k + 1; i < m; ++i) {
            const long double f = mat[i][k] / mat[k][k];
            for (int c = k; c <= m; ++c) mat[i][c] -= f * mat[k][c];
        }
    }
    long double solution[7] = {};
    // Solves from the last row upwards, since a row needs the coefficients of the higher powers
    // first.
    for (int k = m - 1; k >= 0; --k) {
        long double s = mat[k][m];
        for (int c = k + 1; c < m; ++c) s -= mat[k][c] * solution[c];
        solution[k] = s / mat[k][k];
    }
    for (int k = 0; k < m; ++k) a[static_cast<std::size_t>(k)] = static_cast<double>(solution[k]);
    return a;
}

// Coefficients run from the constant term upwards: 1, 2 and 3 at x = 2 give 1 + 4 + 12 = 17. The
// zeros PolynomialFit leaves above the chosen degree add nothing for ordinary x.
double PolynomialValue(const std::array<double, 7>& coefficients, double x) {
    double sum = 0, power = 1;
    for (double c : coefficients) {
        sum += c * power;
        power *= x;
    }
    return sum;
}

}  // namespace vmx::records
