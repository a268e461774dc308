// The receive and transmit status windows, the services object's entries that open the
// transmit window, and the status windows the data-file transfer uses, installed at start.
#include "midi/TransferStatus.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "midi/Transport.h"
#include "hostshim/Dc.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "midi/DataFileTransfer.h"
#include "midi/FamilyTransfers.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"

namespace {

// Runs the two windows that cover a transfer's parent while MIDI data moves. For a receive, the
// transfer creates the window through an installed interface and posts texts, patch positions and
// the close request to it, while a timer polls the byte count. A button writes its answer into the
// services object, signals the wait event and then closes the window. For a transmit,
// MidiTransport opens the window, and a timer polls the output port and closes the window once the
// modal transmit has ended. Both windows must come from new, since their WM_DESTROY handling
// deletes them, and both test m_basics for null because the services object may go first.
constexpr int kStandalone = 0;
constexpr int kHosted = 3;  // replies are collected by the owner window, not a port
constexpr UINT_PTR kTimer = 1;
constexpr UINT kInTimerMs = 1000;
// The transmit window polls four times a second because this timer also notices the end of the
// transmit; the receive window is closed by a message or a button and needs its timer just for the
// display.
constexpr UINT kOutTimerMs = 250;
constexpr DWORD kStatusStyle = 0x53;
constexpr UINT kPinFlags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
constexpr COLORREF kGrey = 0x808080;
constexpr int kNoParentWidth = 400;
constexpr int kNoParentHeight = 200;
constexpr int kFontWeight = 700;
constexpr int kFontLess = 4;
constexpr int kPercent = 100;
constexpr WPARAM kEscapeCharacter = 0x1B;

// A status window carries buttons and bars made in code, shown or hidden by the window.
constexpr DWORD kControlStyle = WS_VISIBLE;
// The message box: a multi-line, bordered field.
constexpr DWORD kMessageBoxStyle = WS_VISIBLE | ES_WANTRETURN | ES_BORDER;

bool SingleEditor() { return VTBasics::ProgramType == VTBasics::kSingleInstrumentProgram; }

// Without a services object the result is an empty path, so the constructors can pass it on
// without a test of their own.
std::string PreferencesIniOf(VTBasics* basics)
{
    char ini[512] = {};
    if (basics != nullptr)
        basics->MainGetPreferencesIni(ini, sizeof ini);
    return ini;
}

// Loads a picture of the resource folder; the image stays empty without the file.
void LoadResourcePicture(VTBasics* basics, const char* name, CImage& picture)
{
    if (basics == nullptr)
        return;
    char path[512] = {};
    basics->MainGetResourcePath(path, sizeof path);
    std::string file = std::string(path) + "/" + name;
    // Win2MacPath rewrites the path in place, so it gets a writable, zero-terminated copy instead
    // of the string itself.
    std::vector<char> posix(file.begin(), file.end());
    posix.push_back(0);
    Win2MacPath(posix.data(), false);
    if (void* image = HsLoadImageFile(posix.data(), kImageFilePng)) {
        picture.SetImage(image);
        // The loader's reference is given up here, so the picture has to keep the image by itself
        // for later painting.
        HsReleaseImage(image);
    }
}

// Some controls may not exist: Fast Tips is made under conditions and the message box waits for
// the first text. The handle test here and in PlaceControl lets callers pass them regardless.
void ShowControl(CWnd& control, bool show)
{
    if (control.m_hWnd != nullptr)
        control.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void PlaceControl(CWnd& control, const CRect& rect)
{
    if (control.m_hWnd != nullptr)
        control.MoveWindow(&rect);
}

// The parent's size for a status window: its window rectangle, or a fixed size without one.
void SizeOverParent(CREATESTRUCT& cs, const char* className)
{
    // This is a first size taken from the parent's whole frame. CoverParent narrows it to the
    // client area during WM_CREATE.
    cs.x = 0;
    cs.y = 0;
    CWnd* parent = CWnd::FromHandlePermanent(cs.hwndParent);
    if (parent == nullptr) {
        cs.cx = kNoParentWidth;
        cs.cy = kNoParentHeight;
        OutputDebugString((std::string(className) +
                           "::PreCreateWindow - error! no parent window supplied")
                              .c_str());
    } else {
        CRect frame;
        parent->GetWindowRect(&frame);
        cs.cx = frame.Width();
        cs.cy = frame.Height();
    }
    cs.style |= static_cast<LONG>(kStatusStyle);
}

// Fills the parent's client area, on top.
void CoverParent(CWnd& window)
{
    window.BringWindowToTop();
    if (CWnd* parent = window.GetParent()) {
        CRect client;
        parent->GetClientRect(&client);
        window.MoveWindow(0, 0, client.Width(), client.Height());
    }
}

// Keeps the window in its parent's corner after a move.
void PinToCorner(CWnd& window, bool& pinning)
{
    CRect frame;
    window.GetWindowRect(&frame);
    if (window.GetParent() != nullptr)
        window.GetParent()->ScreenToClient(&frame);
    // SetWindowPos can bring another WM_MOVE while it runs, and the flag stops that nested call
    // from moving the window again. A window found at (12, 5) in its parent goes back to (0, 0);
    // one already there is left alone.
    if (pinning || (frame.left == 0 && frame.top == 0))
        return;
    pinning = true;
    window.SetWindowPos(nullptr, 0, 0, 0, 0, kPinFlags);
    pinning = false;
}

// The line's top and bottom are used as they stand, so the caller must have added the area's top
// already. The area gives just the left and right edges between which the text is centred.
void DrawBand(CDC& dc, const CRect& area, const StatusTextLine& line, CFont& font)
{
    dc.SelectObject(&font);
    CRect band(area.left, line.top, area.right, line.bottom);
    dc.DrawText(line.text.c_str(), -1, &band, DT_CENTER | DT_VCENTER);
}

void FillGrey(CDC& dc, const CRect& area)
{
    CBrush grey(kGrey);
    dc.FillRect(&area, &grey);
}

// The transmit window's process-wide looks and picture.
std::once_flag g_outOnce;
// Holds the defaults of StatusLooks until OpenVTMidiOutStatusBitmap has filled it, so that call
// has to come before the first use of these looks.
StatusLooks g_outLooks;
CImage* g_outPicture = nullptr;  // lives for the process

// The status windows as the data-file transfer uses them.
class StatusWindows final : public TransferStatusWindows {
public:
    VTIOWin* Create(VTBasics& basics, CWnd* parent, DataFile* file, DWORD style) override
    {
        // On success the window owns itself and is deleted in its WM_DESTROY handling, so the
        // caller must not delete it. If Create fails it is deleted here, and its destructor takes
        // it off the list of receive windows.
        auto* window = new VTMidiInStatus(parent, file, &basics);
        if (!window->Create(nullptr, "", style, CRect(0, 0, 0, 0), parent, 0)) {
            delete window;
            return nullptr;
        }
        return window;
    }
    void SetDataFile(VTIOWin* window, DataFile* file) override
    {
        // The parameter has the type of the common base, so a transmit window could be passed too;
        // the cast turns that case, and null, into no action.
        if (auto* in = dynamic_cast<VTMidiInStatus*>(window))
            in->SetDataFile(file);
    }
    bool Post(VTIOWin* window, UINT message, WPARAM wParam, LPARAM lParam,
              HsPostRelease release) override
    {
        // The window may have closed since the caller took its pointer, so it is looked up among
        // the live windows before use. When it is gone, release is called here so that whatever
        // the parameters own is still freed, and false tells the caller that nothing was posted.
        if (window != nullptr && CWndListVerify(window))
            return PostOwnedMessage(window, message, wParam, lParam, release) != 0;
        if (release != nullptr)
            release(wParam, lParam);
        return false;
    }
};

// Defined above g_installed because objects in one source file are initialised in the order of
// their definitions, and that initialiser hands out this address.
StatusWindows g_midiStatusWindows;

// The transfers find the status windows from the start, as the program has them linked in.
[[maybe_unused]] const bool g_installed = [] {
    SetTransferStatusWindows(&g_midiStatusWindows);
    return true;
}();

}  // namespace

TransferStatusWindows* GetMidiStatusWindows() { return &g_midiStatusWindows; }

// ---- both windows -------------------------------------------------------------------------------

void VTIOWin::MakeFonts(const StatusLooks& looks)
{
    const char* face = m_basics != nullptr ? m_basics->MainDefaultFont(nullptr) : "Verdana";
    // The configured heights are reduced by kFontLess, so a Font1H of 20 makes a large font of
    // height 16.
    m_largeFont.CreateFont(looks.font1H - kFontLess, 0, 0, 0, kFontWeight, 0, 0, 0, 0, 0, 0, 0, 0,
                           face);
    m_smallFont.CreateFont(looks.font2H - kFontLess, 0, 0, 0, kFontWeight, 0, 0, 0, 0, 0, 0, 0, 0,
                           face);
}

// Call this before the services object is freed. The pointer is checked against the live windows
// first, so a window that has already closed is skipped; one still open works on with a null
// m_basics.
void VTIOWinForgetBasics(VTIOWin* window)
{
    if (window != nullptr && CWndListVerify(window))
        window->ForgetBasics();
}

// ---- receive window -----------------------------------------------------------------------------

namespace {

// The receive windows alive (main thread only), so that one whose data file goes away forgets it.
std::vector<VTMidiInStatus*> g_inStatusWindows;

}  // namespace

void VTMidiInStatusForgetFile(DataFile* file)
{
    // ForgetFile changes fields of the window but not the list, so the loop may walk the list
    // directly.
    for (VTMidiInStatus* window : g_inStatusWindows)
        window->ForgetFile(file);
}

// The port is dropped along with the file, so OnTimer stops after its repaint and, unless hosted,
// Received gives 0. A null argument matches nothing, which keeps a window that has no file from
// losing its port.
void VTMidiInStatus::ForgetFile(const DataFile* file)
{
    if (file != nullptr && m_file == file) {
        m_file = nullptr;
        m_inPort = nullptr;
    }
}

VTMidiInStatus::VTMidiInStatus(CWnd*, DataFile* file, VTBasics* basics)
    : VTIOWin(basics), m_file(file), m_messageText(kStatusMessagesStart)
{
    // Registered at construction, before the window exists on screen, so that a file freed from
    // now on is forgotten here as well.
    g_inStatusWindows.push_back(this);
    if (basics != nullptr) {
        // Clears what an earlier receive left behind. OnButton stores a command number from 1 to
        // 3, so 0 means that no button has answered yet.
        basics->m_statusAnswer = 0;
        basics->m_hostReceivedBytes = 0;
    }
    const Synth* synth = GetSynth(file);
    m_inPort = synth != nullptr ? GetOpenMidiInPort(synth->m_portIn) : nullptr;
    m_looks = ReadStatusLooks(PreferencesIniOf(basics).c_str(), kMidiInWindowSection);
    MakeFonts(m_looks);
    if (SingleEditor())
        LoadResourcePicture(basics, "MidiRecv.png", m_picture);
}

// Runs after a failed Create too, so the list keeps no pointer to a deleted window.
VTMidiInStatus::~VTMidiInStatus() { std::erase(g_inStatusWindows, this); }

CRuntimeClass* VTMidiInStatus::GetRuntimeClass()
{
    m_runtimeClass.m_lpszClassName = "VTMidiInStatus";
    return &m_runtimeClass;
}

BOOL VTMidiInStatus::PreCreateWindow(CREATESTRUCT& cs)
{
    SizeOverParent(cs, "VTMidiInStatus");
    return TRUE;
}

// The leading :: picks the free function; without it the method would call itself without end.
bool VTMidiInStatus::SingleEditor() const { return ::SingleEditor(); }

// The button needs an instrument name to send, so a file without extra data or with an empty name
// gets none, nor does a single-instrument program or one running under a host.
bool VTMidiInStatus::HasFastTips() const
{
    const DFXtra* xtra = GetXtra(m_file);
    return !SingleEditor() && VTBasics::Environment == kStandalone && xtra != nullptr &&
           xtra->m_instrumentName[0] != 0;
}

// When hosted, the count comes from the services object, where it is atomic because another thread
// may add to it. Otherwise the open input port is asked, and without a port the count stays 0.
DWORD VTMidiInStatus::Received() const
{
    if (VTBasics::Environment == kHosted)
        return m_basics != nullptr ? m_basics->m_hostReceivedBytes.load() : 0;
    DWORD received = 0;
    if (m_inPort != nullptr)
        m_inPort->GetProgress(nullptr, &received);
    return received;
}

void VTMidiInStatus::OnCreate()
{
    // Comes first so that the layout below is computed from the final client area. A WM_SIZE
    // caused by the move finds no controls yet, and PlaceControl skips them.
    CoverParent(*this);
    CRect client;
    GetClientRect(&client);
    const InStatusLayout l =
        LayoutInStatus(StatusAreaOf(client, m_looks), ReceivedPatchByPatch(m_file), true);
    m_ok.Create("Ok", kControlStyle, l.ok, this, kStatusOk);
    m_cancel.Create("Cancel", kControlStyle, l.cancel, this, kStatusCancel);
    m_cancelAll.Create("Cancel All", kControlStyle, l.cancelAll, this, kStatusCancelAll);
    if (HasFastTips())
        m_fastTips.Create("Fast Tips", kControlStyle, l.fastTips, this, kStatusFastTips);
    m_bytes.Create(kControlStyle, l.bytes, this, kStatusBytesBar);
    m_bytes.SetRange32(0, kPercent);
    m_patches.Create(kControlStyle, l.patches, this, kStatusPatchBar);
    // Has to follow the creation of the bars and Cancel All, because it sets their ranges and
    // shows or hides them.
    SetDataFile(m_file);
    // Ok stays hidden until OnTimer sees that bytes have arrived for a file whose size is not
    // fixed; before that there is nothing to keep.
    ShowControl(m_ok, false);
    const bool bytesShown = m_basics == nullptr || m_basics->GetBankProgressOnly() == 0;
    ShowControl(m_bytes, bytesShown);
    if (SingleEditor())
        SetCursor(LoadCursor(nullptr, IDC_CLOSEDHAND));
    SetTimer(kTimer, kInTimerMs, nullptr);
    // The window covers what had the keyboard: Escape now reaches it, and ends the wait.
    m_focusBefore = CWnd::GetFocus();
    SetFocus();
}

// Also serves for the first file, called from OnCreate. Both bars go back to 0, so progress of the
// previous file does not show under the new one. A file without a synth leaves m_inPort as it was,
// but OnTimer then does no more than repaint.
void VTMidiInStatus::SetDataFile(DataFile* file)
{
    m_file = file;
    if (const Synth* synth = GetSynth(file))
        m_inPort = GetOpenMidiInPort(synth->m_portIn);
    m_bytes.SetRange32(0, kPercent);
    m_bytes.SetPos(0);
    const bool perPatch = ReceivedPatchByPatch(file);
    ShowControl(m_patches, perPatch);
    if (perPatch) {
        // ReceivedPatchByPatch is true just when there is a synth, so GetSynth needs no test here.
        // This call takes 16-bit limits; a wider range can be set through the kStatusPatchRange
        // command.
        m_patches.SetRange(0, static_cast<short>(GetSynth(file)->m_patchCount));
        m_patches.SetPos(0);
    }
    // Cancel All makes sense when the window is kept for a series of files, which is what the flag
    // in the services object tells.
    ShowControl(m_cancelAll, m_basics != nullptr && m_basics->m_keepStatusWindow);
    Invalidate();
}

void VTMidiInStatus::Layout(bool firstTime)
{
    CRect client;
    GetClientRect(&client);
    const InStatusLayout l =
        LayoutInStatus(StatusAreaOf(client, m_looks), ReceivedPatchByPatch(m_file), firstTime);
    PlaceControl(m_ok, l.ok);
    PlaceControl(m_cancel, l.cancel);
    PlaceControl(m_cancelAll, l.cancelAll);
    PlaceControl(m_fastTips, l.fastTips);
    PlaceControl(m_bytes, l.bytes);
    PlaceControl(m_patches, l.patches);
    PlaceControl(m_messageBox, l.messageBox);
}

// Made when the first status text arrives, so a receive without texts shows no box. The flag is
// set from the result of Create, so after a failure the next text tries again.
void VTMidiInStatus::CreateMessageWnd()
{
    if (m_messageBoxMade)
        return;
    CRect client;
    GetClientRect(&client);
    const InStatusLayout l =
        LayoutInStatus(StatusAreaOf(client, m_looks), ReceivedPatchByPatch(m_file), true);
    m_messageBoxMade = m_messageBox.Create(kMessageBoxStyle, l.messageBox, this, 0) != 0;
}

void VTMidiInStatus::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_picture.GetImage() != nullptr)
        m_picture.BitBlt(dc.GetCairoContext(), 0, 0);
    else
        FillGrey(dc, client);
    CRect area = client;
    // Width and Height must both be set to replace the client area. With XOfs 10 and Width 300 the
    // text is centred between 10 and 310.
    if (m_looks.width != 0 && m_looks.height != 0)
        area = CRect(m_looks.xOfs, m_looks.yOfs, m_looks.xOfs + m_looks.width,
                     m_looks.yOfs + m_looks.height);
    const Synth* synth = GetSynth(m_file);
    // Zeroed so that both names are valid empty strings when there is no synth to look up the
    // ports with.
    char inName[MAXPNAMELEN] = {};
    char outName[MAXPNAMELEN] = {};
    if (synth != nullptr) {
        INGETPORTNAME(synth->m_portIn, inName);
        OUTGETPORTNAME(synth->m_portOut, outName);
    }
    dc.SetBkMode(1);
    dc.SetTextColor(m_looks.colour);
    const bool progressOnly = m_basics != nullptr && m_basics->GetBankProgressOnly() != 0;
    for (const StatusTextLine& line :
         InStatusLines(m_file, m_looks, area.top, inName, outName, Received(), progressOnly))
        DrawBand(dc, area, line, line.large ? m_largeFont : m_smallFont);
}

