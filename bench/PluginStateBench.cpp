// Saving and restoring a plug-in instance's state whose set file is 1 MB (the set written to a
// temporary file, compressed, read into the chunk; and back: written, inflated, read, checked
// against the instrument and installed), beside zlib's gzip (level 6) of the same set-file
// bytes to a file and their inflating back to a file. Target: within twice the baseline. Debug
// builds with sanitizers say little; compare release builds.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/Paths.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/MsgBox.h"
#include "plugins/common/HostFlavours.h"
#include "studio/VTStudioDoc.h"
#include "tests/plugins/helpers/FakeSet.h"

namespace {

constexpr int kComponents = 4;
constexpr DWORD kComponentSize = 256 << 10;

int Silent(const HsAlert&, void*) { return 0; }

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// A plug-in instance of an instrument of four formats, its set of four 256 KB components of
// patch-like bytes; temporary files in a folder of its own.
struct BenchInstance {
    std::string dir;
    std::string savedTmp;
    std::unique_ptr<StudioInstrument> studio;
    VSTTonevaultPluginHostAddin* addin = nullptr;
    FakeSet* set = nullptr;

    BenchInstance()
    {
        const char* base = std::getenv("TMPDIR");
        savedTmp = base != nullptr ? base : "";
        std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/tvbench-state-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        setenv("TMPDIR", dir.c_str(), 1);
        HsSetAlertHook(&Silent, nullptr);
        std::filesystem::create_directories(dir + "/Instruments");
        std::ofstream(dir + "/Instruments/Bench Synth.ini") << "[Instrument]\nName=Bench Synth\n";
        InitStaticVariablesOnce();
        std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s/Instruments", dir.c_str());
        studio = std::make_unique<StudioInstrument>("Bench Synth", kComponents);
        VTBasics::Environment = 2;
        addin = new VSTTonevaultPluginHostAddin("Bench Synth", nullptr, 0, &FakeSet::Make);
        set = FakeSet::last;
        addin->GetSendObject().m_dbas.patchKind = 0;  // nothing goes to the instrument
        for (VTDataList* entry : set->entries) {
            DataFile* file = entry->m_pDataFile;
            FreeChunk(file->m_pBody, file->m_bodyLen);
            AllocChunk(&file->m_pBody, &file->m_bodyLen, kComponentSize);
            GetSynth(file)->m_dataLength = kComponentSize;
            for (DWORD b = 0; b < kComponentSize; ++b)
                file->m_pBody[b] = static_cast<BYTE>((b % 251) ^ (b / 4096 * 7) ^ GetSynth(file)->m_instrumentId);
        }
    }
    ~BenchInstance()
    {
        delete addin;
        setenv("TMPDIR", savedTmp.c_str(), 1);
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

void BM_SaveAndRestoreState(benchmark::State& state)
{
    BenchInstance instance;
    for (auto _ : state) {
        unsigned char* chunk = nullptr;
        const long length = instance.addin->Save(&chunk, 0, false);
        if (length <= 0 || instance.addin->Load(chunk, length, false) != 1)
            state.SkipWithError("the state did not travel");
    }
    state.SetBytesProcessed(state.iterations() * kComponents * int64_t(kComponentSize));
}
BENCHMARK(BM_SaveAndRestoreState)->Unit(benchmark::kMillisecond);

void BM_GzipAndInflateSetFileBaseline(benchmark::State& state)
{
    BenchInstance instance;
    char name[] = "plain.kls";
    if (instance.addin->GetBasics()->DiskDataBaseWrite(1, instance.dir.data(), name,
                                                       instance.set->GrpBuildDataList(), true) == 0)
        std::abort();
    const std::vector<unsigned char> bytes = ReadAll(instance.dir + "/plain.kls");
    if (bytes.size() < (1u << 20))
        std::abort();
    const std::string packed = instance.dir + "/plain.gz";
    const std::string back = instance.dir + "/back.kls";
    std::vector<unsigned char> buffer(1 << 16);
    for (auto _ : state) {
        gzFile out = gzopen(packed.c_str(), "wb6");
        gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(out);
        gzFile in = gzopen(packed.c_str(), "rb");
        std::FILE* target = std::fopen(back.c_str(), "wb");
        int got = 0;
        while ((got = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            std::fwrite(buffer.data(), 1, static_cast<size_t>(got), target);
        std::fclose(target);
        gzclose(in);
    }
    state.SetBytesProcessed(state.iterations() * kComponents * int64_t(kComponentSize));
}
BENCHMARK(BM_GzipAndInflateSetFileBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
