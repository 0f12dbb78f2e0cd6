// Instrument measurement files of every kind: generated files with bytes patched and cut, or any
// bytes as a file of a chosen kind; loaded, converted and turned into measurement rows.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "app/log.h"
#include "device/file_conversion.h"
#include "device/file_loader.h"
#include "device/folder_description.h"
#include "fixtures/instrument_fixtures.h"
#include "fuzz_inputs.h"

namespace {

namespace fx = vmx::fixtures;
using namespace vmx::device;

// Uses the first two input bytes to choose a file and its cut, then sends the result through
// loading and conversion. Seeds builds the sample files once, each with its kind; the entry point
// patches a copy of one, and Run handles both these and the whole-file inputs. Folder descriptions
// are parsed again after loading instead of being converted.
struct Seed {
    int kind;
    fx::Bytes bytes;
};

const std::vector<Seed>& Seeds() {
    static const std::vector<Seed> seeds = [] {
        vmx::app::SetLogFile("/dev/null");
        std::vector<Seed> s;
        fx::StandardSpectrumParams one;
        one.sizeCode = 8;
        s.push_back({FileKindSpectrum, fx::StandardSpectrumFile(one)});
        fx::StandardSpectrumParams two = one;
        two.channels = {fx::SpectrumChannel{}, fx::SpectrumChannel{}};
        two.channels[1].spectrum = false;
        two.channels[1].input = 1;
        s.push_back({FileKindSpectrum, fx::StandardSpectrumFile(two)});
        s.push_back({FileKindSpectrum, fx::FixedSpectrumFile({})});
        s.push_back({FileKindSpectrum, fx::LongSpectrumFile({})});
        s.push_back({FileKindTacho, fx::ReadingFile(1480.0f)});
        s.push_back({FileKindThermo, fx::ReadingFile(40.0f)});
        s.push_back({FileKindBearing, fx::BearingFile({})});
        s.push_back({FileKindBalance, fx::BalanceFile({})});
        s.push_back({FileKindBalance, fx::StructuredBalanceFile(1314)});
        for (std::uint8_t program : {0, 1, 5, 32, 33, 34, 35}) {
            fx::AlignmentParams p;
            p.program = program;
            p.splices = program == 34;
            s.push_back({FileKindAlignment, fx::AlignmentFile(p)});
        }
        FolderDescription d;
        d.Deepest = 3;
        d.Names = {"a", "b", "c", "d"};
        s.push_back({FileKindFolder, BuildFolderDescription(d)});
        return s;
    }();
    return seeds;
}

void Run(int kind, std::span<const std::uint8_t> contents) {
    auto file = LoadMeasurementFile(kind, contents, 40000.0);
    if (!file) return;
    if (kind == FileKindFolder) {
        (void)ParseFolderDescription(file->Data);
        return;
    }
    for (const auto& m : ConvertFile(*file, "fuzz")) {
        // Whatever the bytes were, a converted measurement must carry a header; an empty one stops
        // the run as a find.
        if (m.Header.empty()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto& seeds = Seeds();
    namespace fz = vmx::fuzz;
    if (data[0] >= fz::kWholeFile) {
        // Byte 0 = 240 gives 240 % 7 = 2, so kind 4; the sixteen values from 240 to 255 reach all
        // seven kinds.
        Run(fz::kWholeFileKinds[data[0] % std::size(fz::kWholeFileKinds)], std::span(data + 2, size - 2));
        return 0;
    }
    // Triples of (offset high, offset low, value) patch the generated file.
    const Seed& seed = seeds[data[0] % seeds.size()];
    std::vector<std::uint8_t> bytes = seed.bytes;
    for (std::size_t i = 2; i + 2 < size; i += 3) {
        // The factor 7 takes a 16-bit offset past 64 KB, up to 458745 before the wrap. Bytes 01 02
        // give 258 * 7 = 1806, then modulo the file size.
        const std::size_t off = (std::size_t{data[i]} << 8 | data[i + 1]) * 7 % bytes.size();
        bytes[off] = data[i + 2];
    }
    // Cutting comes after patching, so patches in the dropped tail are lost. 128 keeps half the
    // file, and 1 leaves nothing of a file shorter than 256 bytes.
    if (data[1] != 0) bytes.resize(bytes.size() * data[1] / 256);
    Run(seed.kind, bytes);
    return 0;
}
