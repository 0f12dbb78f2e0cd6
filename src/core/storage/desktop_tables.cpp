// The only file that knows the desktop table library.
#include "storage/desktop_tables.h"

// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "app/texts.h"
#include "base/error.h"
#include "base/oem_text.h"

namespace fs = std::filesystem;

namespace vmx::storage {

namespace {

// Day 1 of the format is 1 January of year 1; the day count starts at 30 December 1899.
constexpr double kDayCountOffset = 693594;
// Times are stored as milliseconds since midnight and handed out as fractions of a day: 21600000
// is 06:00 and becomes 0.25.
constexpr double kMsPerDay = 86400000.0;
constexpr const char* kBackupName = "Backup.Db";

// Every Doc passes through here, so the library is started before its first document, and just
// once even when several threads open tables together.
void Boot() {
    static std::once_flag once;
    std::call_once(once, [] { PX_boot(); });
}

// A document of the library with its last error message kept, closed when it goes.
class Doc {
public:
    // The library keeps `this` as the user data of its error callback, so the object must stay at
    // its address for as long as the document exists.
    Doc() {
        Boot();
        doc_ = PX_new3(&Doc::OnError, nullptr, nullptr, nullptr, this);
        if (doc_ == nullptr) throw vmx::Error("out of memory");
    }
    // PX_close is for documents that were really opened or created; one whose open failed is only
    // deleted.
    ~Doc() {
        if (open_) PX_close(doc_);
        PX_delete(doc_);
    }
    // A copy would delete the same document twice, and the callback would still write to the first
    // object.
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    pxdoc_t* operator->() const { return doc_; }
    pxdoc_t* get() const { return doc_; }
    // To be called right after an open or create succeeds; without it the destructor leaves out
    // PX_close.
    void Opened() { open_ = true; }
    [[noreturn]] void Fail(const fs::path& file) const {
        throw vmx::Error(app::TrF("strDesktopTableError", {file.string(), error_.empty() ? "?" : error_}));
    }

private:
    // The first message is the one kept: error_ is never cleared, so later errors that follow from
    // the first do not hide the cause.
    static void OnError(pxdoc_t*, int, const char* msg, void* data) {
        auto* self = static_cast<Doc*>(data);
        if (self->error_.empty() && msg != nullptr) self->error_ = msg;
    }
    pxdoc_t* doc_ = nullptr;
    bool open_ = false;
    std::string error_;
};

// For "Notes.DB" this tries "Notes.MB" first and then searches the folder, which also finds
// "notes.mb" where file names are case-sensitive. An empty path means there is no such file; a
// folder that cannot be listed gives the same answer.
fs::path BlobFileOf(const fs::path& file) {
    fs::path mb = file;
    mb.replace_extension(".MB");
    std::error_code ec;
    if (fs::exists(mb, ec)) return mb;
    // Names are compared ignoring case, as on the system that wrote them.
    const std::string wanted = mb.filename().string();
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (base::EqualsIgnoreCase(it->path().filename().string(), wanted)) return it->path();
    }
    return {};
}

// Used by the reader to choose ReadBlobField and by the writer to decide whether to create the
// ".MB" file. Bytes is left out because its content lies wholly in the record.
bool NeedsBlobFile(DesktopType t) {
    return t == DesktopType::Memo || t == DesktopType::Blob || t == DesktopType::FormattedMemo ||
           t == DesktopType::Ole || t == DesktopType::Graphic;
}

void OpenForReading(Doc& doc, const fs::path& file) {
    if (PX_open_file(doc.get(), file.c_str()) < 0) doc.Fail(file);
    doc.Opened();
}

// Copies everything out of the library's header, names included, so the result stays valid after
// the document is closed.
DesktopTableInfo InfoOf(pxdoc_t* doc) {
    const pxhead_t* h = doc->px_head;
    DesktopTableInfo info;
    for (int i = 0; i < h->px_numfields; ++i) {
        const pxfield_t& f = h->px_fields[i];
        info.fields.push_back({f.px_fname != nullptr ? f.px_fname : "", static_cast<DesktopType>(f.px_ftype), f.px_flen});
    }
    info.recordSize = h->px_recordsize;
    info.records = h->px_numrecords;
    info.headerSize = h->px_headersize;
    // The header gives the block size in units of 1024 bytes: 4 means blocks of 4096 bytes.
    info.blockSize = h->px_maxtablesize * 0x400;
    info.fileBlocks = static_cast<int>(h->px_fileblocks);
    info.firstBlock = static_cast<int>(h->px_firstblock);
    info.lastBlock = static_cast<int>(h->px_lastblock);
    info.tableLevel = h->px_fileversion;
    info.codePage = h->px_doscodepage;
    info.keyFields = h->px_primarykeyfields;
    info.autoIncrement = h->px_autoinc;
    info.restructureVersion = h->px_modifiedflags1;
    info.writeProtected = h->px_writeprotected != 0;
    return info;
}

// Cuts at the first zero byte, since a value shorter than its field is padded with zeros. Bytes
// that are not valid UTF-8 are taken to be in the Windows code page.
std::string Text(const char* data, int len) {
    std::string s(data, static_cast<std::size_t>(std::max(0, len)));
    const std::size_t end = s.find('\0');
    if (end != std::string::npos) s.resize(end);
    if (!base::IsValidUtf8(s)) s = base::AnsiToUtf8(s);
    return s;
}

Value ValueOf(const pxval_t* v, DesktopType type) {
    if (v == nullptr || v->isnull) return {};
    switch (type) {
        case DesktopType::Alpha:
        case DesktopType::Memo:
        case DesktopType::FormattedMemo:
            return Text(v->value.str.val, v->value.str.len);
        case DesktopType::Blob:
        case DesktopType::Ole:
        case DesktopType::Graphic:
        case DesktopType::Bytes: {
            const auto* p = reinterpret_cast<const std::uint8_t*>(v->value.str.val);
            return Blob(p, p + std::max(0, v->value.str.len));
        }
        case DesktopType::Date:
            // Turns the format's day number into a day count: 693596 - 693594 = 2, which is 1
            // January 1900.
            return static_cast<double>(v->value.lval) - kDayCountOffset;
        case DesktopType::Time:
            return static_cast<double>(v->value.lval) / kMsPerDay;
        case DesktopType::Timestamp:
            // Timestamps are milliseconds on the format's own day scale, so they are divided into
            // days before the offset in days is taken off.
            return v->value.dval / kMsPerDay - kDayCountOffset;
        case DesktopType::Number:
        case DesktopType::Currency:
            return v->value.dval;
        case DesktopType::Bcd:
            return v->value.str.val != nullptr ? Value(std::string(v->value.str.val)) : Value{};
        default:
            // Short, Long, AutoInc and Logical values end up here.
            return static_cast<std::int64_t>(v->value.lval);
    }
}

// `count` must be the number of fields the record was retrieved with. The bytes of text and binary
// values are allocations of their own and go first, while the value that points to them still
// exists; the array goes last.
void FreeRecord(pxdoc_t* doc, pxval_t** values, int count) {
    if (values == nullptr) return;
    for (int i = 0; i < count; ++i) {
        pxval_t* v = values[i];
        if (v == nullptr) continue;
        const int t = v->type;
        const bool text = t == pxfAlpha || t == pxfMemoBLOb || t == pxfBLOb || t == pxfFmtMemoBLOb || t == pxfOLE ||
                          t == pxfGraphic || t == pxfBytes || t == pxfBCD;
        if (text && !v->isnull && v->value.str.val != nullptr) doc->free(doc, v->value.str.val);
        FREE_PXVAL(doc, v);
    }
    doc->free(doc, values);
}

// Reads `size` bytes at `offset`; false when the file ends before.
bool ReadAt(std::ifstream& in, std::int64_t offset, char* out, std::size_t size) {
    // An earlier read past the end leaves the stream in a failed state, in which seekg would do
    // nothing and each later read would fail too.
    in.clear();
    in.seekg(offset);
    in.read(out, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

// Low byte first: the bytes 34 12 (hex) give 0x1234. The casts to unsigned char keep bytes from
// 0x80 up from being sign-extended into the high byte.
std::uint16_t U16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

std::uint32_t U32(const char* p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24);
}

// The content of a memo or blob field from its bytes in the record: the first (length - 10) bytes
// hold its beginning, the last 10 a pointer into the ".MB" file (offset with the entry index in its
// low byte, size, modification number). The library's own reader of ".MB" files is not used: it
// overruns a buffer of its own on files it wrote itself. Null when there is no content; what
// cannot be found in the ".MB" file is cut to the part in the record.
Value ReadBlobField(std::ifstream* mb, const char* field, int length, DesktopType type) {
    if (length < 10) return {};
    const char* pointer = field + length - 10;
    const std::uint32_t offset = U32(pointer);
    const std::uint32_t size = U32(pointer + 4);
    if (size == 0) return {};
    const std::size_t leading = static_cast<std::size_t>(length - 10);
    std::string data;
    // Short content lies wholly in the record: a field of 20 bytes has room for 10, so content of
    // 7 bytes is taken from there and the ".MB" file is not touched.
    if (size <= leading) {
        data.assign(field, size);
    } else {
        // An offset of 0x1203 means entry 3 of the block at 0x1200 (4608). The entry is read at
        // 4608 + 12 + 5 * 3 = 4635, and if its first byte is 21 the data starts at 4608 + 16 * 21
        // = 4944. Index 0xFF marks a blob with a block of its own, which has no entry table.
        const std::uint32_t index = offset & 0xFFu;
        const std::int64_t block = offset & 0xFFFFFF00u;
        std::int64_t start = block + 9;  // a blob of its own: type, blocks, size, modification
        bool found = mb != nullptr && *mb;
        if (found && index != 0xFFu) {
            // A shared block: a table of 5-byte entries after its 12-byte header, the data at
            // 16-byte units from the block's start.
            char entry[5];
            found = ReadAt(*mb, block + 12 + 5 * static_cast<std::int64_t>(index), entry, sizeof entry);
            start = block + 16 * static_cast<std::int64_t>(static_cast<unsigned char>(entry[0]));
        }
        data.resize(size);
        // `assign` replaces the whole buffer, so after a failed read no half-filled bytes remain,
        // just the beginning kept in the record.
        if (!found || !ReadAt(*mb, start, data.data(), size)) data.assign(field, leading);
    }
    if (type == DesktopType::Memo || type == DesktopType::FormattedMemo) {
        if (!base::IsValidUtf8(data)) data = base::AnsiToUtf8(data);
        return data;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    return Blob(p, p + data.size());
}

// Walks the chain of data blocks, collecting the records of every sound block.
DesktopCheck Walk(const fs::path& file, const DesktopTableInfo& info, const DesktopProgress& progress,
                  std::vector<std::string>* records) {
    DesktopCheck check;
    auto report = [&](DesktopPhase phase, int percent) {
        if (progress) progress(phase, percent);
    };
    report(DesktopPhase::Header, 0);
    std::ifstream in(file, std::ios::binary);
    // A block starts with 6 bytes of links and record position, so a smaller one could hold no
    // record. This is the one exit with NotCompleted; damage found further on still gives a result
    // that a rebuild can use.
    if (!in || info.recordSize <= 0 || info.blockSize <= 6 || info.headerSize <= 0) {
        check.status = DesktopStatus::NotCompleted;
        check.problems.push_back("header");
        return check;
    }
    report(DesktopPhase::Header, 100);
    report(DesktopPhase::Indexes, 100);  // tables without a primary index have nothing to check here

    std::set<int> visited;
    int block = info.firstBlock;
    int previous = 0;
    int counted = 0;
    std::vector<char> data(static_cast<std::size_t>(info.blockSize));
    while (block != 0) {
        // Block numbers count from 1 and 0 ends the chain. A number seen before means the chain
        // runs in a circle, which would otherwise never end.
        if (block < 1 || block > info.fileBlocks || !visited.insert(block).second) {
            check.problems.push_back("block chain broken at block " + std::to_string(block));
            break;
        }
        ++check.blocks;
        // Block 1 follows the header directly: with a header of 2048 bytes and blocks of 4096,
        // block 3 starts at 2048 + 2 * 4096 = 10240.
        const std::int64_t offset =
            static_cast<std::int64_t>(info.headerSize) + static_cast<std::int64_t>(block - 1) * info.blockSize;
        if (!ReadAt(in, offset, data.data(), data.size())) {
            check.problems.push_back("block " + std::to_string(block) + " cannot be read");
            ++check.damagedBlocks;
            break;
        }
        const int next = U16(data.data());
        const int prev = U16(data.data() + 2);
        // Where the last record of the block starts, counted from behind the 6-byte block header.
        // It is signed because an empty block stores minus one record size.
        const int lastOffset = static_cast<std::int16_t>(U16(data.data() + 4));
        // With records of 100 bytes in blocks of 4096 the value must be a multiple of 100 from
        // -100 to 3990. Then 300 means 300 / 100 + 1 = 4 records, and -100 means none.
        const bool sizeSound = lastOffset % info.recordSize == 0 && lastOffset >= -info.recordSize &&
                               lastOffset <= info.blockSize - 6 - info.recordSize;
        // The back link must name the block just left, or 0 for the first block. The records of a
        // block that fails are skipped, but its forward link is still followed so that sound
        // blocks behind it are not lost.
        if (prev != previous || !sizeSound) {
            check.problems.push_back("block " + std::to_string(block) + " is damaged");
            ++check.damagedBlocks;
        } else {
            const int inBlock = lastOffset / info.recordSize + 1;
            counted += inBlock;
            if (records != nullptr) {
                for (int r = 0; r < inBlock; ++r) {
                    records->emplace_back(data.data() + 6 + r * info.recordSize, static_cast<std::size_t>(info.recordSize));
                }
            }
        }
        previous = block;
        block = next;
        report(DesktopPhase::Data, static_cast<int>(100 * check.blocks / std::max(1, info.fileBlocks)));
    }
    report(DesktopPhase::Data, 100);
    check.readableRecords = counted;
    // A wrong count in the header is damage as well, even when every block passed: it alone turns
    // the status to Completed.
    if (counted != info.records) {
        check.problems.push_back(std::to_string(info.records) + " records in the header, " + std::to_string(counted) +
                                 " readable");
    }
    check.status = check.problems.empty() ? DesktopStatus::NoErrors : DesktopStatus::Completed;
    return check;
}

// A new table with the fields given, its memo file when needed; `fill` appends the records.
void CreateTable(const fs::path& file, const std::vector<DesktopField>& fields, bool withBlobFile,
                 const std::function<void(Doc&)>& fill) {
    Doc doc;
    auto* pxf = static_cast<pxfield_t*>(doc->malloc(doc.get(), fields.size() * sizeof(pxfield_t), "fields"));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        pxf[i].px_fname = PX_strdup(doc.get(), fields[i].name.c_str());
        pxf[i].px_ftype = static_cast<char>(fields[i].type);
        pxf[i].px_flen = fields[i].length;
        pxf[i].px_fdc = 0;
    }
    if (PX_create_file(doc.get(), pxf, static_cast<int>(fields.size()), file.c_str(), pxfFileTypNonIndexDB) < 0) {
        doc.Fail(file);
    }
    doc.Opened();
    // A rebuild passes false here, because its records keep their pointers into the ".MB" file
    // that already exists.
    if (withBlobFile) {
        fs::path mb = file;
        mb.replace_extension(".MB");
        if (PX_set_blob_file(doc.get(), mb.c_str()) < 0) doc.Fail(mb);
    }
    // The records must be written while `doc` is open. It is closed on return, so callers may
    // rename the file only after this function is done.
    fill(doc);
}

}  // namespace

DesktopTableInfo ReadDesktopHeader(const fs::path& file) {
    Doc doc;
    OpenForReading(doc, file);
    return InfoOf(doc.get());
}

// Each record is read twice: raw, for the memo and blob fields decoded here, and through the
// library for all other types. The row passed to `each` is reused, but every value is assigned
// again for the next record, so the callback may move values out of it.
void ReadDesktopRows(const fs::path& file, const std::function<void(std::vector<Value>&)>& each) {
    Doc doc;
    OpenForReading(doc, file);
    const DesktopTableInfo info = InfoOf(doc.get());
    std::optional<std::ifstream> mb;
    if (const fs::path mbFile = BlobFileOf(file); !mbFile.empty()) mb.emplace(mbFile, std::ios::binary);
    std::vector<int> offsets;
    int at = 0;
    for (const DesktopField& f : info.fields) {
        // Fields lie one after another in the record: lengths 10, 4 and 8 give the offsets 0, 10
        // and 14.
        offsets.push_back(at);
        at += f.length;
    }
    const int count = PX_get_num_records(doc.get());
    const int fields = static_cast<int>(info.fields.size());
    std::vector<char> raw(static_cast<std::size_t>(std::max(info.recordSize, at)));
    std::vector<Value> row(info.fields.size());
    for (int r = 0; r < count; ++r) {
        if (PX_get_record(doc.get(), r, raw.data()) == nullptr) doc.Fail(file);
        pxval_t** values = PX_retrieve_record(doc.get(), r);
        if (values == nullptr) doc.Fail(file);
        for (int i = 0; i < fields; ++i) {
            const DesktopField& f = info.fields[static_cast<std::size_t>(i)];
            row[static_cast<std::size_t>(i)] =
                NeedsBlobFile(f.type)
                    ? ReadBlobField(mb ? &*mb : nullptr, raw.data() + offsets[static_cast<std::size_t>(i)], f.length, f.type)
                    : ValueOf(values[i], f.type);
        }
        // The row holds its own copies by now. Freeing before the callback means that nothing
        // leaks if the callback throws.
        FreeRecord(doc.get(), values, fields);
        each(row);
    }
}

DesktopCheck CheckDesktopTable(const fs::path& file, const DesktopProgress& progress) {
    DesktopTableInfo info;
    try {
        info = ReadDesktopHeader(file);
    } catch (const vmx::Error& e) {
        // An unreadable header is reported as a result instead of an exception, so a caller
        // checking many tables can go on to the next.
        DesktopCheck check;
        check.status = DesktopStatus::NotCompleted;
        check.problems.push_back(e.what());
        return check;
    }
    return Walk(file, info, progress, nullptr);
}

DesktopCheck RebuildDesktopTable(const fs::path& file, const DesktopProgress& progress) {
    const DesktopTableInfo info = ReadDesktopHeader(file);
    std::vector<std::string> records;
    DesktopCheck check = Walk(file, info, progress, &records);
    // Nothing on disk has been touched up to here. NotCompleted comes with at least one problem,
    // so front() exists.
    if (check.status == DesktopStatus::NotCompleted) throw vmx::Error(app::TrF("strDesktopTableError", {file.string(), check.problems.front()}));

    // Built in the same folder under another name, so the old table keeps its place until the new
    // one is fully written, and taking over the name is a plain rename.
    const fs::path part(file.string() + ".rebuild");
    std::error_code ec;
    fs::remove(part, ec);
    try {
        CreateTable(part, info.fields, false, [&](Doc& doc) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                // Records go over as raw bytes, without decoding, so the memo and blob pointers in
                // them stay as they were.
                if (PX_put_record(doc.get(), records[i].data()) < 0) doc.Fail(part);
                if (progress) progress(DesktopPhase::Correction, static_cast<int>(100 * (i + 1) / records.size()));
            }
        });
    } catch (...) {
        fs::remove(part, ec);
        throw;
    }
    const fs::path backup = file.parent_path() / kBackupName;
    fs::remove(backup, ec);
    // The old table has to leave its name before the new one can take it. If this step fails, the
    // table is still where it was and the unfinished work is dropped.
    fs::rename(file, backup, ec);
    if (ec) {
        fs::remove(part, ec);
        throw vmx::Error(app::TrF("strDesktopTableError", {file.string(), ec.message()}));
    }
    fs::rename(part, file, ec);
    if (ec) {
        // A second error code, so that putting the old table back does not overwrite the reason
        // that is about to be reported.
        std::error_code back;
        fs::rename(backup, file, back);
        throw vmx::Error(app::TrF("strDesktopTableError", {file.string(), ec.message()}));
    }
    if (progress) progress(DesktopPhase::Correction, 100);
    // Describes the old table as it was found, not the new one: its problems are those the rebuild
    // started from.
    return check;
}

