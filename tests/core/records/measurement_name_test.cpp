/*
 * Checks the text that MeasurementName builds from a record's kind, its raw header bytes and
 * either a time or a prefix given by the caller. The kind picks the base name, and for FFT and
 * alignment records further header bytes decide what is added to it. The header goes in as plain
 * bytes, with no record loaded first, so an empty one must still give a name.
 */
#include "records/measurement_name.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/texts.h"
#include "base/date_time.h"
#include "record_fixtures.h"

namespace vmx::records {
namespace {

class MeasurementNameTest : public ::testing::Test {
protected:
    // The text table is one shared instance, so the language is set before each test; the expected
    // names are English.
    void SetUp() override { app::TextTable::Instance().SetLanguage(app::Language::English); }
    const double when_ = base::EncodeDayCount({2006, 3, 14, 10, 15, 0, 0});
};

TEST_F(MeasurementNameTest, NamesByKindWithFftSuffix) {
    struct Case {
        int kind;
        std::vector<std::uint8_t> header;
        const char* expected;
    };
    // The select is bits 4 and 5 of byte 2 and doubles a base of 400: 3 gives 400 << 3 = 3200, and
    // an empty header counts as 0 and gives 400. The explicit count is a little-endian word, so
    // 0x21, 0x03 is 0x0321 = 801, printed unrounded.
    const Case cases[] = {
        {1, test::Header74({}), "2006/03/14 10:15:00 - Tachometer"},
        {3, test::Header74({}), "2006/03/14 10:15:00 - 1/3 octave spectrum"},
        // Line count from the select bits (3 -> 3200) and integrator mode 1.
        {4, test::Header74({{1, 0x04}, {2, 0x30}}), "2006/03/14 10:15:00 - FFT Int1 (3200)"},
        // Explicit sizes: the stored line count, envelope mode.
        {4, test::Header74({{1, 0x0C}, {15, 0x02}, {20, 0x21}, {21, 0x03}}), "2006/03/14 10:15:00 - FFT Envelope (801)"},
        // Explicit sizes with a zero count and no phase spectrum: 800 lines.
        {4, test::Header74({{15, 0x02}}), "2006/03/14 10:15:00 - FFT Lin (800)"},
        // ... but with a phase spectrum the zero stays.
        {4, test::Header74({{15, 0x02}, {3, 0x01}}), "2006/03/14 10:15:00 - FFT Lin (0)"},
        // A short header does not stop the name.
        {4, {}, "2006/03/14 10:15:00 - FFT Lin (400)"},
        {5, test::Header74({}), "2006/03/14 10:15:00 - Error record"},
        {12, test::Header74({}), "2006/03/14 10:15:00 - Error record"},
        {11, test::Header74({}), "2006/03/14 10:15:00 - Termometer"},
    };
    for (const Case& c : cases) EXPECT_EQ(MeasurementName(c.kind, c.header, when_), c.expected) << c.kind;
}

TEST_F(MeasurementNameTest, AlignmentRecordsCarryTheProgramName) {
    auto softFoot = test::AlignContainer({200});
    softFoot[34] = 0;
    softFoot[84] = 1;
    EXPECT_EQ(MeasurementName(10, softFoot, when_), "2006/03/14 10:15:00 - Alignment - Horizontal Soft foot");

    auto flat = test::AlignContainer({200});
    flat[34] = 35;
    flat[48] = 0x20;
    EXPECT_EQ(MeasurementName(10, flat, when_), "2006/03/14 10:15:00 - Alignment - Flatness");
    // The shape chosen by byte 48 shows up in the prefix form only; the dated form stops at the
    // program name.
    EXPECT_EQ(MeasurementName(10, flat, "Pump 4"), "Pump 4 - Alignment - Flatness(Circular)");
    flat[48] = 0;
    EXPECT_EQ(MeasurementName(10, flat, "Pump 4"), "Pump 4 - Alignment - Flatness(Rectangular)");

    auto cardan = test::AlignContainer({200});
    cardan[34] = 1;
    EXPECT_EQ(MeasurementName(10, cardan, "P"), "P - Alignment - Cardan");
}

TEST_F(MeasurementNameTest, PrefixFormKeepsTheFftSuffix) {
    EXPECT_EQ(MeasurementName(4, test::Header74({{1, 0x08}, {2, 0x10}}), "Motor"), "Motor - FFT Int2 (800)");
    EXPECT_EQ(MeasurementName(2, test::Header74({}), "Motor"), "Motor - Bearing");
}

}  // namespace
}  // namespace vmx::records
