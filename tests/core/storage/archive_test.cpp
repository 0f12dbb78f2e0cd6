/*
 * Tests an archive class on real files: creating, adding, opening, extracting, cancelling and
 * being killed half way. What the class writes is checked against raw bytes read back by small
 * helpers, and what it reads also comes from a separate writer that can put false sizes, offsets
 * and checksums into an otherwise consistent file. The fixture gives a test its own folder and
 * points TMPDIR into it, so leftovers can be counted. A replacement fopen makes chosen files fail
 * part-way, and a recording progress sink collects captions and positions and can ask for a
 * cancel.
 */
#include "storage/archive.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <dlfcn.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"

// A read fault part-way through a file, as a bad sector gives it: a file whose name ends in
// ".faulty" reads its first kFaultAfter bytes, then every read fails with EIO. The archive opens
// its sources with the C library's fopen, so the fault sits under the code, not in it.
namespace {
// That is 307,200 bytes, so the 600,000-byte file used below fails about half way. A file shorter
// than this reads to its end without a fault.
constexpr std::size_t kFaultAfter = 300 * 1024;  // past the first read chunk

// The cookie behind a faulty stream. It owns inner, and FaultyClose releases both.
struct FaultyFile {
    std::FILE* inner;
    // The current position rather than a total of bytes read, because FaultySeek resets it.
    std::size_t served;
};

// Follows the fopencookie read contract: a byte count, 0 at the end of the file, -1 with errno set
// on failure. A read that crosses the limit is cut short first, and the next one fails: 4096 bytes
// asked at position 305,152 give 2048, then EIO.
ssize_t FaultyRead(void* cookie, char* buf, std::size_t size) {
    auto* f = static_cast<FaultyFile*>(cookie);
    if (f->served >= kFaultAfter) {
        errno = EIO;
        return -1;
    }
    // The test above keeps served below the limit here, so the unsigned subtraction cannot wrap.
    const std::size_t n = std::fread(buf, 1, std::min(size, kFaultAfter - f->served), f->inner);
    f->served += n;
    return static_cast<ssize_t>(n);
}

// The contract wants the resulting position written back through offset, whatever whence was.
int FaultySeek(void* cookie, off64_t* offset, int whence) {
    auto* f = static_cast<FaultyFile*>(cookie);
    if (::fseeko(f->inner, *offset, whence) != 0) return -1;
    *offset = ::ftello(f->inner);
    // Moving the counter with the position lets a caller seek to the end to measure the file,
    // return to 0 and still read the bytes before the fault.
    f->served = static_cast<std::size_t>(*offset);
    return 0;
}

// Runs when the stream is closed. The cookie goes last, since inner is reached through it.
int FaultyClose(void* cookie) {
    auto* f = static_cast<FaultyFile*>(cookie);
    const int rc = std::fclose(f->inner);
    delete f;
    return rc;
}
}  // namespace

// A definition in the test program comes before the C library's in symbol lookup, so fopen calls
// bound at load time arrive here, whoever makes them. Paths without the mark must therefore behave
// exactly as before.
extern "C" std::FILE* fopen(const char* __restrict path, const char* __restrict mode) {
    using Open = std::FILE* (*)(const char*, const char*);
    // RTLD_NEXT finds the next definition after this one, the real fopen. Calling fopen by name
    // here would recurse without end.
    static const Open real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "fopen"));
    const std::size_t length = std::strlen(path);
    constexpr std::string_view kMark = ".faulty";
    // The length is tested first, because for a path shorter than the mark the pointer would lie
    // before the string.
    if (length < kMark.size() || std::string_view(path + length - kMark.size()) != kMark) return real(path, mode);
    std::FILE* inner = real(path, mode);
    // Passing the null on keeps a missing file looking like one, with the errno of the real call.
    if (inner == nullptr) return nullptr;
    return ::fopencookie(new FaultyFile{inner, 0}, mode, {FaultyRead, nullptr, FaultySeek, FaultyClose});
}

namespace {

namespace fs = std::filesystem;
using vmx::storage::Archive;
using vmx::storage::ArchiveEntry;

// Returns void because ASSERT_TRUE needs it. A failure marks the test as failed but leaves just
// this helper, so the calling test goes on.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << p;
}

// A file that cannot be opened gives an empty string, so a match with non-empty content also
// proves that the file exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Table-like rows with a little noise: compresses well, but not trivially.
std::string Records(std::size_t size, unsigned seed) {
    // The sequence of mt19937 is fixed by the C++ standard, so the same seed gives the same bytes
    // in each run.
    std::mt19937 gen(seed);
    std::string s;
    for (int id = 0; s.size() < size; ++id)
        s += "ID=" + std::to_string(id) + ";POINT=" + std::to_string(id % 17) +
             ";VALUE=" + std::to_string(gen() % 100000) + ";UNIT=mm/s\n";
    // The loop stops after the row that reaches the size, so the surplus of that row is cut off to
    // give exactly size bytes.
    s.resize(size);
    return s;
}

