#pragma once
// What a measuring task becomes on an instrument: the head record and the route description
// record of the serial analyser's memory, a route entry of `routes.src`, and the spectrum task
// file of the drive analysers.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vmx::device {

// ---- memory image records (128 bytes, little-endian) ----
struct TaskHead {
    std::uint8_t point = 0, route = 0, number = 0, type = 0;
    double date = 0;  // day count; only the day is written, the time of day stays zero
    std::span<const std::uint8_t> header;  // the 74-byte HEADER
    std::string remark;                    // the first 40 characters are written, OEM code page
};
void PutTaskHead(std::span<std::uint8_t> record, const TaskHead& head);
// The record after a route's tasks: type 170, the route's last point, plant and workshop names
// (20 characters each, blank-padded) in place of the remark.
void PutRouteDescription(std::span<std::uint8_t> record, std::uint8_t point, std::uint8_t route, std::uint8_t number,
                         double date, std::string_view plant, std::string_view workshop);
// A directory entry: point (0 for a route), route and the name cut or blank-padded to 14.
void PutDirectoryEntry(std::span<std::uint8_t> entry, std::uint8_t point, std::uint8_t route, std::string_view name);

// ---- spectrum tasks of the drive analysers ----
// The task fields a spectrum template gives a route entry.
struct SpectrumTask {
    std::uint16_t upper = 0;  // low-pass (upper) frequency, Hz
    std::uint8_t highPass = 0;
    std::uint8_t carrier = 0;
    std::uint8_t window = 0;
    std::uint16_t lines = 0;
    std::uint8_t input1 = 3, input2 = 3;  // 0..2, 3 = off
    std::uint8_t amp1 = 0, amp2 = 0;
    std::uint8_t trigger = 0, averaging = 0, averages = 0;
};
SpectrumTask SpectrumTaskOf(std::span<const std::uint8_t> header);

// A template as a little-endian route entry of the version's size; nullopt when the version has
// no form for the record type (version 1: spectra only; version 2 also tachometer, bearing,
// balancing, slide bearing and thermometer with their whole HEADER). The point path is cut to
// 127 OEM characters, the name to 63.
std::optional<std::vector<std::uint8_t>> RouteEntryOfTemplate(std::uint32_t version, std::string_view pointPath,
                                                              std::string_view name, int type,
                                                              std::span<const std::uint8_t> header,
                                                              std::span<const std::uint8_t> taskBlock);

inline constexpr std::size_t kTaskFileSize = 254;
// The 254-byte task file of a spectrum template, big-endian, with both checksums.
std::vector<std::uint8_t> BuildSpectrumTaskFile(std::span<const std::uint8_t> header);
// "mmdd_hhmmss_N.fft" at the moment `now`.
std::string TaskFileName(double now, int position);

}  // namespace vmx::device
