#pragma once
// The setup of a measuring task as the parameter pages show it: a typed view of a template's
// 74-byte HEADER per record type and target instrument. The GUI pages and the command line edit
// templates through it, so both pack fields the same way.
//
// The view works on the bytes in place: setting a field changes that field's bits and nothing
// else, so a HEADER read and written back without edits comes out byte for byte as it went in,
// bytes the view does not interpret included. Only a change of the target instrument that
// changes the page layout clears the header (the other layout's fields mean nothing there).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/headers.h"

namespace vmx::device {

using records::kHeaderSize;
inline constexpr std::size_t kTaskBlockSize = records::kTemplateDataSize;  // length byte and up to 64 characters
using TemplateHeader = std::array<std::uint8_t, kHeaderSize>;

// The device kind a template is meant for: bits 2 to 7 of byte 15.
int TemplateDeviceKind(std::span<const std::uint8_t> header);

enum class ParamPage { Analyser, Input, Start, Band, Averaging, Apfr, Channels, Bearing, Balancing, SlideBearing, Thermometer };
// The page's caption as the window shows it (the program's own spelling).
std::string_view ParamPageName(ParamPage page);
// Whether templates of the record type have parameter pages at all.
bool HasParameterPages(int type);
// The pages shown for a template of the type meant for the device kind, in display order.
std::vector<ParamPage> ParameterPages(int type, int deviceKind);

enum class ParamKind { Choice, Flag, Integer, Real };

struct ParamField {
    std::string_view name;  // the control's name; the command line's field name
    ParamPage page;
    ParamKind kind;
    std::vector<std::string_view> choices;  // Choice: the texts, by stored index
    double min = 0, max = 0;                // Integer and Real
    int decimals = 0;                       // Real
};

// The low-pass values the T58K list offers, by their index in byte 0.
inline constexpr std::array<int, 8> kLowPassList{10000, 4000, 2000, 1000, 400, 200, 100, 40};
// A typed T58K low-pass value as the instrument can make it: values outside 10 to 11000 and
// text that is no number give 1000; others become 390625 / (390625 / value), both divisions
// cutting the fraction (1000 -> 1001, 3000 -> 3004).
int NormaliseLowPass(std::string_view typed);
int NormaliseLowPass(int value);
// The step of the drive analysers' low-pass spin at a value: 75 at 125, 100 below 1000, else 1000.
int LowPassSpinStep(int value);
// The bearing's initial level in dB from shaft diameter (mm) and speed (rpm); nullopt unless
// both are nonzero.
std::optional<int> BearingInitialLevel(double diameterMm, double rpm);

class TemplateParams {
public:
    // `taskBlock`: the template's stored DATA (length byte and characters); may be empty.
    TemplateParams(int type, std::span<const std::uint8_t> header, std::span<const std::uint8_t> taskBlock = {});

    int Type() const { return type_; }
    int DeviceKind() const { return TemplateDeviceKind(header_); }
    bool T58kStyle() const;  // laid out for the serial analyser
    std::vector<ParamPage> Pages() const { return ParameterPages(type_, DeviceKind()); }

    // The fields of the shown pages, in page order. Empty for types without pages.
    std::vector<const ParamField*> Fields() const;
    // The field of that name among Fields(); nullptr when there is none.
    const ParamField* Find(std::string_view name) const;
    bool Enabled(const ParamField& field) const;
    double Value(const ParamField& field) const;
    // Choices as their text, numbers with the field's decimals.
    std::string Text(const ParamField& field) const;

    // Sets a field and what follows from it as the pages do (the integrator follows the
    // vibration parameter, "freerun" zeroes the delay, ...). Throws vmx::Error naming the field
    // when it is unknown, disabled or the value is outside its range or choices.
    void Set(std::string_view name, double value);
    // The same from text: a choice's text (or its index), a number, "on"/"off" for flags.
    void SetText(std::string_view name, std::string_view text);

    // The target instrument. A kind that changes the page layout clears every byte but 15.
    void SetDeviceKind(int kind);

    // The description of drive analyser templates: the task block's characters.
    std::string Description() const;
    void SetDescription(std::string_view text);  // vmx::Error beyond 64 characters

    const TemplateHeader& Header() const { return header_; }
    const std::array<std::uint8_t, kTaskBlockSize>& TaskBlock() const { return taskBlock_; }

private:
    void FixedBits();

    int type_;
    TemplateHeader header_{};
    std::array<std::uint8_t, kTaskBlockSize> taskBlock_{};
};

}  // namespace vmx::device
