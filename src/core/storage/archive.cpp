// The ".z" archive. Layout, all integers little-endian:
//   data blocks | entry table (N records of 532 bytes, optionally one zlib stream) | trailer (36 bytes)
// A block is the file as one zlib stream, or the file as it is when compressing does not make it
// smaller. Files are streamed through fixed buffers, never loaded whole.
#include "storage/archive.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/home.h"
#include "app/texts.h"
#include "app/work_files.h"
#include "base/byte_order.h"
#include "base/crc.h"
#include "base/error.h"
#include "base/oem_text.h"

namespace vmx::storage {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTrailerSize = 36;
constexpr std::size_t kEntrySize = 532;
constexpr std::size_t kPathField = 256;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::uint32_t kFormatVersion = 1;
// Far beyond any database folder; it bounds the entry table a hostile file can make us allocate.
constexpr std::uint32_t kMaxEntries = 65536;
// Deflate cannot expand data by more than about 1032:1, so a block claiming more is a lie.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kMaxU32 = 0xFFFFFFFFu;
constexpr std::size_t kIoChunk = 256 * 1024;
constexpr int kZlibLevel[] = {0, 1, 6, 9};

constexpr std::string_view kNotFound = "strArchiveNotFound";
constexpr std::string_view kUnableToOpen = "strArchiveUnableToOpenFile";
constexpr std::string_view kCorrupted = "strArchiveCorrupted";
constexpr std::string_view kUnableToReadList = "strArchiveUnableToReadList";
constexpr std::string_view kFileExists = "strArchiveFileExists";
constexpr std::string_view kUnableToCreatePath = "strArchiveUnableToCreatePath";
constexpr std::string_view kFileCorrupt = "strArchiveFileCorrupt";
constexpr std::string_view kUpdating = "strArchiveUpdating";
constexpr std::string_view kExtracting = "strArchiveExtracting";
constexpr std::string_view kDuplicate = "strArchiveDuplicate";
constexpr std::string_view kUnsafeName = "strArchiveUnsafeName";
constexpr std::string_view kNameTooLong = "strArchiveNameTooLong";
constexpr std::string_view kUnableToWrite = "strArchiveUnableToWrite";
constexpr std::string_view kArchiveTooLarge = "strArchiveTooLarge";
constexpr std::string_view kFileTooLarge = "strArchiveFileTooLarge";
constexpr std::string_view kLinkInPath = "strArchiveLinkInPath";

[[noreturn]] void Fail(std::string_view key) { throw Error(app::Tr(key)); }
[[noreturn]] void Fail(std::string_view key, std::initializer_list<base::FormatArg> args) {
    throw Error(app::TrF(key, args));
}

std::string PathText(const fs::path& p) {
    const auto s = p.u8string();
    return {s.begin(), s.end()};
}
fs::path PathFromText(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenRead(const fs::path& p) { return FilePtr(std::fopen(p.c_str(), "rb")); }

// Closes a file that was written, reporting whether everything reached the disk.
bool CloseWritten(FilePtr& f, bool sync) {
    bool ok = std::fflush(f.get()) == 0;
    if (ok && sync) ok = ::fsync(::fileno(f.get())) == 0;
    return std::fclose(f.release()) == 0 && ok;
}

// A file that did not exist before, opened for writing. Exclusive creation means two runs never
// share one and an existing file (or a link planted under that name) is never followed.
// The name carries our process ID: a later run removes the leftovers of a killed one.
constexpr std::string_view kWorkPrefix = "ZLB";
constexpr std::string_view kWorkSuffix = ".tmp";

std::pair<FilePtr, fs::path> CreateUnique(const fs::path& dir) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = dir / app::WorkName(kWorkPrefix, kWorkSuffix);
        if (std::FILE* f = std::fopen(p.c_str(), "wbx")) return {FilePtr(f), p};
        if (errno != EEXIST) break;
    }
    return {};
}

// Removes a temporary file unless it was handed over.
class TempFile {
public:
    explicit TempFile(fs::path p) : path_(std::move(p)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        std::error_code ec;
        if (!path_.empty()) fs::remove(path_, ec);
    }
    void Release() { path_.clear(); }

private:
    fs::path path_;
};

