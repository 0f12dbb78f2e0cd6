/*
 * Creates the features on the heap under `owner`, which deletes them; the returned pointers are
 * for calling only.
 */
#include "shell/features.h"

#include "features/database/database_feature.h"
#include "features/device/device_feature.h"
#include "features/export/export_feature.h"
#include "features/graphs/graphs_feature.h"
#include "features/help/help_feature.h"
#include "features/masks/masks_feature.h"
#include "features/reports/reports_feature.h"
#include "features/tree/tree_feature.h"
#include "features/trends/trends_feature.h"

namespace vmx::gui {

// One line per feature: the feature's controller, owned by `owner`.
std::vector<Feature*> CreateFeatures(Workbench& workbench, QObject* owner) {
    // The main window lets the features contribute in this order, so within one menu group the
    // items of an earlier feature come first. Enabling and text updates run through the same
    // order.
    return {
        new TreeFeature(workbench, owner),
        new DeviceFeature(workbench, owner),
        new ReportsFeature(workbench, owner),
        new ExportFeature(workbench, owner),
        new GraphsFeature(workbench, owner),
        new MasksFeature(workbench, owner),
        new DatabaseFeature(workbench, owner),
        new HelpFeature(workbench, owner),
        new TrendsFeature(workbench, owner),
    };
}

}  // namespace vmx::gui
