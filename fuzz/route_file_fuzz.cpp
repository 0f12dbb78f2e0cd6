// Route files: generated ones patched and cut, or any bytes; read and every entry turned back into
// a template row.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/file_conversion.h"
#include "device/route_files.h"
#include "fixtures/instrument_fixtures.h"
#include "fuzz_inputs.h"

namespace {

namespace fx = vmx::fixtures;
using namespace vmx::device;

// Reads a route file and sends each entry through the template and row conversions, checking the
// size of the resulting row. The input is either a whole file or patches to one of two generated
// files, which are built once and copied for each input. A file the reader refuses ends the run
// quietly.
const std::vector<fx::Bytes>& Seeds() {
    static const std::vector<fx::Bytes> seeds = [] {
        std::array<std::uint8_t, 74> header{};
        header[0] = 60;
        return std::vector<fx::Bytes>{
            BuildRouteFile(1, {fx::SpectrumRouteEntry(1, "a/b/c/d", "x", {}), fx::SpectrumRouteEntry(1, "a/b/c/e", "", {})}),
            BuildRouteFile(2, {fx::SpectrumRouteEntry(2, "a/b/c/d", "x", {}, "(name)"),
                               fx::HeaderRouteEntry(2, "a/b/c/d", "y", 2, header, "bearing"),
                               fx::HeaderRouteEntry(2, "a/b/c/d", "z", 9, header)}),
        };
    }();
    return seeds;
}

void Run(std::span<const std::uint8_t> contents) {
    auto routes = ReadRouteFile(contents);
    if (!routes) return;
    for (const auto& e : routes->Entries) {
        const auto t = TemplateFromRouteEntry(e, routes->Version);
        const auto row = ConvertTemplate(t, "Template_10000", routes->Date);
        // A template row has fixed sizes, 65 bytes of data and 74 of header, however damaged the
        // entry was.
        if (row.Data.size() != 65 || row.Header.size() != 74) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    if (data[0] >= vmx::fuzz::kWholeFile) {
        Run(std::span(data + 2, size - 2));
        return 0;
    }
    // An even byte 0 picks the two-entry file, an odd one the three-entry file.
    std::vector<std::uint8_t> bytes = Seeds()[data[0] % Seeds().size()];
    for (std::size_t i = 2; i + 2 < size; i += 3) bytes[(std::size_t{data[i]} << 8 | data[i + 1]) % bytes.size()] = data[i + 2];
    // The product is taken before the division: 64 keeps a quarter of the file, while 0 skips the
    // cut.
    if (data[1] != 0) bytes.resize(bytes.size() * data[1] / 256);
    Run(bytes);
    return 0;
}
