/*
 * Follows chosen frequencies through a point's measurements and prints them. Level 4 records are
 * grouped by measuring point, each point's stored tables are loaded, and every active frequency is
 * looked up in the spectra belonging to its table. The results are held in nested structs, from
 * point to tab to frequency to row, and only then laid out as headings, tables and charts, so the
 * layout step reads no record. The heads of a frequency and the extras of its rows share one index
 * and must be filled from the same list.
 */
#include "reports/summary_report.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/texts.h"
#include "base/date_time.h"
#include "base/display_format.h"
#include "base/rounding.h"
#include "records/headers.h"
#include "records/kinds.h"
#include "reports/common.h"
#include "storage/diagnostics_rows.h"

namespace vmx::reports {
namespace {

using records::TNodeData;

// Any quantity other than V or S falls back to the A array, which may be empty or shorter than X.
const records::ValueArray& OwnValues(const TNodeData& rec) {
    return rec.Quantity == records::QuantityV ? rec.V : rec.Quantity == records::QuantityS ? rec.S : rec.A;
}

// Decimals of a number shown with three at most: none when it is whole at three.
int WholeOrThree(double v) { return Round3(v) == std::round(v) ? 0 : 3; }

// As many decimals as the value needs (at least one) within ten characters.
std::string FrequencyCaption(double hz) {
    // Three is the fallback when one or two decimals lose something: 24.5 stops at one, 24.25 at
    // two, and 24.333 stays at three.
    int decimals = 3;
    for (int d = 1; d < 3; ++d) {
        const double scaled = hz * std::pow(10.0, d);
        // The product is seldom exact in binary, so a tiny distance from a whole number counts as
        // whole.
        if (std::abs(scaled - std::round(scaled)) < 1e-6) {
            decimals = d;
            break;
        }
    }
    // 1234567.125 takes eleven characters with three decimals and so drops to two. One decimal
    // stays even if the text is still too long.
    std::string text = base::ShownText("%1.*f", {decimals, hz});
    while (text.size() > 10 && decimals > 1) text = base::ShownText("%1.*f", {--decimals, hz});
    return text + " " + app::Tr("strUnitHz");
}

// Tabs 0 to 2 serve directly as quantity numbers, in step with SummaryTabOf.
std::string UnitOfTab(int tab) {
    if (tab < 3) return records::QuantityName(tab);
    if (tab == 3) return app::Tr("strIntStateEnv");
    return "dBm/dBc";
}

}  // namespace

double LevelAtFrequency(const TNodeData& rec, double hz) {
    const auto& y = OwnValues(rec);
    // The smallest of the three sizes bounds every index below. A negative point count becomes 0
    // first, because the cast would turn it into a huge size.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(rec.PointCount, 0)), rec.X.size(), y.size()});
    if (n == 0) return 0;
    // The nearest line; on a tie the lower one.
    std::size_t c = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (std::abs(rec.X[i] - hz) < std::abs(rec.X[c] - hz)) c = i;
    double sum = 0;
    // The start is held at 0 because c is unsigned and c - 1 would wrap. With c = 0 and the values
    // 3 and 4 on the first two lines, the level is 5.
    for (std::size_t i = c == 0 ? 0 : c - 1; i <= c + 1 && i < n; ++i) sum += y[i] * y[i];
    return std::sqrt(sum);
}

// The result can pass 100: a base of 2 with others 3 and 4 gives 5 / 2, so 250.
int ExtraPercent(double base, const std::vector<double>& others) {
    if (base == 0) return 0;
    double sum = 0;
    for (double v : others) sum += v * v;
    return static_cast<int>(base::RoundHalfEven(std::sqrt(sum) / base * 100));
}

int SummaryTabOf(const TNodeData& rec) {
    if (rec.DataKind == records::DataKindBearing) return kSummaryBearingTab;
    if (rec.DataKind != records::DataKindFft) return -1;
    // This test comes before the quantity, so a spectrum in integrator mode 3 goes to tab 3
    // whatever its quantity is.
    if (rec.IntegratorMode == 3) return 3;
    return rec.Quantity <= records::QuantityS ? rec.Quantity : -1;
}

// Goes by tab, then frequency, then measurement, and drops what stays empty: a frequency without a
// matching measurement, then a tab without frequencies. BuildSummaryReport takes an empty result
// as the sign to skip the point.
std::vector<SummaryTab> SummaryTabsOf(const PointFrequencies& p, const std::vector<const TNodeData*>& measurements) {
    std::vector<SummaryTab> out;
    for (int tab = 0; tab <= kSummaryBearingTab; ++tab) {
        SummaryTab st{tab, UnitOfTab(tab), {}};
        std::vector<FrequencyRow> rows;
        if (tab < kSummaryBearingTab) {
            for (const FrequencyRow& r : p.tables[static_cast<std::size_t>(tab)])
                if (r.active) rows.push_back(r);
        } else if (p.printBearing) {
            // One blank row makes the loop below run once, so bearing measurements share the path
            // of the frequency rows.
            rows.emplace_back();
        }
        for (const FrequencyRow& r : rows) {
            SummaryFrequency f;
            if (tab < kSummaryBearingTab) {
                f.freq = r.freq;
                f.descr = r.descr;
            }
            // The extras in their order, numbered as they come.
            std::vector<int> extras;
            if (tab < kSummaryBearingTab) {
                // A kind that is not asked for leaves no gap. With harmK 0, subHarmK 3 and no
                // sidebands, the subharmonics take place 0 in both heads and extras.
                if (r.harmK >= 2) extras.push_back(0);
                if (r.subHarmK >= 2) extras.push_back(1);
                if (r.modK >= 1 && r.modFreq > 0) extras.push_back(2);
            }
            for (std::size_t i = 0; i < extras.size(); ++i) {
                if (extras[i] == 0) f.heads[i] = app::TrF("rptSumHarmonics", {r.harmK});
                if (extras[i] == 1) f.heads[i] = app::TrF("rptSumSubharmonics", {r.subHarmK});
                if (extras[i] == 2)
                    f.heads[i] = app::TrF("rptSumModulation", {WholeOrThree(r.modFreq), r.modFreq, app::Tr("strUnitHz"), r.modK});
            }
            for (const TNodeData* rec : measurements) {
                if (rec->IsTemplate || SummaryTabOf(*rec) != tab) continue;
                SummaryValueRow v;
                v.date = base::FormatDayCount("dd.mm.yyyy hh:nn:ss", rec->CreationDate);
                // Bearing rows carry text only: their value stays 0 and their extras stay empty.
                if (tab == kSummaryBearingTab) {
                    const records::BearingHeader h(rec->HeaderBytes());
                    v.valstr = std::to_string(h.DBm()) + "/" + std::to_string(h.DBc());
                    f.rows.push_back(std::move(v));
                    continue;
                }
                const double F = r.freq;
                v.value = LevelAtFrequency(*rec, F);
                v.valstr = base::ShownPicture("0.####", v.value);
                // At F = 25 Hz, harmK 3 reads 50 and 75 Hz, and subHarmK 3 reads 12.5 and 8.333
                // Hz.
                for (std::size_t i = 0; i < extras.size(); ++i) {
                    std::vector<double> others;
                    if (extras[i] == 0)
                        for (int k = 2; k <= r.harmK; ++k) others.push_back(LevelAtFrequency(*rec, k * F));
                    if (extras[i] == 1)
                        for (int k = 2; k <= r.subHarmK; ++k) others.push_back(LevelAtFrequency(*rec, F / k));
                    if (extras[i] == 2)
                        for (int k = 1; k <= r.modK; ++k) {
                            // Each pair lies on both sides: F = 100, modFreq = 5 and modK = 2 read
                            // 105, 95, 110 and 90 Hz.
                            others.push_back(LevelAtFrequency(*rec, F + k * r.modFreq));
                            others.push_back(LevelAtFrequency(*rec, F - k * r.modFreq));
                        }
                    // The percentage uses the unrounded level, not the shown text. The limit is
                    // then tested on the whole percent, so 10.4 becomes 10 and still counts as no.
                    const int pct = ExtraPercent(v.value, others);
                    v.extras[i] = base::FormatText("%s(%d%%)", {app::Tr(pct > 10 ? "rptSumYes" : "rptSumNo"), pct});
                }
                f.rows.push_back(std::move(v));
            }
            if (!f.rows.empty()) st.frequencies.push_back(std::move(f));
        }
        if (!st.frequencies.empty()) out.push_back(std::move(st));
    }
    return out;
}

// Each point given becomes a group and counts as printed, even one without tabs, so the caller has
// to leave such points out.
Document SummaryDocument(const std::vector<SummaryPoint>& points, const ReportSettings& settings) {
    Document doc = NewDocument(app::Tr("rptSummary"), settings);
    for (const SummaryPoint& p : points) {
        Group g;
        g.record = p.name;
        // 1500 rpm shows as 25 Hz without decimals, 1480 rpm as 24.667 Hz.
        const double freq = p.settings.Frequency();
        g.blocks.push_back(Heading{p.name, 1});
        g.blocks.push_back(Memo{app::Tr("rptSumRotation") + " " + base::ShownPicture("0.###", p.settings.rpm) + " " +
                                app::Tr("rptSumRpm") + " " +
                                base::ShownText("(%1.*f %s)", {WholeOrThree(freq), freq, app::Tr("strUnitHz")})});
        for (const SummaryTab& tab : p.tabs) {
            g.blocks.push_back(Heading{tab.unit, 2});
            for (const SummaryFrequency& f : tab.frequencies) {
                if (tab.tab != kSummaryBearingTab) g.blocks.push_back(Heading{FrequencyCaption(f.freq), 3});
                if (!f.descr.empty()) g.blocks.push_back(Memo{f.descr});
                Table t;
                t.columns = {{app::Tr("colDate"), 2, Align::Left}, {app::Tr("rptValue"), 1, Align::Right}};
                // Heads are filled from the left without gaps, so their count also says how many
                // extras to take from each row. A gap would shift cells against their columns.
                std::size_t extraColumns = 0;
                for (const std::string& h : f.heads)
                    if (!h.empty()) {
                        t.columns.push_back({h, 1.2, Align::Right});
                        ++extraColumns;
                    }
                Chart c;
                c.height = 45;
                c.x.title = app::Tr("rptSumMeasurement");
                c.y.title = tab.unit;
                ChartSeries s{f.descr, SeriesKind::Line, 0x0000C0, {}};
                for (std::size_t i = 0; i < f.rows.size(); ++i) {
                    const SummaryValueRow& v = f.rows[i];
                    std::vector<std::string> row{v.date, v.valstr};
                    for (std::size_t e = 0; e < extraColumns; ++e) row.push_back(v.extras[e]);
                    t.rows.push_back(std::move(row));
                    // The horizontal position is the row number from 0, not the date, so
                    // measurements stand evenly spaced in list order.
                    s.points.emplace_back(static_cast<double>(i), v.value);
                }
                g.blocks.push_back(std::move(t));
                // Bearing rows have no level to plot, so their chart is dropped and only the table
                // prints.
                if (tab.tab != kSummaryBearingTab) {
                    c.series.push_back(std::move(s));
                    g.blocks.push_back(std::move(c));
                }
            }
        }
        doc.groups.push_back(std::move(g));
        ++doc.printed;
    }
    return doc;
}

Document BuildSummaryReport(const ReportInput& in) {
    // Points and their settings can't be looked up without a database, so each record is listed as
    // skipped.
    if (in.data == nullptr) {
        Document doc = NewDocument(app::Tr("rptSummary"), in.settings);
        for (const TNodeData* rec : in.records) doc.skipped.emplace_back(rec->Path, app::Tr("rptSkipNoDatabase"));
        return doc;
    }
    // The points in the order their measurements come, each with its measurements.
    std::vector<SummaryPoint> points;
    // Maps a point's ID to its place in both `points` and `measurements`, which must grow
    // together.
    std::map<std::int64_t, std::size_t> index;
    std::vector<std::vector<const TNodeData*>> measurements;
    std::vector<std::pair<std::string, std::string>> skipped;
    for (const TNodeData* rec : in.records) {
        // A record of another level and one with no point found end up with the same skip reason.
        const auto point = rec->Level == 4 ? storage::MeasurementPointId(*in.data, rec->Id) : std::nullopt;
        if (!point) {
            skipped.emplace_back(rec->Path, app::Tr("rptSkipLevel"));
            continue;
        }
        // The size before the push is the index the new point will get. For a known ID emplace
        // changes nothing and returns the stored index.
        auto [it, added] = index.emplace(*point, points.size());
        if (added) {
            points.push_back({*point, rec->ParentPath.empty() ? rec->Path : rec->ParentPath, {}, {}});
            measurements.emplace_back();
        }
        measurements[it->second].push_back(rec);
    }
    std::vector<SummaryPoint> printed;
    for (std::size_t i = 0; i < points.size(); ++i) {
        SummaryPoint& p = points[i];
        // All the point's measurements are passed; the loader picks the tachometer records out
        // itself.
        p.settings = LoadPointFrequencies(*in.data, p.id, measurements[i]);
        p.tabs = SummaryTabsOf(p.settings, measurements[i]);
        if (p.tabs.empty()) {
            for (const TNodeData* rec : measurements[i]) skipped.emplace_back(rec->Path, app::Tr("rptSkipNoFrequency"));
            continue;
        }
        // The point is moved from here, so `points[i]` must not be read afterwards.
        printed.push_back(std::move(p));
    }
    Document doc = SummaryDocument(printed, in.settings);
    doc.skipped = std::move(skipped);
    return doc;
}

}  // namespace vmx::reports
