/*
 * Stores masks as rows of Masks and their use at measuring points as (PID, MID) pairs in
 * MaskLinks, so one mask can serve several points. MaskDataSize sets the body length for both
 * directions: Body cuts incoming data to it before a write, and LoadMask pads or cuts the stored
 * bytes to it. New rows from SaveMask and CreateUnlinkedMask go through InsertMask, and SaveMask
 * then ties its row to the point with LinkMask. FindMask picks the mask that fits a measurement,
 * and RelinkMeasurementMasks pairs it with LinkMask to carry masks from one point to another.
 * Changes that take several statements run inside a WriteTransaction, which must reach Commit.
 */
#include "storage/mask_rows.h"

#include <algorithm>

#include "app/texts.h"
#include "base/error.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "storage/measurement_store.h"
#include "storage/row_access.h"
#include "storage/write_transaction.h"

namespace vmx::storage {

namespace {

// Takes just the bytes the shape needs from the front of the data and drops the rest: type 1 with
// 400 lines keeps 3200 bytes of a 4000 byte buffer. Shorter data throws, so a truncated body never
// reaches a row. A shape whose size is 0 gives an empty blob.
Blob Body(std::span<const std::uint8_t> data, int type, std::int64_t lines) {
    const std::int64_t size = MaskDataSize(type, lines);
    if (static_cast<std::int64_t>(data.size()) < size) throw vmx::Error(app::TrF("strDbMaskDataShort", {lines}));
    return Blob(data.begin(), data.begin() + size);
}

// LinkMask asks this before each choice, since what it writes depends on which of the two links
// the point already has.
bool Linked(TdmData& ctx, std::int64_t pointId, std::int64_t maskId) {
    Statement st(Connection(ctx), "SELECT 1 FROM MaskLinks WHERE PID = ? AND MID = ?");
    st.BindInt(1, pointId).BindInt(2, maskId);
    return st.Step();
}

void Unlink(TdmData& ctx, std::int64_t pointId, std::int64_t maskId) {
    Statement st(Connection(ctx), "DELETE FROM MaskLinks WHERE PID = ? AND MID = ?");
    st.BindInt(1, pointId).BindInt(2, maskId).Run();
}

// A new mask row: the fields a type 2 mask leaves out are 0, as the table always had them.
std::int64_t InsertMask(TdmData& ctx, const MaskSave& m, Blob body) {
    Row values = {{"Type", std::int64_t{m.type}},
                  {"LinesCount", m.lines},
                  {"DataType", std::int64_t{m.type == 1 ? m.dataType : 0}},
                  {"DataSubType", std::int64_t{m.type == 1 ? m.subKind : 0}},
                  {"MinFrq", m.type == 1 ? m.minFrq : 0},
                  {"MaxFrq", m.type == 1 ? m.maxFrq : 0},
                  {"Data", std::move(body)}};
    // Left out, the name and date are the table's own: "(Noname)" and now.
    if (m.name) values.push_back({"Name", *m.name});
    if (m.date) values.push_back({"Date", *m.date});
    return InsertRow(ctx, "Masks", values);
}

}  // namespace

// The one rule for body lengths, used when saving and loading alike. For 10 lines a type 1 body
// has 80 bytes and a type 2 body 10 * 60 + 24 = 624. An unknown type or a line count below 1 gives
// 0, which SaveMask and SaveMaskData take as "nothing to save".
std::int64_t MaskDataSize(int type, std::int64_t lines) {
    if (lines <= 0) return 0;
    if (type == 1) return lines * 8;
    if (type == 2) return lines * 60 + 24;
    return 0;
}

// The type 1 conditions sit behind ":type <> 1 OR", so for a type 2 query the record kind, sub
// kind and frequency limits have no effect, whatever the caller left in them. Frequencies must
// match exactly, while the line count only has to lie within minLines..maxLines, both ends
// included.
std::int64_t FindMask(TdmData& ctx, const MaskQuery& q) {
    // The first link in (PID, MID) order is the smallest MID of the point's fitting masks.
    Statement st(Connection(ctx),
                 "SELECT MIN(l.MID) FROM MaskLinks l JOIN Masks m ON m.ID = l.MID "
                 "WHERE l.PID = :pid AND m.Type = :type "
                 "AND m.LinesCount >= :minLines AND m.LinesCount <= :maxLines "
                 "AND (:type <> 1 OR (m.DataType = :dataType "
                 "AND (:subKind = :anySubKind OR m.DataSubType = :subKind) "
                 "AND m.MinFrq = :minFrq AND m.MaxFrq = :maxFrq))");
    // Several names occur more than once in the SQL; binding by name sets all their places at
    // once. kAnySubKind is bound as a value too: when subKind equals it, the sub kind comparison
    // is skipped.
    st.BindInt(":pid", q.pointId)
        .BindInt(":type", q.maskType)
        .BindInt(":minLines", q.minLines)
        .BindInt(":maxLines", q.maxLines)
        .BindInt(":dataType", q.dataType)
        .BindInt(":subKind", q.subKind)
        .BindInt(":anySubKind", MaskQuery::kAnySubKind)
        .BindInt(":minFrq", q.minFrq)
        .BindInt(":maxFrq", q.maxFrq);
    // MIN without GROUP BY yields one row even when nothing matches, with NULL in it, so the NULL
    // test is what detects "no mask".
    if (!st.Step() || st.IsNull(0)) return 0;
    return st.GetInt(0);
}

// Moves a point from one mask to another without ever leaving it with a duplicate pair. The old
// link is looked for first and is the one replaced; the new link counts only when the old one is
// missing. With links {3, 7}, a call with old 3 and new 7 leaves {7}; with links {3}, it rewrites
// 3 to 7; with neither, it adds 7. When neither link exists and the new ID is 0, nothing is
// written.
void LinkMask(TdmData& ctx, std::int64_t pointId, std::int64_t oldMaskId, std::int64_t newMaskId) {
    // The lookups and the write that depends on them belong to one transaction.
    WriteTransaction tx(ctx);
    std::optional<std::int64_t> found;
    if (Linked(ctx, pointId, oldMaskId)) {
        found = oldMaskId;
    } else if (Linked(ctx, pointId, newMaskId)) {
        found = newMaskId;
    }
    if (found && newMaskId != 0) {
        // When these are equal the wanted link is already there, and no row is touched.
        if (*found != newMaskId) {
            // Rewriting onto a link that already exists would only duplicate it.
            if (Linked(ctx, pointId, newMaskId)) {
                Unlink(ctx, pointId, *found);
            } else {
                Statement st(Connection(ctx), "UPDATE MaskLinks SET MID = ? WHERE PID = ? AND MID = ?");
                st.BindInt(1, newMaskId).BindInt(2, pointId).BindInt(3, *found).Run();
            }
        }
    } else if (found) {
        // The new ID is 0 here, so the call is a plain removal of the old link.
        Unlink(ctx, pointId, *found);
    } else if (newMaskId != 0) {
        Statement st(Connection(ctx), "INSERT INTO MaskLinks (PID, MID) VALUES (?, ?)");
        st.BindInt(1, pointId).BindInt(2, newMaskId).Run();
    }
    tx.Commit();
}

// A mask ID of 0 inserts and links; another ID rewrites that row and leaves its links alone,
// though a point ID is required in both cases. The checks and the body are done before the
// transaction opens, so short data throws before anything is written.
std::int64_t SaveMask(TdmData& ctx, std::span<const std::uint8_t> data, const MaskSave& m) {
    if (data.empty() || m.lines <= 0 || m.pointId == 0) return 0;
    // Catches types other than 1 and 2, which have no body layout.
    if (MaskDataSize(m.type, m.lines) <= 0) return 0;
    Blob body = Body(data, m.type, m.lines);
    WriteTransaction tx(ctx);
    std::int64_t id = m.maskId;
    if (id != 0) {
        Row values = {{"Type", std::int64_t{m.type}}, {"LinesCount", m.lines}, {"Data", std::move(body)}};
        // A type 2 save leaves these four columns out, so an existing row keeps what it had in
        // them. InsertMask, in contrast, writes zeros there.
        if (m.type == 1) {
            values.push_back({"DataType", std::int64_t{m.dataType}});
            values.push_back({"DataSubType", std::int64_t{m.subKind}});
            values.push_back({"MinFrq", m.minFrq});
            values.push_back({"MaxFrq", m.maxFrq});
        }
        if (m.date) values.push_back({"Date", *m.date});
        if (m.name) values.push_back({"Name", *m.name});
        // No row has this ID. The return comes before Commit, and no new mask is made in its
        // place.
        if (UpdateWhere(ctx, "Masks", values, {{"ID", id}}) == 0) return 0;
    } else {
        // The row must come first, because the link needs its ID. LinkMask opens its own
        // WriteTransaction inside this one, so the two have to nest. Old ID 0 means there is no
        // earlier link to replace.
        id = InsertMask(ctx, m, std::move(body));
        LinkMask(ctx, m.pointId, 0, id);
    }
    tx.Commit();
    return id;
}

// The MaskSave is filled just enough for InsertMask: record kind, sub kind and frequency limits
// stay 0 even for type 1, and the unset date leaves dating to the table.
std::int64_t CreateUnlinkedMask(TdmData& ctx, int type, std::string_view name, std::int64_t lines,
                                std::span<const std::uint8_t> data) {
    MaskSave m;
    m.type = type;
    m.lines = lines;
    m.name = std::string(name);
    return InsertMask(ctx, m, Body(data, type, lines));
}

std::int64_t CopyMask(TdmData& ctx, std::int64_t maskId, std::string_view name) {
    // The order must match the SELECT below, because values are paired with names by position.
    // Name and Date are left out on purpose: the name is given by the caller and the date comes
    // from the table.
    static constexpr const char* kCopied[] = {"Type", "LinesCount", "DataType", "DataSubType", "MinFrq", "MaxFrq",
                                              "Data"};
    WriteTransaction tx(ctx);
    Statement st(Connection(ctx),
                 "SELECT Type, LinesCount, DataType, DataSubType, MinFrq, MaxFrq, Data FROM Masks WHERE ID = ?");
    st.BindInt(1, maskId);
    if (!st.Step()) return 0;
    Row values;
    for (int i = 0; i < static_cast<int>(std::size(kCopied)); ++i) values.push_back({kCopied[i], st.Get(i)});
    values.push_back({"Name", std::string(name)});
    const std::int64_t id = InsertRow(ctx, "Masks", values);
    tx.Commit();
    return id;
}

// The returned data always has the length its type and line count call for, so callers can index
// it by line without checking the stored blob.
std::optional<MaskBody> LoadMask(TdmData& ctx, std::int64_t maskId) {
    Statement st(Connection(ctx), "SELECT Type, LinesCount, Data FROM Masks WHERE ID = ?");
    st.BindInt(1, maskId);
    if (!st.Step()) return std::nullopt;
    MaskBody body;
    body.type = static_cast<int>(st.GetInt(0));
    body.lines = st.GetInt(1);
    const std::int64_t size = MaskDataSize(body.type, body.lines);
    const Blob stored = st.GetBlob(2);
    // Filled with zeros first, so a stored blob that is too short reads as zeros at its end, and
    // one that is too long loses its surplus. With 10 lines of type 1 and 72 stored bytes, the
    // last 8 bytes are zeros.
    body.data.assign(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), 0);
    std::copy_n(stored.begin(), std::min(stored.size(), body.data.size()), body.data.begin());
    return body;
}

