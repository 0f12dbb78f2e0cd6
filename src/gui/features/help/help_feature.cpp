/*
 * Holds the help commands and makes F1 open the user's guide at the page for the window in front.
 * F1 arrives by two routes: normally as the shortcut of the guide action, and while a modal dialog
 * is up through an event filter on the application. Both end in OpenGuideInFront, which picks the
 * window, asks the rules for its page and opens the guide. The other actions open a dialog or the
 * web browser directly.
 */
#include "features/help/help_feature.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>

#include "about_dialog.h"
#include "features/help/help_rules.h"
#include "features/help/user_guide_window.h"
#include "shell/tree_icons.h"
#include "tip_dialog.h"

namespace vmx::gui {

HelpFeature::HelpFeature(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {
    tip_ = new QAction(this);
    tip_->setObjectName(QStringLiteral("actTip"));
    connect(tip_, &QAction::triggered, this,
            [this] { ShowTipOfTheDay(workbench_.DialogParent(), workbench_.Settings(), false); });
    about_ = new QAction(this);
    about_->setObjectName(QStringLiteral("actAbout"));
    connect(about_, &QAction::triggered, this, &HelpFeature::About);
    webSite_ = new QAction(this);
    webSite_->setObjectName(QStringLiteral("actWebSite"));
    connect(webSite_, &QAction::triggered, this, [this] {
        const QUrl site(QString::fromLatin1(kWebSite));
        // openUrl reports whether a handler was started; if not, the message gives the address so
        // that the user can open it by hand.
        if (!QDesktopServices::openUrl(site)) {
            workbench_.Prompter().ShowInfo(
                "guiNoBrowser", tr("No web browser could be started. The web site is %1").arg(site.toString()).toStdString());
        }
    });
    // The reference button opens "About..." as the menu item does.
    reference_ = new QAction(this);
    reference_->setObjectName(QStringLiteral("actHelp"));
    reference_->setIcon(TreeIcons::Command(QStringLiteral("help")));
    connect(reference_, &QAction::triggered, this, &HelpFeature::About);
    guide_ = new QAction(this);
    guide_->setObjectName(QStringLiteral("actUserGuide"));
    guide_->setShortcut(QKeySequence(Qt::Key_F1));
    // Application scope lets F1 work from each of the program's windows, not just the one holding
    // the menu.
    guide_->setShortcutContext(Qt::ApplicationShortcut);
    connect(guide_, &QAction::triggered, this, &HelpFeature::OpenGuideInFront);
    // A modal dialog blocks the program's shortcuts; its F1 is caught here.
    qApp->installEventFilter(this);
}

void HelpFeature::OpenGuideInFront() {
    // F1 in the guide itself stays on the page the user reads.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->inherits("vmx::gui::UserGuideWindow"))
        return;
    // The modal dialog comes first because the guide must be its child to stay usable. Next comes
    // the active window, and the main dialog parent when no window is active.
    QWidget* front = QApplication::activeModalWidget();
    if (front == nullptr) front = QApplication::activeWindow();
    if (front == nullptr) front = workbench_.DialogParent();
    // The same window serves as the guide's parent and as the key for the page: over a
    // MaskChoiceDialog the guide opens at masks.md.
    UserGuideWindow::Open(front, GuidePageFor(front));
}

bool HelpFeature::eventFilter(QObject* watched, QEvent* event) {
    // Without a modal dialog the key is left to the action's shortcut.
    if (event->type() == QEvent::KeyPress && QApplication::activeModalWidget() != nullptr) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Plain F1 only: a combination such as Shift+F1 passes on to the dialog.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            OpenGuideInFront();
            // Consumes the key press, so the dialog does not handle it as well.
            return true;
        }
    }
    return Feature::eventFilter(watched, event);
}

void HelpFeature::Contribute(ShellBuilder& shell) {
    for (QAction* a : {guide_, tip_, webSite_, about_}) shell.Add(HelpGroup::Help, a);
    shell.AddToolButton(ToolPlace::Reference, reference_);
    workbench_.Commands().Register(CommandId::About, about_);
}

void HelpFeature::Retranslate() {
    auto set = [](QAction* a, const QString& text) {
        a->setText(text);
        // An ampersand marks the access key in an action's text but would show up in a tool tip: a
        // translated "&Tip" gives the tip "Tip". The removal works on a copy, as it changes the
        // string in place.
        a->setToolTip(QString(text).remove(QLatin1Char('&')));
    };
    set(tip_, tr("Tip"));
    set(webSite_, tr("Orvanta on web"));
    set(about_, tr("About..."));
    set(reference_, tr("Reference"));
    set(guide_, tr("User's guide"));
}

void HelpFeature::About() {
    AboutDialog about(workbench_.DialogParent());
    about.exec();
}

}  // namespace vmx::gui
