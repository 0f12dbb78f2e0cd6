#pragma once
// Where a command sits in the window. Each menu is a row of named groups shown in the order
// declared here, a separator between two groups that have items; within a group, items keep the
// order they were added in (the main window's own first, then the features in CreateFeatures'
// order). A new command names its group; a new group goes into its menu's list here.
#include <concepts>

namespace vmx::gui {

// The menus of the menu bar in their order, and the trees' context menu.
enum class MenuId { File, Edit, View, Device, Language, Help, TreeContext };

enum class FileGroup { Databases, Service, Print, Export, Exit };
enum class EditGroup { Nodes, Clipboard, Checks, Properties };
enum class ViewGroup { Panels, Data, Tree, Masks };
enum class DeviceGroup { Exchange, Information };
enum class LanguageGroup { Languages, Reload };
enum class HelpGroup { Help };
enum class TreeMenuGroup { Open, Nodes, Clipboard, Checks, Expansion, Properties, Graphs, Print };

// The tool bar has no separators: one place per button, left to right.
enum class ToolPlace {
    DeviceInformation,
    PlaceData,
    ReadData,
    Reference,
    WriteData,
    ShowTrend,
    TreePanel,
    DataPanel,
    Exit,
    Properties,
    OpenGraph,
    Arrangement,
    DevicePanel,
    AdditionalPanel,
    ReadRoutes,
    Export,
};

constexpr MenuId MenuOf(FileGroup) { return MenuId::File; }
constexpr MenuId MenuOf(EditGroup) { return MenuId::Edit; }
constexpr MenuId MenuOf(ViewGroup) { return MenuId::View; }
constexpr MenuId MenuOf(DeviceGroup) { return MenuId::Device; }
constexpr MenuId MenuOf(LanguageGroup) { return MenuId::Language; }
constexpr MenuId MenuOf(HelpGroup) { return MenuId::Help; }
constexpr MenuId MenuOf(TreeMenuGroup) { return MenuId::TreeContext; }

// A group of any menu: what MenuOf() accepts.
template <class G>
concept MenuGroup = requires(G g) {
    { MenuOf(g) } -> std::same_as<MenuId>;
};

}  // namespace vmx::gui
