#include "reports/common.h"

#include "base/display_format.h"
#include "base/number_format.h"
#include "base/plant_levels.h"
#include "records/attributes.h"
#include "records/parameter_list.h"
#include "app/texts.h"

namespace vmx::reports {

Document NewDocument(const std::string& title, const ReportSettings& settings, bool landscape) {
    Document doc;
    doc.name = title;
    doc.title = title;
    doc.landscape = landscape;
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
    if (const auto* i = std::get_if<std::int64_t>(&cell)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&cell)) return base::ShownPicture(picture, *d);
    if (const auto* s = std::get_if<std::string>(&cell)) return *s;
    return {};
}

std::optional<std::string> SkipReason(const records::TNodeData& rec, std::initializer_list<int> kinds) {
    if (rec.Level != kLevelMeasurement) return app::Tr("rptSkipLevel");
    if (rec.IsTemplate) return app::Tr("rptSkipTemplate");
    for (int k : kinds)
        if (rec.DataKind == k) return std::nullopt;
    return app::Tr("rptSkipKind");
}

}  // namespace vmx::reports
