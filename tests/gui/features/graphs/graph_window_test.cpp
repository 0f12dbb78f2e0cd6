// The graph window over a real database: opened from the main window on instrument spectra and
// signals, the cursor stepped with keys, modes and dB, the tool bars each kind gets, and the
// preview and the point as they are after closing.
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include "app/home.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/texts.h"
#include "base/plant_levels.h"
#include "device/file_conversion.h"
#include "diagnostics/defect_calculator.h"
#include "diagnostics/masks.h"
#include "render/chart_painter.h"
#include "render/charts/overlay_plot.h"
#include "render/charts/printed_chart.h"
#include "render/charts/record_plot.h"
#include "render/report_layout.h"
#include "reports/small_reports.h"
#include "device/file_loader.h"
#include "device/instrument_files.h"
#include "features/graphs/graphs_feature.h"
#include "features/graphs/graphs_rules.h"
#include "graphs/graph_cursor.h"
#include "gui/enabling_states.h"
#include "gui/screenshot.h"
#include "gui/window_support.h"
#include "base/display_format.h"
#include "graphs/spectrum_mask.h"
#include "gui_prompter.h"
#include "fixtures/instrument_fixtures.h"
#include "mask_page.h"
#include "node_pages.h"
#include "page_rules.h"
#include "preview_chart.h"
#include "records/chart_model.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "shell/main_window.h"
#include "shell/plant_tree_view.h"
#include "chart_saving.h"
#include "spectrum_window.h"
#include "startup/language.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "support/scripted_prompter.h"
#include "tree/plant_tree.h"

using namespace vmx;
using gui::MainWindow;
using gui::SpectrumWindow;
using records::ChartPoint;

namespace {

// The measurements of an instrument file as the database stores them.
std::vector<records::MeasurementRow> RowsOf(const std::string& fileName, std::int64_t pointId) {
    std::vector<records::MeasurementRow> rows;
    for (auto& [name, bytes] : fixtures::EveryKindFiles()) {
        if (name != fileName) continue;
        const int kind = device::FileKindOfExtension(std::filesystem::path(name).extension().string());
        const auto loaded = device::LoadMeasurementFile(kind, bytes, 45000.5);
        if (!loaded) continue;
        for (const auto& c : device::ConvertFile(*loaded, std::filesystem::path(name).stem().string())) {
            records::MeasurementRow m;
            m.pointId = pointId;
            m.name = c.Name;
            m.kind = c.Type;
            m.creationDate = c.CreationDate;
            m.header = c.Header;
            m.data = c.Data;
            rows.push_back(std::move(m));
        }
    }
    return rows;
}

QString Readout(double v) { return QString::fromStdString(graphs::ReadoutText(v)); }

}  // namespace

class GraphWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    gui::LanguageSwitcher language_;
    std::unique_ptr<storage::DatabaseSession> session_;
    std::unique_ptr<MainWindow> window_;
    test::ScriptedPrompter* prompter_ = nullptr;
    std::int64_t point_ = 0;
    std::int64_t maskPoint_ = 0, barePoint_ = 0;  // with a signal only; without measurements
    std::vector<std::int64_t> ffts_, signals_;

    tree::TreeNode* Node(int level, std::int64_t id) {
        return window_->Tree(MainWindow::kMainSlot).Find(level, id);
    }
    // Shows a measurement on the pages as a click in the tree does.
    void Show(std::int64_t id) {
        tree::TreeNode* node = Node(kLevelMeasurement, id);
        QVERIFY(node != nullptr);
        window_->SelectNode(node);
        QTest::keyClick(window_->View(MainWindow::kMainSlot), Qt::Key_Return);
        QCOMPARE(window_->Pages()->ShownId(), id);
    }
    // Runs `open`, then `drive` on the graph window it brings up; the window is closed after.
    // False when no window came up.
    static bool DriveWindow(const std::function<void()>& open, const std::function<void(SpectrumWindow&)>& drive) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<SpectrumWindow*>(QApplication::activeModalWidget());
            if (w == nullptr) return;
            seen = true;
            drive(*w);
            w->close();
        });
        open();
        QCoreApplication::processEvents();  // the check runs now also when no window came up
        return seen;
    }
    // A measurement of the database, decoded as the window gets it.
    records::TNodeData Load(std::int64_t id) {
        records::TNodeData rec;
        rec.Level = kLevelMeasurement;
        storage::LoadNodeForDisplay(session_->Main(), kLevelMeasurement, id, rec);
        records::DecodeRecord(rec, false);
        rec.Loaded = true;
        return rec;
    }
    // A window of its own on `rec`, shown and active.
    std::unique_ptr<SpectrumWindow> Window(const records::TNodeData& rec, app::Prompter* prompter = nullptr) {
        gui::GraphSources sources;
        sources.data = &session_->Main();
        sources.prompter = prompter != nullptr ? prompter : prompter_;
        auto w = std::make_unique<SpectrumWindow>(sources);
        if (!w->SetRecord(rec)) return nullptr;
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
        return w;
    }
    // "Open graph", with `drive` run on the window while it is up.
    bool OpenGraph(const std::function<void(SpectrumWindow&)>& drive) {
        return DriveWindow([&] { vmx::test::FindAction(window_.get(), "actOpenGraph")->trigger(); }, drive);
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.filePath(QStringLiteral("registry")));
        app::Home::Init(home_.path().toStdString());
        app::SetLogFile(app::Home::LogFile());
        app::ProgramSettings settings = app::ProgramSettings::Defaults();
        settings.ShowTipAtStartup = false;
        QVERIFY(settings.Save());

        session_ = std::make_unique<storage::DatabaseSession>();
        auto prompter = std::make_unique<test::ScriptedPrompter>();
        prompter_ = prompter.get();
        window_ = std::make_unique<MainWindow>(*session_, language_, std::move(prompter));
        window_->Initialize();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

        storage::TdmData& db = session_->Main();
        const auto plant = storage::CreateNode(db, 0, "Plant G", 0);
        point_ = storage::CreateNode(db, 3, "Pump DE",
                                     storage::CreateNode(db, 2, "Route G", storage::CreateNode(db, 1, "Shop G", plant)));
        // One spectrum, a two-channel file (the second channel an envelope spectrum) and a signal.
        for (const char* file : {"spectrum.fft", "spectrum2.fft", "signal.fft"})
            for (const auto& row : RowsOf(file, point_))
                (row.kind == records::DataKindSignal ? signals_ : ffts_).push_back(storage::StoreMeasurement(db, row));
        QCOMPARE(ffts_.size(), std::size_t{3});
        QCOMPARE(signals_.size(), std::size_t{1});
        const std::int64_t route = storage::ReadNodeRow(db, 3, point_)->pid;
        maskPoint_ = storage::CreateNode(db, 3, "Fan NDE", route);
        for (const auto& row : RowsOf("signal.fft", maskPoint_)) storage::StoreMeasurement(db, row);
        barePoint_ = storage::CreateNode(db, 3, "Fan DE", route);
        vmx::test::FindAction(window_.get(), "actRefresh")->trigger();
    }
    void cleanupTestCase() {
        window_.reset();
        session_.reset();
    }

    void openGraphFollowsTheSpectrumTab() {
        using gui::ComputeGraphCommands;
        gui::EnablingState s;
        QVERIFY(!ComputeGraphCommands(s).openGraph);
        s.spectrumTabVisible = true;
        QVERIFY(ComputeGraphCommands(s).openGraph);
        s.busy = true;
        QVERIFY(!ComputeGraphCommands(s).openGraph);
        QCOMPARE(gui::PointStateAfterGraph(true), tree::kMaskedPointState);
        QCOMPARE(gui::PointStateAfterGraph(false), -1);

        // The command follows the shown node: a point has no chart, its spectrum has.
        window_->SelectNode(Node(kLevelPoint, point_));
        QTest::keyClick(window_->View(MainWindow::kMainSlot), Qt::Key_Return);
        QVERIFY(!vmx::test::FindAction(window_.get(), "actOpenGraph")->isEnabled());
        Show(ffts_[0]);
        QVERIFY(vmx::test::FindAction(window_.get(), "actOpenGraph")->isEnabled());
    }

    void cursorKeysStepOverTheSpectrum() {
        Show(ffts_[0]);
        const QList<QPointF> before = window_->Pages()->Preview()->SeriesPoints(records::SeriesFft);
        QVERIFY(!before.isEmpty());
        Node(kLevelPoint, point_)->state = 3;  // whatever the tree showed, closing sets it anew
        const bool seen = OpenGraph([&](SpectrumWindow& w) {
            QVERIFY(w.View().HarmonicsAvailable() && w.View().MasksAvailable() && w.View().ModeEnabled());
            const auto& points = w.Drawn().series[records::SeriesFft];
            QCOMPARE(w.Model().PointCount(), static_cast<int>(points.size()));
            // The cursor starts on the first displayed line.
            const int first = w.View().FirstShownLine();
            QCOMPARE(w.Model().CursorIndex(), first);
            for (int i = 0; i < 3; ++i) QTest::keyClick(w.Plot(), Qt::Key_Right);
            QCOMPARE(w.Model().CursorIndex(), first + 3);
            const auto at = static_cast<std::size_t>(first + 3);
            QCOMPARE(w.XText(), Readout(points[at].x));
            QCOMPARE(w.YText(), Readout(points[at].y));
            // Other keys do not move it; Left past the first point stops on it.
            QTest::keyClick(w.Plot(), Qt::Key_A);
            QCOMPARE(w.Model().CursorIndex(), first + 3);
            for (int i = 0; i < first + 5; ++i) QTest::keyClick(w.Plot(), Qt::Key_Left);
            QCOMPARE(w.Model().CursorIndex(), 0);
            // The tool bar's arrows step the same way.
            vmx::test::FindAction(&w, "btnRight")->trigger();
            QCOMPARE(w.Model().CursorIndex(), 1);
            QCOMPARE(w.XText(), Readout(points[1].x));
            // The cursor cross stands on the view's cross point.
            QCOMPARE(w.View().CrossPoint().y, points[1].y);
            QCoreApplication::processEvents();
            vmx::test::SaveScreenshot(&w, "graph_window_fft");
        });
        QVERIFY(seen);
        // Closing gives the preview back as it was, and the point's picture says it has no mask.
        QCOMPARE(window_->Pages()->Preview()->SeriesPoints(records::SeriesFft), before);
        QCOMPARE(Node(kLevelPoint, point_)->state, -1);
        // The layout of the window is kept for its class.
        QSettings layout(QString::fromStdString((app::Home::Dir() / "VelmorixLayout.ini").string()),
                         QSettings::IniFormat);
        QVERIFY(!layout.value("Toolbars/TfrmViewGraph/State").toByteArray().isEmpty());
    }

    void modesDecibelsAndThreeLines() {
        Show(ffts_[0]);
        const records::TNodeData rec = *window_->Pages()->ShownRecord();
        const bool seen = OpenGraph([&](SpectrumWindow& w) {
            QCOMPARE(w.Mode(), static_cast<int>(rec.Quantity));
            for (int i = w.Model().CursorIndex(); i < 10; ++i) QTest::keyClick(w.Plot(), Qt::Key_Right);
            const int other = rec.Quantity == records::QuantityV ? records::QuantityA : records::QuantityV;
            vmx::test::FindAction(&w, other == records::QuantityV ? "ModeVItem" : "ModeAItem")->trigger();
            QCOMPARE(w.Mode(), other);
            const auto expected = records::BuildRecordChart(rec, other, false, false);
            QCOMPARE(w.Model().CursorIndex(), 10);
            QCOMPARE(w.YText(), Readout(expected.series[records::SeriesFft][10].y));
            QCOMPARE(w.Plot()->yAxis->label(), QString::fromStdString(expected.leftTitle));
            vmx::test::FindAction(&w, "btnDecibels")->trigger();
            QVERIFY(w.Decibels());
            QCOMPARE(w.Plot()->yAxis->label(), QStringLiteral("dB"));
            const auto inDb = records::BuildRecordChart(rec, other, true, false);
            QCOMPARE(w.YText(), Readout(inDb.series[records::SeriesFft][10].y));
            QVERIFY(prompter_->asked.empty());  // no mask was edited: nothing to ask
            // Three-line values: the window's button decides for the preview from now on.
            vmx::test::FindAction(&w, "btnYValueMode")->trigger();
            QVERIFY(w.ThreeLineValues());
        });
        QVERIFY(seen);
        QVERIFY(session_->Settings().ThreePointAverage);
        const auto threeLines = records::BuildRecordChart(rec, rec.Quantity, false, true);
        const QList<QPointF>& preview = window_->Pages()->Preview()->SeriesPoints(records::SeriesFft);
        QCOMPARE(preview.size(), static_cast<qsizetype>(threeLines.series[records::SeriesFft].size()));
        QCOMPARE(preview[5].y(), threeLines.series[records::SeriesFft][5].y);
        session_->Settings().ThreePointAverage = false;
        window_->Pages()->RedrawPreview();
    }

    // A mask made from the spectrum is stored for the point and found when the window opens again;
    // an edit answered No on closing leaves the stored mask as it was.
    void maskCreatedSavedAndFoundAgain() {
        storage::TdmData& db = session_->Main();
        // Linear-mask lines at the point's 1500 rpm: the rotation line and a family from its
        // second harmonic.
        diagnostics::LinearMask lines;
        lines.lines = {{"Rotation", 1.0f, true}, {"Family", 1001.0f, true}};
        const std::int64_t linear = diagnostics::CreateLinearMask(db, "Pump lines", lines);
        diagnostics::SetLink(db, point_, 0, linear);
        QVERIFY(storage::SetPointTacho(db, point_, 1500));
        Show(ffts_[0]);
        prompter_->asked.clear();
        std::size_t created = 0;
        bool seen = OpenGraph([&](SpectrumWindow& w) {
            QVERIFY(w.View().MaskPoints().empty());
            QVERIFY(charts::SeriesShown(*w.Plot(), records::SeriesLinearMask));
            // Harmonics of the largest line.
            const auto& points = w.Drawn().series[records::SeriesFft];
            const auto peak = std::max_element(points.begin(), points.end(),
                                               [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
            w.Model().SetCursorIndex(static_cast<int>(peak - points.begin()));
            w.findChild<QCheckBox*>("chkHarmoniq")->setChecked(true);
            QVERIFY(!w.View().Markers().empty());
            QVERIFY(charts::SeriesShown(*w.Plot(), records::SeriesMarkers));

            w.findChild<QSpinBox*>("edMaskdX")->setValue(2);
            vmx::test::FindAction(&w, "btnCreateMask")->trigger();
            QVERIFY(!w.View().MaskSaved());
            created = w.View().MaskPoints().size();
            QVERIFY(created > 0);
            QVERIFY(vmx::test::FindAction(&w, "btnSaveMask")->isEnabled());
            QCoreApplication::processEvents();
            vmx::test::SaveScreenshot(&w, "graph_window_fft_mask");
            vmx::test::FindAction(&w, "btnSaveMask")->trigger();
            QVERIFY(w.View().MaskSaved());
            QVERIFY(!w.statusBar()->currentMessage().isEmpty());  // says it was saved
        });
        QVERIFY(seen);
        QVERIFY(prompter_->asked.empty());  // a first mask is stored without asking
        QCOMPARE(Node(kLevelPoint, point_)->state, tree::kMaskedPointState);
        const records::TNodeData rec = *window_->Pages()->ShownRecord();
        const std::int64_t mask = diagnostics::FindMask(db, point_, diagnostics::kSpectrumMask, rec, rec.Quantity);
        QVERIFY(mask != 0);
        const auto stored = diagnostics::LoadSpectrumMask(db, mask);
        QVERIFY(stored && stored->size() == created);

        // Opened again: the mask is there; raised with Ctrl+Up, then closing answered No.
        prompter_->answers["strMaskSaveOnClose"] = app::Button::No;
        seen = OpenGraph([&](SpectrumWindow& w) {
            QCOMPARE(w.View().MaskPoints().size(), created);
            QVERIFY(w.View().MaskSaved());
            vmx::test::FindAction(&w, "btnEditMask")->trigger();
            QVERIFY(w.View().EditMask());
            const double before = w.View().MaskPoints()[static_cast<std::size_t>(w.Model().CursorIndex())].y;
            QTest::keyClick(w.Plot(), Qt::Key_Up, Qt::ControlModifier);
            QVERIFY(!w.View().MaskSaved());
            QVERIFY(w.View().MaskPoints()[static_cast<std::size_t>(w.Model().CursorIndex())].y > before);
        });
        QVERIFY(seen);
        QCOMPARE(prompter_->keys.back(), std::string("strMaskSaveOnClose"));
        QCOMPARE(diagnostics::LoadSpectrumMask(db, mask), stored);
        prompter_->answers.clear();
    }

    // The main window's preview draws the point's mask over the spectrum as the graph window does,
    // with the left axis high enough for the whole mask.
    void previewDrawsThePointsMask() {
        storage::TdmData& db = session_->Main();
        Show(ffts_[0]);
        const records::TNodeData rec = *window_->Pages()->ShownRecord();
        const auto mask = graphs::SpectrumMaskSeries(db, rec, rec.Quantity, false);
        QVERIFY(mask.maskId != 0);
        gui::PreviewChart* preview = window_->Pages()->Preview();
        const QList<QPointF>& drawn = preview->SeriesPoints(records::SeriesMask);
        QCOMPARE(drawn.size(), static_cast<qsizetype>(mask.points.size()));
        double top = 0;
        for (const ChartPoint& p : mask.points) top = std::max(top, p.y);
        QVERIFY(top > 0);
        QVERIFY2(preview->YRange().max >= top, qPrintable(QString::number(preview->YRange().max)));
        QVERIFY(charts::SeriesShown(*preview, records::SeriesMask));
    }

    // "Show mask" on the point's "Mask" tab: a new mask made over a blank spectrum of the page's
    // shape lands in the page's list; shown again, the blank spectrum carries it.
    void showMaskOpensABlankSpectrumWithTheMask() {
        storage::TdmData& db = session_->Main();
        window_->SelectNode(Node(kLevelPoint, maskPoint_));
        QTest::keyClick(window_->View(MainWindow::kMainSlot), Qt::Key_Return);
        QVERIFY(window_->Pages()->ActivateTab(QString::fromLatin1(gui::kTabMask)));
        gui::MaskPage* page = window_->Pages()->Masks();
        QCOMPARE(page->List()->item(0)->text(), QStringLiteral("(masks not defined)"));
        QVERIFY(page->AddBearingTypeButton()->isHidden());
        QVERIFY(page->ShowMaskButton()->isEnabled());
        page->ModeBox()->setCurrentIndex(1);  // V
        page->LineCountBox()->setValue(2);    // 400 lines
        page->MinFrequencyBox()->setValue(0);
        page->MaxFrequencyBox()->setValue(500);
        prompter_->asked.clear();
        prompter_->keys.clear();

        // Shows the page's mask in the window opened by "Show mask", then closes it.
        auto showMask = [&](const std::function<void(SpectrumWindow&)>& drive) {
            return DriveWindow([&] { QTest::mouseClick(page->ShowMaskButton(), Qt::LeftButton); }, drive);
        };
        const std::int64_t firstMeasurement = storage::ReadChildRows(db, kLevelMeasurement, maskPoint_).front().id;
        QVERIFY(showMask([&](SpectrumWindow& w) {
            const records::TNodeData& rec = w.Record();
            QCOMPARE(rec.DataKind, std::uint8_t(records::DataKindFft));
            QCOMPARE(rec.PointCount, 400);
            QCOMPARE(rec.Id, static_cast<std::int32_t>(firstMeasurement));
            QCOMPARE(rec.X[1], 1.25);
            QCOMPARE(w.Mode(), records::QuantityV);
            QCOMPARE(w.View().PointId(), maskPoint_);
            QVERIFY(w.View().MaskPoints().empty());
            // The left axis spans the blank spectrum's range, the mask rises by 5 % of it.
            QCOMPARE(w.Plot()->yAxis->range().lower, -100.0);
            QCOMPARE(w.Plot()->yAxis->range().upper, 100.0);
            vmx::test::FindAction(&w, "btnCreateMask")->trigger();
            QCOMPARE(w.View().MaskPoints()[10].y, 5.001);
            vmx::test::FindAction(&w, "btnSaveMask")->trigger();
            QVERIFY(w.View().MaskSaved());
        }));
        QVERIFY(prompter_->keys.empty());
        QCOMPARE(page->List()->count(), 1);
        QCOMPARE(page->List()->item(0)->text(), QStringLiteral("FFT [V] - Fan NDE"));
        QCoreApplication::processEvents();
        vmx::test::SaveScreenshot(window_.get(), "p5-mask-tab");
        QCOMPARE(Node(kLevelPoint, maskPoint_)->state, tree::kMaskedPointState);
        const std::int64_t mask = page->CurrentMaskId();
        const auto stored = diagnostics::LoadSpectrumMask(db, mask);
        QVERIFY(stored && stored->size() == 400);
        QCOMPARE(stored->back().frequency, 498.75f);

        // Chosen on the page, the stored mask is drawn over its own blank spectrum.
        page->List()->setCurrentRow(0);
        QCOMPARE(page->LineCountLabel()->text(), QStringLiteral("400"));
        QCOMPARE(page->MaxFrequencyBox()->value(), 500);
        prompter_->answers["strMaskExists"] = app::Button::Yes;
        QVERIFY(showMask([&](SpectrumWindow& w) {
            QCOMPARE(w.View().LinkedMaskId(), mask);
            QCOMPARE(w.View().MaskPoints().size(), std::size_t{400});
            QVERIFY(charts::SeriesShown(*w.Plot(), records::SeriesMask));
            QCOMPARE(charts::Series(*w.Plot(), records::SeriesMask)->interface1D()->dataCount(), 400);
            w.findChild<QSpinBox*>("edMaskdX")->setValue(3);
            vmx::test::FindAction(&w, "btnEditMask")->trigger();
            for (int i = 0; i < 200; ++i) w.Model().MoveCursor(1);
            for (int i = 0; i < 4; ++i) QTest::keyClick(w.Plot(), Qt::Key_Up, Qt::ControlModifier);
            QTest::keyClick(w.Plot(), Qt::Key_Right, Qt::ControlModifier);
            QCoreApplication::processEvents();
            vmx::test::SaveScreenshot(&w, "p5-blank-fft-mask");
            vmx::test::FindAction(&w, "btnSaveMask")->trigger();
        }));
        QCOMPARE(prompter_->keys, std::vector<std::string>{"strMaskExists"});
        const auto edited = diagnostics::LoadSpectrumMask(db, mask);
        QVERIFY(edited && edited->size() == 400);
        QCOMPARE((*edited)[202].amplitude, 25.001f);
        QCOMPARE((*edited)[199].amplitude, 5.001f);
        QCOMPARE(storage::PointMasks(db, maskPoint_).size(), std::size_t{1});
        prompter_->answers.clear();

        // A point without measurements has no spectrum to attach the blank one to: it says so.
        window_->SelectNode(Node(kLevelPoint, barePoint_));
        QTest::keyClick(window_->View(MainWindow::kMainSlot), Qt::Key_Return);
        QVERIFY(window_->Pages()->ActivateTab(QString::fromLatin1(gui::kTabMask)));
        prompter_->keys.clear();
        QVERIFY(!showMask([](SpectrumWindow&) {}));
        QCOMPARE(prompter_->keys, std::vector<std::string>{"guiMaskNoMeasurement"});
        QVERIFY(storage::PointMasks(db, barePoint_).empty());
        // Nor is an FFT of no frequency span made.
        page->MaxFrequencyBox()->setValue(0);
        prompter_->keys.clear();
        QVERIFY(!showMask([](SpectrumWindow&) {}));
        QCOMPARE(prompter_->keys, std::vector<std::string>{"guiMaskFrequencies"});
    }

    // What each kind shows: tool bars, the mode button, the cursor over its own points.
    void eachKindHasItsToolBars() {
        storage::TdmData& db = session_->Main();
        auto load = [&](std::int64_t id) {
            records::TNodeData rec;
            rec.Level = kLevelMeasurement;
            storage::LoadNodeForDisplay(db, kLevelMeasurement, id, rec);
            records::DecodeRecord(rec, false);
            return rec;
        };
        records::TNodeData octave = records::CreateEmptyRecord(records::DataKindOctave, 5, records::QuantityV);
        octave.X = {31.5, 63, 125, 250, 500};
        octave.OctaveValues = {0.5, 1.2, 3.4, 2.0, 0.7};
        records::TNodeData apfc = records::CreateEmptyRecord(records::DataKindApfc, 50, records::QuantityA);
        apfc.X.resize(50);
        apfc.A.resize(50);
        apfc.S.resize(50);
        for (int i = 0; i < 50; ++i) {
            apfc.X[static_cast<std::size_t>(i)] = 10.0 + i * 2;
            apfc.A[static_cast<std::size_t>(i)] = 1.0 + 10.0 / (1.0 + std::pow((i - 25) / 3.0, 2));
            apfc.S[static_cast<std::size_t>(i)] = -180.0 * i / 49;
        }
        struct Case {
            const char* name;
            records::TNodeData rec;
            bool harmonics, masks, apfc, middle, mode;
        };
        const records::TNodeData envelope = load(ffts_[2]);
        QVERIFY(envelope.IntegratorMode == records::IntegratorEnvelope);
        const Case cases[] = {
            {"fft", load(ffts_[0]), true, true, false, false, true},
            {"envelope", envelope, true, true, false, true, true},
            {"signal", load(signals_[0]), false, false, false, false, false},
            {"octave", octave, false, true, false, false, false},
            {"apfc", apfc, false, false, true, false, false},
        };
        for (const Case& c : cases) {
            gui::GraphSources sources;
            sources.data = &db;
            sources.prompter = prompter_;
            SpectrumWindow w(sources);
            QVERIFY2(w.SetRecord(c.rec), c.name);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto shown = [&](const char* bar) { return w.findChild<QToolBar*>(QLatin1String(bar))->isVisible(); };
            QVERIFY2(shown("HarmonicsToolbar") == c.harmonics, c.name);
            QVERIFY2(shown("MaskToolbar") == c.masks && shown("LinearMaskToolbar") == c.masks, c.name);
            QVERIFY2(shown("DefectToolbar") == c.masks, c.name);
            QVERIFY2(shown("AFCH") == c.apfc, c.name);
            QVERIFY2(shown("ApproximatedAToolBar") == c.middle, c.name);
            QVERIFY2(w.findChild<QToolButton*>("btnMode")->isEnabled() == c.mode, c.name);
            // The panels menu lists what this kind can show.
            QStringList items;
            const std::unique_ptr<QMenu> panels(w.NewPanelsMenu());
            for (QAction* a : panels->actions()) items << a->objectName();
            QVERIFY2(items.contains("StatusBarItem") && items.contains("MainToolbarItem") &&
                         items.contains("PointerToolbarItem") && items.contains("ParametersWindowItem"),
                     qPrintable(items.join(',')));
            QVERIFY2(items.contains("AFCHItem") == c.apfc, c.name);

            const int main = records::MainSeriesIndex(c.rec.DataKind);
            const auto& points = w.Drawn().series[static_cast<std::size_t>(main)];
            QCOMPARE(w.Model().PointCount(), static_cast<int>(points.size()));
            const int first = w.Model().CursorIndex();
            QTest::keyClick(w.Plot(), Qt::Key_Right);
            QTest::keyClick(w.Plot(), Qt::Key_Right);
            QCOMPARE(w.XText(), Readout(points[static_cast<std::size_t>(first + 2)].x));
            // Holding Right past the end leaves the cursor on the last point.
            for (std::size_t i = 0; i < points.size() + 3; ++i) w.Model().MoveCursor(1);
            QCOMPARE(w.Model().CursorIndex(), static_cast<int>(points.size()) - 1);
            if (c.apfc) {
                auto* ampl = w.findChild<QLabel*>("lbAFCHAmpl");
                QVERIFY(!ampl->text().isEmpty());
                w.Model().SetCursorIndex(25);
                w.Sync();
                QCOMPARE(ampl->text(), QStringLiteral("11.0"));
                QCOMPARE(w.findChild<QLabel*>("lbAFCHFreq")->text(), QStringLiteral("60.000"));
            }
            QCoreApplication::processEvents();  // the queued replot
            if (std::string(c.name) == "signal") vmx::test::SaveScreenshot(&w, "graph_window_signal");
            if (c.apfc) vmx::test::SaveScreenshot(&w, "graph_window_apfc");
            w.close();
        }
    }

    // Right-clicking a tool bar or the status bar, closing the menu and right-clicking again brings
    // up a whole menu each time (the window deletes the menu it was given once it closes).
    void panelsMenuComesBackAfterClosing() {
        storage::TdmData& db = session_->Main();
        records::TNodeData rec;
        rec.Level = kLevelMeasurement;
        QVERIFY(storage::LoadNodeForDisplay(db, kLevelMeasurement, ffts_[0], rec));
        records::DecodeRecord(rec, false);
        gui::GraphSources sources;
        sources.data = &db;
        sources.prompter = prompter_;
        SpectrumWindow w(sources);
        QVERIFY(w.SetRecord(rec));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* bar = w.findChild<QToolBar*>(QStringLiteral("MainToolbar"));
        QWidget* status = w.findChild<QWidget*>(QStringLiteral("StatusBar"));
        for (QWidget* target : {bar, bar, status, bar, status}) {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(target, &click);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            QVERIFY(menu->actions().size() > 3);
            menu->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        w.close();
    }

    // The window opens ready for the keys: the chart has the focus, the grid is up, each read-out
    // box has its caption, and Escape closes it.
    void windowStartsReadyForTheKeyboard() {
        auto w = Window(Load(ffts_[0]));
        QVERIFY(w);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Plot()));
        QVERIFY(vmx::test::FindAction(w.get(), "btnShowAxis")->isChecked());
        QVERIFY(w->Plot()->xAxis->grid()->visible() && w->Plot()->yAxis->grid()->visible());
        auto* pointer = w->findChild<QToolBar*>("PointerToolbar");
        for (const char* box : {"XLabel", "YLabel", "StartXLabel", "EndXLabel", "AverageLabel"}) {
            auto* caption = w->findChild<QLabel*>(QLatin1String(box) + QStringLiteral("Caption"));
            QVERIFY2(caption && !caption->text().isEmpty() && caption->isVisible(), box);
            auto* readOut = w->findChild<QLabel*>(QLatin1String(box));
            QCOMPARE(caption->buddy(), static_cast<QWidget*>(readOut));
            // On the bar, just before its box.
            QVERIFY2(pointer->isAncestorOf(caption) && caption->geometry().right() < readOut->geometry().left() &&
                         readOut->geometry().left() - caption->geometry().right() < 10,
                     box);
        }
        QSignalSpy closed(w.get(), &SpectrumWindow::closed);
        QTest::keyClick(w->Plot(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w->isVisible());
    }

    // A layout saved from one kind's window keeps its positions, but each kind shows its own bars.
    void kindBarsWinOverARestoredLayout() {
        const QByteArray fftLayout = [&] { return Window(Load(ffts_[0]))->SaveLayout(); }();
        auto signal = Window(Load(signals_[0]));
        QVERIFY(signal);
        signal->RestoreLayout(fftLayout);
        for (const char* bar : {"MaskToolbar", "HarmonicsToolbar", "DefectToolbar", "LinearMaskToolbar"})
            QVERIFY2(!signal->findChild<QToolBar*>(QLatin1String(bar))->isVisible(), bar);
        const QByteArray signalLayout = signal->SaveLayout();
        auto envelope = Window(Load(ffts_[2]));
        QVERIFY(envelope);
        envelope->RestoreLayout(signalLayout);
        for (const char* bar : {"MaskToolbar", "HarmonicsToolbar", "ApproximatedAToolBar"})
            QVERIFY2(envelope->findChild<QToolBar*>(QLatin1String(bar))->isVisible(), bar);
    }

    // A mark set with Space shows at once and goes with the curve on a switch to dB; markers turned
    // off by a logarithmic X axis leave their boxes unticked.
    void userMarksAndMarkerBoxesFollowTheView() {
        auto w = Window(Load(ffts_[0]));
        QVERIFY(w);
        auto marks = [&] { return charts::Series(*w->Plot(), records::SeriesUserMarks)->interface1D()->dataCount(); };
        QTest::keyClick(w->Plot(), Qt::Key_Space);
        QCOMPARE(marks(), 1);
        vmx::test::FindAction(w.get(), "btnDecibels")->trigger();
        QCOMPARE(marks(), 0);

        auto* harmonics = w->findChild<QCheckBox*>("chkHarmoniq");
        auto* sidebands = w->findChild<QCheckBox*>("chkModulation");
        harmonics->setChecked(true);
        sidebands->setChecked(true);
        QVERIFY(w->View().ShowHarmonics());
        w->findChild<QAction*>("LogXItem")->trigger();
        QVERIFY(w->View().LogX());
        QVERIFY(!w->View().ShowHarmonics());
        QVERIFY(!harmonics->isChecked() && !sidebands->isChecked());
        QVERIFY(!harmonics->isEnabled());
    }

    // The modulation depth of an envelope spectrum shows in dB where the spectrum rises above its
    // middle line.
    void envelopeShowsTheModulationDepth() {
        auto w = Window(Load(ffts_[2]));
        QVERIFY(w);
        w->SetDecibels(true);
        auto* modulation = w->findChild<QLabel*>("lblModulation");
        auto* bar = w->findChild<QToolBar*>("ApproximatedAToolBar");
        const auto shownOnBar = [&] {
            for (QAction* a : bar->actions())
                if (bar->widgetForAction(a) == modulation) return a->isVisible();
            return false;
        };
        QVERIFY(shownOnBar());
        QString shown;
        for (int i = w->View().FirstShownLine(); i < w->Model().PointCount() && shown.isEmpty(); ++i) {
            w->Model().SetCursorIndex(i);
            w->Sync();
            shown = modulation->text();
        }
        QVERIFY(!shown.isEmpty());
        const double level = w->View().Calculator().LevelAt(w->Model().CursorX());
        QCOMPARE(shown, QString::fromStdString(base::ShownText("%6.2f%%", {level})));
        w->SetDecibels(false);
        QVERIFY(!shownOnBar());
    }

    // The window's questions come up over the window, not over the main window behind it.
    void questionsComeUpOverTheGraphWindow() {
        gui::GuiPrompter dialogs(window_.get());
        records::TNodeData rec = Load(ffts_[0]);
        rec.Id = 0;  // no point: no speed, so "X in orders" says why it cannot
        auto w = Window(rec, &dialogs);
        QVERIFY(w);
        QWidget* parent = nullptr;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                parent = box->parentWidget();
                box->close();
            }
        });
        vmx::test::FindAction(w.get(), "btnXLabel")->trigger();
        QCOMPARE(parent, static_cast<QWidget*>(w.get()));
    }

    // The mask stays in view while it is made and raised; the parameter pane lists the point's
    // masks as the printed list does.
    void maskStaysInViewAndParametersNameTheMasks() {
        storage::TdmData& db = session_->Main();
        diagnostics::LinearMask lines;
        lines.lines = {{"Rotation", 1.0f, true}};
        const std::int64_t linear = diagnostics::CreateLinearMask(db, "Pane lines", lines);
        const std::int64_t before =
            diagnostics::FindMask(db, point_, diagnostics::kLinearMask, Load(ffts_[0]), diagnostics::kAnyMode);
        diagnostics::SetLink(db, point_, before, linear);
        // Later tests find the point's lines as they were.
        const std::unique_ptr<void, std::function<void(void*)>> relink(
            &db, [&](void*) { diagnostics::SetLink(db, point_, linear, before); });
        auto w = Window(Load(ffts_[0]));
        QVERIFY(w);
        const QAbstractItemModel* pane = w->findChild<QTableView*>("ParametersGrid")->model();
        QStringList rows;
        for (int r = 0; r < pane->rowCount(); ++r) rows << pane->index(r, 0).data().toString() + "=" + pane->index(r, 1).data().toString();
        QVERIFY2(rows.contains(QString::fromStdString(app::Tr("parLinearMask")) + "=Pane lines"),
                 qPrintable(rows.join("; ")));

        auto top = [&] {
            double y = -1e300;
            for (const ChartPoint& p : w->View().MaskPoints()) y = std::max(y, p.y);
            return y;
        };
        w->findChild<QDoubleSpinBox*>("edMaskdY")->setValue(20);
        vmx::test::FindAction(w.get(), "btnCreateMask")->trigger();
        QVERIFY(w->Plot()->yAxis->range().upper >= top());
        vmx::test::FindAction(w.get(), "btnEditMask")->trigger();
        const auto& points = w->View().MaskPoints();
        const auto peak = std::max_element(points.begin(), points.end(),
                                           [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
        w->Model().SetCursorIndex(static_cast<int>(peak - points.begin()));
        for (int i = 0; i < 10; ++i) QTest::keyClick(w->Plot(), Qt::Key_Up, Qt::ControlModifier);
        QVERIFY2(w->Plot()->yAxis->range().upper >= top(),
                 qPrintable(QString("%1 < %2").arg(w->Plot()->yAxis->range().upper).arg(top())));
        prompter_->answers["strMaskSaveOnClose"] = app::Button::No;
        w->close();
        prompter_->answers.clear();

        // "Lines" opens the active lines under its button.
        auto again = Window(Load(ffts_[0]));
        QVERIFY(again);
        QWidget* button = again->findChild<QToolBar*>("LinearMaskToolbar")
                              ->widgetForAction(vmx::test::FindAction(again.get(), "btnEnableLines"));
        QVERIFY(button && button->isEnabled());
        QPoint at(-1, -1);
        QTimer::singleShot(0, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                at = dialog->pos();
                dialog->close();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(at, button->mapToGlobal(QPoint(0, button->height())));
    }

    // The defect types of the "Defect type" list speak the window's language.
    void defectTypesAreTranslated() {
        auto w = Window(Load(ffts_[0]));
        QVERIFY(w);
        auto* defects = w->findChild<QComboBox*>("cbDefects");
        QCOMPARE(defects->itemText(1), QStringLiteral("Defect1"));
        language_.Apply(gui::kLanguageRussian);
        QCoreApplication::processEvents();
        QCOMPARE(defects->itemText(1), QString::fromUtf8("Дефект1"));
        QCOMPARE(defects->itemText(11), QString::fromUtf8("Дефект11"));
        language_.Apply(gui::kLanguageEnglish);
        QCoreApplication::processEvents();
        QCOMPARE(defects->itemText(1), QStringLiteral("Defect1"));
    }

    // A name typed without an extension gets the one of the chosen type.
    void savedFilesGetTheirExtension() {
        const QString pictures = QStringLiteral("PNG picture (*.png);;JPEG picture (*.jpg *.jpeg);;PDF drawing (*.pdf)");
        const QString prn = QStringLiteral("Structured file (*.prn)");
        const struct {
            const char *file, *chosen, *expected;
            bool picture;
        } cases[] = {
            {"/tmp/curve", "", "/tmp/curve.prn", false},
            {"/tmp/curve.prn", "", "/tmp/curve.prn", false},
            {"/tmp/curve.v2", "", "/tmp/curve.v2.prn", false},
            {"/tmp/chart", "PDF drawing (*.pdf)", "/tmp/chart.pdf", true},
            {"/tmp/chart", "JPEG picture (*.jpg *.jpeg)", "/tmp/chart.jpg", true},
            {"/tmp/chart.JPEG", "PNG picture (*.png)", "/tmp/chart.JPEG", true},
            {"/tmp/chart.txt", "PNG picture (*.png)", "/tmp/chart.txt.png", true},
            {"", "PNG picture (*.png)", "", true},
        };
        for (const auto& c : cases) {
            const QString filters = c.picture ? pictures : prn;
            const QString chosen = c.picture ? QString::fromLatin1(c.chosen) : prn;
            QCOMPARE(gui::WithChosenSuffix(QString::fromLatin1(c.file), filters, chosen), QString::fromLatin1(c.expected));
        }
    }

    // The dialog asked about the name it was given; a name that only gets its extension afterwards
    // must not replace a file nobody was asked about.
    void anAddedExtensionNeverReplacesAFileUnasked() {
        QTemporaryDir dir;
        const QString typed = dir.filePath(QStringLiteral("chart"));
        const QString file = typed + QStringLiteral(".png");
        QWidget owner;
        QVERIFY(gui::MayReplaceAddedName(&owner, typed, file));  // nothing there: no question
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("old") == 3);
        existing.close();
        QVERIFY(gui::MayReplaceAddedName(&owner, file, file));  // the dialog asked about this very name
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            QString asked;
            QTimer::singleShot(0, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    asked = box->text();
                    box->button(answer)->click();
                }
            });
            QCOMPARE(gui::MayReplaceAddedName(&owner, typed, file), answer == QMessageBox::Yes);
            QVERIFY(asked.contains(QStringLiteral("chart.png")));
        }
    }

    // "Measurements" prints what the window shows: its mode and dB, the linear-mask lines it draws,
    // the middle line of an envelope spectrum, the selected band's level and the remark.
    void printingCarriesTheWindowsView() {
        storage::TdmData& db = session_->Main();
        diagnostics::LinearMask mask;
        mask.lines = {{"Rotation", 1.0f, true}, {"Family", 1001.0f, true}};
        diagnostics::SetLink(db, point_, 0, diagnostics::CreateLinearMask(db, "Print lines", mask));
        QVERIFY(storage::SetPointTacho(db, point_, 1500));
        records::TNodeData rec;
        rec.Level = kLevelMeasurement;
        QVERIFY(storage::LoadNodeForDisplay(db, kLevelMeasurement, ffts_[2], rec));
        records::DecodeRecord(rec, false);
        QVERIFY(rec.IntegratorMode == records::IntegratorEnvelope);

        gui::GraphSources sources;
        sources.data = &db;
        sources.prompter = prompter_;
        sources.remark = "Checked after the repair";
        std::optional<reports::ShownChart> printed;
        std::string printedRemark;
        sources.printChart = [&](const records::TNodeData&, const reports::ShownChart& shown, const std::string& remark) {
            printed = shown;
            printedRemark = remark;
        };
        SpectrumWindow w(sources);
        QVERIFY(w.SetRecord(rec));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.SetDecibels(true);
        w.View().SetStartX(100);
        w.View().SetEndX(200);
        w.Sync();
        vmx::test::FindAction(&w, "MeasurementsItem")->trigger();
        QVERIFY(printed);
        QCOMPARE(printedRemark, sources.remark);
        QVERIFY(printed->dB);
        QCOMPARE(printed->mode, w.Mode());
        QCOMPARE(printed->levelCaption, w.View().LevelCaption());
        QCOMPARE(printed->rangeCaption, std::string("from 100 to 200 Hz"));
        // The lines on the window's linear-mask series, in their colours; the yellow middle line.
        std::size_t lines = 0, middle = 0;
        for (const reports::ChartSeries& s : printed->overlays) {
            if (s.kind == reports::SeriesKind::VerticalLines) lines += s.points.size();
            if (s.colour == 0xFFFF00) middle = s.points.size();
        }
        const auto drawn = graphs::LinearMaskLines(mask, 1500, w.View().MinX(), w.View().MaxX());
        QVERIFY(lines > 2);
        QCOMPARE(lines, drawn.size());
        QCOMPARE(middle, static_cast<std::size_t>(w.View().PointCount()));
        w.close();

        // The report printed from the window lists the point's linear mask with the other parameters.
        const reports::Document report = gui::WindowChartReport(rec, *printed, printedRemark, db);
        bool maskRow = false;
        QStringList rows;
        for (const reports::Group& g : report.groups)
            for (const reports::Block& b : g.blocks)
                if (const auto* list = std::get_if<reports::KeyValueList>(&b))
                    for (const auto& [key, value] : list->rows) {
                        maskRow = maskRow || (key == app::Tr("parLinearMask") && !value.empty());
                        rows << QString::fromStdString(key + "=" + value);
                    }
        QVERIFY2(maskRow, qPrintable(rows.join(QStringLiteral("; "))));

        // The printed page, for looking at.
        rec.Path = "Plant G/Shop G/Route G/Pump DE";
        rec.Loaded = true;
        reports::ReportInput in;
        in.records = {&rec};
        in.shownChart = [&](const records::TNodeData&) { return printed; };
        in.remark = [&](const records::TNodeData&) { return printedRemark; };
        charts::InstallPrintedCharts();
        const reports::Document doc = reports::BuildChartReport(in);
        const render::ReportLayout layout(doc);
        vmx::test::SaveScreenshot(QPixmap::fromImage(layout.PageImage(0, 90)), "graph_window_printed_chart");
        render::SetRecordChartPainter({});
    }
};

QTEST_MAIN(GraphWindowTest)
#include "graph_window_test.moc"
