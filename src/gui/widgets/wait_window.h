#pragma once
// The program-wide wait window: a status line, an optional animation, a Cancel button and a
// progress bar. Long core operations report through it (app::ProgressSink) and it pumps events
// while they run, so that Cancel and repainting stay live on the one GUI thread.
#include <QDialog>
#include <QElapsedTimer>
#include <QFlags>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>

#include "app/interaction.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vmx::gui {

class BusyIndicator;

class WaitWindow : public QDialog, public vmx::app::ProgressSink {
    Q_OBJECT
public:
    // The panels to show; the values are those the device link passes (22: animation, Cancel and
    // progress bar for serial transfers; 6: animation and Cancel for folder scans).
    enum Flag {
        Animation = 2,
        CancelButton = 4,
        SystemAnimation = 8,  // the "searching files" animation beside the status
        ProgressBar = 16,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    explicit WaitWindow(QWidget* parent = nullptr);
    ~WaitWindow() override;

    // Starts a wait with the status, a progress maximum and the panels of `flags`; resets
    // position, step and the cancel flag. While Cancel is hidden the cursor is the hourglass.
    // The window itself comes up only once the work has lasted ShowDelayMs (seen when progress
    // is reported), so quick work does not flash it; without Cancel it never takes the keyboard.
    void ShowWait(const QString& status, std::int64_t maximum, Flags flags);
    // Ends the wait: hides the window, restores the cursor and gives the keyboard back to the
    // window and widget that had it.
    void HideWait();
    // Whether a wait is going on (the window may not be up yet).
    bool IsShown() const { return shown_; }
    static int ShowDelayMs() { return showDelayMs_; }
    static void SetShowDelayMs(int ms) { showDelayMs_ = ms; }
    Flags CurrentFlags() const { return flags_; }

    // Repaints and pumps events only when the text changed.
    void SetStatus(const QString& status);
    QString Status() const;
    std::int64_t Maximum() const { return maximum_; }
    std::int64_t Position() const { return position_; }

    // The user's Cancel of the current showing (cleared by ShowWait).
    bool CancelRequested() const { return cancelRequested_; }
    void ResetCancel() { cancelRequested_ = false; }

    // app::ProgressSink. Every call pumps pending events (at most every few milliseconds, so that
    // tight loops stay fast); Cancelled() always pumps so a click on Cancel is seen at once.
    void SetCaption(const std::string& caption) override;
    void SetMaximum(std::int64_t maximum) override;
    void SetPosition(std::int64_t position) override;
    void Step(std::int64_t n = 1) override;
    bool Cancelled() override;

    // Processes pending events without waiting (the window's own pump).
    void Pump(bool force = false);

signals:
    // The Cancel button was pressed; the flag is already set.
    void cancelRequested();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Place();
    void ShowWhenLasting();
    void RequestCancel();
    void UpdateBar();
    void Retranslate();

    BusyIndicator* animation_ = nullptr;
    BusyIndicator* searchAnimation_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* bar_ = nullptr;
    Flags flags_;
    std::int64_t maximum_ = 0;
    std::int64_t position_ = 0;
    bool shown_ = false;
    bool cancelRequested_ = false;
    bool overrideCursor_ = false;
    QElapsedTimer lastPump_;
    QElapsedTimer sinceShown_;
    QPointer<QWidget> returnFocus_;
    QPointer<QWidget> returnWindow_;
    static int showDelayMs_;
};

}  // namespace vmx::gui

Q_DECLARE_OPERATORS_FOR_FLAGS(vmx::gui::WaitWindow::Flags)
