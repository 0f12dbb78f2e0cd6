#pragma once
// A large plant for the benchmarks: one plant, `points` points spread over 10 workshops x 10
// routes, `total` FFT measurements of `bytes` bytes of DATA each, written in one transaction.
#include <algorithm>
#include <cstdint>
#include <string>

#include "storage/dm_data.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/sqlite_db.h"
#include "storage/write_transaction.h"

namespace vmx::bench {

inline std::int64_t FillLargePlant(storage::TdmData& ctx, const std::string& plantName, long points, long total,
                                   std::size_t bytes) {
    storage::WriteTransaction tx(ctx);
    const auto plant = storage::CreateNode(ctx, 0, plantName, 0);
    records::MeasurementRow m;
    m.kind = 4;
    m.creationDate = 40000;
    m.header.assign(74, 0);
    m.data.assign(bytes, 0x5A);
    long made = 0;
    std::int64_t route = 0, workshop = 0;
    for (long p = 0; p < points; ++p) {
        if (p % std::max(1L, points / 10) == 0) workshop = storage::CreateNode(ctx, 1, "W" + std::to_string(p), plant);
        if (p % std::max(1L, points / 100) == 0) route = storage::CreateNode(ctx, 2, "R" + std::to_string(p), workshop);
        m.pointId = storage::CreateNode(ctx, 3, "P" + std::to_string(p), route);
        const long here = (total - made) / (points - p);
        for (long i = 0; i < here; ++i, ++made) {
            m.name = "M" + std::to_string(made);
            storage::StoreMeasurement(ctx, m);
        }
    }
    tx.Commit();
    return plant;
}

}  // namespace vmx::bench
