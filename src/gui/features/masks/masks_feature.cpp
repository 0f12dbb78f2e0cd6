/*
 * Offers three commands on the masks and defect types of the current tree's database. The
 * constructor makes an action for each, Contribute hands them to the shell, and UpdateEnabling
 * switches them by the flags of ComputeMaskCommands. A triggered action calls its handler, which
 * works inside workbench_.Run with postEdits set. The constructor gives the actions no text, so
 * they stay blank until Retranslate has run.
 */
#include "features/masks/masks_feature.h"

#include <QAction>

#include "diagnostics/masks.h"
#include "features/masks/masks_rules.h"
#include "level_dialogs.h"
#include "linear_mask_dialogs.h"

namespace vmx::gui {

MasksFeature::MasksFeature(Workbench& workbench, QObject* parent) : Feature(workbench, parent) {
    // The handlers take no argument, so the checked flag that triggered carries is dropped. The
    // feature is the action's parent and frees it; an empty key sequence, as for
    // processReference_, means no shortcut.
    auto make = [this](const char* name, const QKeySequence& keys, void (MasksFeature::*handler)()) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    linearMasks_ = make("actLinearMasks", QKeySequence(Qt::CTRL | Qt::Key_L), &MasksFeature::LinearMasks);
    defects_ = make("actDefects", QKeySequence(Qt::CTRL | Qt::Key_F), &MasksFeature::Defects);
    processReference_ = make("actProcessLinearMasks", QKeySequence(), &MasksFeature::ProcessReference);
}

void MasksFeature::Contribute(ShellBuilder& shell) {
    for (QAction* a : {linearMasks_, defects_, processReference_}) shell.Add(ViewGroup::Masks, a);
}

void MasksFeature::UpdateEnabling(const EnablingState& state) {
    const MaskCommandStates s = ComputeMaskCommands(state);
    linearMasks_->setEnabled(s.linearMasks);
    defects_->setEnabled(s.defects);
    processReference_->setEnabled(s.processReference);
}

void MasksFeature::Retranslate() {
    linearMasks_->setText(tr("Linear masks"));
    defects_->setText(tr("Defects"));
    processReference_->setText(tr("Processing of Linear masks reference"));
}

void MasksFeature::LinearMasks() {
    // The shown point's "Mask" tab may list a mask renamed or deleted here: it is shown again.
    workbench_.Run({.postEdits = true, .trees = {}, .followSelection = true}, [this] {
        LinearMaskCatalogue::Run(workbench_.CurrentTree().Context(), workbench_.Prompter(), LinearMaskUse::Browse, {},
                                 0, workbench_.DialogParent());
    });
}

void MasksFeature::Defects() {
    // followSelection is off, unlike in LinearMasks: the shown point is not displayed again after
    // the defect types.
    workbench_.Run({.postEdits = true, .trees = {}, .followSelection = false}, [this] {
        DefectTypesDialog dialog(workbench_.CurrentTree().Context(), workbench_.Prompter(), workbench_.DialogParent());
        dialog.exec();
    });
}

void MasksFeature::ProcessReference() {
    // Qt looks translations up by these English source texts, so rewording one shows it in English
    // until the translation files hold the new wording.
    const QString question = tr("You started processing of Linear masks reference.") + '\n' +
                             tr("If you will push \"Yes\" it should replace description of lines with its english "
                                "translation in current database.") +
                             '\n' +
                             tr("If you had modified description of lines all modification should be lost due "
                                "continue the processing.") +
                             '\n' + tr("Continue?");
    // Asked before Run, so a refusal ends the command with nothing replaced.
    if (!workbench_.Prompter().Confirm("guiProcessLinearMasks", question.toStdString())) return;
    const auto outcome = workbench_.Run({.postEdits = true, .trees = {}, .followSelection = true}, [this] {
        vmx::diagnostics::ProcessLinearMaskReference(workbench_.CurrentTree().Context());
    });
    // Any other outcome ends silently here, so the user is not told of a finished processing that
    // did not take place.
    if (outcome == Workbench::Outcome::Done)
        workbench_.Prompter().ShowInfo("guiLinearMasksProcessed",
                                       tr("Processing of Linear masks reference is finished.").toStdString());
}

}  // namespace vmx::gui
