// Placing a serial analyser's memory image on the plant tree of a real database.
#include <gtest/gtest.h>

#include <cmath>

#include "app/texts.h"
#include "base/byte_order.h"
#include "base/date_time.h"
#include "base/plant_levels.h"
#include "core/device/placing_fixture.h"
#include "device/image_placing.h"
#include "device/memory_image.h"
#include "fixtures/instrument_fixtures.h"
#include "records/blob_fields.h"
#include "records/decoding.h"
#include "records/node_data.h"
#include "device/file_conversion.h"
#include "device/file_loader.h"

namespace {

namespace fs = std::filesystem;
namespace fx = vmx::fixtures;
using namespace vmx::device;
using vmx::test::PlacingDb;

// Each test gets its own temporary folder and puts its databases in subfolders of it. A PlacingDb
// local to a test body is destroyed, and so closed, before TearDown deletes the folder.
class ImagePlacing : public ::testing::Test {
protected:
    void SetUp() override { dir_ = vmx::test::MakeTempDir("vmx-image-placing-"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Returns a pointer into `rows`, so the vector must outlive it and stay unchanged; passing a
// temporary would leave it dangling. If two rows share a name the first one wins, and null means
// there is no such row.
const vmx::records::MeasurementRow* RowNamed(const std::vector<vmx::records::MeasurementRow>& rows,
                                             const std::string& name) {
    for (const auto& r : rows) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

TEST_F(ImagePlacing, SampleImageLandsOnItsPlantWithConvertedValues) {
    const auto bytes = fx::MemoryImageFile(fx::SampleImage());
    PlacingDb db(dir_ / "db");
    ImagePlacingOptions options;
    options.serialText = "080131999";
    const PlacingResult r = PlaceMemoryImage(db.ctx, bytes, options);

    // The described route under its own plant and workshop; "Fans" has no description and nothing
    // gave default names. The record at 00:00:00 and the orphan record do not count.
    EXPECT_EQ(db.Plant(),
              "ТЭЦ-2\n"
              "  Котельный цех\n"
              "    Насосная\n"
              "      Насос 1 П1\n"
              "        2024/03/14 10:15:30 - FFT Int1 (400)\n"
              "        2024/03/14 11:15:30 - FFT Lin (400)\n"
              "        1999/12/31 23:59:59 - Tachometer\n"
              "      Насос 1 П2\n"
              "        2024/03/14 12:15:30 - FFT Int2 (400)\n"
              "Untitled plant1\n"
              "  Untitled workshop1\n"
              "    Fans\n"
              "      Fan 3\n"
              "        2024/03/15 08:00:01 - Time function F(t)\n");
    EXPECT_EQ(r.measurementsAdded, 5);
    // Plants, workshops, routes and points: five nodes under the first plant and four under the
    // untitled one. The five measurements are counted separately in measurementsAdded.
    EXPECT_EQ(r.nodesCreated, 9);

    const auto rows = db.Measurements();
    const auto* lin = RowNamed(rows, "2024/03/14 11:15:30 - FFT Lin (400)");
    ASSERT_NE(lin, nullptr);
    EXPECT_EQ(lin->alarm, 1);
    EXPECT_EQ(lin->kind, 4);
    EXPECT_EQ(lin->dataRemark, "Насос, подшипник");
    EXPECT_NEAR(lin->creationDate.value_or(0),
                vmx::base::EncodeDayCount({2024, 3, 14, 11, 15, 30, 0}), 1e-6);
    const auto header = lin->header;
    // ASSERT rather than EXPECT, because byte 15 is indexed on the next line.
    ASSERT_EQ(header.size(), 74u);
    EXPECT_EQ(header[15], 1);  // converted

    // DATA: the image's settings block as the calibration block, then one double per line that
    // is the instrument's reading times one scale factor (the same for every line).
    const auto data = lin->data;
    // 256 + 8 * 400 = 3456 bytes. A shorter block has to end the test here, since the comparison
    // and the loop below read at fixed offsets.
    ASSERT_EQ(data.size(), 256u + 8 * 400);
    const MemoryImage image(bytes);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 256, image.SettingsBlock().begin()));
    const auto lines = fx::SpectrumLines(400, 2.5, 24.7, 4, 88.0, 1, 2);
    double factor = 0;
    int compared = 0;
    for (std::size_t i = 0; i < 400; ++i) {
        // Rebuilds the 16-bit word the image holds for a line: the value times 10000, capped and
        // cut to a whole number. A line of 2.5 gives 25000, and 7.0 gives 65535 instead of 70000.
        // The cap must come before the cast, because converting a float beyond the 16-bit range is
        // undefined.
        const double raw = static_cast<std::uint16_t>(std::min(65535.0f, lines[i] * 10000.0f));
        const double value = vmx::records::F64At(data, 256 + 8 * i);
        // A raw 0 gives no ratio to compare, so it must have been stored as exactly 0 and is left
        // out of the count.
        if (raw == 0) {
            EXPECT_EQ(value, 0) << "line " << i;
            continue;
        }
        // The first non-zero line sets the factor and the later ones must agree with it to one
        // part in 10^9. The factor itself is not known here; the test after this one works it out.
        if (factor == 0) factor = value / raw;
        EXPECT_NEAR(value / raw, factor, std::abs(factor) * 1e-9) << "line " << i;
        ++compared;
    }
    // Keeps the loop from passing on a spectrum that is mostly zeros, where hardly any ratio would
    // have been compared.
    EXPECT_GT(compared, 300);
    // If every stored value were 0, all the ratios would agree at 0; this check catches that.
    EXPECT_GT(factor, 0);

    // A reading without values keeps its header as it came, and stores no DATA.
    const auto* tacho = RowNamed(rows, "1999/12/31 23:59:59 - Tachometer");
    ASSERT_NE(tacho, nullptr);
    EXPECT_EQ(tacho->header[15], 0);
    EXPECT_TRUE(tacho->data.empty());
    // 1024 samples of the time signal.
    const auto* signal = RowNamed(rows, "2024/03/15 08:00:01 - Time function F(t)");
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->data.size(), 256u + 8 * 1024);
}

// The placed spectra decode to the instrument's readings scaled by the header's sensitivity and the
// settings block's gain and integrator factor, worked out here from their bytes; the time signal
// swings around zero over its 512 ms.
TEST_F(ImagePlacing, PlacedSpectraAndSignalCarryTheirReadings) {
    const auto bytes = fx::MemoryImageFile(fx::SampleImage());
    PlacingDb db(dir_ / "db");
    ImagePlacingOptions options;
    options.serialText = "080131999";
    PlaceMemoryImage(db.ctx, bytes, options);
    const auto rows = db.Measurements();
    const MemoryImage image(bytes);
    const auto settings = image.SettingsBlock();
    // Mantissa and negative binary exponent: me(3, 2) is 3 / 4 = 0.75.
    auto me = [](std::uint16_t m, int e) { return std::ldexp(static_cast<double>(m), -e); };
    // Addresses the settings block by 16-bit word, so word 18 starts at byte 36.
    auto word = [&](std::size_t w) { return vmx::base::GetU16(settings, 2 * w); };
    auto decoded = [&](const std::string& name) {
        const auto* row = RowNamed(rows, name);
        vmx::records::TNodeData rec;
        // EXPECT together with the early return, because the ASSERT macros return without a value
        // and cannot be used in a lambda that returns a record.
        EXPECT_NE(row, nullptr) << name;
        if (row == nullptr) return rec;
        rec.Level = vmx::kLevelMeasurement;
        vmx::records::LoadMeasurement(*row, rec);
        vmx::records::DecodeRecord(rec, false);
        return rec;
    };
    struct Case {
        const char* name;
        std::uint8_t number;
        int integratorWord;  // the integrator factor's mantissa word; -1: none
    };
    for (const Case& c : {Case{"2024/03/14 10:15:30 - FFT Int1 (400)", 1, 18},
                          Case{"2024/03/14 11:15:30 - FFT Lin (400)", 2, -1},
                          Case{"2024/03/14 12:15:30 - FFT Int2 (400)", 1, 20}}) {
        const vmx::records::TNodeData rec = decoded(c.name);
        const auto& h = rec.Header;
        // The sensitivity has its mantissa in header bytes 12 and 13 and its exponent in byte 14.
        const double j = me(vmx::base::GetU16(h, 12), h[14]);
        // Header bytes 18 and 19 hold a byte offset into the settings block, halved here to a word
        // index. An offset of 4 gives k = 2: the gain's mantissa is then in word 2 and its
        // exponent nine words on, in word 11.
        const std::size_t k = vmx::base::GetU16(h, 18) / 2;
        const double gain = me(word(k), word(9 + k));
        // The exponent follows directly after the mantissa, so the factors take words 18 and 19 or
        // words 20 and 21. Without an integrator the factor 1.0 leaves the division below
        // unchanged.
        const double integrator = c.integratorWord < 0 ? 1.0 : me(word(c.integratorWord), word(c.integratorWord + 1));
        // The integrator decides which series the decoder fills: word 18 goes with V, word 20 with
        // S, and a linear spectrum with A.
        const auto& values = c.integratorWord == 18 ? rec.V : c.integratorWord == 20 ? rec.S : rec.A;
        ASSERT_EQ(values.size(), 400u) << c.name;
        const auto lines = fx::SpectrumLines(400, 2.5, 24.7, 4, 88.0, 1, c.number);
        double largest = 0;
        for (std::size_t i = 1; i < 400; ++i) {
            const double raw = static_cast<std::uint16_t>(std::min(65535.0f, lines[i] * 10000.0f));
            // Undoes the scaling from the bytes alone, which ties the result to the calibration
            // terms. The next check compares with the fixture's own numbers, where 6.5535 is the
            // capped word 65535 / 10000 and 1e-4 is one raw step, the most that cutting to a whole
            // number can lose.
            EXPECT_NEAR(values[i], raw / j / gain / integrator, 1e-9) << c.name << " line " << i;
            EXPECT_NEAR(values[i], std::min(6.5535f, lines[i]), 1e-4) << c.name << " line " << i;  // as written
            largest = std::max(largest, values[i]);
        }
        EXPECT_GT(largest, 1.0) << c.name;  // the peaks the fixture wrote
    }
    const vmx::records::TNodeData signal = decoded("2024/03/15 08:00:01 - Time function F(t)");
    ASSERT_EQ(signal.X.size(), 1024u);
    // The 1024 samples are 0.5 ms apart and start at 0, so the last one is at 511.5 ms and not at
    // 512.
    EXPECT_NEAR(signal.X.back(), 512.0 * 1023 / 1024, 1e-3);
    EXPECT_GT(signal.MaxValue, 0);
    EXPECT_LT(signal.MinValue, 0);
}

// Every value a user can see of the bundled samples is a number: calibration terms of 0 in a
// settings block must not turn into infinities on the way into the database.
void ExpectFiniteWhenDecoded(const std::string& what, int type, const std::vector<std::uint8_t>& header,
                             const std::vector<std::uint8_t>& data) {
    // The row is built in memory, so results of the image and file conversions can be checked
    // without a database.
    vmx::records::MeasurementRow row;
    row.kind = type;
    row.header = header;
    row.data = data;
    vmx::records::TNodeData rec;
    rec.Level = vmx::kLevelMeasurement;
    vmx::records::LoadMeasurement(row, rec);
    vmx::records::DecodeRecord(rec, false);
    for (double v : {rec.RmsA, rec.RmsV, rec.RmsS, rec.MinA, rec.MaxA, rec.MinV, rec.MaxV, rec.MinS, rec.MaxS,
                     rec.Amplitude, rec.PeakToPeak, rec.MaxValue, rec.MinValue, rec.XFirst, rec.XLast})
        EXPECT_TRUE(std::isfinite(v)) << what;
    // ASSERT stops at the first bad value instead of reporting hundreds. It only leaves this
    // helper, so the caller still goes on to its next record.
    for (const auto* values : {&rec.X, &rec.A, &rec.V, &rec.S, &rec.OctaveValues})
        for (double v : *values) ASSERT_TRUE(std::isfinite(v)) << what;
    // Also checks the doubles as stored, before any decoding. Types 7 and 10 are left out of this
    // pass. The bound needs eight whole bytes, so empty data or a short tail is never read.
    for (std::size_t off = vmx::device::kDataPrefixSize; type != 7 && type != 10 && off + 8 <= data.size(); off += 8)
        ASSERT_TRUE(std::isfinite(vmx::records::F64At(data, off))) << what << " stored value at " << off;
}

TEST_F(ImagePlacing, SampleValuesAreAllFinite) {
    const auto bytes = fx::MemoryImageFile(fx::SampleImage());
    const MemoryImage image(bytes);
    int decoded = 0;
    for (const auto& route : image.Routes())
        for (const auto& point : image.PointsOf(route.Route))
            for (const auto& m : image.Measurements(point.Point, route.Route)) {
                // Converts each measurement directly, without placing it; those that give no row
                // are skipped.
                const auto row = ImageMeasurementRow(image, m, "080131999", false);
                if (!row) continue;
                ExpectFiniteWhenDecoded(row->name, row->kind, row->header, row->data);
                ++decoded;
            }
    // Guards against passing with nothing decoded.
    EXPECT_GT(decoded, 3);

    const fs::path drive = dir_ / "drive";
    fx::WriteDriveFolder(drive, 5, 1234);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(drive)) {
        if (!entry.is_regular_file()) continue;
        // Files the loader does not accept are passed over; the count at the end makes sure enough
        // was converted.
        const auto loaded = LoadMeasurementFile(entry.path());
        if (!loaded) continue;
        for (const auto& c : ConvertFile(*loaded, FileBaseName(entry.path()))) {
            ExpectFiniteWhenDecoded(entry.path().filename().string() + " " + c.Name, c.Type, c.Header, c.Data);
            // Counts converted records, not files: one file can yield several.
            ++files;
        }
    }
    EXPECT_GT(files, 5);
}

TEST_F(ImagePlacing, PlacingTwiceUnderTheSameWorkshopAddsNothing) {
    const auto bytes = fx::MemoryImageFile(fx::SampleImage());
    PlacingDb db(dir_ / "db");
    ImagePlacingOptions options;
    options.serialText = "071231999";
    options.defaultPlant = "Plant X";
    options.defaultWorkshop = "Shop Y";
    const PlacingResult first = PlaceMemoryImage(db.ctx, bytes, options);
    EXPECT_EQ(first.measurementsAdded, 5);
    const std::string before = db.Dump();
    // The route without a description now goes under the default names instead of the untitled
    // ones.
    EXPECT_NE(db.Plant().find("Plant X\n  Shop Y\n    Fans\n      Fan 3\n"), std::string::npos) << db.Plant();

    // Also when the names come out in the other language this time.
    for (auto language : {vmx::app::Language::English, vmx::app::Language::Russian}) {
        vmx::app::TextTable::Instance().SetLanguage(language);
        const PlacingResult second = PlaceMemoryImage(db.ctx, bytes, options);
        // The text table is shared by the whole process, so English is restored before the checks;
        // other tests here expect English names such as "FFT Lin".
        vmx::app::TextTable::Instance().SetLanguage(vmx::app::Language::English);
        EXPECT_EQ(second.measurementsAdded, 0);
        EXPECT_EQ(second.measurementsSkipped, 5);
        EXPECT_EQ(second.nodesCreated, 0);
        // The counters alone would miss a row that was rewritten in place; the dump compares every
        // column.
        EXPECT_EQ(db.Dump(), before);
    }
}

TEST_F(ImagePlacing, CheckListsRoutesWithoutDescription) {
    const auto bytes = fx::MemoryImageFile(fx::SampleImage());
    const ImageCheck check = CheckImage(bytes);
    EXPECT_EQ(check.routesWithoutDescription, std::vector<std::string>{"Fans"});
    // Matches the two routes and three points that the first test finds in the tree.
    EXPECT_EQ(check.nodes, 5);
    EXPECT_EQ(check.StatusText(),
              "Total 5 nodes, " + std::to_string(MemoryImage(bytes).Measurements().size()) + " records");
    EXPECT_EQ(check.Message(),
              "Data transferring successfully comleted. Found \r\n\"Fans\"\r\nSelect workshop and push \"Place data\" "
              "button");

    // Once the second route has a description too, no workshop has to be chosen and the message is
    // empty.
    fx::ImageParams described = fx::SampleImage();
    described.routes[1].described = true;
    described.routes[1].plant = "P";
    described.routes[1].workshop = "W";
    EXPECT_EQ(CheckImage(fx::MemoryImageFile(described)).Message(), "");
}

// Whatever a file holds, placing it neither fails nor places a record twice.
TEST_F(ImagePlacing, ImagesOfAnySizeAndContentArePlacedSafely) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> declared = fx::MemoryImageFile(fx::SampleImage());
    // Every continuation record claims a huge sequence number, and the headers huge sizes.
    for (std::size_t off = 32768; off + 128 <= declared.size(); off += 128) {
        if (declared[off + 2] != 1) vmx::base::PutU16(declared, off + 2, 65000);
        else vmx::base::PutU16(declared, off + 12 + 20, 65535);
    }
    std::vector<std::uint8_t> truncated = fx::MemoryImageFile(fx::SampleImage());
    // Leaves three whole records and 17 bytes of a fourth.
    truncated.resize(32768 + 3 * 128 + 17);
    const std::vector<Case> cases = {
        {"empty", {}},
        {"tiny", vmx::test::RandomBytes(100, 1)},
        {"directory only", vmx::test::RandomBytes(32768, 2)},
        {"random", vmx::test::RandomBytes(4 * 32768, 3)},
        {"huge declared counts", declared},
        {"cut in a record", truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder per case, so no case finds rows left by another.
        PlacingDb db(dir_ / c.what);
        ImagePlacingOptions options;
        options.serialText = "080131999";
        options.defaultPlant = "P";
        options.defaultWorkshop = "W";
        EXPECT_NO_THROW(CheckImage(c.bytes));
        // Declared outside the macro, which puts its statement in a block of its own.
        PlacingResult first;
        ASSERT_NO_THROW(first = PlaceMemoryImage(db.ctx, c.bytes, options));
        const std::string after = db.Dump();
        PlacingResult second;
        ASSERT_NO_THROW(second = PlaceMemoryImage(db.ctx, c.bytes, options));
        // What the first run adds is not checked, since the contents are arbitrary. The second run
        // must add nothing and leave every table as it was.
        EXPECT_EQ(second.measurementsAdded, 0);
        EXPECT_EQ(db.Dump(), after);
    }
}

}  // namespace
