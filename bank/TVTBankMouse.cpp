// TVTBankWindow: the splitter, the end of a drag of patches, dropped files, and moving patches
// to other windows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <memory>
#include <strings.h>

#include "bank/BankOpsSupport.h"
#include "bank/BankModule.h"
#include "hostshim/Arrays.h"
#include "studio/VTStudioDoc.h"
#include "core/TGuage.h"
#include "bank/BankRefs.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"

using bankops::Value;

namespace {

using bankops::kSplitterWidth;
// WindowProc of the receiving bank handles this number by selecting the patch under the pointer.
constexpr UINT kSelectUnderMouse = 33022;

}  // namespace

int TVTBankWindow::WindowKind(CWnd* target, int pointer)
{
    if (target == nullptr)
        return 0;
    // The record lives on the stack, which is enough because SendMessage returns only after the
    // target has answered. With wParam 1 a bank reports just its kind and writes nothing into the
    // record.
    Message record{};
    record.m_code = '"';
    record.m_args[0] = Value(pointer);
    return static_cast<int>(target->SendMessage(WM_USER, 1, reinterpret_cast<LPARAM>(&record)));
}

// ---- Splitter -----------------------------------------------------------------------------------

void TVTBankWindow::SetSplitPos(int x)
{
    CRect client;
    GetClientRect(&client);
    // std::clamp needs its lower limit not to exceed the upper one, so the upper limit is raised
    // when the window is too narrow. With a chunkWidth of 100 and a client width of 90 both limits
    // are 108 and x becomes 108.
    x = std::clamp(x, grid.chunkWidth + 8, std::max(client.Width() - kSplitterWidth, grid.chunkWidth + 8));
    // The clamped position is stored with the bank's data, not the one the mouse asked for.
    if (DFXtra* xtra = GetXtra(dataFile))
        xtra->m_bankLayout = static_cast<short>(x);
    if (grid.m_hWnd != nullptr)
        grid.MoveWindow(0, buttonBarHeight, x, std::max(client.Height() - buttonBarHeight, 1));
    // The pane starts at the top of the window while the grid starts below the button bar. Its
    // width is kept at 1 or more when the window leaves no room.
    if (editPane != nullptr && editPane->m_hWnd != nullptr)
        editPane->MoveWindow(x + kSplitterWidth, 0, std::max(client.Width() - x - kSplitterWidth, 1),
                             client.Height());
    OnSize(client.Width(), client.Height());
    Invalidate();
}

bool TVTBankWindow::FindDropTarget(CWnd*& target, CWnd*& outer, bool& isSelf, bool& outerHoldsSelf)
{
    if (basics == nullptr)
        return false;
    if (basics->FindDropWindow(notifyWnd, this, target, outer, isSelf, outerHoldsSelf) != 0 && target != nullptr)
        return true;
    // Embedded in a set, the search above covers the set window alone; a window beside it in the
    // same frame (the single-instrument program's collection pane) is found from the frame.
    CWnd* frame = GetParentFrame();
    // Without notifyWnd, or when it is the frame itself, a second search would bring nothing that
    // the first one didn't cover.
    if (notifyWnd == nullptr || frame == nullptr || frame == notifyWnd)
        return false;
    // Hits on notifyWnd or inside it are rejected here, as the first search has already dealt with
    // that area.
    if (basics->FindDropWindow(frame, this, target, outer, isSelf, outerHoldsSelf) == 0 || target == nullptr ||
        target == notifyWnd || notifyWnd->IsChild(target)) {
        // The search may have filled these in before the hit was rejected, so they are reset and
        // the caller sees no leftover target.
        target = outer = nullptr;
        isSelf = outerHoldsSelf = false;
        return false;
    }
    return true;
}

void TVTBankWindow::OnLButtonDown(UINT, CPoint point)
{
    if (InSet() && setWnd != nullptr)
        setWnd->SendMessage(33090, 0, reinterpret_cast<LPARAM>(this));
    // The grid starts at x 0, so its width is also the x of its right edge, where the splitter
    // begins.
    const int edge = grid.attr.m_width;
    if (doc->editMode != 0 && point.x >= edge && point.x <= edge + kSplitterWidth) {
        splitDrag = 1;
        SetCapture();
        splitLast = point.x;
        CRect client;
        GetClientRect(&client);
        // The width is taken once at the start of the drag, and later moves are limited by it.
        splitMax = client.Width();
        ShowCursor(3);
    } else if (GetCapture() == m_hWnd) {
        ReleaseCapture();
    }
}

