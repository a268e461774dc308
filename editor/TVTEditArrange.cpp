// TVTEdit: the authoring commands that arrange the panel's controls (defaults, ids, alignment,
// sizes), move and size them from the keyboard and by recorded templates, step the current
// control's value from the keyboard and the wheel, renumber controls and run the processors.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "editor/WJList.h"
#include "hostshim/App.h"
#include "hostshim/Dialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "templates/ControlProcessors.h"
#include "templates/VTAuthoringDialogs.h"
#include "templates/VTSmallDialogs.h"
#include "templates/VTWndo.h"

namespace {

// Takes a snapshot of the selected controls in array order. Because callers loop over this copy,
// they can move controls and re-sort the array without skipping or repeating one. A null array
// gives an empty list. The pointers are borrowed, not owned.
std::vector<VTControl*> SelectedOf(VTControlArray* controls)
{
    std::vector<VTControl*> selected;
    if (controls != nullptr)
        for (int i = 0; i < controls->GetSize(); ++i)
            if (VTControl* control = controls->GetAt(i); control != nullptr && control->GetSelected() != 0)
                selected.push_back(control);
    return selected;
}

// Every binding of a control, in order.
template <typename Fn>
void EachBlock(VTControl* control, Fn fn)
{
    // The count is read once before the loop, so fn must not add or remove bindings of this
    // control. Null bindings are skipped, which lets fn take a reference.
    const int count = control->GetNumCommon();
    for (int n = 0; n < count; ++n)
        if (VTCommon* block = control->GetCommon(n))
            fn(*block);
}

}  // namespace

namespace {
// Left, top, width and height of the recorded template.
std::vector<int> g_template[4];
}  // namespace

// The four lists are shared by the whole module and are filled in step: index i in left and top,
// or in width and height, is the same recorded control. Positions and sizes are recorded
// separately, so either pair can be empty while the other is filled.
std::vector<int>& TemplateLeft() { return g_template[0]; }
std::vector<int>& TemplateTop() { return g_template[1]; }
std::vector<int>& TemplateWidth() { return g_template[2]; }
std::vector<int>& TemplateHeight() { return g_template[3]; }

// The document's own array wins; m_pControls serves an editor that has no document. The result can
// be null, so callers test it before use.
VTControlArray* TVTEdit::Controls() const { return m_pDoc != nullptr ? &m_pDoc->m_controls : m_pControls; }

bool TVTEdit::StudioProgram() const
{
    // Looks first at the editor's own m_pBasics and then at the document's. With neither present
    // the answer is false, so the commands guarded by this test do nothing.
    VTBasics* basics = m_pBasics != nullptr ? m_pBasics : m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    return basics != nullptr && basics->MainProgramType(-1) == 4;
}

intptr_t TVTEdit::RunAuthoringDialog(CDialog& dialog)
{
    // When a hook is set it answers in place of the modal loop, and neither the resource handle
    // nor the dialog registration is touched.
    if (m_authoringDialogHook)
        return m_authoringDialogHook(dialog);
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    // The dialog's resources are looked up in the module set here, so the handle is switched
    // before DoModal. It must be put back afterwards, or later lookups in the process would go to
    // the wrong module.
    HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(VTEditInstance());
    // The dialog is registered just for the time it is modal. It is removed again before
    // returning, because it belongs to the caller and usually dies with the caller's scope.
    if (basics != nullptr)
        basics->AddDlg(&dialog);
    const intptr_t result = dialog.DoModal();
    if (basics != nullptr)
        basics->RemoveDlg(&dialog);
    AfxSetResourceHandle(previous);
    return result;
}

// Writes number only when the dialog ends with IDOK. On cancel the caller's value stays as it was
// and false tells it to do nothing.
bool TVTEdit::AskNumber(const char* prompt, int& number)
{
    GetNumber dialog(this);
    dialog.m_message = prompt;
    dialog.m_number = 0;
    if (RunAuthoringDialog(dialog) != IDOK)
        return false;
    number = dialog.m_number;
    return true;
}

// ---- Whole-panel commands -----------------------------------------------------------------------

void TVTEdit::GlobalDefaults(const char* question, void (*fn)(VTCommon*, void*))
{
    // The array is tested before the question is put, so an editor without controls shows no
    // message box. Any answer but Yes leaves the data alone.
    VTControlArray* controls = Controls();
    if (controls == nullptr || ::MessageBox(this, question, "Global Change", MB_YESNO) != IDYES)
        return;
    controls->ForEachCommon(fn, nullptr);
}

void TVTEdit::ShiftAllControlIds(int amount)
{
    VTControlArray* controls = Controls();
    if (controls == nullptr)
        return;
    // The amount travels through this global, since the ShiftControlIds calls below pass just the
    // binding and a null context. It must therefore be set before the loop starts.
    g_shiftAmt = static_cast<short>(amount);
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        // The sum is cut back to a WORD, so a negative amount works by ordinary subtraction: 10
        // with -3 gives 7. Below zero it wraps, so 2 with -3 gives 65535.
        control->m_id = static_cast<WORD>(control->m_id + amount);
        // A zero m_oldId is left at zero; adding the amount would turn it into a number the
        // control did not have.
        if (control->m_oldId != 0)
            control->m_oldId = static_cast<WORD>(control->m_oldId + amount);
        EachBlock(control, [](VTCommon& block) { ShiftControlIds(&block, nullptr); });
        // A string list that takes its strings from another control names it by number.
        if (control->m_type == 4) {
            auto* list = static_cast<VTCharStrControl*>(control);
            if (list->m_numChars == 0 && list->m_readFromIni == 0) {
                const auto sum = static_cast<short>(list->m_numStrings + amount);
                if (sum <= 0)
                    list->m_numStrings = sum;
            }
        }
    }
    // The document's lookup by number is rebuilt once, after the last id has changed; until then
    // it still reflects the old numbers.
    if (m_pDoc != nullptr)
        m_pDoc->BuildControlsByID();
}

