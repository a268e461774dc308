// Patches between a bank and a single-patch (edit-buffer) file whose layouts differ: the
// dispatch by the two files' data-file ids, the store of an edit patch into a bank slot, and the
// byte layouts of the instrument families it knows.
//
// Every rule checks that what it reads and writes lies inside both files before it touches
// anything: a rule that does not fit returns 0 and leaves the destination as it was.
#pragma once

#include <cstdint>

#include "hostshim/Types.h"

struct DataFile;
struct Synth;

// ---- Dispatch -----------------------------------------------------------------------------------

// Patch n of the bank into the edit file: nonzero when converted.
int BankToEditConvert(DataFile* bank, DataFile* edit, int n);
// The edit patch into slot n of the bank (a negative n counts as 0): nonzero when converted;
// the slot is marked defined except by the two bit-layout rows (edit 9495/9496 and 9497).
int BankFromEditConvert(DataFile* edit, DataFile* bank, int n);
// The Yamaha DX and TX tables: 1 when converted, else 0. The second marks slot n defined.
int BankYamahaBankToEd(DataFile* bank, DataFile* edit, short n);
int BankYamahaBankFromEd(DataFile* edit, DataFile* bank, short n);
// Whether a layout of the bank and one of the single patch are converted into each other by a
// pair of functions (the edit file without an id as well where the pair takes one from the bank,
// toEdit). Such patches always go through their converter, even where both parameter counts
// match: the plain copy of equal counts moves the parameter bytes alone, and a converter also
// carries what they leave out (a Nautilus song's second part).
bool LayoutPairConverts(const DataFile* bank, const DataFile* edit, bool toEdit);
// Stores the edit patch into slot n (0-based) of the bank, telling the user why when it cannot:
// 1 when stored (the slot and the bank are then defined), else 0 with the bank unchanged.
int BankStoreEdit(DataFile* edit, DataFile* bank, int n);
// The smaller of the two data lengths.
DWORD IMin(const Synth* a, const Synth* b);

// ---- Yamaha DX and TX layouts -------------------------------------------------------------------
// b is the packed (bank) block, e the unpacked (single-patch) block; each function touches the
// byte counts below and no more.

constexpr int kDXVoicePacked = 128, kDXVoiceUnpacked = 155;
constexpr int kDXExtrasPacked = 35, kDXExtrasUnpacked = 49;
constexpr int kDXPerformancePacked = 64, kDXPerformanceUnpacked = 94;
constexpr int kTXVoicePacked = 128;
constexpr int kTXPerformancePacked = 76, kTXPerformanceUnpacked = 110;
// Logical bytes of the TX802 performance, bank side and single side, after their lead-ins.
constexpr int kTX802Packed = 168, kTX802Unpacked = 232;

// Unpacked bytes of a TX voice by variant (0-4).
int TXVoiceUnpacked(int variant);

void DXBankToPatch(const BYTE* b, BYTE* e);
void DXPatchToBank(const BYTE* e, BYTE* b);
void DXIIBankToExtras(const BYTE* b, BYTE* e);
void DXIIExtrasToBank(const BYTE* e, BYTE* b);
void DXBankToPerformance(const BYTE* b, BYTE* e);
void DXPerformanceToBank(const BYTE* e, BYTE* b);
void TXBankToPatch(const BYTE* b, BYTE* e, int variant);
void TXPatchToBank(const BYTE* e, BYTE* b, int variant);
void TXBankToPerformance(const BYTE* b, BYTE* e);
void TXPerformanceToBank(const BYTE* e, BYTE* b);
// Through the storage format of `synth`; the lengths bound each side.
void TX802BankToPerformance(const Synth* synth, const BYTE* b, int bLength, BYTE* e,
                            int eLength);
void TX802PerformanceToBank(const Synth* synth, const BYTE* e, int eLength, BYTE* b,
                            int bLength);

// ---- Roland MKS and other fixed layouts ---------------------------------------------------------
// Each takes (source, destination, patch n) and returns 1 when converted, 0 when the patch does
// not fit in either file.

int BankMKS80BankToPatch(DataFile* bank, DataFile* edit, int n);
int BankMKS80PatchToBank(DataFile* edit, DataFile* bank, int n);
int BankMKS80BankToTone(DataFile* bank, DataFile* edit, int n);
int BankMKS80ToneToBank(DataFile* edit, DataFile* bank, int n);
int BankMKS50BankToPatch(DataFile* bank, DataFile* edit, int n);
int BankMKS50PatchToBank(DataFile* edit, DataFile* bank, int n);
int BankMKS50BankToTone(DataFile* bank, DataFile* edit, int n);
int BankMKS50ToneToBank(DataFile* edit, DataFile* bank, int n);
int BankMKS50BankToChord(DataFile* bank, DataFile* edit, int n);
int BankMKS50ChordToBank(DataFile* edit, DataFile* bank, int n);
int MKS70PatchBankToPatch(DataFile* bank, DataFile* edit, int n);
int MKS70PatchToPatchBank(DataFile* edit, DataFile* bank, int n);
int DrumStationKitBankToKit(DataFile* bank, DataFile* edit, int n);
int DrumStationKitToKitBank(DataFile* edit, DataFile* bank, int n);
int Layout132ToEdit(DataFile* bank, DataFile* edit, int n);
int Layout132FromEdit(DataFile* edit, DataFile* bank, int n);
int Layout9484ToEdit(DataFile* bank, DataFile* edit, int n);
int Layout9484FromEdit(DataFile* edit, DataFile* bank, int n);
int Layout9482ToEdit(DataFile* bank, DataFile* edit, int n);
int Layout9482FromEdit(DataFile* edit, DataFile* bank, int n);
// The Korg Nautilus: the object's bytes between a bank slot and an editor, each keeping its own
// dump head (core/codec/NautilusLayout.h).
int NautilusBankToEdit(DataFile* bank, DataFile* edit, int n);
int NautilusEditToBank(DataFile* edit, DataFile* bank, int n);
// Bank offsets of patch n: MKS-80 (7 extra bytes after every fourth entry, from the data
// start) and MKS-50 (the header's skip size after every fourth, from the first patch).
uint64_t MKS80EntryOffset(int n);
uint64_t MKS50EntryOffset(const Synth* bank, int n);

// ---- Yamaha MODX and Montage performances -------------------------------------------------------

// The single-performance layout: one 7,700-byte area per part after the common blocks.
constexpr int kModxPartBase = 4000, kModxPartSize = 7700, kModxParts = 16;
constexpr int kModxEditSize = kModxPartBase + kModxParts * kModxPartSize;
// Slot n laid out into the edit file; parts the slot lacks come from the default part file
// "Yamaha MODX/Init.AWM.MODX.syx" of the instrument folder (left cleared without one). 0 when
// the edit file cannot hold the layout or the slot lies outside the bank.
int MODXPatchBankToPatch(DataFile* bank, DataFile* edit, int n);
// The edit file packed back into slot n: 0, with nothing written, when the slot cannot hold it.
int MODXPatchToPatchBank(DataFile* edit, DataFile* bank, int n);
