#pragma once
// The decoded record of one tree node. For a measurement it holds the stored header and values
// and, once decoded, the axis, the quantity arrays and every derived value. A plain value type:
// copies own their buffers.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/attributes.h"
#include "records/headers.h"
#include "records/value_array.h"

namespace vmx::records {

struct TNodeData {
    bool Loaded = false;           // the record stands for an open tree node; false: "Node not open"
    std::int32_t Level = 0;        // 0 factory .. 4 measurement
    std::int32_t Id = 0;
    std::int32_t PicX = 0, PicY = 0;
    std::int32_t HasPicPos = 0;
    std::string Name;
    std::string PicRemark;
    std::string KindName;
    std::string Path;
    std::string ParentPath;
    std::uint8_t DataKind = 0;
    double CreationDate = 0;
    std::uint8_t Quantity = 0;
    std::int32_t FreqMin = 0;
    std::int32_t FreqMax = 0;
    std::int32_t AveragingOn = 0;
    std::int32_t StartMode = 0;
    std::int32_t Trigger = 0;
    std::int32_t IntegratorMode = 0;
    std::int32_t AveragingType = 0;
    std::int32_t SensorKind = 0;
    std::int32_t Window = 0;
    double EnvelopeCarrier = 0;
    std::int32_t LineCount = 0;
    std::int32_t Booster = 0;
    std::int32_t AveragingDomain = 0;
    std::int32_t StepLength = 0;
    std::int32_t MeasMode1 = 0, MeasMode2 = 0;
    std::uint8_t HasPhase = 0;
    std::uint8_t Tracking = 0;
    std::uint8_t IsTemplate = 0;
    std::uint8_t Derived = 0;
    std::uint8_t Previewed = 0;
    std::uint8_t StoredAsDoubles = 0;
    std::array<std::uint8_t, kHeaderSize> Header{};
    std::vector<std::uint8_t> Values;  // DATA after the calibration block
    std::array<std::uint8_t, kTemplateDataSize> TemplateData{};
    std::uint8_t AlignProgram = 0, AlignUnits = 0, AlignReadings = 0;
    std::vector<std::uint8_t> AlignHeader;  // the alignment container, at most kAlignMaxSize bytes
    float AlignData = 0;                    // the alignment DATA: the editable tolerance
    std::uint16_t AttrCount = 0;
    std::vector<AttributeEntry> Attributes;
    std::array<std::uint8_t, kCalibrationSize> Calibration{};
    std::int32_t PointCount = 0;
    // Arrays hold at least PointCount values; FFT arrays reach the displayed line count
    // round(N / 100) * 100 when that is larger (those lines stay 0).
    ValueArray X;
    ValueArray OctaveValues;
    ValueArray A, V, S;
    double XFirst = 0, XLast = 0;
    double MinA = 0, MaxA = 0, MinV = 0, MaxV = 0, MinS = 0, MaxS = 0;
    double RmsA = 0, RmsV = 0, RmsS = 0;
    double Amplitude = 0;
    double PeakToPeak = 0;
    double MaxValue = 0, MinValue = 0;
    std::string PeakToPeakText;

    Bytes HeaderBytes() const { return Header; }
    SignalHeader Signal() const { return SignalHeader(Header); }
};

// Clears every field; the value arrays stay allocated, empty, for the next record opened into
// `rec`.
void Release(TNodeData& rec);

// An empty measurement of a kind with n points and a quantity: X and OctaveValues for 1/3-octave
// spectra, X, A, V and S for FFT spectra and time signals.
TNodeData CreateEmptyRecord(int kind, int n, int quantity);

// One measurement row: what the storage keeps of a measurement, written when it is placed and
// read back for showing, decoding and copying.
struct MeasurementRow {
    std::int64_t id = 0;
    std::int64_t pointId = 0;
    std::string name;
    int kind = 0;
    int alarm = 1;                       // 1 placed from the instrument, 0 a template
    std::optional<double> creationDate;  // the moment of measurement; none for a template
    bool isTemplate = false;
    std::vector<std::uint8_t> header;    // 74 bytes; the alignment container for alignment records
    std::vector<std::uint8_t> data;      // empty: stored as null (templates carry no values)
    std::string dataRemark;              // the measurement's comment, at most 40 characters
};

// Fills `rec` (with `Level` already set) from a stored row. Only measurements (level 4) read
// more than the identity; values are not decoded yet (see decoding.h).
void LoadMeasurement(const MeasurementRow& row, TNodeData& rec);

// The number of whole points a time signal or spectrum may declare; headers claiming more
// (a corrupted size field) are cut to it so that a broken row cannot exhaust memory.
inline constexpr int kMaxPointCount = 1 << 20;

// The 34 nominal centre frequencies of the 1/3-octave bands, Hz.
extern const std::array<double, 34> kOctaveCentres;

// FFT lines as displayed: round(n / 100) * 100.
int DisplayedLines(int n);

// Line-count range for mask matching: (1, upper); 0 upper for kinds without one.
struct LineRange {
    int lower = 0;
    int upper = 0;
};
LineRange MaskLineRange(int n, int kind);

}  // namespace vmx::records
