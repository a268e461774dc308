// The MIDI monitor module and window: capture of output on any thread into each window's
// queue, the window's timer passes over it, incoming messages, scrolling, painting, commands.
#include "midi/MidiMonitor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Controls.h"
#include "hostshim/Dc.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/SafeFile.h"
#include "midi/InAMidi.h"
#include "midi/MonitorLines.h"
#include "midi/OtAMidi.h"

namespace {

// Shows MIDI traffic as scrolling lines with a lamp for each output port. VTMonMidiOutMonitor
// appends output to the queue of each window in g_windows; on the window's timer TimerStep updates
// the lamps and QueuePass moves queued entries into m_log, from which OnPaint draws. Input goes
// from OnIncoming straight into the log. g_lock guards the window list and is also the queues'
// lock, so VTMonInitialize has to come before any window and VTMonCleanup after the last. A window
// captures from OnCreate until it is closed or destroyed.
constexpr int kProgramType8 = 8;
constexpr int kProgramType4 = 4;
constexpr int kStandaloneEnvironment = 0;
constexpr UINT_PTR kMonitorTimer = 1;
constexpr UINT kTimerMs = 100;
// While nothing waits to be shown and no lamp is lit the timer stops: output captured, or a
// port that starts to send, starts it again at once.
// Posted by the capture to a window whose timer is stopped.
constexpr UINT kMsgQuickPace = 0xBF00;
// How long a lamp stays lit after the last timer step that found its port active.
constexpr DWORD kLampMs = 100;
constexpr DWORD kMonitorHelpContext = 518;
constexpr short kWindowKind = 3;
constexpr int kLampSize = 12;
// The stock null pen: OnPaint selects it so that the rounded boxes are filled without an outline.
constexpr int kNullPen = 8;

// Messages the monitor handles beyond the layer's.
constexpr UINT kMsgMenuSelect = 234;
constexpr UINT kMsgLoadString = 32978;
constexpr UINT kMsgMonitorVisible = 33048;
constexpr UINT kMsgFrameTitle = 32867;
constexpr UINT kMsgFrameView = 32868;
// Sub-codes of the message record.
constexpr BYTE kMsgStatusText = 32;
constexpr BYTE kMsgMakeChildFrame = 80;
constexpr BYTE kMsgDocType = 34;
constexpr BYTE kMsgRescroll = 153;
constexpr BYTE kMsgSetTitle = 2;

constexpr COLORREF kMonitorGrey = 0x808080;
constexpr COLORREF kLightGrey = 0xC0C0C0;

// Module state.
bool g_initialised = false;
HMENU g_menu = nullptr;
HACCEL g_accel = nullptr;
short g_monitorCharWidth = 8;
short g_charHeight = 12;
CFont* g_font = nullptr;
CRITICAL_SECTION g_lock;  // the monitor lock: the open windows and their queues

// Process-wide monitor values.
std::vector<TVTMonText*> g_windows;  // under g_lock
TVTMonText* g_current = nullptr;     // made by VTMon
// The first window made sets the time origin, and later windows keep it, so times in all of them
// count from the same moment.
bool g_originSet = false;

// Command+F1 to Command+F8, by their key codes with the function-key character.
constexpr int32_t FunctionKey(int code) { return code << 8 | 0x10; }
// FunctionKey puts the key code above the character: 0x7A becomes 0x7A10. The row with -1 ends the
// table, so new rows belong before it.
const tagACCEL kAccelTable[] = {
    {552, FunctionKey(0x7A), 1, 0, 0}, {553, FunctionKey(0x78), 1, 0, 0},
    {554, FunctionKey(0x63), 1, 0, 0}, {555, FunctionKey(0x76), 1, 0, 0},
    {556, FunctionKey(0x60), 1, 0, 0}, {557, FunctionKey(0x61), 1, 0, 0},
    {558, FunctionKey(0x62), 1, 0, 0}, {559, FunctionKey(0x64), 1, 0, 0},
    {-1, 0, 0, 0, 0},
};

// Ties a menu command to its index in m_log.m_filters.
struct FilterCommand {
    UINT command;
    int filter;
};
// Serves both the toggling in RunCommand and the check marks in OnCommandState; a filter without a
// row here has neither.
constexpr FilterCommand kFilterCommands[] = {
    {kMonCmdNoteOff, kMonNoteOff},         {kMonCmdNoteOn, kMonNoteOn},
    {kMonCmdPolyTouch, kMonPolyTouch},     {kMonCmdControllers, kMonControllers},
    {kMonCmdPatchChange, kMonPatchChange}, {kMonCmdAftertouch, kMonAftertouch},
    {kMonCmdPitchWheel, kMonPitchWheel},   {kMonCmdSystem, kMonSystem},
    {kMonCmdSysEx, kMonSysEx},             {kMonCmdMidiIn, kMonMidiIn},
    {kMonCmdMidiOut, kMonMidiOut},
};

// The signed difference keeps this right when the tick count wraps: now 0x10 and time 0xFFFFFFF0
// differ by 32, so the time is reached. It holds for times less than 2^31 ms apart, about 24 days.
bool Reached(DWORD now, DWORD time) { return static_cast<int32_t>(now - time) >= 0; }

// Adds a window to the open ones; the capture is registered with the first.
void AddWindow(TVTMonText* window)
{
    HsCriticalLock hold(&g_lock);
    if (g_windows.empty())
        VTBasics::AddMidiOutMonitor(VTMonMidiOutMonitor);
    g_windows.push_back(window);
}

// Takes a window out of the open ones; the capture ends with the last.
void RemoveWindow(TVTMonText* window)
{
    HsCriticalLock hold(&g_lock);
    const auto found = std::find(g_windows.begin(), g_windows.end(), window);
    // OnClose, OnDestroy and the destructor each call this; the calls after the first end here, so
    // the capture is not unregistered twice.
    if (found == g_windows.end())
        return;
    g_windows.erase(found);
    if (g_windows.empty())
        VTBasics::RemoveMidiOutMonitor(VTMonMidiOutMonitor);
}

// Three rounded rectangles: a dark edge right and below, a light one left and above, white
// inside.
void DrawBox(CDC& dc, const CRect& box, int corner, CBrush& dark, CBrush& light, CBrush& white)
{
    // The order matters, as each shape covers most of the one before: the dark one reaches a pixel
    // further right and down, the light one a pixel further left and up, and white leaves just
    // those edges. The caller must have selected the null pen.
    dc.SelectObject(&dark);
    dc.RoundRect(box.left, box.top, box.right + 1, box.bottom + 1, corner, corner);
    dc.SelectObject(&light);
    dc.RoundRect(box.left - 1, box.top - 1, box.right, box.bottom, corner, corner);
    dc.SelectObject(&white);
    dc.RoundRect(box.left, box.top, box.right, box.bottom, corner, corner);
}

}  // namespace

