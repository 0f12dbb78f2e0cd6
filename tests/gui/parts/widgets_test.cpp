// The wait window, the record table model and the preview chart.
#include <QApplication>
#include <cmath>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <thread>

#include <QTableView>

#include "app/texts.h"
#include "grouped_header_view.h"
#include "parts_support.h"
#include "preview_chart.h"
#include "record_table_model.h"
#include "records/kinds.h"
#include "render/charts/record_plot.h"
#include "gui/screenshot.h"
#include "wait_window.h"

using namespace vmx::gui;

namespace {
// Counts how often a widget is put on screen.
class ShowCounter : public QObject {
public:
    // The counter becomes a child of the watched widget and writes into the caller's variable. On
    // the stack it must be declared after both, so that it is destroyed first; otherwise the
    // widget would try to delete a stack object as its child.
    ShowCounter(QWidget* watched, int& count) : QObject(watched), count_(count) { watched->installEventFilter(this); }
    // Returning false lets the event go on to the widget, so watching does not change how it
    // behaves.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++count_;
        return false;
    }

private:
    int& count_;
};

// An FFT spectrum of 400 lines up to 997.5 Hz with peaks at 25 Hz and its harmonics.
vmx::records::TNodeData Spectrum() {
    auto rec = vmx::records::CreateEmptyRecord(vmx::records::DataKindFft, 400, vmx::records::QuantityA);
    rec.Path = "Plant / Pump 1 / Bearing A / FFT";
    // Lines lie 2.5 Hz apart over an uneven floor that runs from 0.02 to 0.06.
    for (int i = 0; i < 400; ++i) {
        rec.X[i] = i * 2.5;
        rec.A[i] = 0.02 + 0.01 * ((i * 7) % 5);
    }
    for (int k = 1; k <= 6; ++k) rec.A[k * 10] = 2.0 / k;
    return rec;
}

// A tick step reads well when it is 1, 2, 2.5 or 5 times a power of ten and every tick is a
// multiple of it.
bool NiceTicks(const QVector<double>& ticks) {
    // With fewer than two ticks there is no step to judge, which counts as a failure.
    if (ticks.size() < 2) return false;
    const double step = ticks[1] - ticks[0];
    // Dividing by the power of ten at or below the step leaves a number from 1 up to 10: a step of
    // 250 is divided by 100 and gives 2.5, a step of 0.2 is divided by 0.1 and gives 2.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    bool nice = false;
    for (double m : {1.0, 2.0, 2.5, 5.0}) nice = nice || std::abs(mantissa - m) < 1e-6;
    // A multiple of the step leaves a whole number after division. Ticks at 30, 50 and 70 would
    // fail although their step of 20 is round, since 30 / 20 is 1.5. The tolerance absorbs
    // floating-point error.
    for (double t : ticks) nice = nice && std::abs(t / step - std::round(t / step)) < 1e-6;
    return nice;
}

}  // namespace

