#pragma once
// The program's features, in the order their menus and texts are built.
#include <memory>
#include <vector>

#include "shell/feature.h"

namespace vmx::gui {

std::vector<Feature*> CreateFeatures(Workbench& workbench, QObject* owner);

}  // namespace vmx::gui
