// Memory images: the generated sample image with bytes patched (directory, records, sequence and
// type fields) and cut, or any bytes; every view of the image is taken, every measurement is
// converted into its stored row, and the image is placed into a real database (each placing is
// rolled back, so the database stays small).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "app/log.h"
#include "device/image_placing.h"
#include "device/memory_image.h"
#include "fixtures/instrument_fixtures.h"
#include "fuzz_inputs.h"
#include "records/measurement_name.h"
#include "storage/dm_data.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "storage/write_transaction.h"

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
                for (const char* serial : {"071231999", "080131999"})
                    (void)ImageMeasurementRow(image, m, serial, serial[1] == '8');
            }
        }
    }
    (void)CheckImage(bytes);
}

// A database of the current schema in the working folder, opened once for the whole run.
vmx::storage::TdmData& Database() {
    static vmx::storage::TdmData* ctx = [] {
        const std::filesystem::path folder = std::filesystem::current_path() / "placing_db";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        vmx::app::SetLogFile(folder / "fuzz.log");
        {
            vmx::storage::SqliteDb db(folder / vmx::storage::kDatabaseFileName, vmx::storage::OpenMode::Create);
            vmx::storage::CreateSchema(db);
        }
        auto* c = new vmx::storage::TdmData("Session_1", "VELMRX_FUZZ");
        c->SetFolder(folder);
        return c;
    }();
    return *ctx;
}

void Place(std::span<const std::uint8_t> bytes) {
    vmx::storage::TdmData& ctx = Database();
    vmx::storage::WriteTransaction tx(ctx);  // never committed
    vmx::device::ImagePlacingOptions options;
    options.serialText = "080131999";
    (void)vmx::device::PlaceMemoryImage(ctx, bytes, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    if (data[0] >= vmx::fuzz::kWholeFile) {
        Run(std::span(data + 2, size - 2));
        Place(std::span(data + 2, size - 2));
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
    Place(bytes);
    return 0;
}
