/*
 * Copies the plant tree of one database folder into another, with the masks, pictures and settings
 * attached to its nodes. RunTransfer judges both folders, creates or upgrades databases where
 * needed, opens a context on each and calls CopyPlant, which puts the whole copy into one write
 * transaction. Inside it a Copier walks the tree from the top, handing each node's id in the
 * target down to its children. ReleaseFolders closes contexts already open on the two folders, and
 * CopyTableFrom replaces a single table.
 */
#include "maintenance/transfer.h"

#include <algorithm>
#include <set>
#include <vector>

#include "app/texts.h"
#include "base/error.h"
#include "base/oem_text.h"
#include "storage/dm_data.h"
#include "storage/mask_rows.h"
#include "storage/plant_rows.h"
#include "storage/session.h"
#include "storage/transfer_rows.h"
#include "storage/upgrade.h"
#include "storage/versions.h"
#include "storage/write_transaction.h"

namespace fs = std::filesystem;

namespace vmx::maintenance {

namespace {

using storage::TdmData;

// The two contexts are alive at the same time, so their session and alias names must differ from
// each other.
constexpr storage::ContextNames kSourceNames{"Session_TR1", "VELMRX_TR1"};
constexpr storage::ContextNames kTargetNames{"Session_TR2", "VELMRX_TR2"};

// Serves one run: the lists, maps and counters are filled as it goes and not cleared. It holds
// references, so contexts, options, prompter and progress must outlive it.
class Copier {
public:
    Copier(TdmData& source, TdmData& target, const TransferOptions& options, app::Prompter& prompter,
           app::ProgressSink& progress)
        : src_(source), dst_(target), opt_(options), prompter_(prompter), progress_(progress) {}

    TransferStats Run() {
        progress_.SetCaption(app::Tr("strTransferCaption"));
        const std::int64_t maximum =
            storage::PlantRowCount(src_) + (opt_.masksUnused ? storage::MaskCount(src_) : 0);
        progress_.SetMaximum(maximum);
        progress_.SetPosition(0);
        // The marks come first, because both FillDeletedLists and Walk read them.
        for (const storage::NodeKey& k : storage::DeletedNodeKeys(src_)) marked_[k.level].insert(k.id);
        // Without this list Walk could not tell which undeleted nodes lead to a deleted one. With
        // both the deleted and notDeleted options off, nothing is copied.
        if (opt_.deleted) FillDeletedLists();
        Walk(kLevelPlant, 0, 0);
        if (opt_.masksUnused) CopyUnusedMasks(maximum);
        return stats_;
    }

private:
    // Deleted nodes and every ancestor of one, per level.
    void FillDeletedLists() {
        // Climbs from each deleted node to the top. If nodes 7 and 8 of level 3 share parent 2,
        // node 7 enters itself, 2 and what lies above; node 8 enters itself, finds 2 present and
        // stops. A missing row ends the climb too.
        for (int level = 0; level < kLevelCount; ++level) {
            for (std::int64_t id : marked_[level]) {
                std::int64_t current = id;
                for (int l = level; l >= 0; --l) {
                    if (!withDeleted_[l].insert(current).second) break;  // its ancestors are in already
                    if (l == 0) break;
                    const auto row = storage::ReadNodeRow(src_, l, current);
                    if (!row) break;
                    current = row->pid;
                }
            }
        }
    }

    // Tells whether a level is needed at all. With levels 0 and 2 chosen, level 1 gives true,
    // because its nodes must carry those of level 2, and level 3 gives false.
    bool ChosenAtOrBelow(int level) const {
        for (int l = level; l < kLevelCount; ++l) {
            if (opt_.levels[static_cast<std::size_t>(l)]) return true;
        }
        return false;
    }

    // Yes throws, so the transaction around the run is not committed. No clears the stop request;
    // otherwise the next row would ask again.
    void CheckInterrupt() {
        if (!progress_.StopRequested()) return;
        if (prompter_.Ask({app::MessageKind::Warning, "strTransferPaused", app::Tr("strTransferPaused"),
                           {app::Button::Yes, app::Button::No}}) == app::Button::Yes) {
            throw vmx::Error(app::Tr("strTransferInterrupted"));
        }
        progress_.Token().Reset();
    }

