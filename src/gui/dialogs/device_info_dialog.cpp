/*
 * Shows what each instrument family reported, one tab per family, followed by a tab with the
 * totals of the selection. The dialog keeps its own copy of the content in info_, and Build()
 * makes every widget from it. That is what lets a language change throw the widgets away and build
 * them again. Tab order follows info_.families, with the summary last, and ActiveInfoPage() relies
 * on this when it returns an index.
 */
#include "device_info_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vmx::gui {

std::vector<DeviceFamilyInfo> DefaultDeviceFamilies() {
    auto family = [](const char* title, std::vector<int> kinds, bool serial) {
        DeviceFamilyInfo f;
        f.title = QString::fromLatin1(title);
        f.kinds = std::move(kinds);
        f.serial = serial;
        return f;
    };
    std::vector<DeviceFamilyInfo> list = {family("T58K", {1, 11}, true),  family("QTL-520", {2}, false),
                                          family("407B", {3}, false),     family("R4Q82", {4}, false),
                                          family("M356(A)", {5, 9}, false), family("M356(B)", {6, 10}, false),
                                          family("407BI", {7}, false),    family("Kalvex", {8}, false)};
    // Addresses the last entry of the list, so a family added after it would take this text
    // instead.
    list.back().notDetectedText = QStringLiteral("Kalvex Not Detected");
    return list;
}

// Starts from the summary page and lets each detected family with an equal or higher kind take
// over. With kinds 2 and 5 found, the family {5, 9} at index 4 wins; if the first family answered
// as kind 11, index 0 wins over both.
int ActiveInfoPage(const DeviceInfoContent& info) {
    int page = static_cast<int>(info.families.size());
    int lastKind = 0;
    for (std::size_t i = 0; i < info.families.size(); ++i) {
        const auto& f = info.families[i];
        if (!f.detected) continue;
        // A family that does not say which kind answered counts as its first kind, or as 0 when it
        // lists none.
        const int kind = f.foundKind > 0 ? f.foundKind : (f.kinds.empty() ? 0 : f.kinds.front());
        if (kind >= lastKind) {
            lastKind = kind;
            page = static_cast<int>(i);
        }
    }
    return page;
}

DeviceInfoDialog::DeviceInfoDialog(DeviceInfoContent info, QWidget* parent) : QDialog(parent), info_(std::move(info)) {
    setObjectName("frmDeviceInfo");
    Build();
}

void DeviceInfoDialog::Build() {
    setWindowTitle(tr("Information"));
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pcInfo");
    // Value labels start as children of the dialog and move to their page when the form is added
    // to the page's layout. Their text can be selected with the mouse for copying.
    auto value = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    for (const auto& f : info_.families) {
        auto* page = new QWidget(pages_);
        auto* layout = new QVBoxLayout(page);
        auto* missing = new QLabel(f.notDetectedText.isEmpty() ? tr("%1 not detected").arg(f.title) : f.notDetectedText, page);
        missing->setObjectName("pnlNotDetected");
        missing->setAlignment(Qt::AlignCenter);
        missing->setFrameShape(QFrame::StyledPanel);
        missing->setStyleSheet("QLabel { color: #a00000; font-weight: bold; padding: 6px; }");
        // The label already has its page as parent; without one, making it visible would open it
        // as a window of its own. The value rows below are built whether or not the family was
        // detected.
        missing->setVisible(!f.detected);
        auto* form = new QFormLayout;
        form->addRow(tr("Serial number"), value(f.serialNumber));
        form->addRow(tr("Memory size"), value(f.memorySize));
        form->addRow(tr("Memory free"), value(f.memoryFree));
        if (f.serial) {
            form->addRow(tr("Used for data"), value(f.usedForData));
            form->addRow(tr("Battery (V)"), value(f.battery));
            form->addRow(tr("Lithium battery (V)"), value(f.lithiumBattery));
            form->addRow(tr("Time"), value(f.time));
        }
        layout->addWidget(missing);
        layout->addLayout(form);
        layout->addStretch();
        pages_->addTab(page, f.title);
    }
    auto* summary = new QWidget(pages_);
    auto* summaryLayout = new QVBoxLayout(summary);
    auto* heading = new QLabel(tr("Selected"), summary);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* form = new QFormLayout;
    form->addRow(tr("Paths"), value(QString::number(info_.selection.paths)));
    form->addRow(tr("Points"), value(QString::number(info_.selection.points)));
    form->addRow(tr("Records"), value(QString::number(info_.selection.records)));
    // The byte count follows from the records alone: 10 records show as 1280 bytes.
    form->addRow(QString(), value(tr("%1 bytes").arg(info_.selection.VolumeBytes())));
    summaryLayout->addWidget(heading);
    summaryLayout->addLayout(form);
    summaryLayout->addStretch();
    pages_->addTab(summary, tr("Information"));
    // Has to come after all tabs are added, as the index may be that of the summary.
    pages_->setCurrentIndex(ActiveInfoPage(info_));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    resize(660, 320);
}

void DeviceInfoDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The pages hold only labels made from the data: build them again in the new language.
        const int current = pages_ ? pages_->currentIndex() : -1;
        // Only direct children are deleted here, since each takes its own descendants with it;
        // listing those too would delete them twice.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        // A widget accepts no second layout while it has one, so the old one must go before
        // Build() installs another.
        delete layout();
        pages_ = nullptr;
        Build();
        // Build() picks the page by detection again, so the page the user was reading is put back.
        if (current >= 0) pages_->setCurrentIndex(current);
    }
    QDialog::changeEvent(event);
}

}  // namespace vmx::gui
