/*
 * Shows a database error with an optional page that steps through the engine's entries. ShowEntry
 * is the one place that changes the current entry, and SetDetailsShown the one that toggles the
 * page; both finish with Retranslate because some captions depend on that state. The entries are
 * held by the dialog itself, so Report can rebuild the full text whenever the user copies it.
 */
#include "database_error_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include "render/qt_text.h"

namespace vmx::gui {

namespace {
}  // namespace

DatabaseErrorDialog::DatabaseErrorDialog(const QString& message, std::vector<app::EngineErrorEntry> entries,
                                         QWidget* parent)
    : QDialog(parent), message_(message), entries_(std::move(entries)) {
    setObjectName("frmDatabaseError");
    auto* icon = new QLabel(this);
    // The size comes from the current style, so the icon matches the one in standard message
    // boxes.
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    text_ = new QLabel(message_, this);
    text_->setObjectName("lblMessage");
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    details_ = new QWidget(this);
    details_->setObjectName("pnlDetails");
    position_ = new QLabel(details_);
    position_->setObjectName("lblEntry");
    codes_ = new QLabel(details_);
    codes_->setObjectName("lblCodes");
    codes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    entryText_ = new QLabel(details_);
    entryText_->setObjectName("lblEntryMessage");
    entryText_->setWordWrap(true);
    entryText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    previous_ = new QPushButton(details_);
    previous_->setObjectName("btnPrevious");
    next_ = new QPushButton(details_);
    next_->setObjectName("btnNext");
    auto* stepper = new QHBoxLayout;
    stepper->addWidget(position_, 1);
    stepper->addWidget(previous_);
    stepper->addWidget(next_);
    auto* detailsLayout = new QVBoxLayout(details_);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->addLayout(stepper);
    detailsLayout->addWidget(codes_);
    detailsLayout->addWidget(entryText_);
    // Hidden explicitly, since DetailsShown reads this flag and the page must start closed.
    details_->hide();

    detailsButton_ = new QPushButton(this);
    detailsButton_->setObjectName("btnDetails");
    // Without entries there is nothing to step through, so the page cannot be opened.
    detailsButton_->setEnabled(!entries_.empty());
    copy_ = new QPushButton(this);
    copy_->setObjectName("btnCopy");
    ok_ = new QPushButton(this);
    ok_->setObjectName("btnOk");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(detailsButton_, &QPushButton::clicked, this, [this] { SetDetailsShown(!DetailsShown()); });
    connect(copy_, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(Report()); });
    // Stepping past either end is harmless here, as ShowEntry clamps the index.
    connect(previous_, &QPushButton::clicked, this, [this] { ShowEntry(current_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { ShowEntry(current_ + 1); });

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(detailsButton_);
    buttons->addWidget(copy_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(details_);
    setMinimumWidth(420);
    // ShowEntry returns early when there are no entries, so Retranslate is called separately to
    // make sure the captions are set in that case too.
    ShowEntry(0);
    Retranslate();
}

QString DatabaseErrorDialog::Report() const {
    QString out = message_;
    // Codes and message are joined as they come, with no separator added here; ShowEntry trims the
    // codes because it shows them in a label of their own.
    for (const app::EngineErrorEntry& e : entries_) out += "\n" + Q(app::EngineErrorCodes(e)) + Q(e.message);
    return out;
}

void DatabaseErrorDialog::SetDetailsShown(bool shown) {
    // A request to show the page is ignored when there are no entries. The button caption is
    // refreshed after the visibility changes because it is derived from it, and the window is then
    // fitted to the new content.
    details_->setVisible(shown && !entries_.empty());
    Retranslate();
    adjustSize();
}

// isHidden() reports the page's own state. isVisible() would also be false while the dialog itself
// is not on screen, which would give the wrong caption during construction.
bool DatabaseErrorDialog::DetailsShown() const { return !details_->isHidden(); }

void DatabaseErrorDialog::ShowEntry(int index) {
    const int count = static_cast<int>(entries_.size());
    // With no entries the upper bound of the clamp would be -1, below its lower bound, which
    // std::clamp does not allow.
    if (count == 0) return;
    // With three entries, index 3 becomes 2 and index -1 becomes 0.
    current_ = std::clamp(index, 0, count - 1);
    const app::EngineErrorEntry& e = entries_[static_cast<std::size_t>(current_)];
    codes_->setText(Q(app::EngineErrorCodes(e)).trimmed());
    entryText_->setText(Q(e.message));
    previous_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < count);
    // Needed for the "Error 2 of 3" line, which is composed there from current_.
    Retranslate();
}

void DatabaseErrorDialog::Retranslate() {
    setWindowTitle(tr("Database error"));
    detailsButton_->setText(DetailsShown() ? tr("<< Details") : tr("Details >>"));
    copy_->setText(tr("Copy"));
    copy_->setToolTip(tr("Copy the message and the error codes to the clipboard"));
    ok_->setText(tr("OK"));
    previous_->setText(tr("< Previous"));
    next_->setText(tr("Next >"));
    // current_ counts from 0 and the caption from 1.
    position_->setText(tr("Error %1 of %2").arg(current_ + 1).arg(entries_.size()));
}

void DatabaseErrorDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void DatabaseErrorDialog::Show(const QString& message, const std::vector<app::EngineErrorEntry>& entries,
                               QWidget* parent) {
    // The dialog takes its own copy of the entries, and exec() blocks until the user closes it.
    DatabaseErrorDialog dialog(message, entries, parent);
    dialog.exec();
}

}  // namespace vmx::gui
