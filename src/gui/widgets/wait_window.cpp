#include "wait_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <climits>

#include "busy_indicator.h"

namespace vmx::gui {

namespace {
// Long loops report far more often than a person can see; pumping every call would make them slow.
constexpr qint64 kPumpIntervalMs = 25;
}  // namespace

int WaitWindow::showDelayMs_ = 300;

WaitWindow::WaitWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmWait");
    // Long operations pump events while this window is up: keep the rest of the program from
    // starting a second command in the middle of the first.
    setWindowModality(Qt::ApplicationModal);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    animation_ = new BusyIndicator(BusyIndicator::Style::Ring, frame);
    searchAnimation_ = new BusyIndicator(BusyIndicator::Style::Search, frame);
    status_ = new QLabel(frame);
    status_->setObjectName("lblStatus");
    status_->setWordWrap(true);
    status_->setMinimumWidth(280);
    cancel_ = new QPushButton(frame);
    cancel_->setObjectName("btnCancel");
    bar_ = new QProgressBar(frame);
    bar_->setObjectName("pbProgress");
    bar_->setTextVisible(true);

    auto* top = new QHBoxLayout;
    top->addWidget(animation_);
    top->addWidget(searchAnimation_);
    top->addWidget(status_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(top);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // the height follows the visible panels

    connect(cancel_, &QPushButton::clicked, this, &WaitWindow::RequestCancel);
    Retranslate();
    lastPump_.start();
}

WaitWindow::~WaitWindow() {
    if (overrideCursor_) QApplication::restoreOverrideCursor();
}

void WaitWindow::Retranslate() { cancel_->setText(tr("Cancel")); }

void WaitWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void WaitWindow::ShowWait(const QString& status, std::int64_t maximum, Flags flags) {
    flags_ = flags;
    cancelRequested_ = false;
    position_ = 0;
    animation_->setVisible(flags.testFlag(Animation));
    searchAnimation_->setVisible(flags.testFlag(SystemAnimation));
    cancel_->setVisible(flags.testFlag(CancelButton));
    bar_->setVisible(flags.testFlag(ProgressBar));
    status_->setText(status);
    SetMaximum(maximum);

    const bool wantHourglass = !flags.testFlag(CancelButton);
    if (wantHourglass && !overrideCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        overrideCursor_ = true;
    } else if (!wantHourglass && overrideCursor_) {
        QApplication::restoreOverrideCursor();
        overrideCursor_ = false;
    }

    if (!shown_) {
        // Where the keyboard was, to give it back when the wait ends.
        returnFocus_ = QApplication::focusWidget();
        returnWindow_ = QApplication::activeWindow();
        sinceShown_.start();
    }
    shown_ = true;
    // Only a wait the user can end takes the keyboard (Escape); the others never do, so that a
    // window manager has no focus to move away from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating, !flags.testFlag(CancelButton));
    if (isVisible()) Place();
    Pump(true);
}

void WaitWindow::Place() {
    adjustSize();
    if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void WaitWindow::ShowWhenLasting() {
    if (!shown_ || isVisible() || sinceShown_.elapsed() < showDelayMs_) return;
    Place();
    show();
    raise();
}

void WaitWindow::HideWait() {
    const bool wasVisible = isVisible();
    shown_ = false;
    hide();
    if (overrideCursor_) {
        QApplication::restoreOverrideCursor();
        overrideCursor_ = false;
    }
    // Give the keyboard back to where it was, also when the window manager moved it to us.
    if (wasVisible && returnWindow_ != nullptr && returnWindow_->isVisible()) {
        returnWindow_->activateWindow();
        if (returnFocus_ != nullptr && returnFocus_->isVisible()) returnFocus_->setFocus(Qt::OtherFocusReason);
    }
    returnFocus_ = nullptr;
    returnWindow_ = nullptr;
}

void WaitWindow::SetStatus(const QString& status) {
    if (status_->text() == status) return;
    status_->setText(status);
    if (isVisible()) adjustSize();
    Pump(true);
}

QString WaitWindow::Status() const { return status_->text(); }

void WaitWindow::SetCaption(const std::string& caption) { SetStatus(QString::fromStdString(caption)); }

void WaitWindow::SetMaximum(std::int64_t maximum) {
    maximum_ = std::max<std::int64_t>(maximum, 0);
    UpdateBar();
    Pump();
}

void WaitWindow::SetPosition(std::int64_t position) {
    position_ = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(maximum_, position));
    UpdateBar();
    Pump();
}

void WaitWindow::Step(std::int64_t n) { SetPosition(position_ + n); }

bool WaitWindow::Cancelled() {
    Pump(true);
    return cancelRequested_;
}

void WaitWindow::UpdateBar() {
    // The bar counts in int; very large maxima are shown in thousandths.
    if (maximum_ <= INT_MAX) {
        bar_->setRange(0, static_cast<int>(maximum_));
        bar_->setValue(static_cast<int>(std::min(position_, maximum_)));
    } else {
        bar_->setRange(0, 1000);
        bar_->setValue(static_cast<int>(std::min<std::int64_t>(position_, maximum_) * 1000 / maximum_));
    }
}

void WaitWindow::Pump(bool force) {
    if (!force && lastPump_.elapsed() < kPumpIntervalMs) return;
    lastPump_.restart();
    ShowWhenLasting();
    // Until the window is up (and modal), keys and clicks wait for the work to end instead of
    // starting something else in the middle of it.
    QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void WaitWindow::RequestCancel() {
    cancelRequested_ = true;
    emit cancelRequested();
}

void WaitWindow::closeEvent(QCloseEvent* event) {
    // Only Cancel ends a wait; closing the window by other means is read as Cancel when offered.
    event->ignore();
    if (shown_ && flags_.testFlag(CancelButton)) RequestCancel();
}

void WaitWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (shown_ && flags_.testFlag(CancelButton)) RequestCancel();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vmx::gui
