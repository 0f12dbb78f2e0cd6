// Runs a libFuzzer target where libFuzzer is not available: every seed input once, then
// deterministic random mutations of the seeds (and of earlier mutations). No coverage guidance,
// but a few thousand hostile inputs in a few seconds on every test run.
//
// Understands the libFuzzer options used by our tests: -runs=N, -seed=N, -max_len=N; other
// options are ignored. Arguments that are not options are seed files or folders of seed files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// A target may repair what a blind mutation breaks (checksums, lengths); libFuzzer calls the same hook.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) __attribute__((weak));
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

std::mt19937_64 gRandom;

std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(gRandom() % n); }

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Values that tend to sit on the edges of size and offset checks.
constexpr std::uint32_t kInteresting[] = {0, 1, 2, 35, 36, 255, 256, 531, 532, 533, 4096, 0x7FFF,
                                          0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};

// One random edit; returns the new size.
std::size_t MutateOnce(std::uint8_t* data, std::size_t size, std::size_t maxSize) {
    switch (Below(8)) {
        case 0:  // flip a bit
            if (size) data[Below(size)] ^= static_cast<std::uint8_t>(1u << Below(8));
            return size;
        case 1:  // a random byte
            if (size) data[Below(size)] = static_cast<std::uint8_t>(gRandom());
            return size;
        case 2:  // an interesting little-endian 32-bit value
            if (size >= 4) {
                std::uint32_t v = kInteresting[Below(std::size(kInteresting))];
                if (Below(2)) v = static_cast<std::uint32_t>(size - Below(64));
                const std::size_t at = Below(size - 3);
                for (int i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
            }
            return size;
        case 3:  // insert bytes
            if (size < maxSize) {
                const std::size_t n = std::min<std::size_t>(1 + Below(16), maxSize - size);
                const std::size_t at = Below(size + 1);
                std::memmove(data + at + n, data + at, size - at);
                for (std::size_t i = 0; i < n; ++i) data[at + i] = static_cast<std::uint8_t>(gRandom());
                return size + n;
            }
            return size;
        case 4:  // erase bytes
            if (size) {
                const std::size_t at = Below(size);
                const std::size_t n = std::min<std::size_t>(1 + Below(16), size - at);
                std::memmove(data + at, data + at + n, size - at - n);
                return size - n;
            }
            return size;
        case 5:  // truncate
            return Below(size + 1);
        case 6:  // copy a range over another
            if (size >= 2) {
                const std::size_t from = Below(size), to = Below(size);
                const std::size_t n = std::min({1 + Below(64), size - from, size - to});
                std::memmove(data + to, data + from, n);
            }
            return size;
        default:  // fill a range with one byte
            if (size) {
                const std::size_t at = Below(size);
                const std::size_t n = std::min<std::size_t>(1 + Below(32), size - at);
                std::memset(data + at, Below(2) ? 0 : 0xFF, n);
            }
            return size;
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize) {
    const std::size_t edits = 1 + Below(4);
    for (std::size_t i = 0; i < edits; ++i) size = MutateOnce(data, size, maxSize);
    return size;
}

int main(int argc, char** argv) {
    long runs = 4000;
    unsigned long long seed = 1;
    std::size_t maxLen = 8192;
    std::vector<std::vector<std::uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-runs=", 0) == 0) {
            runs = std::strtol(arg.c_str() + 6, nullptr, 10);
        } else if (arg.rfind("-seed=", 0) == 0) {
            seed = std::strtoull(arg.c_str() + 6, nullptr, 10);
        } else if (arg.rfind("-max_len=", 0) == 0) {
            maxLen = std::strtoul(arg.c_str() + 9, nullptr, 10);
        } else if (arg.rfind('-', 0) == 0) {
            continue;
        } else if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(arg))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());  // the same order on every machine
            for (const auto& f : files) seeds.push_back(ReadAll(f));
        } else {
            seeds.push_back(ReadAll(arg));
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    gRandom.seed(seed);

    for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());

    std::vector<std::uint8_t> input;
    std::vector<std::uint8_t> work;
    for (long run = 0; run < runs; ++run) {
        // Half the time keep editing the last input, so edits pile up.
        if (input.empty() || Below(2) == 0) input = seeds[Below(seeds.size())];
        if (input.size() > maxLen) input.resize(maxLen);
        work.assign(input.begin(), input.end());
        work.resize(std::max(maxLen, input.size()));
        const auto mutationSeed = static_cast<unsigned int>(gRandom());
        const std::size_t size = LLVMFuzzerCustomMutator
                                     ? LLVMFuzzerCustomMutator(work.data(), input.size(), work.size(), mutationSeed)
                                     : LLVMFuzzerMutate(work.data(), input.size(), work.size());
        work.resize(size);
        LLVMFuzzerTestOneInput(work.data(), work.size());
        input = work;
    }
    std::printf("standalone fuzz: %zu seeds, %ld mutated inputs, seed %llu: no crash\n", seeds.size(), runs, seed);
    return 0;
}
