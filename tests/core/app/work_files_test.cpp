// Replacing a file whole: the old content stays until the new one is complete, on every failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/texts.h"
#include "app/work_files.h"
#include "support/killed_child.h"

namespace vmx::app {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything in the folder but the named file: what a failed write left behind.
std::vector<std::string> Others(const fs::path& dir, const std::string& keep) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != keep) out.push_back(e.path().filename().string());
    return out;
}

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("replace_file_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "out.pdf", std::ios::binary) << "old";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(ReplaceFileTest, ReplacesWholeAndKeepsPermissions) {
    fs::permissions(dir_ / "out.pdf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string why = "unset";
    ASSERT_TRUE(ReplaceFile(dir_ / "out.pdf", "new content", &why));
    EXPECT_EQ(Read(dir_ / "out.pdf"), "new content");
    EXPECT_EQ(fs::status(dir_ / "out.pdf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(Others(dir_, "out.pdf").empty());
}

// Each failure names its reason, leaves the old file as it was and no temporary file behind.
TEST_F(ReplaceFileTest, RefusedOrFailedWritesLeaveTheOldFile) {
    fs::create_directories(dir_ / "folder.pdf");
    std::ofstream(dir_ / "locked.pdf") << "old";
    fs::permissions(dir_ / "locked.pdf", fs::perms::owner_read);
    ASSERT_EQ(::mkfifo((dir_ / "fifo.pdf").c_str(), 0600), 0);

    struct Case {
        fs::path target;
        std::string reason;
    };
    const Case cases[] = {
        {dir_ / "folder.pdf", std::strerror(EISDIR)},
        {dir_ / "locked.pdf", Tr("strFileReadOnly")},
        {dir_ / "fifo.pdf", Tr("strFileNotRegular")},
        {dir_ / "missing" / "out.pdf", std::strerror(ENOENT)},
        {fs::path(), Tr("strFileNameMissing")},
        {dir_ / "", Tr("strFileNameMissing")},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ReplaceFile(c.target, "new", &why)) << c.target;
        EXPECT_EQ(why, c.reason) << c.target;
    }
    EXPECT_EQ(Read(dir_ / "locked.pdf"), "old");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.pdf"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.pdf"));
    EXPECT_EQ(Others(dir_, "out.pdf").size(), 3u);  // the folder, the locked file and the FIFO only
}

// A full disk: the file-size limit makes writes past it fail as a full device does.
TEST_F(ReplaceFileTest, FullDiskLeavesTheOldFile) {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string why;
    const bool written = ReplaceFile(dir_ / "out.pdf", std::string(100000, 'x'), &why);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(why, std::strerror(EFBIG));
    EXPECT_EQ(Read(dir_ / "out.pdf"), "old");
    EXPECT_TRUE(Others(dir_, "out.pdf").empty());
}

// Killed while the new content is being written: the old file is still whole under its name.
TEST_F(ReplaceFileTest, KilledMidWriteLeavesTheOldFile) {
    const fs::path dir = dir_;
    const bool killed = test::KilledWhen(
        [dir] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir, ec))
                if (e.path().filename() != "out.pdf" && fs::file_size(e.path(), ec) > 0) return true;
            return false;
        },
        [dir] { ReplaceFile(dir / "out.pdf", std::string(std::size_t{64} << 20, 'x')); });
    ASSERT_TRUE(killed) << "the write finished before the kill";
    EXPECT_EQ(Read(dir_ / "out.pdf"), "old");
    // The leftover carries the killed run's process ID, so that a later run removes it.
    RemoveStaleReplacements(dir_ / "out.pdf");
    EXPECT_TRUE(Others(dir_, "out.pdf").empty());
}

// Each running copy keeps a folder of its own; a second copy leaves the first one's alone and
// counts it, and the folders of runs that are gone are removed at the next take.
TEST_F(ReplaceFileTest, RunFoldersAreOwnPerRunAndStaleOnesGo) {
    fs::create_directories(dir_ / "Mem.999999999");  // a run that is gone
    fs::create_directories(dir_ / "Mem.notes");      // not one of ours
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(release[1]);
        const fs::path own = RunFolder(dir_, "Mem.");
        std::ofstream(own / "Velmorix.db") << "first copy";
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);  // until the parent lets go
        ::_exit(own.empty() ? 1 : 0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const fs::path firstCopy = dir_ / ("Mem." + std::to_string(child));

    const fs::path own = RunFolder(dir_, "Mem.");
    EXPECT_EQ(own, dir_ / ("Mem." + std::to_string(::getpid())));
    EXPECT_EQ(RunFolder(dir_, "Mem."), own);  // the same folder for the whole run
    EXPECT_EQ(Read(firstCopy / "Velmorix.db"), "first copy");
    EXPECT_FALSE(fs::exists(dir_ / "Mem.999999999"));
    EXPECT_TRUE(fs::exists(dir_ / "Mem.notes"));
    EXPECT_EQ(RemoveStaleRunFolders(dir_, "Mem."), 1);

    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(RemoveStaleRunFolders(dir_, "Mem."), 0);
    EXPECT_FALSE(fs::exists(firstCopy));
    EXPECT_TRUE(fs::exists(own));
    for (int fd : {ready[0], ready[1], release[0]}) ::close(fd);
}

}  // namespace
}  // namespace vmx::app
