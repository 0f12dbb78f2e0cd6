#pragma once
// Work files and folders of a running command (temporary archives, staging folders). Their names
// carry the process ID of the run that made them, so that a later run can tell the leftovers of
// a killed run from work in progress and remove them.
#include <filesystem>
#include <string>
#include <string_view>

namespace vmx::app {

// Writes all of `data`, going on after partial writes; false with errno set on failure.
bool WriteAll(int fd, std::string_view data);
// `base` + suffix, then suffix1, suffix2, ... while something of that name exists, so that
// nothing kept from an earlier run is written over.
std::filesystem::path NumberedPath(const std::filesystem::path& base, std::string_view suffix);

// prefix + process ID + "-" + a random tag + suffix; a new name at every call.
std::string WorkName(std::string_view prefix, std::string_view suffix);
// Removes (with their contents) the entries of `dir` named by WorkName with this prefix and
// suffix whose process is gone. Failures are ignored: a leftover is only untidy.
void RemoveStaleWork(const std::filesystem::path& dir, std::string_view prefix, std::string_view suffix);

// Work folders whose names are given otherwise carry an owner file naming the run instead.
void MarkWorkFolder(const std::filesystem::path& folder);
// Removes the folders of `dir` whose names start with `prefix` and whose owner file names a run
// that is gone. Folders without an owner file are not ours and stay.
void RemoveStaleWorkFolders(const std::filesystem::path& dir, std::string_view prefix);

// A folder of this run that lives as long as the process: "<dir>/<prefix><process ID>", made on
// the first call for `dir` and `prefix` and held by a lock, so that another run sees it taken even
// when a process ID has been reused since. Folders of runs that are gone are removed first.
// Empty when it cannot be made.
std::filesystem::path RunFolder(const std::filesystem::path& dir, std::string_view prefix);
// Removes the folders RunFolder made under `dir` with `prefix` that no living run holds; returns
// how many other living runs hold one.
int RemoveStaleRunFolders(const std::filesystem::path& dir, std::string_view prefix);

inline constexpr std::string_view kDeviceMemoryPrefix = "DeviceMemory.";
// The folder of this run's device-memory database, under the program's "Temp": each running copy
// of the program keeps its own, so that a second copy never empties the first one's.
std::filesystem::path DeviceMemoryFolder();
// How many other running copies held a device-memory folder under the same program home when
// this run last asked for its own.
int OtherCopiesRunning();

// Replaces `file` with `data` so that a crash leaves either the old or the new file, never half:
// through a temporary file beside it (named by WorkName) renamed over it. A link is written
// through and kept; the file's permissions are kept. Every write, the fsync and the close are
// checked and the old file stays untouched until the rename. A folder, a device, a FIFO or a
// read-only file under that name is refused. False when it cannot be written, with the reason
// in `why`.
bool ReplaceFile(const std::filesystem::path& file, std::string_view data, std::string* why = nullptr);
// Removes the temporary files that replacements of `file` by runs now gone left behind.
void RemoveStaleReplacements(const std::filesystem::path& file);

}  // namespace vmx::app
