// Device kinds, drives, memory images, instrument files and route files, and their conversion
// into measurement rows, checked against data written by the fixture generator.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#include "app/interaction.h"
#include "base/byte_order.h"
#include "base/crc.h"
#include "base/date_time.h"
#include "core/device/device_test_support.h"
#include "device/byte_order_conversion.h"
#include "device/device_kinds.h"
#include "device/drives.h"
#include "device/file_conversion.h"
#include "device/file_loader.h"
#include "device/folder_description.h"
#include "device/folder_scan.h"
#include "device/memory_image.h"
#include "device/route_files.h"
#include "fixtures/instrument_fixtures.h"
#include "records/alignment.h"
#include "records/blob_fields.h"
#include "records/headers.h"

namespace vmx::device {
namespace {

namespace fs = std::filesystem;
namespace fx = vmx::fixtures;
using records::ByteAt;
using records::F32At;
using records::F64At;
using records::U16At;
using records::U32At;

// GoogleTest takes ownership of the environment and sets it up before the first test, so nothing
// here deletes it. The variable exists only so that the registration runs during static
// initialisation.
[[maybe_unused]] auto* const kHome = ::testing::AddGlobalTestEnvironment(new test::DeviceHome);

// Ties a fresh directory to the life of one object. Each object deletes the directory when it
// dies, so hand path() around rather than copies of the object.
class TempDir {
public:
    TempDir() : path_(test::MakeTempDir("vmx-devfiles-")) {}
    // remove_all deletes a symbolic link itself and does not enter its target, so the test that
    // links a folder back to its own root still cleans up.
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Uses EXPECT because ASSERT cannot appear in a function that returns a value. After a failed load
// the caller carries on with an empty LoadedFile, and its own checks then fail as well. The date
// is a day count that conversion passes on as the row's CreationDate.
LoadedFile Load(int kind, const fx::Bytes& bytes, double date = 45000.5) {
    auto f = LoadMeasurementFile(kind, bytes, date);
    EXPECT_TRUE(f.has_value());
    return f ? *f : LoadedFile{};
}

// Reads n consecutive 8-byte doubles starting at byte offset from. It does no size check of its
// own, so the tests assert the size of the data before calling it, or rely on an earlier check of
// the row.
std::vector<double> Doubles(std::span<const std::uint8_t> data, std::size_t from, std::size_t n) {
    std::vector<double> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(F64At(data, from + 8 * i));
    return v;
}

// ---- device kinds ----

TEST(DeviceKinds, NamesShortNamesAndIdentifiers) {
    struct Case {
        int kind;
        const char* name;
        const char* shortName;
        const char* id;
    };
    // Kinds 0 and 13 sit just outside the named range and must give empty strings. Kinds 1, 11 and
    // 12 have names but no identifier, since they are not found by looking at a drive. The blanks
    // and underscores inside identifiers count: "M356   A" has three blanks so that the disk
    // letter is the eighth character.
    const Case cases[] = {
        {0, "", "", ""},
        {1, "Vibroanalyzer T58K", "T58K", ""},
        {2, "Laser alignment system QTL-520", "QTL-520", "QTL-520"},
        {4, "Tester R4Q82", "R4Q82", "R4Q82___"},
        {5, "Vibroanalyzer M356 (disk A)", "M356(A)", "M356   A"},
        {8, "QTL-530 new", "QTL-530", "QTL530"},
        {9, "Vibroanalyzer M356 (disk A)-2", "M356(A)-2-", "M356V2 A"},
        {10, "Vibroanalyzer M356 (disk B)-2", "M356(B)-2", "M356V2 B"},
        {11, "Vibroanalyzer T58K-2", "T58K-2", ""},
        {12, "Folder", "Folder", ""},
        {13, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(DeviceKindName(c.kind), c.name);
        EXPECT_EQ(DeviceKindShortName(c.kind), c.shortName);
        EXPECT_EQ(DeviceIdentifier(c.kind), c.id);
    }
}

TEST(DeviceKinds, SettingsEnableTheirFamilies) {
    for (int kind = 0; kind <= 13; ++kind) {
        SCOPED_TRACE(kind);
        // The three families split 1 to 12 between them, and 0 and 13 belong to none. Each call
        // below switches on a single setting, so a kind answering to the wrong setting fails, and
        // the two outer kinds must stay disabled throughout.
        const bool serial = kind == 1 || kind == 11, drive = kind >= 2 && kind <= 10, folder = kind == 12;
        EXPECT_EQ(DeviceKindEnabled(kind, true, false, false), serial);
        EXPECT_EQ(DeviceKindEnabled(kind, false, true, false), drive);
        EXPECT_EQ(DeviceKindEnabled(kind, false, false, true), folder);
    }
}

// ---- drives ----

class Drives : public ::testing::Test {
protected:
    // The root directory is really created because detection looks for a system file inside it.
    // The sizes are made up: 64 << 20 bytes is 65536 KiB and 10 << 20 bytes is 10240 KiB, the
    // figures the detected record must report.
    Volume MakeVolume(const std::string& name, const std::string& label) {
        Volume v{dir_.path() / name, label, 64ull << 20, 10ull << 20};
        fs::create_directories(v.Root);
        return v;
    }
    TempDir dir_;
};

TEST_F(Drives, LabelOrSystemFileIdentifiesTheInstrument) {
    // This volume has neither label nor system file and heads the list, so detection has to pass
    // over it instead of stopping at the first drive.
    Volume system = MakeVolume("system", "");
    Volume qtl = MakeVolume("qtl", "QTL-520 DISK");  // no sysinfo.sys: the label alone matches
    Volume m356 = MakeVolume("m356", "NO NAME");
    // The system file is spelled SYSINFO.SYS, sysinfo.sys and SysInfo.sys on the three volumes
    // that have one. The lookup must therefore ignore case even where the file system does not.
    fx::WriteFile(m356.Root / "SYSINFO.SYS", fx::SysInfoFile("M356   A", 0x01020304));
    Volume qtl530 = MakeVolume("qtl530", "");
    fx::WriteFile(qtl530.Root / "sysinfo.sys", fx::SysInfoFile("QTL530", 0x01020304));
    Volume newer = MakeVolume("newer", "");
    fx::WriteFile(newer.Root / "SysInfo.sys", fx::SysInfoFile("M356V2 B", 7));
    // Every kind is searched for in the same list, so a match that is too loose would pick up a
    // neighbour's root.
    VolumeList volumes({system, qtl, m356, qtl530, newer});

    struct Case {
        int kind;
        fs::path root;
        std::uint32_t serial;
        std::uint8_t newerLayout;
    };
    // A volume recognised by its label alone has no system file to take a serial number from, so
    // its serial is 0. Among these four rows, the M356V2 identifier is the one that sets the newer
    // layout value.
    const Case cases[] = {
        {DeviceKindQtl520, qtl.Root, 0, 0},
        {DeviceKindM356A, m356.Root, 0x01020304, 0},  // big-endian in the file
        {DeviceKindQtl530, qtl530.Root, 0x01020304, 0},  // little-endian in the file, same number
        {DeviceKindM356V2B, newer.Root, 7, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        DeviceInfoRecord info;
        // 0 means detected. The assertion is fatal because the fields checked next mean nothing
        // after a failed detection.
        ASSERT_EQ(DetectDriveDevice(c.kind, info, volumes), 0);
        EXPECT_EQ(info.rootPath, c.root.string());
        EXPECT_EQ(info.SerialNumber(), c.serial);
        EXPECT_EQ(info.NewerLayout(), c.newerLayout);
        EXPECT_EQ(info.found, 1);
        EXPECT_EQ(info.driveSizeKb, 65536u);
        EXPECT_EQ(info.driveFreeKb, 10240u);
    }
    // The little-endian rule holds only for the QTL530: the same bytes read big-endian elsewhere.
    EXPECT_EQ(ParseSysInfo(fx::SysInfoFile("QTL530", 0x01020304)).Serial, 0x01020304u);
    EXPECT_EQ(ParseSysInfo(fx::SysInfoFile("R4Q82___", 0x01020304)).Serial, 0x01020304u);
}

TEST_F(Drives, NoMatchClearsTheRecord) {
    Volume other = MakeVolume("other", "BACKUP");
    // A readable system file with a foreign identifier must not match, and neither must the label
    // BACKUP.
    fx::WriteFile(other.Root / "sysinfo.sys", fx::SysInfoFile("T58K407B", 5));
    Volume empty = MakeVolume("empty", "R4Q82___");
    empty.SizeBytes = 0;  // a drive without a size is skipped
    DeviceInfoRecord info;
    // The record is filled with leftovers first, so the test shows that a failed detection resets
    // it and does not merely leave it untouched.
    info.found = 1;
    info.rootPath = "stale";
    EXPECT_EQ(DetectDriveDevice(DeviceKindR4Q82, info, VolumeList({other, empty})), kDeviceNotDetected);
    EXPECT_EQ(info.found, 0);
    EXPECT_EQ(info.rootPath, "");
    EXPECT_EQ(info.SerialNumber(), 0u);
    // Kinds that are not drives are never detected this way.
    EXPECT_EQ(DetectDriveDevice(DeviceKindFolder, info, VolumeList({other})), kDeviceNotDetected);
    // A short system file reads its missing bytes as 0.
    const std::uint8_t shortFile[] = {'4', '0', '7', 'B'};
    // With four bytes of input the identifier ends where the data does: the zeros standing in for
    // the missing bytes are not part of the text.
    EXPECT_EQ(ParseSysInfo(shortFile).Identifier, "407B");
    EXPECT_EQ(ParseSysInfo(shortFile).Serial, 0u);
}

TEST_F(Drives, MountTableAndLabelLinks) {
    // /dev/null stands in for the block device: the table names it, a label link points at it.
    fs::create_directories(dir_.path() / "by-label");
    // Label links write a blank as \x20 in hexadecimal, while the mount table below writes it as
    // \040 in octal. The two escapes need separate decoding, and both names here contain a blank
    // to prove it.
    fs::create_symlink("/dev/null", dir_.path() / "by-label" / "QTL-520\\x20A");
    const fs::path mount = dir_.path() / "mnt point";
    fs::create_directories(mount);
    const fs::path table = dir_.path() / "mounts";
    {
        // The enclosing block closes the stream, which flushes the table to disk before
        // MountedVolumes reads it.
        std::ofstream out(table);
        // A pseudo file system has no block device behind it and must not turn into a volume; the
        // size check below expects one entry from these two rows.
        out << "proc /proc proc rw 0 0\n";
        out << "/dev/null " << dir_.path().string() << "/mnt\\040point vfat rw 0 0\n";
    }
    const auto volumes = MountedVolumes(table, dir_.path() / "by-label").Volumes();
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].Root, mount);
    EXPECT_EQ(volumes[0].Label, "QTL-520 A");
    // The size is that of whatever file system holds the temporary directory, so nothing more
    // exact can be asked. It has to be non-zero, because detection skips a drive without a size.
    EXPECT_GT(volumes[0].SizeBytes, 0u);
    DeviceInfoRecord info;
    EXPECT_EQ(DetectDriveDevice(DeviceKindQtl520, info, MountedVolumes(table, dir_.path() / "by-label")), 0);
    EXPECT_EQ(info.rootPath, mount.string());
    // A mount table that cannot be opened gives an empty list, not an exception.
    EXPECT_TRUE(MountedVolumes(dir_.path() / "missing").Volumes().empty());
}

// ---- memory image ----

TEST(MemoryImage, DirectoryRoutesPointsAndMeasurements) {
    // The parameters are kept next to the generated bytes because they hold the expected values
    // for the comparison of measurement data further down.
    const auto params = fx::SampleImage();
    const auto bytes = fx::MemoryImageFile(params);
    MemoryImage image(bytes);
    EXPECT_EQ(image.BaudIndex(), 2);
    ASSERT_EQ(image.SettingsBlock().size(), 256u);
    EXPECT_EQ(image.SettingsBlock()[248], 0x82);
    EXPECT_EQ(image.RecordCount(), 768u);  // 4 pages of 256, the first page holding no records

    const auto routes = image.Routes();
    ASSERT_EQ(routes.size(), 2u);
    // Names come back as UTF-8 whatever the image stores, so they can be compared with plain
    // source literals.
    EXPECT_EQ(routes[0].Name, "Насосная");
    EXPECT_EQ(routes[1].Name, "Fans");
    const auto points = image.PointsOf(1);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].Name, "Насос 1 П1");
    EXPECT_EQ(points[1].Point, 2);

