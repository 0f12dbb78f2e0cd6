// files inspect / image inspect: what the program reads from instrument files, route files and
// memory images, as JSON.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/texts.h"
#include "base/date_time.h"
#include "base/error.h"
#include "cli/cli_context.h"
#include "device/byte_order_conversion.h"
#include "device/file_conversion.h"
#include "device/file_loader.h"
#include "device/folder_description.h"
#include "device/folder_scan.h"
#include "device/memory_image.h"
#include "device/route_files.h"
#include "records/blob_fields.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "records/measurement_name.h"
#include "records/node_data.h"
#include "records/parameter_list.h"

namespace vmx::cli {
namespace {

namespace fs = std::filesystem;
using namespace vmx::device;

// Texts taken from files as they are may be in any code page: bytes that are not UTF-8 become
// U+FFFD so that the JSON stays valid.
std::string Utf8Safe(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: 0xD0 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is
        // 14, so 3; 0xF0 >> 3 is 30, so 4. A stray continuation byte such as 0x80 fits none and
        // gives 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text is refused here, before the loop below could
        // read past it.
        bool ok = n != 0 && i + n <= s.size();
        // Each following byte must have the form 10xxxxxx. The loop stops at the first that does
        // not.
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so valid text right after a bad byte survives: 0xC0
            // followed by "A" becomes U+FFFD and "A".
            ++i;
        }
    }
    return out;
}

// Dates come from files and may hold any number. One that cannot be formatted gives an empty text,
// so a bad date does not end the whole listing.
std::string DateText(double dayCount) {
    try {
        return base::FormatDayCount("yyyy-mm-dd hh:nn:ss", dayCount);
    } catch (const Error&) {
        return {};
    }
}

// Only spectra and balancing runs are told apart by their content. Alignment has one fixed name,
// and other kinds give an empty text.
const char* VariantName(const LoadedFile& f) {
    switch (f.Kind) {
        case FileKindSpectrum:
            switch (SpectrumVariantOf(f)) {
                case SpectrumVariant::Standard: return "standard";
                case SpectrumVariant::Long: return "long";
                case SpectrumVariant::Fixed: return "fixed";
                case SpectrumVariant::Other: return "other";
            }
            return "";
        case FileKindBalance: return IsStructuredBalance(f) ? "structured" : "plain";
        case FileKindAlignment: return "program";
        default: return "";
    }
}

// The values the DATA holds, as numbers: doubles after the 256-byte prefix of spectra and time
// signals, floats of plain balancing runs and of the alignment tolerance.
std::vector<double> DataValues(const ConvertedMeasurement& m, std::size_t limit) {
    std::vector<double> v;
    // Reads values of the given width from an offset to the end of the data, or until the limit is
    // reached; limit 0 means no limit. An incomplete value at the end is dropped: with 276 bytes,
    // start 256 and width 8, the offsets 256 and 264 are read and the last 4 bytes are left.
    auto take = [&](std::size_t from, std::size_t width) {
        for (std::size_t off = from; off + width <= m.Data.size() && (limit == 0 || v.size() < limit); off += width)
            v.push_back(width == 8 ? records::F64At(m.Data, off) : records::F32At(m.Data, off));
    };
    // Templates give an empty list whatever bytes they carry.
    if (m.IsTemplate) return v;
    switch (m.Type) {
        case records::DataKindFft:
        case records::DataKindSignal: take(kDataPrefixSize, 8); break;
        case records::DataKindBalance:
            // The first header word marks the extended balancing form. Its data is not a plain run
            // of floats, so the list stays empty for it.
            if (records::U16At(m.Header, 0) != records::BalanceHeader::kExtendedMark) take(0, 4);
            break;
        case records::DataKindAlignment: take(0, 4); break;
        default: break;
    }
    return v;
}

