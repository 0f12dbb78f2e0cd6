#pragma once
// One unit of writing on a database context: what runs before Commit() lands in the file together
// or not at all (rolled back when destroyed without Commit()). Opened while another one runs on
// the same context it joins it as a savepoint, so a failure inside undoes only its own part unless
// it propagates.
#include "storage/dm_data.h"
#include "storage/sqlite_db.h"

namespace vmx::storage {

class WriteTransaction {
public:
    explicit WriteTransaction(TdmData& data) : tx_(data.Db()) {}
    void Commit() { tx_.Commit(); }
    bool Nested() const { return tx_.Nested(); }

private:
    Transaction tx_;
};

}  // namespace vmx::storage
