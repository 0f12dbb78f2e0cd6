/*
 * Builds the documents for FFT, octave, APFC and slide-bearing records, a list of levels, and one
 * document that combines several kinds. The builders for a single kind follow one path: Take
 * separates printable from skipped records, RecordGroup opens a group with its heading, and the
 * value table and further blocks are appended. The FFT and octave builders also call AddAverages,
 * whose averages then run through the same loop as the stored records. BuildMeasurementsReport
 * splits the input by kind, calls the builders and merges their groups, counts and skip lists.
 */
#include "reports/measurement_reports.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/texts.h"
#include "base/display_format.h"
#include "records/coefficients.h"
#include "records/decoding.h"
#include "records/kinds.h"
#include "records/record_tables.h"
#include "reports/bearing_report.h"
#include "reports/common.h"

namespace vmx::reports {
namespace {

using records::TNodeData;

const records::ValueArray& Values(const TNodeData& rec, int q) {
    // A quantity other than V or S falls back to the A values.
    return q == records::QuantityV ? rec.V : q == records::QuantityS ? rec.S : rec.A;
}

// The FFT lines the value table lists: from the header's first line to the displayed count.
std::pair<std::size_t, std::size_t> TableLines(const TNodeData& rec) {
    const std::size_t first = rec.Signal().FirstLine();
    // The end is cut to the shortest array, so an index in the range is valid for each quantity. A
    // negative line count becomes 0 before the cast, which would otherwise turn it into a huge
    // number.
    const std::size_t u = std::min({static_cast<std::size_t>(std::max(records::DisplayedLines(rec.PointCount), 0)),
                                    rec.X.size(), rec.A.size(), rec.V.size(), rec.S.size()});
    // The range is half-open and never reversed: first 2 with u 0 gives {2, 2}, so last - first is
    // 0 and does not wrap around.
    return {first, std::max(first, u)};
}

// The records a report prints with the averages the options ask for: the records, then their
// averages, or the averages alone.
struct WithAverages {
    // These pointers may lead into averages below, so the two must stay together. Moving the
    // struct keeps the addresses of the averages; copying it would leave the pointers on the
    // source's elements.
    std::vector<const TNodeData*> records;
    std::vector<TNodeData> averages;
};
WithAverages AddAverages(const std::vector<const TNodeData*>& printed, const MeasurementOptions& o) {
    WithAverages out;
    // averageOnly counts only together with showAverage; on its own it leaves the records in
    // place.
    if (!(o.showAverage && o.averageOnly)) out.records = printed;
    if (o.showAverage && !printed.empty()) {
        out.averages = records::AverageRecords(printed, static_cast<int>(o.averageMethod));
        for (TNodeData& avg : out.averages) {
            avg.Level = 4;
            avg.Loaded = true;
            // RecordGroup takes both the heading and the group's record name from Path, so an
            // average is given its own name there.
            avg.Path = avg.Name;
        }
        // The addresses are taken once averages is complete, as later growth could move its
        // elements.
        for (const TNodeData& avg : out.averages) out.records.push_back(&avg);
    }
    return out;
}

// The records of one kind, the others listed as skipped.
std::vector<const TNodeData*> Take(Document& doc, const ReportInput& in, int kind) {
    std::vector<const TNodeData*> out;
    for (const TNodeData* rec : in.records) {
        // Input order is kept in both lists, and a record goes into exactly one of them.
        if (auto why = SkipReason(*rec, {kind})) doc.skipped.emplace_back(rec->Path, *why);
        else out.push_back(rec);
    }
    return out;
}

Group RecordGroup(const TNodeData& rec) {
    Group g;
    g.record = rec.Path;
    g.blocks.push_back(Heading{rec.Path, 1});
    return g;
}

void AddParameters(Group& g, const TNodeData& rec, const ReportInput& in, bool average) {
    // An average stands for no stored measurement: it has no parameters of its own.
    if (in.settings.printParameters && !average) g.blocks.push_back(ParametersList(rec, in.masks));
}

// The record's value table as printed, the rows `keep` allows (all when empty).
Table ValueTable(const TNodeData& rec, bool dB, const std::function<bool(std::size_t)>& keep = {}) {
    records::RecordTable values = records::MakeValueTable();
    records::FillValueTable(values, rec, dB);
    // keep is asked by table row, so a caller's filter must count from the table's first row, not
    // from the record's first line.
    Table t = PrintedTable(values, keep);
    t.caption = app::Tr("rptValues");
    return t;
}

KeyValueList SummaryList(const TNodeData& rec, bool dB) {
    records::RecordTable summary = records::MakeSummaryTable();
    records::FillSummaryTable(summary, rec, dB);
    return PrintedSummary(summary);
}

std::string FilterNote(const MeasurementOptions& o) {
    return app::TrF("rptFilterDeviation", {base::ShownPicture("0.##", o.Deviation())});
}

}  // namespace

std::vector<bool> FftRowsShown(const TNodeData& rec, const MeasurementOptions& o) {
    const auto [first, last] = TableLines(rec);
    std::vector<bool> shown(last - first, true);
    const double x = o.Deviation();
    if (x <= 0) return shown;
    // A filter unit outside A to S means the record's own quantity.
    const int q = o.filterUnit >= records::QuantityA && o.filterUnit <= records::QuantityS ? o.filterUnit : rec.Quantity;
    const auto& v = Values(rec, q);
    double maximum = 0;
    // The maximum comes from the listed lines alone, so a larger value before or after them does
    // not affect the filter.
    for (std::size_t k = first; k < last; ++k) maximum = std::max(maximum, v[k]);
    for (std::size_t k = first; k < last; ++k)
        shown[k - first] = records::PassesValueFilter(v[k], maximum, q, x, false);
    return shown;
}

// The root of the plain sum of squares, not divided by the number of lines: values 3 and 4 give 5.
// Lines hidden by the value filter still count. Conversion to dB comes last, since squares of dB
// values could not be summed this way.
double LinesRms(const TNodeData& rec, int quantity, bool dB) {
    const auto [first, last] = TableLines(rec);
    const auto& v = Values(rec, quantity);
    double sum = 0;
    for (std::size_t k = first; k < last; ++k) sum += v[k] * v[k];
    return records::ToDb(quantity, dB, std::sqrt(sum));
}

Document BuildFftReport(const ReportInput& in) {
    const MeasurementOptions& o = in.fftOptions;
    Document doc = NewDocument(app::Tr("rptFft"), in.settings, o.orientation == 1);
    const std::vector<const TNodeData*> own = Take(doc, in, records::DataKindFft);
    const WithAverages all = AddAverages(own, o);
    for (std::size_t i = 0; i < all.records.size(); ++i) {
        const TNodeData& rec = *all.records[i];
        Group g = RecordGroup(rec);
        const std::vector<bool> shown = FftRowsShown(rec, o);
        // Rows beyond the flags are dropped, so the table ends with the range TableLines gives.
        g.blocks.push_back(ValueTable(rec, o.decibels, [&](std::size_t r) { return r < shown.size() && shown[r]; }));
        if (o.Deviation() > 0) g.blocks.push_back(Memo{FilterNote(o)});
        KeyValueList sums = SummaryList(rec, o.decibels);
        sums.caption = app::Tr("rptSummaryValues");
        for (int q : {records::QuantityA, records::QuantityV, records::QuantityS})
            sums.rows.emplace_back(app::TrF("rptLinesRms", {records::QuantityName(q)}),
                                   base::ShownPicture("0.####", LinesRms(rec, q, o.decibels)));
        g.blocks.push_back(std::move(sums));
        // Averages stand at the end of the list. With 3 records and 1 average the limit is 4 - 1 =
        // 3, so only index 3 is an average; with averages alone the limit is 0 and all are.
        AddParameters(g, rec, in, i >= all.records.size() - all.averages.size());
        doc.groups.push_back(std::move(g));
    }
    // Averages are included in the count.
    doc.printed = static_cast<int>(all.records.size());
    return doc;
}

Document BuildOctaveReport(const ReportInput& in) {
    const MeasurementOptions& o = in.octaveOptions;
    Document doc = NewDocument(app::Tr("rptOctave"), in.settings, o.orientation == 1);
    doc.columns = std::max(1, o.columns);
    const std::vector<const TNodeData*> own = Take(doc, in, records::DataKindOctave);
    const WithAverages all = AddAverages(own, o);
    for (std::size_t i = 0; i < all.records.size(); ++i) {
        const TNodeData& rec = *all.records[i];
        Group g = RecordGroup(rec);
        // Side by side, a record's block is kept whole rather than split between columns or pages.
        g.keepTogether = doc.columns > 1;
        const double x = o.Deviation();
        // Limits the band index to what both arrays hold; a negative count becomes 0 before the
        // cast.
        const std::size_t n = std::min({static_cast<std::size_t>(std::max(rec.PointCount, 0)), rec.X.size(),
                                        rec.OctaveValues.size()});
        double maximum = 0;
        for (std::size_t b = 0; b < n; ++b) maximum = std::max(maximum, rec.OctaveValues[b]);
        Table t = ValueTable(rec, o.decibels, [&](std::size_t r) {
            // Rows from n on have no band value to test and are kept. The filter compares the
            // stored values, even when the table prints dB.
            return r >= n || records::PassesValueFilter(rec.OctaveValues[r], maximum, rec.Quantity, x, false);
        });
        // Several columns print the bands without their caption row.
        t.captionRow = doc.columns == 1;
        g.blocks.push_back(std::move(t));
        if (x > 0) g.blocks.push_back(Memo{FilterNote(o)});
        g.blocks.push_back(SummaryList(rec, o.decibels));
        AddParameters(g, rec, in, i >= all.records.size() - all.averages.size());
        doc.groups.push_back(std::move(g));
    }
    doc.printed = static_cast<int>(all.records.size());
    return doc;
}

Document BuildApfcReport(const ReportInput& in) {
    const MeasurementOptions& o = in.apfcOptions;
    Document doc = NewDocument(app::Tr("rptApfc"), in.settings, o.orientation == 1);
    for (const TNodeData* rec : Take(doc, in, records::DataKindApfc)) {
        Group g = RecordGroup(*rec);
        g.blocks.push_back(ValueTable(*rec, o.decibels));
        // An empty summary is left out, so no blank list is printed.
        if (KeyValueList s = SummaryList(*rec, o.decibels); !s.rows.empty()) g.blocks.push_back(std::move(s));
        AddParameters(g, *rec, in, false);
        doc.groups.push_back(std::move(g));
        ++doc.printed;
    }
    return doc;
}

Document BuildSlideBearingReport(const ReportInput& in) {
    Document doc = NewDocument(app::Tr("rptSlideBearing"), in.settings);
    for (const TNodeData* rec : Take(doc, in, records::DataKindSlideBearing)) {
        Group g = RecordGroup(*rec);
        g.keepTogether = true;
        Table t = ValueTable(*rec, false);
        // With the caption cleared, the record heading is the only title above the table.
        t.caption.clear();
        g.blocks.push_back(std::move(t));
        doc.groups.push_back(std::move(g));
        ++doc.printed;
    }
    return doc;
}

Document BuildLevelListReport(const ReportInput& in) {
    Document doc = NewDocument(app::Tr("rptLevels"), in.settings);
    Table t;
    t.columns = {{app::Tr("rptPathColumn"), 5, Align::Left},
                 {app::Tr("sumrmsA"), 1, Align::Right},
                 {app::Tr("sumrmsV"), 1, Align::Right},
                 {app::Tr("sumrmsS"), 1, Align::Right},
                 {app::Tr("sumDiff"), 1, Align::Right}};
    for (const TNodeData* rec : in.records) {
        if (auto why = SkipReason(*rec, {records::DataKindFft, records::DataKindOctave})) {
            doc.skipped.emplace_back(rec->Path, *why);
            continue;
        }
        // Starts with blank cells, so a value that does not apply prints as empty rather than as
        // zero.
        std::vector<std::string> row{rec->Path, "", "", "", ""};
        const double rms[] = {rec->RmsA, rec->RmsV, rec->RmsS};
        // Quantity indexes both rms and the columns after the path, so the order A, V, S must
        // match in all three places: quantity 1 takes RmsV into row[2].
        if (rec->Quantity <= records::QuantityS) row[1 + rec->Quantity] = base::ShownPicture("0.####", rms[rec->Quantity]);
        if (rec->DataKind == records::DataKindOctave || rec->IntegratorMode == 2)
            row[4] = base::ShownPicture("0.####", rec->PeakToPeak);
        t.rows.push_back(std::move(row));
        ++doc.printed;
    }
    Group g;
    // The table is added even if no record passed, leaving just its column captions.
    g.blocks.push_back(std::move(t));
    doc.groups.push_back(std::move(g));
    return doc;
}

Document BuildMeasurementsReport(const ReportInput& in) {
    // The page orientation comes from the FFT options and holds for the whole document; the
    // orientation of each part is not taken over.
    Document doc = NewDocument(app::Tr("rptMeasurements"), in.settings, in.fftOptions.orientation == 1);
    using Builder = Document (*)(const ReportInput&);
    // The order of this array is the order of the parts in print.
    const std::pair<int, Builder> parts[] = {
        {records::DataKindBearing, BuildBearingReport},    {records::DataKindOctave, BuildOctaveReport},
        {records::DataKindFft, BuildFftReport},            {records::DataKindApfc, BuildApfcReport},
        {records::DataKindSlideBearing, BuildSlideBearingReport}};
    for (const auto& [kind, build] : parts) {
        // The copy keeps settings, options and mask names for the builder. Its record pointers
        // still lead to the caller's records.
        ReportInput one = in;
        one.records.clear();
        for (const TNodeData* rec : in.records)
            if (rec->DataKind == kind) one.records.push_back(rec);
        if (one.records.empty()) continue;
        Document part = build(one);
        // Skip reasons are collected before the test for printed records, so a part that prints
        // nothing still reports why.
        for (auto& s : part.skipped) doc.skipped.push_back(std::move(s));
        if (part.printed == 0) continue;
        bool first = true;
        for (Group& g : part.groups) {
            if (first) g.blocks.insert(g.blocks.begin(), Heading{part.title, 1});
            // Only the first group of a later part starts a page. doc.printed is raised after this
            // loop, so it still counts the earlier parts here: 0 for the first printed part, which
            // gets no page break, and 2 for the next one if the first printed two records.
            g.newPage = first && doc.printed > 0;
            first = false;
            doc.groups.push_back(std::move(g));
        }
        doc.printed += part.printed;
    }
    // What no report prints (time signals among them) is named with the reason.
    for (const TNodeData* rec : in.records)
        if (std::none_of(std::begin(parts), std::end(parts), [&](const auto& p) { return p.first == rec->DataKind; }))
            doc.skipped.emplace_back(rec->Path, app::Tr("rptSkipNoReport"));
    return doc;
}

}  // namespace vmx::reports
