// The randomiser's blocks and options INI, and the generator's patch making.
#include "bank/BankRandom.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bank/BankOpsSupport.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"

using namespace bankops;

namespace bankrandom {

namespace {

// Turns a module INI into block names and byte masks, and fills the patches of a new bank by
// blending four patches of a source bank. The INI half reads numbered keys of the "Random"
// section. The generator half works byte by byte: it finds the four corners and the target once,
// then reads, mixes and writes each unmasked parameter byte through the bank codec, so the two
// banks may differ in layout.
constexpr double kGen4RandMax = 2147483647.0;

int Gen4Random() { return std::rand(); }

unsigned PatchAt(const Synth* s, unsigned n)
{
    // The sum is made in 64 bits and capped, so a large n cannot wrap round to an early patch.
    // With a stride of 100 and a parameter offset of 10, patch 3 starts at logical 310.
    const uint64_t logical = uint64_t(n) * s->m_patchStride + s->m_paramOffset;
    return BankRealOfs(s, static_cast<unsigned>(std::min<uint64_t>(logical, UINT32_MAX)));
}

}  // namespace

std::vector<std::string> ReadBlockNames(const char* moduleIni, int* count)
{
    std::vector<std::string> names;
    const int blocks = moduleIni != nullptr && moduleIni[0] != 0
                           ? std::max(0, InstrumentIniInt("Random", "NumBlocks", 0, moduleIni))
                           : 0;
    // The count is not cut to kMaxBlocks: NumBlocks=14 gives a count of 14 but only 10 names, so
    // the count must not be used to index the names.
    if (count != nullptr)
        *count = blocks;
    for (int i = 0; i < std::min(blocks, kMaxBlocks); ++i) {
        char key[32];
        char name[256] = {};
        std::snprintf(key, sizeof key, "Block%dName", i);
        InstrumentIniString("Random", key, "", name, sizeof name, moduleIni);
        names.emplace_back(name);
    }
    return names;
}

void MarkBlocks(std::vector<BYTE>& mask, const char* moduleIni, const BYTE* checks, int blocks)
{
    if (moduleIni == nullptr || moduleIni[0] == 0 || checks == nullptr)
        return;
    for (int i = 0; i < std::min(blocks, kMaxBlocks); ++i) {
        if (checks[i] == 0)
            continue;
        // A module's list of ranges ends at an offset of -1; the bound keeps a broken one short.
        for (int k = 0; k < 4096; ++k) {
            char key[40];
            std::snprintf(key, sizeof key, "Block%dOfs%d", i, k);
            const int offset = InstrumentIniInt("Random", key, -1, moduleIni);
            if (offset == -1)
                break;
            std::snprintf(key, sizeof key, "Block%dSize%d", i, k);
            const int size = InstrumentIniInt("Random", key, -1, moduleIni);
            // A negative offset other than -1 is clipped at the front: offset -3 with size 5 marks
            // bytes 0 and 1. A missing size reads as -1 and marks nothing, yet the list goes on.
            for (long j = std::max(offset, 0); size > 0 && j < long(offset) + size &&
                                              j < static_cast<long>(mask.size());
                 ++j)
                mask[static_cast<size_t>(j)] = 1;
        }
    }
}

std::string OptionsIni(VTBasics* basics, const Synth* synth)
{
    if (basics == nullptr || synth == nullptr)
        return {};
    // The extra zeroed byte ends the string even when the name fills its whole field.
    char folder[sizeof synth->m_folder + 1] = {};
    std::memcpy(folder, synth->m_folder, sizeof synth->m_folder);
    char model[sizeof synth->m_model + 1] = {};
    std::memcpy(model, synth->m_model, sizeof synth->m_model);
    // Both come from the bank's file: only plain names may lead into the data folder.
    if (!IsPlainName(folder) || !IsPlainName(model))
        return {};
    char data[256] = {};
    basics->MainGetDataPath(data, sizeof data);
    return std::string(data) + "/" + folder + "/" + model + ".ini";
}

void Gen4MakePatch(const Gen4Job& job, unsigned k, int x, int y, int method, int (*rnd)())
{
    rnd = rnd != nullptr ? rnd : &Gen4Random;
    const Synth* from = GetSynth(job.source);
    const Synth* to = GetSynth(job.made);
    const BankSpan in = FirstPatchSpan(job.source);
    const BankSpan out = FirstPatchSpan(job.made);
    if (from == nullptr || to == nullptr || in.data == nullptr || out.data == nullptr ||
        k >= to->m_patchCount)
        return;
    const int bytes = static_cast<int>(std::min<DWORD>(DWORD{from->m_paramCount}, INT32_MAX));
    unsigned corner[4];
    for (int c = 0; c < 4; ++c)
        corner[c] = PatchAt(from, static_cast<unsigned>(std::max(job.corners[c], 0)));
    const unsigned target = PatchAt(to, k);
    for (int j = 0; j < bytes; ++j) {
        // Skipped before rnd is called, so a masked byte uses up no random number.
        if (job.mask != nullptr && static_cast<size_t>(j) < job.mask->size() && (*job.mask)[static_cast<size_t>(j)] != 0)
            continue;
        const auto byteOf = [&](int c) { return BankGetByte(from, in.data, in.length, corner[c], j); };
        int value;
        if (method == 0) {
            // The draw falls in 0-199; the cap catches a draw of exactly kGen4RandMax, which would
            // give 200. With x = 30 and y = 60, 0-59 picks corner 0, 60-99 corner 1, 100-129
            // corner 2 and 130-199 corner 3.
            const int d = std::min(199, static_cast<int>(rnd() * 200.0 / kGen4RandMax));
            const int c = d < y ? 0 : d < 100 ? 1 : d < x + 100 ? 2 : 3;
            value = byteOf(c);
        } else {
            // The weights are the same shares as in method 0 and add up to 200: 60, 40, 30 and 70
            // for x = 30, y = 60.
            value = (y * byteOf(0) + (100 - y) * byteOf(1) + x * byteOf(2) + (100 - x) * byteOf(3)) / 200;
        }
        BankSetByte(to, out.data, out.length, target, j, value);
    }
}

}  // namespace bankrandom
