// TVTBankWindow: the message map, the command table with its update rules, and the commands of
// the window itself (transfers, transmit bits, bank init, opening into the bank, names).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bank/BankOpsSupport.h"
#include "bank/BankModule.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/LayerServices.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "midi/DataFileTransfer.h"
#include "midi/OtAMidi.h"

namespace {

using bankops::kNameEntry;

using namespace bankcmd;

// The bank's extension ("*" without one) and the folder the open dialogs start in: the data
// folder joined with the instrument's subfolder.
void OpenDialogStart(VTBasics* basics, const Synth* synth, char (&extension)[8], char (&start)[256])
{
    std::snprintf(extension, sizeof extension, "*");
    // At most four characters are taken, so the field may be full without a closing zero.
    if (synth->m_romExtension[0] != 0)
        std::snprintf(extension, sizeof extension, "%.4s", synth->m_romExtension);
    start[0] = 0;
    basics->MainGetDataPath(start, 120);
    // One byte longer than the field and zeroed, so the folder name is terminated even when it
    // fills the field completely.
    char sub[sizeof synth->m_folder + 1] = {};
    std::memcpy(sub, synth->m_folder, sizeof synth->m_folder);
    FileAppendPath(start, sub);
}

}  // namespace

// ---- Update rules -------------------------------------------------------------------------------

