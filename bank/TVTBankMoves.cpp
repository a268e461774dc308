// TVTBankWindow: moves that cross into another set (the set tracks them), the children of
// moved multis, and whole banks handed to another window patch by patch.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "bank/BankOpsSupport.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "hostshim/Arrays.h"
#include "hostshim/MsgBox.h"

using bankops::Value;

namespace {

using bankops::kCaption;
// The set window makes these lists and deletes them. BeginLinkTracking asks for two per tracked
// move and EndLinkTracking hands them back, so both calls must be given the same MoveLists.
constexpr UINT kMsgNewMoveList = 33135;
constexpr UINT kMsgDeleteMoveList = 33136;
using bankops::kMsgBankWindowsOfType;
using bankops::kMsgEditorForBank;
constexpr UINT kMsgDataFile = 33012;
constexpr UINT kMsgCollectionWindow = 33022;
constexpr UINT kMsgPatchMade = 33074;       // to the notify window
constexpr UINT kMsgWindowForPatch = 33196;  // to the set document
// 142 and 143 bracket a tracked move and carry the same pair of lists. 146 takes the place of 142
// when the target is a collection.
constexpr BYTE kRecBeforeMove = 142;
constexpr BYTE kRecAfterMove = 143;
constexpr BYTE kRecToCollection = 146;
// References a multi answers at most (16-bit numbers).
constexpr int kReferencesPerMulti = 64;

// The data file an editor or bank window works on.
DataFile* DataFileOf(CWnd* window)
{
    // The pointer is borrowed from the window. MoveMultiChildren duplicates the data before it
    // changes any bits and doesn't free what it gets here.
    return window != nullptr ? reinterpret_cast<DataFile*>(window->SendMessage(kMsgDataFile, 0, 0))
                             : nullptr;
}

}  // namespace

// Decides whether a copy to target crosses into another set, so that its links need tracking. kind
// is optional: it stays 0 on the first refusals and afterwards holds what WindowKind answered,
// even when the result is false.
bool TVTBankWindow::isParentChildV2Copy(CWnd* target, int* kind)
{
    if (kind != nullptr)
        *kind = 0;
    // Outside library mode, and for the outside template maker's editors, copies keep no links.
    if (target == nullptr || target == this || doc->libraryMode == 0 ||
        (basics != nullptr && basics->isFerrule()))
        return false;
    const int answer = WindowKind(target, -1);
    if (kind != nullptr)
        *kind = answer;
    CWnd* targetSet = SetWindowOf(target);
    // Two windows without a set compare equal here as null, so a copy between them isn't tracked.
    if (targetSet == setWnd)
        return false;
    const bool known = answer == kKindBank || answer == kKindEditor || answer == kKindCollection;
    if (known && targetSet != nullptr)
        return true;
    // Reached for other kinds of window and for targets without a set. A collection still counts
    // in program types 5 and 8; without basics the type is 0 and the result is false.
    const int type = basics != nullptr ? basics->MainProgramType(-1) : 0;
    return answer == kKindCollection && (type == 5 || type == 8);
}

// Starts the tracking of one move; EndLinkTracking has to follow whatever this returns, as lists
// may already exist. The result is the destination patch written by the set, or -1 when it wrote
// none, the target is a collection or tracking couldn't start.
int TVTBankWindow::BeginLinkTracking(CWnd* target, int kind, DataFile* patch, int m,
                                     MoveLists& lists)
{
    if (setWnd == nullptr || synth == nullptr)
        return -1;
    lists.pair[0] = reinterpret_cast<void*>(setWnd->SendMessage(kMsgNewMoveList, 0, 0));
    lists.pair[1] = reinterpret_cast<void*>(setWnd->SendMessage(kMsgNewMoveList, 0, 0));
    // With one list missing, tracking isn't switched on, but the list that was made stays in the
    // pair for EndLinkTracking to delete.
    if (lists.pair[0] == nullptr || lists.pair[1] == nullptr)
        return -1;
    lists.tracking = true;
    if (kind == kKindCollection) {
        Message start = NewRecord(kRecToCollection);
        start.m_args[0] = target;
        start.m_args[1] = patch;
        start.m_bankId = synth->m_instrumentId;
        start.m_option = m & 0xFFFF;
        SendRecord(setWnd, start);
        return -1;
    }
    // The target answers with its set window and leaves its bank number in m_args[2], so this
    // record must go out before places is filled.
    Message ask = NewRecord('1');
    auto* targetSet = reinterpret_cast<CWnd*>(SendRecord(target, ask));
    // Source bank and patch, destination bank and patch (left to the set: -1).
    int16_t places[4] = {static_cast<int16_t>(synth->m_instrumentId), static_cast<int16_t>(m),
                         static_cast<int16_t>(reinterpret_cast<intptr_t>(ask.m_args[2])), -1};
    Message before = NewRecord(kRecBeforeMove);
    before.m_args[0] = targetSet;
    before.m_args[1] = places;
    before.m_args[2] = lists.pair;
    // The set writes its choice of patch into places[3] while it handles the record. places is a
    // local array, so the choice must be there when SendRecord returns.
    SendRecord(setWnd, before);
    return places[3];
}

