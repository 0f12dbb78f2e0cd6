#pragma once
// The catalogues of defect levels: the defect types with their editor (formula lines, three
// thresholds, four recommendations) and the bearing-condition types (dBm and dBc thresholds and
// texts).
#include <QDialog>
#include <array>
#include <cstdint>
#include <vector>

#include "catalogue_base.h"
#include "storage/diagnostics_rows.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vmx::gui {

// Three thresholds and four zone texts laid out "Below" T1, T1 "< x <" T2, T2 "< x <" T3,
// "Above" T3.
class ZoneEditor : public QWidget {
    Q_OBJECT
public:
    ZoneEditor(const QString& objectPrefix, QWidget* parent = nullptr);
    void SetValues(const std::array<std::optional<double>, 3>& thresholds, const std::array<std::string, 4>& texts);
    std::array<std::optional<double>, 3> Thresholds() const;
    std::array<std::string, 4> Texts() const;
    // The word between two thresholds ("Ampl", "dBm", "dBc").
    void SetQuantity(const QString& quantity);
    void Retranslate();

    QLineEdit* Threshold(int i) const { return thresholds_[static_cast<std::size_t>(i)]; }
    QPlainTextEdit* Text(int i) const { return texts_[static_cast<std::size_t>(i)]; }

private:
    QString quantity_;
    std::array<QLineEdit*, 3> thresholds_{};
    std::array<QPlainTextEdit*, 4> texts_{};
    std::array<QLabel*, 4> captions_{};
};

class DefectTypesDialog : public CatalogueBase {
    Q_OBJECT
public:
    DefectTypesDialog(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, QWidget* parent = nullptr);

    // The editor for a new type or the current one; the grid is refreshed after its OK.
    void InsertType();
    void EditCurrent();
    // Defect types are never deleted: says so.
    void DeleteCurrent();
    void Reload();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Retranslate();

    std::vector<vmx::storage::LevelTypeRow> rows_;
    QPushButton* insert_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* close_ = nullptr;
};

class DefectEditor : public QDialog {
    Q_OBJECT
public:
    // typeId 0: a new defect type, written on "Save" with the next free negative LTYPE.
    DefectEditor(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, std::int64_t typeId,
                 QWidget* parent = nullptr);

    // Writes the type with its lines in grid order and closes with OK.
    bool Save();
    std::int64_t TypeId() const { return row_.id; }
    // The placeholders of the formulas, as the "?" button shows them.
    static QString PlaceholderHelp();
    void ShowHelp();

    QLineEdit* NameEdit() const { return name_; }
    ZoneEditor* Zones() const { return zones_; }
    QTableWidget* Lines() const { return lines_; }
    void AddLine();
    void DeleteLine();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();

    vmx::storage::TdmData& data_;
    vmx::app::Prompter& prompter_;
    vmx::storage::LevelTypeRow row_;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    ZoneEditor* zones_ = nullptr;
    QLabel* linesLabel_ = nullptr;
    QTableWidget* lines_ = nullptr;
    QPushButton* addLine_ = nullptr;
    QPushButton* deleteLine_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
};

class BearingTypesDialog : public CatalogueBase {
    Q_OBJECT
public:
    BearingTypesDialog(vmx::storage::TdmData& data, vmx::app::Prompter& prompter, QWidget* parent = nullptr);

    // A new blank type (written by "Post"); the focus goes to the name.
    void InsertType();
    // Writes the fields into the current type.
    bool Post();
    // Asks, then deletes the current type; built-in types (LTYPE 11 or below) are refused.
    bool DeleteCurrent();
    void Reload();

    QLineEdit* NameEdit() const { return name_; }
    ZoneEditor* DbmZones() const { return dbm_; }
    ZoneEditor* DbcZones() const { return dbc_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void ShowCurrent();

    std::vector<vmx::storage::LevelTypeRow> rows_;
    vmx::storage::LevelTypeRow editing_;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QTabWidget* pages_ = nullptr;
    ZoneEditor* dbm_ = nullptr;
    ZoneEditor* dbc_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* post_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace vmx::gui