    auto described = image.FindRouteDescription(1);
    ASSERT_TRUE(described);
    EXPECT_EQ(described->Plant, "ТЭЦ-2");
    EXPECT_EQ(described->Workshop, "Котельный цех");
    // A route without a description record gives an empty result, which callers can tell apart
    // from a description with blank names.
    EXPECT_FALSE(image.FindRouteDescription(2));

    // Point 1 holds two spectra and a tachometer reading; the midnight record does not count.
    const auto p1 = image.Measurements(1, 1);
    // The two spectra come first and the tachometer reading last. The last one is dated 1999 and
    // the first one 2024, so do not rely on the list being in ascending order of time.
    ASSERT_EQ(p1.size(), 3u);
    EXPECT_EQ(p1[0].Comment(), "Насос, подшипник");
    EXPECT_EQ(*p1[0].Timestamp(), base::EncodeDayCount({2024, 3, 14, 10, 15, 30}));
    EXPECT_EQ(*p1[2].Timestamp(), base::EncodeDayCount({1999, 12, 31, 23, 59, 59}));
    // The stored checksum is the ARC form of CRC-16 over bytes 6 to 125 of the record; the six
    // bytes ahead of that range are not covered.
    EXPECT_EQ(p1[0].StoredCrc(), base::Crc16Arc(p1[0].Bytes.subspan(6, 120)));
    // Without arguments the call runs over all routes and points: the three of point 1 plus two
    // more.
    EXPECT_EQ(image.Measurements().size(), 5u);

    // Values come back whole from the continuation records; spectra get the settings block first.
    const auto& expected = params.routes[0].points[0].measurements[0].data;
    const auto data = image.ContinuationData(p1[0]);
    // The joined continuation data may be longer than the values that were written, so the size is
    // a lower bound and the comparison below stops at the end of the expected bytes.
    ASSERT_GE(data.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.begin()));
    // 256 is the size of the settings block, which goes in front of the values of a spectrum.
    EXPECT_EQ(image.RawData(p1[0]).size(), 256 + data.size());
    EXPECT_EQ(image.RawData(p1[2]).size(), 0u);  // the tachometer reading has no parts
}