void TVTBankWindow::EndLinkTracking(CWnd* target, int answer, MoveLists& lists)
{
    if (setWnd == nullptr)
        return;
    if (lists.tracking && answer >= 0) {
        Message after = NewRecord(kRecAfterMove);
        // answer counts from 1 and the record from 0: 5 becomes 4, and 0 becomes -1.
        after.m_args[0] = Value(answer - 1);
        after.m_args[1] = target;
        after.m_args[2] = lists.pair;
        SendRecord(setWnd, after);
    }
    // Released after a failed move as well: the set window made them and deletes them.
    for (void*& list : lists.pair) {
        if (list != nullptr)
            setWnd->SendMessage(kMsgDeleteMoveList, 0, reinterpret_cast<LPARAM>(list));
        // Cleared so that a second call finds nothing to delete.
        list = nullptr;
    }
    lists.tracking = false;
}

// Sends target the patches that the selected multis refer to. The first pass loads each multi into
// an editor and collects the child numbers; the second goes through the set's child banks, marks
// the wanted patches in a duplicate of each bank and sends that duplicate.
void TVTBankWindow::MoveMultiChildren(CWnd* target)
{
    if (target == nullptr || synth == nullptr || synth->m_bankSelect1 == 0 || !InSet() ||
        setWnd == nullptr || !IsOneOrMoreSelected())
        return;
    auto* editor = reinterpret_cast<CWnd*>(setWnd->SendMessage(kMsgEditorForBank, bankStat->first,
                                                               reinterpret_cast<LPARAM>(dataFile)));
    if (editor == nullptr) {
        MessageBox("Internal Error. Failed to created Multi editor,", kCaption, MB_OK);
        return;
    }
    // The child numbers every selected multi refers to.
    std::set<int> children;
    int references = 0;
    // bits holds eight patches a byte, so a larger bank is cut to what the array covers; 16 bytes
    // would cover 128 patches.
    const unsigned last = std::min<unsigned>(PatchCount(), sizeof bankStat->bits * 8);
    for (unsigned m = 0; m < last; ++m) {
        if (!bankops::BitOf(bankStat->bits, m) || !IsDefined(static_cast<int>(m)))
            continue;
        // The editor answers for the multi it holds, so each one has to be loaded before it is
        // asked.
        BankEditSingle(editor, 0, static_cast<int>(m), 0);
        int16_t values[kReferencesPerMulti] = {};
        Message ask = NewRecord('/');
        ask.m_args[0] = values;
        const auto answer = static_cast<int>(SendRecord(editor, ask) & 0xFFFF);
        // The first non-zero answer fixes how many values are read from the multis that follow,
        // capped at the array size: an answer of 100 gives 64.
        if (references == 0)
            references = std::min(answer, kReferencesPerMulti);
        if (answer == 0 && m == 0) {
            MessageBox("The selected SysEx does not have\ncross-references implemented!\nOperation "
                       "Cancelled!",
                       kCaption, MB_OK);
            break;
        }
        for (int r = 0; answer != 0 && r < references; ++r)
            children.insert(values[r]);
    }
    const Synth* multi = GetSynth(DataFileOf(editor));
    if (children.empty() || multi == nullptr || multi->m_legacy202 == 0)
        return;
    CPtrArray windows;
    // The set fills windows through the pointer; the multi's m_legacy202 picks the type of bank to
    // look for.
    setWnd->SendMessage(kMsgBankWindowsOfType, multi->m_legacy202,
                        reinterpret_cast<LPARAM>(&windows));
    for (int w = 0; w < windows.GetSize(); ++w) {
        auto* window = static_cast<CWnd*>(windows[w]);
        const DataFile* bank = DataFileOf(window);
        const Synth* child = GetSynth(bank);
        if (child == nullptr || child->m_keepsDefinedBits == 0)
            continue;
        DataFile* copy = AllocDataDup(bank);
        if (copy == nullptr || copy->m_pTdef == nullptr) {
            if (copy != nullptr)
                FreeDataFile(copy);
            continue;
        }
        // A clear bit marks a patch to copy.
        std::memset(copy->m_pTdef, child->m_startUndefined != 0 ? 0xFF : 0, copy->m_tdefLen);
        bool marked = false;
        for (int number : children) {
            // References count from m_indexBase, bits from 0: with a base of 1, reference 5 is bit
            // 4, while reference 0 gives -1 and is skipped. Byte n / 8 must exist too, so 16 bytes
            // end at bit 127.
            const int n = number - child->m_indexBase;
            if (n < 0 || static_cast<DWORD>(n) >= child->m_patchCount ||
                static_cast<DWORD>(n / 8) >= copy->m_tdefLen)
                continue;
            bankops::SetBitIn(copy->m_pTdef, copy->m_tdefLen, static_cast<unsigned>(n), false);
            marked = true;
        }
        if (!marked) {
            FreeDataFile(copy);
            continue;
        }
        // Takes back the mark of patches for which BdefBit holds in the source bank. This must
        // come after the marking loop, which would clear those bits again.
        for (DWORD n = 0; n < child->m_patchCount && n / 8 < copy->m_tdefLen; ++n)
            if (bankops::BdefBit(bank, n))
                bankops::SetBitIn(copy->m_pTdef, copy->m_tdefLen, n, true);
        Message move = NewRecord('#');
        // The receiver has the duplicate from here on, so it is neither used nor freed after the
        // record.
        move.m_args[0] = copy;
        SendRecord(target, move);
    }
}