// Random bytes do not shrink under deflate, which makes this the content for blocks expected to be
// stored as they are.
std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// The zlib CRC-32 started from 0, used both for the content of an entry and for the whole file
// before the trailer.
std::uint32_t Crc(const std::string& s) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Gives a zlib stream. compress2 takes n as the room available and returns the length used in it,
// so the buffer starts at the worst case from compressBound and is cut down afterwards.
std::string Deflate(const std::string& s, int level) {
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
              static_cast<uLong>(s.size()), level);
    out.resize(n);
    return out;
}

// Writes the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01. The string must already reach to at + 4.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
std::uint32_t Get32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    // Starts from the highest byte, the last in the file. Without the cast to unsigned char a byte
    // of 0x80 or more would be sign-extended and spoil the bits above it.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// A writer of the format that trusts its input, so tests can build archives that lie.
struct RawEntry {
    std::string name;
    std::string path;
    std::string block;  // the data block as it goes into the file
    std::uint32_t originalSize = 0;
    std::uint32_t crc = 0;
    // 1 means that the block is the content itself, 0 that it is a zlib stream. Other values are
    // written as given, and a test uses 7 to have the entry refused.
    std::uint8_t stored = 1;
    std::uint8_t level = 0;
    // Zero is a value a test may want to write, so the mark for "work it out" has to be negative.
    std::int64_t storedSize = -1;  // -1: the block's length
    // Wider than the 32 bits in the file, so that a false offset such as 0xFFFFFF00 stays positive
    // and is not mistaken for the mark.
    std::int64_t offset = -1;      // -1: where the block is
};

// Sizes and CRC are taken from the content and the last two fields keep their -1, so the entry is
// truthful until a test changes it.
RawEntry Stored(const std::string& name, const std::string& content) {
    return {name, "", content, static_cast<std::uint32_t>(content.size()), Crc(content), 1, 0};
}
// The 9 is zlib's own level; the 3 is the level byte of the entry, which counts on the archive's
// scale of 0 to 3. The CRC and original size belong to the content before compression.
RawEntry Zlib(const std::string& name, const std::string& content) {
    return {name, "", Deflate(content, 9), static_cast<std::uint32_t>(content.size()), Crc(content), 0, 3};
}

// Lays a file out as data blocks, then a table with one 532-byte record per entry, then a 36-byte
// trailer.
struct RawArchive {
    std::vector<RawEntry> entries;
    bool compressTable = false;
    // Negative writes the true number of entries; another value goes into the trailer while the
    // table stays as it is.
    std::int64_t count = -1;
    std::uint32_t version = 1;

    // The checksum is taken over the finished bytes, false fields included, so such a file passes
    // the CRC check and has to be refused by the checks on its entries.
    std::string Build() const {
        std::string data, table;
        for (const auto& e : entries) {
            // Name and path take 256 bytes each, a length byte and up to 255 characters. Four
            // 32-bit numbers, the two flag bytes and two zero bytes complete the record: 512 + 16
            // + 2 + 2 = 532.
            std::string rec(532, '\0');
            rec[0] = static_cast<char>(e.name.size());
            // Replaces as many bytes as it inserts, so the record keeps its length and the later
            // fields their places.
            rec.replace(1, e.name.size(), e.name);
            if (!e.path.empty()) {
                rec[256] = static_cast<char>(e.path.size());
                rec.replace(257, e.path.size(), e.path);
            }
            Put32(rec, 512, e.originalSize);
            Put32(rec, 516, static_cast<std::uint32_t>(e.storedSize >= 0 ? e.storedSize : std::int64_t(e.block.size())));
            // Has to run before the block is appended, since the size of data is then the offset
            // where the block starts. Blocks of 5 and 7 bytes get offsets 0 and 5.
            Put32(rec, 520, static_cast<std::uint32_t>(e.offset >= 0 ? e.offset : std::int64_t(data.size())));
            Put32(rec, 524, e.crc);
            rec[528] = static_cast<char>(e.stored);
            rec[529] = static_cast<char>(e.level);
            data += e.block;
            table += rec;
        }
        // Compressed before the CRC and the sizes are taken, because the trailer describes the
        // table as it lies in the file.
        if (compressTable) table = Deflate(table, 9);
        std::string file = data + table;
        // Bytes 21 to 35 stay zero, as the round trip test expects of a real archive. The trailer
        // is not part of the CRC it carries.
        std::string trailer(36, '\0');
        Put32(trailer, 0, Crc(file));
        Put32(trailer, 4, static_cast<std::uint32_t>(count >= 0 ? count : std::int64_t(entries.size())));
        Put32(trailer, 8, version);
        Put32(trailer, 12, static_cast<std::uint32_t>(table.size()));
        Put32(trailer, 16, static_cast<std::uint32_t>(data.size()));
        trailer[20] = compressTable ? 1 : 0;
        return file + trailer;
    }
};

// Turns a refusal into its message, so a test can compare texts. An exception that is not a
// vmx::Error passes through and fails the test, and a call that succeeds gives a text that matches
// no expected message.
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const vmx::Error& e) {
        return e.what();
    }
    return "<no error>";
}