TEST(MemoryImage, ShortAndDamagedImagesStayInside) {
    auto bytes = fx::MemoryImageFile(fx::SampleImage());
    // Cut inside the record area, inside the directory and to nothing.
    for (std::size_t size : {std::size_t{32768 + 128 * 5 + 17}, std::size_t{1000}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        // The cut image gets a vector of its own with exactly that many bytes, so a read past the
        // cut leaves the allocation and a sanitizer build can report it.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        MemoryImage image(cut);
        // Records are 128 bytes and start at 32768, and a partial one must not count. The first
        // cut is 33425 bytes long: five records end at 33408, while a sixth would need 33536. With
        // no records the 32768 is left out of the sum, so that the two shorter cuts can satisfy
        // the bound with a count of 0.
        EXPECT_LE(image.RecordCount() * 128 + (image.RecordCount() ? 32768 : 0), size);
        // The results do not matter here. The calls are made to walk every record and description
        // that the shortened image still claims to have.
        for (const auto& r : image.Measurements()) (void)image.RawData(r);
        for (const auto& route : image.Routes()) (void)image.FindRouteDescription(route.Route);
        // Of the three cuts only the longest reaches the 4096 bytes the settings block needs; the
        // other two must give an empty block, not a partial one.
        EXPECT_EQ(image.SettingsBlock().empty(), size < 4096);
    }
    // A directory naming a point whose records are not there lists no measurements.
    bytes[16 * 5] = 9;
    // Directory entries are 16 bytes long. Byte 80 now names route 9 and this byte names point 1,
    // a pair for which the image has no records.
    bytes[16 * 5 + 1] = 1;
    EXPECT_TRUE(MemoryImage(bytes).Measurements(9, 1).empty());
}

// ---- byte order ----

TEST(ByteOrder, SmallFilesAndHeaderWidening) {
    // Tachometer and thermometer: words at 0, 2, 8 and a float at 4.
    auto tacho = Load(FileKindTacho, fx::ReadingFile(1480.0f));
    // The file is big-endian and the loaded buffer is in memory order, so the accessors used here
    // read plain values only if the loader has swapped the word.
    EXPECT_EQ(U16At(tacho.Data, 2), 1);
    EXPECT_EQ(F32At(tacho.Data, 4), 1480.0f);
    // The reading file has 10 bytes and the loader adds 32 more behind them. Any check on the size
    // of a loaded buffer has to allow for those.
    EXPECT_EQ(tacho.Data.size(), 10u + 32);

    // A spectrum header of 2 words is taken as 3 and widened to 16: the missing words hold the
    // complement of their index and word 16 the marker.
    fx::StandardSpectrumParams p;
    auto file = fx::StandardSpectrumFile(p);
    // The header's word count is the first big-endian word, so byte 1 is its low half and the
    // count becomes 2.
    file[1] = 2;
    auto two = Load(FileKindSpectrum, file);
    EXPECT_EQ(U16At(two.Data, 0), 3);
    // Word 0 is the count and the three header words are 1 to 3, so the filling starts at word 4.
    // It holds 0xFFFB there and 0xFFF0 at word 15; word 16, at offset 32, is checked separately.
    for (std::size_t i = 4; i < 16; ++i) EXPECT_EQ(U16At(two.Data, 2 * i), 0xFFFF - i) << i;
    // With the fixture's default marker word 16 ends up as 0, while the 0x82 file below keeps its
    // marker there.
    EXPECT_EQ(U16At(two.Data, 32), 0);

    // Marker 0x81 with word 1 = 128 is the long layout; 0x82 stops after the header.
    p.marker = 0x82;
    auto other = Load(FileKindSpectrum, fx::StandardSpectrumFile(p));
    EXPECT_EQ(other.Marker, 0x82);
    EXPECT_EQ(U16At(other.Data, 32), 0x82);
    EXPECT_EQ(SpectrumVariantOf(other), SpectrumVariant::Other);
    // Widening the header from 3 to 16 words inserts 26 bytes, so the float at offset 60 was at
    // offset 34 in the file. It is read as big-endian on purpose, since conversion of this variant
    // ends at the header.
    EXPECT_EQ(base::GetF32(other.Data, 60, base::Endian::Big), 1.25f) << "fields after the header stay as they were";
    EXPECT_EQ(SpectrumVariantOf(Load(FileKindSpectrum, fx::LongSpectrumFile({}))), SpectrumVariant::Long);
    EXPECT_EQ(SpectrumVariantOf(Load(FileKindSpectrum, fx::FixedSpectrumFile({}))), SpectrumVariant::Fixed);
}

// A header of 17 words already holds word 17: it is converted once, not swapped back.
TEST(ByteOrder, LongHeadersConvertEveryWordOnce) {
    fx::InstrumentFileWriter w(4866, 0, 17, true);
    w.U16(2, 22);
    w.U16(32, 0x1234);
    w.U16(34, 800);
    auto f = Load(FileKindSpectrum, w.Take());
    EXPECT_EQ(U16At(f.Data, 0), 17);
    EXPECT_EQ(U16At(f.Data, 32), 0x1234);
    // Word 17 lies both inside this long header and at the start of the fields behind a normal
    // one. Swapped a second time, 800 (0x0320) would read as 8195 (0x2003), and the line count
    // would be wrong.
    EXPECT_EQ(U16At(f.Data, 34), 800);
    EXPECT_EQ(SpectrumVariantOf(f), SpectrumVariant::Fixed);
}

TEST(ByteOrder, StructuredBalanceNeedsItsMarkAndLength) {
    auto whole = Load(FileKindBalance, fx::StructuredBalanceFile(1314));
    EXPECT_TRUE(IsStructuredBalance(whole));
    EXPECT_EQ(U16At(whole.Data, 2), 1314);
    EXPECT_EQ(F32At(whole.Data, 146), 14.6f);
    // The last float of the layout: it occupies bytes 1310 to 1313 of 1314, so a conversion loop
    // that ends one field early is caught here.
    EXPECT_EQ(F32At(whole.Data, 1310), 13.1f);
    // Longer than 1103 bytes but shorter than the layout: converted as far as the buffer goes.
    auto shortOne = Load(FileKindBalance, fx::StructuredBalanceFile(1104));
    EXPECT_TRUE(IsStructuredBalance(shortOne));
    // The buffer keeps the file's own length plus the loader's 32 bytes; a short file is not
    // stretched to 1314.
    EXPECT_EQ(shortOne.Data.size(), 1104u + 32);
    // 1103 bytes are too few for the structured layout.
    EXPECT_FALSE(IsStructuredBalance(Load(FileKindBalance, fx::StructuredBalanceFile(1103))));
}

// Every generated file, cut at many lengths and with absurd size codes, converts without leaving
// its buffer (the sanitizer builds and the fuzz targets check the same more deeply).
TEST(ByteOrder, TruncatedAndAbsurdFilesAreHandled) {
    TempDir dir;
    for (const auto& path : fx::WriteEveryKind(dir.path())) {
        const int kind = FileKindOfExtension(path.extension().string());
        // Extensions without a measurement kind give 0, and such files have no conversion to run.
        if (kind == 0) continue;
        const auto bytes = test::ReadBytes(path);
        // The steps grow with the size: 1, 2, 3, 5, 7, 10, 14, 19 and so on. Cuts are dense in the
        // header, where the layout is decided, and sparse in the long run of values, which keeps
        // the number of conversions small.
        for (std::size_t size = 1; size < bytes.size(); size += 1 + size / 3) {
            auto f = LoadMeasurementFile(kind, std::span(bytes).first(size), 1.0);
            // Loading succeeds for any non-empty prefix of a known kind. Whether the content makes
            // sense is decided in ConvertFile, which may return no rows.
            ASSERT_TRUE(f);
            (void)ConvertFile(*f, "cut");
        }
    }
    fx::StandardSpectrumParams p;
    auto file = fx::StandardSpectrumFile(p);
    file[93 - 26] = 40;  // L = 40 in the file's coordinates (three header words)
    auto absurd = Load(FileKindSpectrum, file);
    // The byte at file offset 67 has moved to 93 because widening inserted 13 words. The loader
    // hands the absurd value on unchanged.
    EXPECT_EQ(ByteAt(absurd.Data, 93), 40);
    // The size code is a power of two of the sample count, as 10 gives 1024 in the two-channel
    // test. A code of 40 would mean 2^40 samples, so the file is refused and gives no row instead
    // of a cut-off one.
    EXPECT_TRUE(ConvertFile(absurd, "absurd").empty());
}

// ---- conversion into records ----

TEST(Conversion, StandardSpectrumOneChannel) {
    fx::StandardSpectrumParams p;
    // Sets up the leading-zero count in header word 16. Three zero lines are stored as 3, while a
    // spectrum without any is stored as 1, as the two-channel test shows.
    p.channels[0].leadingZeros = 3;
    auto f = Load(FileKindSpectrum, fx::StandardSpectrumFile(p), 45123.25);
    const auto ms = ConvertFile(f, "0314_101500");
    ASSERT_EQ(ms.size(), 1u);
    const auto& m = ms[0];
    // The row name joins the file's name, the kind of signal, the line count and the channel
    // letter.
    EXPECT_EQ(m.Name, "0314_101500 - FFT Int1 (800) A");
    EXPECT_EQ(m.Type, 4);
    EXPECT_EQ(m.CreationDate, 45123.25);
    EXPECT_FALSE(m.IsTemplate);
    ASSERT_EQ(m.Header.size(), 74u);
    const auto& h = m.Header;
    EXPECT_EQ(h[0], 0x82);                   // averaging on, trigger bit
    EXPECT_EQ(h[1], 5);                      // V, Int1; averaging bit 0 set, high-pass 2 Hz
    EXPECT_EQ(h[2], 1);                      // window bit 0
    EXPECT_EQ(h[3], 0x80);                   // averaging below 3
    EXPECT_EQ(U16At(h, 8), 8);               // 2^3
    EXPECT_EQ(h[15], 3);
    EXPECT_EQ(U16At(h, 16), 3);              // three leading zero lines
    EXPECT_EQ(U16At(h, 20), 800);
    EXPECT_EQ(U16At(h, 64), 1000);           // 800 x 1.25 Hz
    EXPECT_EQ(U32At(h, 70), 0x40200000u);
    // The sensitivity is split over two header fields at offsets 12 and 14, and MantissaAt puts
    // them together again.
    EXPECT_DOUBLE_EQ(records::MantissaAt(h, 12, 14), 10.0);
    const records::SignalHeader sh(h);
    // Reads the header back through the class the rest of the program uses, so that the raw offset
    // checks above and that class cannot drift apart.
    EXPECT_EQ(sh.FftLineCount(), 800);

    // This layout stores one 8-byte double for each line after the prefix. The fixed and long
    // layouts store twice as much, because they add a phase for each line.
    ASSERT_EQ(m.Data.size(), kDataPrefixSize + 8 * 800);
    EXPECT_EQ(m.Data[60], 103);
    EXPECT_EQ(m.Data[74], 117);
    EXPECT_EQ(m.Data[75], 7);
    EXPECT_EQ(m.Data[76], 9);
    EXPECT_EQ(F32At(m.Data, 77), 1.25f);
    EXPECT_EQ(F32At(m.Data, 106), 10.0f);
    // Four different bytes, so a missing swap would show up as 0x04030201.
    EXPECT_EQ(U32At(m.Data, 124), 0x01020304u);
    EXPECT_EQ(m.Data[248], 0x82);
    EXPECT_EQ(m.Data[249], 0);
    // Exact comparison is right here: a float widened to double keeps its value, so no tolerance
    // is needed.
    EXPECT_EQ(Doubles(m.Data, kDataPrefixSize, 800), fx::StandardChannelValues(p, 0));
}

TEST(Conversion, TwoChannelsAndTimeSignal) {
    fx::StandardSpectrumParams p;
    p.averaging = 4;  // bit 0 clear: exponential; not below 3
    // Both channels have to exist before the second is changed through its index. The first keeps
    // the defaults and serves as the reference.
    p.channels = {fx::SpectrumChannel{}, fx::SpectrumChannel{}};
    p.channels[1].input = 2;
    p.channels[1].spectrum = false;  // a time signal inside an .FFT file
    p.channels[1].amplifier = 3;
    p.channels[1].highPass = 10;
    p.channels[1].window = 2;
    p.channels[1].overall = 77.5f;
    p.channels[1].sensitivity = 2.0f;
    p.channels[1].rmsBits = 0x12345678;
    // The one size code serves both channels. 2^10 is the 1024 samples of the time signal, and
    // dividing by the usual 2.56 gives the 400 lines of the spectrum.
    p.sizeCode = 10;  // 400 lines, 1024 samples
    p.step = 0.5f;
    const auto ms = ConvertFile(Load(FileKindSpectrum, fx::StandardSpectrumFile(p)), "two");
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_EQ(ms[0].Name, "two - FFT Int1 (400) A");
    // Averaging belongs to the file and not to a channel, so the exponential bit 0x20 appears here
    // and in the time signal as well. Since 4 is not below 3, header byte 3 is 0, where the
    // previous test had 0x80.
    EXPECT_EQ(ms[0].Header[1], 5 | 0x20);
    EXPECT_EQ(ms[0].Header[3], 0);
    EXPECT_EQ(U16At(ms[0].Header, 16), 1);  // no leading zeros: still 1

    const auto& s = ms[1];
    EXPECT_EQ(s.Name, "two - Time function F(t) B");
    // The row type follows the channel and not the file's extension: a time signal gets 6 where a
    // spectrum gets 4.
    EXPECT_EQ(s.Type, 6);
    EXPECT_EQ(s.Header[0], 0);
    // The 12 is amplifier 3 shifted left by two bits. The three parts share one byte, so they have
    // to be combined without overlapping.
    EXPECT_EQ(s.Header[1], 12 | 0x20 | 0x80);  // envelope, exponential, 10 Hz high-pass
    EXPECT_EQ(s.Header[2], 0);                 // window bit 0 of 2
    // This offset holds samples for a time signal and lines for a spectrum.
    EXPECT_EQ(U16At(s.Header, 20), 1024);
    EXPECT_EQ(U16At(s.Header, 64), 512);       // 1024 x 0.5
    EXPECT_EQ(U16At(s.Header, 10), 500);       // 1000 x 0.5
    EXPECT_EQ(U16At(s.Header, 4), 78);         // 77.5 to the even neighbour
    // The minimum of 1 for leading zeros applies to spectra; a time signal stores 0.
    EXPECT_EQ(U16At(s.Header, 16), 0);
    EXPECT_EQ(U32At(s.Header, 70), 0x12345678u);
    EXPECT_DOUBLE_EQ(records::MantissaAt(s.Header, 12, 14), 2.0);
    EXPECT_EQ(s.Data[249], 2);
    EXPECT_EQ(Doubles(s.Data, kDataPrefixSize, 1024), fx::StandardChannelValues(p, 1));
}

TEST(Conversion, FloatSpecialValues) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(SanitisedFloat(inf), 0.0);  // an over-range reading is stored as no value, never as infinity
    EXPECT_EQ(SanitisedFloat(-inf), 0.0);
    // NaN is unequal to everything, itself included, so this check passes only when a real zero
    // comes back.
    EXPECT_EQ(SanitisedFloat(std::nanf("")), 0.0);
    EXPECT_EQ(SanitisedFloat(-2.5f), -2.5);
}

