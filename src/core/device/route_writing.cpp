/*
 * Finds the attached instruments, lets one be chosen and then takes one of two paths. On the
 * serial path the working set is first read into a plan, the plan is laid out as one block of
 * bytes, and that block is sent over the link after the user agrees. On the drive path a
 * single-use writer copies the templates out of the database, asks before it touches the drive,
 * then writes folders and files and reads them back at the end. The order of that template list
 * matters, because the positions in it number the task files. A refusal by the user comes back as
 * a status or flag, while a folder or file that cannot be written is thrown as an error.
 */
#include "device/route_writing.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_set>

#include "app/log.h"
#include "app/texts.h"
#include "app/work_files.h"
#include "base/date_time.h"
#include "base/error.h"
#include "base/regular_file.h"
#include "device/device_contents.h"
#include "device/folder_description.h"
#include "device/memory_image.h"
#include "device/route_files.h"
#include "device/serial_link.h"
#include "device/task_records.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"

namespace vmx::device {
namespace fs = std::filesystem;

namespace {

using IdSets = std::array<std::unordered_set<std::int64_t>, kLevelCount>;

// The header copy is bounded by the shorter of the two sizes, so a short stored header leaves the
// rest zero and a long one is cut.
UploadRow RowOf(const storage::MeasurementRow& m) {
    UploadRow r;
    r.id = m.id;
    r.name = m.name;
    r.type = m.kind;
    r.isTemplate = m.isTemplate;
    r.date = m.creationDate.value_or(0);
    std::copy_n(m.header.begin(), std::min(m.header.size(), r.header.size()), r.header.begin());
    r.remark = m.dataRemark;
    return r;
}

// These kinds are compared with what TemplateDeviceKind reads from the template header, not with
// the measurement's own type. The route file accepts two more, 1 and 11, so such a template can
// become a route entry but gets no task file.
bool DriveTaskKind(int kind) { return kind == 5 || kind == 6 || kind == 9 || kind == 10; }
bool RouteFileKind(int kind) { return kind == 1 || kind == 11 || DriveTaskKind(kind); }

// A node's name as a folder name: separators and control characters cannot be part of one, and
// "." or ".." would leave the drive's tree.
std::string FolderName(const std::string& name) {
    std::string out;
    // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be
    // negative there, compare below 0x20 and be replaced. "Pump 1/2" becomes "Pump 1_2".
    for (char c : name) out += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    if (out.empty() || out == "." || out == "..") out = "_";
    return out;
}

double Now(const std::function<double()>& clock) { return clock ? clock() : base::NowDayCount(); }

}  // namespace

int ImagePlan::Points() const {
    int n = 0;
    for (const UploadRoute& r : routes) n += static_cast<int>(r.points.size());
    return n;
}

// The set only supplies ids. The rows are read again from the storage level by level, which is
// what gives table order, and a node is reached only when its plant, workshop and route are in the
// set too.
ImagePlan CollectImagePlan(storage::TdmData& ctx, const tree::WorkingSet& set, std::optional<int> selectionLevel) {
    IdSets ids;
    for (int level = 0; level < kLevelCount; ++level)
        for (const tree::TreeNode* n : set[static_cast<std::size_t>(level)])
            if (level < 4 || selectionLevel == 4 || n->bold) ids[static_cast<std::size_t>(level)].insert(n->id);
    const auto chosen = [&](int level, std::int64_t id) { return ids[static_cast<std::size_t>(level)].contains(id); };

    ImagePlan plan;
    // When no id passed at level 4, the filter on measurements below is switched off and each
    // chosen point brings all its rows. The flag goes along in the plan because the builder then
    // has to pick out the templates itself.
    plan.rowsChosen = !ids[4].empty();
    for (const auto& plant : storage::ReadChildRows(ctx, 0, 0)) {
        if (!chosen(0, plant.id)) continue;
        for (const auto& shop : storage::ReadChildRows(ctx, 1, plant.id)) {
            if (!chosen(1, shop.id)) continue;
            // Counted before its routes are looked at, so a workshop without a chosen route still
            // counts towards the node limit.
            ++plan.workshops;
            for (const auto& route : storage::ReadChildRows(ctx, 2, shop.id)) {
                if (!chosen(2, route.id)) continue;
                UploadRoute r{route.id, route.name, plant.name, shop.name, {}};
                for (const auto& point : storage::ReadChildRows(ctx, 3, route.id)) {
                    if (!chosen(3, point.id)) continue;
                    UploadPoint p{point.id, point.name, {}};
                    for (const auto& m : storage::ReadChildRows(ctx, 4, point.id)) {
                        if (plan.rowsChosen && !chosen(4, m.id)) continue;
                        // A row that can no longer be read is left out and the walk goes on.
                        if (auto row = storage::ReadMeasurementRow(ctx, m.id)) p.rows.push_back(RowOf(*row));
                    }
                    r.points.push_back(std::move(p));
                }
                plan.routes.push_back(std::move(r));
            }
        }
    }
    return plan;
}

// Works in two passes over the plan: the first counts records to fix the size of the image, the
// second fills the directory and the records. The image starts zeroed, so space that is not filled
// stays zero.
std::optional<BuiltImage> BuildUploadImage(const ImagePlan& plan, int reservedPages, int baud, double now) {
    BuiltImage built;
    built.routes = static_cast<int>(plan.routes.size());
    built.points = plan.Points();
    if (plan.workshops == 0 || built.routes == 0 || built.points == 0) return std::nullopt;
    // Workshops count here although they get no directory entry. The limit also keeps route and
    // point numbers within the single byte they are stored in.
    if (plan.workshops + built.routes + built.points > kMaxImageNodes)
        throw Error(app::TrF("strWriteTooMany", {kMaxImageNodes + 1}));

    // Both passes use this one test. If they differed, the size would no longer match the records
    // that are laid down.
    const auto written = [&](const UploadRow& row) { return plan.rowsChosen || row.isTemplate; };
    // Starts at one record per route, for the route description that follows its tasks.
    std::size_t records = plan.routes.size();
    for (const UploadRoute& r : plan.routes)
        for (const UploadPoint& p : r.points)
            records += static_cast<std::size_t>(std::count_if(p.rows.begin(), p.rows.end(), written));
    // The directory's page is never a data page, whatever the instrument says of its reserve.
    const std::size_t dataStart = static_cast<std::size_t>(std::max(reservedPages, 1)) * kImagePageSize;
    // Rounds up to whole memory blocks: one byte more than a block takes two blocks, exactly one
    // block stays one.
    const std::size_t size = (dataStart + records * kImageRecordSize + kMemoryBlockSize - 1) / kMemoryBlockSize *
                             kMemoryBlockSize;
    built.bytes.assign(size, 0);
    std::span<std::uint8_t> image(built.bytes);

    // The entry and record counters are positions in the directory and in the data area. They
    // advance separately, since a point takes an entry but may have no record.
    std::size_t entry = 0, record = 0;
    int routeNo = 0, pointNo = 0, number = 0;
    // Hands out the data records in sequence. An empty span means the image is full, and the
    // position then stays where it was.
    const auto nextRecord = [&]() -> std::span<std::uint8_t> {
        if (dataStart + (record + 1) * kImageRecordSize > size) return {};
        return image.subspan(dataStart + record++ * kImageRecordSize, kImageRecordSize);
    };
    for (const UploadRoute& r : plan.routes) {
        ++routeNo;
        // A zero in the point place marks the entry as a route. Point numbers start at 1 and run
        // on across routes, so two routes with two points and one point give the point and route
        // pairs 0/1, 1/1, 2/1, 0/2, 3/2.
        PutDirectoryEntry(image.subspan(entry++ * kDirectoryEntrySize, kDirectoryEntrySize), 0,
                          static_cast<std::uint8_t>(routeNo), r.name);
        for (const UploadPoint& p : r.points) {
            ++pointNo;
            PutDirectoryEntry(image.subspan(entry++ * kDirectoryEntrySize, kDirectoryEntrySize),
                              static_cast<std::uint8_t>(pointNo), static_cast<std::uint8_t>(routeNo), p.name);
            for (const UploadRow& row : p.rows) {
                ++number;  // every row visited takes a number, written or not
                // With a plain measurement followed by a template, and no rows chosen, the
                // template is therefore stored as number 2.
                if (!written(row)) continue;
                const auto rec = nextRecord();
                if (rec.empty()) continue;
                PutTaskHead(rec, {static_cast<std::uint8_t>(pointNo), static_cast<std::uint8_t>(routeNo),
                                  static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(row.type), row.date,
                                  row.header, row.remark});
                ++built.tasks;
            }
        }
        // The description takes the next number after the route's rows and carries the number of
        // the last point reached, so it has to come after the loop over the points.
        ++number;
        if (const auto rec = nextRecord(); !rec.empty())
            PutRouteDescription(rec, static_cast<std::uint8_t>(pointNo), static_cast<std::uint8_t>(routeNo),
                                static_cast<std::uint8_t>(number), now, r.plant, r.workshop);
    }
    // The image stores the position of the rate in the list, not the rate itself. The first rate
    // is stored as 0.
    const auto baudAt = std::find(kBaudRates.begin(), kBaudRates.end(), baud);
    image[kBaudIndexOffset] = static_cast<std::uint8_t>(baudAt - kBaudRates.begin());
    return built;
}

// ---- drives ----
namespace {

// A copy of what the drive steps need from a template, taken once so that writing folders and
// files needs no further database reads.
struct DriveTemplate {
    std::int64_t pointId = 0;
    std::string plant;      // the plant's name
    std::string pointPath;  // "Plant/Workshop/Route/Point"
    std::string name;
    int type = 0;
    TemplateHeader header{};
    std::vector<std::uint8_t> taskBlock;
};

// Made for a single run: the lists and the result fill up as it goes and are not cleared. Tree,
// options, prompter and progress are held by reference and must outlive it.
class DriveWriter {
public:
    DriveWriter(const fs::path& root, const tree::PlantTree& tree, const DriveWriteOptions& options,
                app::Prompter& prompter, app::ProgressSink& progress)
        : root_(root), tree_(tree), options_(options), prompter_(prompter), progress_(progress) {}