// Edge 0 lines up the left sides, any other value the tops. The current control gives the
// reference even when it is not itself selected. Without one, the smallest coordinate in the
// selection is used: lefts of 40, 25 and 60 all become 25.
void TVTEdit::AlignSelected(int edge)
{
    const std::vector<VTControl*> selected = SelectedOf(Controls());
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    if (selected.empty())
        return;
    int reference = INT_MAX;
    if (current != nullptr)
        reference = edge == 0 ? current->m_left : current->m_top;
    else
        for (VTControl* control : selected)
            reference = std::min<int>(reference, edge == 0 ? control->m_left : control->m_top);
    // SetWindowPos takes both coordinates, so the one that is not being aligned is passed back
    // unchanged.
    for (VTControl* control : selected)
        control->SetWindowPos(edge == 0 ? reference : control->m_left, edge == 0 ? control->m_top : reference);
}

// Which 0 picks the largest size in the selection, 1 the smallest, and any other value the current
// control's size. The height flag chooses the dimension, and the other dimension is not touched.
void TVTEdit::EqualSizes(bool height, int which)
{
    const std::vector<VTControl*> selected = SelectedOf(Controls());
    VTCallback* callback = Callback();
    if (selected.empty() || callback == nullptr)
        return;
    auto size = [height](VTControl* control) { return static_cast<int>(height ? control->m_height : control->m_width); };
    // This start value is also the floor for the largest-size search: widths of 2 and 3 give 4.
    // The smallest-size search replaces it with INT_MAX so that the first control can lower it.
    int target = 4;
    if (which == 0) {
        for (VTControl* control : selected)
            target = std::max(target, size(control));
    } else if (which == 1) {
        target = INT_MAX;
        for (VTControl* control : selected)
            target = std::min(target, size(control));
    } else if (VTControl* current = callback->GetCurrentGadget()) {
        target = size(current);
    }
    for (VTControl* control : selected) {
        CRect old;
        // The old rectangle is taken before the size changes and invalidated afterwards. Without
        // it, a control that shrinks would leave its former outline on the panel.
        control->GetRect(old);
        (height ? control->m_height : control->m_width) = static_cast<short>(target);
        callback->InvalidateRect(&old);
        control->OnSize();
    }
}

// ---- Keyboard moves and steps -------------------------------------------------------------------

void TVTEdit::OnCntrlArrow(int dx, int dy, int step)
{
    // While authoring, an arrow moves the selected controls and step is ignored; otherwise it
    // changes the current control's value and dx and dy are ignored.
    if (m_wjMode) {
        // One press is one grid cell when the grid is on, or one unit when it is off or m_pBasics
        // is missing. With a grid width of 8, dx = -1 moves the selection by -8.
        const int gridW = m_gridEnable && m_pBasics != nullptr ? m_pBasics->MainGridW(-1) : 1;
        const int gridH = m_gridEnable && m_pBasics != nullptr ? m_pBasics->MainGridH(-1) : 1;
        ShiftControls(dx * gridW, dy * gridH);
        return;
    }
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    if (current == nullptr)
        return;
    // DeltaVal and TransmitOnRelease are called as a pair, as in the wheel handler, so one key
    // press is treated as a finished change.
    current->DeltaVal(step, nullptr);
    current->TransmitOnRelease(nullptr);
}

bool TVTEdit::CntrlArrowEnabled()
{
    // Follows the two branches of OnCntrlArrow: authoring needs a selection to move, while
    // stepping a value needs a current control.
    if (m_wjMode)
        return IsOneOrMoreSelected();
    VTCallback* callback = Callback();
    return callback != nullptr && callback->GetCurrentGadget() != nullptr;
}

