// Looking up keys in a cached INI file of 10,000 keys (in one section, and in ten sections of
// 1,000), beside std::unordered_map<std::string, std::string> holding the same keys and values.
// The target is to stay within five times the map's time.
//
// Adding 10,000 and 100,000 new keys to one section, beside adding them to the map: the time per
// key must not grow with the section.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostshim/Profile.h"

namespace {

constexpr int kKeys = 10000;
constexpr int kSections = 10;

struct Data {
    std::string dir;
    std::string oneSection;   // one section "Keys" of 10,000 keys
    std::string tenSections;  // sections "Bank0" to "Bank9" of 1,000 keys each
    std::vector<std::string> keys;      // every key, in a shuffled order
    std::vector<std::string> sections;  // the section of each key in tenSections
    std::unordered_map<std::string, std::string> map;

    Data()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") +
                              "/tvbench-ini-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        oneSection = dir + "/one.ini";
        tenSections = dir + "/ten.ini";
        std::string one = "\r\n[Keys]\r\n", ten;
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = "Patch Name " + std::to_string(i);
            const std::string value = "Value of patch " + std::to_string(i);
            one += key + "=" + value + "\r\n";
            if (i % (kKeys / kSections) == 0)
                ten += "\r\n[Bank" + std::to_string(i / (kKeys / kSections)) + "]\r\n";
            ten += key + "=" + value + "\r\n";
            map.emplace(key, value);
            keys.push_back(key);
        }
        Write(oneSection, one);
        Write(tenSections, ten);
        std::shuffle(keys.begin(), keys.end(), std::mt19937(12345));
        for (const std::string& key : keys) {
            const int index = std::stoi(key.substr(std::strlen("Patch Name ")));
            sections.push_back("Bank" + std::to_string(index / (kKeys / kSections)));
        }
    }
    ~Data()
    {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
};

Data& TheData()
{
    static Data data;
    return data;
}

}  // namespace

// The baseline: find the key and copy its value out, as a lookup does.
static void BM_UnorderedMap(benchmark::State& state)
{
    Data& data = TheData();
    char out[64];
    size_t i = 0;
    for (auto _ : state) {
        const auto it = data.map.find(data.keys[i]);
        const size_t length = std::min(it->second.size(), sizeof out - 1);
        std::memcpy(out, it->second.data(), length);
        out[length] = 0;
        benchmark::DoNotOptimize(out);
        i = (i + 1) % data.keys.size();
    }
}
BENCHMARK(BM_UnorderedMap);

// IniProfile directly: the cached, parsed file.
static void BM_IniProfile_OneSection(benchmark::State& state)
{
    Data& data = TheData();
    IniProfile profile(data.oneSection.c_str());
    char out[64];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            profile.GetPrivateProfileString("Keys", data.keys[i].c_str(), "", out, sizeof out));
        i = (i + 1) % data.keys.size();
    }
}
BENCHMARK(BM_IniProfile_OneSection);

static void BM_IniProfile_TenSections(benchmark::State& state)
{
    Data& data = TheData();
    IniProfile profile(data.tenSections.c_str());
    char out[64];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.GetPrivateProfileString(
            data.sections[i].c_str(), data.keys[i].c_str(), "", out, sizeof out));
        i = (i + 1) % data.keys.size();
    }
}
BENCHMARK(BM_IniProfile_TenSections);

// The public call: the profile lock, the cache lookup by file name, then the profile.
static void BM_GetPrivateProfileString_OneSection(benchmark::State& state)
{
    Data& data = TheData();
    const char* file = data.oneSection.c_str();
    char out[64];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GetPrivateProfileString("Keys", data.keys[i].c_str(), "", out, sizeof out, file));
        i = (i + 1) % data.keys.size();
    }
}
BENCHMARK(BM_GetPrivateProfileString_OneSection);

static void BM_GetPrivateProfileString_TenSections(benchmark::State& state)
{
    Data& data = TheData();
    const char* file = data.tenSections.c_str();
    char out[64];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetPrivateProfileString(data.sections[i].c_str(),
                                                         data.keys[i].c_str(), "", out, sizeof out,
                                                         file));
        i = (i + 1) % data.keys.size();
    }
}
BENCHMARK(BM_GetPrivateProfileString_TenSections);

// Inserting: keys and values made before the clock runs, as a caller has them at hand.
namespace {

struct Entries {
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

const Entries& EntriesOf(int count)
{
    static std::unordered_map<int, Entries> made;
    Entries& entries = made[count];
    for (int i = static_cast<int>(entries.keys.size()); i < count; ++i) {
        entries.keys.push_back("Patch Name " + std::to_string(i));
        entries.values.push_back("Value of patch " + std::to_string(i));
    }
    return entries;
}

}  // namespace

static void BM_UnorderedMap_Insert(benchmark::State& state)
{
    const Entries& entries = EntriesOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto map = std::make_unique<std::unordered_map<std::string, std::string>>();
        for (size_t i = 0; i < entries.keys.size(); ++i)
            map->emplace(entries.keys[i], entries.values[i]);
        benchmark::DoNotOptimize(map->size());
        // Freeing the map is not part of inserting, as the profile's teardown is not.
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnorderedMap_Insert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every key is new, so each write appends an entry at the end of the section.
static void BM_IniProfile_Insert(benchmark::State& state)
{
    const Entries& entries = EntriesOf(static_cast<int>(state.range(0)));
    const std::string file = TheData().dir + "/insert.ini";
    for (auto _ : state) {
        auto profile = std::make_unique<IniProfile>(file.c_str());
        for (size_t i = 0; i < entries.keys.size(); ++i)
            profile->WritePrivateProfileString("Keys", entries.keys[i].c_str(),
                                               entries.values[i].c_str());
        benchmark::DoNotOptimize(profile->GetLineCount());
        // Writing the file is not part of inserting.
        state.PauseTiming();
        profile.reset();
        std::filesystem::remove(file);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IniProfile_Insert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
