#pragma once
// "Choose action": what to do with an item that collides with one already stored. Seven buttons;
// closing the window without one is Cancel.
#include <QDialog>
#include <QString>

#include "app/interaction.h"

class QAbstractButton;
class QLabel;

namespace vmx::gui {

class CollisionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CollisionDialog(const QString& message, QWidget* parent = nullptr);

    // The choice made; Cancel until a button was pressed.
    vmx::app::CollisionChoice Choice() const { return choice_; }
    // The button of a choice (for tests and keyboard handling); nullptr for unknown values.
    QAbstractButton* ButtonFor(vmx::app::CollisionChoice choice) const;

    // Shows the dialog modally and returns the choice.
    static vmx::app::CollisionChoice Ask(const QString& message, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    QLabel* message_ = nullptr;
    vmx::app::CollisionChoice choice_ = vmx::app::CollisionChoice::Cancel;
};

}  // namespace vmx::gui