TEST(Conversion, FixedAndLongSpectra) {
    fx::FixedSpectrumParams fp;
    const auto fixed = ConvertFile(Load(FileKindSpectrum, fx::FixedSpectrumFile(fp)), "fixed");
    ASSERT_EQ(fixed.size(), 1u);
    const auto& f = fixed[0];
    // The fixed layout names no channel, so the letter at the end of the row name is missing.
    EXPECT_EQ(f.Name, "fixed - FFT Int1 (800)");
    EXPECT_EQ(f.Header[1], 0x80 | 4 | 1);
    EXPECT_EQ(f.Header[2], 16);
    EXPECT_EQ(U16At(f.Header, 20), 800);
    EXPECT_EQ(U16At(f.Header, 64), 1000);
    EXPECT_EQ(U16At(f.Header, 16), 2);
    EXPECT_EQ(U32At(f.Header, 70), fp.rmsBits);
    EXPECT_DOUBLE_EQ(records::MantissaAt(f.Header, 12, 14), 4.5);
    // Sixteen bytes for each line: all 800 amplitudes come first, followed by all 800 phases, and
    // not in pairs.
    ASSERT_EQ(f.Data.size(), kDataPrefixSize + 16 * 800);
    const auto amps = fx::FixedSpectrumAmplitudes(fp);
    const auto got = Doubles(f.Data, kDataPrefixSize, 800);
    // ASSERT ends the test at the first wrong line, which avoids hundreds of messages for one
    // shifted offset; the streamed index tells which line it was.
    for (std::size_t k = 0; k < 800; ++k) ASSERT_EQ(got[k], amps[k]) << k;
    for (double phase : Doubles(f.Data, kDataPrefixSize + 8 * 800, 800)) ASSERT_EQ(phase, 0.0);

    fx::LongSpectrumParams lp;
    const auto longer = ConvertFile(Load(FileKindSpectrum, fx::LongSpectrumFile(lp)), "long");
    ASSERT_EQ(longer.size(), 1u);
    const auto& l = longer[0];
    EXPECT_EQ(l.Header[1], 0);
    EXPECT_EQ(l.Header[3], 0x11);
    EXPECT_EQ(U16At(l.Header, 64), 500);
    EXPECT_EQ(U16At(l.Header, 16), 1);
    const auto lamps = fx::LongSpectrumAmplitudes(lp);
    const auto lgot = Doubles(l.Data, kDataPrefixSize, 400);
    for (std::size_t k = 0; k < 400; ++k) ASSERT_EQ(lgot[k], lamps[k]) << k;
    // The phases begin after 400 amplitudes of 8 bytes, 3200 bytes behind the prefix.
    const auto phases = Doubles(l.Data, kDataPrefixSize + 8 * 400, 400);
    const double pi = std::numbers::pi;
    // (a, b): (100,100) (0,50) (0,-50) (-100,100) (-50,-50) (70,0) (0,0) (30,-90) (-30,0) ...
    const double expected[] = {pi / 4, pi / 2, -pi / 2, 3 * pi / 4, -3 * pi / 4, 0, 0, std::atan2(-90.0, 30.0), 0};
    // The phase is atan2(b, a) as long as b is not 0: (-100, 100) gives 3π/4 and (0, -50) gives
    // -π/2. When b is 0 the phase is 0 whatever the sign of a. The last pair (-30, 0) pins this
    // down, because plain atan2 would return π for it.
    for (std::size_t k = 0; k < std::size(expected); ++k) EXPECT_NEAR(phases[k], expected[k], 1e-12) << k;
}

