// TVTBankWindow: the splitter, the end of a drag of patches, dropped files, and moving patches
// to other windows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "bank/BankModule.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"

namespace {

constexpr int kSplitterWidth = 4;
constexpr UINT kSelectUnderMouse = 33022;

bool BitSet(const BYTE* bits, size_t length, unsigned n)
{
    return bits != nullptr && n / 8 < length && ((bits[n / 8] >> (n % 8)) & 1) != 0;
}

}  // namespace

int TVTBankWindow::WindowKind(CWnd* target, int pointer)
{
    if (target == nullptr)
        return 0;
    Message record{};
    record.m_code = '"';
    record.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(pointer));
    return static_cast<int>(target->SendMessage(WM_USER, 1, reinterpret_cast<LPARAM>(&record)));
}

// ---- Splitter -----------------------------------------------------------------------------------

void TVTBankWindow::SetSplitPos(int x)
{
    CRect client;
    GetClientRect(&client);
    x = std::clamp(x, grid.chunkWidth + 8, std::max(client.Width() - kSplitterWidth, grid.chunkWidth + 8));
    if (DFXtra* xtra = GetXtra(dataFile))
        xtra->m_bankLayout = static_cast<short>(x);
    if (grid.m_hWnd != nullptr)
        grid.MoveWindow(0, buttonBarHeight, x, std::max(client.Height() - buttonBarHeight, 1));
    if (editPane != nullptr && editPane->m_hWnd != nullptr)
        editPane->MoveWindow(x + kSplitterWidth, 0, std::max(client.Width() - x - kSplitterWidth, 1),
                             client.Height());
    OnSize(client.Width(), client.Height());
    Invalidate();
}

void TVTBankWindow::OnLButtonDown(UINT, CPoint point)
{
    if (InSet() && setWnd != nullptr)
        setWnd->SendMessage(33090, 0, reinterpret_cast<LPARAM>(this));
    const int edge = grid.attr.m_width;
    if (doc->editMode != 0 && point.x >= edge && point.x <= edge + kSplitterWidth) {
        splitDrag = 1;
        SetCapture();
        splitLast = point.x;
        CRect client;
        GetClientRect(&client);
        splitMax = client.Width();
        ShowCursor(3);
    } else if (GetCapture() == m_hWnd) {
        ReleaseCapture();
    }
}

