/*
 * Answers three independent questions about a database file, each through a short-lived read-only
 * connection of its own. A vmx::Error becomes a return value: nullopt from the counts and the
 * check, false from the clean-close question. The check turns the damage list of CheckTables into
 * verdicts.
 */
#include "storage/file_survey.h"

#include <algorithm>

#include "base/error.h"
#include "storage/integrity.h"
#include "storage/sqlite_db.h"

namespace vmx::storage {

std::optional<std::map<std::string, std::int64_t>> TableRowCounts(const std::filesystem::path& file) {
    std::map<std::string, std::int64_t> tables;
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing; it counts as no file.
    if (!std::filesystem::is_regular_file(file, ec)) return tables;
    try {
        SqliteDb db(file, OpenMode::ReadOnly);
        for (const std::string& name : db.ListTables()) {
            // The name comes from the file's own catalogue.
            Statement st(db, "SELECT count(*) FROM " + QuoteIdentifier(name));
            st.Step();
            tables[name] = st.GetInt(0);
        }
    } catch (const vmx::Error&) {
        // Counts gathered before the failure are dropped, so a partial map never looks complete.
        return std::nullopt;
    }
    return tables;
}

std::optional<std::vector<TableVerdict>> CheckFileTables(const std::filesystem::path& file,
                                                         std::span<const std::string> tables) {
    std::vector<TableVerdict> verdicts;
    try {
        SqliteDb db(file, OpenMode::ReadOnly);
        const std::vector<std::string_view> names(tables.begin(), tables.end());
        // Without a stop callback CheckTables doesn't return nullopt; an empty list means sound.
        std::vector<TableDamage> damage = CheckTables(db, names).value_or(std::vector<TableDamage>{});
        for (const std::string& table : tables) {
            TableVerdict& v = verdicts.emplace_back();
            v.table = table;
            v.present = db.TableExists(table);
            // A missing table is therefore unsound with an empty report.
            v.sound = v.present;
            for (const TableDamage& d : damage) {
                if (d.table != table) continue;
                v.sound = false;
                v.report = d.report;
            }
        }
        for (const TableDamage& d : damage) {
            const bool listed = std::find(tables.begin(), tables.end(), d.table) != tables.end();
            // With tables {"A"} and damage only in sqlite_sequence, A stays sound and a second
            // verdict follows.
            if (!listed) verdicts.push_back({d.table, true, false, d.report});
        }
    } catch (const vmx::Error&) {
        return std::nullopt;
    }
    return verdicts;
}

bool FileClosedCleanly(const std::filesystem::path& file) {
    try {
        SqliteDb db(file, OpenMode::ReadOnly);
        return ClosedCleanly(db);
    } catch (const vmx::Error&) {
        return false;
    }
}

}  // namespace vmx::storage
