// The main window over real databases in a temporary program home: the first start, the tree
// model against the rows, tree commands through the menus, deleting with ShowDeleted, and the
// language switch.
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QRegularExpression>
#include <QTabWidget>
#include <QMenuBar>
#include <QToolBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "app/home.h"
#include "app/interaction.h"
#include "startup/application.h"
#include "startup/language.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/texts.h"
#include "base/plant_levels.h"
#include "about_dialog.h"
#include "dialogs/gui_prompter.h"
#include "shell/main_window.h"
#include "shell/plant_tree_model.h"
#include "shell/plant_tree_view.h"
#include "shell/tree_panel.h"
#include "core/records/record_fixtures.h"
#include "node_pages.h"
#include "page_rules.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "diagnostics/bearing.h"
#include "diagnostics/masks.h"
#include "mask_page.h"
#include "tree/tree_commands.h"
#include "storage/sqlite_db.h"
#include "storage/upgrade.h"
#include "storage/versions.h"
#include "support/scripted_prompter.h"
#include "app/work_files.h"
#include "features/help/user_guide_window.h"
#include "report_preview.h"
#include <QSplitter>
#include <QTextBrowser>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include "gui/screenshot.h"
#include "gui/window_support.h"
#include "tree/checking.h"
#include "tip_dialog.h"
#include <QCheckBox>

using namespace vmx;
using gui::MainWindow;

namespace {

using vmx::test::ScriptedPrompter;

// A file that cannot be opened gives an empty string and not an error, so the checks that search
// or compare the text fail by themselves.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Looks only at the direct entries of a top-level menu, not into submenus. Both texts must match
// as displayed, including the "&" of the menu title, so they depend on the active language. The
// result is null when nothing matches.
QAction* MenuAction(QMenuBar* bar, const QString& menuTitle, const QString& text) {
    for (QAction* m : bar->actions()) {
        if (m->menu() == nullptr || m->text() != menuTitle) continue;
        for (QAction* a : m->menu()->actions()) {
            if (a->text() == text) return a;
        }
    }
    return nullptr;
}

// Receives what the program opens in the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, "Open", so it must remain a slot taking one QUrl.
    void Open(const QUrl& url) { opened << url; }
};

// Shows the upgrade question in the program's real message box, pictures it over the window and
// answers Yes; every other question is answered by key as usual.
class UpgradeShowingPrompter : public ScriptedPrompter {
public:
    // A function and not a pointer, because the prompter is created before the window it belongs
    // to. It is called only when the question comes, and the window exists by then.
    std::function<QWidget*()> window;
    app::Button Ask(const app::Question& q) override {
        if (q.key != "strUpgradeQuestion") return ScriptedPrompter::Ask(q);
        // The base class is bypassed for this question, so the text and key are recorded here; the
        // test compares the list of keys afterwards.
        asked.push_back(q.text);
        keys.push_back(q.key);
        // Queued before the box opens, because Ask() below blocks until it is answered. The timer
        // fires in the box's event loop, takes the picture while the box is on screen and then
        // presses the button.
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            vmx::test::SaveScreenshot(vmx::test::BoxOverWindow(window(), box), "startup_upgrade_offer");
            for (QAbstractButton* b : box->buttons()) {
                // The button is found by the program's own caption for Yes, so this works in
                // whichever language is active. The click ends the box and lets Ask() return.
                if (b->text() == QString::fromStdString(app::ButtonCaption(app::Button::Yes))) b->click();
            }
        });
        gui::GuiPrompter real(window());
        return real.Ask(q);
    }
};

}  // namespace

// The functions share one program home and run in order: the first one meets an empty home,
// later ones build on the rows earlier ones left.
class MainWindowTest : public QObject {
    Q_OBJECT
private:
    // The order of these members matters, since they are destroyed from the last to the first: the
    // window goes before the session and the language switcher it was given by reference, and the
    // temporary home goes last, after the databases in it.
    QTemporaryDir home_;
    gui::LanguageSwitcher language_;
    std::unique_ptr<storage::DatabaseSession> session_;
    std::unique_ptr<MainWindow> window_;
    // Not owned: the window holds the prompter. The pointer is good only while that window lives,
    // and each Open() replaces it, so answers set in one test do not reach the next.
    ScriptedPrompter* prompter_ = nullptr;

    // Starts the program afresh on the shared home. What earlier tests left in the databases and
    // settings is read again, while the session, window and prompter are new.
    void Open() {
        session_ = std::make_unique<storage::DatabaseSession>();
        auto prompter = std::make_unique<ScriptedPrompter>();
        // Taken before the prompter is moved into the window; afterwards the local pointer is
        // empty.
        prompter_ = prompter.get();
        window_ = std::make_unique<MainWindow>(*session_, language_, std::move(prompter));
        window_->Initialize();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // The window goes first because it works on the session. Calling this twice does no harm: some
    // tests close by themselves, and cleanup() then finds nothing left.
    void Close() {
        if (window_) window_->close();
        window_.reset();
        session_.reset();
    }
    storage::TdmData& MainDb() { return session_->Main(); }
    gui::PlantTreeModel* MainModel() { return window_->View(MainWindow::kMainSlot)->TreeModel(); }
    // Finds an action by its object name, which stays the same in every language, unlike the texts
    // MenuAction() looks for.
    QAction* Act(const char* name) { return vmx::test::FindAction(window_.get(), name); }
    tree::TreeNode* Root(std::size_t i = 0) { return window_->Tree(MainWindow::kMainSlot).Roots().at(i).get(); }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Redirects the user's settings store into the temporary home, so a run neither reads nor
        // changes the real one. It has to happen before anything creates a QSettings object.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.filePath(QStringLiteral("registry")));
        app::Home::Init(home_.path().toStdString());
        app::SetLogFile(app::Home::LogFile());
        // Keep modal windows out of the run: no tip of the day.
        app::ProgramSettings settings = app::ProgramSettings::Defaults();
        settings.ShowTipAtStartup = false;
        // Saved before the first window is made, because the program loads its settings from the
        // home at start.
        QVERIFY(settings.Save());
    }
    // Qt Test runs this after each test function, and after each row of a data-driven one, also
    // when a check failed. No window or database session is therefore carried into the next run.
    void cleanup() { Close(); }

    void firstStartCreatesTheDatabases() {
        const std::filesystem::path home = app::Home::Dir();
        // Must hold before Open(): it shows that the folder found afterwards was made by the start
        // itself and not by the preparation of the home.
        QVERIFY(!std::filesystem::exists(home / "Data"));
        Open();
        QVERIFY(std::filesystem::exists(home / "Data" / storage::kDatabaseFileName));
        QVERIFY(std::filesystem::exists(session_->DeviceMemory().Folder() / storage::kDatabaseFileName));
        QCOMPARE(session_->DeviceMemory().Folder().parent_path(), home / "Temp");
        QVERIFY(MainDb().AllTablesOpen());
        QVERIFY(prompter_->asked.empty());  // nothing was asked
        QVERIFY(ReadFile(app::Home::LogFile()).find("Velmorix started.") != std::string::npos);
        app::ProgramSettings stored;
        stored.Load();
        // Loaded into a separate object from disk, so this checks that the start saved the flag
        // and not merely changed it in memory.
        QCOMPARE(stored.IsFirstStart, 0);
        // An empty plant table shows one placeholder root.
        QCOMPARE(MainModel()->rowCount(), 1);
        QCOMPARE(MainModel()->index(0, 0).data().toString(), QStringLiteral("----------"));
        QVERIFY(window_->windowTitle().startsWith(QStringLiteral("Kalvex GUI - ")));
        // The platform appends a display name to every title when one is set; the title names
        // the product already.
        gui::NameApplication();
        // Qt returns the application name here as long as no separate display name is set, so the
        // two are equal when there is nothing extra to append to the titles.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());

        QCOMPARE(window_->Panel(MainWindow::kDeviceSlot)->Title(), QStringLiteral("Data in device (empty)"));
        vmx::test::SaveScreenshot(window_.get(), "main_window_first_start");
    }

