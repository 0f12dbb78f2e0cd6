/*
 * Asks one question with seven possible answers and hands the chosen one back as a value. Ask runs
 * the dialog modally and reads Answer afterwards; the result of exec is not used, since each
 * button stores its own action before closing.
 */
#include "features/device/routes_file_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vmx::gui {

using vmx::device::RouteFileAction;

RoutesFileDialog::RoutesFileDialog(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TdlgRoutesFileUpdate"));
    setWindowTitle(tr("Routes file action"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("lblQuestion"));
    layout->addWidget(label);
    auto* buttons = new QHBoxLayout;
    // Paired by index with captions below, so both arrays must keep the same order and length:
    // entry 4 is btnSkip with "&Skip".
    const std::pair<const char*, RouteFileAction> choices[] = {
        {"btnUpdate", RouteFileAction::Update},       {"btnUpdateAll", RouteFileAction::UpdateAll},
        {"btnOverwrite", RouteFileAction::Overwrite}, {"btnOverwriteAll", RouteFileAction::OverwriteAll},
        {"btnSkip", RouteFileAction::Skip},           {"btnSkipAll", RouteFileAction::SkipAll},
        {"btnCancel", RouteFileAction::Cancel},
    };
    const QString captions[] = {tr("&Update"), tr("Update &all"), tr("&Overwrite"), tr("O&verwrite all"),
                                tr("&Skip"),   tr("S&kip all"),   tr("Cancel")};
    for (std::size_t i = 0; i < std::size(choices); ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(QString::fromLatin1(choices[i].first));
        // Copied for the lambda, because the choices array is gone once the constructor returns.
        const RouteFileAction action = choices[i].second;
        connect(b, &QPushButton::clicked, this, [this, action] {
            answer_ = action;
            if (action == RouteFileAction::Cancel) reject();
            else accept();
        });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
}

RouteFileAction RoutesFileDialog::Ask(const QString& text, QWidget* parent) {
    RoutesFileDialog dialog(text, parent);
    // Escape or the window's close button sets no answer, so the initial Cancel is returned.
    dialog.exec();
    return dialog.Answer();
}

}  // namespace vmx::gui
