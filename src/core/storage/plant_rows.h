#pragma once
// Rows of the five plant levels: finding nodes by name, creating, deletion marks and purging,
// measurement alarms, copying a node's row within one database or into another, and reading a
// whole level for building a tree. Names are bound as parameters and compared exactly.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dm_data.h"

namespace vmx::storage {

// A node is identified by its level (0 plant .. 4 measurement) and its ID in that level's table.
struct NodeKey {
    int level = 0;
    std::int64_t id = 0;
    bool operator==(const NodeKey&) const = default;
};

// Throws vmx::Error for a level outside 0..4.
void CheckLevel(int level);

// The first row of the level (in ID order) with that name; `partial` matches a prefix.
std::optional<std::int64_t> FindNodeByName(TdmData& ctx, int level, std::string_view name, bool partial);
// The same among the rows with that parent (level 0 ignores the parent).
std::optional<std::int64_t> FindChildByName(TdmData& ctx, int level, std::int64_t parentId, std::string_view name,
                                            bool partial);
// The first row with that parent (ID order) whose name equals `name` exactly and whose ID is not
// in `skip`.
std::optional<std::int64_t> FindChildByNameExcept(TdmData& ctx, int level, std::int64_t parentId,
                                                  std::string_view name, std::span<const std::int64_t> skip);
// Appends a row with the name (cut to the field) and, above level 0, the parent. Returns its ID.
std::int64_t CreateNode(TdmData& ctx, int level, std::string_view name, std::int64_t parentId);
// "Untitled plant" ... followed by the smallest counter from 1 that no row of the level has.
std::string AutoName(TdmData& ctx, int level);

// The row's name, parent (0 for a plant); nullopt when the row does not exist.
struct NodeRowInfo {
    std::int64_t id = 0;
    std::int64_t pid = 0;
    std::string name;
};
std::optional<NodeRowInfo> ReadNodeRow(TdmData& ctx, int level, std::int64_t id);
// The rows with that parent (level 0: every plant) in ID order.
std::vector<NodeRowInfo> ReadChildRows(TdmData& ctx, int level, std::int64_t parentId);
// CREATION_DATE of the row; nullopt when it is null or the row does not exist.
std::optional<double> NodeCreationDate(TdmData& ctx, int level, std::int64_t id);
bool RenameNode(TdmData& ctx, int level, std::int64_t id, std::string_view name);
// Sets PID; false when the row does not exist.
bool SetNodeParent(TdmData& ctx, int level, std::int64_t id, std::int64_t parentId);

bool IsMarkedDeleted(TdmData& ctx, std::int64_t id, int level);
// Already marked: deletes the row for good with everything that depends on it and returns true.
// Otherwise marks every unmarked descendant first, then the row, and returns false. One
// transaction (joining a running one).
bool MarkDeleted(TdmData& ctx, std::int64_t id, int level);
void UnmarkDeleted(TdmData& ctx, std::int64_t id, int level);
// Deletes for good every marked node at or below (level, id); returns true when the node itself
// went. One transaction (joining a running one).
bool PurgeDeleted(TdmData& ctx, std::int64_t id, int level);
// The same from the root: every marked node of the database. Returns the number of rows purged
// at their own level (descendants that went with them are not counted).
int PurgeAllDeleted(TdmData& ctx);

// Stores ALARM of a measurement when it differs; true when it was written. MODIFICATION_DATE is
// left as it is: an alarm derived from the stored values is no edit of the measurement.
bool StoreMeasurementAlarm(TdmData& ctx, std::int64_t measurementId, int value);
// The stored alarm state of a point (0 when it has none or does not exist).
int StoredPointAlarm(TdmData& ctx, std::int64_t pointId);

// Number of measurement templates.
std::int64_t TemplateCount(TdmData& ctx);

// Rotation speed of a measuring point: false / nullopt when there is no such point (a null speed
// reads as 0).
bool SetPointTacho(TdmData& ctx, std::int64_t pointId, double tacho);
std::optional<double> GetPointTacho(TdmData& ctx, std::int64_t pointId);

struct MeasurementInfo {
    bool isTemplate = false;
    int kind = 0;
    std::optional<double> creationDate;  // null for templates
    // For kinds above 2: the measured quantity and the number of lines or points.
    int quantity = 0;
    int lineCount = 0;
};
std::optional<MeasurementInfo> GetMeasurementInfo(TdmData& ctx, std::int64_t measurementId);

// Copies a node's own row (no children) under `parentId` with `name`, in `target` (which may be
// `source` itself). Every stored field is copied except the ID and fields that are null in the
// source; a template keeps its empty creation date. With `replaceId` that row is rewritten
// instead of appending one. Returns the ID of the written row; nullopt when the source row does
// not exist.
std::optional<std::int64_t> CopyNodeRow(TdmData& source, TdmData& target, int level, std::int64_t sourceId,
                                        std::int64_t parentId, std::string_view name,
                                        std::optional<std::int64_t> replaceId);

// One row of a level as a tree needs it.
struct PlantRow {
    std::int64_t id = 0;
    std::int64_t pid = 0;
    std::string name;
    int alarm = 0;            // points and measurements
    bool isTemplate = false;  // measurements
    bool deleted = false;     // marked as deleted
    bool hasMask = false;     // points with a mask link
};
// Every row of the level that passes the context's level filter, in ID order; `each` is
// called per row (rows are not kept, so a large level costs no memory here).
template <typename F>
void ForEachPlantRow(TdmData& ctx, int level, F&& each);
// At least the number of rows of the level, from the ends of its ID range: counting the rows of
// a large level reads a whole index from the disk, as much as the rows themselves.
std::int64_t LevelRowBound(TdmData& ctx, int level);

namespace detail {
class PlantRowReader {
public:
    PlantRowReader(TdmData& ctx, int level);
    ~PlantRowReader();
    PlantRowReader(const PlantRowReader&) = delete;
    PlantRowReader& operator=(const PlantRowReader&) = delete;
    bool Next(PlantRow& row);

private:
    struct Impl;
    Impl* impl_;
};
}  // namespace detail

template <typename F>
void ForEachPlantRow(TdmData& ctx, int level, F&& each) {
    detail::PlantRowReader reader(ctx, level);
    PlantRow row;
    while (reader.Next(row)) each(row);
}

}  // namespace vmx::storage
