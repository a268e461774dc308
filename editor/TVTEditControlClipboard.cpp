// TVTEdit: the control clipboard of template authoring. Controls are cut, copied, pasted and
// duplicated in the studio program only; the clipboard is the program's own and is shared by
// every editor window, so controls can be carried from one panel to another.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTNumericControl.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditModule.h"
#include "editor/VTEditDoc.h"
#include "editor/WJList.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "templates/VTAuthoringDialogs.h"
#include "templates/VTSmallDialogs.h"
#include "templates/VTTemplate.h"

// Carries controls between editor windows through one program-wide list of control pointers, and
// macros through a separate set of four byte buffers. A cut moves the control objects themselves
// into the list, a copy fills it with new objects made by each type's factory, and a paste builds
// further objects from the held ones, so the list stays filled and can be pasted again. Cut and
// copy both delete the former contents first and record their window in WJCutWindow, which the
// paste compares with its own window. Duplication goes straight from the current control to the
// panel and leaves the list alone. Commands that change the panel rebuild the document's ID table
// and layer lists afterwards, since both depend on the control array.
TVTEdit* WJCutWindow = nullptr;
// Nonzero once TestOverrideLayer has run; while it stays set, the question is not put again and
// pastes go ahead.
BYTE LayerOverrideAsked = 0;

namespace {

// The macro clipboard: activate, retrieve, store and transmit.
BYTE* MacroBuffers[4] = {};
// Runs parallel to MacroBuffers: entry i is the size buffer i was allocated with, which FreeMem
// needs back.
DWORD MacroBuffersSize[4] = {};

// Leaves every slot null with length zero, so calling it twice in a row frees nothing twice.
void ReleaseMacroBuffers()
{
    for (int i = 0; i < 4; ++i) {
        if (MacroBuffers[i] != nullptr)
            FreeMem(reinterpret_cast<char*>(MacroBuffers[i]), MacroBuffersSize[i]);
        MacroBuffers[i] = nullptr;
        MacroBuffersSize[i] = 0;
    }
}

// Holds addresses of a block's own fields, not copies: writing through code[i] or length[i]
// changes the block, and the struct must not outlive it.
struct MacroSlots {
    BYTE** code[4];
    DWORD* length[4];
};

// Both rows must keep the order of MacroBuffers, because copy and paste match macros by index
// alone. Swapping two entries in one row would pair a macro with another macro's length.
MacroSlots SlotsOf(VTCommon& block)
{
    return {{&block.m_pActivate, &block.m_pRetrieve, &block.m_pStore, &block.m_pTransmit},
            {&block.m_activateLength, &block.m_retrieveLength, &block.m_storeLength, &block.m_transmitLength}};
}

// Looks at the block GetCommon(-1) returns for each control and skips controls that have none. A
// control that is not yet in the array is not seen, so a paste can test a number before adding its
// own control.
bool HasMainVstId(VTControlArray& controls, WORD vstId)
{
    for (int i = 0; i < controls.GetSize(); ++i)
        if (VTCommon* block = controls.GetAt(i)->GetCommon(-1); block != nullptr && block->m_vstId == vstId)
            return true;
    return false;
}

// The override comes first and the offset is added to its result: with both on, an override of 5
// and an offset of 2 put the control on layer 7, whatever layer it had.
void ApplyLayerOptions(VTControl* control)
{
    if (OverrideLayer != 0)
        control->m_layer = static_cast<WORD>(OverrideLayerValue);
    if (OffsetLayerBy != 0)
        control->m_layer = static_cast<WORD>(control->m_layer + OffsetLayerValue);
}

}  // namespace

// The list owns the controls in it; whoever takes one out without deleting it must take over
// ownership. Being a function-local static, it is built on the first call.
std::vector<VTControl*>& CutControls()
{
    static std::vector<VTControl*> controls;
    return controls;
}

void ClearCutControls()
{
    // The list is emptied before the first delete, so code reached from a control's destructor
    // finds an empty clipboard and cannot delete the same control again.
    std::vector<VTControl*> held;
    held.swap(CutControls());
    for (VTControl* control : held)
        delete control;
}