void VTMidiInStatus::OnTimer()
{
    // Comes before the early return because a hosted window has a changing count to show even when
    // it has no port.
    Invalidate();
    const Synth* synth = GetSynth(m_file);
    if (m_inPort == nullptr || synth == nullptr)
        return;
    const DWORD received = Received();
    // The product is made in 64 bits because a DWORD times 100 would wrap above 42,949,672 bytes.
    // 1500 bytes of an expected 6000 give 25. An expected length of 0 means no known total, so the
    // bar is left as it is.
    if (synth->m_dataLength != 0)
        m_bytes.SetPos(static_cast<int>(uint64_t{received} * kPercent / synth->m_dataLength));
    // With a fixed size the receive can tell by itself when it is complete; otherwise the user
    // must be able to say that what has arrived is enough.
    if (received != 0 && (synth->m_receiveFlags & kReceiveFixedSize) == 0)
        ShowControl(m_ok, true);
}

void VTMidiInStatus::OnButton(UINT command)
{
    if (command == kStatusFastTips) {
        const DFXtra* xtra = GetXtra(m_file);
        // Fast Tips neither answers nor ends the wait. The message carries the address of the name
        // inside the data file, not a copy, so the file must still exist when the owner handles
        // it.
        if (m_basics != nullptr && m_basics->m_ownerWnd != nullptr && xtra != nullptr &&
            xtra->m_instrumentName[0] != 0)
            m_basics->m_ownerWnd->PostMessage(WM_VT_FASTTIPS, 0,
                                              reinterpret_cast<LPARAM>(xtra->m_instrumentName));
        return;
    }
    // A window whose services object went away still closes.
    if (m_basics == nullptr) {
        PostMessage(WM_CLOSE);
        return;
    }
    VTBasics& basics = *m_basics;
    // Has to be read before the lines below reset the hosted count and the port's progress, since
    // Received would then give 0 even if data had come.
    basics.m_bytesHadArrived = Received() != 0;
    basics.m_statusAnswer = static_cast<int>(command);
    basics.m_hostReceivedBytes = 0;
    if (m_inPort != nullptr) {
        // Ok lets the worker keep what has arrived: it takes the reply from the port itself.
        // Cancel and Cancel All throw it away.
        if (command != kStatusOk)
            m_inPort->ClearReceive();
        m_inPort->SetProgress(0, 0);
    }
    if (const Synth* synth = GetSynth(m_file))
        basics.ClearPortReceiveState(synth->m_portIn);
    // Signalled after the answer is stored and the port is tidied, because the waiting thread may
    // run on at once and read these fields.
    if (basics.m_waitEvent != nullptr)
        SetEvent(basics.m_waitEvent);
    // The close is posted, not carried out here, so this handler and its callers can finish before
    // the window deletes itself.
    PostMessage(WM_CLOSE);
}

