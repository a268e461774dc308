// The defined-patch view over BDEF and the whole-file flag.
#include "core/DefinedPatches.h"

#include <algorithm>
#include <cstdint>

#include "core/DataFile.h"

namespace {

// Answers and changes which patches count as defined, by combining the BDEF bits with the
// whole-file flag. Single-index calls go through HasBit before BitSet, which checks nothing
// itself; the all and none loops bound the index with CountedPatches instead, after testing the
// patch count and the bit set.
bool HasBit(const DataFile* file, int i)
{
    return file && file->m_pBdef && i >= 0 && static_cast<int64_t>(i) / 8 < file->m_bdefLen;
}

// The index must already be known to lie inside the set. Index 10 reads bit 2 of byte 1.
bool BitSet(const DataFile* file, int i)
{
    return (file->m_pBdef[i / 8] >> (i % 8)) & 1;
}

// The patch count, limited to the bits the set holds.
int64_t CountedPatches(const DataFile* file)
{
    const Synth* s = GetSynth(file);
    int64_t count = s ? static_cast<int32_t>(s->m_patchCount) : 0;
    // A count of 100 with an 8-byte set gives 64, so the loops stay inside the set.
    return std::min<int64_t>(count, static_cast<int64_t>(file->m_bdefLen) * 8);
}

bool PatchCountPositive(const DataFile* file)
{
    const Synth* s = GetSynth(file);
    return s && static_cast<int32_t>(s->m_patchCount) > 0;
}

void ClearWholeFileFlag(DataFile* file)
{
    if (DFXtra* x = GetXtraHead(file))
        x->m_notDefined = 0;
}

}  // namespace

bool VTBankNotDefined::isPatchDefined(int i) const
{
    return HasBit(m_pFile, i) && !BitSet(m_pFile, i);
}

bool VTBankNotDefined::isAllDefined() const
{
    // A file without patches is all defined here and also none defined in isNoneDefined.
    if (!PatchCountPositive(m_pFile))
        return true;
    if (!m_pFile->m_pBdef)
        return false;
    int64_t count = CountedPatches(m_pFile);
    for (int64_t i = 0; i < count; ++i) {
        if (BitSet(m_pFile, static_cast<int>(i)))
            return false;
    }
    return true;
}

bool VTBankNotDefined::isNoneDefined() const
{
    const DFXtra* x = GetXtraHead(m_pFile);
    if ((x && x->m_notDefined) || !PatchCountPositive(m_pFile) || !m_pFile->m_pBdef)
        return true;
    int64_t count = CountedPatches(m_pFile);
    for (int64_t i = 0; i < count; ++i) {
        if (!BitSet(m_pFile, static_cast<int>(i)))
            return false;
    }
    return true;
}

void VTBankNotDefined::SetPatchDefined(int i)
{
    SetPatchDefined(m_pFile, i, true);
}

void VTBankNotDefined::SetPatchDefined(DataFile* file, int i)
{
    SetPatchDefined(file, i, true);
}

void VTBankNotDefined::SetPatchDefined(DataFile* file, int i, bool defined)
{
    if (!file || (file->m_pBdef && !HasBit(file, i)))
        return;
    // This comes before the BDEF test so that a file without bits still becomes defined.
    if (defined)
        ClearWholeFileFlag(file);
    if (!file->m_pBdef)
        return;
    // Index 10 gives mask 0x04 in byte 1.
    BYTE bit = static_cast<BYTE>(1 << (i % 8));
    if (defined)
        file->m_pBdef[i / 8] &= static_cast<BYTE>(~bit);
    else
        file->m_pBdef[i / 8] |= bit;
}

bool VTBankNotDefined::GetPatchDefined(const DataFile* file, int i)
{
    if (!file)
        return false;
    if (file->m_pBdef)
        return HasBit(file, i) && !BitSet(file, i);
    // Without bits the index plays no part, not even a negative one.
    const DFXtra* x = GetXtraHead(file);
    return !(x && x->m_notDefined);
}