void TVTBankWindow::OnMouseMove(UINT, CPoint point)
{
    if (splitDrag != 0) {
        // Only the right side is limited here; SetSplitPos takes care of the lower limit.
        const int x = std::min<int>(point.x, splitMax);
        // Mouse messages that leave x unchanged are skipped, which saves moving both panes and
        // repainting for nothing.
        if (x != splitLast) {
            splitLast = x;
            SetSplitPos(x);
        }
        ShowCursor(3);
        return;
    }
    if (dragging == 0) {
        const int edge = grid.attr.m_width;
        if (doc->editMode != 0 && point.x > edge && point.x <= edge + kSplitterWidth - 1) {
            ShowCursor(3);
            splitCursor = 1;
        } else if (splitCursor != 0) {
            // The pointer is restored only if this method had changed it, so that plain mouse
            // moves don't disturb a pointer set elsewhere.
            ClearPointer();
            splitCursor = 0;
        }
        return;
    }
    CWnd* target = nullptr;
    CWnd* outer = nullptr;
    bool isSelf = false;
    bool outerHoldsSelf = false;
    // In this method 1 is the pointer for a place that takes no drop and 2 the one for a place
    // that does. It starts at 1, so finding no target counts as a refusal.
    int cursor = 1;
    if (FindDropTarget(target, outer, isSelf, outerHoldsSelf)) {
        switch (WindowKind(target)) {
        case kKindBank: {
            const bool self = target == this || target == GetParent();
            // A bank answers 'k' with its m_romData, and anything but 0 means that it takes no
            // patches. OnLButtonUp asks again before it moves anything.
            Message rom = NewRecord('k');
            // Within the same bank a drag rearranges patches, and that works with exactly one
            // selected.
            if (self && grid.GetSelCount() != 1)
                cursor = 1;
            else
                cursor = SendRecord(target, rom) != 0 ? 1 : 2;
            break;
        }
        // An editor holds one patch, so a selection of several can't be dropped on it.
        case kKindEditor: cursor = grid.GetSelCount() == 1 ? 2 : 1; break;
        case kKindSetWindow: cursor = outerHoldsSelf ? 1 : 2; break;
        case 17002:
        case kKindCollection:
        case 17017:
        case 19005: cursor = 2; break;
        default: cursor = 1; break;
        }
    }
    // Kept so that OnLButtonUp knows there is a drag pointer to take down.
    dragCursor = cursor;
    ShowCursor(cursor);
}

