// VTClient: the panes of the single-instrument program, their layout, and the opening of set
// files.
#include "shell/VTClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "midi/MidiMonitor.h"
#include "collection/DBaseModule.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "sets/GrpModule.h"
#include "sets/TVTGrpWindow.h"
#include "midi/Recognition.h"
#include "shell/ShellMessages.h"
#include "shell/VTApp.h"
#include "shell/VTSetList.h"
#include "shell/ShellText.h"
#include "shell/VTTipsFrame.h"
#include "studio/VTStudioDoc.h"

namespace {

constexpr COLORREF kClientGrey = 0x707070;
constexpr UINT kIdSetHost = 1;
constexpr UINT kIdMonitorHost = 2;
constexpr UINT kIdDBaseHost = 3;
constexpr UINT kIdListHost = 4;
// The two styles differ in the bit with value 2. A child made with kHiddenChild stays out of sight
// until something calls ShowWindow on it, while one made with kVisibleChild appears with its
// parent.
constexpr DWORD kVisibleChild = 3;
constexpr DWORD kHiddenChild = 1;

// Moves the first entry that is not a bank to the front; the others keep their order.
VTDataList* SinglePatchFirst(VTDataList* list)
{
    // An empty list, or one that already starts with a single patch, goes back untouched.
    if (list == nullptr || !IsBankFile(list->m_pDataFile))
        return list;
    // The walk holds the entry before the candidate, because a singly linked entry can be taken
    // out only through its predecessor. Banks A and B followed by patches C and D come back as C,
    // A, B, D.
    for (VTDataList* previous = list; previous->m_pNext != nullptr; previous = previous->m_pNext) {
        VTDataList* entry = previous->m_pNext;
        if (!IsBankFile(entry->m_pDataFile)) {
            previous->m_pNext = entry->m_pNext;
            entry->m_pNext = list;
            return entry;
        }
    }
    // A list of banks alone keeps its order.
    return list;
}

}  // namespace

VTClient::VTClient(CWnd* frame) : m_frame(frame)
{
    m_setHost.m_mode = ZDHostWindow::kSetMode;
}

// OnClose deletes the same three objects and clears the pointers, so after a normal close these
// deletes do nothing. They matter for a client destroyed without WM_CLOSE. The panels go first
// because they use the services object.
VTClient::~VTClient()
{
    delete m_localPanel;
    delete m_remotePanel;
    delete m_basics;
    m_basics = nullptr;
}

BOOL VTClient::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= 0x40;
    return CWnd::PreCreateWindow(cs);
}

CRuntimeClass* VTClient::GetRuntimeClass()
{
    m_runtimeClass.m_lpszClassName = "VTClient";
    return &m_runtimeClass;
}

// The handle is tested first, so a pane that was not opened counts as hidden and its visibility is
// not queried.
bool VTClient::Shown(const ZDHostWindow& host) { return host.m_hWnd != nullptr && host.IsWindowVisible(); }

// ---- creation -----------------------------------------------------------------------------------

