// record decode / convert / show: a measurement record as every view sees it, as JSON.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/home.h"
#include "app/ini_file.h"
#include "app/texts.h"
#include "base/date_time.h"
#include "base/error.h"
#include "base/regular_file.h"
#include "cli/cli_context.h"
#include "graphs/prn_export.h"
#include "graphs/spectrum_view.h"
#include "records/coefficients.h"
#include "records/decoding.h"
#include "records/headers.h"
#include "records/kinds.h"
#include "records/measurement_name.h"
#include "records/node_data.h"
#include "records/parameter_list.h"
#include "records/record_tables.h"
#include "storage/diagnostics_rows.h"
#include "storage/dm_data.h"
#include "storage/mask_rows.h"
#include "storage/measurement_store.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;
using namespace vmx::records;

// The largest DATA blob a record holds (a long time signal), with room to spare.
constexpr std::uint64_t kMaxDataBytes = std::uint64_t{256} << 20;

// A blob from a regular file, at most `limit` bytes; with `prefix` only the first `limit` bytes
// of a longer file are read (a header holds no more). A device or FIFO is never read.
std::vector<std::uint8_t> ReadBytes(const std::string& file, std::uint64_t limit, bool prefix = false) {
    // Each outcome other than Ok becomes an error that names the file, so a caller never goes on
    // with a partly filled buffer. The default branch covers the remaining outcomes, which get no
    // further reason.
    std::vector<std::uint8_t> bytes;
    switch (base::ReadRegularFile(file, limit, bytes, prefix)) {
        case base::FileRead::Ok:
            return bytes;
        case base::FileRead::NotRegular:
            throw Error(app::TrF("recCliFileUnreadable", {file}) + " " + app::Tr("strFileNotRegular") + ".");
        case base::FileRead::TooLarge:
            throw Error(app::TrF("recCliFileUnreadable", {file}) + " " + app::TrF("recCliFileTooLarge", {static_cast<std::int64_t>(limit)}));
        default:
            throw Error(app::TrF("recCliFileUnreadable", {file}));
    }
}


// The dB references and lower frequencies of the program home's settings, as at program start.
void LoadCoefficients() {
    // Decoding uses these process-wide values, so each record command calls this before it touches
    // a record.
    app::IniFile ini(app::Home::IniFile());
    ActiveCoefficients().Load(ini);
}

// Integers, doubles and strings keep their own JSON type. A cell that holds none of the three
// becomes null, so the key stays in its row.
nlohmann::json CellJson(const Cell& cell) {
    if (const auto* i = std::get_if<std::int64_t>(&cell)) return *i;
    if (const auto* d = std::get_if<double>(&cell)) return *d;
    if (const auto* s = std::get_if<std::string>(&cell)) return *s;
    return nullptr;
}

// Visible columns and, per row, the cells of those columns.
nlohmann::json TableJson(const RecordTable& t) {
    // Columns form an array and keep the table's order, while each row is an object keyed by
    // column name. A reader who needs the order of the cells must take it from the columns.
    nlohmann::json columns = nlohmann::json::array();
    const std::vector<std::string> visible = t.VisibleColumns();
    for (const TableColumn& c : t.Columns())
        if (c.Visible) columns.push_back({{"name", c.Name}, {"caption", c.Caption}, {"format", c.DisplayFormat}});
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t r = 0; r < t.RowCount(); ++r) {
        nlohmann::json row = nlohmann::json::object();
        // Only visible columns are copied, so the keys of a row match the names listed under
        // "columns".
        for (const std::string& name : visible) row[name] = CellJson(t.Get(r, name));
        rows.push_back(std::move(row));
    }
    return {{"columns", std::move(columns)}, {"rows", std::move(rows)}};
}

