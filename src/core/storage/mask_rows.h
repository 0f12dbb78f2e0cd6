#pragma once
// Mask rows: the masks (spectrum and linear), their links to measuring points, finding the mask
// that fits a measurement, saving and loading bodies, and carrying links along when a
// measurement is copied to another point.
#include <cstdint>
#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dm_data.h"

namespace vmx::storage {

// Inputs of the mask lookup of a measurement.
struct MaskQuery {
    static constexpr int kAnySubKind = -171;
    std::int64_t pointId = 0;   // the measurement's parent point
    int maskType = 1;           // 1 spectrum mask, 2 linear mask
    int subKind = kAnySubKind;  // compared only for type 1, and only when not kAnySubKind
    std::int64_t minLines = 0, maxLines = 0;
    int dataType = 0;                     // record kind, type 1 only
    std::int64_t minFrq = 0, maxFrq = 0;  // type 1 only
};

// What SaveMask writes besides the body.
struct MaskSave {
    std::int64_t pointId = 0;  // the measurement's parent point; 0: nothing is saved
    std::int64_t maskId = 0;   // 0: a new mask
    int type = 1;
    std::int64_t lines = 0;
    int dataType = 0, subKind = 0;        // type 1 only
    std::int64_t minFrq = 0, maxFrq = 0;  // type 1 only
    // None: a new mask is dated now, a saved one keeps its date.
    std::optional<double> date;
    // None: a new mask is "(Noname)", a saved one keeps its name.
    std::optional<std::string> name;
};

struct MaskBody {
    int type = 0;
    std::int64_t lines = 0;
    Blob data;  // exactly MaskDataSize(type, lines) bytes
};

// Bytes of a mask body: lines*8 for a spectrum mask (type 1), lines*60+24 for a linear one.
std::int64_t MaskDataSize(int type, std::int64_t lines);

// The first mask linked to the point (links in (PID, MID) order) that fits; 0 when none.
std::int64_t FindMask(TdmData& ctx, const MaskQuery& query);
// Rewrites the link (point, old) or (point, new) to (point, new); newMaskId 0 unlinks;
// appends (point, new) when neither exists.
void LinkMask(TdmData& ctx, std::int64_t pointId, std::int64_t oldMaskId, std::int64_t newMaskId);
// Writes a mask (a new one is linked to the point). Returns its ID, 0 when nothing was saved
// (no data, no lines, no point, or the given mask ID does not exist). Throws vmx::Error when
// `data` is shorter than the body the type and lines need.
std::int64_t SaveMask(TdmData& ctx, std::span<const std::uint8_t> data, const MaskSave& mask);
// Appends a mask linked to no point (dated now); returns its ID. Throws vmx::Error when `data`
// is shorter than the body the type and lines need.
std::int64_t CreateUnlinkedMask(TdmData& ctx, int type, std::string_view name, std::int64_t lines,
                                std::span<const std::uint8_t> data);
// A copy of the mask under `name`, linked to no point and dated now: its type, shape and body
// byte for byte. Returns the copy's ID, 0 when there is no such mask.
std::int64_t CopyMask(TdmData& ctx, std::int64_t maskId, std::string_view name);
std::optional<MaskBody> LoadMask(TdmData& ctx, std::int64_t maskId);
// Rewrites the line count and body of an existing mask; false when nothing was written.
bool SaveMaskData(TdmData& ctx, std::int64_t maskId, std::span<const std::uint8_t> data, int type,
                  std::int64_t lines);
// The mask's name (empty when it has none); nullopt when there is no such mask.
std::optional<std::string> MaskName(TdmData& ctx, std::int64_t maskId);
// False when there is no such mask.
bool RenameMask(TdmData& ctx, std::int64_t maskId, std::string_view name);
// The masks of that type and line count, in ID order.
std::vector<std::int64_t> MasksOfShape(TdmData& ctx, int type, std::int64_t lines);

// A row of the mask catalogue.
struct MaskListRow {
    std::int64_t id = 0;
    int type = 0;
    std::string name;
    std::optional<double> date;  // day count
    int dataType = 0, dataSubType = 0;
    std::int64_t minFrq = 0, maxFrq = 0;
    std::int64_t lines = 0;
};
// Which masks the catalogue lists: of one type, with a line count in minLines..maxLines and,
// where given, of that record kind, unit mode and frequency limits.
struct MaskListFilter {
    int type = 1;
    std::optional<int> dataType, dataSubType;
    std::optional<std::int64_t> minFrq, maxFrq;
    std::int64_t minLines = 1;
    std::int64_t maxLines = INT64_MAX;
};
// In ID order.
std::vector<MaskListRow> ListMasks(TdmData& ctx, const MaskListFilter& filter);
std::optional<MaskListRow> ReadMaskRow(TdmData& ctx, std::int64_t maskId);
// Deletes the mask and every link to it, in one transaction; false when there is no such mask.
bool DeleteMask(TdmData& ctx, std::int64_t maskId);

// The masks linked to a point, in link order.
struct PointMaskRow {
    std::int64_t id = 0;
    int type = 0;
    int dataType = 0;
    int dataSubType = 0;
    std::string name;
};
std::vector<PointMaskRow> PointMasks(TdmData& ctx, std::int64_t pointId);

// The masks that fit a stored spectrum at its old point also apply to its copy at the new point:
// each fitting mask of the old point is linked to the new one in place of the new point's own
// fitting mask. Nothing happens for other kinds, templates or the same point.
void RelinkMeasurementMasks(TdmData& ctx, std::int64_t measurementId, std::int64_t oldPoint,
                            std::int64_t newPoint);

}  // namespace vmx::storage