int VTClient::OnCreate(LPCREATESTRUCT cs)
{
    // The -1 is passed on by MessageMap as the answer to WM_CREATE. Later failures in this method
    // leave a pane empty but do not stop the creation.
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_basics = AllocVTBasics(m_frame);
    if (m_basics != nullptr)
        m_basics->m_ownerLabel = "VTClient";
    // The program's set area starts at the size the frame gives the client (the preferences'
    // "PluginWidth" and "PluginHeight"); the panes take their room around it, and the layout
    // fits the whole to the screen.
    if (m_basics != nullptr && m_basics->MainEnvironment(-1) <= 0 && cs != nullptr && cs->cx > 0 &&
        cs->cy > 0) {
        // Both sides must be positive to be taken. Otherwise, and in the plug-in, the members keep
        // the size they already have.
        m_contentWidth = cs->cx;
        m_contentHeight = cs->cy;
    }
    // The hosts share this pointer without owning it; OnClose sets it back to null when the object
    // is deleted.
    for (ZDHostWindow* host : {&m_setHost, &m_monHost, &m_dbaseHost, &m_listHost})
        host->m_basics = m_basics;

    // The set host comes before everything it holds, because the set is created as its child.
    m_setHost.Create(nullptr, "", kVisibleChild, CRect(0, 0, m_contentWidth, m_contentHeight), this,
                     kIdSetHost);
    m_setHost.m_contentWidth = static_cast<UINT>(m_contentWidth);
    m_setHost.m_contentHeight = static_cast<UINT>(m_contentHeight);

    // A value above 0 means the program runs as a plug-in. The set then comes from the frame's
    // document, and neither the last file nor a new set is considered.
    if (m_basics != nullptr && m_basics->MainEnvironment(-1) > 0) {
        OpenPluginSet();
        OpenVTMon();
        OpenDBase();
        OpenSetFileList();
        return 0;
    }
    // The set is chosen in two steps: the last set file when the preference asks for it and the
    // file exists, otherwise a new set. A last file that cannot be opened leaves set null and so
    // also falls through to the new one.
    CWnd* set = nullptr;
    bool loaded = false;
    const char* lastFile = m_basics != nullptr ? m_basics->MainGetLastSetFile() : nullptr;
    const char* lastPath = m_basics != nullptr ? m_basics->MainGetLastSetPath() : nullptr;
    if (m_basics != nullptr && m_basics->MainAutoSaveLoadDesktop(-1) != 0 && lastFile != nullptr &&
        lastPath != nullptr && lastFile[0] != '\0' && lastPath[0] != '\0') {
        CString path;
        path = FormatText("%s/%s", lastPath, lastFile);
        if (TFileName(path).Exists()) {
            set = static_cast<CWnd*>(VTGrp(kGrpReturnUncreated | kGrpKindUncreated, nullptr, m_frame, lastPath, lastFile));
            loaded = set != nullptr;
        }
    }
    if (set == nullptr)
        set = static_cast<CWnd*>(VTGrp(kGrpReturnUncreated | kGrpKindNew, nullptr, m_frame, nullptr, nullptr));
    if (set != nullptr) {
        // The set is still owned here until its window exists, so a failed creation must delete
        // it.
        if (!set->Create(nullptr, "", kHiddenChild, CRect(0, 0, m_contentWidth, m_contentHeight),
                         &m_setHost, 0)) {
            delete set;
        } else {
            // The host learns of its child before the set receives any files, so the set is in its
            // place when it is filled.
            m_setHost.SendMessage(WM_HOST_SETCHILD, 0, reinterpret_cast<LPARAM>(set));
            // The one set of the single-instrument editor takes the dumps the instrument sends
            // unasked, into its component of their kind.
            Message destination{};
            destination.m_code = kMsgSetMidiXDestination;
            set->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&destination));
            if (loaded) {
                m_frame->SendMessage(WM_FRAME_TITLE, 0, reinterpret_cast<LPARAM>(lastFile));
            } else {
                // A set not read from a file starts with newly made component files. The set
                // answers nonzero when it takes them over; on 0 they still belong to this method
                // and are freed one by one.
                CPtrArray files;
                if (StudioDoc.CreateNewSetInArray(files, static_cast<VTDrvList*>(nullptr)) &&
                    set->SendMessage(WM_SET_TAKEFILES, 0, reinterpret_cast<LPARAM>(&files)) == 0) {
                    for (int i = 0; i < files.GetSize(); ++i)
                        FreeDataFile(static_cast<DataFile*>(files[i]));
                }
            }
            // Made hidden, it shows once it holds its set.
            set->ShowWindow(SW_SHOW);
        }
    }
    // These three panes are made hidden. WM_CLIENT_SHOWPANES later shows the ones whose setting is
    // on.
    OpenVTMon();
    OpenDBase();
    OpenSetFileList();
    return 0;
}

// The frame supplies the document through WM_PLUGIN_SETDOC; without a frame the set is opened with
// a null document. A set whose window cannot be made is deleted and the host stays empty.
void VTClient::OpenPluginSet()
{
    CWnd* parent = m_frame;
    auto* doc = parent != nullptr ? reinterpret_cast<VTGrpDoc*>(parent->SendMessage(WM_PLUGIN_SETDOC, 0, 0)) : nullptr;
    TVTGrp* set = OpenGrpInMFX(parent, nullptr, doc, nullptr);
    if (set == nullptr)
        return;
    if (!set->Create(nullptr, "", kVisibleChild, CRect(0, 0, m_contentWidth, m_contentHeight), &m_setHost, 0)) {
        delete set;
        return;
    }
    m_setHost.SendMessage(WM_HOST_SETCHILD, 0, reinterpret_cast<LPARAM>(set));
}

void VTClient::OpenVTMon()
{
    // An existing host makes the call do nothing, which lets Toggle call the open method every
    // time without making a second pane. The other two pane methods start the same way.
    if (m_monHost.m_hWnd != nullptr)
        return;
    // The position and the size of 10 are placeholders; PlacePanes gives the pane its real
    // rectangle once it is shown.
    m_monHost.Create(nullptr, "", kHiddenChild, CRect(0, m_contentHeight, 10, 10), this,
                     kIdMonitorHost);
    CWnd* monitor = VTMonChild(m_frame);
    if (monitor == nullptr || !monitor->Create(nullptr, "", 131, CRect(0, 0, 50, 100), &m_monHost, 0)) {
        // Reached both when no monitor was made and when its window failed; deleting null is
        // harmless. The host is closed as well, so that no empty pane stays behind.
        delete monitor;
        m_monHost.SendMessage(WM_CLOSE, 0, 0);
        return;
    }
    m_monHost.SendMessage(WM_HOST_SETCHILD, 0, reinterpret_cast<LPARAM>(monitor));
}