void VTMidiInStatus::OnMessageText(CString* text)
{
    std::vector<std::string> monitor;
    const DWORD sent = m_basics != nullptr ? m_basics->m_sentBytes : 0;
    const int loops = m_basics != nullptr ? m_basics->m_patchesDone.load() : 0;
    // Takes over the text and frees it once it has been added. The collected text lives in
    // m_messageText, so nothing is lost if the box cannot be made. The same lines go to the
    // monitor one at a time.
    AppendStatusMessage(m_messageText, *text, Received(), sent, loops, &monitor);
    delete text;
    if (m_basics != nullptr)
        for (const std::string& line : monitor)
            m_basics->MonitorMsg(line.c_str());
    CreateMessageWnd();
    if (m_messageBoxMade)
        m_messageBox.SetWindowText(m_messageText);
}

void VTMidiInStatus::OnClose()
{
    // A button and the transfer may both ask for the close, so MessageMap tests this flag and the
    // clean-up below runs once.
    m_closing = true;
    KillTimer(kTimer);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_ok, &m_cancel, &m_cancelAll, &m_fastTips,
                                                      &m_bytes, &m_patches, &m_messageBox})
        control->DestroyWindow();
    if (SingleEditor())
        SetCursor(LoadCursor(nullptr, 0));
    // Cleared just when it still points here, so that a different window registered in the
    // meantime stays known.
    if (m_basics != nullptr && m_basics->m_midiInStatus == this)
        m_basics->m_midiInStatus = nullptr;
    // The keyboard goes back to where it was, when that window is still there.
    CWnd* focus = CWnd::GetFocus();
    // Focus is handed back if it was in this window or one of its children; if the user has moved
    // it elsewhere, it is left there.
    const bool hadIt = focus == this || (focus != nullptr && IsChild(focus));
    // The order of the tests matters: the saved window is not owned and may be gone, so it is
    // looked up among the live windows before its handle is read.
    if (hadIt && m_focusBefore != nullptr && m_focusBefore != this && CWndListVerify(m_focusBefore) &&
        m_focusBefore->m_hWnd != nullptr && m_focusBefore->IsWindowVisible())
        m_focusBefore->SetFocus();
}

