#pragma once
// What a node keeps besides its name: the stored measurement row, the remark list, the
// attribute list, the position marker and picture link, the per-node report data, and loading a
// node into the in-memory record for display.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/attributes.h"
#include "records/node_data.h"
#include "storage/dm_data.h"
#include "storage/plant_rows.h"

namespace vmx::storage {

// ---- Stored measurements ----
using records::MeasurementRow;
inline constexpr std::size_t kDataRemarkMax = 40;
// Appends the row (its `id` is not used; the data remark is trimmed and cut to 40 characters);
// returns its ID.
std::int64_t StoreMeasurement(TdmData& ctx, const MeasurementRow& m);
// Rewrites an existing measurement with new contents (the collision choice Replace); false when
// it does not exist. Its remark list is kept.
bool ReplaceMeasurement(TdmData& ctx, std::int64_t measurementId, const MeasurementRow& m);
// The whole stored row; nullopt when there is no such measurement.
std::optional<MeasurementRow> ReadMeasurementRow(TdmData& ctx, std::int64_t measurementId);
// The measurements of the same kind that follow this one at its point (ID order), templates
// left out: a series of speeds or temperatures read as one table.
std::vector<std::int64_t> LaterSiblingsOfKind(TdmData& ctx, std::int64_t measurementId);
// Writes back an alignment value the user edited in the record (`fieldPointer` as the value table
// names it): the bore and straightness tolerance goes into the first four bytes of DATA (the rest
// kept), a field of the container rewrites HEADER with the record's container. False when nothing
// was written: a read-only database, no such measurement, or a pointer of another kind.
bool StoreAlignmentEdit(TdmData& ctx, std::int64_t measurementId, const records::TNodeData& rec,
                        std::string_view fieldPointer);
// The edit of an alignment value as the user types it: the text is parsed, set in a copy of `rec`
// and stored; only then does `rec` take it. Returns the value kept (single precision), nullopt
// when the text is no number or nothing was written (see StoreAlignmentEdit).
std::optional<double> EditAlignmentValue(TdmData& ctx, std::int64_t measurementId, records::TNodeData& rec,
                                         std::string_view fieldPointer, std::string_view text);
// The measurement's comment (DATA_REMARK); empty when it has none or does not exist.
std::string ReadDataRemark(TdmData& ctx, std::int64_t measurementId);
// The first measurement of the point with that name (ID order).
std::optional<std::int64_t> FindMeasurement(TdmData& ctx, std::int64_t pointId, std::string_view name);

// ---- Remarks ----
struct Remark {
    std::optional<double> date;  // day count, no time of day; none when it could not be read
    std::string text;
    bool operator==(const Remark&) const = default;
};
// The memo form: per remark "yyyymmdd", char 0, the text (a blank when empty), char 0. A char
// 0 inside a text cannot be carried and is left out.
std::string EncodeRemarks(const std::vector<Remark>& remarks);
std::vector<Remark> DecodeRemarks(std::string_view memo);
std::vector<Remark> ReadRemarks(TdmData& ctx, int level, std::int64_t id);
// False when nothing was written: a read-only database or no such row.
bool WriteRemarks(TdmData& ctx, int level, std::int64_t id, const std::vector<Remark>& remarks);

// ---- Attributes ----
std::vector<records::AttributeEntry> ReadAttributes(TdmData& ctx, std::int64_t id, int level);
// An empty list removes the node's row.
void WriteAttributes(TdmData& ctx, std::int64_t id, int level, const std::vector<records::AttributeEntry>& entries);
// The nearest node, from the measurement's point up to its plant, with an attribute list.
std::optional<NodeKey> FindAttributeOwner(TdmData& ctx, std::int64_t measurementId);
// A node's own list, or for a measurement its nearest ancestor's.
std::vector<records::AttributeEntry> ShownAttributes(TdmData& ctx, int level, std::int64_t id);

// ---- Position marker and picture link (one each per node) ----
struct Marker {
    std::int64_t x = 0, y = 0;
    std::string remark;
};
void SetMarker(TdmData& ctx, std::int64_t id, int level, std::int64_t x, std::int64_t y, std::string_view remark);
void DeleteMarker(TdmData& ctx, std::int64_t id, int level);
std::optional<Marker> GetMarker(TdmData& ctx, std::int64_t id, int level);

struct PictureLink {
    std::int64_t pictureId = 0;
    std::int64_t sx = 0, sy = 0, ex = 0, ey = 0;
    bool zoomed = false;
};
void SetPictureLink(TdmData& ctx, std::int64_t id, int level, const PictureLink& link);
void DeletePictureLink(TdmData& ctx, std::int64_t id, int level);
std::optional<PictureLink> GetPictureLink(TdmData& ctx, std::int64_t id, int level);

// ---- Report data ----
struct ReportDataRow {
    std::string repId;
    int nodeType = 0;
    std::int64_t nodeId = 0;
    Blob nodeData;
};
// Fills `buffer` from NODE_DATA (at most its size; the rest untouched); false when there is no
// such row, the table is not open or it is empty.
bool ReadReportData(TdmData& ctx, std::string_view repId, int nodeType, std::int64_t nodeId,
                    std::span<std::uint8_t> buffer);
// Inserts or rewrites the row with the source row's key and data.
void CopyReportData(TdmData& ctx, const ReportDataRow& source);

// Reads a measurement into `rec` (level, identity, header and values, not decoded) without
// touching the row; false when it does not exist.
bool LoadStoredMeasurement(TdmData& ctx, std::int64_t measurementId, records::TNodeData& rec);

// ---- Display ----
inline constexpr std::size_t kMaxPathLength = 255;
// Names from the plant down to the node's point joined with "/"; a measurement adds " (name)".
std::string NodePath(TdmData& ctx, int level, std::int64_t id);
// A measurement's path as NodePath writes it: its point's path and its name.
std::string MeasurementPath(std::string_view pointPath, std::string_view name);
// Fills `rec` for showing the node: marker, level and ID, path and parent path (each at most
// 255 characters), the creation date, the stored row and the attribute list. Only reads, so a
// read-only database shows like any other. False when the row does not exist.
bool LoadNodeForDisplay(TdmData& ctx, int level, std::int64_t id, records::TNodeData& rec);
// The alarm a shown bearing measurement stands for: the condition its levels give. nullopt for
// other kinds, templates and nodes above measurements.
std::optional<int> BearingConditionAlarm(const records::TNodeData& rec);

}  // namespace vmx::storage
