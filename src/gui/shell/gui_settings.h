#pragma once
// The window layout kept per user (QSettings "Tervanic"/"Velmorix", group "Settings"): the path
// panel's width, the arrangement and the two optional tree panels, the recent database folders,
// and the tool-bar positions of each window under "Toolbars/<class name>". When the program home
// is given (--home, VELMORIX_HOME) they live in the ini file kLayoutFile inside that home instead.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QSettings;

namespace vmx::gui {

inline constexpr int kMaxRecentFolders = 10;
inline constexpr const char* kLayoutFile = "VelmorixLayout.ini";

// Adds a folder to a recent-folders list: the newest goes to the end, an entry already there
// moves to the end, the oldest go beyond `limit`. Blank folders are ignored.
QStringList AddRecentFolder(QStringList list, const QString& folder, int limit = kMaxRecentFolders);

class GuiSettings {
public:
    GuiSettings();
    ~GuiSettings();
    GuiSettings(const GuiSettings&) = delete;
    GuiSettings& operator=(const GuiSettings&) = delete;

    int PathPanelWidth(int fallback) const;
    void SetPathPanelWidth(int width);

    bool SideBySide() const;
    void SetSideBySide(bool on);
    bool ShowAdditional() const;
    void SetShowAdditional(bool on);
    bool ShowDeviceMemory() const;
    void SetShowDeviceMemory(bool on);

    // The export dialog's "different workbook for each point".
    bool ExportPerPoint() const;
    void SetExportPerPoint(bool on);

    QStringList RecentFolders() const;
    void SetRecentFolders(const QStringList& folders);
    void AddRecent(const QString& folder);

    // Tool-bar positions and window geometry of a window class.
    QByteArray ToolbarState(const QString& windowClass) const;
    QByteArray WindowGeometry(const QString& windowClass) const;
    void SetToolbarState(const QString& windowClass, const QByteArray& state, const QByteArray& geometry);

    // Whether a window class shows its status line (default shown).
    bool StatusLineShown(const QString& windowClass) const;
    void SetStatusLineShown(const QString& windowClass, bool on);

    void Sync();

private:
    QSettings* s_;
};

}  // namespace vmx::gui