void TVTBankWindow::OnLButtonUp(UINT keys, CPoint point)
{
    if (splitDrag != 0) {
        splitDrag = 0;
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        const int x = std::min<int>(point.x, splitMax);
        SetSplitPos(x);
        CRect client;
        GetClientRect(&client);
        // The limits keep the reported value between 0 and 1: at a width of 1050, x 600 gives 400
        // / 800, or 0.5. They also let through only widths above 250, so the divisor is never 0.
        if (x > 199 && x < client.Width() - 50)
            doc->VstAutomation(13, static_cast<float>(x - 200) / static_cast<float>(client.Width() - 250));
        // SetSplitPos stores the position in the bank's data, so moving the splitter counts as a
        // change to the file.
        doc->fileRecord.modified = 1;
        Invalidate();
        return;
    }
    if (dragging == 0)
        return;
    CWnd* target = nullptr;
    CWnd* outer = nullptr;
    bool isSelf = false;
    bool outerHoldsSelf = false;
    if (FindDropTarget(target, outer, isSelf, outerHoldsSelf)) {
        const int kind = WindowKind(target);
        if (target == this || target == &grid) {
            Message rom = NewRecord('k');
            // Rearranging inside the bank needs data that isn't in ROM and a single selected
            // patch; otherwise the drop has no effect.
            if (SendRecord(this, rom) == 0 && grid.GetSelCount() == 1) {
                const int s = bankStat->first;
                CPoint inGrid = point;
                // The point is relative to this window, whereas HitTest expects grid coordinates,
                // so it is converted by way of the screen.
                ClientToScreen(&inGrid);
                grid.ScreenToClient(&inGrid);
                const int t = grid.HitTest(inGrid);
                // A drop outside the patches, or back on the patch it started from, changes
                // nothing.
                if (t >= 0 && t != s)
                    DropInside(s, t, DropAction(basics->MainBankDnDMode(-1),
                                                (keys & kKeyCommand) != 0, (keys & kKeyShift) != 0));
            }
        } else if (!(outerHoldsSelf && (IsChild(target) || target->IsChild(this)))) {
            // True if anything is selected at all. In that case the selected patches are moved one
            // by one; with no selection doMoveTo sends the whole bank.
            const bool all = grid.GetSelCount() > 0;
            switch (kind) {
            case kKindBank: {
                Message rom = NewRecord('k');
                if (SendRecord(target, rom) != 0)
                    break;
                // No destination slots go along with this move, so the target is first told to
                // select the patch under the pointer. This has to happen before doMoveTo.
                if (grid.GetSelCount() == 1)
                    target->SendMessage(kSelectUnderMouse);
                doMoveTo(target, all ? 0 : 1, nullptr, 0, true, false);
                doc->RequestSynchronize();
                break;
            }
            case kKindEditor:
                if (grid.GetSelCount() == 1) {
                    // The editor learns the index of the patch in the source bank before the patch
                    // itself arrives.
                    Message load = NewRecord('U');
                    load.m_args[2] = Value(bankStat->first);
                    SendRecord(target, load);
                    doMoveTo(target, 0, nullptr, 0, true, false);
                }
                break;
            case 17002:
            case 17017:
            case 19005: doMoveTo(target, all ? 0 : 1, nullptr, 0, true, false); break;
            // Patches for a collection are tagged with the instrument id and index they come from,
            // which is what the last argument asks for.
            case kKindCollection: doMoveTo(target, 0, nullptr, 0, true, true); break;
            case kKindSetWindow:
                doMoveTo(target, all ? 0 : 1, nullptr, 0, true, false);
                doc->RequestSynchronize();
                break;
            default: break;
            }
        }
    }
    if (dragCursor != 0) {
        ClearPointer();
        dragCursor = 0;
    }
    // The selection is cleared after every drag, including one that was refused. ListBoxSelChange
    // then brings the window's state in line with the empty selection.
    grid.SetSelItemRange(0, 0, grid.GetCount() - 1);
    grid.UpdateWindow();
    ListBoxSelChange();
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    dragging = 0;
}

int TVTBankWindow::DropAction(int mode, bool command, bool shift)
{
    // The result is 0 for swap, 1 for paste and 2 for shifting the patches in between. Shift wins
    // over the mode.
    if (mode == 2 || shift)
        return 2;
    // The command key exchanges the other two. Mode 0 gives a swap, and a paste with the key held;
    // mode 1 gives a paste, and a swap with the key held.
    return (mode == 0) != command ? 0 : 1;
}

void TVTBankWindow::DropInside(int s, int t, int action)
{
    // The stretch between the two patches is selected in either direction and rotated. Dragging 2
    // to 5 and dragging 5 to 2 both select 2 to 5, the first with RotateUp and the second with
    // RotateDown.
    if (action == 2) {
        grid.SetSel(-1, 0);
        grid.SetSelItemRange(1, std::min(s, t), std::max(s, t));
        ListBoxSelChange();
        // The commands' actions, whatever their menu state says.
        RunCommand(t < s ? bankcmd::kRotateDown : bankcmd::kRotateUp);
        return;
    }
    // The dragged patch is the source, as a Copy would make it: marked for the swap, on the
    // clipboard for the paste; the patch it was dropped on is the destination.
    grid.SetSel(-1, 0);
    grid.SetSel(s, 1);
    // bankStat must name the source before it is marked or copied, and again the destination
    // before the command runs. That is why this call follows each change of selection.
    AssignBankStat();
    // Only a paste needs the clipboard, so a swap leaves its contents alone.
    if (action == 1)
        doc->ZDCopy();
    doc->BankMark();
    grid.SetSel(-1, 0);
    grid.SetSel(t, 1);
    AssignBankStat();
    RunCommand(action == 0 ? bankcmd::kSwap : bankcmd::kPaste);
}

