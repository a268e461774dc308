// TVTGrp: moves of patches that other patches refer to. Before a move the library lists the
// patches that must follow; the set window places them; after it the library rewrites the
// references. Also the swap inside a bank and the copy into a collection.
#include <algorithm>
#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Messages.h"
#include "sets/GrpDocShared.h"
#include "sets/MoveInfo.h"
#include "sets/ParentChild.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"

namespace {

// Moves patches between banks, sets and collections while keeping the patches that refer to each
// other consistent. A Message carries two MoveInfo lists in m_args[2]: the first holds the move
// that was asked for, the second the patches that go with it. v2ParentChildPre fills the first
// list and calls the library, and v2ParentChildPost then copies each patch of the second list,
// writes back where it landed and notifies the library. v2ParentChild_ToCollection reads the same
// pair, so Pre has to run before either of them. Bank numbers are looked up with BankEntry in the
// set they belong to.
constexpr UINT kPrepareReceive = 33146;
constexpr UINT kCopyToCollection = 33063;
constexpr UINT kMarkToSend = 33117;
constexpr UINT kChildDocOf = 33197;
constexpr UINT kRedrawControls = 33051;
constexpr UINT kNewMoveList = 33135;
constexpr UINT kCollectionCopy = 33081;
constexpr BYTE kCopyPatch = 55;
constexpr BYTE kPatchName = 52;
constexpr BYTE kHoldsName = 53;
constexpr BYTE kBeforeMove = 142;
constexpr BYTE kToCollection = 145;
constexpr int kTableMoves = 128;
constexpr int kFirstNames = 32;

void* Number(intptr_t value) { return reinterpret_cast<void*>(value); }
intptr_t NumberOf(const void* value) { return reinterpret_cast<intptr_t>(value); }

LRESULT Send(CWnd* window, Message& record)
{
    return window->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
}

int FirstNumber(const VTDataList* entry) { return GetSynth(entry->m_pDataFile)->m_indexBase; }

// Gives null for a null pointer and also for a window that is not a TVTGrp. In a move list,
// v2ParentChildPost reads a null set as a copy into a collection.
TVTGrp* SetOf(void* window) { return dynamic_cast<TVTGrp*>(static_cast<CWnd*>(window)); }

struct MovePair {
    MoveInfo* first;
    MoveInfo* second;
};

// A missing array gives two null lists, so callers test the members and need no separate check of
// m_args[2].
MovePair PairOf(const Message* record)
{
    auto* pair = static_cast<MoveInfo**>(record->m_args[2]);
    return pair != nullptr ? MovePair{pair[0], pair[1]} : MovePair{nullptr, nullptr};
}

// The source bank copies its patch into the destination bank; false when it refused.
bool CopyPatch(VTDataList* source, int srcPatch, VTDataList* dest, int& placed)
{
    Message copy{};
    copy.m_code = kCopyPatch;
    // Patches are counted from 0 here but the bank window expects its own numbering, so the index
    // base is added: patch 4 in a bank with base 1 is sent as 5.
    copy.m_args[0] = Number(FirstNumber(source) + srcPatch);
    copy.m_args[2] = dest->m_pEditorWnd;
    const LRESULT answer = Send(source->m_pEditorWnd, copy);
    if (answer < 0)
        return false;
    // The answer is one more than the patch's number in the destination, and that number includes
    // the destination's base. With base 1 an answer of 6 means patch 4 (6 - 1 - 1).
    placed = static_cast<int>(answer) - 1 - FirstNumber(dest);
    return true;
}

}  // namespace

// The source bank belongs to this set and the destination bank to dstSet. The unnamed name and
// patch arguments are ignored: the caller gives only the bank and learns the place through
// newPatch, which is written on success only.
bool TVTGrp::v2ParentChildPost_MoveToBank(const char*, int srcBank, int srcPatch, TVTGrp* dstSet, int dstBank, int,
                                          int* newPatch)
{
    VTDataList* source = BankEntry(srcBank);
    VTDataList* dest = dstSet != nullptr ? dstSet->BankEntry(dstBank) : nullptr;
    if (source == nullptr || source->m_pEditorWnd == nullptr || dest == nullptr || dest->m_pEditorWnd == nullptr)
        return false;
    // The destination has to hear of the copy before the source bank starts it. Entries of
    // v2ParentChildPost that already name a patch call CopyPatch directly and skip this message.
    dest->m_pEditorWnd->SendMessage(kPrepareReceive, 0, 0);
    int placed = 0;
    if (!CopyPatch(source, srcPatch, dest, placed))
        return false;
    if (newPatch != nullptr)
        *newPatch = placed;
    return true;
}