LRESULT VTMidiInStatus::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VT_STATUSTEXT:
        // A null text is passed to the base class; otherwise OnMessageText takes ownership of the
        // string.
        if (lParam == 0)
            break;
        OnMessageText(reinterpret_cast<CString*>(lParam));
        return 0;
    case WM_VT_STATUSCLOSE:
        PostMessage(WM_CLOSE);
        return 0;
    case WM_VT_STATUSCANCELALL:
        if (VTBasics::Environment != kStandalone)
            return 0;
        // Sent, not posted, so OnButton has stored the answer and signalled the event on return.
        // It merely posts the close, which is why members can still be used below.
        SendMessage(WM_COMMAND, kStatusCancelAll, 0);
        if (m_basics != nullptr)
            m_basics->m_stopSeries = true;
        return 1;
    case WM_VT_STATUSPATCH:
        if (m_patches.m_hWnd != nullptr)
            m_patches.SetPos(static_cast<int>(wParam));
        return 0;
    case WM_DESTROY: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // The result is taken first because no member may be touched after the delete.
        delete this;
        return result;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int VTMidiInStatus::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate();
        return 1;
    case WM_CLOSE:
        // Returning 0 each time lets the base class go on to destroy the window, while the
        // clean-up is guarded by m_closing.
        if (!m_closing)
            OnClose();
        return 0;  // the base handling destroys the window
    case WM_PAINT:
        OnPaint();
        return 1;
    case WM_SIZE:
        Layout(false);
        return 0;
    case WM_MOVE:
        PinToCorner(*this, m_pinning);
        return 0;
    case WM_TIMER:
        if (wParam == kTimer)
            OnTimer();
        return 1;
    case WM_CHAR:
        // Escape acts as the Cancel button, so it discards the received data in the same way;
        // other characters are left unhandled.
        if (wParam != kEscapeCharacter)
            return 0;
        OnButton(kStatusCancel);
        return 1;
    case WM_COMMAND: {
        const UINT command = static_cast<UINT>(wParam & 0xFFFF);
        // Lets the transfer set the patch bar's upper end through lParam, for instance when the
        // number of patches differs from the one in the synth.
        if (command == kStatusPatchRange && m_patches.m_hWnd != nullptr) {
            m_patches.SetRange32(0, static_cast<int>(lParam));
            return 1;
        }
        // Passes on the numbers 1 to 4, the buttons; the two bars, 5 and 6, never reach OnButton.
        if (command >= kStatusOk && command <= kStatusFastTips) {
            OnButton(command);
            return 1;
        }
        return 0;
    }
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}