bool TVTBankWindow::UpdateCommand(UINT id, CCmdUI* ui)
{
    // Decides the state of one command: the facts shared by many rules are gathered first, then
    // the switch picks the rule and may set a text or tick. Without basics the program type counts
    // as 5, which disables a good part of the commands.
    const int type = basics != nullptr ? basics->MainProgramType(-1) : 5;
    const bool plugin = basics != nullptr && basics->MainEnvironment(-1) != 0;
    const int selected = grid.GetSelCount();
    const bool someSelected = selected > 0;
    const bool defined = EachSelectedIsDefined();
    // True for a bank that handles patches one by one; the transmit commands need this and, except
    // for selecting, a transmit table as well.
    const bool perPatch = synth != nullptr && synth->m_usesPatchBits != 0;
    const bool tdef = dataFile != nullptr && dataFile->m_pTdef != nullptr;
    // Commands whose case changes nothing stay enabled.
    bool enable = true;
    switch (id) {
    case kCopy: enable = someSelected && defined; break;
    case kPaste:
    case kSwap: enable = doc->ZDPasteEnable(); break;
    case kClear: enable = someSelected && !IsRom(); break;
    case kSelectAll:
    case kDeselectAll:
    case kSelectFour: break;
    case kRotateUp:
    case kRotateDown:
    // These three work on an order, so they need at least two selected patches.
    case kInvert: enable = selected >= 2 && !IsRom() && type != 5; break;
    case kRestore: enable = doc->snapshot != nullptr && someSelected && type != 5; break;
    case kEdit:
        enable = selected == 1 && defined && GetLinkID() != 0 && doc->pluginEnvironment == 0 &&
                 !plugin && reinterpret_cast<const BYTE*>(synth)[350] == 0 && type != 5;
        break;
    case kEditMode: break;
    case kMoveTo: enable = doc->pluginEnvironment == 0 && defined && !plugin && type != 5; break;
    case kCrossReference:
        enable = type != 2 && type != 5 && synth != nullptr && synth->m_bankSelect1 != 0 && InSet();
        break;
    case kSysExView: enable = !plugin && type != 5; break;
    case kSettings: break;
    case kAuditionCheck:
    case kTonesChord:
    case kTonesSequence: enable = type != 5; break;
    case kSendSelected:
    case kSendSelected2:
        // Inside a set the set's window answers for this command, so its result is returned and no
        // state is set here.
        if (setWnd != nullptr)
            return setWnd->SendMessage(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(ui)) != 0;
        ui->SetText(SendSelectedText());
        enable = MidiSendEnable() != 0;
        break;
    case kTransmit: {
        if (setWnd != nullptr)
            return setWnd->SendMessage(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(ui)) != 0;
        char text[80];
        std::snprintf(text, sizeof text, "Transmit %.26s", synth != nullptr ? synth->m_model : "");
        ui->SetText(text);
        // Sending needs an instrument that can transmit, a bank that is not ROM, no host data from
        // GetOPTData and at least one output port.
        enable = basics != nullptr && synth != nullptr && basics->canTransmit(synth) &&
                 !IsRom() && basics->GetOPTData() == nullptr &&
                 TransportServices().OutPortCount() > 0;
        break;
    }
    case kGet: {
        char text[80];
        // The text follows what OnGetFromInstrument will do: with m_usesPatchBits at 1 and a
        // selection it asks for those patches, otherwise for the whole bank.
        if (perPatch && synth->m_usesPatchBits == 1 && someSelected)
            std::snprintf(text, sizeof text, "Get the selected %.26s elements", synth->m_model);
        else
            std::snprintf(text, sizeof text, "Get %.26s", synth != nullptr ? synth->m_model : "");
        ui->SetText(text);
        enable = basics != nullptr && synth != nullptr && basics->canReceive(synth) &&
                 isMidiInAndOutPorts() != 0;
        break;
    }
    case kTransmitAll: enable = perPatch && tdef; break;
    case kTransmitSelected: enable = perPatch && tdef && someSelected; break;
    case kTransmitUnselected:
        // Pointless when all patches are selected, since none would be left to transmit.
        enable = perPatch && tdef && selected < static_cast<int>(PatchCount());
        break;
    case kSelectTransmitted: enable = perPatch && dataFile->m_tdefLen != 0; break;
    case kImportNames: enable = dataFile != nullptr && dataFile->m_pName != nullptr && someSelected; break;
    case kCopyAsText: enable = type != 5; break;
    case kMix: enable = RandomizationEnable() != 0; break;
    case kMixAll: enable = MixAllEnable() != 0; break;
    case kBlend: enable = doc->BlendEnable(busy != 0); break;
    case kMorph: enable = MorphEnable() != 0; break;
    case kGenerate: enable = Gen4Enable() != 0; break;
    case kName: enable = someSelected && defined && !IsRom(); break;
    case kAutoName: enable = !IsRom() && type != 5; break;
    case kSort: {
        ui->SetText("Sort Bank by Name\tAlt+Ctrl+S");
        bool all = !IsRom();
        // Sorting needs a name for each patch, so the loop stops at the first undefined one and
        // leaves the command disabled. A ROM bank skips the loop.
        for (unsigned i = 0; all && i < PatchCount(); ++i)
            all = IsDefined(static_cast<int>(i));
        enable = all;
        break;
    }
    case kUndo: enable = type != 5 && doc->backups.GetSize() > 0; break;
    case kFind: enable = type != 5; break;
    case kFindAgain: enable = findText[0] != 0 && type != 5; break;
    case kSave:
        if (setWnd != nullptr)
            return setWnd->SendMessage(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(ui)) != 0;
        ui->SetText("&Save");
        break;
    case kSaveAs:
        if (setWnd != nullptr)
            return setWnd->SendMessage(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(ui)) != 0;
        // Outside a set, Save As takes its text from the same lines as Save Copy.
        [[fallthrough]];
    case kSaveCopy: {
        char text[80];
        std::snprintf(text, sizeof text, plugin ? "Save a Copy of %.26s As..." : "Save %.26s As...",
                      synth != nullptr ? synth->m_model : "");
        ui->SetText(text);
        break;
    }
    case kPrint: ui->SetText("Print"); break;
    case kDragSwap:
    case kDragPaste:
    case kDragInsert:
        // The three modes behave like radio items: the tick goes to the one whose distance from
        // kDragSwap equals the current mode. The ids must therefore stay consecutive and in mode
        // order.
        ui->SetCheck(basics != nullptr && basics->MainBankDnDMode(-1) == static_cast<int>(id - kDragSwap));
        break;
    case kDragExtPaste:
    case kDragExtInsert:
        ui->SetCheck(basics != nullptr &&
                     basics->MainBankDnDExtMode(-1) == static_cast<int>(id - kDragExtPaste));
        break;
    default:
        // Commands listed here are known and stay enabled without a rule of their own.
        if ((id >= kPlayChord && id <= kPlayNote8) ||
            (id >= kExport0 && id <= kExport7) || id == kExport8 || id == kExport9 ||
            id == kWriteBankInit || id == kPatchInitToClip || id == kOpenInto || id == kPrintBank ||
            id == kCancelDrag || id == kHelp || id == kBack || id == kQuickMenu ||
            id == kTextToClipboard || id == kNamesToClipboard)
            break;
        // An unknown id is reported as not handled, so MessageMap passes the request to the base
        // class.
        return false;
    }
    ui->Enable(enable ? TRUE : FALSE);
    return true;
}

