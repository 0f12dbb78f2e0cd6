#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tree/tree_fixture.h"
#include "records/kinds.h"
#include "tree/checking.h"
#include "tree/selection_records.h"

namespace vmx::tree::test {
namespace {

// Plant/W/R with points P1 (m1, template t1, tacho k1) and P2 (m2): the loader takes the
// measurements of the working set, in tree order, by the command's rules.
class SelectionRecordsTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        const auto p = CreateNode(ctx_, 0, "Plant", 0);
        const auto r = CreateNode(ctx_, 2, "R", CreateNode(ctx_, 1, "W", p));
        const auto p1 = CreateNode(ctx_, 3, "P1", r);
        const auto p2 = CreateNode(ctx_, 3, "P2", r);
        Measure(ctx_, p1, "m1");
        Measure(ctx_, p1, "t1", true);
        MeasurementRow tacho;
        tacho.pointId = p1;
        tacho.name = "k1";
        tacho.kind = records::DataKindTacho;
        tacho.creationDate = 40000;
        tacho.header.assign(74, 0);
        k1_ = StoreMeasurement(ctx_, tacho);
        Measure(ctx_, p2, "m2");
        Load(tree_);
    }
    static std::vector<std::string> Names(const SelectionRecords& s) {
        std::vector<std::string> names;
        for (const auto& r : s.records) {
            EXPECT_TRUE(r->Loaded) << r->Name;
            names.push_back(r->Name);
        }
        return names;
    }
    static std::vector<std::string> Skipped(const SelectionRecords& s) {
        std::vector<std::string> out;
        for (const auto& k : s.skipped) out.push_back(k.path + ": " + SkipReasonText(k.reason));
        return out;
    }
    const TreeNode* At(std::string_view path) { return Node(tree_, path); }

    PlantTree tree_{kMainTree, ctx_};
    std::int64_t k1_ = 0;
};

// Checked nodes win over the selected node; either way the records come in tree order, each once,
// whatever the order of checking or of the paths given.
TEST_F(SelectionRecordsTest, WorkingSetInTreeOrder) {
    const RecordRules all;
    tree_.Select(Node(tree_, "Plant/W/R/P2"));
    EXPECT_EQ(Names(LoadSelectionRecords(tree_, WorkingNodes(tree_), all)), (std::vector<std::string>{"m2"}));

    CheckNode(tree_, Node(tree_, "Plant/W/R/P2"));
    CheckNode(tree_, Node(tree_, "Plant/W/R/P1"));
    tree_.Select(Node(tree_, "Plant/W/R/P2"));
    const std::vector<std::string> everything{"m1", "t1", "k1", "m2"};
    EXPECT_EQ(Names(LoadSelectionRecords(tree_, WorkingNodes(tree_), all)), everything);

    const std::vector<const TreeNode*> paths{At("Plant/W/R/P2"), At("Plant/W/R/P1/k1"), At("Plant")};
    EXPECT_EQ(Names(LoadSelectionRecords(tree_, paths, all)), everything);

    UnselectAll(tree_);
    tree_.Select(nullptr);
    EXPECT_TRUE(WorkingNodes(tree_).empty());
    EXPECT_TRUE(LoadSelectionRecords(tree_, WorkingNodes(tree_), all).records.empty());
}

// What the rules leave out is listed with its path and reason, in tree order; a node whose row has
// gone from the database is reported, not taken.
TEST_F(SelectionRecordsTest, SkipRulesAndReasons) {
    RawSql(ctx_).Exec("DELETE FROM Measurements WHERE ID = " + std::to_string(k1_));
    const std::vector<const TreeNode*> plant{At("Plant")};
    const auto fftOnly = [](int kind) { return kind == records::DataKindFft; };
    const std::string gone = "Plant/W/R/P1 (k1): " + SkipReasonText(SkipReason::Unreadable);
    const struct {
        bool templates;
        std::function<bool(int)> kinds;
        std::vector<std::string> names;
        std::vector<std::string> skipped;
    } cases[] = {
        {true, {}, {"m1", "t1", "m2"}, {gone}},
        {false, {}, {"m1", "m2"}, {"Plant/W/R/P1 (t1): " + SkipReasonText(SkipReason::Template), gone}},
        {true, [](int kind) { return kind == records::DataKindTacho; }, {},
         {"Plant/W/R/P1 (m1): " + SkipReasonText(SkipReason::Kind), "Plant/W/R/P1 (t1): " + SkipReasonText(SkipReason::Kind),
          gone, "Plant/W/R/P2 (m2): " + SkipReasonText(SkipReason::Kind)}},
        {false, fftOnly, {"m1", "m2"}, {"Plant/W/R/P1 (t1): " + SkipReasonText(SkipReason::Template), gone}},
    };
    for (const auto& c : cases) {
        RecordRules rules;
        rules.templates = c.templates;
        rules.kinds = c.kinds;
        const SelectionRecords loaded = LoadSelectionRecords(tree_, plant, rules);
        EXPECT_EQ(Names(loaded), c.names) << c.templates;
        EXPECT_EQ(Skipped(loaded), c.skipped) << c.templates;
    }
}

}  // namespace
}  // namespace vmx::tree::test
