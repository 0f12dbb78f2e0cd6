// bench_gui FOLDER [POINTS] [MEASUREMENTS] [PICTURE.png]
// Times the main window over a large database: start-up until the trees are shown, expanding a
// plant, a workshop, a route and a point, checking, a tree command (add a plant, delete it,
// remove it for good) and expanding the whole tree. FOLDER becomes the program home; its
// database "Data" is built once (POINTS measuring points over 10 workshops x 10 routes,
// MEASUREMENTS measurements) and reused by later runs. With PICTURE the window is saved as a
// picture after the expansions. Run it with QT_QPA_PLATFORM=offscreen without a display.
//
// Expand all / collapse all, Release build (cmake -DCMAKE_BUILD_TYPE=Release), on a shared 2-core
// machine under a load of about 12, medians of 3 runs x 3 rounds:
//   QT_QPA_PLATFORM=offscreen build-rel/bin/bench_gui HOME1 1000 50000     (51k nodes)
//   QT_QPA_PLATFORM=offscreen build-rel/bin/bench_gui HOME4 4000 200000    (204k nodes)
//   QT_QPA_PLATFORM=offscreen build-rel/bin/bench_gui HOME16 16000 800000  (816k nodes)
//                      51k      204k      816k   per doubling, 204k -> 816k
//   expand all CPU    5.4 ms   50 ms     156 ms   1.76x  (before: 30 / 152 / 940 ms, 2.49x)
//   collapse all CPU  1.1 ms   9.2 ms    49 ms    2.30x  (before: 33 / 202 / 1317 ms, 2.55x)
//   floor walk CPU    0.6 ms   7.1 ms    26 ms    1.92x
//   expand all wall   5.5 ms   213 ms    637 ms         (before: 173 / 821 / 4974 ms)
//   collapse all wall 1.1 ms   18 ms     192 ms         (before: 137 / 997 / 6664 ms)
// Both commands stay a steady multiple of the floor walk (expand 5-9x, collapse 1.5-2x) at every
// size; from 51k to 204k the walk itself grows 3.4x per doubling as the tree leaves the caches.
// Before, the view recorded every measurement as expanded: a persistent index per node, built
// on expanding and torn down on collapsing.
//
// The start-up is timed from a cold page cache (the database file's pages dropped first), beside
// the cold floor of reading the measurement rows bare in the same run. The window's cold start on
// a million measurements, as quoted (Release build; the goal is under 1.5 s):
//   cmake --build build-rel --target bench_gui
// (VMX_BENCH_START_ONLY=1 stops after the start-up)
//   export VMX_BENCH_START_ONLY=1 QT_QPA_PLATFORM=offscreen
//   for i in 1 2 3 4 5; do build-rel/bin/bench_gui DIR 10000 1000000 | grep -E 'floor|start-up'; done
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QAction>
#include <cstdlib>
#include <QTreeView>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "support/large_plant.h"
#include "support/tree_floor.h"
#include "app/home.h"
#include "app/interaction.h"
#include "startup/language.h"
#include "app/log.h"
#include "app/settings.h"
#include "shell/main_window.h"
#include "shell/plant_tree_model.h"
#include "shell/plant_tree_view.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/versions.h"
#include "support/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx;

long PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void Fill(const fs::path& folder, long points, long total) {
    fs::create_directories(folder);
    {
        storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
        storage::CreateSchema(db);
    }
    storage::WriteConfig(folder, storage::kCurrentVersion, 0, 1, 1);
    storage::TdmData ctx("Session_1", "VELMRX_DATA");
    ctx.SetFolder(folder);
    vmx::bench::FillLargePlant(ctx, "Big", points, total, 64);
}

// Runs `f`, lets the window paint what it changed, and prints the wall time.
template <typename F>
double Timed(const char* what, F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    std::printf("%-44s %9.1f ms\n", what, ms);
    return ms;
}

