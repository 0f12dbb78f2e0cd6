// The export command of the main window over a real database: the dialog with its remembered
// setting, a workbook per point into a chosen folder, the wait window's Cancel stopping after the
// current measurement with the dialog left open, and the command's enabling rule.
#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <iterator>

#include "app/home.h"
#include "app/log.h"
#include "app/settings.h"
#include "core/export/stored_measurement.h"
#include "features/export/export_dialog.h"
#include "features/export/export_rules.h"
#include "fixtures/instrument_fixtures.h"
#include "gui/enabling_states.h"
#include "gui/window_support.h"
#include "shell/main_window.h"
#include "startup/language.h"
#include "storage/plant_rows.h"
#include "support/scripted_prompter.h"
#include "tree/node_paths.h"
#include "wait_window.h"

using namespace vmx;
using gui::MainWindow;

namespace {

namespace fs = std::filesystem;
namespace fx = vmx::fixtures;
using vmx::test::ScriptedPrompter;
using vmx::test::WhenModal;

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class ExportFeatureTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    gui::LanguageSwitcher language_;
    std::unique_ptr<storage::DatabaseSession> session_;
    std::unique_ptr<MainWindow> window_;
    ScriptedPrompter* prompter_ = nullptr;

    QAction* Act(const char* name) { return vmx::test::FindAction(window_.get(), name); }
    fs::path Home() const { return home_.path().toStdString(); }

    // Plant/W/R/P with two spectra, the point selected.
    void Open() {
        session_ = std::make_unique<storage::DatabaseSession>();
        auto prompter = std::make_unique<ScriptedPrompter>();
        prompter_ = prompter.get();
        window_ = std::make_unique<MainWindow>(*session_, language_, std::move(prompter));
        window_->Initialize();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        storage::TdmData& main = session_->Main();
        const auto r = storage::CreateNode(main, 2, "R", storage::CreateNode(main, 1, "W", storage::CreateNode(main, 0, "Plant", 0)));
        const auto p = storage::CreateNode(main, 3, "P", r);
        QVERIFY(xport::test::StoreSpectrumFile(main, p, "m1", fx::StandardSpectrumFile({})));
        QVERIFY(xport::test::StoreSpectrumFile(main, p, "m2", fx::FixedSpectrumFile({})));
        Act("actRefresh")->trigger();
        const auto key = tree::ResolveNodePath(main, "Plant/W/R/P");
        QVERIFY(key.has_value());
        window_->SelectTree(MainWindow::kMainSlot);
        window_->SelectNode(window_->Tree(MainWindow::kMainSlot).Find(key->level, key->id));
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.filePath(QStringLiteral("registry")));
        app::Home::Init(Home().string());
        app::SetLogFile(app::Home::LogFile());
        app::ProgramSettings settings = app::ProgramSettings::Defaults();
        settings.ShowTipAtStartup = false;
        QVERIFY(settings.Save());
        gui::WaitWindow::SetShowDelayMs(0);
    }
    void cleanup() {
        if (window_) window_->close();
        window_.reset();
        session_.reset();
    }

    // A workbook per point into the chosen folder; the dialog closes, the setting is remembered.
    void workbookPerPointIntoAFolder() {
        Open();
        const fs::path out = Home() / "per point";
        fs::create_directories(out);
        prompter_->folder = [&](const std::string&, const fs::path&) { return std::optional(out); };
        QAction* command = Act("actExportExcel");
        QCOMPARE(command->text(), QStringLiteral("Export measurements to Microsoft Excel"));
        QVERIFY(command->isEnabled());
        bool closed = false;
        WhenModal<gui::ExportDialog> answer([&](gui::ExportDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Export data"));
            auto* perPoint = d.findChild<QCheckBox*>(QStringLiteral("cbPerPoint"));
            QVERIFY(!perPoint->isChecked());
            perPoint->setChecked(true);
            d.OkButton()->click();
            closed = !d.isVisible();
        });
        command->trigger();
        QVERIFY(answer.seen);
        QVERIFY(closed);
        QVERIFY(FileText(out / "Plant_W_R_P.xlsx").starts_with("PK"));
        QCOMPARE(window_->StatusText(), QStringLiteral("Exported: 1 file(s)"));
        QVERIFY(!window_->Bench().Wait().IsShown());

        bool remembered = false;
        WhenModal<gui::ExportDialog> again([&](gui::ExportDialog& d) {
            remembered = d.findChild<QCheckBox*>(QStringLiteral("cbPerPoint"))->isChecked();
            d.reject();
        });
        command->trigger();
        QVERIFY(again.seen);
        QVERIFY(remembered);
    }

    // Cancel in the wait window stops after the current measurement: the workbook holds its one
    // sheet, and the dialog stays open for another try.
    void cancelKeepsTheDialogOpen() {
        Open();
        window_->Bench().UserSettings().SetExportPerPoint(false);
        const fs::path out = Home() / "cancelled.xlsx";
        prompter_->file = out;
        bool open = false;
        WhenModal<gui::ExportDialog> answer([&](gui::ExportDialog& d) {
            auto* cancel = window_->Bench().Wait().findChild<QPushButton*>();
            QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
            d.OkButton()->click();
            open = d.isVisible();
            d.reject();
        });
        Act("actExportExcel")->trigger();
        QVERIFY(answer.seen);
        QVERIFY(open);
        const std::string book = FileText(out);
        QVERIFY(book.find("xl/worksheets/sheet1.xml") != std::string::npos);
        QVERIFY(book.find("xl/worksheets/sheet2.xml") == std::string::npos);
        QVERIFY(!window_->Bench().Wait().IsShown());
        // The save dialog asked about the file: the export does not ask again.
        QVERIFY(prompter_->asked.empty());
    }

    // Usable with checked nodes or a selected node, and not while another command runs.
    void enablingRule() {
        struct Case {
            bool checked, selection, placeholder, busy, enabled;
        };
        for (const Case c : {Case{false, false, false, false, false}, Case{true, false, false, false, true},
                             Case{false, true, false, false, true}, Case{false, true, true, false, false},
                             Case{true, true, false, true, false}}) {
            gui::EnablingState s;
            s.hasChecked = c.checked;
            s.hasSelection = c.selection;
            s.selectionPlaceholder = c.placeholder;
            s.busy = c.busy;
            QCOMPARE(gui::ComputeExportCommands(s).exportMeasurements, c.enabled);
        }
    }
};

QTEST_MAIN(ExportFeatureTest)
#include "export_feature_test.moc"
