// Memory images: the generated sample image with bytes patched (directory, records, sequence and
// type fields) and cut, or any bytes; every view of the image is taken.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/memory_image.h"
#include "fixtures/instrument_fixtures.h"
#include "records/measurement_name.h"

namespace {

void Run(std::span<const std::uint8_t> bytes) {
    using namespace vmx::device;
    MemoryImage image(bytes);
    (void)image.BaudIndex();
    (void)image.SettingsBlock();
    for (const auto& route : image.Routes()) {
        (void)image.FindRouteDescription(route.Route);
        for (const auto& point : image.PointsOf(route.Route)) {
            for (const auto& m : image.Measurements(point.Point, route.Route)) {
                (void)m.Comment();
                if (auto when = m.Timestamp()) (void)vmx::records::MeasurementName(m.Type(), m.Header(), *when);
                (void)image.RawData(m);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    if (data[0] >= 0xF0) {
        Run(std::span(data + 2, size - 2));
        return 0;
    }
    static const std::vector<std::uint8_t> sample = vmx::fixtures::MemoryImageFile(vmx::fixtures::SampleImage());
    std::vector<std::uint8_t> bytes = sample;
    // Patches land in the directory (byte 0 even) or among the first records (odd).
    for (std::size_t i = 2; i + 2 < size; i += 3) {
        const std::size_t at = std::size_t{data[i]} << 8 | data[i + 1];
        const std::size_t off = (data[0] & 1) ? 32768 + at % 16384 : at % 4096;
        bytes[off] = data[i + 2];
    }
    if (data[1] != 0) bytes.resize(bytes.size() * data[1] / 256);
    Run(bytes);
    return 0;
}
