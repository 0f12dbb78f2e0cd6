#pragma once
// "Report settings" of the summary report: the points of the selection with their speed and
// bearing, the frequency tables of the current point (A, V, S, envelope) and the bearing page,
// saved per point, and the printed summary.
#include <QDialog>
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "records/node_data.h"
#include "reports/summary_settings.h"
#include "storage/dm_data.h"
#include "database_writer.h"

class QCheckBox;
class QTableWidget;
class QTabWidget;

namespace vmx::app {
class Prompter;
}

namespace vmx::gui {

class SummaryDialog : public QDialog {
    Q_OBJECT
public:
    struct Point {
        std::int64_t id = 0;
        std::string name;
        std::vector<const records::TNodeData*> measurements;  // decoded, in tree order
    };
    SummaryDialog(storage::TdmData& data, app::Prompter& prompter, DatabaseWriter write, std::vector<Point> points,
                  QWidget* parent = nullptr);

    // The points grid, the four frequency grids and the bearing page's "print" box (tests).
    QTableWidget* PointsGrid() const { return points_; }
    QTableWidget* FrequencyGrid(int table) const { return grids_[static_cast<std::size_t>(table)]; }
    QCheckBox* PrintBearing() const { return printBearing_; }
    QTabWidget* Pages() const { return pages_; }
    const reports::PointFrequencies& SettingsOf(int point) const { return settings_[static_cast<std::size_t>(point)]; }

    // Writes every point's settings; false when they could not be written or a row is incomplete.
    bool Save();
    void Print();
    // The bearing rows of the point's mask in every table, or in the shown one.
    void InsertBearingRows(bool allTables);
    void SetBearing(std::int64_t maskId);

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int r) override;

private:
    void ShowPoint(int row);
    bool CollectTables();
    void FillTables();
    void FillPointRow(int row);
    void PointEdited(int row, int column);
    void ChooseBearing();
    std::optional<diagnostics::LinearMask> BearingMask(std::int64_t maskId) const;

    storage::TdmData& data_;
    app::Prompter& prompter_;
    DatabaseWriter write_;
    std::vector<Point> pointList_;
    std::vector<reports::PointFrequencies> settings_;
    int current_ = -1;
    bool filling_ = false;
    bool closing_ = false;
    QTableWidget* points_ = nullptr;
    QTabWidget* pages_ = nullptr;
    std::array<QTableWidget*, reports::kSummaryTables> grids_{};
    QCheckBox* printBearing_ = nullptr;
};

}  // namespace vmx::gui
