/*
 * Converts a linear mask to and from its stored blob: a header with the ball count and five
 * floats, then fixed-size lines with the name at 0, the coefficient at 52 and the active flag at
 * 56. DecodeLinearMask and EncodeLinearMask must keep to the same offsets. The line count is not
 * part of the blob, so the caller of the decoder has to supply it.
 */
#include "diagnostics/linear_mask.h"

#include <algorithm>
#include <cstring>

#include "base/short_string.h"
#include "records/blob_fields.h"

namespace vmx::diagnostics {
namespace {

// Writes the low byte first whatever the machine's byte order; -2 becomes FE FF FF FF. The
// unsigned copy keeps the sign bit out of the shifts.
void PutI32(std::span<std::uint8_t> b, std::size_t off, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

}  // namespace

LinearMask DecodeLinearMask(std::span<const std::uint8_t> data, std::int64_t lines) {
    using records::F32At;
    LinearMask mask;
    mask.geometry.balls = static_cast<std::int32_t>(records::U32At(data, 0));
    mask.geometry.ballDiameter = F32At(data, 4);
    mask.geometry.contactAngle = F32At(data, 8);
    mask.geometry.pitchDiameter = F32At(data, 12);
    mask.geometry.innerDiameter = F32At(data, 16);
    mask.geometry.outerDiameter = F32At(data, 20);
    // The size is tested first because the subtraction is unsigned and would wrap to a huge count
    // for a blob shorter than the header. A blob of 150 bytes holds (150 - 24) / 60 = 2 lines.
    const std::int64_t held =
        data.size() < kLinearHeaderSize ? 0 : static_cast<std::int64_t>((data.size() - kLinearHeaderSize) / kLinearLineSize);
    // With 5 lines announced and 2 held, 2 are read; a negative announcement gives none.
    const std::int64_t count = std::clamp<std::int64_t>(lines, 0, held);
    mask.lines.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const auto entry = data.subspan(kLinearHeaderSize + static_cast<std::size_t>(i) * kLinearLineSize, kLinearLineSize);
        LinearMaskLine line;
        line.name = base::ReadShortString(entry.first(kLinearNameMax + 1));
        // Kept as stored, family offset included: 1003.5 stays 1003.5, and BaseOrder later yields
        // 3.5.
        line.coefficient = F32At(entry, 52);
        // Any nonzero byte counts as active, but encoding writes 1, so a decoded and re-encoded
        // blob may differ in this byte.
        line.active = entry[56] != 0;
        mask.lines.push_back(std::move(line));
    }
    return mask;
}

std::vector<std::uint8_t> EncodeLinearMask(const LinearMask& mask) {
    // The zero fill also covers the bytes that no field writes, such as 51 and 57 to 59 of a line.
    std::vector<std::uint8_t> out(kLinearHeaderSize + kLinearLineSize * mask.lines.size(), 0);
    const BearingGeometry& g = mask.geometry;
    PutI32(out, 0, g.balls);
    records::PutF32At(out, 4, g.ballDiameter);
    records::PutF32At(out, 8, g.contactAngle);
    records::PutF32At(out, 12, g.pitchDiameter);
    records::PutF32At(out, 16, g.innerDiameter);
    records::PutF32At(out, 20, g.outerDiameter);
    for (std::size_t i = 0; i < mask.lines.size(); ++i) {
        const auto entry = std::span(out).subspan(kLinearHeaderSize + i * kLinearLineSize, kLinearLineSize);
        base::WriteShortString(entry.first(kLinearNameMax + 1), mask.lines[i].name);
        records::PutF32At(entry, 52, mask.lines[i].coefficient);
        entry[56] = mask.lines[i].active ? 1 : 0;
    }
    return out;
}

}  // namespace vmx::diagnostics
