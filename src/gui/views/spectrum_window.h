#pragma once
// The window in which one stored spectrum, time signal or response is examined: the record on a
// chart with a stepping cursor, unit modes A/V/S and dB, markers, the point's spectrum mask and
// linear mask, defect-formula lines, the middle line of envelope spectra, export, the picture and
// printing. The rules are the core's (graphs, diagnostics); this window shows them and passes the
// user's clicks and keys on.
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

#include "database_writer.h"
#include "graph_window.h"
#include "graphs/overlays.h"
#include "graphs/spectrum_view.h"
#include "records/chart_model.h"
#include "records/node_data.h"
#include "reports/report_input.h"

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableView;

namespace vmx::app {
class Prompter;
struct ProgramSettings;
}  // namespace vmx::app
namespace vmx::storage {
class TdmData;
}

namespace vmx::gui {

class RecordTableModel;

// What the window works with besides the record.
struct GraphSources {
    vmx::storage::TdmData* data = nullptr;   // the record's database
    std::int64_t pointId = 0;                // the record's point
    vmx::app::Prompter* prompter = nullptr;  // the window's questions
    // The program's settings: three-line values follow the window's button from here on.
    vmx::app::ProgramSettings* settings = nullptr;
    std::string remark;                      // the measurement's comment
    // How the window writes the point's masks and speed (default: the boundary over `prompter`).
    DatabaseWriter write;
    // Prints the record's chart as the window shows it, with the remark ("Measurements").
    std::function<void(const vmx::records::TNodeData&, const vmx::reports::ShownChart&, const std::string& remark)>
        printChart;
};

class SpectrumWindow : public GraphWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowClass = "TfrmViewGraph";
    // The defect types the "Defect type" list offers after its linear-mask item.
    static constexpr int kDefectTypeItems = 11;

    // `sources.data` and `sources.prompter` are required and outlive the window.
    explicit SpectrumWindow(GraphSources sources, QWidget* parent = nullptr);
    ~SpectrumWindow() override;

    // Shows `rec` (decoded) from its first displayed line; false for kinds the window does not show.
    bool SetRecord(const vmx::records::TNodeData& rec);
    const vmx::records::TNodeData& Record() const { return view_->Record(); }

    graphs::GraphCursor& Model() override;
    // The window's rules and state (modes, markers, mask, orders).
    vmx::graphs::SpectrumView& View() const { return *view_; }

    // Unit mode 0 A, 1 V, 2 S; asks first when the mask on the chart is not saved.
    void SetMode(int mode);
    int Mode() const { return view_->Mode(); }
    void SetDecibels(bool on);
    bool Decibels() const { return view_->Decibels(); }
    bool ThreeLineValues() const { return view_->ThreeLineValues(); }
    void SetThreeLineValues(bool on);

    QCustomPlot* Plot() const { return plot_; }
    // What the chart shows now, series by series (the record's own series).
    const vmx::records::RecordChart& Drawn() const { return drawn_; }
    // The series shown for each tool bar.
    QToolBar* HarmonicsBar() const { return harmonicsBar_; }

    void ZoomIn() override;
    void ZoomOut() override;
    void ResetZoom() override;
    void SaveImage() override;
    void PrintGraph() override;

protected:
    void Repaint(unsigned changes) override;
    bool HandleOtherKey(int key, Qt::KeyboardModifiers modifiers) override;
    void Retranslate() override;
    void ApplyKindLayout() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tool bars (spectrum_window_bars.cpp).
    struct ActionRow;
    QAction* AddAction(const ActionRow& row);
    void BuildToolBars();
    void BuildMainBar();
    void BuildHarmonicsBar();
    void BuildMaskBars();
    void BuildReadOutBars();
    void BuildToolWindows();
    void ToggleOrders();
    void DefectChosen(int index);
    void Redraw();
    void DrawCursor();
    void DrawOverlays();
    void ShowRanges();
    // Widens the left axis (and its home range) so that the whole mask shows.
    void KeepMaskInView();
    void ApplyAxes();
    void UpdateApfcReadOuts();
    void UpdateMiddleLineReadOuts();
    void UpdateEnabling();
    void RefreshTacho();
    void ShowTachoZero(const std::string& message);
    // Masks and the point's speed (spectrum_window_masks.cpp).
    bool Write(const WriteBody& body);
    void SelectMask();
    void SaveMask();
    void UnlinkMask(int maskType);
    void TakeTachoReading();
    void SelectLinearMask();
    void EnableLines();
    void ShowMiddleLineDialog();
    void ExportCurve();
    void PrintChart();
    void RefineFrequency();
    void Report(const std::string& text, bool error);
    std::int64_t LinkedLinearMask() const;