// Each slot builds its own widgets and tables, so the slots do not depend on each other's results.
// What they share is home_, which selects the English texts that the expected captions rely on,
// and the show delay of WaitWindow, which a slot that changes it has to put back.
class WidgetsTest : public QObject {
    Q_OBJECT
    test::TempHome home_;

private slots:
    // Two-level captions ("0_Run|Value") show as a grouped header: the column's own caption below,
    // one upper cell over each run of columns sharing a group, and never the raw "|".
    void twoLevelCaptionsAreGrouped() {
        vmx::records::RecordTable table;
        // Cutting off the first three letters turns the text key "colAP0Value" into the column
        // name "AP0Value"; the whole key is still needed to look up the caption.
        for (const char* key : {"colAP0Value", "colAP0Angle", "colAP1Value"})
            table.AddColumn(std::string(key).substr(3), vmx::app::Tr(key));
        table.AddColumn("PointNo", "Point");
        QTableView view;
        auto* header = new GroupedHeaderView(&view);
        view.setHorizontalHeader(header);
        RecordTableModel model;
        view.setModel(&model);
        // The table arrives after the header and the model are attached, so the header has to work
        // out its groups from a model that changes under it.
        model.SetTable(table);
        for (int c = 0; c < model.columnCount(); ++c)
            QVERIFY(!model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().contains('|'));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Value"));
        QCOMPARE(header->GroupOf(1), QString("0_Run"));
        // A span is the first and last column of the group, both included. Columns 0 and 1 share a
        // group and give (0, 1) from either side; column 2 is alone in its group and column 3 has
        // none, so each spans just itself.
        QCOMPARE(header->GroupSpan(0), std::make_pair(0, 1));
        QCOMPARE(header->GroupSpan(1), std::make_pair(0, 1));
        QCOMPARE(header->GroupSpan(2), std::make_pair(2, 2));
        QCOMPARE(header->GroupSpan(3), std::make_pair(3, 3));
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Taken while the header has two rows, to be compared below with the height of a header
        // without groups.
        const int grouped = header->height();
        // A group wider than its columns widens them instead of being cut.
        const int groupWidth = header->fontMetrics().horizontalAdvance(header->GroupOf(2));
        view.resizeColumnsToContents();
        // Column 2 is the whole of its group, so the group caption has to fit into this one
        // section.
        QVERIFY(header->sectionSize(2) >= groupWidth);
        QVERIFY(!header->grab().isNull());  // paints both rows

        vmx::records::RecordTable plain;
        plain.AddColumn("PointNo", "Point");
        model.SetTable(plain);
        QCOMPARE(header->GroupSpan(0), std::make_pair(0, 0));
        header->resizeSections(QHeaderView::ResizeToContents);
        // Two rows must be about twice as high as one, with 2 pixels allowed for borders: a single
        // row of 20 needs a grouped header of at least 38.
        QVERIFY2(grouped >= 2 * header->sizeHint().height() - 2,
                 qPrintable(QString("%1 vs %2").arg(grouped).arg(header->sizeHint().height())));
    }