// ---- module -------------------------------------------------------------------------------------

void VTMonInitialize()
{
    if (g_initialised)
        return;
    if (g_accel == nullptr)
        g_accel = LoadAccelerators(AfxGetInstanceHandle(), "57");
    // The handle is the address of the static table itself, so there is nothing to release in
    // VTMonCleanup.
    g_accel = reinterpret_cast<HACCEL>(const_cast<tagACCEL*>(kAccelTable));
    tagLOGFONT font{};
    if (auto* stock = static_cast<tagLOGFONT*>(GetStockObject(SYSTEM_FONT)))
        font = *stock;
    // A system font height of -16 gives lines of 12 pixels; 8 is the least, which also keeps the
    // divisions by this height from dividing by zero.
    g_charHeight = static_cast<short>(std::max<LONG>(std::abs(font.lfHeight) * 3 / 4, 8));
    // Unlike the height, the width is not cut to three quarters: the column grid keeps the system
    // font's full width while the text is drawn smaller.
    g_monitorCharWidth = static_cast<short>(font.lfWidth > 0 ? font.lfWidth : 8);
    font.lfHeight = font.lfHeight * 3 / 4;
    font.lfWidth = font.lfWidth * 3 / 4;
    std::strcpy(font.lfFaceName, "Arial");
    // The copy of the stock font brought that font's value along; the new font must not inherit
    // it.
    font.lfPlatformFont = nullptr;
    g_font = new CFont;
    g_font->CreateFontIndirect(&font);
    TextLine::SetCharWidth(g_monitorCharWidth);
    InitializeCriticalSection(&g_lock);
    // Set last: the capture functions test this flag before they enter g_lock, which must exist by
    // then.
    g_initialised = true;
}

void VTMonCleanup()
{
    // All monitor windows must be gone by now: RemoveWindow enters g_lock and the queues hold its
    // address. The menu, the accelerators and the character sizes stay.
    if (!g_initialised)
        return;
    delete g_font;
    g_font = nullptr;
    DeleteCriticalSection(&g_lock);
    g_initialised = false;
}

HMENU VTMonMenu(HMENU menu)
{
    // Null only asks for the present menu; anything else replaces it first. VTMonAccel works the
    // same way.
    if (menu != nullptr)
        g_menu = menu;
    return g_menu;
}

HACCEL VTMonAccel(HACCEL table)
{
    if (table != nullptr)
        g_accel = table;
    return g_accel;
}

HMODULE VTMonInstance()
{
    // Initialises on demand, so VTMon has the accelerator table ready by the time it asks for it.
    VTMonInitialize();
    return AfxGetInstanceHandle();
}

