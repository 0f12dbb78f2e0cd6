/*
 * Offers the given device kinds as a list with drawn icons and returns the one picked, with a path
 * when it is the folder kind. Choose() runs the dialog modally, then reads Result(), which depends
 * on the result code, the current row and folder_. A plain row is accepted straight from
 * Activate(); the folder row goes through a pop-up menu or the system browser and ends in
 * AcceptFolder(). Of the recent folders, only the ini file's path is held here.
 */
#include "device_choice_dialog.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "device/device_probe.h"

namespace vmx::gui {

namespace {

constexpr int kIconWidth = 25;
constexpr int kIconHeight = 40;

// One colour per instrument family so that the rows tell apart at a glance.
QColor KindColor(int kind) {
    // The kind itself is the index, so kinds 1 and 11 come out in the same blue.
    static const QColor colors[] = {QColor(90, 90, 90),   QColor(30, 90, 160), QColor(0, 130, 110),
                                    QColor(150, 80, 20),  QColor(120, 60, 150), QColor(170, 40, 60),
                                    QColor(60, 120, 40),  QColor(40, 110, 170), QColor(140, 120, 20),
                                    QColor(120, 60, 150), QColor(170, 40, 60),  QColor(30, 90, 160)};
    // Clamping keeps a number outside the table usable: -1 gives the grey of entry 0, and 13 gives
    // the colour of entry 11.
    return colors[std::clamp(kind, 0, 11)];
}

}  // namespace

// The list itself is kept by the device module, so the program and the command line share it.
QString RecentDeviceFolders::DefaultFile() {
    return QString::fromStdString(vmx::device::RecentDeviceFolders::DefaultFile().string());
}

RecentDeviceFolders::RecentDeviceFolders(QString iniFile) : file_(std::move(iniFile)) {}

QStringList RecentDeviceFolders::Load() const {
    const vmx::device::RecentDeviceFolders recent(file_.toStdString());
    QStringList list;
    for (const std::string& folder : recent.Folders()) list << QString::fromStdString(folder);
    return list;
}

void RecentDeviceFolders::Add(const QString& folder) {
    if (folder.isEmpty()) return;
    // The same folder typed with or without its last separator is one entry.
    vmx::device::RecentDeviceFolders(file_.toStdString()).Add(QDir::cleanPath(QDir::fromNativeSeparators(folder)).toStdString());
}

QIcon DeviceKindIcon(int kind) {
    QPixmap pm(kIconWidth, kIconHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Most outlines below sit on half pixels, so that a one-pixel pen covers whole pixels and
    // stays sharp under antialiasing.
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == kFolderDeviceKind) {
        p.setPen(QPen(QColor(150, 110, 20), 1));
        p.setBrush(QColor(240, 200, 90));
        // Back, tab and lighter front are painted in this order because each later shape covers
        // part of the earlier ones.
        p.drawRoundedRect(QRectF(1.5, 12.5, 22, 17), 2, 2);
        p.drawRoundedRect(QRectF(1.5, 9.5, 9, 5), 1.5, 1.5);
        p.setBrush(QColor(250, 220, 120));
        p.drawRoundedRect(QRectF(1.5, 15.5, 22, 14), 2, 2);
        return QIcon(pm);
    }
    // A hand-held instrument: body, display and keys; serial ones trail a cable, the others a plug.
    const QColor body = KindColor(kind);
    p.setPen(QPen(body.darker(150), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3.5, 4.5, 18, 31), 3, 3);
    p.setBrush(QColor(200, 235, 200));
    p.drawRect(QRectF(6.5, 7.5, 12, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    // Nine keys: the columns start at 6.5, 10.8 and 15.1 and the rows at 19.5, 24 and 28.5, which
    // stays inside the body.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.drawRect(QRectF(6.5 + c * 4.3, 19.5 + r * 4.5, 3, 3));
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    // The cable leaves the body's lower edge at 35.5 and stops at 39.5, just inside the 40-pixel
    // picture.
    if (kind == 1 || kind == 11)
        p.drawLine(QPointF(12.5, 35.5), QPointF(12.5, 39.5));
    else
        p.drawRect(QRectF(10.5, 1, 4, 3.5));
    return QIcon(pm);
}

DeviceChoiceDialog::DeviceChoiceDialog(std::vector<DeviceKindRow> kinds, bool autoChoice,
                                       RecentDeviceFolders recent, QWidget* parent)
    : QDialog(parent), kinds_(std::move(kinds)), recent_(std::move(recent)) {
    setObjectName("frmChooseDevice");
    // Stable, so that rows with the same kind keep the order the caller gave them.
    std::stable_sort(kinds_.begin(), kinds_.end(), [](const auto& a, const auto& b) { return a.kind < b.kind; });
    list_ = new QListWidget(this);
    list_->setObjectName("lvDevices");
    list_->setIconSize(QSize(kIconWidth, kIconHeight));
    // With this policy the list emits customContextMenuRequested, which the handler below needs.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    for (const auto& row : kinds_) {
        auto* item = new QListWidgetItem(DeviceKindIcon(row.kind), row.name, list_);
        // Later decisions read the kind from the item, not from its row number, so the order of
        // rows can change freely.
        item->setData(Qt::UserRole, row.kind);
        item->setSizeHint(QSize(0, kIconHeight + 6));
    }
    if (autoChoice && list_->count() == 1) list_->setCurrentRow(0);
    folderMenu_ = new QMenu(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK does not close the dialog by itself: it takes the same path as activating the row, so the
    // folder row can still ask for its folder.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (QListWidgetItem* item = list_->currentItem()) {
            Activate(item);
            return;
        }
        // OK without a row would otherwise seem to do nothing.
        QMessageBox::information(this, windowTitle(), tr("Choose a device in the list, then press OK."));
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, &DeviceChoiceDialog::Activate);
    // The position arrives in viewport coordinates, hence itemAt() and the mapping through the
    // viewport. Other rows get no menu.
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QListWidgetItem* item = list_->itemAt(pos);
        if (item && item->data(Qt::UserRole).toInt() == kFolderDeviceKind) {
            list_->setCurrentItem(item);
            RebuildFolderMenu();
            folderMenu_->popup(list_->viewport()->mapToGlobal(pos));
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    // Room for up to eight rows of 46 pixels: three rows give a height of 80 + 138 = 218, eight or
    // more give 448.
    resize(300, 80 + std::min<int>(static_cast<int>(kinds_.size()), 8) * (kIconHeight + 6));
    Retranslate();
}

void DeviceChoiceDialog::Retranslate() { setWindowTitle(tr("Device choice")); }

// The title is the only text to refresh here, since the folder menu looks its texts up each time
// it is rebuilt.
void DeviceChoiceDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void DeviceChoiceDialog::RebuildFolderMenu() {
    folderMenu_->clear();
    folderMenu_->addAction(tr("Choose folder..."), this, &DeviceChoiceDialog::BrowseFolder);
    QMenu* recentMenu = folderMenu_->addMenu(tr("Recently choosen"));
    const QStringList folders = recent_.Load();
    recentMenu->setEnabled(!folders.isEmpty());
    // Each action holds its own copy of the path, because the list it came from is gone by the
    // time the user clicks.
    for (const QString& folder : folders)
        recentMenu->addAction(folder, this, [this, folder] { AcceptFolder(folder); });
}

void DeviceChoiceDialog::Activate(QListWidgetItem* item) {
    if (!item) return;
    if (item->data(Qt::UserRole).toInt() != kFolderDeviceKind) {
        accept();
        return;
    }
    // The folder row needs a folder before it can be the answer.
    if (recent_.Load().isEmpty()) {
        BrowseFolder();
        return;
    }
    // popup() returns at once, so the dialog stays open until a menu action leads to
    // AcceptFolder(); closing the menu leaves it waiting.
    RebuildFolderMenu();
    const QRect rect = list_->visualItemRect(item);
    folderMenu_->popup(list_->viewport()->mapToGlobal(rect.bottomLeft()));
}

void DeviceChoiceDialog::BrowseFolder() {
    // The browser opens on the folder chosen last; the first time on the sample instrument
    // folder beside the program, so that a newcomer finds something to read at once.
    QString start;
    if (const QStringList recent = recent_.Load(); !recent.isEmpty()) {
        start = recent.front();
    } else if (const QString samples = QCoreApplication::applicationDirPath() + QStringLiteral("/Samples");
               QDir(samples).exists()) {
        start = samples;
    }
    // A cancelled browser gives an empty string, and the device dialog then simply stays open.
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Select the directory for loading"), start);
    if (!folder.isEmpty()) AcceptFolder(folder);
}

// Selects the folder row first, because Result() takes the kind from the current row, and stores
// the path before accept() ends the dialog.
void DeviceChoiceDialog::AcceptFolder(const QString& folder) {
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(Qt::UserRole).toInt() == kFolderDeviceKind) list_->setCurrentRow(i);
    folder_ = folder;
    recent_.Add(folder);
    accept();
}

DeviceChoice DeviceChoiceDialog::Result() const {
    DeviceChoice choice;
    // Covers Cancel as well as a dialog that was not run yet: both give kind -1, even if a row is
    // selected.
    if (result() != QDialog::Accepted) return choice;
    const QListWidgetItem* item = list_->currentItem();
    if (!item) return choice;
    choice.kind = item->data(Qt::UserRole).toInt();
    if (choice.kind == kFolderDeviceKind) {
        // The folder kind without a path is no answer, so the kind set above is dropped too.
        if (folder_.isEmpty()) return {};
        choice.folder = folder_;
    }
    return choice;
}

DeviceChoice DeviceChoiceDialog::Choose(const std::vector<DeviceKindRow>& kinds, bool autoChoice, QWidget* parent,
                                        RecentDeviceFolders recent) {
    if (kinds.empty()) return {};
    DeviceChoiceDialog dialog(kinds, autoChoice, std::move(recent), parent);
    dialog.exec();
    return dialog.Result();
}

}  // namespace vmx::gui