    void cancelStopsALongLoop() {
        // The delay belongs to the class, not to one window, so the old value is kept and put back
        // at the end; the test for lasting work reads it.
        const int delay = WaitWindow::ShowDelayMs();
        WaitWindow::SetShowDelayMs(0);  // up at once, so the click below finds the button
        WaitWindow wait;
        wait.ShowWait("Working", 1000, WaitWindow::Animation | WaitWindow::CancelButton | WaitWindow::ProgressBar);
        auto* cancel = wait.findChild<QPushButton*>("btnCancel");
        QVERIFY(cancel && cancel->isVisible());
        // The click arrives while the loop below runs: only the window's own pumping delivers it.
        QTimer::singleShot(30, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
        int steps = 0;
        // The step limit ends the loop if the click never arrives. A thousand steps of at least 2
        // ms last 2 seconds or more, far beyond the 30 ms after which the click is due.
        while (!wait.Cancelled() && steps < 1000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            wait.Step();
            ++steps;
        }
        QVERIFY(wait.CancelRequested());
        QVERIFY(steps < 1000);
        // Step without an argument advances by one, and the step during which the click came in is
        // counted too.
        QCOMPARE(wait.Position(), std::int64_t(steps));

        // A new showing starts afresh.
        wait.ShowWait("Again", 5, WaitWindow::Animation | WaitWindow::CancelButton);
        QVERIFY(!wait.Cancelled());
        QCOMPARE(wait.Position(), std::int64_t(0));
        QCOMPARE(wait.Maximum(), std::int64_t(5));
        wait.HideWait();
        WaitWindow::SetShowDelayMs(delay);
    }

    // Quick work shows no window at all; lasting work shows it without taking the keyboard, and
    // the keyboard is where it was when the wait ends.
    void theWindowComesOnlyForLastingWorkAndLeavesTheKeyboard() {
        QWidget owner;
        auto* edit = new QLineEdit(&owner);
        owner.show();
        owner.activateWindow();
        edit->setFocus();
        // Focus is reported only for an active window, so the check below would fail if it ran
        // before the window system had activated the owner.
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QCOMPARE(QApplication::focusWidget(), edit);
        WaitWindow wait(&owner);
        int shows = 0;
        ShowCounter counter(&wait, shows);

        // No time is spent between showing and hiding, so the delay cannot run out; a change of
        // status must not bring the window up early either.
        wait.ShowWait("Quick", 0, WaitWindow::Animation);
        wait.SetStatus("Still quick");
        wait.HideWait();
        QCOMPARE(shows, 0);

        QElapsedTimer clock;
        clock.start();
        wait.ShowWait("Lasting", 100, WaitWindow::Animation | WaitWindow::ProgressBar);
        // Runs 100 ms past the delay, so the window has time to appear. The count of 1 afterwards
        // also shows that further steps do not show it again.
        while (clock.elapsed() < WaitWindow::ShowDelayMs() + 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            wait.Step();
            wait.Pump(true);
        }
        QCOMPARE(shows, 1);
        QVERIFY(wait.isVisible());
        QVERIFY(wait.testAttribute(Qt::WA_ShowWithoutActivating));
        wait.HideWait();
        // Gives the window system a moment to settle after hiding, so a late change of focus would
        // be noticed.
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    void hourglassOnlyWhileCancelIsHidden() {
        WaitWindow wait;
        wait.ShowWait("Busy", 0, WaitWindow::Animation);
        // overrideCursor returns null when no override is set, so this check also guards the
        // dereference that follows.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Shown again without hiding first: the hourglass of the previous showing has to go once
        // Cancel is offered, because the user needs a normal pointer to click it.
        wait.ShowWait("Busy", 0, WaitWindow::Animation | WaitWindow::CancelButton);
        QVERIFY(!QApplication::overrideCursor());
        wait.ShowWait("Busy", 0, WaitWindow::ProgressBar);
        wait.HideWait();
        // Qt keeps override cursors on a stack, so one that was set twice and restored once would
        // still be found here.
        QVERIFY(!QApplication::overrideCursor());
        // Closing the window without Cancel on offer does not cancel.
        wait.ShowWait("Busy", 0, WaitWindow::Animation);
        wait.close();
        QVERIFY(!wait.Cancelled());
        wait.HideWait();
    }

    void progressSinkInterface() {
        WaitWindow wait;
        wait.ShowWait("", 0, WaitWindow::ProgressBar);
        // The calls go through the interface, as from code that knows nothing of the window, while
        // the results are read from the window itself.
        vmx::app::ProgressSink& sink = wait;
        sink.SetCaption("Copying");
        sink.SetMaximum(4);
        sink.Step(3);
        QCOMPARE(wait.Status(), QString("Copying"));
        QCOMPARE(wait.Position(), std::int64_t(3));
        sink.SetPosition(9);  // past the maximum: shown full, kept as given
        QCOMPARE(wait.Position(), std::int64_t(9));
        wait.HideWait();
    }

    void cellTexts() {
        using vmx::records::Cell;
        using vmx::records::TableColumn;
        const TableColumn plain{"A", "A", ""};
        const TableColumn picture{"F", "F", "0.0"};
        // Has the same empty picture as the plain column, so the name or caption is what makes a
        // number show as a date.
        const TableColumn date{"Date", "Date", ""};
        QCOMPARE(CellText(plain, Cell{1.234567}), QString("1.2346"));
        QCOMPARE(CellText(picture, Cell{2.0}), QString("2.0"));
        QCOMPARE(CellText(plain, Cell{std::int64_t{42}}), QString("42"));
        QCOMPARE(CellText(plain, Cell{std::string("text")}), QString("text"));
        QCOMPARE(CellText(plain, Cell{}), QString());
        // Day 0 is 30 December 1899, so 38790 is 14 March 2006 and the fraction .5 is noon.
        QCOMPARE(CellText(date, Cell{38790.5}), QString("14.03.2006 12:00:00"));
    }

    void modelShowsVisibleColumnsAndFilteredRows() {
        vmx::records::RecordTable table;
        table.AddColumn("F", "Frequency");
        table.AddColumn("Hidden", "Hidden");
        table.AddColumn("A", "Ampl");
        table.SetVisible("Hidden", false);
        for (int i = 0; i < 5; ++i) {
            const auto r = table.AddRow();
            table.Set(r, "F", double(i));
            table.Set(r, "A", double(i * 10));
        }
        table.SetVisible("Hidden", false);
        RecordTableModel model;
        model.SetTable(table);
        // The hidden column takes no place in the model, so "Ampl" moves up to model column 1.
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Ampl"));
        // The filter is given table rows and keeps 0, 2 and 4. Model row 2 is therefore table row
        // 4, whose amplitude is 4 * 10 = 40, and model row 1 maps back to table row 2.
        model.SetRowFilter([](std::size_t row) { return row % 2 == 0; });
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(2, 1), Qt::DisplayRole).toString(), QString("40"));
        QCOMPARE(model.TableRow(1), std::size_t(2));
    }

