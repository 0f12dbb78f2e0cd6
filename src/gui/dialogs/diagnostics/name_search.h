#pragma once
// Typing over a catalogue grid finds the first row whose name starts with what was typed
// (ignoring case); a label shows the search text. Backspace takes a character back; Escape,
// Home, End, Up and Down clear the text, Escape also going to the first row.
#include <QObject>
#include <QString>

class QLabel;
class QTableWidget;

namespace vmx::gui {

class NameSearch : public QObject {
    Q_OBJECT
public:
    // Watches the grid's keys; `nameColumn` holds the names; the label shows the search.
    NameSearch(QTableWidget* grid, int nameColumn, QLabel* label);

    QString Text() const { return text_; }
    // Adds a character (letters and digits only) and moves to the first matching row. False when
    // the character is no letter or digit.
    bool Type(QChar c);
    void Backspace();
    void Clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Locate();
    void ShowText();

    QTableWidget* grid_;
    int nameColumn_;
    QLabel* label_;
    QString text_;
};

}  // namespace vmx::gui
