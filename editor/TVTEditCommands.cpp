// TVTEdit: the message map, which window message reaches which handler, and the command table
// with the rule that decides each menu item's state.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "midi/DataFileTransfer.h"

namespace {

// Commands the map takes whose handlers come with later parts of the editor: their items are
// the editor's (marked) but stay disabled, and choosing one does nothing.
constexpr UINT kNotYet[] = {33520};

bool NotYet(UINT id) { return std::find(std::begin(kNotYet), std::end(kNotYet), id) != std::end(kNotYet); }

// Commands that open a dialog (TVTEditDialogs.cpp).
bool OpensDialog(UINT id)
{
    // This list affects the menu state alone. The dialogs themselves are opened by RunCommand, so
    // a new dialog command needs an entry in both places.
    return id == 171 || id == 172 || (id >= 158 && id <= 167) || id == 33574 || id == 33555 ||
           id == 33471 || id == 33547 || id == 33472 || id == 33514 || id == 33521 ||
           id == 33497 || id == 33519;
}

// Commands taken that do nothing: enabled, or (144) always disabled.
bool TakenIdle(UINT id)
{
    return id == 140 || id == 144 || (id >= 33581 && id <= 33583) || (id >= 33628 && id <= 33635);
}

CPoint MousePoint(LPARAM lParam)
{
    // The halves go through short to keep their sign: 0xFFFF becomes -1, not 65535. Such positions
    // arrive when the mouse is captured and the pointer is left of or above the window.
    return CPoint(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
}

}  // namespace

// ---- Message map --------------------------------------------------------------------------------

int TVTEdit::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Decoded ahead of the switch for the mouse messages; for other messages these two values may
    // mean nothing. A case that returns has dealt with the message, while one that breaks passes
    // it on to CWnd::MessageMap.
    const CPoint point = MousePoint(lParam);
    const auto flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_COMMAND:
        // A high word of zero is a menu choice. Accelerators and control notifications carry
        // something else there and go to the base class, as do ids that RunCommand does not take.
        if ((wParam >> 16) == 0 && RunCommand(static_cast<UINT>(wParam & 0xFFFF)))
            return 1;
        break;
    case WM_UPDATE_CMDUI: {
        auto* ui = reinterpret_cast<CCmdUI*>(lParam);
        // When UpdateCommand returns false the item's state is left to the base class.
        if ((wParam >> 16) == 0 && ui != nullptr && UpdateCommand(static_cast<UINT>(wParam), ui))
            return 1;
        break;
    }
    case WM_CLOSE: OnClose(); return 1;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, point); return 1;
    // The timers are woken after the handler, so that work the press has just created is there to
    // be found.
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point); WakeTimers(); return 1;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, point); return 1;
    // The handler's own result is returned, because a window procedure reports failed creation
    // through this value.
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY: CWnd::OnDestroy(); return 1;
    case WM_LBUTTONUP: OnLButtonUp(flags, point); WakeTimers(); return 1;
    case WM_MBUTTONUP: OnMButtonUp(flags, point); return 1;
    case WM_RBUTTONUP: OnRButtonUp(flags, point); return 1;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HANDLE>(wParam)); return 1;
    case WM_ACTIVATE:
        OnActivate(flags, FromHandlePermanent(reinterpret_cast<HWND>(lParam)), FALSE);
        return 1;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // A scroll bar of its own is no control: the handlers take null for it.
        auto* bar = reinterpret_cast<CScrollBar*>(lParam != 0 ? FromHandlePermanent(reinterpret_cast<HWND>(lParam)) : nullptr);
        // A message naming this window as its scroll bar is treated like one without a control, so
        // the handlers need to know just one form.
        if (bar != nullptr && reinterpret_cast<CWnd*>(bar) == this)
            bar = nullptr;
        const auto code = static_cast<UINT>(wParam & 0xFFFF);
        const auto position = static_cast<UINT>((wParam >> 16) & 0xFFFF);
        if (message == WM_HSCROLL)
            OnHScroll(code, position, bar);
        else
            OnVScroll(code, position, bar);
        return 1;
    }
    case WM_MDIACTIVATE: {
        CWnd* activated = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        // lParam is the window being activated and wParam the one losing activation. The test for
        // zero keeps a missing window from matching a frame handle that is also null.
        OnMDIActivate(lParam != 0 && reinterpret_cast<HWND>(lParam) == GetFrameWnd(), activated,
                      FromHandlePermanent(reinterpret_cast<HWND>(wParam)));
        return 1;
    }
    case WM_PAINT: OnPaint(); return 1;
    case WM_SIZE:
        OnSize(flags, static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
        return 1;
    case WM_SETFOCUS: OnSetFocus(FromHandlePermanent(reinterpret_cast<HWND>(wParam))); return 1;
    case WM_KILLFOCUS: OnKillFocus(FromHandlePermanent(reinterpret_cast<HWND>(wParam))); return 1;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, point); WakeTimers(); return 1;
    case 233: OnParentNotify(flags, lParam); return 1;
    case 234:
        OnMenuSelect(static_cast<UINT>(wParam & 0xFFFF), static_cast<UINT>((wParam >> 16) & 0xFFFF),
                     reinterpret_cast<HMENU>(lParam));
        return 1;
    case 236: CWnd::OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), 0, FALSE); return 1;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 1;
    // The pointer's moves and presses may give a control timer work: a button's release, hovering.
    case WM_MOUSEMOVE: OnMouseMove(flags, point); WakeTimers(); return 1;
    case WM_MOUSEWHEEL:
        // The low word holds the key flags and the high word the wheel's turn, which needs its
        // sign: 0xFF88 is -120, a turn towards the user.
        OnMouseWheel(static_cast<UINT>(wParam & 0xFFFF), static_cast<short>((wParam >> 16) & 0xFFFF),
                     CPoint(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF)));
        return 1;
    case WM_MOUSELEAVE:
        // The value shown belongs to the control under the pointer, which has left.
        if (IsValueTipShowing())
            HideValueTip();
        // Windows ends its tracking when it sends this message, so the flag must be cleared for
        // tracking to be requested again.
        m_trackingMouse = 0;
        WakeTimers();  // a hover look to take back
        // Breaks instead of returning, so the base class sees the pointer leave as well.
        break;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>(lParam));
        return 1;
    default:
        // The eight messages index the eight entries of the table: 237 and 238 both give kind 1,
        // 239 gives 2, and 244 gives 7. The range test and the table's length must stay in step.
        if (message >= 237 && message <= 244) {
            static constexpr UINT kKinds[] = {1, 1, 2, 3, 4, 5, 6, 7};
            return static_cast<int>(reinterpret_cast<intptr_t>(
                CWnd::OnCtlColor(reinterpret_cast<CDC*>(wParam), FromHandlePermanent(reinterpret_cast<HWND>(lParam)),
                                 kKinds[message - 237])));
        }
        break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

