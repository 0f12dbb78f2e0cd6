/*
 * Reads and edits the parameters packed in a template header through one table of fields, where a
 * row joins a field's page and limits to functions that get and set its bytes. The record type and
 * device kind choose the pages, and these decide which rows count, since the same bytes mean
 * different things in different layouts. Set checks visibility, enabled state, range and rules
 * between fields before it writes, then restores the device kind, recalculates dependent values
 * and puts back the fixed bits. SetText turns text into a number and ends in Set, so both ways in
 * share the checks. Some fields are enabled by others, so the enabling one must be set first.
 */
#include "device/template_params.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "app/texts.h"
#include "base/byte_order.h"
#include "base/error.h"
#include "base/mantissa.h"
#include "base/number_format.h"
#include "base/oem_text.h"
#include "base/rounding.h"
#include "device/device_kinds.h"

namespace vmx::device {
namespace {

using Bytes = std::span<std::uint8_t>;
using CBytes = std::span<const std::uint8_t>;

// ---- bit and field access ----
int Bits(CBytes h, std::size_t byte, int shift, int width) { return (h[byte] >> shift) & ((1 << width) - 1); }
void SetBits(Bytes h, std::size_t byte, int shift, int width, int value) {
    // The value is masked as well as the old bits, so an oversized value cannot spill into
    // neighbouring fields. Shift 2 and width 2 give the mask 0x0C.
    const int mask = ((1 << width) - 1) << shift;
    h[byte] = static_cast<std::uint8_t>((h[byte] & ~mask) | ((value << shift) & mask));
}
// The mantissa is a word at `m` and the exponent a single byte at `e`; PutMantissa writes the same
// pair.
double MantissaAt(CBytes h, std::size_t m, std::size_t e) {
    return base::MantissaValue(base::GetU16(h, m), h[e]);
}
void PutMantissa(Bytes h, std::size_t m, std::size_t e, double v) {
    const base::Mantissa me = base::EncodeMantissa(v);
    base::PutU16(h, m, me.mantissa);
    h[e] = me.exponent;
}
// Rounds, then keeps 16 bits. The table's limits hold the values that reach it within 0 to 65535.
std::uint16_t Word(double v) { return static_cast<std::uint16_t>(std::lround(v)); }
// 16383, the largest value of the 14 low bits that the speed has to itself.
constexpr int kMaxBearingRpm = 0x3FFF;

// These types have the trigger threshold in byte 62. TrackingType is the narrower group, which
// also has two input channels and the tracking fields.
bool Spectral(int type) { return type == 3 || type == 4 || type == 6; }
bool TrackingType(int type) { return type == 4 || type == 6; }

// A field with its place in the HEADER and its rules.
struct FieldDef {
    // The address of this member identifies the row: callers get pointers to it, and DefOf finds
    // the row again by comparing addresses.
    ParamField info;
    std::function<bool(int type)> applies;  // among the fields of its page
    // A choice comes back as its index, not as the value it names.
    std::function<double(CBytes, int type)> get;
    std::function<void(Bytes, int type, double)> set;
    std::function<bool(CBytes, int type)> enabled;  // empty: always
};

// This and the following helpers build accessors for fields that are a plain run of bits, a word,
// a byte or a float. Offsets are captured by value, so the accessor stays valid after the helper
// returns.
std::function<double(CBytes, int)> GetBits(std::size_t byte, int shift, int width) {
    return [=](CBytes h, int) { return Bits(h, byte, shift, width); };
}
std::function<void(Bytes, int, double)> PutBits(std::size_t byte, int shift, int width) {
    // The cast cuts off fractions, which loses nothing, because Set accepts only whole numbers for
    // choices and flags.
    return [=](Bytes h, int, double v) { SetBits(h, byte, shift, width, static_cast<int>(v)); };
}
std::function<double(CBytes, int)> GetWord(std::size_t off) {
    return [=](CBytes h, int) { return base::GetU16(h, off); };
}
std::function<void(Bytes, int, double)> PutWord(std::size_t off) {
    return [=](Bytes h, int, double v) { base::PutU16(h, off, Word(v)); };
}
std::function<double(CBytes, int)> GetByte(std::size_t off) {
    return [=](CBytes h, int) { return h[off]; };
}
std::function<void(Bytes, int, double)> PutByte(std::size_t off) {
    // Writes one byte and leaves the next alone, unlike PutWord. Use it where the following byte
    // belongs to another field.
    return [=](Bytes h, int, double v) { h[off] = static_cast<std::uint8_t>(std::lround(v)); };
}
std::function<double(CBytes, int)> GetFloat(std::size_t off) {
    return [=](CBytes h, int) { return static_cast<double>(base::GetF32(h, off)); };
}
std::function<void(Bytes, int, double)> PutFloat(std::size_t off) {
    // Stored in single precision, so a value such as 0.1 does not read back as exactly the same
    // double.
    return [=](Bytes h, int, double v) { base::PutF32(h, off, static_cast<float>(v)); };
}
// For rows with this test, the page alone decides whether the field is shown.
auto AnyType = [](int) { return true; };
std::function<bool(int)> Types(std::initializer_list<int> types) {
    // Copied into a vector because the array behind an initializer list ends with the call, while
    // the returned test lives on in the table.
    std::vector<int> list(types);
    return [list](int t) { return std::find(list.begin(), list.end(), t) != list.end(); };
}

// Averaging: Off clears byte 0 bit 1; Linear sets it; Exp sets it and byte 1 bit 5.
int Averaging(CBytes h) { return (h[0] & 2) == 0 ? 0 : (h[1] & 0x20) != 0 ? 2 : 1; }
// 0 is freerun, 1 rise and 2 fall, as in the choices of rgStartMode.
int StartMode(CBytes h) { return Bits(h, 0, 5, 2); }
bool InternalTrigger(CBytes h) { return (h[0] & 0x80) != 0; }
int Integrator(CBytes h) { return Bits(h, 1, 2, 2); }

// Which integrator buttons a vibration parameter leaves enabled: "Env" only for m/s^2, "t" for
// mm/s and um, "tt" for um; "Lin" always.
bool IntegratorAllowed(int parameter, int integrator) {
    // Both arguments are choice indexes: the parameter counts m/s^2, mm/s, um from 0, and the
    // integrator counts Lin, t, tt, Env from 0.
    switch (integrator) {
        case 0: return true;
        case 1: return parameter == 1 || parameter == 2;
        case 2: return parameter == 2;
        case 3: return parameter == 0;
        default: return false;
    }
}

// The low-pass value of a T58K template: the list index in byte 0 bits 2-4 (7 for a typed value
// outside the list, byte 3 bit 2 set), the value itself in the word at 64.
void PutLowPass(Bytes h, int, double v) {
    // A value in the list is stored as it is. Another is first moved to the nearest step at or
    // above it that NormaliseLowPass can form, so 3000, if not listed, is stored as 3004.
    const int value = static_cast<int>(std::lround(v));
    const auto it = std::find(kLowPassList.begin(), kLowPassList.end(), value);
    const int stored = it != kLowPassList.end() ? value : NormaliseLowPass(value);
    // Looked up a second time because the normalised value may itself be in the list, and then it
    // gets its index instead of the marker 7.
    const auto at = std::find(kLowPassList.begin(), kLowPassList.end(), stored);
    SetBits(h, 0, 2, 3, at != kLowPassList.end() ? static_cast<int>(at - kLowPassList.begin()) : 7);
    SetBits(h, 3, 2, 1, at != kLowPassList.end() ? 0 : 1);
    base::PutU16(h, 64, static_cast<std::uint16_t>(stored));
}

// Type 8 keeps its start frequency as a float in bytes 10 to 13, which would collide with a
// mantissa at 12. Its sensitivity therefore sits at 6, and that in turn moves its delay word from
// 6 to 4.
std::size_t SensitivityMantissa(int type) { return type == 8 ? 6 : 12; }
std::size_t DelayWord(int type) { return type == 8 ? 4 : 6; }

const std::vector<FieldDef>& Definitions() {
    using P = ParamPage;
    using K = ParamKind;
    // Built once, on first use, and not changed afterwards. Pointers to its fields therefore stay
    // valid for the rest of the program, which Fields and DefOf depend on.
    static const std::vector<FieldDef> defs = [] {
        std::vector<FieldDef> d;
        // Used as an enabling test, not to hide fields: type 3 still lists the line count and both
        // filter fields on its Band page but refuses to set them.
        const auto notBandless = [](int t) { return t != 3 && t != 8; };
        // ---- T58K-style spectra, time signal, 1/3 octave, amplitude-phase ----
        d.push_back({{"rgVibParam", P::Input, K::Choice, {"m/s^2", "mm/s", "um"}}, AnyType, GetBits(1, 0, 2),
                     [](Bytes h, int, double v) {
                         // The first three integrators have the same indexes as the parameters
                         // they suit, so one value serves both. Choosing um (2) makes the low four
                         // bits 0x0A, and an earlier "Env" is replaced. To combine m/s^2 with
                         // "Env", set the parameter first.
                         SetBits(h, 1, 0, 2, static_cast<int>(v));
                         SetBits(h, 1, 2, 2, static_cast<int>(v));  // the matching integrator
                     }});
        d.push_back({{"rgIntegrator", P::Input, K::Choice, {"Lin", "t", "tt", "Env"}}, AnyType, GetBits(1, 2, 2),
                     PutBits(1, 2, 2)});
        // Open for change only while the integrator is "Env", so that has to be set before the
        // carrier.
        d.push_back({{"cbEnvelopeCarrier", P::Input, K::Choice, {"31.5", "16", "8", "3.15"}}, AnyType,
                     GetBits(2, 2, 2), PutBits(2, 2, 2), [](CBytes h, int) { return Integrator(h) == 3; }});
        d.push_back({{"rgProbeType", P::Input, K::Choice, {"probe UI", "Accelerometer"}}, AnyType, GetBits(1, 6, 1),
                     PutBits(1, 6, 1)});
        // The offsets depend on the record type, so this row needs its own accessors instead of a
        // helper with a fixed place.
        d.push_back({{"ceChS", P::Input, K::Real, {}, 0, 20000, 3}, AnyType,
                     [](CBytes h, int t) { return MantissaAt(h, SensitivityMantissa(t), SensitivityMantissa(t) + 2); },
                     [](Bytes h, int t, double v) { PutMantissa(h, SensitivityMantissa(t), SensitivityMantissa(t) + 2, v); }});
        // Limited to the tracking types because type 8 uses the same bytes for something else: the
        // harmonic in the word at 22, and direction and repetition in byte 24.
        d.push_back({{"rgAmpMode1", P::Input, K::Choice, {"Lin A", "Int1 V", "Int2 S", "Env"}}, TrackingType,
                     GetWord(22), PutWord(22)});
        d.push_back({{"rgInput1", P::Input, K::Choice, {"in 1", "in 2", "in 3", "off"}}, TrackingType, GetWord(24),
                     PutWord(24)});
        d.push_back({{"rgAmpMode2", P::Input, K::Choice, {"Lin A", "Int1 V", "Int2 S", "Env"}}, TrackingType,
                     GetWord(26), PutWord(26)});
        d.push_back({{"rgInput2", P::Input, K::Choice, {"in 1", "in 2", "in 3", "off"}}, TrackingType, GetWord(28),
                     PutWord(28)});

        d.push_back({{"rgAmplifier", P::Analyser, K::Choice, {"Auto", "Manual"}}, AnyType, GetBits(3, 6, 1),
                     PutBits(3, 6, 1)});
        d.push_back({{"cbTrackingAnalisys", P::Analyser, K::Flag}, TrackingType, GetBits(3, 3, 1), PutBits(3, 3, 1)});
        // Can be set only after cbTrackingAnalisys is on, which is bit 3 of byte 3.
        d.push_back({{"ceSyncK", P::Analyser, K::Real, {}, 0, 1000, 3}, TrackingType, GetFloat(66), PutFloat(66),
                     [](CBytes h, int) { return (h[3] & 0x08) != 0; }});
        d.push_back({{"cbPhase", P::Analyser, K::Flag}, TrackingType, GetBits(3, 4, 1), PutBits(3, 4, 1)});
        // Type 6 alone uses this word as a sample length. In the Channels layout of type 4 the
        // word at 20 holds the line count.
        d.push_back({{"seSampleLength", P::Analyser, K::Integer, {}, 1, 16}, Types({6}), GetWord(20), PutWord(20)});
        d.push_back({{"seSamplePeriod", P::Analyser, K::Integer, {}, 30, 65535}, Types({6}), GetWord(10), PutWord(10)});

        d.push_back({{"rgTrigger", P::Start, K::Choice, {"external", "internal"}}, AnyType, GetBits(0, 7, 1),
                     PutBits(0, 7, 1)});
        d.push_back({{"rgStartMode", P::Start, K::Choice, {"freerun", "rise", "fall"}}, AnyType, GetBits(0, 5, 2),
                     [](Bytes h, int t, double v) {
                         SetBits(h, 0, 5, 2, static_cast<int>(v));
                         // Freerun disables seDelay, so a delay left here could no longer be
                         // cleared through its own field.
                         if (v == 0) base::PutU16(h, DelayWord(t), 0);
                     }});
        d.push_back({{"seDelay", P::Start, K::Integer, {}, 0, 65535}, AnyType,
                     [](CBytes h, int t) { return base::GetU16(h, DelayWord(t)); },
                     [](Bytes h, int t, double v) { base::PutU16(h, DelayWord(t), Word(v)); },
                     [](CBytes h, int) { return StartMode(h) != 0; }});
        // Needs the internal trigger. The value is one byte, which its limit of 99 fits.
        d.push_back({{"seThreshold", P::Start, K::Integer, {}, 0, 99}, Spectral, GetByte(62), PutByte(62),
                     [](CBytes h, int) { return InternalTrigger(h); }});

        // Stored as an index in three bits, so 0 stands for 400 lines. The Channels page stores
        // the count itself.
        d.push_back({{"cbLines", P::Band, K::Choice, {"400", "800", "1600", "3200", "6400"}}, AnyType,
                     GetBits(2, 4, 3), PutBits(2, 4, 3), [=](CBytes, int t) { return notBandless(t); }});
        // Reads the frequency itself and not the list index. PutLowPass may adjust the number, so
        // the value read back can differ from the one set.
        d.push_back({{"cbFNCH", P::Band, K::Integer, {}, 10, 11000}, AnyType, GetWord(64), PutLowPass,
                     [=](CBytes, int t) { return notBandless(t); }});
        // SpectrumTaskOf tests this same bit to choose between 2 and 10.
        d.push_back({{"rgHPF", P::Band, K::Choice, {"2 Hz", "10 Hz"}}, AnyType, GetBits(1, 7, 1), PutBits(1, 7, 1),
                     [=](CBytes, int t) { return notBandless(t); }});
        d.push_back({{"rgWindow", P::Band, K::Choice, {"Rectangle", "Hanning", "Blackman-Harris"}}, AnyType,
                     GetBits(2, 0, 2), PutBits(2, 0, 2)});

        d.push_back({{"rgAVRG", P::Averaging, K::Choice, {"Off", "Linear", "Exp"}}, AnyType,
                     [](CBytes h, int) { return Averaging(h); },
                     [](Bytes h, int, double v) {
                         // The mode is spread over two bytes and both bits are written each time,
                         // so going from Exp to Linear clears the exponential bit.
                         const int a = static_cast<int>(v);
                         SetBits(h, 0, 1, 1, a != 0 ? 1 : 0);
                         SetBits(h, 1, 5, 1, a == 2 ? 1 : 0);
                         // With averaging off, seAvgCount is disabled and could not be reset by
                         // itself, so the count is cleared here.
                         if (a == 0) base::PutU16(h, 8, 0);
                     }});
        d.push_back({{"rgAvrgDomain", P::Averaging, K::Choice, {"Frequency", "Time"}}, AnyType, GetBits(3, 7, 1),
                     PutBits(3, 7, 1)});
        // Choose Linear or Exp first; while averaging is off, a count is refused.
        d.push_back({{"seAvgCount", P::Averaging, K::Integer, {}, 0, 65535}, AnyType, GetWord(8), PutWord(8),
                     [](CBytes h, int) { return Averaging(h) != 0; }});

        // ---- amplitude-phase response ----
        d.push_back({{"rgStep", P::Apfr, K::Choice, {"Linear", "1/3 octave", "1/6 octave", "1/12 octave"}}, AnyType,
                     [](CBytes h, int) { return h[19] >> 2; },
                     [](Bytes h, int, double v) { h[19] = static_cast<std::uint8_t>((h[19] & 3) | static_cast<int>(v) << 2); }});
        // Direction and repetition share byte 24 as bits 0 and 1, so the bit helpers are needed to
        // keep one from erasing the other.
        d.push_back({{"rgDirection", P::Apfr, K::Choice, {"acceleration", "displacement"}}, AnyType, GetBits(24, 0, 1),
                     PutBits(24, 0, 1)});
        d.push_back({{"rgRepetition", P::Apfr, K::Choice, {"continuous", "once"}}, AnyType, GetBits(24, 1, 1),
                     PutBits(24, 1, 1)});
        d.push_back({{"ceStartFreq", P::Apfr, K::Real, {}, 1, 100000, 3}, AnyType, GetFloat(10), PutFloat(10)});
        d.push_back({{"ceEndFreq", P::Apfr, K::Real, {}, 0, 100000, 3}, AnyType, GetFloat(14), PutFloat(14)});
        d.push_back({{"seHarmonic", P::Apfr, K::Integer, {}, 0, 65535}, AnyType, GetWord(22), PutWord(22)});
        // One less than the count is stored, which lets 256 points fit in a byte: 1 becomes 0 and
        // 256 becomes 255.
        d.push_back({{"sePoints", P::Apfr, K::Integer, {}, 1, 256}, AnyType,
                     [](CBytes h, int) { return h[18] + 1; },
                     [](Bytes h, int, double v) { h[18] = static_cast<std::uint8_t>(std::lround(v) - 1); }});

        // ---- spectra of the drive analysers ----
        d.push_back({{"rgChAmpMode1", P::Channels, K::Choice, {"Lin A", "Int1 V", "Int2 S", "Env"}}, AnyType,
                     GetWord(22), PutWord(22)});
        // Same word as rgInput1 under another name. No record type and device kind show the Input
        // and Channels pages together, so just one of the two names can be found at a time.
        d.push_back({{"rgChInput1", P::Channels, K::Choice, {"in 1", "in 2", "in 3", "off"}}, AnyType, GetWord(24),
                     PutWord(24)});
        d.push_back({{"rgChAmpMode2", P::Channels, K::Choice, {"Lin A", "Int1 V", "Int2 S", "Env"}}, AnyType,
                     GetWord(26), PutWord(26)});
        d.push_back({{"rgChInput2", P::Channels, K::Choice, {"in 1", "in 2", "in 3", "off"}}, AnyType, GetWord(28),
                     PutWord(28)});
        d.push_back({{"cbChCarrier", P::Channels, K::Choice, {"2", "4", "8", "16", "32"}}, AnyType, GetWord(30),
                     PutWord(30)});
        d.push_back({{"rgChWindow", P::Channels, K::Choice, {"Rectangle", "Hanning"}}, AnyType, GetBits(2, 0, 2),
                     PutBits(2, 0, 2)});
        d.push_back({{"cbChLines", P::Channels, K::Choice, {"100", "200", "400", "800", "1600", "3200", "6400"}},
                     AnyType,
                     [](CBytes h, int) {
                         // The header holds the number of lines, so the index has to be looked up.
                         // A count missing from the table gives -1, which is no valid choice.
                         static constexpr int kLines[] = {100, 200, 400, 800, 1600, 3200, 6400};
                         const int n = base::GetU16(h, 20);
                         const auto it = std::find(std::begin(kLines), std::end(kLines), n);
                         return it == std::end(kLines) ? -1.0 : static_cast<double>(it - std::begin(kLines));
                     },
                     [](Bytes h, int, double v) {
                         static constexpr int kLines[] = {100, 200, 400, 800, 1600, 3200, 6400};
                         // Turns the index back into a count: choice 2 stores 400. The table must
                         // match the one in the getter and the order of the choices.
                         base::PutU16(h, 20, static_cast<std::uint16_t>(kLines[static_cast<int>(v)]));
                     }});
        d.push_back({{"rgChHPF", P::Channels, K::Choice, {"2", "10"}}, AnyType, GetBits(1, 7, 1), PutBits(1, 7, 1)});
        // Writes the frequency as given. There is no rounding to a divisor and no list index,
        // which cbFNCH has for the same word.
        d.push_back({{"seLPF", P::Channels, K::Integer, {}, 125, 37000}, AnyType, GetWord(64), PutWord(64)});
        d.push_back({{"rgChTrigger", P::Channels, K::Choice, {"freerun", "internal", "external"}}, AnyType, GetWord(32),
                     PutWord(32)});
        // Here the mode is one index in byte 36 that covers both type and domain. The T58K pages
        // spread the same information over separate bits in bytes 0, 1 and 3.
        d.push_back({{"rgChAVRG", P::Channels, K::Choice,
                      {"off", "linear time", "exponential time", "linear frequency", "exponential frequency"}},
                     AnyType, GetByte(36), PutByte(36)});
        d.push_back({{"seChAvgCount", P::Channels, K::Integer, {}, 2, 256}, AnyType, GetWord(34), PutWord(34)});

        // ---- bearing ----
        d.push_back({{"ceShaftDiameter", P::Bearing, K::Integer, {}, 0, 65535}, AnyType, GetWord(0), PutWord(0)});
        // The speed's word shares its high byte with the amplifier setup (bits 6 and 7 of byte
        // 3): speeds keep to the 14 bits below it, so neither field overwrites the other.
        d.push_back({{"ceNrpm", P::Bearing, K::Integer, {}, 0, kMaxBearingRpm}, AnyType,
                     [](CBytes h, int) { return base::GetU16(h, 2) & kMaxBearingRpm; },
                     [](Bytes h, int, double v) {
                         // The two upper bits are carried over from the old word: with both set, a
                         // speed of 1500 (0x05DC) is stored as 0xC5DC.
                         base::PutU16(h, 2, static_cast<std::uint16_t>((base::GetU16(h, 2) & ~kMaxBearingRpm) | Word(v)));
                     }});
        // A signed word. Set recalculates it whenever the shaft diameter or the speed changes, so
        // a level entered by hand must come after those two.
        d.push_back({{"ceInitialLevel", P::Bearing, K::Integer, {}, -32768, 32767}, AnyType,
                     [](CBytes h, int) { return base::GetI16(h, 4); },
                     [](Bytes h, int, double v) { base::PutI16(h, 4, static_cast<std::int16_t>(std::lround(v))); }});
        // Bearings keep their sensitivity in bytes 10 to 12, apart from both places that
        // SensitivityMantissa knows.
        d.push_back({{"ceBearChS", P::Bearing, K::Real, {}, 0, 20000, 3}, AnyType,
                     [](CBytes h, int) { return MantissaAt(h, 10, 12); },
                     [](Bytes h, int, double v) { PutMantissa(h, 10, 12, v); }});
        // Covers the two bits above the 14-bit speed.
        d.push_back({{"rgBearAmplifier", P::Bearing, K::Choice, {"Manual", "Auto"}}, AnyType, GetBits(3, 6, 2),
                     PutBits(3, 6, 2)});

        // ---- balancing ----
        d.push_back({{"cedPlantsCount", P::Balancing, K::Integer, {}, 1, 8}, AnyType, GetByte(3),
                     [](Bytes h, int, double v) {
                         // Written first because the two corrections below compare with the new
                         // count. Setting 3 planes with 2 points and 4 unknown couplings leaves 3
                         // points and 3 couplings.
                         h[3] = static_cast<std::uint8_t>(std::lround(v));
                         // Points are at least the planes; unknown couplings at most.
                         h[2] = std::max(h[2], h[3]);
                         h[4] = std::min(h[4], h[3]);
                     }});
        // The limits here are the outer ones. Set also refuses fewer points than there are planes
        // in byte 3.
        d.push_back({{"sePointsNumber", P::Balancing, K::Integer, {}, 1, 14}, AnyType, GetByte(2), PutByte(2)});
        // The upper limit is the range of the byte; the effective one is the plane count, which
        // Set checks.
        d.push_back({{"seUnknownCouplings", P::Balancing, K::Integer, {}, 0, 255}, AnyType, GetByte(4), PutByte(4)});
        d.push_back({{"seOptimisations", P::Balancing, K::Integer, {}, 0, 99}, AnyType, GetByte(5), PutByte(5)});
        d.push_back({{"seTachoAngle", P::Balancing, K::Integer, {}, 0, 360}, AnyType, GetWord(8), PutWord(8)});
        d.push_back({{"ceRotationFreq", P::Balancing, K::Real, {}, 0, 100000, 3}, AnyType, GetFloat(10), PutFloat(10)});
        d.push_back({{"rgMeasMode", P::Balancing, K::Choice, {"m/s^2", "mm/s", "um"}}, AnyType, GetBits(6, 0, 2),
                     PutBits(6, 0, 2)});

        // ---- slide bearing ----
        d.push_back({{"cbSlideCarrier", P::SlideBearing, K::Choice, {"31.5", "16", "8", "3.15"}}, AnyType,
                     GetBits(1, 2, 2),
                     [](Bytes h, int, double v) { h[1] = static_cast<std::uint8_t>(static_cast<int>(v) << 2); }});
        d.push_back({{"seSlideRpm", P::SlideBearing, K::Integer, {}, 0, 65535}, AnyType, GetWord(36), PutWord(36)});
        // The four levels are floats that follow one another from byte 18 to 33, with words at 34
        // and 36 behind them. Moving one means moving its neighbours.
        d.push_back({{"ceTearLevel", P::SlideBearing, K::Real, {}, -1e9, 1e9, 5}, AnyType, GetFloat(18), PutFloat(18)});
        d.push_back({{"ceWearOffLevel", P::SlideBearing, K::Real, {}, -1e9, 1e9, 5}, AnyType, GetFloat(22), PutFloat(22)});
        d.push_back({{"ceGripLevel", P::SlideBearing, K::Real, {}, -1e9, 1e9, 5}, AnyType, GetFloat(26), PutFloat(26)});
        d.push_back({{"ceWearOffIndication", P::SlideBearing, K::Real, {}, -1e9, 1e9, 5}, AnyType, GetFloat(30),
                     PutFloat(30)});
        d.push_back({{"seGripIndication", P::SlideBearing, K::Integer, {}, 0, 65535}, AnyType, GetWord(34), PutWord(34)});

        // ---- thermometer ----
        d.push_back({{"rgTermoUnit", P::Thermometer, K::Choice, {"°C", "°F"}}, AnyType, GetByte(3), PutByte(3)});
        return d;
    }();
    return defs;
}

const FieldDef& DefOf(const ParamField& field) {
    // Compares addresses, not names, so a copied ParamField is rejected even when its contents are
    // equal.
    for (const FieldDef& d : Definitions())
        if (&d.info == &field) return d;
    throw Error(app::TrF("strTemplateFieldUnknown", {field.name}));
}

std::string NumberText(double v, int decimals) {
    // With 3 decimals the format becomes "%.3f", so 2.5 is shown as 2.500.
    return base::FormatText("%." + std::to_string(decimals) + "f", {v}, base::NumberLocale{});
}

std::optional<double> ParseNumber(std::string_view text) {
    const std::string t = base::Trim(text);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole trimmed text must be a number, so "12abc", "1,5" and empty text fail. The finite
    // test is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

int TemplateDeviceKind(std::span<const std::uint8_t> header) {
    // The kind takes the upper six bits of byte 15 and the two lower ones are flags: 0x0A is kind
    // 2 with flag 2. A header too short to hold the byte counts as kind 0.
    return header.size() > 15 ? header[15] >> 2 : 0;
}

std::string_view ParamPageName(ParamPage page) {
    // The names are returned exactly as spelled here; code that compares them must use the same
    // spelling. A value outside the enumeration gives an empty name.
    switch (page) {
        case ParamPage::Analyser: return "Analisier";
        case ParamPage::Input: return "Enter";
        case ParamPage::Start: return "Start";
        case ParamPage::Band: return "Band";
        case ParamPage::Averaging: return "Averaging";
        case ParamPage::Apfr: return "APFR";
        case ParamPage::Channels: return "Chanels";
        case ParamPage::Bearing: return "Bearing";
        case ParamPage::Balancing: return "Balancing";
        case ParamPage::SlideBearing: return "slide bearing";
        case ParamPage::Thermometer: return "IR Termometer";
    }
    return {};
}

bool HasParameterPages(int type) {
    // Must list the same types for which ParameterPages returns pages, since nothing links the two
    // switches.
    switch (type) {
        case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 11: return true;
        default: return false;
    }
}

std::vector<ParamPage> ParameterPages(int type, int deviceKind) {
    using P = ParamPage;
    // The order of the returned pages is also the order in which Fields lists the parameters. For
    // types 3, 4, 6 and 8 the device kind changes the set; bearing, balancing, slide bearing and
    // thermometer have one page for any device.
    const bool t58k = deviceKind == DeviceKindT58K;
    switch (type) {
        case 3:
        case 6:
            if (!t58k) return {P::Analyser};
            return {P::Analyser, P::Input, P::Start, P::Band, P::Averaging};
        case 4:
            if (!t58k) return {P::Analyser, P::Channels};
            return {P::Analyser, P::Input, P::Start, P::Band, P::Averaging};
        case 8:
            if (!t58k) return {P::Analyser};
            return {P::Analyser, P::Input, P::Start, P::Apfr};
        case 2: return {P::Bearing};
        case 7: return {P::Balancing};
        case 9: return {P::SlideBearing};
        case 11: return {P::Thermometer};
        default: return {};
    }
}

int NormaliseLowPass(int value) {
    // The lower limit bounds the divisor and the upper one keeps it at 35 or more, so the second
    // division cannot be by zero.
    if (value < 10 || value > 11000) return 1000;
    // Picks a frequency that is 390625 over a whole number. Cutting the divisor down moves the
    // result up or leaves it: 3000 gives 130 and then 3004, and 11000 gives 35 and then 11160.
    const int divisor = 390625 / value;
    return 390625 / divisor;
}

int NormaliseLowPass(std::string_view typed) {
    const std::string t = base::Trim(typed);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Text that is not entirely a whole number gives 1000 instead of an error, so "12.5" and empty
    // text both end there.
    if (ec != std::errc() || end != t.data() + t.size()) return 1000;
    return NormaliseLowPass(v);
}

int LowPassSpinStep(int value) {
    // From 125 this step leads to 200, after which steps of 100 stay on round values up to 1000.
    if (value == 125) return 75;
    return value < 1000 ? 100 : 1000;
}

std::optional<int> BearingInitialLevel(double diameterMm, double rpm) {
    // A zero would make the logarithm below infinite, so there is no level to give.
    if (diameterMm == 0 || rpm == 0) return std::nullopt;
    // A 50 mm shaft at 1500 rpm: 5 to the power 0.625 is about 2.73, times 1500 / 316 is about
    // 12.98, which is 22.3 dB. Rounded to 22 and less 5, the level is 17.
    const double level = 20 * std::log10(std::pow(diameterMm / 10, 0.625) * rpm / 316);
    return static_cast<int>(base::RoundHalfEven(level)) - 5;
}

TemplateParams::TemplateParams(int type, std::span<const std::uint8_t> header, std::span<const std::uint8_t> taskBlock)
    : type_(type) {
    // Both inputs are cut to the size of the arrays, and shorter ones are accepted. Edits go to
    // these copies, so the caller's bytes do not change.
    std::copy_n(header.begin(), std::min(header.size(), header_.size()), header_.begin());
    std::copy_n(taskBlock.begin(), std::min(taskBlock.size(), taskBlock_.size()), taskBlock_.begin());
}

bool TemplateParams::T58kStyle() const { return DeviceKind() == DeviceKindT58K; }

std::vector<const ParamField*> TemplateParams::Fields() const {
    // Pages form the outer loop, so the result follows the page order and not the table order. The
    // pointers lead into the static table and outlive this object.
    std::vector<const ParamField*> out;
    for (ParamPage page : Pages())
        for (const FieldDef& d : Definitions())
            if (d.info.page == page && d.applies(type_)) out.push_back(&d.info);
    return out;
}

const ParamField* TemplateParams::Find(std::string_view name) const {
    // Searches the visible fields, so a name from another record type or device layout gives null
    // although the table has it.
    for (const ParamField* f : Fields())
        if (f->name == name) return f;
    return nullptr;
}

bool TemplateParams::Enabled(const ParamField& field) const {
    const FieldDef& d = DefOf(field);
    // The test reads the current header, so the answer can change after any successful Set.
    return !d.enabled || d.enabled(header_, type_);
}

double TemplateParams::Value(const ParamField& field) const { return DefOf(field).get(header_, type_); }

std::string TemplateParams::Text(const ParamField& field) const {
    const double v = Value(field);
    switch (field.kind) {
        case ParamKind::Choice: {
            // A stored index past the end of the list gives empty text, not an error: two window
            // bits can hold 3 although three windows are named.
            const auto i = static_cast<std::size_t>(v);
            return v >= 0 && i < field.choices.size() ? std::string(field.choices[i]) : std::string();
        }
        case ParamKind::Flag: return v != 0 ? "on" : "off";
        case ParamKind::Integer: return NumberText(v, 0);
        case ParamKind::Real: return NumberText(v, field.decimals);
    }
    return {};
}

void TemplateParams::Set(std::string_view name, double value) {
    // Every check comes before the first write, so a call that throws leaves the header as it was.
    const ParamField* field = Find(name);
    if (field == nullptr) throw Error(app::TrF("strTemplateFieldUnknown", {name}));
    if (!Enabled(*field)) throw Error(app::TrF("strTemplateFieldDisabled", {name}));
    const auto outside = [&](double lo, double hi) {
        // NaN compares false with both limits and would pass without the finite test.
        return !std::isfinite(value) || value < lo || value > hi;
    };
    switch (field->kind) {
        case ParamKind::Choice:
            // Indexes run from 0 to one less than the number of choices, and fractions are
            // refused.
            if (outside(0, static_cast<double>(field->choices.size()) - 1) || value != std::floor(value))
                throw Error(app::TrF("strTemplateFieldChoice", {name, static_cast<std::int64_t>(field->choices.size()) - 1}));
            break;
        case ParamKind::Flag:
            if (value != 0 && value != 1) throw Error(app::TrF("strTemplateFieldChoice", {name, 1}));
            break;
        case ParamKind::Integer:
            if (outside(field->min, field->max) || value != std::floor(value))
                throw Error(app::TrF("strTemplateFieldRange", {name, NumberText(field->min, 0), NumberText(field->max, 0)}));
            break;
        case ParamKind::Real:
            // Fractions are allowed here. They are stored at full precision, whatever number of
            // decimals the field shows.
            if (outside(field->min, field->max))
                throw Error(app::TrF("strTemplateFieldRange",
                                     {name, NumberText(field->min, field->decimals), NumberText(field->max, field->decimals)}));
            break;
    }
    // Rules between fields that the pages keep.
    if (name == "rgIntegrator" && !IntegratorAllowed(Bits(header_, 1, 0, 2), static_cast<int>(value)))
        throw Error(app::TrF("strTemplateFieldDisabled", {std::string(name) + "=" + std::string(field->choices[static_cast<std::size_t>(value)])}));
    // Byte 3 is the plane count. With 4 planes, 3 points are refused here, whereas raising the
    // plane count lifts the points by itself.
    if (name == "sePointsNumber" && value < header_[3])
        throw Error(app::TrF("strTemplateFieldRange", {name, static_cast<std::int64_t>(header_[3]), 14}));
    if (name == "seUnknownCouplings" && value > header_[3])
        throw Error(app::TrF("strTemplateFieldRange", {name, 0, static_cast<std::int64_t>(header_[3])}));

    // The device kind stays whatever a field writes: the end frequency of amplitude-phase
    // templates is a float over bytes 14 to 17 and would otherwise take the kind with it.
    const std::uint8_t kind = header_[15];
    DefOf(*field).set(header_, type_, value);
    header_[15] = kind;
    // The word at 20 holds the line count: route files and task files read it there.
    if (name == "cbChLines") header_[15] |= 2;
    // Both values are read back from the header after the write, so the level fits what is stored.
    // While either is zero, the old level stays.
    if ((name == "ceShaftDiameter" || name == "ceNrpm"))
        if (auto level = BearingInitialLevel(base::GetU16(header_, 0), base::GetU16(header_, 2) & kMaxBearingRpm))
            base::PutI16(header_, 4, static_cast<std::int16_t>(*level));
    // Comes after the setter, so a header loaded without the bit its type needs gains it on the
    // first successful change.
    FixedBits();
}

void TemplateParams::SetText(std::string_view name, std::string_view text) {
    const ParamField* field = Find(name);
    if (field == nullptr) throw Error(app::TrF("strTemplateFieldUnknown", {name}));
    const std::string t = base::Trim(text);
    // Names are tried before indexes, which matters where the names are numbers: for cbChCarrier
    // "2" selects the first choice, while "1" matches no name and is taken as index 1, the choice
    // "4".
    if (field->kind == ParamKind::Choice) {
        for (std::size_t i = 0; i < field->choices.size(); ++i)
            if (base::EqualsIgnoreCase(field->choices[i], t)) return Set(name, static_cast<double>(i));
    }
    if (field->kind == ParamKind::Flag) {
        // These words must be in lower case. The digits 1 and 0 also work, through the number
        // below.
        if (t == "on" || t == "true" || t == "yes") return Set(name, 1);
        if (t == "off" || t == "false" || t == "no") return Set(name, 0);
    }
    const auto number = ParseNumber(t);
    if (!number) {
        // A flag has no list of choices, so the count is raised to 2 and the message gives 1 as
        // the highest value.
        if (field->kind == ParamKind::Choice || field->kind == ParamKind::Flag)
            throw Error(app::TrF("strTemplateFieldChoice", {name, static_cast<std::int64_t>(std::max<std::size_t>(field->choices.size(), 2)) - 1}));
        throw Error(app::TrF("strTemplateFieldNumber", {name, t}));
    }
    Set(name, *number);
}

void TemplateParams::SetDeviceKind(int kind) {
    if (kind < 0 || kind > DeviceKindLast) throw Error(app::TrF("strTemplateFieldRange", {"device", 0, DeviceKindLast}));
    // Decided before byte 15 changes, while Pages still describes the old kind. A type whose pages
    // do not depend on the device, such as balancing, keeps its values.
    const bool layoutChanges = ParameterPages(type_, kind) != Pages();
    if (layoutChanges) {
        // The layouts put the same settings in different places, such as the line count in bits of
        // byte 2 or in the word at 20, so old bytes would be misread and are cleared. The two flag
        // bits of byte 15 survive.
        const std::uint8_t flags = header_[15] & 3;
        header_.fill(0);
        header_[15] = flags;
    }
    // Kind 2 with flag 1 gives the byte 9.
    header_[15] = static_cast<std::uint8_t>((header_[15] & 3) | kind << 2);
    // Clearing the header also removed the bit that types 3 and 6 need.
    if (layoutChanges) FixedBits();
}

std::string TemplateParams::Description() const {
    // The first byte is the text length. It is limited to the room behind it, so a damaged length
    // cannot lead past the block.
    const std::size_t n = std::min<std::size_t>(taskBlock_[0], kTaskBlockSize - 1);
    return base::OemToUtf8(std::string(taskBlock_.begin() + 1, taskBlock_.begin() + 1 + static_cast<std::ptrdiff_t>(n)));
}

void TemplateParams::SetDescription(std::string_view text) {
    const std::string oem = base::Utf8ToOem(text);
    // The length is counted after conversion, in OEM bytes. Text that is too long is refused, not
    // cut, and the check comes before the fill so the old description survives the error.
    if (oem.size() > kTaskBlockSize - 1) throw Error(app::TrF("strTemplateDescriptionLong", {static_cast<std::int64_t>(kTaskBlockSize - 1)}));
    // Without the fill, the end of a longer earlier description would remain behind a shorter one.
    taskBlock_.fill(0);
    taskBlock_[0] = static_cast<std::uint8_t>(oem.size());
    std::copy(oem.begin(), oem.end(), taskBlock_.begin() + 1);
}

void TemplateParams::FixedBits() {
    // Sets bits and clears none, so repeated calls do no harm. For these two types, no field in
    // the table writes the bit in question.
    if (type_ == 6) header_[1] |= 0x10;
    if (type_ == 3) header_[0] |= 0x01;
}

}  // namespace vmx::device
