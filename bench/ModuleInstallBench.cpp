// Installing a module archive of 500 files (20 MB unpacked) with its name checks, staging folder
// and moves into place, beside inflating the same gzip streams and writing each file with one
// fwrite. The target is to stay within twice the baseline. Compare release builds.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "studio/ModuleArchive.h"
#include "tests/studio/helpers/KlzBytes.h"

namespace fs = std::filesystem;

namespace {

// Times klz::InstallArchive on a generated archive against a bare loop that inflates and writes
// the same data. Fixture compresses the files once, keeps the gzip streams in memory and also
// packs them into one archive file, so both benchmarks unpack identical bytes. Each benchmark
// writes to its own folder under the fixture's temporary root, which the fixture's destructor
// removes.
constexpr int kFiles = 500;
constexpr size_t kFileSize = 40 * 1024;

using klztest::Gzip;
using klztest::Le32;

// The archive on disk and its parts, made once.
struct Fixture {
    std::string root;
    std::string archive;
    std::vector<std::string> names;
    std::vector<std::string> streams;

    Fixture()
    {
        char pattern[] = "/tmp/tv-klz-bench-XXXXXX";
        root = mkdtemp(pattern);
        std::string bytes = "KLZ " + Le32(kFiles);
        // The fixed start makes the same data on each run, and the sequence carries on from file
        // to file without restarting.
        unsigned seed = 1;
        for (int i = 0; i < kFiles; ++i) {
            // Half repeating, half noise: data that packs as instrument files do, roughly.
            std::string content(kFileSize, '\0');
            for (size_t k = 0; k < content.size(); ++k) {
                seed = seed * 1103515245u + 12345u;
                // Even positions hold k / 64, which stays the same throughout a 64-byte stretch: k
                // = 130 gives 2. Odd positions take the seed's top byte, as the low bits of this
                // kind of generator repeat after short cycles.
                content[k] = k % 2 == 0 ? static_cast<char>(k / 64) : static_cast<char>(seed >> 24);
            }
            // i = 37 gives Drivers\Set7\file37.syn9; the baseline writes the same relative path
            // with forward slashes.
            const std::string name = "Drivers\\Set" + std::to_string(i % 10) + "\\file" +
                                     std::to_string(i) + ".syn9";
            names.push_back(name);
            streams.push_back(Gzip(content));
            bytes += klztest::Entry(name, streams.back());
        }
        archive = root + "/module.klz";
        FILE* out = std::fopen(archive.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& Shared()
{
    // Built on the first call, which both benchmarks make before their timed loop, so generating
    // and compressing the data is not measured.
    static Fixture fixture;
    return fixture;
}

void InstallArchive(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string folder = f.root + "/Instruments";
    fs::create_directories(folder);
    for (auto _ : state) {
        std::string error;
        // The klz:: qualifier matters: a bare InstallArchive here would name this benchmark
        // function.
        if (klz::InstallArchive(f.archive, folder, &error) != klz::InstallResult::Installed)
            state.SkipWithError(error.c_str());
    }
    // Counts unpacked bytes, 500 * 40,960 = 20,480,000 per iteration, as the baseline does, so the
    // two rates compare.
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}

void InflateAndWrite(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string folder = f.root + "/Plain";
    // fopen does not create folders, so the ten that i % 10 can pick must exist before the loop.
    for (int i = 0; i < 10; ++i)
        fs::create_directories(folder + "/Drivers/Set" + std::to_string(i));
    std::vector<char> buffer(kFileSize);
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            z_stream stream{};
            // Adding 16 to the window bits makes zlib expect a gzip header and trailer. The zeroed
            // stream above selects its default allocators.
            inflateInit2(&stream, 16 + MAX_WBITS);
            stream.next_in = reinterpret_cast<Bytef*>(f.streams[i].data());
            stream.avail_in = static_cast<uInt>(f.streams[i].size());
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            // The buffer holds one whole unpacked file, so a single Z_FINISH call can reach the
            // end of the stream.
            inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            const std::string path = folder + "/Drivers/Set" + std::to_string(i % 10) + "/file" +
                                     std::to_string(i) + ".syn9";
            FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(buffer.data(), 1, stream.total_out, out);
            std::fclose(out);
        }
    }
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}

}  // namespace

BENCHMARK(InstallArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(InflateAndWrite)->Unit(benchmark::kMillisecond);