// ---- Commands -----------------------------------------------------------------------------------

bool TVTBankWindow::RunCommand(UINT id)
{
    // Runs one command and returns true when the id belongs to this window. Channel and port for
    // the audition commands fall back to 0 without an instrument.
    const int channel = synth != nullptr ? synth->m_auditionChannel : 0;
    const int port = synth != nullptr ? synth->m_portOut : 0;
    switch (id) {
    case kSelectAll:
        if (grid.m_hWnd != nullptr) {
            // Index -1 addresses all items of the list. The selection handler is then called
            // directly so that the rest of the window follows the change.
            grid.SetSel(-1, 1);
            ListBoxSelChange();
        }
        return true;
    case kDeselectAll:
        if (grid.m_hWnd != nullptr) {
            grid.SetSel(-1, 0);
            ListBoxSelChange();
        }
        return true;
    case kSelectFour:
        for (int i = 0; i < 4; ++i)
            grid.SetSel(i, 1);
        ListBoxSelChange();
        return true;
    case kEditMode: doEditMode(); return true;
    case kSettings: Settings(); return true;
    case kAuditionCheck: {
        // Audition data counts as present when the table exists, is not empty and does not begin
        // with 0xFF.
        const bool available = dataFile != nullptr && dataFile->m_pAudi != nullptr &&
                               dataFile->m_audiLen > 0 && dataFile->m_pAudi[0] != 0xFF;
        MessageBox(available ? "Auditioning should be available!" : "NO Auditioning is available!",
                   "Bank Editor", MB_OK);
        return true;
    }
    case kTonesChord:
    case kTonesSequence:
        if (basics != nullptr)
            basics->PlayTonesPort(id == kTonesChord ? 0 : 1, channel, port);
        return true;
    case kPlayChord:
    case kPlaySequence:
    case kPlayLast:
        if (basics != nullptr) {
            if (id == kPlayLast)
                basics->PlayLastNotePort(channel, port);
            else
                basics->PlayTonesPort(id == kPlayChord ? 0 : 1, channel, port);
        }
        // Playing from a button or menu may take the focus, so it is given back to the grid.
        GridSetFocus();
        return true;
    case kSendSelected:
    case kSendSelected2: doc->doOnSelectedPatchSend(false, true); return true;
    case kTransmit: MidiSend(); return true;
    case kGet: OnGetFromInstrument(); return true;
    case kTransmitAll:
    case kTransmitSelected:
    case kTransmitUnselected:
    case kSelectTransmitted: OnTransmitBits(id); return true;
    case kImportNames: OnImportNames(); return true;
    case kWriteBankInit: doc->WriteBankInit(); return true;
    case kPatchInitToClip: OnPatchInitToClip(); return true;
    case kOpenInto: FileOpen(); return true;
    case kSave:
    case kSaveAs:
        // In a set these items save the set, as their states say.
        if (setWnd != nullptr)
            setWnd->SendMessage(WM_COMMAND, id, 0);
        else if (id == kSave)
            doFileSave(false);
        else
            doFileSaveAs(false);
        return true;
    case kSaveCopy: doFileSaveAs(false); return true;
    case kClose:
        // Two ways to close: a frame of its own is closed, but when the frame is the window to be
        // notified, the parent gets the close command instead. Both messages are posted, so this
        // handler returns before the window goes away.
        if (CWnd* frame = GetParentFrame(); frame != nullptr && frame != notifyWnd)
            frame->PostMessage(WM_CLOSE);
        else if (CWnd* parent = GetParent())
            parent->PostMessage(WM_COMMAND, kClose, 0);
        return true;
    case kPrint: return true;
    case kDragSwap:
    case kDragPaste:
    case kDragInsert:
        if (basics != nullptr)
            basics->MainBankDnDMode(static_cast<int>(id - kDragSwap));
        return true;
    case kDragExtPaste:
    case kDragExtInsert:
        if (basics != nullptr)
            basics->MainBankDnDExtMode(static_cast<int>(id - kDragExtPaste));
        return true;
    case kCancelDrag:
        // Capture is released only when this window holds it, so that another window's drag is not
        // broken off.
        dragging = 0;
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        return true;
    case kBack:
        // Without a parent document, or when it has no window, the command does nothing but still
        // counts as handled.
        if (VTDoc* parent = doc->GetParentDoc(); parent != nullptr && parent->GetDocWnd() != nullptr)
            parent->GetDocWnd()->SendMessage(33211);
        return true;
    case kQuickMenu: QuickMenu(); return true;
    case kHelp: return true;
    case kMix: OnMix(); return true;
    case kMixAll: OnMixAll(); return true;
    case kBlend: OnBlend(); return true;
    case kMorph: OnMorph(); return true;
    case kGenerate:
        doVTBankGen4();
        GridSetFocus();
        return true;
    // No starting text here; OnChar passes the typed character instead.
    case kName: PatchName(nullptr); return true;
    case kAutoName: AutoName(); return true;
    case kSort: SortAll(); return true;
    case kUndo: CmEditUndo(); return true;
    case kFind: OnBankFind(); return true;
    case kFindAgain: BankFind(); return true;
    default:
        if (id >= kPlayNote1 && id <= kPlayNote8) {
            // The eight note commands are turned into a note number 0 to 7 by their distance from
            // kPlayNote1.
            if (basics != nullptr)
                basics->PlayNotePort(static_cast<int>(id - kPlayNote1), channel, port);
            GridSetFocus();
            return true;
        }
        if (id == kPrintBank) {
            CollectionServices().PrintDataFile(dataFile, doc->fileRecord.folder, doc->fileRecord.fileName);
            return true;
        }
        // What is left goes to the bank operations, whose answer tells the caller whether the id
        // was known at all.
        return RunBankOperation(id);
    }
}

