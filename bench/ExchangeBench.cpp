// The patch-name exports of 256 banks of 128 names (name document, instrument definitions,
// Reaper bank file) beside the same number of lines written by one fprintf each: the target is
// to stay within three times the baseline.
//
// The update of a 1 MB MASTER.INS in place, beside reading it and writing it back line by
// line: the target is to stay within five times the baseline.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "collection/exchange/Exchange.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"

namespace {

// Builds a set of synthetic banks in memory, chains them into one list and times the exporters
// that turn the list into files in a temporary directory. The banks, the list and the directory
// live in one Data object that the benchmarks share, made on first use. The plain baselines write
// to the same directory, so both sides use the same file system. MASTER.INS is also made once and
// then stays, so an update starts from what the previous one left.
constexpr int kBanks = 256;
constexpr int kPrograms = 128;

// Answers the exporters' calls without any user interface: messages are dropped,
// MainModalPatchNameFiles gives 0 at once, and the data path is the benchmark's own directory, not
// a user's.
class BenchBasics : public VTBasics {
public:
    void MonitorMsg(const char*) override {}
    int MainModalPatchNameFiles(int) override { return 0; }
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, size_t(size), "%s", dataPath.c_str());
        return 1;
    }
    std::string dataPath;
};

// Makes one bank with header, body, name and extra parts; the caller owns the result and frees it
// with FreeDataFile.
DataFile* Bank(int index)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Bench");
    std::strcpy(synth.m_model, "Synth");
    std::snprintf(synth.m_dataType, sizeof synth.m_dataType, "Bank");
    synth.m_patchCount = kPrograms;
    synth.m_patchStride = 16;
    synth.m_dataLength = 16 * kPrograms;
    synth.m_namesInNamePart = 1;
    synth.m_patchChangeStyle = 1;
    // Splits the index into two 7-bit halves, so that each bank has its own select pair: bank 200
    // gets MSB 1 and LSB 72.
    synth.m_bankSelectMsb = static_cast<signed char>(index / 128);
    synth.m_bankSelectLsb = static_cast<signed char>(index % 128);
    synth.m_instrumentKind = 2;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, synth.m_dataLength);
    // Names sit in fixed slots of 33 bytes, 32 characters and a terminator, so program 2 starts at
    // byte 66. The longest name here, "Bank 255 Program 127", has 20 characters and is not cut.
    AllocChunk(&file->m_pName, &file->m_nameLen, 33 * kPrograms);
    std::memset(file->m_pName, 0, file->m_nameLen);
    for (int p = 0; p < kPrograms; ++p)
        std::snprintf(file->m_pName + 33 * p, 33, "Bank %d Program %d", index, p);
    DFXtra xtra{};
    std::snprintf(xtra.m_instrumentName, sizeof xtra.m_instrumentName, "Bench Synth");
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    return file;
}

struct Data {
    std::string dir;
    std::vector<DataFile*> files;
    std::vector<std::unique_ptr<VTDataList>> entries;
    BenchBasics basics;

    Data()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") +
                              "/tvbench-exchange-XXXXXX";
        // mkdtemp replaces the X's inside pattern itself, which is why pattern holds the real
        // directory name afterwards.
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        basics.dataPath = dir;
        for (int b = 0; b < kBanks; ++b) {
            files.push_back(Bank(b));
            // Each entry is allocated on its own, so the m_pNext pointers stay valid when the
            // vector grows and moves its elements.
            entries.push_back(std::make_unique<VTDataList>());
            entries.back()->m_pDataFile = files.back();
            if (b > 0)
                entries[size_t(b - 1)]->m_pNext = entries.back().get();
        }
    }
    ~Data()
    {
        // The entries only point at the data files, so these are freed here; the entries
        // themselves go with their unique_ptrs afterwards.
        for (DataFile* file : files)
            FreeDataFile(file);
        std::filesystem::remove_all(dir);
    }
    VTDataList* Head() { return entries.front().get(); }
};

Data& Shared()
{
    // Built by the first benchmark that asks, before its timed loop, and destroyed at normal
    // program exit, which removes the directory.
    static Data data;
    return data;
}

