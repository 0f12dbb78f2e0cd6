/*
 * Builds the tree, chart, catalogue and picture documents from input the caller has gathered.
 * TreeRowsOf flattens plant tree nodes into rows of the type BuildTreeReport prints. RecordChart
 * turns one decoded record into a chart; the chart and catalogue reports call it and then append
 * overlay series behind the record's own. Both walk the records in order, put a rejected one into
 * the document's skipped list with a reason, and count the rest in printed, which also decides
 * where pages start.
 */
#include "reports/small_reports.h"

#include <algorithm>
#include <cmath>

#include "app/texts.h"
#include "base/display_format.h"
#include "base/number_format.h"
#include "records/coefficients.h"
#include "records/kinds.h"
#include "reports/common.h"
#include "tree/plant_tree.h"

namespace vmx::reports {
namespace {

using records::TNodeData;

// Depth-first: a node's row comes before those of its children, so the rows are already in display
// order. A closed node still gets its row, with the flag that it has children, but nothing beneath
// it is visited.
void AddNode(std::vector<TreeRow>& out, const tree::TreeNode& node, bool isLast, bool expandAll) {
    if (node.placeholder) return;
    const std::vector<tree::TreeNode*> children = node.RealChildren();
    const bool open = !children.empty() && (expandAll || node.expanded);
    out.push_back({node.level, node.text, open, isLast, !children.empty(), node.Image(), node.state});
    if (!open) return;
    for (std::size_t i = 0; i < children.size(); ++i) AddNode(out, *children[i], i + 1 == children.size(), expandAll);
}

// Any quantity other than V or S falls back to A, here and in QuantityRms.
const records::ValueArray& QuantityValues(const TNodeData& rec, int quantity) {
    return quantity == records::QuantityV ? rec.V : quantity == records::QuantityS ? rec.S : rec.A;
}

double QuantityRms(const TNodeData& rec) {
    return rec.Quantity == records::QuantityV ? rec.RmsV : rec.Quantity == records::QuantityS ? rec.RmsS : rec.RmsA;
}

}  // namespace

std::vector<TreeRow> TreeRowsOf(const tree::PlantTree& t, bool expandAll) {
    std::vector<TreeRow> out;
    std::vector<const tree::TreeNode*> roots;
    for (const auto& r : t.Roots())
        if (!r->placeholder) roots.push_back(r.get());
    // Placeholders were dropped before this loop so that the last index is the last root that
    // prints; a test inside the loop could leave no root marked as last.
    for (std::size_t i = 0; i < roots.size(); ++i) AddNode(out, *roots[i], i + 1 == roots.size(), expandAll);
    return out;
}

std::vector<TreeRow> TreeRowsOf(const tree::TreeNode& node, bool expandAll) {
    std::vector<TreeRow> out;
    // Passed as last because its siblings are not printed. The rows keep their levels from the
    // full tree, so the first need not be at level 0.
    AddNode(out, node, true, expandAll);
    return out;
}

// The record's kind picks the arrays and the series style; the shortest array limits the number of
// points, and points that are not finite are left out. The record's own series come first in the
// chart, which the catalogue relies on after it has appended masks.
Chart RecordChart(const TNodeData& rec, bool dB, bool coloured, std::optional<int> mode) {
    Chart c;
    c.title = rec.Path;
    c.height = 110;
    const Rgb main = coloured ? Rgb{0x0000C0} : kBlack;
    // Only an FFT spectrum has its values in every quantity.
    const int q = mode && rec.DataKind == records::DataKindFft ? *mode : rec.Quantity;
    c.y.title = (dB ? std::string("dB") : records::QuantityName(q));
    c.x.title = app::Tr(rec.DataKind == records::DataKindSignal ? "rptAxisTime" : "rptAxisFrequency");
    auto finite = [](double x, double y) { return std::isfinite(x) && std::isfinite(y); };
    ChartSeries s{records::KindName(rec.DataKind), SeriesKind::Line, main, {}};
    switch (rec.DataKind) {
        case records::DataKindOctave: {
            s.kind = SeriesKind::Bars;
            c.x.logarithmic = true;
            const std::size_t n = std::min(rec.X.size(), rec.OctaveValues.size());
            for (std::size_t i = 0; i < n; ++i) {
                const double y = records::ToDb(q, dB, rec.OctaveValues[i]);
                if (rec.X[i] > 0 && finite(rec.X[i], y)) s.points.emplace_back(rec.X[i], y);
            }
            break;
        }
        case records::DataKindFft: {
            s.kind = SeriesKind::Sticks;
            const auto& v = QuantityValues(rec, q);
            // Clamped before the cast, as a negative count would turn into a huge unsigned number.
            // With 400 displayed lines, 401 X values and 400 values, n becomes 400.
            const std::size_t shown = static_cast<std::size_t>(std::max(records::DisplayedLines(rec.PointCount), 0));
            const std::size_t n = std::min({shown, rec.X.size(), v.size()});
            for (std::size_t i = 0; i < n; ++i) {
                const double y = records::ToDb(q, dB, v[i]);
                if (finite(rec.X[i], y)) s.points.emplace_back(rec.X[i], y);
            }
            break;
        }
        case records::DataKindSignal: {
            const auto& v = QuantityValues(rec, q);
            const std::size_t n = std::min({static_cast<std::size_t>(std::max(rec.PointCount, 0)), rec.X.size(), v.size()});
            for (std::size_t i = 0; i < n; ++i)
                if (finite(rec.X[i], v[i])) s.points.emplace_back(rec.X[i], v[i]);
            // Signal values are drawn without ToDb, so the axis takes the quantity's name back
            // even when dB was asked.
            c.y.title = records::QuantityName(q);
            break;
        }
        case records::DataKindApfc: {
            const std::size_t n = std::min({static_cast<std::size_t>(std::max(rec.PointCount, 0)), rec.X.size(),
                                             rec.A.size(), rec.S.size()});
            ChartSeries phase{"\xCF\x86", SeriesKind::Line, coloured ? Rgb{0xC00000} : Rgb{0x606060}, {}};
            double maxAmp = 0, maxPhase = 0;
            for (std::size_t i = 0; i < n; ++i) {
                maxAmp = std::max(maxAmp, records::ToDb(records::QuantityA, dB, rec.A[i]));
                maxPhase = std::max(maxPhase, rec.S[i]);
            }
            // The phase shares the amplitude's axis, scaled to its height.
            const double k = maxPhase == 0 ? 1.0 : maxAmp / maxPhase;
            // With amplitudes up to 5 and phases up to 180, k is 5 / 180 and a phase of 90 is
            // drawn at 2.5. A maximum phase of 0 gives k = 1, which avoids a division by zero.
            for (std::size_t i = 0; i < n; ++i) {
                const double y = records::ToDb(records::QuantityA, dB, rec.A[i]);
                if (finite(rec.X[i], y)) s.points.emplace_back(rec.X[i], y);
                if (finite(rec.X[i], rec.S[i])) phase.points.emplace_back(rec.X[i], rec.S[i] * k);
            }
            c.x.logarithmic = rec.StepLength != 0;
            // A logarithmic axis has no place for X at or below zero, so such points leave both
            // series; a linear one keeps them.
            if (c.x.logarithmic)
                for (auto* series : {&s, &phase})
                    std::erase_if(series->points, [](const auto& p) { return p.first <= 0; });
            c.series.push_back(std::move(s));
            c.series.push_back(std::move(phase));
            // The view holds its own copy of the record, so it does not depend on the caller's
            // staying alive. The series count is taken after the pushes, here 2, and so covers the
            // record's own series but none that callers append later.
            c.recordView = RecordView{std::make_shared<const TNodeData>(rec), q, dB, coloured, c.series.size()};
            return c;
        }
        default: break;
    }
    c.series.push_back(std::move(s));
    c.recordView = RecordView{std::make_shared<const TNodeData>(rec), q, dB, coloured, c.series.size()};
    return c;
}

std::vector<std::string> CatalogueProperties(const TNodeData& rec, bool nameOnly) {
    std::string path;
    for (char ch : rec.Path) path += ch == '/' ? std::string("/ ") : std::string(1, ch);
    std::vector<std::string> lines{path + " " + rec.Name};
    if (nameOnly) return lines;
    const std::string unit = records::QuantityName(rec.Quantity);
    lines.push_back(unit);
    const int k = rec.DataKind;
    // Octave and FFT records end with four lines, a signal with three and an APFC record with two.
    if (k == records::DataKindOctave || k == records::DataKindFft || k == records::DataKindSignal) {
        std::string mode = records::IntegratorModeName(rec.IntegratorMode);
        if (rec.IntegratorMode == 3)
            mode += ", " + base::ShownPicture("#0.##", rec.EnvelopeCarrier) + " " + app::Tr("strUnitkHz");
        lines.push_back(mode);
    }
    if (k == records::DataKindOctave || k == records::DataKindFft)
        lines.push_back(app::Tr("RMSName") + " = " + base::ShownPicture("0.####", QuantityRms(rec)) + " " + unit);
    return lines;
}

Document BuildTreeReport(const ReportInput& in) {
    Document doc = NewDocument(app::Tr("rptTree"), in.settings);
    Group g;
    g.blocks.push_back(TreeRows{in.tree});
    doc.groups.push_back(std::move(g));
    doc.printed = static_cast<int>(in.tree.size());
    return doc;
}

// A chart given in the input wins: it is repeated for each accepted record, and neither shownChart
// nor maskSeries is asked. Without it the window's view is used if there is one, else a coloured
// chart without dB plus the masks.
Document BuildChartReport(const ReportInput& in) {
    Document doc = NewDocument(app::Tr("rptChart"), in.settings);
    for (const TNodeData* rec : in.records) {
        if (auto why = SkipReason(*rec, {records::DataKindOctave, records::DataKindFft, records::DataKindSignal,
                                         records::DataKindApfc})) {
            doc.skipped.emplace_back(rec->Path, *why);
            continue;
        }
        Group g;
        // printed is raised at the end of the loop body, so it is still 0 for the first chart,
        // which forces no new page.
        g.newPage = doc.printed > 0;
        g.record = rec->Path;
        const std::optional<ShownChart> shown = in.shownChart && !in.chart ? in.shownChart(*rec) : std::nullopt;
        Chart c = in.chart ? *in.chart
                  : shown  ? RecordChart(*rec, shown->dB, true, shown->mode)
                           : RecordChart(*rec, false, true);
        if (shown && c.recordView) {
            c.recordView->threeLineValues = shown->threeLineValues;
            c.recordView->ordersRpm = shown->ordersRpm;
            for (const ChartSeries& s : shown->overlays) c.series.push_back(s);
        } else if (!in.chart && in.maskSeries) {
            // Without the window's view: the point's spectrum mask and linear-mask lines.
            for (bool linear : {false, true})
                for (ChartSeries& s : in.maskSeries(*rec, false, linear)) c.series.push_back(std::move(s));
        }
        g.blocks.push_back(std::move(c));
        if (shown && !shown->levelCaption.empty()) g.blocks.push_back(Memo{shown->levelCaption + shown->rangeCaption});
        if (in.remark) {
            if (std::string remark = in.remark(*rec); !remark.empty()) g.blocks.push_back(Memo{std::move(remark)});
        }
        if (in.settings.printParameters) g.blocks.push_back(ParametersList(*rec, in.masks));
        doc.groups.push_back(std::move(g));
        ++doc.printed;
    }
    // One record names the document; several keep the report's name, each chart its record's path.
    if (doc.printed == 1) doc.name = doc.title = doc.groups.front().record;
    // No record was accepted, but the input has a chart: it is printed alone, and the first line
    // of its title names the document. Without a line break, find returns npos and substr keeps
    // the whole title. printed stays 0 here.
    if (doc.printed == 0 && in.chart) {
        const std::string& t = in.chart->title;
        doc.name = doc.title = t.substr(0, t.find('\n'));
        Group g;
        g.blocks.push_back(*in.chart);
        doc.groups.push_back(std::move(g));
    }
    // Gives the document at least one group, even when every record was skipped.
    if (doc.groups.empty()) doc.groups.emplace_back();
    return doc;
}

Document BuildCatalogueReport(const ReportInput& in) {
    Document doc = NewDocument(app::Tr("rptCatalogue"), in.settings, in.settings.paperOrientation == 1);
    const CatalogueOptions& o = in.catalogue;
    doc.columns = std::max(1, o.columns);
    for (const TNodeData* rec : in.records) {
        if (auto why = SkipReason(*rec, {records::DataKindOctave, records::DataKindFft, records::DataKindSignal,
                                         records::DataKindApfc})) {
            doc.skipped.emplace_back(rec->Path, *why);
            continue;
        }
        // A second filter: SkipReason tests against the kinds this report can draw, this one
        // against the kinds checked in the options.
        if (!o.kinds.contains(rec->DataKind)) {
            doc.skipped.emplace_back(rec->Path, app::Tr("rptSkipKind"));
            continue;
        }
        Chart c = RecordChart(*rec, o.decibels, o.coloured);
        // Several columns: charts one below the other in each, so that a page holds several.
        if (doc.columns > 1) c.height = 80;
        // Masks are asked with the same dB choice as the chart, so that both lie on one scale.
        if (in.maskSeries) {
            if (o.masks)
                for (ChartSeries& s : in.maskSeries(*rec, o.decibels, false)) c.series.push_back(std::move(s));
            if (o.linearMasks)
                for (ChartSeries& s : in.maskSeries(*rec, o.decibels, true)) c.series.push_back(std::move(s));
        }
        // front() is still the record's own series after masks were added, so a record without
        // points is skipped even if its masks have some.
        if (c.series.empty() || c.series.front().points.empty()) {
            doc.skipped.emplace_back(rec->Path, app::Tr("rptSkipNoChart"));
            continue;
        }
        ++doc.printed;
        Group g;
        g.keepTogether = true;
        // printed was raised just above, so the first chart sees 1 and forces no page; with
        // several columns none does.
        g.newPage = doc.printed > 1 && doc.columns == 1;
        g.blocks.push_back(std::move(c));
        if (o.properties) {
            Memo m;
            for (const std::string& line : CatalogueProperties(*rec, o.nameOnly)) m.text += (m.text.empty() ? "" : "\n") + line;
            g.blocks.push_back(std::move(m));
        }
        doc.groups.push_back(std::move(g));
    }
    return doc;
}

Document BuildPictureReport(const PictureReportInput& in, const ReportSettings& settings) {
    Document doc = NewDocument(app::Tr("rptPicture"), settings);
    doc.name = in.path;
    Group g;
    g.blocks.push_back(KeyValueList{"", "", "", {{app::Tr("rptRoute"), in.path}}});
    std::string memo;
    for (const std::string& r : in.remarks) memo += (memo.empty() ? "" : " ") + r;
    if (!memo.empty()) g.blocks.push_back(Memo{memo});
    // Copied because the input is const and the caption is set here.
    Picture p = in.picture;
    p.caption = app::TrF("rptPictureSize", {in.width, in.height});
    g.blocks.push_back(std::move(p));
    doc.groups.push_back(std::move(g));
    doc.printed = 1;
    return doc;
}

}  // namespace vmx::reports