// Searches for the nearest usable control in one direction: 0 is up, 1 down, 2 left and any other
// value right. If none qualifies, the current control stays current.
void TVTEdit::FocusMove(int direction)
{
    VTControlArray* controls = Controls();
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    if (controls == nullptr || current == nullptr)
        return;
    const int curLeft = current->m_left, curTop = current->m_top;
    const int curRight = curLeft + current->m_width, curBottom = curTop + current->m_height;
    VTControl* best = nullptr;
    int bestDistance = INT_MAX;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* c = controls->GetAt(i);
        // The current control and those that cannot take the keyboard, are hidden, locked or
        // disabled, or are background are passed over. Two control types are also left out by
        // number.
        if (c == nullptr || c == current || c->isAllBackground() || c->m_noKbdFocus != 0 || c->GetHide() != 0 ||
            c->m_lock != 0 || c->GetDisable() || c->m_excludeFromWindowSize != 0 || c->m_type == 12 ||
            c->m_type == 28)
            continue;
        const int left = c->m_left, top = c->m_top;
        bool inDirection = false;
        // A candidate must lie wholly beyond the current control's edge; touching is enough,
        // overlapping is not. Going up from a top of 100, a control at top 70 with height 30
        // qualifies because it ends at 100, but with height 31 it does not.
        switch (direction) {
        case 0: inDirection = top + c->m_height <= curTop; break;
        case 1: inDirection = top >= curBottom; break;
        case 2: inDirection = left + c->m_width <= curLeft; break;
        default: inDirection = left >= curRight; break;
        }
        if (!inDirection)
            continue;
        const int dx = std::abs(left - curLeft), dy = std::abs(top - curTop);
        // Distance is measured between top left corners, and sideways offset counts double, so a
        // control straight ahead is preferred. Going up, one at dx 10 and dy 30 scores 50 and
        // loses to one at dx 0 and dy 45, which scores 45.
        const int distance = direction <= 1 ? 2 * dx + dy : 2 * dy + dx;
        // The strict comparison means that of two equally distant controls the earlier one in the
        // array wins.
        if (distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    if (best == nullptr)
        return;
    if (best != current)
        best->OnActivate();
    callback->SetCurrentGadget(best);
    if (m_wjMode)
        RebuildInspector();
}

void TVTEdit::ShiftControls(int dx, int dy)
{
    VTControlArray* controls = Controls();
    if (controls == nullptr)
        return;
    // Sorting is switched off before the moves and done once at the end, so the array is not put
    // in order around a half-moved selection.
    controls->SetSort(false);
    for (VTControl* control : SelectedOf(controls))
        control->MoveWindow(dx, dy);
    controls->Sort();
}

void TVTEdit::SizeControls(int dw, int dh)
{
    VTCallback* callback = Callback();
    for (VTControl* control : SelectedOf(Controls())) {
        // Keeps the area the control covered before resizing, so it can be repainted after a
        // shrink.
        CRect old;
        control->GetRect(old);
        control->m_width = static_cast<short>(control->m_width + dw);
        control->m_height = static_cast<short>(control->m_height + dh);
        // Width and height are held at 3 or more. Shrinking a control of width 3 by 1 gives 2,
        // which is put back to 3, so repeated key presses cannot make it vanish or turn its size
        // negative.
        if (control->m_width <= 2)
            control->m_width = 3;
        if (control->m_height <= 2)
            control->m_height = 3;
        // Runs after the limits have been applied, so both calls see the final size.
        control->UpdateWJControls();
        control->OnSize();
        if (callback != nullptr)
            callback->InvalidateRect(&old);
    }
}

// Shared by Home, End and the two page commands, which change values and not layout. They are
// therefore off while authoring, and also when the current control has no binding to give a range.
bool TVTEdit::CntrlHomeEnabled()
{
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    return !m_wjMode && current != nullptr && current->GetCommon(-1) != nullptr;
}

void TVTEdit::OnCntrlHomeEnd(bool end)
{
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    VTCommon* block = current != nullptr ? current->GetCommon(-1) : nullptr;
    if (block == nullptr)
        return;
    // Goes straight to the end of the range held in the binding, unlike the arrow and page
    // commands, which send a difference through DeltaVal.
    current->SetVal(end ? block->m_max : block->m_min, false, block, 0, true, false, false);
}

void TVTEdit::OnCntrlPage(bool up)
{
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    VTCommon* block = current != nullptr ? current->GetCommon(-1) : nullptr;
    if (block == nullptr)
        return;
    // A page is a tenth of the number of values, rounded toward zero: a range of 0 to 127 has 128
    // values and gives 12. The sum is done in long long because a range spanning most of int would
    // overflow before the division.
    const long long tenth = (static_cast<long long>(block->m_max) - block->m_min + 1) / 10;
    // The lower limit is INT_MIN + 1 because paging down negates step, and negating INT_MIN
    // overflows.
    const int step = static_cast<int>(std::clamp<long long>(tenth, INT_MIN + 1, INT_MAX));
    // A range with fewer than ten values gives a step of 0, so paging leaves such a control alone.
    if (step != 0)
        current->DeltaVal(up ? step : -step, nullptr);
}

void TVTEdit::OnMouseWheel(UINT flags, short delta, CPoint)
{
    // A wheel notch is 120 units in Windows, so 240 gives two steps. The division drops the
    // remainder, and it is not carried to the next message. With flag bit 2 set, the result is
    // multiplied by ten: a delta of -120 becomes -10.
    int steps = delta / 120;
    if ((flags & 2) != 0)
        steps *= 10;
    // The inversion is applied before the steps are used, so it affects both changing values and
    // the choice of scroll code.
    if (m_pBasics != nullptr && m_pBasics->MainInvertScrollWheelInput(-1) != 0)
        steps = -steps;
    bool taken = false;
    if (VTControlArray* controls = Controls())
        for (VTControl* control : SelectedOf(controls)) {
            // Hidden controls and those that refuse the wheel do not count as taking it. If the
            // selection holds nothing else, the message goes on to scroll the panel.
            if (control->GetHide() != 0 || !control->CanMouseWheel())
                continue;
            control->DeltaVal(steps, nullptr);
            control->TransmitOnRelease(nullptr);
            taken = true;
        }
    if (taken)
        return;
    const UINT code = steps > 0 ? 2 : 0;
    if ((flags & 0x10) != 0)
        OnHScroll(code, 0, nullptr);
    else
        OnVScroll(code, 0, nullptr);
}

// ---- Insert space and the position and size templates ------------------------------------------

void TVTEdit::OnWjInsertSpace()
{
    WJInsertSpace dialog(this);
    // The dialog opens with the start of the last drag frame as its origin, so the user can point
    // out the place with the mouse before giving the command.
    dialog.m_fromX = m_dragFrameStart.x;
    dialog.m_fromY = m_dragFrameStart.y;
    if (RunAuthoringDialog(dialog) != IDOK)
        return;
    // Typed numbers are limited before they are used: moves to 2000 in either direction, and the
    // origin to 0 through 10000.
    InsertSpace(std::clamp(dialog.m_moveX, -2000, 2000), std::clamp(dialog.m_moveY, -2000, 2000),
                std::clamp(dialog.m_fromX, 0, 10000), std::clamp(dialog.m_fromY, 0, 10000));
}

void TVTEdit::InsertSpace(int dx, int dy, int fromX, int fromY)
{
    VTControlArray* controls = Controls();
    VTCallback* callback = Callback();
    if (controls == nullptr || callback == nullptr)
        return;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        // Both conditions must hold, so just the controls whose top left corner is at or beyond
        // the origin on both axes move. With an origin of 100, 50, a control at 120, 40 stays
        // where it is although it lies to the right.
        if (control->m_left >= fromX && control->m_top >= fromY)
            control->MoveWindow(dx, dy);
    }
    // The moves may have changed how far the controls extend, so the bitmap size is worked out
    // before the repaint is asked for.
    callback->CalcBitmapSize();
    controls->InvalidateAll();
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

// Bit 1 of what records positions and bit 2 sizes, so 3 records both. Values are stored in the
// array order of the selection, which is the order ApplyTemplate hands them out in.
void TVTEdit::RecordTemplate(int what)
{
    if (!StudioProgram())
        return;
    // The four lists are emptied whatever is being recorded, so old sizes cannot be combined with
    // new positions. Recording with nothing selected therefore leaves no template.
    TemplateLeft().clear();
    TemplateTop().clear();
    TemplateWidth().clear();
    TemplateHeight().clear();
    for (VTControl* control : SelectedOf(Controls())) {
        if ((what & 1) != 0) {
            TemplateLeft().push_back(control->m_left);
            TemplateTop().push_back(control->m_top);
        }
        if ((what & 2) != 0) {
            TemplateWidth().push_back(control->m_width);
            TemplateHeight().push_back(control->m_height);
        }
    }
}

void TVTEdit::ApplyTemplate()
{
    VTControlArray* controls = Controls();
    if (!StudioProgram() || controls == nullptr)
        return;
    // The save comes before the first control is changed, and it also runs when the template turns
    // out to be empty.
    doTmpltSave();
    const bool positions = !TemplateLeft().empty();
    const bool sizes = !TemplateWidth().empty();
    // When positions and sizes are both recorded they have the same count, so either list can give
    // the length. The zero test that follows also protects the remainder operation below.
    const size_t n = positions ? TemplateLeft().size() : TemplateWidth().size();
    if (n == 0)
        return;
    size_t k = 0;
    for (VTControl* control : SelectedOf(controls)) {
        // The template repeats when more controls are selected than were recorded. With three
        // entries and five controls, the indexes are 0, 1, 2, 0, 1.
        const size_t at = k++ % n;
        if (positions && at < TemplateTop().size()) {
            control->m_left = static_cast<short>(TemplateLeft()[at]);
            control->m_top = static_cast<short>(TemplateTop()[at]);
        }
        if (sizes && at < TemplateWidth().size()) {
            control->m_width = static_cast<short>(TemplateWidth()[at]);
            control->m_height = static_cast<short>(TemplateHeight()[at]);
            // Called just for a changed size, after both dimensions have been stored. A change of
            // position is shown by the repaint at the end.
            control->NewDispGadget();
        }
    }
    // The positions were written straight into the fields, so the array is put in order after the
    // loop.
    controls->Sort();
    if (VTCallback* callback = Callback())
        callback->InvalidateVisible();
}

// ---- Control numbers ----------------------------------------------------------------------------

void TVTEdit::OnWJShowIDRange()
{
    // Cancelling the first question skips the second, and cancelling either one leaves the display
    // as it was.
    int start = 0, end = 0;
    if (!AskNumber("Enter the starting ID of the range of controls to display", start) ||
        !AskNumber("Enter the ending ID of the range of controls to display", end))
        return;
    ShowIDRange(start, end);
}

void TVTEdit::ShowIDRange(int start, int end)
{
    VTControlArray* controls = Controls();
    if (controls == nullptr)
        return;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        // Both ends belong to the range, so 10 to 12 shows controls 10, 11 and 12. Controls
        // outside it are hidden, including ones visible before, and an end below the start hides
        // the whole panel.
        if (control->m_id < start || control->m_id > end) {
            control->ShowWindow(0);
        } else {
            control->ShowWindow(1);
            control->Invalidate(false);
        }
    }
}

