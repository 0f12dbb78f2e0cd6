#pragma once
// Storage-internal: rows by table and field names, for the operations of storage and its own
// tests. Everything outside storage calls a named operation that writes the query it needs, so
// no table or field name leaves storage (and another database engine can sit behind it).
#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/dm_data.h"

namespace vmx::storage {

class RowAccess {
public:
    static SqliteDb& Db(TdmData& ctx) { return ctx.Db(); }
    static TdmData::FilterClause LevelFilterClause(const TdmData& ctx, int level, std::string_view idColumn) {
        return ctx.LevelFilterClause(level, idColumn);
    }
    static std::int64_t InsertRow(TdmData& ctx, std::string_view table, const Row& values, RowHooks hooks) {
        return ctx.InsertRow(table, values, hooks);
    }
    static int UpdateWhere(TdmData& ctx, std::string_view table, const Row& values, const Row& where,
                           RowHooks hooks) {
        return ctx.UpdateWhere(table, values, where, hooks);
    }
    static std::vector<Row> SelectWhere(TdmData& ctx, std::string_view table, const Row& where) {
        return ctx.SelectWhere(table, where);
    }
    static std::int64_t CountWhere(TdmData& ctx, std::string_view table, const Row& where) {
        return ctx.CountWhere(table, where);
    }
    static int DeleteWhere(TdmData& ctx, std::string_view table, const Row& where, TdmData::Cascade cascade) {
        return ctx.DeleteWhere(table, where, cascade);
    }
};

// The connection of the context, connecting first when the file exists.
inline SqliteDb& Connection(TdmData& ctx) {
    return RowAccess::Db(ctx);
}
// Every field of the table's rows that meet `condition` (the caller's fixed SQL: "" or " WHERE
// ..." with ? for `params`), in rowid order.
std::vector<Row> SelectRows(SqliteDb& db, const TableDef& table, std::string_view condition,
                            const std::vector<Value>& params = {});

inline std::int64_t InsertRow(TdmData& ctx, std::string_view table, const Row& values,
                              RowHooks hooks = RowHooks::Apply) {
    return RowAccess::InsertRow(ctx, table, values, hooks);
}
inline int UpdateWhere(TdmData& ctx, std::string_view table, const Row& values, const Row& where,
                       RowHooks hooks = RowHooks::Apply) {
    return RowAccess::UpdateWhere(ctx, table, values, where, hooks);
}
inline std::vector<Row> SelectWhere(TdmData& ctx, std::string_view table, const Row& where) {
    return RowAccess::SelectWhere(ctx, table, where);
}
inline std::int64_t CountWhere(TdmData& ctx, std::string_view table, const Row& where) {
    return RowAccess::CountWhere(ctx, table, where);
}
inline int DeleteWhere(TdmData& ctx, std::string_view table, const Row& where,
                       TdmData::Cascade cascade = TdmData::Cascade::SetWise) {
    return RowAccess::DeleteWhere(ctx, table, where, cascade);
}

}  // namespace vmx::storage
