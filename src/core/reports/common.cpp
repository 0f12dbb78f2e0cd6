/*
 * Turns program settings, node records and record tables into the plain blocks a Document is made
 * of. Table cells share one path: PrintedTable and PrintedSummary hand them to PrintedCell, which
 * settles date cells itself and leaves the rest to CellText with the column's picture. SkipReason
 * is the gate by which builders sort records into printed and skipped ones. The functions return
 * their results by value and keep no state between calls.
 */
#include "reports/common.h"

#include "base/display_format.h"
#include "base/number_format.h"
#include "base/plant_levels.h"
#include "records/attributes.h"
#include "records/parameter_list.h"
#include "app/texts.h"

namespace vmx::reports {

ReportSettings ReportSettingsOf(const app::ProgramSettings& s) {
    ReportSettings r;
    r.printParameters = s.PrintParametersPage;
    r.logoFile = s.LogoFilename;
    r.paperOrientation = s.PaperOrientation;
    r.printMethod = s.PrintMethod;
    return r;
}

Document NewDocument(const std::string& title, const ReportSettings& settings, bool landscape) {
    Document doc;
    doc.name = title;
    doc.title = title;
    doc.landscape = landscape;
    // Width 0 sets no limit, so the height alone bounds the logo. Without a file name doc.logo
    // stays unset.
    if (!settings.logoFile.empty()) doc.logo = Logo{settings.logoFile, 0, kLogoHeight, true};
    return doc;
}

KeyValueList ParametersList(const records::TNodeData& rec, records::MaskNames* masks) {
    KeyValueList list;
    list.caption = app::Tr("rptParameters") + rec.Path;
    list.keyCaption = app::Tr("rptParameter");
    list.valueCaption = app::Tr("rptValue");
    // A record handed to a report stands for an open node.
    if (!rec.Loaded) {
        // The flag is set on a copy because rec is const and belongs to the caller.
        records::TNodeData open = rec;
        open.Loaded = true;
        list.rows = records::BuildParameterRows(&open, masks);
    } else {
        list.rows = records::BuildParameterRows(&rec, masks);
    }
    return list;
}

KeyValueList AttributesList(const records::TNodeData& rec) {
    KeyValueList list;
    const records::RecordTable t = records::ShowAttributes(rec.Attributes);
    for (std::size_t r = 0; r < t.RowCount(); ++r)
        list.rows.emplace_back(CellText(t.Get(r, "AttrName")), CellText(t.Get(r, "AttrValue")));
    return list;
}

std::string CellText(const records::Cell& cell, std::string_view picture) {
    // Integers bypass the picture, so 1200 prints as "1200" whatever picture is passed. A cell
    // that holds none of the three types gives an empty text.
    if (const auto* i = std::get_if<std::int64_t>(&cell)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&cell)) return base::ShownPicture(picture, *d);
    if (const auto* s = std::get_if<std::string>(&cell)) return *s;
    return {};
}

namespace {

std::string PrintedCell(const records::TableColumn& column, const records::Cell& cell) {
    // The column is matched by Name, not by its caption. A Date cell that holds no double falls
    // through to CellText.
    if (const auto* d = std::get_if<double>(&cell); d && column.Name == "Date") return base::ShownDateTime(*d);
    return CellText(cell, column.DisplayFormat.empty() ? "0.####" : column.DisplayFormat);
}

}  // namespace

Table PrintedTable(const records::RecordTable& t, const std::function<bool(std::size_t row)>& keep) {
    Table out;
    std::vector<std::size_t> shown;
    for (std::size_t c = 0; c < t.Columns().size(); ++c)
        if (t.Columns()[c].Visible) {
            shown.push_back(c);
            out.columns.push_back({t.Columns()[c].Caption, t.Columns()[c].Name == "Date" ? 2.0 : 1.0, Align::Right});
        }
    for (std::size_t r = 0; r < t.RowCount(); ++r) {
        // keep receives the row's index in t, not its place in the printed table.
        if (keep && !keep(r)) continue;
        std::vector<std::string> row;
        for (std::size_t c : shown) row.push_back(PrintedCell(t.Columns()[c], t.Get(r, t.Columns()[c].Name)));
        out.rows.push_back(std::move(row));
    }
    return out;
}

KeyValueList PrintedSummary(const records::RecordTable& t) {
    KeyValueList out;
    // Without this return, Get below would ask for row 0 of an empty table.
    if (t.RowCount() == 0) return out;
    for (const records::TableColumn& c : t.Columns())
        if (c.Visible) out.rows.emplace_back(c.Caption, PrintedCell(c, t.Get(0, c.Name)));
    return out;
}

std::optional<std::string> SkipReason(const records::TNodeData& rec, std::initializer_list<int> kinds) {
    // The first failing test gives the reason, so a template of the wrong kind is reported as a
    // template.
    if (rec.Level != kLevelMeasurement) return app::Tr("rptSkipLevel");
    if (rec.IsTemplate) return app::Tr("rptSkipTemplate");
    for (int k : kinds)
        if (rec.DataKind == k) return std::nullopt;
    return app::Tr("rptSkipKind");
}

}  // namespace vmx::reports