TEST(Conversion, OtherMarkerGetsTheCommonFieldsOnly) {
    fx::StandardSpectrumParams p;
    p.marker = 0x82;
    const auto ms = ConvertFile(Load(FileKindSpectrum, fx::StandardSpectrumFile(p)), "odd");
    ASSERT_EQ(ms.size(), 1u);
    std::vector<std::uint8_t> common(74, 0);
    common[15] = 3;
    // The whole header is compared, so any field added for a file of this variant breaks the test.
    // The row itself is still produced, without data, unlike a file with an impossible size, which
    // gives no row.
    EXPECT_EQ(ms[0].Header, common);
    EXPECT_TRUE(ms[0].Data.empty());
    EXPECT_EQ(ms[0].Type, 4);
}

TEST(Conversion, ReadingsBearingAndBalancing) {
    const auto tacho = ConvertFile(Load(FileKindTacho, fx::ReadingFile(1480.0f)), "speed");
    ASSERT_EQ(tacho.size(), 1u);
    EXPECT_EQ(tacho[0].Name, "speed - Tachometer");
    EXPECT_DOUBLE_EQ(records::TachoHeader(tacho[0].Header).Rpm(), 1480.0);
    EXPECT_TRUE(tacho[0].Data.empty());

    const auto thermo = ConvertFile(Load(FileKindThermo, fx::ReadingFile(56.5f)), "t");
    // at(0) throws when conversion returns nothing, so the test fails cleanly instead of reading
    // an element that is not there.
    EXPECT_DOUBLE_EQ(records::ThermoHeader(thermo.at(0).Header).Celsius(), 56.5);
    EXPECT_EQ(thermo[0].Header[3], 0);

    fx::BearingParams bp;
    const auto bearing = ConvertFile(Load(FileKindBearing, fx::BearingFile(bp)), "b");
    const records::BearingHeader bh(bearing.at(0).Header);
    EXPECT_EQ(bh.Diameter(), bp.diameter);
    EXPECT_EQ(bh.Rpm(), bp.rpm);
    // A negative level on purpose: a field read as unsigned would come back as a large positive
    // number.
    EXPECT_EQ(bh.DBi(), -4);
    EXPECT_EQ(bh.DBm(), bp.dBm);
    EXPECT_EQ(bh.DBc(), bp.dBc);

    fx::BalanceParams balp;
    const auto plain = ConvertFile(Load(FileKindBalance, fx::BalanceFile(balp)), "bal");
    ASSERT_EQ(plain.size(), 1u);
    const records::BalanceHeader ph(plain[0].Header);
    EXPECT_EQ(ph.Word0(), 8);
    EXPECT_EQ(ph.Points(), 2);
    EXPECT_EQ(ph.Planes(), 1);
    EXPECT_EQ(ph.UnknownCoefficients(), 1);
    EXPECT_EQ(ph.TachoAngle(), 45);
    EXPECT_EQ(ph.RotationFrequency(), 25.0f);
    // Eight floats of 4 bytes; the checks below read the first at offset 0 and the last at offset
    // 28.
    ASSERT_EQ(plain[0].Data.size(), 32u);
    EXPECT_EQ(F32At(plain[0].Data, 0), 1.5f);
    EXPECT_EQ(F32At(plain[0].Data, 28), 30.0f);

    const auto structured = ConvertFile(Load(FileKindBalance, fx::StructuredBalanceFile(1314)), "sb");
    ASSERT_EQ(structured.size(), 1u);
    const auto& s = structured[0];
    EXPECT_EQ(U16At(s.Header, 0), 65513);
    EXPECT_EQ(s.Header[2], 3);
    EXPECT_EQ(s.Header[3], 2);
    EXPECT_EQ(s.Header[4], 1);
    EXPECT_EQ(s.Header[5], 2);
    EXPECT_EQ(s.Header[6], 3);
    EXPECT_EQ(U16At(s.Header, 8), 90);
    EXPECT_EQ(F32At(s.Header, 10), 24.5f);
    ASSERT_EQ(s.Data.size(), 1314u);  // the whole converted file
    EXPECT_EQ(U16At(s.Data, 2), 1314);
    // A float far inside the data shows that the bytes are stored after the swap and not as they
    // were on the drive.
    EXPECT_EQ(F32At(s.Data, 1110), 11.1f);

    // A plain balancing file whose item count claims more than it holds is skipped.
    balp.items = 60000;
    auto claims = fx::BalanceFile({});
    // 0xEA60 is 60000, written high byte first like the other words of the file.
    claims[12] = 0xEA;
    claims[13] = 0x60;
    EXPECT_TRUE(ConvertFile(Load(FileKindBalance, claims), "claims").empty());
}

