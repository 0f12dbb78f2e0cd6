/*
 * Takes data from an instrument, a drive, a folder or a saved buffer and writes it into databases,
 * now or later. Read probes and lets the user choose, then ReadChosen passes control to the serial
 * or the folder path. Both leave their result in image_ or files_, and the flags imageValid_ and
 * fileListValid_, not the containers' sizes, decide what saving and placing may use. PlaceInto
 * writes whatever is valid into one database; PlaceIntoDeviceMemory empties the device-memory
 * database first and then calls it.
 */
#include "device/device_contents.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>

#include "app/home.h"
#include "app/log.h"
#include "app/texts.h"
#include "base/error.h"
#include "device/file_loader.h"
#include "device/file_placing.h"
#include "device/folder_scan.h"
#include "device/image_placing.h"
#include "device/memory_image.h"
#include "device/serial_link.h"
#include "storage/placing_rows.h"
#include "storage/user_output.h"
#include "storage/write_transaction.h"

namespace vmx::device {
namespace {

namespace fs = std::filesystem;

// A database that is not open is reopened once; placing is skipped when it still is not.
bool EnsureOpen(storage::TdmData& ctx) {
    if (ctx.AllTablesOpen()) return true;
    ctx.ReopenAll();
    return ctx.AllTablesOpen();
}

void Status(const ReadingEnvironment& env, const std::string& text) {
    if (env.status) env.status(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

ReadOutcome DeviceContents::Read(bool routes, ReadingEnvironment& env, storage::TdmData* deviceMemory) {
    // Owns the fallback volume source until the function returns; volumes is only a borrowed
    // pointer to it or to the caller's source.
    std::unique_ptr<VolumeSource> mounted;
    const VolumeSource* volumes = env.volumes;
    if (volumes == nullptr) {
        mounted = std::make_unique<MountedVolumes>();
        volumes = mounted.get();
    }
    const ProbeResult probe = ProbeDevices(ProbePurpose::Reading, env.probe, *volumes);
    const DeviceChoice choice = ChooseDevice(env.chooser, probe.found, false);
    // The default outcome has status NoDevice, and since nothing was reset yet, the image and
    // files of the last read stay usable.
    if (!choice.Chosen()) return {};
    return ReadChosen(choice, probe.records[static_cast<std::size_t>(choice.kind)], routes, env, deviceMemory);
}

// Resets the held contents, reads through one of the two helpers, reports the result and rebuilds
// the device memory. The helpers do not clear imageValid_ themselves, so the reset must come
// before them.
ReadOutcome DeviceContents::ReadChosen(const DeviceChoice& choice, const DeviceInfoRecord& record, bool routes,
                                       ReadingEnvironment& env, storage::TdmData* deviceMemory) {
    ReadOutcome out;
    out.kind = choice.kind;
    // A kind the program cannot read from leaves everything as it was.
    if (choice.kind != DeviceKindT58K && !IsDriveKind(choice.kind) && !IsFolderKind(choice.kind)) {
        out.status = ReadStatus::Unsupported;
        return out;
    }
    // From here the previous contents are lost, even if the transfer fails. Dropping both flags
    // keeps a folder read from reporting or placing an older image, whose bytes may still be in
    // image_.
    imageValid_ = false;
    fileListValid_ = false;
    files_.clear();  // with the copies of the last read

    if (choice.kind == DeviceKindT58K) {
        out = ReadSerialImage(record, env);
    } else if (IsDriveKind(choice.kind)) {
        const fs::path root = record.rootPath;
        out = ReadFolderFiles(root, root, record, routes, env, deviceMemory);
    } else {
        // A folder has no drive of its own: its path is taken whole, below the file system's root.
        out = ReadFolderFiles(choice.folder, choice.folder.root_path(), record, routes, env, deviceMemory);
    }
    // The helpers return a fresh outcome whose kind is still -1, so the kind set above was
    // overwritten.
    out.kind = choice.kind;

    caption_ = CaptionState::Empty;

    if (imageValid_) {
        app::Log("Read device successful");
        out.collapseCurrentTree = true;
        const ImageCheck check = CheckImage(image_);
        out.summary = check.StatusText();
        Status(env, out.summary);
        if (const std::string message = check.Message(); !message.empty())
            env.prompter.ShowInfo("strReadCompletedFound", message);
        caption_ = CaptionState::Device;
    } else if (fileListValid_) {
        app::Log("Read device successful");
        caption_ = CaptionState::Device;
    } else if (out.status == ReadStatus::Cancelled) {
        app::Log("Read device interrupted by user");
        env.prompter.ShowInfo("strDeviceTransferCancelled", app::Tr("strDeviceTransferCancelled"));
    } else if (out.status == ReadStatus::Failed) {
        // A folder read explains itself in failure, a serial read through its link result; if
        // neither yields text, the busy-port message stands in.
        std::string text = out.failure.empty() ? LinkErrorText(out.linkResult) : out.failure;
        if (text.empty()) text = app::Tr("strDevicePortBusy");
        app::Log("Read device unsuccessful (" + text + ")");
        env.prompter.ShowError("strReadReceiveError", app::TrF("strReadReceiveError", {text}));
    }
    // What the device-data tree showed goes; it shows what was read now, if anything (files were
    // placed there while they were read).
    if (deviceMemory != nullptr && !out.deviceMemoryChanged && EnsureOpen(*deviceMemory)) {
        // Reached after serial reads and after folder reads that placed nothing. With neither flag
        // set, placing adds nothing but the clearing is still committed, so a failed or cancelled
        // transfer leaves an empty device memory.
        out.placed = PlaceIntoDeviceMemory(*deviceMemory, env.prompter, env.noiseReduction);
        out.deviceMemoryChanged = true;
    }
    return out;
}

// Transfers into a local vector and moves it to image_ only on success, so image_ never holds part
// of a transfer.
ReadOutcome DeviceContents::ReadSerialImage(const DeviceInfoRecord& record, ReadingEnvironment& env) {
    ReadOutcome out;
    env.progress.SetCaption(app::Tr("strReadEstablishing"));
    env.progress.SetMaximum(static_cast<std::int64_t>(image_.size()));
    app::Log("Read device started");
    std::size_t size = 0;
    std::vector<std::uint8_t> image;
    out.linkResult = ReadMemoryImage(env.probe.port, env.probe.baud, size, image, env.progress);
    if (out.linkResult == LinkResult::Ok) {
        image.resize(size);
        image_ = std::move(image);
        imageValid_ = true;
        serialText_ = SerialNumberText(record.SerialNumber());
        out.status = ReadStatus::Image;
    } else {
        image_.clear();
        out.status = out.linkResult == LinkResult::Cancelled ? ReadStatus::Cancelled : ReadStatus::Failed;
    }
    return out;
}

// Scans root, copies the files if they are to outlive the drive, and places them, each step
// running only while fileListValid_ is still true. A stop, a copy error or an empty scan turns the
// flag off, and the status is worked out from it at the end.
ReadOutcome DeviceContents::ReadFolderFiles(const fs::path& root, const fs::path& driveRoot,
                                            const DeviceInfoRecord& record, bool routes, ReadingEnvironment& env,
                                            storage::TdmData* deviceMemory) {
    ReadOutcome out;
    serialText_ = SerialNumberText(record.SerialNumber());
    files_.clear();
    driveRoot_ = driveRoot;
    env.progress.SetCaption(app::Tr("strReadScanning"));
    const std::string folder = root.string();
    {
        // Reset by folder reads only, so a later serial read leaves the list of the last folder
        // read standing.
        unreadable_.clear();
        const std::string_view filter = routes ? kRouteFileFilter : kMeasurementFileFilter;
        // A stopped scan may have found only part of the files, so its list counts as invalid even
        // when it is not empty.
        fileListValid_ = ScanFolder(root, filter, files_, &unreadable_, &env.progress) > 0 && !env.progress.StopRequested();
        // Only the files' names are kept: each file is read, converted and placed into the device
        // memory in turn, and read again by every later placing. Later placings may come after
        // the drive is gone, so they read copies, made here one file at a time.
        const bool copy = fileListValid_ && !env.placedAtOnce;
        const bool place = fileListValid_ && deviceMemory != nullptr && EnsureOpen(*deviceMemory);
        if (copy || place) Status(env, app::Tr("strReadLoading"));
        if (copy) {
            try {
                fileListValid_ = files_.KeepCopies(app::Home::TempDir(), [&env] { return env.progress.StopRequested(); });
            } catch (const Error& e) {
                fileListValid_ = false;
                // Kept as text instead of thrown on, so that ReadChosen can show it and still
                // empty the device memory.
                out.failure = e.what();
            }
        }
        if (fileListValid_ && place) {
            out.placed = PlaceIntoDeviceMemory(*deviceMemory, env.prompter, env.noiseReduction, &env.progress);
            out.deviceMemoryChanged = true;
            // The wait window's Cancel ends the read; Cancel in a collision question only the placing.
            if (out.placed.cancelled && env.progress.StopRequested()) fileListValid_ = false;
        }
    }
    if (!fileListValid_) files_.clear();
    // Tested before failure, so a stop outranks a copy error that came with it and the user sees
    // the cancelled message rather than an error.
    if (env.progress.StopRequested()) {
        out.status = ReadStatus::Cancelled;
        return out;
    }
    if (!out.failure.empty()) {
        out.status = ReadStatus::Failed;
        return out;
    }
    out.status = fileListValid_ ? ReadStatus::Files : ReadStatus::NoFiles;
    if (out.status == ReadStatus::NoFiles) {
        out.summary = app::TrF(routes ? "strReadNoRouteFiles" : "strReadNoMeasurementFiles", {folder});
        out.nothingFound = true;
    } else if (out.deviceMemoryChanged) {
        // How many could be read is known once they were placed.
        const int read = out.placed.filesRead;
        // With 12 files listed and 10 of them read, the text gets 10, 12 and the folder; with none
        // read, nothingFound is set although the scan found names.
        out.summary = app::TrF("strReadFilesRead", {static_cast<std::int64_t>(read),
                                                    static_cast<std::int64_t>(files_.size()), folder});
        out.nothingFound = read == 0;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Buffers

bool DeviceContents::LoadBuffer(app::Prompter& prompter, storage::TdmData* deviceMemory, bool noiseReduction) {
    const auto file = prompter.ChooseFile(app::Tr("strReadLoadBufferCaption"), {}, app::Tr("strReadAllFilesFilter"),
                                          false);
    if (!file) return false;
    return LoadBufferFile(*file, prompter, deviceMemory, noiseReduction) == LoadResult::Loaded;
}

// Asks for the software date, reads the file, and only then replaces the image, checks it and
// places it. Read errors are shown and returned as Failed, but a database error while placing goes
// on to the caller as an exception, with the new image already held.
DeviceContents::LoadResult DeviceContents::LoadBufferFile(const fs::path& file, app::Prompter& prompter, storage::TdmData* deviceMemory,
                                    bool noiseReduction) {
    const app::Button answer = prompter.Ask({app::MessageKind::Warning,
                                             "strReadBufferDateQuestion",
                                             app::Tr("strReadBufferDateQuestion"),
                                             {app::Button::Yes, app::Button::No, app::Button::Cancel}});
    if (answer != app::Button::Yes && answer != app::Button::No) return LoadResult::Cancelled;

    // The image held so far stays until the new one has been read whole: picking a wrong file
    // must not lose what was read from an instrument.
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadImageFile(file);
    } catch (const std::bad_alloc&) {
        prompter.ShowError("strReadNotEnoughMemory", app::Tr("strReadNotEnoughMemory"));
        return LoadResult::Failed;
    } catch (const Error& e) {
        prompter.ShowError(e.what());
        return LoadResult::Failed;
    }
    // An empty result is refused with the same message as a failed allocation, so image_ is not
    // replaced by nothing.
    if (bytes.empty()) {
        prompter.ShowError("strReadNotEnoughMemory", app::Tr("strReadNotEnoughMemory"));
        return LoadResult::Failed;
    }
    image_ = std::move(bytes);
    imageValid_ = true;
    // A buffer comes without a probed record, so the answer supplies the serial text that
    // PlaceInto later passes on: Yes gives 080131999, No gives 071231999.
    serialText_ = std::string(answer == app::Button::Yes ? kNewerBufferSerial : kOlderBufferSerial);

    const ImageCheck check = CheckImage(image_);
    if (const std::string message = check.Message(); !message.empty())
        prompter.ShowInfo("strReadCompletedFound", message);
    if (deviceMemory != nullptr) PlaceIntoDeviceMemory(*deviceMemory, prompter, noiseReduction);
    caption_ = CaptionState::File;
    return LoadResult::Loaded;
}

// Returns false both without a valid image and when no file is chosen; a failed write is thrown by
// SaveBufferFile instead.
bool DeviceContents::SaveBuffer(app::Prompter& prompter) {
    if (!imageValid_) return false;
    const auto file = prompter.ChooseFile(app::Tr("strReadSaveBufferCaption"), {}, app::Tr("strReadAllFilesFilter"),
                                          true);
    if (!file) return false;
    SaveBufferFile(*file);
    return true;
}

// Does not test imageValid_, so callers outside SaveBuffer must check ImageValid first.
void DeviceContents::SaveBufferFile(const fs::path& file) const {
    const std::string_view bytes(reinterpret_cast<const char*>(image_.data()), image_.size());
    if (const auto why = storage::WriteUserOutput(file, bytes))
        throw Error(app::TrF("strDeviceImageUnwritable", {file.string(), *why}));
}

// ---------------------------------------------------------------------------------------------
// Placing

PlacingResult DeviceContents::PlaceInto(storage::TdmData& ctx, const PlacingSelection& selection,
                                        app::Prompter& prompter, bool noiseReduction, app::ProgressSink* progress) {
    if (!imageValid_ && !fileListValid_) return {};
    if (!EnsureOpen(ctx)) return {};
    // Inside PlaceIntoDeviceMemory this transaction nests in the outer one on the same database.
    // Leaving without Commit, by Cancel or exception, undoes the work of this level.
    storage::WriteTransaction tx(ctx);
    PlacingResult result;
    // Image and files are independent: loading a buffer keeps an earlier file list, so one call
    // may place both.
    if (imageValid_) {
        app::Log("Applying buffer to " + ctx.Alias());
        ImagePlacingOptions options;
        options.serialText = serialText_;
        options.noiseReduction = noiseReduction;
        options.defaultPlant = selection.DefaultPlant();
        options.defaultWorkshop = selection.DefaultWorkshop();
        result += PlaceMemoryImage(ctx, image_, options);
    }
    if (fileListValid_) {
        app::Log("Applying files to " + ctx.Alias());
        const PlacingResult files = PlaceFiles(ctx, files_, selection, driveRoot_, prompter, progress);
        // Cancel takes back the whole placing, the image's part included.
        if (files.cancelled) return files;
        result += files;
    }
    tx.Commit();
    return result;
}

// The outer transaction covers clearing and placing together. A Cancel returns normally from
// PlaceInto, so the clearing is committed; an exception skips Commit and the old contents come
// back.
PlacingResult DeviceContents::PlaceIntoDeviceMemory(storage::TdmData& deviceMemory, app::Prompter& prompter,
                                                    bool noiseReduction, app::ProgressSink* progress) {
    if (!EnsureOpen(deviceMemory)) return {};
    storage::WriteTransaction tx(deviceMemory);
    storage::ClearPlant(deviceMemory);
    // The tree was emptied, so its first node is the placeholder: no default names.
    PlacingSelection none;
    none.level = 0;
    none.names[0] = std::string(kPlaceholderName);
    // A Cancel takes back only the placing: the old contents are gone either way.
    const PlacingResult result = PlaceInto(deviceMemory, none, prompter, noiseReduction, progress);
    tx.Commit();
    return result;
}

// ---------------------------------------------------------------------------------------------
// State

std::string DeviceContents::CaptionText() const {
    const char* key = caption_ == CaptionState::Device ? "strReadCaptionDevice"
                      : caption_ == CaptionState::File ? "strReadCaptionFile"
                                                       : "strReadCaptionEmpty";
    return app::TrF("strReadCaption", {app::Tr(key)});
}

void DeviceContents::SetImage(std::vector<std::uint8_t> image, std::string serialText, CaptionState caption) {
    image_ = std::move(image);
    imageValid_ = true;
    serialText_ = std::move(serialText);
    caption_ = caption;
}

void DeviceContents::SetFiles(const FileList& files, fs::path driveRoot, std::string serialText) {
    FoundFiles found;
    for (const FileListEntry& e : files) found.Add(e.Path);
    SetFiles(std::move(found), std::move(driveRoot), std::move(serialText));
}

// Marks the list valid even when it is empty, and touches neither the image nor the caption.
void DeviceContents::SetFiles(FoundFiles files, fs::path driveRoot, std::string serialText) {
    files_ = std::move(files);
    fileListValid_ = true;
    driveRoot_ = std::move(driveRoot);
    serialText_ = std::move(serialText);
}

void DeviceContents::Release() {
    image_.clear();
    // clear alone keeps the capacity, so shrink_to_fit asks for the memory back, which matters for
    // a whole instrument image.
    image_.shrink_to_fit();
    imageValid_ = false;
    files_.clear();
    fileListValid_ = false;
}

}  // namespace vmx::device
