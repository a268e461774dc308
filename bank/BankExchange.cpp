// Patches between the bank and editors: one bank patch out as a single-patch data file of the
// linked type, a single patch back into a bank slot, and the texts, tags and defined state that
// travel with them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bank/BankOpsSupport.h"
#include "bank/BankWindow.h"
#include "bank/Converters.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/codec/Checksums.h"
#include "core/DefinedPatches.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/MsgBox.h"
#include "studio/VTStudioDoc.h"

namespace {

using bankops::kCaption;
using bankops::kCompanyYamaha;
// Text slots keep one byte more than the characters copied, so a full 255-character text still
// ends with a zero.
constexpr DWORD kTextSlot = 256;
constexpr DWORD kTextChars = 255;
constexpr DWORD kTagSlot = 128;
constexpr DWORD kTagBytes = 127;
using bankops::kNameEntry;
using bankops::kNameChars;
// Room for 80 characters and the closing zero. ReadPatchName clears this many bytes, so each
// buffer handed to it needs the full size.
constexpr int kNameBuffer = 81;
constexpr int kSynthNumbered = 305;  // the location number follows the patch number

// Messages to the set and to the edit-mode editor document.
constexpr UINT kMsgPatchesUsedByMultis = 33154;
constexpr UINT kMsgMultisUsingPatch = 33155;
// The editor document answers these by SendMessage: a nonzero result for unsaved changes, the bank
// index of the patch it holds, and the pointer to its data file. The last one tells it that the
// patch was stored.
constexpr UINT kMsgEditorChanged = 33010;
constexpr UINT kMsgEditorPatch = 33011;
constexpr UINT kMsgEditorFile = 33012;
constexpr UINT kMsgEditorSaved = 33013;

using bankops::kVerifyCancel;
using bankops::kVerifySkip;

// Reads a header byte by its offset from the start of the Synth, for fields reached by number,
// such as kSynthNumbered.
BYTE SynthByte(const Synth* s, int offset) { return reinterpret_cast<const BYTE*>(s)[offset]; }
void SetSynthByte(Synth* s, int offset, BYTE value) { reinterpret_cast<BYTE*>(s)[offset] = value; }

// One text part of a data file: the bank keeps a 256-byte slot per patch, a single patch one
// string.
struct TextPart {
    // Member pointers let one loop in CopyProperties handle each text with its own length. A part
    // and its length must stay paired in the table.
    char* DataFile::*part;
    DWORD DataFile::*length;
};
constexpr TextPart kTexts[] = {
    {&DataFile::m_pAuth, &DataFile::m_authLen}, {&DataFile::m_pBand, &DataFile::m_bandLen},
    {&DataFile::m_pCprt, &DataFile::m_cprtLen}, {&DataFile::m_pLnam, &DataFile::m_lnamLen},
    {&DataFile::m_pMscn, &DataFile::m_mscnLen}, {&DataFile::m_pComm, &DataFile::m_commLen},
    {&DataFile::m_pSong, &DataFile::m_songLen},
};

// Copies a zero-terminated text of at most `chars` characters from a bounded source into a
// bounded target, which it fills with zeros behind the text.
void CopyText(char* target, DWORD targetLength, const char* source, DWORD sourceLength,
              DWORD chars)
{
    // A zero length has to leave here, since targetLength - 1 would wrap around to a huge limit.
    if (target == nullptr || targetLength == 0)
        return;
    // The smallest bound wins: 255 characters wanted, a target of 64 bytes and a source of 256
    // give 63. A null source gives 0, which clears the target.
    const DWORD limit = std::min({chars, targetLength - 1, source != nullptr ? sourceLength : 0});
    DWORD n = 0;
    while (n < limit && source[n] != 0)
        ++n;
    // The whole target is cleared, so no tail of a longer earlier text survives. As this happens
    // before the copy, source and target must not overlap.
    std::memset(target, 0, targetLength);
    if (n != 0)
        std::memcpy(target, source, n);
}

// The slot of patch n in a per-patch part; null when the part does not reach it.
char* Slot(char* part, DWORD length, unsigned n, DWORD slot)
{
    // The product is formed in 64 bits so a large n can't wrap to an early slot. The slot must fit
    // entirely: with 1000 bytes and slots of 256, n = 2 ends at 768 and is found, while n = 3
    // would end at 1024 and gives null.
    const uint64_t at = uint64_t(n) * slot;
    return part != nullptr && at + slot <= length ? part + at : nullptr;
}

// Bank slot n into the patch (toPatch) or the patch into slot n.
void CopyProperties(DataFile* bank, DataFile* patch, unsigned n, bool toPatch)
{
    for (const TextPart& text : kTexts) {
        // A text travels only when both files have room for it; otherwise the written side keeps
        // what it had.
        if (Slot(bank->*text.part, bank->*text.length, n, kTextSlot) == nullptr || patch->*text.part == nullptr)
            continue;
        DataFile* written = toPatch ? patch : bank;
        if (OwnPart(written->*text.part, written->*text.length) == nullptr)
            continue;
        // The addresses are taken after the OwnPart call and not before it, so they come from the
        // part pointers as that call leaves them.
        char* slot = Slot(bank->*text.part, bank->*text.length, n, kTextSlot);
        char* single = patch->*text.part;
        if (toPatch)
            CopyText(single, patch->*text.length, slot, kTextSlot, kTextChars);
        else
            CopyText(slot, kTextSlot, single, patch->*text.length, kTextChars);
    }
    if (char* tags = Slot(bank->m_pFind, bank->m_findLen, n, kTagSlot);
        tags != nullptr && patch->m_pFind != nullptr) {
        // Tags are raw bytes, so zeros among them don't end the copy. At most 127 bytes move,
        // which leaves the last byte of the 128-byte bank slot untouched.
        const DWORD count = std::min(kTagBytes, patch->m_findLen);
        std::memcpy(toPatch ? patch->m_pFind : tags, toPatch ? tags : patch->m_pFind, count);
    }
    // The two sides store opposite senses: the patch flags "not defined", the bank is asked for
    // "defined", hence the inversion both ways. A patch without the extra record neither receives
    // nor changes the state.
    DFXtra* x = GetXtra(patch);
    if (toPatch) {
        if (x != nullptr)
            x->m_notDefined = VTBankNotDefined::GetPatchDefined(bank, static_cast<int>(n)) ? 0 : 1;
    } else if (x != nullptr) {
        VTBankNotDefined::SetPatchDefined(bank, static_cast<int>(n), x->m_notDefined == 0);
    }
}

// The logical bytes of a patch: from the first patch plus the voice offset.
struct PatchBytes {
    // A view into the file's body, valid only while that body stays in place. Null data means that
    // no voice bytes could be located.
    BYTE* data = nullptr;
    int length = 0;
};
PatchBytes VoiceBytes(DataFile* file)
{
    const Synth* s = GetSynth(file);
    if (s == nullptr || file->m_pBody == nullptr)
        return {};
    // Header size plus parameter offset, for example 6 + 2, puts the view at body byte 8. An
    // offset equal to the body length still passes and gives a view of length 0, so the length has
    // to travel with the pointer.
    const uint64_t at = uint64_t{s->m_headerSize} + s->m_paramOffset;
    if (at > file->m_bodyLen)
        return {};
    return {file->m_pBody + at,
            static_cast<int>(std::min<uint64_t>(file->m_bodyLen - at, INT32_MAX))};
}

// The name of patch n: its NAME entry, or decoded from its bytes with trailing spaces and
// zeros cut. out holds kNameBuffer bytes.
void ReadPatchName(DataFile* bank, const Synth* s, const BYTE* firstPatch, unsigned n, char* out,
                   const BYTE* from = nullptr, int fromLength = 0)
{
    // Clearing first means that each early return below leaves an empty name.
    std::memset(out, 0, kNameBuffer);
    if (s->m_namesInNamePart != 0 && bank->m_pName != nullptr) {
        if (const char* entry = Slot(bank->m_pName, bank->m_nameLen, n, kNameEntry))
            CopyText(out, kNameBuffer, entry, kNameEntry, kNameChars);
        // With a NAME part the entry alone decides. If the part is too short for patch n the name
        // stays empty, and the patch bytes, including any passed in from, aren't consulted.
        return;
    }
    const uint64_t logical = uint64_t(n) * s->m_patchStride + s->m_paramOffset;
    // The caller's bytes replace the bank's, but the offset of patch n still applies. They must
    // therefore begin at the first patch and be laid out like the bank, not hold one patch alone.
    if (from != nullptr)
        firstPatch = from;
    if (firstPatch == nullptr || logical > UINT32_MAX)
        return;
    // Without from, the length runs from firstPatch to the end of the body, so firstPatch must
    // point into this bank's own body; a pointer into another buffer would give a meaningless
    // length.
    const int length = from != nullptr ? fromLength
                                       : static_cast<int>(std::min<uint64_t>(
                                             bank->m_bodyLen -
                                                 static_cast<DWORD>(firstPatch - bank->m_pBody),
                                             INT32_MAX));
    const DWORD declared = s->m_nameLength;  // a copy: the header is packed
    const int nameLength = static_cast<int>(std::min<DWORD>(declared, kNameBuffer - 1));
    BankDispString(s, firstPatch, length, out, kNameBuffer, nameLength,
                   BankRealOfs(s, static_cast<unsigned>(logical)), s->m_nameOffset,
                   s->m_nameEncoding);
    // Masking with 0xDF drops the bit that makes a space (0x20), so a space and a zero both give 0
    // and are cut. The loop stops at the first other character from the end, which keeps inner
    // spaces.
    for (int i = nameLength - 1; i >= 0 && (static_cast<BYTE>(out[i]) & 0xDF) == 0; --i)
        out[i] = 0;
}

}  // namespace