void ForgetCutControlsOf(VTCallback* callback)
{
    // A control on the clipboard uses its document's callback until it is deleted: a closing
    // document takes its controls off the clipboard first. The clipboard is filled on the main
    // thread from a window's document only; documents of other threads never hold a part in it.
    if (!IsMainThread())
        return;
    auto& held = CutControls();
    // One match empties the whole clipboard, not just the controls of that callback.
    if (std::any_of(held.begin(), held.end(), [callback](VTControl* c) { return c->GetCallback() == callback; }))
        ClearCutControls();
}

// The control joins the array last, after it has been created in this window and selected. Callers
// must set position, ID and layer beforehand.
void TVTEdit::PlacePasted(VTControl* control)
{
    control->Create(this);
    control->SetSelected(1);
    if (VTControlArray* controls = Controls())
        controls->Add(control);
}

// True means the user cancelled and the caller must stop before changing anything. No switches
// OverrideLayer off, so ApplyLayerOptions then leaves the layer to the control and the offset.
bool TVTEdit::TestOverrideLayer()
{
    if (LayerOverrideAsked != 0)
        return false;
    LayerOverrideAsked = 1;
    if (OverrideLayer == 0)
        return false;
    char text[300];
    std::snprintf(text, sizeof text,
                  "Layer override is currently ON and will force the layer to %d.\n\nPress YES to continue.\n"
                  "Press NO to turn Layer Override Off.\nPress CANCEL to cancel operation",
                  OverrideLayerValue);
    switch (::MessageBox(this, text, "Layer Override", MB_YESCANCELNO)) {
    case IDCANCEL: return true;
    case IDNO: OverrideLayer = 0; return false;
    default: return false;
    }
}

// Takes a control out of the window's pointers before it leaves the array.
static void ForgetInWindow(TVTEdit& window, VTControl* control)
{
    // Each pointer is cleared only if it names this control, so removing one control does not
    // disturb work on another. A pointer left behind would dangle once the control is deleted.
    if (VTCallback* callback = window.Callback(); callback != nullptr && callback->GetCurrentGadget() == control)
        callback->SetCurrentGadget(nullptr);
    if (window.m_pHelpControl == control)
        window.m_pHelpControl = nullptr;
    if (window.m_pRButtonControl == control)
        window.m_pRButtonControl = nullptr;
    if (window.m_pTextEditControl == control)
        window.m_pTextEditControl = nullptr;
}

// The selected objects change owner, from the panel's array to the clipboard, without being
// copied.
void TVTEdit::OnEditCut()
{
    VTControlArray* controls = Controls();
    VTCallback* callback = Callback();
    if (!m_wjMode || !StudioProgram() || controls == nullptr || callback == nullptr || m_pDoc == nullptr)
        return;
    ClearCutControls();
    WJCutWindow = this;
    bool cut = false;
    ClearInspector();
    // Runs backwards because RemoveAt closes the gap: after index 2 of four is removed, the old
    // index 3 moves to 2, which has already been visited, and the loop goes on with 1. The
    // clipboard therefore holds the controls in reverse array order.
    for (int i = controls->GetSize() - 1; i >= 0; --i) {
        VTControl* control = controls->GetAt(i);
        if (control->GetSelected() == 0)
            continue;
        controls->SetDrawBitmapForIntersectingControls(control);
        // The ID can lie beyond the table, and its entry can belong to another control with the
        // same ID, so the entry is cleared only if it points to this one.
        if (control->m_id < m_pDoc->m_controlsById.size() && m_pDoc->m_controlsById[control->m_id] == control)
            m_pDoc->m_controlsById[control->m_id] = nullptr;
        // Destroy is called rather than delete, because the object lives on in the clipboard and
        // WJPaste reads its fields.
        control->Destroy();
        ForgetInWindow(*this, control);
        CutControls().push_back(control);
        controls->RemoveAt(i);
        cut = true;
    }
    m_pDoc->BuildControlsByID();
    if (cut)
        RedrawAfterRemoval();
}

// Must run after the controls have left the array, so that the layer lists and the bitmap size are
// worked out from what remains.
void TVTEdit::RedrawAfterRemoval()
{
    VTCallback* callback = Callback();
    if (m_pDoc == nullptr || callback == nullptr)
        return;
    m_pDoc->BuildLayerLists();
    callback->CalcBitmapSize();
    // Covers the whole panel, since no record is kept of where the removed controls stood.
    CRect all(0, 0, m_pDoc->m_wndo.m_width, m_pDoc->m_wndo.m_height);
    callback->InvalidateRect(&all);
    callback->InvalidateVisible();
}

