/*
 * Gives each test two fresh SQLite databases in one temporary folder, plus helpers that write
 * rows, load a tree and read results back. SetUp creates both and points ctx_ and other_ at them;
 * TearDown closes these contexts before the folder goes. Rows are written straight to the tables,
 * so a tree shows them after the next Load. Dump turns a loaded tree into text for comparison with
 * one string.
 */
#pragma once
// A main and another database in a temporary folder, with the tree's loading and sample nodes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/interaction.h"
#include "app/log.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "support/raw_sql.h"
#include "support/scripted_prompter.h"
#include "tree/node_paths.h"
#include "tree/plant_tree.h"
#include "tree/tree_loader.h"

namespace vmx::tree::test {

namespace fs = std::filesystem;
using namespace vmx::storage;
using vmx::app::Button;
using vmx::test::ScriptedPrompter;

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array; afterwards
        // it holds the folder's path.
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
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static void MakeDatabase(const fs::path& folder, TdmData& ctx) {
        fs::create_directories(folder);
        {
            // The block closes this creating connection before the context is pointed at the
            // folder.
            SqliteDb db(folder / kDatabaseFileName, OpenMode::Create);
            CreateSchema(db);
            db.Exec("INSERT INTO Config (device_id, db_ver, db_crc, db_type, db_state) VALUES ('0', '3.6', 0, 1, 1)");
        }
        ctx.SetFolder(folder);
    }
    void Load(PlantTree& tree) {
        ScriptedPrompter none(Button::No);
        vmx::app::NullProgress progress;
        // An ASSERT in a helper leaves the helper alone; the calling test still runs on.
        ASSERT_TRUE(LoadTree(tree, none, progress));
    }
    std::int64_t Count(TdmData& ctx, const std::string& sql) {
        Statement st(RawSql(ctx), sql);
        st.Step();
        return st.GetInt(0);
    }
    std::int64_t Measure(TdmData& ctx, std::int64_t point, const std::string& name, bool templ = false) {
        MeasurementRow m;
        m.pointId = point;
        m.name = name;
        m.kind = 4;
        m.isTemplate = templ;
        // A plain measurement gets alarm 2, which Dump prints as " s2"; a template gets 0 and no
        // creation date.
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
        // The index equals the level, so ids[4] is measurement "m"; the template's ID is not
        // returned.
        return {p, w, r, pt, m};
    }
    // name (level image overlay) children... for comparing whole trees.
    static std::string Dump(const PlantTree& tree) {
        std::string out;
        tree.ForEach([&](TreeNode& n) {
            // Two spaces per level: a measurement with image 4 and state 2 gives "        m i4
            // s2". A negative state is left out.
            out += std::string(static_cast<std::size_t>(n.level) * 2, ' ') + n.text + " i" + std::to_string(n.Image());
            if (n.state >= 0) out += " s" + std::to_string(n.state);
            if (n.bold) out += " b";
            if (n.overlay != Overlay::None) out += " o" + std::to_string(static_cast<int>(n.overlay));
            out += "\n";
        });
        return out;
    }
    TreeNode* Node(PlantTree& tree, std::string_view path) {
        // The path is resolved in the database, then looked up in the tree; null means that either
        // step found nothing.
        auto key = ResolveNodePath(tree.Context(), path);
        return key ? tree.Find(key->level, key->id) : nullptr;
    }

    fs::path root_;
    TdmData ctx_{"Session_1", "VELMRX_DATA"};
    TdmData other_{"Session_3", "VELMRX_ANOTHER"};
};

}  // namespace vmx::tree::test