// ---- Out of the bank ----------------------------------------------------------------------------

DataFile* VTBankDoc::CreatePatch(int n, DataFile* bank)
{
    // Without a bank argument the document's own bank is read. A file that comes back belongs to
    // the caller, who must also expect null or the NoPatchType() result.
    DataFile* source = bank != nullptr ? bank : bankFile;
    const Synth* bs = GetSynth(source);
    if (basics == nullptr || bs == nullptr)
        return nullptr;
    // A negative n means the first patch of the current selection. The original n is kept as well,
    // because a location number is worked out below only for an explicit patch.
    const int idx = n >= 0 ? n : bankStat->first;
    if (idx < 0 || static_cast<unsigned>(idx) >= bs->m_patchCount)
        return nullptr;
    const unsigned linkId = GetLinkID();
    if (linkId == 0)
        return bankops::NoPatchType();

    DataFile* patch = nullptr;
    // One byte more than the field, all zero, so the name is terminated even when it fills the
    // field completely.
    char instrument[sizeof DFXtra::m_instrumentName + 1] = {};
    if (const DFXtra* x = GetXtra(source))
        std::memcpy(instrument, x->m_instrumentName, sizeof x->m_instrumentName);
    if (StudioDoc.GetNewDataFile(static_cast<int>(linkId), instrument, &patch) == 0) {
        basics->MonitorMsg("Create new SysEx failed");
        basics->MonitorMsg("  The requested SysEx component information is not in the Studio doc");
        basics->MonitorMsg("  Operation cancelled!!");
        // The call can fail and still have set the pointer, so the file is released before
        // leaving.
        if (patch != nullptr)
            FreeDataFile(patch);
        return bankops::NoPatchType();
    }
    Synth* ps = GetSynth(patch);
    if (ps == nullptr) {
        if (wnd != nullptr)
            MessageBox(wnd,
                       "The associated Patch component for this\nBank Editor must be in\nthe "
                       "Studio!\n\nOperation cancelled.",
                       kCaption, 1);
        if (patch != nullptr)
            FreeDataFile(patch);
        return nullptr;
    }

    // The new patch takes over the bank's channels, ports and patch bay, so that it addresses the
    // same instrument as the bank it came from.
    ps->m_channel = bs->m_channel;
    ps->m_auditionChannel = bs->m_auditionChannel;
    ps->m_portIn = bs->m_portIn;
    ps->m_portOut = bs->m_portOut;
    ps->m_patchBay = bs->m_patchBay;
    std::memcpy(ps->m_dataType, bs->m_dataType, sizeof ps->m_dataType);

    const bool numbered = SynthByte(bs, kSynthNumbered) != 0;
    if (n >= 0 && (numbered || basics->MainEditPatchUsingPatchNumber(-1) != 0)) {
        // The high bytes count 255, as the instruments' numbering does.
        int d = n + ps->m_minDeviceLow + ps->m_minDeviceHigh * 255;
        // A bank without a device id of its own contributes its starting number too.
        if (bs->m_hasDeviceId == 0)
            d += bs->m_minDeviceLow + bs->m_minDeviceHigh * 255;
        // The result is held at the patch type's largest location: n = 130 with all starts at 0
        // and a largest low byte of 127 gives 127.
        const int location = std::min(d, ps->m_maxDeviceLow + ps->m_maxDeviceHigh * 255);
        ps->m_deviceId = static_cast<BYTE>(location & 0xFF);
        ps->m_deviceIdHigh = static_cast<BYTE>((location >> 8) & 0xFF);
    }
    if (numbered)
        SetSynthByte(ps, kSynthNumbered, SynthByte(bs, kSynthNumbered));

    bool copied = false;
    // Bytes are moved directly only if both layouts have the same parameter count and the pair
    // needs no conversion. The patch lies idx strides into the bank's voice bytes: with a stride
    // of 128, patch 3 starts at 384 and goes to offset 0 of the new file.
    if (bs->m_paramCount == ps->m_paramCount && !LayoutPairConverts(source, patch, true)) {
        const PatchBytes from = VoiceBytes(source);
        const PatchBytes to = VoiceBytes(patch);
        const uint64_t at = uint64_t(idx) * bs->m_patchStride;
        copied = from.data != nullptr && to.data != nullptr && at <= UINT32_MAX &&
                 BankTransferBytes(bs, from.data, from.length, to.data, to.length,
                                   static_cast<unsigned>(at), 0, bs->m_paramCount) != 0;
    } else {
        // The Yamaha converter is tried only when the general one reports failure.
        copied = basics->BankToEditConvert(source, patch, idx) ||
                 basics->BankYamahaBankToEd(source, patch, static_cast<short>(idx));
    }
    if (!copied) {
        FreeDataFile(patch);
        return nullptr;
    }
    // The patch's bytes with the checksum they need, as they are kept and sent.
    StoreChecksum(ps, patch->m_pBody, static_cast<int>(std::min<DWORD>(patch->m_bodyLen, INT32_MAX)));

    // Texts and state come from source, so a bank passed as an argument supplies its own and not
    // those of the open bank.
    CopyProperties(source, patch, static_cast<unsigned>(idx), true);
    if (bs->m_namesInNamePart != 0) {
        if (const char* entry = Slot(source->m_pName, source->m_nameLen,
                                     static_cast<unsigned>(idx), kNameEntry)) {
            // The name goes into the file name text as well as the NAME part. CopyText ignores a
            // target that is null or has no length, so neither has to exist.
            CopyText(patch->m_pFile, patch->m_fileLen, entry, kNameEntry, kNameChars);
            CopyText(patch->m_pName, patch->m_nameLen, entry, kNameEntry, kNameChars);
        }
    } else if (patch->m_pName != nullptr) {
        // The name came with the patch's bytes: an entry of the file the patch was made from
        // would hide it. A patch that keeps its name in the entry gets the bank patch's name.
        std::memset(patch->m_pName, 0, patch->m_nameLen);
        // The header must lie within the body, because ReadPatchName subtracts the first patch's
        // position from the body length and would otherwise wrap.
        if (ps->m_namesInNamePart != 0 && source->m_pBody != nullptr && bs->m_headerSize <= source->m_bodyLen) {
            char name[kNameBuffer];
            ReadPatchName(source, bs, source->m_pBody + bs->m_headerSize, static_cast<unsigned>(idx), name);
            CopyText(patch->m_pName, patch->m_nameLen, name, kNameBuffer, kNameChars);
        }
    }
    return patch;
}