    // Each node is settled before its children, because they are written under its id in the
    // target. The recursion ends at the measurement level.
    void Walk(int level, std::int64_t sourceParent, std::int64_t targetParent) {
        const bool chosen = opt_.levels[static_cast<std::size_t>(level)];
        for (const storage::NodeRowInfo& row : storage::ReadChildRows(src_, level, sourceParent)) {
            CheckInterrupt();
            const bool own = marked_[level].count(row.id) != 0;
            // Leaving a node out leaves out everything below it, as the walk does not go down from
            // here.
            if (!opt_.deleted && own) continue;
            // Only deleted nodes are wanted, so a node stays if it is one or has one below it. An
            // undeleted child of a deleted node is left out unless it leads to another deleted
            // one.
            if (!opt_.notDeleted && withDeleted_[level].count(row.id) == 0) continue;

            const bool renames = level < kLevelMeasurement && chosen && opt_.RenameCounts();
            // When renaming, the returned id can be nonzero although the name is free, as it
            // belongs to the last namesake met. The tests below therefore look at renames as well
            // as at the id.
            const CopyName name = UniqueCopyName(dst_, level, targetParent, row.name, !renames);
            std::int64_t targetId = name.namesakeId;
            // Say "Pump" exists in the target as node 12 and the level is chosen. With replace it
            // is written over 12, with renaming it becomes a new node "Pump_1", and with neither
            // 12 is used as it stands. Where no level from here down is chosen, nothing is copied
            // and the id may be 0.
            const bool reuse = (name.namesakeId != 0 && chosen && !opt_.replace && !renames) || !ChosenAtOrBelow(level);
            if (reuse) {
                ++stats_.reused[static_cast<std::size_t>(level)];
            } else {
                // A level that is not chosen but lies above a chosen one is written onto its
                // namesake, so the path does not gain a second node of the same name.
                const bool overwrite = name.namesakeId != 0 && !renames && (opt_.replace || !chosen);
                targetId = *storage::CopyNodeRow(src_, dst_, level, row.id, targetParent, name.name,
                                                 overwrite ? std::optional<std::int64_t>(name.namesakeId) : std::nullopt);
                ++stats_.copied[static_cast<std::size_t>(level)];
                CopyAttached(level, row.id, targetId);
            }
            if (targetId != 0) {
                // The deletion mark follows the source in both directions, for reused nodes as
                // well as copied ones.
                const bool targetMarked = storage::IsMarkedDeleted(dst_, targetId, level);
                if (own && !targetMarked) storage::MarkDeleted(dst_, targetId, level);
                if (!own && targetMarked) storage::UnmarkDeleted(dst_, targetId, level);
            }
            if (level < kLevelMeasurement) Walk(level + 1, row.id, targetId);
            progress_.Step();
        }
    }

    // Called for nodes that were copied or written over; a reused node keeps the attachments it
    // has.
    void CopyAttached(int level, std::int64_t sourceId, std::int64_t targetId) {
        if (opt_.reportSettings) storage::CopyReportSettings(src_, dst_, level, sourceId, targetId);
        if (opt_.semaphores) storage::CopyNodeMarkers(src_, dst_, level, sourceId, targetId);
        if (level == kLevelPoint && opt_.masksUsed) CopyPointMasks(sourceId, targetId);
        if (opt_.pictures) CopyPictures(level, sourceId, targetId);
    }

    // The destination mask for a source mask: found by name, overwritten, copied under a free name
    // or taken as it is, by the mask options. A mask is copied once per transfer; later points
    // linking it are linked to that copy.
    std::optional<std::int64_t> TargetMask(std::int64_t sourceMask) {
        if (auto it = masks_.find(sourceMask); it != masks_.end()) return it->second;
        const auto mask = storage::ReadMaskRow(src_, sourceMask);
        if (!mask) return std::nullopt;
        const auto namesake = storage::FindMaskNamed(dst_, mask->name);
        std::optional<std::int64_t> id = namesake;
        // With a namesake in the target, replace writes over it, renaming makes a copy under a
        // free name, and with neither its id is taken and not counted. Replace is tested first, so
        // it wins over renaming.
        if (namesake && opt_.maskReplace) {
            id = storage::CopyMaskRow(src_, dst_, sourceMask, mask->name, namesake);
            ++stats_.masks;
        } else if (!namesake || opt_.MaskRenameCounts()) {
            const std::string name = namesake ? storage::FreeMaskName(dst_, mask->name) : mask->name;
            id = storage::CopyMaskRow(src_, dst_, sourceMask, name, std::nullopt);
            ++stats_.masks;
        }
        masks_[sourceMask] = id;
        return id;
    }

    void CopyPointMasks(std::int64_t sourcePoint, std::int64_t targetPoint) {
        for (std::int64_t mid : storage::LinkedMaskIds(src_, sourcePoint)) {
            const auto id = TargetMask(mid);
            // The mask is brought over even when links are not wanted; the option only decides
            // whether the point is joined to it.
            if (id && opt_.maskLinks) storage::AddMaskLinkOnce(dst_, targetPoint, *id);
        }
    }

    // Walk meets masks only through the links of points, so those without a link need this pass of
    // their own.
    void CopyUnusedMasks(std::int64_t maximum) {
        progress_.SetCaption(app::Tr("strMaskTransferCaption"));
        progress_.SetMaximum(maximum);
        for (std::int64_t mid : storage::UnlinkedMaskIds(src_)) {
            CheckInterrupt();
            if (masks_.count(mid) == 0) TargetMask(mid);
            progress_.Step();
        }
    }

