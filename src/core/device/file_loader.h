#pragma once
// Loading the listed instrument files: measurement and folder description files into converted
// buffers, route files into their entries.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "device/instrument_files.h"

namespace vmx::device {

// A measurement file from its contents: kind from the extension, a buffer of the kind's minimum
// size (or the file size when larger) plus 32 zero bytes, converted to little-endian. nullopt for
// other extensions and empty contents.
std::optional<LoadedFile> LoadMeasurementFile(int kind, std::span<const std::uint8_t> contents, double date);
// Only regular files are read, and only as far as the kind can hold.
std::optional<LoadedFile> LoadMeasurementFile(const std::filesystem::path& file);

// The file's size and modification time now; nullopt when it cannot be looked at.
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

// Names containing "routes.src" (any letter case) are route files, whatever else they end with.
bool IsRouteFileName(const std::filesystem::path& file);

// Loads one entry that is not loaded yet, the way LoadFiles does; false when it could not be read.
bool LoadEntry(FileListEntry& entry);
// The same from the bytes at `from` (a copy of the file, with its modification time): the
// entry's path still decides the kind and names the file in the log.
bool LoadEntry(FileListEntry& entry, const std::filesystem::path& from);

// Loads every entry of the list that is not loaded yet: route files by name, others by
// extension; files that cannot be read, are empty or have another extension
// stay unloaded (and are logged). False when `cancelled` said so between two files.
bool LoadFiles(FileList& list, const std::function<bool()>& cancelled = {});

}  // namespace vmx::device