void VTBankDoc::GetProperties(DataFile* patch, int n)
{
    // Out-of-range numbers are ignored without a report, leaving the patch's texts and state as
    // they were.
    if (patch != nullptr && bankFile != nullptr && n >= 0 &&
        static_cast<unsigned>(n) < PatchCount())
        CopyProperties(bankFile, patch, static_cast<unsigned>(n), true);
}

bool VTBankDoc::GetPatchName(char* out, int number, const BYTE* from, int fromLength)
{
    out[0] = 0;
    if (synth == nullptr)
        return false;
    // Callers pass the number counted from the index base: with a base of 1, number 5 reads patch
    // 4. The false returns leave out as an empty string.
    const int n = number - static_cast<int>(synth->m_indexBase);
    if (n < 0 || static_cast<unsigned>(n) >= synth->m_patchCount)
        return false;
    char name[kNameBuffer];
    ReadPatchName(bankFile, synth, firstPatch, static_cast<unsigned>(n), name, from, fromLength);
    // A name can be 80 characters long, so out needs at least 81 bytes.
    std::strcpy(out, name);
    return true;
}

// ---- Into the bank ------------------------------------------------------------------------------

void VTBankDoc::SetProperties(DataFile* patch, int n)
{
    if (patch != nullptr && bankFile != nullptr && n >= 0 &&
        static_cast<unsigned>(n) < PatchCount())
        CopyProperties(bankFile, patch, static_cast<unsigned>(n), false);
}