void TVTBankWindow::OnDropFiles(HANDLE drop)
{
    // With index 0xFFFFFFFF, DragQueryFile returns the number of dropped files instead of a path.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[256] = {};
        if (DragQueryFile(drop, i, path, sizeof path) != 0)
            DiskLoad(path);
    }
}

void TVTBankWindow::DiskLoad(const char* path)
{
    if (path == nullptr || basics == nullptr)
        return;
    const size_t length = std::strlen(path);
    // The length test keeps the pointer from landing before the start of a short path. For "a.klb"
    // the comparison starts at index 1 and ignores case.
    if (length >= 4 && strcasecmp(path + length - 4, ".KLB") == 0) {
        // Such a file is for the set window to open. A bank outside a set ignores it and does not
        // try to read it as patch data.
        if (InSet() && setWnd != nullptr) {
            char folder[256];
            char name[256];
            GenSplitFileName(path, folder, name);
            setWnd->SendMessage(33151, reinterpret_cast<WPARAM>(name), reinterpret_cast<LPARAM>(folder));
        }
        return;
    }
    DataFile* file = AllocDataFile();
    if (file == nullptr)
        return;
    char folder[256];
    char name[256];
    GenSplitFileName(path, folder, name);
    // The busy pointer is taken down right after the read, before the result is tested, so a
    // failed read doesn't leave it showing.
    IOSetPointer();
    const int read = basics->DiskRead(1, name, folder, const_cast<char*>(""), file, 0);
    ClearPointer();
    if (read == 0) {
        // A file that could not be read is freed here. One that goes out in the '#' record is
        // neither freed nor used again by this method.
        FreeDataFile(file);
        return;
    }
    int value = 0;
    const Synth* header = GetSynth(file);
    if (header != nullptr && header->m_keepsDefinedBits == 0) {
        POINT cursor{};
        GetCursorPos(&cursor);
        grid.ScreenToClient(&cursor);
        const int patch = grid.HitTest(cursor);
        if (patch >= 0) {
            grid.Select(patch);
            // The place is sent as index plus 1, because 0 stands for no particular place. The
            // patch at index 0 is therefore sent as 1.
            value = patch + 1;
        }
    }
    Message move = NewRecord('#');
    move.m_args[0] = file;
    move.m_args[2] = Value(value);
    SendRecord(this, move);
}

// ---- Moving patches to another window ----------------------------------------------------------

namespace {

using bankops::kCaption;
using bankops::kMsgBankWindowsOfType;
using bankops::kMsgEditorForBank;
using bankops::kMaxReferences;

LRESULT Send(CWnd* target, Message& record)
{
    return target != nullptr ? target->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record)) : 0;
}

// The next set bit of a 1024-bit slot set after slot; 1024 when none is left.
int NextSlot(const BYTE* slots, int slot)
{
    // The step comes before the test, so a search that starts at -1 can find slot 0. With bits 3
    // and 7 set, calls from -1 on give 3, 7 and then 1024. The limit is tested before the bit, so
    // nothing past the end of the set is read.
    do
        ++slot;
    while (slot < 1024 && !bankops::BitOf(slots, static_cast<unsigned>(slot)));
    return slot;
}

// Appends "; (uses data in <set file>)" to the comment of file, within its length.
void AppendUsesDataIn(DataFile* file, CWnd* set)
{
    if (file == nullptr || file->m_pComm == nullptr || file->m_commLen == 0 || set == nullptr)
        return;
    char folder[256] = {};
    char name[256] = {};
    Message ask{};
    ask.m_code = ',';
    ask.m_args[0] = folder;
    ask.m_args[1] = name;
    Send(set, ask);
    char tail[300];
    std::snprintf(tail, sizeof tail, "; (uses data in %s)", name);
    // strnlen stops at the field's length in case the comment fills it without a terminator. The
    // text is cut to the room left: with 70 of 80 bytes used, 9 characters of it are added.
    const size_t used = strnlen(file->m_pComm, file->m_commLen);
    if (used + 1 < file->m_commLen && OwnPart(file->m_pComm, file->m_commLen) != nullptr)
        std::snprintf(file->m_pComm + used, file->m_commLen - used, "%s", tail);
}

}  // namespace