class RecordingProgress : public vmx::app::ProgressSink {
public:
    std::vector<std::string> captions;
    std::vector<std::int64_t> positions;
    int cancelAfter = -1;  // Cancelled() answers true after this many questions
    // Counts questions just while cancelling is switched on. A test that uses the sink for a
    // second run sets it back to 0.
    int asked = 0;
    void SetCaption(const std::string& c) override { captions.push_back(c); }
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t p) override { positions.push_back(p); }
    void Step(std::int64_t) override {}
    // With cancelAfter at 3 the first three questions get false, the fourth and later ones true.
    // At -1 the left side settles it and nothing is counted.
    bool Cancelled() override { return cancelAfter >= 0 && ++asked > cancelAfter; }
};

// Every file under a folder, for "nothing was written elsewhere" checks.
std::set<fs::path> Tree(const fs::path& root) {
    // A sorted set makes two snapshots comparable, since directory iteration has no fixed order.
    // It holds paths, not contents, so a rewritten file would not show.
    std::set<fs::path> all;
    for (const auto& e : fs::recursive_directory_iterator(root)) all.insert(e.path());
    return all;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart. The folder is worked out before
        // TMPDIR changes, because temp_directory_path reads that variable.
        root_ = fs::temp_directory_path() / ("vmx_archive_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a killed run with the same process id may have left.
        fs::remove_all(root_);
        fs::create_directories(root_ / "tmp");
        // Copied into a string, because the setenv below may invalidate the pointer from getenv.
        if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);  // the archive's own temporary files land here
    }
    void TearDown() override {
        // An empty string here covers the case that TMPDIR was not set, so the variable is removed
        // rather than set to nothing.
        if (oldTmp_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        fs::remove_all(root_);
    }
    fs::path Put(const std::string& rel, const std::string& bytes) {
        WriteFile(root_ / rel, bytes);
        return root_ / rel;
    }
    // Uses one file name for each call and overwrites what an earlier case wrote there.
    fs::path PutArchive(const std::string& bytes) { return Put("hostile.z", bytes); }

    fs::path root_;
    std::string oldTmp_;
};

TEST_F(ArchiveTest, RoundTripKeepsEveryByteAtEveryLevel) {
    // Kept in name order, because the loop below compares entry i with file i. A new file must go
    // to its sorted place.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.dat", ""},
        {"noise.bin", Noise(70000, 1)},
        {"one.txt", "x"},
        {"records.dat", Records(600000, 2)},  // spans several read chunks
        {"Данные.db", Records(5000, 3)},
    };
    for (const auto& [name, bytes] : files) Put("src/" + name, bytes);

    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const fs::path file = root_ / ("a" + std::to_string(level) + ".z");
        RecordingProgress progress;
        Archive a(&progress);
        a.Options().level = level;
        a.CreateArchive(file);
        a.AddFiles({root_ / "src"});
        EXPECT_TRUE(a.ErrorLog().empty());
        ASSERT_EQ(a.Entries().size(), files.size());

        for (std::size_t i = 0; i < files.size(); ++i) {
            const ArchiveEntry& e = a.Entries()[i];
            const std::string& bytes = files[i].second;
            EXPECT_EQ(e.name, files[i].first);
            EXPECT_EQ(e.path, "");
            EXPECT_EQ(e.originalSize, bytes.size());
            EXPECT_EQ(e.crc, Crc(bytes));
            // The 1000 just separates the files of 0 and 1 byte from those of 5000 or more. A
            // single byte grows under deflate and noise does not shrink, so both are expected as
            // stored.
            const bool compresses = level > 0 && bytes.size() > 1000 && files[i].first != "noise.bin";
            EXPECT_EQ(e.stored, !compresses) << e.name;
            // A stored block carries level 0 even when the archive was asked for 3.
            EXPECT_EQ(e.level, compresses ? level : 0) << e.name;
            if (e.stored) EXPECT_EQ(e.storedSize, e.originalSize);
            else EXPECT_LT(e.storedSize, e.originalSize / 2);
        }

        // The file itself, read without the archive class.
        const std::string raw = ReadFile(file);
        // Has to stop the test, since the subtraction below would wrap for a shorter file.
        ASSERT_GE(raw.size(), 36u);
        const std::size_t trailer = raw.size() - 36;
        EXPECT_EQ(Get32(raw, trailer), Crc(raw.substr(0, trailer)));
        EXPECT_EQ(Get32(raw, trailer + 4), files.size());
        EXPECT_EQ(Get32(raw, trailer + 8), 1u);
        // Table size plus data size must give the trailer's position, so no gap or stray byte may
        // lie between the parts.
        EXPECT_EQ(Get32(raw, trailer + 12) + Get32(raw, trailer + 16), trailer);
        EXPECT_EQ(raw[trailer + 20], level > 0 ? 1 : 0);
        EXPECT_EQ(raw.substr(trailer + 21), std::string(15, '\0'));
        const ArchiveEntry& noise = a.Entries()[1];
        // The noise is stored at every level, so its bytes must appear unchanged in the file, at
        // an offset counted from the file's start.
        EXPECT_EQ(raw.substr(noise.offset, noise.storedSize), files[1].second);

        // Shares the sink with the writer, which is why the captions of both adding and extracting
        // are looked for below.
        Archive b(&progress);
        b.OpenArchive(file);
        b.ExtractAll(root_ / "out" / std::to_string(level));
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(ReadFile(root_ / "out" / std::to_string(level) / name), bytes) << name;

        EXPECT_NE(std::find(progress.captions.begin(), progress.captions.end(), "Updating records.dat"),
                  progress.captions.end());
        EXPECT_NE(std::find(progress.captions.begin(), progress.captions.end(), "Extracting records.dat"),
                  progress.captions.end());
        EXPECT_EQ(progress.positions.back(), 100);
    }
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(ArchiveTest, OpenRejectsDamagedFiles) {
    Put("src/a.txt", Records(20000, 1));
    Put("src/b.bin", Noise(3000, 2));
    Archive writer;
    writer.CreateArchive(root_ / "good.z");
    writer.AddFiles({root_ / "src"});
    const std::string good = ReadFile(root_ / "good.z");
    // Where the trailer begins. The damage functions reach its fields from here: version at 8,
    // entry count at 4, data size at 16, table flag at 20.
    const std::size_t trailer = good.size() - 36;

    const std::string corrupted = "The archive file appears to be corrupted";
    const std::string noList = "Unable to read archive file list";
    // The last five cases change trailer fields, which the CRC does not cover. The checksum still
    // matches, so the refusal must come from reading the entry list. The archive has two entries,
    // which makes 3 the count that is one too many.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        std::string message;
    } cases[] = {
        {"last byte changed", [](std::string& s) { s.back() ^= 1; }, corrupted},
        {"data byte changed", [](std::string& s) { s[10] ^= 0x40; }, corrupted},
        {"one byte short", [](std::string& s) { s.pop_back(); }, corrupted},
        {"cut in half", [](std::string& s) { s.resize(s.size() / 2); }, corrupted},
        {"shorter than a trailer", [](std::string& s) { s.resize(20); }, corrupted},
        {"empty", [](std::string& s) { s.clear(); }, corrupted},
        {"unknown version", [&](std::string& s) { Put32(s, trailer + 8, 2); }, noList},
        {"table flag 2", [&](std::string& s) { s[trailer + 20] = 2; }, noList},
        {"table past the trailer", [&](std::string& s) { Put32(s, trailer + 16, Get32(s, trailer + 16) + 1); }, noList},
        {"huge entry count", [&](std::string& s) { Put32(s, trailer + 4, 0x7FFFFFFF); }, noList},
        {"one entry more than the table", [&](std::string& s) { Put32(s, trailer + 4, 3); }, noList},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        Archive a;
        EXPECT_EQ(ErrorOf([&] { a.OpenArchive(PutArchive(bytes)); }), c.message) << c.what;
        // A failed open must not leave a half-read list behind.
        EXPECT_TRUE(a.Entries().empty()) << c.what;
    }

    Archive a;
    EXPECT_EQ(ErrorOf([&] { a.OpenArchive(root_ / "missing.z"); }), "Archive file not found");
    // A folder exists, so it gets another message than the missing path above.
    EXPECT_EQ(ErrorOf([&] { a.OpenArchive(root_ / "src"); }), "Unable to open file (" + (root_ / "src").string() + ")");
    EXPECT_EQ(ErrorOf([&] { a.CreateArchive(root_ / "good.z"); }), "File already exists");
}

