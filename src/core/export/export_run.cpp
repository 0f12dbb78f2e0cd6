/*
 * Exports the selected measurements to a workbook, CSV files or UFF files. ExportMeasurements
 * loads the records, walks them in order and starts a new Output whenever the group key changes;
 * each Output gathers records through Add and is completed by Commit. One output is open at a
 * time, and it is committed before the next file is named or asked about. Records left out are
 * collected with a reason in the result, while problems that concern the whole export are thrown.
 */
#include "export/export_run.h"

#include <memory>
#include <optional>

#include "app/texts.h"
#include "base/error.h"
#include "base/plant_levels.h"
#include "export/csv_text.h"
#include "export/record_series.h"
#include "export/sheet_names.h"
#include "export/uff58_text.h"
#include "export/workbook_file.h"
#include "records/kinds.h"
#include "storage/plant_rows.h"
#include "storage/user_output.h"
#include "storage/versions.h"
#include "tree/selection_records.h"

namespace vmx::xport {
namespace fs = std::filesystem;

namespace {

// One output file being filled.
class Output {
public:
    // Virtual because outputs are destroyed through a std::unique_ptr<Output>.
    virtual ~Output() = default;
    virtual void Add(const records::TNodeData& rec, const RecordSeries& series, double rpm) = 0;
    virtual int Count() const = 0;
    virtual void Commit() = 0;
};

// Builds each sheet from the record itself, so the series and the speed passed to Add go unused.
// The options are held by reference and have to outlive the object.
class WorkbookOutput final : public Output {
public:
    WorkbookOutput(const fs::path& file, const ExportOptions& options) : book_(file), options_(options) {}
    void Add(const records::TNodeData& rec, const RecordSeries&, double) override {
        Sheet sheet = BuildSheet(rec, options_.values);
        // SheetCount() + 1 is the position the new sheet is about to take, as it has not been
        // added yet.
        const std::string wanted = WantedSheetName(rec.ParentPath, rec.Name, book_.SheetCount() + 1,
                                                   options_.pathInSheetName, options_.sheetByName);
        sheet.name = names_.Add(wanted, options_.pathInSheetName);
        book_.AddSheet(sheet);
    }
    int Count() const override { return book_.SheetCount(); }
    void Commit() override { book_.Commit(); }

private:
    WorkbookFile book_;
    const ExportOptions& options_;
    SheetNames names_;
};

// CSV (one measurement) and UFF (datasets one after another): text written whole at the end.
class TextOutput final : public Output {
public:
    TextOutput(fs::path file, const ExportOptions& options) : file_(std::move(file)), options_(options) {}
    void Add(const records::TNodeData& rec, const RecordSeries& series, double rpm) override {
        // Raised before the text is built, because Uff58Text receives it as the dataset's number
        // and the first one is 1.
        ++count_;
        text_ += options_.format == ExportFormat::Csv ? CsvText(rec, series, rpm) : Uff58Text(rec, series, count_, rpm);
    }
    int Count() const override { return count_; }
    void Commit() override {
        // A returned value is the reason for a failure; none means success. This class writes
        // nothing to the file earlier, so an export that throws before this point leaves it as it
        // was.
        if (const auto why = storage::WriteUserOutput(file_, text_))
            throw Error(app::TrF("xprWriteFailed", {file_.string(), *why}));
    }

private:
    fs::path file_;
    const ExportOptions& options_;
    std::string text_;
    int count_ = 0;
};

// A workbook takes every kind except time signals, even one without a series, while the text
// formats need a series to write.
bool Exportable(ExportFormat format, int kind) {
    if (format == ExportFormat::Xlsx) return kind != records::DataKindSignal;
    return HasSeries(kind);
}

const char* Extension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Xlsx: return kXlsxExtension;
        case ExportFormat::Csv: return kCsvExtension;
        case ExportFormat::Uff: return kUffExtension;
    }
    return "";
}

// The point's rotation speed; 0 when it has none.
double PointRpm(const tree::PlantTree& tree, const records::TNodeData& rec) {
    // The speed belongs to the point, which is the measurement's parent in the tree. A measurement
    // missing from the tree gives 0 as well.
    const tree::TreeNode* node = tree.Find(kLevelMeasurement, rec.Id);
    if (node == nullptr || node->parent == nullptr) return 0;
    return storage::GetPointTacho(tree.Context(), node->parent->id).value_or(0);
}

bool MayWrite(const fs::path& file, app::Prompter& prompter) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still leads to the
    // question. The error code keeps a failed query from throwing.
    if (!fs::exists(fs::symlink_status(file, ec))) return true;
    return prompter.Confirm("xprOverwrite", app::TrF("xprOverwrite", {file.string()}));
}

}  // namespace