// Splits bank into single patches and sends them in index order. bank itself stays with the
// caller, which has to free it as OpenNewBank does.
void TVTBankWindow::TransferAllPatchesToWindow(DataFile* bank, CWnd* window)
{
    const Synth* s = GetSynth(bank);
    if (window == nullptr || s == nullptr)
        return;
    for (DWORD n = 0; n < s->m_patchCount; ++n) {
        DataFile* patch = doc->CreatePatch(static_cast<int>(n), bank);
        if (bankops::Refused(patch))
            continue;
        Message move = NewRecord('#');
        move.m_args[0] = patch;
        SendRecord(window, move);
    }
}

CWnd* TVTBankWindow::GetZDCollectionWindow()
{
    return notifyWnd != nullptr
               ? reinterpret_cast<CWnd*>(notifyWnd->SendMessage(kMsgCollectionWindow, 0, 0))
               : nullptr;
}

// Takes ownership of bank. It is freed even without a collection window, when the transfer returns
// without sending anything.
void TVTBankWindow::OpenNewBank(DataFile* bank)
{
    if (bank == nullptr)
        return;
    TransferAllPatchesToWindow(bank, GetZDCollectionWindow());
    FreeDataFile(bank);
}

// Takes ownership of patch: either the set's window gets it or it is freed at the end, so a new
// exit must do one of the two.
void TVTBankWindow::OpenNewPatch(DataFile* patch)
{
    if (patch == nullptr)
        return;
    if (InSet()) {
        // Sent while patch is still held here. After the '#' record it belongs to the window and
        // must not be used.
        if (notifyWnd != nullptr)
            notifyWnd->SendMessage(kMsgPatchMade, 0, reinterpret_cast<LPARAM>(patch));
        VTDoc* set = basics != nullptr ? basics->GetGrpDoc() : nullptr;
        auto* window = set != nullptr ? reinterpret_cast<CWnd*>(set->SendMessage(kMsgWindowForPatch, 0, 0))
                                      : nullptr;
        if (window != nullptr) {
            // The window takes the patch.
            Message move = NewRecord('#');
            move.m_args[0] = patch;
            move.m_args[2] = Value(1);
            SendRecord(window, move);
            if (!window->IsWindowVisible())
                window->ShowWindow(SW_SHOW);
            return;
        }
    }
    FreeDataFile(patch);
}