CFont* VTMonArialFont()
{
    VTMonInitialize();
    return g_font;
}

// Does not initialise anything, unlike VTMonArialFont: the lock can be entered only between
// VTMonInitialize and VTMonCleanup.
CRITICAL_SECTION* VTMonCriticalSection() { return &g_lock; }

void VTMonSysCharWH(short& width, short& height)
{
    // Before VTMonInitialize these are the defaults, 8 and 12.
    width = g_monitorCharWidth;
    height = g_charHeight;
}

void LoadBackground(CWnd*) {}

void VTMonMidiOutMonitor(int port, unsigned char* bytes, unsigned length)
{
    if (!g_initialised || bytes == nullptr)
        return;
    HsCriticalLock hold(&g_lock);
    for (TVTMonText* window : g_windows) {
        window->m_queue.Append(port, bytes, length);
        // Posted only to a window whose timer is stopped, so steady output does not fill its
        // message queue. It must be a post: a send from another thread would wait for the window's
        // thread while g_lock is held, and that thread may be waiting for the same lock.
        if (window->m_idlePace)
            window->PostMessage(kMsgQuickPace);
    }
}

// Queues nothing; it only restarts stopped timers, because the lamps are found by polling the
// ports in TimerStep.
void VTMonPortSending()
{
    if (!g_initialised)
        return;
    HsCriticalLock hold(&g_lock);
    for (TVTMonText* window : g_windows)
        if (window->m_idlePace)
            window->PostMessage(kMsgQuickPace);
}

// The object has no window yet, and the capture starts only when one is created and OnCreate runs.
// It is not entered in g_current, so any number can exist beside the framed monitor.
CWnd* VTMonChild(CWnd* owner) { return new TVTMonText(owner); }

CWnd* VTMon(CWnd* owner)
{
    // There is one framed monitor at a time: a second call raises its frame and returns it, even
    // when owner is null.
    if (g_current != nullptr) {
        if (CWnd* frame = g_current->GetParent())
            frame->BringWindowToTop();
        return g_current->GetParent();
    }
    if (owner == nullptr)
        return nullptr;
    // The module's resources are current only while the menu is loaded and the owner makes the
    // frame; the old handle is put back before the first return that follows.
    const HMODULE saved = AfxGetResourceHandle();
    AfxSetResourceHandle(VTMonInstance());
    if (VTMonMenu(nullptr) == nullptr) {
        // Loaded once and kept for the process, as the frames use it.
        static CMenu* menu = new CMenu;
        if (menu->LoadMenu(kMonResource))
            VTMonMenu(menu->GetSafeHmenu());
    }
    // The owner makes the frame: it gets the menu and the accelerators in the record and answers
    // with the frame's pointer.
    Message record{};
    record.m_code = kMsgMakeChildFrame;
    record.m_args[0] = VTMonMenu(nullptr);
    record.m_args[1] = VTMonAccel(nullptr);
    auto* frame = reinterpret_cast<CWnd*>(owner->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record)));
    AfxSetResourceHandle(saved);
    // The answer is a bare number from a message, so it is checked against the known windows
    // before it is used as a pointer.
    if (frame == nullptr || !CWndListVerify(frame))
        return nullptr;

    auto* window = new TVTMonText(owner);
    CRect client;
    frame->GetClientRect(&client);
    // A frame that has no size yet would give an empty rectangle; the real size comes with
    // SetWindowPos below.
    if (client.IsRectEmpty())
        client = CRect(0, 0, 50, 50);
    if (!window->Create(nullptr, "", window->m_attrStyle, client, frame, 0)) {
        delete window;
        frame->DestroyWindow();
        return nullptr;
    }
    window->m_hAccelTable = VTMonAccel(nullptr);
    frame->SendMessage(kMsgFrameView, 0, reinterpret_cast<LPARAM>(window));
    frame->ShowWindow(SW_SHOW);
    CRect ownerClient;
    owner->GetClientRect(&ownerClient);
    int left = window->m_left, top = window->m_top;
    // Keeps a corner of the frame within reach: in an owner 640 wide, a left of 632 or more
    // becomes 608, which leaves 32 pixels showing. The top follows the same rule.
    if (left >= ownerClient.Width() - 8)
        left = ownerClient.Width() - 32;
    if (top >= ownerClient.Height() - 8)
        top = ownerClient.Height() - 32;
    frame->SetWindowPos(nullptr, left, top, window->m_width, window->m_height, SWP_NOZORDER);
    frame->SendMessage(kMsgFrameTitle, 0, reinterpret_cast<LPARAM>("Monitor"));
    // Set only once everything has succeeded, so a failed attempt leaves the next call free to try
    // again. OnDestroy and the destructor clear it.
    g_current = window;
    return frame;
}