// ---- transmit window ----------------------------------------------------------------------------

const StatusLooks& MidiOutStatusLooks() { return g_outLooks; }

int MidiTransport::OpenVTMidiOutStatusBitmap(VTBasics& basics)
{
    // The looks and the picture are read on the first call and kept, so a later edit of the
    // preferences shows up after a restart. The font heights are the exception, as the window's
    // constructor can read them again.
    std::call_once(g_outOnce, [&basics] {
        g_outLooks = ReadStatusLooks(PreferencesIniOf(&basics).c_str(), kMidiOutWindowSection);
        g_outPicture = new CImage;
        LoadResourcePicture(&basics, "MidiTrans.png", *g_outPicture);
    });
    return 1;
}

CWnd* MidiTransport::OpenVTMidiOutStatus(VTBasics& basics, CWnd* window, int port, unsigned int count)
{
    // Null means that no window is shown, either because the setting is off, the port number is
    // outside 0 to the port count less one, or there is no parent to cover.
    if (basics.ShowTransmitWindow(-1) == 0 || port < 0 || port >= OUTNUMPORTS(nullptr))
        return nullptr;
    // There is one transmit window per services object. A second request gets the open one back,
    // which keeps the port and total it was made with.
    if (basics.m_midiOutStatus != nullptr)
        return basics.m_midiOutStatus;
    CWnd* parent = basics.GetIOParentWnd(window);
    if (parent == nullptr)
        return nullptr;
    auto* status = new VTMidiOutStatus(&basics, port, count);
    if (!status->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 0, 0), parent, 0)) {
        delete status;
        return nullptr;
    }
    basics.m_midiOutStatus = status;
    return status;
}