void VTClient::OpenDBase()
{
    if (m_dbaseHost.m_hWnd != nullptr)
        return;
    m_dbaseHost.Create(nullptr, "", kHiddenChild, CRect(m_contentWidth, 0, 10, 10), this,
                       kIdDBaseHost);
    // Zeroed so that the text is valid, though empty, when there is no services object to fill it.
    char data[256] = {};
    if (m_basics != nullptr)
        m_basics->MainGetDataPath(data, sizeof data);
    CString folder;
    folder = FormatText("%s/Collections", data);
    auto* dbase = static_cast<CWnd*>(VTDBase(kDBaseNewIfMissing | kDBaseUnframed, GetVTExeInstance(), m_frame,
                                             folder, "Default.klc"));
    if (dbase == nullptr || !dbase->Create(nullptr, "", kVisibleChild, CRect(0, 0, 10, 10), &m_dbaseHost, 3)) {
        delete dbase;
        m_dbaseHost.SendMessage(WM_CLOSE, 0, 0);
        return;
    }
    m_dbaseHost.SendMessage(WM_HOST_SETCHILD, 0, reinterpret_cast<LPARAM>(dbase));
}

void VTClient::OpenSetFileList()
{
    if (m_listHost.m_hWnd != nullptr)
        return;
    m_listHost.Create(nullptr, "", kHiddenChild, CRect(m_contentWidth, 0, 10, 10), this, kIdListHost);
    CWnd* list = CreateSetFileList(&m_listHost);
    if (list == nullptr)
        return;
    // The list gets the frame and the services object before the host adopts it, so it has both by
    // the time it is shown in the pane.
    list->SendMessage(WM_SETLIST_FRAME, 0, reinterpret_cast<LPARAM>(m_frame));
    list->SendMessage(WM_SETLIST_BASICS, 0, reinterpret_cast<LPARAM>(m_basics));
    m_listHost.SendMessage(WM_HOST_SETCHILD, 0, reinterpret_cast<LPARAM>(list));
}

// ---- panes --------------------------------------------------------------------------------------

void VTClient::Toggle(ZDHostWindow& host, void (VTClient::*open)(), int (VTBasics::*setting)(int))
{
    (this->*open)();
    // Read after the open call: a host made just now is hidden, so the first toggle shows it.
    const bool show = !Shown(host);
    // The open call may have failed, so the host can still be without a window here.
    if (host.m_hWnd != nullptr)
        host.ShowWindow(show ? SW_SHOW : SW_HIDE);
    // The layout asks which panes are visible, so it has to follow the change of visibility.
    ArrangeWindows();
    // The stored value is the pane's real state, not the wished one: a pane that could not be
    // opened is saved as closed.
    if (m_basics != nullptr)
        (m_basics->*setting)(Shown(host) ? 1 : 0);
}

void VTClient::VTMon() { Toggle(m_monHost, &VTClient::OpenVTMon, &VTBasics::MainMidiMonitorOpen); }
void VTClient::DBase() { Toggle(m_dbaseHost, &VTClient::OpenDBase, &VTBasics::MainDBaseOpen); }
void VTClient::SetFileList()
{
    Toggle(m_listHost, &VTClient::OpenSetFileList, &VTBasics::MainFileListOpen);
}

// Pane 0 is the collection, 1 the monitor and 2 the set file list, the same numbers
// WM_CLIENT_TOGGLEPANE takes. Another number gives -1. A visible host without a child counts as 0.
int VTClient::PaneVisible(int pane) const
{
    const ZDHostWindow* hosts[] = {&m_dbaseHost, &m_monHost, &m_listHost};
    if (pane < 0 || pane > 2)
        return -1;
    const ZDHostWindow& host = *hosts[pane];
    return host.Hosted() != nullptr && host.IsWindowVisible() ? 1 : 0;
}

// Null also when the bar exists without a window, so callers can reserve kStatusBarHeight on a
// plain null test.
CWnd* VTClient::StatusBar() const
{
    CWnd* bar = m_frame != nullptr ? m_frame->GetDlgItem(kIdStatusBar) : nullptr;
    return bar != nullptr && bar->m_hWnd != nullptr ? bar : nullptr;
}

