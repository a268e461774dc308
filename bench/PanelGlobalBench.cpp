// The global hub's two heavy jobs beside plain baselines: hashing 40 banks of 128 programs as
// packed in the set, against SHA-1 over the same bytes already unpacked (target: within 3x);
// importing a 9 MB PCG file, against reading it and copying each item into its patch with
// memcpy (target: within 5x).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "panels/hub/PanelGlobal/BankBytes.h"
#include "panels/hub/PanelGlobal/PcgFile.h"
#include "tests/support/panels/NautilusBank.h"

namespace {

// Times the hub's two jobs and a plain counterpart of each on synthetic banks that ProgramBanks
// fills with a fixed byte pattern. The hashing pair covers 40 banks: one side hands CalculateHash
// the packed bodies, the other feeds OpenSSL as many unpacked bytes. The import pair shares one
// PCG file, which PcgPath writes from a SetBanks on first use; ImportRounds reads it back in every
// round and passes the bytes to the real reader or to a memcpy walk, with banks kept for the whole
// run.
constexpr int kPrograms = 128;
constexpr int kRaw = 3700;
constexpr int kOffset = 12;

// Eight bytes for each full group of seven, while a part group takes its own length plus one. For
// 3700 that is 528 groups and 4 left over, 4224 + 5 = 4229 bytes, so a slot with its head takes
// 4241.
size_t Packed(size_t n) { return n / 7 * 8 + (n % 7 ? n % 7 + 1 : 0); }

// A bank of HD-1 programs packed in their slots after the 12-byte dump head.
struct Bank : tvtest::NautilusBank {
    explicit Bank(int id)
        : NautilusBank(id, kPrograms, static_cast<int>(kOffset + Packed(kRaw)), kRaw), slot(synth.m_patchStride)
    {
        // The mask keeps the top bit clear, as 7-bit packed data needs. The id shifts the pattern:
        // the 40 banks start with 47 to 86, so no two are alike.
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<unsigned char>((i * 131 + static_cast<size_t>(id)) & 0x7F);
    }
    size_t slot;
};

std::vector<std::unique_ptr<Bank>> ProgramBanks(int count)
{
    std::vector<std::unique_ptr<Bank>> banks;
    // 40 banks take ids 9903 to 9922 and 10435 to 10454; 19 banks stay in the first run and end at
    // 9921.
    for (int i = 0; i < count; ++i)
        banks.push_back(std::make_unique<Bank>(i < 20 ? 9903 + i : 10435 + i - 20));
    return banks;
}

void HashBanks(benchmark::State& state)
{
    const auto banks = ProgramBanks(40);
    unsigned char hash[20];
    for (auto _ : state)
        for (const auto& bank : banks) {
            const DataFile* file = &bank->file;
            nautilus::CalculateHash(&file, 1, kRaw, false, hash);
            benchmark::DoNotOptimize(hash);
        }
    // Counts unpacked bytes, 40 x 128 x 3700 = 18,944,000 a round, although a program fills 4229
    // in its slot, so the rate compares directly with the baseline's.
    state.SetBytesProcessed(state.iterations() * 40LL * kPrograms * kRaw);
}

void HashUnpackedBaseline(benchmark::State& state)
{
    std::vector<unsigned char> raw(40LL * kPrograms * kRaw);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<unsigned char>(i * 131);
    unsigned char hash[20];
    for (auto _ : state)
        for (int b = 0; b < 40; ++b) {
            // A new context for each bank gives one digest per bank, as HashBanks gets one from
            // each call.
            EVP_MD_CTX* context = EVP_MD_CTX_new();
            EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
            for (int p = 0; p < kPrograms; ++p)
                EVP_DigestUpdate(context, raw.data() + (size_t(b) * kPrograms + p) * kRaw, kRaw);
            unsigned size = 0;
            EVP_DigestFinal_ex(context, hash, &size);
            EVP_MD_CTX_free(context);
            benchmark::DoNotOptimize(hash);
        }
    state.SetBytesProcessed(state.iterations() * 40LL * kPrograms * kRaw);
}

// 19 banks of 128 HD-1 programs: about 9 MB.
constexpr int kImportBanks = 19;

class SetBanks : public nautilus::pcg::Banks {
public:
    SetBanks()
    {
        for (auto& bank : ProgramBanks(kImportBanks)) {
            std::strcpy(bank->synth.m_dataType, "HD-1");
            // std::move is only a cast here; the pointer is emptied inside the assignment, after
            // the id has been read through it for the key.
            byId[bank->synth.m_instrumentId] = std::move(bank);
        }
    }
    DataFile* File(int driver) override
    {
        auto it = byId.find(driver);
        return it == byId.end() ? nullptr : &it->second->file;
    }
    DataFile* Global() override { return nullptr; }
    void Notice(const char*) override {}
    void Monitor(const char*) override {}
    void PatchRead(int, int) override {}
    std::map<int, std::unique_ptr<Bank>> byId;
};

std::string PcgPath()
{
    // Built on the first call only, so both import benchmarks read the same file and pay for
    // writing it once.
    static const std::string path = [] {
        SetBanks banks;
        const std::vector<unsigned char> bytes = nautilus::pcg::Write(banks);
        const std::string p = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/tv-bench.PCG";
        std::FILE* out = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return p;
    }();
    return path;
}

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    std::vector<unsigned char> bytes(static_cast<size_t>(std::ftell(in)));
    std::fseek(in, 0, SEEK_SET);
    // A short read returns no bytes at all rather than a buffer with a zeroed tail.
    if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        bytes.clear();
    std::fclose(in);
    return bytes;
}

