/*
 * Gives names to the bytes and bit fields of the stored header, with one small class per family of
 * record kinds because the same offset means different things in each. The views keep no decoded
 * state: an accessor reads the bytes when called, so a change to the header shows at once, and the
 * bytes must outlive the view. The caller picks the view by record kind; nothing in a view checks
 * that the choice is right.
 */
#pragma once
// Read-only views of the 74-byte measurement header, one per kind family. A view over a short
// header reads missing fields as 0.
#include <cstdint>
#include <span>

#include "records/blob_fields.h"

namespace vmx::records {

// The last field of SignalHeader, a float at 70, ends exactly at this size.
inline constexpr std::size_t kHeaderSize = 74;
inline constexpr std::size_t kCalibrationSize = 256;
inline constexpr std::size_t kTemplateDataSize = 65;

// Kinds 3 (1/3 octave), 4 (FFT) and 6 (time signal).
class SignalHeader {
public:
    explicit SignalHeader(Bytes h) : h_(h) {}
    bool AveragingOn() const { return Bit(0, 1); }
    int StartMode() const { return (ByteAt(h_, 0) >> 5) & 3; }
    int Trigger() const { return Bit(0, 7); }
    // Two bits can also give 3, which matches no quantity and has an empty name.
    int Quantity() const { return ByteAt(h_, 1) & 3; }
    int IntegratorMode() const { return (ByteAt(h_, 1) >> 2) & 3; }
    int AveragingType() const { return Bit(1, 5); }
    int SensorKind() const { return Bit(1, 6); }
    int LowFreqSelect() const { return Bit(1, 7); }
    int Window() const { return ByteAt(h_, 2) & 3; }
    double EnvelopeCarrier() const;  // 31.5, 16, 8, 4
    int LineCountSelect() const { return (ByteAt(h_, 2) >> 4) & 3; }
    // LoadMeasurement clears this bit in the record's header when the stored values are shorter
    // than expected, so read it again after loading.
    bool PhaseFollows() const { return Bit(3, 0); }  // a phase spectrum follows the amplitudes
    bool Tracking() const { return Bit(3, 3); }
    bool HasPhase() const { return Bit(3, 4); }
    int Booster() const { return Bit(3, 6); }
    int AveragingDomain() const { return Bit(3, 7); }
    std::uint16_t OverallLevel() const { return U16At(h_, 4); }
    std::uint16_t StartDelay() const { return U16At(h_, 6); }
    std::int16_t Averages() const { return I16At(h_, 8); }
    std::uint16_t SamplingPeriod() const { return U16At(h_, 10); }
    double Sensitivity() const { return MantissaAt(h_, 12, 14); }  // J
    bool StoredAsDoubles() const { return Bit(15, 0); }
    bool ExplicitSizes() const { return Bit(15, 1); }
    std::uint16_t FirstLine() const { return U16At(h_, 16); }  // h16
    std::uint16_t GainCode() const { return U16At(h_, 18); }
    // With ExplicitSizes this is the line or point count itself; otherwise a time signal counts in
    // blocks of 1024 points, so 4 means 4096.
    std::uint16_t SizeField() const { return U16At(h_, 20); }
    // Table entries are four bytes, degrees then line, with i from 0: entry 1 has its degrees at
    // 26 and its line at 28. Entry 9 is the last to end before the trigger threshold at 62.
    std::int16_t PhaseTableDegrees(int i) const { return I16At(h_, 22 + 4 * static_cast<std::size_t>(i)); }
    std::uint16_t PhaseTableLine(int i) const { return U16At(h_, 24 + 4 * static_cast<std::size_t>(i)) / 2; }
    std::uint16_t TriggerThreshold() const { return U16At(h_, 62); }
    std::uint16_t FmaxField() const { return U16At(h_, 64); }
    float SynchroK() const { return F32At(h_, 66); }
    float OverallRms() const { return F32At(h_, 70); }

