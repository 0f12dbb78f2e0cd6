#include "device/file_placing.h"

#include <array>
#include <map>
#include <optional>

#include "app/texts.h"
#include "device/file_conversion.h"
#include "device/folder_description.h"
#include "device/route_files.h"
#include "storage/placing_rows.h"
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

std::vector<PlacingEntry> ExpandFileList(const FileList& list) {
    std::vector<PlacingEntry> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const FileListEntry& e = list[i];
        if (e.Routes) {
            const std::string folder = fs::path(e.Path).parent_path().string();
            for (std::size_t j = 0; j < e.Routes->Entries.size(); ++j) {
                PlacingEntry t;
                t.path = (fs::path(folder) / ("Template_" + std::to_string(10000 * i + j + 10000) + ".tpl")).string();
                t.routes = &*e.Routes;
                t.entry = j;
                out.push_back(std::move(t));
            }
            continue;
        }
        PlacingEntry p;
        p.path = e.Path;
        p.file = e.File ? &*e.File : nullptr;
        out.push_back(std::move(p));
    }
    return out;
}

std::array<std::string, 4> FolderLevelNames(const std::string& filePath, const fs::path& driveRoot) {
    const std::vector<std::string> folders = FoldersBelow(fs::path(filePath).parent_path(), driveRoot);
    LevelNames names;
    // The innermost folder names the point, the ones above it the route, workshop and plant.
    for (std::size_t k = 0; k < 4 && k < folders.size(); ++k) names[3 - k] = folders[folders.size() - 1 - k];
    return names;
}

PlacingResult PlaceFiles(storage::TdmData& ctx, const FileList& list, const PlacingSelection& selection,
                         const fs::path& driveRoot, app::Prompter& prompter, app::ProgressSink* progress) {
    PlacingResult result;
    result.placed = true;
    const std::vector<PlacingEntry> entries = ExpandFileList(list);

    FolderDescriptions descriptions;
    for (const PlacingEntry& e : entries) {
        if (e.file && e.file->Kind == FileKindFolder) descriptions.Register(e.path, *e.file);
    }
    const LevelNames defaults = selection.FileDefaults();

    storage::Transaction tx(ctx.Db());
    storage::PlacingRows rows(ctx);
    PointResolver points(rows, result);
    app::CollisionRun collisions(prompter);
    auto cancelled = [] {
        // Cancel takes back everything written so far: the transaction is not committed.
        PlacingResult r;
        r.placed = true;
        r.cancelled = true;
        return r;
    };
    for (const PlacingEntry& e : entries) {
        if (progress != nullptr && progress->Cancelled()) return cancelled();
        if (e.file && e.file->Kind == FileKindFolder) continue;
        std::vector<ConvertedMeasurement> records;
        if (e.routes) {
            const RouteTemplate task = TemplateFromRouteEntry(e.routes->Entries[e.entry], e.routes->Version);
            records.push_back(ConvertTemplate(task, FileBaseName(e.path), e.routes->Date));
        } else if (e.file) {
            records = ConvertFile(*e.file, FileBaseName(e.path));
        }
        if (records.empty()) {
            ++result.filesSkipped;
            continue;
        }

        LevelNames names = FolderLevelNames(e.path, driveRoot);
        if (const auto* levels = descriptions.For(e.path)) {
            for (std::size_t k = 0; k < levels->size() && k < names.size(); ++k) names[k] = (*levels)[k];
        }
        // A route entry naming its whole point knows better than the folders it was found in.
        if (e.routes) {
            if (auto own = RoutePointLevels(e.routes->Entries[e.entry].Name)) names = std::move(*own);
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
                default: return cancelled();
            }
        }
    }
    tx.Commit();
    return result;
}

}  // namespace vmx::device