// Sends each message to its handler. A case that returns ends the message here; one that breaks
// lets the base class see it too, as with the timer.
int TVTBankWindow::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The halves are read as signed 16-bit numbers because a captured mouse can be left of or
    // above the window: 0xFFFB means -5, not 65531.
    const CPoint point(static_cast<short>(lParam & 0xFFFF),
                       static_cast<short>((lParam >> 16) & 0xFFFF));
    switch (message) {
    case WM_COMMAND:
        // Commands run here when the high word is zero. A control's notification carries its code
        // there and goes to the base class.
        if ((wParam >> 16) == 0 && RunCommand(static_cast<UINT>(wParam & 0xFFFF)))
            return 1;
        break;
    case WM_UPDATE_CMDUI: {
        auto* ui = reinterpret_cast<CCmdUI*>(lParam);
        const auto id = static_cast<UINT>(wParam & 0xFFFF);
        // The close command gets no update rule here and is left to the base class.
        if (ui != nullptr && id != kClose) {
            // Marked as defined before the rule runs and taken back when the id turns out to be
            // unknown, so that the base class starts from a clear state.
            ui->SetFnDefined(TRUE);
            if (UpdateCommand(id, ui))
                return 1;
            ui->SetFnDefined(FALSE);
        }
        break;
    }
    case WM_CLOSE: OnClose(); return 1;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), point); return 1;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), point); return 1;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), point); return 1;
    // The handler's own result is returned, as creation depends on it: in Windows, -1 stops the
    // window from being created.
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HANDLE>(wParam)); return 1;
    case WM_MDIACTIVATE:
        OnMDIActivate(wParam != 0, reinterpret_cast<CWnd*>(lParam));
        return 1;
    case WM_PAINT: OnPaint(); return 1;
    case WM_SIZE:
        OnSize(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
        return 1;
    case WM_MOVE:
        OnMove(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
        return 1;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); break;
    case 234: OnMenuSelect(static_cast<UINT>(wParam & 0xFFFF), static_cast<UINT>(wParam >> 16)); break;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam)); return 1;
    default: break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

