#pragma once
// The limit-crossing forecast: one value per spectrum over the measurement dates, the fitted line
// and the dates at which it crosses the bottom and top limits the user types.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph_window.h"
#include "reports/document.h"
#include "trends/forecast.h"

class QCustomPlot;
class QLabel;
class QLineEdit;

namespace vmx::gui {

class ForecastWindow : public GraphWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowClass = "TfrmViewTrendGraph";

    // `footTexts` names the records under the printed chart.
    ForecastWindow(std::vector<trends::DatedValue> values, int mode, std::string footTexts, QWidget* parent = nullptr);
    ~ForecastWindow() override;

    // Prints the window's chart (through the chart report); without it printing does nothing.
    void SetPrinter(std::function<void(const reports::Chart&)> print) { print_ = std::move(print); }

    graphs::GraphCursor& Model() override;
    const trends::ForecastView& View() const { return *view_; }
    QCustomPlot* Plot() const { return plot_; }
    QLineEdit* MinimumField() const { return edMinimum_; }
    QLineEdit* MaximumField() const { return edMaximum_; }

    // Reads the limits from the two fields and draws again; false (and the field's error shown)
    // when one is not a number.
    bool RefreshLimits();
    // The chart as printed: the caption, " for" and the records below it.
    reports::Chart PrintedChart() const;

    void ZoomIn() override;
    void ZoomOut() override;
    void ResetZoom() override;
    void SaveImage() override;
    void PrintGraph() override;

protected:
    void Repaint(unsigned changes) override;
    void closeEvent(QCloseEvent* event) override;
    void Retranslate() override;

private:
    void Draw();

    std::unique_ptr<trends::ForecastView> view_;
    int mode_ = 0;
    std::string footTexts_;
    std::function<void(const reports::Chart&)> print_;
    QCustomPlot* plot_ = nullptr;
    QLineEdit* edMinimum_ = nullptr;
    QLineEdit* edMaximum_ = nullptr;
    QLabel* minimumLabel_ = nullptr;
    QLabel* maximumLabel_ = nullptr;
    QAction* refresh_ = nullptr;
};

}  // namespace vmx::gui
