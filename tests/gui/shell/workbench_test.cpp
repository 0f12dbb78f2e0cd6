// The workbench's command runner without a window: how a command's end is reported, the busy
// guard, and the trees' views kept still around a command whatever its end.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "app/home.h"
#include "app/log.h"
#include "base/error.h"
#include "node_pages.h"
#include "shell/pages_display.h"
#include "shell/workbench.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/sqlite_db.h"
#include "storage/upgrade.h"
#include "support/scripted_prompter.h"
#include "tree/checking.h"
#include "tree/tree_commands.h"

using namespace vmx;
using gui::Workbench;

namespace {

// Reads the whole file and counts the places where the text starts. The search resumes one
// character after each hit, so overlapping hits count too: "aa" is found twice in "aaa". A file
// that cannot be opened counts as 0, so an expected 0 does not prove that a log exists. The text
// must not be empty, since an empty one matches at every position.
std::size_t CountIn(const std::filesystem::path& file, const std::string& text) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string all = s.str();
    std::size_t n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

}  // namespace

// Runs lambdas as commands that finish, throw or nest, and compares the returned outcome with what
// the scripted prompter was asked, what the log holds and which signals came. Every test slot gets
// a new session, prompter and workbench from init(), while the home folder with its log and ini
// file is shared by the whole run. Texts counted in the log therefore have to differ between
// tests.
class WorkbenchTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    std::unique_ptr<storage::DatabaseSession> session_;
    // Built on a reference to the session, so it is declared after it and destroyed before it.
    std::unique_ptr<Workbench> bench_;
    // Not owned: the workbench holds the prompter, so this pointer is valid only from init() until
    // bench_ is reset.
    test::ScriptedPrompter* prompter_ = nullptr;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Comes before the log file is set, because LogFile() is asked of the home given here.
        app::Home::Init(home_.path().toStdString());
        app::SetLogFile(app::Home::LogFile());
    }
    void init() {
        session_ = std::make_unique<storage::DatabaseSession>();
        auto prompter = std::make_unique<test::ScriptedPrompter>();
        // Taken before the move below, which leaves the local pointer null.
        prompter_ = prompter.get();
        bench_ = std::make_unique<Workbench>(*session_, std::move(prompter), nullptr);
    }
    void cleanup() {
        // The workbench goes first, as it refers to the session.
        bench_.reset();
        session_.reset();
    }

    void aCommandsEndIsReportedOnce_data() {
        QTest::addColumn<int>("end");  // 0 done, 1 silent cancel, 2 failure
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("shownAndLogged");
        // Outcomes are cast to int because the type streamed into a row must match the column's
        // type and the QFETCH.
        QTest::newRow("done") << 0 << int(Workbench::Outcome::Done) << 0;
        QTest::newRow("silent cancel") << 1 << int(Workbench::Outcome::Cancelled) << 0;
        QTest::newRow("failure") << 2 << int(Workbench::Outcome::Failed) << 1;
    }
    void aCommandsEndIsReportedOnce() {
        QFETCH(int, end);
        QFETCH(int, outcome);
        QFETCH(int, shownAndLogged);
        // The row's tag makes the text unique, as in "Broken command failure", so a line logged
        // for one row is not counted for another.
        const std::string text = "Broken command " + std::string(QTest::currentDataTag());
        QSignalSpy busy(bench_.get(), &Workbench::busyChanged);
        QSignalSpy still(bench_.get(), &Workbench::treeAboutToChange);
        QSignalSpy resynced(bench_.get(), &Workbench::treeChanged);
        const Workbench::Outcome got =
            bench_->Run({.trees = {Workbench::kMainSlot, Workbench::kDeviceSlot, Workbench::kMainSlot}}, [&] {
                // A failing QVERIFY returns from the lambda only; the failure is still recorded,
                // but the command then ends as done.
                QVERIFY(bench_->Busy());
                if (end == 1) throw vmx::SilentCancel();
                if (end == 2) throw vmx::Error(text);
            });
        QCOMPARE(int(got), outcome);
        QCOMPARE(std::count(prompter_->asked.begin(), prompter_->asked.end(), text), shownAndLogged);
        QCOMPARE(CountIn(app::Home::LogFile(), text), std::size_t(shownAndLogged));
        // Whatever the end: the guard is released and every view that stood still resyncs, once.
        QVERIFY(!bench_->Busy());
        // Two changes: one when the command takes the guard and one when it gives it back.
        QCOMPARE(busy.count(), 2);
        // The main slot is named twice in the request but signalled once, so main and device make
        // 2 signals, not 3.
        QCOMPARE(still.count(), 2);
        QCOMPARE(resynced.count(), 2);
    }

    void aFailureInsideACommandIsShownByTheInnerGuardOnly() {
        const std::string text = "Inner failure";
        const Workbench::Outcome got = bench_->Run({}, [&] {
            QCOMPARE(bench_->Guard([&] { throw vmx::Error(text); }), Workbench::Outcome::Failed);
        });
        // Guard handles the error and returns Failed instead of throwing on, so the outer command
        // ends normally and neither shows nor logs it a second time.
        QCOMPARE(got, Workbench::Outcome::Done);
        QCOMPARE(prompter_->asked, std::vector<std::string>{text});
        QCOMPARE(CountIn(app::Home::LogFile(), text), std::size_t(1));
    }

    // An engine failure reaches the database error dialog with its codes, not a plain message.
    void anEngineFailureGoesToTheDatabaseErrorDialog() {
        const std::filesystem::path file = std::filesystem::path(home_.path().toStdString()) / "garbage.db";
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before SQLite opens it.
        std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
        QCOMPARE(bench_->Run({}, [&] {
            storage::SqliteDb db(file, storage::OpenMode::ReadOnly);
            // SQLite can put off reading a file until the first statement needs it, so the query
            // makes sure the bad header is met inside the command.
            db.Exec("SELECT count(*) FROM sqlite_master");
        }),
                 Workbench::Outcome::Failed);
        QCOMPARE(prompter_->engineErrors.size(), std::size_t(1));
        QCOMPARE(prompter_->engineErrors[0].size(), std::size_t(1));
        QCOMPARE(prompter_->engineErrors[0][0].category, 26);  // not a database
        // The scripted prompter notes an engine error among the asked texts as well, so both lists
        // hold one entry for the one dialog.
        QCOMPARE(prompter_->asked.size(), std::size_t(1));
        // Any other failure stays a plain message.
        bench_->Run({}, [&] { throw vmx::Error("plain"); });
        QCOMPARE(prompter_->engineErrors.size(), std::size_t(1));
        QCOMPARE(prompter_->asked.back(), std::string("plain"));
    }

    void aSecondCommandIsRefusedWhileOneRuns() {
        bool inner = false;
        // Starts as Done so that Refused can only have come from the nested call.
        Workbench::Outcome nested = Workbench::Outcome::Done;
        bench_->Run({}, [&] { nested = bench_->Run({}, [&] { inner = true; }); });
        QCOMPARE(nested, Workbench::Outcome::Refused);
        QVERIFY(!inner);
        // A refusal is silent: the user is asked and told nothing.
        QVERIFY(prompter_->asked.empty());
        // Free again afterwards.
        QCOMPARE(bench_->Run({}, [&] { inner = true; }), Workbench::Outcome::Done);
        QVERIFY(inner);
    }

    // Another program holding the write lock longer than the busy wait: a command that posts the
    // pages' edits fails with the reason and runs nothing, the runner is free again, and the edit
    // stays pending until it can be written.
    void pendingEditsThatCannotBeWrittenFailTheCommandOnly() {
        const std::filesystem::path folder = std::filesystem::path(home_.path().toStdString()) / "Locked";
        test::ScriptedPrompter quiet;
        QVERIFY(storage::CreateEmptyDatabase(folder, 2, true, quiet));
        storage::TdmData ctx("Session_Locked", "VELMRX_LOCKED");
        ctx.SetFolder(folder);
        ctx.OpenAllTables(quiet);
        const std::int64_t plant = storage::CreateNode(ctx, 0, "Plant", 0);
        gui::NodePages pages;
        gui::PagesDisplay display(pages);
        // The workbench outlives this local display, so the last line of the test takes the
        // pointer back before the display is destroyed.
        bench_->SetNodeDisplay(&display);
        pages.SetWriter(bench_->Writer());
        pages.ShowNode(ctx, 0, plant, false);
        pages.InsertRemark();
        // This text is the pending edit: it is entered before the lock is taken and reaches the
        // database only after the lock is released.
        QVERIFY(pages.SetRemarkText(0, "bearing noise"));

        storage::SqliteDb other(folder / storage::kDatabaseFileName, storage::OpenMode::ReadWrite);
        // EXCLUSIVE takes the write lock at once, where a plain BEGIN would wait for the first
        // write. It is held until the COMMIT further down.
        other.Exec("BEGIN EXCLUSIVE");
        bool ran = false;
        // With postEdits the pages' edits are written before the body runs, so a failed write
        // means that the body is never entered.
        QCOMPARE(bench_->Run({.postEdits = true}, [&] { ran = true; }), Workbench::Outcome::Failed);
        QVERIFY(!ran);
        QVERIFY(!bench_->Busy());
        QCOMPARE(prompter_->asked.size(), std::size_t(1));
        QVERIFY2(prompter_->asked[0].find("locked") != std::string::npos, prompter_->asked[0].c_str());
        QCOMPARE(CountIn(app::Home::LogFile(), prompter_->asked[0]), std::size_t(1));
        // Commands that write nothing run meanwhile.
        QCOMPARE(bench_->Run({}, [&] { ran = true; }), Workbench::Outcome::Done);
        QVERIFY(ran);

        other.Exec("COMMIT");
        // The body is empty because posting the edits is the work here; the same edit that failed
        // before is now written without being typed again.
        QCOMPARE(bench_->Run({.postEdits = true}, [] {}), Workbench::Outcome::Done);
        // Read from the database and not from the pages, so it proves that the remark was stored.
        const auto remarks = storage::ReadRemarks(ctx, 0, plant);
        QCOMPARE(remarks.size(), std::size_t(1));
        QCOMPARE(remarks[0].text, std::string("bearing noise"));
        bench_->SetNodeDisplay(nullptr);
    }

    // What a tree announces reaches the signals of its own slot, without the caller telling.
    void treeChangesBecomeTheSlotsSignals() {
        QSignalSpy looks(bench_.get(), &Workbench::looksChanged);
        QSignalSpy checks(bench_.get(), &Workbench::checksChanged);
        QSignalSpy all(bench_.get(), &Workbench::allExpansionChanged);
        tree::UnselectAll(bench_->Tree(Workbench::kMainSlot));
        QCOMPARE(looks.count(), 1);
        // takeFirst also removes the recorded signal, so the looks count starts from 0 for the
        // next command. The checks spy is not emptied: its count staying at 1 shows that copying
        // changes no checks.
        QCOMPARE(looks.takeFirst().at(0).value<Workbench::Slot>(), Workbench::kMainSlot);
        QCOMPARE(checks.count(), 1);
        tree::CopySelected(bench_->Tree(Workbench::kDeviceSlot));
        QCOMPARE(looks.count(), 1);
        QCOMPARE(looks.takeFirst().at(0).value<Workbench::Slot>(), Workbench::kDeviceSlot);
        QCOMPARE(checks.count(), 1);
        tree::CollapseAll(bench_->Tree(Workbench::kAdditionalSlot));
        QCOMPARE(all.count(), 1);
        QCOMPARE(all.first().at(0).value<Workbench::Slot>(), Workbench::kAdditionalSlot);
        // The second argument is the new expansion, false after a collapse.
        QCOMPARE(all.first().at(1).toBool(), false);
        QCOMPARE(looks.count(), 0);
    }

    // The open checks only what is cheap; damage elsewhere in the file is found by the check
    // that runs in the background and offered for repair.
    void damageFoundInTheBackgroundIsOfferedForRepair() {
        const std::filesystem::path folder = std::filesystem::path(home_.path().toStdString()) / "Checked";
        test::ScriptedPrompter quiet;
        QVERIFY(storage::CreateEmptyDatabase(folder, 2, true, quiet));
        const std::filesystem::path file = folder / storage::kDatabaseFileName;
        {
            // A table the tree does not read, its root page overwritten.
            storage::SqliteDb db(file, storage::OpenMode::ReadWrite);
            storage::Statement st(db, "SELECT rootpage FROM sqlite_master WHERE name = 'Pictures'");
            QVERIFY(st.Step());
            const std::int64_t root = st.GetInt(0);
            storage::Statement size(db, "PRAGMA page_size");
            QVERIFY(size.Step());
            const std::int64_t pageSize = size.GetInt(0);
            db.Close();
            // Opening for both reading and writing keeps the file's content; writing alone would
            // truncate it.
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            // SQLite numbers pages from 1, so page n starts at (n - 1) * page size: with pages of
            // 4096 bytes, page 3 starts at 8192. Exactly one page is overwritten and its
            // neighbours stay intact.
            f.seekp((root - 1) * pageSize);
            const std::string noise(static_cast<std::size_t>(pageSize), '\xff');
            f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
        }
        // Points the workbench's start at the damaged database. It is written after the block
        // above, whose end closes the stream and so flushes the damage to disk.
        std::ofstream(app::Home::IniFile()) << "[Settings]\nIsFirstStart=0\nDataFolder=" << folder.string() << "\n";

        bench_->Start({});
        QVERIFY(session_->Main().AllTablesOpen());
        // The open succeeded without the full check, which is why nothing has been asked yet.
        QVERIFY(!session_->Main().LastOpenCheckedFully());
        QVERIFY(prompter_->keys.empty());
        bench_->StartBackgroundChecks();
        // The result arrives through the event loop, which this macro keeps running while it waits
        // up to 30 seconds. It stops at the first key it sees, so the comparison below also relies
        // on the repair being finished and reported by then.
        QTRY_VERIFY_WITH_TIMEOUT(!prompter_->keys.empty(), 30000);
        // Asked, then told what the rebuild kept.
        QCOMPARE(prompter_->keys, (std::vector<std::string>{"strDbAskRepair", "strDbRepairDone"}));
        QVERIFY(prompter_->asked[0].find("'Pictures'") != std::string::npos);
        // Answered Yes: repaired, the damaged file kept beside, the tree loaded again.
        QVERIFY(std::filesystem::exists(folder / "Velmorix.db.damaged"));
        // An empty result means that the full check finds no more damage in the rebuilt file.
        QVERIFY(session_->Main().CheckAllTables().empty());
        QVERIFY(session_->Main().AllTablesOpen());
        bench_->Close();
    }
};

// Unlike the guiless variant, this creates an application object with GUI support when Qt's GUI
// modules are linked, so a platform plugin has to be available.
QTEST_MAIN(WorkbenchTest)
#include "workbench_test.moc"
