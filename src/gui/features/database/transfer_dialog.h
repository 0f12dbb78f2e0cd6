#pragma once
// The data-transfer window: two database folders with their version and state, the copy options
// and "Transfer". The copy itself is the core's; the window shows and asks.
#include <QDialog>
#include <array>

#include "base/plant_levels.h"
#include "maintenance/transfer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vmx::app {
class Prompter;
class ProgressSink;
}  // namespace vmx::app

namespace vmx::gui {

class TransferDialog : public QDialog {
    Q_OBJECT
public:
    TransferDialog(const QString& source, const QString& destination, app::Prompter& prompter,
                   app::ProgressSink& progress, QWidget* parent = nullptr);

    maintenance::TransferOptions Options() const;
    // What "Transfer" runs; true when the copy was made.
    bool Transfer();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void UpdateBoxes();
    void ShowFolder(QLineEdit* edit, QLabel* version, QLabel* status);

    app::Prompter& prompter_;
    app::ProgressSink& progress_;
    QLineEdit* source_;
    QLineEdit* destination_;
    QLabel* sourceVersion_;
    QLabel* sourceStatus_;
    QLabel* destinationVersion_;
    QLabel* destinationStatus_;
    QCheckBox* allData_;
    std::array<QCheckBox*, kLevelCount> levels_{};
    QCheckBox* replace_;
    QCheckBox* rename_;
    QCheckBox* notDeleted_;
    QCheckBox* deleted_;
    QCheckBox* used_;
    QCheckBox* links_;
    QCheckBox* unused_;
    QCheckBox* maskReplace_;
    QCheckBox* maskRename_;
    QCheckBox* reportSettings_;
    QCheckBox* semaphores_;
    QCheckBox* mnemonic_;
    QPushButton* transfer_;
    QPushButton* close_;
};

}  // namespace vmx::gui
