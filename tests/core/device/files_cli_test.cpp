// velmorix-cli files inspect / image inspect on data from the fixture generator, end to end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/device/device_test_support.h"
#include "core/device/sim_process.h"
#include "fixtures/instrument_fixtures.h"

namespace vmx::device {
namespace {

namespace fs = std::filesystem;
namespace fx = vmx::fixtures;

// Runs the command-line program as a child process on generated files and checks the JSON it
// prints. Each test writes its input under dir_; Run passes the same folder as the program home,
// sends both output streams to files there and parses the standard output once the child has
// exited. The expected values mirror what the fixture generator writes, so the two have to change
// together.
class FilesCli : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::MakeTempDir("vmx-files-cli-"); }
    void TearDown() override { fs::remove_all(dir_); }

    // The fixed arguments go in front of the caller's, so a test passes just the subcommand and
    // its options. A nonzero exit is recorded with the child's error text but does not stop here:
    // the output is still parsed, and text that is not JSON throws.
    nlohmann::json Run(std::vector<std::string> args) {
        args.insert(args.begin(), {(test::TestBinDir() / "velmorix-cli").string(), "--home", dir_.string(), "--lang", "en"});
        test::ChildProcess p(args, dir_ / "out.txt", dir_ / "err.txt");
        EXPECT_EQ(p.Wait(), 0) << test::ReadText(dir_ / "err.txt");
        return nlohmann::json::parse(test::ReadText(dir_ / "out.txt"));
    }

    fs::path dir_;
};

TEST_F(FilesCli, FilesInspectShowsKindsVariantsAndRecords) {
    fx::WriteEveryKind(dir_ / "files");
    const auto out = Run({"files", "inspect", (dir_ / "files").string(), "--json", "--max-values", "4"});
    ASSERT_TRUE(out.is_array());
    std::map<std::string, nlohmann::json> byName;
    // Keyed by bare file name, so the order of the output does not matter; at() below throws if an
    // expected file was not listed.
    for (const auto& e : out) byName[fs::path(e["Path"].get<std::string>()).filename().string()] = e;

    const auto& two = byName.at("spectrum2.fft");
    EXPECT_EQ(two["Kind"], 4);
    EXPECT_EQ(two["Variant"], "standard");
    // ASSERT rather than EXPECT, because indexing a const JSON array past its end is undefined.
    ASSERT_EQ(two["Records"].size(), 2u);
    EXPECT_EQ(two["Records"][0]["Name"], "spectrum2 - FFT Int1 (800) A");
    EXPECT_EQ(two["Records"][1]["Name"], "spectrum2 - FFT Envelope (800) B");
    // Eight bytes for each of the 800 points plus 256 more: 6656.
    EXPECT_EQ(two["Records"][0]["DataLength"], 256 + 8 * 800);
    // Cut to four by --max-values, although the record has 800 points.
    EXPECT_EQ(two["Records"][0]["Values"].size(), 4u);
    EXPECT_EQ(two["Records"][0]["Values"][0], 0.0);  // three leading zero lines
    EXPECT_EQ(two["Records"][0]["Decoded"]["PointCount"], 800);
    EXPECT_EQ(two["Records"][0]["Decoded"]["FreqMax"], 1000);
    // Two characters for each of 74 bytes, 148 in all.
    EXPECT_EQ(two["Records"][0]["Header"].get<std::string>().size(), 2u * 74);

    EXPECT_EQ(byName.at("long.fft")["Variant"], "long");
    EXPECT_EQ(byName.at("balance_structured.bal")["Variant"], "structured");
    EXPECT_EQ(byName.at("flatness.alg")["Records"][0]["Decoded"]["AlignProgram"], 8);
    EXPECT_EQ(byName.at("upperlvl.fld")["Levels"], (nlohmann::json{"Plant North", "Compressor shop"}));
    EXPECT_EQ(byName.count("routes.src"), 0u) << "route files are read with --routes only";

    // The same folder again, now giving a single element. No --json is passed, yet the output must
    // still parse as JSON.
    const auto routes = Run({"files", "inspect", (dir_ / "files").string(), "--routes"});
    ASSERT_EQ(routes.size(), 1u);
    const auto& r = routes[0]["Routes"];
    EXPECT_TRUE(r["ChecksumOk"].get<bool>());
    ASSERT_EQ(r["Entries"].size(), 2u);
    EXPECT_EQ(r["Entries"][0]["Record"]["Name"], "Spectrum 1000 Hz");
    EXPECT_TRUE(r["Entries"][1]["Record"]["IsTemplate"].get<bool>());
    EXPECT_EQ(r["Entries"][1]["Record"]["Type"], 2);
}

TEST_F(FilesCli, ImageInspectShowsRoutesPointsAndMeasurements) {
    fx::WriteFile(dir_ / "image.bin", fx::MemoryImageFile(fx::SampleImage()));
    const auto out = Run({"image", "inspect", (dir_ / "image.bin").string(), "--json"});
    // Counts the whole image; three of the five belong to the first point of the first route.
    EXPECT_EQ(out["MeasurementCount"], 5);
    ASSERT_EQ(out["Routes"].size(), 2u);
    const auto& r1 = out["Routes"][0];
    EXPECT_EQ(r1["Plant"], "ТЭЦ-2");
    EXPECT_EQ(r1["Workshop"], "Котельный цех");
    ASSERT_EQ(r1["Points"][0]["Measurements"].size(), 3u);
    EXPECT_EQ(r1["Points"][0]["Measurements"][0]["Name"], "2024/03/14 10:15:30 - FFT Int1 (400)");
    EXPECT_EQ(r1["Points"][0]["Measurements"][2]["Time"], "1999-12-31 23:59:59");
    EXPECT_EQ(out["Routes"][1]["Description"], "missing");
}

}  // namespace
}  // namespace vmx::device
