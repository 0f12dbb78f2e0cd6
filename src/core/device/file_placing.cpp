#include "device/file_placing.h"

#include <array>
#include <map>
#include <optional>

#include "app/texts.h"
#include "base/error.h"
#include "device/file_loader.h"
#include "device/file_conversion.h"
#include "device/folder_description.h"
#include "device/route_files.h"
#include "storage/placing_rows.h"
#include "storage/write_transaction.h"
#include "base/plant_levels.h"

namespace vmx::device {
namespace {

namespace fs = std::filesystem;
using LevelNames = std::array<std::string, 4>;

// The folders of a path below the part that plays the drive, outermost first.
std::vector<std::string> FoldersBelow(const fs::path& folder, const fs::path& driveRoot) {
    const fs::path f = folder.lexically_normal();
    const fs::path root = driveRoot.lexically_normal();
    auto it = f.begin();
    bool underRoot = !root.empty();
    if (underRoot) {
        auto r = root.begin();
        auto fi = f.begin();
        for (; r != root.end(); ++r) {
            if (r->empty()) continue;  // the trailing "" of "/media/x/"
            if (fi == f.end() || *fi != *r) {
                underRoot = false;
                break;
            }
            ++fi;
        }
        if (underRoot) it = fi;
    }
    std::vector<std::string> out;
    for (; it != f.end(); ++it) {
        const fs::path& part = *it;
        if (part.empty() || part == "." || part == part.root_name() || part == part.root_directory()) continue;
        out.push_back(part.string());
    }
    return out;
}

// Whether `prefix` is `path` or one of its ancestors, compared folder by folder.
bool IsFolderPrefix(const fs::path& prefix, const fs::path& path) {
    auto p = path.begin();
    for (const auto& part : prefix) {
        if (part.empty()) continue;
        if (p == path.end() || *p != part) return false;
        ++p;
    }
    return true;
}

std::size_t Depth(const fs::path& p) {
    std::size_t n = 0;
    for (const auto& part : p) n += part.empty() ? 0 : 1;
    return n;
}

// The folder descriptions of the list by the folder they sit in.
class FolderDescriptions {
public:
    void Register(const std::string& filePath, const LoadedFile& file) {
        if (auto d = ParseFolderDescription(file.Data)) {
            const fs::path folder = fs::path(filePath).parent_path().lexically_normal();
            entries_[folder.string()] = Entry{folder, d->Levels()};
        }
    }
    // The levels of the description whose folder is the longest prefix of the file's path.
    const std::vector<std::string>* For(const std::string& filePath) const {
        const fs::path path = fs::path(filePath).lexically_normal();
        const Entry* best = nullptr;
        std::size_t bestDepth = 0;
        for (const auto& [key, e] : entries_) {
            const std::size_t depth = Depth(e.folder);
            if ((best == nullptr || depth > bestDepth) && IsFolderPrefix(e.folder, path)) {
                best = &e;
                bestDepth = depth;
            }
        }
        return best ? &best->levels : nullptr;
    }

private:
    struct Entry {
        fs::path folder;
        std::vector<std::string> levels;
    };
    std::map<std::string, Entry> entries_;
};

// The point of a file: each level found by name under the one above (plants by name alone) or
// created; a level without a name gets an automatically named node, one per parent within the
// placing so that the files of one folder stay together. Chains already walked are remembered.
class PointResolver {
public:
    PointResolver(storage::PlacingRows& rows, PlacingResult& result) : rows_(rows), result_(result) {}

    struct Point {
        std::int64_t id = 0;
        std::string path;  // the four names joined with "\"
    };

    const Point& Resolve(const LevelNames& names) {
        if (auto it = chains_.find(names); it != chains_.end()) return it->second;
        std::int64_t parent = 0;
        std::string path;
        for (int level = 0; level < kLevelMeasurement; ++level) {
            const std::string& name = names[static_cast<std::size_t>(level)];
            std::string shown = name;
            if (name.empty()) {
                const auto key = std::make_pair(level, parent);
                if (auto u = untitled_.find(key); u != untitled_.end()) {
                    parent = u->second.first;
                    shown = u->second.second;
                } else {
                    shown = rows_.AutoName(level);
                    parent = Create(level, parent, shown);
                    untitled_.emplace(key, std::make_pair(parent, shown));
                }
            } else if (auto id = rows_.FindChild(level, parent, name)) {
                parent = *id;
            } else {
                parent = Create(level, parent, name);
            }
            path += (level == kLevelPlant ? "" : "\\") + shown;
        }
        return chains_.emplace(names, Point{parent, path}).first->second;
    }

private:
    std::int64_t Create(int level, std::int64_t parent, const std::string& name) {
        ++result_.nodesCreated;
        return rows_.CreateChild(level, parent, name);
    }

