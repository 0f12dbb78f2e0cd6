#pragma once
// Rows that move between two databases of the current version when part of a plant is copied
// from one into the other: namesakes, deletion lists, report settings, markers, masks and
// pictures, and whole catalogue tables.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dm_data.h"
#include "storage/plant_rows.h"

namespace vmx::storage {

// The first row (ID order) of the level with that parent (level 0: any plant) whose name equals
// `name` ignoring case (Latin and Cyrillic letters).
std::optional<std::int64_t> FindNamesake(TdmData& ctx, int level, std::int64_t parentId, std::string_view name);
// The length of the level's name field in characters.
int NodeNameLength(int level);

// Every node with a deletion mark.
std::vector<NodeKey> DeletedNodeKeys(TdmData& ctx);
// Rows of the five level tables together (progress of a whole copy).
std::int64_t PlantRowCount(TdmData& ctx);

// The source's report settings of a node written to the destination node, each keyed by
// (report, node, level): an existing row is overwritten, else one is appended.
void CopyReportSettings(TdmData& source, TdmData& target, int level, std::int64_t sourceId, std::int64_t targetId);
// The source's markers of a node written into the destination node's marker (overwritten when it
// has one, else appended).
void CopyNodeMarkers(TdmData& source, TdmData& target, int level, std::int64_t sourceId, std::int64_t targetId);

// The masks a point links to, in link order.
std::vector<std::int64_t> LinkedMaskIds(TdmData& ctx, std::int64_t pointId);
// Every mask no point links to, in ID order.
std::vector<std::int64_t> UnlinkedMaskIds(TdmData& ctx);
std::int64_t MaskCount(TdmData& ctx);
// The first mask (ID order) whose name equals `name` ignoring case.
std::optional<std::int64_t> FindMaskNamed(TdmData& ctx, std::string_view name);
// `name` itself when no mask has it, else name + "_k" for the first free k, the name cut so that
// the whole fits the name field.
std::string FreeMaskName(TdmData& ctx, std::string_view name);
// Copies a mask row as it is under `name`; with `replaceId` that row is rewritten. Returns its ID.
std::int64_t CopyMaskRow(TdmData& source, TdmData& target, std::int64_t sourceId, std::string_view name,
                         std::optional<std::int64_t> replaceId);
// Links the point to the mask unless that link exists.
void AddMaskLinkOnce(TdmData& ctx, std::int64_t pointId, std::int64_t maskId);

// A node's picture link: the picture and where it sits on the picture.
struct PictureLinkRow {
    std::int64_t pictureId = 0;
    Row fields;  // every field of the link
};
std::vector<PictureLinkRow> PictureLinksOf(TdmData& ctx, int level, std::int64_t nodeId);
// Copies a picture as it is into the destination: over the first picture with the same name,
// else appended. Returns the destination picture's ID; nullopt when the source has none.
std::optional<std::int64_t> CopyPictureByName(TdmData& source, TdmData& target, std::int64_t sourceId);
// Writes the link of a destination node to a destination picture with the other fields of
// `link`: over the node's existing link (by node and level), else appended.
void WritePictureLink(TdmData& target, const PictureLinkRow& link, int level, std::int64_t nodeId,
                      std::int64_t pictureId);

// Replaces every row of a catalogue table ("Masks", "InfoLevelTypes") of `target` with the rows of
// the same table of `source`, field by field name, in one transaction.
void ReplaceTableFrom(TdmData& source, TdmData& target, std::string_view table);

}  // namespace vmx::storage
