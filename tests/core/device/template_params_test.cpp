// The task parameters of templates: what each control packs into the HEADER, the rules between
// controls, and that an unedited HEADER comes back byte for byte.
#include <gtest/gtest.h>

#include <functional>

#include "base/byte_order.h"
#include "base/error.h"
#include "core/device/device_test_support.h"
#include "device/device_kinds.h"
#include "device/template_params.h"

namespace vmx::device {
namespace {

TemplateHeader RandomHeader(unsigned seed, int kind) {
    const auto bytes = test::RandomBytes(kHeaderSize, seed);
    TemplateHeader h{};
    std::copy(bytes.begin(), bytes.end(), h.begin());
    h[15] = static_cast<std::uint8_t>((h[15] & 3) | kind << 2);
    return h;
}

TEST(TemplateParams, UntouchedHeaderAndTaskBlockComeBackByteForByte) {
    for (int type : {2, 3, 4, 6, 7, 8, 9, 11, 1, 5}) {
        for (int kind : {DeviceKindT58K, DeviceKindM356A, DeviceKindNone}) {
            const TemplateHeader h = RandomHeader(static_cast<unsigned>(type * 31 + kind), kind);
            const auto block = test::RandomBytes(kTaskBlockSize, 5);
            TemplateParams p(type, h, block);
            // Reading every field shown must not disturb anything either.
            for (const ParamField* f : p.Fields()) (void)p.Text(*f);
            EXPECT_EQ(p.Header(), h) << "type " << type << " kind " << kind;
            EXPECT_TRUE(std::equal(block.begin(), block.end(), p.TaskBlock().begin()));
        }
    }
}

// Each control changes its own bits and no other byte (fixed bits of the type aside).
TEST(TemplateParams, EachControlPacksOnlyItsField) {
    using H = TemplateHeader;
    struct Case {
        int type, kind;
        const char* field;
        const char* text;
        std::function<void(H&)> expect;  // applied to the starting header
    };
    const auto bits = [](std::size_t byte, int shift, int width, int v) {
        return [=](H& h) {
            const int mask = ((1 << width) - 1) << shift;
            h[byte] = static_cast<std::uint8_t>((h[byte] & ~mask) | (v << shift));
        };
    };
    const auto word = [](std::size_t off, int v) { return [=](H& h) { base::PutU16(h, off, static_cast<std::uint16_t>(v)); }; };
    const auto byte = [](std::size_t off, int v) { return [=](H& h) { h[off] = static_cast<std::uint8_t>(v); }; };
    const auto real = [](std::size_t off, float v) { return [=](H& h) { base::PutF32(h, off, v); }; };
    const int T = DeviceKindT58K, M = DeviceKindM356B;
    const Case cases[] = {
        {4, T, "rgProbeType", "Accelerometer", bits(1, 6, 1, 1)},
        {4, T, "rgWindow", "Blackman-Harris", bits(2, 0, 2, 2)},
        {4, T, "cbLines", "3200", bits(2, 4, 3, 3)},
        {4, T, "rgHPF", "10 Hz", bits(1, 7, 1, 1)},
        {4, T, "rgAmplifier", "Manual", bits(3, 6, 1, 1)},
        {4, T, "rgAvrgDomain", "Time", bits(3, 7, 1, 1)},
        {4, T, "rgTrigger", "external", bits(0, 7, 1, 0)},
        {4, T, "cbTrackingAnalisys", "on", bits(3, 3, 1, 1)},
        {4, T, "cbPhase", "off", bits(3, 4, 1, 0)},
        {4, T, "rgAmpMode2", "Int2 S", word(26, 2)},
        {4, T, "rgInput1", "off", word(24, 3)},
        {6, T, "seSampleLength", "16", word(20, 16)},
        {6, T, "seSamplePeriod", "30", word(10, 30)},
        {4, T, "seThreshold", "99", byte(62, 99)},
        {8, T, "seDelay", "65535", word(4, 65535)},
        {4, T, "seDelay", "250", word(6, 250)},
        {8, T, "rgStep", "1/12 octave", [](H& h) { h[19] = static_cast<std::uint8_t>((h[19] & 3) | 3 << 2); }},
        {8, T, "rgDirection", "displacement", bits(24, 0, 1, 1)},
        {8, T, "rgRepetition", "continuous", bits(24, 1, 1, 0)},
        {8, T, "ceStartFreq", "2.5", real(10, 2.5f)},
        // The float reaches into byte 15, which keeps the device kind.
        {8, T, "ceEndFreq", "1000", [](H& h) { const auto kind = h[15]; base::PutF32(h, 14, 1000.0f); h[15] = kind; }},
        {8, T, "sePoints", "20", byte(18, 19)},
        {4, M, "cbChCarrier", "16", word(30, 3)},
        {4, M, "rgChWindow", "Hanning", bits(2, 0, 2, 1)},
        {4, M, "cbChLines", "6400", [](H& h) { base::PutU16(h, 20, 6400); h[15] |= 2; }},
        {4, M, "rgChHPF", "2", bits(1, 7, 1, 0)},
        {4, M, "seLPF", "37000", word(64, 37000)},
        {4, M, "rgChTrigger", "external", word(32, 2)},
        {4, M, "rgChAVRG", "exponential frequency", byte(36, 4)},
        {4, M, "seChAvgCount", "256", word(34, 256)},
        {2, 0, "rgBearAmplifier", "Auto", bits(3, 6, 2, 1)},
        {7, 0, "seOptimisations", "99", byte(5, 99)},
        {7, 0, "seTachoAngle", "360", word(8, 360)},
        {7, 0, "ceRotationFreq", "24.5", real(10, 24.5f)},
        {7, 0, "rgMeasMode", "um", bits(6, 0, 2, 2)},
        {9, 0, "cbSlideCarrier", "3.15", [](H& h) { h[1] = 3 << 2; }},  // the rest of the byte is zero
        {9, 0, "seSlideRpm", "1480", word(36, 1480)},
        {9, 0, "ceGripLevel", "0.12345", real(26, 0.12345f)},
        {9, 0, "seGripIndication", "7", word(34, 7)},
        {11, 0, "rgTermoUnit", "°F", byte(3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text + " type " + std::to_string(c.type));
        TemplateHeader start = RandomHeader(7, c.kind);
        // Start where the field is enabled: internal trigger, a start mode with a delay.
        start[0] = static_cast<std::uint8_t>(start[0] | 0x80 | 0x20);
        if (c.type == 3) start[0] |= 1;
        if (c.type == 6) start[1] |= 0x10;
        TemplateParams p(c.type, start);
        p.SetText(c.field, c.text);
        TemplateHeader expected = start;
        c.expect(expected);
        EXPECT_EQ(p.Header(), expected);
        const ParamField* f = p.Find(c.field);
        ASSERT_NE(f, nullptr);
        if (f->kind == ParamKind::Choice) {
            EXPECT_EQ(p.Text(*f), c.text);
        }
    }
}

TEST(TemplateParams, LowPassListAndTypedValues) {
    // Typed values as the instrument's clock can make them; nonsense falls back to 1000.
    const std::pair<const char*, int> typed[] = {{"400", 400},   {"1000", 1001}, {"3000", 3004}, {"10000", 10016},
                                                 {"5", 1000},    {"20000", 1000}, {"abc", 1000}, {"", 1000}};
    for (const auto& [text, value] : typed) EXPECT_EQ(NormaliseLowPass(text), value) << text;

    TemplateHeader h{};
    h[15] = DeviceKindT58K << 2;
    h[0] = 0x80;  // internal trigger
    TemplateParams p(4, h);
    p.Set("cbFNCH", 400);
    EXPECT_EQ((p.Header()[0] >> 2) & 7, 4);
    EXPECT_EQ(p.Header()[3] & 4, 0);
    EXPECT_EQ(base::GetU16(p.Header(), 64), 400);
    p.Set("cbFNCH", 3004);
    EXPECT_EQ((p.Header()[0] >> 2) & 7, 7);
    EXPECT_EQ(p.Header()[3] & 4, 4);
    EXPECT_EQ(p.Header()[0] & 0x80, 0x80);  // the trigger bit shares the byte and stays
    EXPECT_EQ(base::GetU16(p.Header(), 64), 3004);
    p.Set("cbFNCH", 3000);  // not a value the instrument can make
    EXPECT_EQ(base::GetU16(p.Header(), 64), 3004);
    // 40 Hz is the last list entry, index 7, not a typed value.
    p.Set("cbFNCH", 40);
    EXPECT_EQ((p.Header()[0] >> 2) & 7, 7);
    EXPECT_EQ(p.Header()[3] & 4, 0);

    EXPECT_EQ(LowPassSpinStep(125), 75);
    EXPECT_EQ(LowPassSpinStep(200), 100);
    EXPECT_EQ(LowPassSpinStep(1000), 1000);
}

TEST(TemplateParams, RulesBetweenControls) {
    TemplateHeader h{};
    h[15] = DeviceKindT58K << 2;
    TemplateParams p(4, h);
    // The integrator follows the vibration parameter; "Env" only for acceleration.
    p.SetText("rgVibParam", "um");
    EXPECT_EQ(p.Text(*p.Find("rgIntegrator")), "tt");
    EXPECT_THROW(p.SetText("rgIntegrator", "Env"), Error);
    EXPECT_FALSE(p.Enabled(*p.Find("cbEnvelopeCarrier")));
    EXPECT_THROW(p.SetText("cbEnvelopeCarrier", "8"), Error);
    p.SetText("rgVibParam", "m/s^2");
    EXPECT_EQ(p.Text(*p.Find("rgIntegrator")), "Lin");
    EXPECT_THROW(p.SetText("rgIntegrator", "t"), Error);
    p.SetText("rgIntegrator", "Env");
    p.SetText("cbEnvelopeCarrier", "8");
    EXPECT_EQ(p.Header()[2] >> 2 & 3, 2);

    // "freerun" zeroes the delay and disables it; "Off" does the same to the averaging count.
    p.SetText("rgStartMode", "rise");
    p.Set("seDelay", 500);
    p.SetText("rgStartMode", "freerun");
    EXPECT_EQ(base::GetU16(p.Header(), 6), 0);
    EXPECT_THROW(p.Set("seDelay", 5), Error);
    p.SetText("rgAVRG", "Exp");
    EXPECT_EQ(p.Header()[0] & 2, 2);
    EXPECT_EQ(p.Header()[1] & 0x20, 0x20);
    p.Set("seAvgCount", 64);
    p.SetText("rgAVRG", "Off");
    EXPECT_EQ(p.Header()[0] & 2, 0);
    EXPECT_EQ(p.Header()[1] & 0x20, 0);
    EXPECT_EQ(base::GetU16(p.Header(), 8), 0);
    EXPECT_FALSE(p.Enabled(*p.Find("seAvgCount")));
    // The threshold needs the internal trigger; the synchro coefficient tracking analysis.
    EXPECT_FALSE(p.Enabled(*p.Find("seThreshold")));
    EXPECT_FALSE(p.Enabled(*p.Find("ceSyncK")));
    p.SetText("cbTrackingAnalisys", "on");
    p.Set("ceSyncK", 1.5);
    EXPECT_EQ(base::GetF32(p.Header(), 66), 1.5f);
    // Low-pass, lines and high-pass do not apply to 1/3 octave or amplitude-phase templates.
    TemplateParams octave(3, h);
    EXPECT_FALSE(octave.Enabled(*octave.Find("cbFNCH")));
    EXPECT_FALSE(octave.Enabled(*octave.Find("rgHPF")));

    // Balancing: points at least the planes, unknown couplings at most.
    TemplateParams balance(7, TemplateHeader{});
    balance.Set("cedPlantsCount", 1);
    balance.Set("seUnknownCouplings", 1);
    balance.Set("cedPlantsCount", 4);
    EXPECT_EQ(balance.Header()[2], 4);
    EXPECT_THROW(balance.Set("sePointsNumber", 3), Error);
    EXPECT_THROW(balance.Set("seUnknownCouplings", 5), Error);
    balance.Set("cedPlantsCount", 2);
    balance.Set("seUnknownCouplings", 2);
    balance.Set("cedPlantsCount", 1);
    EXPECT_EQ(balance.Header()[4], 1);
}

TEST(TemplateParams, ErrorsNameTheField) {
    TemplateHeader h{};
    h[15] = DeviceKindT58K << 2;
    TemplateParams p(4, h);
    const std::pair<const char*, const char*> bad[] = {
        {"seThreshold", "50"},    // disabled: external trigger
        {"ceChS", "20000.5"},     // beyond the range
        {"seAvgCount", "1.5"},    // not a whole number (and disabled)
        {"rgWindow", "Kaiser"},   // not a choice
        {"cbLines", "7"},         // index out of the list
        {"seLPF", "1000"},        // a field of the other layout
        {"nonsense", "1"},
    };
    for (const auto& [field, value] : bad) {
        try {
            p.SetText(field, value);
            ADD_FAILURE() << field << " accepted " << value;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(p.Header(), h);  // nothing refused changed anything
}

TEST(TemplateParams, SensitivityAsMantissaAndExponent) {
    for (int type : {4, 8, 2}) {
        TemplateHeader h{};
        h[15] = type == 2 ? 0 : DeviceKindT58K << 2;
        TemplateParams p(type, h);
        const char* field = type == 2 ? "ceBearChS" : "ceChS";
        const std::size_t m = type == 2 ? 10 : type == 8 ? 6 : 12;
        p.Set(field, 1.0);
        EXPECT_EQ(base::GetU16(p.Header(), m), 32768);
        EXPECT_EQ(p.Header()[m + 2], 15);
        p.Set(field, 0);
        EXPECT_EQ(base::GetU16(p.Header(), m), 0);
        EXPECT_EQ(p.Header()[m + 2], 32);
        p.Set(field, 12.345);
        EXPECT_NEAR(p.Value(*p.Find(field)), 12.345, 1e-3);
    }
}

TEST(TemplateParams, BearingInitialLevel) {
    EXPECT_EQ(BearingInitialLevel(100, 3000), 27);
    EXPECT_EQ(BearingInitialLevel(0, 3000), std::nullopt);
    EXPECT_EQ(BearingInitialLevel(100, 0), std::nullopt);

    TemplateHeader h{};
    base::PutI16(h, 4, -7);
    TemplateParams p(2, h);
    p.Set("ceShaftDiameter", 100);  // no speed yet: the level stays
    EXPECT_EQ(base::GetI16(p.Header(), 4), -7);
    p.Set("ceNrpm", 3000);
    EXPECT_EQ(base::GetI16(p.Header(), 4), 27);
    // The amplifier setup and the speed share byte 3 without overwriting each other.
    p.SetText("rgBearAmplifier", "Auto");
    EXPECT_EQ(p.Header()[3] >> 6, 1);
    EXPECT_EQ(p.Value(*p.Find("ceNrpm")), 3000);
    p.Set("ceNrpm", 16383);
    EXPECT_EQ(p.Text(*p.Find("rgBearAmplifier")), "Auto");
    EXPECT_THROW(p.Set("ceNrpm", 16384), Error);
    TemplateParams still(2, TemplateHeader{});
    still.SetText("rgBearAmplifier", "Auto");
    EXPECT_EQ(still.Header()[3], 64);
    EXPECT_EQ(TemplateParams(2, still.Header()).Text(*still.Find("rgBearAmplifier")), "Auto");
}

TEST(TemplateParams, DeviceKindChoosesThePagesAndClearsTheOtherLayout) {
    TemplateHeader h = RandomHeader(3, DeviceKindT58K);
    TemplateParams p(4, h);
    EXPECT_EQ(p.Pages(), (std::vector<ParamPage>{ParamPage::Analyser, ParamPage::Input, ParamPage::Start,
                                                 ParamPage::Band, ParamPage::Averaging}));
    EXPECT_EQ(p.Find("seLPF"), nullptr);
    // Another T58K-style kind keeps the layout and the bytes.
    p.SetDeviceKind(DeviceKindT58K);
    EXPECT_EQ(p.Header(), h);
    p.SetDeviceKind(DeviceKindM356V2A);
    EXPECT_EQ(p.Pages(), (std::vector<ParamPage>{ParamPage::Analyser, ParamPage::Channels}));
    EXPECT_NE(p.Find("seLPF"), nullptr);
    EXPECT_EQ(p.Header()[15], (DeviceKindM356V2A << 2) | (h[15] & 3));
    for (std::size_t i = 0; i < kHeaderSize; ++i)
        if (i != 15) {
            EXPECT_EQ(p.Header()[i], 0) << i;
        }
    // Among drive analysers the layout stays and so do the bytes.
    p.Set("seLPF", 2000);
    const TemplateHeader before = p.Header();
    p.SetDeviceKind(DeviceKindM356A);
    EXPECT_EQ(base::GetU16(p.Header(), 64), base::GetU16(before, 64));

    EXPECT_TRUE(ParameterPages(5, DeviceKindT58K).empty());
    EXPECT_EQ(ParameterPages(8, DeviceKindT58K).back(), ParamPage::Apfr);
    EXPECT_EQ(ParamPageName(ParamPage::Channels), "Chanels");
}

TEST(TemplateParams, DescriptionIsTheTaskBlock) {
    TemplateParams p(4, TemplateHeader{});
    p.SetDescription("Насос 1");
    EXPECT_EQ(p.TaskBlock()[0], 7);  // one OEM byte per character
    EXPECT_EQ(p.Description(), "Насос 1");
    EXPECT_THROW(p.SetDescription(std::string(65, 'x')), Error);
    EXPECT_EQ(p.Description(), "Насос 1");
    p.SetDescription(std::string(64, 'x'));
    EXPECT_EQ(p.TaskBlock()[0], 64);
}

}  // namespace
}  // namespace vmx::device
