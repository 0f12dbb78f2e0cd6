/*
 * Shows a laid-out report page by page with zoom, and prints it or saves it as PDF. Page and zoom
 * changes set page_, zoomMode_ or percent_ and then pass through UpdateView, which works out the
 * scale, hands page and scale to PageView and refreshes the tool row. Preview, printing and PDF
 * all use the same ReportLayout. The last zoom and the printer are kept for the whole run, outside
 * the window. ShowReport is the entry that builds the document behind a wait window and then runs
 * the preview modally.
 */
#include "report_preview.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "render/report_layout.h"
#include "render/report_output.h"
#include "wait_window.h"

namespace vmx::gui {

// The page at its zoom, painted when first shown at that size.
class PageView : public QWidget {
public:
    // Keeps a reference to the layout, which must therefore exist for as long as this widget
    // paints.
    explicit PageView(const render::ReportLayout& layout, QWidget* parent) : QWidget(parent), layout_(layout) {}
    // Takes a page index from 0. The widget gets the page's size in pixels: A4 at 96 pixels per
    // inch is 210 x 297 mm times 3.78, so 794 x 1123. Dropping the image makes the next paint
    // render the page anew, even when the size stays the same and only the page changed.
    void Show(int index, double pxPerMm) {
        index_ = index;
        pxPerMm_ = pxPerMm;
        const QSizeF mm = layout_.PageSizeMm();
        setFixedSize(static_cast<int>(std::lround(mm.width() * pxPerMm)), static_cast<int>(std::lround(mm.height() * pxPerMm)));
        image_ = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double ratio = devicePixelRatioF();
        // Rendered at the screen's physical resolution, so that text stays sharp on scaled
        // displays: 100 % on a screen of ratio 2 gives 96 * 2 = 192 pixels per inch. The image is
        // then marked with the ratio so that it is drawn at the widget's logical size. Later
        // paints reuse it until Show drops it.
        if (image_.isNull()) {
            image_ = layout_.PageImage(index_, pxPerMm_ * 25.4 * ratio);
            image_.setDevicePixelRatio(ratio);
        }
        QPainter p(this);
        p.drawImage(QPointF(0, 0), image_);
    }

private:
    const render::ReportLayout& layout_;
    int index_ = 0;
    double pxPerMm_ = 1;
    QImage image_;
};

namespace {
// 100 % is the paper's own size on a screen of 96 pixels per inch.
constexpr double kActualPxPerMm = 96 / 25.4;

// The zoom of the last preview closed in this run: the next one opens at it.
ReportPreview::ZoomMode keptMode = ReportPreview::ZoomMode::WholePage;
// Used when the kept mode is Percent; the fit modes work out their own percentage.
int keptPercent = 100;
}  // namespace

// Takes nine tenths of the screen's height and makes the width fit the page at that height. For A4
// on 1920 x 1040 the height is 936 - 40 = 896, which leaves 846 for the page and gives 598 + 40 =
// 638 in width, raised to 640 for the tool row. In landscape the same screen gives 1236 x 896.
QSize PreviewWindowSize(const QRect& available, const QSizeF& pageMm) {
    // Room for the window frame and the tool row around the page.
    constexpr int kFrame = 40, kToolRow = 50, kSides = 40;
    const int height = std::max(200, available.height() * 9 / 10 - kFrame);
    // A page without height counts as square, which avoids a division by zero.
    const double aspect = pageMm.height() > 0 ? pageMm.width() / pageMm.height() : 1;
    const int pageHeight = height - kToolRow;
    const int width = std::max(static_cast<int>(pageHeight * aspect) + kSides, 640);
    // The screen limit is applied last and outweighs the minimum of 640: on a screen 600 wide the
    // window gets 540.
    return QSize(std::min(width, available.width() * 9 / 10), height);
}

// The layout is built from the member doc_, not from the parameter, which has been moved from by
// then. doc_ must therefore be declared before layout_ in the class.
ReportPreview::ReportPreview(reports::Document doc, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc)), layout_(std::make_unique<render::ReportLayout>(doc_)) {
    // By default the creator owns the window; ShowReport turns deletion on close on for its own.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* bar = new QHBoxLayout;
    // Adds each button to the row at once, so the order of the calls is the order on screen.
    auto tool = [&](const char* icon) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(icon));
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    first_ = tool("|<");
    previous_ = tool("<");
    pageEdit_ = new QLineEdit(this);
    pageEdit_->setObjectName(QStringLiteral("pageEdit"));
    pageEdit_->setFixedWidth(50);
    bar->addWidget(pageEdit_);
    ofLabel_ = new QLabel(this);
    bar->addWidget(ofLabel_);
    next_ = tool(">");
    last_ = tool(">|");
    bar->addSpacing(12);
    wholePage_ = tool("[ ]");
    pageWidth_ = tool("<->");
    actualSize_ = tool("1:1");
    for (QToolButton* b : {wholePage_, pageWidth_, actualSize_}) b->setCheckable(true);
    zoomEdit_ = new QLineEdit(this);
    zoomEdit_->setObjectName(QStringLiteral("zoomEdit"));
    zoomEdit_->setFixedWidth(50);
    bar->addWidget(zoomEdit_);
    bar->addWidget(new QLabel(QStringLiteral("%"), this));
    bar->addSpacing(12);
    print_ = new QPushButton(this);
    savePdf_ = new QPushButton(this);
    exit_ = new QPushButton(this);
    for (QPushButton* b : {print_, savePdf_, exit_}) {
        // Push buttons in a dialog react to Enter by default. Without this, Enter in the page or
        // zoom field could also trigger one of them.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(*layout_, scroll_);
    scroll_->setWidget(view_);
    // Wheel events arrive at the viewport, while key presses and the size that the fit depends on
    // belong to the scroll area itself, so both are watched.
    scroll_->viewport()->installEventFilter(this);
    scroll_->installEventFilter(this);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    layout->addWidget(status_);

    connect(first_, &QToolButton::clicked, this, [this] { GoToPage(1); });
    connect(previous_, &QToolButton::clicked, this, [this] { GoToPage(page_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { GoToPage(page_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { GoToPage(PageCount()); });
    connect(wholePage_, &QToolButton::clicked, this, [this] { SetZoomMode(ZoomMode::WholePage); });
    connect(pageWidth_, &QToolButton::clicked, this, [this] { SetZoomMode(ZoomMode::PageWidth); });
    connect(actualSize_, &QToolButton::clicked, this, [this] { SetZoomPercent(100); });
    // Text that is no number converts to 0, which GoToPage turns into page 1.
    connect(pageEdit_, &QLineEdit::returnPressed, this, [this] { GoToPage(pageEdit_->text().toInt()); });
    connect(zoomEdit_, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        // Text that is no number sets 100 %, not the lower limit.
        const int percent = zoomEdit_->text().trimmed().toInt(&ok);
        SetZoomPercent(ok ? percent : 100);
    });
    connect(print_, &QPushButton::clicked, this, &ReportPreview::Print);
    connect(savePdf_, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, tr("Save as PDF"), QString::fromStdString(doc_.name) + ".pdf",
                                                          tr("PDF files (*.pdf)"));
        if (!file.isEmpty()) SaveAsPdf(file);
    });
    connect(exit_, &QPushButton::clicked, this, &ReportPreview::ExitOrStop);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &ReportPreview::Print);

    zoomMode_ = keptMode;
    percent_ = keptPercent;
    // Sized for the screen the parent is on, which need not be the primary one.
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    resize(screen != nullptr ? PreviewWindowSize(screen->availableGeometry(), layout_->PageSizeMm()) : QSize(900, 700));
    Retranslate();
    UpdateView();
}

