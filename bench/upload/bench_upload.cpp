// A full selection for the serial analyser: one plant with 1 workshop, 13 routes and 224 points
// (238 nodes) holding 2,000 templates. Reports the median time of collecting the plan from the
// database and of building the image from it, then writes the image to the emulator throttled to
// 115200 baud and reports the share of the line's byte rate (ten bits a byte) the blocks reached.
// Usage: bench_upload   (t58k-sim is looked up beside this program)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "app/home.h"
#include "app/interaction.h"
#include "core/device/sim_process.h"
#include "device/route_writing.h"
#include "device/serial_link.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/write_transaction.h"
#include "support/block_clock.h"
#include "support/empty_database.h"
#include "support/raw_sql.h"
#include "tree/checking.h"
#include "tree/tree_loader.h"

namespace dev = vmx::device;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vmx;

namespace {

// Fills a new database with one plant of templates, loads it as a tree, and times the two stages
// that turn the selected plant into an upload image. The last image built is then written to the
// emulator, with a BlockClock noting when the position advances. The exit code is 1 when a stage
// fails, when building is too slow or when the blocks move too far below the line rate.
constexpr int kRoutes = 13, kPoints = 224, kTasks = 2000;

void FillDatabase(storage::TdmData& ctx) {
    storage::RawSql(ctx).Exec(
        "INSERT INTO Config (device_id, db_ver, db_crc, db_type, db_state) VALUES ('0', '3.6', 0, 1, 1)");
    // One transaction covers all the rows, so the 2,000 templates do not each pay for a commit.
    storage::WriteTransaction tx(ctx);
    const auto plant = storage::CreateNode(ctx, 0, "Plant", 0);
    const auto shop = storage::CreateNode(ctx, 1, "Workshop", plant);
    std::vector<std::int64_t> points;
    for (int r = 0; r < kRoutes; ++r) {
        const auto route = storage::CreateNode(ctx, 2, "Route " + std::to_string(r), shop);
        // Deals the points out in turn: route 0 gets 0, 13, 26 and so on. As 224 = 13 x 17 + 3,
        // the first three routes hold 18 points and the other ten 17.
        for (int p = r; p < kPoints; p += kRoutes)
            points.push_back(storage::CreateNode(ctx, 3, "Point " + std::to_string(p), route));
    }
    records::MeasurementRow m;
    m.kind = 4;
    m.alarm = 0;
    m.isTemplate = true;
    m.header.assign(74, 0x5A);
    // Has to follow the assign above, which would overwrite it.
    m.header[15] = 1 << 2;
    m.data.assign(65, 0);
    for (int t = 0; t < kTasks; ++t) {
        // Wraps round the points: 2000 = 8 x 224 + 208, so the first 208 points in the list get
        // nine templates and the last 16 get eight.
        m.pointId = points[static_cast<std::size_t>(t) % points.size()];
        m.name = "Task " + std::to_string(t);
        m.dataRemark = "remark " + std::to_string(t);
        storage::StoreMeasurement(ctx, m);
    }
    tx.Commit();
}

// Takes seconds by value, so sorting leaves the caller's order alone, and returns milliseconds.
// The vector must not be empty.
double MedianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2] * 1000;
}

}  // namespace

int main() {
    // The process number keeps runs at the same time in separate folders.
    const fs::path tmp = fs::temp_directory_path() / ("vmx-bench-upload-" + std::to_string(::getpid()));
    fs::create_directories(tmp / "db");
    ::setenv("VMX_TEST_BIN", fs::canonical("/proc/self/exe").parent_path().c_str(), 0);
    app::Home::Init(tmp);
    int rc = 0;
    {
        // The inner scope ends the database and emulator objects before the folder is removed.
        storage::TdmData ctx("Session_bench", "VELMRX_BENCH");
        app::DefaultPrompter none(false);
        bench::OpenEmptyDatabase(ctx, tmp / "db", none);
        FillDatabase(ctx);
        tree::PlantTree plant(tree::kMainTree, ctx);
        app::NullProgress quiet;
        if (!tree::LoadTree(plant, none, quiet)) return 1;
        // Selects the one plant before the working set is built from the tree.
        plant.Select(plant.Roots().front().get());
        const tree::WorkingSet set = tree::BuildWorkingSet(plant);

        std::vector<double> collect, build;
        std::optional<dev::BuiltImage> image;
        // An odd count gives the median a true middle value, the eleventh of 21.
        for (int run = 0; run < 21; ++run) {
            auto t0 = Clock::now();
            const dev::ImagePlan plan = dev::CollectImagePlan(ctx, set, tree::WorkingLevel(plant));
            auto t1 = Clock::now();
            image = dev::BuildUploadImage(plan, 1, 115200, 46000);
            auto t2 = Clock::now();
            collect.push_back(std::chrono::duration<double>(t1 - t0).count());
            build.push_back(std::chrono::duration<double>(t2 - t1).count());
        }
        // Guards the figures against a wrong selection: 13 routes + 224 points + 1 = 238.
        if (!image || image->tasks != kTasks || image->routes + image->points + 1 != 238) {
            std::cerr << "unexpected image\n";
            return 1;
        }
        std::printf("238 nodes, %d tasks, image of %zu bytes: building %.2f ms, collecting from the database %.2f ms "
                    "(medians of 21)\n",
                    image->tasks, image->bytes.size(), MedianMs(build), MedianMs(collect));
        // Only building has a time limit; collecting is just reported.
        if (MedianMs(build) > 50) rc = 1;

        // Rounds up to whole kilobytes and adds 32 to spare: 100,000 bytes give 98 + 32 = 130.
        const int memoryKb = static_cast<int>((image->bytes.size() + 1023) / 1024) + 32;
        test::SimProcess sim({"--memory-kb", std::to_string(memoryKb), "--baud", "115200"}, tmp / "sim.log");
        bench::BlockClock clock;
        auto start = Clock::now();
        const dev::LinkResult code = dev::WriteMemoryImage(dev::PortId::Path(sim.Path()), 115200, image->bytes, clock);
        const double total = std::chrono::duration<double>(Clock::now() - start).count();
        // A rate needs two arrivals; a single one spans no time.
        if (code != dev::LinkResult::Ok || clock.times.size() < 2) {
            std::cerr << "write failed with code " << dev::Code(code) << '\n';
            return 1;
        }
        const double lineRate = 115200.0 / 10;
        const double steady = std::chrono::duration<double>(clock.times.back() - clock.times.front()).count();
        // The span from first to last arrival covers one block fewer than there are arrivals: 101
        // times stand for 100 blocks. This leaves out whatever comes before the first block.
        const double steadyRatio =
            static_cast<double>((clock.times.size() - 1) * dev::kMemoryBlockSize) / steady / lineRate;
        std::printf("115200 baud: %zu bytes written in %.2f s, block transfer at %.1f%% of the line rate "
                    "(whole operation %.1f%%)\n",
                    image->bytes.size(), total, steadyRatio * 100,
                    static_cast<double>(image->bytes.size()) / total / lineRate * 100);
        // The limit is 95% of 11,520, or 10,944 bytes a second; the whole-operation share is not
        // tested.
        if (steadyRatio < 0.95) rc = 1;
    }
    fs::remove_all(tmp);
    return rc;
}
