#include "storage/vacuum.h"

#include "storage/dm_data.h"
#include "storage/row_access.h"
#include "storage/sqlite_db.h"

namespace vmx::storage {

void SnapshotDatabase(const std::filesystem::path& source, const std::filesystem::path& target) {
    // Read-write, so that a journal left by a crashed writer is rolled back before reading.
    SqliteDb db(source, OpenMode::ReadWrite);
    Statement st(db, "VACUUM INTO ?");
    st.BindText(1, target.string());
    st.Run();
}

void VacuumDatabase(TdmData& ctx) {
    Connection(ctx).Exec("VACUUM");
}

}  // namespace vmx::storage
