/*
 * Finds the folders the program works with and remembers the chosen home for the whole process.
 * The home and the flag that says whether it was named sit in function-local statics; Init sets
 * both, and Dir runs Init by itself if nobody has. An explicit folder must therefore reach Init
 * before the first path is asked for, or files may already have been opened elsewhere.
 */
#include "app/home.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#ifndef VMX_INSTALL_DATADIR
#define VMX_INSTALL_DATADIR "/usr/local/share/velmorix"
#endif

namespace fs = std::filesystem;

namespace vmx::app {
namespace {

fs::path& HomeDir() {
    static fs::path dir;
    return dir;
}

bool& HomeGiven() {
    static bool given = false;
    return given;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An empty path, a missing folder or a failed query all count as not writable.
bool IsWritableDir(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

fs::path PerUserDataDir() {
    // Env gives an empty string for an unset variable too, so an empty XDG_DATA_HOME falls through
    // to HOME.
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty()) return fs::path(xdg) / "velmorix";
    std::string userHome = Env("HOME");
    if (userHome.empty()) return fs::path("/tmp") / "velmorix";  // no user home at all: a daemon
    return fs::path(userHome) / ".local" / "share" / "velmorix";
}

// On an error the path comes back as it was given, not normalized.
fs::path Absolute(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return ec ? p : abs.lexically_normal();
}

}  // namespace

void Home::Init(const fs::path& overrideDir) {
    fs::path dir = overrideDir.empty() ? fs::path(Env("VELMORIX_HOME")) : overrideDir;
    const bool given = !dir.empty();
    if (given) {
        // the home the user named
    } else if (fs::path exeDir = ProgramDir(); IsWritableDir(exeDir)) {
        dir = exeDir;  // portable use: everything stays beside the program
    } else {
        dir = PerUserDataDir();
    }
    dir = Absolute(dir);
    // "a/b/" and "a/b" must name the same home, so drop a trailing separator.
    if (!dir.has_filename() && dir.has_parent_path() && dir != dir.root_path()) dir = dir.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);  // a home that cannot be made shows up later as failed writes
    HomeDir() = dir;
    HomeGiven() = given;
}

const fs::path& Home::Dir() {
    if (HomeDir().empty()) Init();
    return HomeDir();
}

bool Home::Given() {
    // Called for its effect: before Init has run the flag would be false whatever the environment
    // says.
    Dir();
    return HomeGiven();
}

fs::path Home::ProgramDir() {
    std::error_code ec;
    // On Linux this link names the running executable; the current folder and then "." are the
    // fallbacks.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path();
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path(".") : cwd;
}

fs::path Home::Component(const std::string& name) {
    std::error_code ec;
    const fs::path candidates[] = {Dir() / name, ProgramDir() / name, fs::path(VMX_INSTALL_DATADIR) / name};
    for (const fs::path& p : candidates) {
        if (fs::exists(p, ec)) return p;
    }
    return candidates[0];
}

fs::path Home::SystemTemp() {
    std::string tmp = Env("TMPDIR");
    return tmp.empty() ? fs::path("/tmp") : fs::path(tmp);
}

}  // namespace vmx::app