// ---- window -------------------------------------------------------------------------------------

TVTMonText::TVTMonText(CWnd* owner)
    : m_owner(owner),
      m_basics(AllocVTBasics(owner)),
      m_grey(GetSysColor(5)),
      m_lightGrey(GetSysColor(2)),
      m_white(GetSysColor(9)),
      m_darkGrey(GetSysColor(10))
{
    // Must come before the lock and the character width are used below.
    VTMonInitialize();
    m_queue.SetLock(&g_lock);
    CRect client;
    if (owner != nullptr)
        owner->GetClientRect(&client);
    // Three characters wider than the rightmost box, which ends at column 94; 776 pixels with a
    // width of 8.
    m_width = 97 * g_monitorCharWidth;
    m_height = 200;
    m_left = (client.Width() - 680) / 2;
    m_top = (client.Height() - 190) / 2;
    short saved[4] = {};
    // With -1 this reads the place that OnClose stored: left, top, width, height. Each value is
    // taken by itself and only if it lies within the owner's present client area; otherwise the
    // default above stands.
    if (m_basics != nullptr && m_basics->MainGetLeftTop(-1, kWindowKind, saved) != 0) {
        if (saved[0] < client.Width())
            m_left = saved[0];
        if (saved[1] < client.Height())
            m_top = saved[1];
        if (saved[2] < client.Width())
            m_width = saved[2];
        if (saved[3] < client.Height())
            m_height = saved[3];
    }
    m_attrStyle = WS_VISIBLE | WS_VSCROLL;
    m_lamp.LoadBitmap(100u);
    if (!g_originSet) {
        TextLine::SetTimeOrigin(GetTickCount());
        g_originSet = true;
    }
}

TVTMonText::~TVTMonText()
{
    RemoveWindow(this);
    if (g_current == this)
        g_current = nullptr;
    delete m_basics;
}

CRuntimeClass* TVTMonText::GetRuntimeClass()
{
    m_runtimeClass.m_lpszClassName = "TVTMonText";
    return &m_runtimeClass;
}

bool TVTMonText::SingleEditor() const { return VTBasics::ProgramType == VTBasics::kSingleInstrumentProgram; }

bool TVTMonText::ThinMode() const
{
    CRect client;
    GetClientRect(&client);
    // With a character width of 8 the limit is 752 pixels. A thin window has two port columns and
    // no text box.
    return SingleEditor() && client.Width() < 94 * g_monitorCharWidth;
}

int MonitorColumnTop(int ports, bool thin, int charHeight, bool plugin)
{
    if (ports <= 0)
        return 16;
    // Only the plugin case limits the rows, to three: 6 ports in two columns or 9 in three.
    if (plugin)
        ports = std::min(ports, thin ? 6 : 9);
    const int columns = thin ? 2 : 3;
    // Rounds up, so a last row that is partly filled counts: 10 ports in 3 columns make 4 rows.
    const int rows = (ports + columns - 1) / columns;
    // The 34 are 16 pixels above the port box, 2 of its margin and 16 for the column headings.
    // Four rows of 12 give 82.
    return rows * charHeight + 34;
}

int TVTMonText::ColumnTop() const
{
    // The window's own environment counts where it has one; the process-wide value stands in
    // without m_basics.
    const int environment = m_basics != nullptr ? m_basics->MainEnvironment(-1) : VTBasics::Environment;
    return MonitorColumnTop(OUTNUMPORTS(nullptr), ThinMode(), g_charHeight, environment > 0);
}

void TVTMonText::OnCreate()
{
    SetWindowContextHelpId(kMonitorHelpContext);
    AddWindow(this);
    // SetQuickPace compares against this value, so it has to match the timer that really runs.
    m_timerMs = kTimerMs;
    SetTimer(kMonitorTimer, m_timerMs, nullptr);
    SetFocus();
    InitScroll();
}

void TVTMonText::OnClose()
{
    // Leaves the capture first, so that nothing is appended to the queue after it has been
    // cleared.
    RemoveWindow(this);
    m_log.Clear();
    m_queue.Clear();
    CWnd* frame = GetParent();
    if (frame != nullptr && m_basics != nullptr) {
        CRect place;
        frame->GetWindowRect(&place);
        // The place is stored relative to the frame's parent, the same coordinates SetWindowPos
        // takes in VTMon.
        if (CWnd* outer = frame->GetParent())
            outer->ScreenToClient(&place);
        short rect[4] = {static_cast<short>(place.left), static_cast<short>(place.top),
                         static_cast<short>(place.Width()), static_cast<short>(place.Height())};
        // With 0 this stores the place that the constructor asks for with -1.
        m_basics->MainGetLeftTop(0, kWindowKind, rect);
    }
}