CWnd* TVTBankWindow::SetWindowOf(CWnd* window)
{
    if (window == nullptr)
        return nullptr;
    // A bank answers this code with its own set window. The caller has to expect null.
    Message ask = NewRecord('1');
    return reinterpret_cast<CWnd*>(SendRecord(window, ask));
}

int TVTBankWindow::ChildTypeOfMultis()
{
    const unsigned linkId = GetLinkID();
    if (linkId == 0)
        return 0;
    // The array is one byte longer than the field and filled with zeros, so a name that takes up
    // the whole field still ends properly.
    char instrument[sizeof DFXtra::m_instrumentName + 1] = {};
    if (const DFXtra* xtra = GetXtra(dataFile))
        std::memcpy(instrument, xtra->m_instrumentName, sizeof xtra->m_instrumentName);
    DataFile* patch = nullptr;
    // The child type can only be read from a patch header, so an empty patch of the linked type is
    // created for it. It is freed again as soon as the number has been copied out.
    StudioDoc.GetNewDataFile(static_cast<int>(linkId), instrument, &patch);
    const Synth* s = GetSynth(patch);
    const int type = s != nullptr ? s->m_legacy202 : 0;
    if (patch != nullptr)
        FreeDataFile(patch);
    return type;
}

int TVTBankWindow::MoveMultis(CWnd* target, CWnd* targetSet, const BYTE* slots)
{
    // The result steers doMoveTo. kMultisSingle makes it move the patches one by one, kMultisEnd
    // makes it stop, and kMultisDone lets it try the swap and then decide by m_bankSelect1.
    if (synth->m_bankSelect1 == 0)
        return kMultisDone;
    const int childType = ChildTypeOfMultis();
    if (childType == 0)
        return kMultisDone;
    if (targetSet == nullptr)
        return kMultisSingle;
    CPtrArray sourceChildren;
    CPtrArray targetChildren;
    if (setWnd != nullptr)
        setWnd->SendMessage(kMsgBankWindowsOfType, static_cast<WPARAM>(childType),
                            reinterpret_cast<LPARAM>(&sourceChildren));
    targetSet->SendMessage(kMsgBankWindowsOfType, static_cast<WPARAM>(childType),
                           reinterpret_cast<LPARAM>(&targetChildren));
    // References can be carried over only if both sets have windows for the child type: names are
    // looked up in one and matched in the other.
    if (sourceChildren.GetSize() == 0 || targetChildren.GetSize() == 0 || setWnd == nullptr)
        return kMultisDone;
    // This editor belongs to the source set. Each multi is loaded into it, changed there and then
    // stored into the target from there.
    auto* editor = reinterpret_cast<CWnd*>(setWnd->SendMessage(
        kMsgEditorForBank, static_cast<WPARAM>(bankStat->first), reinterpret_cast<LPARAM>(dataFile)));
    if (editor == nullptr)
        return kMultisDone;

    CWnd* frame = GetParent();
    std::unique_ptr<TGuage> gauge = BottomGuage(frame, 0, 12);
    if (gauge)
        gauge->SetRange32(0, std::max(grid.GetSelCount(), 1));
    // -1 means that the editor has not been asked yet. The number of references and their limits
    // come from the first multi and are used for the rest.
    int references = -1;
    int low = 0;
    int high = 0;
    int slot = -1;
    int done = 0;
    int result = kMultisDone;
    for (unsigned m = 0; m < PatchCount(); ++m) {
        // Skipped patches don't use up a destination slot, since the slot is advanced only further
        // down.
        if (!bankops::BitOf(bankStat->bits, m) || !IsDefined(static_cast<int>(m)))
            continue;
        if (gauge)
            gauge->SetPos(++done);
        BankEditSingle(editor, 0, static_cast<int>(m), 0);
        std::vector<short> values(kMaxReferences, 0);
        Message ask = NewRecord('/');
        ask.m_args[0] = values.data();
        const auto answer = static_cast<int>(SendRecord(editor, ask) & 0xFFFF);
        if (references < 0) {
            // The editor's count is cut to the size of the buffer, so the loop below stays inside
            // values.
            references = std::min(answer, kMaxReferences);
            low = static_cast<int>(reinterpret_cast<intptr_t>(ask.m_args[1]));
            high = static_cast<int>(reinterpret_cast<intptr_t>(ask.m_args[2]));
            if (references == 0) {
                if (m == 0) {
                    MessageBox("Bank MoveTo Internal Error #2! Finishing procedure!", kCaption, MB_OK);
                    result = kMultisEnd;
                }
                break;
            }
        }
        for (int r = 0; r < references; ++r) {
            const int p = values[static_cast<size_t>(r)];
            // The range is half-open: low itself is a reference, high is not. Values outside it
            // are left as they are.
            if (p < low || p >= high)
                continue;
            // The name of the child in the source set, then where the target set holds it.
            char name[96] = {};
            CWnd* source = nullptr;
            for (int w = 0; w < sourceChildren.GetSize() && source == nullptr; ++w) {
                // The first source window that knows the number wins, and it leaves the child's
                // name in name for the search in the target set.
                Message known = NewRecord('4');
                known.m_args[0] = Value(p);
                known.m_args[1] = name;
                if (SendRecord(static_cast<CWnd*>(sourceChildren[w]), known) != 0)
                    source = static_cast<CWnd*>(sourceChildren[w]);
            }
            if (source == nullptr)
                continue;
            int fresh = -1;
            // A child with the same name in the target set is used as it stands, so it isn't
            // copied a second time.
            for (int w = 0; w < targetChildren.GetSize() && fresh < 0; ++w) {
                Message find = NewRecord('5');
                find.m_args[0] = name;
                if (SendRecord(static_cast<CWnd*>(targetChildren[w]), find) != 0)
                    fresh = static_cast<int>(reinterpret_cast<intptr_t>(find.m_args[1]));
            }
            // The target set has the child under the same number, so the reference already fits.
            if (fresh == p)
                continue;
            if (fresh < 0) {
                // The child is missing in the target set, so its source window is asked to move it
                // into one target window after the other until one takes it. The record is rebuilt
                // each time because the receiver overwrites its arguments.
                for (int w = 0; w < targetChildren.GetSize() && fresh < 0; ++w) {
                    int32_t number = p;
                    Message move = NewRecord('7');
                    move.m_args[0] = &number;
                    move.m_args[2] = targetChildren[w];
                    const auto moved = static_cast<int>(SendRecord(source, move));
                    if (moved > 0)
                        fresh = moved - 1;
                }
            }
            // If no window took the child, the reference keeps its old number and the multi is
            // still moved.
            if (fresh < 0)
                continue;
            // Puts the new number into reference r of the multi held by the editor.
            Message set = NewRecord('6');
            set.m_args[0] = Value(r);
            set.m_args[2] = Value(fresh);
            SendRecord(editor, set);
        }
        int value = 0;
        if (slots != nullptr) {
            // Each multi that is moved takes the next slot of the set. With slots 3 and 7 the
            // first is sent with value 4 and the second with 8; if there are more multis than
            // slots, the rest stay behind.
            slot = NextSlot(slots, slot);
            if (slot >= 1024)
                break;
            value = slot + 1;
        }
        // This must come after the references have been rewritten, so that the stored multi points
        // to the children of the target set.
        Message store = NewRecord('9');
        store.m_args[0] = target;
        store.m_args[2] = Value(value);
        SendRecord(editor, store);
        // Another subsystem's window may answer as a bank without being one.
        if (auto* bank = dynamic_cast<TVTBank*>(target))
            bank->BankBackground(true);
    }
    return result;
}

