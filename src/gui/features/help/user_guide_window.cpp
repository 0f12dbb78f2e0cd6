/*
 * Shows the guide's Markdown pages, built into the program as resources, in a browser with back,
 * forward and contents buttons. Open is the entry point: it tracks the current window in a static
 * pointer, loads the requested page and brings the window to the front. Each page change runs
 * Retranslate, which takes the window title from the page's first line, so title and language
 * updates share one path.
 */
#include "features/help/user_guide_window.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/help/help_rules.h"

namespace vmx::gui {

namespace {
constexpr const char* kGuideRoot = "qrc:/guide/";

QUrl PageUrl(const QString& page) {
    // A page missing from the resources is replaced by the contents page. The ":/guide/" path for
    // QFile and the "qrc:/guide/" URL for the browser name the same resource folder and must be
    // changed together.
    const QString known = QFile::exists(QStringLiteral(":/guide/") + page) ? page : QString::fromLatin1(kGuideContents);
    return QUrl(QString::fromLatin1(kGuideRoot) + known);
}
}  // namespace

UserGuideWindow::UserGuideWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUserGuide"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Closing destroys the window; once that has happened, the QPointer in Open reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QHBoxLayout;
    auto tool = [&](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b);
        return b;
    };
    back_ = tool("btnBack");
    forward_ = tool("btnForward");
    contents_ = tool("btnContents");
    bar->addStretch();
    browser_ = new QTextBrowser(this);
    // Web links go to the system's browser instead of being loaded in this one.
    browser_->setOpenExternalLinks(true);
    browser_->setSearchPaths({QStringLiteral(":/guide")});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);

    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents_, &QToolButton::clicked, this, [this] { ShowPage(QString::fromLatin1(kGuideContents)); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    // Sent once the new page is loaded, so Retranslate reads the heading of the page now shown.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { Retranslate(); });
    // The history is empty at first, and the two signals above switch the buttons on when there is
    // somewhere to go.
    back_->setEnabled(false);
    forward_->setEnabled(false);

    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // At most 820 wide and 90 % of the screen, and 80 % of its height. With the 1024 x 768
    // fallback: 1024 * 9 / 10 = 921, so the width is 820, and the height is 768 * 8 / 10 = 614.
    resize(std::min(820, available.width() * 9 / 10), available.height() * 8 / 10);
    Retranslate();
}

// The type is stated explicitly so that the text is parsed as Markdown and not shown as plain text
// or HTML.
void UserGuideWindow::ShowPage(const QString& page) { browser_->setSource(PageUrl(page), QTextDocument::MarkdownResource); }

// Returns the bare file name, such as masks.md for qrc:/guide/masks.md, in the form that ShowPage
// takes.
QString UserGuideWindow::Page() const { return browser_->source().fileName(); }

UserGuideWindow* UserGuideWindow::Open(QWidget* inFront, const QString& page) {
    static QPointer<UserGuideWindow> shown;
    // A window of its own beside the one in front; over a modal dialog it must belong to that
    // dialog, or the dialog's modality would leave it unusable.
    if (shown && shown->parentWidget() != inFront) shown->close();
    if (!shown) shown = new UserGuideWindow(inFront);
    shown->ShowPage(page);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

void UserGuideWindow::Retranslate() {
    back_->setText(tr("Back"));
    forward_->setText(tr("Forward"));
    contents_->setText(tr("Contents"));
    // The page's heading names it in the title.
    const QString heading = browser_->document()->firstBlock().text().trimmed();
    // Before a page is loaded the document is empty, so the constructor's call gives the plain
    // title.
    setWindowTitle(heading.isEmpty() ? tr("User's guide") : tr("User's guide - %1").arg(heading));
}

void UserGuideWindow::changeEvent(QEvent* event) {
    // Qt sends this event when a translator is installed or removed; the title is rebuilt along
    // with the button texts.
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

}  // namespace vmx::gui