// From left to right come the list, the set and the collection, with the monitor directly below
// the set and as wide as it. The list and the collection run the full height of that column. A set
// of 800 by 600 with the monitor and the collection shown gives a column height of 600 +
// kMonitorHeight and a total width of 800 + kDBaseWidth. Hidden panes take no room.
void VTClient::PlacePanes(int setWidth, int setHeight, int* totalWidth, int* columnHeight)
{
    const bool monitor = Shown(m_monHost);
    const bool dbase = Shown(m_dbaseHost);
    const bool list = Shown(m_listHost);
    int x = 0;
    if (list) {
        m_listHost.MoveWindow(0, 0, kSetListWidth, setHeight + (monitor ? kMonitorHeight : 0));
        x = kSetListWidth;
    }
    if (m_setHost.m_hWnd != nullptr) {
        // Moved twice so that the hosted window always receives a size change.
        m_setHost.MoveWindow(x, 0, setWidth + 40, setHeight + 40);
        m_setHost.MoveWindow(x, 0, setWidth, setHeight);
    }
    *columnHeight = setHeight;
    if (monitor) {
        m_monHost.MoveWindow(x, setHeight, setWidth, kMonitorHeight);
        *columnHeight += kMonitorHeight;
    }
    // Placed after the monitor, because only then does the column height include it.
    if (dbase)
        m_dbaseHost.MoveWindow(x + setWidth, 0, kDBaseWidth, *columnHeight);
    *totalWidth = x + setWidth + (dbase ? kDBaseWidth : 0);
}

void VTClient::ArrangeWindows()
{
    const bool monitor = Shown(m_monHost);
    const bool dbase = Shown(m_dbaseHost);
    const bool list = Shown(m_listHost);
    // The layout works on copies. Cutting to the screen must not change the wanted content size,
    // or the set could not grow back when a pane is hidden again.
    int setWidth = m_contentWidth;
    int setHeight = m_contentHeight;
    const bool plugin = m_basics != nullptr && m_basics->MainEnvironment(-1) > 0;

    CWnd* statusBar = StatusBar();
    RECT frameRect{};
    if (plugin) {
        // In the plug-in the client's size is given from outside, so the calculation runs inwards:
        // the set gets what the visible panes leave over.
        RECT client{};
        GetClientRect(&client);
        setHeight = client.bottom - client.top - (monitor ? kMonitorHeight : 0);
        setWidth = client.right - client.left - (dbase ? kDBaseWidth : 0) - (list ? kSetListWidth : 0);
    } else if (m_frame != nullptr) {
        // In the program the calculation runs outwards: the set has its wanted size, and the frame
        // becomes large enough for the set, the visible panes and the status bar.
        frameRect.right = setWidth + (dbase ? kDBaseWidth : 0) + (list ? kSetListWidth : 0);
        frameRect.bottom = setHeight + (monitor ? kMonitorHeight : 0) + (statusBar != nullptr ? kStatusBarHeight : 0);
        m_frame->CalcWindowRect(&frameRect);
        // The platform's frame is the content: the title bar and the menu bar lie outside it,
        // so they count only towards what fits on the screen.
        const int decoration = GetSystemMetrics(5) + GetSystemMetrics(14);
        const int usableHeight = GetSystemMetrics(0);
        const int screenWidth = GetSystemMetrics(12);
        // Without a known screen (no display) nothing is cut.
        if (usableHeight > 0 && frameRect.bottom - frameRect.top + decoration > usableHeight) {
            // The set alone bears the cut, since the panes have fixed sizes. With a frame 900
            // high, a decoration of 50 and 800 usable, the cut is 150: the frame becomes 750 and a
            // set of 600 becomes 450. The set and the frame then widen by the same amount, to make
            // room for a scroll bar.
            const int cut = frameRect.bottom - frameRect.top + decoration - usableHeight;
            frameRect.bottom -= cut;
            setHeight -= cut;
            setWidth += GetSystemMetrics(9);
            frameRect.right += GetSystemMetrics(9);
        }
        // Tested after the height, because a cut there has just made the frame wider.
        if (screenWidth > 0 && frameRect.right - frameRect.left > screenWidth) {
            const int cut = frameRect.right - frameRect.left - screenWidth;
            frameRect.right -= cut;
            setWidth -= cut;
            setHeight += GetSystemMetrics(24);
            frameRect.bottom += GetSystemMetrics(24);
        }
    }
    // On a small screen the cut, or in a small plug-in window the panes, can exceed the set's
    // size; a negative size must not reach MoveWindow.
    setWidth = std::max(setWidth, 0);
    setHeight = std::max(setHeight, 0);

    int totalWidth = 0;
    int columnHeight = 0;
    PlacePanes(setWidth, setHeight, &totalWidth, &columnHeight);
    // Stored before the frame is resized, so that FollowFrame can recognise this size when the
    // window system reports it, even after m_arranging is false again.
    m_laidOutWidth = totalWidth;
    m_laidOutHeight = columnHeight + (statusBar != nullptr ? kStatusBarHeight : 0);
    if (!plugin && m_frame != nullptr) {
        // The frame reports this size back at once: it is the layout's own, not the user's.
        m_arranging = true;
        m_frame->SetWindowPos(nullptr, 0, 0, frameRect.right - frameRect.left,
                              frameRect.bottom - frameRect.top, 0x85);
        m_arranging = false;
        // y runs down here: the client on top, the status bar along the bottom.
        MoveWindow(0, 0, totalWidth, columnHeight);
        if (statusBar != nullptr)
            statusBar->MoveWindow(0, columnHeight, totalWidth, kStatusBarHeight);
    }
    // From here on FollowFrame accepts sizes and CheckReady may report; before the first layout
    // both return at once.
    m_arranged = true;
}

