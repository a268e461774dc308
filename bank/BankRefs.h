// Parent/child references between a child bank and the multis that use its patches.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/VTBasics.h"

class CWnd;
class TVTBank;
struct DataFile;

// Sub-code of the record that tells the set window (library mode) two patches were exchanged.
constexpr BYTE kRecPatchesExchanged = 144;
// Where its fields lie in the record: the data area holds the source and destination patch
// (32-bit each) and the source key (16-bit); the flag word holds this bank's instrument id.
constexpr size_t kExchangeSourceAt = 4;
constexpr size_t kExchangeDestAt = 8;
constexpr size_t kExchangeKeyAt = 12;
constexpr size_t kExchangeFlagsAt = 40;

inline void SetExchangeRecord(Message& record, int32_t source, int32_t dest, uint16_t key,
                              uint32_t instrument)
{
    auto* bytes = reinterpret_cast<BYTE*>(&record);
    std::memcpy(bytes + kExchangeSourceAt, &source, sizeof source);
    std::memcpy(bytes + kExchangeDestAt, &dest, sizeof dest);
    std::memcpy(bytes + kExchangeKeyAt, &key, sizeof key);
    std::memcpy(bytes + kExchangeFlagsAt, &instrument, sizeof instrument);
}

// Run on the window holding the copy mark (a child bank, selfBank) after its patches were
// swapped with destBits of destWindow: every reference of the set's multis to a swapped patch
// is turned to its partner. 1 when done or nothing to do, 0 when not applicable or stopped.
int ParentChildSwap(TVTBank* self, DataFile* selfBank, bool libraryMode, CWnd* destWindow,
                    CWnd* sourceSet, CWnd* destSet, const BYTE* sourceBits, const BYTE* destBits);