TEST(Conversion, AlignmentPrograms) {
    // params.program is the number stored in the file, while program is the value expected from
    // the finished header. The two differ in meaning, as the two entries with file number 0 show.
    struct Case {
        fx::AlignmentParams params;
        int program;
        const char* name;
    };
    const Case cases[] = {
        {{0, false, false, false, 5, 4, 3}, records::AlignHorizontal, "a - Alignment - Horizontal"},
        {{0, true, true, false, 5, 4, 3}, records::AlignSoftFoot, "a - Alignment - Horizontal Soft foot"},
        {{1, false, false, false, 5, 4, 3}, records::AlignCardan, "a - Alignment - Cardan"},
        {{5, false, false, false, 5, 4, 3}, records::AlignVertical, "a - Alignment - Vertical"},
        {{32, false, false, false, 6, 4, 3}, records::AlignBoreCenterline, "a - Alignment - BoreCenterline"},
        {{33, false, false, false, 5, 4, 3}, records::AlignSpindle, "a - Alignment - Spindle"},
        {{34, false, false, true, 5, 4, 3}, records::AlignStraightness, "a - Alignment - Straightness"},
        {{35, false, false, false, 5, 4, 3}, records::AlignFlatness, "a - Alignment - Flatness(Rectangular)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ms = ConvertFile(Load(FileKindAlignment, fx::AlignmentFile(c.params)), "a");
        ASSERT_EQ(ms.size(), 1u);
        const auto& m = ms[0];
        EXPECT_EQ(m.Type, 10);
        EXPECT_EQ(m.Name, c.name);
        // The program is derived again from the header that was written, so this also checks that
        // the records code understands the row.
        EXPECT_EQ(records::DeriveAlignment(m.Header).program, c.program);
        // Every program gets a header of the same full size, however little of it the program
        // uses.
        EXPECT_EQ(m.Header.size(), records::kAlignMaxSize);
        ASSERT_EQ(m.Data.size(), 4u);
        // For the other programs the four data bytes are still present and hold 0.
        const bool tolerance = c.program == records::AlignBoreCenterline || c.program == records::AlignStraightness;
        EXPECT_EQ(F32At(m.Data, 0), tolerance ? 0.6f : 0.0f);
        const auto& h = m.Header;
        // Goes by the file's number, because files with numbers 0, 1 and 5 share one layout and 32
        // and 34 share another. A new number has to be added here, or its fields are not checked
        // at all.
        switch (c.params.program) {
            case 0:
            case 1:
            case 5:
                EXPECT_EQ(F32At(h, 63), 300.0f);
                EXPECT_EQ(F32At(h, 119), 0.12f);
                EXPECT_EQ(F32At(h, 195), 0.04f);
                EXPECT_EQ(U16At(h, 333), 5);
                break;
            case 32:
            case 34:
                // Positions are floats 4 bytes apart, so index 5 is at 73. The readings are pairs
                // 8 bytes apart: index 2 of the first half is at 665, and index 3 of the second
                // half is at 677.
                EXPECT_EQ(F32At(h, 53 + 4 * 5), 105.0f);
                EXPECT_EQ(F32At(h, 649 + 8 * 2), 0.02f);
                EXPECT_EQ(F32At(h, 653 + 8 * 3), c.params.splices ? 10000000.0f : -0.06f);
                // The offset moves with the number of points: 5 points give 2503 and 6 give 2511.
                // The two programs of this layout therefore test different places when their
                // counts differ.
                EXPECT_EQ(F32At(h, 2463 + 8 * c.params.points), 2.0f);
                if (c.params.splices) {
                    EXPECT_EQ(U16At(h, 3667), 2);
                    EXPECT_EQ(F32At(h, 3687), 0.5f);
                    EXPECT_EQ(ByteAt(h, 3693), 2);
                }
                break;
            case 33:
                EXPECT_EQ(F32At(h, 49), 250.0f);
                EXPECT_EQ(U16At(h, 189), 3);
                EXPECT_EQ(U16At(h, 195), 5);
                break;
            case 35:
                EXPECT_EQ(U32At(h, 49), 0x7E000001u);
                // The grid has rows of 160 bytes with 4 bytes for each column, and both indexes
                // start at 1. Row 1, column 1 is therefore at 87 and row 2, column 2 at 251.
                EXPECT_EQ(F32At(h, 160 * 1 + 4 * 1 - 77), -0.01f);
                EXPECT_EQ(F32At(h, 160 * 2 + 4 * 2 - 77), 10000000.0f);
                EXPECT_EQ(F32At(h, 19607), 0.05f);
                EXPECT_EQ(F32At(h, 26021), 1.0f);
                break;
        }
    }
}

// ---- folder description ----

TEST(FolderDescription, ReadsTheNamedLevels) {
    FolderDescription d;
    // Level 2 is the deepest in use, so the names at 0 to 2 are written and the fourth is dropped;
    // it reads back as an empty string below.
    d.Deepest = 2;
    d.Names = {"Plant", "Shop", "Route 7", "ignored"};
    const auto file = BuildFolderDescription(d);
    ASSERT_EQ(file.size(), kFolderDescriptionSize);
    // 124 equals four name slots of 31 bytes, each a length byte followed by up to 30 characters.
    EXPECT_EQ(base::GetU16(file, 2, base::Endian::Big), 124);
    auto loaded = Load(FileKindFolder, file);
    auto back = ParseFolderDescription(loaded.Data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Levels(), (std::vector<std::string>{"Plant", "Shop", "Route 7"}));
    EXPECT_EQ(back->Names[3], "");

    // Length bytes beyond 30 and deepest indexes beyond 3 stay inside the file.
    auto bad = file;
    // Byte 4 is the deepest level and byte 5 the length of the first name. Parsing limits them to
    // 3 and 30, so neither can lead outside its slot.
    bad[4] = 200;
    bad[5] = 255;
    auto parsed = ParseFolderDescription(bad);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Deepest, 3);
    EXPECT_EQ(parsed->Names[0].size(), 30u);
    // The second name has its length byte at 36 and its text from 37 on. In a file of 40 bytes
    // just three characters are left.
    EXPECT_EQ(ParseFolderDescription(std::span(bad).first(40))->Names[1], "Sho");  // cut by the file's end
    // Four bytes end before the level at offset 4, so there is nothing to describe.
    EXPECT_FALSE(ParseFolderDescription(std::span(bad).first(4)));
}

// Names written by an instrument are in its OEM code page: bytes laid out by hand.
TEST(FolderDescription, CyrillicNamesAreReadFromTheOemCodePage) {
    std::vector<std::uint8_t> file(kFolderDescriptionSize, 0);
    file[4] = 1;  // deepest: workshop
    const std::vector<std::uint8_t> plant = {0x87, 0xA0, 0xA2, 0xAE, 0xA4};  // "Завод" in CP866
    const std::vector<std::uint8_t> shop = {0x96, 0xA5, 0xE5, 0x20, 0x31};   // "Цех 1"
    file[5] = static_cast<std::uint8_t>(plant.size());
    std::copy(plant.begin(), plant.end(), file.begin() + 6);
    // The second slot starts 31 bytes after the first, at 36, and its text follows at 37.
    file[5 + 31] = static_cast<std::uint8_t>(shop.size());
    std::copy(shop.begin(), shop.end(), file.begin() + 5 + 31 + 1);
    const auto d = ParseFolderDescription(file);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Levels(), (std::vector<std::string>{"Завод", "Цех 1"}));

    // Written the same way, so the instrument reads what the program meant.
    FolderDescription out;
    out.Deepest = 1;
    out.Names = {"Завод", "Цех 1", "", ""};
    const auto built = BuildFolderDescription(out);
    // Compared with the hand-made bytes and not by reading back, since an error made equally in
    // writing and reading would cancel out.
    EXPECT_TRUE(std::equal(plant.begin(), plant.end(), built.begin() + 6));
    EXPECT_TRUE(std::equal(shop.begin(), shop.end(), built.begin() + 5 + 31 + 1));
}