// The reverse of ArrangeWindows: the frame's new size is given, and the content size is what
// remains after the visible panes and the status bar. The frame itself is not resized here, which
// would work against the user's dragging.
void VTClient::FollowFrame(int width, int height)
{
    if (!m_arranged || m_arranging || m_hWnd == nullptr)
        return;
    // The window system's report of the layout's own size, cut to the screen or not, leaves the
    // content size as it was: taken in, the cut and the room for a scroll bar would add up at
    // each layout.
    if (width == m_laidOutWidth && height == m_laidOutHeight)
        return;
    const int status = StatusBar() != nullptr ? kStatusBarHeight : 0;
    // A frame 1000 wide with the collection shown and the list hidden leaves 1000 - kDBaseWidth
    // for the set. A frame narrower than its panes gives 0 instead of a negative width.
    m_contentWidth = std::max(0, width - (Shown(m_dbaseHost) ? kDBaseWidth : 0) -
                                     (Shown(m_listHost) ? kSetListWidth : 0));
    m_contentHeight = std::max(0, height - status - (Shown(m_monHost) ? kMonitorHeight : 0));
    int totalWidth = 0;
    int columnHeight = 0;
    PlacePanes(m_contentWidth, m_contentHeight, &totalWidth, &columnHeight);
    MoveWindow(0, 0, totalWidth, columnHeight);
}

// ---- files ----------------------------------------------------------------------------------------

bool VTClient::GetFirstInstrumentDataPath(char* buffer, int size)
{
    // The result is the data path followed by the first part of the folder that GetZDDir names.
    // When that folder is missing or unusable the method returns false but leaves the plain data
    // path in the buffer, and OnFileView goes on with that.
    if (buffer == nullptr || size <= 0)
        return false;
    buffer[0] = '\0';
    if (m_basics != nullptr)
        m_basics->MainGetDataPath(buffer, size);
    char folder[256] = {};
    if (!StudioDoc.GetZDDir(folder))
        return false;
    // Cut at the first separator: "Abc/Def" becomes "Abc". A text that starts with a separator
    // becomes empty and is refused below, as is a name that is not plain.
    folder[std::strcspn(folder, "/:\\")] = '\0';
    if (folder[0] == '\0' || !IsPlainName(folder))
        return false;
    // The path is put together in a local buffer because FileAppendPath is given no size; the last
    // copy then cuts it to the caller's size.
    char path[256];
    std::snprintf(path, sizeof path, "%s", buffer);
    FileAppendPath(path, folder);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", path);
    return true;
}

void VTClient::OnFileView(UINT message, const FileViewParameters* parameters)
{
    if (parameters == nullptr)
        return;
    const bool local = message == WM_CLIENT_LOCALVIEW;
    CWnd* parent = local ? DBaseWindow() : SetWindow();
    // A reference to the member pointer, so the panel made below is stored in the right member and
    // reused for later views.
    VTFileLocal*& panel = local ? m_localPanel : m_remotePanel;
    if (panel == nullptr) {
        // Nothing names the panel's folder: it is the first instrument's data folder.
        char folder[256] = {};
        GetFirstInstrumentDataPath(folder, sizeof folder);
        // The collection side and the set side each have their own view object and take the
        // services pointer from their own host.
        panel = new VTFileLocal(local ? &m_localView : static_cast<VTLocalFileView*>(&m_remoteView),
                                (local ? m_dbaseHost : m_setHost).m_basics, folder);
    }
    // The view is kept also while its pane is closed; the panel shows it once it has a window.
    if (panel->m_hWnd == nullptr && parent != nullptr)
        panel->Create(nullptr, "", 3, CRect(0, 0, 200, 200), parent, 5);
    panel->CreateFileView(*parameters);
}