    void chartDrawsAndZooms() {
        // A time signal swinging around zero: its left axis keeps negative values when zooming out.
        auto rec = vmx::records::CreateEmptyRecord(vmx::records::DataKindSignal, 4, vmx::records::QuantityA);
        const double ys[] = {-2, 1, 3, -1};
        for (int i = 0; i < 4; ++i) {
            rec.X[i] = i * 0.001;
            rec.A[i] = ys[i];
        }
        PreviewChart chart;
        QVERIFY(chart.DrawRecord(rec, vmx::records::QuantityA, false, false));
        QCOMPARE(chart.MainSeries(), int(vmx::records::SeriesSignal));
        QCOMPARE(chart.SeriesPoints(vmx::records::SeriesSignal).size(), qsizetype(4));
        QCOMPARE(chart.BottomAxisTitle(), QString("t"));
        QCOMPARE(chart.LeftAxisTitle(), QString("M/S^2"));
        const vmx::records::AxisRange home = chart.YRange();
        chart.ZoomOut();
        // Zooming out lowers the left axis further below zero, while the time axis is held at zero
        // or above.
        QVERIFY(chart.YRange().min < home.min);
        QVERIFY(chart.XRange().min >= 0);
        chart.ZoomReset();
        QCOMPARE(chart.YRange(), home);

        auto tacho = vmx::records::CreateEmptyRecord(vmx::records::DataKindTacho, 0, 0);
        // A record with nothing to draw is refused, and the signal drawn before is dropped rather
        // than left on screen.
        QVERIFY(!chart.DrawRecord(tacho, 0, false, false));
        QVERIFY(!chart.HasRecord());
    }