void TVTEdit::OnWJShiftIDOfSelectedControls()
{
    int amount = 0;
    if (AskNumber("Enter the amount to shift the selected control's ID numbers", amount))
        ShiftSelectedIds(amount);
}

void TVTEdit::ShiftSelectedIds(int amount)
{
    VTControlArray* controls = Controls();
    if (controls == nullptr)
        return;
    // A negative amount becomes its WORD complement, and the later additions wrap back: -3 is
    // stored as 65533, and 10 + 65533 comes out as 7.
    const auto shift = static_cast<WORD>(amount);
    for (VTControl* moved : SelectedOf(controls)) {
        for (int i = 0; i < controls->GetSize(); ++i)
            EachBlock(controls->GetAt(i), [&](VTCommon& block) {
                for (WORD& id : block.m_updateIds)
                    if (id == moved->m_id)
                        id = static_cast<WORD>(id + shift);
            });
        // The control's own number changes after the references to it, because the lambda above
        // compares against moved->m_id as it stands at that moment.
        moved->m_id = static_cast<WORD>(moved->m_id + shift);
    }
    if (m_pDoc != nullptr)
        m_pDoc->BuildControlsByID();
}

void TVTEdit::OnRenumberSelectedControls(bool reverse)
{
    int base = 0;
    if (AskNumber("Enter the base ID for renumbering the selected controls", base))
        RenumberSelected(base, reverse);
}

void TVTEdit::RenumberSelected(int base, bool reverse)
{
    std::vector<VTControl*> selected = SelectedOf(Controls());
    // Reversing changes who gets which number, not the numbers themselves. With base 100 and three
    // controls, the last one in array order gets 100 and the first gets 102.
    if (reverse)
        std::reverse(selected.begin(), selected.end());
    int number = base;
    for (VTControl* control : selected)
        RenumberSelectedControl(control, number++);
    // RenumberSelectedControl leaves the document's lookup alone, so it is rebuilt here once for
    // the whole batch.
    if (m_pDoc != nullptr)
        m_pDoc->BuildControlsByID();
}

// Gives one control a new number and adjusts the update references to its old number in the
// panel's bindings. A caller outside RenumberSelected has to rebuild the document's lookup itself.
void TVTEdit::RenumberSelectedControl(VTControl* control, int number)
{
    VTControlArray* controls = Controls();
    if (control == nullptr || controls == nullptr)
        return;
    // The old number is kept here because the whole array has to be searched for it.
    const WORD old = control->m_id;
    const auto renumbered = static_cast<WORD>(number);
    for (int i = 0; i < controls->GetSize(); ++i)
        EachBlock(controls->GetAt(i), [&](VTCommon& block) {
            const int count = block.m_updateCount;
            if (count == 0)
                return;
            // A count of 16 marks a range, not a list: the first two entries are its lowest and
            // highest number. Other nonzero counts mean that many separate entries.
            if (count == 16) {
                WORD& low = block.m_updateIds[0];
                WORD& high = block.m_updateIds[1];
                // A range that covered the old number is widened just enough to cover the new one,
                // and it is not narrowed. With 10 to 20, renumbering 15 to 25 gives 10 to 25,
                // while renumbering it to 12 changes nothing.
                if (old >= low && old <= high) {
                    if (renumbered < low)
                        low = renumbered;
                    else if (renumbered > high)
                        high = renumbered;
                }
                return;
            }
            // Stops after five entries even if the stored count is larger, so a bad count cannot
            // carry the loop past them.
            for (int n = 0; n < std::min(count, 5); ++n)
                if (block.m_updateIds[n] == old)
                    block.m_updateIds[n] = renumbered;
        });
    control->m_id = renumbered;
}

