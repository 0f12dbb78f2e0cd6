/*
 * Orders the collected items by group number, with a stable sort so that items of one group keep
 * the order they were added in.
 */
#include "shell/feature.h"

#include <algorithm>

namespace vmx::gui {

namespace {

std::vector<ShellBuilder::Item> ByGroup(std::vector<ShellBuilder::Item> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const ShellBuilder::Item& a, const ShellBuilder::Item& b) { return a.group < b.group; });
    return items;
}

}  // namespace

std::vector<ShellBuilder::Item> ShellBuilder::Items(MenuId menu) const {
    std::vector<Item> out;
    for (const Item& item : ByGroup(items_[Index(menu)])) {
        // Groups 1, 1, 3 give item, item, separator, item; no separator leads or trails.
        if (!out.empty() && out.back().group != item.group) out.push_back({item.group, nullptr, nullptr});
        out.push_back(item);
    }
    return out;
}

std::vector<ShellBuilder::Item> ShellBuilder::ToolBar() const { return ByGroup(toolBar_); }

}  // namespace vmx::gui