// Percentage of bytes done, and the user's Cancel.
class Meter {
public:
    Meter(app::ProgressSink& sink, std::uint64_t total) : sink_(sink), total_(total) {
        sink_.SetMaximum(100);
        sink_.SetPosition(0);
    }
    void Caption(const std::string& text) {
        sink_.SetCaption(text);
        CheckCancel();
    }
    void Done(std::uint64_t done) {
        const int percent = total_ == 0 ? 100 : static_cast<int>(std::min(done, total_) * 100 / total_);
        if (percent != last_) {
            last_ = percent;
            sink_.SetPosition(percent);
        }
        CheckCancel();
    }

private:
    void CheckCancel() {
        if (sink_.Cancelled()) throw SilentCancel();
    }
    app::ProgressSink& sink_;
    std::uint64_t total_;
    int last_ = 0;
};

// Appends to the archive being built, keeping the CRC of everything written so far.
class Writer {
public:
    Writer(FilePtr file, std::string shownName) : file_(std::move(file)), shownName_(std::move(shownName)) {
        std::setvbuf(file_.get(), nullptr, _IOFBF, kIoChunk);
    }
    void Write(const std::uint8_t* data, std::size_t n) {
        if (n == 0) return;
        if (std::fwrite(data, 1, n, file_.get()) != n) Fail(kUnableToWrite, {shownName_});
        pos_ += n;
        crc_ = base::Crc32(std::span(data, n), crc_);
    }
    struct Mark {
        std::uint64_t pos;
        std::uint32_t crc;
    };
    Mark Here() const { return {pos_, crc_}; }
    void Rewind(Mark m) {
        if (std::fflush(file_.get()) != 0 || ::fseeko(file_.get(), static_cast<off_t>(m.pos), SEEK_SET) != 0)
            Fail(kUnableToWrite, {shownName_});
        pos_ = m.pos;
        crc_ = m.crc;
    }
    std::uint64_t Pos() const { return pos_; }
    std::uint32_t Crc() const { return crc_; }
    // Cuts off what a rewind left behind and makes the file durable.
    void Finish() {
        if (std::fflush(file_.get()) != 0 || ::ftruncate(::fileno(file_.get()), static_cast<off_t>(pos_)) != 0 ||
            !CloseWritten(file_, true))
            Fail(kUnableToWrite, {shownName_});
    }

private:
    FilePtr file_;
    std::string shownName_;
    std::uint64_t pos_ = 0;
    std::uint32_t crc_ = 0;
};

struct Buffers {
    std::vector<std::uint8_t> in = std::vector<std::uint8_t>(kIoChunk);
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kIoChunk);
};

struct DeflateStream {
    z_stream zs{};
    explicit DeflateStream(int level) {
        if (deflateInit(&zs, level) != Z_OK) throw std::bad_alloc();
    }
    ~DeflateStream() { deflateEnd(&zs); }
};
struct InflateStream {
    z_stream zs{};
    InflateStream() {
        if (inflateInit(&zs) != Z_OK) throw std::bad_alloc();
    }
    ~InflateStream() { inflateEnd(&zs); }
};

std::string DecodeText(std::string_view raw) { return base::IsValidUtf8(raw) ? std::string(raw) : base::OemToUtf8(raw); }

// One folder level or file name that cannot leave the folder it is joined to, on any system.
bool IsSafeComponent(std::string_view s) {
    if (s.empty() || s == "." || s == "..") return false;
    return std::none_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == '/' || c == '\\' || c == ':';
    });
}

// The folder of a stored path ("\dir\sub\", either separator) below the extraction folder;
// nullopt when any level could lead elsewhere.
std::optional<fs::path> SafeRelativeFolder(std::string_view stored) {
    fs::path rel;
    std::size_t start = 0;
    while (start <= stored.size()) {
        const std::size_t end = std::min(stored.find_first_of("/\\", start), stored.size());
        const std::string_view part = stored.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!IsSafeComponent(part)) return std::nullopt;
            rel /= PathFromText(part);
        }
        start = end + 1;
    }
    return rel;
}