bool VTClient::OpenFile(const char* path)
{
    if (path == nullptr)
        return false;
    CWnd* set = SetWindow();
    // The extension decides what happens. The answer true means the file was dealt with; a .L6T
    // path counts as dealt with even when there is no set to receive it.
    if (EndsWithNoCase(path, ".L6T")) {
        if (set != nullptr)
            set->SendMessage(WM_SET_L6T, 0, reinterpret_cast<LPARAM>(path));
        return true;
    }
    if (EndsWithNoCase(path, ".kls")) {
        char folder[256];
        char name[256];
        GenSplitFileName(path, folder, name);
        // From the read until WM_SET_LOADLIST the list belongs to this method, so a refusal in
        // between has to free it together with its files.
        VTDataList* list = nullptr;
        if (!DiskDataBaseRead(m_basics, 6, folder, name, &list))
            return false;
        const bool plugin = m_basics != nullptr && m_basics->MainEnvironment(-1) > 0;
        if (plugin) {
            // The plug-in keeps only what belongs to its instrument.
            if (m_frame != nullptr)
                m_frame->SendMessage(WM_PLUGIN_VERIFYLIST, 0, reinterpret_cast<LPARAM>(&list));
            // The frame was given the address of the list pointer and can change the list itself;
            // null means that nothing in the file was usable here.
            if (list == nullptr) {
                MessageBox("The editor can only open files created for this instrument.\nPlease select another file.",
                           nullptr, 1);
                return false;
            }
        }
        StudioDoc.AddMissingComponents(list);
        // The set's first entry is the one whose editor CheckReady looks at, so for this program
        // type it should be a single patch where the file has one.
        if (m_basics != nullptr && m_basics->MainProgramType(-1) == 5)
            list = SinglePatchFirst(list);
        // The present set is asked before anything in it changes. A nonzero answer means it may
        // not be given up, and the list just read is then freed.
        if (set == nullptr || set->SendMessage(WM_SET_MAYCLOSE, kSetForAnother, 0) != 0) {
            FreeListAndFiles(list);
            return false;
        }
        // The editors close before the new list arrives, because they show files of the old one.
        // The list belongs to the set after WM_SET_LOADLIST and is not freed here any more.
        set->SendMessage(WM_SET_CLOSEEDITORS, 0, 0);
        set->SendMessage(WM_SET_LOADLIST, 0, reinterpret_cast<LPARAM>(list));
        set->SendMessage(WM_SET_FROMFILE, 1, 0);
        // Both texts are local buffers, valid only while SendMessage runs.
        set->SendMessage(WM_SET_NAME, reinterpret_cast<WPARAM>(folder), reinterpret_cast<LPARAM>(name));
        // Opening only notes that the question about synchronizing is due; SyncronizeEditing asks
        // it when WM_CLIENT_SYNCHRONIZE arrives.
        m_syncPending = 1;
        m_setName = name;
        CWinApp* app = AfxGetApp();
        if (app != nullptr && !plugin)
            app->AddToRecentFileList(path);
        return true;
    }
    // The file chooser of OnOpenFile also lists *.KLG, so such a file can be picked; it gets an
    // explanation and counts as not opened.
    if (EndsWithNoCase(path, ".klg"))
        MessageBox("Files with .KLG extensions need to be converted to .KLS before they will load",
                   "Operation Cancelled", MB_OK);
    return false;
}

void VTClient::SyncronizeEditing()
{
    if (m_syncPending == 0)
        return;
    // Cleared before the checks, so each opened file gets one chance at the question, even when a
    // check below ends the call.
    m_syncPending = 0;
    CWnd* set = SetWindow();
    if (set == nullptr || m_basics == nullptr)
        return;
    // The question is left out when the set is empty, when the preference is off, or when the set
    // says it is already synchronised.
    auto* list = reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST, 0, 0));
    if (list == nullptr || m_basics->MainUseSynchronizedEditing(-1) == 0 ||
        set->SendMessage(WM_SET_SYNCHRONISED, 0, 0) != 0)
        return;
    const Synth* synth = GetSynth(list->m_pDataFile);
    // The name stays empty without a synth. The format reads at most 16 characters of m_make, even
    // if no terminator comes before that.
    char instrument[64] = {};
    if (synth != nullptr)
        std::snprintf(instrument, sizeof instrument, "%.16s", synth->m_make);
    CString title;
    title = FormatText("Synchronize this set file to %s?", instrument);
    CString text;
    text = FormatText("Until you transmit this entire set to your %s, the editor will operate in 'virtual' "
                "mode. Please see the Quick-Start Guide for more information.\n\nTransmit %s to %s?",
                instrument, static_cast<const char*>(m_setName), instrument);
    if (MessageBox(text, title, MB_YESNO) == IDYES)
        set->SendMessage(WM_COMMAND, kCmdSetTransmit, 0);
}

