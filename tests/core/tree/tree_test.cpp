#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "app/log.h"
#include "base/error.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/versions.h"
#include "tree/checking.h"
#include "tree/name_rules.h"
#include "tree/node_paths.h"
#include "tree/tree_commands.h"
#include "tree/tree_loader.h"

namespace {

namespace fs = std::filesystem;
using namespace vmx::tree;
using namespace vmx::storage;
using vmx::app::Button;

// Answers questions and name dialogs from scripts; remembers what was asked.
class Script final : public vmx::app::Prompter {
public:
    std::deque<Button> buttons;
    std::deque<std::optional<std::string>> texts;
    std::optional<fs::path> folder;
    std::vector<std::string> asked;
    Button Ask(vmx::app::MessageKind, const std::string& text, const std::vector<Button>&) override {
        asked.push_back(text);
        if (buttons.empty()) return Button::No;
        const Button b = buttons.front();
        buttons.pop_front();
        return b;
    }
    std::optional<fs::path> ChooseFolder(const std::string&, const fs::path& start, bool) override {
        asked.push_back("folder " + start.string());
        return folder;
    }
    std::optional<fs::path> ChooseFile(const std::string&, const fs::path&, const std::string&, bool) override {
        return {};
    }
    std::optional<std::string> InputText(const std::string& caption, const std::string&, const std::string&) override {
        asked.push_back(caption);
        if (texts.empty()) return std::nullopt;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }
};

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vmx_tree_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        vmx::app::SetLogFile(root_ / "Velmorix.log");
        MakeDatabase(root_ / "Data", ctx_);
        MakeDatabase(root_ / "Other", other_);
    }
    void TearDown() override {
        ctx_.CloseAll();
        other_.CloseAll();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static void MakeDatabase(const fs::path& folder, TdmData& ctx) {
        fs::create_directories(folder);
        {
            SqliteDb db(folder / kDatabaseFileName, OpenMode::Create);
            CreateSchema(db);
            db.Exec("INSERT INTO Config (device_id, db_ver, db_crc, db_type, db_state) VALUES ('0', '3.6', 0, 1, 1)");
        }
        ctx.SetFolder(folder);
    }
    void Load(PlantTree& tree) {
        Script none;
        vmx::app::NullProgress progress;
        ASSERT_TRUE(LoadTree(tree, none, progress));
    }
    std::int64_t Count(TdmData& ctx, const std::string& sql) {
        Statement st(ctx.Db(), sql);
        st.Step();
        return st.GetInt(0);
    }
    std::int64_t Measure(TdmData& ctx, std::int64_t point, const std::string& name, bool templ = false) {
        NewMeasurement m;
        m.pointId = point;
        m.name = name;
        m.kind = 4;
        m.isTemplate = templ;
        m.alarm = templ ? 0 : 2;
        if (!templ) m.creationDate = 40000;
        m.header.assign(74, 0);
        return StoreMeasurement(ctx, m);
    }
    // Plant/W/R/P with two measurements; returns the IDs.
    std::array<std::int64_t, 5> Sample(TdmData& ctx) {
        const auto p = CreateNode(ctx, 0, "Plant", 0);
        const auto w = CreateNode(ctx, 1, "W", p);
        const auto r = CreateNode(ctx, 2, "R", w);
        const auto pt = CreateNode(ctx, 3, "P", r);
        const auto m = Measure(ctx, pt, "m");
        Measure(ctx, pt, "t", true);
        return {p, w, r, pt, m};
    }
    // name (level image overlay) children... for comparing whole trees.
    static std::string Dump(const PlantTree& tree) {
        std::string out;
        tree.ForEach([&](TreeNode& n) {
            out += std::string(static_cast<std::size_t>(n.level) * 2, ' ') + n.text + " i" + std::to_string(n.Image());
            if (n.state >= 0) out += " s" + std::to_string(n.state);
            if (n.bold) out += " b";
            if (n.overlay != Overlay::None) out += " o" + std::to_string(static_cast<int>(n.overlay));
            out += "\n";
        });
        return out;
    }
    TreeNode* Node(PlantTree& tree, std::string_view path) {
        auto key = ResolveNodePath(tree.Context(), path);
        return key ? tree.Find(key->level, key->id) : nullptr;
    }

    fs::path root_;
    TdmData ctx_{"Session_1", "VELMRX_DATA"};
    TdmData other_{"Session_3", "VELMRX_ANOTHER"};
};