// A folder on the way from `root` down `rel` that exists as a link: writing through it could
// land anywhere. Folders still missing are created by the extraction itself.
bool PassesLink(const fs::path& root, const fs::path& rel) {
    fs::path p = root;
    for (const auto& part : rel) {
        p /= part;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (st.type() == fs::file_type::symlink) return true;
        if (ec || st.type() != fs::file_type::directory) return false;
    }
    return false;
}

// The stored path of a file: its folder with the root (and any drive) removed, "\" separated.
std::string StoredPathOf(const fs::path& file) {
    std::string out = "\\";
    for (const auto& part : file.parent_path().relative_path()) {
        if (part.empty()) continue;
        out += PathText(part);
        out += '\\';
    }
    return out;
}

void PutText(std::uint8_t* field, std::string_view text) {
    field[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}
std::string_view GetText(const std::uint8_t* field) {
    return {reinterpret_cast<const char*>(field + 1), field[0]};
}

void AppendRecord(std::vector<std::uint8_t>& table, const ArchiveEntry& e) {
    const std::size_t at = table.size();
    table.resize(at + kEntrySize, 0);
    const std::span rec(table.data() + at, kEntrySize);
    PutText(rec.data(), e.name);
    if (!e.path.empty()) PutText(rec.data() + kPathField, e.path);
    base::PutU32(rec, 512, e.originalSize);
    base::PutU32(rec, 516, e.storedSize);
    base::PutU32(rec, 520, e.offset);
    base::PutU32(rec, 524, e.crc);
    rec[528] = e.stored ? 1 : 0;
    rec[529] = e.level;
}

// Inflates exactly `expected` bytes from one complete zlib stream; false on anything else.
bool InflateExact(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, std::size_t expected) {
    out.assign(expected, 0);
    InflateStream s;
    s.zs.next_in = const_cast<Bytef*>(in.data());
    s.zs.avail_in = static_cast<uInt>(in.size());
    // One spare byte shows a stream that would produce more than announced.
    std::uint8_t spare = 0;
    s.zs.next_out = expected ? out.data() : &spare;
    s.zs.avail_out = expected ? static_cast<uInt>(expected) : 1;
    int ret = inflate(&s.zs, Z_FINISH);
    if (ret == Z_BUF_ERROR && s.zs.avail_out == 0 && expected) {
        s.zs.next_out = &spare;
        s.zs.avail_out = 1;
        ret = inflate(&s.zs, Z_FINISH);
    }
    return ret == Z_STREAM_END && s.zs.avail_in == 0 && s.zs.total_out == expected;
}

// Copies `size` bytes starting at `offset` of `from` into the archive being built.
void CopyInto(const fs::path& from, std::uint64_t size, Writer& w, Buffers& buf, Meter& meter) {
    FilePtr in = OpenRead(from);
    if (!in) Fail(kUnableToOpen, {PathText(from)});
    std::uint64_t left = size;
    while (left > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kIoChunk));
        if (std::fread(buf.in.data(), 1, n, in.get()) != n) Fail(kCorrupted);
        w.Write(buf.in.data(), n);
        left -= n;
        meter.Done(size - left);
    }
}

enum class AppendResult { Ok, ReadError, TooLarge };

