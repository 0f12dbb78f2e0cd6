#pragma once
// Tip of the day: shows tip `CurrentTip` with a "show at start-up" check box; afterwards the next
// tip becomes current and both keys go back to the settings file.
#include <QDialog>
#include <QString>

#include "app/settings.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vmx::gui {

// The tips in the active language (tr()); 1-based. TipText of a number outside 1..TipCount is "".
int TipCount();
QString TipText(int number);
// The tip shown after `current` (after the last one: 1); a current outside 1..count shows tip 1.
int NextTip(int current, int count);
// The tip to show for a stored `CurrentTip` (out of range: 1).
int TipToShow(int current, int count);

class TipDialog : public QDialog {
    Q_OBJECT
public:
    TipDialog(int tip, bool showAtStartup, QWidget* parent = nullptr);
    int Tip() const { return tip_; }
    bool ShowAtStartup() const;
    // Moves to the next tip inside the window ("Next tip").
    void NextTipInWindow();
    QCheckBox* ShowAtStartupBox() const { return showAtStartup_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    int tip_ = 1;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QCheckBox* showAtStartup_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Shows the window modally (nothing at start-up when `ShowTipAtStartup` is off, nothing at all
// without tips), then stores the next tip and the check box in `settings` and writes both keys to
// the settings file. Returns whether the window was shown.
bool ShowTipOfTheDay(QWidget* parent, vmx::app::ProgramSettings& settings, bool atStartup);

}  // namespace vmx::gui
