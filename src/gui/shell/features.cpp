#include "shell/features.h"

#include "features/device/device_commands.h"
#include "features/graphs/graphs_commands.h"
#include "features/help/help_commands.h"
#include "features/masks/masks_commands.h"
#include "features/reports/reports_feature.h"
#include "features/tree/tree_commands.h"

namespace vmx::gui {

// One line per feature: the feature's controller, owned by `owner`.
std::vector<Feature*> CreateFeatures(Workbench& workbench, QObject* owner) {
    return {
        new TreeCommands(workbench, owner),
        new DeviceCommands(workbench, owner),
        new ReportsFeature(workbench, owner),
        new GraphsCommands(workbench, owner),
        new MaskCommands(workbench, owner),
        new HelpCommands(workbench, owner),
    };
}

}  // namespace vmx::gui
