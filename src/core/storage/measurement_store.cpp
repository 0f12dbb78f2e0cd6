/*
 * Moves measurements and the data attached to tree nodes between the database and memory. Level
 * and ID name a node throughout: the level picks the table for remarks and is part of the key for
 * attributes, markers and picture links. Writes to such keyed rows try an update first and insert
 * when no row matched. LoadNodeForDisplay brings the parts together, filling one record from the
 * node's row, marker, path, stored blobs and attributes. A measurement shows the attributes of its
 * nearest ancestor that has some, so storing or clearing them higher up changes what is shown
 * below.
 */
#include "storage/measurement_store.h"

#include <algorithm>
#include <cstring>

#include "base/date_time.h"
#include "base/oem_text.h"
#include "records/alignment_tables.h"
#include "records/headers.h"
#include "records/kinds.h"
#include "storage/row_access.h"
#include "storage/write_transaction.h"
#include "base/plant_levels.h"

namespace vmx::storage {

namespace {

// Shared by StoreMeasurement and ReplaceMeasurement, so a new row and a rewritten one set the same
// columns. The ID is not among them. Empty data is stored as NULL, and the data remark is trimmed
// before it is cut, so outer blanks do not use up its limit.
Row MeasurementValues(const MeasurementRow& m) {
    Row row{{"PID", m.pointId},
            {"Name", m.name},
            {"TYPE", std::int64_t{m.kind}},
            {"ALARM", std::int64_t{m.alarm}},
            {"IS_TEMPLATE", std::int64_t{m.isTemplate ? 1 : 0}},
            {"HEADER", m.header},
            {"DATA", m.data.empty() ? Value{} : Value{m.data}},
            {"DATA_REMARK", base::Utf8Left(base::Trim(m.dataRemark), kDataRemarkMax)}};
    // Null for a template; the new-row stamp would otherwise give it "now".
    if (m.creationDate) {
        row.push_back({"CREATION_DATE", *m.creationDate});
    } else {
        row.push_back({"CREATION_DATE", Value{}});
    }
    return row;
}

// Writes the row of (PID, PTYPE) in `table`: rewritten when there is one, else appended.
void Upsert(TdmData& ctx, std::string_view table, std::int64_t id, int level, Row values) {
    WriteTransaction tx(ctx);
    const Row key{{"PID", id}, {"PTYPE", std::int64_t{level}}};
    // No row matched, so the key columns, which the update needed only as its condition, are added
    // to the values for the insert. The transaction keeps both attempts together.
    if (UpdateWhere(ctx, table, values, key) == 0) {
        values.insert(values.end(), key.begin(), key.end());
        InsertRow(ctx, table, values);
    }
    tx.Commit();
}

// The limit counts UTF-8 characters rather than bytes, so a multibyte character is not split.
std::string Cut(const std::string& s) {
    return base::Utf8Length(s) > kMaxPathLength ? base::Utf8Left(s, kMaxPathLength) : s;
}

}  // namespace

std::int64_t StoreMeasurement(TdmData& ctx, const MeasurementRow& m) {
    return InsertRow(ctx, "Measurements", MeasurementValues(m));
}

// Rewrites all columns of MeasurementValues, the parent and creation date included; a field left
// at its default overwrites what was stored. Pass a complete row, such as one from
// ReadMeasurementRow with changes made to it. Remarks are not part of it and stay.
bool ReplaceMeasurement(TdmData& ctx, std::int64_t measurementId, const MeasurementRow& m) {
    return UpdateWhere(ctx, "Measurements", MeasurementValues(m), {{"ID", measurementId}}) > 0;
}

// Gaps in old rows are tolerated: NULL numbers read as 0 and NULL texts as empty. A NULL creation
// date stays unset instead, so writing the row back keeps it NULL.
std::optional<MeasurementRow> ReadMeasurementRow(TdmData& ctx, std::int64_t measurementId) {
    Statement st(Connection(ctx),
                 "SELECT PID, Name, TYPE, ALARM, CREATION_DATE, IS_TEMPLATE, HEADER, DATA, DATA_REMARK "
                 "FROM Measurements WHERE ID = ?");
    st.BindInt(1, measurementId);
    if (!st.Step()) return std::nullopt;
    MeasurementRow m;
    m.id = measurementId;
    m.pointId = st.IsNull(0) ? 0 : st.GetInt(0);
    m.name = st.IsNull(1) ? std::string() : st.GetText(1);
    m.kind = static_cast<int>(st.IsNull(2) ? 0 : st.GetInt(2));
    m.alarm = static_cast<int>(st.IsNull(3) ? 0 : st.GetInt(3));
    if (!st.IsNull(4)) m.creationDate = st.GetDouble(4);
    m.isTemplate = !st.IsNull(5) && st.GetInt(5) != 0;
    m.header = st.GetBlob(6);
    m.data = st.GetBlob(7);
    m.dataRemark = st.IsNull(8) ? std::string() : st.GetText(8);
    return m;
}

// Later means a higher ID under the same parent, whatever the creation dates say. A NULL template
// flag counts as not a template, and an unknown measurement gives an empty list.
std::vector<std::int64_t> LaterSiblingsOfKind(TdmData& ctx, std::int64_t measurementId) {
    Statement st(Connection(ctx),
                 "SELECT s.ID FROM Measurements m JOIN Measurements s ON s.PID = m.PID AND s.TYPE = m.TYPE "
                 "WHERE m.ID = ? AND s.ID > m.ID AND COALESCE(s.IS_TEMPLATE, 0) = 0 ORDER BY s.ID");
    st.BindInt(1, measurementId);
    std::vector<std::int64_t> ids;
    while (st.Step()) ids.push_back(st.GetInt(0));
    return ids;
}

// Writes just the column that holds the edited field, so other contents of the row are not
// disturbed. Fields other than the two tolerances are refused with false.
bool StoreAlignmentEdit(TdmData& ctx, std::int64_t measurementId, const records::TNodeData& rec,
                        std::string_view fieldPointer) {
    if (ctx.ReadOnly()) return false;
    auto stored = ReadMeasurementRow(ctx, measurementId);
    if (!stored) return false;
    Blob& data = stored->data;
    Row values;
    if (fieldPointer == records::kLineToleranceField) {
        // The line tolerance is the first 4 bytes of DATA. They are patched into the blob as
        // stored: with 10 bytes, bytes 4 to 9 survive, and a shorter blob is first grown to 4 so
        // the copy has room.
        if (data.size() < 4) data.resize(4, 0);
        std::memcpy(data.data(), &rec.AlignData, 4);
        values.push_back({"DATA", data});
    } else if (fieldPointer == records::kFlatnessToleranceField) {
        // The flatness tolerance lies in the header, which is replaced whole by the record's own
        // copy.
        values.push_back({"HEADER", Blob(rec.AlignHeader.begin(), rec.AlignHeader.end())});
    } else {
        return false;
    }
    return UpdateWhere(ctx, "Measurements", values, {{"ID", measurementId}}) > 0;
}

// Parses, changes a copy, stores it, and only then updates the caller's record. A failure at any
// step returns nullopt and leaves rec matching what is stored.
std::optional<double> EditAlignmentValue(TdmData& ctx, std::int64_t measurementId, records::TNodeData& rec,
                                         std::string_view fieldPointer, std::string_view text) {
    const auto value = records::ParseAlignmentNumber(text);
    if (!value) return std::nullopt;
    records::TNodeData edited = rec;
    if (!records::SetAlignmentField(edited, fieldPointer, *value)) return std::nullopt;
    if (!StoreAlignmentEdit(ctx, measurementId, edited, fieldPointer)) return std::nullopt;
    rec = std::move(edited);
    // Read back from the record, so the caller gets the value as the record holds it and not as it
    // was typed.
    return records::AlignmentFieldValue(rec, fieldPointer);
}

std::string ReadDataRemark(TdmData& ctx, std::int64_t measurementId) {
    Statement st(Connection(ctx), "SELECT DATA_REMARK FROM Measurements WHERE ID = ?");
    st.BindInt(1, measurementId);
    if (!st.Step() || st.IsNull(0)) return {};
    return st.GetText(0);
}

std::optional<std::int64_t> FindMeasurement(TdmData& ctx, std::int64_t pointId, std::string_view name) {
    return FindChildByName(ctx, kLevelMeasurement, pointId, name, false);
}

// ---------------------------------------------------------------------------------------------
// Remarks

std::string EncodeRemarks(const std::vector<Remark>& remarks) {
    std::string out;
    for (const Remark& r : remarks) {
        out += r.date ? base::FormatDayCount("yyyymmdd", *r.date) : std::string("00000000");
        out += '\0';
        std::string text;
        text.reserve(r.text.size());
        // Zero bytes are the separators, so one inside a text would split it and shift all pairs
        // after it.
        for (char c : r.text) {
            if (c != '\0') text += c;
        }
        // DecodeRemarks skips empty pieces, so an empty text is written as one space to hold its
        // place; the decoder turns it back into an empty text.
        out += text.empty() ? std::string(" ") : text;
        out += '\0';
    }
    return out;
}

// Splits at zero bytes, drops empty pieces and reads the rest in pairs of date and text. The 12
// bytes of an undated "ok" give pieces at 0..7 and 9..10; the search then starts at 12, finds an
// empty tail and stops.
std::vector<Remark> DecodeRemarks(std::string_view memo) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= memo.size()) {
        std::size_t end = memo.find('\0', start);
        if (end == std::string_view::npos) end = memo.size();
        if (end > start) pieces.push_back(memo.substr(start, end - start));
        start = end + 1;
    }
    std::vector<Remark> out;
    for (std::size_t i = 0; i < pieces.size(); i += 2) {
        Remark r;
        const std::string_view d = pieces[i];
        // A date piece of fewer than 8 characters leaves the remark undated but still uses up its
        // place in the pair.
        if (d.size() >= 8) r.date = base::ParseDayCount("yyyymmdd", d.substr(0, 8));
        // A dangling date at the end keeps an empty text rather than being dropped.
        if (i + 1 < pieces.size()) r.text = std::string(pieces[i + 1]);
        if (r.text == " ") r.text.clear();
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<Remark> ReadRemarks(TdmData& ctx, int level, std::int64_t id) {
    CheckLevel(level);
    // A table name cannot be bound as a parameter, so it is joined into the SQL text; the level is
    // checked before it is used to look the name up.
    Statement st(Connection(ctx), "SELECT REMARK FROM " + std::string(LevelTableName(level)) + " WHERE ID = ?");
    st.BindInt(1, id);
    if (!st.Step() || st.IsNull(0)) return {};
    return DecodeRemarks(st.GetText(0));
}

// Replaces the whole list, so to add one remark, read the list, extend it and write it back. False
// for a read-only database or a missing node.
bool WriteRemarks(TdmData& ctx, int level, std::int64_t id, const std::vector<Remark>& remarks) {
    CheckLevel(level);
    if (ctx.ReadOnly()) return false;
    return UpdateWhere(ctx, LevelTableName(level), {{"REMARK", EncodeRemarks(remarks)}}, {{"ID", id}}) > 0;
}

// ---------------------------------------------------------------------------------------------
// Attributes

std::vector<records::AttributeEntry> ReadAttributes(TdmData& ctx, std::int64_t id, int level) {
    Statement st(Connection(ctx), "SELECT DATA FROM Attributes WHERE ID = ? AND RECTYPE = ?");
    st.BindInt(1, id).BindInt(2, level);
    if (!st.Step()) return {};
    const Blob blob = st.GetBlob(0);
    return records::ReadAttributes(blob);
}

// An empty list deletes the row instead of storing an empty blob. FindAttributeOwner takes a row's
// mere existence as ownership, so a leftover empty row would hide the attributes of the levels
// above.
void WriteAttributes(TdmData& ctx, std::int64_t id, int level, const std::vector<records::AttributeEntry>& entries) {
    const Row key{{"ID", id}, {"RECTYPE", std::int64_t{level}}};
    WriteTransaction tx(ctx);
    if (entries.empty()) {
        DeleteWhere(ctx, "Attributes", key);
    } else {
        const Blob blob = records::WriteAttributes(entries);
        if (UpdateWhere(ctx, "Attributes", {{"DATA", blob}}, key) == 0) {
            Row row = key;
            row.push_back({"DATA", blob});
            InsertRow(ctx, "Attributes", row);
        }
    }
    tx.Commit();
}

// Climbs from the measurement's parent at level 3 towards level 0 and stops at the first node with
// an Attributes row. If the level 3 node has none but its level 2 parent does, that parent is
// returned. A missing node row on the way ends the search with nullopt.
std::optional<NodeKey> FindAttributeOwner(TdmData& ctx, std::int64_t measurementId) {
    auto row = ReadNodeRow(ctx, 4, measurementId);
    if (!row) return std::nullopt;
    std::int64_t id = row->pid;
    for (int level = 3; level >= 0; --level) {
        Statement st(Connection(ctx), "SELECT 1 FROM Attributes WHERE ID = ? AND RECTYPE = ?");
        st.BindInt(1, id).BindInt(2, level);
        if (st.Step()) return NodeKey{level, id};
        if (level == kLevelPlant) break;
        auto parent = ReadNodeRow(ctx, level, id);
        if (!parent) break;
        // The parent's ID belongs to the next lower level number, which the loop steps to at the
        // same time; the two must move together.
        id = parent->pid;
    }
    return std::nullopt;
}

// Nodes above the measurements show their own attributes or none; only a measurement takes them
// from an ancestor.
std::vector<records::AttributeEntry> ShownAttributes(TdmData& ctx, int level, std::int64_t id) {
    if (level != kLevelMeasurement) return ReadAttributes(ctx, id, level);
    const auto owner = FindAttributeOwner(ctx, id);
    if (!owner) return {};
    return ReadAttributes(ctx, owner->id, owner->level);
}

// ---------------------------------------------------------------------------------------------
// Marker and picture link

void SetMarker(TdmData& ctx, std::int64_t id, int level, std::int64_t x, std::int64_t y, std::string_view remark) {
    Upsert(ctx, "Alarms", id, level,
           {{"X", std::max<std::int64_t>(x, 0)}, {"Y", std::max<std::int64_t>(y, 0)}, {"REMARK", std::string(remark)}});
}

void DeleteMarker(TdmData& ctx, std::int64_t id, int level) {
    DeleteWhere(ctx, "Alarms", {{"PID", id}, {"PTYPE", std::int64_t{level}}});
}

std::optional<Marker> GetMarker(TdmData& ctx, std::int64_t id, int level) {
    // Should several rows share the key, the one with the lowest ID is taken, which makes the
    // answer repeatable.
    Statement st(Connection(ctx), "SELECT X, Y, REMARK FROM Alarms WHERE PID = ? AND PTYPE = ? ORDER BY ID LIMIT 1");
    st.BindInt(1, id).BindInt(2, level);
    if (!st.Step()) return std::nullopt;
    return Marker{st.IsNull(0) ? 0 : st.GetInt(0), st.IsNull(1) ? 0 : st.GetInt(1), st.GetText(2)};
}

// The ID column holds the linked picture's ID, not one of the link itself. A link is found by the
// node's PID and PTYPE, so setting another picture replaces the former one.
void SetPictureLink(TdmData& ctx, std::int64_t id, int level, const PictureLink& link) {
    Upsert(ctx, "PictureLinks", id, level,
           {{"ID", link.pictureId},
            {"SX", link.sx},
            {"SY", link.sy},
            {"EX", link.ex},
            {"EY", link.ey},
            {"ZOOMED", std::int64_t{link.zoomed ? 1 : 0}}});
}

void DeletePictureLink(TdmData& ctx, std::int64_t id, int level) {
    DeleteWhere(ctx, "PictureLinks", {{"PID", id}, {"PTYPE", std::int64_t{level}}});
}

std::optional<PictureLink> GetPictureLink(TdmData& ctx, std::int64_t id, int level) {
    Statement st(Connection(ctx), "SELECT ID, SX, SY, EX, EY, ZOOMED FROM PictureLinks WHERE PID = ? AND PTYPE = ? LIMIT 1");
    st.BindInt(1, id).BindInt(2, level);
    if (!st.Step()) return std::nullopt;
    PictureLink l;
    l.pictureId = st.GetInt(0);
    l.sx = st.GetInt(1);
    l.sy = st.GetInt(2);
    l.ex = st.GetInt(3);
    l.ey = st.GetInt(4);
    l.zoomed = !st.IsNull(5) && st.GetInt(5) != 0;
    return l;
}

// ---------------------------------------------------------------------------------------------
// Report data

bool ReadReportData(TdmData& ctx, std::string_view repId, int nodeType, std::int64_t nodeId,
                    std::span<std::uint8_t> buffer) {
    if (!ctx.IsTableOpen("ReportsData")) return false;
    Statement st(Connection(ctx), "SELECT NODE_DATA FROM ReportsData WHERE REP_ID = ? AND NODE_TYPE = ? AND NODE_ID = ?");
    st.BindText(1, repId).BindInt(2, nodeType).BindInt(3, nodeId);
    if (!st.Step()) return false;
    const Blob data = st.GetBlob(0);
    std::copy_n(data.begin(), std::min(data.size(), buffer.size()), buffer.begin());
    return true;
}

// The report, node type and node ID together are the key; existing data under it is overwritten.
void CopyReportData(TdmData& ctx, const ReportDataRow& source) {
    const Row key{{"REP_ID", source.repId}, {"NODE_TYPE", std::int64_t{source.nodeType}}, {"NODE_ID", source.nodeId}};
    WriteTransaction tx(ctx);
    if (UpdateWhere(ctx, "ReportsData", {{"NODE_DATA", source.nodeData}}, key) == 0) {
        Row row = key;
        row.push_back({"NODE_DATA", source.nodeData});
        InsertRow(ctx, "ReportsData", row);
    }
    tx.Commit();
}

// ---------------------------------------------------------------------------------------------
// Display

bool LoadStoredMeasurement(TdmData& ctx, std::int64_t measurementId, records::TNodeData& rec) {
    // The row is read before rec is released, so an unknown ID returns false with the record
    // unchanged.
    const auto stored = ReadMeasurementRow(ctx, measurementId);
    if (!stored) return false;
    records::Release(rec);
    rec.Level = kLevelMeasurement;
    records::LoadMeasurement(*stored, rec);
    return true;
}

// Collects names from the node up to level 0, then joins them in reverse. A measurement's name is
// kept aside and put in brackets behind its point: names A, B, C, D and M give "A/B/C/D (M)". If a
// row is missing on the way up, the path starts below the gap.
std::string NodePath(TdmData& ctx, int level, std::int64_t id) {
    CheckLevel(level);
    std::vector<std::string> names;
    std::string measurement;
    int lv = level;
    std::int64_t current = id;
    while (lv >= 0) {
        auto row = ReadNodeRow(ctx, lv, current);
        if (!row) break;
        if (lv == 4) {
            measurement = row->name;
        } else {
            names.push_back(row->name);
        }
        current = row->pid;
        --lv;
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
    return level == kLevelMeasurement ? MeasurementPath(path, measurement) : path;
}

std::string MeasurementPath(std::string_view pointPath, std::string_view name) {
    return std::string(pointPath) + " (" + std::string(name) + ")";
}

// Fills a record for a node of any level. The first lookup comes before Release, so a node that
// does not exist leaves the caller's record as it was.
bool LoadNodeForDisplay(TdmData& ctx, int level, std::int64_t id, records::TNodeData& rec) {
    CheckLevel(level);
    auto info = ReadNodeRow(ctx, level, id);
    if (!info) return false;
    records::Release(rec);
    if (auto marker = GetMarker(ctx, id, level)) {
        rec.PicX = static_cast<std::int32_t>(marker->x);
        rec.PicY = static_cast<std::int32_t>(marker->y);
        rec.PicRemark = marker->remark;
        rec.HasPicPos = 1;
    }
    rec.Level = level;
    rec.Id = static_cast<std::int32_t>(id);
    rec.Path = Cut(NodePath(ctx, level, id));
    // The top level has no parent, so its parent path is empty. For a measurement the parent path
    // is the part before the brackets.
    rec.ParentPath = level > kLevelPlant ? Cut(NodePath(ctx, level - 1, info->pid)) : std::string();

    MeasurementRow stored;
    if (level == kLevelMeasurement) {
        auto row = ReadMeasurementRow(ctx, id);
        if (!row) return false;
        stored = std::move(*row);
    } else {
        // Nodes above the measurements have no header or data of this kind. A row with just ID,
        // name and creation date lets them pass through the same LoadMeasurement call as
        // measurements do.
        stored.id = id;
        stored.name = info->name;
        stored.creationDate = NodeCreationDate(ctx, level, id);
    }
    records::LoadMeasurement(stored, rec);
    // For a measurement these come from an ancestor, so they are not a list to write back under
    // its own ID.
    rec.Attributes = ShownAttributes(ctx, level, id);
    rec.AttrCount = static_cast<std::uint16_t>(rec.Attributes.size());
    return true;
}

// The header is read as a bearing header only after the level, template flag and data kind confirm
// it; other kinds return nullopt, meaning no condition rather than a good one. It works on the
// record alone, so load the record first.
std::optional<int> BearingConditionAlarm(const records::TNodeData& rec) {
    if (rec.Level != kLevelMeasurement || rec.IsTemplate || rec.DataKind != records::DataKindBearing)
        return std::nullopt;
    return records::BearingHeader(rec.Header).Condition();
}

}  // namespace vmx::storage