    DriveWriteResult Run() {
        const std::optional<int> selection = tree::WorkingLevel(tree_);
        if (!selection) return result_;
        // With full paths the folders start at the plants. With relative paths they start at the
        // selection level, except that selected measurements (level 4) start at their points
        // (level 3), because a measurement has no folder.
        int level = 0;
        if (options_.relativePaths) level = *selection == 4 ? 3 : *selection;
        app::Log("WriteData: Uploading started");
        const tree::WorkingSet set = tree::BuildWorkingSet(tree_);
        // WriteFolders uses this to decide which children to enter, so it must be filled before
        // the first folder is written.
        for (const auto& nodes : set) inSet_.insert(nodes.begin(), nodes.end());
        // Collected before the question is asked, so a cancel during this step leaves the drive
        // untouched.
        if (!CollectTemplates(set[4])) return Stop();

        const auto& top = set[static_cast<std::size_t>(level)];
        if (!top.empty()) {
            const app::Question q{app::MessageKind::Confirmation, "strWriteDriveQuestion",
                                  app::TrF("strWriteDriveQuestion", {root_.string()}),
                                  {app::Button::Ok, app::Button::Cancel}};
            if (prompter_.Ask(q) != app::Button::Ok) return Stop();
        }
        for (const tree::TreeNode* node : top) {
            WriteFolders(*node, root_);
            // Needed only when the folders start below the plant, since the folder path then no
            // longer tells which plant, workshop or route lies above.
            if (level != 0) WriteFolderDescription(*node, *selection);
        }
        if (options_.templatesAsRouteFile && !WriteRouteFile()) return Stop();
        app::Log("WriteData: Uploading finished");
        Verify();
        return result_;
    }

private:
    // Files may already be on the drive when the user cancels, for example folder descriptions
    // before the route file question. They are checked here as after a full run.
    DriveWriteResult Stop() {
        result_.stopped = true;
        Verify();
        return result_;
    }