// A total of 0 becomes 1 because Percent divides by it.
VTMidiOutStatus::VTMidiOutStatus(VTBasics* basics, int port, unsigned total)
    : VTIOWin(basics), m_port(port), m_total(total != 0 ? total : 1)
{
    StatusLooks looks;
    if (basics != nullptr) {
        // Must come before g_outLooks is copied, as it fills it on first use.
        basics->OpenVTMidiOutStatusBitmap();
        looks = g_outLooks;
        if (!SingleEditor()) {
            // Outside a single-instrument program the two font heights are read afresh for each
            // window; the colour and positions stay those read at first.
            const StatusLooks again =
                ReadStatusLooks(PreferencesIniOf(basics).c_str(), kMidiOutWindowSection);
            looks.font1H = again.font1H;
            looks.font2H = again.font2H;
        }
    }
    MakeFonts(looks);
}

VTMidiOutStatus::~VTMidiOutStatus() = default;

CRuntimeClass* VTMidiOutStatus::GetRuntimeClass()
{
    m_runtimeClass.m_lpszClassName = "VTMidiOutStatus";
    return &m_runtimeClass;
}

BOOL VTMidiOutStatus::PreCreateWindow(CREATESTRUCT& cs)
{
    SizeOverParent(cs, "VTMidiOutStatus");
    return TRUE;
}