// ---- route files ----

TEST(RouteFiles, BothVersionsReadBackWithTheirChecksum) {
    fx::SpectrumTask task;
    task.fmax = 2000;
    task.highPass = 2;
    task.lines = 1600;
    // A complete header image of 74 bytes in memory order, with a few fields set to telltale
    // values. It has to survive the swap to the drive's order and back.
    std::array<std::uint8_t, 74> bearing{};
    base::PutU16(bearing, 0, 60);
    base::PutU16(bearing, 2, 1480);
    base::PutU16(bearing, 10, 0x1234);
    bearing[12] = 0xAB;
    for (std::uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        // Version 1 has no room for a whole HEADER: its second task is a spectrum too.
        const auto file = BuildRouteFile(
            version, {fx::SpectrumRouteEntry(version, "P/S/R/Pump DE", "ABC", task, "(Spectrum 2 kHz)"),
                      version == 2 ? fx::HeaderRouteEntry(version, "P/S/R/Pump NDE", "B", 2, bearing, "Bearing")
                                   : fx::SpectrumRouteEntry(version, "P/S/R/Pump NDE", "B", {})});
        const std::size_t entrySize = version == 2 ? 334 : 256;
        // A header of 256 bytes, two entries and a checksum of two bytes: 770 bytes for version 1
        // and 926 for version 2.
        ASSERT_EQ(file.size(), 256 + 2 * entrySize + 2);
        // The checksum always covers 334-byte slots.
        std::vector<std::uint8_t> slots(256 + 2 * 334, 0);
        std::copy_n(file.begin(), 256, slots.begin());
        // Each entry is copied to the start of its slot. Version 1 entries fill 256 of the 334
        // bytes and leave 78 zeros, which count towards the checksum although they are not in the
        // file.
        for (std::size_t i = 0; i < 2; ++i)
            std::copy_n(file.begin() + 256 + static_cast<std::ptrdiff_t>(i * entrySize), entrySize,
                        slots.begin() + 256 + static_cast<std::ptrdiff_t>(i * 334));
        EXPECT_EQ(base::GetU16(file, file.size() - 2, base::Endian::Big), base::Crc16Msb(slots));

        auto routes = ReadRouteFile(file);
        ASSERT_TRUE(routes);
        EXPECT_EQ(routes->Version, version);
        EXPECT_EQ(routes->DeclaredCount, 2);
        EXPECT_TRUE(routes->ChecksumOk);
        ASSERT_EQ(routes->Entries.size(), 2u);
        EXPECT_EQ(routes->Entries[0].Name, "P/S/R/Pump DE");

        const auto spectrum = TemplateFromRouteEntry(routes->Entries[0], version);
        EXPECT_EQ(spectrum.Type, 4);
        EXPECT_EQ(spectrum.PointPath, "P/S/R/Pump DE");
        // The template name sits at offset 270 of an entry, beyond the 256 bytes of version 1, so
        // there the name is lost on the way and must read back as empty.
        EXPECT_EQ(spectrum.Name, version == 2 ? "(Spectrum 2 kHz)" : "");
        // A length byte followed by the characters.
        EXPECT_EQ(spectrum.TemplateData[0], 3);
        EXPECT_EQ(std::string(spectrum.TemplateData.begin() + 1, spectrum.TemplateData.begin() + 4), "ABC");
        const auto& h = spectrum.Header;
        EXPECT_EQ(U16At(h, 64), 2000);
        EXPECT_EQ(h[1], 0);  // 2 Hz
        EXPECT_EQ(h[30], 1);
        EXPECT_EQ(h[2], 1);
        EXPECT_EQ(U16At(h, 20), 1600);
        EXPECT_EQ(U16At(h, 24), 0);
        EXPECT_EQ(U16At(h, 28), 3);
        EXPECT_EQ(U16At(h, 22), 1);
        EXPECT_EQ(U16At(h, 32), 1);
        EXPECT_EQ(U16At(h, 34), 4);

        const auto b = TemplateFromRouteEntry(routes->Entries[1], version);
        EXPECT_EQ(b.Type, version == 2 ? 2 : 4);
        if (version == 2) {
            // All 74 bytes are compared, so a word swapped once too often, or a single byte
            // treated as part of a word, is noticed.
            EXPECT_TRUE(std::equal(bearing.begin(), bearing.end(), b.Header.begin()));
        }

        const auto row = ConvertTemplate(b, "Template_10001", 45000.0);
        EXPECT_TRUE(row.IsTemplate);
        EXPECT_EQ(row.Data.size(), 65u);
        // A name from the entry is used as it is. Without one the name is made from the given file
        // name and the task, here with the default task's 800 lines.
        EXPECT_EQ(row.Name, version == 2 ? "Bearing" : "Template_10001 - FFT Lin (800)");
    }
}

TEST(RouteFiles, SpectrumTaskWordsAreBigEndianOnTheDrive) {
    // Bytes laid out by hand: no round trip through the code under test.
    std::vector<std::uint8_t> file(256 + 334 + 2, 0);
    file[3] = 1;   // one entry
    file[9] = 2;   // version 2
    // Points into the vector's storage, so the file must not be resized while e is in use.
    auto* e = file.data() + 256;
    const std::string path = "A/B/C/D";
    std::copy(path.begin(), path.end(), e);
    e[192] = 0x00, e[193] = 0x01;   // task form: spectrum
    e[196] = 0x07, e[197] = 0xD0;   // 2000 Hz
    e[201] = 0x06, e[202] = 0x40;   // 1600 lines, at an odd offset
    // The last two bytes are left at 0. A checksum that does not match only clears ChecksumOk and
    // does not keep the entries from being read.
    const auto routes = ReadRouteFile(file);
    ASSERT_TRUE(routes);
    ASSERT_EQ(routes->Entries.size(), 1u);
    const auto t = TemplateFromRouteEntry(routes->Entries[0], 2);
    EXPECT_EQ(t.PointPath, path);
    EXPECT_EQ(U16At(t.Header, 64), 2000);

    // Point paths and template names are in the instrument's OEM code page.
    const std::vector<std::uint8_t> cyrillicPath = {0x87, 0xA0, 0xA2, 0xAE, 0xA4, '/', 0x96, 0xA5, 0xE5,
                                                    '/', 'R', '/', 0x8D, 0x80, 0x91};  // "Завод/Цех/R/НАС"
    const std::vector<std::uint8_t> cyrillicName = {0x91, 0xAF, 0xA5, 0xAA, 0xE2, 0xE0};  // "Спектр"
    auto cyrillic = file;
    std::fill_n(cyrillic.begin() + 256, 128, 0);
    std::copy(cyrillicPath.begin(), cyrillicPath.end(), cyrillic.begin() + 256);
    // 270 is the offset of the template name within the entry, which leaves it the last 64 of the
    // 334 bytes.
    std::copy(cyrillicName.begin(), cyrillicName.end(), cyrillic.begin() + 256 + 270);
    const auto named = ReadRouteFile(cyrillic);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Entries[0].Name, "Завод/Цех/R/НАС");
    EXPECT_EQ(TemplateFromRouteEntry(named->Entries[0], 2).Name, "Спектр");
    // t still comes from the first file. 1600 is 0x0640, read from the odd offset 201, so the word
    // has to be handled byte by byte or copied and not read through an aligned pointer.
    EXPECT_EQ(U16At(t.Header, 20), 1600);

    // And the way out: an entry in memory order becomes the same drive bytes.
    std::vector<std::uint8_t> entry(334, 0);
    std::copy(path.begin(), path.end(), entry.begin());
    base::PutU16(entry, 192, kTaskFormSpectrum);
    base::PutU16(entry, 196, 2000);
    base::PutU16(entry, 201, 1600);
    const auto built = BuildRouteFile(2, {entry});
    ASSERT_GE(built.size(), 256u + 334u);
    // Cuts out entry bytes 192 to 202, from the task form to the end of the line count. The bytes
    // between the three words must stay 0, which shows that the swap touches nothing else.
    const std::vector<std::uint8_t> drive(built.begin() + 256 + 192, built.begin() + 256 + 203);
    EXPECT_EQ(drive, (std::vector<std::uint8_t>{0x00, 0x01, 0, 0, 0x07, 0xD0, 0, 0, 0, 0x06, 0x40}));
}