// The type only sizes the body and is not written. It must be the type the row already has, since
// LoadMask computes the length from the stored Type.
bool SaveMaskData(TdmData& ctx, std::int64_t maskId, std::span<const std::uint8_t> data, int type,
                  std::int64_t lines) {
    if (data.empty() || lines < 1) return false;
    if (MaskDataSize(type, lines) <= 0) return false;
    return UpdateWhere(ctx, "Masks", {{"LinesCount", lines}, {"Data", Body(data, type, lines)}}, {{"ID", maskId}}) > 0;
}

std::optional<std::string> MaskName(TdmData& ctx, std::int64_t maskId) {
    Statement st(Connection(ctx), "SELECT Name FROM Masks WHERE ID = ?");
    st.BindInt(1, maskId);
    if (!st.Step()) return std::nullopt;
    // A NULL name becomes an empty string, which keeps it apart from nullopt for a missing row.
    return st.IsNull(0) ? std::string() : st.GetText(0);
}

bool RenameMask(TdmData& ctx, std::int64_t maskId, std::string_view name) {
    return UpdateWhere(ctx, "Masks", {{"Name", std::string(name)}}, {{"ID", maskId}}) > 0;
}

std::vector<std::int64_t> MasksOfShape(TdmData& ctx, int type, std::int64_t lines) {
    Statement st(Connection(ctx), "SELECT ID FROM Masks WHERE Type = ? AND LinesCount = ? ORDER BY ID");
    st.BindInt(1, type).BindInt(2, lines);
    std::vector<std::int64_t> ids;
    while (st.Step()) ids.push_back(st.GetInt(0));
    return ids;
}