void VTClient::OnNew()
{
    // Reset before the set is asked, so the mark is gone even when the new set is refused below.
    m_openedByUser = 0;
    m_setHost.ClearSetScroll();
    CWnd* set = SetWindow();
    // A set that may not be given up (the user cancelled, or it receives) stays as it is.
    if (StudioDoc.ZDCreateNewSet(0, set, nullptr) == nullptr)
        return;
    if (set != nullptr && m_setHost.m_hWnd != nullptr) {
        RECT client{};
        m_setHost.GetClientRect(&client);
        set->MoveWindow(0, 0, client.right - client.left, client.bottom - client.top);
        // The counterpart of the 1 that OpenFile sends: the set no longer stems from a file.
        set->SendMessage(WM_SET_FROMFILE, 0, 0);
    }
}

void VTClient::OnOpenFile(const char* subfolder)
{
    char folder[256] = {};
    if (m_basics != nullptr)
        m_basics->MainGetDataPath(folder, sizeof folder);
    if (subfolder != nullptr && subfolder[0] != '\0')
        FileAppendPath(folder, subfolder);
    char name[256] = {};
    // Without a services object the single-instrument wording is used.
    const bool single = m_basics == nullptr || m_basics->MainProgramType(-1) == 5;
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "%s", single ? "Set (*.KLS)|*.KLS;*.KLG|" : "VT Set (*.KLS)|*.KLS;*.KLG|");
    char title[] = "Choose Set to Open...";
    // The chooser starts in the folder prepared above and hands back the chosen folder and name in
    // the same buffers, from which the path is built.
    if (!SelectFile(this, folder, name, pattern, title, nullptr, 0, 299, 0, 0))
        return;
    CString path;
    path = FormatText("%s/%s", folder, name);
    // The mark is set only after a successful open. A file that arrives through WM_CLIENT_OPENFILE
    // does not set it, so WM_CLIENT_OPENEDBYUSER can tell the two apart.
    if (OpenFile(path))
        m_openedByUser = 1;
}

// Reports once that the start-up display is complete. With entries in the set it waits until the
// first one has a visible editor; an empty or absent set does not hold it back, and a later
// WM_CLIENT_READYCHECK tries again.
void VTClient::CheckReady()
{
    if (m_readyTold || !m_arranged)
        return;
    CWnd* set = SetWindow();
    const auto* first = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST, 0, 0)) : nullptr;
    // A set still receiving its components opens their editors when the receive ends.
    if (first != nullptr && (first->m_pEditorWnd == nullptr || !first->m_pEditorWnd->IsWindowVisible()))
        return;
    // Set before UpdateWindow, so that a check raised while the frame paints cannot report a
    // second time.
    m_readyTold = true;
    if (m_frame != nullptr)
        m_frame->UpdateWindow();
    HsDebugTrace("ready: the set, its editor and the panes are drawn");
}

// ---- messages -------------------------------------------------------------------------------------

void VTClient::OnClose()
{
    // Routine steps are traced only when asked for (TONEVAULT_DEBUG).
    const bool trace = ShellDebugTrace();
    if (trace)
        std::fputs("VTClient::OnClose() entry\n", stderr);
    // The collection is told to save first, while its window and the services object still exist.
    if (CWnd* dbase = DBaseWindow())
        dbase->SendMessage(WM_COMMAND, kCmdSetSave, 0);
    // The hosts and their children close before the services object is deleted, since they hold a
    // pointer to it.
    for (ZDHostWindow* host : {&m_setHost, &m_monHost, &m_dbaseHost, &m_listHost})
        if (host->m_hWnd != nullptr)
            host->SendMessage(WM_CLOSE, 0, 0);
    // The panels use the services object that goes next.
    delete m_localPanel;
    // Cleared because the destructor deletes the same pointers again.
    m_localPanel = nullptr;
    delete m_remotePanel;
    m_remotePanel = nullptr;
    delete m_basics;
    m_basics = nullptr;
    for (ZDHostWindow* host : {&m_setHost, &m_monHost, &m_dbaseHost, &m_listHost})
        host->m_basics = nullptr;
    if (trace)
        std::fputs("VTClient::OnClose() exit\n", stderr);
    // The window goes last, after everything that hangs on it has been taken down.
    DestroyWindow();
}