// ---- Control processors -------------------------------------------------------------------------

void TVTEdit::OnControlProcessors()
{
    if (!StudioProgram())
        return;
    WJControlProcessors dialog(this);
    // The check box starts from the choice kept in AllControls, which is written back after OK;
    // cancelling keeps the earlier choice.
    dialog.m_allControls = AllControls != 0 ? 1 : 0;
    if (RunAuthoringDialog(dialog) != IDOK)
        return;
    AllControls = dialog.m_allControls != 0 ? 1 : 0;
    // The chosen numbers are copied into a plain vector so that RunControlProcessors does not
    // depend on the dialog.
    std::vector<int> numbers;
    for (int i = 0; i < dialog.m_chosen.GetSize(); ++i)
        numbers.push_back(static_cast<int>(dialog.m_chosen[i]));
    RunControlProcessors(numbers);
}

void TVTEdit::RunControlProcessors(const std::vector<int>& numbers)
{
    // Works on a sorted copy, so the processors run in ascending order however they were picked:
    // 7, 2, 5 runs as 2, 5, 7. A number given twice runs twice.
    std::vector<int> ordered = numbers;
    std::sort(ordered.begin(), ordered.end());
    for (int number : ordered)
        ExecuteControlProcessor(number, false);
    if (VTControlArray* controls = Controls()) {
        // Processors may have moved or changed controls, so sorting and repainting wait until the
        // last one has finished.
        controls->Sort();
        controls->InvalidateAll();
    }
}

// ---- Communication modes and control information ------------------------------------------------

void TVTEdit::SetAllCommModes(int mode)
{
    if (VTControlArray* controls = Controls())
        for (int i = 0; i < controls->GetSize(); ++i)
            controls->GetAt(i)->SetCommMode(mode);
}

// The control must not be null. The address parameter is optional and, when given, receives just
// the remote address, which also appears in the returned text.
CString TVTEdit::ControlInfoText(VTControl* control, CString* address)
{
    int low = 0, high = 0;
    control->GetMinMax(low, high);
    // The document's record is preferred, and m_pSynth is used when there is no document. If the
    // pointer is null, the address is built with 0 as its instrument number.
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : m_pSynth;
    char text[1024];
    int length = std::snprintf(text, sizeof text,
                               "Following is information necessary for\nediting the selected control.\n\n"
                               "Control Id = %d\nMin, Max Values = %d, %d\n\n",
                               control->m_id, low, high);
    char remote[128];
    // Instrument 12 and control 34 give /VTXR/ID12/SetVal/Ctl34.
    std::snprintf(remote, sizeof remote, "/VTXR/ID%d/SetVal/Ctl%d", synth != nullptr ? synth->m_instrumentId : 0,
                  control->m_id);
    if (address != nullptr)
        *address = remote;
    auto append = [&](const char* format, int a, int b) {
        // Returns from snprintf are the length the text would have had, so length can pass the
        // buffer size after a cut. The test keeps the next write inside the buffer and also stops
        // after an error return.
        if (length >= 0 && length < static_cast<int>(sizeof text))
            length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), format, a, b);
    };
    if (length >= 0 && length < static_cast<int>(sizeof text))
        length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "OSC Addr = %s", remote);
    if (VTCommon* block = control->GetCommon(-1)) {
        // Controller and NRPN numbers are stored one higher than they are shown, which leaves 0
        // free to mean none. A stored 75 is printed as CC74.
        if (block->m_controller != 0)
            append("\nResponds to CC%d input", block->m_controller - 1, 0);
        // Both halves present give one joint message; the two branches below deal with a binding
        // that has just one of them.
        if (block->m_nrpnMsb != 0 && block->m_nrpnLsb != 0)
            append("\nReponds to NRPN MSB %d input\nResponds to NRPN LSB %d input", block->m_nrpnMsb - 1,
                   block->m_nrpnLsb - 1);
        else if (block->m_nrpnLsb != 0)
            append("\nResponds to NRPN LSB %d input", block->m_nrpnLsb - 1, 0);
        else if (block->m_nrpnMsb != 0)
            append("\nResponds to NRPN MSB %d input", block->m_nrpnMsb - 1, 0);
    }
    return CString(text);
}

void TVTEdit::CmOrganizeControlInfo()
{
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    if (current == nullptr)
        return;
    CString address;
    const CString text = ControlInfoText(current, &address);
    // The clipboard gets the bare address, ready to paste elsewhere, while the message box shows
    // the full text.
    if (m_pBasics != nullptr)
        m_pBasics->CopyTextToClipboard(this, address);
    ::MessageBox(this, text, "Control Information", MB_OK);
}

// ---- Template size ------------------------------------------------------------------------------

bool TVTEdit::TemplateRescalable() const
{
    if (m_pDoc == nullptr)
        return false;
    // The record keeps the character width and grid height the panel was laid out with. Rescaling
    // makes sense when both are known and at least one differs from the present value. The zero
    // tests also keep ResizeTemplate from dividing by zero.
    const VTWndo& record = m_pDoc->m_wndo;
    return record.m_charWidth != 0 && record.m_gridHeight != 0 &&
           (record.m_charWidth != static_cast<WORD>(SysCharW) || record.m_gridHeight != static_cast<WORD>(GridHeight));
}