// Shows a converted record twice: first its raw parts, then under "Decoded" what the records
// module makes of them. A difference between conversion and reading back can be seen in one
// output.
nlohmann::json MeasurementJson(const ConvertedMeasurement& m, std::size_t limit) {
    nlohmann::json j = nlohmann::json::object();
    j["Name"] = Utf8Safe(m.Name);
    j["Type"] = m.Type;
    j["KindName"] = records::KindName(m.Type);
    j["CreationDate"] = DateText(m.CreationDate);
    j["IsTemplate"] = m.IsTemplate;
    j["Header"] = Hex(m.Header);
    // Counts all bytes of the data, while "Values" may be shortened by the limit.
    j["DataLength"] = m.Data.size();
    j["Values"] = DataValues(m, limit);

    // The row as the records module reads it back.
    records::MeasurementRow row;
    row.name = m.Name;
    row.creationDate = m.CreationDate;
    row.kind = m.Type;
    row.isTemplate = m.IsTemplate;
    row.header.assign(m.Header.begin(), m.Header.end());
    row.data.assign(m.Data.begin(), m.Data.end());
    records::TNodeData rec;
    rec.Level = 4;
    records::LoadMeasurement(row, rec);
    // Noise reduction is off, so the output depends on the file and not on the user's settings.
    records::DecodeRecord(rec, false);
    nlohmann::json fields = nlohmann::json::object();
    fields["Quantity"] = rec.Quantity;
    fields["IntegratorMode"] = rec.IntegratorMode;
    fields["Window"] = rec.Window;
    fields["LineCount"] = rec.LineCount;
    fields["PointCount"] = rec.PointCount;
    fields["FreqMin"] = rec.FreqMin;
    fields["FreqMax"] = rec.FreqMax;
    fields["StoredAsDoubles"] = rec.StoredAsDoubles;
    fields["HasPhase"] = rec.HasPhase;
    // These fields are printed for alignment records only; other kinds lack the keys altogether.
    if (m.Type == records::DataKindAlignment) {
        fields["AlignProgram"] = rec.AlignProgram;
        fields["AlignUnits"] = rec.AlignUnits;
        fields["AlignReadings"] = rec.AlignReadings;
        fields["AlignData"] = rec.AlignData;
    }
    // The record was filled from a local row, so it is marked as loaded by hand before the
    // parameter list is built from it.
    rec.Loaded = true;
    nlohmann::json params = nlohmann::json::array();
    // Rows become two-element arrays and not object keys, which keeps their order and allows a
    // name to occur twice.
    for (const auto& [name, value] : records::BuildParameterRows(&rec, nullptr))
        params.push_back({Utf8Safe(name), Utf8Safe(value)});
    fields["Parameters"] = std::move(params);
    j["Decoded"] = std::move(fields);
    return j;
}

nlohmann::json RouteFileJson(const RouteFile& routes, std::size_t listPosition, std::size_t limit) {
    nlohmann::json j = nlohmann::json::object();
    j["Version"] = routes.Version;
    j["DeclaredCount"] = routes.DeclaredCount;
    j["Date"] = DateText(routes.Date);
    // Kept apart from ChecksumOk, so that a file without a checksum can be told from one whose
    // checksum is wrong. The entries are listed in either case.
    j["ChecksumPresent"] = routes.StoredChecksum.has_value();
    j["ChecksumOk"] = routes.ChecksumOk;
    nlohmann::json entries = nlohmann::json::array();
    // The index goes into the template name: entry 3 of the file at position 2 is Template_30003,
    // from 20000 + 3 + 10000. Names of different files do not meet as long as a file has fewer
    // than 10000 entries.
    for (std::size_t i = 0; i < routes.Entries.size(); ++i) {
        const RouteTemplate t = TemplateFromRouteEntry(routes.Entries[i], routes.Version);
        // Templates are named after their place in the read, as when they are placed.
        const std::string base = "Template_" + std::to_string(10000 * listPosition + i + 10000);
        nlohmann::json e = nlohmann::json::object();
        e["PointPath"] = Utf8Safe(t.PointPath);
        e["TemplateName"] = Utf8Safe(t.Name);
        e["TaskForm"] = t.TaskForm;
        // The date of the route file is used for each of its templates.
        e["Record"] = MeasurementJson(ConvertTemplate(t, base, routes.Date), limit);
        entries.push_back(std::move(e));
    }
    j["Entries"] = std::move(entries);
    return j;
}