TEST_F(ArchiveTest, EntriesThatDoNotFitTheFileAreRefusedOnOpen) {
    const std::string text = Records(4000, 1);
    // Deflate expands by at most about 1032 to 1, so a block for 4000 bytes of text cannot come
    // near the 4,294,967,295 announced in the first case. The lying entry is the last one, so a
    // single byte more already reaches into the table.
    struct Case {
        const char* what;
        std::function<void(RawEntry&)> lie;
    } cases[] = {
        {"original size far beyond what the block can inflate to", [](RawEntry& e) { e.originalSize = 0xFFFFFFFF; }},
        {"block runs into the entry table", [](RawEntry& e) { e.storedSize = std::int64_t(e.block.size()) + 1; }},
        {"block offset beyond the file", [](RawEntry& e) { e.offset = 0xFFFFFF00; }},
        {"stored block with another original size", [](RawEntry& e) { e.stored = 1; e.originalSize += 1; }},
        {"unknown block flag", [](RawEntry& e) { e.stored = 7; }},
    };
    for (const auto& c : cases) {
        // The same lie has to be caught whether the table is read directly or inflated first.
        for (bool compressTable : {false, true}) {
            RawArchive raw{{Stored("first.txt", "hello"), Zlib("lying.txt", text)}, compressTable};
            c.lie(raw.entries[1]);
            Archive a;
            EXPECT_EQ(ErrorOf([&] { a.OpenArchive(PutArchive(raw.Build())); }), "Unable to read archive file list")
                << c.what;
        }
    }

    // A compressed table that inflates to something other than N entries.
    RawArchive raw{{Stored("a.txt", "a")}, true};
    // The table inflates to one record of 532 bytes, while a count of 2 calls for 1064.
    raw.count = 2;
    Archive a;
    EXPECT_EQ(ErrorOf([&] { a.OpenArchive(PutArchive(raw.Build())); }), "Unable to read archive file list");
    // Back to the true count: the file opens now, in the same object that has just refused it.
    raw.count = -1;
    a.OpenArchive(PutArchive(raw.Build()));
    ASSERT_EQ(a.Entries().size(), 1u);
}