    void CopyPictures(int level, std::int64_t sourceId, std::int64_t targetId) {
        for (const storage::PictureLinkRow& link : storage::PictureLinksOf(src_, level, sourceId)) {
            std::optional<std::int64_t> picture;
            if (auto it = pictures_.find(link.pictureId); it != pictures_.end()) {
                picture = it->second;
            } else {
                picture = storage::CopyPictureByName(src_, dst_, link.pictureId);
                // A failed copy is remembered too, so the picture is neither tried again nor
                // linked. However many nodes show a picture, it is copied and counted once.
                pictures_[link.pictureId] = picture;
                if (picture) ++stats_.pictures;
            }
            if (picture) storage::WritePictureLink(dst_, link, level, targetId, *picture);
        }
    }

    TdmData& src_;
    TdmData& dst_;
    const TransferOptions& opt_;
    app::Prompter& prompter_;
    app::ProgressSink& progress_;
    TransferStats stats_;
    std::array<std::set<std::int64_t>, kLevelCount> marked_;
    // Filled only when deleted nodes are wanted, otherwise empty.
    std::array<std::set<std::int64_t>, kLevelCount> withDeleted_;
    std::map<std::int64_t, std::optional<std::int64_t>> masks_;     // handled masks: source -> destination
    std::map<std::int64_t, std::optional<std::int64_t>> pictures_;  // handled pictures
};

// For " Data" followed by a tab, the first and last kept characters are at 1 and 4, so 4 are
// taken. A text of blanks alone gives an empty one.
std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool Older(const fs::path& folder) {
    return storage::NeedsUpgrade(folder, storage::kMainContext);
}

}  // namespace

// Judges a folder by which files of its version are present, not by what its tables hold. Of ten
// expected files, ten give Healthy, three give Corrupted and none gives Empty. An Empty result
// carries no version, and a blank path returns the status as constructed.
FolderStatus InspectFolder(const fs::path& folder) {
    FolderStatus status;
    if (Trimmed(folder.string()).empty()) return status;
    std::error_code ec;
    status.version = storage::DetectDatabaseVersion(folder);
    int present = 0;
    int total = 0;
    try {
        total = static_cast<int>(storage::VersionFiles(status.version).size());
        present = storage::CountPresentFiles(folder, status.version);
    } catch (const vmx::Error&) {
        // An unreadable Config or an unknown version: something is there, but not whole.
        status.state = fs::exists(folder / storage::kDatabaseFileName, ec) ? FolderState::Corrupted : FolderState::Empty;
        if (status.state == FolderState::Empty) status.version.clear();
        return status;
    }
    if (present == total) {
        status.state = FolderState::Healthy;
    } else if (present > 0) {
        status.state = FolderState::Corrupted;
    } else {
        status.state = FolderState::Empty;
        status.version.clear();
    }
    return status;
}

std::string StateWord(FolderState state) {
    switch (state) {
        case FolderState::Healthy: return app::Tr("strStateHealthy");
        case FolderState::Corrupted: return app::Tr("strStateCorrupted");
        case FolderState::Empty: return app::Tr("strStateEmpty");
        case FolderState::NoPath: return {};
    }
    return {};
}

// With keep, the name stays and the namesake's id is returned, or 0 if there is none. Without it,
// numbers are tried until a name is free: if "Pump" and "Pump_1" exist, the result is "Pump_2"
// with the id of "Pump_1", the last one found.
CopyName UniqueCopyName(TdmData& target, int level, std::int64_t parentId, const std::string& name, bool keep) {
    const std::size_t size = static_cast<std::size_t>(storage::NodeNameLength(level));
    CopyName result{name, 0};
    std::string stem = name;
    std::string suffix;
    for (int k = 1;; ++k) {
        const auto found = storage::FindNamesake(target, level, parentId, stem + suffix);
        if (!found) break;
        result.namesakeId = *found;
        if (keep) break;
        suffix = "_" + std::to_string(k);
        const std::string whole = stem + suffix;
        // The stem gives way so that the number fits. With a limit of 10, "Compressor" and "_1"
        // become "Compress_1", and at "_10" the stem shrinks again to "Compres_10". A size of 0
        // means no limit.
        if (size > 0 && base::Utf8Left(whole, size) != whole) stem = base::Utf8Left(stem, size > suffix.size() ? size - suffix.size() : 0);
    }
    result.name = stem + suffix;
    return result;
}

TransferStats CopyPlant(TdmData& source, TdmData& target, const TransferOptions& options, app::Prompter& prompter,
                        app::ProgressSink& progress) {
    // Opened before the first write and committed after the last, so an exception from the run
    // leaves without a commit.
    storage::WriteTransaction tx(target);
    TransferStats stats = Copier(source, target, options, prompter, progress).Run();
    tx.Commit();
    return stats;
}

// False means that the user declined, a step before the copy did not succeed, or the failure was
// already shown.
bool RunTransfer(const fs::path& source, const fs::path& target, const TransferOptions& options,
                 app::Prompter& prompter, app::ProgressSink& progress, TransferStats* stats) {
    if (InspectFolder(source).state != FolderState::Healthy) {
        prompter.ShowError("strTransferSourceBad", app::Tr("strTransferSourceBad"));
        return false;
    }
    FolderStatus dst = InspectFolder(target);
    // An empty path has no database to write into: refused like a corrupted one.
    if (dst.state == FolderState::Corrupted || dst.state == FolderState::NoPath) {
        prompter.ShowError("strTransferTargetBad", app::Tr("strTransferTargetBad"));
        return false;
    }
    if (dst.state == FolderState::Empty) {
        if (!prompter.Confirm("strTransferCreateTarget", app::Tr("strTransferCreateTarget"))) return false;
        const int language = static_cast<int>(app::TextTable::Instance().ActiveLanguage());
        if (!storage::CreateEmptyDatabase(target, language, true, prompter, &progress)) return false;
    }
    // Both folders are brought up to date before the contexts open them. This can change the
    // source folder too, although the transfer itself only reads from it.
    if (Older(source) && !storage::UpgradeDatabase(source, prompter, progress)) return false;
    if (Older(target) && !storage::UpgradeDatabase(target, prompter, progress)) return false;

    TdmData src(std::string(kSourceNames.session), std::string(kSourceNames.alias));
    TdmData dstCtx(std::string(kTargetNames.session), std::string(kTargetNames.alias));
    try {
        src.SetFolder(source);
        dstCtx.SetFolder(target);
        src.ReopenAll();
        dstCtx.ReopenAll();
        const TransferStats made = CopyPlant(src, dstCtx, options, prompter, progress);
        // Written only on success; after a failure the caller's object keeps its old values.
        if (stats != nullptr) *stats = made;
    } catch (const vmx::SilentCancel&) {
        // Caught ahead of the general handler, so a silent cancel reaches the caller without an
        // error message.
        throw;
    } catch (const std::exception& e) {
        // The destination's transaction was rolled back: it is as it was before the transfer.
        app::Log(e.what());
        prompter.ShowFailure(e);
        prompter.ShowError("strTransferFailed", app::Tr("strTransferFailed"));
        return false;
    }
    prompter.ShowInfo("strTransferDone", app::Tr("strTransferDone"));
    return true;
}

bool ReleaseFolders(TdmData& main, TdmData& additional, const fs::path& source, const fs::path& target,
                    app::Prompter& prompter) {
    // "Data", "Data/" and "./Data/" name one folder; letter case is ignored as the old system did.
    auto text = [](const fs::path& p) {
        // Normalising "./Data/" gives "Data/" with the slash kept, so the loop below removes it.
        // The size test there leaves a lone "/" intact.
        std::string s = fs::path(Trimmed(p.string())).lexically_normal().string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    };
    auto on = [&](const TdmData& ctx) {
        const std::string folder = text(ctx.Folder());
        auto same = [&](const fs::path& p) {
            // Blank paths are ruled out first, since two of them would otherwise compare as the
            // same folder.
            return !folder.empty() && !text(p).empty() && base::EqualsIgnoreCase(text(p), folder);
        };
        return ctx.AllTablesOpen() && (same(source) || same(target));
    };
    // Both contexts are judged before asking, so one question covers both, and a refusal closes
    // neither.
    const bool mainOn = on(main);
    const bool additionalOn = on(additional);
    if (!mainOn && !additionalOn) return true;
    if (prompter.Ask({app::MessageKind::Warning, "strReleaseFolders", app::Tr("strReleaseFolders"),
                      {app::Button::Yes, app::Button::No}}) != app::Button::Yes) {
        return false;
    }
    if (mainOn) main.CloseAll();
    if (additionalOn) additional.CloseAll();
    return true;
}

void CopyTableFrom(const fs::path& source, const fs::path& target, std::string_view table) {
    // Flushes before the two contexts below are set on their folders, so they do not start from
    // files that lag behind. No question is asked here, and exceptions go to the caller.
    TdmData::FlushAll();
    TdmData src(std::string(kSourceNames.session), std::string(kSourceNames.alias));
    TdmData dst(std::string(kTargetNames.session), std::string(kTargetNames.alias));
    src.SetFolder(source);
    dst.SetFolder(target);
    storage::ReplaceTableFrom(src, dst, table);
}

}  // namespace vmx::maintenance