bool TVTGrp::v2ParentChildPre(Message* record)
{
    const MovePair pair = PairOf(record);
    const auto* places = static_cast<const int16_t*>(record->m_args[1]);
    if (pair.first == nullptr || places == nullptr || parentChildDll == nullptr)
        return false;
    // The four places are source bank, source patch, destination bank and destination patch, in
    // that order; m_args[0] is the destination window.
    pair.first->Add("no name", places[0], places[1], SetOf(record->m_args[0]), places[2], places[3]);
    parentChildDll->NotifyPreMoveBankToSetBank(pair.first, pair.second);
    return true;
}

// Needs the pair that v2ParentChildPre worked on. Each entry of the second list is placed in one
// of four ways, depending on whether its set, bank and patch are known, and the library is told
// only after the loop, when the final places are in the list.
bool TVTGrp::v2ParentChildPost(Message* record)
{
    const MovePair pair = PairOf(record);
    if (pair.first == nullptr || pair.second == nullptr || parentChildDll == nullptr)
        return false;
    // In this message m_args[0] is a number and not a window: the place where the requested patch
    // landed. A negative value leaves the recorded destination alone.
    const auto landed = static_cast<int32_t>(NumberOf(record->m_args[0]));
    if (landed >= 0 && pair.first->GetCount() > 0)
        pair.first->SetDstNum(0, landed);
    MoveInfo& moves = *pair.second;
    // Patches are placed from the last entry of the list to the first.
    for (int d = moves.GetCount() - 1; d >= 0; --d) {
        const auto [name, srcBank, srcPatch, dstSet, dstBank, dstPatch] = moves.At(d);
        VTDataList* source = BankEntry(srcBank);
        if (dstSet == nullptr) {
            if (source != nullptr && source->m_pEditorWnd != nullptr)
                source->m_pEditorWnd->SendMessage(kCopyToCollection, static_cast<WPARAM>(srcPatch),
                                                  reinterpret_cast<LPARAM>(record->m_args[1]));
            continue;
        }
        if (dstBank >= 0 && dstPatch >= 0) {
            VTDataList* dest = dstSet->BankEntry(dstBank);
            if (source == nullptr || source->m_pEditorWnd == nullptr || dest == nullptr || dest->m_pEditorWnd == nullptr) {
                moves.ClearEntry(d);
                continue;
            }
            // When the destination patch already bears the same name, compared with case, the
            // patch is taken to be there already: nothing is copied and the entry keeps its place.
            if (!name.IsEmpty()) {
                char held[256] = {};
                Message ask{};
                ask.m_code = kPatchName;
                ask.m_args[0] = Number(dstPatch);
                ask.m_args[1] = held;
                if (Send(dest->m_pEditorWnd, ask) != 0 && std::strcmp(held, name) == 0)
                    continue;
            }
            int placed = 0;
            // CopyPatch is not given dstPatch, so the place it reports replaces the listed one. A
            // refused copy clears the entry, so the list does not claim a place the patch never
            // reached.
            if (CopyPatch(source, srcPatch, dest, placed))
                moves.SetDstNum(d, placed);
            else
                moves.ClearEntry(d);
            continue;
        }
        // The bank is known but the patch is not, so the destination bank picks the place.
        if (dstBank >= 0) {
            int placed = 0;
            if (v2ParentChildPost_MoveToBank(nullptr, srcBank, srcPatch, dstSet, dstBank, 0, &placed))
                moves.SetDstNum(d, placed);
            else
                moves.ClearEntry(d);
            continue;
        }
        if (source == nullptr)
            return false;
        // One byte longer than m_unitType, so the copy ends in a zero even when the unit type
        // fills its whole array.
        char unit[sizeof GetSynth(source->m_pDataFile)->m_unitType + 1] = {};
        std::memcpy(unit, GetSynth(source->m_pDataFile)->m_unitType, sizeof unit - 1);
        std::vector<DataFile*> banks;
        dstSet->GetBanksWithUnitType(banks, unit);
        bool done = false;
        // With neither bank nor patch given, a bank of the same unit type that already holds a
        // patch of this name is preferred, and then nothing is copied.
        if (!name.IsEmpty())
            for (DataFile* bank : banks) {
                CWnd* window = dstSet->WindowOfFile(bank);
                if (window == nullptr)
                    continue;
                Message ask{};
                ask.m_code = kHoldsName;
                ask.m_args[0] = const_cast<char*>(static_cast<const char*>(name));
                if (Send(window, ask) == 0)
                    continue;
                const Synth* bs = GetSynth(bank);
                moves.SetDstID(d, bs->m_instrumentId);
                // The window answers in m_args[1] with the bank's own numbering: 5 in a bank with
                // base 1 is stored as patch 4.
                moves.SetDstNum(d, static_cast<int>(NumberOf(ask.m_args[1])) - bs->m_indexBase);
                done = true;
                break;
            }
        // Reached with done still false only when no bank held the name. The banks are tried in
        // list order until one accepts the copy; m_instrumentId serves as the bank number that
        // BankEntry looks up.
        for (size_t b = 0; !done && b < banks.size(); ++b) {
            const int id = GetSynth(banks[b])->m_instrumentId;
            int placed = 0;
            if (v2ParentChildPost_MoveToBank(nullptr, srcBank, srcPatch, dstSet, id, 0, &placed)) {
                moves.SetDstID(d, id);
                moves.SetDstNum(d, placed);
                done = true;
            }
        }
        if (!done)
            moves.ClearEntry(d);
    }
    CDWordArray modified;
    parentChildDll->NotifyPostMoveBankToSetBank(pair.first, pair.second, &modified);
    // The changed references are searched for in the set that received the requested move, taken
    // from the first list; a move without a destination set needs no search.
    TVTGrp* searched = pair.first->At(0).dstSet;
    for (int i = 0; searched != nullptr && i < modified.GetSize(); ++i)
        searched->ParentChild_FindChildReferences(static_cast<int>(modified[i]));
    return true;
}