// Wraps the command in notices to the set: one before it runs and one after, to the document's
// command list and to the parent document.
BOOL TVTBankWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const auto id = static_cast<int>(wParam & 0xFFFF);
    // A missing port ends the command before the set hears of it, so no notice is left without its
    // counterpart.
    if (TellMissingPort(static_cast<UINT>(id)))
        return TRUE;
    VTDoc* parent = doc->GetParentDoc();
    if (InSet()) {
        doc->commands.OnCommand(id, setWnd, 0);
        if (parent != nullptr)
            parent->SendMessage(33176, static_cast<WPARAM>(id), lParam);
    }
    const BOOL result = CWnd::OnCommand(wParam, lParam);
    // Membership is asked again, because the command that has just run may have changed it.
    if (InSet()) {
        doc->commands.OnCommand(id, setWnd, 1);
        if (parent != nullptr)
            parent->SendMessage(33177, static_cast<WPARAM>(id), lParam);
    }
    return result;
}

// The menu text doubles as the explanation: when no output port is open or a host supplies the
// data, it tells the user what to enable.
const char* TVTBankWindow::SendSelectedText()
{
    return basics != nullptr && basics->GetOPTData() == nullptr && TransportServices().OutPortCount() > 0
               ? "Transmit selected elements in Bank"
               : "Enable MIDI OUT Ports to Transmit";
}

// Returns true when the user has been told about a missing port and the command must not run. All
// other commands, and all commands under a host, pass through with false.
bool TVTBankWindow::TellMissingPort(UINT id)
{
    // A host takes what is sent and hands on what comes back: it has no ports of its own.
    if (basics == nullptr || synth == nullptr || basics->GetOPTData() != nullptr)
        return false;
    if ((id >= kPlayChord && id <= kPlayNote8) || id == kTonesChord || id == kTonesSequence)
        return TellNoPortForNotes(*basics, this, synth, synth->m_portOut);
    const bool send = id == kSendSelected || id == kSendSelected2 || id == kTransmit;
    // Commands other than sending and Get are let through, and so are those the instrument cannot
    // carry out, where a port would not help.
    if (send ? !basics->canTransmit(synth) : id != kGet || !basics->canReceive(synth))
        return false;
    const bool noOut = TransportServices().OutPortCount() <= 0;
    const bool noIn = TransportServices().InPortCount() <= 0;
    // Sending needs an output port. Get needs both directions, since a request goes out before the
    // data comes in.
    if (send ? !noOut : !noOut && !noIn)
        return false;
    // The last argument is true when Get lacks an input, also when both directions are missing.
    TellNoMidiPort(this, synth, !send && noIn);
    return true;
}

