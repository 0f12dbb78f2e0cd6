#pragma once
// The spectrum stack: several FFT spectra of a machine over time, resampled onto one frequency
// grid and drawn one behind another in a rotatable 3D view, with a cursor that reads every
// spectrum at the same frequency. From here a band level or the amplitude at the cursor goes to
// the limit-crossing forecast.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graph_window.h"
#include "reports/document.h"
#include "trends/projection.h"
#include "trends/stack.h"

class QCheckBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;

namespace vmx::gui {

class ForecastWindow;

class StackWindow : public GraphWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowClass = "TfrmViewTrend";

    // Decoded FFT spectra in the order they are stacked (the first at the back).
    explicit StackWindow(std::vector<records::TNodeData> spectra, QWidget* parent = nullptr);
    ~StackWindow() override;

    // How the forecast window prints its chart.
    void SetForecastPrinter(std::function<void(const reports::Chart&)> print) { printForecast_ = std::move(print); }
    // How the stack prints: a picture of the chart as it is shown; without it printing does nothing.
    void SetStackPrinter(std::function<void(const reports::Picture&)> print) { printStack_ = std::move(print); }
    // The picture printing hands over.
    reports::Picture PrintedPicture() const;

    graphs::GraphCursor& Model() override;
    trends::StackView& View() const { return *view_; }
    QCustomPlot* Plot() const { return plot_; }

    void SetMode(int mode);
    // The band of whole Hz shown; none: every line.
    void SetBand(const std::optional<trends::BandLimits>& band);
    const trends::StackCamera& Camera() const { return camera_; }
    // The view controls: each value clamped to its scroll bar's range.
    void SetCamera(const trends::StackCamera& camera);
    void SetSeriesShown(std::size_t series, bool shown);
    // A click at a pixel of the chart: the cursor goes to the first point at or beyond it.
    void PlaceCursorAt(double pixelX);

    // The read-outs of the "Measurements" tool window.
    QString AmplitudeText(std::size_t series) const;
    QString PhaseText(std::size_t series) const;

    // "Trend on sample" and "Trend on cursor": the forecast window, modal.
    void TrendOnSample();
    void TrendOnCursor();

    void ZoomIn() override {}
    void ZoomOut() override {}
    void ResetZoom() override;
    void SaveImage() override;
    void PrintGraph() override;

signals:
    // The forecast window is up (tests drive it from here).
    void forecastOpened(vmx::gui::ForecastWindow* window);

protected:
    void Repaint(unsigned changes) override;
    void closeEvent(QCloseEvent* event) override;
    void Retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Control {
        QLabel* caption = nullptr;
        QScrollBar* bar = nullptr;
        QLineEdit* edit = nullptr;
    };
    void BuildBars();
    void BuildMeasurements();
    Control AddControl(QToolBar* bar, const char* name, int min, int max);
    void ControlMoved();
    void ControlEdited(Control& control);
    void ShowCamera();
    void Draw();
    void ShowReadOuts();
    void OpenForecast(std::vector<trends::DatedValue> values);

    std::unique_ptr<trends::StackView> view_;
    trends::StackCamera camera_;
    std::function<void(const reports::Chart&)> printForecast_;
    std::function<void(const reports::Picture&)> printStack_;
    QCustomPlot* plot_ = nullptr;
    QToolButton* modeButton_ = nullptr;
    QAction* modeItems_[3] = {};
    Control zoom_, rotation_, elevation_, vertical_, horizontal_;
    QToolBar* viewBar_ = nullptr;
    QToolBar* offsetBar_ = nullptr;
    QToolBar* forecastBar_ = nullptr;
    QAction* trendOnSample_ = nullptr;
    QAction* trendOnCursor_ = nullptr;
    std::vector<QCheckBox*> checks_;
    std::vector<QLabel*> amplitudes_, phases_;
    double pressX_ = -1;
    bool updatingControls_ = false;
};

}  // namespace vmx::gui