namespace {

// MaskListRowOf reads these columns by index, so both must change together. The trailing space is
// needed because callers append their WHERE directly.
const char* const kMaskListColumns = "SELECT ID, Type, Name, Date, DataType, DataSubType, MinFrq, MaxFrq, LinesCount FROM Masks ";

MaskListRow MaskListRowOf(const Statement& st) {
    // NULL columns read as 0, so a row with gaps can still be listed.
    auto number = [&st](int column) -> std::int64_t { return st.IsNull(column) ? 0 : st.GetInt(column); };
    MaskListRow r;
    r.id = number(0);
    r.type = static_cast<int>(number(1));
    r.name = st.IsNull(2) ? std::string() : st.GetText(2);
    if (!st.IsNull(3)) r.date = st.GetDouble(3);
    r.dataType = static_cast<int>(number(4));
    r.dataSubType = static_cast<int>(number(5));
    r.minFrq = number(6);
    r.maxFrq = number(7);
    r.lines = number(8);
    return r;
}

}  // namespace

// Each optional filter is switched by a flag, so the SQL text stays the same for any combination.
// With dataType unset, anyKind is 1 and the 0 bound for dataType is ignored; with it set, anyKind
// is 0 and the column must be equal. A NULL column does not equal a given filter value, not even
// 0, although the listing shows it as 0.
std::vector<MaskListRow> ListMasks(TdmData& ctx, const MaskListFilter& f) {
    Statement st(Connection(ctx), std::string(kMaskListColumns) +
                               "WHERE Type = :type AND LinesCount >= :minLines AND LinesCount <= :maxLines "
                               "AND (:anyKind OR DataType = :dataType) AND (:anyMode OR DataSubType = :mode) "
                               "AND (:anyMin OR MinFrq = :minFrq) AND (:anyMax OR MaxFrq = :maxFrq) ORDER BY ID");
    st.BindInt(":type", f.type)
        .BindInt(":minLines", f.minLines)
        .BindInt(":maxLines", f.maxLines)
        .BindInt(":anyKind", f.dataType ? 0 : 1)
        .BindInt(":dataType", f.dataType.value_or(0))
        .BindInt(":anyMode", f.dataSubType ? 0 : 1)
        .BindInt(":mode", f.dataSubType.value_or(0))
        .BindInt(":anyMin", f.minFrq ? 0 : 1)
        .BindInt(":minFrq", f.minFrq.value_or(0))
        .BindInt(":anyMax", f.maxFrq ? 0 : 1)
        .BindInt(":maxFrq", f.maxFrq.value_or(0));
    std::vector<MaskListRow> rows;
    while (st.Step()) rows.push_back(MaskListRowOf(st));
    return rows;
}