LRESULT VTClient::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* set = SetWindow();
    // The client's queries are answered here, with their value as the result. The client's
    // commands are in MessageMap, which answers 1 for them whatever came of the work.
    switch (message) {
    case WM_CLIENT_OPENEDBYUSER:
        return m_openedByUser;
    case WM_CLIENT_SET96:
        return set != nullptr ? set->SendMessage(WM_SET_96, wParam, lParam) : 0;
    case WM_CLIENT_PANEVISIBLE:
        return PaneVisible(static_cast<int>(wParam));
    case WM_CLIENT_DATAPATH:
        // The size is fixed at 256, so the sender must pass a buffer of at least that many
        // characters.
        return GetFirstInstrumentDataPath(reinterpret_cast<char*>(lParam), 256) ? 1 : 0;
    case WM_CLIENT_OPENFILE:
        return OpenFile(reinterpret_cast<const char*>(lParam)) ? 1 : 0;
    case WM_USER:
        // The main frame keeps no child frames: a tips window asked over the client gets a
        // frame of its own, with the frame's services.
        if (auto* record = reinterpret_cast<Message*>(lParam)) {
            if (record->m_code == kRecCreateChild)
                return reinterpret_cast<LRESULT>(
                    VTTipsFrame::Make(this, static_cast<HACCEL>(record->m_args[1])));
            if (record->m_code == kMsgGetBasics && m_frame != nullptr)
                return m_frame->SendMessage(WM_USER, wParam, lParam);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

int VTClient::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* set = SetWindow();
    CWnd* dbase = DBaseWindow();
    switch (message) {
    case WM_CLOSE:
        OnClose();
        return 1;
    case WM_CREATE:
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)) == -1 ? -1 : 0;
    // Grey fills the whole client area; it stays visible wherever no pane covers it.
    case WM_PAINT: {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        CBrush grey(kClientGrey);
        dc.FillRect(&client, &grey);
        return 1;
    }
    case WM_SIZE:
        // In this one environment the client takes its size directly from WM_SIZE. In the others
        // the message changes nothing.
        if (m_basics != nullptr && m_basics->MainEnvironment(-1) == 3) {
            // The low 16 bits hold the width and the next 16 the height: 0x02580320 is 800 wide
            // and 600 high.
            m_contentWidth = static_cast<int>(lParam & 0xFFFF);
            m_contentHeight = static_cast<int>((lParam >> 16) & 0xFFFF);
            ArrangeWindows();
        }
        return 0;
    case WM_CLIENT_SHOWPANES:
        // The calls toggle, and they show the panes because OnCreate left them hidden. Sent again
        // while a pane is open, this message would hide it.
        if (m_basics != nullptr) {
            if (m_basics->MainMidiMonitorOpen(-1) != 0)
                VTMon();
            if (m_basics->MainDBaseOpen(-1) != 0)
                DBase();
            if (m_basics->MainFileListOpen(-1) != 0)
                SetFileList();
        }
        // Needed even after the toggles: with every pane switched off this is the call that makes
        // the layout, and CheckReady does nothing before there is one.
        ArrangeWindows();
        CheckReady();
        return 1;
    case WM_CLIENT_READYCHECK:
        CheckReady();
        return 1;
    case WM_CLIENT_LISTCHANGED:
        if (set != nullptr)
            set->SendMessage(WM_SET_LISTCHANGED, 0, 0);
        return 1;
    case WM_CLIENT_SET84:
        if (set != nullptr)
            set->SendMessage(WM_SET_84, 0, 0);
        return 1;
    case WM_CLIENT_SET89:
        if (set != nullptr)
            set->SendMessage(WM_SET_89, wParam, lParam);
        return 1;
    case WM_CLIENT_SYNCHRONIZE:
        SyncronizeEditing();
        return 1;
    case WM_CLIENT_PANELFILE:
        if (set != nullptr)
            set->SendMessage(WM_SET_GIVEFILE, 0, lParam);
        return 1;
    case WM_CLIENT_DBASE71: case WM_CLIENT_DBASE72: case WM_CLIENT_DBASE73:
        if (dbase != nullptr)
            dbase->SendMessage(message == WM_CLIENT_DBASE71   ? 33071
                               : message == WM_CLIENT_DBASE72 ? 33072
                                                              : 33073,
                               wParam, lParam);
        return 1;
    case WM_CLIENT_LOCALVIEW:
    case WM_CLIENT_REMOTEVIEW:
        OnFileView(message, reinterpret_cast<const FileViewParameters*>(lParam));
        return 1;
    case WM_CLIENT_TOGGLEPANE:
        // Other numbers change nothing but still count as handled.
        if (wParam == 0)
            DBase();
        else if (wParam == 1)
            VTMon();
        else if (wParam == 2)
            SetFileList();
        return 1;
    case WM_CLIENT_SETLIST72:
        if (CWnd* list = SetListWindow())
            list->SendMessage(WM_SETLIST_SINGLECLICK, wParam, lParam);
        return 1;
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}