    // The window's own dialog prompter when it was given one: questions come up over this window.
    std::unique_ptr<vmx::app::Prompter> ownPrompter_;
    GraphSources sources_;
    std::unique_ptr<vmx::graphs::SpectrumView> view_;
    std::vector<vmx::records::ChartPoint> middleLine_;
    std::vector<vmx::graphs::OverlayLine> lines_;  // the linear-mask or defect lines drawn
    vmx::records::RecordChart drawn_;
    vmx::records::AxisRange homeX_, homeY_, x_, y_;

    QCustomPlot* plot_ = nullptr;
    // Main tool bar additions.
    QToolButton* modeButton_ = nullptr;
    QAction* modeItems_[3] = {};
    QAction* decibels_ = nullptr;
    QAction* phases_ = nullptr;
    QAction* legend_ = nullptr;
    QAction* grid_ = nullptr;
    QAction* xInOrders_ = nullptr;
    QAction* export_ = nullptr;
    QAction* showHint_ = nullptr;
    QAction* threeLines_ = nullptr;
    QMenu* reportMenu_ = nullptr;
    QAction* printMeasurements_ = nullptr;
    QAction* printFrequencies_ = nullptr;
    QAction* printFrequenciesBrief_ = nullptr;
    QAction* activateSpectrum_ = nullptr;
    // "Harmonicts"
    QToolBar* harmonicsBar_ = nullptr;
    QCheckBox* chkHarmonics_ = nullptr;
    QCheckBox* chkSubharmonics_ = nullptr;
    QCheckBox* chkSidebands_ = nullptr;
    QSpinBox* edHarmonics_ = nullptr;
    QSpinBox* edSubharmonics_ = nullptr;
    QLineEdit* edModulation_ = nullptr;
    QSpinBox* edMultiplier_ = nullptr;
    QAction* refreshHarmonics_ = nullptr;
    // "Mask"
    QToolBar* maskBar_ = nullptr;
    QAction* selectMask_ = nullptr;
    QAction* unselectMask_ = nullptr;
    QAction* createMask_ = nullptr;
    QAction* saveMask_ = nullptr;
    QAction* editMask_ = nullptr;
    QSpinBox* edMaskDx_ = nullptr;
    QDoubleSpinBox* edMaskDy_ = nullptr;
    // "Linear mask"
    QToolBar* linearBar_ = nullptr;
    QAction* selectLinear_ = nullptr;
    QAction* unselectLinear_ = nullptr;
    QAction* enableLines_ = nullptr;
    QLineEdit* tacho_ = nullptr;
    QAction* tachoButton_ = nullptr;
    QAction* refreshFreq_ = nullptr;
    QSpinBox* edPmFreq_ = nullptr;
    QLabel* stricterFreq_ = nullptr;
    QList<QAction*> refinedControls_;
    // "APFC"
    QToolBar* apfcBar_ = nullptr;
    QCheckBox* apfcAmplitude_ = nullptr;
    QCheckBox* apfcPhase_ = nullptr;
    QLabel* apfcAmplLabel_ = nullptr;
    QLabel* apfcFreqLabel_ = nullptr;
    QLabel* apfcPhaseLabel_ = nullptr;
    // "Middle line"
    QToolBar* middleBar_ = nullptr;
    QAction* middleLineButton_ = nullptr;
    QLabel* approximated_ = nullptr;
    QLabel* delta_ = nullptr;
    QLabel* modulation_ = nullptr;
    QAction* approximatedAction_ = nullptr;
    QAction* deltaAction_ = nullptr;
    QAction* modulationAction_ = nullptr;
    // "Defect type"
    QToolBar* defectBar_ = nullptr;
    QComboBox* defects_ = nullptr;
    // Tool windows.
    QDockWidget* parametersWindow_ = nullptr;
    QDockWidget* commentsWindow_ = nullptr;
    QTableView* parametersGrid_ = nullptr;
    RecordTableModel* parameters_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
};

}  // namespace vmx::gui