    // The templates among the measurements of the set, in tree order: their place in this list
    // names their task files.
    bool CollectTemplates(const std::vector<tree::TreeNode*>& measurements) {
        // The set makes the membership test cheap, while the walk over the tree supplies the
        // order.
        const std::unordered_set<const tree::TreeNode*> chosen(measurements.begin(), measurements.end());
        std::vector<const tree::TreeNode*> nodes;
        tree_.ForEach([&](tree::TreeNode& n) {
            if (chosen.contains(&n)) nodes.push_back(&n);
        });
        storage::TdmData& ctx = tree_.Context();
        progress_.SetCaption(app::TrF("strWriteForming", {static_cast<std::int64_t>(nodes.size())}));
        progress_.SetMaximum(static_cast<std::int64_t>(nodes.size()));
        std::int64_t done = 0;
        for (const tree::TreeNode* node : nodes) {
            if (progress_.StopRequested()) return false;
            progress_.SetPosition(++done);
            const auto row = storage::ReadMeasurementRow(ctx, node->id);
            // Only nodes that pass this test take a place in the list, so plain measurements do
            // not use up task file numbers.
            if (!row || !row->isTemplate || node->parent == nullptr) continue;
            DriveTemplate t;
            t.pointId = row->pointId;
            // Climbs to the level 0 ancestor. WriteRouteFile compares these names to see whether
            // all entries belong to one plant.
            for (const tree::TreeNode* a = node->parent; a != nullptr; a = a->parent)
                if (a->level == 0) t.plant = a->text;
            t.pointPath = storage::NodePath(ctx, 3, row->pointId);
            t.name = row->name;
            t.type = row->kind;
            std::copy_n(row->header.begin(), std::min(row->header.size(), t.header.size()), t.header.begin());
            t.taskBlock = row->data;
            templates_.push_back(std::move(t));
        }
        return true;
    }

