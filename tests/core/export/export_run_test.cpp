#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/export/stored_measurement.h"
#include "core/tree/tree_fixture.h"
#include "export/export_run.h"
#include "fixtures/instrument_fixtures.h"
#include "records/kinds.h"
#include "tree/selection_records.h"

namespace vmx::xport::test {
namespace {

namespace fs = std::filesystem;
namespace fx = vmx::fixtures;
using app::Button;
using tree::test::TreeTest;
using vmx::test::ScriptedPrompter;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Stops when asked after `after` steps, as the wait window's Cancel does.
class StoppingProgress final : public app::ProgressSink {
public:
    explicit StoppingProgress(int after) : after_(after) {}
    void SetCaption(const std::string& c) override { caption = c; }
    void SetMaximum(std::int64_t m) override { maximum = m; }
    void SetPosition(std::int64_t) override {}
    void Step(std::int64_t n) override { steps += static_cast<int>(n); }
    bool Cancelled() override { return after_ >= 0 && steps >= after_; }
    std::string caption;
    std::int64_t maximum = 0;
    int steps = 0;

private:
    int after_;
};

// Plant/W/R/P1 with FFT spectra m1 and m2, a time signal s1 and a template t1; Plant/W/R/P2 with
// the FFT spectrum m3.
class ExportRunTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        const auto r = storage::CreateNode(ctx_, 2, "R", storage::CreateNode(ctx_, 1, "W", storage::CreateNode(ctx_, 0, "Plant", 0)));
        const auto p1 = storage::CreateNode(ctx_, 3, "P1", r);
        const auto p2 = storage::CreateNode(ctx_, 3, "P2", r);
        fx::StandardSpectrumParams signal;
        signal.channels = {fx::SpectrumChannel{.spectrum = false}};
        signal.sizeCode = 10;
        signal.step = 0.390625f;
        Store(p1, "m1", fx::StandardSpectrumFile({}));
        Store(p1, "m2", fx::FixedSpectrumFile({}));
        Store(p1, "s1", fx::StandardSpectrumFile(signal));
        Store(p1, "t1", fx::FixedSpectrumFile({}), true);
        Store(p2, "m3", fx::LongSpectrumFile({}));
        ASSERT_TRUE(storage::SetPointTacho(ctx_, p1, 1480));
        Load(tree_);
        out_ = root_ / "out";
    }
    void Store(std::int64_t point, const std::string& name, const fx::Bytes& bytes, bool templ = false) {
        ASSERT_TRUE(StoreSpectrumFile(ctx_, point, name, bytes, templ)) << name;
    }
    ExportResult Export(const ExportOptions& options, int stopAfter = -1) {
        const std::vector<const tree::TreeNode*> nodes{Node(tree_, "Plant")};
        StoppingProgress progress(stopAfter);
        return ExportMeasurements(tree_, nodes, options, prompter_, progress);
    }

    tree::PlantTree tree_{tree::kMainTree, ctx_};
    ScriptedPrompter prompter_{Button::Yes};
    fs::path out_;
};

// One workbook: every spectrum a sheet, the template and the time signal left out with reasons.
// Per point: a workbook for each, named after its path; an existing one is overwritten only when
// the user agrees, and a kept one is left as it was.
TEST_F(ExportRunTest, WorkbooksAndOverwriting) {
    ExportOptions options;
    options.out = root_ / "all.xlsx";
    ExportResult r = Export(options);
    EXPECT_EQ(r.files, (std::vector<fs::path>{root_ / "all.xlsx"}));
    EXPECT_EQ(r.written, 3);
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_EQ(r.skipped[0].first, "Plant/W/R/P1 (s1)");
    EXPECT_EQ(r.skipped[1].first, "Plant/W/R/P1 (t1)");
    EXPECT_EQ(Read(root_ / "all.xlsx").substr(0, 2), "PK");
    EXPECT_TRUE(prompter_.keys.empty());
    // No temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(root_)) EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    options.out = out_;
    options.perPoint = true;
    r = Export(options);
    EXPECT_EQ(r.files, (std::vector<fs::path>{out_ / "Plant_W_R_P1.xlsx", out_ / "Plant_W_R_P2.xlsx"}));
    EXPECT_EQ(r.written, 3);

    std::ofstream(out_ / "Plant_W_R_P1.xlsx", std::ios::trunc) << "keep me";
    fs::remove(out_ / "Plant_W_R_P2.xlsx");
    prompter_.answers["xprOverwrite"] = Button::No;
    r = Export(options);
    EXPECT_EQ(r.files, (std::vector<fs::path>{out_ / "Plant_W_R_P2.xlsx"}));
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(Read(out_ / "Plant_W_R_P1.xlsx"), "keep me");
    EXPECT_EQ(r.skipped.size(), 4u);  // the two spectra of P1 besides
    EXPECT_EQ(prompter_.keys, (std::vector<std::string>{"xprOverwrite"}));

    // The one output file kept: nothing is written, and that is no failure.
    std::ofstream(root_ / "all.xlsx", std::ios::trunc) << "keep me too";
    options.out = root_ / "all.xlsx";
    options.perPoint = false;
    EXPECT_THROW(Export(options), SilentCancel);
    EXPECT_EQ(Read(root_ / "all.xlsx"), "keep me too");
}

