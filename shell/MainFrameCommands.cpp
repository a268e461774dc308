// The main frame's commands: their routing through the client's set window, the command table
// with each command's action and menu state, the status-line help and the window messages.
#include <cstdio>
#include <cstring>

#include "collection/DBaseModule.h"
#include "collection/VTLibRelationships.h"
#include "core/SmallServices.h"
#include "core/VTKeys.h"
#include "core/disk/DiskAccess.h"

#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "midi/OtAMidi.h"
#include "shell/DiskStructure.h"
#include "shell/MainFrame.h"
#include "shell/PortChoiceDialogs.h"
#include "shell/ShellMessages.h"
#include "shell/AppAutoUpdate.h"
#include "shell/prefs/PrefSheet.h"
#include "shell/VTApp.h"
#include "shell/ShellText.h"
#include "shell/VTUninstall.h"
#include "studio/StudioModule.h"
#include "studio/VTStudioDoc.h"
#include "midi/MidiInPort.h"

namespace {

// The web addresses of the maker's site that the links fall back to.
constexpr const char* kSite = "https://www.orvane.example";

// urlKey and titleKey are looked up in the "URL" section of the preferences. If a key is absent,
// the address is kSite followed by defaultPath and the title is defaultTitle.
struct WebLink {
    UINT command;
    const char* urlKey;
    const char* titleKey;
    const char* defaultPath;
    const char* defaultTitle;
};
constexpr WebLink kWebLinks[] = {
    {35776, "Online1Url", "Online1Title", "/", "Orvane"},
    {35777, "Online2Url", "Online2Title", "/Support/Support.html", ""},
    {35779, "Online3Url", "Online3Title", "/Downloads/Downloads.html", "Updates and Service Packs"},
};
constexpr const char* kHelpPage = "/Help/Tonevault12/index.html";
constexpr const char* kVideoPage = "/Videos/index.html";

// The bounds of these ranges are command ids; a position inside a range is the id minus its first
// one, as for the manuals, where 35796 gives index 2.
constexpr UINT kFirstManual = 35794;
constexpr UINT kLastManual = 35803;
constexpr UINT kFirstTone = 410;
constexpr UINT kLastTone = 417;
constexpr UINT kFirstDesktopItem = 15000;
constexpr UINT kLastDesktopItem = 15049;
// Asks the window that can make a new editor to update the item (lParam the CCmdUI).
constexpr UINT kUpdateNewEditor = 33074;

// A value is cut to what fits into 256 bytes. The result can be empty, and callers take an empty
// address as a link that is switched off.
CString UrlSetting(const char* key, const char* fallback)
{
    char text[256] = {};
    GetPrivateProfileString("URL", key, fallback, text, sizeof text, VTBasics::PreferencesIni);
    return CString(text);
}

// The count starts at 0, so a call that leaves it untouched reads as having no output ports.
int OutPorts()
{
    int count = 0;
    OUTNUMPORTS(&count);
    return count;
}

// The setting works the other way round from the result: a missing entry or 0 gives true, any
// other number false. MidiPanic and the menu states of the note commands depend on it.
bool NotePlayEnabled()
{
    return GetPrivateProfileInt("Preferences", "Line6", 0, VTBasics::PreferencesIni) == 0;
}

void Mark(CCmdUI* ui) { ui->SetFnDefined(TRUE); }

// Settles the item completely, both its enabled state and the mark, so UpdateCommand can return
// true right after it.
void State(CCmdUI* ui, bool on)
{
    ui->Enable(on ? TRUE : FALSE);
    ui->SetFnDefined(TRUE);
}

}  // namespace