    // A loaded tree starts on its first node, so "Add" works without a click (checked before
    // the window is shown, where a focused view would pick a node by itself).
    void aLoadedTreeStartsOnItsFirstNode() {
        // The same steps as Open() but without showing the window, because gaining the focus could
        // select a node and hide what is being tested.
        session_ = std::make_unique<storage::DatabaseSession>();
        auto prompter = std::make_unique<ScriptedPrompter>();
        prompter_ = prompter.get();
        window_ = std::make_unique<MainWindow>(*session_, language_, std::move(prompter));
        window_->Initialize();
        QCOMPARE(window_->Tree(MainWindow::kMainSlot).Selected(), Root());
        QVERIFY(Act("actAdd")->isEnabled());
    }

    void modelRowsMatchTheDatabase() {
        Open();
        storage::TdmData& db = MainDb();
        // The second argument is the level and the last the parent's id: 0 is a plant, 1 a
        // workshop, 2 a route and 3 a point, with parent 0 for the roots. "Plant A" and its
        // subtree stay in the database and are used by later tests.
        const auto plant = storage::CreateNode(db, 0, "Plant A", 0);
        storage::CreateNode(db, 0, "Plant B", 0);
        const auto shop = storage::CreateNode(db, 1, "Shop 1", plant);
        const auto route = storage::CreateNode(db, 2, "Route 1", shop);
        const auto point = storage::CreateNode(db, 3, "Pump DE", route);
        records::MeasurementRow m;
        m.pointId = point;
        m.name = "Spectrum";
        m.kind = 4;
        m.creationDate = 45000;
        m.header.assign(74, 0);
        m.data.assign(64, 1);
        storage::StoreMeasurement(db, m);
        // The same row is stored a second time as a template, with its date and data removed. The
        // point gets two children that differ in what the tree must show: a normal font for the
        // measurement, bold for the template.
        m.name = "Template";
        m.isTemplate = true;
        m.alarm = 0;
        m.creationDate.reset();
        m.data.clear();
        storage::StoreMeasurement(db, m);
        // The rows were written straight into the database, behind the window's back. The tree
        // shows them only after it has been read again.
        Act("actRefresh")->trigger();

        gui::PlantTreeModel* model = MainModel();
        QCOMPARE(model->rowCount(), 2);
        const QModelIndex a = model->index(0, 0);
        QCOMPARE(a.data().toString(), QStringLiteral("Plant A"));
        // A plant without workshops shows a placeholder child.
        const QModelIndex b = model->index(1, 0);
        QCOMPARE(model->rowCount(b), 1);
        QCOMPARE(model->index(0, 0, b).data().toString(), QStringLiteral("----------"));
        // To be read from the inside out: the first child of "Plant A" is the workshop, its first
        // child the route, and the first child of that the point "Pump DE".
        const QModelIndex p = model->index(0, 0, model->index(0, 0, model->index(0, 0, a)));
        QCOMPARE(p.data().toString(), QStringLiteral("Pump DE"));
        QCOMPARE(model->parent(p).data().toString(), QStringLiteral("Route 1"));
        QCOMPARE(model->rowCount(p), 2);
        const QModelIndex spectrum = model->index(0, 0, p);
        const QModelIndex tmpl = model->index(1, 0, p);
        QCOMPARE(spectrum.data().toString(), QStringLiteral("Spectrum"));
        QVERIFY(!spectrum.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(tmpl.data(Qt::FontRole).value<QFont>().bold());
        // The measurement shows its state picture beside its level picture.
        const QPixmap picture = spectrum.data(Qt::DecorationRole).value<QPixmap>();
        QVERIFY(!picture.isNull());
        // The plant's picture serves as the measure for a single one; the measurement's must be
        // wider because two are set side by side.
        QVERIFY(picture.width() > a.data(Qt::DecorationRole).value<QPixmap>().width());
        // Going from index to node and back must give the same index, since selecting and
        // expanding rely on translating between the two.
        QCOMPARE(model->IndexOf(model->NodeAt(tmpl)), tmpl);
    }

    void treeCommandFromTheMenuChangesTheDatabase() {
        Open();
        window_->SelectNode(Root());
        // The name the scripted prompter will give when the command asks for one; without it there
        // would be no "Plant C" to look for.
        prompter_->names = {"Plant C"};
        QAction* add = MenuAction(window_->menuBar(), QStringLiteral("&Edit"), QStringLiteral("Add"));
        QVERIFY(add != nullptr);
        QVERIFY(add->isEnabled());
        add->trigger();
        QVERIFY(storage::FindNodeByName(MainDb(), 0, "Plant C", false).has_value());
        // The command must leave the new node selected in the tree and current in the view. The
        // two are separate states, and the rename below acts on this selection.
        tree::TreeNode* made = window_->Tree(MainWindow::kMainSlot).Selected();
        QVERIFY(made != nullptr);
        QCOMPARE(QString::fromStdString(made->text), QStringLiteral("Plant C"));
        QCOMPARE(window_->View(MainWindow::kMainSlot)->CurrentNode(), made);
        // Rename through its shortcut's action; a duplicate among siblings is refused first.
        prompter_->names = {"Plant A", "Plant D"};
        // Two names are used up by one command: "Plant A" already exists among the roots, so the
        // program asks again and gets "Plant D". Afterwards the old name must be gone, which tells
        // a rename from a copy.
        Act("actRename")->trigger();
        QVERIFY(storage::FindNodeByName(MainDb(), 0, "Plant D", false).has_value());
        QVERIFY(!storage::FindNodeByName(MainDb(), 0, "Plant C", false).has_value());
    }

    // The order of the rows matters. The first deletes "Plant A" and restores it, so the second
    // finds it again; the second leaves it marked as deleted, and later tests that need its
    // measurements switch ShowDeleted on.
    void deleteKeepsOrRemovesTheNodeByShowDeleted_data() {
        QTest::addColumn<bool>("showDeleted");
        QTest::newRow("ShowDeleted on") << true;
        QTest::newRow("ShowDeleted off") << false;
    }
    void deleteKeepsOrRemovesTheNodeByShowDeleted() {
        QFETCH(bool, showDeleted);
        app::ProgramSettings settings;
        settings.Load();
        settings.ShowDeleted = showDeleted;
        // Saved before Open(), because the window takes the setting from disk when it starts.
        QVERIFY(settings.Save());
        Open();
        tree::TreeNode* plant = Root(0);
        QCOMPARE(QString::fromStdString(plant->text), QStringLiteral("Plant A"));
        // Copied before the deletion: with ShowDeleted off the node leaves the tree, and its
        // pointer must not be used any more.
        const std::int64_t id = plant->id;
        const int before = MainModel()->rowCount();
        window_->SelectNode(plant);
        Act("actDelete")->trigger();
        // Checked for both rows: deleting only marks the database row. The setting decides what
        // the tree shows, not what is stored, and that is what makes a restore possible.
        QVERIFY(storage::IsMarkedDeleted(MainDb(), id, 0));
        tree::TreeNode* found = window_->Tree(MainWindow::kMainSlot).Find(0, id);
        if (showDeleted) {
            QVERIFY(found != nullptr);
            // The picture tells the state: 30 for this plant while it is marked as deleted, 0
            // again once it is restored.
            QCOMPARE(found->Image(), 30);
            QCOMPARE(MainModel()->rowCount(), before);
            // Restore brings it back; the answer Yes takes its descendants too.
            QVERIFY(Act("actRestore")->isVisible());
            window_->SelectNode(found);
            Act("actRestore")->trigger();
            QVERIFY(!storage::IsMarkedDeleted(MainDb(), id, 0));
            QCOMPARE(found->Image(), 0);
        } else {
            QVERIFY(found == nullptr);
            // One root fewer, and Restore is hidden along with the deleted nodes, as there is
            // nothing in the tree it could be used on.
            QCOMPARE(MainModel()->rowCount(), before - 1);
            QVERIFY(!Act("actRestore")->isVisible());
        }
    }

    void dropsMoveWithinATreeAndTransferBetweenTrees() {
        Open();
        storage::TdmData& db = MainDb();
        const auto from = storage::CreateNode(db, 0, "From", 0);
        const auto to = storage::CreateNode(db, 0, "To", 0);
        const auto shop = storage::CreateNode(db, 1, "Moved shop", from);
        storage::CreateNode(db, 2, "Its route", shop);
        // The nodes were created directly in the database, so the tree must be read again before
        // Find() can return them for the drop.
        Act("actRefresh")->trigger();
        tree::PlantTree& t = window_->Tree(MainWindow::kMainSlot);
        gui::PlantTreeView* mainView = window_->View(MainWindow::kMainSlot);

        // Within one tree without Ctrl: the workshop moves under the other plant; shown, it stays
        // shown and the path bar follows it.
        window_->SelectNode(t.Find(1, shop));
        auto* pathBar = window_->findChild<QLabel*>(QStringLiteral("lblPath"));
        QCOMPARE(pathBar->text(), QStringLiteral("From/Moved shop"));
        // The signal is emitted by hand in place of a mouse drag. The view that emits it is the
        // target; the arguments are the source view, the dragged node, the node it lands on and
        // whether Ctrl was held.
        emit mainView->nodeDropped(mainView, t.Find(1, shop), t.Find(0, to), false);
        // The row keeps its id and only its parent changes, which tells a move from a copy
        // followed by a deletion. The tree and the path bar must follow without a refresh.
        QCOMPARE(storage::ReadNodeRow(db, 1, shop)->pid, to);
        QCOMPARE(t.Find(1, shop)->parent, t.Find(0, to));
        QCOMPARE(pathBar->text(), QStringLiteral("To/Moved shop"));

        // Onto the device-memory tree (empty: its placeholder root): the plant is copied over
        // with its subtree and that tree becomes current.
        gui::PlantTreeView* deviceView = window_->View(MainWindow::kDeviceSlot);
        tree::PlantTree& device = window_->Tree(MainWindow::kDeviceSlot);
        // Here the source and the emitting view differ, which makes it a transfer between
        // databases. The placeholder stands in as the target because an empty tree has no other
        // node to drop on.
        emit deviceView->nodeDropped(mainView, t.Find(0, to), device.Roots().front().get(), false);
        QCOMPARE(window_->CurrentSlot(), MainWindow::kDeviceSlot);
        // Looked up by name, because the copy is a row of another database and its id need not
        // equal that of the source.
        const auto copied = storage::FindNodeByName(session_->DeviceMemory(), 0, "To", false);
        QVERIFY(copied.has_value());
        QVERIFY(storage::FindChildByName(session_->DeviceMemory(), 1, *copied, "Moved shop", false).has_value());
        QCOMPARE(QString::fromStdString(device.Roots().front()->text), QStringLiteral("To"));
        QVERIFY(storage::ReadNodeRow(db, 0, to).has_value());  // the source stays
    }

    void measurementsShowOnClickOnlyWhenAllowed() {
        app::ProgramSettings settings;
        settings.Load();
        settings.ShowDeleted = true;  // the plant holding the measurements was deleted above
        settings.OpenMeasByClick = false;
        QVERIFY(settings.Save());
        Open();
        tree::PlantTree& t = window_->Tree(MainWindow::kMainSlot);
        tree::TreeNode* point = nullptr;
        // Takes the first point that has children. ForEach() goes on after a hit, so the null
        // check is what keeps a later match from replacing it.
        t.ForEach([&](tree::TreeNode& n) {
            if (point == nullptr && n.level == 3 && !n.children.empty()) point = &n;
        });
        QVERIFY(point != nullptr);
        window_->SelectNode(point);
        QCOMPARE(window_->Pages()->ShownLevel(), 3);
        window_->SelectNode(point->children.front().get());
        QCOMPARE(window_->Pages()->ShownLevel(), 3);  // arrowing onto it leaves the point shown
        // Return opens the measurement on purpose, which must work although showing by mere
        // selection is switched off.
        QTest::keyClick(window_->View(MainWindow::kMainSlot), Qt::Key_Return);
        QCOMPARE(window_->Pages()->ShownLevel(), 4);
        QCOMPARE(window_->Pages()->ShownId(), point->children.front()->id);
        // Switched back on for the tests that follow: showDataPrinterSetupReloadAndWebSite()
        // selects a measurement and expects it to be shown without a key press.
        settings.OpenMeasByClick = true;
        QVERIFY(settings.Save());
    }

    // No event loop turn between a change and the check: enabling follows the change itself.
    void enablingFollowsTheTreeAtOnce() {
        Open();
        tree::TreeNode* point = nullptr;
        // The first child must be a real measurement. A bold child is a template, which may be
        // renamed, and a placeholder is no stored row, so neither would show Rename being
        // disabled.
        window_->Tree(MainWindow::kMainSlot).ForEach([&](tree::TreeNode& n) {
            if (point == nullptr && n.level == kLevelPoint && !n.children.empty() && !n.children.front()->bold &&
                !n.children.front()->placeholder) {
                point = &n;
            }
        });
        QVERIFY(point != nullptr);
        gui::PlantTreeView* view = window_->View(MainWindow::kMainSlot);
        // Set on the view itself, as a click would do, and not through SelectNode(), so that the
        // way from the view to the enabling is what gets tested.
        view->setCurrentIndex(MainModel()->IndexOf(point->children.front().get()));
        QVERIFY(!Act("actRename")->isEnabled());  // a measurement that is no template
        view->setCurrentIndex(MainModel()->IndexOf(point));
        QVERIFY(Act("actRename")->isEnabled());
        // Expanding and collapsing on screen.
        const QModelIndex index = MainModel()->IndexOf(point);
        // Collapsed through the view and not through the command. The two actions must swap their
        // states, which shows that the window hears of changes it did not start itself.
        view->collapse(index);
        QVERIFY(Act("actExpand")->isEnabled());
        QVERIFY(!Act("actCollapse")->isEnabled());
        view->expand(index);
        QVERIFY(!Act("actExpand")->isEnabled());
        QVERIFY(Act("actCollapse")->isEnabled());
    }

    // "Expand all" puts every node on screen, measurements and placeholders included; "Collapse
    // all" folds everything but the way down to the selected node. The selection stays current
    // and in view through both.
    void expandAllAndCollapseAll() {
        Open();
        gui::PlantTreeView* view = window_->View(MainWindow::kMainSlot);
        gui::PlantTreeModel* model = MainModel();
        tree::PlantTree& t = window_->Tree(MainWindow::kMainSlot);
        std::vector<const tree::TreeNode*> inTreeOrder;
        bool placeholder = false;
        tree::TreeNode* measurement = nullptr;
        // Collects the nodes in the order ForEach() visits them. The comparison below needs this
        // to be the order on screen: a parent, then its children from top to bottom.
        t.ForEach([&](tree::TreeNode& n) {
            inTreeOrder.push_back(&n);
            placeholder = placeholder || n.placeholder;
            if (measurement == nullptr && n.level == kLevelMeasurement && !n.placeholder) measurement = &n;
        });
        QVERIFY(measurement != nullptr);
        QVERIFY(placeholder);
        auto rowsOnScreen = [&] {
            std::vector<const tree::TreeNode*> rows;
            // indexBelow() steps through the rows that are laid out in the view and skips what is
            // folded away, so the list holds the rows a user could scroll to.
            for (QModelIndex i = model->index(0, 0); i.isValid(); i = view->indexBelow(i)) rows.push_back(model->NodeAt(i));
            return rows;
        };
        auto selectionInView = [&] {
            const QModelIndex index = model->IndexOf(measurement);
            // Being current is not enough. The row's rectangle must lie wholly inside the
            // viewport, since expanding many nodes can push the selected one out of sight.
            return view->CurrentNode() == measurement && view->viewport()->rect().contains(view->visualRect(index));
        };
        window_->SelectNode(measurement);

        Act("actExpandAll")->trigger();
        QVERIFY(rowsOnScreen() == inTreeOrder);
        for (const tree::TreeNode* n : inTreeOrder) {
            QVERIFY(n->expanded);
            // The flag in the tree is checked on each node, but the view is asked only about nodes
            // with children, because a leaf has nothing to unfold on screen.
            if (!n->children.empty()) QVERIFY(view->isExpanded(model->IndexOf(n)));
        }
        QVERIFY(selectionInView());

        Act("actCollapseAll")->trigger();
        // True for the ancestors of the selected measurement only. The measurement itself does not
        // count, as the walk starts at its parent; it is expected to be folded like the rest.
        auto onTheWay = [&](const tree::TreeNode* n) {
            for (const tree::TreeNode* up = measurement->parent; up != nullptr; up = up->parent) {
                if (up == n) return true;
            }
            return false;
        };
        std::vector<const tree::TreeNode*> expected;
        for (const tree::TreeNode* n : inTreeOrder) {
            // A row is visible when all its ancestors are open, and after "Collapse all" only
            // those on the way are. Roots have no ancestors and always show. The other workshops
            // of the selected plant show too, but their routes do not, since those workshops are
            // folded.
            bool shown = true;
            for (const tree::TreeNode* up = n->parent; up != nullptr; up = up->parent) shown = shown && onTheWay(up);
            if (shown) expected.push_back(n);
        }
        QVERIFY(rowsOnScreen() == expected);
        for (const tree::TreeNode* n : inTreeOrder) {
            // Both records of the folding must agree: the flag kept in the tree nodes and the
            // state of the view.
            QCOMPARE(n->expanded, onTheWay(n));
            if (!n->children.empty()) QCOMPARE(view->isExpanded(model->IndexOf(n)), onTheWay(n));
        }
        QVERIFY(selectionInView());
    }

    void reportCommandsSitInTheFileMenuAndTheTreeMenu() {
        Open();
        // Looks the commands up by their English texts in the File menu, which needs the English
        // window that the tests start with.
        for (const char* text : {"Print", "Print data", "Spectrum catalogue", "Complex report"})
            QVERIFY2(MenuAction(window_->menuBar(), QStringLiteral("&File"), QString::fromLatin1(text)) != nullptr, text);
        QVERIFY(Act("actPrint")->isEnabled());
        window_->SelectNode(Root());
        QVERIFY(Act("actPrintData")->isEnabled());
        QVERIFY(Act("actSpectrumCatalogue")->isEnabled());
    }

    // Every menu, the trees' menu and the tool bar item by item: the features place their commands
    // into named groups, and the window must come out in exactly this order.
    void menusAndToolBarInTheirOrder() {
        Open();
        // Turns a list of actions into one line: "|" for a separator, the object name for a
        // command, a submenu by its own name, and an unnamed submenu as its entries in brackets. A
        // moved, added or dropped entry changes the line.
        auto names = [](const QList<QAction*>& actions) {
            QStringList out;
            for (QAction* a : actions) {
                if (a->isSeparator()) {
                    out << QStringLiteral("|");
                } else if (a->menu() != nullptr && a->objectName().isEmpty()) {
                    QStringList inner;
                    for (QAction* sub : a->menu()->actions()) inner << sub->objectName();
                    out << (a->menu()->objectName().isEmpty() ? QStringLiteral("[%1]").arg(inner.join(QLatin1Char(' ')))
                                                              : a->menu()->objectName());
                } else {
                    out << a->objectName();
                }
            }
            return out.join(QLatin1Char(' '));
        };
        QStringList menus;
        for (QAction* m : window_->menuBar()->actions()) menus << names(m->menu()->actions());
        // The trees' menu hangs on no menu bar, so it is found by name. It and the tool bar go
        // after the menus of the bar, in the order the expected list has them.
        menus << names(window_->findChild<QMenu*>(QStringLiteral("mnuTree"))->actions());
        menus << names(window_->findChild<QToolBar*>(QStringLiteral("tbMain"))->actions());
        // Neighbouring pieces of text without a comma between them join into one entry, and a
        // comma ends the menu. Pieces therefore carry the space at their end; without it two names
        // would run together.
        const QStringList expected = {
            "mnuSelectDb actRefresh [actRemoveDeletedAll actRemoveDeletedSelected] | actPackDb actBackupManager "
            "actCopyDb actTestCureDb | actPrint actPrintData actPrintFrequencies actPrintFrequenciesShort "
            "actSummaryReport actSpectrumCatalogue actComplexReport actPrinterSetup | actExportExcel | actExit",
            "actAdd actAddTemplate actRename actDelete actRestore | actCut actCopy actPaste | actToggleCheck "
            "actSelectLevels actUnselectAll | actProperties",
            "actToolBar actShowTree actShowData actShowAdditional actShowDevice actArrangement | actShowDataTab actShowSpectrumTab "
            "actOpenGraph actShowTrend | actExpand actCollapse actExpandAll actCollapseAll actShowDeleted | actLinearMasks actDefects "
            "actProcessLinearMasks",
            "actReadData actWriteData actPlaceData actLoadBuffer actSaveBuffer | actInformation",
            "actRussian actEnglish actOtherLanguage | actReloadLanguage",
            "actUserGuide actTip actWebSite actAbout",
            // the trees' menu
            "actOpen | actAdd actAddTemplate actRename actDelete actRestore | actCut actCopy actPaste actPlaceData | "
            "actToggleCheck actSelectLevels actUnselectAll | actExpand actCollapse | actRefresh actProperties | "
            "actOpenGraph actShowTrend | actPrint actPrintLevels actSpectrumCatalogue actComplexReport",
            // the tool bar
            "actInformation actPlaceData actReadData actHelp actWriteData actShowTrend actShowTree actShowData actExit actProperties "
            "actOpenGraph actArrangement actShowDevice actShowAdditional actReadRoutes actExportExcel",
        };
        QCOMPARE(menus, expected);
    }

    // A command started by its id runs as from its menu item, and only while its enabling allows it.
    void commandsStartByIdAsFromTheirMenu() {
        Open();
        gui::CommandRegistry& commands = window_->Bench().Commands();
        // The ids run from 0 up to kCount, so an id added to the enumeration without a registered
        // action fails here, and the message gives its number.
        for (int i = 0; i < static_cast<int>(gui::CommandId::kCount); ++i)
            QVERIFY2(commands.Action(static_cast<gui::CommandId>(i)) != nullptr, qPrintable(QString::number(i)));
        QCOMPARE(commands.Action(gui::CommandId::PrinterSetup), Act("actPrinterSetup"));
        {
            // Prepared before the trigger, because the dialog is modal and Trigger() does not
            // return until it is closed.
            vmx::test::WhenModal<gui::AboutDialog> about([](gui::AboutDialog& d) { d.reject(); });
            QVERIFY(commands.Trigger(gui::CommandId::About));
            QVERIFY(about.seen);
        }
        Act("actAbout")->setEnabled(false);
        // The spy shows that a refused start has no effect at all: Trigger() reports false and the
        // action does not fire either.
        QSignalSpy triggered(Act("actAbout"), &QAction::triggered);
        QVERIFY(!commands.Trigger(gui::CommandId::About));
        QCOMPARE(triggered.count(), 0);
        {
            // The action lives only to the end of this block. The registry must notice that it was
            // destroyed and answer null, so that a later trigger finds no action instead of a
            // dangling pointer.
            QAction gone;
            commands.Register(gui::CommandId::About, &gone);
        }
        QVERIFY(commands.Action(gui::CommandId::About) == nullptr);
        QVERIFY(!commands.Trigger(gui::CommandId::About));
    }

    void checkingCountsNodesAndEnablesUnselectAll() {
        Open();
        QVERIFY(!Act("actUnselectAll")->isEnabled());
        tree::PlantTree& t = window_->Tree(MainWindow::kMainSlot);
        window_->SelectNode(t.Roots().back().get());
        Act("actToggleCheck")->trigger();
        // One toggle must show in three places: the tree's set of checked nodes, the counter text
        // and the enabling of "Unselect all".
        QCOMPARE(t.checked.size(), std::size_t{1});
        QCOMPARE(window_->NodesSelectedText(), QStringLiteral("Nodes selected: 1"));
        QVERIFY(Act("actUnselectAll")->isEnabled());
        Act("actUnselectAll")->trigger();
        QVERIFY(t.checked.empty());
        // With nothing checked the text disappears; it does not read "Nodes selected: 0".
        QVERIFY(window_->NodesSelectedText().isEmpty());
    }

    void russianRetranslatesTheWindow() {
        Open();
        // In these tests 1 selects Russian and 2 English; the same number is what gets stored as
        // ActiveLanguage.
        window_->SetLanguage(1);
        // Qt hands a language change to the windows as posted events, so the event loop has to
        // turn before the new texts can be read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(MenuAction(window_->menuBar(), QStringLiteral("&Правка"), QStringLiteral("Добавить")) != nullptr);
        QCOMPARE(window_->Panel(MainWindow::kMainSlot)->Title(), QStringLiteral("Измерения"));
        QCOMPARE(Act("actToggleCheck")->text(), QStringLiteral("Выбрать/Снять выбор"));
        app::ProgramSettings stored;
        stored.Load();
        QCOMPARE(stored.ActiveLanguage, 1);
        // Core texts follow the same switch.
        QCOMPARE(QString::fromStdString(app::Tr("strNodesSelected")), QStringLiteral("Выбрано узлов:"));
        vmx::test::SaveScreenshot(window_.get(), "main_window_russian");

        // Back to English for the sake of the later tests. The language switcher belongs to the
        // test object and outlives the window, and many tests compare English texts.
        window_->SetLanguage(2);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(window_->Panel(MainWindow::kMainSlot)->Title(), QStringLiteral("Measurements"));
        QCOMPARE(Act("actAdd")->text(), QStringLiteral("Add"));
    }

    // The Russian window writes numbers with decimal commas, the English one with points.
    void russianShowsDecimalCommas() {
        Open();
        storage::TdmData& db = MainDb();
        const auto plant = storage::CreateNode(db, 0, "Plant C", 0);
        const auto point = storage::CreateNode(
            db, 3, "Fan NDE", storage::CreateNode(db, 2, "Route C", storage::CreateNode(db, 1, "Shop C", plant)));
        records::test::RowBuilder b;
        // A flat row of 0.25 with a single 2.5 in the middle: that value occurs once, so the cell
        // can be recognised by its text. The 101 handed to the row builder equals the length of
        // this list, and the two have to change together.
        std::vector<double> values(101, 0.25);
        values[50] = 2.5;
        b.Byte(15, 3).Word(20, 101).Word(64, 100).Word(16, 2).Doubles(values);
        records::MeasurementRow m;
        m.pointId = point;
        m.name = "Spectrum with decimals";
        m.kind = 4;
        m.creationDate = 45000.5;
        m.header = b.header;
        m.data = b.data;
        const auto id = storage::StoreMeasurement(db, m);
        Act("actRefresh")->trigger();
        tree::TreeNode* node = nullptr;
        // Found by the id that storing returned, so measurements left by earlier tests cannot be
        // mistaken for this one.
        window_->Tree(MainWindow::kMainSlot).ForEach([&](tree::TreeNode& n) {
            if (n.level == 4 && n.id == id) node = &n;
        });
        QVERIFY(node != nullptr);

        // The peak's cell in the value grid, whichever separator it was written with.
        const auto peakCell = [this] {
            // Searches the whole grid, so the test does not depend on how values are arranged.
            // Both spellings are accepted, so a wrong separator shows up in the failure as "2.5"
            // against "2,5" and not as an empty text.
            QAbstractItemModel* grid = window_->Pages()->ValueGrid()->model();
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c) {
                    const QString text = grid->index(r, c).data().toString().trimmed();
                    if (text == QStringLiteral("2,5") || text == QStringLiteral("2.5")) return text;
                }
            return QString();
        };
        window_->SetLanguage(1);
        QCoreApplication::processEvents();
        // The key below goes to the tree view, so the view is given the focus first, as it has
        // when a user works in the tree.
        window_->View(MainWindow::kMainSlot)->setFocus();
        window_->SelectNode(node);
        QTest::keyClick(window_->View(MainWindow::kMainSlot), Qt::Key_Return);
        QCOMPARE(window_->Pages()->ShownId(), id);
        QVERIFY(window_->Pages()->ActivateTab(gui::kTabData));
        QCoreApplication::processEvents();
        QCOMPARE(peakCell(), QStringLiteral("2,5"));
        // The filter field is a spin box and formats its number by its own locale, separately from
        // the grid, so it is checked as well.
        QVERIFY(window_->Pages()->findChild<QDoubleSpinBox*>("edFilterValue")->text().startsWith(QStringLiteral("0,0")));
        vmx::test::SaveScreenshot(window_.get(), "main_window_russian_decimal_commas");

        window_->SetLanguage(2);
        QCoreApplication::processEvents();
        // Empties the pages first, so that the grid read below is one filled after the switch to
        // English and not the Russian one still standing.
        window_->Pages()->ClearViews();
        window_->SelectNode(node);
        QTest::keyClick(window_->View(MainWindow::kMainSlot), Qt::Key_Return);
        QVERIFY(window_->Pages()->ActivateTab(gui::kTabData));
        QCOMPARE(peakCell(), QStringLiteral("2.5"));
    }