// Appends one file as a block: a zlib stream when that is smaller, else the bytes as they are.
// On failure the archive is rewound to where the block began.
AppendResult AppendBlock(std::FILE* in, std::uint64_t expected, int level, Writer& w, Buffers& buf,
                         Meter& meter, std::uint64_t doneBefore, ArchiveEntry& e) {
    const Writer::Mark mark = w.Here();
    std::uint64_t total = 0;
    std::uint32_t crc = 0;
    auto fail = [&](AppendResult r) {
        w.Rewind(mark);
        return r;
    };

    if (level > 0) {
        DeflateStream d(kZlibLevel[level]);
        bool giveUp = false;
        int flush = Z_NO_FLUSH;
        do {
            const std::size_t n = std::fread(buf.in.data(), 1, kIoChunk, in);
            if (std::ferror(in)) return fail(AppendResult::ReadError);
            if (total + n > kMaxU32) return fail(AppendResult::TooLarge);
            total += n;
            crc = base::Crc32(std::span<const std::uint8_t>(buf.in.data(), n), crc);
            flush = std::feof(in) ? Z_FINISH : Z_NO_FLUSH;
            d.zs.next_in = buf.in.data();
            d.zs.avail_in = static_cast<uInt>(n);
            do {
                d.zs.next_out = buf.out.data();
                d.zs.avail_out = static_cast<uInt>(kIoChunk);
                deflate(&d.zs, flush);
                w.Write(buf.out.data(), kIoChunk - d.zs.avail_out);
            } while (d.zs.avail_out == 0);
            meter.Done(doneBefore + total);
            // Already as long as the whole file: it will be stored, stop spending time on it.
            if (w.Pos() - mark.pos >= std::max(expected, total)) {
                giveUp = true;
                break;
            }
        } while (flush != Z_FINISH);
        if (!giveUp && w.Pos() - mark.pos < total) {
            e.originalSize = static_cast<std::uint32_t>(total);
            e.storedSize = static_cast<std::uint32_t>(w.Pos() - mark.pos);
            e.crc = crc;
            e.stored = false;
            e.level = static_cast<std::uint8_t>(level);
            return AppendResult::Ok;
        }
        w.Rewind(mark);
        if (::fseeko(in, 0, SEEK_SET) != 0) return fail(AppendResult::ReadError);
        std::clearerr(in);
        total = 0;
        crc = 0;
    }

    for (;;) {
        const std::size_t n = std::fread(buf.in.data(), 1, kIoChunk, in);
        if (std::ferror(in)) return fail(AppendResult::ReadError);
        if (n == 0) break;
        if (total + n > kMaxU32) return fail(AppendResult::TooLarge);
        w.Write(buf.in.data(), n);
        total += n;
        crc = base::Crc32(std::span<const std::uint8_t>(buf.in.data(), n), crc);
        meter.Done(doneBefore + total);
    }
    e.originalSize = e.storedSize = static_cast<std::uint32_t>(total);
    e.crc = crc;
    e.stored = true;
    e.level = 0;
    return AppendResult::Ok;
}

// Puts the finished temporary file in the archive's place. The old archive is only ever replaced
// by a complete file: across file systems the copy is made beside the archive and renamed.
void ReplaceFile(const fs::path& temp, const fs::path& target, Buffers& buf) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) Fail(kUnableToWrite, {PathText(target)});

    app::RemoveStaleWork(target.parent_path(), kWorkPrefix, kWorkSuffix);
    auto [side, sidePath] = CreateUnique(target.parent_path());
    if (!side) Fail(kUnableToWrite, {PathText(target)});
    TempFile sideGuard(sidePath);
    FilePtr in = OpenRead(temp);
    if (!in) Fail(kUnableToWrite, {PathText(target)});
    for (;;) {
        const std::size_t n = std::fread(buf.in.data(), 1, kIoChunk, in.get());
        if (std::ferror(in.get())) Fail(kUnableToWrite, {PathText(target)});
        if (n == 0) break;
        if (std::fwrite(buf.in.data(), 1, n, side.get()) != n) Fail(kUnableToWrite, {PathText(target)});
    }
    if (!CloseWritten(side, true)) Fail(kUnableToWrite, {PathText(target)});
    fs::rename(sidePath, target, ec);
    if (ec) Fail(kUnableToWrite, {PathText(target)});
    sideGuard.Release();
    fs::remove(temp, ec);
}

app::NullProgress gNoProgress;

}  // namespace

Archive::Archive(app::ProgressSink* progress) : progress_(progress ? progress : &gNoProgress) {}

void Archive::CloseArchive() {
    entries_.clear();
    rawTable_.clear();
    dataSize_ = 0;
    file_.clear();
    state_ = State::Closed;
}