constexpr int kRounds = 3;

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A window's command by its action's object name.
QAction& Act(const QObject& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    if (action == nullptr) std::abort();
    return *action;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_gui FOLDER [POINTS] [MEASUREMENTS]\n");
        return 2;
    }
    const fs::path home = fs::absolute(argv[1]);
    const long points = argc > 2 ? std::atol(argv[2]) : 10000;
    const long measurements = argc > 3 ? std::atol(argv[3]) : 1000000;

    QApplication application(argc, argv);
    application.setOrganizationName(QStringLiteral("Tervanic"));
    application.setApplicationName(QStringLiteral("VelmorixBench"));
    fs::create_directories(home);
    app::Home::Init(home);
    app::SetLogFile(app::Home::LogFile());
    const fs::path data = home / "Data";
    if (!fs::exists(data / storage::kDatabaseFileName)) {
        QElapsedTimer t;
        t.start();
        Fill(data, points, measurements);
        std::printf("built %ld points, %ld measurements in %.1f s\n", points, measurements,
                    static_cast<double>(t.elapsed()) / 1000.0);
    }
    app::ProgramSettings settings = app::ProgramSettings::Defaults();
    settings.Load();
    settings.DataFolder = data.string();
    settings.IsFirstStart = 0;
    settings.ShowTipAtStartup = false;
    settings.Save();

    gui::LanguageSwitcher language;
    storage::DatabaseSession session;
    std::unique_ptr<gui::MainWindow> window;
    // Names the new node "Bench plant" and confirms every question but the offer of a backup.
    auto prompter = std::make_unique<vmx::test::ScriptedPrompter>();
    prompter->names = {"Bench plant"};
    prompter->answers["strPurgeBackupAsk"] = app::Button::No;
    const fs::path file = data / storage::kDatabaseFileName;
    std::printf("%-44s %9.1f ms\n", "floor, cold: select id,pid,name", vmx::bench::TreeFloorSeconds(file, true) * 1e3);
    vmx::bench::EvictFromCache(file);
    const long rssBefore = PeakRssMb();
    Timed("start-up until the trees are shown, cold", [&] {
        window = std::make_unique<gui::MainWindow>(session, language, std::move(prompter));
        window->Initialize();
        window->show();
    });
    std::printf("%-44s %9zu\n", "nodes in the main tree", window->Tree(gui::MainWindow::kMainSlot).NodeCount());
    std::printf("%-44s %9ld MB (before %ld MB)\n", "peak resident", PeakRssMb(), rssBefore);

    // Repeated cold starts need no more than the start-up.
    if (std::getenv("VMX_BENCH_START_ONLY") != nullptr) {
        window->close();
        return 0;
    }

    gui::PlantTreeView* view = window->View(gui::MainWindow::kMainSlot);
    gui::PlantTreeModel* model = view->TreeModel();
    tree::PlantTree& t = window->Tree(gui::MainWindow::kMainSlot);
    tree::TreeNode* plant = t.Roots().front().get();
    tree::TreeNode* workshop = plant->children.back().get();
    tree::TreeNode* route = workshop->children.back().get();
    tree::TreeNode* point = route->children.back().get();
    Timed("expand the plant", [&] { view->expand(model->IndexOf(plant)); });
    Timed("expand a workshop", [&] { view->expand(model->IndexOf(workshop)); });
    Timed("expand a route", [&] { view->expand(model->IndexOf(route)); });
    Timed("expand a point", [&] { view->expand(model->IndexOf(point)); });
    Timed("select a measurement (shown on the right)", [&] { window->SelectNode(point->children.back().get()); });
    Timed("select and check a point (Ins)", [&] {
        window->SelectNode(point);
        Act(*window, "actToggleCheck").trigger();
    });
    if (argc > 4) window->grab().save(QString::fromLocal8Bit(argv[4]));
    Timed("unselect all", [&] { Act(*window, "actUnselectAll").trigger(); });
    Timed("add a plant (tree command, model reset)", [&] {
        window->SelectNode(plant);
        Act(*window, "actAdd").trigger();
    });
    Timed("delete it", [&] { Act(*window, "actDelete").trigger(); });
    // Leaves the database as it was for the next run.
    Timed("remove deleted in whole database", [&] { Act(*window, "actRemoveDeletedAll").trigger(); });
    // Expanding and collapsing everything runs a few rounds: their growth with the tree is the
    // figure. The floor is one walk over every node, which both commands must make at least once;
    // on large trees the walk itself outgrows the tree, as the nodes stop fitting in the caches.
    // The process's CPU time is printed beside the wall time: on a busy machine it varies less.
    struct Rounds {
        std::vector<double> wall, cpu;
    } expand, collapse, walk;
    auto round = [](Rounds& r, const char* what, auto&& f) {
        const double cpu = CpuMs();
        r.wall.push_back(Timed(what, f));
        r.cpu.push_back(CpuMs() - cpu);
    };
    for (int i = 0; i < kRounds; ++i) {
        round(expand, "expand all (every measurement on screen)", [&] { Act(*window, "actExpandAll").trigger(); });
        round(collapse, "collapse all", [&] { Act(*window, "actCollapseAll").trigger(); });
        round(walk, "floor: one walk over every node", [&] { (void)t.NodeCount(); });
    }
    for (const auto& [what, r] : {std::pair{"expand all, median", &expand}, {"collapse all, median", &collapse}, {"floor, median", &walk}}) {
        std::printf("%-44s %9.1f ms, CPU %.1f ms (%.1fx the floor)\n", what,
                    Median(r->wall), Median(r->cpu), Median(r->cpu) / Median(walk.cpu));
    }
    Timed("refresh data (reload the tree)", [&] { Act(*window, "actRefresh").trigger(); });
    window->close();
    return 0;
}