// ---- Command states -----------------------------------------------------------------------------

bool TVTEdit::UpdateCommand(UINT id, CCmdUI* ui)
{
    // The checks run in order and the first that takes the id settles the item, returning true.
    // False leaves the item to the base class. Without a document the environment counts as 0 and
    // the editor as outside a set.
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    const bool inSet = m_pDoc != nullptr && m_pDoc->inGroup();
    const int environment = basics != nullptr ? basics->MainEnvironment(-1) : 0;
    // Run-time menus: never marked.
    if ((id >= 15800 && id <= 18801) || (id >= 25000 && id <= 25199)) {
        EnablePopupMenu(id, ui);
        return true;
    }
    if (id >= 26000 && id <= 29999) {
        // Unlike the run-time menus above, these items are marked as the editor's before the
        // shared value rule sets their state.
        ui->SetFnDefined(TRUE);
        EnablePopupMenu(id, ui);
        return true;
    }
    if (id == 134) {
        ui->Enable(FALSE);
        return true;
    }
    // The authoring and patch tables are asked early, so an id they take does not reach the rules
    // below. RunCommand asks their counterparts early too.
    if (UpdateAuthoringCommand(id, ui) || UpdatePatchCommand(id, ui))
        return true;
    if ((id == 57603 || id == 57604) && PassesFileToSet()) {
        // The set window gives the state; the item stays the editor's so the choice comes here.
        m_pGrpWnd->OnCmdMsg(id, 0, nullptr, ui);
        ui->SetFnDefined(TRUE);
        return true;
    }
    if (IsDocumentCommand(id) && id != 57602) {
        ui->SetFnDefined(TRUE);
        UpdateDocumentCommand(id, ui);
        return true;
    }
    if (id == 57602) {
        // Outside a set this item is enabled without being marked. Inside one, the set window
        // answers for it, and without such a window the id counts as not taken.
        if (!inSet) {
            ui->Enable(TRUE);
            return true;
        }
        return m_pGrpWnd != nullptr && m_pGrpWnd->OnCmdMsg(id, 0, nullptr, ui) != 0;
    }
    // The gate to the switch below: an id missing from this list returns before its case is
    // reached, so a new command has to be added here as well.
    const bool taken = NotYet(id) || TakenIdle(id) || OpensDialog(id) || (id >= 25300 && id <= 25399) ||
                       (id >= 26000 && id <= 29999) || (id >= 117 && id <= 125) ||
                       (id >= 407 && id <= 417) || id == 57607 || id == 33585 || id == 33586 ||
                       id == 33587 || id == 33593 || id == 33640 || id == 33641 || id == 33637 ||
                       id == 33642 || id == 1011 || id == 128 || id == 107 || id == 400 ||
                       id == 33570 || id == 33588 || id == 33589 || id == 33475 || id == 33525 ||
                       id == 33528 || id == 146;
    if (!taken)
        return false;
    ui->SetFnDefined(TRUE);
    // Commands are enabled by default, and the switch holds the exceptions and the items with a
    // check mark or text of their own.
    bool enable = true;
    switch (id) {
    // The single-instrument editor selects no controls.
    case 107:
        // Without basics the program type cannot rule the command out, but a selection is still
        // required.
        enable = (basics == nullptr || basics->MainProgramType(-1) != VTBasics::kSingleInstrumentProgram) &&
                 IsOneOrMoreSelected();
        break;
    case 57607: ui->SetText("Capture to Clipboard"); break;
    case 33593: enable = inSet; break;
    case 33642: ui->SetText(""); break;
    case 128: enable = environment == 0; break;
    case 122:
    case 123:
    case 124:
    // Loading is offered only for a slot that has been filled. Ids 122 to 125 are slots 0 to 3, so
    // 124 asks about slot 2.
    case 125: enable = m_pDoc != nullptr && m_pDoc->BufferSaved(static_cast<int>(id) - 122); break;
    case 400: enable = m_pDoc != nullptr && m_pDoc->GetDataFile() != nullptr; break;
    case 144:
    case 33588:
    case 33589: enable = false; break;
    case 33525:
        enable = m_wjMode;
        // The check mark shows the setting even while the item is disabled.
        ui->SetCheck(m_fullControlSelect != 0);
        break;
    case 33528: ui->SetCheck(m_gridEnable); break;
    case 172: enable = IsOneOrMoreSelected(); break;
    // The undo history needs at least one stored backup to show.
    case 33574: enable = m_pDoc != nullptr && !m_pDoc->m_backups.empty(); break;
    case 33471:
    case 33514:
    case 33519: enable = m_wjMode; break;
    case 33521: enable = m_wjMode && m_pDoc != nullptr && m_pDoc->m_hasCustomSkin != 0; break;
    case 33555: enable = m_wjMode && IsOneOrMoreSelected(); break;
    case 33497:
        enable = WJEnableAllowed();
        // The mark is set only where authoring can be switched; elsewhere the item is just
        // disabled.
        if (enable)
            ui->SetCheck(m_wjMode);
        break;
    case 146: enable = !m_isPluginView && !(m_pDoc != nullptr && m_pDoc->PluginBuild()); break;
    default: break;
    }
    // Comes after the switch so that it overrides whatever a case decided.
    if (NotYet(id))
        enable = false;
    ui->Enable(enable ? TRUE : FALSE);
    return true;
}

