/*
 * Answers the core's questions with modal Qt dialogs, translating in both directions: core
 * strings, paths and button values go into Qt widgets, and the user's reaction comes back as a
 * core value. The choosers and text inputs return an empty optional on cancel, while a message box
 * always gives one of the offered buttons. Collisions and engine errors are handed on to dialogs
 * of their own. All of them use the current parent window.
 */
#include "gui_prompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

#include "render/qt_text.h"
#include "collision_dialog.h"
#include "database_error_dialog.h"

namespace vmx::gui {

using vmx::app::Button;

namespace {

std::filesystem::path P(const QString& s) { return std::filesystem::path(s.toStdString()); }

// The roles place the buttons in the order of the platform (Yes, No, Cancel on some, Cancel
// first on others).
QMessageBox::ButtonRole RoleOf(Button b) {
    switch (b) {
        case Button::Ok:
        case Button::Retry:
            return QMessageBox::AcceptRole;
        case Button::Yes:
        case Button::YesToAll:
            return QMessageBox::YesRole;
        case Button::No:
        case Button::NoToAll:
            return QMessageBox::NoRole;
        case Button::Ignore:
            return QMessageBox::ActionRole;
        case Button::Cancel:
        case Button::Abort:
            return QMessageBox::RejectRole;
    }
    // Reached only by a value outside the listed buttons.
    return QMessageBox::ActionRole;
}

QMessageBox::Icon IconOf(vmx::app::MessageKind kind) {
    switch (kind) {
        case vmx::app::MessageKind::Error: return QMessageBox::Critical;
        case vmx::app::MessageKind::Warning: return QMessageBox::Warning;
        case vmx::app::MessageKind::Confirmation: return QMessageBox::Question;
        case vmx::app::MessageKind::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString QtFileFilter(const std::string& filter) {
    const QStringList parts = Q(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        // Qt expects spaces between the patterns inside the brackets, the core's filters use
        // semicolons.
        patterns.replace(';', ' ');
        out << (description.contains('(') ? description : description + " (" + patterns + ")");
    }
    // An odd last part has no partner and becomes a filter by itself: "Text|*.txt|*.log" gives
    // "Text (*.txt);;*.log". An empty filter splits into one empty part, which is skipped here.
    if (parts.size() % 2 == 1 && !parts.back().trimmed().isEmpty()) out << parts.back().trimmed();
    return out.join(";;");
}

GuiPrompter::GuiPrompter(QWidget* parent) : parent_(parent) {}

Button GuiPrompter::Ask(const vmx::app::Question& question) {
    QMessageBox box(IconOf(question.kind), Q(vmx::app::MessageKindCaption(question.kind)), Q(question.text),
                    QMessageBox::NoButton, parent_);
    // Links each created button to its core value, since the box reports the click as a button
    // pointer.
    std::vector<std::pair<QAbstractButton*, Button>> map;
    // A question without buttons gets Ok, so the list is never empty and front() and back() below
    // are valid.
    const std::vector<Button> offered =
        question.buttons.empty() ? std::vector<Button>{Button::Ok} : question.buttons;
    for (Button b : offered) map.emplace_back(box.addButton(Q(vmx::app::ButtonCaption(b)), RoleOf(b)), b);
    map.front().first->setFocus();
    // Enter gives the first offered answer, so the order in the question matters even where the
    // platform arranges the buttons differently.
    box.setDefaultButton(static_cast<QPushButton*>(map.front().first));
    // Escape (or closing the box) means the most careful answer offered.
    Button escape = offered.back();
    // The first of these that was offered wins: Yes and No give No; Abort, Retry and Ignore give
    // Abort. Retry and Ignore alone match none, so the last one offered, Ignore, stays.
    for (Button b : {Button::Cancel, Button::No, Button::Abort, Button::Ok})
        if (std::find(offered.begin(), offered.end(), b) != offered.end()) {
            escape = b;
            break;
        }
    // Set explicitly, as Qt disables Escape when it cannot single out a button for it.
    for (auto& [button, value] : map)
        if (value == escape) box.setEscapeButton(button);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (auto& [button, value] : map)
        if (button == clicked) return value;
    // No known button was clicked, so the answer is the same as for Escape.
    return escape;
}

std::optional<std::filesystem::path> GuiPrompter::ChooseFolder(const std::string&, const std::string& caption,
                                                               const std::filesystem::path& start,
                                                               bool allowCreate) {
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    // In Qt's own dialog this option turns off creating and renaming folders.
    if (!allowCreate) options |= QFileDialog::ReadOnly;
    const QString chosen = QFileDialog::getExistingDirectory(parent_, Q(caption), Q(start.string()), options);
    if (chosen.isEmpty()) return std::nullopt;
    return P(chosen);
}

std::optional<std::filesystem::path> GuiPrompter::ChooseFile(const std::string& caption,
                                                             const std::filesystem::path& start,
                                                             const std::string& filter, bool forSave) {
    const QString f = QtFileFilter(filter);
    const QString chosen = forSave ? QFileDialog::getSaveFileName(parent_, Q(caption), Q(start.string()), f)
                                   : QFileDialog::getOpenFileName(parent_, Q(caption), Q(start.string()), f);
    if (chosen.isEmpty()) return std::nullopt;
    return P(chosen);
}

std::optional<std::string> GuiPrompter::InputText(const std::string& caption, const std::string& prompt,
                                                  const std::string& initial) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, Q(caption), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
    // The flag tells Cancel from an empty text confirmed with OK, which is returned as an empty
    // string.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

std::optional<std::string> GuiPrompter::InputName(const std::string& caption, const std::string& prompt,
                                                  const std::string& initial, std::size_t maxLength,
                                                  bool asciiOnly) {
    QInputDialog dialog(parent_);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(Q(caption));
    dialog.setLabelText(Q(prompt));
    dialog.setTextValue(Q(initial));
    // The limits show while typing rather than cutting the name after OK.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        // A length of 0 sets no limit. The cap is the line edit's own default maximum and keeps
        // the cast to int in range. An initial text longer than the limit is shortened at once.
        if (maxLength > 0) edit->setMaxLength(static_cast<int>(std::min<std::size_t>(maxLength, 32767)));
        if (asciiOnly) {
            // Typed characters above 7F are refused. The star also accepts an empty name, so
            // emptying the field stays possible.
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x{0}-\\x{7f}]*")), edit));
        }
    }
    // Wide enough for the prompt in its title, which says what is being named.
    const int titleWidth = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle());
    // The largest of three widths wins: a title of 400 pixels asks for 520, a title of 100 falls
    // back to 320 unless the dialog's own hint is wider.
    dialog.resize(std::max({dialog.sizeHint().width(), titleWidth + 120, 320}), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

vmx::app::CollisionChoice GuiPrompter::ChooseAction(const std::string& message) {
    return CollisionDialog::Ask(Q(message), parent_);
}

void GuiPrompter::ShowEngineError(const std::string& text, const std::vector<vmx::app::EngineErrorEntry>& entries) {
    DatabaseErrorDialog::Show(QString::fromStdString(text), entries, parent_);
}

}  // namespace vmx::gui