unsigned VTMidiOutStatus::Percent(DWORD sent) const
{
    // Multiplied in 64 bits so that large counts do not wrap. With a total of 1200, 300 bytes sent
    // give 25.
    return static_cast<unsigned>(uint64_t{sent} * kPercent / m_total);
}

void VTMidiOutStatus::Layout()
{
    CRect client;
    GetClientRect(&client);
    const OutStatusLayout l = LayoutOutStatus(StatusAreaOf(client, g_outLooks));
    PlaceControl(m_cancel, l.cancel);
    PlaceControl(m_progress, l.progress);
}

void VTMidiOutStatus::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (g_outPicture != nullptr && g_outPicture->GetImage() != nullptr) {
        // The picture stands for the whole display, so no text is drawn over it; the line below
        // appears when the picture could not be loaded.
        g_outPicture->BitBlt(dc.GetCairoContext(), 0, 0);
        return;
    }
    FillGrey(dc, client);
    dc.SetBkMode(1);
    dc.SetTextColor(g_outLooks.colour);
    // The band ends one row above the second line's position, the same rule InStatusLines uses for
    // its bands.
    DrawBand(dc, client,
             {client.top + g_outLooks.lineY[0], client.top + g_outLooks.lineY[1] - 1, true,
              "Transmitting..."},
             m_largeFont);
}