int TVTBankWindow::doMoveTo(CWnd* target, int wholeBank, void* destSlots, int swap, bool always,
                            bool tagSource)
{
    if (target == nullptr || basics == nullptr || synth == nullptr)
        return -1;
    // Applies only to moving selected patches. A whole bank is sent with its undefined patches.
    if (wholeBank == 0 && !EachSelectedIsDefined()) {
        char line[200];
        std::snprintf(line, sizeof line, "One or more of the Patches in the %s %.12s",
                      doc->GetUnitMake(), synth->m_dataType);
        basics->MonitorMsg(line);
        basics->MonitorMsg("  is not defined. Select only defined patches to move.");
        return -1;
    }
    const unsigned linkId = GetLinkID();
    const bool relations = basics->MainShowParentChildRelationships(-1) != 0;
    // Drags pass always and skip this test. Code '7' doesn't, so it gets -2 unless relationships
    // are shown and the data has a link id.
    if (!always && (!relations || linkId == 0)) {
        if (relations && linkId == 0 && destSlots == nullptr)
            MessageBox("This data can't be moved with the \"Move\" function.\nPlease use Copy and Paste",
                       kCaption, MB_OK);
        return -2;
    }
    if (wholeBank != 0) {
        // The target gets a duplicate, so neither the added comment text nor anything the receiver
        // does to the file reaches this bank's own data.
        DataFile* copy = AllocDataDup(dataFile);
        if (copy == nullptr)
            return -1;
        if (setWnd != nullptr && synth->m_bankSelect1 != 0)
            AppendUsesDataIn(copy, setWnd);
        Message move = NewRecord('#');
        move.m_args[0] = copy;
        SendRecord(target, move);
        return -1;
    }
    // From here on each way out has to call ClearPointer, and a new return must do the same.
    IOSetPointer();
    const auto* slots = static_cast<const BYTE*>(destSlots);
    int result = -1;
    bool single = true;
    const int type = basics->MainProgramType(-1);
    if (type != 2 && (synth->m_bankSelect1 != 0 || synth->m_bankOption != 0) && relations &&
        InSet() && WindowKind(target) == kKindBank) {
        if (target == this && slots == nullptr) {
            ClearPointer();
            MessageBox("Internal Bank error! State is not Set #1!", kCaption, MB_OK);
            return -1;
        }
        // Multis that move within their own bank keep the same children, so their references need
        // no rewriting and they go straight to MoveSingles.
        if (!(target == this && synth->m_bankSelect1 != 0)) {
            CWnd* targetSet = SetWindowOf(target);
            const int multis = MoveMultis(target, targetSet, slots);
            if (multis == kMultisEnd) {
                ClearPointer();
                return -1;
            }
            if (multis == kMultisDone) {
                const bool swapped =
                    swap != 0 && ParentChildSwap(this, dataFile, doc->libraryMode != 0, target,
                                                 setWnd, targetSet, bankStat->bits, slots) != 0;
                // Multis that MoveMultis has dealt with must not be sent a second time, so
                // MoveSingles follows only after a swap or for banks whose m_bankSelect1 is 0.
                single = swapped || synth->m_bankSelect1 == 0;
            }
        }
    }
    if (single)
        result = MoveSingles(target, slots, swap, tagSource);
    ClearPointer();
    return result;
}

