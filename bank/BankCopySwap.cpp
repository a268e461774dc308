// The copy mark, copy and swap of marked patches, the process-wide patch clipboard and the small
// operations on the selection: restore, delete, the bank as opened, clear, move with the cursor.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bank/BankOpsSupport.h"
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/MsgBox.h"

using namespace bankops;

// Keeps one marked set of patches and one patch clipboard for the whole process, and applies copy,
// swap, paste, restore and delete to the patches whose bits are set in the selection. The mark
// holds only pointers to its bank and window plus a copy of the selection bits, so a copy or swap
// reads the marked bytes when it runs. The clipboard holds its own bytes and texts and needs no
// bank to stay open. Copy, swap, restore and delete call CreateBackup before their first write. A
// changed patch then gets its defined state, its place in the sync list and a fresh line in the
// window.
WORD MarkStart = 0;
WORD MarkNum = 0;
// A copy of the selection taken when the mark is set, one bit per patch number. Later changes to
// the selection leave the mark as it was.
BYTE MarkState[128] = {};

namespace {

constexpr UINT kMsgPatchChanged = 33117;
constexpr UINT kMsgEditorPatchDeleted = 33191;

// One clipboard entry. The whole type string is kept beside the bytes: a type of 8 or more
// characters would not fit an 8-byte header, and entries are matched by it.
struct ClipEntry {
    std::string type;
    std::vector<BYTE> bytes;  // 2 x patch size, the patch's bytes at the start
    std::string texts[6];     // AUTH, CPRT, SONG, MSCN, BAND, LNAM
    std::string note;         // COMM
    BYTE tags[kTagSlot] = {};
};

// Shared by all bank documents. Entries of different types can lie side by side, because ZDCopy
// drops only the entries of the type it is about to copy.
std::vector<ClipEntry> g_clipboard;
// The two port texts are held once for the whole clipboard, not per entry: each copied patch
// overwrites them with those of its bank.
std::string g_midiInPort;
std::string g_midiOutPort;

std::string TypeOf(const Synth* s)
{
    // The field may be filled to its last byte without a terminating zero, so the length is
    // bounded by the field's size.
    return std::string(s->m_dataType, strnlen(s->m_dataType, sizeof s->m_dataType));
}

bool SameText(const std::string& a, const std::string& b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for a negative char, which characters
               // above 127 would give where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string SlotText(const char* slot, DWORD size)
{
    // Reads at most size - 1 characters, so a slot without a terminating zero still gives a text
    // that PutSlotText can write back whole.
    return slot != nullptr ? std::string(slot, strnlen(slot, size - 1)) : std::string();
}

void PutSlotText(char* slot, DWORD size, const std::string& text)
{
    if (slot == nullptr)
        return;
    // Clearing the whole slot first removes the tail of a longer old text, and since at most size
    // - 1 characters follow, the last byte stays zero as the end.
    std::memset(slot, 0, size);
    std::memcpy(slot, text.data(), std::min<size_t>(text.size(), size - 1));
}

std::string PartText(const char* part, DWORD length)
{
    return part != nullptr && length != 0 ? std::string(part, strnlen(part, length)) : std::string();
}

// Writes a text into a whole part, which keeps its length.
void PutPartText(char*& part, DWORD& length, const std::string& text)
{
    // OwnPart has to succeed before the first write; when it gives null, the part is left alone.
    if (part == nullptr || length == 0 || OwnPart(part, length) == nullptr)
        return;
    std::memset(part, 0, length);
    std::memcpy(part, text.data(), std::min<size_t>(text.size(), length - 1));
}

void ClearNotDefined(DataFile* file)
{
    // This flag belongs to the file as a whole, apart from the defined state of each patch.
    if (DFXtra* x = GetXtra(file))
        x->m_notDefined = 0;
}

// Runs change on every selected patch the user lets be overwritten; false when the user
// cancelled, which ends the whole operation there.
template <class Change>
bool ForEachOverwritable(VTBankDoc& doc, Change change)
{
    // Walks the selection in ascending order. Without a window there is nobody to ask and the
    // verdict is 0, the same value ZDPaste takes as leave to write.
    TVTBank* window = doc.GetWnd();
    for (unsigned n = 0; n < SelectablePatches(doc.synth); ++n) {
        if (!BitOf(doc.bankStat->bits, n))
            continue;
        const int verdict = window != nullptr ? window->VerifyForParentChild(static_cast<int>(n)) : 0;
        // Patches changed before the cancel stay changed. The callers return at once on false,
        // without the closing refresh and without a new undo label.
        if (verdict == kVerifyCancel)
            return false;
        if (verdict != kVerifySkip)
            change(n);
    }
    return true;
}

}  // namespace

CWnd* BankGetMarkWnd() { return MarkWindow; }

bool BankDispState(const unsigned char* bits, short n)
{
    return bits != nullptr && n >= 0 && BitOf(bits, static_cast<unsigned>(n));
}

size_t ZDClipboardCount() { return g_clipboard.size(); }

void ZDClipboardClear()
{
    g_clipboard.clear();
    g_midiInPort.clear();
    g_midiOutPort.clear();
}

// Defining one patch also clears the flag that calls the whole file undefined, since a file with a
// defined patch can no longer carry it. Undefining a patch leaves that flag alone.
void VTBankDoc::SetPatchDefined(DataFile* file, int n, bool defined)
{
    if (file == nullptr)
        return;
    if (defined)
        ClearNotDefined(file);
    VTBankNotDefined::SetPatchDefined(file, n, defined);
}

// ---- The mark ----------------------------------------------------------------------------------

void VTBankDoc::BankMark()
{
    // With nothing selected, the previous mark stays in force.
    if (bankStat->selected != 0)
        SynthBankMark();
}

void VTBankDoc::SynthBankMark()
{
    MarkPtr = bankFile;
    MarkStart = bankStat->first;
    MarkNum = bankStat->count;
    MarkWindow = wnd;
    std::memcpy(MarkState, bankStat->bits, sizeof MarkState);
    // Undefined patches drop out of the marked bits, so they are never a source of the pairwise
    // copy. A bank without the m_pBdef part keeps all its bits. MarkStart and MarkNum are not
    // adjusted and still describe the selection as it was.
    for (unsigned n = 0; n < SelectablePatches(synth); ++n)
        if (!VTBankNotDefined::GetPatchDefined(bankFile, static_cast<int>(n)) &&
            bankFile->m_pBdef != nullptr)
            SetBitOf(MarkState, n, false);
}

void VTBankDoc::BankUnMark() { SynthBankUnMark(); }

// mark->file works both ways: the caller puts its own bank in, and gets back the marked bank, or
// null when there is no mark, no mark window, or the two banks differ in parameter count. The
// other fields are filled only on success.
void VTBankDoc::SynthGetMark(Mark* mark)
{
    const Synth* own = GetSynth(mark->file);
    const Synth* marked = GetSynth(MarkPtr);
    if (MarkPtr == nullptr || MarkWindow == nullptr || own == nullptr || marked == nullptr ||
        own->m_paramCount != marked->m_paramCount) {
        mark->file = nullptr;
        return;
    }
    mark->file = MarkPtr;
    mark->start = MarkStart;
    mark->num = MarkNum;
    mark->window = MarkWindow;
    // Points at the process-wide bits, not at a copy, so the next mark changes what it shows.
    // BankCopySwap takes its own copy for that reason.
    mark->state = MarkState;
    mark->synth = GetSynth(MarkPtr);
}

// ---- Copy and swap -----------------------------------------------------------------------------

void VTBankDoc::BankDoCopySwap(DataFile* dest, DataFile* source, unsigned from, unsigned to,
                               int swap)
{
    const Synth* ds = GetSynth(dest);
    const Synth* ss = GetSynth(source);
    const BankSpan d = FirstPatchSpan(dest);
    const BankSpan s = FirstPatchSpan(source);
    if (ds == nullptr || ss == nullptr || d.data == nullptr || s.data == nullptr)
        return;
    // Each side's offset comes from its own header, as the strides may differ. The length is the
    // shorter stride, so that neither patch runs into its neighbour: strides of 100 and 120 bytes
    // move 100.
    const unsigned length = std::min(DWORD{ds->m_patchStride}, DWORD{ss->m_patchStride});
    const unsigned sourceAt = PatchOffset(ss, from);
    const unsigned destAt = PatchOffset(ds, to);
    if (swap != 0)
        BankSwapBytes(ds, s.data, s.length, d.data, d.length, sourceAt, destAt, length);
    else
        BankMovBytes(ds, s.data, s.length, d.data, d.length, sourceAt, destAt, length);
}

void VTBankDoc::BankCopySwap(int swap, BankStat* destination)
{
    TVTBank* window = GetWnd();
    if (window == nullptr)
        return;
    Mark mark;
    // SynthGetMark compares the mark with the bank it finds here, so this must be set before the
    // call.
    mark.file = bankFile;
    SynthGetMark(&mark);
    if (mark.file == nullptr || destination->selected == 0) {
        HsDebugTrace("VTBank - attempt to copy/paste bank with no selection or closed bank\n");
        return;
    }
    const Synth* ms = mark.synth;
    // Compares the whole fixed field, including bytes behind a terminating zero, and minds upper
    // and lower case.
    if (std::memcmp(ms->m_dataType, synth->m_dataType, sizeof synth->m_dataType) != 0) {
        HsDebugTrace("VTBank - attempt to copy/paste banks with incompatible UnitTypes\n");
        return;
    }
    if (ms->m_manufacturerId != synth->m_manufacturerId) {
        HsDebugTrace("VTBank - attempt to copy/paste banks with mismatched company data\n");
        return;
    }
    if (ms->m_paramCount != synth->m_paramCount) {
        HsDebugTrace("VTBank - attempt to copy/paste banks with different Voice byte sizes\n");
        return;
    }

    // A swap overwrites patches both ways; its one warning is the move itself.
    if (swap != 0)
        window->SetVerifyParentChild(1);
    // Stands after the last refusal and before the first write: a rejected copy makes no backup,
    // and an accepted one can be undone.
    CreateBackup();
    BYTE d[sizeof BankStat::bits];
    BYTE m[sizeof MarkState];
    // d holds the target places and m the marked patches. Both are copied because the selection is
    // overwritten for a while below, and the pairwise loop still needs the original sets.
    std::memcpy(d, destination->bits, sizeof d);
    std::memcpy(m, MarkState, sizeof m);
    auto* markWindow = static_cast<TVTBank*>(mark.window);
    const bool sameWindow = markWindow == window;

    // -2 means that doMoveTo has not done the job, and the pairwise loop further down takes over.
    // Starting with -2 sends a failed duplicate the same way.
    int moved = -2;
    if (swap != 0 && sameWindow) {
        BYTE before[sizeof d];
        std::memcpy(before, destination->bits, sizeof before);
        // For a move within one window, the marked patches stand in as the selection while d names
        // the places they go to.
        std::memcpy(destination->bits, MarkState, sizeof MarkState);
        moved = window->doMoveTo(window, 0, d, 1, false, false);
        // The selection has to come back in either case; after -2 the pairwise loop reads its
        // targets from it.
        std::memcpy(destination->bits, moved == -2 ? before : d, sizeof d);
    } else if (swap != 0) {
        // The first move overwrites patches of this bank that the way back still needs, so the
        // contents are duplicated beforehand. Without a duplicate no move is tried.
        DataFile* copy = basics != nullptr ? basics->AllocDataDup(bankFile) : nullptr;
        if (copy != nullptr)
            moved = markWindow->doMoveTo(window, 0, d, 0, false, false);
        // The body is put back from the duplicate, so that the pairwise swap starts from the bytes
        // as they were before the attempt.
        if (copy != nullptr && moved == -2) {
            const BankSpan now = FirstPatchSpan(bankFile);
            if (bankFile->m_pBody != nullptr && copy->m_pBody != nullptr)
                std::memcpy(bankFile->m_pBody, copy->m_pBody,
                            std::min(bankFile->m_bodyLen, copy->m_bodyLen));
            (void)now;
        } else if (copy != nullptr) {
            // The way back moves the contents from before the move into the marked bank.
            DataFile* real = bankFile;
            BYTE saved[sizeof d];
            std::memcpy(saved, destination->bits, sizeof saved);
            if (copy->m_pBdef != nullptr)
                std::memset(copy->m_pBdef, 0, copy->m_bdefLen);
            // The duplicate stands in for the bank during the second move. Both pointers have to
            // be set back, with ResetDataPtrs after each change, before the duplicate is freed
            // below; an early return in between would leave the document on freed memory.
            bankFile = copy;
            fileRecord.file = copy;
            ResetDataPtrs();
            std::memcpy(destination->bits,
                        window->GetParent() == markWindow->GetParent() ? d : m, sizeof d);
            window->doMoveTo(markWindow, 0, m, 0, false, false);
            Message record{};
            record.m_code = 'y';
            markWindow->SendMessage(kMsgRecord, 0, reinterpret_cast<LPARAM>(&record));
            bankFile = real;
            fileRecord.file = real;
            ResetDataPtrs();
            std::memcpy(destination->bits, saved, sizeof saved);
            UpdateReferencesOnSwap(m, &mark);
        }
        if (copy != nullptr) {
            FreeDataFile(copy);
            markWindow->BankBackground(true);
        }
    } else if (sameWindow) {
        std::memcpy(destination->bits, MarkState, sizeof MarkState);
        moved = window->doMoveTo(window, 0, d, 0, false, false);
        std::memcpy(destination->bits, d, sizeof d);
    } else {
        // Copying from another window is run by that window, with this one as the target, so the
        // selection here needs no exchange.
        moved = markWindow->doMoveTo(window, 0, d, 0, false, false);
        if (moved != -2)
            markWindow->BankBackground(true);
    }

    const char* what = swap != 0 ? "Swap" : "Copy";
    // The window's move has done everything, so the pairwise loop must not run on top of it. A
    // swap switches the verification back off here and again at the end of the function.
    if (moved != -2) {
        std::snprintf(undoLabel, sizeof undoLabel, "%s patches", what);
        MarkChanged();
        if (swap != 0)
            window->SetVerifyParentChild(0);
        return;
    }

    // Pairs in ascending order: the k-th marked patch onto the k-th selected place.
    const unsigned markedCount = SelectablePatches(ms);
    const unsigned ownCount = SelectablePatches(synth);
    const bool names = synth->m_namesInNamePart != 0;
    int pairs = 0;
    unsigned i = 0;
    for (unsigned j = 0; j < markedCount; ++j) {
        if (!BitOf(m, j))
            continue;
        // With patches 2, 5 and 9 marked and places 4 and 6 selected, 2 goes to 4 and 5 to 6. Then
        // no place is left and 9 is dropped.
        while (i < ownCount && !BitOf(destination->bits, i))
            ++i;
        if (i >= ownCount)
            break;
        BankDoCopySwap(bankFile, mark.file, j, i, swap);
        if (swap != 0) {
            // Both states are read before either is written, because the second write needs what
            // the first may have replaced.
            const bool markedDefined =
                VTBankNotDefined::GetPatchDefined(mark.file, static_cast<int>(j));
            const bool ownDefined = VTBankNotDefined::GetPatchDefined(bankFile, static_cast<int>(i));
            SetPatchDefined(mark.file, static_cast<int>(j), ownDefined);
            SetPatchDefined(bankFile, static_cast<int>(i), markedDefined);
            markWindow->SendMessage(kMsgPatchChanged, j, 0);
        } else {
            SetPatchDefined(bankFile, static_cast<int>(i), true);
        }
        // While synchronising is suspended, the changed patch is not queued.
        if (syncSuspended == 0)
            syncList.Add(i);
        window->RecalcParentChildLine(static_cast<int>(i), false);
        // Names in the NAME part lie outside the patch bytes, so moving the bytes alone would
        // leave the old names at the places.
        if (names) {
            char* from = NameEntry(mark.file, j);
            char* to = NameEntry(bankFile, i);
            if (from != nullptr && to != nullptr) {
                // A copy uses memmove because a patch may be copied onto its own place, where
                // source and target are the same entry.
                if (swap != 0)
                    std::swap_ranges(from, from + kNameChars, to);
                else
                    std::memmove(to, from, kNameChars);
            }
        }
        ++pairs;
        ++i;
    }
    if (swap != 0)
        UpdateReferencesOnSwap(m, &mark);
    std::snprintf(undoLabel, sizeof undoLabel, "%s %d patches", what, pairs);
    if (pairs != 0) {
        MarkChanged();
    }
    // A swap has also changed the marked bank, which the other window shows.
    if (swap != 0 && !sameWindow)
        markWindow->Invalidate();
    if (swap != 0)
        window->SetVerifyParentChild(0);
}

// ---- The patch clipboard -----------------------------------------------------------------------

void VTBankDoc::ZDCopy()
{
    const BankSpan span = FirstPatchSpan(bankFile);
    if (synth == nullptr || span.data == nullptr)
        return;
    const std::string type = TypeOf(synth);
    const DWORD size = synth->m_patchStride;
    bool first = true;
    for (unsigned i = 0; i < SelectablePatches(synth); ++i) {
        if (!BitOf(bankStat->bits, i))
            continue;
        if (first) {
            // Old entries of this type go only once a selected patch turns up, so copying with an
            // empty selection leaves the clipboard as it was. Case is ignored here, whereas
            // pasting asks for the exact type.
            std::erase_if(g_clipboard,
                          [&](const ClipEntry& e) { return SameText(e.type, type, true); });
            first = false;
        }
        ClipEntry entry;
        entry.type = type;
        entry.bytes.assign(size_t{size} * 2, 0);
        BankMovBytes(synth, span.data, span.length, entry.bytes.data(),
                     static_cast<int>(std::min<size_t>(entry.bytes.size(), INT32_MAX)),
                     PatchOffset(synth, i), 0, size);
        // The texts are stored in the order of kPatchTexts. ZDPaste reads them back by the same
        // index, so the table's order ties the two together.
        for (int t = 0; t < 6; ++t)
            entry.texts[t] = SlotText(PartSlot(bankFile->*kPatchTexts[t].part,
                                               bankFile->*kPatchTexts[t].length, i, kTextSlot),
                                      kTextSlot);
        entry.note = SlotText(PartSlot(bankFile->m_pComm, bankFile->m_commLen, i, kTextSlot),
                              kTextSlot);
        // Tags are raw bytes, not text, and are copied whole. A bank without them leaves the
        // entry's zeros.
        if (const char* tags = PartSlot(bankFile->m_pFind, bankFile->m_findLen, i, kTagSlot))
            std::memcpy(entry.tags, tags, kTagSlot);
        g_clipboard.push_back(std::move(entry));
        g_midiInPort = PartText(bankFile->m_pMpin, bankFile->m_mpinLen);
        g_midiOutPort = PartText(bankFile->m_pMpot, bankFile->m_mpotLen);
    }
}

bool VTBankDoc::ZDPasteEnable()
{
    if (bankStat->selected == 0 || synth == nullptr)
        return false;
    const std::string type = TypeOf(synth);
    // Uses the same exact comparison as ZDPaste, so pasting is offered only when some entry would
    // match there.
    return std::any_of(g_clipboard.begin(), g_clipboard.end(),
                       [&](const ClipEntry& e) { return e.type == type; });
}

void VTBankDoc::ZDPaste()
{
    const BankSpan span = FirstPatchSpan(bankFile);
    TVTBank* window = GetWnd();
    if (synth != nullptr && span.data != nullptr) {
        const std::string type = TypeOf(synth);
        const unsigned count = synth->m_patchCount;
        const DWORD size = synth->m_patchStride;
        // With three matching entries and only patch 4 selected, they go to 4, 5 and 6. With 4 and
        // 8 selected they go to 4, 8 and 9.
        int previous = -1;
        for (const ClipEntry& entry : g_clipboard) {
            if (entry.type != type)
                continue;
            // The next selected patch after the previous target, else the one right after it.
            int target = -1;
            for (unsigned n = static_cast<unsigned>(previous + 1); n < SelectablePatches(synth);
                 ++n)
                if (BitOf(bankStat->bits, n)) {
                    target = static_cast<int>(n);
                    break;
                }
            // Going on past the selection needs an earlier target; otherwise a paste without a
            // selection would start at patch 0. The bank's last patch ends it.
            if (target < 0 && static_cast<unsigned>(previous + 1) < count && previous >= 0)
                target = previous + 1;
            if (target < 0)
                break;
            previous = target;
            // Any verdict but 0 skips this entry only, and the paste goes on. Its place is used up
            // all the same, because previous has already advanced.
            if (window != nullptr && window->VerifyForParentChild(target) != 0)
                continue;
            const auto n = static_cast<unsigned>(target);
            BankMovBytes(synth, entry.bytes.data(),
                         static_cast<int>(std::min<size_t>(entry.bytes.size(), INT32_MAX)),
                         span.data, span.length, 0, PatchOffset(synth, n), size);
            for (int t = 0; t < 6; ++t)
                PutSlotText(WritableSlot(bankFile->*kPatchTexts[t].part,
                                     bankFile->*kPatchTexts[t].length, n, kTextSlot),
                            kTextSlot, entry.texts[t]);
            PutSlotText(WritableSlot(bankFile->m_pComm, bankFile->m_commLen, n, kTextSlot), kTextSlot,
                        entry.note);
            if (char* tags = PartSlot(bankFile->m_pFind, bankFile->m_findLen, n, kTagSlot))
                std::memcpy(tags, entry.tags, kTagSlot);
            PutPartText(bankFile->m_pMpin, bankFile->m_mpinLen, g_midiInPort);
            PutPartText(bankFile->m_pMpot, bankFile->m_mpotLen, g_midiOutPort);
            SetPatchDefined(bankFile, target, true);
            fileRecord.modified = 1;
            if (syncSuspended == 0)
                syncList.Add(n);
            if (window != nullptr) {
                window->RecalcParentChildLine(target, false);
                window->Redisplay();
            }
        }
    }
    RequestSynchronize();
}

// ---- Restore, delete, the bank as opened, clear --------------------------------------------------

void VTBankDoc::BankRestore()
{
    const BankSpan span = FirstPatchSpan(bankFile);
    // A snapshot shorter than the header is refused, since the unsigned subtraction below would
    // wrap to a huge length.
    if (snapshot == nullptr || synth == nullptr || span.data == nullptr ||
        synth->m_headerSize > snapshotLen)
        return;
    TVTBank* window = GetWnd();
    CreateBackup();
    const BYTE* original = snapshot + synth->m_headerSize;
    const uint64_t originalLength = snapshotLen - synth->m_headerSize;
    int restored = 0;
    const bool done = ForEachOverwritable(*this, [&](unsigned n) {
        const uint64_t at = PatchOffset(synth, n);
        const uint64_t size = synth->m_patchStride;
        // Bytes are copied only when the whole patch lies inside both the snapshot and the bank.
        // The sums are in 64 bits and cannot wrap.
        if (at + size <= originalLength && at + size <= static_cast<uint64_t>(span.length))
            std::memcpy(span.data + at, original + at, size);
        SetPatchDefined(bankFile, static_cast<int>(n), true);
        fileRecord.modified = 1;
        if (syncSuspended == 0)
            syncList.Add(n);
        if (window != nullptr)
            window->RecalcParentChildLine(static_cast<int>(n), false);
        ++restored;
    });
    if (!done)
        return;
    RequestSynchronize();
    if (window != nullptr)
        window->RecalcParentChildLine_NameChange(-1, false);
    std::snprintf(undoLabel, sizeof undoLabel, "Restored %d Patches", restored);
}

void VTBankDoc::BankDelete()
{
    const BankSpan span = FirstPatchSpan(bankFile);
    if (synth == nullptr || span.data == nullptr)
        return;
    TVTBank* window = GetWnd();
    CreateBackup();
    const bool autoDefine = basics != nullptr && basics->MainAutoDefinePatchesAndBanks(-1) == 1;
    int deleted = 0;
    const bool done = ForEachOverwritable(*this, [&](unsigned n) {
        // The product is formed in 64 bits and capped, so that a large patch number cannot wrap
        // round to the offset of another patch.
        const unsigned at = BankRealOfs(synth, static_cast<unsigned>(
                                                   std::min<uint64_t>(uint64_t(n) * synth->m_patchStride +
                                                                          synth->m_paramOffset,
                                                                      UINT32_MAX)));
        // Zeros the parameters one at a time through BankSetByte and stops at the first one it
        // refuses.
        for (DWORD i = 0; i < synth->m_paramCount && i < INT32_MAX; ++i)
            if (BankSetByte(synth, span.data, span.length, at, static_cast<int>(i), 0) == 0)
                break;
        if (synth->m_namesInNamePart != 0)
            if (char* name = NameEntry(bankFile, n))
                std::memset(name, 0, kNameChars);
        // Marking as undefined needs a bank type that uses the bits and starts undefined. With
        // automatic defining on, the deleted patch stays defined and is initialised below instead.
        if (synth->m_usesPatchBits != 0 && synth->m_startUndefined != 0 &&
            bankFile->m_pBdef != nullptr && !autoDefine)
            VTBankNotDefined::SetPatchDefined(bankFile, static_cast<int>(n), false);
        // A zero in the first byte is enough to empty a text, as the reader stops there.
        for (const TextPart& text : kPatchTexts)
            if (char* slot = WritableSlot(bankFile->*text.part, bankFile->*text.length, n, kTextSlot))
                slot[0] = 0;
        if (char* tags = PartSlot(bankFile->m_pFind, bankFile->m_findLen, n, kTagSlot))
            std::memset(tags, 0, kTagSlot);
        // InitPatch must follow the clearing above, which would otherwise wipe the values it sets.
        // It runs even while synchronising is suspended; only the queueing is held back.
        if ((GetIsSynchronized() || autoDefine) && InitPatch(static_cast<int>(n)) != 0 &&
            syncSuspended == 0)
            syncList.Add(n);
        fileRecord.modified = 1;
        if (window != nullptr)
            window->RecalcParentChildLine(static_cast<int>(n), false);
        if (editorDoc != nullptr)
            editorDoc->SendMessage(kMsgEditorPatchDeleted, n, reinterpret_cast<LPARAM>(bankFile));
        ++deleted;
    });
    if (!done)
        return;
    if (window != nullptr) {
        // The deselection waits for the end of the loop, which reads the selection as it goes.
        // After a cancel the selection stays.
        window->GridDeselectAll();
        window->RecalcParentChildLine_NameChange(-1, false);
    }
    std::snprintf(undoLabel, sizeof undoLabel, "Deleted %d Patches", deleted);
}

void VTBankDoc::OrigOrder()
{
    TVTBank* window = GetWnd();
    if (snapshot == nullptr || window == nullptr || synth == nullptr ||
        synth->m_headerSize > snapshotLen)
        return;
    // Only the display changes: the window draws from the snapshot while the message box is open,
    // then from the live bytes again. The bank itself is not touched.
    window->ShowPatchesFrom(snapshot + synth->m_headerSize);
    window->Redisplay();
    MessageBox(window, "Original Contents of Bank displayed", "Bank Editor", MB_OK);
    window->ShowPatchesFrom(firstPatch);
    window->Redisplay();
}

void VTBankDoc::BankClear()
{
    // Clears the selection bits only; the patches keep their contents.
    for (unsigned n = 0; n < SelectablePatches(synth); ++n)
        SetBitOf(bankStat->bits, n, false);
    if (TVTBank* window = GetWnd())
        window->Invalidate();
}

void VTBankDoc::MovePatchWithCursor(int to, int from)
{
    TVTBank* window = GetWnd();
    if (to == from || window == nullptr)
        return;
    // The move is a rotation of the whole range between the two places: from 3 to 5 selects 3, 4
    // and 5 and rotates down, from 5 to 3 selects the same rows and rotates up. AssignBankStat has
    // to come between the selecting and the rotating, so that the rotation works on this range.
    window->GridDeselectAll();
    for (int n = std::min(to, from); n <= std::max(to, from); ++n)
        window->GridSelect(n, true);
    window->AssignBankStat();
    if (from < to)
        window->RotateRangeDown();
    else
        window->RotateRangeUp();
    window->GridDeselectAll();
    window->GridSelect(from, true);
}