int VTBankDoc::FindFirstSelectedPatch()
{
    TVTBank* window = GetWnd();
    // Without a window the answer is patch 0 and not -1. BankFromEdit called with -1 then stores
    // into patch 0 and doesn't look for a free place.
    if (window == nullptr)
        return 0;
    for (unsigned n = 0; n < PatchCount(); ++n)
        if (window->GridIsSelected(static_cast<int>(n)))
            return static_cast<int>(n);
    return -1;
}

int VTBankDoc::BankFromEdit(DataFile* patch, int n, bool updateEditor)
{
    // Returns n + 1 after storing, so patch 0 gives 1; -1 stands for a refusal or failure and -2
    // for a patch skipped on the window's answer. Header and service checks come first because the
    // steps below use them without testing again.
    const Synth* ps = GetSynth(patch);
    if (basics == nullptr || synth == nullptr || ps == nullptr)
        return -1;
    TVTBank* window = GetWnd();
    // A manufacturer id of 0 on either side counts as unknown and passes; only two different
    // nonzero ids are refused.
    if (ps->m_manufacturerId != 0 && synth->m_manufacturerId != 0 &&
        ps->m_manufacturerId != synth->m_manufacturerId) {
        if (window != nullptr)
            MessageBox(window, "Bank and Patch data are not from the same Company!", kCaption, 1);
        return -1;
    }

    // Remembered now because n is overwritten by the search; the end of the method uses it to take
    // the slot out of the selection.
    const bool chosenHere = n == -1;
    if (chosenHere)
        n = FindFirstSelectedPatch();
    if (n == -1) {
        // A free place: the first patch without a name; in a bank whose patches multis use,
        // first one that no multi uses.
        const int id = synth->m_instrumentId;
        // The parent document is asked only inside a group, and inGroup() stands first so that
        // parentDoc isn't used otherwise.
        const bool strict =
            inGroup() && (libraryMode != 0
                              ? parentDoc->SendMessage(kMsgPatchesUsedByMultis,
                                                       static_cast<WPARAM>(id), 0) != 0
                              : synth->m_bankOption != 0);
        char name[kNameBuffer];
        // Pass 0 skips patches that a multi uses; pass 1 accepts any unnamed patch. A strict
        // search runs both, so a used but unnamed patch is taken only if no unused one exists.
        // Other banks start at pass 1.
        for (int pass = strict ? 0 : 1; pass <= 1 && n == -1; ++pass) {
            for (unsigned i = 0; i < PatchCount(); ++i) {
                if (pass == 0 && parentDoc->SendMessage(kMsgMultisUsingPatch,
                                                        static_cast<WPARAM>(id), i) != 0)
                    continue;
                ReadPatchName(bankFile, synth, firstPatch, i, name);
                // Trailing spaces have been cut, so a name made of spaces counts as free.
                if (name[0] == 0) {
                    n = static_cast<int>(i);
                    break;
                }
            }
        }
        if (n == -1) {
            basics->MonitorMsg("Drag and Drop failure");
            basics->MonitorMsg("No empty locations found in the destination bank");
            basics->MonitorMsg("Please pre-select specific locations in the destination bank");
            basics->MonitorMsg("or clear the names in specific locations");
            basics->MonitorMsg("then drag and drop again");
            return -1;
        }
    }
    // A number from a record or a dropped file may lie outside the bank.
    if (n < 0 || static_cast<unsigned>(n) >= PatchCount())
        return -1;
    if (window != nullptr) {
        // The window is asked once the target is settled and before the first byte is written, so
        // both refusals leave the bank unchanged. They return different values so that a caller
        // can tell a cancel from a skip.
        const int verify = window->VerifyForParentChild(n);
        if (verify == kVerifyCancel)
            return -1;
        if (verify == kVerifySkip)
            return -2;
    }

    bool stored = false;
    // The reverse of CreatePatch: the same test picks the direct transfer, now from offset 0 of
    // the patch to n strides into the bank, measured with the bank's own layout.
    if (ps->m_paramCount == synth->m_paramCount && !LayoutPairConverts(bankFile, patch, false)) {
        const PatchBytes from = VoiceBytes(patch);
        const PatchBytes to = VoiceBytes(bankFile);
        const uint64_t at = uint64_t(n) * synth->m_patchStride;
        stored = from.data != nullptr && to.data != nullptr && at <= UINT32_MAX &&
                 BankTransferBytes(synth, from.data, from.length, to.data, to.length, 0,
                                   static_cast<unsigned>(at), synth->m_paramCount) != 0;
    } else {
        // The Yamaha converter is reached only if the general one stored nothing and at least one
        // side carries that manufacturer id.
        stored = BankFromEditConvert(patch, bankFile, n) != 0 ||
                 ((ps->m_manufacturerId == kCompanyYamaha ||
                   synth->m_manufacturerId == kCompanyYamaha) &&
                  BankYamahaBankFromEd(patch, bankFile, static_cast<short>(n)) != 0);
    }
    if (!stored) {
        if (window != nullptr)
            MessageBox(window, "Transfer failed! The sizes of the SysEx buffers are different",
                       kCaption, 1);
        return -1;
    }

    // Properties, sync queue and name follow only after the bytes were stored, so a failed
    // transfer can't give a slot the texts of a patch it doesn't hold.
    SetProperties(patch, n);
    if (syncSuspended == 0)
        syncList.Add(static_cast<unsigned>(n));
    if (synth->m_namesInNamePart != 0) {
        if (char* entry = Slot(bankFile->m_pName, bankFile->m_nameLen, static_cast<unsigned>(n),
                               kNameEntry)) {
            // The existence of the NAME part decides, not its content: an empty one clears the
            // bank's entry, and the file name text serves only when the part is absent.
            if (patch->m_pName != nullptr)
                CopyText(entry, kNameEntry, patch->m_pName, patch->m_nameLen, kNameChars);
            else
                CopyText(entry, kNameEntry, patch->m_pFile, patch->m_fileLen, kNameChars);
        }
    }
    if (window == nullptr)
        return n + 1;

    // Only an editor that is showing this very slot is refreshed. It is handed a duplicate, so the
    // caller's patch and the editor's don't share one file.
    if (editMode != 0 && updateEditor && editorDoc != nullptr &&
        editorDoc->SendMessage(kMsgEditorPatch, 0, 0) == n) {
        if (DataFile* copy = basics->AllocDataDup(patch))
            window->UpdateEditWin(copy);
    }
    MarkChanged();
    ClearLocalSync();
    if (chosenHere) {
        // Deselecting the used slot lets repeated calls with -1 fill a selection in order: with 3
        // and 5 selected, the first call stores into 3 and the second into 5. The document's bits
        // and the grid both hold the selection, so both are cleared.
        bankops::SetBitOf(bankStat->bits, static_cast<unsigned>(n), false);
        window->GridSelect(n, false);
        window->ListBoxSelChange();
    }
    return n + 1;
}

void VTBankDoc::SaveEditedPatchInBank()
{
    TVTBank* window = GetWnd();
    // An editor without changes ends the call here, so an unchanged patch is not written back.
    if (window == nullptr || editMode == 0 || editorDoc == nullptr ||
        editorDoc->SendMessage(kMsgEditorChanged, 0, 0) == 0)
        return;
    // The editor names the slot its patch came from; a negative answer falls back to the
    // selection.
    int n = static_cast<int>(editorDoc->SendMessage(kMsgEditorPatch, 0, 0));
    if (n < 0)
        n = FindFirstSelectedPatch();
    // The pointer refers to the editor's own file, so it is only read here and not freed.
    auto* patch = reinterpret_cast<DataFile*>(editorDoc->SendMessage(kMsgEditorFile, 0, 0));
    BankFromEdit(patch, n, true);
    fileRecord.modified = 1;
    ClearLocalSync();
    editorDoc->SendMessage(kMsgEditorSaved, 0, 0);
    window->RedisplayText(n);
}
