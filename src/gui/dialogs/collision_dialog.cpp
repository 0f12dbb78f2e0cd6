/*
 * Asks how to resolve a collision through seven buttons and reports the one pressed. Two parallel
 * tables drive the constructor, ButtonFor and Retranslate, so a button is found again by its
 * object name and not through a stored pointer. Ask wraps the whole exchange in one modal call.
 */
#include "collision_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/interaction.h"
#include "app/texts.h"

namespace vmx::gui {

using vmx::app::CollisionChoice;

namespace {
// Entry i here belongs to name i in kNames, and the position also fixes the place in the grid.
// Both tables and the loops' count of 7 must change together.
constexpr CollisionChoice kChoices[] = {CollisionChoice::Replace, CollisionChoice::ReplaceAll,
                                        CollisionChoice::Create,  CollisionChoice::CreateAll,
                                        CollisionChoice::Skip,    CollisionChoice::SkipAll,
                                        CollisionChoice::Cancel};
const char* const kNames[] = {"btnReplace", "btnReplaceAll", "btnCreate", "btnCreateAll",
                              "btnSkip",    "btnSkipAll",    "btnCancel"};
}  // namespace

CollisionDialog::CollisionDialog(const QString& message, QWidget* parent) : QDialog(parent) {
    setObjectName("frmChooseAction");
    message_ = new QLabel(message, this);
    message_->setWordWrap(true);
    message_->setMinimumWidth(360);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(kNames[i]);
        // Push buttons in a dialog are auto-default otherwise, and Enter could then trigger a
        // choice nobody aimed at.
        button->setAutoDefault(false);
        const CollisionChoice choice = kChoices[i];
        connect(button, &QPushButton::clicked, this, [this, choice] {
            // Stored before the dialog closes, because Ask reads it as soon as exec() returns.
            choice_ = choice;
            if (choice == CollisionChoice::Cancel)
                reject();
            else
                accept();
        });
        // Pairs in rows (the single action beside its "all" form), Cancel alone below.
        if (i < 6)
            grid->addWidget(button, i / 2, i % 2);
        else
            grid->addWidget(button, 3, 0, 1, 2);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addSpacing(8);
    layout->addLayout(grid);
    Retranslate();
}

QAbstractButton* CollisionDialog::ButtonFor(CollisionChoice choice) const {
    for (int i = 0; i < 7; ++i)
        if (kChoices[i] == choice) return findChild<QAbstractButton*>(kNames[i]);
    return nullptr;
}

void CollisionDialog::Retranslate() {
    // The captions are the core's, so the command line and the window name the choices alike.
    setWindowTitle(QString::fromStdString(vmx::app::Tr("strChooseActionCaption")));
    // The result is used without a null check, which holds because the constructor creates a
    // button for each entry before it calls this.
    for (int i = 0; i < 7; ++i)
        ButtonFor(kChoices[i])->setText(QString::fromStdString(vmx::app::CollisionChoiceCaption(kChoices[i])));
}

void CollisionDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

CollisionChoice CollisionDialog::Ask(const QString& message, QWidget* parent) {
    CollisionDialog dialog(message, parent);
    // The exec() result is not needed: closing the window or pressing Escape leaves choice_ at its
    // initial Cancel.
    dialog.exec();
    return dialog.Choice();
}

}  // namespace vmx::gui