// The point's masks found the way the spectrum window finds them.
class StoredMaskNames final : public MaskNames {
public:
    // Keeps a reference to the database, which must stay open for as long as the names are asked
    // for.
    StoredMaskNames(storage::TdmData& data, std::int64_t pointId) : data_(data), pointId_(pointId) {}
    // Makes four lookups with one query object. The point, line range, data kind and frequency
    // limits are set once and hold for all four; only the mask type and sub kind change between
    // them.
    PointMasks MasksOf(const TNodeData& rec) override {
        PointMasks masks;
        const LineRange range = MaskLineRange(rec.PointCount, rec.DataKind);
        storage::MaskQuery q;
        q.pointId = pointId_;
        q.minLines = range.lower;
        q.maxLines = range.upper;
        q.dataType = rec.DataKind;
        q.minFrq = rec.FreqMin;
        q.maxFrq = rec.FreqMax;
        // Mask type 1 is looked up once per quantity, and the quantity number serves both as the
        // sub kind and as the index in masks.spectrum: quantity 2 fills spectrum[2].
        for (int quantity = 0; quantity < 3; ++quantity) {
            q.maskType = 1;
            q.subKind = quantity;
            masks.spectrum[static_cast<std::size_t>(quantity)] = NameOf(storage::FindMask(data_, q));
        }
        // The last lookup asks for type 2 with any sub kind. The sub kind has to be set again
        // here, as the loop leaves it at 2.
        q.maskType = 2;
        q.subKind = storage::MaskQuery::kAnySubKind;
        masks.linear = NameOf(storage::FindMask(data_, q));
        return masks;
    }

private:
    // An id of 0 means that no mask was found. It gives no value instead of a query for a name.
    std::optional<std::string> NameOf(std::int64_t maskId) {
        if (maskId == 0) return std::nullopt;
        return storage::MaskName(data_, maskId);
    }
    storage::TdmData& data_;
    std::int64_t pointId_;
};

// Turns a decoded record into one JSON object: the plain fields first, then the two tables and the
// parameter list. The record is not const because it is marked as loaded on the way. masks may be
// null, as in the decode command, which has no database to look in. With dB set, the tables are
// filled for decibels, but the arrays A, V and S are written as the record holds them.
nlohmann::json RecordJson(TNodeData& rec, std::span<const std::uint8_t> storedHeader, bool dB, MaskNames* masks) {
    nlohmann::json j = nlohmann::json::object();
    j["Level"] = rec.Level;
    j["Id"] = rec.Id;
    j["PicX"] = rec.PicX;
    j["PicY"] = rec.PicY;
    j["HasPicPos"] = rec.HasPicPos;
    j["Name"] = rec.Name;
    j["PicRemark"] = rec.PicRemark;
    j["KindName"] = rec.KindName;
    j["Path"] = rec.Path;
    j["ParentPath"] = rec.ParentPath;
    j["DataKind"] = rec.DataKind;
    j["CreationDate"] = rec.CreationDate;
    j["Quantity"] = rec.Quantity;
    j["FreqMin"] = rec.FreqMin;
    j["FreqMax"] = rec.FreqMax;
    j["AveragingOn"] = rec.AveragingOn;
    j["StartMode"] = rec.StartMode;
    j["Trigger"] = rec.Trigger;
    j["IntegratorMode"] = rec.IntegratorMode;
    j["AveragingType"] = rec.AveragingType;
    j["SensorKind"] = rec.SensorKind;
    j["Window"] = rec.Window;
    j["EnvelopeCarrier"] = rec.EnvelopeCarrier;
    j["LineCount"] = rec.LineCount;
    j["Booster"] = rec.Booster;
    j["AveragingDomain"] = rec.AveragingDomain;
    j["StepLength"] = rec.StepLength;
    j["MeasMode1"] = rec.MeasMode1;
    j["MeasMode2"] = rec.MeasMode2;
    j["HasPhase"] = rec.HasPhase;
    j["Tracking"] = rec.Tracking;
    j["IsTemplate"] = rec.IsTemplate;
    j["Derived"] = rec.Derived;
    j["Previewed"] = rec.Previewed;
    j["StoredAsDoubles"] = rec.StoredAsDoubles;
    j["AlignProgram"] = rec.AlignProgram;
    j["AlignUnits"] = rec.AlignUnits;
    j["AlignReadings"] = rec.AlignReadings;
    j["AlignData"] = rec.AlignData;
    j["AttrCount"] = rec.AttrCount;
    j["PointCount"] = rec.PointCount;
    j["XFirst"] = rec.XFirst;
    j["XLast"] = rec.XLast;
    j["MinA"] = rec.MinA;
    j["MaxA"] = rec.MaxA;
    j["MinV"] = rec.MinV;
    j["MaxV"] = rec.MaxV;
    j["MinS"] = rec.MinS;
    j["MaxS"] = rec.MaxS;
    j["RmsA"] = rec.RmsA;
    j["RmsV"] = rec.RmsV;
    j["RmsS"] = rec.RmsS;
    j["Amplitude"] = rec.Amplitude;
    j["PeakToPeak"] = rec.PeakToPeak;
    j["MaxValue"] = rec.MaxValue;
    j["MinValue"] = rec.MinValue;
    j["PeakToPeakText"] = rec.PeakToPeakText;
    // Alignment records keep their header in a field of their own. Both branches are wrapped in a
    // span so that the conditional has a single type.
    j["Header"] = Hex(rec.DataKind == DataKindAlignment ? std::span<const std::uint8_t>(rec.AlignHeader)
                                                         : std::span<const std::uint8_t>(rec.Header));
    // The key exists only for templates, so a reader of the JSON must not count on it.
    if (rec.IsTemplate) j["TemplateData"] = Hex(rec.TemplateData);
    j["X"] = rec.X;
    j["OctaveValues"] = rec.OctaveValues;
    j["A"] = rec.A;
    j["V"] = rec.V;
    j["S"] = rec.S;
    // The name is built from the header bytes of the row as the caller passed them, not from the
    // header inside the decoded record.
    j["MeasurementName"] = MeasurementName(rec.DataKind, storedHeader, rec.CreationDate);

    RecordTable values = MakeValueTable();
    FillValueTable(values, rec, dB);
    j["ValueTable"] = TableJson(values);
    RecordTable summary = MakeSummaryTable();
    FillSummaryTable(summary, rec, dB);
    j["SummaryTable"] = TableJson(summary);
    // The record stands for an open node here, so the list shows its rows.
    rec.Loaded = true;
    // Each parameter becomes a two-element array of name and value, not a key of an object. This
    // keeps the order of the list and would keep a name that occurs twice.
    nlohmann::json params = nlohmann::json::array();
    for (const auto& [name, value] : BuildParameterRows(&rec, masks)) params.push_back({name, value});
    j["Parameters"] = std::move(params);
    return j;
}