void TVTMonText::OnDestroy()
{
    if (g_current == this)
        g_current = nullptr;
    // A window destroyed without being closed captures nothing more either.
    RemoveWindow(this);
}

void TVTMonText::InitScroll()
{
    CRect client;
    GetClientRect(&client);
    // The 8 pixels are the gap below the boxes: a client height of 200 and a top of 82 leave 110,
    // so 9 rows of 12. A window too low for the headings has 0 rows.
    m_rows = std::max(0, (client.Height() - ColumnTop() - 8) / g_charHeight);
    const int count = m_log.Count();
    // Pulls the view back when it would end in empty rows: with 20 lines and 9 rows a first line
    // of 15 becomes 11. When the lines do not fill the view, this also turns -1 into 0.
    if (count - m_rows < m_firstVisible)
        m_firstVisible = std::max(0, count - m_rows);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    // The range includes its last value, so with nPage set the bar stops at count - m_rows, the
    // same end OnVScroll uses.
    info.nMax = count > 0 ? count - 1 : 0;
    info.nPage = static_cast<UINT>(m_rows);
    // Following the newest lines, the bar stands at the end, where the paint puts the view.
    info.nPos = m_firstVisible < 0 ? std::max(0, count - m_rows) : m_firstVisible;
    SetScrollInfo(SB_VERT, &info, TRUE);
    Invalidate();
}

void TVTMonText::AfterNewLines()
{
    InitScroll();
    // -1 means that the view follows the newest lines. It is set after InitScroll, which can
    // replace it with 0, and it also ends any scrolling back by the user.
    m_firstVisible = -1;
}

void TVTMonText::OnVScroll(UINT code, int position)
{
    const int end = std::max(0, m_log.Count() - m_rows);
    // Following the newest lines, the view stands at the end.
    int first = m_firstVisible < 0 ? end : m_firstVisible;
    switch (code) {
    case SB_LINEDOWN:
        if (first < end)
            ++first;
        break;
    case SB_PAGEDOWN: first = std::min(first + m_rows, end); break;
    case SB_LINEUP:
        if (first > 0)
            --first;
        break;
    case SB_PAGEUP: first = std::max(first - m_rows, 0); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: first = std::clamp(position, 0, end); break;
    // Other codes, such as the end of a scroll, change nothing, and a view that follows the newest
    // lines goes on doing so.
    default: return;
    }
    // Any handled scroll fixes the view, even at the end; following resumes with the next new
    // lines.
    m_firstVisible = first;
    SetScrollPos(SB_VERT, first, TRUE);
    Invalidate();
}

void TVTMonText::TimerStep()
{
    const DWORD now = GetTickCount();
    // OnIncoming calls this too, so the time is checked here and not left to the timer. The early
    // return skips SetQuickPace, and a running timer goes on.
    if (!Reached(now, m_nextPass))
        return;
    const int ports = std::min(OUTNUMPORTS(nullptr), 256);
    const bool visible = IsWindowVisible() != 0;
    bool lit = false;
    for (int i = 0; i < ports; ++i) {
        if (m_lampTimes[i] != 0 && Reached(now, m_lampTimes[i])) {
            m_lampTimes[i] = 0;
            Invalidate();
        }
        MidiOutPort* port = GetMidiOutPort(i);
        // Activity is looked for only while the window is visible; lamps already lit still go out
        // on time when it is hidden.
        if (visible && port != nullptr && port->GetActive()) {
            if (m_lampTimes[i] == 0)
                Invalidate();
            // 0 stands for an unlit lamp, so the lowest bit is set to keep the time from being 0
            // when the tick count wraps.
            m_lampTimes[i] = (now + kLampMs) | 1;
        }
        lit = lit || m_lampTimes[i] != 0;
    }
    QueuePass();
    // Comes after the queue pass, since entries still waiting keep the timer running even when no
    // lamp is lit.
    SetQuickPace(lit);
}

void TVTMonText::SetQuickPace(bool quick)
{
    // Idle first, then a last look at the queue: output captured after that look finds the
    // idle pace set and asks for the quick one.
    if (!quick) {
        m_idlePace = true;
        quick = !m_queue.Empty();
    }
    m_idlePace = !quick;
    const UINT pace = quick ? kTimerMs : 0;
    // Leaves a running timer alone, so that repeated wake-up messages do not keep putting off its
    // next tick.
    if (pace == m_timerMs)
        return;
    m_timerMs = pace;
    // A second SetTimer of the same id would add a timer, not replace it.
    KillTimer(kMonitorTimer);
    if (pace != 0)
        SetTimer(kMonitorTimer, pace, nullptr);
}