std::optional<MaskListRow> ReadMaskRow(TdmData& ctx, std::int64_t maskId) {
    Statement st(Connection(ctx), std::string(kMaskListColumns) + "WHERE ID = ?");
    st.BindInt(1, maskId);
    if (!st.Step()) return std::nullopt;
    return MaskListRowOf(st);
}

bool DeleteMask(TdmData& ctx, std::int64_t maskId) {
    WriteTransaction tx(ctx);
    // Links go even when the mask row itself is already missing; the result then is still false.
    Statement links(Connection(ctx), "DELETE FROM MaskLinks WHERE MID = ?");
    links.BindInt(1, maskId).Run();
    Statement mask(Connection(ctx), "DELETE FROM Masks WHERE ID = ?");
    mask.BindInt(1, maskId).Run();
    // Must be read directly after the delete from Masks, so that it counts the mask and not the
    // removed links.
    const bool deleted = Connection(ctx).Changes() > 0;
    tx.Commit();
    return deleted;
}

// The inner join skips links whose mask row does not exist.
std::vector<PointMaskRow> PointMasks(TdmData& ctx, std::int64_t pointId) {
    Statement st(Connection(ctx),
                 "SELECT m.ID, m.Type, m.DataType, m.DataSubType, m.Name FROM MaskLinks l "
                 "JOIN Masks m ON m.ID = l.MID WHERE l.PID = ? ORDER BY l.MID");
    st.BindInt(1, pointId);
    std::vector<PointMaskRow> rows;
    while (st.Step()) {
        PointMaskRow r;
        r.id = st.GetInt(0);
        r.type = static_cast<int>(st.GetInt(1));
        r.dataType = st.IsNull(2) ? 0 : static_cast<int>(st.GetInt(2));
        r.dataSubType = st.IsNull(3) ? 0 : static_cast<int>(st.GetInt(3));
        r.name = st.IsNull(4) ? std::string() : st.GetText(4);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Looks up the fitting mask at both points with the same query and lets the old point's mask win.
// If the old point gives 7 and the new one 3, the new point's link 3 becomes 7; if the new one
// gives 0, link 7 is added. The old point's links are not changed.
void RelinkMeasurementMasks(TdmData& ctx, std::int64_t measurementId, std::int64_t oldPoint,
                            std::int64_t newPoint) {
    if (oldPoint == newPoint) return;
    records::TNodeData rec;
    if (!LoadStoredMeasurement(ctx, measurementId, rec)) return;
    if (rec.IsTemplate || (rec.DataKind != records::DataKindOctave && rec.DataKind != records::DataKindFft)) return;
    // Masks fit by a range of line counts derived from the record's point count and kind, not by
    // one exact count.
    const records::LineRange range = records::MaskLineRange(rec.PointCount, rec.DataKind);
    struct Kind {
        int type, subKind;
    };
    // One mask can apply per kind, so each is replaced separately: the type 2 mask, then type 1
    // for sub kinds 0, 1 and 2. Asking for type 1 with any sub kind would find just the smallest
    // ID and miss the others.
    for (Kind k : {Kind{2, MaskQuery::kAnySubKind}, Kind{1, 0}, Kind{1, 1}, Kind{1, 2}}) {
        MaskQuery q;
        q.maskType = k.type;
        q.subKind = k.subKind;
        q.minLines = range.lower;
        q.maxLines = range.upper;
        q.dataType = rec.DataKind;
        q.minFrq = rec.FreqMin;
        q.maxFrq = rec.FreqMax;
        q.pointId = oldPoint;
        const std::int64_t original = FindMask(ctx, q);
        q.pointId = newPoint;
        const std::int64_t copy = FindMask(ctx, q);
        // Without a mask of its own the original has nothing to give; the new point's other
        // links stay, since other measurements there may use them.
        if (original != 0 && original != copy) LinkMask(ctx, newPoint, copy, original);
    }
}

}  // namespace vmx::storage