// Big-endian: 00 00 0E 74 gives 3700. The first byte is widened before its shift because 24 places
// could reach the sign bit of an int.
uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Each round reads the file whole and hands its bytes to `import` with the set's banks.
template <typename Import>
void ImportRounds(benchmark::State& state, Import import)
{
    // The file and the banks are prepared before the loop, so neither is timed; the reading in
    // ReadAll is.
    const std::string path = PcgPath();
    SetBanks banks;
    size_t size = 0;
    for (auto _ : state) {
        const std::vector<unsigned char> bytes = ReadAll(path);
        size = bytes.size();
        import(bytes, banks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void ImportPcg(benchmark::State& state)
{
    ImportRounds(state, [](const std::vector<unsigned char>& bytes, SetBanks& banks) {
        benchmark::DoNotOptimize(nautilus::pcg::Read(bytes.data(), bytes.size(), banks));
    });
}

// The program chunk's banks in file order, each item copied as it stands into its slot.
void ImportMemcpyBaseline(benchmark::State& state)
{
    ImportRounds(state, [](const std::vector<unsigned char>& bytes, SetBanks& banks) {
        const unsigned char* program = bytes.data() + 28;
        // Steps over a 12-byte chunk head and the length stored at its byte 4. Only a PRG1 tag
        // ends the walk, so the file must hold one.
        while (std::memcmp(program, "PRG1", 4) != 0)
            program += 12 + Get32(program + 4);
        const unsigned char* chunk = program + 12;
        // The map yields ids in ascending order, and the nth bank in the chunk goes to the nth id;
        // the order in the file has to agree.
        for (auto& [id, bank] : banks.byId) {
            const uint32_t count = Get32(chunk + 12);
            const uint32_t item = Get32(chunk + 16);
            for (uint32_t i = 0; i < count; ++i)
                std::memcpy(bank->body.data() + i * bank->slot + kOffset, chunk + 24 + size_t(i) * item,
                            std::min<size_t>(item, bank->slot - kOffset));
            chunk += 24 + size_t(count) * item;
        }
        benchmark::DoNotOptimize(banks.byId.begin()->second->body.data());
    });
}

}  // namespace

BENCHMARK(HashBanks)->Unit(benchmark::kMillisecond);
BENCHMARK(HashUnpackedBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportPcg)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportMemcpyBaseline)->Unit(benchmark::kMillisecond);
