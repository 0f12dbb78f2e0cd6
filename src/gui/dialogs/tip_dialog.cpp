/*
 * Holds the list of tips, the arithmetic on their numbers and the window that shows them one at a
 * time. Tips are numbered from 1 and wrap round after the last one, and a number out of range
 * falls back to 1. The entry function opens the window at the number held in the settings, waits
 * until it closes, then advances the number from the tip last seen and writes it to the settings
 * file together with the check box. Texts are translated when they are shown, so an open window
 * can follow a language change.
 */
#include "tip_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "app/log.h"
#include "app/settings.h"

namespace vmx::gui {

namespace {

// Must equal the context in the QT_TRANSLATE_NOOP entries below: a translation is looked up by
// context and source text together, and a mismatch would show the untranslated tip.
const char* const kContext = "vmx::gui::TipDialog";

// The tips, in the order they are shown.
const char* const kTips[] = {
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "The plant tree has five levels: plant, workshop, route, measuring point and measurement. "
                      "Measurements read from an instrument are placed on the point with the same name, and "
                      "missing levels are created for you."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "Press F3 to read data from the instrument. What was read appears in the \"Data in device\" "
                      "tree; select a node of your own tree and choose \"Place data here\" to file it."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "The page control remembers the tab you last used for each kind of node: the next FFT "
                      "spectrum you select opens on the same tab as the last one you left."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "Right-click the preview chart of the \"Spectrum\" tab to zoom in or out; \"Zoom 100%\" "
                      "brings back the whole record."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "On the \"Data\" tab of an FFT spectrum, choose a quantity and a value in dB under "
                      "\"Filter by\" and press \"Set filter\" to see only the lines close to the highest peak."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "Every node can carry dated remarks. Use \"Insert\" on the \"Picture\" tab to add one and "
                      "double-click its text to change it; remarks are saved when you move to another node."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "Attributes such as the company, machine or bearing type are set on the \"Attributes\" tab. "
                      "A measurement shows the attributes of its nearest point, route, workshop or plant."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "Check several routes or points (Ins or Space) to work on all of them at once: printing and "
                      "deleting use the checked nodes."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "Drag a node with the mouse to move it; hold Ctrl to copy it instead. Dropping onto the "
                      "additional tree copies the whole branch into the other database."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "A measurement template on a point (Ctrl+Ins) tells the instrument what to measure there."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "The databases you opened before are listed under \"Select DB...\" in the File menu: choose "
                      "one to open it in the tree that is current."),
    QT_TRANSLATE_NOOP("vmx::gui::TipDialog",
                      "Nodes you delete are only marked as deleted until you choose \"Remove deleted\", so a "
                      "mistake can be undone with \"Restore\" while deleted nodes are shown."),
};

// Taken from the array, so adding or removing a tip needs no other change. A stored number that
// has become too large falls back to tip 1.
constexpr int kTipCount = static_cast<int>(std::size(kTips));

// A drawn light bulb for the window's corner.
QPixmap Bulb() {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 0), 2));
    p.setBrush(QColor(255, 220, 80));
    p.drawEllipse(QRectF(10, 4, 28, 28));
    // The socket is drawn after the glass and covers its lower edge: the circle ends at y = 32,
    // the socket starts at 31. Both are centred on x = 24.
    p.setBrush(QColor(160, 160, 160));
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.drawRect(QRectF(17, 31, 14, 10));
    p.drawLine(QPointF(17, 35), QPointF(31, 35));
    p.drawLine(QPointF(17, 38), QPointF(31, 38));
    return pm;
}

}  // namespace

int TipCount() { return kTipCount; }

QString TipText(int number) {
    // Checked before the index is formed, as number 0 would read in front of the array.
    if (number < 1 || number > kTipCount) return {};
    // The macro in the array only marks the strings for translation; the lookup happens here, on
    // every call, in the language active at that moment.
    return QCoreApplication::translate(kContext, kTips[number - 1]);
}

// With 12 tips, 11 gives 12, 12 wraps to 1, and 0 or 13 give 1 as well. No tips at all also give
// 1.
int NextTip(int current, int count) {
    if (count <= 0) return 1;
    if (current < 1 || current >= count) return 1;
    return current + 1;
}

