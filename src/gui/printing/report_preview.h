#pragma once
// The report preview: one page at a time at the chosen zoom, paging by buttons, keys and the
// mouse wheel, printing and saving as PDF. Pages are painted when shown, so long reports open
// at once.
#include <QDialog>
#include <QRect>
#include <QSizeF>
#include <functional>
#include <memory>

#include "reports/document.h"

class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QToolButton;
class QPushButton;

namespace vmx::render {
class ReportLayout;
}

namespace vmx::gui {

class PageView;

// The printer of the run: "Printer setup..." chooses it and its page, every report prints on it.
QPrinter& ReportPrinter();
// "Printer setup...": the system's page and printer setup for ReportPrinter().
void ShowPrinterSetup(QWidget* parent);

// The preview's first size: the page upright in most of the screen's available area (what the
// task bar and panels leave), never larger than that area.
QSize PreviewWindowSize(const QRect& available, const QSizeF& pageMm);

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    enum class ZoomMode { WholePage, PageWidth, Percent };

    // Opens at the zoom the last closed preview of the run had (at first the whole page), in a
    // window that fits the screen.
    explicit ReportPreview(reports::Document doc, QWidget* parent = nullptr);
    ~ReportPreview() override;

    int PageCount() const;
    int CurrentPage() const { return page_; }  // from 1
    ZoomMode Zoom() const { return zoomMode_; }
    int ZoomPercent() const;  // the zoom actually applied
    const render::ReportLayout& Layout() const { return *layout_; }

    void GoToPage(int page);  // clamped to 1..PageCount
    void SetZoomMode(ZoomMode mode);
    void SetZoomPercent(int percent);

    // Prints through the print dialog; the Exit button reads "Stop" meanwhile.
    void Print();
    // Writes the PDF; the preview's status line says where, a failure says why.
    bool SaveAsPdf(const QString& file);
    QString StatusText() const;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void UpdateView();
    void UpdateControls();
    void ExitOrStop();
    void Wheel(int delta);

    reports::Document doc_;
    std::unique_ptr<render::ReportLayout> layout_;
    int page_ = 1;
    ZoomMode zoomMode_ = ZoomMode::WholePage;
    double percent_ = 100;
    bool printing_ = false;
    bool stopRequested_ = false;

    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
    QLineEdit* pageEdit_ = nullptr;
    QLabel* ofLabel_ = nullptr;
    QLineEdit* zoomEdit_ = nullptr;
    QToolButton* wholePage_ = nullptr;
    QToolButton* pageWidth_ = nullptr;
    QToolButton* actualSize_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* savePdf_ = nullptr;
    QPushButton* exit_ = nullptr;
    QLabel* status_ = nullptr;  // what the last save did
};

// Shows a report modally: "Preparing report ..." while `build` loads and builds it and while it
// is laid out, then the preview.
void ShowReport(const std::function<reports::Document()>& build, QWidget* parent);
void ShowReport(reports::Document doc, QWidget* parent);

}  // namespace vmx::gui
