#pragma once
// "Test/Cure DB...": checks and rebuilds single tables of the oldest format, chosen from a
// database folder of the settings or any folder.
#include <QDialog>
#include <array>
#include <filesystem>
#include <vector>

#include "maintenance/table_repair.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace vmx::app {
class Prompter;
}

namespace vmx::gui {

class TableRepairDialog : public QDialog {
    Q_OBJECT
public:
    // `folders`: the database folders offered in the alias list.
    TableRepairDialog(const std::vector<std::filesystem::path>& folders, app::Prompter& prompter,
                      QWidget* parent = nullptr);

    // Lists the tables of a folder, as the folder button does after its dialog.
    void UseFolder(const std::filesystem::path& folder);
    void Test();
    void Correct();
    QString Message() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void ChooseAlias(int index);
    void ChooseTable();
    void ResetBars();
    void ResetProperties();
    storage::DesktopProgress Progress();

    std::vector<std::filesystem::path> folders_;
    app::Prompter& prompter_;
    std::filesystem::path folder_;
    QComboBox* aliases_;
    QListWidget* tables_;
    QLineEdit* location_;
    std::array<QLabel*, maintenance::kTablePropertyCount> captions_{};
    std::array<QLabel*, maintenance::kTablePropertyCount> values_{};
    std::array<QProgressBar*, 4> bars_{};
    QLabel* message_;
    QPushButton* fromFolder_;
    QPushButton* test_;
    QPushButton* correct_;
    QPushButton* exit_;
};

}  // namespace vmx::gui
