/*
 * Builds the full and the brief defect report for spectra through one shared routine. For each
 * spectrum a calculator is set up for its measurement point; each defect type then gets its own
 * refined rotation frequency, and the harmonic levels found there are combined into one level that
 * selects the advice. The calculator keeps the rotation frequency as state, so it must be set
 * before line frequencies and levels are read. A database is required, and spectra without a
 * linear mask are skipped.
 */
#include "reports/charfreq_report.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/texts.h"
#include "base/display_format.h"
#include "base/rounding.h"
#include "diagnostics/defect_calculator.h"
#include "records/kinds.h"
#include "reports/common.h"
#include "storage/diagnostics_rows.h"

namespace vmx::reports {
namespace {

using records::TNodeData;

// Sizes the limits array and caps the number of types taken from the calculator, so the index
// stays inside it.
constexpr int kDefectTypes = 11;

// Three thresholds bound four zones, so the advice for zone z is at index z - 1.
struct TypeLimits {
    std::array<int, 3> thresholds{};
    std::array<std::string, 4> advice;
};

// The thresholds and advice of defect types 1..11 (LTYPE -1..-11); a type without its row keeps
// those of the type before it.
std::array<TypeLimits, kDefectTypes> LimitsOf(storage::TdmData& data) {
    const std::vector<storage::LevelTypeRow> rows = storage::LevelTypes(data, true);
    std::array<TypeLimits, kDefectTypes> out{};
    // Lives outside the loop so that a type without a row inherits its predecessor's values. Types
    // before the first row found keep zeros and empty texts.
    TypeLimits last;
    for (int k = 1; k <= kDefectTypes; ++k) {
        for (const storage::LevelTypeRow& r : rows) {
            if (r.ltype != -k) continue;
            for (std::size_t i = 0; i < 3; ++i)
                last.thresholds[i] = static_cast<int>(base::RoundHalfEven(r.dbm[i].value_or(0)));
            last.advice = r.dbmRecommend;
            // The first row found for a type wins.
            break;
        }
        out[static_cast<std::size_t>(k - 1)] = last;
    }
    return out;
}

std::string Number(double v, const char* picture) { return base::ShownPicture(picture, v); }

// The rotation frequency near the point's speed (within 3 %, in steps of the spectrum's line
// spacing) at which the type shows strongest; a later candidate wins a tie.
double RefinedRotation(diagnostics::TDefectCalculator& calc, const TNodeData& rec, double f0, int type) {
    const std::size_t h16 = rec.Signal().FirstLine();
    // The spacing is taken from the two lines after the first one; if the spectrum is too short
    // for that, the step is 0.
    const double step = h16 + 2 < rec.X.size() ? rec.X[h16 + 2] - rec.X[h16 + 1] : 0;
    // Starting at -1 lets the first candidate win even if its level is 0.
    double best = 0.97 * f0, bestLevel = -1;
    for (double f = 0.97 * f0; f <= 1.03 * f0; f += step) {
        calc.SetRotationFrequency(f);
        const double level = calc.TypeLevel(type);
        if (level >= bestLevel) {
            bestLevel = level;
            best = f;
        }
        // Without a positive step the frequency would not advance and the loop would not end.
        if (!(step > 0)) break;
    }
    return best;
}

// `brief` drops only the rows of single harmonics; their levels still enter the combined level, so
// both reports show the same figure and advice per type.
Document Build(const ReportInput& in, bool brief) {
    Document doc = NewDocument(app::Tr("rptCharFreq"), in.settings);
    if (in.data == nullptr) {
        for (const TNodeData* rec : in.records) doc.skipped.emplace_back(rec->Path, app::Tr("rptSkipNoDatabase"));
        return doc;
    }
    storage::TdmData& data = *in.data;
    const auto limits = LimitsOf(data);
    std::optional<std::int64_t> lastPoint;
    for (const TNodeData* rec : in.records) {
        if (auto why = SkipReason(*rec, {records::DataKindFft})) {
            doc.skipped.emplace_back(rec->Path, *why);
            continue;
        }
        const std::int64_t point = storage::MeasurementPointId(data, rec->Id).value_or(0);
        diagnostics::TDefectCalculator calc(data, rec->Quantity, rec, point);
        const auto& mask = calc.LinearMaskData();
        if (!mask || mask->lines.empty()) {
            doc.skipped.emplace_back(rec->Path, app::Tr("rptSkipNoLinearMask"));
            continue;
        }
        Group g;
        g.record = rec->Path;
        // Spectra of one point that follow each other share a heading. Skipped records do not
        // reach this test, and the empty initial value makes the first printed record get a
        // heading.
        if (lastPoint != point) {
            g.blocks.push_back(Heading{app::Tr("rptPathLabel") + " " + (rec->ParentPath.empty() ? rec->Path : rec->ParentPath), 1});
            lastPoint = point;
        }
        KeyValueList head;
        head.rows = {{app::Tr("rptSpectrumLabel"), rec->Name},
                     {"rms(A):", Number(rec->RmsA, "0.####")},
                     {"rms(V):", Number(rec->RmsV, "0.####")},
                     {"rms(S):", Number(rec->RmsS, "0.####")}};
        if (rec->IntegratorMode == 2) head.rows.emplace_back(app::Tr("rptAmplitudeLabel"), Number(rec->PeakToPeak, "0.####"));
        g.blocks.push_back(std::move(head));
        Table t;
        t.columns = {{app::Tr("rptDefect"), 3, Align::Left},
                     {app::Tr("rptFrequency"), 1, Align::Right},
                     {app::Tr("rptAmpl"), 1, Align::Right},
                     {app::Tr("rptThresholdExceeding"), 1, Align::Right},
                     {app::Tr("rptAdvice"), 3, Align::Left}};
        // With four mask lines or fewer the table stays empty and only the head rows are printed.
        if (mask->lines.size() > 4) {
            const double f0 = calc.RotationFrequency();
            const int types = std::min(calc.DefectTypeCount(), kDefectTypes);
            for (int k = 0; k < types; ++k) {
                const auto& type = calc.DefectTypes()[static_cast<std::size_t>(k)];
                const TypeLimits& lim = limits[static_cast<std::size_t>(k)];
                // The type's row is added before its harmonics but filled after them. An index is
                // kept because adding rows may move the vector's contents.
                const std::size_t typeRow = t.rows.size();
                t.groupStarts.push_back(typeRow);
                t.rows.push_back({type.name, "", "", "", ""});
                // The search finishes before its result is set, so the line frequencies and levels
                // below are those at the refined frequency.
                calc.SetRotationFrequency(RefinedRotation(calc, *rec, f0, k));
                double sum = 0;
                for (int line = 0; line < static_cast<int>(type.lines.size()); ++line) {
                    const double q = calc.LineFrequency(k, line);
                    const std::vector<double> levels = calc.HarmonicLevels(k, line);
                    for (std::size_t i = 0; i < levels.size(); ++i) {
                        const int h = static_cast<int>(i) + 1;
                        const double level = levels[i];
                        sum += level * level;
                        // Harmonics at level 0 are left out, except the first, which keeps each
                        // line visible in the full report.
                        if (brief || (level == 0 && h > 1)) continue;
                        const std::string name = std::string(7, ' ') + (h > 1 ? std::to_string(h) + "*" : "") +
                                                 type.lines[static_cast<std::size_t>(line)].name + " =";
                        t.rows.push_back({name, Number(h * q, "0.####"), Number(level, "0.##"),
                                          Number(DefectZoneShare(level, lim.thresholds).share, "0.##"), ""});
                    }
                }
                // Levels add as the root of their squares: 3 and 4 combine to 5. The share column
                // of the type's row stays blank.
                const double combined = std::sqrt(sum);
                const ZoneShare z = DefectZoneShare(combined, lim.thresholds);
                t.rows[typeRow][2] = Number(combined, "0.##");
                t.rows[typeRow][4] = lim.advice[static_cast<std::size_t>(z.zone - 1)];
            }
            // Puts back the point's own frequency after the types have each set theirs.
            calc.SetRotationFrequency(f0);
        }
        if (!t.rows.empty()) g.blocks.push_back(std::move(t));
        doc.groups.push_back(std::move(g));
        ++doc.printed;
    }
    return doc;
}

}  // namespace

// A level equal to a threshold still belongs to the lower zone. With thresholds 10, 20 and 40,
// level 15 is in zone 2 and fills (15 - 10) * 100 / (20 - 10) = 50 percent of it.
ZoneShare DefectZoneShare(double level, const std::array<int, 3>& t) {
    auto share = [](double above, double width) {
        // Equal neighbouring thresholds leave a zone of no width, which reports 0 instead of
        // dividing by zero.
        return width == 0 ? 0.0 : static_cast<double>(base::RoundHalfEven(above * 100 / width));
    };
    if (level <= t[0]) return {1, share(level, t[0])};
    if (level <= t[1]) return {2, share(level - t[0], t[1] - t[0])};
    if (level <= t[2]) return {3, share(level - t[1], t[2] - t[1])};
    return {4, share(level - t[1], 100 - t[1])};
}

Document BuildCharFreqReport(const ReportInput& in) { return Build(in, false); }

Document BuildCharFreqBriefReport(const ReportInput& in) {
    Document doc = Build(in, true);
    // Replaces only the document's name; the rest stays as the shared routine made it.
    doc.name = app::Tr("rptCharFreqBrief");
    return doc;
}

}  // namespace vmx::reports