// The originals stay in place; the clipboard receives separate objects bound to this window's
// callback. They are not added to the panel's array.
void TVTEdit::WJEditCopy()
{
    VTControlArray* controls = Controls();
    VTCallback* callback = Callback();
    if (!StudioProgram() || controls == nullptr || callback == nullptr)
        return;
    ClearCutControls();
    WJCutWindow = this;
    // Paired with RecallId after the loop. A control that cannot be made is skipped with continue,
    // so the pairing holds; a return inside the loop would break it.
    callback->StoreId();
    for (VTControl* control : SelectedControls()) {
        ControlInfo* info = FindControlInfoById(control->m_type);
        VTControl* copy = info != nullptr && info->m_factory != nullptr ? info->m_factory(*callback) : nullptr;
        if (copy == nullptr) {
            ::MessageBox(this, "Error finding control definition! Operation cancelled.", nullptr, MB_OK);
            continue;
        }
        copy->Copy(*control, false, false);
        // The block copy leaves host numbers out; the clipboard keeps them for the paste.
        for (int n = 0; n < copy->GetNumCommon() && n < control->GetNumCommon(); ++n)
            if (VTCommon* to = copy->GetCommon(n), *from = control->GetCommon(n); to != nullptr && from != nullptr)
                to->m_vstId = from->m_vstId;
        CutControls().push_back(copy);
    }
    callback->RecallId();
}

// Mode 1 asks for a position, mode 2 uses the start of the drag frame, and other modes keep the
// held positions. With a type given, every held control is turned into that type; with null, each
// keeps its own.
void TVTEdit::WJPaste(int mode, ControlInfo* type)
{
    VTControlArray* controls = Controls();
    VTCallback* callback = Callback();
    if (!StudioProgram() || controls == nullptr || callback == nullptr || m_pDoc == nullptr)
        return;
    // Asked before the selection or the array is touched, so a cancel leaves the panel as it was.
    if (TestOverrideLayer())
        return;
    short dx = 0, dy = 0;
    if (mode == 1 || mode == 2) {
        int x = m_dragFrameStart.x, y = m_dragFrameStart.y;
        if (mode == 1) {
            PasteSpecialDlg dialog(this);
            if (RunAuthoringDialog(dialog) != IDOK)
                return;
            // Typed positions are limited: 2500 becomes 2000 and -5 becomes 0.
            x = std::clamp(dialog.m_x, 0, 2000);
            y = std::clamp(dialog.m_y, 0, 2000);
        }
        int anchorLeft = 0x7FFF, anchorTop = 0x7FFF;
        // The anchor is the topmost control, and the leftmost among equals, not the corner of the
        // group's bounding box. With controls at left 50, top 10 and left 20, top 30, the first is
        // the anchor; pasting at 100, 100 unscrolled gives dx 50 and dy 90, so the second lands at
        // 70, 120, left of the chosen point.
        for (VTControl* held : CutControls())
            if (held->m_top < anchorTop || (held->m_top == anchorTop && held->m_left < anchorLeft)) {
                anchorTop = held->m_top;
                anchorLeft = held->m_left;
            }
        // The scroll offset turns a position in the window into one on the panel: x 100,
        // anchorLeft 50 and a scroll of 30 give dx 80.
        dx = static_cast<short>(x - anchorLeft + m_scrollX);
        dy = static_cast<short>(y - anchorTop + m_scrollY);
    }
    EdHiAllX(true);
    // Sort() after the loop puts the array in order once all controls are in; the loop has no
    // return that would skip it.
    controls->SetSort(false);
    int low = 0, high = 0;
    callback->GetIdLimits(low, high);
    int pasted = 0;
    for (VTControl* held : CutControls()) {
        ControlInfo* info = type != nullptr ? type : FindControlInfoById(held->m_type);
        if (info == nullptr || info->m_factory == nullptr) {
            ::MessageBox(this, "Internal Paste error! No control info!", nullptr, MB_OK);
            continue;
        }
        callback->StoreId();
        VTControl* control = info->m_factory(*callback);
        // Comes before the null test, so StoreId is matched even when the factory fails.
        callback->RecallId();
        if (control == nullptr)
            continue;
        // Read before Copy, so the ID given by the factory is still at hand if the held one cannot
        // be used.
        const WORD factoryId = control->m_id;
        control->Copy(*held, true, this == WJCutWindow);
        // The unchecked cast to VTNumericControl relies on type 0, so it must stay under this
        // test. Such a control supplies its display offset as the popup offset; other types hand
        // over popup ID and offset only when the type changes.
        if (held->m_type == 0) {
            control->SetPopupOffset(static_cast<VTNumericControl*>(held)->m_displayOffset);
        } else if (held->m_type != control->m_type) {
            control->SetPopupID(held->GetPopupID());
            control->SetPopupOffset(held->GetPopupOffset());
        }
        // MaintainCurrentIDs keeps the held ID even if it is taken. Otherwise the held ID survives
        // only if it is free and within the limits, and a limit of 0 turns the range test off.
        // With limits 100 to 199, a free 150 is kept, while 250 gives way to the factory's ID.
        // Controls placed earlier in this loop count as taken.
        if (MaintainCurrentIDs != 0)
            control->m_id = held->m_id;
        else if (controls->GetControlByID(held->m_id) != nullptr)
            control->m_id = factoryId;
        else if (low != 0 && high != 0 && (held->m_id < low || held->m_id > high))
            control->m_id = factoryId;
        else
            control->m_id = held->m_id;
        VTCommon* block = control->GetCommon(-1);
        VTCommon* heldBlock = held->GetCommon(-1);
        // Applies only when both controls have exactly one block. If 12 is already used on the
        // panel, the new control gets 0; otherwise it gets 12.
        if (control->GetNumCommon() == 1 && held->GetNumCommon() == 1 && block != nullptr && heldBlock != nullptr) {
            // A host parameter number belongs to one control of a panel.
            block->m_vstId = HasMainVstId(*controls, heldBlock->m_vstId) ? 0 : heldBlock->m_vstId;
        }
        control->m_left = static_cast<short>(control->m_left + dx);
        control->m_top = static_cast<short>(control->m_top + dy);
        ApplyLayerOptions(control);
        PlacePasted(control);
        ++pasted;
    }
    controls->Sort();
    m_pDoc->BuildControlsByID();
    if (pasted == 0)
        return;
    m_pDoc->BuildLayerLists();
    callback->CalcBitmapSize();
    callback->Invalidate();
}

