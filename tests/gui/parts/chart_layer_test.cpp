// The chart layer's window items on a real QCustomPlot, offscreen: vertical lines that span the
// left axis in their own colours, items replaced per series and cleared with the record, the
// legend listing what is shown, bottom-axis labels in orders and saving pictures.
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

#include "app/texts.h"
#include "base/error.h"
#include "base/number_format.h"
#include "records/chart_model.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "render/charts/chart_picture.h"
#include "render/charts/overlay_plot.h"
#include "render/chart_painter.h"
#include "render/charts/printed_chart.h"
#include "render/charts/record_plot.h"
#include "reports/small_reports.h"

using namespace vmx::records;
namespace charts = vmx::charts;

namespace {

TNodeData Spectrum() {
    auto rec = CreateEmptyRecord(DataKindFft, 400, QuantityA);
    for (int i = 0; i < 400; ++i) {
        rec.X[static_cast<std::size_t>(i)] = (i + 1) * 2.5;
        rec.A[static_cast<std::size_t>(i)] = rec.V[static_cast<std::size_t>(i)] = rec.S[static_cast<std::size_t>(i)] = 1.0;
    }
    rec.FreqMax = 1000;
    return rec;
}

std::vector<QCPItemLine*> Lines(QCustomPlot& plot) {
    std::vector<QCPItemLine*> out;
    for (int i = 0; i < plot.itemCount(); ++i)
        if (auto* line = qobject_cast<QCPItemLine*>(plot.item(i))) out.push_back(line);
    return out;
}

// Pixels of a hue: the dominant channel well above the other two (lines are antialiased).
enum Hue { Red, Green, Blue };
bool OfHue(QRgb p, Hue hue) {
    const int c[] = {qRed(p), qGreen(p), qBlue(p)};
    return c[hue] > 100 && c[(hue + 1) % 3] < c[hue] / 2 && c[(hue + 2) % 3] < c[hue] / 2;
}

// A chart printed on a page of 4 pixels per millimetre.
QImage PrintedChart(const vmx::reports::Chart& chart) {
    QImage page(800, 500, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.scale(4, 4);  // millimetres
    vmx::render::DrawChart(painter, QRectF(5, 5, 190, 115), chart);
    painter.end();
    return page;
}

int HuePixels(const QImage& page, Hue hue) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) n += OfHue(page.pixel(x, y), hue);
    return n;
}

// Pixel columns in which the hue covers more than half the page's height.
int TallColumns(const QImage& page, Hue hue) {
    int columns = 0;
    for (int x = 0; x < page.width(); ++x) {
        int n = 0;
        for (int y = 0; y < page.height(); ++y) n += OfHue(page.pixel(x, y), hue);
        columns += n > page.height() / 2;
    }
    return columns;
}

}  // namespace

class ChartLayerTest : public QObject {
    Q_OBJECT
private slots:
    void verticalLinesSpanTheLeftAxisPerSeries() {
        QCustomPlot plot;
        plot.resize(640, 360);
        charts::SetUpChart(plot);
        charts::DrawRecord(Spectrum(), plot, QuantityA, false, false);
        const vmx::graphs::OverlayLine lines[] = {{100, {0, 128, 0}, 1}, {200, {255, 0, 0}, 3}};
        charts::SetVerticalLines(plot, SeriesLinearMask, lines);
        const double phases[] = {50};
        charts::SetVerticalLines(plot, SeriesPhases, phases);
        QVERIFY(charts::SeriesShown(plot, SeriesLinearMask));
        QCOMPARE(int(Lines(plot).size()), 3);
        plot.yAxis->setRange(0, 123);  // a zoom: the lines still span the axis
        plot.replot();
        for (QCPItemLine* line : Lines(plot)) {
            QCOMPARE(line->start->pixelPosition().y(), double(plot.axisRect()->top()));
            QCOMPARE(line->end->pixelPosition().y(), double(plot.axisRect()->top() + plot.axisRect()->height()));
        }
        QCOMPARE(Lines(plot)[1]->pen().color(), QColor(255, 0, 0));
        QCOMPARE(Lines(plot)[2]->pen().color(), charts::SeriesColor(SeriesPhases));

        // Replacing one series' lines keeps the others'; drawing a record clears them all.
        charts::SetVerticalLines(plot, SeriesLinearMask, std::span<const vmx::graphs::OverlayLine>());
        QVERIFY(!charts::SeriesShown(plot, SeriesLinearMask));
        QCOMPARE(int(Lines(plot).size()), 1);
        charts::SetCursorCross(plot, 10, 0.5, 2.5, 1000);
        QVERIFY(charts::SeriesShown(plot, SeriesCursor));
        charts::DrawRecord(Spectrum(), plot, QuantityA, false, false);
        QCOMPARE(plot.itemCount(), 0);
    }