void TVTMonText::QueuePass()
{
    if (m_queue.Empty())
        return;
    // A full log is emptied as a whole before the pass instead of losing its oldest lines.
    if (m_log.Count() >= kMonMaxLines)
        RunCommand(kMonCmdClear);
    // A hidden window goes on logging only in the standalone program and outside the single
    // editor; elsewhere its output is thrown away, so the queue cannot grow unseen.
    const bool process = (!SingleEditor() && VTBasics::Environment == kStandaloneEnvironment) ||
                          IsWindowVisible() != 0;
    if (!process) {
        m_queue.Clear();
        return;
    }
    bool added = false;
    // AddOutput stands before the || so that it runs for each entry, even after one has already
    // added a line.
    for (const MonitorEntry& entry : m_queue.TakePass())
        added = m_log.AddOutput(entry) || added;
    if (added)
        AfterNewLines();
    // Counted from the end of the work, so a slow pass still leaves 100 ms before the next.
    m_nextPass = GetTickCount() + kTimerMs;
}

void TVTMonText::OnIncoming(const MidiInRecord* record)
{
    if (record == nullptr || IsWindowVisible() == 0)
        return;
    // Inside another program or in the single editor, the owner has a say as well: without an
    // owner, or when it answers 0, the message is dropped.
    if (SingleEditor() || VTBasics::Environment != kStandaloneEnvironment) {
        CWnd* owner = m_basics != nullptr ? m_basics->m_ownerWnd : nullptr;
        if (owner == nullptr || owner->SendMessage(kMsgMonitorVisible, 1, 0) == 0)
            return;
    }
    // If a pass is due, output captured earlier gets into the log first and stands above this
    // message.
    TimerStep();
    if (m_log.AddInput(*record))
        AfterNewLines();
}

CString TVTMonText::LinesText(bool midi)
{
    CString text;
    for (int i = 0; i < m_log.Count(); ++i) {
        if (midi)
            m_log.Line(i)->MIDIString(text);
        else
            m_log.Line(i)->AppendString(text);
    }
    return text;
}

bool TVTMonText::SaveLines(const char* path)
{
    HsSafeFile file;
    if (!file.Begin(path))
        return false;
    for (int i = 0; i < m_log.Count(); ++i)
        m_log.Line(i)->Write(&file);
    // The result is Commit's, so true comes back only after all lines have been handed to the
    // file.
    return file.Commit();
}

void TVTMonText::CopyToClipboard(bool midi)
{
    CopyTextToClipboardTold(this, LinesText(midi), "MIDI Monitor");
}

void TVTMonText::SaveAs()
{
    CFileDialog dialog(false, "SYX", nullptr, 271, "MIDIX (*.SYX)|*.SYX|", this);
    // The dialog keeps only a pointer to this buffer, so it must live until DoModal returns.
    // Without m_basics it stays empty.
    char folder[256] = {};
    if (m_basics != nullptr)
        m_basics->MainGetDataPath(folder, sizeof folder);
    dialog.m_ofn.lpstrTitle = "Save MIDI Events As...";
    dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return;
    // A file that cannot be made is passed over without a word.
    SaveLines(dialog.GetPathName());
}

bool TVTMonText::FilterCommand(UINT command, int* filter) const
{
    // *filter is written only when the command is found.
    for (const auto& entry : kFilterCommands) {
        if (entry.command == command) {
            *filter = entry.filter;
            return true;
        }
    }
    return false;
}

bool TVTMonText::RunCommand(UINT command)
{
    int filter = 0;
    if (FilterCommand(command, &filter)) {
        // Only the flag changes; no repaint is asked for.
        m_log.m_filters[filter] = !m_log.m_filters[filter];
        return true;
    }
    switch (command) {
    case kMonCmdCopyMidi: CopyToClipboard(true); return true;
    // QueuePass comes this way too when the log is full. InitScroll must follow the clearing, so
    // that the bar and the first line fit an empty log.
    case kMonCmdClear:
        m_log.Clear();
        InitScroll();
        Invalidate();
        return true;
    case kMonCmdCopy: CopyToClipboard(false); return true;
    case kMonCmdSaveAs: SaveAs(); return true;
    case kMonCmdClose:
        // Posted, so that the frame closes after this command has returned and not in the middle
        // of it.
        if (CWnd* frame = GetParent())
            frame->PostMessage(WM_CLOSE);
        return true;
    case kMonCmdHelp:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(kMonitorHelpContext, 0);
        return true;
    default: return false;
    }
}

