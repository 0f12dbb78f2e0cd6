#pragma once
// "Pack DB": the context's database rewritten without the space of deleted rows.
#include "app/interaction.h"

namespace vmx::storage {
class TdmData;
}

namespace vmx::maintenance {

// Closes the context's tables and rewrites its database without free space, with the caption
// "Freeing deleted records..." and two steps per table. A failure (disk full, the file in use
// elsewhere) leaves the database as it was; it is logged and gives false, as the tables are
// reopened and checked by the tree reload that follows. The tables stay closed.
bool PackDatabase(storage::TdmData& ctx, app::ProgressSink& progress);

}  // namespace vmx::maintenance