    // Stepping the cursor over a long curve must not redraw the curve: the cross, the markers and
    // the phase lines repaint on their own layer.
    void cursorStepsRepaintOnlyTheCursorLayer() {
        QCustomPlot plot;
        plot.resize(640, 360);
        charts::SetUpChart(plot);
        charts::DrawRecord(Spectrum(), plot, QuantityA, false, false);
        auto visibleLines = [&] {
            int n = 0;
            for (QCPItemLine* line : Lines(plot)) n += line->visible();
            return n;
        };
        charts::SetCursorCross(plot, 10, 0.5, 2.5, 1000);
        const vmx::graphs::MarkerPoint two[] = {{20, 1, 0xFF0000}, {30, 1, 0xFFFFFF}};
        charts::SetMarkers(plot, two);
        const double firstPhase[] = {11};
        charts::SetVerticalLines(plot, SeriesPhases, firstPhase);
        charts::SetCursorLabel(plot, true, 10, 0.5, "0.5");
        QCoreApplication::processEvents();  // the drawing's own queued replot
        int fullReplots = 0;
        connect(&plot, &QCustomPlot::afterReplot, [&] { ++fullReplots; });
        for (double x : {12.5, 15.0, 17.5}) {
            charts::SetCursorCross(plot, x, 0.7, 2.5, 1000);
            const vmx::graphs::MarkerPoint moved[] = {{2 * x, 1, 0xFF0000}};
            charts::SetMarkers(plot, moved);
            const double phases[] = {x + 1};
            charts::SetVerticalLines(plot, SeriesPhases, phases);
            charts::SetCursorLabel(plot, true, x, 0.7, QString::number(x));
            QCoreApplication::processEvents();
        }
        auto labels = [&] {
            QStringList out;
            for (int i = 0; i < plot.itemCount(); ++i)
                if (auto* text = qobject_cast<QCPItemText*>(plot.item(i)); text && text->visible()) out << text->text();
            return out;
        };
        QCOMPARE(labels(), QStringList{"17.5"});
        charts::SetCursorLabel(plot, false, 17.5, 0.7, "17.5");
        QVERIFY(labels().isEmpty());
        QCOMPARE(fullReplots, 0);
        QCOMPARE(visibleLines(), 3);  // the cross and one phase line
        QVERIFY(charts::SeriesShown(plot, SeriesMarkers));
        charts::SetMarkers(plot, std::span<const vmx::graphs::MarkerPoint>());
        charts::ClearCursorCross(plot);
        QVERIFY(!charts::SeriesShown(plot, SeriesMarkers));
        QVERIFY(!charts::SeriesShown(plot, SeriesCursor));
        QCOMPARE(visibleLines(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(fullReplots, 0);
    }

    void legendListsWhatIsShown() {
        QCustomPlot plot;
        charts::SetUpChart(plot);
        charts::DrawRecord(Spectrum(), plot, QuantityA, false, false);
        charts::ShowLegend(plot, true);
        auto listed = [&](int series) { return plot.legend->hasItemWithPlottable(charts::Series(plot, series)); };
        QVERIFY(listed(SeriesFft));
        QVERIFY(!listed(SeriesMask));
        QVERIFY(!listed(SeriesLinearMask));
        const ChartPoint mask[] = {{2.5, 2}, {5, 2}};
        charts::SetSeriesPoints(plot, SeriesMask, mask);
        const double xs[] = {100};
        charts::SetVerticalLines(plot, SeriesLinearMask, xs);
        QVERIFY(listed(SeriesMask));
        QVERIFY(listed(SeriesLinearMask));
        charts::ShowGrid(plot, false);
        QVERIFY(!plot.xAxis->grid()->visible() && !plot.yAxis->grid()->visible());
        charts::ShowGrid(plot, true);
        QCOMPARE(plot.yAxis->grid()->pen().style(), Qt::DotLine);
    }

    void bottomAxisInOrders() {
        QCustomPlot plot;
        plot.resize(800, 400);
        charts::SetUpChart(plot);
        charts::DrawRecord(Spectrum(), plot, QuantityA, false, false);
        plot.xAxis->setRange(0, 1000);
        charts::ShowOrders(plot, 1500);  // 25 Hz per order: 1000 Hz is 40 orders
        plot.replot();
        const QVector<double> ticks = plot.xAxis->tickVector();
        const QVector<QString> labels = plot.xAxis->tickVectorLabels();
        QVERIFY(ticks.size() >= 3);
        for (int i = 0; i < ticks.size(); ++i) {
            QCOMPARE(labels[i], QString::number(ticks[i] / 25));
            QCOMPARE(std::fmod(ticks[i] / 25, 5.0), 0.0);  // round orders
        }
        charts::ShowOrders(plot, 0);
        plot.replot();
        QVERIFY2(plot.xAxis->tickVectorLabels().contains(QStringLiteral("800")),
                 qPrintable(plot.xAxis->tickVectorLabels().join(' ')));
    }

    // dB changes the values of spectra only: a time signal keeps its own values on a linear axis
    // from its negative half up, whatever dB says.
    void timeSignalIgnoresDecibels() {
        auto rec = CreateEmptyRecord(DataKindSignal, 1024, QuantityA);
        for (std::size_t i = 0; i < 1024; ++i) {
            rec.X[i] = static_cast<double>(i) / 1024;
            rec.A[i] = rec.V[i] = rec.S[i] = 900 * std::sin(static_cast<double>(i) / 40);
        }
        QCustomPlot plot;
        plot.resize(600, 400);
        charts::SetUpChart(plot);
        const RecordChart drawn = charts::DrawRecord(rec, plot, QuantityA, true, false);
        QVERIFY(!drawn.dB);
        QVERIFY(drawn.leftTitle != "dB");
        plot.replot();
        QVERIFY(plot.yAxis->range().lower < -800);
        QVERIFY(plot.yAxis->range().upper > 800);
        QVERIFY2(plot.yAxis->tickVector().size() < 20, qPrintable(QString::number(plot.yAxis->tickVector().size())));
        // A spectrum in dB still reads against steps of 10 from 0.
        QVERIFY(charts::DrawRecord(Spectrum(), plot, QuantityA, true, false).dB);
        plot.replot();
        QCOMPARE(plot.yAxis->range().lower, 0.0);
        const QVector<double> ticks = plot.yAxis->tickVector();
        QVERIFY(ticks.size() >= 2);
        QCOMPARE(ticks[1] - ticks[0], 10.0);
    }

    // Tick labels follow the language the report or window is in, whatever the process's own
    // locale says, and never group digits.
    void tickLabelsInTheReportsLanguage() {
        struct Case {
            vmx::app::Language language;
            QLocale process;
            QString thousands, fraction;
        };
        QLocale grouped(QLocale::English, QLocale::UnitedStates);
        QLocale russian(QLocale::Russian, QLocale::Russia);
        const Case cases[] = {
            {vmx::app::Language::Russian, grouped, "4000", "0,2"},
            {vmx::app::Language::English, russian, "4000", "0.2"},
        };
        const QLocale before;
        const vmx::base::NumberLocale shown = vmx::base::DisplayLocale();
        for (const Case& c : cases) {
            QLocale::setDefault(c.process);
            vmx::base::SetDisplayLocale(vmx::app::LanguageLocale(c.language));
            auto rec = Spectrum();
            for (double& x : rec.X) x *= 5;  // up to 5000 Hz
            QCustomPlot plot;
            plot.resize(800, 400);
            charts::SetUpChart(plot);
            charts::DrawRecord(rec, plot, QuantityA, false, false);
            plot.yAxis->setRange(0, 1);
            plot.replot();
            const QStringList x = plot.xAxis->tickVectorLabels().toList();
            const QStringList y = plot.yAxis->tickVectorLabels().toList();
            QVERIFY2(x.contains(c.thousands), qPrintable(x.join(' ')));
            QVERIFY2(y.contains(c.fraction), qPrintable(y.join(' ')));
        }
        QLocale::setDefault(before);
        vmx::base::SetDisplayLocale(shown);
    }

    void picturesByExtensionWithReasons() {
        QTemporaryDir dir;
        QCustomPlot plot;
        plot.resize(300, 200);
        charts::SetUpChart(plot);
        charts::DrawRecord(Spectrum(), plot, QuantityA, false, false);
        const QString png = dir.filePath("c.png");
        charts::SaveChartPicture(plot, png, 320, 240);
        QCOMPARE(QImage(png).size(), QSize(320, 240));
        const QString jpg = dir.filePath("c.JPG");
        charts::SaveChartPicture(plot, jpg);
        QCOMPARE(QImage(jpg).size(), QSize(300, 200));
        for (const QString& name : {dir.filePath("c.gif"), dir.filePath("none/c.png"), dir.filePath("none/c.svg")}) {
            try {
                charts::SaveChartPicture(plot, name);
                QFAIL(qPrintable(name + " should fail"));
            } catch (const vmx::Error& e) {
                QVERIFY2(QString::fromStdString(e.what()).contains(name), e.what());
            }
            QVERIFY(!QFile::exists(name));
        }
    }

    // A record's chart on a page is drawn by the layer (the window's green FFT, the mask over it);
    // charts without a record keep the page's own drawing.
    void printedRecordChartsThroughTheLayer() {
        auto pixels = [](const vmx::reports::Chart& chart, Hue hue) { return HuePixels(PrintedChart(chart), hue); };
        vmx::reports::Chart chart = vmx::reports::RecordChart(Spectrum(), false, true);
        chart.series.push_back({"mask", vmx::reports::SeriesKind::Line, 0xE00000, {{2.5, 0.5}, {1000, 0.5}}});
        vmx::reports::Chart plain = chart;
        plain.recordView.reset();

        vmx::render::SetRecordChartPainter({});
        QVERIFY(pixels(chart, Blue) > 100);
        QCOMPARE(pixels(chart, Green), 0);
        charts::InstallPrintedCharts();
        QVERIFY(pixels(chart, Green) > 100);
        QCOMPARE(pixels(chart, Blue), 0);
        QVERIFY(pixels(chart, Red) > 100);
        QVERIFY(pixels(plain, Blue) > 100);
        vmx::render::SetRecordChartPainter({});
    }

    // A mask above the whole spectrum is printed whole: the left axis reaches its top.
    void printedMaskStaysOnThePlot() {
        vmx::reports::Chart chart = vmx::reports::RecordChart(Spectrum(), false, true);  // every line 1.0
        chart.series.push_back({"mask", vmx::reports::SeriesKind::Line, 0xE00000, {{2.5, 4}, {1000, 4}}});
        charts::InstallPrintedCharts();
        const int red = HuePixels(PrintedChart(chart), Red);
        vmx::render::SetRecordChartPainter({});
        QVERIFY2(red > 100, qPrintable(QString::number(red)));
    }

    // Vertical-line series (linear-mask lines) are printed as lines across the plot in their colour,
    // by the layer as the window draws them and by the page's own drawing.
    void printedVerticalLinesSpanThePlot() {
        vmx::reports::Chart chart = vmx::reports::RecordChart(Spectrum(), false, true);
        const vmx::reports::Chart without = chart;
        chart.series.push_back({"lines", vmx::reports::SeriesKind::VerticalLines, 0xE00000, {{300, 0}, {700, 0}}});
        vmx::reports::Chart plain = chart;
        plain.recordView.reset();
        charts::InstallPrintedCharts();
        QCOMPARE(TallColumns(PrintedChart(without), Red), 0);
        const int layer = TallColumns(PrintedChart(chart), Red);
        vmx::render::SetRecordChartPainter({});
        const int page = TallColumns(PrintedChart(plain), Red);
        // Two lines, each one or two pixel columns wide.
        QVERIFY2(layer >= 2 && layer <= 6, qPrintable(QString::number(layer)));
        QVERIFY2(page >= 2 && page <= 6, qPrintable(QString::number(page)));
    }
};

QTEST_MAIN(ChartLayerTest)
#include "chart_layer_test.moc"