// The common path of decode, show and export-prn: the row is copied into the record first and
// decoded afterwards. The convert command does not use it, since it needs the loaded readings
// before they are decoded.
TNodeData LoadAndDecode(const MeasurementRow& row, bool noiseReduction) {
    TNodeData rec;
    rec.Level = 4;
    LoadMeasurement(row, rec);
    DecodeRecord(rec, noiseReduction);
    return rec;
}

// The parser leaves a field alone when its option is absent, so these defaults are what the
// command sees. An empty date means that none was given.
struct DecodeArgs {
    int kind = 0;
    std::string header, data, date, name;
    bool isTemplate = false, dB = false, noiseReduction = false;
};

// header and raw are file names, while serial is the version text itself.
struct ConvertArgs {
    int kind = 0;
    std::string header, raw, serial;
    bool noiseReduction = false;
};

// There is no noise reduction field here: show takes that choice from the settings alone.
struct ShowArgs {
    std::string folder;
    std::int64_t id = 0;
    bool dB = false;
};

// An empty mode means that the spectrum is shown in its own quantity.
struct ExportPrnArgs {
    std::string folder;
    std::int64_t id = 0;
    std::string out;
    std::string mode;
};

// A stored measurement of a database folder given on the command line, with its row; a reason
// when there is no database or no such measurement.
struct StoredRecord {
    // The row is kept beside the decoded record because show still needs its point id for the
    // masks and its stored header for the name.
    MeasurementRow row;
    TNodeData rec;
};
// The caller owns the database object, so it remains usable after this returns; show goes on to
// look up masks through it.
StoredRecord LoadStored(storage::TdmData& data, const fs::path& folder, std::int64_t id, bool noiseReduction) {
    RequireFolder(folder);
    std::error_code ec;
    // The form with an error code does not throw. A path that can't be examined counts as no file
    // and gets the same message as a folder without a database.
    if (!fs::is_regular_file(folder / storage::kDatabaseFileName, ec))
        throw Error(app::TrF("strNoDatabaseInFolder", {folder.string()}));
    data.SetFolder(folder);
    auto row = storage::ReadMeasurementRow(data, id);
    // An unknown id is reported with its number before any decoding starts.
    if (!row) throw Error(app::TrF("recCliNoMeasurement", {id}));
    // The record must be decoded before the next line moves the row out.
    TNodeData rec = LoadAndDecode(*row, noiseReduction);
    return {std::move(*row), std::move(rec)};
}

}  // namespace

