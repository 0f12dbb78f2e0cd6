#pragma once
// The remaining resource of a locomotive's measuring point: the dBm level of its bearing
// measurements against the mileage logged on their dates, a fitted line and the mileage at which
// the line reaches the point's dBm limit.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/dm_data.h"
#include "trends/forecast.h"

namespace vmx::trends {

// The limit when the point names no type or its third dBm threshold is 0.
inline constexpr double kDefaultDbmLimit = 140;

struct ResourcePoint {
    double mileage = 0;  // thousands of km; 0 when the log has none for the day
    double dbm = 0;
    double date = 0;
    std::string label;  // the date as "dd.mm.yy"
};

struct NodeResource {
    std::vector<ResourcePoint> points;  // in ascending mileage
    bool mileageMissing = false;        // a measurement's day is not in the mileage log
    Line fit;
    double limit = kDefaultDbmLimit;
    double predicted = 0;  // the mileage at which the line reaches the limit, at least 0
    // What the chart draws besides the points (none when a mileage is missing or there are no
    // points): the prediction from the smallest mileage to the predicted one.
    bool linesShown = false;
    Segment prediction;
    // The read-out beside "Residual life".
    std::string residualText;
    // The whole thousands of km left (predicted minus the largest mileage, rounded); meaningful
    // with the lines shown.
    long remaining = 0;
};

// The third dBm threshold of the type the point's own level row names, when it is not 0;
// otherwise kDefaultDbmLimit.
double PointDbmLimit(storage::TdmData& data, std::int64_t pointId);

// The resource of a measuring point from its bearing measurements (templates left out).
NodeResource ComputeNodeResource(storage::TdmData& data, std::int64_t pointId);

// The figures from points already read (mileageMissing set by the caller), the fit and the
// read-out included.
void CompleteNodeResource(NodeResource& r);

}  // namespace vmx::trends