TEST_F(TreeTest, EmptyDatabaseShowsOnePlaceholderRoot) {
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    EXPECT_EQ(Dump(tree), "---------- i0\n");
}

TEST_F(TreeTest, LooksPlaceholdersAndDeletedNodes) {
    const auto ids = Sample(ctx_);
    const auto empty = CreateNode(ctx_, 1, "Empty", ids[0]);
    const auto pt2 = CreateNode(ctx_, 3, "Masked", ids[2]);
    ctx_.InsertRow("MaskLinks", {{"PID", pt2}, {"MID", std::int64_t{5}}});
    ctx_.UpdateWhere("Location", {{"ALARM", std::int64_t{2}}}, {{"ID", pt2}});
    MarkDeleted(ctx_, empty, 1);

    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    EXPECT_EQ(Dump(tree),
              "Plant i0\n  W i1\n    R i2\n      P i3 s0\n        m i4 s2\n        t i4 s0 b\n      Masked i3 s8\n");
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
    tree.filter = [](int level, const PlantRow& row) { return !(level == 0 && row.name == "Hidden"); };
    Load(tree);
    tree.Select(tree.Find(4, ids[4]));
    ASSERT_NE(tree.Selected(), nullptr);
    Load(tree);
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_EQ(tree.Selected()->id, ids[4]);
    EXPECT_EQ(tree.Roots().size(), 1u);
    // The selected measurement gone: the deepest remaining node of its path is selected.
    MarkDeleted(ctx_, ids[4], 4);
    Load(tree);
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_EQ(tree.Selected()->level, 3);
}

TEST_F(TreeTest, DatabaseNeedingUpgradeCancelsSilently) {
    Sample(ctx_);
    ctx_.Db().Exec("UPDATE Config SET db_ver = '3.51'");
    PlantTree tree(kMainTree, ctx_);
    Script none;
    vmx::app::NullProgress progress;
    EXPECT_THROW(LoadTree(tree, none, progress), vmx::SilentCancel);
}

TEST_F(TreeTest, AddingNodesWithNameRules) {
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    tree.Select(tree.Roots().front().get());  // the placeholder
    Script s;
    s.texts = {"Завод \"1\" 🚀"};
    TreeNode* plant = AddNode(tree, s);
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(s.asked.at(0), "Enter the name of the of the first level");
    EXPECT_EQ(Dump(tree), "Завод \"1\" 🚀 i0\n  ---------- i1\n");
    EXPECT_EQ(FindNodeByName(ctx_, 0, "Завод \"1\" 🚀", false), plant->id);

    // A duplicate is refused and asked again; the same refused name twice gives up.
    tree.Select(plant);
    s.texts = {"Завод \"1\" 🚀", "Second"};
    ASSERT_NE(AddNode(tree, s), nullptr);
    EXPECT_EQ(s.asked.at(s.asked.size() - 2), "This name alredy exists. Duplicate names on same level not allowed.");
    s.texts = {"Second", "Second"};
    EXPECT_EQ(AddNode(tree, s), nullptr);
    s.texts = {""};
    EXPECT_EQ(AddNode(tree, s), nullptr);
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Factory"), 2);

    // Route names without international characters unless allowed.
    EXPECT_EQ(FilterTypedName("Маршрут R1", 2, false), " R1");
    EXPECT_EQ(FilterTypedName("Маршрут R1", 1, false), "Маршрут R1");
    EXPECT_EQ(FilterTypedName("Маршрут R1", 2, true), "Маршрут R1");

    // Rename limits the length of the level.
    tree.Select(plant);
    s.texts = {std::string(30, 'x')};
    ASSERT_TRUE(RenameSelected(tree, s));
    EXPECT_EQ(plant->text, std::string(20, 'x'));
    EXPECT_EQ(ReadNodeRow(ctx_, 0, plant->id)->name, std::string(20, 'x'));
}