// Commands count up from 25300, so 25303 picks index 3. The subtraction is unsigned, so id must
// not be lower than 25300.
void TVTEdit::PasteAsTypeAt(UINT id) { WJPaste(2, GetControlInfoAt(id - 25300)); }

// Removes controls for good: they are deleted and do not reach the clipboard. The question comes
// last in the condition, so it is not shown when there is no panel to act on.
void TVTEdit::WJEditClear()
{
    VTControlArray* controls = Controls();
    VTCallback* callback = Callback();
    if (controls == nullptr || callback == nullptr || m_pDoc == nullptr ||
        ::MessageBox(this, "Are you sure you want to clear the selected controls?", "Panel Edit", MB_YESNO) != IDYES)
        return;
    ClearInspector();
    for (int i = controls->GetSize() - 1; i >= 0; --i) {
        VTControl* control = controls->GetAt(i);
        if (control->GetSelected() == 0)
            continue;
        // The window's pointers are cleared while the control still exists; the delete follows
        // only after it has left the array.
        ForgetInWindow(*this, control);
        controls->RemoveAt(i);
        delete control;
    }
    m_pDoc->BuildControlsByID();
    callback->SetCurrentGadget(nullptr);
    RedrawAfterRemoval();
}

void TVTEdit::OnWJDuplicate()
{
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    if (!StudioProgram() || current == nullptr || TestOverrideLayer())
        return;
    DupDlg dialog(this);
    // Runs before the fields below are set, so start and step follow the current control rather
    // than earlier input.
    dialog.Recall();
    dialog.m_startX = current->m_left;
    dialog.m_startY = current->m_top;
    // The proposed step places copies side by side with a gap: a width of 40 and a SysCharW of 8
    // give 48.
    dialog.m_stepX = current->m_width + SysCharW;
    dialog.m_stepY = 0;
    if (RunAuthoringDialog(dialog) != IDOK)
        return;
    dialog.Remember();
    // The order must match the indices 0 to 4 that Duplicate reads from blockSteps.
    const int steps[5] = {dialog.m_retrieveStep, dialog.m_storeStep, dialog.m_defaultWStep, dialog.m_defaultYStep,
                          dialog.m_defaultZStep};
    Duplicate(dialog.m_count, CPoint(dialog.m_startX, dialog.m_startY), CPoint(dialog.m_stepX, dialog.m_stepY),
              steps);
}