void Archive::CreateArchive(const fs::path& file) {
    CloseArchive();
    std::error_code ec;
    if (fs::exists(file, ec) || fs::is_symlink(file, ec)) Fail(kFileExists);
    file_ = fs::absolute(file, ec).lexically_normal();
    if (ec) file_ = file;
    state_ = State::New;
}

void Archive::OpenArchive(const fs::path& file) {
    CloseArchive();
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (st.type() == fs::file_type::not_found) Fail(kNotFound);
    if (ec || st.type() == fs::file_type::directory) Fail(kUnableToOpen, {PathText(file)});
    FilePtr in = OpenRead(file);
    if (!in) Fail(kUnableToOpen, {PathText(file)});

    if (::fseeko(in.get(), 0, SEEK_END) != 0) Fail(kUnableToOpen, {PathText(file)});
    const off_t endPos = ::ftello(in.get());
    if (endPos < 0) Fail(kUnableToOpen, {PathText(file)});
    const auto fileSize = static_cast<std::uint64_t>(endPos);
    if (fileSize < kTrailerSize) Fail(kCorrupted);
    const std::uint64_t beforeTrailer = fileSize - kTrailerSize;

    // The CRC covers every byte before the trailer: check it before trusting any field.
    std::rewind(in.get());
    std::vector<std::uint8_t> buf(kIoChunk);
    std::uint32_t crc = 0;
    for (std::uint64_t left = beforeTrailer; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size()));
        if (std::fread(buf.data(), 1, n, in.get()) != n) Fail(kCorrupted);
        crc = base::Crc32(std::span<const std::uint8_t>(buf.data(), n), crc);
        left -= n;
    }
    std::array<std::uint8_t, kTrailerSize> trailer{};
    if (std::fread(trailer.data(), 1, trailer.size(), in.get()) != trailer.size()) Fail(kCorrupted);
    // The padding is outside the CRC; it must still read as written, so that a change anywhere
    // in the file is noticed.
    if (base::GetU32(trailer, 0) != crc ||
        std::any_of(trailer.begin() + 21, trailer.end(), [](std::uint8_t b) { return b != 0; }))
        Fail(kCorrupted);

    const std::uint32_t count = base::GetU32(trailer, 4);
    const std::uint32_t version = base::GetU32(trailer, 8);
    const std::uint32_t tableSize = base::GetU32(trailer, 12);
    const std::uint32_t tableOffset = base::GetU32(trailer, 16);
    const std::uint8_t tableCompressed = trailer[20];
    const std::uint64_t plainSize = std::uint64_t{count} * kEntrySize;
    // Every size is checked against the file before anything is allocated from it.
    if (version != kFormatVersion || tableCompressed > 1 || count > kMaxEntries ||
        std::uint64_t{tableOffset} + tableSize > beforeTrailer)
        Fail(kUnableToReadList);
    if (tableCompressed ? tableSize > compressBound(static_cast<uLong>(plainSize)) : tableSize != plainSize)
        Fail(kUnableToReadList);

    std::vector<std::uint8_t> stored(tableSize);
    if (::fseeko(in.get(), static_cast<off_t>(tableOffset), SEEK_SET) != 0 ||
        std::fread(stored.data(), 1, stored.size(), in.get()) != stored.size())
        Fail(kUnableToReadList);
    std::vector<std::uint8_t> table;
    if (!tableCompressed) {
        table = std::move(stored);
    } else if (!InflateExact(stored, table, static_cast<std::size_t>(plainSize))) {
        Fail(kUnableToReadList);
    }

    std::vector<ArchiveEntry> entries;
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> rec(table.data() + std::size_t{i} * kEntrySize, kEntrySize);
        ArchiveEntry e;
        e.name = DecodeText(GetText(rec.data()));
        e.path = DecodeText(GetText(rec.data() + kPathField));
        e.originalSize = base::GetU32(rec, 512);
        e.storedSize = base::GetU32(rec, 516);
        e.offset = base::GetU32(rec, 520);
        e.crc = base::GetU32(rec, 524);
        e.stored = rec[528] == 1;
        e.level = rec[529];
        const bool blockInData = std::uint64_t{e.offset} + e.storedSize <= tableOffset;
        const bool sizeSane = e.stored ? e.originalSize == e.storedSize
                                       : std::uint64_t{e.originalSize} <= std::uint64_t{e.storedSize} * kMaxInflateRatio;
        if (rec[528] > 1 || !blockInData || !sizeSane) Fail(kUnableToReadList);
        entries.push_back(std::move(e));
    }

    file_ = fs::absolute(file, ec).lexically_normal();
    if (ec) file_ = file;
    entries_ = std::move(entries);
    rawTable_ = std::move(table);
    dataSize_ = tableOffset;
    state_ = State::Open;
}

