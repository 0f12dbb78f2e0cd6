#include "features/help/help_feature.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

#include "about_dialog.h"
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
    connect(webSite_, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebSite))); });
    // The reference button opens "About..." as the menu item does.
    reference_ = new QAction(this);
    reference_->setObjectName(QStringLiteral("actHelp"));
    reference_->setIcon(TreeIcons::Command(QStringLiteral("help")));
    connect(reference_, &QAction::triggered, this, &HelpFeature::About);
}

void HelpFeature::Contribute(ShellBuilder& shell) {
    for (QAction* a : {tip_, webSite_, about_}) shell.Add(HelpGroup::Help, a);
    shell.AddToolButton(ToolPlace::Reference, reference_);
    workbench_.Commands().Register(CommandId::About, about_);
}

void HelpFeature::Retranslate() {
    auto set = [](QAction* a, const QString& text) {
        a->setText(text);
        a->setToolTip(QString(text).remove(QLatin1Char('&')));
    };
    set(tip_, tr("Tip"));
    set(webSite_, tr("Orvanta on web"));
    set(about_, tr("About..."));
    set(reference_, tr("Reference"));
}

void HelpFeature::About() {
    AboutDialog about(workbench_.DialogParent());
    about.exec();
}

}  // namespace vmx::gui