TEST_F(ArchiveTest, ExtractionNeverWritesOutsideTheFolder) {
    struct Case {
        std::string name;
        std::string path;  // used with extraction by stored paths
    } cases[] = {
        {"../evil.txt", ""},  {"..", ""},          {".", ""},          {"", ""},
        {"/tmp/evil.txt", ""}, {"sub/evil.txt", ""}, {"..\\evil.txt", ""}, {"C:evil.txt", ""},
        {"a\nb", ""},         {"ok.txt", "\\..\\..\\"}, {"ok.txt", "/../x/"}, {"ok.txt", "\\C:\\x\\"},
        {"ok.txt", "\\a\\..\\..\\"},
    };
    const fs::path target = root_ / "out" / "inner";
    for (const auto& c : cases) {
        SCOPED_TRACE("name '" + c.name + "' path '" + c.path + "'");
        RawEntry bad = Stored(c.name, "pwned");
        bad.path = c.path;
        // The good entry comes first, so a check made entry by entry would already have written it
        // when the bad name turns up.
        RawArchive raw{{Stored("good.txt", "fine"), bad}};
        Archive a;
        // Stored paths come into play just for the cases that have one; the others test the name
        // alone.
        a.Options().extractWithPaths = !c.path.empty();
        a.OpenArchive(PutArchive(raw.Build()));  // listing such an archive is harmless
        // Taken after the archive file is written, so that file is in both snapshots.
        const auto before = Tree(root_);
        // rfind with start 0 can match at the beginning or not at all, so this tests for a prefix
        // and leaves the quoted name open.
        EXPECT_EQ(ErrorOf([&] { a.ExtractAll(target); }).rfind("Unsafe file name (", 0), 0u);
        EXPECT_EQ(Tree(root_), before);  // not even the good entry or the target folder
    }

    // Stored paths that stay inside are recreated below the folder.
    RawEntry deep = Stored("deep.txt", "deep");
    // The "." part is dropped on extraction and the backslashes separate folders, which gives
    // plant/unit 1.
    deep.path = "\\plant\\.\\unit 1\\";
    RawArchive raw{{deep}};
    Archive a;
    a.Options().extractWithPaths = true;
    a.OpenArchive(PutArchive(raw.Build()));
    a.ExtractAll(target);
    EXPECT_EQ(ReadFile(target / "plant" / "unit 1" / "deep.txt"), "deep");
}