void AddRecordCommands(CLI::App& app, CliContext& ctx, const Runner& run) {
    auto* record = app.add_subcommand("record", "Decode measurement records and print them as JSON");
    record->require_subcommand(1);

    // Each subcommand has its own argument block, shared with its callback, because the callback
    // runs during parsing, when this function has already returned.
    auto decode = std::make_shared<DecodeArgs>();
    auto* decodeCmd = record->add_subcommand("decode", "Decode a HEADER and DATA blob pair of a stored measurement");
    // A kind outside 0 to 255 is refused by the parser, so the callback does not run.
    decodeCmd->add_option("--kind", decode->kind, "Measurement kind code (TYPE)")->required()->check(CLI::Range(0, 255));
    decodeCmd->add_option("--header", decode->header, "File holding the HEADER blob")->required();
    decodeCmd->add_option("--data", decode->data, "File holding the DATA blob")->required();
    decodeCmd->add_flag("--template", decode->isTemplate, "The row is a measurement template");
    decodeCmd->add_option("--date", decode->date, "Creation time, \"yyyy-mm-dd hh:nn:ss\"");
    decodeCmd->add_option("--name", decode->name, "The row's name");
    decodeCmd->add_flag("--db", decode->dB, "Show spectrum amplitudes in decibels");
    decodeCmd->add_flag("--noise-reduction", decode->noiseReduction,
                        "Drop low raw FFT readings (default: the NoiseReduction setting)");
    decodeCmd->callback([&ctx, run, decode] {
        run([&ctx, decode] {
            LoadCoefficients();
            // The header is read as a prefix, so a longer file is accepted and only its first
            // kHeaderSize bytes count. The data file has to fit as a whole: its limit is 256 <<
            // 20, which is 268,435,456 bytes.
            const std::vector<std::uint8_t> header = ReadBytes(decode->header, records::kHeaderSize, true);
            const std::vector<std::uint8_t> data = ReadBytes(decode->data, kMaxDataBytes);
            MeasurementRow row;
            row.name = decode->name;
            row.kind = decode->kind;
            row.isTemplate = decode->isTemplate;
            row.header = header;
            row.data = data;
            // Without --date the row keeps its default creation date. A text that does not match
            // the pattern stops the command instead of falling back to that default.
            if (!decode->date.empty()) {
                const auto date = base::ParseDayCount("yyyy-mm-dd hh:nn:ss", decode->date);
                if (!date) throw Error(app::TrF("recCliBadDate", {decode->date}));
                row.creationDate = *date;
            }
            // The flag can turn noise reduction on but not off when the setting has it on.
            TNodeData rec = LoadAndDecode(row, decode->noiseReduction || ctx.settings.NoiseReduction);
            // The blobs come from files and belong to no point, so there are no masks to name and
            // null is passed.
            PrintJson(RecordJson(rec, header, decode->dB, nullptr));
        });
    });

    auto convert = std::make_shared<ConvertArgs>();
    auto* convertCmd = record->add_subcommand("convert", "Convert instrument readings into the stored form");
    convertCmd->add_option("--kind", convert->kind, "Measurement kind code")->required()->check(CLI::Range(0, 255));
    convertCmd->add_option("--header", convert->header, "File holding the 74-byte header")->required();
    convertCmd->add_option("--raw", convert->raw, "File holding the calibration block and the readings")->required();
    convertCmd->add_option("--serial", convert->serial, "The instrument's version text")->required();
    convertCmd->add_flag("--noise-reduction", convert->noiseReduction,
                         "Drop low FFT readings (default: the NoiseReduction setting)");
    convertCmd->callback([&ctx, run, convert] {
        run([&ctx, convert] {
            LoadCoefficients();
            const std::vector<std::uint8_t> header = ReadBytes(convert->header, records::kHeaderSize, true);
            const std::vector<std::uint8_t> raw = ReadBytes(convert->raw, kMaxDataBytes);
            MeasurementRow row;
            row.kind = convert->kind;
            row.header = header;
            row.data = raw;
            // The record is loaded but not decoded: ConvertForStorage gets the readings as they
            // stand in the raw file, together with the instrument's version text.
            TNodeData rec;
            rec.Level = 4;
            LoadMeasurement(row, rec);
            const std::vector<std::uint8_t> out =
                ConvertForStorage(rec, convert->serial, convert->noiseReduction || ctx.settings.NoiseReduction);
            nlohmann::json j = nlohmann::json::object();
            j["DataKind"] = rec.DataKind;
            j["Size"] = out.size();
            // For these three kinds the converted bytes are also listed as numbers. Other kinds
            // get only the hex text under "Data", so "Values" may be missing.
            if (rec.DataKind == DataKindOctave || rec.DataKind == DataKindFft || rec.DataKind == DataKindSignal) {
                // Every value takes 8 bytes: an output of 3200 bytes gives 400 values, read at
                // offsets 0, 8 and so on up to 3192. The integer division leaves out a remainder
                // shorter than 8 bytes.
                std::vector<double> doubles(out.size() / 8);
                for (std::size_t i = 0; i < doubles.size(); ++i) doubles[i] = F64At(out, 8 * i);
                j["Values"] = std::move(doubles);
            }
            j["Data"] = Hex(out);
            // This is read from the record's header after the conversion, as a 16-bit number at
            // offset 4, and not from the bytes of the header file.
            j["OverallLevel"] = U16At(rec.Header, 4);
            PrintJson(j);
        });
    });

    auto show = std::make_shared<ShowArgs>();
    auto* showCmd = record->add_subcommand("show", "Decode a stored measurement of a database folder");
    showCmd->add_option("DBFOLDER", show->folder, "The database folder")->required();
    showCmd->add_option("ID", show->id, "The measurement's ID")->required();
    showCmd->add_flag("--db", show->dB, "Show spectrum amplitudes in decibels");
    showCmd->callback([&ctx, run, show] {
        run([&ctx, show] {
            LoadCoefficients();
            // The database is declared before the masks object that refers to it, so it is
            // destroyed after it.
            storage::TdmData data("record", "record");
            auto [row, rec] = LoadStored(data, show->folder, show->id, ctx.settings.NoiseReduction);
            StoredMaskNames masks(data, row.pointId);
            PrintJson(RecordJson(rec, row.header, show->dB, &masks));
        });
    });

    auto prn = std::make_shared<ExportPrnArgs>();
    auto* prnCmd = record->add_subcommand("export-prn", "Write the curve of a stored spectrum, signal or response as "
                                                         "the graph window's .prn export");
    prnCmd->add_option("DBFOLDER", prn->folder, "The database folder")->required();
    prnCmd->add_option("ID", prn->id, "The measurement's ID")->required();
    prnCmd->add_option("--out", prn->out, "The .prn file to write")->required();
    prnCmd->add_option("--mode", prn->mode, "Unit mode of an FFT spectrum (default: its own quantity)")
        ->check(CLI::IsMember({"A", "V", "S"}));
    prnCmd->callback([&ctx, run, prn] {
        run([&ctx, prn] {
            LoadCoefficients();
            storage::TdmData data("record", "record");
            // Only the decoded record is kept, since the export needs neither the row nor any
            // masks.
            const TNodeData rec = LoadStored(data, prn->folder, prn->id, ctx.settings.NoiseReduction).rec;
            // Only FFT spectra change their unit mode, as in the window.
            int mode = rec.Quantity;
            // For kinds other than FFT a given --mode is ignored without an error. "A" has no test
            // of its own: the parser admits only A, V and S, so whatever is not V or S must be A.
            if (!prn->mode.empty() && rec.DataKind == DataKindFft)
                mode = prn->mode == "V" ? QuantityV : prn->mode == "S" ? QuantityS : QuantityA;
            const std::vector<double> values = graphs::ShownValues(rec, mode);
            // Four kinds have a curve to export. The same test also turns away templates and
            // records without shown values or points.
            const bool graphic = rec.DataKind == DataKindOctave || rec.DataKind == DataKindFft ||
                                 rec.DataKind == DataKindSignal || rec.DataKind == DataKindApfc;
            // The check comes before ExportPrn, so a measurement without a curve ends in an error
            // and the output file is not touched.
            if (!graphic || rec.IsTemplate || values.empty() || rec.PointCount <= 0)
                throw Error(app::TrF("strPrnNoCurve", {prn->id}));
            // The result is the file alone; unlike the other record commands, this one prints no
            // JSON.
            graphs::ExportPrn(prn->out, rec, values);
        });
    });
}

}  // namespace vmx::cli