bool TVTMonText::OnCommandState(UINT command, CCmdUI* state)
{
    if (state == nullptr)
        return false;
    int filter = 0;
    if (FilterCommand(command, &filter)) {
        state->Enable(TRUE);
        state->SetCheck(m_log.m_filters[filter] ? 1 : 0);
        return true;
    }
    const bool haveLines = m_log.Count() > 0;
    switch (command) {
    case kMonCmdClear:
    case kMonCmdCopy: state->Enable(haveLines); return true;
    case kMonCmdSaveAs:
        state->SetText("Save As...");
        state->Enable(!SingleEditor() && haveLines);
        return true;
    // Shown but disabled in every state; RunCommand has no case for it.
    case kMonCmdSave:
        state->SetText("Save");
        state->Enable(FALSE);
        return true;
    case kMonCmdClose:
    case kMonCmdHelp: state->Enable(TRUE); return true;
    default: return false;
    }
}

void TVTMonText::OnMenuSelect(UINT command, UINT flags)
{
    if (m_owner == nullptr)
        return;
    char text[121] = {};
    // For a submenu the text stays empty, which clears the help text of the item before.
    if ((flags & MF_POPUP) == 0)
        LoadString(AfxGetResourceHandle(), command, text, sizeof text);
    Message record{};
    record.m_code = kMsgStatusText;
    record.m_args[0] = text;
    // The record and the text are locals, so this must be a send, which returns after the owner
    // has dealt with them.
    m_owner->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
}

void TVTMonText::OnContextMenu()
{
    if (!SingleEditor()) {
        if (CWnd* frame = GetParent())
            frame->BringWindowToTop();
    }
    CMenu menu;
    if (menu.LoadMenu(kMonResource)) {
        POINT at{};
        GetCursorPos(&at);
        // The chosen item comes back to this window as WM_COMMAND and so reaches RunCommand.
        menu.TrackPopupMenu(0, at.x, at.y, this);
    }
    // The customary empty message after a popup menu, which makes the message loop turn once more.
    PostMessage(0);
}

void TVTMonText::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int w = g_monitorCharWidth, h = g_charHeight;
    const int ports = std::min(OUTNUMPORTS(nullptr), 256);
    const bool thin = ThinMode();
    dc.FillRect(&client, &m_grey);

    const int type = VTBasics::ProgramType;
    if (type == VTBasics::kSingleInstrumentProgram || type == kProgramType8 ||
        (type == kProgramType4 && VTBasics::Environment != kStandaloneEnvironment)) {
        CPen light(0, 1, kLightGrey), grey(0, 1, kMonitorGrey);
        dc.SelectObject(&light);
        dc.MoveTo(0, 0);
        dc.LineTo(0, 4);
        dc.MoveTo(0, 0);
        dc.LineTo(client.right, 0);
        dc.SelectObject(&grey);
        dc.MoveTo(client.right - 1, 1);
        dc.LineTo(client.right - 1, 3);
        dc.LineTo(0, 3);
        CRect band(client.left, client.top, client.right, client.top + 3);
        // Shrunk by a pixel, the fill leaves the light lines at the top and left visible; at full
        // size it covers the top one.
        if (VTBasics::Environment == kStandaloneEnvironment)
            band.DeflateRect(1, 1);
        dc.FillRect(&band, &m_lightGrey);
    }

    const int columns = thin ? 2 : 3;
    const int top = ColumnTop();
    // Ten ports in three columns with lines of 12 need 4 rows, so 50 pixels: the box runs from 16
    // to 66, and ColumnTop leaves room for the headings below it.
    m_portAreaHeight = ports > 0 ? (ports + columns - 1) / columns * h + 2 : 0;
    dc.SelectStockObject(kNullPen);
    if (ports > 0)
        DrawBox(dc, CRect(w, 16, (thin ? 68 : 94) * w, 16 + m_portAreaHeight), w, m_darkGrey,
                m_lightGrey, m_white);
    if (top < client.bottom) {
        DrawBox(dc, CRect(w, top, 18 * w, client.bottom - 8), w, m_darkGrey, m_lightGrey, m_white);
        // Sixteen byte cells of three characters start at column 20 and end at 68, the right edge
        // of this box. The headings below use the same steps.
        DrawBox(dc, CRect(19 * w, top, 68 * w, client.bottom - 8), w, m_darkGrey, m_lightGrey,
                m_white);
        if (!thin)
            DrawBox(dc, CRect(69 * w, top, 94 * w, client.bottom - 8), w, m_darkGrey,
                    m_lightGrey, m_white);
    }

    dc.SetTextColor(0);
    dc.SetBkMode(1);
    dc.SelectObject(g_font);
    if (ports > 0) {
        dc.TextOut(2 * w, 1, "MIDI OUT Port Activity", -1);
        void* lamp = m_lamp.Record() != nullptr ? m_lamp.Record()->bmImage : nullptr;
        for (int i = 0; i < ports; ++i) {
            // Shares the box width out evenly: with a character width of 8, the second of three
            // columns starts at 16 + 250 = 266.
            const int x = thin ? 2 * w + (i % 2) * 68 * w / 2 : 2 * w + (i % 3) * 94 * w / 3;
            const int y = 16 + (i / columns) * h;
            // Without the lamp bitmap the names are still drawn, just with no sign of activity.
            if (m_lampTimes[i] != 0 && lamp != nullptr)
                HsDrawImagePart(dc.GetCairoContext(), lamp, x, y, kLampSize, kLampSize, 0, 0,
                                kLampSize, kLampSize, nullptr);
            char name[MAXPNAMELEN] = {};
            OUTGETPORTNAME(i, name);
            dc.TextOut(x + 16, y, name, -1);
        }
    }
    if (top < client.bottom) {
        dc.TextOut(2 * w, top - 15, "Time", -1);
        for (int k = 0; k < 16; ++k) {
            const char digit[2] = {"0123456789ABCDEF"[k], 0};
            dc.TextOut((20 + 3 * k) * w, top - 15, digit, -1);
        }
        if (!thin)
            dc.TextOut(70 * w, top - 15, "Text", -1);
    }

    const int count = m_log.Count();
    int first = m_firstVisible;
    // m_firstVisible stays at -1 here; the end is worked out afresh for each paint and the bar is
    // moved to match.
    if (first < 0) {
        first = std::max(0, count - m_rows);
        SetScrollPos(SB_VERT, first, TRUE);
    }
    // The colour of the last port line above the view carries on.
    for (int i = 0; i < first && i < count; ++i)
        m_log.Line(i)->SetTextColor(dc);
    for (int row = 0; row < m_rows && first + row < count; ++row)
        m_log.Line(first + row)->Draw(dc, top + row * h, thin);
}

