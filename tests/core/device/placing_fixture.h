#pragma once
// Shared pieces of the placing tests: a real database in a temporary folder, the plant it holds
// as indented text, and a prompter with scripted answers that remembers what it was asked.
#include <gtest/gtest.h>

#include <optional>
#include <type_traits>
#include <variant>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/home.h"
#include "app/interaction.h"
#include "core/device/device_test_support.h"
#include "storage/dm_data.h"
#include "base/plant_levels.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "support/scripted_prompter.h"
#include "support/raw_sql.h"

namespace vmx::test {

// A database of the current schema in a folder of its own.
class PlacingDb {
public:
    // `create`: a new database; else the one already in the folder.
    explicit PlacingDb(const std::filesystem::path& folder, bool create = true, const char* alias = "VELMRX_TEST")
        : ctx("Session_test", alias) {
        std::filesystem::create_directories(folder);
        if (create) {
            storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
            storage::CreateSchema(db);
        }
        ctx.SetFolder(folder);
        app::DefaultPrompter never(false);
        ctx.OpenAllTables(never);
    }
    ~PlacingDb() { ctx.CloseAll(); }

    std::int64_t Count(const std::string& sql) {
        storage::Statement st(storage::RawSql(ctx), sql);
        st.Step();
        return st.GetInt(0);
    }
    // Every node by level, indented, children in ID order.
    std::string Plant() {
        std::ostringstream out;
        Walk(0, 0, 0, out);
        return out.str();
    }
    // Every stored measurement, in ID order.
    std::vector<vmx::records::MeasurementRow> Measurements() {
        std::vector<vmx::records::MeasurementRow> rows;
        storage::ForEachPlantRow(ctx, vmx::kLevelMeasurement, [&](const storage::PlantRow& r) {
            if (auto row = storage::ReadMeasurementRow(ctx, r.id)) rows.push_back(std::move(*row));
        });
        return rows;
    }
    // Every row of every plant level and of the node-keyed tables, for before/after comparisons.
    std::string Dump() {
        std::ostringstream out;
        for (const char* table : {"Factory", "Workshop", "Routes", "Location", "Measurements", "Alarms", "DeletedNodes"}) {
            storage::Statement st(storage::RawSql(ctx), std::string("SELECT * FROM ") + table + " ORDER BY rowid");
            while (st.Step()) {
                out << table;
                for (int column = 0; column < st.ColumnCount(); ++column) {
                    out << ' ' << st.ColumnName(column) << '=';
                    std::visit(
                        [&out](const auto& v) {
                            using T = std::decay_t<decltype(v)>;
                            if constexpr (std::is_same_v<T, std::monostate>) out << "null";
                            else if constexpr (std::is_same_v<T, storage::Blob>) out << "blob" << v.size() << ':' << Sum(v);
                            else out << v;
                        },
                        st.Get(column));
                }
                out << '\n';
            }
        }
        return out.str();
    }

    storage::TdmData ctx;

private:
    static unsigned Sum(const storage::Blob& b) {
        unsigned s = 0;
        for (auto c : b) s = s * 31 + c;
        return s;
    }
    void Walk(int level, std::int64_t parent, int depth, std::ostringstream& out) {
        for (const auto& row : storage::ReadChildRows(ctx, level, parent)) {
            out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << row.name << '\n';
            if (level < 4) Walk(level + 1, row.id, depth + 1, out);
        }
    }
};

}  // namespace vmx::test