void BM_NameDocument(benchmark::State& state)
{
    Data& d = Shared();
    // The null data file with a list head asks for the whole chain; BM_MasterInsUpdate does the
    // reverse, passing one file and no list.
    for (auto _ : state)
        benchmark::DoNotOptimize(DiskMidiXMLInstrument(d.basics, d.dir.c_str(), "bench.midnam", nullptr, d.Head()));
}
BENCHMARK(BM_NameDocument)->Unit(benchmark::kMillisecond);

void BM_InstrumentDefinitions(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DiskMidiCakewalkV3(d.basics, d.dir.c_str(), "bench.ins", nullptr, "Bench", d.Head(), false));
}
BENCHMARK(BM_InstrumentDefinitions)->Unit(benchmark::kMillisecond);

void BM_ReaperBanks(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(DiskMidiReaperBankNames(d.basics, d.dir.c_str(), "bench.ReaBank", nullptr, d.Head()));
}
BENCHMARK(BM_ReaperBanks)->Unit(benchmark::kMillisecond);

// The baseline: the same 32,768 name lines, one fprintf each, to a file flushed to disk.
void BM_BaselineFprintf(benchmark::State& state)
{
    Data& d = Shared();
    const std::string path = d.dir + "/baseline.txt";
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "w");
        for (int b = 0; b < kBanks; ++b)
            for (int p = 0; p < kPrograms; ++p)
                std::fprintf(out, "\t\t\t<Patch Number=\"%d\" Name=\"Bank %d Program %d\" ProgramChange=\"%d\" />\n",
                             p + 1, b, p, p);
        // The order matters: fflush hands the stdio buffer to the system, and fsync can only make
        // durable what the system already has.
        std::fflush(out);
        fsync(fileno(out));
        std::fclose(out);
    }
}
BENCHMARK(BM_BaselineFprintf)->Unit(benchmark::kMillisecond);

// A MASTER.INS of about 1 MB: the user's own blocks, then the sections the update looks for.
std::string MasterInsPath()
{
    Data& d = Shared();
    const std::string path = d.dir + "/MASTER.INS";
    if (!std::filesystem::exists(path)) {
        // Binary mode keeps each \r\n as written.
        std::ofstream out(path, std::ios::binary);
        out << "; --------\r\n\r\n.Patch Names\r\n\r\n";
        // The size is checked only between blocks, so the last block is whole. A block takes about
        // 3,000 bytes, which gives some 334 blocks and a file slightly over 1,000,000 bytes.
        for (int block = 0; out.tellp() < 1000000; ++block) {
            out << "[User Block " << block << "]\r\n";
            for (int p = 0; p < 128; ++p)
                out << p << "=User patch name " << p << "\r\n";
            out << "\r\n";
        }
        out << "; --------\r\n\r\n.Note Names\r\n\r\n; --------\r\n\r\n.Instrument Definitions\r\n\r\n";
    }
    return path;
}

void BM_MasterInsUpdate(benchmark::State& state)
{
    Data& d = Shared();
    // Called for its effect alone: the file is created before the loop, so building it is not
    // timed.
    MasterInsPath();
    // One bank, as a send of that bank refreshes it.
    for (auto _ : state)
        benchmark::DoNotOptimize(DiskMidiCakewalkV3(d.basics, d.dir.c_str(), "MASTER.INS", d.files[0], "Bench", nullptr, false));
}
BENCHMARK(BM_MasterInsUpdate)->Unit(benchmark::kMillisecond);

void BM_BaselineLineCopy(benchmark::State& state)
{
    const std::string path = MasterInsPath();
    // The copy goes to a second file, so MASTER.INS is the same input in every iteration.
    const std::string copy = path + ".copy";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        FILE* out = std::fopen(copy.c_str(), "w");
        std::string line;
        // getline removes the \n but leaves the \r in the line, so adding \n restores the original
        // \r\n ending.
        while (std::getline(in, line))
            std::fprintf(out, "%s\n", line.c_str());
        std::fflush(out);
        fsync(fileno(out));
        std::fclose(out);
    }
}
BENCHMARK(BM_BaselineLineCopy)->Unit(benchmark::kMillisecond);

}  // namespace