void VTMidiOutStatus::OnTimer()
{
    int modal = 0;
    DWORD sent = 0;
    const bool open = MidiOutGetModalInfo(m_port, &modal, &sent);
    m_progress.SetPos(static_cast<int>(Percent(sent)));
    // This is how the window normally closes: when the port is no longer open or its modal
    // transmit is over, whether finished or stopped by Cancel.
    if (!open || modal == 0)
        PostMessage(WM_CLOSE);
}

LRESULT VTMidiOutStatus::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // Cleared before the base handling, so nobody obtains a window that is being destroyed,
        // and just when the pointer is still this window.
        if (m_basics != nullptr && m_basics->m_midiOutStatus == this)
            m_basics->m_midiOutStatus = nullptr;
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        delete this;
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int VTMidiOutStatus::MessageMap(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_CREATE: {
        // As in the receive window, the parent is covered before the client area is measured for
        // the controls.
        CoverParent(*this);
        CRect client;
        GetClientRect(&client);
        const OutStatusLayout l = LayoutOutStatus(StatusAreaOf(client, g_outLooks));
        m_cancel.Create("Cancel", kControlStyle, l.cancel, this, kStatusCancel);
        m_progress.Create(kControlStyle, l.progress, this, kOutStatusBar);
        m_progress.SetRange32(0, kPercent);
        SetTimer(kTimer, kOutTimerMs, nullptr);
        return 1;
    }
    case WM_PAINT:
        OnPaint();
        return 1;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_MOVE:
        PinToCorner(*this, m_pinning);
        return 0;
    case WM_TIMER:
        if (wParam == kTimer)
            OnTimer();
        return 1;
    case WM_COMMAND:
        if ((wParam & 0xFFFF) == kStatusCancel) {
            // Cancel merely asks the port to stop. The window stays until the next timer tick
            // finds the transmit ended, and nothing happens when the port is already gone.
            if (MidiOutPort* port = GetMidiOutPort(m_port))
                port->StopTransmit();
        }
        return 0;
    default:
        return 0;
    }
}