// The shape of the result depends on what the loader filled in. Route files return first, then
// entries without a file as skipped, then folder descriptions, and what is left is converted to
// measurement records.
nlohmann::json EntryJson(const FileListEntry& entry, std::size_t listPosition, std::size_t limit) {
    nlohmann::json j = nlohmann::json::object();
    j["Path"] = Utf8Safe(entry.Path);
    if (entry.Routes) {
        j["Kind"] = "routes";
        j["Routes"] = RouteFileJson(*entry.Routes, listPosition, limit);
        return j;
    }
    if (!entry.File) {
        j["Skipped"] = true;
        return j;
    }
    const LoadedFile& f = *entry.File;
    j["Kind"] = f.Kind;
    j["Variant"] = VariantName(f);
    j["Marker"] = f.Marker;
    j["HeaderWords"] = f.HeaderWords;
    j["FileSize"] = f.FileSize;
    j["Date"] = DateText(f.Date);
    if (f.Kind == FileKindFolder) {
        nlohmann::json levels = nlohmann::json::array();
        // A description that cannot be parsed gives an empty list of levels, not an error.
        if (auto d = ParseFolderDescription(f.Data))
            for (const auto& name : d->Levels()) levels.push_back(Utf8Safe(name));
        j["Levels"] = std::move(levels);
        return j;
    }
    nlohmann::json records = nlohmann::json::array();
    // One file may convert to several records, or to none. The file's base name is passed along
    // with it.
    for (const auto& m : ConvertFile(f, FileBaseName(entry.Path))) records.push_back(MeasurementJson(m, limit));
    // Must come before the next line, which moves the records away.
    j["Skipped"] = records.empty();
    j["Records"] = std::move(records);
    return j;
}

// Walks the image from routes to points to measurements. Texts are added as the image returns
// them, without the UTF-8 repair used for files.
nlohmann::json ImageJson(const MemoryImage& image) {
    nlohmann::json j = nlohmann::json::object();
    j["Size"] = image.Size();
    // The key is left out when the image yields no baud index.
    if (auto baud = image.BaudIndex()) j["BaudIndex"] = *baud;
    j["RecordCount"] = image.RecordCount();
    std::size_t free = 0;
    for (const auto& e : image.Directory()) free += e.Free() ? 1 : 0;
    j["FreeDirectoryEntries"] = free;
    nlohmann::json routes = nlohmann::json::array();
    for (const auto& route : image.Routes()) {
        nlohmann::json r = nlohmann::json::object();
        r["Number"] = route.Route;
        r["Name"] = route.Name;
        r["DirectoryIndex"] = route.Index;
        // A route without a description is still listed with its points; it only gets a "missing"
        // mark in place of plant and workshop.
        if (auto d = image.FindRouteDescription(route.Route)) {
            r["Plant"] = d->Plant;
            r["Workshop"] = d->Workshop;
        } else {
            r["Description"] = "missing";
        }
        nlohmann::json points = nlohmann::json::array();
        for (const auto& point : image.PointsOf(route.Route)) {
            nlohmann::json p = nlohmann::json::object();
            p["Number"] = point.Point;
            p["Name"] = point.Name;
            nlohmann::json ms = nlohmann::json::array();
            // The lookup takes the route number too, so only this route's measurements of the
            // point are listed.
            for (const auto& rec : image.Measurements(point.Point, route.Route)) {
                nlohmann::json m = nlohmann::json::object();
                m["Number"] = rec.Number();
                m["Type"] = rec.Type();
                m["KindName"] = records::KindName(rec.Type());
                // The name is built from the time, so a record without a valid time has both as
                // empty text.
                const auto when = rec.Timestamp();
                m["Time"] = when ? DateText(*when) : std::string();
                m["Name"] = when ? records::MeasurementName(rec.Type(), rec.Header(), *when) : std::string();
                m["Comment"] = rec.Comment();
                m["Header"] = Hex(rec.Header());
                m["DataLength"] = image.ContinuationData(rec).size();
                ms.push_back(std::move(m));
            }
            p["Measurements"] = std::move(ms);
            points.push_back(std::move(p));
        }
        r["Points"] = std::move(points);
        routes.push_back(std::move(r));
    }
    j["Routes"] = std::move(routes);
    // Taken from the unfiltered call and not summed up from the lists above, so the two can be
    // compared.
    j["MeasurementCount"] = image.Measurements().size();
    return j;
}