int TVTBankWindow::MoveSingles(CWnd* target, const BYTE* slots, int swap, bool tagSource)
{
    if (GetLinkID() == 0) {
        basics->MonitorMsg("Bank Copy cancelled - there is no individual driver for the data");
        return -1;
    }
    // Starting at -1 lets NextSlot return slot 0 as the first one.
    int slot = -1;
    int result = -1;
    int kind = 0;
    const bool crossing = isParentChildV2Copy(target, &kind);
    for (unsigned m = 0; m < PatchCount(); ++m) {
        if (!bankops::BitOf(bankStat->bits, m))
            continue;
        DataFile* patch = doc->CreatePatch(static_cast<int>(m), nullptr);
        // This marker is a special pointer value and not a patch, so it has to be recognized
        // before the pointer is used or freed.
        if (patch == bankops::NoPatchType())
            return -2;
        if (patch == nullptr) {
            MessageBox("The associated Patch component for this\nBank Editor must be in\nthe Studio Setup!",
                       kCaption, MB_OK);
            return -1;
        }
        if (setWnd != nullptr && synth->m_bankSelect1 != 0)
            AppendUsesDataIn(patch, setWnd);
        int value = 0;
        if (slots != nullptr) {
            slot = NextSlot(slots, slot);
            if (slot >= 1024) {
                // The patch has not been handed over yet, so it is still this method's to free.
                FreeDataFile(patch);
                break;
            }
            value = slot + 1;
            auto* other = dynamic_cast<TVTBankWindow*>(target);
            if (swap != 0 && other != nullptr) {
                // The patch at the destination is fetched before the move overwrites it, and the
                // source patch was fetched above. Both are thus held in memory before either place
                // is written, which a swap within one bank depends on.
                DataFile* back = other->doc->CreatePatch(slot, nullptr);
                if (bankops::Refused(back)) {
                    MessageBox("Transfer failed! The sizes of the SysEx buffers are different",
                               kCaption, MB_OK);
                    FreeDataFile(patch);
                    return -1;
                }
                Message home = NewRecord('#');
                home.m_args[0] = back;
                // Sends the other patch to the place this one came from. With m 2 and slot 5, it
                // goes home with value 3 while this patch leaves with value 6.
                home.m_args[2] = Value(static_cast<intptr_t>(m) + 1);
                doc->KLMessage_MoveTo(&home);
                // After an exchange inside a library bank, the set is told which two indexes have
                // changed places.
                if (target == this && doc->libraryMode != 0 && setWnd != nullptr) {
                    Message exchanged = NewRecord(kRecPatchesExchanged);
                    SetExchangeRecord(exchanged, static_cast<int32_t>(m), slot, synth->m_instrumentId,
                                      synth->m_instrumentId);
                    SendRecord(setWnd, exchanged);
                }
            }
        }
        if (tagSource) {
            if (DFXtra* xtra = GetXtra(patch)) {
                xtra->m_parent = synth->m_instrumentId;
                xtra->m_child = m;
            }
        }
        MoveLists lists;
        if (crossing) {
            // A place found by the link tracking replaces the one taken from the slot set; a
            // negative answer leaves value as it was.
            const int place = BeginLinkTracking(target, kind, patch, static_cast<int>(m), lists);
            if (place >= 0)
                value = place + 1;
        }
        Message move = NewRecord('#');
        move.m_args[0] = patch;
        move.m_args[2] = Value(value);
        const auto answer = static_cast<int>(SendRecord(target, move));
        // Called for each patch sent, with the target's answer, even when nothing was tracked and
        // lists is still empty.
        EndLinkTracking(target, answer, lists);
        result = answer;
        if (answer < 0) {
            basics->MonitorMsg("Patch move failed for some reason....");
            // An answer of -2 passes over this patch only and the loop goes on with the next one.
            // Any other negative answer ends the move.
            if (answer != -2)
                break;
            result = -1;
        }
    }
    return result;
}