    // A folder that is there already is accepted, so a second write to the same drive works. The
    // extra check catches a path that exists but is not a folder.
    void MakeFolder(const fs::path& dir) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || !fs::is_directory(dir)) throw Error(app::TrF("strWriteFolderUnmade", {dir.string(), ec.message()}));
    }

    // The bytes are moved into the list only after the file is in place, because the view passed
    // to ReplaceFile points into them. They stay in memory until Verify has compared them.
    void Put(const fs::path& file, std::vector<std::uint8_t> bytes) {
        std::string why;
        const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!app::ReplaceFile(file, data, &why)) throw Error(app::TrF("strWriteFileUnwritable", {file.string(), why}));
        result_.files.push_back(file);
        written_.emplace_back(file, std::move(bytes));
    }

    // Goes down to the points at level 3 and makes each folder before anything is put into it.
    // Measurements end the recursion.
    void WriteFolders(const tree::TreeNode& node, const fs::path& parent) {
        if (node.level > 3) return;
        const fs::path dir = parent / FolderName(node.text);
        MakeFolder(dir);
        if (node.level == 3 && !options_.templatesAsRouteFile) {
            // The number in the file name is the template's place in the whole list, plus one, so
            // it does not restart for each point. If the second of three templates is not
            // suitable, the files carry 1 and 3.
            for (std::size_t i = 0; i < templates_.size(); ++i) {
                const DriveTemplate& t = templates_[i];
                if (t.pointId != node.id || t.type != 4 || !DriveTaskKind(TemplateDeviceKind(t.header))) continue;
                Put(dir / TaskFileName(options_.now, static_cast<int>(i) + 1), BuildSpectrumTaskFile(t.header));
                ++result_.taskFiles;
            }
        }
        for (const auto& child : node.children)
            if (inSet_.contains(child.get())) WriteFolders(*child, dir);
    }

    // Must follow WriteFolders for the same node, which makes the folder this file goes into.
    // Names are filled from the node upwards: for a route at selection level 2, levels 0 to 2 get
    // their names and Deepest is 1.
    void WriteFolderDescription(const tree::TreeNode& node, int selection) {
        FolderDescription d;
        d.Deepest = selection - 1;
        for (const tree::TreeNode* n = &node; n != nullptr; n = n->parent)
            if (n->level >= 0 && n->level < 4) d.Names[static_cast<std::size_t>(n->level)] = n->text;
        Put(root_ / FolderName(node.text) / kFolderDescriptionName, BuildFolderDescription(d));
    }

    // False when the user cancelled at the route file question.
    bool WriteRouteFile() {
        // Paths and plants are gathered only from templates that really gave an entry, so a
        // skipped template neither replaces old entries of its point nor affects where the file
        // goes.
        std::vector<std::vector<std::uint8_t>> entries;
        std::set<std::string> paths;
        std::set<std::string> plants;
        for (const DriveTemplate& t : templates_) {
            if (!RouteFileKind(TemplateDeviceKind(t.header))) continue;
            auto e = RouteEntryOfTemplate(options_.routeFileVersion, t.pointPath, t.name, t.type, t.header, t.taskBlock);
            if (!e) continue;
            entries.push_back(std::move(*e));
            paths.insert(t.pointPath);
            plants.insert(t.plant);
        }
        if (entries.empty()) return true;
        // Entries of a single plant go into that plant's folder. With two or more plants the one
        // file lies at the root.
        const fs::path folder = plants.size() == 1 ? root_ / FolderName(*plants.begin()) : root_;
        const fs::path file = folder / kRouteFileName;
        std::error_code ec;
        if (fs::exists(file, ec)) {
            // This answer stands when no callback was given.
            RouteFileAction answer = RouteFileAction::Overwrite;
            if (options_.routeFileAction)
                answer = options_.routeFileAction(app::TrF("strWriteRouteFileExists", {root_.string(), kRouteFileName}));
            // An "all" answer stands for the rest of the write; one route file is written per write.
            if (answer == RouteFileAction::UpdateAll) answer = RouteFileAction::Update;
            if (answer == RouteFileAction::OverwriteAll) answer = RouteFileAction::Overwrite;
            if (answer == RouteFileAction::SkipAll) answer = RouteFileAction::Skip;
            result_.routeFileAnswer = answer;
            // Cancel makes Run stop, whereas Skip keeps the old file and lets the run finish
            // normally.
            if (answer == RouteFileAction::Cancel) return false;
            if (answer == RouteFileAction::Skip) return true;
            if (answer == RouteFileAction::Update) entries = Merged(file, std::move(entries), paths);
        }
        // With relative paths the folders start below the plant, so the plant's folder may not
        // exist yet.
        MakeFolder(folder);
        result_.routeEntries = static_cast<int>(entries.size());
        Put(file, BuildRouteFile(options_.routeFileVersion, entries));
        result_.routeFile = file;
        return true;
    }

    // Update: the tasks of points this write does not touch stay, those of its points are replaced.
    std::vector<std::vector<std::uint8_t>> Merged(const fs::path& file, std::vector<std::vector<std::uint8_t>> entries,
                                                 const std::set<std::string>& paths) const {
        // An old file that cannot be loaded contributes nothing, and the result then holds the new
        // entries alone.
        const auto old = LoadRouteFile(file);
        if (!old) return entries;
        std::vector<std::vector<std::uint8_t>> kept;
        for (const RouteEntry& e : old->Entries) {
            // The low byte comes first here: bytes 1 and 0 give 1, the spectrum form.
            const std::uint16_t form = static_cast<std::uint16_t>(e.Bytes[kRouteTaskFormOffset] |
                                                                  e.Bytes[kRouteTaskFormOffset + 1] << 8);
            // A version 1 file has no room for a whole HEADER.
            if (options_.routeFileVersion != 2 && form != kTaskFormSpectrum) continue;
            // Points are matched by their full path as text. Old entries of a point that has since
            // been renamed or moved are therefore kept beside the new ones.
            if (!paths.contains(e.Name)) kept.push_back(e.Bytes);
        }
        // Kept entries come first in their old order, the new ones after them. BuildRouteFile
        // later pads or cuts each to the entry size of the version being written.
        kept.insert(kept.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        return kept;
    }

    // Reads every file written back; a pulled or failing drive shows here instead of at the
    // next read on the instrument.
    void Verify() const {
        // The limit is one byte above the expected size, so a file that is longer than what was
        // written is noticed as well. The first mismatch throws and the remaining files are not
        // read.
        for (const auto& [file, bytes] : written_) {
            std::vector<std::uint8_t> back;
            if (base::ReadRegularFile(file, bytes.size() + 1, back) != base::FileRead::Ok || back != bytes)
                throw Error(app::TrF("strWriteVerifyFailed", {file.string()}));
        }
    }

    fs::path root_;
    const tree::PlantTree& tree_;
    const DriveWriteOptions& options_;
    app::Prompter& prompter_;
    app::ProgressSink& progress_;
    std::unordered_set<const tree::TreeNode*> inSet_;
    std::vector<DriveTemplate> templates_;
    // One record per Put. A path put twice with different contents would fail in Verify, which
    // compares the file with both.
    std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> written_;
    DriveWriteResult result_;
};

}  // namespace