void WriteDesktopTable(const fs::path& file, const std::vector<DesktopField>& fields,
                       const std::vector<std::vector<Value>>& rows) {
    const bool blobs = std::any_of(fields.begin(), fields.end(), [](const DesktopField& f) { return NeedsBlobFile(f.type); });
    CreateTable(file, fields, blobs, [&](Doc& doc) {
        const int n = static_cast<int>(fields.size());
        for (const std::vector<Value>& row : rows) {
            // Owns the bytes that the library values of this row point to, so it must live until
            // PX_insert_record returns.
            std::vector<std::string> texts(fields.size());
            auto** values = static_cast<pxval_t**>(doc->malloc(doc.get(), fields.size() * sizeof(pxval_t*), "record"));
            for (int i = 0; i < n; ++i) {
                pxval_t* v = nullptr;
                MAKE_PXVAL(doc.get(), v);
                values[i] = v;
                // A row shorter than the field list is filled up with nulls.
                const Value& value = i < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(i)] : Value{};
                const DesktopType type = fields[static_cast<std::size_t>(i)].type;
                v->type = static_cast<int>(type);
                v->isnull = IsNull(value) ? 1 : 0;
                if (v->isnull) continue;
                if (const auto* s = std::get_if<std::string>(&value)) {
                    // Text that the Windows code page cannot express is written as UTF-8, which
                    // Text recognises when the table is read again.
                    texts[static_cast<std::size_t>(i)] = base::Utf8ToAnsi(*s).value_or(*s);
                } else if (const auto* b = std::get_if<Blob>(&value)) {
                    texts[static_cast<std::size_t>(i)].assign(b->begin(), b->end());
                }
                auto number = [&value]() -> double {
                    if (const auto* d = std::get_if<double>(&value)) return *d;
                    if (const auto* k = std::get_if<std::int64_t>(&value)) return static_cast<double>(*k);
                    return 0;
                };
                switch (type) {
                    // The reverse of ValueOf: day count 2 is stored as 2 + 693594 = 693596.
                    case DesktopType::Date: v->value.lval = std::lround(number() + kDayCountOffset); break;
                    case DesktopType::Time: v->value.lval = std::lround(number() * kMsPerDay); break;
                    case DesktopType::Timestamp: v->value.dval = std::round((number() + kDayCountOffset) * kMsPerDay); break;
                    case DesktopType::Number:
                    case DesktopType::Currency: v->value.dval = number(); break;
                    case DesktopType::Short:
                    case DesktopType::Long:
                    case DesktopType::AutoInc:
                    case DesktopType::Logical: v->value.lval = std::lround(number()); break;
                    default:
                        v->value.str.val = texts[static_cast<std::size_t>(i)].data();
                        v->value.str.len = static_cast<int>(texts[static_cast<std::size_t>(i)].size());
                }
            }
            const int put = PX_insert_record(doc.get(), values);
            // Frees just the value structures; their strings belong to `texts`, unlike in
            // FreeRecord, where the library allocated them.
            for (int i = 0; i < n; ++i) FREE_PXVAL(doc.get(), values[i]);
            doc->free(doc.get(), values);
            // Checked after the cleanup, since Fail throws and would otherwise leave the record's
            // memory behind.
            if (put < 0) doc.Fail(file);
        }
    });
}

}  // namespace vmx::storage