void Archive::AddFiles(const std::vector<fs::path>& files) {
    if (state_ == State::Closed) throw std::logic_error("AddFiles needs an open or new archive");
    errorLog_.clear();
    const int level = std::clamp(options_.level, 0, 3);

    struct Source {
        fs::path file;
        std::string name;
        std::string path;
        std::uint64_t size;
    };
    std::vector<Source> sources;
    // A file that cannot go in: logged when skipping is allowed, else nothing is written at all.
    std::vector<std::string> leftOut;
    auto leaveOut = [&](std::string problem) {
        if (!options_.allowSkipping) leftOut.push_back(problem);
        errorLog_.push_back(std::move(problem));
    };
    auto consider = [&](const fs::path& given) {
        std::error_code ec;
        const fs::path file = fs::absolute(given, ec).lexically_normal();
        Source s{file, PathText(file.filename()), options_.storePaths ? StoredPathOf(file) : std::string(), 0};
        if (s.name.size() > kMaxNameBytes || s.path.size() > kMaxNameBytes) {
            leaveOut(app::TrF(kNameTooLong, {PathText(given)}));
            return;
        }
        // What the extraction would refuse is not written in the first place.
        if (!IsSafeComponent(s.name)) {
            leaveOut(app::TrF(kUnsafeName, {PathText(given)}));
            return;
        }
        s.size = fs::file_size(file, ec);
        if (ec) s.size = 0;
        if (s.size > kMaxU32) {
            leaveOut(app::TrF(kFileTooLarge, {PathText(given)}));
            return;
        }
        sources.push_back(std::move(s));
    };
    // A folder's files in name order, then (when recursing) its sub-folders in name order.
    // Linked folders are not entered, so a link loop cannot run forever.
    auto expand = [&](auto& self, const fs::path& dir) -> void {
        std::vector<fs::path> plain, subs;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code sec;
            if (it->is_regular_file(sec))
                plain.push_back(it->path());
            else if (options_.recurse && !it->is_symlink(sec) && it->is_directory(sec))
                subs.push_back(it->path());
        }
        if (ec) leaveOut(app::TrF(kUnableToOpen, {PathText(dir)}));
        std::sort(plain.begin(), plain.end());
        std::sort(subs.begin(), subs.end());
        for (const auto& f : plain) consider(f);
        for (const auto& d : subs) self(self, d);
    };
    for (const auto& given : files) {
        std::error_code ec;
        const fs::file_status st = fs::status(given, ec);
        if (st.type() == fs::file_type::directory)
            expand(expand, given);
        else if (st.type() == fs::file_type::regular)
            consider(given);
        else
            leaveOut(app::TrF(kUnableToOpen, {PathText(given)}));
    }
    auto failIfLeftOut = [&] {
        if (leftOut.empty()) return;
        std::string text;
        for (const auto& line : leftOut) text += (text.empty() ? "" : "\n") + line;
        throw Error(text);
    };
    failIfLeftOut();

    std::uint64_t total = state_ == State::Open ? dataSize_ : 0;
    for (const auto& s : sources) total += s.size;
    Meter meter(*progress_, total);
    Buffers buf;

    const fs::path tempDir = app::Home::SystemTemp();
    app::RemoveStaleWork(tempDir, kWorkPrefix, kWorkSuffix);
    auto [tempFile, tempPath] = CreateUnique(tempDir);
    if (!tempFile) Fail(kUnableToWrite, {PathText(tempDir / "ZLB")});
    TempFile tempGuard(tempPath);
    Writer w(std::move(tempFile), PathText(file_));

    std::vector<ArchiveEntry> entries = entries_;
    std::vector<std::uint8_t> table = rawTable_;
    std::uint64_t done = 0;
    if (state_ == State::Open && dataSize_ > 0) {
        meter.Caption(app::TrF(kUpdating, {PathText(file_.filename())}));
        CopyInto(file_, dataSize_, w, buf, meter);
        done = dataSize_;
    }

    for (const auto& s : sources) {
        FilePtr in = OpenRead(s.file);
        if (!in) {
            leaveOut(app::TrF(kUnableToOpen, {PathText(s.file)}));
            failIfLeftOut();
            continue;
        }
        std::setvbuf(in.get(), nullptr, _IONBF, 0);  // reads are already large
        meter.Caption(app::TrF(kUpdating, {s.name}));
        ArchiveEntry e;
        e.name = s.name;
        e.path = s.path;
        e.offset = static_cast<std::uint32_t>(w.Pos());
        const AppendResult r = AppendBlock(in.get(), s.size, level, w, buf, meter, done, e);
        if (r == AppendResult::ReadError || r == AppendResult::TooLarge) {
            leaveOut(app::TrF(r == AppendResult::TooLarge ? kFileTooLarge : kUnableToOpen, {PathText(s.file)}));
            failIfLeftOut();
            continue;
        }
        if (w.Pos() > kMaxU32 || entries.size() >= kMaxEntries) Fail(kArchiveTooLarge);
        done += s.size;
        const bool duplicate = std::any_of(entries.begin(), entries.end(), [&](const ArchiveEntry& old) {
            return base::EqualsIgnoreCase(old.path, e.path) && base::EqualsIgnoreCase(old.name, e.name);
        });
        if (duplicate) errorLog_.push_back(app::TrF(kDuplicate, {PathText(s.file)}));
        AppendRecord(table, e);
        entries.push_back(std::move(e));
    }

    // The entry table: compressed with the archive's level when that makes it smaller.
    const auto tableOffset = static_cast<std::uint32_t>(w.Pos());
    std::vector<std::uint8_t> packed;
    bool tableCompressed = false;
    if (level > 0 && !table.empty()) {
        uLongf packedSize = compressBound(static_cast<uLong>(table.size()));
        packed.resize(packedSize);
        if (compress2(packed.data(), &packedSize, table.data(), static_cast<uLong>(table.size()),
                      kZlibLevel[level]) == Z_OK &&
            packedSize < table.size()) {
            packed.resize(packedSize);
            tableCompressed = true;
        }
    }
    const std::vector<std::uint8_t>& tableOut = tableCompressed ? packed : table;
    w.Write(tableOut.data(), tableOut.size());

    std::array<std::uint8_t, kTrailerSize> trailer{};
    base::PutU32(trailer, 0, w.Crc());
    base::PutU32(trailer, 4, static_cast<std::uint32_t>(entries.size()));
    base::PutU32(trailer, 8, kFormatVersion);
    base::PutU32(trailer, 12, static_cast<std::uint32_t>(tableOut.size()));
    base::PutU32(trailer, 16, tableOffset);
    trailer[20] = tableCompressed ? 1 : 0;
    w.Write(trailer.data(), trailer.size());
    meter.Done(total);
    w.Finish();

    ReplaceFile(tempPath, file_, buf);
    tempGuard.Release();
    const fs::path file = file_;
    OpenArchive(file);
}