// The window and its base class are asked first; the edit pane gets what they leave over, and just
// while edit mode is on.
BOOL TVTBankWindow::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (doc->editMode != 0 && editPane != nullptr)
        return editPane->OnCmdMsg(id, code, extra, handlerInfo);
    return FALSE;
}

BOOL TVTBankWindow::PreTranslateMessage(MSG* msg)
{
    if (msg != nullptr && (msg->message == WM_CHAR || msg->message == 276)) {
        HACCEL table = VTBankAccel(nullptr);
        // Messages of these two kinds bypass the base class. Without an accelerator table the
        // answer is FALSE and the message is dispatched as usual, so that typed characters still
        // reach OnChar.
        return table != nullptr && TranslateAccelerator(m_hWnd, table, msg) != 0;
    }
    return CWnd::PreTranslateMessage(msg);
}

void TVTBankWindow::OnChar(UINT character)
{
    // A typed character starts a rename of the selected patches with it as the text.
    if (character < 0x20 || character > 0x7E || !IsOneOrMoreSelected() || !EachSelectedIsDefined() ||
        IsRom())
        return;
    // PatchName expects a terminated string, so the single character gets its closing zero.
    const char text[2] = {static_cast<char>(character), 0};
    PatchName(text);
}

// ---- Transfers ----------------------------------------------------------------------------------

void TVTBankWindow::OnGetFromInstrument()
{
    // Starts a transfer from the instrument and returns while it may still be running: on success
    // the receiving flag and the MIDI input mode stay on when this method ends.
    if (basics == nullptr || dataFile == nullptr || synth == nullptr)
        return;
    if (synth->m_usesPatchBits == 1 && IsOneOrMoreSelected()) {
        // One entry per patch, 1 for selected and 0 for not, which limits the request to the
        // selected elements.
        auto* request = new CDWordArray;
        request->SetSize(static_cast<int>(PatchCount()));
        for (unsigned i = 0; i < PatchCount(); ++i)
            (*request)[static_cast<int>(i)] = grid.GetSel(static_cast<int>(i)) != 0 ? 1 : 0;
        // The data file owns its request list, so an earlier one is deleted before the new one
        // takes its place.
        delete dataFile->m_pSelection;
        dataFile->m_pSelection = request;
        doc->receivingElement = 1;
    } else {
        // A whole-bank transfer may change the size of the data, so the file is backed up first.
        basics->VariableSizeBackup(dataFile);
        doc->receivingElement = 0;
    }
    // Set before the transfer begins, so that data arriving at once finds the window prepared;
    // both settings are taken back when the start fails.
    doc->receiving = 1;
    basics->TrackMIDIInMode(true);
    if (basics->MidiIODataFile(this, 1, dataFile, 1, nullptr) == 0) {
        doc->receiving = 0;
        basics->TrackMIDIInMode(false);
    }
}

void TVTBankWindow::MidiSend()
{
    if (basics == nullptr || dataFile == nullptr || synth == nullptr)
        return;
    // Read once at the top, because the flag is reset below: a quiet transmission applies to a
    // single call.
    const bool quiet = doc->quietTransmit != 0;
    const int port = synth->m_portOut;
    if (!quiet) {
        // The status display and the modal start are paired with the calls after the transfer
        // under the same condition; leaving out one half would leave the display or the mode open.
        basics->OpenVTMidiOutStatusBitmap();
        MidiOutStartModal(port);
    }
    // The second argument gives the direction: 0 sends, while OnGetFromInstrument passes 1 to
    // receive.
    basics->MidiIODataFile(this, 0, dataFile, 1, nullptr);
    if (!quiet) {
        MidiOutEndModal(port);
        basics->OpenVTMidiOutStatus(this, port, synth->m_dataLength);
    }
    doc->quietTransmit = 0;
    basics->DiskMidiAuto(doc->fileRecord.folder, doc->fileRecord.fileName, dataFile, 0, nullptr,
                         nullptr);
    // The owner is told after the data has gone out and receives the data file itself.
    if (notifyWnd != nullptr)
        notifyWnd->SendMessage(33041, 0, reinterpret_cast<LPARAM>(dataFile));
    GridSetFocus();
}

