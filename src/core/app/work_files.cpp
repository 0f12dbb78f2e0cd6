#include "app/work_files.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <random>
#include <system_error>

namespace vmx::app {
namespace fs = std::filesystem;

namespace {

bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

constexpr const char* kOwnerFile = ".velmorix-owner";

}  // namespace

std::string WorkName(std::string_view prefix, std::string_view suffix) {
    thread_local std::mt19937_64 gen{std::random_device{}()};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name(prefix);
    name += std::to_string(::getpid());
    name += '-';
    auto v = gen();
    for (int i = 0; i < 12; ++i, v >>= 4) name += kHex[v & 15];
    name += suffix;
    return name;
}

void RemoveStaleWork(const fs::path& dir, std::string_view prefix, std::string_view suffix) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size() - suffix.size();
        pid_t pid = 0;
        const auto [p, err] = std::from_chars(first, last, pid);
        if (err != std::errc() || p == first || p == last || *p != '-' || pid <= 0) continue;
        if (ProcessAlive(pid)) continue;
        std::error_code removeEc;
        fs::remove_all(it->path(), removeEc);
    }
}

void MarkWorkFolder(const fs::path& folder) {
    std::ofstream out(folder / kOwnerFile, std::ios::trunc);
    out << ::getpid() << '\n';
}

void RemoveStaleWorkFolders(const fs::path& dir, std::string_view prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        if (name.compare(0, prefix.size(), prefix) != 0 || it->is_symlink(typeEc) || !it->is_directory(typeEc))
            continue;
        std::ifstream in(it->path() / kOwnerFile);
        pid_t pid = 0;
        if (!(in >> pid) || pid <= 0 || ProcessAlive(pid)) continue;
        in.close();
        std::error_code removeEc;
        fs::remove_all(it->path(), removeEc);
    }
}

}  // namespace vmx::app