// A stop after the first measurement ends the export there; the workbook holds that sheet.
TEST_F(ExportRunTest, StopAfterTheCurrentMeasurement) {
    ExportOptions options;
    options.out = root_ / "part.xlsx";
    const ExportResult r = Export(options, 1);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.files, (std::vector<fs::path>{root_ / "part.xlsx"}));
}

// Outputs that are not to be written: a database's file, a folder that cannot be made, and a
// selection with nothing to export.
TEST_F(ExportRunTest, Refusals) {
    ExportOptions options;
    options.out = root_ / "Data" / storage::kDatabaseFileName;
    const std::string before = Read(options.out);
    EXPECT_THROW(Export(options), Error);
    EXPECT_EQ(Read(options.out), before);
    options.format = ExportFormat::Uff;
    EXPECT_THROW(Export(options), Error);
    EXPECT_EQ(Read(options.out), before);

    std::ofstream(root_ / "file") << "x";
    options.format = ExportFormat::Csv;
    options.out = root_ / "file" / "sub";
    EXPECT_THROW(Export(options), Error);

    options.out = out_;
    const std::vector<const tree::TreeNode*> templateOnly{Node(tree_, "Plant/W/R/P1/t1")};
    vmx::app::NullProgress progress;
    EXPECT_THROW(ExportMeasurements(tree_, templateOnly, options, prompter_, progress), Error);
}

// CSV: a file per spectrum or signal, whose values read back as the decoded record's, in the
// chosen quantity for FFT spectra and as measured for time signals; the header carries the
// point's speed.
TEST_F(ExportRunTest, CsvValuesReadBack) {
    ExportOptions options;
    options.format = ExportFormat::Csv;
    options.out = out_;
    options.values.quantity = records::QuantityS;
    const ExportResult r = Export(options);
    ASSERT_EQ(r.files.size(), 4u);
    EXPECT_EQ(r.files[0], out_ / "Plant_W_R_P1 (m1).csv");
    EXPECT_EQ(r.written, 4);

    tree::RecordRules rules;
    const std::vector<const tree::TreeNode*> nodes{Node(tree_, "Plant/W/R/P1/m1"), Node(tree_, "Plant/W/R/P1/s1")};
    const tree::SelectionRecords loaded = tree::LoadSelectionRecords(tree_, nodes, rules);
    ASSERT_EQ(loaded.records.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const records::TNodeData& rec = *loaded.records[static_cast<std::size_t>(i)];
        const bool signal = rec.DataKind == records::DataKindSignal;
        std::istringstream in(Read(r.files[signal ? 2 : 0]));
        std::string line;
        std::vector<std::string> header;
        for (int h = 0; h < 5 && std::getline(in, line); ++h) header.push_back(line);
        ASSERT_EQ(header.size(), 5u);
        EXPECT_EQ(header[0], "Path," + rec.Path + "\r");
        EXPECT_EQ(header[3], "RPM,1480\r");
        const int quantity = signal ? rec.Quantity : records::QuantityS;
        const char* letter[] = {"A", "V", "S"};
        EXPECT_EQ(header[4], std::string(signal ? "t [ms]," : "f [Hz],") + letter[quantity] + " [" +
                                 records::QuantityName(quantity) + "]\r");
        const records::ValueArray& values = quantity == records::QuantityA   ? rec.A
                                            : quantity == records::QuantityV ? rec.V
                                                                             : rec.S;
        std::size_t k = 0;
        while (std::getline(in, line)) {
            const std::size_t comma = line.find(',');
            ASSERT_LT(k, rec.X.size());
            EXPECT_EQ(std::stod(line.substr(0, comma)), rec.X[k]) << k;
            EXPECT_EQ(std::stod(line.substr(comma + 1)), values[k]) << k;
            ++k;
        }
        EXPECT_EQ(k, static_cast<std::size_t>(signal ? rec.PointCount : records::DisplayedLines(rec.PointCount)));
    }
}

}  // namespace
}  // namespace vmx::xport::test
