// The sample catalogue's heavy jobs beside plain baselines (target: within 3x each): a whole pass
// of second-protocol replies for 16 libraries with one bank of each kind of 1,000 samples, fed
// through the library's SysXFlow, against unpacking the same bytes with nautilus::Unpack into
// plain arrays; and saving and loading that catalogue through "SampleInfo.bin", against fwrite
// and fread of the same bytes in the same folder.
//
// The save writes a temporary file and renames it over the old one, but does not flush either to
// the disk: the file only copies what the device holds, and one lost to a power cut means asking
// the device again. So WriteReadBaseline, with no flush, is its baseline. What a durable save
// (temporary flushed, renamed, folder flushed) costs is kept for reference as
// WriteDurablyReadBaseline; on a busy disk its flushes outweigh everything else.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "tests/support/panels/GlobalEditorCallback.h"

namespace {

constexpr int kLibraries = 16;
constexpr int kSamples = 1000;
constexpr int kPort = 0;

using Bytes = std::vector<unsigned char>;

class BenchBasics : public VTBasics {
public:
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", folder.c_str());
        return 1;
    }
    int MainProgramType(int) override { return programType; }
    int MainEnvironment(int) override { return 0; }
    void MonitorMsg(const char*) override {}
    std::string folder;
    // The program's own type: a pass's end writes no cache file; the file benchmark sets 2.
    int programType = 5;
};