DriveWriteResult WriteToDrive(const fs::path& root, const tree::PlantTree& tree, const DriveWriteOptions& options,
                              app::Prompter& prompter, app::ProgressSink& progress) {
    return DriveWriter(root, tree, options, prompter, progress).Run();
}

// ---- the command ----
namespace {

// Two questions guard the transfer: one before anything is built, if the instrument seems to hold
// data, and one just before sending. Problems on the way are shown to the user and returned as a
// status.
WriteOutcome WriteSerial(const DeviceInfoRecord& record, const tree::PlantTree& tree, WritingEnvironment& env,
                         DeviceContents* contents) {
    WriteOutcome out;
    out.kind = DeviceKindT58K;
    const int free128 = record.FreeMemory128();
    const int pages = record.ReservedPages();
    // Takes 32 KB per reserved page off the memory and counts the rest in units of 128 bytes,
    // eight to a KB. With 1024 KB and 2 pages that is 960 * 8 = 7680 units.
    const int room128 = (record.NewerMemorySizeKb() - 32 * pages) * 8;
    // An instrument whose free memory is less than all of it still holds measurements.
    const bool holdsData = room128 <= 0 || free128 * 100 / room128 < 100;
    if (holdsData && !env.prompter.Confirm("strWriteDataInDevice", app::Tr("strWriteDataInDevice"))) {
        out.status = WriteStatus::Stopped;
        return out;
    }
    try {
        // The page count and baud rate go into the image itself, so it fits only this instrument
        // and this connection.
        out.image = BuildUploadImage(CollectImagePlan(tree.Context(), tree::BuildWorkingSet(tree), tree::WorkingLevel(tree)),
                                     pages, env.probe.baud, Now(env.clock));
    } catch (const Error& e) {
        env.prompter.ShowError("strWriteTooMany", e.what());
        out.status = WriteStatus::Stopped;
        return out;
    }
    if (!out.image) {
        out.status = WriteStatus::Nothing;
        return out;
    }
    // Done before the transfer question, so the new image is in the contents even if the user then
    // declines or the transfer fails.
    if (contents != nullptr) contents->SetImage(out.image->bytes, SerialNumberText(record.SerialNumber()), CaptionState::Device);

    const std::string question =
        env.probe.port.path.empty()
            ? app::TrF("strWriteStartTransfer", {env.probe.port.number, env.probe.baud})
            : app::TrF("strWriteStartTransferPath", {env.probe.port.path, env.probe.baud});
    if (!env.prompter.Confirm("strWriteStartTransfer", question)) {
        out.status = WriteStatus::Stopped;
        return out;
    }
    env.progress.SetCaption(app::Tr("strReadEstablishing"));
    env.progress.SetMaximum(static_cast<std::int64_t>(out.image->bytes.size()));
    out.link = WriteMemoryImage(env.probe.port, env.probe.baud, out.image->bytes, env.progress);
    env.progress.SetStatusText("");
    env.progress.SetPosition(0);
    // A cancel during the transfer ends as Failed, not Stopped, because part of the image may have
    // been sent by then. An error that has no text of its own is shown as a busy port.
    if (out.link != LinkResult::Ok) {
        out.failure = out.link == LinkResult::Cancelled ? app::Tr("strDeviceTransferCancelled") : LinkErrorText(out.link);
        if (out.failure.empty()) out.failure = app::Tr("strDevicePortBusy");
        env.prompter.ShowError("strWriteTransferError", app::TrF("strWriteTransferError", {out.failure}));
        out.status = WriteStatus::Failed;
        return out;
    }
    env.prompter.ShowInfo("strWriteTransferDone", app::Tr("strWriteTransferDone"));
    out.status = WriteStatus::Written;
    return out;
}

}  // namespace

