#pragma once
// What was last read from an instrument (a memory image, or the files of a drive or folder) and
// the commands on it: reading, loading and saving a buffer, and "Place data here".
//
// Usage (the main window keeps one DeviceContents for the whole run):
//   DeviceContents contents;
//   ReadingEnvironment env{ProbeOptions::FromSettings(settings), nullptr, chooser, prompter,
//                          waitWindow, statusBarText, settings.NoiseReduction};
//   ReadOutcome r = contents.Read(/*routes=*/false, env, &session.DeviceMemory());
//   // r.deviceMemoryChanged: reload the "Data in device" tree as it is (Read already emptied
//   // the device-memory database and placed the contents there; do not recreate it).
//   // contents.Caption() is the title of the device-data panel.
//   // "Place data here" into the current tree (main or additional):
//   PlacingResult p = contents.PlaceInto(ctx, SelectionFromTree(selectedOrFirstNode), prompter,
//                                        settings.NoiseReduction);
//   // p.placed && !p.cancelled: reload that tree.
//   contents.LoadBuffer(prompter, &session.DeviceMemory(), settings.NoiseReduction);
//   if (contents.ImageValid()) contents.SaveBuffer(prompter);   // "Save buffer"
// Every message and log line of these commands is given here; failures of the database while
// placing are thrown (vmx::Error) after the database was put back as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "device/device_probe.h"
#include "device/folder_scan.h"
#include "device/instrument_files.h"
#include "device/placing_target.h"
#include "storage/dm_data.h"

namespace vmx::device {

// The origin of what the device-data panel shows.
enum class CaptionState { Empty = 0, Device = 1, File = 2 };

// The software-date answers of "Load buffer": the serial text that stands for an instrument
// newer or older than its 2008 data layout change.
inline constexpr std::string_view kNewerBufferSerial = "080131999";
inline constexpr std::string_view kOlderBufferSerial = "071231999";

struct ReadingEnvironment {
    ProbeOptions probe;                  // port, speed and the enabled kinds
    const VolumeSource* volumes = nullptr;  // nullptr: the system's mounted volumes
    DeviceChooser& chooser;
    app::Prompter& prompter;
    app::ProgressSink& progress;         // the wait window; its Cancel or token stops a transfer or a scan
    std::function<void(const std::string&)> status;  // the status bar; may be empty
    bool noiseReduction = false;
    // The caller places the files right after the read (the command line), while they are still
    // there. Otherwise the files of a drive or folder are copied into the program's Temp folder
    // first, so that they can be placed after the drive is unplugged.
    bool placedAtOnce = false;
};

enum class ReadStatus {
    NoDevice,     // nothing found, or the choice was cancelled: nothing changed
    Image,        // a memory image was read
    Files,        // files were read from a drive or folder
    NoFiles,      // the drive or folder held no matching file (no message)
    Cancelled,    // the transfer was cancelled by the user
    Failed,       // the transfer failed (message shown)
    Unsupported,  // a kind that cannot be read from (nothing happens)
};

struct ReadOutcome {
    ReadStatus status = ReadStatus::NoDevice;
    int kind = -1;
    LinkResult linkResult = LinkResult::Ok;  // serial reads: the link's result
    bool deviceMemoryChanged = false; // the device-memory database was rebuilt
    bool collapseCurrentTree = false; // an image was read: collapse the level-1 nodes of the current tree
    PlacingResult placed;             // what went into the device-memory database
    // What the read found, for the status bar once the wait window is gone ("Total %d nodes, %d
    // records", how many files were read, or that the folder held none); empty when nothing was
    // read, and for found files that were not placed into a device-memory database (not read yet).
    std::string summary;
    bool nothingFound = false;        // a drive or folder without a file that could be read
    std::string failure;              // why a drive or folder read failed (status Failed)
};

class DeviceContents {
public:
    // ---- reading ----
    // "Read data from device" (routes false) and the route reading button (routes true): probes,
    // lets the user choose, reads, then empties `deviceMemory` and places what was read into it
    // (nullptr: no device-memory database, e.g. on the command line).
    ReadOutcome Read(bool routes, ReadingEnvironment& env, storage::TdmData* deviceMemory);
    // The steps after the choice, for a chosen kind with its probed record.
    ReadOutcome ReadChosen(const DeviceChoice& choice, const DeviceInfoRecord& record, bool routes,
                           ReadingEnvironment& env, storage::TdmData* deviceMemory);