    storage::PlacingRows& rows_;
    PlacingResult& result_;
    std::map<LevelNames, Point> chains_;
    std::map<std::pair<int, std::int64_t>, std::pair<std::int64_t, std::string>> untitled_;
};

records::MeasurementRow RowOf(ConvertedMeasurement&& m, std::int64_t pointId) {
    records::MeasurementRow row;
    row.pointId = pointId;
    row.name = std::move(m.Name);
    row.kind = m.Type;
    row.isTemplate = m.IsTemplate;
    // Templates keep the stored form of every template: no date and no alarm state.
    row.alarm = m.IsTemplate ? 0 : 1;
    if (!m.IsTemplate) row.creationDate = m.CreationDate;
    row.header = std::move(m.Header);
    row.data = std::move(m.Data);
    return row;
}

}  // namespace

std::array<std::string, 4> FolderLevelNames(const std::string& filePath, const fs::path& driveRoot) {
    const std::vector<std::string> folders = FoldersBelow(fs::path(filePath).parent_path(), driveRoot);
    LevelNames names;
    // The innermost folder names the point, the ones above it the route, workshop and plant.
    for (std::size_t k = 0; k < 4 && k < folders.size(); ++k) names[3 - k] = folders[folders.size() - 1 - k];
    return names;
}

PlacingResult PlaceFiles(storage::TdmData& ctx, FileSource& files, const PlacingSelection& selection,
                         const fs::path& driveRoot, app::Prompter& prompter, app::ProgressSink* progress) {
    PlacingResult result;
    result.placed = true;
    const std::size_t count = files.Count();
    auto isDescription = [&files](std::size_t i) {
        const fs::path path = files.Path(i);
        return FileKindOfExtension(path.extension().string()) == FileKindFolder && !IsRouteFileName(path);
    };

    FolderDescriptions descriptions;
    std::vector<std::size_t> unreadDescriptions;
    for (std::size_t i = 0; i < count; ++i) {
        if (!isDescription(i)) continue;
        const FileListEntry& e = files.Load(i);
        if (e.File && e.File->Kind == FileKindFolder) {
            descriptions.Register(e.Path, *e.File);
            ++result.filesRead;
        } else {
            unreadDescriptions.push_back(i);
        }
    }
    const LevelNames defaults = selection.FileDefaults();

    storage::WriteTransaction tx(ctx);
    storage::PlacingRows rows(ctx);
    PointResolver points(rows, result);
    app::CollisionRun collisions(prompter);
    // False when the placing ends here (Cancel).
    auto place = [&](const std::string& path, std::vector<ConvertedMeasurement> records,
                     const RouteEntry* routeEntry) {
        if (records.empty()) {
            ++result.filesSkipped;
            return true;
        }
        LevelNames names = FolderLevelNames(path, driveRoot);
        if (const auto* levels = descriptions.For(path)) {
            for (std::size_t k = 0; k < levels->size() && k < names.size(); ++k) names[k] = (*levels)[k];
        }
        // A route entry naming its whole point knows better than the folders it was found in.
        if (routeEntry != nullptr) {
            if (auto own = RoutePointLevels(routeEntry->Name)) names = std::move(*own);
        }
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (names[k].empty()) names[k] = defaults[k];
        }
        const PointResolver::Point& point = points.Resolve(names);

        for (ConvertedMeasurement& m : records) {
            // Names carry the kind in the language of their day: the same measurement placed
            // again after a language switch is found by what it is.
            auto existing = rows.FindChild(4, point.id, m.Name);
            if (!existing && !m.IsTemplate)
                existing = rows.FindSameMeasurement(point.id, m.Type, m.CreationDate, m.Header, m.Data);
            app::CollisionChoice choice = app::CollisionChoice::Create;
            if (existing) {
                choice = collisions.Decide(app::TrF("strPlaceMeasurementExists", {point.path, m.Name}));
            }
            switch (choice) {
                case app::CollisionChoice::Replace:
                    rows.ReplaceMeasurement(*existing, RowOf(std::move(m), point.id));
                    ++result.measurementsReplaced;
                    break;
                case app::CollisionChoice::Create:
                    rows.AddMeasurement(RowOf(std::move(m), point.id));
                    ++result.measurementsAdded;
                    break;
                case app::CollisionChoice::Skip: ++result.measurementsSkipped; break;
                default: return false;
            }
        }
        return true;
    };
    auto cancelled = [] {
        // Cancel takes back everything written so far: the transaction is not committed.
        PlacingResult r;
        r.placed = true;
        r.cancelled = true;
        return r;
    };
    std::size_t nextUnread = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (progress != nullptr && progress->StopRequested()) return cancelled();
        if (isDescription(i)) {
            // Read in the first pass; one that could not be read counts as skipped here, in its place.
            if (nextUnread < unreadDescriptions.size() && unreadDescriptions[nextUnread] == i) {
                ++nextUnread;
                ++result.filesSkipped;
            }
            continue;
        }
        const FileListEntry& e = files.Load(i);
        if (e.Loaded()) ++result.filesRead;
        if (e.Routes) {
            // One template per task, named after the route file's folder and its place in the list.
            const fs::path folder = fs::path(e.Path).parent_path();
            for (std::size_t j = 0; j < e.Routes->Entries.size(); ++j) {
                if (j > 0 && progress != nullptr && progress->StopRequested()) return cancelled();
                const std::string path =
                    (folder / ("Template_" + std::to_string(10000 * i + j + 10000) + ".tpl")).string();
                const RouteEntry& entry = e.Routes->Entries[j];
                const RouteTemplate task = TemplateFromRouteEntry(entry, e.Routes->Version);
                std::vector<ConvertedMeasurement> records;
                records.push_back(ConvertTemplate(task, FileBaseName(path), e.Routes->Date));
                if (!place(path, std::move(records), &entry)) return cancelled();
            }
            continue;
        }
        std::vector<ConvertedMeasurement> records;
        if (e.File) records = ConvertFile(*e.File, FileBaseName(e.Path));
        if (!place(e.Path, std::move(records), nullptr)) return cancelled();
    }
    tx.Commit();
    return result;
}