// Closing through reject or accept ends here, so this is where the zoom is kept for the next
// preview.
void ReportPreview::done(int result) {
    keptMode = zoomMode_;
    keptPercent = ZoomPercent();
    QDialog::done(result);
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::PageCount() const { return layout_->PageCount(); }

// Also called by Print when printing starts and ends, because the exit button's caption depends on
// printing_.
void ReportPreview::Retranslate() {
    setWindowTitle(tr("Preview report [%1]").arg(QString::fromStdString(doc_.name)));
    first_->setToolTip(tr("First page"));
    previous_->setToolTip(tr("Previous page"));
    next_->setToolTip(tr("Next page"));
    last_->setToolTip(tr("Last page"));
    wholePage_->setToolTip(tr("View whole page"));
    pageWidth_->setToolTip(tr("View page by width"));
    actualSize_->setToolTip(tr("100 %"));
    print_->setText(tr("Print - F5"));
    savePdf_->setText(tr("Save as PDF..."));
    exit_->setText(printing_ ? tr("Stop") : tr("Exit"));
    ofLabel_->setText(tr("of %1").arg(PageCount()));
}

void ReportPreview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

int ReportPreview::ZoomPercent() const { return static_cast<int>(std::lround(percent_)); }

// Takes page numbers from 1 and clamps them, so callers may pass page_ - 1 or page_ + 1 without a
// check. The upper limit is at least 1, since std::clamp needs a valid range even for a report
// without pages.
void ReportPreview::GoToPage(int page) {
    page_ = std::clamp(page, 1, std::max(1, PageCount()));
    UpdateView();
}

void ReportPreview::SetZoomMode(ZoomMode mode) {
    zoomMode_ = mode;
    UpdateView();
}

// Leaves the fit modes. Values are held to 10 to 400, so 5 becomes 10 and 1000 becomes 400; the
// fit modes are not bound by these limits.
void ReportPreview::SetZoomPercent(int percent) {
    zoomMode_ = ZoomMode::Percent;
    percent_ = std::clamp(percent, 10, 400);
    UpdateView();
}

// Every change of page, zoom or size ends here. The fit modes recalculate percent_, while Percent
// uses it as set.
void ReportPreview::UpdateView() {
    const QSizeF mm = layout_->PageSizeMm();
    // The scroll area's inside with or without its scroll bars, so that a bar coming or going
    // does not change the fit.
    const QSize area = scroll_->contentsRect().size() - QSize(8, 8);
    // The whole page takes the smaller of the two scales: an area of 800 x 600 with A4 gives
    // min(3.81, 2.02) pixels per mm, and 2.02 / 3.78 is about 53 %. The fit by width leaves room
    // for the vertical scroll bar whether or not it is showing.
    if (zoomMode_ == ZoomMode::WholePage)
        percent_ = 100 * std::min(area.width() / mm.width(), area.height() / mm.height()) / kActualPxPerMm;
    else if (zoomMode_ == ZoomMode::PageWidth)
        percent_ = 100 * (area.width() - scroll_->verticalScrollBar()->sizeHint().width()) / mm.width() / kActualPxPerMm;
    // Before the window is laid out the area can be tiny or even negative after the margin; the
    // floor keeps the page size positive.
    percent_ = std::max(percent_, 5.0);
    view_->Show(page_ - 1, kActualPxPerMm * percent_ / 100);
    UpdateControls();
}

// Writes the values in force back into the fields, so an entry such as 1000 % is replaced by the
// 400 actually used.
void ReportPreview::UpdateControls() {
    pageEdit_->setText(QString::number(page_));
    zoomEdit_->setText(QString::number(ZoomPercent()));
    ofLabel_->setText(tr("of %1").arg(PageCount()));
    first_->setEnabled(page_ > 1);
    previous_->setEnabled(page_ > 1);
    next_->setEnabled(page_ < PageCount());
    last_->setEnabled(page_ < PageCount());
    wholePage_->setChecked(zoomMode_ == ZoomMode::WholePage);
    pageWidth_->setChecked(zoomMode_ == ZoomMode::PageWidth);
    // Set for a fixed zoom of 100, not when a fit happens to come out at 100 %.
    actualSize_->setChecked(zoomMode_ == ZoomMode::Percent && ZoomPercent() == 100);
}

// While printing, the button just raises a flag, which the callback in Print reads; the window
// stays open.
void ReportPreview::ExitOrStop() {
    if (printing_) stopRequested_ = true;
    else reject();
}

namespace {
// One printer for the whole run, so choices made in the setup or print dialog still hold for the
// next report.
std::unique_ptr<QPrinter> runPrinter;
}  // namespace

// Created at first use, as a QPrinter needs the application object to exist.
QPrinter& ReportPrinter() {
    if (!runPrinter) {
        runPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Reports are laid out on A4: the paper until the printer setup chooses another.
        runPrinter->setPageSize(QPageSize(QPageSize::A4));
        // Gone with the application, while the print system is still there.
        qAddPostRoutine([] { runPrinter.reset(); });
    }
    return *runPrinter;
}

void ShowPrinterSetup(QWidget* parent) {
    QPageSetupDialog dialog(&ReportPrinter(), parent);
    dialog.exec();
}

// Prints the range chosen in the dialog. Cancelling leaves everything as it was.
void ReportPreview::Print() {
    // The event loop is served during printing, so F5 or the button could start a second run
    // inside the first.
    if (printing_) return;
    QPrinter& printer = ReportPrinter();
    printer.setDocName(QString::fromStdString(doc_.name));
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, PageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    // Everything is printed unless the dialog chose a range, or the current page, which is the one
    // shown in the preview.
    int from = 1, to = PageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = page_;
    }
    printing_ = true;
    stopRequested_ = false;
    Retranslate();
    // Processing events lets a click on Stop get through while the pages are printed. The callback
    // then returns false to ask for the end of the job.
    render::PrintReport(*layout_, printer, from, to, [this](int) {
        QApplication::processEvents();
        return !stopRequested_;
    });
    printing_ = false;
    Retranslate();
}

