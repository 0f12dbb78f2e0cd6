#include "storage/node_view.h"

#include "base/plant_levels.h"
#include "storage/row_access.h"
#include "storage/sqlite_db.h"

namespace vmx::storage {

namespace {

// A deferred transaction takes no write lock: readers of the same file go on, a read-only file
// can be read. Inside a transaction already the reads simply join it.
class ReadTransaction {
public:
    explicit ReadTransaction(SqliteDb& db) : db_(db), own_(!db.InTransaction()) {
        if (own_) db_.Exec("BEGIN DEFERRED");
    }
    ~ReadTransaction() {
        if (!own_ || !db_.InTransaction()) return;
        try {
            db_.Exec("ROLLBACK");
        } catch (...) {
            // Nothing was written; the engine ends the transaction with the connection anyway.
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    SqliteDb& db_;
    bool own_;
};

}  // namespace

std::optional<NodeView> ReadNodeView(TdmData& ctx, int level, std::int64_t id) {
    ReadTransaction read(Connection(ctx));
    NodeView view;
    if (!LoadNodeForDisplay(ctx, level, id, view.record)) return std::nullopt;
    view.remarks = ReadRemarks(ctx, level, id);
    if (level == kLevelMeasurement) view.dataRemark = ReadDataRemark(ctx, id);
    return view;
}

}  // namespace vmx::storage
