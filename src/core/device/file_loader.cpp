/*
 * Turns files on disk into loaded list entries. A name marking a route file is tested first and
 * leads to the route loader; otherwise the extension gives a kind, which sets both how many bytes
 * are read and how large the buffer must be at least. The contents are then copied into that
 * zero-filled buffer and converted in place. A file that fails leaves its entry unloaded and does
 * not stop the rest of the list.
 */
#include "device/file_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "app/log.h"
#include "base/oem_text.h"
#include "base/regular_file.h"
#include "records/alignment.h"
#include "device/byte_order_conversion.h"
#include "device/file_dates.h"
#include "device/route_files.h"

namespace vmx::device {
namespace fs = std::filesystem;

int FileKindOfExtension(std::string_view extension) {
    const std::string e = base::Utf8Upper(extension);
    if (e == ".TAC") return FileKindTacho;
    if (e == ".BQ8") return FileKindBearing;
    if (e == ".FFT") return FileKindSpectrum;
    if (e == ".BAL") return FileKindBalance;
    if (e == ".ALG") return FileKindAlignment;
    if (e == ".IRT") return FileKindThermo;
    if (e == ".FLD") return FileKindFolder;
    return 0;
}

std::size_t MinimumFileBuffer(int kind) {
    switch (kind) {
        case FileKindTacho:
        case FileKindThermo: return 10;
        case FileKindBearing: return 16;
        case FileKindSpectrum: return 4866;
        case FileKindBalance: return 534;
        case FileKindAlignment: return 26061;
        default: return 0;
    }
}

std::size_t MaximumFileBytes(int kind) {
    switch (kind) {
        // Two channels of 65535 four-byte values after the 274-byte header; the fixed and long
        // layouts end sooner.
        case FileKindSpectrum: return 274 + 2 * 65535 * 4;
        // 65535 four-byte items after the 134-byte header; the structured layout counts its
        // size in 16 bits.
        case FileKindBalance: return 134 + 65535 * 4;
        case FileKindAlignment: return records::kAlignMaxSize;
        // Short records; a folder description is a few lines of names.
        default: return 64 * 1024;
    }
}

// Clearing destroys the entries with their buffers but keeps the list's own capacity, which
// shrink_to_fit asks to give back.
void FreeFileList(FileList& list) {
    list.clear();
    list.shrink_to_fit();
}

std::optional<LoadedFile> LoadMeasurementFile(int kind, std::span<const std::uint8_t> contents, double date) {
    if (kind == 0 || contents.empty()) return std::nullopt;
    LoadedFile f;
    f.Kind = kind;
    f.Date = date;
    f.FileSize = contents.size();
    // The zero fill stands in for what a short file lacks: 5 bytes of a tacho file get max(10, 5)
    // bytes plus the spare ones, while FileSize stays 5.
    f.Data.assign(std::max(MinimumFileBuffer(kind), contents.size()) + kSpareFileBytes, 0);
    std::copy(contents.begin(), contents.end(), f.Data.begin());
    ConvertFileToLittleEndian(f);
    return f;
}

namespace {

std::optional<LoadedFile> LoadKind(int kind, const fs::path& file) {
    // Conversion never looks past what the kind can hold, so a longer file is read only that far.
    std::vector<std::uint8_t> contents;
    if (base::ReadRegularFile(file, MaximumFileBytes(kind), contents, true) != base::FileRead::Ok) return std::nullopt;
    return LoadMeasurementFile(kind, contents, FileDate(file));
}

}  // namespace

std::optional<LoadedFile> LoadMeasurementFile(const fs::path& file) {
    const int kind = FileKindOfExtension(file.extension().string());
    if (kind == 0) return std::nullopt;
    return LoadKind(kind, file);
}

std::optional<FileStamp> StampOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    // Seconds and nanoseconds in one number, as in FileCopies::Copy, so stamps can be compared for
    // equality: 2 s and 5 ns give 2000000005.
    return FileStamp{static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool IsRouteFileName(const fs::path& file) {
    return base::Utf8Upper(file.filename().string()).find("ROUTES.SRC") != std::string::npos;
}

bool LoadEntry(FileListEntry& entry) { return LoadEntry(entry, entry.Path); }

bool LoadEntry(FileListEntry& entry, const fs::path& from) {
    // The kind must come from the entry's path: a copy made by FileCopies is named by its index
    // alone and has no extension.
    const fs::path path(entry.Path);
    if (IsRouteFileName(path)) {
        entry.Routes = LoadRouteFile(from);
        if (!entry.Routes) app::Log("Route file skipped: " + entry.Path);
        else if (entry.Routes->StoredChecksum && !entry.Routes->ChecksumOk)
            app::Log("Route file checksum does not match: " + entry.Path);
        // A checksum mismatch is only logged; the routes are kept and the entry counts as loaded.
        return entry.Routes.has_value();
    }
    const int kind = FileKindOfExtension(path.extension().string());
    if (kind == 0) return false;
    entry.File = LoadKind(kind, from);
    if (!entry.File) app::Log("Instrument file skipped: " + entry.Path);
    return entry.File.has_value();
}

bool LoadFiles(FileList& list, const std::function<bool()>& cancelled) {
    for (auto& entry : list) {
        if (cancelled && cancelled()) return false;
        // The result is ignored on purpose of the loop going on; an entry that failed is still
        // unloaded and is tried again by a later call.
        if (!entry.Loaded()) LoadEntry(entry);
    }
    return true;
}

}  // namespace vmx::device
