/*
 * Stacks a title bar over a tree view and shows two flags, active and filter active, as colours.
 * The setters store a flag and call Recolour, which builds the palettes anew; a palette change
 * takes the same path. Mouse events of the bar and its labels come through an event filter and
 * leave as signals, so the panel itself selects no tree and opens no filter.
 */
#include "shell/tree_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/panel_arrangement.h"
#include "shell/plant_tree_view.h"

namespace vmx::gui {

TreePanel::TreePanel(PlantTreeView* view, bool hasFilter, QWidget* parent) : QFrame(parent), view_(view) {
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    titleBar_ = new QWidget(this);
    // Without this the bar would not paint the Window colour that Recolour gives it.
    titleBar_->setAutoFillBackground(true);
    auto* titleLayout = new QHBoxLayout(titleBar_);
    titleLayout->setContentsMargins(6, 2, 6, 2);
    title_ = new QLabel(titleBar_);
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    titleLayout->addWidget(title_, 1);
    if (hasFilter) {
        filter_ = new QLabel(titleBar_);
        filter_->setAutoFillBackground(true);
        filter_->setContentsMargins(4, 0, 4, 0);
        filter_->installEventFilter(this);
        titleLayout->addWidget(filter_);
    }
    titleBar_->installEventFilter(this);
    title_->installEventFilter(this);
    layout->addWidget(titleBar_);
    // The view was made elsewhere; from here on it is the panel's child and is deleted with it.
    view_->setParent(this);
    layout->addWidget(view_, 1);
    setMinimumSize(kHiddenPanelStrip, kHiddenPanelStrip);
    Retranslate();
    Recolour();
}

void TreePanel::SetTitle(const QString& title) { title_->setText(title); }
QString TreePanel::Title() const { return title_->text(); }

void TreePanel::SetActive(bool active) {
    active_ = active;
    Recolour();
}

void TreePanel::SetFilterActive(bool active) {
    if (filterActive_ == active) return;
    filterActive_ = active;
    Recolour();
}

// The panel itself stays visible with its children hidden, and the minimum size from the
// constructor keeps the strip.
void TreePanel::SetShown(bool shown) {
    shown_ = shown;
    titleBar_->setVisible(shown);
    view_->setVisible(shown);
}

void TreePanel::Recolour() {
    QPalette p = titleBar_->palette();
    // Colours are taken from the panel's own palette, not the bar's, which already carries the
    // colours of the last call.
    const QPalette base = palette();
    p.setColor(QPalette::Window, active_ ? base.color(QPalette::Highlight) : base.color(QPalette::Mid));
    p.setColor(QPalette::WindowText, active_ ? base.color(QPalette::HighlightedText) : base.color(QPalette::Light));
    titleBar_->setPalette(p);
    title_->setPalette(p);
    if (filter_ != nullptr) {
        QPalette fp = filter_->palette();
        fp.setColor(QPalette::Window, filterActive_ ? QColor(0x2e, 0x9e, 0x4f) : QColor(0xc6, 0x3b, 0x32));
        fp.setColor(QPalette::WindowText, Qt::white);
        filter_->setPalette(fp);
    }
}

void TreePanel::Retranslate() {
    if (filter_ != nullptr) filter_->setText(tr("filter"));
}

void TreePanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    if (event->type() == QEvent::PaletteChange) Recolour();
    QFrame::changeEvent(event);
}

bool TreePanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && (watched == titleBar_ || watched == title_)) {
        emit titlePressed();
    }
    // Without a filter label filter_ is null and matches no watched object.
    if (event->type() == QEvent::MouseButtonDblClick && watched == filter_) emit filterDoubleClicked();
    // Events are only observed here; the widgets still get them.
    return QFrame::eventFilter(watched, event);
}

}  // namespace vmx::gui
