#pragma once
// The "Data" tab of a measurement: the value grid (with the FFT filter by level), the summary
// grid whose height is remembered per kind, and the measurement's comment. Alignment tolerances
// are edited in place and written at once.
#include <QWidget>
#include <cstddef>
#include <optional>

#include "records/record_tables.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSplitter;
class QTableView;
class QToolButton;

namespace vmx::gui {

struct PageContext;
class RecordTableModel;

class DataTab : public QWidget {
    Q_OBJECT
public:
    DataTab(PageContext& page, QWidget* parent);

    void Clear();
    // The kind's caption, the comment and the filter panel of the measurement just shown.
    void ShowMeasurement();
    // Fills the grids once per shown measurement (when the tab is opened).
    void Fill();
    void Retranslate();

    QTableView* ValueGrid() const { return valueGrid_; }
    QTableView* SummaryGrid() const { return summaryGrid_; }
    // The caption of the kind ("No data" unless a measurement is decoded).
    QString InfoText() const;

private:
    std::optional<vmx::records::Cell> EditAlignmentValue(std::size_t row, const QString& text);
    void ApplyValueFilter();
    void UpdateFilterControls();
    void SaveSummaryHeight();
    void LayOutSummary();

    PageContext& page_;
    bool filled_ = false;
    bool filterOn_ = false;
    QWidget* filterPanel_ = nullptr;
    QLabel* filterLabel_ = nullptr;
    QComboBox* filterBy_ = nullptr;
    QDoubleSpinBox* filterValue_ = nullptr;
    QToolButton* setFilter_ = nullptr;
    QLabel* dataInfo_ = nullptr;
    QSplitter* dataSplitter_ = nullptr;
    QWidget* summaryPanel_ = nullptr;
    QTableView* summaryGrid_ = nullptr;
    QLabel* summaryComment_ = nullptr;
    QTableView* valueGrid_ = nullptr;
    QLabel* dataComment_ = nullptr;
    RecordTableModel* values_ = nullptr;
    RecordTableModel* summary_ = nullptr;
};

}  // namespace vmx::gui
