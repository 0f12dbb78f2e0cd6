// Reading files found in folders: only regular files, only as much as the reader allows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/regular_file.h"

namespace vmx::base {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, ReadsOnlyRegularFilesAndOnlyAsFarAsAllowed) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("regular_file_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder.FFT");
    std::ofstream(dir / "ten.FFT", std::ios::binary) << "0123456789";
    // Nobody ever writes into this FIFO: a reader that opens it blocking hangs here for good.
    ASSERT_EQ(::mkfifo((dir / "fifo.FFT").c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::uint64_t limit;
        bool prefix;
        FileRead expected;
        std::string bytes;
    };
    const Case cases[] = {
        {"ten.FFT", 10, false, FileRead::Ok, "0123456789"},
        {"ten.FFT", 9, false, FileRead::TooLarge, ""},
        {"ten.FFT", 4, true, FileRead::Ok, "0123"},
        {"fifo.FFT", 100, false, FileRead::NotRegular, ""},
        {"fifo.FFT", 100, true, FileRead::NotRegular, ""},
        {"folder.FFT", 100, false, FileRead::NotRegular, ""},
        {"missing.FFT", 100, false, FileRead::Missing, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_EQ(ReadRegularFile(dir / c.name, c.limit, out, c.prefix), c.expected) << c.name << ' ' << c.limit;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.name << ' ' << c.limit;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vmx::base