namespace {

// A list as a source: its loaded entries as they are, the others read into one slot in turn.
class ListSource final : public FileSource {
public:
    explicit ListSource(const FileList& list) : list_(list) {}
    std::size_t Count() const override { return list_.size(); }
    std::string Path(std::size_t i) const override { return list_[i].Path; }
    const FileListEntry& Load(std::size_t i) override {
        if (list_[i].Loaded()) return list_[i];
        slot_ = FileListEntry{list_[i].Path, {}, {}};
        LoadEntry(slot_);
        return slot_;
    }

private:
    const FileList& list_;
    FileListEntry slot_;
};

// The files a read found, each read again (from its copy when copies are kept) into one slot and
// checked against its stamp.
class FoundSource final : public FileSource {
public:
    explicit FoundSource(const FoundFiles& found) : found_(found) {}
    std::size_t Count() const override { return found_.size(); }
    std::string Path(std::size_t i) const override { return found_.Path(i); }
    const FileListEntry& Load(std::size_t i) override {
        slot_ = FileListEntry{found_.Path(i), {}, {}};
        const fs::path source = found_.Source(i);
        // A file that could not be looked at (or copied) when it was found was not readable then either.
        if (const auto& then = found_.Stamp(i)) {
            if (StampOf(source) != then) throw Error(app::TrF("strReadFileChanged", {slot_.Path}));
        }
        LoadEntry(slot_, source);
        return slot_;
    }

private:
    const FoundFiles& found_;
    FileListEntry slot_;
};

}  // namespace

PlacingResult PlaceFiles(storage::TdmData& ctx, const FileList& list, const PlacingSelection& selection,
                         const fs::path& driveRoot, app::Prompter& prompter, app::ProgressSink* progress) {
    ListSource source(list);
    return PlaceFiles(ctx, source, selection, driveRoot, prompter, progress);
}

PlacingResult PlaceFiles(storage::TdmData& ctx, const FoundFiles& found, const PlacingSelection& selection,
                         const fs::path& driveRoot, app::Prompter& prompter, app::ProgressSink* progress) {
    FoundSource source(found);
    return PlaceFiles(ctx, source, selection, driveRoot, prompter, progress);
}

}  // namespace vmx::device