// The library's object in a global editor of a set.
struct Host {
    Host()
    {
        synth.m_instrumentId = 9884;
        synth.m_portIn = kPort;
        file.m_pShdr = &synth;
        file.m_pBody = body;
        file.m_bodyLen = sizeof body;
        file.m_pXtra = &xtra;
        basics.folder = (std::filesystem::temp_directory_path() / ("samplelists-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(basics.folder);
        callback = std::make_unique<tvtest::GlobalEditorCallback>(&file, &basics);
        control = std::make_unique<VTControl>(*callback);
        access = std::make_unique<VTAccess>(control.get());
        lists.m_pAccess = access.get();
    }
    ~Host() { std::filesystem::remove_all(basics.folder); }
    Nautilus::SampleInfoV2& Catalogue() { return *static_cast<Nautilus::SampleInfoV2*>(lists.GetSampleInfo()); }

    Synth synth = {};
    DFXtra xtra = {};
    unsigned char body[64] = {};
    DataFile file = {};
    BenchBasics basics;
    std::unique_ptr<tvtest::GlobalEditorCallback> callback;
    std::unique_ptr<VTControl> control;
    std::unique_ptr<VTAccess> access;
    PanelSampleLists lists;
};

Nautilus::Uuid LibraryUuid(int i)
{
    Nautilus::Uuid uuid = Nautilus::FactoryUuid(2 * i + 4);
    uuid[4] = static_cast<unsigned char>(0x80 | i);
    return uuid;
}

// A reply: the header, function 31, the sub-code, the packed UUID (or zeros), four bytes and
// the data packed.
Bytes Reply(int sub, const Nautilus::Uuid* uuid, const Bytes& plain)
{
    Bytes m(31 + nautilus::PackedLength(plain.size()) + 1, 0);
    const unsigned char head[8] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x31, static_cast<unsigned char>(sub)};
    std::memcpy(m.data(), head, sizeof head);
    if (uuid)
        nautilus::Pack(uuid->data(), 16, m.data() + 8);
    nautilus::Pack(plain.data(), plain.size(), m.data() + 31);
    m.back() = 0xF7;
    return m;
}

// The replies of a whole pass, in the order the catalogue asks for them.
std::vector<Bytes> PassReplies()
{
    std::vector<Bytes> replies;
    Bytes installed;
    Bytes loaded;
    for (int i = 0; i < kLibraries; ++i) {
        const Nautilus::Uuid uuid = LibraryUuid(i);
        installed.insert(installed.end(), uuid.begin(), uuid.end());
        installed.push_back(1);
        std::string shortName = "Lib" + std::to_string(i);
        std::string longName = "Library number " + std::to_string(i);
        shortName.resize(80, '\0');
        longName.resize(80, '\0');
        installed.insert(installed.end(), shortName.begin(), shortName.end());
        installed.insert(installed.end(), longName.begin(), longName.end());
        loaded.insert(loaded.end(), uuid.begin(), uuid.end());
    }
    replies.push_back(Reply(0, nullptr, installed));
    replies.push_back(Reply(5, nullptr, loaded));
    for (int kind = 1; kind <= 4; ++kind)
        for (int i = 0; i < kLibraries; ++i) {
            Bytes samples;
            for (int s = 0; s < kSamples; ++s) {
                samples.push_back(static_cast<unsigned char>(s >> 8));
                samples.push_back(static_cast<unsigned char>(s & 0xFF));
                std::string name = "Sample " + std::to_string(kind) + "-" + std::to_string(s);
                name.resize(24, ' ');
                samples.insert(samples.end(), name.begin(), name.end());
                samples.push_back(static_cast<unsigned char>(s % 100));
            }
            const Nautilus::Uuid uuid = LibraryUuid(i);
            replies.push_back(Reply(kind, &uuid, samples));
        }
    for (int sub = 6; sub <= 9; ++sub)
        for (int i = 0; i < kLibraries; ++i) {
            Bytes states((kSamples + 7) / 8, 0x55);
            const Nautilus::Uuid uuid = LibraryUuid(i);
            replies.push_back(Reply(sub, &uuid, states));
        }
    return replies;
}

// A whole pass: the requests started as selector 0 starts them, each reply fed as the device
// sends it.
void RunPass(Host& host, const std::vector<Bytes>& replies)
{
    Nautilus::SampleInfoV2& catalogue = host.Catalogue();
    catalogue.m_waiting = 0;
    catalogue.RequestQueueRemoveAll();
    catalogue.RequestAllPt1(host.access.get());
    for (const Bytes& reply : replies)
        host.lists.SysXFlow(const_cast<unsigned char*>(reply.data()), reply.size(), kPort);
}

void SecondProtocolPass(benchmark::State& state)
{
    Host host;
    const std::vector<Bytes> replies = PassReplies();
    for (auto _ : state) {
        // Each pass starts from an empty catalogue, as the program's first does.
        state.PauseTiming();
        host.Catalogue().ClearArrays();
        state.ResumeTiming();
        RunPass(host, replies);
        benchmark::DoNotOptimize(host.Catalogue().m_banks[3].back()->m_names.GetSize());
    }
    if (host.Catalogue().m_banks[3].size() != kLibraries || host.Catalogue().m_complete != 1)
        state.SkipWithError("the pass did not end whole");
}

struct PlainSample {
    unsigned number;
    char name[25];
    unsigned char offset;
    bool loaded;
};

// The same bytes unpacked into plain arrays: per bank the numbers, the names trimmed of their
// blanks, the start offsets and the load states.
__attribute__((noinline)) void UnpackPass(const std::vector<Bytes>& replies, std::vector<std::vector<PlainSample>>& banks,
                std::vector<unsigned char>& plain)
{
    using Sample = PlainSample;
    {
        size_t bank = 0;
        for (size_t r = 2; r < replies.size(); ++r) {
            const Bytes& m = replies[r];
            const size_t packed = m.size() - 32;
            plain.resize(nautilus::UnpackedLength(packed));
            nautilus::Unpack(m.data() + 31, packed, plain.data());
            if (m[7] <= 4) {
                std::vector<Sample>& samples = banks[bank++ % banks.size()];
                samples.clear();
                for (size_t at = 0; at + 27 <= plain.size(); at += 27) {
                    Sample s = {static_cast<unsigned>(plain[at] << 8 | plain[at + 1]), {}, plain[at + 26], false};
                    int end = 24;
                    while (end > 0 && plain[at + 2 + end - 1] == ' ')
                        --end;
                    std::memcpy(s.name, &plain[at + 2], static_cast<size_t>(end));
                    samples.push_back(s);
                }
            } else {
                for (Sample& s : banks[bank++ % banks.size()])
                    s.loaded = s.number / 8 < plain.size() && (plain[s.number / 8] >> (s.number % 8) & 1);
            }
        }
    }
}

void UnpackBaseline(benchmark::State& state)
{
    const std::vector<Bytes> replies = PassReplies();
    std::vector<std::vector<PlainSample>> banks(4 * kLibraries);
    std::vector<unsigned char> plain;
    for (auto _ : state) {
        UnpackPass(replies, banks, plain);
        benchmark::DoNotOptimize(banks.back().data());
    }
}

void SaveAndLoad(benchmark::State& state)
{
    Host host;
    RunPass(host, PassReplies());
    host.basics.programType = 2;
    Nautilus::SampleInfoV2& catalogue = host.Catalogue();
    size_t bytes = 0;
    for (auto _ : state) {
        catalogue.m_changed = 1;
        catalogue.Save(host.access.get());
        if (catalogue.m_changed)
            state.SkipWithError("the save failed");
        // The file is read into an empty catalogue, as at the program's start.
        state.PauseTiming();
        catalogue.ClearArrays();
        state.ResumeTiming();
        catalogue.Load(host.access.get());
    }
    bytes = catalogue.CacheBytes().size();
    if (catalogue.m_complete != 1 || catalogue.m_banks[3].size() != kLibraries)
        state.SkipWithError("the file did not read back whole");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// fwrite and fread of the file's bytes, in the folder of the cache file. `durable` writes as the
// save does: under a temporary name, flushed, renamed over the file, the folder flushed.
void WriteRead(benchmark::State& state, bool durable)
{
    Host host;
    RunPass(host, PassReplies());
    const std::vector<unsigned char> bytes = host.Catalogue().CacheBytes();
    std::string folder;
    const std::string path = Nautilus::SampleInfoV2::CachePath(host.access.get(), &folder) + ".plain";
    std::filesystem::create_directories(folder);
    const std::string temporary = path + ".new";
    std::vector<unsigned char> back(bytes.size());
    for (auto _ : state) {
        std::FILE* out = std::fopen((durable ? temporary : path).c_str(), "wb");
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            state.SkipWithError("fwrite failed");
        if (durable && (std::fflush(out) != 0 || fsync(fileno(out)) != 0))
            state.SkipWithError("fsync failed");
        std::fclose(out);
        if (durable) {
            const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (std::rename(temporary.c_str(), path.c_str()) != 0 || dir < 0 || fsync(dir) != 0)
                state.SkipWithError("rename failed");
            close(dir);
        }
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (!in || std::fread(back.data(), 1, back.size(), in) != back.size())
            state.SkipWithError("fread failed");
        std::fclose(in);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void WriteReadBaseline(benchmark::State& state) { WriteRead(state, false); }
void WriteDurablyReadBaseline(benchmark::State& state) { WriteRead(state, true); }

}  // namespace

BENCHMARK(SecondProtocolPass)->Unit(benchmark::kMillisecond);
BENCHMARK(UnpackBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteReadBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteDurablyReadBaseline)->Unit(benchmark::kMillisecond);
