// Any bytes as a ".z" archive: opened and extracted into a scratch folder. Errors are expected;
// a crash, a hang, an escaped exception or a file written beside the extraction folder is a find.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "base/crc.h"
#include "base/error.h"
#include "storage/archive.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path root;     // holds only the archive and `outer`
    fs::path archive;
    fs::path outer;    // holds only `target`, unless a name escaped
    fs::path target;
    Scratch() {
        root = fs::temp_directory_path() / ("vmx_fuzz_archive_" + std::to_string(::getpid()));
        archive = root / "input.z";
        outer = root / "outer";
        target = outer / "target";
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Scratch& Area() {
    static Scratch s;
    return s;
}

void ExpectOnly(const fs::path& dir, const fs::path& allowed, const fs::path& alsoAllowed = {}) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path() != allowed && it->path() != alsoAllowed) {
            std::fprintf(stderr, "archive extraction wrote outside its folder: %s\n", it->path().c_str());
            std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scratch& s = Area();
    {
        // A fresh file each time: rewriting a truncated one makes some file systems flush it.
        std::error_code ec;
        fs::remove(s.archive, ec);
        std::ofstream f(s.archive, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vmx::storage::Archive archive;
    archive.Options().extractWithPaths = (size & 1) != 0;
    archive.Options().checkCrc = (size & 2) == 0;
    try {
        archive.OpenArchive(s.archive);
        archive.ExtractAll(s.target);
    } catch (const vmx::Error&) {
    }
    ExpectOnly(s.root, s.archive, s.outer);
    if (fs::exists(s.outer)) ExpectOnly(s.outer, s.target);
    std::error_code ec;
    fs::remove_all(s.outer, ec);
    return 0;
}

// Blind edits nearly always break the archive CRC and stop at the first check; repair it on most
// runs so the entry table and the blocks get exercised.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (size >= 36 && seed % 8 != 0) {
        const std::uint32_t crc = vmx::base::Crc32(std::span<const std::uint8_t>(data, size - 36));
        for (int i = 0; i < 4; ++i) data[size - 36 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    return size;
}
