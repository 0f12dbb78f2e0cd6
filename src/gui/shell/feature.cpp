#include "shell/feature.h"

#include <algorithm>

namespace vmx::gui {

std::vector<ShellBuilder::Item> ShellBuilder::Sorted(std::vector<Item> items) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.position < b.position; });
    return items;
}

}  // namespace vmx::gui