// Without the library there are no references to rewrite, and that still counts as success.
bool TVTGrp::v2ParentChild_SwapInBank(Message* record)
{
    if (parentChildDll == nullptr)
        return true;
    MoveInfo moves;
    // Both ends of the swap lie in this set, so it is recorded as a move onto itself: m_bankId and
    // m_firstPatch to m_option and m_secondPatch.
    moves.Add("inBank Swap", record->m_bankId, record->m_firstPatch, this, record->m_option, record->m_secondPatch);
    CDWordArray modified;
    parentChildDll->NotifyMoveBankToBank(&moves, &modified);
    // Each modified value packs a bank and a patch. Only while the set is synchronised are the
    // open bank windows told which patches changed.
    if (doc->GetIsSynchronized())
        for (int i = 0; i < modified.GetSize(); ++i)
            if (VTDataList* entry = BankEntry(ReferenceBank(modified[i]));
                entry != nullptr && entry->m_pEditorWnd != nullptr && IsBankFile(entry->m_pDataFile))
                entry->m_pEditorWnd->SendMessage(kMarkToSend, static_cast<WPARAM>(ReferencePatch(modified[i])), 0);
    // A second pass over the same values reaches the open documents that are not banks.
    for (int i = 0; i < modified.GetSize(); ++i) {
        auto* child = reinterpret_cast<VTDoc*>(doc->SendMessage(kChildDocOf, static_cast<WPARAM>(ReferenceBank(modified[i])), 0));
        if (child != nullptr && !IsBankFile(child->GetDataFile()))
            child->SendMessage(kRedrawControls, 0, 0);
    }
    return true;
}

bool TVTGrp::v2ParentChild_ToCollection(Message* record)
{
    collectionTransfer = SingleInstrument() ? nullptr : record->m_args[0];
    auto* entry = static_cast<DataFile*>(record->m_args[1]);
    DFXtra* xtra = GetXtra(entry);
    // The child tables are emptied first, so a shorter list leaves no children from an earlier
    // copy behind.
    if (xtra != nullptr) {
        std::memset(xtra->m_childValues, 0, sizeof xtra->m_childValues);
        std::memset(xtra->m_childNames, 0, sizeof xtra->m_childNames);
        std::memset(xtra->m_childNamesMore, 0, sizeof xtra->m_childNamesMore);
    }
    const MovePair pair = PairOf(record);
    CDWordArray patches;
    CDWordArray banks;
    const int count = pair.second != nullptr ? std::min(pair.second->GetCount(), kTableMoves) : 0;
    // k keeps its list position in the tables, while banks and patches fill in reverse order. Both
    // arrays grow together, so equal indexes describe the same child.
    for (int k = count - 1; k >= 0; --k) {
        const Move move = pair.second->At(k);
        banks.Add(static_cast<DWORD>(move.srcBank));
        patches.Add(static_cast<DWORD>(move.srcPatch));
        if (xtra == nullptr)
            continue;
        xtra->m_childValues[k] = static_cast<DWORD>(move.srcBank);
        // The names are split over two tables: child 31 goes to m_childNames[31], child 32 to
        // m_childNamesMore[0].
        char* text = k < kFirstNames ? xtra->m_childNames[k] : xtra->m_childNamesMore[k - kFirstNames];
        // strncpy adds no terminator to a name of 31 characters or more, so the text relies on the
        // zeroes set above.
        std::strncpy(text, move.name, 31);
    }
    // SendMessage returns only after the message is handled, so pointers to these local arrays
    // stay valid for as long as they are needed.
    if (patches.GetSize() > 0 && banks.GetSize() > 0)
        SendMessage(kCollectionCopy, reinterpret_cast<WPARAM>(&patches), reinterpret_cast<LPARAM>(&banks));
    return true;
}

