#pragma once
// The rows a placing of instrument data reads and writes: nodes found by (parent, name) or
// created, measurements appended or rewritten. Lookups run many thousand times per placing, so
// their statements are prepared once per placing.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "storage/dm_data.h"
#include "storage/measurement_store.h"

namespace vmx::storage {

// The name as the level's name field keeps it (cut to the field's length), so that looking it
// up again finds the row written for it.
std::string StoredNodeName(int level, std::string_view name);

class PlacingRows {
public:
    explicit PlacingRows(TdmData& ctx);
    ~PlacingRows();
    PlacingRows(const PlacingRows&) = delete;
    PlacingRows& operator=(const PlacingRows&) = delete;

    // The first row of the level (ID order) with that parent and name; plants by name alone.
    // Levels 0..4; the name is compared as it would be stored.
    std::optional<std::int64_t> FindChild(int level, std::int64_t parentId, std::string_view name);
    // Appends a node (levels 0..3) and returns its ID.
    std::int64_t CreateChild(int level, std::int64_t parentId, std::string_view name);
    // "Untitled point" ... with the smallest free counter.
    std::string AutoName(int level);

    // The first measurement of the point (ID order) of that kind, taken at that time, with those
    // data (without data: that header): the same measurement whatever language its name was
    // given in.
    std::optional<std::int64_t> FindSameMeasurement(std::int64_t pointId, int kind, double creationDate,
                                                    std::span<const std::uint8_t> header,
                                                    std::span<const std::uint8_t> data);

    std::int64_t AddMeasurement(const MeasurementRow& m);
    // Rewrites the row in place after removing what hangs on the old measurement: its marker,
    // picture link, report data and deletion mark.
    void ReplaceMeasurement(std::int64_t id, const MeasurementRow& m);

private:
    struct Impl;
    TdmData& ctx_;
    std::unique_ptr<Impl> impl_;
};

// Empties the five plant levels and every row keyed by a node (markers, picture links, report
// data, deletion marks, attributes, levels, mask links), in one transaction (joining a running
// one). The device-memory database before it receives a new read.
void ClearPlant(TdmData& ctx);

}  // namespace vmx::storage
