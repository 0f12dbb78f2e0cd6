#pragma once
// What every graph window has: a chart with a cursor that steps over the displayed points, the
// read-outs of the cursor and of a selected X range, zoom, logarithmic axes, printing and saving
// the picture, the "Main" and "Pointer" tool bars, a one-line status bar with the hints of this
// window's controls, and the panels menu that shows or hides each tool bar and tool window. What
// the points are and how they are drawn is the derived window's part.
#include <QMainWindow>
#include <QString>

#include "graphs/graph_cursor.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace vmx::gui {

// The name a save dialog's answer is written under: kept when its extension is one the filters
// (Qt's ";;"-separated list) offer, else with the chosen filter's first extension added ("curve"
// with "Structured file (*.prn)" -> "curve.prn").
QString WithChosenSuffix(const QString& file, const QString& filters, const QString& chosenFilter);

class GraphWindow : public QMainWindow {
    Q_OBJECT
public:
    // `windowClass` names the window's layout in the user settings.
    explicit GraphWindow(const QString& windowClass, QWidget* parent = nullptr);
    ~GraphWindow() override;

    QString WindowClass() const { return windowClass_; }

    // The tool bars' and tool windows' positions and visibility, and the status line. A restored
    // layout keeps what the shown kind decides: its bars show or hide as ApplyKindLayout says.
    QByteArray SaveLayout() const;
    void RestoreLayout(const QByteArray& state);
    bool StatusLineShown() const;
    void SetStatusLineShown(bool on);
    // The panels menu: "Status line", then one checked item per tool bar and tool window.
    // The panels menu as it is now; a new menu each time, owned by the caller (QMainWindow deletes
    // the one createPopupMenu returns once it closes).
    QMenu* NewPanelsMenu();

    // The view's state (cursor, read-outs, range, log axes) as the core keeps it.
    virtual graphs::GraphCursor& Model() = 0;
    const graphs::GraphCursor& Model() const { return const_cast<GraphWindow*>(this)->Model(); }
    // Takes the model's changes and shows them: read-outs, enabling, then Repaint.
    void Sync();

    // The read-outs as shown.
    QString XText() const;
    QString YText() const;
    QString StartXText() const;
    QString EndXText() const;
    QString LevelText() const;

    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void ResetZoom() = 0;
    virtual void SaveImage() = 0;
    virtual void PrintGraph() = 0;
    virtual void PrinterSetup();

signals:
    // The window has closed.
    void closed();

protected:
    // The chart: it takes the centre and its keys come to HandleKeyDown.
    void SetChart(QWidget* chart);
    QWidget* Chart() const { return chart_; }
    // A tool window beside the chart, listed in the panels menu.
    QDockWidget* AddToolWindow(const QString& objectName, QWidget* content, Qt::DockWidgetArea area);
    QToolBar* AddToolBar(const QString& objectName);

    // Shows what the model says changed (GraphChange flags).
    virtual void Repaint(unsigned changes) = 0;
    // Keys the model does not take (true: handled).
    virtual bool HandleOtherKey(int key, Qt::KeyboardModifiers modifiers);
    // Texts of the base's controls; derived windows call it from their own.
    virtual void Retranslate();
    // Shows and hides the tool bars the way the shown data needs, over whatever layout was restored.
    virtual void ApplyKindLayout() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QMenu* createPopupMenu() override;

    QToolBar* mainToolBar_ = nullptr;
    QToolBar* pointerToolBar_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* undoZoom_ = nullptr;
    QAction* left_ = nullptr;
    QAction* right_ = nullptr;
    QToolButton* logButton_ = nullptr;
    QAction* logXItem_ = nullptr;
    QAction* logYItem_ = nullptr;
    QAction* saveToFile_ = nullptr;
    QAction* print_ = nullptr;
    QAction* printerSetup_ = nullptr;
    QAction* close_ = nullptr;

private:

    QString windowClass_;
    QWidget* chart_ = nullptr;
    QAction* statusLine_ = nullptr;
    QLabel* xLabel_ = nullptr;
    QLabel* yLabel_ = nullptr;
    QLabel* startXLabel_ = nullptr;
    QLabel* endXLabel_ = nullptr;
    QLabel* averageLabel_ = nullptr;
    QLabel* xCaption_ = nullptr;
    QLabel* yCaption_ = nullptr;
    QLabel* startXCaption_ = nullptr;
    QLabel* endXCaption_ = nullptr;
    QLabel* averageCaption_ = nullptr;
};

}  // namespace vmx::gui
