/*
 * Estimates how much mileage a measuring point has left before its bearing level reaches the dBm
 * limit. ComputeNodeResource gathers the limit, the bearing measurements and the mileage logged
 * for their dates, then passes them to CompleteNodeResource. That step sorts the points, fits a
 * line and derives the prediction and the read-out, and it needs no database, so it also serves
 * points obtained elsewhere.
 */
#include "trends/node_resource.h"

#include <algorithm>
#include <cmath>

#include "app/texts.h"
#include "base/date_time.h"
#include "base/plant_levels.h"
#include "records/decoding.h"
#include "records/headers.h"
#include "records/kinds.h"
#include "storage/diagnostics_rows.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/workout_rows.h"

namespace vmx::trends {

double PointDbmLimit(storage::TdmData& data, std::int64_t pointId) {
    const auto typeId = storage::PointLevelTypeId(data, pointId);
    if (!typeId) return kDefaultDbmLimit;
    const auto type = storage::ReadLevelType(data, *typeId);
    // An unset threshold and a stored 0 both count as no limit given.
    if (!type || !type->dbm[2] || *type->dbm[2] == 0) return kDefaultDbmLimit;
    return *type->dbm[2];
}

namespace {

// The fit of the record helpers: a line through (mileage, dBm) on the A array of an envelope FFT
// record, the only kind the fit is computed for.
Line FitMileage(const std::vector<ResourcePoint>& points) {
    const int n = static_cast<int>(points.size());
    if (n == 0) return {};
    // Equal mileages leave no slope to fit, whatever the rounding of the elimination says.
    if (std::all_of(points.begin(), points.end(), [&](const ResourcePoint& p) { return p.mileage == points[0].mileage; }))
        return {};
    // The fit works on a record, so the points are packed into a temporary one: mileage as X, dBm
    // as A.
    records::TNodeData carrier = records::CreateEmptyRecord(records::DataKindFft, n, records::QuantityA);
    carrier.IntegratorMode = records::IntegratorEnvelope;
    for (std::size_t i = 0; i < points.size(); ++i) {
        carrier.X[i] = points[i].mileage;
        carrier.A[i] = points[i].dbm;
    }
    // Degree 1 yields the constant term first and the slope second, the order Line expects.
    const auto c = records::PolynomialFit(carrier, records::QuantityA, 1);
    return {c[0], c[1]};
}

}  // namespace

void CompleteNodeResource(NodeResource& r) {
    // The front and back points are read below as the smallest and largest mileage, so sorting
    // must come first. Points with equal mileage keep their incoming order.
    std::stable_sort(r.points.begin(), r.points.end(),
                     [](const ResourcePoint& a, const ResourcePoint& b) { return a.mileage < b.mileage; });
    r.fit = FitMileage(r.points);
    r.linesShown = false;
    r.residualText.clear();
    if (r.points.empty()) return;
    const double smallest = r.points.front().mileage;
    const double largest = r.points.back().mileage;
    // A line of 100 + 0.2 x with a limit of 140 gives 40 / 0.2 = 200. A flat line has no crossing,
    // so the smallest mileage stands in and the division by zero is avoided.
    r.predicted = r.fit.b != 0 ? (r.limit - r.fit.a) / r.fit.b : smallest;
    if (r.predicted < 0) r.predicted = 0;
    r.prediction = {smallest, r.fit.At(smallest), r.predicted, r.fit.At(r.predicted)};
    // A point without a logged mileage sits at 0 and would distort the fit, so one such point is
    // enough to withhold the lines and the remaining figure.
    if (r.mileageMissing) {
        r.residualText = app::Tr("strResourceNoRun");
        return;
    }
    r.linesShown = true;
    // Predicted 200 with a largest mileage of 150 leaves 50. The sign is tested after rounding, so
    // -0.4 counts as 0 and still prints as a number.
    r.remaining = std::lround(r.predicted - largest);
    r.residualText = r.remaining < 0
                         ? app::Tr("strResourceDecreasing")
                         : std::to_string(r.remaining) + " " + app::Tr("strResourceUnit");
}

NodeResource ComputeNodeResource(storage::TdmData& data, std::int64_t pointId) {
    NodeResource r;
    r.limit = PointDbmLimit(data, pointId);
    // The locomotive is the workshop above the point's route.
    std::int64_t locomotive = 0;
    // If the point or route row cannot be read, locomotive stays 0 and the mileage lookups go on
    // with that ID.
    if (const auto point = storage::ReadNodeRow(data, kLevelPoint, pointId))
        if (const auto route = storage::ReadNodeRow(data, kLevelRoute, point->pid)) locomotive = route->pid;
    for (const storage::NodeRowInfo& row : storage::ReadChildRows(data, kLevelMeasurement, pointId)) {
        records::TNodeData rec;
        if (!storage::LoadStoredMeasurement(data, row.id, rec)) continue;
        // Skipped records never reach the mileage lookup, so they cannot set mileageMissing.
        if (rec.DataKind != records::DataKindBearing || rec.IsTemplate) continue;
        ResourcePoint p;
        p.date = rec.CreationDate;
        p.dbm = records::BearingHeader(rec.Header).DBm();
        p.label = base::FormatDayCount("dd.mm.yy", rec.CreationDate);
        if (const auto mileage = storage::LoggedMileage(data, locomotive, rec.CreationDate)) p.mileage = *mileage;
        else r.mileageMissing = true;
        r.points.push_back(std::move(p));
    }
    CompleteNodeResource(r);
    return r;
}

}  // namespace vmx::trends