void TVTEdit::Duplicate(int count, CPoint start, CPoint step, const int blockSteps[5])
{
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    ControlInfo* info = current != nullptr ? FindControlInfoById(current->m_type) : nullptr;
    if (!StudioProgram() || info == nullptr || info->m_factory == nullptr || count < 1 || m_pDoc == nullptr)
        return;
    int made = 0;
    // Counts from 1, so no copy lands on the start itself: start 10 with step 48 gives 58, 106 and
    // so on. If the factory fails, the loop ends but the copies already made stay and are still
    // drawn.
    for (int j = 1; j <= count; ++j) {
        VTControl* control = info->m_factory(*callback);
        if (control == nullptr)
            break;
        control->Copy(*current, true, true);
        control->m_left = static_cast<short>(start.x + j * step.x);
        control->m_top = static_cast<short>(start.y + j * step.y);
        ApplyLayerOptions(control);
        for (int n = 0; n < control->GetNumCommon(); ++n) {
            VTCommon* block = control->GetCommon(n);
            if (block == nullptr)
                continue;
            // Steps grow with the copy number: a step of 2 adds 6 in the third copy. A negative
            // step works through unsigned wrap-around, so -2 takes an offset of 10 to 8.
            block->m_retrieveOffset += static_cast<DWORD>(j * blockSteps[0]);
            block->m_storeOffset += static_cast<DWORD>(j * blockSteps[1]);
            block->m_defaultW += j * blockSteps[2];
            block->m_defaultY += j * blockSteps[3];
            block->m_defaultZ += j * blockSteps[4];
            if (m_createWithPluginIdOff != 0)
                block->m_pluginId = -1;
        }
        PlacePasted(control);
        ++made;
    }
    if (made == 0)
        return;
    callback->CalcBitmapSize();
    callback->Invalidate();
    m_pDoc->BuildControlsByID();
    m_pDoc->BuildLayerLists();
}

// ---- The macro clipboard ------------------------------------------------------------------------

void TVTEdit::PasteIndividualMacro(BYTE** macro, DWORD* length, const BYTE* source, DWORD sourceLength)
{
    if (macro == nullptr || length == nullptr)
        return;
    // The old macro is freed with its own length before the source is read, so source must not
    // point into the buffer being replaced.
    if (*macro != nullptr)
        FreeMem(reinterpret_cast<char*>(*macro), *length);
    *macro = nullptr;
    *length = 0;
    // An empty source is a valid request: the target has just been reset and stays without a
    // macro.
    if (source == nullptr || sourceLength == 0)
        return;
    // If the allocation fails, the target remains null with length zero, a state the next call can
    // handle.
    auto* copy = reinterpret_cast<BYTE*>(AllocMem(sourceLength));
    if (copy == nullptr)
        return;
    std::copy(source, source + sourceLength, copy);
    *macro = copy;
    *length = sourceLength;
}

// The buffers are released before the current control is looked up, so without one the macro
// clipboard ends up empty.
void TVTEdit::OnEditCopyMacros()
{
    ReleaseMacroBuffers();
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    VTCommon* block = current != nullptr ? current->GetCommon(-1) : nullptr;
    if (block == nullptr)
        return;
    const MacroSlots slots = SlotsOf(*block);
    for (int i = 0; i < 4; ++i)
        PasteIndividualMacro(&MacroBuffers[i], &MacroBuffersSize[i], *slots.code[i], *slots.length[i]);
}

// Each selected control gets its own allocated copies, so freeing one control's macro does not
// affect another's. An empty clipboard slot removes the matching macro from the target.
void TVTEdit::OnEditPasteMacros()
{
    for (VTControl* control : SelectedControls()) {
        VTCommon* block = control->GetCommon(-1);
        if (block == nullptr)
            continue;
        const MacroSlots slots = SlotsOf(*block);
        for (int i = 0; i < 4; ++i)
            PasteIndividualMacro(slots.code[i], slots.length[i], MacroBuffers[i], MacroBuffersSize[i]);
    }
    if (VTCallback* callback = Callback())
        callback->SetCurrentGadget(nullptr);
    RebuildInspector();
}