void TVTBankWindow::OnMouseMove(UINT, CPoint point)
{
    if (splitDrag != 0) {
        const int x = std::min<int>(point.x, splitMax);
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
            ClearPointer();
            splitCursor = 0;
        }
        return;
    }
    CWnd* target = nullptr;
    CWnd* outer = nullptr;
    bool isSelf = false;
    bool outerHoldsSelf = false;
    int cursor = 1;
    if (basics != nullptr &&
        basics->FindDropWindow(notifyWnd, this, target, outer, isSelf, outerHoldsSelf) != 0 &&
        target != nullptr) {
        switch (WindowKind(target)) {
        case kKindBank: {
            const bool self = target == this || target == GetParent();
            Message rom = NewRecord('k');
            if (self && grid.GetSelCount() != 1)
                cursor = 1;
            else
                cursor = SendRecord(target, rom) != 0 ? 1 : 2;
            break;
        }
        case kKindEditor: cursor = grid.GetSelCount() == 1 ? 2 : 1; break;
        case kKindSetWindow: cursor = outerHoldsSelf ? 1 : 2; break;
        case 17002:
        case kKindCollection:
        case 17017:
        case 19005: cursor = 2; break;
        default: cursor = 1; break;
        }
    }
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
        if (x > 199 && x < client.Width() - 50)
            doc->VstAutomation(13, static_cast<float>(x - 200) / static_cast<float>(client.Width() - 250));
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
    if (basics != nullptr &&
        basics->FindDropWindow(notifyWnd, this, target, outer, isSelf, outerHoldsSelf) != 0 &&
        target != nullptr) {
        const int kind = WindowKind(target);
        if (target == this || target == &grid) {
            Message rom = NewRecord('k');
            if (SendRecord(this, rom) == 0 && grid.GetSelCount() == 1) {
                const int s = bankStat->first;
                CPoint inGrid = point;
                ClientToScreen(&inGrid);
                grid.ScreenToClient(&inGrid);
                const int t = grid.HitTest(inGrid);
                if (t >= 0 && t != s) {
                    grid.SetSel(-1, 0);
                    grid.SetSel(t, 1);
                    AssignBankStat();
                    DropInside(s, t, DropAction(basics->MainBankDnDMode(-1),
                                                (keys & kKeyCommand) != 0, (keys & kKeyShift) != 0));
                }
            }
        } else if (!(outerHoldsSelf && (IsChild(target) || target->IsChild(this)))) {
            const bool all = grid.GetSelCount() > 0;
            switch (kind) {
            case kKindBank: {
                Message rom = NewRecord('k');
                if (SendRecord(target, rom) != 0)
                    break;
                if (grid.GetSelCount() == 1)
                    target->SendMessage(kSelectUnderMouse);
                doMoveTo(target, all ? 0 : 1, nullptr, 0, true, false);
                doc->RequestSynchronize();
                break;
            }
            case kKindEditor:
                if (grid.GetSelCount() == 1) {
                    Message load = NewRecord('U');
                    load.m_args[2] = reinterpret_cast<void*>(static_cast<intptr_t>(bankStat->first));
                    SendRecord(target, load);
                    doMoveTo(target, 0, nullptr, 0, true, false);
                }
                break;
            case 17002:
            case 17017:
            case 19005: doMoveTo(target, all ? 0 : 1, nullptr, 0, true, false); break;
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
    grid.SetSelItemRange(0, 0, grid.GetCount() - 1);
    grid.UpdateWindow();
    ListBoxSelChange();
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    dragging = 0;
}

int TVTBankWindow::DropAction(int mode, bool command, bool shift)
{
    if (mode == 2 || shift)
        return 2;
    return (mode == 0) != command ? 0 : 1;
}

void TVTBankWindow::DropInside(int s, int t, int action)
{
    if (action == 2) {
        grid.SetSel(-1, 0);
        grid.SetSelItemRange(1, std::min(s, t), std::max(s, t));
        ListBoxSelChange();
        // The commands' actions, whatever their menu state says.
        RunCommand(t < s ? bankcmd::kRotateDown : bankcmd::kRotateUp);
        return;
    }
    RunCommand(action == 0 ? bankcmd::kSwap : bankcmd::kPaste);
}

void TVTBankWindow::OnDropFiles(HANDLE drop)
{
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
    if (length >= 4 && strcasecmp(path + length - 4, ".KLB") == 0) {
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
    IOSetPointer();
    const int read = basics->DiskRead(1, name, folder, const_cast<char*>(""), file, 0);
    ClearPointer();
    if (read == 0) {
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
            value = patch + 1;
        }
    }
    Message move = NewRecord('#');
    move.m_args[0] = file;
    move.m_args[2] = reinterpret_cast<void*>(static_cast<intptr_t>(value));
    SendRecord(this, move);
}

// ---- Moving patches to another window ----------------------------------------------------------

int TVTBankWindow::doMoveTo(CWnd* target, int wholeBank, void* destSlots, int swap, bool always,
                            bool tagSource)
{
    if (target == nullptr || basics == nullptr || synth == nullptr)
        return -1;
    if (wholeBank == 0 && !EachSelectedIsDefined()) {
        char line[200];
        std::snprintf(line, sizeof line, "One or more of the Patches in the %s %.12s",
                      doc->GetUnitMake(), synth->m_dataType);
        basics->MonitorMsg(line);
        basics->MonitorMsg("  is not defined. Select only defined patches to move.");
        return -1;
    }
    const unsigned linkId = GetLinkID();
    if (!always) {
        const bool preference = basics->MainShowParentChildRelationships(-1) != 0;
        if (!preference || linkId == 0) {
            if (preference && linkId == 0 && destSlots == nullptr)
                MessageBox("This data can't be moved with the \"Move\" function.\nPlease use Copy and Paste",
                           "Bank Editor", MB_OK);
            return -2;
        }
    }
    if (wholeBank != 0) {
        DataFile* copy = AllocDataDup(dataFile);
        if (copy == nullptr)
            return -1;
        Message move = NewRecord('#');
        move.m_args[0] = copy;
        SendRecord(target, move);
        return -1;
    }
    // Multis and their children move through the set window (the sets are not built yet):
    // each selected patch moves on its own.
    if (linkId == 0) {
        basics->MonitorMsg("Bank Copy cancelled - there is no individual driver for the data");
        return -1;
    }
    IOSetPointer();
    const auto* slots = static_cast<const BYTE*>(destSlots);
    int slot = -1;
    int result = -1;
    for (unsigned m = 0; m < PatchCount() && m < sizeof bankStat->bits * 8; ++m) {
        if (!BitSet(bankStat->bits, sizeof bankStat->bits, m))
            continue;
        DataFile* patch = doc->CreatePatch(static_cast<int>(m), nullptr);
        if (patch == reinterpret_cast<DataFile*>(-2)) {
            result = -2;
            break;
        }
        if (patch == nullptr) {
            MessageBox("The associated Patch component for this\nBank Editor must be in\nthe Studio Setup!",
                       "Bank Editor", MB_OK);
            result = -1;
            break;
        }
        if (tagSource) {
            if (DFXtra* xtra = GetXtra(patch)) {
                xtra->m_parent = synth->m_instrumentId;
                xtra->m_child = m;
            }
        }
        int value = 0;
        if (slots != nullptr) {
            do
                ++slot;
            while (slot < 1024 && !BitSet(slots, 128, static_cast<unsigned>(slot)));
            if (slot >= 1024) {
                FreeDataFile(patch);
                break;
            }
            value = slot + 1;
            if (swap != 0 && WindowKind(target) == kKindBank) {
                auto* other = static_cast<TVTBankWindow*>(target);
                if (DataFile* back = other->doc->CreatePatch(slot, nullptr);
                    back != nullptr && back != reinterpret_cast<DataFile*>(-2)) {
                    Message home = NewRecord('#');
                    home.m_args[0] = back;
                    home.m_args[2] = reinterpret_cast<void*>(static_cast<intptr_t>(m + 1));
                    SendRecord(this, home);
                }
            }
        }
        Message move = NewRecord('#');
        move.m_args[0] = patch;
        move.m_args[2] = reinterpret_cast<void*>(static_cast<intptr_t>(value));
        const auto answer = static_cast<int>(SendRecord(target, move));
        result = answer;
        if (answer < 0) {
            basics->MonitorMsg("Patch move failed for some reason....");
            if (answer != -2)
                break;
            result = -1;
        }
    }
    ClearPointer();
    return result;
}