    // The chart shows every series in its colour, in the right shape and axes, and in dB the left
    // axis starts at 0 with a tick every 10 dB.
    void chartSeriesColoursAndAxes() {
        using namespace vmx::records;
        PreviewChart chart;
        chart.resize(640, 360);
        // The series exist before any record is drawn, so their colours and names can be checked
        // on an empty chart.
        QCOMPARE(chart.plottableCount(), int(kChartSeriesCount));
        const std::pair<int, QColor> colours[] = {{SeriesOctave, Qt::red},          {SeriesFft, QColor(0, 128, 0)},
                                                  {SeriesSignal, Qt::blue},         {SeriesApfcPhase, QColor(0, 0, 128)},
                                                  {SeriesMask, QColor(0, 0, 128)},  {SeriesLinearMask, QColor(128, 128, 128)},
                                                  {SeriesMiddleLine, Qt::yellow},   {SeriesUserMarks, QColor(255, 0, 255)}};
        for (const auto& [index, colour] : colours) {
            // Bars show their colour as the fill, under a darker outline.
            const QCPAbstractPlottable* series = vmx::charts::Series(chart, index);
            QColor shown = index == SeriesOctave ? series->brush().color() : series->pen().color();
            // A fill may be translucent; only the colour itself is compared.
            shown.setAlpha(255);
            QCOMPARE(shown, colour);
            QCOMPARE(vmx::charts::Series(chart, index)->name(), QString::fromStdString(SeriesCaption(index)));
        }
        // A QCPGraph sorts its points by key, while a QCPCurve joins them in the order given and
        // can therefore run straight up or back.
        QVERIFY(qobject_cast<QCPCurve*>(vmx::charts::Series(chart, SeriesLinearMask)));

        const auto fft = Spectrum();
        QVERIFY(chart.DrawRecord(fft, QuantityA, false, false));
        auto* graph = qobject_cast<QCPGraph*>(vmx::charts::Series(chart, SeriesFft));
        QVERIFY(graph);
        QCOMPARE(graph->dataCount(), 400);
        QCOMPARE(graph->data()->at(10)->value, 2.0);
        QCOMPARE(chart.xAxis->scaleType(), QCPAxis::stLinear);
        QCOMPARE(chart.yAxis->range().lower, 0.0);
        QCOMPARE(chart.LeftAxisTitle(), QString("M/S^2"));
        vmx::test::SaveScreenshot(&chart, "preview_fft");
        // Saves an extra picture when the environment variable names a file; without it nothing is
        // written here.
        const QByteArray out = qgetenv("VMX_PREVIEW_PICTURE");
        if (!out.isEmpty()) chart.grab().save(QString::fromLocal8Bit(out));

        // The third argument switches the same record and quantity to dB.
        QVERIFY(chart.DrawRecord(fft, QuantityA, true, false));
        QCOMPARE(chart.LeftAxisTitle(), QString("dB"));
        QCOMPARE(chart.yAxis->range().lower, 0.0);
        // The cast gives null for any other kind of ticker, so the check that follows also proves
        // that the step is a fixed one.
        auto ticker = chart.yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
        QVERIFY(ticker);
        QCOMPARE(ticker->tickStep(), 10.0);

        // Third-octave bands: a logarithmic frequency axis and bars filled down to 0.
        auto octave = CreateEmptyRecord(DataKindOctave, 3, QuantityV);
        octave.X = {100, 125, 160};
        octave.OctaveValues = {1, 3, 2};
        QVERIFY(chart.DrawRecord(octave, QuantityV, false, false));
        QCOMPARE(chart.xAxis->scaleType(), QCPAxis::stLogarithmic);
        auto* bars = qobject_cast<QCPGraph*>(vmx::charts::Series(chart, SeriesOctave));
        // Three bands give 12 points, four for each bar.
        QCOMPARE(bars->dataCount(), 12);
        QVERIFY(bars->brush().style() != Qt::NoBrush);
        // Drawing another kind of record empties the series used before, so the spectrum does not
        // remain behind the bars.
        QCOMPARE(vmx::charts::Series(chart, SeriesFft)->interface1D()->dataCount(), 0);
    }

    // Zoomed ranges have odd ends; the ticks stay on round steps.
    void zoomedTicksKeepRoundSteps() {
        PreviewChart chart;
        chart.resize(640, 360);
        QVERIFY(chart.DrawRecord(Spectrum(), vmx::records::QuantityA, false, false));
        for (int i = 0; i < 3; ++i) chart.ZoomIn();
        // Makes sure the range really has an odd end after three zooms; with a whole number here
        // the tick checks would prove little.
        QVERIFY(chart.XRange().min != std::round(chart.XRange().min));
        // The tick vectors are worked out during a replot, so without it they could still belong
        // to the range before zooming.
        chart.replot();
        QVERIFY2(NiceTicks(chart.xAxis->tickVector()), "bottom axis");
        QVERIFY2(NiceTicks(chart.yAxis->tickVector()), "left axis");
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it; the test
// slots are found through that meta-object.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
