// TVTDBase: dragging entries out of the list onto other windows, and the window-kind answer
// that tells a window dragging into the collection what takes its drop.
#include <cstdio>

#include "collection/DBaseModule.h"
#include "collection/TVTDBase.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"

namespace {

constexpr int kNoDropCursor = 1;
constexpr int kDropCursor = 2;
constexpr UINT kBankModelName = 33012;
constexpr UINT kBankTakeOne = 33022;
constexpr UINT kOwnerDropped = 33040;
constexpr BYTE kRecordKind = 34;
constexpr BYTE kRecordRom = 107;

// The kind comes back as the SendMessage result. The record is a local that dies on return, so
// whatever the target writes into it is lost to the caller.
LRESULT AskKind(CWnd* target, WPARAM wParam)
{
    Message ask{};
    ask.m_code = kRecordKind;
    return target->SendMessage(0x8000, wParam, reinterpret_cast<LPARAM>(&ask));
}

// A zero reply counts as "not a ROM bank", so a target that leaves the message unanswered is
// treated as able to take the drop.
bool IsRomBank(CWnd* target)
{
    Message rom{};
    rom.m_code = kRecordRom;
    return target->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&rom)) != 0;
}

}  // namespace

int TVTDBase::BeginDrag(int row)
{
    // GetKeyState is negative while a key is held, so a press with Ctrl or Shift down starts no
    // drag. The row must also be selected already.
    if (row < 0 || m_list.GetSel(row) == 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0 ||
        m_dragArmed)
        return 0;
    m_dragArmed = true;
    SetFocus();
    // Capture keeps mouse messages coming here while the pointer is over other windows. Drop
    // releases it.
    SetCapture();
    m_dropCursor = kNoDropCursor;
    SetCursor(LoadCursor(VTDBaseInstance(), kNoDropCursor));
    return 1;
}

void TVTDBase::BeginDragChecked()
{
    // Recomputed for each drag: a selected entry with no data file turns the whole drag into a set
    // drag, which DropCursorFor and Drop offer to collections alone.
    m_setDrag = false;
    bool scanned = true;
    for (VTDataList* entry : SelectedEntries()) {
        if (const Synth* synth = GetSynth(entry->m_pDataFile);
            synth != nullptr && reinterpret_cast<const BYTE*>(synth)[350] != 0) {
            scanned = false;
            break;
        }
        if (entry->m_pDataFile == nullptr)
            m_setDrag = true;
    }
    if (scanned)
        ListBoxSelChange();
    if (EachSelectedIsDefined() && !m_dragArmed) {
        m_dragArmed = true;
        SetFocus();
        SetCapture();
        m_dropCursor = kNoDropCursor;
        SetCursor(LoadCursor(VTDBaseInstance(), kNoDropCursor));
    }
}

int TVTDBase::DropCursorFor(CWnd* target)
{
    if (target == nullptr)
        return kNoDropCursor;
    const LRESULT kind = AskKind(target, 1);
    if (m_setDrag)
        return kind == kDocTypeCollection ? kDropCursor : kNoDropCursor;
    switch (kind) {
    // This kind takes a single entry: with one row selected the drop cursor shows, with three it
    // does not.
    case 17001: return m_list.GetSelCount() == 1 ? kDropCursor : kNoDropCursor;
    case kDocTypeCollection:
        if (target == GetParent())
            return kNoDropCursor;
        // Another collection must also pass the ROM test below before it shows the drop cursor.
        [[fallthrough]];
    case 17000: return IsRomBank(target) ? kNoDropCursor : kDropCursor;
    case 17002:
    case 17012:
    case 17017:
    case 19005: return kDropCursor;
    default: return kNoDropCursor;
    }
}