    void shortcutsOfTheCommands_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("key");
        const std::pair<const char*, QKeySequence> keys[] = {
            {"actAdd", Qt::SHIFT | Qt::Key_Insert},   {"actAddTemplate", Qt::CTRL | Qt::Key_Insert},
            {"actRename", Qt::Key_F2},                {"actDelete", Qt::SHIFT | Qt::Key_Delete},
            {"actCut", Qt::CTRL | Qt::Key_X},         {"actCopy", Qt::CTRL | Qt::Key_C},
            {"actPaste", Qt::CTRL | Qt::Key_V},       {"actToggleCheck", Qt::Key_Insert},
            {"actProperties", Qt::ALT | Qt::Key_Return}, {"actReadData", Qt::Key_F3},
            {"actPrint", Qt::Key_F5},                 {"actShowDataTab", Qt::CTRL | Qt::Key_D},
            {"actExit", Qt::CTRL | Qt::Key_Q},        {"actLinearMasks", Qt::CTRL | Qt::Key_L},
            {"actDefects", Qt::CTRL | Qt::Key_F},     {"actShowSpectrumTab", Qt::CTRL | Qt::Key_S},
            {"actOpenGraph", Qt::CTRL | Qt::Key_G}};
        // The action name doubles as the name of the data row, so a failing shortcut is named in
        // the test output.
        for (const auto& [action, key] : keys) QTest::newRow(action) << QString::fromLatin1(action) << key;
    }
    void shortcutsOfTheCommands() {
        QFETCH(QString, action);
        QFETCH(QKeySequence, key);
        // cleanup() also runs between data rows, so each row comes here without a window and opens
        // a new one.
        if (!window_) Open();
        QCOMPARE(Act(action.toLatin1().constData())->shortcut(), key);
    }

    // The reference processing asks first, then rewrites the names of ten-line linear masks; the
    // point's tree picture follows its masks on the "Mask" tab.
    void linearMaskReferenceAndMaskPicture() {
        Open();
        storage::TdmData& db = MainDb();
        const auto plant = storage::CreateNode(db, 0, "Masked plant", 0);
        const auto shop = storage::CreateNode(db, 1, "Shop", plant);
        const auto route = storage::CreateNode(db, 2, "Route", shop);
        const auto point = storage::CreateNode(db, 3, "Fan", route);
        diagnostics::LinearMask mask;
        mask.geometry = {9, 7.94f, 0, 39, 28, 50};
        mask.lines = diagnostics::StandardBearingLines(mask.geometry);
        // The lines get a wrong name on purpose. Processing must put the proper names back, and
        // this makes it visible whether it ran.
        for (auto& line : mask.lines) line.name = "renamed";
        const auto id = diagnostics::CreateLinearMask(db, "6305", mask);
        diagnostics::SetLink(db, point, 0, id);
        // The mask and its link were written to the database directly. Starting again loads the
        // tree with the link already there, so the point carries its masked picture from the
        // outset.
        Close();
        Open();

        // Answers are given by the key of the question. With No the name in the database must
        // still be "renamed", which proves that the question comes before the change.
        prompter_->answers["guiProcessLinearMasks"] = app::Button::No;
        Act("actProcessLinearMasks")->trigger();
        QCOMPARE(diagnostics::LoadLinearMask(MainDb(), id)->lines[0].name, std::string("renamed"));
        QVERIFY(prompter_->asked.back().starts_with("You started processing of Linear masks reference.\n"));
        prompter_->answers["guiProcessLinearMasks"] = app::Button::Yes;
        Act("actProcessLinearMasks")->trigger();
        const auto processed = diagnostics::LoadLinearMask(MainDb(), id);
        QCOMPARE(processed->lines[5].name, std::string("Outer ring defect (N)"));
        // Only names may change: the coefficient of the line must be the one that was stored.
        QCOMPARE(processed->lines[5].coefficient, mask.lines[5].coefficient);
        QCOMPARE(prompter_->keys.back(), std::string("guiLinearMasksProcessed"));

        tree::TreeNode* node = window_->Tree(MainWindow::kMainSlot).Find(kLevelPoint, point);
        QVERIFY(node != nullptr);
        QCOMPARE(node->state, tree::kMaskedPointState);
        // Selecting the point brings up its pages, and UnlinkCurrent() below works on the point
        // shown there.
        window_->SelectNode(node);
        QCOMPARE(window_->Pages()->ShownId(), point);
        prompter_->answers["guiUnlinkMask"] = app::Button::Yes;
        QVERIFY(window_->Pages()->Masks()->UnlinkCurrent());
        // The same node object is asked as before and no refresh was made, so unlinking itself
        // must have updated the tree.
        QCOMPARE(node->state, 0);
    }

    void showDataPrinterSetupReloadAndWebSite() {
        Open();
        storage::TdmData& db = MainDb();
        const auto plant = storage::CreateNode(db, 0, "Data plant", 0);
        const auto point = storage::CreateNode(
            db, 3, "Data point", storage::CreateNode(db, 2, "Data route", storage::CreateNode(db, 1, "Data shop", plant)));
        records::MeasurementRow m;
        m.pointId = point;
        m.name = "Speed";
        m.kind = 1;
        m.creationDate = 45000;
        m.header.assign(74, 0);
        m.data.assign(8, 0);
        storage::StoreMeasurement(db, m);
        Act("actRefresh")->trigger();
        tree::TreeNode* pointNode = window_->Tree(MainWindow::kMainSlot).Find(3, point);
        window_->SelectNode(pointNode);
        // Checked on a point first, so that the enabling after the next selection is seen to come
        // from the measurement.
        QVERIFY(!Act("actShowDataTab")->isEnabled());  // a point has no "Data" tab
        window_->SelectNode(pointNode->children.front().get());
        QCOMPARE(window_->Pages()->ShownLevel(), 4);
        QVERIFY(Act("actShowDataTab")->isEnabled());
        // The key reaches the window after a measurement was shown: nothing took the keyboard.
        window_->Pages()->ActivateTab(QStringLiteral("tsPicture"));
        // Another tab was brought to the front first; otherwise "tsData" could already be the
        // active one and the key would prove nothing.
        QTest::keyClick(window_->View(MainWindow::kMainSlot), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(window_->Pages()->ActiveTabName(), QStringLiteral("tsData"));

        vmx::test::WhenModal<QPageSetupDialog> setup([](QPageSetupDialog& d) { d.reject(); });
        Act("actPrinterSetup")->trigger();
        QVERIFY(setup.seen);

        // "Reload" reads the translation file beside the program again.
        const std::filesystem::path sil = app::Home::Dir() / "Velmorix.SIL";
        // The stream is a temporary and is closed at the end of this statement, so the text is on
        // disk before the reload reads it. The next check shows that writing the file alone
        // changes nothing.
        std::ofstream(sil) << "[English]\nstrNodesSelected=Checked:\n";
        QCOMPARE(QString::fromStdString(app::Tr("strNodesSelected")), QStringLiteral("Nodes selected:"));
        Act("actReloadLanguage")->trigger();
        QCOMPARE(QString::fromStdString(app::Tr("strNodesSelected")), QStringLiteral("Checked:"));
        // Removing the file and reloading must bring the built-in text back. It also keeps the
        // changed text out of the tests that follow.
        std::filesystem::remove(sil);
        Act("actReloadLanguage")->trigger();
        QCOMPARE(QString::fromStdString(app::Tr("strNodesSelected")), QStringLiteral("Nodes selected:"));

        UrlCatcher web;
        // Sends https addresses to the catcher instead of a browser. The handler is taken off
        // again right after the command, because the catcher is a local object and must not be
        // called once it is gone.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &web, "Open");
        Act("actWebSite")->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(web.opened.size(), 1);
        QCOMPARE(web.opened.front().host(), QStringLiteral("velmorix.example"));
    }

    // Every shortcut a tip names is one of a command of the window, and every quoted name is a
    // command, menu, tab, button or label the user can find.
    void tipsNameOnlyWhatExists() {
        Open();
        QStringList texts;
        // Strips the "&" that marks the access key, so "&Edit" is stored as "Edit", the way a tip
        // would quote it. The text is taken by value because remove() changes it.
        auto add = [&texts](QString t) { texts << t.remove(QLatin1Char('&')).trimmed(); };
        QList<QKeySequence> keys;
        for (QAction* a : window_->findChildren<QAction*>()) {
            add(a->text());
            if (a->menu() != nullptr) add(a->menu()->title());
            keys << a->shortcuts();
        }
        for (QMenu* m : window_->findChildren<QMenu*>()) add(m->title());
        for (QAbstractButton* b : window_->findChildren<QAbstractButton*>()) add(b->text());
        for (QLabel* l : window_->findChildren<QLabel*>()) add(l->text());
        for (QTabWidget* t : window_->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
        for (int slot = 0; slot < 3; ++slot) add(window_->Panel(static_cast<MainWindow::Slot>(slot))->Title());
        QVERIFY(gui::TipCount() > 0);
        // Matches one or more modifiers followed by a key, such as "Ctrl+Shift+X", or a function
        // key standing alone, such as "F5". The second pattern takes what stands between double
        // quotes, without the quotes.
        const QRegularExpression shortcut(QStringLiteral("\\b(?:(?:Ctrl|Shift|Alt)\\+)+\\w+|\\bF\\d+\\b"));
        const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
        for (int tip = 1; tip <= gui::TipCount(); ++tip) {
            const QString text = gui::TipText(tip);
            for (const QRegularExpressionMatch& m : shortcut.globalMatch(text)) {
                // Parsed into a key sequence before comparing, so what counts is the key and not
                // its spelling. A text that gives no key at all fails too.
                const QKeySequence key = QKeySequence::fromString(m.captured(0));
                QVERIFY2(!key.isEmpty() && keys.contains(key), qPrintable(QStringLiteral("tip %1: %2").arg(tip).arg(m.captured(0))));
            }
            for (const QRegularExpressionMatch& m : quoted.globalMatch(text)) {
                const QString name = m.captured(1);
                const bool found = std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
                    // Some captions carry an addition in brackets: a tip may say "Data in device"
                    // while the panel reads "Data in device (empty)". The space and bracket keep a
                    // name from matching the mere beginning of another word.
                    return t == name || t.startsWith(name + QLatin1String(" ("));
                });
                QVERIFY2(found, qPrintable(QStringLiteral("tip %1: \"%2\"").arg(tip).arg(name)));
            }
        }
    }

    // The tip waits for the start-up to call it (after the splash has gone): showing the window
    // alone opens nothing over it.
    void tipOfTheDayComesOnlyWhenTheStartUpAsks() {
        app::ProgramSettings settings;
        settings.Load();
        settings.ShowTipAtStartup = true;
        QVERIFY(settings.Save());
        Open();
        // Gives a tip that might have been queued by showing the window time to appear; checking
        // at once could pass too early.
        QTest::qWait(50);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        vmx::test::WhenModal<gui::TipDialog> tip([](gui::TipDialog& d) {
            // Clearing the box in the dialog is what makes the second call below return false. It
            // also leaves the tip off for the tests that follow, where a modal window would block
            // the run.
            d.ShowAtStartupBox()->setChecked(false);
            d.accept();
        });
        QVERIFY(window_->ShowStartupTip());
        QVERIFY(tip.seen);
        QVERIFY(!window_->ShowStartupTip());  // switched off in the window
    }

    // An older database in the data folder is offered for the upgrade at start instead of failing
    // table by table; after the upgrade its tree shows.
    void olderDatabaseIsOfferedForUpgradeAtStart() {
        const std::filesystem::path old = app::Home::Dir() / "Old";
        {
            // The block closes this connection before the program opens the same database below.
            ScriptedPrompter none;
            QVERIFY(storage::CreateEmptyDatabase(old, 2, true, none));
            storage::SqliteDb db(old / storage::kDatabaseFileName, storage::OpenMode::ReadWrite);
            // Together with the version "3.51" written below, this makes the folder look like an
            // older one: a table the program expects is gone. AllTablesOpen() after the start then
            // shows that the upgrade put it back.
            db.Exec("DROP TABLE Attributes");
            db.Exec("INSERT INTO Factory (NAME) VALUES ('Old plant')");
        }
        storage::WriteConfig(old, "3.51", 0, 1, 1);
        app::ProgramSettings settings;
        settings.Load();
        // Kept so that the end of the test can point the program back at the shared database,
        // whose rows the later tests build on.
        const std::string data = settings.DataFolder;
        settings.DataFolder = old.string();
        QVERIFY(settings.Save());

        // The steps of Open() are repeated here because the upgrade needs another prompter, with
        // its answers in place before Initialize() asks.
        session_ = std::make_unique<storage::DatabaseSession>();
        auto prompter = std::make_unique<UpgradeShowingPrompter>();
        prompter->answers["strUpgradeBackupQuestion"] = app::Button::No;
        prompter->window = [this] { return static_cast<QWidget*>(window_.get()); };
        prompter_ = prompter.get();
        window_ = std::make_unique<MainWindow>(*session_, language_, std::move(prompter));
        window_->Initialize();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

        const std::vector<std::string> keys = {"strUpgradeQuestion", "strUpgradeBackupQuestion"};
        // Compares the whole list, so exactly these two questions may come, in this order; an
        // error message for a table that did not open would show up as a further key.
        QCOMPARE(prompter_->keys, keys);
        QCOMPARE(storage::DetectDatabaseVersion(old), std::string("3.6"));
        QVERIFY(MainDb().AllTablesOpen());
        QCOMPARE(QString::fromStdString(Root()->text), QStringLiteral("Old plant"));

        Close();
        settings.DataFolder = data;
        QVERIFY(settings.Save());
    }

    // A second copy of the program on the same home keeps its own device memory and says that
    // another copy runs; the first copy's device memory stays as it was.
    void secondCopyKeepsItsOwnDeviceMemory() {
        // Two pipes keep the processes in step. Over the first the child reports that its folder
        // is locked; on the second it waits until the parent lets it go.
        int ready[2], release[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(release), 0);
        // A real second process is needed, since the folder name holds a process id and the lock
        // must belong to somebody else.
        const pid_t first = ::fork();
        QVERIFY(first >= 0);
        if (first == 0) {
            // The first copy: its device-memory folder, held for as long as it runs.
            ::close(release[1]);
            // The child has just closed its own copy of the writing end. While it stayed open, the
            // read below would not see the end of the pipe when the parent closes its copy.
            const std::filesystem::path own =
                app::Home::TempDir() / (std::string(app::kDeviceMemoryPrefix) + std::to_string(::getpid()));
            std::filesystem::create_directories(own);
            std::ofstream(own / storage::kDatabaseFileName) << "read by the first copy";
            // The lock on the folder marks it as in use. The system drops it when the process
            // ends, so nothing has to be cleaned up by the child.
            const int lock = ::open(own.c_str(), O_RDONLY | O_DIRECTORY);
            ::flock(lock, LOCK_EX);
            // The byte goes out only after the lock is held. The read then blocks until the parent
            // closes its end, and _exit() leaves without running destructors, so the child does
            // not remove the temporary home it inherited.
            char c = 1;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        // Waits for the child's byte, so the program below starts only once the folder is there
        // and locked.
        QCOMPARE(::read(ready[0], &c, 1), 1);
        const std::filesystem::path firstMemory =
            app::Home::TempDir() / (std::string(app::kDeviceMemoryPrefix) + std::to_string(first));
        Open();
        QVERIFY2(window_->StatusText().startsWith(QStringLiteral("Another copy of the program is running")),
                 qPrintable(window_->StatusText()));
        QVERIFY(session_->DeviceMemory().Folder() != firstMemory);
        QVERIFY(session_->DeviceMemory().AllTablesOpen());
        // The text the child wrote must be untouched: the second copy neither cleared the folder
        // nor opened a database in it.
        QCOMPARE(ReadFile(firstMemory / storage::kDatabaseFileName), std::string("read by the first copy"));
        QVERIFY(ReadFile(app::Home::LogFile()).find("Another copy of the program runs") != std::string::npos);

        ::close(release[1]);
        int status = 0;
        // Closing the pipe has let the child go, and this waits until it has really ended. Its
        // lock is then surely released before the program starts again.
        QCOMPARE(::waitpid(first, &status, 0), first);
        // Three of the four ends; the writing end of the release pipe was closed above.
        for (int fd : {ready[0], ready[1], release[0]}) ::close(fd);
        Close();
        // Once the first copy is gone, its folder goes at the next start and nothing is said.
        Open();
        QVERIFY(!std::filesystem::exists(firstMemory));
        QVERIFY(!window_->StatusText().startsWith(QStringLiteral("Another copy")));
    }

    // Delete says how many nodes it marked; "Show deleted nodes" in the View menu shows them
    // (the ShowDeleted setting, kept), so that Restore is at hand.
    void showDeletedNodesFromTheViewMenu() {
        app::ProgramSettings settings;
        settings.Load();
        settings.ShowDeleted = false;
        QVERIFY(settings.Save());
        Open();
        const auto id = storage::CreateNode(MainDb(), 0, "Deleted by mistake", 0);
        Act("actRefresh")->trigger();
        tree::PlantTree& t = window_->Tree(MainWindow::kMainSlot);
        window_->SelectNode(t.Find(0, id));
        Act("actDelete")->trigger();
        QCOMPARE(window_->StatusText(), QStringLiteral("1 nodes marked as deleted"));
        // The setting is off, so the node leaves the tree at once although its row is only marked.
        QVERIFY(t.Find(0, id) == nullptr);

        QAction* show = MenuAction(window_->menuBar(), QStringLiteral("&View"), QStringLiteral("Show deleted nodes"));
        QVERIFY(show != nullptr);
        QVERIFY(show->isCheckable() && !show->isChecked());
        show->trigger();
        QVERIFY(show->isChecked());
        // Read back from disk, so this shows that the menu command saved the setting.
        settings.Load();
        QVERIFY(settings.ShowDeleted);
        // Must be looked up anew: the deletion took the earlier node out of the tree, and this is
        // another object for the same row.
        tree::TreeNode* found = t.Find(0, id);
        QVERIFY(found != nullptr);
        QVERIFY(found->deleted);
        window_->SelectNode(found);
        QVERIFY(Act("actRestore")->isVisible() && Act("actRestore")->isEnabled());
        Act("actRestore")->trigger();
        QVERIFY(!storage::IsMarkedDeleted(MainDb(), id, 0));

        // Kept for the next start; off again hides deleted nodes at once.
        Close();
        Open();
        // The old pointer belonged to the window that was closed, so the action is fetched again
        // from the new one.
        show = Act("actShowDeleted");
        QVERIFY(show->isChecked());
        window_->SelectNode(window_->Tree(MainWindow::kMainSlot).Find(0, id));
        Act("actDelete")->trigger();
        // The same command as before, but with deleted nodes shown the node now stays in the tree.
        // Switching the option off then has something to hide.
        QVERIFY(window_->Tree(MainWindow::kMainSlot).Find(0, id) != nullptr);
        show->trigger();
        QVERIFY(!show->isChecked());
        QVERIFY(window_->Tree(MainWindow::kMainSlot).Find(0, id) == nullptr);
        settings.Load();
        QVERIFY(!settings.ShowDeleted);
    }

    // A name cut by a narrow panel reads whole in its tooltip; a wider window gives the tree panel
    // its share too.
    void treeNamesReadWholeAndThePanelGrowsWithTheWindow() {
        Open();
        const auto id = storage::CreateNode(MainDb(), 0, "Compressor station 4, the long-named plant", 0);
        Act("actRefresh")->trigger();
        gui::PlantTreeModel* model = MainModel();
        const QModelIndex plant = model->IndexOf(window_->Tree(MainWindow::kMainSlot).Find(0, id));
        QCOMPARE(plant.data(Qt::ToolTipRole).toString(), QStringLiteral("Compressor station 4, the long-named plant"));
        const QModelIndex placeholder = model->index(0, 0, plant);
        QCOMPARE(placeholder.data().toString(), QStringLiteral("----------"));
        // The dashes are no stored name, so there is nothing to read in full and the tooltip stays
        // empty.
        QVERIFY(placeholder.data(Qt::ToolTipRole).isNull());

        auto* split = window_->findChild<QSplitter*>(QStringLiteral("splMain"));
        QVERIFY(split != nullptr);
        window_->resize(900, 700);
        // The window system may apply a resize later, so the check is repeated until the width is
        // right or time runs out.
        QTRY_COMPARE(window_->width(), 900);
        const int narrow = split->sizes().value(0);
        window_->resize(1800, 700);
        QTRY_COMPARE(window_->width(), 1800);
        // Of the 900 pixels gained, the tree panel must take at least 150. The check after this
        // one keeps the pages the wider part all the same.
        QVERIFY2(split->sizes().value(0) >= narrow + 150,
                 qPrintable(QStringLiteral("%1 -> %2").arg(narrow).arg(split->sizes().value(0))));
        QVERIFY(split->sizes().value(1) > split->sizes().value(0));
    }

    // A spectrum catalogue of nodes without spectra says why nothing is printed.
    void catalogueWithoutSpectraSaysWhy() {
        Open();
        const auto id = storage::CreateNode(MainDb(), 0, "Plant without spectra", 0);
        Act("actRefresh")->trigger();
        window_->SelectNode(window_->Tree(MainWindow::kMainSlot).Find(0, id));
        Act("actSpectrumCatalogue")->trigger();
        QVERIFY(!prompter_->keys.empty());
        // The last message is the one that counts: the command must end by giving its reason and
        // not simply do nothing.
        QCOMPARE(prompter_->keys.back(), std::string("guiCatalogueNothing"));
        QVERIFY(prompter_->asked.back().find("nothing to print") != std::string::npos);
    }

    // F1 opens the user's guide at the page of the window in front, also over a modal report
    // preview; the "?" tool button keeps "About".
    void f1OpensTheGuideAtThePageOfTheWindowInFront() {
        Open();
        window_->activateWindow();
        QTest::keyClick(window_->View(MainWindow::kMainSlot), Qt::Key_F1);
        // Looked up among the children of the main window, as the guide belongs to the window from
        // which F1 was pressed.
        auto* guide = window_->findChild<gui::UserGuideWindow*>();
        QVERIFY(guide != nullptr);
        QVERIFY(guide->isVisible());
        QCOMPARE(guide->Page(), QStringLiteral("main-window.md"));
        QVERIFY(guide->Browser()->toPlainText().contains(QStringLiteral("Show deleted nodes")));
        guide->close();

        // Declared outside because the preview is gone when the result is compared. It stays empty
        // if no guide opened, and the comparison then fails.
        QString pageOverPreview;
        vmx::test::WhenModal<gui::ReportPreview> preview([&](gui::ReportPreview& p) {
            vmx::test::SaveScreenshot(&p, "report_preview");
            // The key goes to the preview itself. The guide is then expected as a child of the
            // preview, since a modal window blocks input to windows that do not belong to it.
            QTest::keyClick(&p, Qt::Key_F1);
            if (auto* over = p.findChild<gui::UserGuideWindow*>()) {
                pageOverPreview = over->Page();
                over->close();
            }
            // Ends the modal preview; the trigger below returns only after this.
            p.reject();
        });
        Act("actPrint")->trigger();
        QVERIFY(preview.seen);
        QCOMPARE(pageOverPreview, QStringLiteral("reports.md"));

        vmx::test::WhenModal<gui::AboutDialog> about([](gui::AboutDialog& d) { d.reject(); });
        Act("actHelp")->trigger();
        QVERIFY(about.seen);
    }

    void closingAsksAndShutsTheDatabasesDown() {
        Open();
        prompter_->answers["guiExitProgram"] = app::Button::No;
        // close() returns false when the window refuses, and the databases must then remain open
        // for further work.
        QVERIFY(!window_->close());
        QVERIFY(MainDb().AllTablesOpen());
        prompter_->answers["guiExitProgram"] = app::Button::Yes;
        QVERIFY(window_->close());
        QCOMPARE(prompter_->asked.back(), std::string("Exit the program?"));
        // The session object lives until cleanup(), so it can still be asked: closing the window
        // has to close the tables itself and not leave that to the destructor.
        QVERIFY(!MainDb().AllTablesOpen());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