void Archive::ExtractAll(const fs::path& folder) {
    if (state_ == State::Closed) throw std::logic_error("ExtractAll needs an open archive");

    // Every target is decided before anything is written, so a hostile entry leaves no trace.
    std::vector<fs::path> targets;
    targets.reserve(entries_.size());
    for (const auto& e : entries_) {
        if (!IsSafeComponent(e.name)) Fail(kUnsafeName, {e.name});
        std::optional<fs::path> sub = fs::path();
        if (options_.extractWithPaths) sub = SafeRelativeFolder(e.path);
        if (!sub) Fail(kUnsafeName, {e.path + e.name});
        if (PassesLink(folder, *sub)) Fail(kLinkInPath, {e.path + e.name});
        targets.push_back(folder / *sub / PathFromText(e.name));
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) Fail(kUnableToCreatePath);
    if (entries_.empty()) return;

    FilePtr in = OpenRead(file_);
    if (!in) Fail(kUnableToOpen, {PathText(file_)});
    std::setvbuf(in.get(), nullptr, _IONBF, 0);
    std::uint64_t total = 0;
    for (const auto& e : entries_) total += e.originalSize;
    Meter meter(*progress_, total);
    Buffers buf;
    std::uint64_t done = 0;
    std::set<fs::path> cleaned;  // folders already rid of a killed run's work files

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const ArchiveEntry& e = entries_[i];
        const fs::path& target = targets[i];
        fs::create_directories(target.parent_path(), ec);
        if (ec) Fail(kUnableToCreatePath);
        meter.Caption(app::TrF(kExtracting, {e.name}));

        // Written beside the target and renamed over it once complete and checked: a corrupt
        // entry never replaces a good file, and a link planted under the target's name is replaced,
        // not followed.
        if (cleaned.insert(target.parent_path()).second)
            app::RemoveStaleWork(target.parent_path(), kWorkPrefix, kWorkSuffix);
        auto created = CreateUnique(target.parent_path());
        FilePtr out = std::move(created.first);
        const fs::path tempPath = created.second;
        if (!out) Fail(kUnableToWrite, {PathText(target)});
        TempFile tempGuard(tempPath);
        std::setvbuf(out.get(), nullptr, _IOFBF, kIoChunk);
        auto corrupt = [&]() -> void { Fail(kFileCorrupt, {static_cast<std::int64_t>(i)}); };
        std::uint32_t crc = 0;
        std::uint64_t produced = 0;
        auto emit = [&](const std::uint8_t* data, std::size_t n) {
            if (produced + n > e.originalSize) corrupt();
            if (std::fwrite(data, 1, n, out.get()) != n) Fail(kUnableToWrite, {PathText(target)});
            crc = base::Crc32(std::span(data, n), crc);
            produced += n;
            meter.Done(done + produced);
        };

        if (::fseeko(in.get(), static_cast<off_t>(e.offset), SEEK_SET) != 0) corrupt();
        std::uint64_t remaining = e.storedSize;
        if (e.stored) {
            while (remaining > 0) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kIoChunk));
                if (std::fread(buf.in.data(), 1, n, in.get()) != n) corrupt();
                remaining -= n;
                emit(buf.in.data(), n);
            }
        } else {
            InflateStream s;
            int ret = Z_OK;
            while (ret != Z_STREAM_END) {
                if (s.zs.avail_in == 0) {
                    if (remaining == 0) corrupt();  // the stream stops before its end
                    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kIoChunk));
                    if (std::fread(buf.in.data(), 1, n, in.get()) != n) corrupt();
                    remaining -= n;
                    s.zs.next_in = buf.in.data();
                    s.zs.avail_in = static_cast<uInt>(n);
                }
                s.zs.next_out = buf.out.data();
                s.zs.avail_out = static_cast<uInt>(kIoChunk);
                ret = inflate(&s.zs, Z_NO_FLUSH);
                if (ret != Z_OK && ret != Z_STREAM_END && !(ret == Z_BUF_ERROR && s.zs.avail_in == 0)) corrupt();
                emit(buf.out.data(), kIoChunk - s.zs.avail_out);
            }
            if (remaining != 0 || s.zs.avail_in != 0) corrupt();  // bytes after the stream
        }
        if (produced != e.originalSize) corrupt();
        if (!CloseWritten(out, false)) Fail(kUnableToWrite, {PathText(target)});
        if (options_.checkCrc && crc != e.crc) corrupt();
        fs::rename(tempPath, target, ec);
        if (ec) Fail(kUnableToWrite, {PathText(target)});
        tempGuard.Release();
        done += e.originalSize;
    }
}

}  // namespace vmx::storage
