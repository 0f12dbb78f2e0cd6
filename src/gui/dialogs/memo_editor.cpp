/*
 * Shows a text in a modal multi-line editor and returns the edited version if the user confirms.
 * The caller's string is never touched: the editor works on its own document, and the static call
 * reads it back only after OK.
 */
#include "memo_editor.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vmx::gui {

MemoEditor::MemoEditor(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName("frmMemoEdit");
    edit_ = new QPlainTextEdit(text, this);
    edit_->setObjectName("mmText");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    resize(420, 260);
    // Sets the title, which is set again at each language change.
    Retranslate();
}

QString MemoEditor::Text() const { return edit_->toPlainText(); }

void MemoEditor::Retranslate() { setWindowTitle(tr("Changing a memo")); }

void MemoEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

std::optional<QString> MemoEditor::Edit(const QString& text, QWidget* parent) {
    MemoEditor editor(text, parent);
    // Closing the window or pressing Escape counts as Cancel and drops the edits.
    if (editor.exec() != QDialog::Accepted) return std::nullopt;
    return editor.Text();
}

}  // namespace vmx::gui