QString ReportPreview::StatusText() const { return status_->text(); }

// Reports the result in the status line, and a failure in a message box as well. The return value
// is true when the file was written.
bool ReportPreview::SaveAsPdf(const QString& file) {
    QString error;
    if (render::WritePdf(*layout_, file, &error)) {
        status_->setText(tr("Saved as PDF: %1").arg(QDir::toNativeSeparators(file)));
        return true;
    }
    status_->setText(tr("Not saved: %1").arg(error));
    QMessageBox::critical(this, windowTitle(), tr("Cannot write the PDF file \"%1\": %2").arg(file, error));
    return false;
}

// Scrolls the page and turns it at its ends. One usual wheel notch of 120 moves 30 pixels, and a
// negative delta means down. Where the whole page is visible both ends coincide, so each notch
// turns a page.
void ReportPreview::Wheel(int delta) {
    QScrollBar* v = scroll_->verticalScrollBar();
    const int step = delta / 4;
    if (step < 0 && v->value() >= v->maximum() && page_ < PageCount()) {
        GoToPage(page_ + 1);
        v->setValue(v->minimum());
        return;
    }
    if (step > 0 && v->value() <= v->minimum() && page_ > 1) {
        GoToPage(page_ - 1);
        // Going back lands at the bottom of the previous page, so that reading upwards continues
        // without a jump.
        v->setValue(v->maximum());
        return;
    }
    v->setValue(v->value() - step);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // The fit follows the scroll area's own size, which is known only once the layout placed it
    // (not when the window is resized before it is shown).
    if (event->type() == QEvent::Resize && watched == scroll_ && zoomMode_ != ZoomMode::Percent) UpdateView();
    // Handled completely here; if it were passed on, the scroll area would scroll a second time.
    if (event->type() == QEvent::Wheel && watched == scroll_->viewport()) {
        Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    // Keys go to the dialog's own handling before the scroll area can use them. A key that is not
    // accepted there is still delivered to the scroll area.
    if (event->type() == QEvent::KeyPress && watched == scroll_) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return event->isAccepted();
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    // The two fields keep their own keys.
    if (focusWidget() == pageEdit_ || focusWidget() == zoomEdit_) {
        QDialog::keyPressEvent(event);
        return;
    }
    QScrollBar* v = scroll_->verticalScrollBar();
    QScrollBar* h = scroll_->horizontalScrollBar();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // With Ctrl these keys move between pages, without it within the page: PageDown scrolls by one
    // visible height, Ctrl+PageDown shows the next page. Home and End without Ctrl move sideways.
    switch (event->key()) {
        case Qt::Key_PageUp:
            if (ctrl) GoToPage(page_ - 1);
            else v->setValue(v->value() - scroll_->viewport()->height());
            break;
        case Qt::Key_PageDown:
            if (ctrl) GoToPage(page_ + 1);
            else v->setValue(v->value() + scroll_->viewport()->height());
            break;
        case Qt::Key_Home:
            if (ctrl) GoToPage(1);
            else h->setValue(h->minimum());
            break;
        case Qt::Key_End:
            if (ctrl) GoToPage(PageCount());
            else h->setValue(h->maximum());
            break;
        case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
        case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
        case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
        case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
        default: QDialog::keyPressEvent(event); return;
    }
    event->accept();
}

// Calls build once, behind the wait window, and returns when the preview is closed. Exceptions
// from building or laying out the report reach the caller.
void ShowReport(const std::function<reports::Document()>& build, QWidget* parent) {
    WaitWindow wait(parent);
    wait.ShowWait(QObject::tr("Preparing report ..."), 0, {});
    ReportPreview* preview = nullptr;
    try {
        preview = new ReportPreview(build(), parent);
    } catch (...) {
        // The wait window is hidden first, so it does not stay up while the caller deals with the
        // error.
        wait.HideWait();
        throw;
    }
    wait.HideWait();
    // The window deletes itself on closing, so preview must not be used after exec.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->exec();
}

// For a document that is ready. It is moved out of the parameter, which works because build is
// called just once and before this function returns.
void ShowReport(reports::Document doc, QWidget* parent) {
    ShowReport([&doc] { return std::move(doc); }, parent);
}

}  // namespace vmx::gui
