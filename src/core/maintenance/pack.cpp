#include "maintenance/pack.h"

#include "app/texts.h"
#include "storage/dm_data.h"
#include "storage/schema.h"
#include "storage/vacuum.h"

namespace vmx::maintenance {

bool PackDatabase(storage::TdmData& ctx, app::ProgressSink& progress) {
    const auto tables = storage::CurrentTableNames();
    progress.SetCaption(app::Tr("strFreeingDeleted"));
    progress.SetMaximum(2 * static_cast<std::int64_t>(tables.size()));
    progress.SetPosition(0);
    ctx.CloseAll();
    // The engine rewrites the whole file at once: the first half of the steps closes the tables,
    // the second half follows the rewrite.
    for (std::size_t i = 0; i < tables.size(); ++i) progress.Step();
    bool packed = true;
    try {
        storage::VacuumDatabase(ctx);
    } catch (const std::exception& e) {
        app::Log(e.what());
        packed = false;
    }
    ctx.CloseAll();
    for (std::size_t i = 0; i < tables.size(); ++i) progress.Step();
    return packed;
}

}  // namespace vmx::maintenance
