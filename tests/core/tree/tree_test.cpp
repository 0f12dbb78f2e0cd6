/*
 * Runs the plant tree's commands on real SQLite files and checks both sides of each: the nodes in
 * memory and the rows in the tables. A typical test writes rows through the storage functions,
 * loads a tree, selects or checks nodes, runs a command with scripted answers, and then compares
 * Dump, node fields or SQL counts. Order matters, because a tree does not see rows written after
 * its load; some tests rely on that to play another program. The last test uses no database and
 * looks at how nodes are allocated.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "app/log.h"
#include "app/texts.h"
#include "base/error.h"
#include "storage/dm_data.h"
#include "storage/mask_rows.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/versions.h"
#include "support/scripted_prompter.h"
#include "tree/checking.h"
#include "core/tree/tree_fixture.h"
#include "support/raw_db.h"
#include "tree/name_rules.h"
#include "tree/node_paths.h"
#include "tree/tree_commands.h"
#include "tree/tree_loader.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::tree;
using namespace vmx::storage;
using vmx::app::Button;
using vmx::test::ScriptedPrompter;
using vmx::tree::test::TreeTest;

// The alarm worked out when a measurement is shown reaches the node's state picture at once and
// the stored row (unless read-only), never the modification date.
TEST_F(TreeTest, MeasurementAlarmSetsStateAndRow) {
    const auto ids = Sample(ctx_);
    // A known date, so the check further down shows whether storing the alarm touched it.
    RawSql(ctx_).Exec("UPDATE Measurements SET MODIFICATION_DATE = 100");
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    TreeNode* m = tree.Find(4, ids[4]);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->state, 2);
    EXPECT_TRUE(SetMeasurementAlarm(tree, ids[4], 3));
    EXPECT_EQ(m->state, 3);
    EXPECT_EQ(Count(ctx_, "SELECT ALARM FROM Measurements WHERE ID = " + std::to_string(ids[4])), 3);
    EXPECT_EQ(Count(ctx_, "SELECT MODIFICATION_DATE FROM Measurements WHERE ID = " + std::to_string(ids[4])), 100);
    // The same alarm again changes nothing, and the result says so.
    EXPECT_FALSE(SetMeasurementAlarm(tree, ids[4], 3));

    const auto file = ctx_.DatabaseFile();
    // File permissions are looked at when a file is opened, so the tables must be closed before
    // the change and opened again after it for the context to become read-only.
    ctx_.CloseAll();
    fs::permissions(file, fs::perms::owner_read);
    ScriptedPrompter none(Button::No);
    ctx_.OpenAllTables(none);
    ASSERT_TRUE(ctx_.ReadOnly());
    // On a read-only database the call still reports a change and must not throw: the node goes to
    // 1 while the row keeps the 3 stored earlier.
    EXPECT_NO_THROW(EXPECT_TRUE(SetMeasurementAlarm(tree, ids[4], 1)));
    EXPECT_EQ(m->state, 1);
    EXPECT_EQ(Count(ctx_, "SELECT ALARM FROM Measurements WHERE ID = " + std::to_string(ids[4])), 3);
    ctx_.CloseAll();
    // Gives the write permission back once the tables are closed.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TreeTest, EmptyDatabaseShowsOnePlaceholderRoot) {
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    // With no rows at all, level 0 still gets a placeholder, so there is a node to select when the
    // first plant is added.
    EXPECT_EQ(Dump(tree), "---------- i0\n");
}

TEST_F(TreeTest, LooksPlaceholdersAndDeletedNodes) {
    const auto ids = Sample(ctx_);
    const auto empty = CreateNode(ctx_, 1, "Empty", ids[0]);
    const auto pt2 = CreateNode(ctx_, 3, "Masked", ids[2]);
    LinkMask(ctx_, pt2, 0, 5);
    // Together with the mask link this gives the point state 8 in the dumps below, while the plain
    // point P shows 0.
    RawSql(ctx_).Exec("UPDATE Location SET ALARM = 2 WHERE ID = " + std::to_string(pt2));
    MarkDeleted(ctx_, empty, 1);

    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    EXPECT_EQ(Dump(tree),
              "Plant i0\n  W i1\n    R i2\n      P i3 s0\n        m i4 s2\n        t i4 s0 b\n      Masked i3 s8\n");
    // The flag takes effect at the next load. The deleted workshop then appears with image 31, its
    // level's image 1 plus 30, and having no children it gets a placeholder of its own.
    tree.showDeleted = true;
    Load(tree);
    EXPECT_EQ(Dump(tree),
              "Plant i0\n  W i1\n    R i2\n      P i3 s0\n        m i4 s2\n        t i4 s0 b\n      Masked i3 s8\n"
              "  Empty i31\n    ---------- i2\n");
}

TEST_F(TreeTest, FilterHookAndSelectionRestoredByIds) {
    const auto ids = Sample(ctx_);
    CreateNode(ctx_, 0, "Hidden", 0);
    PlantTree tree(kMainTree, ctx_);
    // Returning false keeps a row out of the tree. The row stays in the database, which is why the
    // test counts the roots after loading.
    tree.filter = [](int level, const PlantRow& row) { return !(level == 0 && row.name == "Hidden"); };
    Load(tree);
    tree.Select(tree.Find(4, ids[4]));
    ASSERT_NE(tree.Selected(), nullptr);
    Load(tree);
    ASSERT_NE(tree.Selected(), nullptr);
    // Compares IDs, since a node pointer taken before a load is not to be relied on after it.
    EXPECT_EQ(tree.Selected()->id, ids[4]);
    EXPECT_EQ(tree.Roots().size(), 1u);
    // The selected measurement gone: the deepest remaining node of its path is selected.
    MarkDeleted(ctx_, ids[4], 4);
    Load(tree);
    ASSERT_NE(tree.Selected(), nullptr);
    // The measurement was at level 4, so the selection falls back to its point at level 3.
    EXPECT_EQ(tree.Selected()->level, 3);
}

TEST_F(TreeTest, DatabaseNeedingUpgradeCancelsSilently) {
    Sample(ctx_);
    // MakeDatabase wrote version 3.6. With the older number and every question answered No, the
    // load ends by throwing SilentCancel, unlike the damaged file in the next test, where it
    // returns false.
    RawSql(ctx_).Exec("UPDATE Config SET db_ver = '3.51'");
    PlantTree tree(kMainTree, ctx_);
    ScriptedPrompter none(Button::No);
    vmx::app::NullProgress progress;
    EXPECT_THROW(LoadTree(tree, none, progress), vmx::SilentCancel);
}

// A file closed cleanly but damaged since fails while the tree loads: the message gives the cause
// and the way out, not only that opening failed.
TEST_F(TreeTest, ADamagedFileSaysWhyAndWhatToRun) {
    Sample(ctx_);
    // Closed first, so that the bytes are changed in a file this context no longer has open.
    ctx_.CloseAll();
    const fs::path file = root_ / "Data" / kDatabaseFileName;
    std::int64_t page = 0, pageSize = 0;
    {
        vmx::test::RawDb raw(file);
        // rootpage is the number of the page where the table's b-tree starts. Reading it from the
        // file spares the test from assuming where the schema puts Factory.
        page = raw.Int("SELECT rootpage FROM sqlite_master WHERE name = 'Factory'");
        pageSize = raw.Int("PRAGMA page_size");
    }
    // Page 1 holds the file header and the schema table. Damage there would hit the opening of the
    // file, not the reading of Factory, so the test insists on a later page.
    ASSERT_GT(page, 1);
    {
        std::FILE* f = std::fopen(file.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // SQLite counts pages from 1, hence the minus one: page 3 with a page size of 4096 starts
        // at byte 8192.
        ASSERT_EQ(std::fseek(f, static_cast<long>((page - 1) * pageSize), SEEK_SET), 0);
        const std::string garbage(16, '\xff');  // the page header: no valid page type
        ASSERT_EQ(std::fwrite(garbage.data(), 1, garbage.size(), f), garbage.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    // The context was closed above; setting the folder again readies it for the load, which then
    // meets the damaged page.
    ctx_.SetFolder(root_ / "Data");
    PlantTree tree(kMainTree, ctx_);
    ScriptedPrompter none(Button::No);
    vmx::app::NullProgress progress;
    EXPECT_FALSE(LoadTree(tree, none, progress));
    ASSERT_FALSE(none.asked.empty());
    // The last message must hold three things: the general text, SQLite's own word for the cause,
    // and the command to run.
    const std::string& shown = none.asked.back();
    EXPECT_NE(shown.find(vmx::app::Tr("strErrorOpeningDatabase")), std::string::npos) << shown;
    EXPECT_NE(shown.find("malformed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("db repair"), std::string::npos) << shown;
}

// Names are compared as they are stored (cut to the field) and against the table itself, where
// another program may have added a sibling since this tree was loaded; deleted rows free their name.
TEST_F(TreeTest, AddingComparesStoredNamesWithTheTable) {
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    // A second context on the same folder plays the other program. Its rows arrive after the load,
    // so the tree knows nothing of "Taken" or "Gone".
    TdmData writer("Session_writer", "VELMRX_WRITER");
    writer.SetFolder(ctx_.Folder());
    CreateNode(writer, 0, "Taken", 0);
    MarkDeleted(writer, CreateNode(writer, 0, "Gone", 0), 0);
    writer.CloseAll();

    // Exactly as long as a stored name may be. With "1" or "2" added, the typed names differ, but
    // both are cut back to this stem and so collide in the table.
    const std::string stem(kStoredNameLength, 'a');
    struct Case {
        std::string name;
        bool added;
    };
    const Case cases[] = {
        {"Taken", false},       // added by the other program after the tree was loaded
        {"Gone", true},         // a deleted row keeps no name
        {stem + "1", true},     // stored as the stem
        {stem + "2", false},    // the same stem once stored
    };
    for (const Case& c : cases) {
        tree.Select(tree.Roots().front().get());
        ScriptedPrompter s(Button::No);
        // The name is given twice because a refusal leads to a second question; the same refused
        // name again ends the command.
        s.names = {c.name, c.name};
        TreeNode* added = nullptr;
        try {
            // A refusal may show as a null result or as an Error. Either way the pointer stays
            // null, so the check after the block covers both.
            added = AddNode(tree, s);
        } catch (const vmx::Error& e) {
            EXPECT_STREQ(e.what(), "This name alredy exists. Duplicate names on same level not allowed.") << c.name;
        }
        EXPECT_EQ(added != nullptr, c.added) << c.name;
    }
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Factory WHERE NAME = 'Taken'"), 1);
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Factory WHERE NAME = '" + stem + "'"), 1);
    // Four rows: "Taken", the deleted "Gone", the new "Gone" and the stem. The deleted row is
    // still in the table, although its name is free.
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Factory"), 4);
}

TEST_F(TreeTest, AddingNodesWithNameRules) {
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    tree.Select(tree.Roots().front().get());  // the placeholder
    ScriptedPrompter s(Button::No);
    s.names = {"Завод \"1\" 🚀"};
    TreeNode* plant = AddNode(tree, s);
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(s.inputs.at(0), "Enter the name of the of the first level");
    EXPECT_EQ(Dump(tree), "Завод \"1\" 🚀 i0\n  ---------- i1\n");
    EXPECT_EQ(FindNodeByName(ctx_, 0, "Завод \"1\" 🚀", false), plant->id);

    // A duplicate is refused and asked again; the same refused name twice gives up.
    tree.Select(plant);
    s.names = {"Завод \"1\" 🚀", "Second"};
    ASSERT_NE(AddNode(tree, s), nullptr);
    // The first name equals the selected plant's, so it is refused; the second is then accepted
    // within the same AddNode call.
    EXPECT_EQ(s.keys, std::vector<std::string>{"strDuplicateName"});
    EXPECT_EQ(s.asked.back(), "This name alredy exists. Duplicate names on same level not allowed.");
    EXPECT_EQ(s.inputs.size(), 3u);  // asked again after the refusal
    s.names = {"Second", "Second"};
    EXPECT_EQ(AddNode(tree, s), nullptr);
    s.names = {""};
    EXPECT_EQ(AddNode(tree, s), nullptr);
    // OK on an empty field is told why nothing was added (and asked again, here cancelled).
    EXPECT_EQ(s.keys.back(), "strNameEmpty");
    // Three questions so far, two for "Second" given twice, and two for the empty field and the
    // cancelled repeat: 3 + 2 + 2 = 7.
    EXPECT_EQ(s.inputs.size(), 7u);
    // Still the first plant and "Second": none of the refused names left a row.
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Factory"), 2);

    // Control characters and bytes that are not UTF-8 are refused (and asked again with the bad
    // characters replaced); the refused name given again gives up. A "/" is a character like any
    // other: paths write it escaped.
    for (const std::string& bad : {std::string("Esc\x1b[2J"), std::string("Tab\tName"), std::string("\xff\xfe bad"),
                                  std::string("Nul\0x", 5)}) {
        // The last name in the list is built with a length of 5, because the literal alone would
        // end at its zero byte and the control character would be lost.
        tree.Select(plant);
        s.names = {bad, bad};
        EXPECT_EQ(AddNode(tree, s), nullptr) << bad;
        EXPECT_EQ(s.keys.back(), "strNameBadCharacters") << bad;
        EXPECT_EQ(s.asked.back().rfind("A name cannot hold control characters", 0), 0u) << bad;
    }
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Factory"), 2);
    tree.Select(plant);
    s.names = {"Pump 1/2"};
    ASSERT_NE(AddNode(tree, s), nullptr);
    // The path reads Pump 1\/2. The backslash makes the slash part of the name, so it resolves to
    // one plant at level 0, not to a workshop "2" under "Pump 1".
    EXPECT_EQ(ResolveNodePath(ctx_, "Pump 1\\/2").value().level, 0);

    // Route names without international characters unless allowed.
    EXPECT_EQ(FilterTypedName("Маршрут R1", 2, false), " R1");
    // A workshop name keeps its letters though the flag is false; the route name above lost them
    // and kept its space, giving " R1".
    EXPECT_EQ(FilterTypedName("Маршрут R1", 1, false), "Маршрут R1");
    EXPECT_EQ(FilterTypedName("Маршрут R1", 2, true), "Маршрут R1");

    // Rename limits the length of the level.
    tree.Select(plant);
    s.names = {std::string(30, 'x')};
    ASSERT_TRUE(RenameSelected(tree, s));
    // Of the 30 characters typed, 20 are kept: a long name is cut, not refused, and the node's
    // text and the stored row must agree.
    EXPECT_EQ(plant->text, std::string(20, 'x'));
    EXPECT_EQ(ReadNodeRow(ctx_, 0, plant->id)->name, std::string(20, 'x'));

    // A person typing the refused name again is told again and asked again; the dialog is told
    // the limits of the level while typing.
    struct Person : ScriptedPrompter {
        using ScriptedPrompter::ScriptedPrompter;
        // With true, a refused name given again is asked about once more instead of ending the
        // command. That is why "Second" twice is followed by "Third", and the refusal is shown
        // twice.
        bool AsksAPerson() const override { return true; }
        // Notes the limits the command passes to the dialog, then takes the next scripted name
        // through InputText.
        std::optional<std::string> InputName(const std::string& caption, const std::string& prompt,
                                             const std::string& initial, std::size_t maxLength, bool asciiOnly) override {
            limits.emplace_back(maxLength, asciiOnly);
            return InputText(caption, prompt, initial);
        }
        std::vector<std::pair<std::size_t, bool>> limits;
    } person(Button::No);
    tree.Select(plant);
    person.names = {"Second", "Second", "Third"};
    ASSERT_NE(AddNode(tree, person), nullptr);
    EXPECT_EQ(person.keys, (std::vector<std::string>{"strDuplicateName", "strDuplicateName"}));
    // Adding a plant passes the full stored length, although renaming one keeps 20 characters, as
    // checked above.
    EXPECT_EQ(person.limits.front(), (std::pair<std::size_t, bool>{kStoredNameLength, false}));
    tree.intNamesAllowed = false;
    const auto route = CreateNode(ctx_, 2, "R", CreateNode(ctx_, 1, "W", plant->id));
    // The workshop and the route were written straight to the tables, so they need a load before
    // they can be selected. The route is then found by its ID.
    Load(tree);
    tree.Select(tree.Find(2, route));
    person.names = {"R2"};
    ASSERT_TRUE(RenameSelected(tree, person));
    // For a route the limit is 14 characters, and with intNamesAllowed off the dialog is told to
    // take ASCII alone.
    EXPECT_EQ(person.limits.back(), (std::pair<std::size_t, bool>{14, true}));
}

// A rename keeps as many characters as its level allows; the placeholder's text is a name like
// any other under a parent without children.
TEST_F(TreeTest, RenameLimitsPerLevelAndThePlaceholderText) {
    Sample(ctx_);
    const auto empty = CreateNode(ctx_, 0, "Empty", 0);
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    struct Case {
        const char* path;
        std::size_t kept;
    };
    // Characters kept by level: 20 for plants and workshops, 14 for routes and points, 100 for
    // measurements.
    const Case cases[] = {{"Plant", 20}, {"Plant/W", 20}, {"Plant/W/R", 14}, {"Plant/W/R/P", 14}, {"Plant/W/R/P/t", 100}};
    std::vector<TreeNode*> nodes;  // found before any rename changes the paths
    for (const Case& c : cases) {
        nodes.push_back(Node(tree, c.path));
        ASSERT_NE(nodes.back(), nullptr) << c.path;
    }
    ScriptedPrompter s(Button::No);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        tree.Select(nodes[i]);
        // 120 characters exceed the largest limit, 100, so each case really is cut.
        s.names = {std::string(120, 'x')};
        ASSERT_TRUE(RenameSelected(tree, s)) << cases[i].path;
        EXPECT_EQ(nodes[i]->text, std::string(cases[i].kept, 'x')) << cases[i].path;
        EXPECT_EQ(ReadNodeRow(ctx_, nodes[i]->level, nodes[i]->id)->name, nodes[i]->text) << cases[i].path;
    }

    // The plant "Empty" has no workshops, so its one child is the placeholder that AddNode
    // replaces.
    TreeNode* placeholder = tree.Find(0, empty)->children.front().get();
    ASSERT_TRUE(placeholder->placeholder);
    tree.Select(placeholder);
    s.names = {std::string(kPlaceholderText)};
    TreeNode* workshop = AddNode(tree, s);
    ASSERT_NE(workshop, nullptr);
    // No question was raised: the placeholder carries this very text, yet it does not count as a
    // sibling with the same name.
    EXPECT_TRUE(s.keys.empty());
    EXPECT_EQ(ReadNodeRow(ctx_, 1, workshop->id)->name, kPlaceholderText);
}

TEST_F(TreeTest, TemplatesByModel) {
    const auto ids = Sample(ctx_);
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    TreeNode* point = tree.Find(3, ids[3]);
    TreeNode* t1 = AddTemplate(tree, point, {1, 6, std::nullopt});
    ASSERT_NE(t1, nullptr);
    // The date is day 0 of a day count that starts on 1899/12/30; a template's creation date is
    // stored as NULL.
    EXPECT_EQ(t1->text, "1899/12/30 00:00:00 - Time function F(t)");
    EXPECT_TRUE(t1->bold);
    TreeNode* t5 = AddTemplate(tree, point, {5, 4, std::nullopt});
    EXPECT_EQ(t5->text, "M356(A)-FFT-2");  // two templates before it
    // Refused with an error and without a row: the count at the end of the test finds just three
    // templates.
    EXPECT_THROW(AddTemplate(tree, point, {5, 3, std::nullopt}), vmx::Error);

    std::array<std::uint8_t, 74> shown{};
    // The two bytes are filled with ones to show what is taken from a given header. Byte 0 comes
    // back as 0xFE, so its lowest bit is cleared. Byte 15 comes back as 3 | 20 = 23, so its old
    // bits do not survive.
    shown[0] = 0xFF;
    shown[15] = 0xFF;
    const auto h4 = TemplateHeader({5, 4, shown});
    EXPECT_EQ(h4[0], 0xFE);
    EXPECT_EQ(h4[15], 3 | 20);
    // No header is passed here, so the bytes come from the function alone.
    const auto h3 = TemplateHeader({1, 3, std::nullopt});
    EXPECT_EQ(h3[0], 1);
    EXPECT_EQ(h3[15], 4);
    EXPECT_EQ(TemplateHeader({1, 6, std::nullopt})[1], 0x10);
    // Each template row must have no creation date, alarm 0 and a header of 74 bytes. Three fit:
    // the sample's "t" and the two added here.
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements WHERE IS_TEMPLATE = 1 AND CREATION_DATE IS NULL AND "
                          "ALARM = 0 AND length(HEADER) = 74"),
              3);
}

TEST_F(TreeTest, DeleteAndRestoreFollowTheParentChain) {
    const auto ids = Sample(ctx_);
    // A second measurement under the same point, to show that restoring one leaves the other
    // marked.
    const auto m2 = Measure(ctx_, ids[3], "sibling");
    PlantTree tree(kMainTree, ctx_);
    tree.showDeleted = true;
    Load(tree);
    tree.Select(tree.Find(2, ids[2]));
    // The result counts the selected route alone, although the nodes below it are marked as well.
    EXPECT_EQ(DeleteWorkingSet(tree), 1);
    // A deleted node shows its level's image plus 30: 4 becomes 34 for the measurement, 2 becomes
    // 32 for the route.
    EXPECT_EQ(tree.Find(4, ids[4])->Image(), 34);
    EXPECT_EQ(tree.Find(2, ids[2])->Image(), 32);
    EXPECT_EQ(DeleteWorkingSet(tree), 0);  // already marked: never deleted for good here
    // Marking leaves the row in Routes; the mark itself is kept in DeletedNodes.
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Routes"), 1);

    tree.Select(tree.Find(4, ids[4]));
    ScriptedPrompter s(Button::No);
    EXPECT_EQ(RestoreWorkingSet(tree, s), 3);  // the route, the point and the measurement
    EXPECT_TRUE(s.asked.empty());              // level 4: nothing to ask
    EXPECT_FALSE(IsMarkedDeleted(ctx_, ids[2], 2));
    EXPECT_FALSE(IsMarkedDeleted(ctx_, ids[4], 4));
    // The restore went up the parent chain, not sideways, so the sibling keeps its mark.
    EXPECT_TRUE(IsMarkedDeleted(ctx_, m2, 4));
    EXPECT_FALSE(tree.Find(3, ids[3])->deleted);

    // Without ShowDeleted the deleted node leaves the tree and a placeholder stands in.
    tree.showDeleted = false;
    Load(tree);
    // Found again by ID after the load, not through a pointer from before it.
    tree.Select(tree.Find(2, ids[2]));
    DeleteWorkingSet(tree);
    EXPECT_EQ(Dump(tree), "Plant i0\n  W i1\n    ---------- i2\n");

    // Restoring a route with Yes restores its descendants too.
    tree.showDeleted = true;
    Load(tree);
    tree.Select(tree.Find(2, ids[2]));
    // Answers are given by message key; without this entry the prompter would answer No, its
    // default.
    s.answers["strRestoreWithChildren"] = Button::Yes;
    RestoreWorkingSet(tree, s);
    EXPECT_EQ(s.asked.back(), "Do you want to restore with underlying nodes?");
    // Nothing is marked any more, so even the sibling, marked since the first delete, came back
    // with the route.
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM DeletedNodes"), 0);
}

TEST_F(TreeTest, PurgeWithBackupFolderNaming) {
    const auto ids = Sample(ctx_);
    // The plain backup name is taken on purpose, so the proposal has to move on to a number:
    // Data.dbk exists, so Data.dbk1 is offered. The slash at the end of the path given makes no
    // difference.
    fs::create_directories(root_ / "Data.dbk");
    PlantTree tree(kMainTree, ctx_);
    tree.showDeleted = true;
    Load(tree);
    tree.Select(tree.Find(4, ids[4]));
    DeleteWorkingSet(tree);
    EXPECT_EQ(PurgeBackupFolder(root_ / "Data/"), root_ / "Data.dbk1");

    ScriptedPrompter no(Button::No);
    vmx::app::NullProgress progress;
    // With No to the questions the purge reports false, and both measurement rows stay, the marked
    // one too.
    EXPECT_FALSE(PurgeDeletedNodes(tree, true, no, progress));
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements"), 2);

    ScriptedPrompter s(Button::No);
    s.answers = {{"strPurgeConfirm", Button::Yes}, {"strPurgeBackupAsk", Button::Yes}};
    // Answers the backup folder question alone; for another key nothing is chosen.
    s.folder = [&](const std::string& key, const fs::path&) {
        return key == "strChooseBackupFolder" ? std::optional<fs::path>(root_ / "Data.dbk1") : std::nullopt;
    };
    ASSERT_TRUE(PurgeDeletedNodes(tree, true, s, progress));
    // The folder dialog opens at the numbered folder that PurgeBackupFolder worked out.
    EXPECT_EQ(s.folderStarts, std::vector<fs::path>{root_ / "Data.dbk1"});
    // Two rows become one: the marked measurement is gone, the template stays.
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements"), 1);
    EXPECT_EQ(tree.Find(4, ids[4]), nullptr);
    // The backup still holds the purged row.
    TdmData backup("b", "b");
    backup.SetFolder(root_ / "Data.dbk1");
    // Two rows here against one in the purged database show that the backup was made before the
    // rows were deleted.
    EXPECT_EQ(Count(backup, "SELECT COUNT(*) FROM Measurements"), 2);
}

TEST_F(TreeTest, PurgeBelowTheSelectionKeepsOtherMarkedNodes) {
    const auto ids = Sample(ctx_);
    const auto other = Measure(ctx_, CreateNode(ctx_, 3, "P2", ids[2]), "m2");
    PlantTree tree(kMainTree, ctx_);
    tree.showDeleted = true;
    Load(tree);
    // The nodes are marked one by one, because a single node is selected at a time and nothing is
    // checked.
    for (auto id : {ids[4], other}) {
        tree.Select(tree.Find(4, id));
        DeleteWorkingSet(tree);
    }
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM DeletedNodes"), 2);

    tree.Select(tree.Find(3, ids[3]));
    ScriptedPrompter s(Button::No);
    s.answers["strPurgeConfirm"] = Button::Yes;  // purge, no backup
    vmx::app::NullProgress progress;
    // With false, the purge keeps to the selected point. Its marked "m" goes, while "m2" under P2
    // keeps both its row and its mark.
    ASSERT_TRUE(PurgeDeletedNodes(tree, false, s, progress));
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements WHERE ID = " + std::to_string(ids[4])), 0);
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements WHERE ID = " + std::to_string(other)), 1);
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM DeletedNodes"), 1);
}

TEST_F(TreeTest, CopyNamesMasksAndPictures) {
    const auto ids = Sample(ctx_);
    const auto w = ids[1];
    // Takes the first numbered name in W, so a copy of "R" into W must become "R2". Under W2 just
    // "R" is taken, so the copy there becomes "R1".
    CreateNode(ctx_, 2, "R1", w);
    const auto w2 = CreateNode(ctx_, 1, "W2", ids[0]);
    CreateNode(ctx_, 2, "R", w2);
    SetPictureLink(ctx_, ids[2], 2, {9, 1, 2, 3, 4, true});
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    ScriptedPrompter s(Button::No);
    // No to replacing makes the copy a new node with a numbered name and leaves the namesake
    // alone.
    s.answers["strReplaceSameName"] = Button::No;
    TreeNode* copy = CopySubtree(tree, tree.Find(2, ids[2]), tree.Find(1, w), CopyMode::Ask, s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text, "R2");
    EXPECT_EQ(s.asked.at(0), "There is a node with a same name! Doyou want to replace it?");
    EXPECT_EQ(GetPictureLink(ctx_, copy->id, 2)->pictureId, 9);
    // The sample's two measurements and their two copies.
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements"), 4);
    EXPECT_EQ(copy->children.at(0)->children.size(), 2u);
    EXPECT_TRUE(copy->children.at(0)->children.at(1)->bold);
    // The counter starts at 1.
    TreeNode* first = CopySubtree(tree, tree.Find(2, ids[2]), tree.Find(1, w2), CopyMode::Ask, s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "R1");

    // Replace mode overwrites the namesake in place, unmarking it.
    MarkDeleted(ctx_, copy->id, 2);
    const auto before = Count(ctx_, "SELECT COUNT(*) FROM Routes");
    // Changes the node's text and not its row. The copy goes by the node, so it finds "R2" in W as
    // the namesake.
    tree.Find(2, ids[2])->text = "R2";  // a source named like the target
    ASSERT_NE(CopySubtree(tree, tree.Find(2, ids[2]), tree.Find(1, w), CopyMode::Replace, s), nullptr);
    // The same number of routes shows that the marked "R2" was written over and no second one
    // added.
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Routes"), before);
    EXPECT_FALSE(IsMarkedDeleted(ctx_, copy->id, 2));

    // Placeholders and wrong levels are refused.
    EXPECT_EQ(CopySubtree(tree, tree.Find(2, ids[2]), tree.Find(0, ids[0]), CopyMode::Ask, s), nullptr);
}

TEST_F(TreeTest, MaskOfCopiedSpectrumFollowsIt) {
    const auto ids = Sample(ctx_);
    const auto target = CreateNode(ctx_, 3, "P2", ids[2]);
    // A type 2 mask fitting the spectrum (400 lines, any frequency) linked to the old point.
    std::vector<std::uint8_t> body(static_cast<std::size_t>(MaskDataSize(2, 400)), 0);
    MaskSave save;
    // Links the mask to the old point, where the spectrum lies before it is copied.
    save.pointId = ids[3];
    save.type = 2;
    save.lines = 400;
    const auto mask = SaveMask(ctx_, body, save);
    ASSERT_GT(mask, 0);
    // The measurement: an FFT spectrum of 400 lines.
    RawSql(ctx_).Exec("UPDATE Measurements SET HEADER = zeroblob(74) WHERE ID = " + std::to_string(ids[4]));
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    ScriptedPrompter s(Button::No);
    ASSERT_NE(CopySubtree(tree, tree.Find(4, ids[4]), tree.Find(3, target), CopyMode::Ask, s), nullptr);
    // The link row joins the new point to the ID of the existing mask, so the two points share one
    // mask.
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM MaskLinks WHERE PID = " + std::to_string(target) +
                              " AND MID = " + std::to_string(mask)),
              1);
}

TEST_F(TreeTest, FailuresInTheMiddleLeaveDatabaseAsBefore) {
    const auto ids = Sample(ctx_);
    // A measurement needs the IDs of its parents, so the copied route and point are already
    // written when this one fails.
    Measure(ctx_, ids[3], "boom");
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    const std::string before = Dump(tree);
    auto rows = [&](TdmData& c) {
        return std::vector<std::int64_t>{Count(c, "SELECT COUNT(*) FROM Routes"),
                                         Count(c, "SELECT COUNT(*) FROM Location"),
                                         Count(c, "SELECT COUNT(*) FROM Measurements"),
                                         Count(c, "SELECT COUNT(*) FROM PictureLinks")};
    };
    // Added before counting, so that PictureLinks has a row as well, and a link copied and left
    // behind would change the count.
    SetPictureLink(ctx_, ids[2], 2, {1, 0, 0, 1, 1, false});
    const auto counts = rows(ctx_);
    // RAISE(ABORT) undoes just the failing statement. Rows that earlier statements of the copy
    // wrote are taken back only if the copy rolls back its own transaction, which the counts
    // check.
    RawSql(ctx_).Exec(
        "CREATE TRIGGER forced BEFORE INSERT ON Measurements WHEN NEW.Name = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    ScriptedPrompter s(Button::No);
    EXPECT_THROW(CopySubtree(tree, tree.Find(2, ids[2]), tree.Find(1, ids[1]), CopyMode::Ask, s), DbError);
    EXPECT_EQ(rows(ctx_), counts);
    // The nodes in memory must be as before too, without a half-made copy.
    EXPECT_EQ(Dump(tree), before);

    // Transfer into another database failing half-way leaves the target as it was.
    RawSql(other_).Exec(
        "CREATE TRIGGER forced BEFORE INSERT ON Measurements WHEN NEW.Name = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    PlantTree target(kAdditionalTree, other_);
    Load(target);
    EXPECT_THROW(TransferSubtree(tree, tree.Find(0, ids[0]), target, nullptr), DbError);
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(Count(other_, "SELECT COUNT(*) FROM Factory") + Count(other_, "SELECT COUNT(*) FROM Measurements"), 0);
    EXPECT_EQ(Dump(target), "---------- i0\n");
}

TEST_F(TreeTest, TransferMergesByNameAndUnmarks) {
    const auto ids = Sample(ctx_);
    const auto dp = CreateNode(other_, 0, "Plant", 0);
    const auto dw = CreateNode(other_, 1, "W", dp);
    // The target already has Plant/W with a route of its own, and W is marked with what lies below
    // it. This gives the transfer names to meet and a node it should leave alone.
    CreateNode(other_, 2, "Kept", dw);
    MarkDeleted(other_, dw, 1);
    PlantTree source(kMainTree, ctx_);
    PlantTree target(kAdditionalTree, other_);
    target.showDeleted = true;
    Load(source);
    Load(target);
    TreeNode* moved = TransferSubtree(source, source.Find(0, ids[0]), target, nullptr);
    ASSERT_NE(moved, nullptr);
    // The existing plant is returned: the transfer went into it and did not add a second "Plant".
    EXPECT_EQ(moved->id, dp);
    EXPECT_EQ(Count(other_, "SELECT COUNT(*) FROM Factory"), 1);
    EXPECT_EQ(Count(other_, "SELECT COUNT(*) FROM Workshop"), 1);
    EXPECT_EQ(Count(other_, "SELECT COUNT(*) FROM Measurements"), 2);
    EXPECT_FALSE(IsMarkedDeleted(other_, dw, 1));
    // "Kept" is still i32, so just the nodes the transfer met were unmarked. P and "t" show no
    // state here, where a loaded tree shows s0, because their state is still negative.
    EXPECT_EQ(Dump(target),
              "Plant i0\n  W i1\n    Kept i32\n      ---------- i3\n    R i2\n      P i3\n        m i4 s2\n"
              "        t i4 b\n");
}

TEST_F(TreeTest, DropOutcomes) {
    const auto ids = Sample(ctx_);
    const auto w2 = CreateNode(ctx_, 1, "W2", ids[0]);
    PlantTree tree(kMainTree, ctx_);
    PlantTree other(kAdditionalTree, other_);
    Load(tree);
    Load(other);
    TreeNode* route = tree.Find(2, ids[2]);
    TreeNode* ws2 = tree.Find(1, w2);
    // The last argument turns a move into a copy that replaces: false gives Move, true gives
    // CopyReplace for the same two nodes.
    EXPECT_EQ(DropActionFor(tree, route, tree, ws2, false), DropAction::Move);
    EXPECT_EQ(DropActionFor(tree, route, tree, ws2, true), DropAction::CopyReplace);
    // Between two trees the route is refused, while the plant in the next check may be
    // transferred.
    EXPECT_EQ(DropActionFor(tree, route, other, other.Roots().front().get(), false), DropAction::None);
    EXPECT_EQ(DropActionFor(tree, tree.Find(0, ids[0]), other, other.Roots().front().get(), false),
              DropAction::Transfer);
    // A route dropped on a plant is refused because the level between them is missing; a
    // placeholder cannot be dragged at all.
    EXPECT_EQ(DropActionFor(tree, route, tree, tree.Find(0, ids[0]), false), DropAction::None);
    EXPECT_EQ(DropActionFor(tree, ws2->children.front().get(), tree, ws2, false), DropAction::None);

    ScriptedPrompter s(Button::No);
    // The very same node comes back: a move hangs it under the new parent and keeps its ID, and
    // its row gets the new parent's ID.
    ASSERT_EQ(Drop(tree, route, tree, ws2, false, s), route);
    EXPECT_EQ(ReadNodeRow(ctx_, 2, ids[2])->pid, w2);
    // 25 characters reach five dashes into the third line (9 + 7 + 9), enough to see that W, now
    // empty, has a placeholder.
    EXPECT_EQ(Dump(tree).substr(0, 25), "Plant i0\n  W i1\n    -----");
    // Dropping a route on a route moves it beside the target: here, its own parent, so nothing.
    EXPECT_EQ(Drop(tree, route, tree, route, false, s), nullptr);
}

TEST_F(TreeTest, CheckingOverlaysRangesAndWorkingSet) {
    const auto p = CreateNode(ctx_, 0, "Plant", 0);
    const auto w = CreateNode(ctx_, 1, "W", p);
    std::vector<std::int64_t> routes;
    for (auto n : {"R1", "R2", "R3", "R4"}) routes.push_back(CreateNode(ctx_, 2, n, w));
    const auto pt = CreateNode(ctx_, 3, "P", routes[0]);
    Measure(ctx_, pt, "m");
    MarkDeleted(ctx_, routes[3], 2);
    PlantTree tree(kMainTree, ctx_);
    // The deleted R4 has to be in the tree so that it can be checked.
    tree.showDeleted = true;
    Load(tree);

    TreeNode* r1 = tree.Find(2, routes[0]);
    TreeNode* r4 = tree.Find(2, routes[3]);
    ToggleCheck(tree, r1);
    EXPECT_EQ(tree.Selected(), tree.Find(2, routes[1]));  // cursor moves on
    EXPECT_EQ(r1->overlay, Overlay::Checked);
    EXPECT_EQ(tree.Find(1, w)->overlay, Overlay::PartlyChecked);
    EXPECT_EQ(CheckedLabel(tree), "Nodes selected: 1");
    // A deeper node counts as checked through its ancestor and checks/unchecks it.
    EXPECT_TRUE(CountsAsChecked(tree, tree.Find(3, pt)));
    CheckRange(tree, r1, r4, true);
    // Four and not five: R1 was checked before the range was, and a node is held once.
    EXPECT_EQ(tree.checked.size(), 4u);
    EXPECT_EQ(r4->overlay, Overlay::CheckedDeleted);
    EXPECT_EQ(r4->Image(), 2);  // checked: no deleted picture
    // Checking a plant at check level 2 checks its routes, which are already checked.
    CheckNode(tree, tree.Find(0, p));
    EXPECT_EQ(tree.checked.size(), 4u);

    // One list for each level. The four checked routes bring in their one plant and one workshop
    // above and the one point and measurement below.
    const WorkingSet set = BuildWorkingSet(tree);
    EXPECT_EQ(set[0].size(), 1u);
    EXPECT_EQ(set[1].size(), 1u);
    EXPECT_EQ(set[2].size(), 4u);
    EXPECT_EQ(set[3].size(), 1u);
    EXPECT_EQ(set[4].size(), 1u);
    EXPECT_EQ(WorkingLevel(tree), 2);

    UnselectAll(tree);
    EXPECT_TRUE(tree.checked.empty());
    EXPECT_EQ(tree.Find(1, w)->overlay, Overlay::None);
    EXPECT_EQ(CheckedLabel(tree), "");
    tree.Select(nullptr);
    // With nothing checked and nothing selected there is no working level, so the result is empty.
    EXPECT_FALSE(WorkingLevel(tree));

    // "Select levels" on a workshop checks its routes and expands it.
    SelectLevels(tree, tree.Find(1, w));
    EXPECT_EQ(tree.checked.size(), 4u);
    EXPECT_TRUE(tree.Find(3, pt)->expanded);

    // Checked nodes that leave the tree (deleted while deleted nodes are hidden) take the
    // "partly checked" look of their ancestors with them; a moved one carries it along.
    UnselectAll(tree);
    const auto other = CreateNode(ctx_, 1, "Other", p);
    tree.showDeleted = false;
    // R4 is marked and leaves the tree here; three routes remain.
    Load(tree);
    ToggleCheck(tree, tree.Find(2, routes[0]));
    ToggleCheck(tree, tree.Find(2, routes[1]));
    // R2 is moved while checked, so its new parent must take on the "partly checked" look.
    tree.MoveTo(tree.Find(2, routes[1]), tree.Find(1, other));
    EXPECT_EQ(tree.Find(1, other)->overlay, Overlay::PartlyChecked);
    // Without a selection the working set comes from the checks alone, so the count of 2 is R1 and
    // R2, now under different workshops.
    tree.Select(nullptr);
    EXPECT_EQ(DeleteWorkingSet(tree), 2);
    EXPECT_TRUE(tree.checked.empty());
    for (const TreeNode* n : {tree.Find(0, p), tree.Find(1, w), tree.Find(1, other)})
        EXPECT_EQ(n->overlay, Overlay::None) << n->text;
}

// Whoever draws a tree hears each change of checks, looks and expansion from the tree itself,
// once per command, and nothing when a command changes nothing.
TEST_F(TreeTest, CommandsAnnounceWhatTheyChanged) {
    const auto p = CreateNode(ctx_, 0, "Plant", 0);
    const auto w1 = CreateNode(ctx_, 1, "W1", p);
    const auto w2 = CreateNode(ctx_, 1, "W2", p);
    const auto r = CreateNode(ctx_, 2, "R", w1);
    CreateNode(ctx_, 2, "R2", w1);
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    std::vector<std::string> heard;
    // Each change becomes a short line of text. The names are picked by the value of the enum, so
    // their order must follow that of TreeChange::Kind.
    tree.Listen([&](const TreeChange& c) {
        static const char* const kKinds[] = {"looks", "checks", "expansion", "all"};
        std::string line = kKinds[static_cast<int>(c.kind)];
        // A change that concerns no single node comes without one, as "checks" and "looks" do
        // below.
        if (c.node != nullptr) line += " " + c.node->text;
        if (c.kind == TreeChange::Kind::AllExpansion) line += c.expanded ? " expanded" : " collapsed";
        heard.push_back(line);
    });
    TreeNode* route = tree.Find(2, r);
    TreeNode* shop1 = tree.Find(1, w1);
    TreeNode* shop2 = tree.Find(1, w2);
    // The cases share one tree and run in order, each starting from what the last one left.
    // "Collapse" is heard because "select levels" had expanded W1, and "collapse workshops" names
    // W2 alone because W1 is closed by then.
    const struct {
        const char* what;
        std::function<void()> command;
        std::vector<std::string> heard;
    } cases[] = {
        {"toggle", [&] { ToggleCheck(tree, route); }, {"checks"}},
        {"toggle a placeholder", [&] { ToggleCheck(tree, shop2->children.front().get()); }, {}},
        {"range", [&] { CheckRange(tree, shop1, shop2, true); }, {"checks"}},
        {"unselect", [&] { UnselectAll(tree); }, {"checks"}},
        {"select levels", [&] { SelectLevels(tree, shop1); }, {"expansion W1", "checks"}},
        {"cut", [&] { tree.Select(route); CutSelected(tree); }, {"looks"}},
        {"copy", [&] { CopySelected(tree); }, {"looks"}},
        {"collapse", [&] { Collapse(tree, shop1); }, {"expansion W1"}},
        {"expand", [&] { Expand(tree, shop2); }, {"expansion W2"}},
        {"collapse workshops", [&] { CollapseLevel(tree, 1); }, {"expansion W2"}},
        {"expand all", [&] { ExpandAll(tree); }, {"all expanded"}},
        {"collapse all", [&] { CollapseAll(tree); }, {"all collapsed"}},
    };
    for (const auto& c : cases) {
        // Emptied before each command, so a case sees its own changes and an empty list proves
        // silence.
        heard.clear();
        c.command();
        EXPECT_EQ(heard, c.heard) << c.what;
    }
    EXPECT_FALSE(shop1->expanded);
}

TEST_F(TreeTest, PathsResolveLiterally) {
    const auto p = CreateNode(ctx_, 0, "A/B", 0);
    // A percent sign and quotes have a meaning of their own in SQL, so the name shows that paths
    // are compared literally.
    const auto w = CreateNode(ctx_, 1, "100% 'x'", p);
    EXPECT_EQ(ResolveNodePath(ctx_, "A\\/B/100% 'x'"), (NodeKey{1, w}));
    // The second form gives level and ID after "#" and skips the names.
    EXPECT_EQ(ResolveNodePath(ctx_, "#1:" + std::to_string(w)), (NodeKey{1, w}));
    // "100%" is the start of the name and not the whole; if the sign worked as a wildcard, this
    // would match.
    EXPECT_FALSE(ResolveNodePath(ctx_, "A\\/B/100%"));
    // Well formed but not there gives an empty result; a path that cannot be read, as in the list
    // below, throws. The last of those has six names for five levels.
    EXPECT_FALSE(ResolveNodePath(ctx_, "#1:999"));
    for (auto bad : {"", "a//b", "a\\", "#9:1", "#1:", "#x:1", "a/b/c/d/e/f"})
        EXPECT_THROW(ResolveNodePath(ctx_, bad), vmx::Error) << bad;
    // Joining escapes both the slash and the backslash, so that splitting the path again gives the
    // same names.
    EXPECT_EQ(JoinNodePath({"A/B", "c\\d"}), "A\\/B/c\\\\d");
}

}  // namespace

namespace {

// Nodes come from slabs of their own. Cells handed out again after others went must never be
// shared by two live nodes, and a slab that empties must not take live nodes of others with it.
TEST(TreeNodeSlabs, LiveNodesStayApartAndIntact) {
    constexpr int kCount = 60000;  // a few slabs' worth
    std::vector<std::unique_ptr<TreeNode>> nodes(kCount);
    // Writes the index into the node twice. If two live nodes shared a cell, the later one would
    // overwrite the earlier, and the checks at the end would see a wrong id or text.
    auto make = [&](int i) {
        nodes[static_cast<std::size_t>(i)] = std::make_unique<TreeNode>();
        nodes[static_cast<std::size_t>(i)]->id = i;
        nodes[static_cast<std::size_t>(i)]->text = "n" + std::to_string(i);
    };
    for (int i = 0; i < kCount; ++i) make(i);
    // The first half goes whole (its slabs empty), of the rest every third.
    for (int i = 0; i < kCount; ++i) {
        // Of 60000 nodes, the first 30000 go and then 10000 of the other half. The second half
        // keeps two nodes of three, so its freed cells lie between live ones.
        if (i < kCount / 2 || i % 3 == 0) nodes[static_cast<std::size_t>(i)].reset();
    }
    for (int i = 0; i < kCount; ++i) {
        // Refills the 40000 gaps, so that freed cells can be handed out again while 20000 older
        // nodes are still in use.
        if (!nodes[static_cast<std::size_t>(i)]) make(i);
    }
    std::set<const TreeNode*> seen;
    for (int i = 0; i < kCount; ++i) {
        const TreeNode& n = *nodes[static_cast<std::size_t>(i)];
        ASSERT_EQ(n.id, i);
        ASSERT_EQ(n.text, "n" + std::to_string(i));
        seen.insert(&n);
    }
    // A set holds each address once, so fewer than 60000 would mean two nodes in one place.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCount));
}

}  // namespace