void TVTEdit::ResizeTemplate()
{
    VTControlArray* controls = Controls();
    VTCallback* callback = Callback();
    if (m_pDoc == nullptr || controls == nullptr || callback == nullptr)
        return;
    // A record without the sizes it was laid out with cannot be scaled from.
    if (!TemplateRescalable())
        return;
    VTWndo& record = m_pDoc->m_wndo;
    // Horizontal and vertical factors are separate, since width follows the character width and
    // height the grid height. A panel laid out at width 8 and shown at width 10 gets fx = 1.25.
    const float fx = static_cast<float>(SysCharW) / static_cast<float>(record.m_charWidth);
    const float fy = static_cast<float>(GridHeight) / static_cast<float>(record.m_gridHeight);
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        CRect old;
        control->GetRect(old);
        // Adding a half before cutting off the fraction rounds positive values to the nearest
        // unit. At 1.25, a left of 13 gives 16.25 and becomes 16, and a width of 30 gives 37.5 and
        // becomes 38.
        control->m_left = static_cast<short>(static_cast<int>(control->m_left * fx + 0.5f));
        control->m_width = static_cast<short>(static_cast<int>(control->m_width * fx + 0.5f));
        control->m_top = static_cast<short>(static_cast<int>(control->m_top * fy + 0.5f));
        control->m_height = static_cast<short>(static_cast<int>(control->m_height * fy + 0.5f));
        callback->InvalidateRect(&old);
        control->OnSize();
        // OnScale gets the factors after the outer rectangle has been updated, so a control can
        // scale what it keeps beyond its position and size.
        control->OnScale(fx, fy);
    }
    // Recording the present sizes makes TemplateRescalable answer false, so a second call does not
    // scale the panel again.
    record.m_charWidth = static_cast<WORD>(SysCharW);
    record.m_gridHeight = static_cast<WORD>(GridHeight);
    callback->CalcBitmapSize();
}

// ---- The authoring commands' table --------------------------------------------------------------

bool TVTEdit::RunAuthoringCommand(UINT id)
{
    // True means the id belongs to this table, even if the user cancelled or the command had
    // nothing to act on. False is returned for an unknown id, so the caller can try it elsewhere.
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    if (id >= 25300 && id <= 25399) {
        PasteAsTypeAt(id);
        return true;
    }
    // The editor's Copy and Paste act on controls while authoring.
    if (m_wjMode && (id == 57634 || id == 57637)) {
        // Outside authoring these two ids are not caught here; they fall through the switch below
        // and return false.
        if (id == 57634)
            WJEditCopy();
        else
            WJPaste(0, nullptr);
        return true;
    }
    switch (id) {
    case 33476: {
        int amount = 0;
        if (AskNumber("Enter the amount to add to every control's ID number", amount))
            ShiftAllControlIds(amount);
        return true;
    }
    case 33477:
    case 33478:
    // The three ids follow one another, so subtracting the first gives modes 0, 1 and 2.
    case 33479: SetAllCommModes(static_cast<int>(id) - 33477); return true;
    case 33480: GlobalDefaults("Are you sure you want to ZERO all default values?", SetZeroDflt); return true;
    case 33481: GlobalDefaults("Are you sure you want to ASSIGN all default values?", AssignDflt); return true;
    case 33482:
        GlobalDefaults("Are you sure you want to move the currently assigned defaults into the data?",
                       DefaultsIntoData);
        return true;
    case 33483: AlignSelected(0); return true;
    case 33485: AlignSelected(1); return true;
    case 33486: EqualSizes(false, 0); return true;
    case 33487: EqualSizes(false, 1); return true;
    case 33489: EqualSizes(false, 2); return true;
    case 33490: EqualSizes(true, 0); return true;
    case 33491: EqualSizes(true, 1); return true;
    case 33492: EqualSizes(true, 2); return true;
    // The step has the opposite sign to dy because screen coordinates grow downward while up
    // should raise the value. For left and right, the sign of the step matches dx.
    case 33493: OnCntrlArrow(0, -1, 1); return true;
    case 33494: OnCntrlArrow(0, 1, -1); return true;
    case 33495: OnCntrlArrow(-1, 0, -1); return true;
    case 33496: OnCntrlArrow(1, 0, 1); return true;
    case 33498:
    case 33499:
    case 33500:
    case 33501: {
        // The tables are indexed by the distance from 33498, in the order up, down, left, right.
        // Id 33500 gives index 2: a move of -1 across while authoring, or a value step of -10
        // otherwise.
        static constexpr int kDx[] = {0, 0, -1, 1}, kDy[] = {-1, 1, 0, 0}, kStep[] = {10, -10, -10, 10};
        const int n = static_cast<int>(id) - 33498;
        if (m_wjMode) {
            // The larger move is one character cell per press and does not depend on the grid
            // setting.
            ShiftControls(kDx[n] * SysCharW, kDy[n] * SysCharH);
        } else if (current != nullptr) {
            current->DeltaVal(kStep[n], nullptr);
            current->TransmitOnRelease(nullptr);
        }
        return true;
    }
    case 33502:
    case 33503:
    case 33504:
    // The four ids run in the same order as the directions FocusMove expects, 0 for up through 3
    // for right.
    case 33505: FocusMove(static_cast<int>(id) - 33502); return true;
    case 33506: SizeControls(0, -1); return true;
    case 33507: SizeControls(0, 1); return true;
    case 33508: SizeControls(-1, 0); return true;
    case 33509: SizeControls(1, 0); return true;
    case 33515: OnCntrlPage(true); return true;
    case 33516: OnCntrlPage(false); return true;
    case 33517: OnCntrlHomeEnd(false); return true;
    case 33518: OnCntrlHomeEnd(true); return true;
    case 33535: OnWjInsertSpace(); return true;
    // The ids do not follow the order of the bits: this one records sizes, the next positions, and
    // the third both.
    case 33550: RecordTemplate(2); return true;
    case 33551: RecordTemplate(1); return true;
    case 33552: RecordTemplate(3); return true;
    case 33553: ApplyTemplate(); return true;
    case 33560: OnControlProcessors(); return true;
    case 33563: OnShowAndSelectControl(); return true;
    case 33564: OnWJShowIDRange(); return true;
    case 33565: OnWJShiftIDOfSelectedControls(); return true;
    case 33566: OnRenumberSelectedControls(false); return true;
    case 33620: OnRenumberSelectedControls(true); return true;
    case 173: CmOrganizeControlInfo(); return true;
    case 33473:
    case 33474:
        // Without controls there is nothing to show, yet the id still counts as handled. The
        // dialogs hold a reference to the array, which must outlive the modal loop.
        if (VTControlArray* controls = Controls()) {
            if (id == 33473) {
                CrossRefDlg dialog(*controls, this);
                RunAuthoringDialog(dialog);
            } else {
                CrossUseDlg dialog(*controls, this);
                RunAuthoringDialog(dialog);
            }
        }
        return true;
    case 137:
        // No template writer exists; the plug-in description is what a saved panel hands on.
        if (!TemplateImported())
            SaveTemplatePlugin();
        // Runs whether or not the plug-in description was written.
        doTmpltSave();
        return true;
    case kCmdResizeTemplate:
        // Repeats the mode and program tests from the menu update, since a command can arrive by
        // another route than an enabled menu item. The inspector is rebuilt because positions and
        // sizes may have changed.
        if (m_wjMode && StudioProgram()) {
            ResizeTemplate();
            RebuildInspector();
        }
        return true;
    case 138: OnTmpltSaveAs(); return true;
    case 33611: OnSavePanelBackup(); return true;
    case 33513: OnTmpltShowAll(); return true;
    case 33522: OnNameHelpEditor(); return true;
    case 33523: OnWjTechNotes(); return true;
    case 33524: OnCopyAsText(); return true;
    case 33529: OnJumpToWj(); return true;
    case 33531: OnOrganizeInit(); return true;
    case 33533: OnTextControlsAllCaps(); return true;
    case 33534: OnRemoveLinkedNumeric(); return true;
    case 33541: OnNameEntry(); return true;
    case 33545: SetCreateHidden(true); return true;
    case 33546: SetCreateHidden(false); return true;
    case 33554: OnAllKnobsToTransparent(); return true;
    case 33556: OnCreateUpdateLink(); return true;
    case 33626: OnParameterSelectAll(); return true;
    case 57632: WJEditClear(); return true;
    case 57635: OnEditCut(); return true;
    case 57639: WJPaste(1, nullptr); return true;
    case 33510: OnWJDuplicate(); return true;
    case 33512: WJPaste(2, nullptr); return true;
    case 33536: ClearCutControls(); return true;
    case 33588: OnEditCopyMacros(); return true;
    case 33589: OnEditPasteMacros(); return true;
    default: return false;
    }
}