LRESULT TVTMonText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VT_MIDIIN:
        // The record stays the sender's.
        OnIncoming(reinterpret_cast<const MidiInRecord*>(lParam));
        return 0;
    case kMsgLoadString: {
        auto* text = reinterpret_cast<CString*>(lParam);
        char buffer[256] = {};
        const int length = LoadString(AfxGetResourceHandle(), static_cast<UINT>(wParam), buffer,
                                      sizeof buffer);
        // A caller that passes no string still gets the length.
        if (text != nullptr)
            *text = buffer;
        return length;
    }
    // Three codes of the shared message record are answered here; the others, and a null record,
    // go on to the base class.
    case WM_USER: {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (record == nullptr)
            break;
        if (record->m_code == kMsgRescroll) {
            InitScroll();
            return 1;
        }
        if (record->m_code == kMsgDocType) {
            record->m_args[2] = this;
            return kDocTypeMonitor;
        }
        if (record->m_code == kMsgSetTitle) {
            if (CWnd* frame = GetParent())
                frame->SendMessage(kMsgFrameTitle, 0, reinterpret_cast<LPARAM>("Monitor"));
            return 1;
        }
        break;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int TVTMonText::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: OnCreate(); return 1;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_VSCROLL:
        // The thumb position comes from the high word and is read as unsigned, so it can be 0 to
        // 65535.
        OnVScroll(static_cast<UINT>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF));
        return 0;
    case WM_CONTEXTMENU: OnContextMenu(); return 1;
    case WM_PAINT: OnPaint(); return 1;
    case WM_SIZE: InitScroll(); return 0;
    case kMsgMenuSelect:
        OnMenuSelect(static_cast<UINT>(wParam & 0xFFFF), static_cast<UINT>((wParam >> 16) & 0xFFFF));
        return 0;
    case WM_TIMER:
        // Ticks of other timer ids are swallowed without effect.
        if (wParam == kMonitorTimer)
            TimerStep();
        return 1;
    // Sent by the capture from any thread; the timer itself is started here, on the window's own
    // thread.
    case kMsgQuickPace:
        SetQuickPace(true);
        return 1;
    case WM_MOUSEWHEEL: {
        // The cast to short restores the sign: a high word of 0xFF88 is -120. One message moves
        // one line, however large the delta.
        const auto delta = static_cast<short>((wParam >> 16) & 0xFFFF);
        if (delta > 0)
            OnVScroll(SB_LINEUP, 0);
        else if (delta < 0)
            OnVScroll(SB_LINEDOWN, 0);
        return 0;
    }
    case WM_COMMAND: return RunCommand(static_cast<UINT>(wParam & 0xFFFF)) ? 1 : 0;
    case WM_UPDATE_CMDUI:
        return OnCommandState(static_cast<UINT>(wParam), reinterpret_cast<CCmdUI*>(lParam)) ? 1 : 0;
    default: return CWnd::MessageMap(message, wParam, lParam);
    }
}
