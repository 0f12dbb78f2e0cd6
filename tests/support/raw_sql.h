#pragma once
// Tests plant rows, dates and damage that no storage operation would write, through the context's
// own connection and raw SQL.
#include "storage/dm_data.h"
#include "storage/sqlite_db.h"

namespace vmx::storage {

struct RawSqlForTests {
    static SqliteDb& Connection(TdmData& data) { return data.Db(); }
};

// The context's connection, connecting first when the file exists.
inline SqliteDb& RawSql(TdmData& data) {
    return RawSqlForTests::Connection(data);
}

}  // namespace vmx::storage