bool TVTEdit::UpdateAuthoringCommand(UINT id, CCmdUI* ui)
{
    // Decides text and state for the ids in RunAuthoringCommand. An unknown id returns false and
    // leaves ui untouched, so another handler can still set it.
    VTCallback* callback = Callback();
    VTControl* current = callback != nullptr ? callback->GetCurrentGadget() : nullptr;
    VTControlArray* controls = Controls();
    const bool selected = IsOneOrMoreSelected();
    const bool clipboard = !CutControls().empty();
    const bool inspector = m_pWJListEdit != nullptr;
    bool enable = true;
    if (id >= 25200 && id <= 25399) {
        // 25200 on are the window's own menu; only the ones at the mouse are marked.
        if (id >= 25300)
            ui->SetFnDefined(TRUE);
        // Ids above 25360 are enabled whatever the mode. The others need authoring mode and a
        // filled clipboard: with an empty one, 25360 is grey and 25361 is not.
        ui->Enable(id > 25360 || (m_wjMode && clipboard) ? TRUE : FALSE);
        return true;
    }
    if (m_wjMode && (id == 57634 || id == 57637)) {
        ui->SetFnDefined(TRUE);
        if (id == 57637)
            ui->SetText("Paste Controls");
        // Copy needs something selected, and Paste needs something cut or copied earlier.
        ui->Enable((id == 57634 ? selected : clipboard) ? TRUE : FALSE);
        return true;
    }
    switch (id) {
    case 33476:
    case 33477:
    case 33478:
    case 33479:
    case 33480:
    case 33481:
    case 33482:
    case 33473:
    case 33474:
    case 33513:
    case 33523:
    case 33533:
    case 33535:
    case 33545:
    case 33546:
    case 33554:
    // The ids in this group keep the starting value of enable, so they are available in whatever
    // state the editor is.
    case 33560: break;
    case 33483:
    case 33485:
    case 33486:
    case 33487:
    case 33490:
    case 33491: enable = selected; break;
    case 33489:
    // These two take their size from the current control, so a selection alone is not enough.
    case 33492: enable = selected && current != nullptr; break;
    case 33493:
    case 33494:
    case 33495:
    case 33496:
    case 33498:
    case 33499:
    case 33500:
    case 33501: enable = CntrlArrowEnabled(); break;
    case 33502:
    case 33503:
    case 33504:
    case 33505: enable = (m_pDoc == nullptr || m_pDoc->NoLayerStates()) && current != nullptr; break;
    case 33506:
    case 33507:
    case 33508:
    case 33509:
    case 33522:
    case 33529:
    case 33563:
    case 33564:
    case 33565: enable = m_wjMode; break;
    case 33510:
    case 33534: enable = m_wjMode && current != nullptr; break;
    case 33515:
    case 33516:
    case 33517:
    case 33518: enable = CntrlHomeEnabled(); break;
    case 33524: enable = !IsSingleInstrument(); break;
    case 33531: {
        enable = selected;
        // A control with an empty name keeps the item's existing text. The precision limits the
        // name to 255 characters, so the whole line fits the 300-byte buffer.
        if (current != nullptr && current->m_name[0] != 0) {
            char text[300];
            std::snprintf(text, sizeof text, "Init %.255s", current->m_name);
            ui->SetText(text);
        }
        break;
    }
    case 33541:
    case 33566:
    case 33620:
    case 57632:
    case 57635: enable = m_wjMode && selected; break;
    case 33550:
    case 33551:
    case 33552: enable = inspector && selected; break;
    case 33553: {
        const bool positions = !TemplateLeft().empty();
        const bool sizes = !TemplateWidth().empty();
        enable = inspector && (positions || sizes);
        ui->SetText(positions && sizes ? "Apply Position and Size\tShift+Ctrl_Z"
                    : positions        ? "Apply Position\tShift+Ctrl+Z"
                                       : "Apply\tShift+Ctrl+Z");
        break;
    }
    // A link needs a source and a target, hence at least two selected controls.
    case 33556: enable = SelectedOf(controls).size() >= 2; break;
    case 33626: enable = controls != nullptr && controls->GetSize() > 0; break;
    case 33536: enable = clipboard; break;
    case 33512: enable = m_wjMode && clipboard; break;
    case 57639:
        // The same id pastes from two clipboards: controls while authoring, parameters otherwise.
        enable = m_wjMode ? clipboard : !ParameterClipboard().empty() && !IsSingleInstrument();
        break;
    case 173: enable = current != nullptr; break;
    case 137:
        enable = m_wjMode;
        ui->SetText("Save Panel");
        break;
    case kCmdResizeTemplate: enable = m_wjMode && StudioProgram() && TemplateRescalable(); break;
    case 138:
        enable = m_wjMode;
        ui->SetText("Save a Copy of the Panel As...");
        break;
    case 33611: {
        ui->SetText("Save a Backup of the Panel");
        const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
        enable = synth != nullptr && synth->m_defn[0] != 0;
        break;
    }
    default: return false;
    }
    // Reached just by ids the switch knows, because the default case has already returned.
    ui->SetFnDefined(TRUE);
    ui->Enable(enable ? TRUE : FALSE);
    return true;
}

