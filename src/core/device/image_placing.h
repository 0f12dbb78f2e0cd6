#pragma once
// Placing a serial analyser's memory image into a database: the directory's routes and points
// are found by name (or created) under the plant and workshop of the route's description, and
// every measurement of a point whose name the point does not hold yet is converted and stored.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "device/memory_image.h"
#include "device/placing_target.h"
#include "storage/dm_data.h"
#include "storage/measurement_store.h"

namespace vmx::device {

struct ImagePlacingOptions {
    std::string serialText;  // nine digits; chooses the instrument's older or newer data layout
    bool noiseReduction = false;
    std::string defaultPlant;     // for routes without a description; "" gives an untitled one
    std::string defaultWorkshop;
};

// The stored row of one head record of the image (without its point): name, kind, time stamp,
// comment, HEADER with byte 15 set for converted kinds and word 4 from the conversion, and DATA
// as the measurement conversion gives it. nullopt when the record has no valid time stamp.
std::optional<records::MeasurementRow> ImageMeasurementRow(const MemoryImage& image, const ImageRecord& head,
                                                           std::string_view serialText, bool noiseReduction);

// Places the whole image in one transaction (joining a running one). Measurements whose name the
// point already holds are skipped, so placing the same image twice adds nothing. Throws on a
// database failure, leaving the database as it was.
PlacingResult PlaceMemoryImage(storage::TdmData& ctx, std::span<const std::uint8_t> image,
                               const ImagePlacingOptions& options);

// Routes that have no description record, and the counts shown in the status bar.
struct ImageCheck {
    int nodes = 0;    // used directory entries (routes and points)
    int records = 0;  // head records that count as measurements
    std::vector<std::string> routesWithoutDescription;
    // "Total %d nodes, %d records".
    std::string StatusText() const;
    // The message after a read that found routes without a description; "" when there are none.
    std::string Message() const;
};
ImageCheck CheckImage(std::span<const std::uint8_t> image);

}  // namespace vmx::device