void TVTBankWindow::OnTransmitBits(UINT id)
{
    if (dataFile == nullptr || dataFile->m_pTdef == nullptr)
        return;
    BYTE* bits = dataFile->m_pTdef;
    const DWORD length = dataFile->m_tdefLen;
    // The table may be shorter than the bank, so the count is limited to the bits it holds: 16
    // bytes cover 128 patches.
    const unsigned count = std::min<unsigned>(PatchCount(), length * 8);
    switch (id) {
    // Clearing all bits marks all patches for transmission.
    case kTransmitAll: std::memset(bits, 0, length); break;
    case kTransmitSelected:
    case kTransmitUnselected: {
        // A set bit is a patch not transmitted.
        const bool selected = id == kTransmitSelected;
        // The table is filled with the state of the unselected patches, then the loop gives the
        // selected ones the opposite. For Transmit Selected all bits become 1 and the selected
        // ones are cleared.
        std::memset(bits, selected ? 0xFF : 0, length);
        for (unsigned i = 0; i < count; ++i)
            if (grid.GetSel(static_cast<int>(i)) != 0)
                bankops::SetBitIn(bits, length, i, !selected);
        break;
    }
    case kSelectTransmitted:
        // Turns the table back into a selection: a clear bit selects the patch, a set bit
        // deselects it.
        for (unsigned i = 0; i < PatchCount(); ++i)
            grid.SetSel(static_cast<int>(i), bankops::BitIn(bits, length, i) ? 0 : 1);
        ListBoxSelChange();
        Redisplay();
        // Returns before the modified mark, since the selection changed and the bank's data did
        // not.
        return;
    default: return;
    }
    doc->fileRecord.modified = 1;
}

// ---- Bank init ----------------------------------------------------------------------------------

void TVTBankWindow::OnPatchInitToClip()
{
    if (basics != nullptr)
        basics->CopyTextToClipboard(this, doc->PatchInitText());
}

// ---- Opening into the bank, names ---------------------------------------------------------------

void TVTBankWindow::FileOpen()
{
    if (basics == nullptr || synth == nullptr)
        return;
    // The chosen file is read into a separate data file, so the open bank is untouched until the
    // read has succeeded. Each path from here on has to free it.
    DataFile* read = AllocDataFile();
    if (read == nullptr) {
        MessageBox("Memory allocation failure - Free memory", "Bank Editor", MB_OK);
        return;
    }
    char extension[8];
    char start[256];
    OpenDialogStart(basics, synth, extension, start);
    char filter[300];
    // The filter is a list of label and pattern pairs divided by bars; the extension appears in
    // both, and is "*" when the instrument has none.
    std::snprintf(filter, sizeof filter, "%s %.26s (*.%s)|*.%s|All Files (*.*)|*.*|",
                  doc->GetUnitMake(), synth->m_model, extension, extension);
    char title[200];
    std::snprintf(title, sizeof title, "Open a new %s %.26s", doc->GetUnitMake(), synth->m_model);
    char folder[256];
    char name[256];
    // Cancelling the dialog skips the read, because the second condition is not evaluated; both
    // failures share the same clean-up.
    if (!BankChooseFile(true, extension, nullptr, filter, title, start, 263, this, folder, name) ||
        basics->DiskRead(1, name, folder, const_cast<char*>(""), read, 0) == 0) {
        FreeDataFile(read);
        return;
    }
    doc->OpenIntoBank(read);
    // The data file is freed directly after the call, so OpenIntoBank must not keep pointers into
    // it.
    FreeDataFile(read);
    // Names may have changed anywhere in the bank, so the text of each patch is drawn anew.
    for (unsigned i = 0; i < PatchCount(); ++i)
        RedisplayText(static_cast<int>(i));
}

