#pragma once
// The program home: where the settings file, the log and the Data, Temp and Backups folders live.
// VELMORIX_HOME overrides it; otherwise the executable's folder when writable (portable use),
// else the per-user data folder.
#include <filesystem>
#include <string>

namespace vmx::app {

class Home {
public:
    // Decides the home once; `overrideDir` (the CLI's --home) wins over everything.
    static void Init(const std::filesystem::path& overrideDir = {});
    static const std::filesystem::path& Dir();
    // True when the home was given (--home or VELMORIX_HOME) rather than found: everything kept
    // per user, the window layout included, then stays inside it.
    static bool Given();
    // The folder holding the executable (components such as the empty-database archives).
    static std::filesystem::path ProgramDir();

    static std::filesystem::path IniFile() { return Dir() / "Velmorix.ini"; }
    static std::filesystem::path LogFile() { return Dir() / "Velmorix.log"; }
    static std::filesystem::path DataDir() { return Dir() / "Data"; }
    static std::filesystem::path TempDir() { return Dir() / "Temp"; }
    static std::filesystem::path BackupsDir() { return Dir() / "Backups"; }
    // A program component (such as "VelmorixDataEn.z"): looked up in the home, then beside the
    // executable, then in the installed data folder; the home path when found nowhere.
    static std::filesystem::path Component(const std::string& name);
    // The system temporary folder.
    static std::filesystem::path SystemTemp();
};

}  // namespace vmx::app