// ---- The plug-in parameter description ----------------------------------------------------------

bool TVTEdit::SaveTemplatePlugin()
{
    VTControlArray* controls = Controls();
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    char ini[1024] = {};
    // With no panel, instrument or ini path there is nothing to describe, and that is reported as
    // success, not as a failed save.
    if (controls == nullptr || synth == nullptr || !GetInstrumentInfoIniStr(ini, sizeof ini))
        return true;
    const int type = synth->m_instrumentId;
    auto write = [&ini](const std::string& section, const std::string& key, long long value) {
        InstrumentIniWrite(section.c_str(), key.c_str(), std::to_string(value).c_str(), ini);
    };
    // The section lists instrument numbers under the keys 0 to Count - 1. The search stops at the
    // first match, so saving the same panel again does not add a second entry.
    const int count = InstrumentIniInt("Components", "Count", 0, ini);
    bool listed = false;
    for (int i = 0; i < count && !listed; ++i)
        listed = InstrumentIniInt("Components", std::to_string(i).c_str(), -1, ini) == type;
    if (!listed) {
        // The new entry takes the old count as its key, as keys start at 0. With a count of 3, the
        // type is stored under 3 and the count becomes 4.
        write("Components", std::to_string(count), type);
        write("Components", "Count", count + 1);
    }
    const std::string editor = "Editor " + std::to_string(type);
    // Numbers the written bindings across the whole panel, not per control, and grows only after a
    // binding has been stored. Skipped backgrounds and null bindings therefore leave no gaps in
    // the keys.
    int n = 0;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        if (control->isAllBackground())
            continue;
        for (int b = 0; b < control->GetNumCommon(); ++b) {
            VTCommon* block = control->GetCommon(b);
            if (block == nullptr)
                continue;
            const int id = block->m_vstId;
            write(editor, std::to_string(n), id);
            // Details are stored by instrument and parameter number, so instrument 12 and
            // parameter 345 use the section Common 12:345. Bindings that share a parameter number
            // write to the same section, and the last one's values remain.
            const std::string common = "Common " + std::to_string(type) + ":" + std::to_string(id);
            char name[256] = {};
            control->VstParameterName(static_cast<unsigned long>(id), name);
            InstrumentIniWrite(common.c_str(), "Name", name, ini);
            write(common, "Min", block->m_min);
            write(common, "Max", block->m_max);
            write(common, "Dflt", block->m_default);
            write(common, "Togl", control->m_type == 1 ? 1 : 0);
            ++n;
        }
    }
    // Written after the loop, when the number of stored bindings is known.
    write(editor, "Count", n);
    return true;
}

// ---- The control-type menu of a double click on the empty panel --------------------------------

bool TVTEdit::BuildControlTypeMenu(CMenu& menu)
{
    const std::vector<ControlInfo*>& types = AppControls();
    // An empty type list is reported and gives false before any menu is created.
    if (types.empty()) {
        if (m_pBasics != nullptr)
            m_pBasics->MonitorMsg("Error! No controls found!");
        return false;
    }
    if (!menu.CreatePopupMenu())
        return false;
    // A template may restrict itself to the text and picture kinds.
    const bool restricted = m_pDoc != nullptr && m_pDoc->m_wndo.m_reserved9 != 0;
    for (size_t i = 0; i < types.size(); ++i) {
        const ControlInfo* info = types[i];
        if (info == nullptr || (restricted && info->m_typeId != 8 && info->m_typeId != 9))
            continue;
        // The id carries the index in the full type list, not the place in the menu. When a
        // restricted template leaves types out, index 8 still gives 25008, so an id can be turned
        // back into its type.
        menu.AppendMenu(MF_STRING, 25000 + static_cast<UINT>(i), info->m_name);
    }
    return true;
}

bool TVTEdit::ControlTypeMenuAt(CPoint point)
{
    // False means the double click is not for this menu: the editor is not authoring, the program
    // is of another kind, or the point is on a control.
    if (!m_wjMode || !StudioProgram() || IsInVTGadgetWindow(point, false) != nullptr)
        return false;
    CMenu menu;
    if (BuildControlTypeMenu(menu)) {
        POINT cursor{};
        GetCursorPos(&cursor);
        // TrackPopupMenu takes screen coordinates, so the cursor position is read afresh instead
        // of using point. It is kept in m_menuPoint because the chosen command arrives later, when
        // the mouse may have moved.
        m_menuPoint = CPoint(cursor.x, cursor.y);
        menu.TrackPopupMenu(7, cursor.x, cursor.y, this);
        // Posting an empty message after TrackPopupMenu is a common Win32 habit that makes the
        // window go through its queue once more after the menu closes.
        PostMessage(0);
    }
    // The click counts as handled even if the menu could not be built.
    return true;
}
