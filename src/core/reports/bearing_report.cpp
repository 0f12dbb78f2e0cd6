/*
 * Prints one group per bearing record: date, the two levels, a result text and a pair of bars.
 * Thresholds start from built-in values and are replaced by those of the measurement point when a
 * database is given and the point is found. They yield a zone for each level, and the zones select
 * the texts and the part of the scale that a bar shows. Records of another kind or outside the
 * requested period are listed as skipped.
 */
#include "reports/bearing_report.h"

#include <algorithm>

#include "app/texts.h"
#include "base/display_format.h"
#include "records/headers.h"
#include "records/kinds.h"
#include "reports/common.h"
#include "storage/diagnostics_rows.h"

namespace vmx::reports {
namespace {

constexpr Rgb kRed = 0xE00000, kYellow = 0xF0D000, kGreen = 0x00A000;

// Two bars side by side (dBm, dBc), each as high as its zone share, over a frame per bar.
Drawing ZoneBars(const ZoneBar& m, const ZoneBar& c) {
    Drawing d;
    d.width = 30;
    d.height = 24;
    const ZoneBar* bars[] = {&m, &c};
    for (int i = 0; i < 2; ++i) {
        const double x0 = 4 + i * 14.0, x1 = x0 + 8, bottom = 20, top = 2;
        const double h = (bottom - top) * std::clamp(bars[i]->share, 0.0, 1.0);
        // The y axis grows downward, so the bar rises by subtracting its height from the bottom. A
        // share of 0.5 gives a height of 9 and an upper edge at 11.
        d.shapes.push_back(PolygonShape({{x0, bottom - h}, {x1, bottom - h}, {x1, bottom}, {x0, bottom}}, bars[i]->colour, 0.1));
        d.shapes.push_back(PolygonShape({{x0, top}, {x1, top}, {x1, bottom}, {x0, bottom}}, std::nullopt, 0.2));
        d.shapes.push_back(TextShape(i == 0 ? "dBm" : "dBc", (x0 + x1) / 2, 22.5, 6));
        // The danger sign of the fourth zone.
        if (bars[i]->zone == 4) d.shapes.push_back(TextShape("!", (x0 + x1) / 2, top + 4, 9));
    }
    return d;
}

}  // namespace

// The zone comes from the caller but the colour from the level, so both must rest on the same
// thresholds. With limits 15, 30 and 40, level 20 in zone 2 fills (20 - 15) / (30 - 15), a third
// of the bar, in yellow.
ZoneBar ZoneBarOf(double level, int zone, double t1, double t2, double t3) {
    ZoneBar b;
    b.zone = zone;
    // Limits that are equal or reversed give a full bar, which also avoids dividing by zero.
    auto share = [](double from, double value, double to) { return to > from ? (value - from) / (to - from) : 1.0; };
    switch (zone) {
        case 1: b.share = share(0, level, t1); break;
        case 2: b.share = share(t1, level, t2); break;
        case 3: b.share = share(t2, level, t3); break;
        default: b.share = 1; break;
    }
    b.share = std::clamp(b.share, 0.0, 1.0);
    b.colour = level >= t2 ? kRed : level >= t1 ? kYellow : kGreen;
    return b;
}

// Zones are clamped before they index the texts, so a dBc zone of 4 uses the third text. Each half
// falls back to its built-in text independently, and the built-in advice is added only when the
// type has no lubrication text of its own.
std::string BearingResultText(const diagnostics::LevelThresholds& t, int dbmZone, int dbcZone) {
    const std::size_t mz = static_cast<std::size_t>(std::clamp(dbmZone, 1, 4) - 1);
    const std::size_t cz = static_cast<std::size_t>(std::clamp(dbcZone, 1, 3) - 1);
    std::string bearing = t.dbmRecommend[mz];
    if (bearing.empty()) bearing = app::Tr("rptBearingZone" + std::to_string(mz + 1));
    std::string lubrication = t.dbcRecommend[cz];
    if (lubrication.empty()) {
        lubrication = app::Tr("rptLubricationZone" + std::to_string(cz + 1));
        if (cz > 0) lubrication += " " + app::Tr("rptLubricationAdvice" + std::to_string(cz + 1));
    }
    return bearing + " " + lubrication;
}

Document BuildBearingReport(const ReportInput& in) {
    Document doc = NewDocument(app::Tr("rptBearings"), in.settings);
    if (in.period)
        doc.title += "\n" + app::Tr("rptMeasPeriod") + " " + base::ShownDate(in.period->first) +
                     app::Tr("rptPeriodTo") + base::ShownDate(in.period->second);
    for (const records::TNodeData* rec : in.records) {
        if (auto why = SkipReason(*rec, {records::DataKindBearing})) {
            doc.skipped.emplace_back(rec->Path, *why);
            continue;
        }
        // Both ends belong to the period, as only dates strictly outside it are rejected.
        if (in.period && (rec->CreationDate < in.period->first || rec->CreationDate > in.period->second)) {
            doc.skipped.emplace_back(rec->Path, app::Tr("rptSkipPeriod"));
            continue;
        }
        const records::BearingHeader h(rec->HeaderBytes());
        diagnostics::LevelThresholds t;
        t.dbm = {15, 30, 40};
        t.dbc = {10, 25, std::nullopt};
        // A found point replaces the whole set of thresholds; otherwise the built-in values stay.
        if (in.data != nullptr)
            if (const auto point = storage::MeasurementPointId(*in.data, rec->Id)) t = diagnostics::ThresholdsOf(*in.data, *point);
        const double dbm = h.DBm(), dbc = h.DBc();
        const int mz = t.DbmZone(dbm), cz = t.DbcZone(dbc);
        // A missing threshold becomes 0. Without a third dBc limit, zone 3 would run from 25 to 0,
        // which ZoneBarOf shows as a full bar.
        const double c1 = t.dbc[0].value_or(0), c2 = t.dbc[1].value_or(0), c3 = t.dbc[2].value_or(0);
        Group g;
        g.record = rec->Path;
        g.keepTogether = true;
        g.blocks.push_back(Heading{rec->Path, 1});
        KeyValueList kv;
        kv.rows = {{app::Tr("colDate"), base::ShownDateTime(rec->CreationDate)},
                   {"dBm", std::to_string(h.DBm())},
                   {"dBc", std::to_string(h.DBc())},
                   {app::Tr("rptBearingResult"), BearingResultText(t, mz, cz)}};
        g.blocks.push_back(std::move(kv));
        g.blocks.push_back(ZoneBars(ZoneBarOf(dbm, mz, t.dbm[0], t.dbm[1], t.dbm[2]), ZoneBarOf(dbc, cz, c1, c2, c3)));
        doc.groups.push_back(std::move(g));
        ++doc.printed;
    }
    return doc;
}

}  // namespace vmx::reports