// Errors from writing a drive are not caught here and reach the caller, unlike the building errors
// of the serial path.
WriteOutcome WriteToChosenDevice(int kind, const DeviceInfoRecord& record, const tree::PlantTree& tree,
                                 WritingEnvironment& env, DeviceContents* contents) {
    if (kind == DeviceKindT58K) return WriteSerial(record, tree, env, contents);
    WriteOutcome out;
    out.kind = kind;
    if (!IsDriveKind(kind)) {
        env.prompter.ShowInfo("strWriteUnsupported", app::Tr("strWriteUnsupported"));
        out.status = WriteStatus::Unsupported;
        return out;
    }
    DriveWriteOptions options;
    options.relativePaths = env.relativePaths;
    options.templatesAsRouteFile = env.templatesAsRouteFile;
    // Layout 2 alone selects the long entries of version 2. Any other value falls back to version
    // 1.
    options.routeFileVersion = record.NewerLayout() == 2 ? 2 : 1;
    options.now = Now(env.clock);
    options.routeFileAction = env.routeFileAction;
    out.drive = WriteToDrive(record.rootPath, tree, options, env.prompter, env.progress);
    // The stop is tested first, so a Stopped outcome can still list files that were written before
    // it.
    out.status = out.drive.stopped ? WriteStatus::Stopped
                 : out.drive.files.empty() ? WriteStatus::Nothing
                                           : WriteStatus::Written;
    return out;
}