ExportResult ExportMeasurements(const tree::PlantTree& tree, std::span<const tree::TreeNode* const> nodes,
                                const ExportOptions& options, app::Prompter& prompter,
                                app::ProgressSink& progress) {
    tree::RecordRules rules;
    rules.templates = false;
    rules.kinds = [format = options.format](int kind) { return Exportable(format, kind); };
    rules.noiseReduction = options.noiseReduction;
    const tree::SelectionRecords loaded = tree::LoadSelectionRecords(tree, nodes, rules);
    ExportResult result;
    // Records the loader turned down are reported first, ahead of those the loop below leaves out.
    for (const tree::SkippedRecord& s : loaded.skipped) result.skipped.emplace_back(s.path, tree::SkipReasonText(s.reason));
    // Thrown before a folder is created or a question is asked, so an empty selection leaves no
    // trace on disk.
    if (loaded.records.empty()) throw Error(app::Tr("xprNothingToExport"));

    // A file per measurement (CSV) or per point goes into a folder; else the one file.
    const bool perFile = options.format == ExportFormat::Csv || options.perPoint;
    if (perFile) {
        std::error_code ec;
        // The error code is not looked at, because the next line tests what matters: whether the
        // folder is there now.
        fs::create_directories(options.out, ec);
        if (!fs::is_directory(options.out)) throw Error(app::TrF("xprNoFolder", {options.out.string()}));
    }
    progress.SetCaption(app::Tr("xprForming"));
    progress.SetMaximum(static_cast<std::int64_t>(loaded.records.size()));
    progress.SetPosition(0);

    FileNames fileNames;
    std::unique_ptr<Output> output;
    fs::path outputFile;
    // Does nothing without an open output, so it can be called before the first file and after a
    // refused one. A file is listed only after its Commit succeeded, and Count has to be read
    // before the reset.
    const auto finish = [&] {
        if (!output) return;
        output->Commit();
        result.files.push_back(outputFile);
        result.written += output->Count();
        output.reset();
    };
    // Optional, because a single-file export uses the empty string as its key; an unset group
    // still differs from it, and so the first record opens the file.
    std::optional<std::string> group;  // what the file being filled holds: a point, a measurement
    bool refused = false;              // its file exists and is to stay
    for (std::size_t i = 0; i < loaded.records.size(); ++i) {
        const records::TNodeData& rec = *loaded.records[i];
        // CSV and UFF carry the values alone: a measurement without any gives no file or dataset.
        RecordSeries series;
        if (options.format != ExportFormat::Xlsx) {
            series = SeriesOf(rec, options.values.quantity, options.values.dB);
            if (series.points.empty()) {
                result.skipped.emplace_back(rec.Path, app::Tr("xprNoValues"));
                // Skipped records advance the progress too, since the maximum counts all loaded
                // records.
                progress.Step();
                continue;
            }
        }
        // The index makes each CSV record its own group. Only neighbouring records are compared:
        // parent paths P1, P1, P2 give two files, but P1, P2, P1 would give three.
        const std::string key = options.format == ExportFormat::Csv ? std::to_string(i)
                                : options.perPoint                  ? rec.ParentPath
                                                                    : std::string();
        if (!group || key != *group) {
            finish();
            group = key;
            outputFile = perFile ? options.out / fileNames.Add(options.format == ExportFormat::Csv ? rec.Path
                                                                                                   : rec.ParentPath,
                                                               Extension(options.format))
                                 : options.out;
            // Refused before anything is asked or built.
            if (storage::IsDatabaseFile(outputFile)) throw Error(app::Tr("strOutputIsDatabase"));
            // The answer holds for the whole group, so the user is asked once per file and not
            // once per measurement.
            refused = !MayWrite(outputFile, prompter);
            // With a single output file a refusal leaves nothing to export, so the whole run ends;
            // with several, only this group is skipped.
            if (refused && !perFile) throw SilentCancel();
            if (!refused) {
                if (options.format == ExportFormat::Xlsx)
                    output = std::make_unique<WorkbookOutput>(outputFile, options);
                else
                    output = std::make_unique<TextOutput>(outputFile, options);
            }
        }
        // output is set whenever the group was not refused. Workbooks ignore the speed, so its
        // database lookup is spared for them.
        if (refused)
            result.skipped.emplace_back(rec.Path, app::Tr("xprNotOverwritten"));
        else
            output->Add(rec, series, options.format == ExportFormat::Xlsx ? 0 : PointRpm(tree, rec));
        progress.Step();
        // A stop asked for at the last measurement comes too late to leave anything out.
        if (i + 1 < loaded.records.size() && progress.StopRequested()) {
            // Leaves the loop without discarding anything: the finish() below still commits the
            // open file with the records added so far.
            result.cancelled = true;
            break;
        }
    }
    finish();
    return result;
}

}  // namespace vmx::xport