void TVTDBase::Drop(CWnd* target)
{
    // A drop on this window or its list moves nothing, but the cleanup at the end still runs, as
    // it does for a null target.
    const bool self = target == this || target == &m_list;
    if (target != nullptr && !self) {
        const LRESULT kind = AskKind(target, 1);
        // The move must come first, because its answer is passed to CopyParentsWithChildren. The
        // owner is told last, once both are done.
        const auto moveToSet = [&] {
            const int answer = doMoveTo(target);
            if (m_doc != nullptr)
                m_doc->CopyParentsWithChildren(target, answer);
            if (m_owner != nullptr)
                m_owner->SendMessage(kOwnerDropped, 0, 0);
        };
        if (m_setDrag) {
            if (kind == kDocTypeCollection)
                doMoveTo(target);
        } else {
            switch (kind) {
            case 17002:
            case kDocTypeCollection:
            case 17017:
            case 19005: doMoveTo(target); break;
            case 17000:
                if (IsRomBank(target)) {
                    if (m_list.GetCount() == 1 && m_doc != nullptr) {
                        VTDataList* first = m_doc->GetDataList();
                        const Synth* synth = first != nullptr ? GetSynth(first->m_pDataFile) : nullptr;
                        const auto* bankModel = reinterpret_cast<const char*>(target->SendMessage(kBankModelName, 0, 0));
                        char text[200];
                        std::snprintf(text, sizeof text, "Unable to drop this %.26s into %s since it is a ROM bank",
                                      synth != nullptr ? synth->m_model : "", bankModel != nullptr ? bankModel : "");
                        MessageBox(text, "Collection", MB_OK);
                    }
                    break;
                }
                // With exactly one row selected, the bank gets this message before the entry is
                // moved to it.
                if (m_list.GetSelCount() == 1)
                    target->SendMessage(kBankTakeOne, 0, 0);
                moveToSet();
                break;
            case 17012: moveToSet(); break;
            case 17001:
                if (m_list.GetSelCount() == 1)
                    moveToSet();
                break;
            default: break;
            }
        }
    }
    // Zeroing m_dropCursor here stops EndDrag from resetting the cursor a second time.
    if (!self && m_dropCursor != 0) {
        SetCursor(LoadCursor(nullptr, 0));
        m_dropCursor = 0;
    }
    // Index -1 addresses every row, so this clears the whole selection before ListBoxSelChange
    // runs.
    m_list.SetSel(-1, false);
    InvalidateList(false);
    // The drag state is cleared before ReleaseCapture, which makes Windows send a capture-changed
    // message at once.
    EndDrag();
    ListBoxSelChange();
    ReleaseCapture();
}

// Leaves the mouse capture alone, so the caller has to release it. A repeated call changes
// nothing.
void TVTDBase::EndDrag()
{
    if (m_dragArmed && m_dropCursor != 0)
        SetCursor(LoadCursor(nullptr, 0));
    m_dragArmed = false;
    m_setDrag = false;
    m_dropCursor = 0;
}

bool TVTDBase::RecordKindQuery(WPARAM wParam, Message* record, LRESULT* kind)
{
    *kind = kDocTypeCollection;
    VTDataList* first = m_doc != nullptr && !SelectedEntries().empty() ? m_doc->GetDataList() : nullptr;
    CWnd* editor = first != nullptr ? first->m_pEditorWnd : nullptr;
    // With wParam 1, as AskKind is called above, only the kind is wanted and the record stays
    // untouched.
    if (wParam == 1)
        return true;
    if (editor == nullptr || !editor->IsWindowVisible()) {
        record->m_args[1] = this;
        return true;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    RECT pane{};
    editor->GetWindowRect(&pane);
    // Cursor and pane are now both in this window's client coordinates and can be compared. With
    // the pane at left 300, top 40, a cursor at (299, 100) names this window as the taker, while
    // (300, 40) goes on to the editor.
    ScreenToClient(&pane);
    if (cursor.x < pane.left || cursor.y < pane.top) {
        record->m_args[1] = this;
        return true;
    }
    const DataFile* file = first->m_pDataFile;
    if (file == nullptr || IsBankFile(file)) {
        // With a bank or no file, the editor is asked itself, and both its kind and the window it
        // names are passed on.
        Message ask{};
        ask.m_code = kRecordKind;
        *kind = editor->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&ask));
        record->m_args[1] = ask.m_args[1];
    } else {
        record->m_args[1] = editor;
        *kind = 17001;
    }
    return true;
}