TEST_F(TreeTest, TemplatesByModel) {
    const auto ids = Sample(ctx_);
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    TreeNode* point = tree.Find(3, ids[3]);
    TreeNode* t1 = AddTemplate(tree, point, {1, 6, std::nullopt});
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->text, "1899/12/30 00:00:00 - Time function F(t)");
    EXPECT_TRUE(t1->bold);
    TreeNode* t5 = AddTemplate(tree, point, {5, 4, std::nullopt});
    EXPECT_EQ(t5->text, "M356(A)-FFT-2");  // two templates before it
    EXPECT_THROW(AddTemplate(tree, point, {5, 3, std::nullopt}), vmx::Error);

    std::array<std::uint8_t, 74> shown{};
    shown[0] = 0xFF;
    shown[15] = 0xFF;
    const auto h4 = TemplateHeader({5, 4, shown});
    EXPECT_EQ(h4[0], 0xFE);
    EXPECT_EQ(h4[15], 3 | 20);
    const auto h3 = TemplateHeader({1, 3, std::nullopt});
    EXPECT_EQ(h3[0], 1);
    EXPECT_EQ(h3[15], 4);
    EXPECT_EQ(TemplateHeader({1, 6, std::nullopt})[1], 0x10);
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements WHERE IS_TEMPLATE = 1 AND CREATION_DATE IS NULL AND "
                          "ALARM = 0 AND length(HEADER) = 74"),
              3);
}

TEST_F(TreeTest, DeleteAndRestoreFollowTheParentChain) {
    const auto ids = Sample(ctx_);
    const auto m2 = Measure(ctx_, ids[3], "sibling");
    PlantTree tree(kMainTree, ctx_);
    tree.showDeleted = true;
    Load(tree);
    tree.Select(tree.Find(2, ids[2]));
    EXPECT_EQ(DeleteWorkingSet(tree), 1);
    EXPECT_EQ(tree.Find(4, ids[4])->Image(), 34);
    EXPECT_EQ(tree.Find(2, ids[2])->Image(), 32);
    EXPECT_EQ(DeleteWorkingSet(tree), 0);  // already marked: never deleted for good here
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Routes"), 1);

    tree.Select(tree.Find(4, ids[4]));
    Script s;
    EXPECT_EQ(RestoreWorkingSet(tree, s), 3);  // the route, the point and the measurement
    EXPECT_TRUE(s.asked.empty());              // level 4: nothing to ask
    EXPECT_FALSE(IsMarkedDeleted(ctx_, ids[2], 2));
    EXPECT_FALSE(IsMarkedDeleted(ctx_, ids[4], 4));
    EXPECT_TRUE(IsMarkedDeleted(ctx_, m2, 4));
    EXPECT_FALSE(tree.Find(3, ids[3])->deleted);

    // Without ShowDeleted the deleted node leaves the tree and a placeholder stands in.
    tree.showDeleted = false;
    Load(tree);
    tree.Select(tree.Find(2, ids[2]));
    DeleteWorkingSet(tree);
    EXPECT_EQ(Dump(tree), "Plant i0\n  W i1\n    ---------- i2\n");

    // Restoring a route with Yes restores its descendants too.
    tree.showDeleted = true;
    Load(tree);
    tree.Select(tree.Find(2, ids[2]));
    s.buttons = {Button::Yes};
    RestoreWorkingSet(tree, s);
    EXPECT_EQ(s.asked.back(), "Do you want to restore with underlying nodes?");
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM DeletedNodes"), 0);
}

TEST_F(TreeTest, PurgeWithBackupFolderNaming) {
    const auto ids = Sample(ctx_);
    fs::create_directories(root_ / "Data.dbk");
    PlantTree tree(kMainTree, ctx_);
    tree.showDeleted = true;
    Load(tree);
    tree.Select(tree.Find(4, ids[4]));
    DeleteWorkingSet(tree);
    EXPECT_EQ(PurgeBackupFolder(root_ / "Data/"), root_ / "Data.dbk1");

    Script no;
    vmx::app::NullProgress progress;
    no.buttons = {Button::No};
    EXPECT_FALSE(PurgeDeletedNodes(tree, true, no, progress));
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements"), 2);

    Script s;
    s.buttons = {Button::Yes, Button::Yes};
    s.folder = root_ / "Data.dbk1";
    ASSERT_TRUE(PurgeDeletedNodes(tree, true, s, progress));
    EXPECT_EQ(s.asked.at(2), "folder " + (root_ / "Data.dbk1").string());
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements"), 1);
    EXPECT_EQ(tree.Find(4, ids[4]), nullptr);
    // The backup still holds the purged row.
    TdmData backup("b", "b");
    backup.SetFolder(root_ / "Data.dbk1");
    EXPECT_EQ(Count(backup, "SELECT COUNT(*) FROM Measurements"), 2);
}