TEST_F(ArchiveTest, ExtractionReportsDamagedBlocksAndKeepsTheOldFile) {
    const std::string text = Records(50000, 4);
    // Cases with checkCrc off must be caught by the stream itself: its end, its length or its
    // format. In "stream cut short" the block stays whole in the file and just the announced
    // length is 5 less.
    struct Case {
        const char* what;
        std::function<void(RawEntry&)> damage;
        bool checkCrc;
    } cases[] = {
        {"CRC of another content", [](RawEntry& e) { e.crc ^= 1; }, true},
        {"stream shorter than announced", [](RawEntry& e) { e.originalSize -= 1; }, false},
        {"stream longer than announced", [](RawEntry& e) { e.originalSize += 1; }, false},
        {"stream cut short", [](RawEntry& e) { e.storedSize = std::int64_t(e.block.size()) - 5; }, false},
        {"bytes after the stream", [](RawEntry& e) { e.block += "xyz"; }, false},
        {"garbage instead of a stream", [](RawEntry& e) { e.block.replace(0, 40, std::string(40, 'g')); }, false},
        {"damaged stored block", [](RawEntry& e) { e = Stored("victim.txt", "new content"); e.crc ^= 0x100; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawArchive raw{{Stored("first.txt", "first"), Zlib("victim.txt", text)}};
        c.damage(raw.entries[1]);
        const fs::path out = root_ / "out";
        fs::remove_all(out);
        // An older file under the same name shows that a block has to prove good before it
        // replaces anything.
        WriteFile(out / "victim.txt", "precious");
        Archive a;
        a.Options().checkCrc = c.checkCrc;
        a.OpenArchive(PutArchive(raw.Build()));
        // The number is the index counted from 0, so 1 is the second entry.
        EXPECT_EQ(ErrorOf([&] { a.ExtractAll(out); }), "File (1) is corrupt");
        // Entries before the damaged one stay extracted, unlike with a bad name, which stops the
        // extraction before its first file.
        EXPECT_EQ(ReadFile(out / "first.txt"), "first");
        EXPECT_EQ(ReadFile(out / "victim.txt"), "precious");
        // The two files are first.txt and the old victim.txt; a work file left behind would make
        // it three.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);  // no leftovers
    }

    // Without the CRC check a wrong CRC alone goes unnoticed, as asked.
    RawArchive raw{{Zlib("victim.txt", text)}};
    raw.entries[0].crc ^= 1;
    Archive a;
    a.Options().checkCrc = false;
    a.OpenArchive(PutArchive(raw.Build()));
    a.ExtractAll(root_ / "unchecked");
    EXPECT_EQ(ReadFile(root_ / "unchecked" / "victim.txt"), text);

    Put("a-file", "x");
    // A regular file stands where a parent folder is needed, so the destination cannot be created.
    EXPECT_EQ(ErrorOf([&] { a.ExtractAll(root_ / "a-file" / "sub"); }), "Unable to create destination path");
}

TEST_F(ArchiveTest, AddingKeepsOldEntriesAndLogsDuplicatesAndUnreadableFiles) {
    const std::string a1 = Records(30000, 1), b1 = Noise(5000, 2), c1 = Records(8000, 3), dup = "again";
    Put("one/a.txt", a1);
    Put("one/b.bin", b1);
    Put("two/c.txt", c1);
    Put("two/A.TXT", dup);
    const fs::path file = root_ / "x.z";
    {
        Archive w;
        w.Options().level = 3;
        w.CreateArchive(file);
        w.AddFiles({root_ / "one"});
    }
    Archive w;
    w.OpenArchive(file);
    // A copy from before the adding, to compare the entries with afterwards.
    const std::vector<ArchiveEntry> old = w.Entries();
    w.Options().allowSkipping = true;
    w.AddFiles({root_ / "two" / "c.txt", root_ / "missing.txt", root_ / "two" / "A.TXT"});

    ASSERT_EQ(w.ErrorLog().size(), 2u);
    EXPECT_EQ(w.ErrorLog()[0], "Unable to open file (" + (root_ / "missing.txt").string() + ")");
    // A.TXT matches the a.txt already in the archive without regard to case. It is logged and
    // still added, so the count below is 2 old plus 2 new.
    EXPECT_EQ(w.ErrorLog()[1], "File already in archive, added again (" + (root_ / "two" / "A.TXT").string() + ")");
    ASSERT_EQ(w.Entries().size(), 4u);
    for (std::size_t i = 0; i < old.size(); ++i) {
        EXPECT_EQ(w.Entries()[i].name, old[i].name);
        // New blocks go behind the old ones, so existing offsets must not move.
        EXPECT_EQ(w.Entries()[i].offset, old[i].offset);
    }
    EXPECT_EQ(w.Entries()[2].name, "c.txt");
    EXPECT_EQ(w.Entries()[3].name, "A.TXT");

    Archive r;
    r.OpenArchive(file);
    r.ExtractAll(root_ / "out");
    EXPECT_EQ(ReadFile(root_ / "out" / "a.txt"), a1);
    EXPECT_EQ(ReadFile(root_ / "out" / "b.bin"), b1);
    EXPECT_EQ(ReadFile(root_ / "out" / "c.txt"), c1);
    // Needs a file system that tells a.txt from A.TXT; on another one this would overwrite the
    // file checked above.
    EXPECT_EQ(ReadFile(root_ / "out" / "A.TXT"), dup);
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(ArchiveTest, FileLeftOutFailsTheArchiveUnlessSkippingIsAllowed) {
    Put("src/a.txt", "a");
    Put("src/z.txt", "z");
    // Past the 4 GiB an entry can hold; sparse, so it costs no disk.
    const fs::path huge = root_ / "src" / "huge.db";
    {
        std::ofstream f(huge, std::ios::binary);
    }
    // 4,294,967,297 bytes, two more than the largest 32-bit size. Growing a file this way leaves a
    // hole that takes no blocks on file systems with sparse files.
    fs::resize_file(huge, (std::uint64_t{1} << 32) + 1);
    // A folder path longer than the 255 bytes an entry can store.
    const fs::path deep = Put("d/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/f.txt", "deep");

    struct Case {
        std::vector<fs::path> given;
        // Set for the long folder alone, as its length matters just when it is stored. "d" and two
        // names of 120 with their separators make 243 characters, and root_ in front takes the
        // path past 255.
        bool storePaths;
        std::string problem;
    };
    const Case cases[] = {
        {{root_ / "src"}, false, "File too large (" + huge.string() + ")"},
        {{root_ / "src" / "a.txt", root_ / "missing.txt"}, false,
         "Unable to open file (" + (root_ / "missing.txt").string() + ")"},
        {{deep}, true, "File name too long (" + deep.string() + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const fs::path file = root_ / "x.z";
        // CreateArchive refuses an existing file, and the skipping run of the case before has left
        // one.
        fs::remove(file);
        Archive refused;
        refused.Options().storePaths = c.storePaths;
        refused.CreateArchive(file);
        EXPECT_EQ(ErrorOf([&] { refused.AddFiles(c.given); }), c.problem);
        // Good files in the same call do not help: a refused AddFiles on a new archive leaves no
        // file at all.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(fs::is_empty(root_ / "tmp"));

        Archive skipping;
        skipping.Options().allowSkipping = true;
        skipping.Options().storePaths = c.storePaths;
        // Can use the same path because the refused run left nothing there.
        skipping.CreateArchive(file);
        skipping.AddFiles(c.given);
        ASSERT_FALSE(skipping.ErrorLog().empty());
        EXPECT_EQ(skipping.ErrorLog().front(), c.problem);
    }
}

TEST_F(ArchiveTest, AFileFailingPartWayLeavesNoTraceInTheArchive) {
    const std::string a = Records(40000, 1), c = Noise(20000, 3);
    Put("in/a.dat", a);
    Put("in/b.faulty", Noise(600000, 2));  // noise: the blocks written before the fault are long
    Put("in/c.dat", c);
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        // Builds a fresh archive from the given files and returns the log, so both archives are
        // made with the same options.
        auto archive = [&](const fs::path& file, const std::vector<fs::path>& given) {
            fs::remove(file);
            Archive w;
            w.Options().level = level;
            w.Options().allowSkipping = true;
            w.CreateArchive(file);
            w.AddFiles(given);
            return w.ErrorLog();
        };
        // The faulty file stands in the middle, so the block after it must move up. At level 0
        // c.dat has to start at 40,000, right behind a.dat.
        const std::vector<std::string> log =
            archive(root_ / "x.z", {root_ / "in" / "a.dat", root_ / "in" / "b.faulty", root_ / "in" / "c.dat"});
        EXPECT_EQ(log, std::vector<std::string>{"Unable to open file (" + (root_ / "in" / "b.faulty").string() + ")"});
        // Byte for byte the archive of the two good files alone: their blocks, the table, the trailer.
        archive(root_ / "good.z", {root_ / "in" / "a.dat", root_ / "in" / "c.dat"});
        const std::string bytes = ReadFile(root_ / "x.z");
        // Compared inside EXPECT_TRUE, so a mismatch does not print tens of thousands of raw
        // bytes.
        EXPECT_TRUE(bytes == ReadFile(root_ / "good.z"));
        // At level 0 neither blocks nor table are compressed, so the separate writer can produce
        // the expected file exactly.
        if (level == 0) {
            EXPECT_TRUE(bytes == (RawArchive{{Stored("a.dat", a), Stored("c.dat", c)}}.Build()));
        }
        Archive r;
        r.OpenArchive(root_ / "x.z");
        r.ExtractAll(root_ / ("out" + std::to_string(level)));
        EXPECT_EQ(ReadFile(root_ / ("out" + std::to_string(level)) / "c.dat"), c);
    }
}

TEST_F(ArchiveTest, ExtractionRefusesALinkOnTheWay) {
    // A folder of the target is a link leading outside it: an entry stored below it must not
    // land outside.
    fs::create_directories(root_ / "outside");
    fs::create_directories(root_ / "target");
    fs::create_directory_symlink(root_ / "outside", root_ / "target" / "sub");
    RawEntry below = Stored("evil.txt", "pwned");
    below.path = "\\sub\\";
    RawArchive raw{{Stored("good.txt", "fine"), below}};
    Archive a;
    a.Options().extractWithPaths = true;
    a.OpenArchive(PutArchive(raw.Build()));
    EXPECT_EQ(ErrorOf([&] { a.ExtractAll(root_ / "target"); }).rfind("A folder on the way is a link", 0), 0u);
    EXPECT_TRUE(fs::is_empty(root_ / "outside"));
    // The good entry comes first and is still missing, so the folders must be checked before the
    // first file is written.
    EXPECT_FALSE(fs::exists(root_ / "target" / "good.txt"));
}

TEST_F(ArchiveTest, AKilledExtractionLeavesNothingTheNextRunKeeps) {
    // Large enough for progress to be reported while the file is still being written.
    const std::string text = Records(3'000'000, 9);
    Put("src/big.txt", text);
    const fs::path file = root_ / "x.z";
    {
        Archive w;
        w.CreateArchive(file);
        w.AddFiles({root_ / "src"});
    }
    // A child process killed in the middle of writing the file.
    class KillMidway final : public vmx::app::ProgressSink {
    public:
        void SetCaption(const std::string&) override {}
        void SetMaximum(std::int64_t) override {}
        void SetPosition(std::int64_t p) override {
            // SIGKILL cannot be caught, so no destructor or other cleanup runs in the child.
            if (p >= 10) ::kill(::getpid(), SIGKILL);
        }
        void Step(std::int64_t) override {}
        bool Cancelled() override { return false; }
    };
    // The kill has to hit a process of its own, as it would otherwise end the test run.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KillMidway progress;
        Archive r(&progress);
        r.OpenArchive(file);
        r.ExtractAll(root_ / "out");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the kill did not happen, the child reaches _exit(0) and this fails. _exit also keeps the
    // child from running on into the rest of the tests.
    ASSERT_TRUE(WIFSIGNALED(status));
    auto workFiles = [&] {
        int n = 0;
        // Counts names that start with "ZLB", the work files; the comparison adds 1 or 0.
        for (const auto& e : fs::directory_iterator(root_ / "out")) n += e.path().filename().string().rfind("ZLB", 0) == 0;
        return n;
    };
    // Without a leftover the second half of the test would prove nothing.
    ASSERT_EQ(workFiles(), 1) << "the killed run left its work file";
    // The final name must not appear before the content is complete.
    EXPECT_FALSE(fs::exists(root_ / "out" / "big.txt"));

    Archive again;
    again.OpenArchive(file);
    again.ExtractAll(root_ / "out");
    // The second extraction has to remove the leftover of the killed run as well as its own work
    // file.
    EXPECT_EQ(workFiles(), 0);
    EXPECT_EQ(ReadFile(root_ / "out" / "big.txt"), text);
}

TEST_F(ArchiveTest, FoldersAndStoredPaths) {
    Put("src/top.txt", "top");
    Put("src/sub/inner.txt", "inner");
    Put("src/sub/deeper/last.txt", "last");

    Archive flat;
    flat.CreateArchive(root_ / "flat.z");
    flat.AddFiles({root_ / "src"});
    // Without recurse a given folder contributes its direct files and the subfolders are passed
    // over.
    ASSERT_EQ(flat.Entries().size(), 1u);
    EXPECT_EQ(flat.Entries()[0].name, "top.txt");

    Archive deep;
    deep.Options().recurse = true;
    deep.Options().storePaths = true;
    deep.CreateArchive(root_ / "deep.z");
    deep.AddFiles({root_ / "src"});
    ASSERT_EQ(deep.Entries().size(), 3u);
    std::string expectedPath = "\\";
    // relative_path drops the leading slash, which the loop would otherwise see as a part of its
    // own. A folder /x/src/sub becomes \x\src\sub\.
    for (const auto& part : (root_ / "src" / "sub").relative_path()) expectedPath += part.string() + "\\";
    EXPECT_EQ(deep.Entries()[1].name, "inner.txt");
    EXPECT_EQ(deep.Entries()[1].path, expectedPath);

    Archive r;
    r.Options().extractWithPaths = true;
    r.OpenArchive(root_ / "deep.z");
    r.ExtractAll(root_ / "out");
    // The stored path is the full one from the root, so the file is found below out under the
    // complete source path.
    EXPECT_EQ(ReadFile(root_ / "out" / (root_ / "src" / "sub" / "deeper" / "last.txt").relative_path()), "last");
    // The option is read at extraction time, so the archive need not be opened again.
    r.Options().extractWithPaths = false;
    r.ExtractAll(root_ / "flat-out");
    EXPECT_EQ(ReadFile(root_ / "flat-out" / "inner.txt"), "inner");
}

TEST_F(ArchiveTest, CancelLeavesTheArchiveAsItWas) {
    Put("one/a.txt", Records(100000, 1));
    Put("two/b.txt", Records(900000, 2));
    const fs::path file = root_ / "x.z";
    Archive w;
    w.CreateArchive(file);
    w.AddFiles({root_ / "one"});
    const std::string before = ReadFile(file);

    RecordingProgress progress;
    // The first three questions are answered with no, so the cancel comes once the work has begun.
    progress.cancelAfter = 3;
    Archive c(&progress);
    c.OpenArchive(file);
    EXPECT_THROW(c.AddFiles({root_ / "two"}), vmx::SilentCancel);
    // Byte for byte the old archive, so the cancelled adding may not have touched the file.
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));

    // A new archive cancelled before it was complete does not appear at all.
    progress.asked = 0;
    // Setting the count back gives this run the same three refusals to cancel; without it the
    // first question would already stop it.
    Archive n(&progress);
    n.CreateArchive(root_ / "new.z");
    EXPECT_THROW(n.AddFiles({root_ / "two"}), vmx::SilentCancel);
    EXPECT_FALSE(fs::exists(root_ / "new.z"));
}

TEST_F(ArchiveTest, TemporaryFolderOnAnotherFileSystem) {
    struct stat shm {}, here {};
    // A rename cannot cross file systems, so a temporary file there cannot simply be moved into
    // place. On one shared device that case would not arise, and the test is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(root_.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system for the temporary folder";
    // Outside root_, so TearDown does not remove it and the test has to.
    const fs::path tmp = fs::path("/dev/shm") / root_.filename();
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string text = Records(70000, 5);
    Put("src/a.txt", text);
    Archive a;
    a.CreateArchive(root_ / "x.z");
    a.AddFiles({root_ / "src"});
    // Adds to an archive that already exists, so old content and new block both have to get past
    // the file system boundary. The repeated name counts as a second entry.
    a.AddFiles({root_ / "src" / "a.txt"});
    EXPECT_EQ(a.Entries().size(), 2u);
    // Noted before the folder is removed and checked after it, so a failed check leaves nothing in
    // /dev/shm.
    const bool tmpEmpty = fs::is_empty(tmp);
    fs::remove_all(tmp);
    EXPECT_TRUE(tmpEmpty);
    // Both entries are called a.txt, so the second replaces the first with the same text. The four
    // names counted in root_ at the end are tmp, src, x.z and out.
    a.ExtractAll(root_ / "out");
    EXPECT_EQ(ReadFile(root_ / "out" / "a.txt"), text);
    // Only the archive itself was added beside the sources: no copy left over.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 4);
}

TEST_F(ArchiveTest, NamesFromSingleByteSystemsAreReadAsOem) {
    // 0x84 cannot start a UTF-8 character, so these bytes are not valid UTF-8, unlike the Cyrillic
    // name in the round trip test. The escape \xA5 ends at the dot; a letter from a to f right
    // after it would be read as part of the number.
    RawArchive raw{{Stored("\x84\xA0\xAD\xAD\xEB\xA5.db", "oem")}};  // "Данные.db" in CP866
    Archive a;
    a.OpenArchive(PutArchive(raw.Build()));
    ASSERT_EQ(a.Entries().size(), 1u);
    // The name is converted when the archive is opened, so the list and the extracted file both
    // carry the readable form.
    EXPECT_EQ(a.Entries()[0].name, "Данные.db");
    a.ExtractAll(root_ / "out");
    EXPECT_EQ(ReadFile(root_ / "out" / "Данные.db"), "oem");
}

}  // namespace