TEST(RouteFiles, ShortPartialAndDamagedFiles) {
    const auto file = BuildRouteFile(1, {fx::SpectrumRouteEntry(1, "A/B/C/D", "", {}), fx::SpectrumRouteEntry(1, "A/B/C/E", "", {})});
    EXPECT_FALSE(ReadRouteFile(std::span(file).first(255)));
    auto headerOnly = ReadRouteFile(std::span(file).first(256));
    // The header alone is a valid file even though it declares two entries; the entries come from
    // the bytes that are there and not from the declared count.
    ASSERT_TRUE(headerOnly);
    EXPECT_TRUE(headerOnly->Entries.empty());
    // A partial second entry is ignored.
    auto partial = ReadRouteFile(std::span(file).first(256 + 256 + 100));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->Entries.size(), 1u);
    // A damaged byte is noticed by the checksum, and the entries are still read.
    auto damaged = file;
    // Byte 300 is byte 44 of the first entry, well behind its seven-character path. Flipping one
    // bit changes the checksum but leaves the entry's name readable.
    damaged[300] ^= 0x40;
    auto read = ReadRouteFile(damaged);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->ChecksumOk);
    EXPECT_EQ(read->Entries.size(), 2u);
    // A task form of 256 or 0 names no task.
    RouteEntry odd{"x", std::vector<std::uint8_t>(334, 0)};
    // 256 is 0x0100, the spectrum form 1 with its bytes exchanged. It must not pass as a spectrum,
    // so the template's type stays 0.
    base::PutU16(odd.Bytes, 192, 256);
    EXPECT_EQ(TemplateFromRouteEntry(odd, 2).Type, 0);
}

// ---- folder scan and loading ----

TEST(FolderScan, ListsLoadsAndDatesTheFilesOfADrive) {
    TempDir dir;
    fx::WriteDriveFolder(dir.path(), DeviceKindM356A, 42);
    fx::WriteFile(dir.path() / "notes.txt", {1, 2, 3});
    // The extension matches the filter, so the scan counts this file among its nine. Loading
    // leaves it without content, which is why eight are loaded.
    fx::WriteFile(dir.path() / "PLANT1" / "empty.tac", {});
    test::RecordingProgress progress;
    // A reference, so it shows the texts that the scan adds later.
    const std::vector<std::string>& folders = progress.statusTexts;
    FileList list;
    ASSERT_EQ(ScanFolder(dir.path(), kMeasurementFileFilter, list, nullptr, &progress), 9);
    EXPECT_TRUE(progress.positions.empty());
    EXPECT_EQ(folders.front(), dir.path().string());
    EXPECT_EQ(folders.size(), 10u);

    const fs::path tac = dir.path() / "PLANT1" / "SHOP" / "ROUTE1" / "PUMP1" / "0314_101700.TAC";
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    // The scan has already run, so the date checked below must come from the modification time as
    // LoadFiles finds it. The change therefore has to be made before that call.
    fs::last_write_time(tac, when);
    LoadFiles(list);
    int loaded = 0, kinds = 0;
    for (const auto& e : list) {
        // Each kind sets one bit, so repeated kinds merge: the eight loaded files cover seven
        // kinds.
        if (e.File) ++loaded, kinds |= 1 << e.File->Kind;
        if (e.Path == tac.string()) {
            ASSERT_TRUE(e.File);
            // 0.01 of a day is about 14 minutes, enough for the time between setting the date and
            // this check.
            EXPECT_NEAR(e.File->Date, base::NowDayCount() - 400, 0.01);
        }
    }
    EXPECT_EQ(loaded, 8);  // the empty file is skipped
    EXPECT_EQ(kinds, (1 << 1) | (1 << 2) | (1 << 4) | (1 << 7) | (1 << 10) | (1 << 11) | (1 << 20));

    // The same tree is scanned with the other filter. For a route file loading fills Routes, while
    // measurement files have File.
    FileList routes;
    ASSERT_EQ(ScanFolder(dir.path(), kRouteFileFilter, routes), 1);
    LoadFiles(routes);
    ASSERT_TRUE(routes[0].Routes);
    EXPECT_EQ(routes[0].Routes->Entries.size(), 1u);
    FreeFileList(routes);
    EXPECT_TRUE(routes.empty());
}

// Answers no to the first three polls and yes from the fourth on, so the scan is stopped while it
// is under way and not before it begins.
class CancellingSink final : public app::ProgressSink {
public:
    void SetCaption(const std::string&) override {}
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t) override {}
    void Step(std::int64_t) override {}
    bool Cancelled() override { return ++polls > 3; }
    int polls = 0;
};

TEST(FolderScan, NothingFoundOrCancelledGivesMinusOne) {
    TempDir dir;
    FileList list;
    EXPECT_EQ(ScanFolder(dir.path(), kMeasurementFileFilter, list), -1);
    EXPECT_EQ(ScanFolder(dir.path() / "missing", kMeasurementFileFilter, list), -1);
    // Creates enough files for the scan to reach the fourth poll; a smaller tree could be finished
    // before the sink asks it to stop.
    fx::WriteBenchFolder(dir.path(), 30);
    CancellingSink sink;
    EXPECT_EQ(ScanFolder(dir.path(), kMeasurementFileFilter, list, nullptr, &sink), -1);
    // A stop requested through the token ends the scan as well, before the first file.
    app::NullProgress quiet;
    quiet.Token().Request();
    FileList none;
    EXPECT_EQ(ScanFolder(dir.path(), kMeasurementFileFilter, none, nullptr, &quiet), -1);
    EXPECT_TRUE(none.empty());
}

TEST(FolderScan, LinkedFoldersAreNotFollowed) {
    TempDir dir;
    fx::WriteFile(dir.path() / "a" / "x.TAC", fx::ReadingFile(1.0f));
    // The link leads from a subfolder back to the root. A scan that followed it would meet x.TAC
    // again at every level; a count of 1 shows that it is not entered.
    fs::create_directory_symlink(dir.path(), dir.path() / "a" / "loop");
    FileList list;
    EXPECT_EQ(ScanFolder(dir.path(), kMeasurementFileFilter, list), 1);
}

TEST(FolderScan, FilterMatchesExtensionsInAnyCase) {
    struct Case {
        const char* name;
        bool listed;
    };
    // The extension must match as a whole: "x.ff" is merely the start of a listed one, and "dot."
    // has an empty one. "routes.src" is left out here because it belongs to the other filter.
    const Case cases[] = {{"a.fft", true}, {"B.FFT", true}, {"c.Alg", true}, {"upperlvl.fld", true},
                          {"routes.src", false}, {"x.ff", false}, {"noext", false}, {"dot.", false}};
    for (const auto& c : cases) EXPECT_EQ(MatchesFilter(c.name, kMeasurementFileFilter), c.listed) << c.name;
    EXPECT_TRUE(MatchesFilter("ROUTES.SRC", kRouteFileFilter));
}

}  // namespace
}  // namespace vmx::device