// Unlike the step to the next tip, this keeps the last number: 12 of 12 stays 12, while 13 becomes
// 1.
int TipToShow(int current, int count) { return current >= 1 && current <= count ? current : 1; }

// Builds the widgets without their texts and fills those in with one call at the end, which needs
// all of them to exist. A stored number out of range is repaired before anything uses it.
TipDialog::TipDialog(int tip, bool showAtStartup, QWidget* parent)
    : QDialog(parent), tip_(TipToShow(tip, kTipCount)) {
    setObjectName("frmTip");
    auto* bulb = new QLabel(this);
    bulb->setPixmap(Bulb());
    bulb->setAlignment(Qt::AlignTop);
    title_ = new QLabel(this);
    QFont f = title_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title_->setFont(f);
    text_ = new QLabel(this);
    text_->setObjectName("lblTip");
    text_->setWordWrap(true);
    text_->setMinimumSize(360, 90);
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    showAtStartup_ = new QCheckBox(this);
    showAtStartup_->setObjectName("cbShowAtStartup");
    showAtStartup_->setChecked(showAtStartup);
    next_ = new QPushButton(this);
    close_ = new QPushButton(this);
    // Enter closes the window rather than moving through the tips.
    close_->setDefault(true);
    connect(next_, &QPushButton::clicked, this, &TipDialog::NextTipInWindow);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* textBox = new QVBoxLayout;
    textBox->addWidget(title_);
    textBox->addWidget(text_, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(bulb);
    top->addLayout(textBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(showAtStartup_);
    bottom->addStretch();
    bottom->addWidget(next_);
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    Retranslate();
}

bool TipDialog::ShowAtStartup() const { return showAtStartup_->isChecked(); }

// Only the tip itself changes, so the other texts are left alone. The number is kept because the
// caller stores the one after it.
void TipDialog::NextTipInWindow() {
    tip_ = NextTip(tip_, kTipCount);
    text_->setText(TipText(tip_));
}

void TipDialog::Retranslate() {
    setWindowTitle(tr("Tip of the day"));
    title_->setText(tr("Did you know..."));
    // Uses the current number, so a language change translates the tip on view instead of going
    // back to the first one.
    text_->setText(TipText(tip_));
    showAtStartup_->setText(tr("Show tips at startup"));
    next_->setText(tr("Next tip"));
    close_->setText(tr("Close"));
}

void TipDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

bool ShowTipOfTheDay(QWidget* parent, vmx::app::ProgramSettings& settings, bool atStartup) {
    if (TipCount() == 0) return false;
    // The check box matters only at start-up; a call made on request shows the window regardless.
    if (atStartup && !settings.ShowTipAtStartup) return false;
    TipDialog dialog(settings.CurrentTip, settings.ShowTipAtStartup, parent);
    dialog.exec();
    // Counts from the tip last seen: opened at 3 with "Next tip" pressed twice, the window ends at
    // 5 and 6 is stored. The result of exec() is not looked at, so Escape advances the number and
    // keeps the check box state too.
    settings.CurrentTip = NextTip(dialog.Tip(), TipCount());
    settings.ShowTipAtStartup = dialog.ShowAtStartup();
    // Only these two keys: the rest of the file may have been changed by other windows.
    // Both go back into the file, a default the file does not hold yet included.
    using namespace vmx::app;
    SettingsStore stored;
    // Generic because the two keys carry different value types. A key already present is set
    // through its typed form; a missing one is written as text under the same section and name.
    const auto put = [&stored](const auto& key, const auto& value, const std::string& text) {
        if (stored.Has(key)) stored.Set(key, value);
        else stored.Set(TextKey{key.section, key.name}, text);
    };
    put(keys::CurrentTip, settings.CurrentTip, std::to_string(settings.CurrentTip));
    put(keys::ShowTipAtStartup, settings.ShowTipAtStartup, settings.ShowTipAtStartup ? "1" : "0");
    // A failed save is only logged: the new values stay in the caller's settings, and the result
    // still tells that the window was shown.
    if (!stored.Save()) Log("Tip settings not saved to " + stored.File().string());
    return true;
}

}  // namespace vmx::gui
