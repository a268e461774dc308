// Small pieces the bank operations share: the first-patch span of a bank, patch offsets,
// the 128-byte selection bits and the per-patch slots of the text parts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "bank/VTBankDoc.h"

class VTBasics;
#include "core/DataFile.h"
#include "core/codec/StorageFormats.h"

namespace bankops {

// Patches 0-1023 fit the selection bits; nothing beyond them is read or written.
constexpr unsigned kSelectionPatches = sizeof BankStat::bits * 8;
constexpr DWORD kTextSlot = 256;
constexpr DWORD kTagSlot = 128;
constexpr DWORD kNameEntry = 33;
constexpr DWORD kNameChars = 32;

// The bank editor's message boxes.
constexpr const char* kCaption = "Bank Editor";
// The flag of a recorded message, and where a record keeps its flag word.
constexpr UINT kMsgRecord = 0x8000;
constexpr size_t kRecordFlagOffset = 36;
// Messages to the main window, the set and the editor.
constexpr UINT kMsgBankWindowsOfType = 33071;
constexpr UINT kMsgEditorForBank = 33072;
constexpr UINT kMsgSetParentChild = 33142;
constexpr UINT kEditorModified = 33010;
// Answers of the question whether to go on verifying.
constexpr int kVerifySkip = 1;
constexpr int kVerifyCancel = 2;
constexpr size_t kIniPathSize = 600;
constexpr int kSplitterWidth = 4;
// The header byte that keeps a bank to the set's editing only.
constexpr size_t kSetOnlyEditing = 350;
constexpr int kMaxReferences = 1024;
constexpr BYTE kCompanyYamaha = 0x43;

// The data bytes from the first patch on, bounded by the data part.
struct BankSpan {
    BYTE* data = nullptr;
    int length = 0;
};

inline BankSpan FirstPatchSpan(DataFile* file)
{
    const Synth* s = GetSynth(file);
    if (s == nullptr || file->m_pBody == nullptr || s->m_headerSize > file->m_bodyLen)
        return {};
    return {file->m_pBody + s->m_headerSize,
            static_cast<int>(std::min<uint64_t>(file->m_bodyLen - s->m_headerSize, INT32_MAX))};
}

// The real data offset of patch n's logical start; UINT32_MAX when it cannot be addressed.
inline unsigned PatchOffset(const Synth* s, unsigned n)
{
    const uint64_t logical = uint64_t(n) * s->m_patchStride;
    return logical > UINT32_MAX ? UINT32_MAX : BankRealOfs(s, static_cast<unsigned>(logical));
}

// Bit n of a bit set of length bytes (BDEF, TDEF, selections); false, and left alone, past
// its end or without one.
inline bool BitIn(const BYTE* bits, size_t length, unsigned n)
{
    return bits != nullptr && n / 8 < length && ((bits[n / 8] >> (n % 8)) & 1) != 0;
}

inline void SetBitIn(BYTE* bits, size_t length, unsigned n, bool on)
{
    if (bits == nullptr || n / 8 >= length)
        return;
    if (on)
        bits[n / 8] |= static_cast<BYTE>(1u << (n % 8));
    else
        bits[n / 8] &= static_cast<BYTE>(~(1u << (n % 8)));
}

// The selection bits of BankStat.
inline bool BitOf(const BYTE* bits, unsigned n) { return BitIn(bits, kSelectionPatches / 8, n); }

inline void SetBitOf(BYTE* bits, unsigned n, bool on) { SetBitIn(bits, kSelectionPatches / 8, n, on); }

// The BDEF bit of patch n: set for a patch not defined.
inline bool BdefBit(const DataFile* file, unsigned n)
{
    return file != nullptr && BitIn(file->m_pBdef, file->m_bdefLen, n);
}

// What CreatePatch answers when the bank has no patch type to make.
inline DataFile* NoPatchType() { return reinterpret_cast<DataFile*>(static_cast<intptr_t>(-2)); }

// No patch was made: null, or no patch type.
inline bool Refused(const DataFile* patch) { return patch == nullptr || patch == NoPatchType(); }

// A number carried in a message record's pointer-sized argument.
inline void* Value(intptr_t value) { return reinterpret_cast<void*>(value); }

// Patches of a bank the selection bits can name.
inline unsigned SelectablePatches(const Synth* s)
{
    return s != nullptr ? std::min<unsigned>(DWORD{s->m_patchCount}, kSelectionPatches) : 0;
}

// Slot n of a per-patch part; null when the part does not reach it.
inline char* PartSlot(char* part, DWORD length, unsigned n, DWORD slot)
{
    const uint64_t at = uint64_t(n) * slot;
    return part != nullptr && at + slot <= length ? part + at : nullptr;
}

// The slot of patch n in a per-patch part that is to be written: the part is the file's own.
inline char* WritableSlot(char*& part, DWORD& length, unsigned n, DWORD slot)
{
    return part != nullptr ? PartSlot(OwnPart(part, length), length, n, slot) : nullptr;
}

inline char* NameEntry(DataFile* file, unsigned n)
{
    return PartSlot(file->m_pName, file->m_nameLen, n, kNameEntry);
}

// The seven 256-byte text parts kept per patch, AUTH, CPRT, SONG, MSCN, BAND, LNAM, COMM.
struct TextPart {
    char* DataFile::*part;
    DWORD DataFile::*length;
};
constexpr TextPart kPatchTexts[] = {
    {&DataFile::m_pAuth, &DataFile::m_authLen}, {&DataFile::m_pCprt, &DataFile::m_cprtLen},
    {&DataFile::m_pSong, &DataFile::m_songLen}, {&DataFile::m_pMscn, &DataFile::m_mscnLen},
    {&DataFile::m_pBand, &DataFile::m_bandLen}, {&DataFile::m_pLnam, &DataFile::m_lnamLen},
    {&DataFile::m_pComm, &DataFile::m_commLen},
};

// What every new bank of the mixes and generators gets before it is handed back: the bank's
// channel, every patch defined and to be transmitted, the time stamp, the new-file format and
// its file name.
void FinishNewBank(DataFile* made, const Synth* own, VTBasics* basics, const char* name);

}  // namespace bankops