    // ---- buffers ----
    // "Load buffer": asks for the file ("All files (*.*)|*.*") and the software date, loads the
    // image and places it into `deviceMemory` (emptied first). False when cancelled or failed (a
    // failure is shown); the current image is untouched unless the new one was read whole.
    bool LoadBuffer(app::Prompter& prompter, storage::TdmData* deviceMemory, bool noiseReduction);
    enum class LoadResult { Loaded, Cancelled, Failed };
    LoadResult LoadBufferFile(const std::filesystem::path& file, app::Prompter& prompter,
                              storage::TdmData* deviceMemory, bool noiseReduction);
    // "Save buffer": only while an image is valid; asks for the file. False when cancelled.
    bool SaveBuffer(app::Prompter& prompter);
    // Writes the image byte for byte (through a temporary file). Throws vmx::Error.
    void SaveBufferFile(const std::filesystem::path& file) const;

    // ---- placing ----
    // "Place data here": the valid image, then the valid file list, into `ctx`, all in one
    // transaction. Does nothing (placed false) when neither is valid or the database is not open
    // (it is reopened once first).
    // A Cancel through `progress` rolls the placing back, as Cancel in the collision dialog does.
    // Files are read anew from the copies the read kept (or, without copies, from where they were
    // found); one gone or changed since throws (vmx::Error).
    PlacingResult PlaceInto(storage::TdmData& ctx, const PlacingSelection& selection, app::Prompter& prompter,
                            bool noiseReduction, app::ProgressSink* progress = nullptr);

    // ---- state ----
    bool ImageValid() const { return imageValid_; }
    bool FileListValid() const { return fileListValid_; }
    const std::vector<std::uint8_t>& Image() const { return image_; }
    std::size_t ImageSize() const { return image_.size(); }
    // What the last drive or folder read found: names only, each file (or its copy) is read when
    // it is placed.
    const FoundFiles& Files() const { return files_; }
    // Folders of the last folder read that could not be listed.
    const std::vector<std::string>& Unreadable() const { return unreadable_; }
    // The part of the files' paths that plays the drive (the volume's root, or the file system's).
    const std::filesystem::path& DriveRoot() const { return driveRoot_; }
    const std::string& SerialText() const { return serialText_; }
    CaptionState Caption() const { return caption_; }
    // "Data in device (%s)" with "empty", "device" or "file".
    std::string CaptionText() const;

    // Takes an image as if read from a device or loaded (tests and tools).
    void SetImage(std::vector<std::uint8_t> image, std::string serialText, CaptionState caption);
    // Takes files as if read from a drive or folder (of a list, only the paths: placing reads
    // the files anew).
    void SetFiles(FoundFiles files, std::filesystem::path driveRoot, std::string serialText);
    void SetFiles(const FileList& files, std::filesystem::path driveRoot, std::string serialText);
    // Closing the main window: releases the image and the file list with its copies.
    void Release();

private:
    ReadOutcome ReadSerialImage(const DeviceInfoRecord& record, ReadingEnvironment& env);
    // Scans, then places the files found into `deviceMemory` (when given), reading them one by one.
    ReadOutcome ReadFolderFiles(const std::filesystem::path& root, const std::filesystem::path& driveRoot,
                                const DeviceInfoRecord& record, bool routes, ReadingEnvironment& env,
                                storage::TdmData* deviceMemory);
    // Empties the device-memory database and places the contents there (selection: nothing).
    PlacingResult PlaceIntoDeviceMemory(storage::TdmData& deviceMemory, app::Prompter& prompter, bool noiseReduction,
                                        app::ProgressSink* progress = nullptr);

    std::vector<std::uint8_t> image_;
    bool imageValid_ = false;
    FoundFiles files_;
    std::vector<std::string> unreadable_;
    bool fileListValid_ = false;
    std::filesystem::path driveRoot_;
    std::string serialText_;
    CaptionState caption_ = CaptionState::Empty;
};

}  // namespace vmx::device