TEST_F(TreeTest, PurgeBelowTheSelectionKeepsOtherMarkedNodes) {
    const auto ids = Sample(ctx_);
    const auto other = Measure(ctx_, CreateNode(ctx_, 3, "P2", ids[2]), "m2");
    PlantTree tree(kMainTree, ctx_);
    tree.showDeleted = true;
    Load(tree);
    for (auto id : {ids[4], other}) {
        tree.Select(tree.Find(4, id));
        DeleteWorkingSet(tree);
    }
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM DeletedNodes"), 2);

    tree.Select(tree.Find(3, ids[3]));
    Script s;
    s.buttons = {Button::Yes, Button::No};  // purge, no backup
    vmx::app::NullProgress progress;
    ASSERT_TRUE(PurgeDeletedNodes(tree, false, s, progress));
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements WHERE ID = " + std::to_string(ids[4])), 0);
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM Measurements WHERE ID = " + std::to_string(other)), 1);
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM DeletedNodes"), 1);
}

TEST_F(TreeTest, CopyNamesMasksAndPictures) {
    const auto ids = Sample(ctx_);
    const auto w = ids[1];
    CreateNode(ctx_, 2, "R1", w);
    const auto w2 = CreateNode(ctx_, 1, "W2", ids[0]);
    CreateNode(ctx_, 2, "R", w2);
    SetPictureLink(ctx_, ids[2], 2, {9, 1, 2, 3, 4, true});
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    Script s;
    s.buttons = {Button::No};
    TreeNode* copy = CopySubtree(tree, tree.Find(2, ids[2]), tree.Find(1, w), CopyMode::Ask, s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text, "R2");
    EXPECT_EQ(s.asked.at(0), "There is a node with a same name! Doyou want to replace it?");
    EXPECT_EQ(GetPictureLink(ctx_, copy->id, 2)->pictureId, 9);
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
    tree.Find(2, ids[2])->text = "R2";  // a source named like the target
    ASSERT_NE(CopySubtree(tree, tree.Find(2, ids[2]), tree.Find(1, w), CopyMode::Replace, s), nullptr);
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
    save.pointId = ids[3];
    save.type = 2;
    save.lines = 400;
    const auto mask = ctx_.SaveMask(body, save);
    ASSERT_GT(mask, 0);
    // The measurement: an FFT spectrum of 400 lines.
    ctx_.UpdateWhere("Measurements", {{"HEADER", Blob(74, 0)}}, {{"ID", ids[4]}});
    PlantTree tree(kMainTree, ctx_);
    Load(tree);
    Script s;
    ASSERT_NE(CopySubtree(tree, tree.Find(4, ids[4]), tree.Find(3, target), CopyMode::Ask, s), nullptr);
    EXPECT_EQ(Count(ctx_, "SELECT COUNT(*) FROM MaskLinks WHERE PID = " + std::to_string(target) +
                              " AND MID = " + std::to_string(mask)),
              1);
}

