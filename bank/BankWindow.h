// TVTBank as the bank document sees it: the window operations the document calls. The bank
// window implements them; until it exists a document has no window and skips every one.
#pragma once

#include "hostshim/PostOwned.h"
#include "hostshim/Wnd.h"

struct DataFile;
struct Synth;
class VTDoc;

class TVTBank : public CWnd {
public:
    // Posting and visibility, as the document uses them. release frees what the arguments own
    // when the message never reaches the window (PostOwnedMessage).
    virtual BOOL PostToWindow(UINT message, WPARAM wParam, LPARAM lParam,
                              HsPostRelease release = nullptr)
    {
        return PostOwnedMessage(this, message, wParam, lParam, release);
    }
    virtual bool IsShown() { return IsWindowVisible() != FALSE; }

    // ---- Display ----
    virtual void Redisplay() {}
    virtual void RedisplayText(int /*n*/) {}
    // The grid's text of patch n (number and name).
    virtual void DisplayText(int /*n*/, char* out) { out[0] = 0; }
    // A new bank and its header after SetDataFile.
    virtual void SetBankFile(DataFile* /*file*/, Synth* /*synth*/) {}

    // ---- Selection (the grid and the selection-change steps) ----
    virtual void GridSelect(int /*n*/, bool /*select*/) {}
    virtual void GridDeselectAll() {}
    virtual bool GridIsSelected(int /*n*/) { return false; }
    virtual void GridSetFocus() {}
    virtual LRESULT GridSendMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
    {
        return 0;
    }
    virtual void ListBoxSelChange() {}
    virtual void RealListBoxSelChange() {}
    virtual void ListBoxDblClk() {}
    virtual void AssignBankStat() {}

    // ---- Windows around it ----
    // The host window given at opening, else the parent window.
    virtual CWnd* OwnerWindow() { return nullptr; }
    // Messages to the owner window and to the parent frame; nothing without one.
    virtual LRESULT SendToOwner(UINT message, WPARAM wParam, LPARAM lParam)
    {
        CWnd* owner = OwnerWindow();
        return owner != nullptr ? owner->SendMessage(message, wParam, lParam) : 0;
    }
    virtual void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (CWnd* owner = OwnerWindow())
            owner->PostMessage(message, wParam, lParam);
    }
    virtual void PostToFrame(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (CWnd* frame = GetParentFrame())
            frame->PostMessage(message, wParam, lParam);
    }
    virtual CWnd* SetWindow() { return nullptr; }
    // The editor pane of edit mode (null when none) and its document.
    virtual CWnd* EditPane() { return nullptr; }
    virtual bool EditPaneShown()
    {
        CWnd* pane = EditPane();
        return pane != nullptr && pane->IsWindowVisible() != FALSE;
    }
    virtual void ClearEditPane() {}
    virtual bool IsBusy() { return false; }
    virtual void CloseParentChildInfoWin() {}

    // ---- Bank operations the window carries out ----
    virtual void AuditionNewBank(DataFile* /*bank*/, const char* /*prefix*/) {}
    // -2 when the window declines the move (copy and swap then pair patches one by one).
    virtual int doMoveTo(CWnd* /*destination*/, int /*a*/, void* /*b*/, int /*c*/, bool /*d*/,
                         bool /*e*/)
    {
        return -2;
    }
    // 1 without a window that takes the drop.
    virtual int KLMessage_InsertFromExternalDrop(DataFile* /*source*/) { return 1; }
    virtual void RecalcParentChildLine(int /*n*/, bool /*flag*/) {}
    virtual void RecalcParentChildLine_NameChange(int /*n*/, bool /*flag*/) {}
    virtual void BankBackground(bool /*restart*/) {}
    virtual void UpdateEditWin(DataFile* /*copy*/) {}
    virtual void EditPatchInGroup(bool /*flag*/) {}
    virtual int VerifyForParentChild(int /*n*/) { return 0; }

    // ---- What the bank operations need of the window ----
    // The verifyParentChild byte: while set, overwriting a used patch asks nothing.
    virtual BYTE GetVerifyParentChild() { return 0; }
    virtual void SetVerifyParentChild(BYTE /*on*/) {}
    // Where the grid reads the shown patches from (the bank's first patch, or the snapshot's).
    virtual void ShowPatchesFrom(BYTE* /*firstPatch*/) {}
    // Rotations of the selected range by one place.
    virtual void RotateRangeDown() {}
    virtual void RotateRangeUp() {}
    // The current patch of the grid, and loading it into an editor window.
    virtual void SetCurrentPatch(int /*n*/) {}
    virtual int BankEditSingle(CWnd* /*editor*/, int /*a*/, int /*b*/, int /*c*/) { return 0; }
    // The window's character width for list layouts (the bank module's).
    virtual int SysCharWidth() { return 7; }

    // ---- The grid's requests ----
    // A drag of the selected patches begins (the grid's pointer left the press point).
    virtual void StartDrag() {}
    // Patch n is a child of a parent/child relation (its marker is drawn).
    virtual bool IsBankElementAChild(int /*n*/) { return false; }
    // Moves the first selected patch to target, the cursor with it.
    virtual void MovePatchWithCursor(int /*target*/) {}
};