// ---- Commands -----------------------------------------------------------------------------------

bool TVTEdit::IsSeparateEditor()
{
    // Without a window there is no parent to ask about, and a plugin view does not count as
    // separate.
    if (m_isPluginView || m_hWnd == nullptr)
        return false;
    CWnd* parent = GetParent();
    // The editor is separate when exactly one window, its frame, stands between it and the owner
    // window.
    return parent != nullptr && parent->GetParent() == m_pOwnerWnd;
}

// True for an editor shown inside its set's window, with no plugin environment. UpdateCommand and
// RunCommand share this test, so the window that gives the state of 57603 and 57604 is also the
// one that receives the choice.
bool TVTEdit::PassesFileToSet()
{
    return m_pDoc != nullptr && m_pDoc->inGroup() && m_pGrpWnd != nullptr && m_pDoc->m_pluginEnvironment == 0 &&
           !IsSeparateEditor();
}

// True means the id was taken, even when a missing document or window left nothing to do; false
// lets MessageMap pass the command on. The order matters: the set window comes first, then the
// authoring and patch commands, the idle ids, the document commands, and last the editor's own
// ids.
bool TVTEdit::RunCommand(UINT id)
{
    if ((id == 57603 || id == 57604) && PassesFileToSet()) {
        m_pGrpWnd->SendMessage(WM_COMMAND, id, 0);
        return true;
    }
    if (RunAuthoringCommand(id) || RunPatchCommand(id))
        return true;
    if (NotYet(id) || TakenIdle(id) || (id >= 25300 && id <= 25399) || (id >= 26000 && id <= 29999))
        return true;
    if (IsDocumentCommand(id)) {
        RunDocumentCommand(id);
        return true;
    }
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    const int port = synth != nullptr ? synth->m_portOut : 0;
    // A channel chosen in the editor, 0 or higher, wins; otherwise the synth's audition channel is
    // used, and 0 without a synth. With m_midiChannel at -1 and an audition channel of 9, notes go
    // to 9.
    const int channel = m_midiChannel >= 0 ? m_midiChannel : synth != nullptr ? synth->m_auditionChannel : 0;
    // Notes that would go nowhere: say so rather than nothing.
    if (id >= 407 && id <= 417 && basics != nullptr && TellNoPortForNotes(*basics, this, synth, port))
        return true;
    // Saving uses ids 117 to 120 for slots 0 to 3, the same slots that 122 to 125 load.
    if (id >= 117 && id <= 120) {
        if (m_pDoc != nullptr)
            m_pDoc->BufferSave(static_cast<int>(id) - 117);
        return true;
    }
    if (id >= 122 && id <= 125) {
        if (m_pDoc != nullptr)
            m_pDoc->BufferLoad(static_cast<int>(id) - 122);
        return true;
    }
    // The ids count up from note 0, so 413 plays note 3. The port was checked above, before any of
    // the note commands is reached.
    if (id >= 410 && id <= 417) {
        if (basics != nullptr)
            basics->PlayNotePort(static_cast<int>(id) - 410, channel, port);
        return true;
    }
    // Ten consecutive ids become jump numbers 0 to 9.
    if (id >= 158 && id <= 167) {
        CmSetJump(static_cast<int>(id) - 158);
        return true;
    }
    switch (id) {
    case 171: CmSelectParameters(); return true;
    case 172: CmCreateParameterList(); return true;
    case 33574: OnEditUndoHistory(); return true;
    case 33555: OnApplyMacro(); return true;
    case 33471: OnGlobalMacros(); return true;
    case 33547: OnPasteOverride(); return true;
    case 33472: OnBitmapList(); return true;
    case 33514: OnTmpltGlobalParms(); return true;
    case 33521: OnCustomSkin(); return true;
    case 33497:
        // Asked again because a command message can arrive without the menu item's state having
        // been asked for. The authoring check for 33519 below has the same purpose.
        if (WJEnableAllowed())
            OnWJEnable();
        return true;
    case 33519:
        if (m_wjMode)
            OnBlockSetup();
        return true;
    case 57607: AfxCopyWindowToClipboard(this, m_bitmapWidth, m_bitmapHeight); return true;
    case 33585: SendMessage(33055, 1, 0); return true;
    case 33586:
        if (m_pDoc != nullptr && m_pDoc->inGroup() && m_pFileViewWnd != nullptr)
            m_pFileViewWnd->PostMessage(33097);
        return true;
    case 33587:
        if (m_pOwnerWnd != nullptr)
            m_pOwnerWnd->SendMessage(32871);
        return true;
    case 33593:
        if (m_pGrpWnd != nullptr)
            m_pGrpWnd->PostMessage(33187);
        return true;
    case 33640:
    case 33641:
        if (m_pOwnerWnd != nullptr)
            m_pOwnerWnd->SendMessage(id == 33640 ? 32869 : 32870);
        return true;
    case 33637: {
        VTDoc* parent = m_pDoc != nullptr ? m_pDoc->GetParentDoc() : nullptr;
        // Either step may give null: the document may have no parent, or the parent no window. The
        // command still counts as taken.
        if (CWnd* window = parent != nullptr ? parent->GetDocWnd() : nullptr)
            window->SendMessage(33211);
        return true;
    }
    case 33642:
    case 128:
    case 146: return true;
    case 1011: CWnd::OnHelpFinder(); return true;
    case 107: EdHiAllX(1); return true;
    case 400:
        if (m_pDoc == nullptr)
            return true;
        // The patch would go nowhere: say so rather than nothing. (A host takes what is sent.)
        if (VTBasics::Environment != 3 && synth != nullptr && !m_pDoc->OutPortOpen()) {
            TellNoMidiPort(this, synth, false);
            return true;
        }
        m_pDoc->MidiSend();
        return true;
    case 407:
    case 408:
        if (basics != nullptr)
            basics->PlayTonesPort(id == 407 ? 0 : 1, channel, port);
        return true;
    case 409:
        if (basics != nullptr)
            basics->PlayLastNotePort(channel, port);
        return true;
    case 33570:
        // Ends a drag by clearing its mode and giving up the mouse capture, so that pointer
        // messages go to the window under the pointer again.
        m_dragMode = 0;
        ReleaseCapture();
        return true;
    case 33475: ::MessageBox(this, "GadgettoTop should never be called!", nullptr, MB_OK); return true;
    // A non-zero value of whatever size becomes 0, and zero becomes 1.
    case 33525: m_fullControlSelect = m_fullControlSelect != 0 ? 0 : 1; return true;
    case 33528: m_gridEnable = !m_gridEnable; return true;
    default: return false;
    }
}