// ---- routing --------------------------------------------------------------------------------------

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    // The set window gets the first chance at a command, and the frame's own handling runs only if
    // the set declines it. A command that both know is therefore carried out by the set.
    if (CWnd* set = SetWindow())
        if (set->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

int CMainFrame::WinHelp(DWORD data, UINT command)
{
    // For command 1 the data is a context number and just its low 16 bits are kept: 0x00020192
    // becomes 0x0192, which is 402. Other commands pass their data unchanged.
    return CWnd::WinHelp(command == 1 ? data & 0xFFFF : data, command);
}

void CMainFrame::GetMessageString(UINT id, CString& text) const
{
    CWnd* active = CWnd::GetActiveWindow();
    CWnd* first = active != nullptr ? active->GetWindow(GW_CHILD) : nullptr;
    // The first child of the active window is asked first; a non-zero answer means that it has
    // filled in the text.
    if (first != nullptr && first->SendMessage(WM_SET_STATUSTEXT, id, reinterpret_cast<LPARAM>(&text)) != 0) {
        // Such strings may hold a second part after a line feed, which does not belong in the
        // status line: "Open a file\nOpen" becomes "Open a file". Without a line feed the text
        // stays whole.
        const int feed = text.Find("\n");
        if (feed >= 0)
            text = LeftText(text, feed);
        return;
    }
    CFrameWnd::GetMessageString(id, text);
}

// ---- the commands ---------------------------------------------------------------------------------

void CMainFrame::MidiPanic()
{
    if (!NotePlayEnabled())
        return;
    const int ports = OutPorts();
    for (int port = 0; port < ports; ++port) {
        for (int channel = 0; channel < 16; ++channel) {
            // Controller 123 with value 0 is the MIDI message for all notes off. The channel sits
            // in the low half of the status byte, so channel index 3 sends B3 7B 00.
            unsigned char message[3] = {static_cast<unsigned char>(0xB0 + channel), 0x7B, 0x00};
            m_basics->SendDataPort(message, 3, static_cast<unsigned char>(port));
            m_basics->CreateDelayEvent(port, 2);
        }
    }
    // The second pass ends each note by itself, for receivers that do not follow the controller. A
    // note-on with velocity 0 counts as a note-off in MIDI. This makes 16 x 128 = 2048 messages
    // per port, each followed by its own delay event.
    for (int port = 0; port < ports; ++port) {
        for (int channel = 0; channel < 16; ++channel) {
            for (int note = 0; note < 128; ++note) {
                unsigned char message[3] = {static_cast<unsigned char>(0x90 + channel),
                                            static_cast<unsigned char>(note), 0x00};
                m_basics->SendDataPort(message, 3, static_cast<unsigned char>(port));
                m_basics->CreateDelayEvent(port, 2);
            }
        }
    }
}

void CMainFrame::CancelTransmit()
{
    const int ports = OutPorts();
    // With a single port there is nothing to choose, so it is stopped at once. Otherwise the user
    // picks the ports in a dialog, and cancelling it stops nothing.
    if (ports == 1) {
        if (MidiOutPort* port = GetMidiOutPort(0))
            port->StopTransmit();
        return;
    }
    CByteArray selected;
    if (RunCancelTransmitDialog(this, selected) != IDOK)
        return;
    // The position in the array is the port number and a value of 1 means chosen: {0, 1, 1} stops
    // ports 1 and 2. A port that GetMidiOutPort does not know is passed over.
    for (int i = 0; i < selected.GetSize(); ++i)
        if (MidiOutPort* port = selected[i] == 1 ? GetMidiOutPort(i) : nullptr)
            port->StopTransmit();
}

void CMainFrame::OnOpenFile()
{
    // What the single-instrument editor opens: sets, and the SysEx and standard MIDI files it
    // sends to the instrument.
    const bool single = m_basics->MainProgramType(-1) == 5;
    // The filter is a row of pairs, label then pattern, each closed by a bar; a missing bar would
    // shift all the pairs behind it.
    const char* filter = !single ? "VT Data (*.DAT)|*.DAT|"
                         : NotePlayEnabled()
                             ? "Sets and MIDI Files|*.KLS;*.SYX;*.MID;*.SMF|VT Set (*.KLS)|*.KLS|"
                               "SysEx (*.SYX)|*.SYX|MIDI File (*.MID)|*.MID;*.SMF|All Files (*.*)|*.*|"
                             : "Sets and MIDI Files|*.KLS;*.KLG;*.L6T;*.SYX;*.MID;*.SMF|VT Set (*.KLS)|*.KLS;*.KLG|"
                               "Line6 L6T Files (*.L6T)|*.L6T|SysEx (*.SYX)|*.SYX|MIDI File (*.MID)|*.MID;*.SMF|"
                               "All Files (*.*)|*.*|";
    // The default folder is worked out while none is remembered; after that the dialog starts
    // where the last one ended. The subfolder from StudioDoc is added only if GetZDDir reports
    // one.
    if (m_openFolder.IsEmpty()) {
        char folder[256];
        m_basics->MainGetDataPath(folder, sizeof folder);
        char sub[256] = {};
        if (StudioDoc.GetZDDir(sub))
            FileAppendPath(folder, sub);
        m_openFolder = folder;
    }
    char folder[256] = {};
    char name[256] = {};
    const bool chosen = ChooseFile(true, nullptr, filter, "Choose File to Open...", m_openFolder, 299,
                                   folder, name);
    // Stored before the test for cancel. If the dialog left the folder empty, the next call works
    // out the default again.
    m_openFolder = folder;
    if (!chosen)
        return;
    CString path;
    path = FormatText("%s/%s", folder, name);
    OpenFile(path, 0);
}

void CMainFrame::OpenWebLink(const char* url)
{
    OpenWebAddressTold(this, url, AfxGetAppName());
}

void CMainFrame::OnTagList()
{
    // The call with mode 1 comes before the user edits the tags, the one with mode 0 afterwards to
    // fetch the outcome: whether something changed, and the old and new tag.
    VTBasicsVTKeysUpdateMode(1, nullptr, nullptr, nullptr);
    m_basics->VTBasicsSetVTKeys(this);
    int modified = 0;
    char* oldTag = nullptr;
    char* newTag = nullptr;
    VTBasicsVTKeysUpdateMode(0, &modified, &oldTag, &newTag);
    // Files are processed only with a reported change and two non-empty tags; an empty old or new
    // tag would give the renaming nothing definite to work on.
    if (modified == 0 || oldTag == nullptr || newTag == nullptr || oldTag[0] == 0 || newTag[0] == 0)
        return;
    char data[256];
    m_basics->MainGetDataPath(data, sizeof data);
    {
        // The files are dealt with before the windows are told. The inner block also makes sure
        // that this object is destroyed by then, so nothing it holds is still open to it when the
        // record goes out.
        DiskStructureUpdate files(this, data, 0, oldTag, newTag, m_basics);
        files.Create();
        files.ProcessFiles();
    }
    Message record{};
    record.m_code = kRecTagRenamed;
    record.m_args[0] = oldTag;
    record.m_args[1] = newTag;
    ForEach(DistributeToAllWindows, &record);
}

void CMainFrame::OnNewEditorOrLibrary(UINT command)
{
    // The answer is the address of the window that accepted the record. The new editor or library
    // is then made through its first child, and without one the command does nothing.
    auto* answer = reinterpret_cast<CWnd*>(SendRecord(kRecNewEditor));
    CWnd* child = answer != nullptr ? answer->GetWindow(GW_CHILD) : nullptr;
    if (child == nullptr)
        return;
    // A new editor needs a child frame of the several-document kind, which the
    // single-instrument editor never has.
    if (command == 540)
        DrvOpenNewLibrary(child);
    else if (m_basics->MainProgramType(-1) != 5)
        DrvOpenNewEditor(child);
}

// True means that the command is dealt with, even when there was nothing to do; MessageMap then
// stops there. False lets the base class look at it.
bool CMainFrame::RunCommand(UINT command)
{
    if (command > kFirstDesktopItem && command <= kLastDesktopItem) {
        // A desktop file of the right-click menu goes where every desktop file goes.
        const char* path = m_desktopPatches != nullptr ? m_desktopPatches->PathOf(command) : nullptr;
        if (path != nullptr) {
            char folder[256];
            char name[256];
            GenSplitFileName(path, folder, name);
            LoadWorkspace(folder, name);
        }
        return true;
    }
    CWnd* set = SetWindow();
    switch (command) {
    case 402:
        OnSendDataFile();
        return true;
    case 403:
        OnSendCollection();
        return true;
    case 404:
        OnSendMidiX();
        return true;
    case 35781:
        OnSendSMF();
        return true;
    case 405:
    case 406:
        // A result of 1 from the port dialog is what makes the frame tell the windows about
        // changed ports.
        if ((command == 405 ? m_basics->MidiInPorts(this) : m_basics->MidiOutPorts(this)) == 1)
            SendRecord(kRecPortsChanged);
        // Both counts are read again whatever the dialog answered, so that the stored numbers
        // match the ports present now.
        INNUMPORTS(&m_inPortCount);
        OUTNUMPORTS(&m_outPortCount);
        return true;
    case 407:
    case 408:
        m_basics->PlayTones(command == 407 ? 0 : 1, m_basics->MainMidiChannel(-1));
        return true;
    case 409:
        m_basics->PlayLastNote(m_basics->MainMidiChannel(-1));
        return true;
    case 430:
        CancelTransmit();
        return true;
    case 499:
        RunUninstallDialog(this, m_basics);
        return true;
    case 501:
        return true;
    case 502:
        MainSetProperties(this, m_basics, set);
        return true;
    case 518:
        m_client.VTMon();
        return true;
    case 35783:
        m_client.DBase();
        return true;
    case 35793:
        m_client.SetFileList();
        return true;
    case 522:
        SaveWorkspace(nullptr, nullptr);
        return true;
    case 530:
    case 540:
        OnNewEditorOrLibrary(command);
        return true;
    case 532:
        if (CWnd* dbase = NewCollectionWindow(this)) {
            // If the window cannot be created, the object is deleted here, since nothing else
            // holds it. A created window is left to live on its own.
            if (!dbase->Create(nullptr, "", 3, CRect(40, 60, 440, 360), nullptr, 0))
                delete dbase;
        }
        return true;
    case 533:
        if (StudioChild() == nullptr)
            VTInstrumentList(nullptr, this);
        return true;
    // These ids are claimed without an action, so they do not go on to the base class.
    case 550:
    case 514: case 519: case 520: case 538: case 546: case 562:
    case 35772: case 35788: case 35814: case 35815: case 35805:
        return true;
    case 568:
        OnTagList();
        return true;
    case kCmdTagRules:
        VTLibRelationships(this, m_basics);
        return true;
    case 35774:
        MidiPanic();
        return true;
    case 35785:
    case 35786:
        // The command reaches the set under the set's own export number. Without a set window it
        // is claimed and dropped.
        if (set != nullptr)
            set->SendMessage(WM_COMMAND, command == 35785 ? kCmdSetExportCakewalk : kCmdSetExportCubase, 0);
        return true;
    case 35804: {
        AppAutoUpdate update(m_basics, true);
        update.Run();
        return true;
    }
    case 35822:
        OpenWebLink(FormatText("%s%s", kSite, kHelpPage));
        return true;
    case 35823:
        OpenWebLink(FormatText("%s%s", kSite, kVideoPage));
        return true;
    case 57600:
        m_client.OnNew();
        return true;
    case 57601:
        OnOpenFile();
        return true;
    case kCmdSetSave:
    case kCmdSetSaveAs:
        if (set != nullptr)
            set->SendMessage(WM_COMMAND, command, 0);
        return true;
    case 57671:
        CWnd::OnHelpIndex();
        return true;
    default:
        break;
    }
    if (command >= kFirstTone && command <= kLastTone) {
        // The note's number is its distance from the first id: 410 plays number 0 and 417 number
        // 7.
        m_basics->PlayNote(static_cast<int>(command - kFirstTone), m_basics->MainMidiChannel(-1));
        return true;
    }
    for (const WebLink& link : kWebLinks) {
        if (link.command == command) {
            const CString url = UrlSetting(link.urlKey, FormatText("%s%s", kSite, link.defaultPath));
            // An address set to empty switches the link off; the command is still claimed, so
            // nothing else reacts to it.
            if (!url.IsEmpty())
                OpenWebLink(url);
            return true;
        }
    }
    if (command >= kFirstManual && command <= kLastManual) {
        const int index = static_cast<int>(command - kFirstManual);
        CStringArray& manuals = ManualList();
        CString file;
        // The list holds two entries per manual, and the file name is the second: command 35795
        // has index 1 and reads entry 3. The size test covers lists that are shorter than the menu
        // range, and only the first manual has a fallback name.
        if (2 * index + 1 < manuals.GetSize())
            file = manuals[2 * index + 1];
        else if (index == 0)
            file = "Manual.pdf";
        if (file.IsEmpty())
            return true;
        char folder[256];
        m_basics->MainGetApplicationSupportPathSystem(folder, sizeof folder);
        CString path;
        path = FormatText("%s/%s", folder, static_cast<const char*>(file));
        // A result of 0 means that the file was not opened. Only then is its existence checked, to
        // tell a missing manual from a missing application.
        if (m_basics->OpenFileExt(path) == 0) {
            const char* text = TFileName(path).Exists() ? "No application could open the manual:\n%s"
                                                        : "The manual is not installed:\n%s";
            MessageBox(FormatText(text, static_cast<const char*>(path)), AfxGetAppName(), MB_OK);
        }
        return true;
    }
    return false;
}

// True means that the item's state is settled here; false passes the item on to the base class.
// The conditions mirror those in RunCommand, so a change to one should be matched in the other.
bool CMainFrame::UpdateCommand(UINT command, CCmdUI* ui)
{
    if (ui == nullptr)
        return false;
    const bool anyOut = OutPorts() > 0;
    const bool notes = NotePlayEnabled();
    CWnd* set = SetWindow();
    switch (command) {
    case 400:
    case 401:
        ui->SetText("Transmit...");
        State(ui, false);
        return true;
    case 402: case 403: case 404: case 35781:
        State(ui, anyOut);
        return true;
    case 405: case 406: case 417: case 499: case 568: case kCmdTagRules: case 35804: case 57671:
    case 514: case 519: case 520: case 538: case 546: case 562:
        // Marked and passed on: the platform then enables the item as a command with a handler.
        Mark(ui);
        return false;
    case 407: case 408: case 409:
        State(ui, notes);
        return true;
    case 430:
        // The dots announce a dialog. They appear from two ports on, in step with CancelTransmit,
        // which stops a single port without asking.
        ui->SetText(OutPorts() < 2 ? "Cancel Transmit" : "Cancel Transmit...");
        State(ui, anyOut);
        return true;
    case 501:
        ui->SetCheck(1);
        Mark(ui);
        return true;
    case 502: case 522: case 532: case 35772: case 35788: case 35814: case 35815: case 35785:
    case 35786: case 35822: case 35823: case 57600:
        State(ui, true);
        return true;
    case 518: case 35783: case 35793: {
        const ZDHostWindow& host = command == 518     ? m_client.m_monHost
                                   : command == 35783 ? m_client.m_dbaseHost
                                                      : m_client.m_listHost;
        // The item is enabled first, and a set window, if there is one, then has the last word
        // through WM_SET_PANESENABLED.
        ui->Enable(TRUE);
        if (set != nullptr)
            ui->Enable(set->SendMessage(WM_SET_PANESENABLED, 0, 0) != 0);
        // The tick needs a pane window that exists and is visible; the handle is tested first
        // because a pane that was never opened has no window to ask.
        ui->SetCheck(host.m_hWnd != nullptr && host.IsWindowVisible() ? 1 : 0);
        Mark(ui);
        return true;
    }
    case 530: {
        ui->SetText("Editor");
        auto* answer = reinterpret_cast<CWnd*>(SendRecord(kRecNewEditor));
        CWnd* child = answer != nullptr ? answer->GetWindow(GW_CHILD) : nullptr;
        // The child gets the item itself and sets its state. Without a child nobody would do so,
        // hence the explicit disabling below.
        if (child != nullptr)
            child->SendMessage(kUpdateNewEditor, 0, reinterpret_cast<LPARAM>(ui));
        else
            ui->Enable(FALSE);
        Mark(ui);
        return true;
    }
    case 540: {
        // The record is built here instead of using SendRecord because m_args[2] is read back
        // afterwards. SendRecord keeps its record to itself and returns just the answer, while
        // this item needs both an answering window and a filled third argument.
        Message record{};
        record.m_code = kRecNewEditor;
        const LRESULT answer = SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
        State(ui, answer != 0 && record.m_args[2] != nullptr);
        return true;
    }
    case 533:
        // Available only while no studio is open, matching the command, which does nothing if
        // there is one.
        State(ui, StudioChild() == nullptr);
        return true;
    case 550:
    case 35782:
        if (command == 35782)
            ui->SetText("Get SysX...");
        State(ui, false);
        return true;
    case 35774:
        // Both conditions are needed: MidiPanic returns at once when notes are switched off, and
        // without an output port its loops do not run.
        State(ui, anyOut && notes);
        return true;
    case 35805:
        State(ui, m_basics->MainProgramType(-1) == 5);
        return true;
    case 57601: {
        // Opening is allowed unless a set window is present and gives a non-zero answer to
        // WM_SET_86.
        bool on = true;
        if (m_client.m_hWnd != nullptr && m_client.m_setHost.m_hWnd != nullptr && set != nullptr)
            on = set->SendMessage(WM_SET_86, 0, 0) == 0;
        State(ui, on);
        return true;
    }
    case kCmdSetSave:
        ui->SetText("Save Set");
        State(ui, true);
        return true;
    case kCmdSetSaveAs:
        ui->SetText(m_basics->MainEnvironment(-1) > 0 ? "Save a Copy of the Set As..." : "Save Set As...");
        State(ui, true);
        return true;
    default:
        break;
    }
    // The last id, 417, is missing from this range because the switch above has already dealt with
    // it.
    if (command >= kFirstTone && command < kLastTone) {
        State(ui, notes);
        return true;
    }
    if (command >= kFirstDesktopItem && command <= kLastDesktopItem) {
        State(ui, true);
        return true;
    }
    for (const WebLink& link : kWebLinks) {
        if (link.command == command) {
            ui->SetText(UrlSetting(link.titleKey, link.defaultTitle));
            // The address is looked up just as RunCommand does it, so a link whose address is set
            // to empty appears disabled.
            State(ui, !UrlSetting(link.urlKey, FormatText("%s%s", kSite, link.defaultPath)).IsEmpty());
            return true;
        }
    }
    if (command >= kFirstManual && command <= kLastManual) {
        State(ui, true);
        return true;
    }
    return false;
}

// ---- the table ------------------------------------------------------------------------------------

int CMainFrame::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // The high word of wParam is 0 for menu commands. Accelerators and control notifications
        // carry something else there and go on to the base class.
        if ((wParam >> 16) == 0 && RunCommand(static_cast<UINT>(wParam & 0xFFFF)))
            return 1;
        break;
    case WM_UPDATE_CMDUI:
        if (UpdateCommand(static_cast<UINT>(wParam & 0xFFFF), reinterpret_cast<CCmdUI*>(lParam)))
            return 1;
        break;
    case WM_CREATE:
        // The return value only says that the message was handled, so a failed creation is
        // remembered in m_createFailed instead.
        if (OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)) == -1)
            m_createFailed = true;
        return 1;
    case WM_ACTIVATE:
        OnActivate(static_cast<UINT>(wParam), CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)),
                   FALSE);
        return 1;
    case WM_PAINT: {
        // The object looks unused, but creating and destroying it begins and ends the painting.
        // Without that the window would stay invalid and WM_PAINT would keep coming.
        CPaintDC dc(this);
        return 1;
    }
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 1;
    case WM_RBUTTONDOWN:
        // Each half goes through int16_t to keep its sign: 0xFFFF is -1, a point just left of or
        // above the window, and not 65535.
        OnRButtonDown(static_cast<UINT>(wParam), CPoint(static_cast<int>(static_cast<int16_t>(lParam & 0xFFFF)),
                                                        static_cast<int>(static_cast<int16_t>((lParam >> 16) & 0xFFFF))));
        return 1;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HANDLE>(wParam));
        return 1;
    case WM_CLOSE:
        OnClose();
        return 1;
    case WM_DESTROY:
        OnDestroy();
        return 1;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
        return 1;
    case 236:
        if (lParam != 0) {
            CMenu menu;
            // The menu handle belongs to the sender and is only borrowed. Detach must come before
            // the CMenu goes out of scope, since its destructor would otherwise destroy the
            // sender's menu.
            menu.Attach(reinterpret_cast<HMENU>(lParam));
            CWnd::OnInitMenuPopup(&menu, static_cast<UINT>(wParam), FALSE);
            menu.Detach();
        }
        return 1;
    case 292:
        OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        return 1;
    default:
        break;
    }
    return CFrameWnd::MessageMap(message, wParam, lParam);
}
