/*
 * Keeps a search text that grows with each accepted key and makes the first row whose name begins
 * with it the current one. An event filter sees the grid's key presses before the grid does and
 * either changes the text or lets the key through. Every change of the text ends with a refresh of
 * the label.
 */
#include "name_search.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>

namespace vmx::gui {

NameSearch::NameSearch(QTableWidget* grid, int nameColumn, QLabel* label)
    : QObject(grid), grid_(grid), nameColumn_(nameColumn), label_(label) {
    grid_->installEventFilter(this);
    ShowText();
}

bool NameSearch::Type(QChar c) {
    // Letters of any alphabet and digits (the number pad's too) search; anything else does not.
    if (!c.isLetterOrNumber()) return false;
    text_ += c;
    Locate();
    ShowText();
    return true;
}

void NameSearch::Backspace() {
    if (text_.isEmpty()) return;
    text_.chop(1);
    // An empty text is a prefix of every name, so searching for it would jump to the top; the
    // current row stays instead.
    if (!text_.isEmpty()) Locate();
    ShowText();
}

void NameSearch::Clear() {
    text_.clear();
    ShowText();
}

void NameSearch::Locate() {
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const QTableWidgetItem* item = grid_->item(row, nameColumn_);
        // The first match wins; without one the current row stays, though the typed character is
        // kept.
        if (item && item->text().startsWith(text_, Qt::CaseInsensitive)) {
            grid_->setCurrentCell(row, nameColumn_);
            return;
        }
    }
}

void NameSearch::ShowText() {
    if (label_) label_->setText(QStringLiteral("ПОИСК: ") + text_);
}

bool NameSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != grid_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Backspace:
            Backspace();
            return true;
        case Qt::Key_Escape:
            Clear();
            if (grid_->rowCount() > 0) grid_->setCurrentCell(0, nameColumn_);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
            Clear();
            return false;  // the grid moves as usual
        default:
            break;
    }
    // Shortcuts stay with the grid; Shift is not tested, so capitals still search.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QString text = key->text();
    if (text.size() == 1 && Type(text.front())) return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace vmx::gui