void TVTBankWindow::OnImportNames()
{
    if (basics == nullptr || synth == nullptr)
        return;
    char extension[8];
    char start[256];
    OpenDialogStart(basics, synth, extension, start);
    char filter[300];
    std::snprintf(filter, sizeof filter,
                  "VT Bank (*.%s)|*.%s|ASCII Text (*.txt)|*.txt|All Files (*.*)|*.*|", extension,
                  extension);
    char folder[256];
    char name[256];
    if (!BankChooseFile(true, extension, nullptr, filter, "Select the Bank with Names to Load...",
                        start, 263, this, folder, name))
        return;
    RemoveInvalidFilenameChars(name);
    const size_t length = std::strlen(name);
    // Two kinds of source are told apart by the ending, in any letter case. At least five
    // characters are needed, so a bare ".txt" is not taken for a text file.
    if (length >= 5 && strcasecmp(name + length - 4, ".txt") == 0) {
        const std::string path = std::string(folder) + "/" + name;
        doc->ImportTextNames(path.c_str());
        Redisplay();
        return;
    }
    DataFile* read = AllocDataFile();
    if (read == nullptr)
        return;
    if (basics->DiskRead(1, name, folder, const_cast<char*>(""), read, 0) == 0) {
        FreeDataFile(read);
        return;
    }
    const Synth* other = GetSynth(read);
    // Names can be copied when both banks have a name table; the source's description is needed
    // for its patch count.
    if (read->m_pName == nullptr || other == nullptr || dataFile->m_pName == nullptr) {
        MessageBox("No Names found in the selected SysEx", "Bank Editor", MB_OK);
        FreeDataFile(read);
        return;
    }
    // The smaller of the two banks sets the limit, so a 64-patch file fills at most the first 64
    // names of a 128-patch bank.
    const unsigned count = std::min<unsigned>(PatchCount(), DWORD{other->m_patchCount});
    for (unsigned i = 0; i < count; ++i) {
        // Patches whose bit is clear in the bank's state keep their names.
        if (!bankops::BitOf(bankStat->bits, i))
            continue;
        const size_t at = static_cast<size_t>(i) * kNameEntry;
        // The whole entry must lie inside both tables, as a table can be shorter than its patch
        // count suggests. Names are copied to the same position they had in the source.
        if (at + kNameEntry <= read->m_nameLen && at + kNameEntry <= dataFile->m_nameLen)
            std::memcpy(dataFile->m_pName + at, read->m_pName + at, kNameEntry);
        RedisplayText(static_cast<int>(i));
    }
    FreeDataFile(read);
    Redisplay();
}

void TVTBankWindow::Settings()
{
    if (basics == nullptr)
        return;
    // The backup is taken before the dialog can change anything, so it exists even when the user
    // cancels.
    doc->CreateBackup();
    int first = 0;
    int last = 0;
    GetStartEndPatch(&first, &last);
    // The dialog is opened in a different mode for a bank that belongs to a set.
    const int mode = InSet() ? 28 : 31;
    // A result other than zero is treated as a change: the bank is marked as modified and the new
    // channel and ports are handed on.
    if (basics->StatRequest(this, dataFile, basics, static_cast<unsigned>(mode), first, 0, nullptr,
                            nullptr) != 0) {
        doc->fileRecord.modified = 1;
        if (synth != nullptr) {
            // The controller settings follow the instrument's, otherwise they would go on using
            // the old channel and ports until set again.
            basics->CntrlSetMidiCh(synth->m_auditionChannel);
            basics->CntrlSetPort(synth->m_portOut);
            basics->CntrlSetPortIn(synth->m_portIn);
        }
        if (doc->hosted != 0 && GetParent() != nullptr)
            GetParent()->Invalidate();
    }
    std::snprintf(doc->undoLabel, sizeof doc->undoLabel, "Edited Settings");
}