int TVTBankWindow::KLMessage_InsertFromExternalDrop(DataFile* patch)
{
    // GetKeyState sets the high bit while a key is held, which makes the value negative.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // The Control key reverses the setting: with the mode on it prevents the insertion, with the
    // mode off it asks for it.
    const bool insert = (basics != nullptr && basics->MainBankDnDExtMode(-1) != 0) != control;
    if (insert && grid.GetSelCount() == 1) {
        const int s = bankStat->first;
        // The backup is taken before the rotation, so that it holds the bank as it was before any
        // patch moved.
        doc->CreateBackup();
        grid.SetSel(-1, 0);
        // The rotation runs from the selected patch to the end of the bank to make room at s.
        // Afterwards s alone is selected again, so that it is the current place when the patch is
        // written.
        grid.SetSelItemRange(1, s, grid.GetCount() - 1);
        ListBoxSelChange();
        RotateRangeDown();
        grid.SetSel(-1, 0);
        grid.SetSel(s, 1);
        ListBoxSelChange();
        // Set after the rotation, so that this is the label in place when the patch is written.
        std::snprintf(doc->undoLabel, sizeof doc->undoLabel, "Write Patch");
    }
    // A positive result is the patch index plus 1, so the line display is recalculated for result
    // - 1. Zero or a negative result leaves it alone.
    const int result = doc->BankFromEdit(patch, -1, true);
    if (result > 0)
        RecalcParentChildLine(result - 1, false);
    if (insert) {
        grid.SetSel(-1, 0);
        ListBoxSelChange();
    }
    return result;
}