struct FilesArgs {
    std::string path;
    bool routes = false;
    bool json = true;
    std::size_t maxValues = 0;
};

struct ImageArgs {
    std::string path;
    bool json = true;
};

}  // namespace

void AddFilesCommands(CLI::App& app, CliContext& /*ctx*/, const Runner& run) {
    auto* files = app.add_subcommand("files", "Instrument measurement and route files");
    files->require_subcommand(1);
    auto fa = std::make_shared<FilesArgs>();
    auto* inspect = files->add_subcommand("inspect", "Load a file or a folder of files and print what they convert to");
    inspect->add_option("PATH", fa->path, "A file, or a folder scanned with its subfolders")->required();
    inspect->add_flag("--routes", fa->routes, "Read route files (routes.src) instead of measurement files");
    inspect->add_flag("--json", fa->json, "Print JSON (the only output form)");
    inspect->add_option("--max-values", fa->maxValues, "Print at most this many values per record (0: all)");
    inspect->callback([run, fa] {
        run([fa] {
            const fs::path path(fa->path);
            std::error_code ec;
            FileList list;
            // The error_code forms return false for a path that is missing or cannot be examined,
            // so such a path reaches the translated message below.
            if (fs::is_directory(path, ec)) {
                ScanFolder(path, fa->routes ? kRouteFileFilter : kMeasurementFileFilter, list);
            } else if (fs::is_regular_file(path, ec)) {
                // A single file is taken as given, without a name filter. The two empty members
                // are left for LoadFiles to fill.
                list.push_back(FileListEntry{path.string(), {}, {}});
            } else {
                throw Error(app::TrF("devFilesUnreadable", {fa->path}));
            }
            // One file at a time: the output of a large folder is never held whole.
            JsonWriter out(std::cout);
            // Opened before any file is loaded, so a folder without matching files prints an empty
            // array.
            out.BeginArray();
            for (std::size_t i = 0; i < list.size(); ++i) {
                // LoadFiles works on a list, so each entry is moved into a list of its own. The
                // loaded content is released at the end of each pass.
                FileList one{std::move(list[i])};
                LoadFiles(one);
                // The position in the full list is passed on, because the entry is always first in
                // its own list and the template names are numbered by file position.
                out.Value(EntryJson(one.front(), i, fa->maxValues));
            }
            out.EndArray();
        });
    });

    auto* image = app.add_subcommand("image", "Memory images of the serial analysers");
    image->require_subcommand(1);
    auto ia = std::make_shared<ImageArgs>();
    auto* imageInspect = image->add_subcommand("inspect", "Print the routes, points and measurements of a memory image");
    imageInspect->add_option("IMAGE", ia->path, "A saved memory image")->required();
    imageInspect->add_flag("--json", ia->json, "Print JSON (the only output form)");
    imageInspect->callback([run, ia] {
        run([ia] {
            // A named local, so the bytes live longer than the MemoryImage built from them.
            const auto bytes = ReadImageFile(ia->path);
            PrintJson(ImageJson(MemoryImage(bytes)));
        });
    });
}

}  // namespace vmx::cli