TEST_F(TreeTest, FailuresInTheMiddleLeaveDatabaseAsBefore) {
    const auto ids = Sample(ctx_);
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
    SetPictureLink(ctx_, ids[2], 2, {1, 0, 0, 1, 1, false});
    const auto counts = rows(ctx_);
    ctx_.Db().Exec(
        "CREATE TRIGGER forced BEFORE INSERT ON Measurements WHEN NEW.Name = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    Script s;
    EXPECT_THROW(CopySubtree(tree, tree.Find(2, ids[2]), tree.Find(1, ids[1]), CopyMode::Ask, s), DbError);
    EXPECT_EQ(rows(ctx_), counts);
    EXPECT_EQ(Dump(tree), before);

    // Transfer into another database failing half-way leaves the target as it was.
    other_.Db().Exec(
        "CREATE TRIGGER forced BEFORE INSERT ON Measurements WHEN NEW.Name = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    PlantTree target(kAdditionalTree, other_);
    Load(target);
    EXPECT_THROW(TransferSubtree(tree, tree.Find(0, ids[0]), target, nullptr), DbError);
    EXPECT_EQ(Count(other_, "SELECT COUNT(*) FROM Factory") + Count(other_, "SELECT COUNT(*) FROM Measurements"), 0);
    EXPECT_EQ(Dump(target), "---------- i0\n");
}

TEST_F(TreeTest, TransferMergesByNameAndUnmarks) {
    const auto ids = Sample(ctx_);
    const auto dp = CreateNode(other_, 0, "Plant", 0);
    const auto dw = CreateNode(other_, 1, "W", dp);
    CreateNode(other_, 2, "Kept", dw);
    MarkDeleted(other_, dw, 1);
    PlantTree source(kMainTree, ctx_);
    PlantTree target(kAdditionalTree, other_);
    target.showDeleted = true;
    Load(source);
    Load(target);
    TreeNode* moved = TransferSubtree(source, source.Find(0, ids[0]), target, nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->id, dp);
    EXPECT_EQ(Count(other_, "SELECT COUNT(*) FROM Factory"), 1);
    EXPECT_EQ(Count(other_, "SELECT COUNT(*) FROM Workshop"), 1);
    EXPECT_EQ(Count(other_, "SELECT COUNT(*) FROM Measurements"), 2);
    EXPECT_FALSE(IsMarkedDeleted(other_, dw, 1));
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
    EXPECT_EQ(DropActionFor(tree, route, tree, ws2, false), DropAction::Move);
    EXPECT_EQ(DropActionFor(tree, route, tree, ws2, true), DropAction::CopyReplace);
    EXPECT_EQ(DropActionFor(tree, route, other, other.Roots().front().get(), false), DropAction::None);
    EXPECT_EQ(DropActionFor(tree, tree.Find(0, ids[0]), other, other.Roots().front().get(), false),
              DropAction::Transfer);
    EXPECT_EQ(DropActionFor(tree, route, tree, tree.Find(0, ids[0]), false), DropAction::None);
    EXPECT_EQ(DropActionFor(tree, ws2->children.front().get(), tree, ws2, false), DropAction::None);

    Script s;
    ASSERT_EQ(Drop(tree, route, tree, ws2, false, s), route);
    EXPECT_EQ(ReadNodeRow(ctx_, 2, ids[2])->pid, w2);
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
    EXPECT_EQ(tree.checked.size(), 4u);
    EXPECT_EQ(r4->overlay, Overlay::CheckedDeleted);
    EXPECT_EQ(r4->Image(), 2);  // checked: no deleted picture
    // Checking a plant at check level 2 checks its routes, which are already checked.
    CheckNode(tree, tree.Find(0, p));
    EXPECT_EQ(tree.checked.size(), 4u);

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
    EXPECT_FALSE(WorkingLevel(tree));

    // "Select levels" on a workshop checks its routes and expands it.
    SelectLevels(tree, tree.Find(1, w));
    EXPECT_EQ(tree.checked.size(), 4u);
    EXPECT_TRUE(tree.Find(3, pt)->expanded);
}

TEST_F(TreeTest, PathsResolveLiterally) {
    const auto p = CreateNode(ctx_, 0, "A/B", 0);
    const auto w = CreateNode(ctx_, 1, "100% 'x'", p);
    EXPECT_EQ(ResolveNodePath(ctx_, "A\\/B/100% 'x'"), (NodeKey{1, w}));
    EXPECT_EQ(ResolveNodePath(ctx_, "#1:" + std::to_string(w)), (NodeKey{1, w}));
    EXPECT_FALSE(ResolveNodePath(ctx_, "A\\/B/100%"));
    EXPECT_FALSE(ResolveNodePath(ctx_, "#1:999"));
    for (auto bad : {"", "a//b", "a\\", "#9:1", "#1:", "#x:1", "a/b/c/d/e/f"})
        EXPECT_THROW(ResolveNodePath(ctx_, bad), vmx::Error) << bad;
    EXPECT_EQ(JoinNodePath({"A/B", "c\\d"}), "A\\/B/c\\\\d");
}

}  // namespace
