#pragma once
// The program log "Velmorix.log": "dd.mm.yyyy hh:nn:ss - message" lines ending CR LF, appended.
// A line that cannot be written is dropped without any message.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vmx::app {

// The program's start and stop lines; log lines are not translated.
inline constexpr std::string_view kLogStarted = "Velmorix started.";
inline constexpr std::string_view kLogStopped = "Velmorix stopped.";

// Where lines go; by default (or given an empty path) Home::LogFile().
void SetLogFile(const std::filesystem::path& file);
void Log(std::string_view message);

// One entry of a database engine error.
struct EngineErrorEntry {
    int code = 0;        // SQLite extended result code
    int category = 0;    // primary result code (low byte)
    int subcode = 0;     // extended part (high byte)
    int nativeCode = 0;  // operating-system error, 0 when none
    std::string message;
};
// The log line of an engine error: per entry (repeats skipped) the codes, then the message and ".".
std::string FormatEngineError(const std::vector<EngineErrorEntry>& entries);
// The codes of one entry as the log writes them: "SQLite error: Code-[%d] [$%.2X] [$%.2X] ", then
// "System code-[%d] " when the entry has an operating-system code.
std::string EngineErrorCodes(const EngineErrorEntry& entry);

// A failure of the database engine: the text shown, and the engine's entries with their codes for
// the details of the database error dialog.
class EngineError : public vmx::Error {
public:
    EngineError(const std::string& text, std::vector<EngineErrorEntry> entries)
        : vmx::Error(text), entries_(std::move(entries)) {}
    const std::vector<EngineErrorEntry>& Entries() const { return entries_; }

private:
    std::vector<EngineErrorEntry> entries_;
};

}  // namespace vmx::app
