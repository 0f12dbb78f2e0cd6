#pragma once
// "Device choice": one row per device kind found, with its icon; the folder kind is chosen by
// browsing or from the recently chosen folders kept in [DeviceFolders] of "velmorix.ini" in the
// user's configuration folder (not the program's settings file).
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QMenu;

namespace vmx::gui {

inline constexpr int kFolderDeviceKind = 12;

struct DeviceKindRow {
    int kind = 0;   // 1..13
    QString name;   // display name in the active language
};

struct DeviceChoice {
    int kind = -1;   // -1: nothing chosen
    QString folder;  // for the folder kind
};

// The recent-folder list: newest first, no duplicates (case kept, compared as paths), at most
// kMax entries.
class RecentDeviceFolders {
public:
    static constexpr int kMax = 10;
    // "velmorix.ini" in the user's configuration folder.
    static QString DefaultFile();
    explicit RecentDeviceFolders(QString iniFile = DefaultFile());
    QStringList Load() const;
    // Puts `folder` at the top and writes the list.
    void Add(const QString& folder);
    const QString& File() const { return file_; }

private:
    QString file_;
};

// The icon of a device kind (drawn, 25 x 40).
QIcon DeviceKindIcon(int kind);

class DeviceChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // Rows in kind order. With `autoChoice` and exactly one row, that row is preselected.
    DeviceChoiceDialog(std::vector<DeviceKindRow> kinds, bool autoChoice,
                       RecentDeviceFolders recent = RecentDeviceFolders(), QWidget* parent = nullptr);

    // OK with a selected row: its kind (and folder for the folder kind); else -1.
    DeviceChoice Result() const;
    QListWidget* List() const { return list_; }
    // The folder pop-up of the folder row (rebuilt on every showing).
    QMenu* FolderMenu() const { return folderMenu_; }

    // Closes with OK on `folder` chosen for the folder kind (adds it to the recent list).
    void AcceptFolder(const QString& folder);
    // "Choose folder...": the system folder browser "Select the directory for loading".
    void BrowseFolder();

    // Fills nothing and returns -1 with no kinds; otherwise shows the dialog modally.
    static DeviceChoice Choose(const std::vector<DeviceKindRow>& kinds, bool autoChoice,
                               QWidget* parent = nullptr, RecentDeviceFolders recent = RecentDeviceFolders());

protected:
    void changeEvent(QEvent* event) override;

private:
    void Activate(QListWidgetItem* item);
    void RebuildFolderMenu();
    void Retranslate();
    std::vector<DeviceKindRow> kinds_;
    RecentDeviceFolders recent_;
    QListWidget* list_ = nullptr;
    QMenu* folderMenu_ = nullptr;
    QString folder_;
};

}  // namespace vmx::gui