    // Number of FFT lines the header declares.
    int FftLineCount() const;
    // Upper frequency: the stored Fmax, else round(390625 / sampling period), 0 when that is 0.
    int FreqMax() const;

private:
    bool Bit(std::size_t off, int bit) const { return (ByteAt(h_, off) >> bit) & 1; }
    Bytes h_;
};

// Kind 8 (amplitude-phase frequency response).
class ApfcHeader {
public:
    explicit ApfcHeader(Bytes h) : h_(h) {}
    int Quantity() const { return ByteAt(h_, 1) & 3; }
    int SensorKind() const { return (ByteAt(h_, 1) >> 6) & 1; }
    // From offset 4 on the layout differs from SignalHeader, whose start delay is at 6.
    // LoadSignalFields still reads bytes 0 to 3 of this kind through SignalHeader.
    std::uint16_t StartDelay() const { return U16At(h_, 4); }
    double Sensitivity() const { return MantissaAt(h_, 6, 8); }
    // The instrument writes rpm, but LoadMeasurement divides both frequencies by 60 in the
    // record's header, so the unit depends on whether the header has been through loading.
    float InitialFrequency() const { return F32At(h_, 10); }
    float FinalFrequency() const { return F32At(h_, 14); }
    // The byte holds one less than the count: 0 means 1 point and 255 means 256.
    int PointCount() const { return ByteAt(h_, 18) + 1; }
    // Masked but not shifted, so the codes are 0, 4, 8 and 12, as StepLengthName expects.
    int StepLength() const { return ByteAt(h_, 19) & 12; }
    std::uint16_t TachoPulses() const { return U16At(h_, 20); }
    std::uint16_t Harmonic() const { return U16At(h_, 22); }
    int MeasMode1() const { return ByteAt(h_, 24) & 1; }
    int MeasMode2() const { return (ByteAt(h_, 24) >> 1) & 1; }

private:
    Bytes h_;
};

// Kind 1.
class TachoHeader {
public:
    explicit TachoHeader(Bytes h) : h_(h) {}
    std::uint16_t PulsesPerTurn() const { return U16At(h_, 0); }
    double Rpm() const { return MantissaAt(h_, 2, 4); }
    double FrequencyHz() const { return MantissaAt(h_, 6, 8); }

private:
    Bytes h_;
};

// Kind 2: shock-pulse levels.
class BearingHeader {
public:
    explicit BearingHeader(Bytes h) : h_(h) {}
    std::uint16_t Diameter() const { return U16At(h_, 0); }
    std::uint16_t Rpm() const { return U16At(h_, 2); }
    std::int16_t DBi() const { return I16At(h_, 4); }
    std::int16_t DBm() const { return I16At(h_, 6); }
    std::int16_t DBc() const { return I16At(h_, 8); }
    // 1 good, 2 warning, 3 alarm.
    int Condition() const;

private:
    Bytes h_;
};

// Kind 11.
class ThermoHeader {
public:
    explicit ThermoHeader(Bytes h) : h_(h) {}
    double Celsius() const { return MantissaAt(h_, 0, 2); }
    double Fahrenheit() const { return Celsius() * 1.8 + 32; }

private:
    Bytes h_;
};

// Kind 9.
class SlideBearingHeader {
public:
    explicit SlideBearingHeader(Bytes h) : h_(h) {}
    std::uint8_t Carrier() const { return ByteAt(h_, 1); }
    float Excess() const { return F32At(h_, 2); }
    float Wear() const { return F32At(h_, 6); }
    float Seizure() const { return F32At(h_, 10); }
    float ExcessThreshold() const { return F32At(h_, 18); }
    float WearThreshold() const { return F32At(h_, 22); }
    float SeizureThreshold() const { return F32At(h_, 26); }
    float WearIndicatorThreshold() const { return F32At(h_, 30); }
    std::uint16_t SeizureIndicatorThreshold() const { return U16At(h_, 34); }
    std::uint16_t Frequency() const { return U16At(h_, 36); }

private:
    Bytes h_;
};

// Kind 7.
class BalanceHeader {
public:
    // This value of the first word is a format mark, so it is not read as an item count.
    static constexpr std::uint16_t kExtendedMark = 0xFFE9;
    explicit BalanceHeader(Bytes h) : h_(h) {}
    std::uint16_t Word0() const { return U16At(h_, 0); }
    bool Extended() const { return Word0() == kExtendedMark; }
    int Quantity() const { return ByteAt(h_, 1) & 3; }
    int Points() const { return ByteAt(h_, 2); }
    int Planes() const { return ByteAt(h_, 3); }
    int UnknownCoefficients() const { return ByteAt(h_, 4); }
    int Optimizations() const { return ByteAt(h_, 5); }
    std::int16_t TachoAngle() const { return I16At(h_, 8); }
    float RotationFrequency() const { return F32At(h_, 10); }
    bool WideItems() const { return (ByteAt(h_, 15) >> 1) & 1; }
    // Size of the balancing values: the fixed extended block, or Word0 items of 8 or 2 bytes.
    std::size_t DataBytes() const {
        // For example, 100 wide items take 800 bytes and 100 narrow ones 200.
        return Extended() ? 1830 : static_cast<std::size_t>(Word0()) * (WideItems() ? 8 : 2);
    }

private:
    Bytes h_;
};

}  // namespace vmx::records
