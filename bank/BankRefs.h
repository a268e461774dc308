// Parent/child references between a child bank and the multis that use its patches.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/VTBasics.h"

class CWnd;
class TVTBank;
struct DataFile;

// Sub-code of the record that tells the set window (library mode) two patches were exchanged:
// the source patch and its bank's id, the destination patch and its bank's id, in the fields
// the set window reads them from.
constexpr BYTE kRecPatchesExchanged = 144;

inline void SetExchangeRecord(Message& record, int32_t source, int32_t dest, uint16_t sourceBank,
                              uint32_t destBank)
{
    record.m_firstPatch = source;
    record.m_secondPatch = dest;
    record.m_bankId = sourceBank;
    record.m_option = static_cast<int>(destBank);
}

// Run on the window holding the copy mark (a child bank, selfBank) after its patches were
// swapped with destBits of destWindow: every reference of the set's multis to a swapped patch
// is turned to its partner. 1 when done or nothing to do, 0 when not applicable or stopped.
int ParentChildSwap(TVTBank* self, DataFile* selfBank, bool libraryMode, CWnd* destWindow,
                    CWnd* sourceSet, CWnd* destSet, const BYTE* sourceBits, const BYTE* destBits);
