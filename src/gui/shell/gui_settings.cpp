/*
 * Keeps the window layout in one QSettings object, opened by the constructor either on an ini file
 * in the given home or on the per-user store. Getters convert the stored value and supply a
 * default when the key is absent. Setters change the QSettings object at once, while Sync and the
 * destructor push the changes to storage.
 */
#include "shell/gui_settings.h"

#include <QSettings>

#include "app/home.h"

namespace vmx::gui {

namespace {
constexpr const char* kOrganisation = "Tervanic";
constexpr const char* kApplication = "Velmorix";
// These keys name values already stored for users; renaming one makes its getter fall back to the
// default.
constexpr const char* kPathPanelWidth = "Settings/PathPanelWidth";
constexpr const char* kSideBySide = "Settings/PanelsSideBySide";
constexpr const char* kShowAdditional = "Settings/ShowAdditionalPanel";
constexpr const char* kShowDeviceMemory = "Settings/ShowDeviceMemoryPanel";
constexpr const char* kRecentFolders = "Settings/RecentFolders";
constexpr const char* kExportPerPoint = "Settings/ExportWorkbookPerPoint";

// A home the user named keeps the layout too, so that two homes never share recent folders.
QSettings* OpenSettings() {
    if (app::Home::Given()) {
        const auto file = app::Home::Dir() / kLayoutFile;
        return new QSettings(QString::fromStdString(file.string()), QSettings::IniFormat);
    }
    return new QSettings(kOrganisation, kApplication);
}
}  // namespace

// With limit 3, adding a to (a, b, c) gives (b, c, a), and adding d to that gives (c, a, d).
// Entries are compared as exact strings, so two spellings of one folder count as two entries.
QStringList AddRecentFolder(QStringList list, const QString& folder, int limit) {
    if (folder.trimmed().isEmpty()) return list;
    list.removeAll(folder);
    list.append(folder);
    while (list.size() > limit) list.removeFirst();
    return list;
}

GuiSettings::GuiSettings() : s_(OpenSettings()) {}

// The object owns s_, which is why copying is deleted in the header.
GuiSettings::~GuiSettings() {
    s_->sync();
    delete s_;
}

int GuiSettings::PathPanelWidth(int fallback) const { return s_->value(kPathPanelWidth, fallback).toInt(); }
void GuiSettings::SetPathPanelWidth(int width) { s_->setValue(kPathPanelWidth, width); }

bool GuiSettings::SideBySide() const { return s_->value(kSideBySide, false).toBool(); }
void GuiSettings::SetSideBySide(bool on) { s_->setValue(kSideBySide, on); }
bool GuiSettings::ShowAdditional() const { return s_->value(kShowAdditional, false).toBool(); }
void GuiSettings::SetShowAdditional(bool on) { s_->setValue(kShowAdditional, on); }
bool GuiSettings::ShowDeviceMemory() const { return s_->value(kShowDeviceMemory, false).toBool(); }
void GuiSettings::SetShowDeviceMemory(bool on) { s_->setValue(kShowDeviceMemory, on); }

bool GuiSettings::ExportPerPoint() const { return s_->value(kExportPerPoint, false).toBool(); }
void GuiSettings::SetExportPerPoint(bool on) { s_->setValue(kExportPerPoint, on); }

QStringList GuiSettings::RecentFolders() const { return s_->value(kRecentFolders).toStringList(); }
void GuiSettings::SetRecentFolders(const QStringList& folders) { s_->setValue(kRecentFolders, folders); }
void GuiSettings::AddRecent(const QString& folder) { SetRecentFolders(AddRecentFolder(RecentFolders(), folder)); }

// Returns an empty array when nothing was stored; the main window then skips restoring.
QByteArray GuiSettings::ToolbarState(const QString& windowClass) const {
    return s_->value("Toolbars/" + windowClass + "/State").toByteArray();
}
QByteArray GuiSettings::WindowGeometry(const QString& windowClass) const {
    return s_->value("Toolbars/" + windowClass + "/Geometry").toByteArray();
}
void GuiSettings::SetToolbarState(const QString& windowClass, const QByteArray& state, const QByteArray& geometry) {
    s_->setValue("Toolbars/" + windowClass + "/State", state);
    s_->setValue("Toolbars/" + windowClass + "/Geometry", geometry);
}

// The default is true here, unlike the panel switches above, so a window class without a stored
// value shows its status line.
bool GuiSettings::StatusLineShown(const QString& windowClass) const {
    return s_->value("Toolbars/" + windowClass + "/StatusLine", true).toBool();
}
void GuiSettings::SetStatusLineShown(const QString& windowClass, bool on) {
    s_->setValue("Toolbars/" + windowClass + "/StatusLine", on);
}

void GuiSettings::Sync() { s_->sync(); }

}  // namespace vmx::gui