bool TVTGrp::v2ParentChild_ToCollectionInit(Message* record)
{
    if (!SingleInstrument() || services == nullptr || services->MainShowParentChildRelationships(-1) == 0)
        return false;
    void* collection = record->m_args[0];
    void* entry = record->m_args[1];
    MoveInfo* pair[2] = {reinterpret_cast<MoveInfo*>(SendMessage(kNewMoveList, 0, 0)),
                         reinterpret_cast<MoveInfo*>(SendMessage(kNewMoveList, 0, 0))};
    // Either list may be missing; delete accepts null, so the one that was made is still freed.
    if (pair[0] == nullptr || pair[1] == nullptr) {
        delete pair[0];
        delete pair[1];
        return false;
    }
    // The patch is the low 16 bits of m_option, so 0x10005 gives patch 5. The destination is bank
    // 0 with no patch chosen (-1).
    int16_t places[4] = {static_cast<int16_t>(record->m_bankId), static_cast<int16_t>(record->m_option & 0xFFFF), 0, -1};
    Message before{};
    before.m_code = kBeforeMove;
    before.m_args[0] = this;
    before.m_args[1] = places;
    before.m_args[2] = pair;
    // Has to come before v2ParentChild_ToCollection, which takes its children from the second list
    // of this pair.
    v2ParentChildPre(&before);
    Message copy{};
    copy.m_code = kToCollection;
    copy.m_args[0] = collection;
    copy.m_args[1] = entry;
    copy.m_args[2] = pair;
    v2ParentChild_ToCollection(&copy);
    // Made here for this copy alone.
    delete pair[0];
    delete pair[1];
    return true;
}

// Both parameters are MoveInfo pointers. The copying is already done, so only the library is
// notified, and its list of modified patches is dropped.
void TVTGrp::v2ParentChild_FromCollection(WPARAM first, LPARAM second)
{
    if (parentChildDll == nullptr)
        return;
    CDWordArray modified;
    parentChildDll->NotifyPostMoveBankToSetBank(reinterpret_cast<MoveInfo*>(first), reinterpret_cast<MoveInfo*>(second),
                                                &modified);
}

// Appends to the list without clearing it, in the order of the document's components. The
// comparison stops at the size of m_unitType, so a type that fills the array without a terminator
// still matches.
void TVTGrp::GetBanksWithUnitType(std::vector<DataFile*>& list, const char* unitType)
{
    if (doc == nullptr || unitType == nullptr)
        return;
    for (VTDataList* entry : doc->dataLists) {
        const Synth* s = GetSynth(entry->m_pDataFile);
        if (s != nullptr && IsBankFile(entry->m_pDataFile) && std::strncmp(s->m_unitType, unitType, sizeof s->m_unitType) == 0)
            list.push_back(entry->m_pDataFile);
    }
}

// Gives null when the control has no window, when the mouse is over no component, and when that
// component cannot take the file.
VTDataList* TVTGrp::GetCompatibleDLUnderMouse(DataFile* file)
{
    if (ownedCtl == nullptr || ownedCtl->GetSafeHwnd() == nullptr)
        return nullptr;
    const int index = ownedCtl->GetComponentUnderMouse();
    VTDataList* entry = index >= 0 ? ownedCtl->GetItemData(index) : nullptr;
    return entry != nullptr && CompatibleForDrop(entry->m_pDataFile, file) ? entry : nullptr;
}