WriteOutcome WriteDataToDevice(const tree::PlantTree& tree, WritingEnvironment& env, DeviceContents* contents) {
    app::Log("WriteData:check devices");
    // Declared at function level because the plain pointer below may refer to it until the probe
    // is done.
    std::unique_ptr<VolumeSource> mounted;
    const VolumeSource* volumes = env.volumes;
    if (volumes == nullptr) {
        mounted = std::make_unique<MountedVolumes>();
        volumes = mounted.get();
    }
    // Works on a copy, so the caller's search mask keeps its folder bit.
    ProbeOptions probe = env.probe;
    probe.searchMask &= ~(1 << DeviceKindFolder);  // a folder is never written to
    const ProbeResult found = ProbeDevices(ProbePurpose::Writing, probe, *volumes);
    const auto where = [&](int kind) {
        const std::string& root = found.records[static_cast<std::size_t>(kind)].rootPath;
        return IsSerialKind(kind) ? env.probe.port.DevicePath() : root;
    };
    for (int kind : found.found) app::Log("WriteData:Found " + DeviceKindName(kind) + " at " + where(kind));
    if (found.found.empty()) {
        app::Log("WriteData:No device");
        env.prompter.ShowError("strWriteNoDevice", app::Tr("strWriteNoDevice"));
        return {};
    }
    const DeviceChoice choice = ChooseDevice(env.chooser, found.found, true);
    if (!choice.Chosen()) {
        app::Log("WriteData:No device chosen");
        // The default outcome has the status NoDevice, so declining the choice looks the same to
        // the caller as finding no device. Only the message and the log tell them apart.
        return {};
    }
    app::Log("WriteData:Chosen " + DeviceKindName(choice.kind) + " at " + where(choice.kind));
    // The records are indexed by device kind, not by position in the list of found devices.
    return WriteToChosenDevice(choice.kind, found.records[static_cast<std::size_t>(choice.kind)], tree, env, contents);
}

}  // namespace vmx::device
