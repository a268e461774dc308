// TVTGrp: construction, placement, the child controls, sizing, activation, the title, the view
// modes, the timers and closing; and what the set document asks of its window.
#include "sets/TVTGrpWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/TVTIconBar2.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditModule.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/GrpModule.h"
#include "sets/GrpPrint.h"
#include "sets/ParentChild.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

namespace {

constexpr UINT_PTR kDelayTimer = 2;
constexpr UINT_PTR kQuietTimer = 3;
// The first goes to the main frame with the synchronized flag in wParam and the bare set name in
// lParam; the second goes to the parent window with the whole title. Both must be sent, not
// posted, as the text is a local string of the caller.
constexpr UINT kTitleToFrame = 33035;
constexpr UINT kTitleToParent = 32867;
constexpr UINT kAutoLayout = 33077;
constexpr UINT kRestoreEditors = 33078;
constexpr UINT kDelayed = 33190;
constexpr size_t kAutoLayoutByte = 350;  // of the Synth header: the component asks for it

// A component without a Synth header does not ask for it.
bool AsksAutoLayout(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && reinterpret_cast<const BYTE*>(synth)[kAutoLayoutByte] != 0;
}

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends when either string does, so they are equal only if both ended: "New" against
    // "Newer" compares the terminator with 'e' and fails.
    return *a == *b;
}

}  // namespace

// ---- Placement and title rules -------------------------------------------------------------------

GrpPlacement GrpDefaultPlacement(const GrpPlacementInput& in)
{
    const int pw = in.frameWidth;
    const int ph = in.frameHeight;
    // The height grows with the component count: 10 components and a character height of 16 give
    // 32 + 14 * 20 + 6 = 318. It is cut to fit the frame, then raised to at least eleven twelfths
    // of it, so in a frame 1000 high the 318 becomes 916.
    int height = 32 + (in.components + 4) * (in.charHeight + 4) + 6;
    if (height + in.metric5 + 2 * in.metric6 + 4 > ph)
        height = ph - in.metric5 - 2 * in.metric6 - 4;
    if (height < ph * 11 / 12)
        height = ph * 11 / 12;
    // For a frame 1200 wide and characters 8 wide this is 300 + 256 + 72 = 628, which the minimum
    // below raises to 1100. Only a narrow frame takes the branch that cuts the width and lowers
    // the height as well.
    int width = pw / 4 + 32 * in.charWidth + 72;
    if (width + 2 * in.metric4 > pw) {
        width = pw - 2 * in.metric4 - 4;
        if (height > in.metric11)
            height -= in.metric11;
    }
    if (width < pw * 11 / 12)
        width = pw * 11 / 12;
    // Sets the window against the frame's right edge, never left of 0: frame 1200, width 1100 and
    // metric4 of 20 give 1200 - (1100 + 40 + 8) = 52.
    GrpPlacement out{std::max(0, pw - (width + 2 * in.metric4 + 8)), 0, width, height};
    const int* stored = in.stored;
    // A stored rectangle counts only when the set has components and its width or height is
    // non-zero. Each value is then tested by itself, so one that fails keeps its default while the
    // others are taken. The left edge is tested against the default width and so has to come
    // before the stored width replaces it.
    if (in.components > 0 && (stored[2] != 0 || stored[3] != 0)) {
        if (stored[0] >= 0 && stored[0] < out.width)
            out.x = stored[0];
        if (stored[1] >= 0 && stored[1] < in.parentHeight)
            out.y = stored[1];
        if (stored[2] < in.parentWidth)
            out.width = stored[2];
        if (stored[3] < in.parentHeight)
            out.height = stored[3];
    }
    return out;
}

CString GrpTitleBaseName(const char* fileName)
{
    std::string base = fileName != nullptr ? fileName : "";
    // More than four characters are required, so a name that is nothing but ".KLS" is kept whole.
    // "Bass.kls" becomes "Bass", while "Bass.txt" stays as it is.
    if (base.size() > 4) {
        const std::string tail = base.substr(base.size() - 4);
        if (EqualNoCase(tail.c_str(), ".KLS") || EqualNoCase(tail.c_str(), ".KLG"))
            base.resize(base.size() - 4);
    }
    return CString(base.c_str());
}

CString GrpTitle(const GrpTitleInput& in)
{
    const CString base = GrpTitleBaseName(in.fileName);
    std::string title;
    char part[512];
    const char* name = in.instrumentName != nullptr ? in.instrumentName : "";
    // With base "Live" and instrument "X": no instruments, or several with none current, give
    // "Live - Set"; one gives "Live - X Set"; several give "Live - Multi-Instrument Set (X)".
    if (in.instruments == 0 || (in.instruments > 1 && in.current < 0)) {
        std::snprintf(part, sizeof part, "%s - Set", static_cast<const char*>(base));
        title = part;
    } else {
        if (in.instruments == 1)
            std::snprintf(part, sizeof part, "%s - %s", static_cast<const char*>(base), name);
        else
            std::snprintf(part, sizeof part, "%s - Multi-Instrument Set (%s", static_cast<const char*>(base), name);
        title = part;
        if (in.showInstance) {
            // Instances count from 0 but are shown from 1, so instance 1 of a single instrument
            // reads "Live - X (2) Set". This has to come before the suffix, which closes the
            // bracket opened for several instruments.
            std::snprintf(part, sizeof part, " (%d)", in.instance + 1);
            title += part;
        }
        title += in.instruments == 1 ? " Set" : ")";
    }
    if (in.synchronized)
        title += " [Synchronized]";
    return CString(title.c_str());
}

// ---- Construction --------------------------------------------------------------------------------

TVTGrp::TVTGrp(VTGrpDoc* document, const char* folder, const char* name, void*, CWnd* parent,
               const char*, void*, RECT*, int, bool borrowed, VTDataList** outList)
{
    // The services come from the document, which therefore must not be null. They may be null
    // themselves, hence the tests throughout this class.
    services = document->GetBasics();
    basicsRef = &services;
    ownedCtl = new VTGroupCustomCtl(services);
    customCtl = &controlLink;
    // Points into the document, so it is valid only as long as the document lives.
    receiveModeFlag = &document->receiveMode;
    *receiveModeFlag = 0;
    doc = document;
    doc->SetWnd(this);

    // The parent's class name decides its role. A "TVTDBase" parent is remembered as
    // collectionWnd, and the main frame comes from the services or, failing that, is the parent's
    // own parent. Any other parent is itself the main frame.
    CRuntimeClass* parentClass = parent != nullptr ? parent->GetRuntimeClass() : nullptr;
    if (parentClass != nullptr && parentClass->m_lpszClassName != nullptr &&
        std::strcmp(parentClass->m_lpszClassName, "TVTDBase") == 0) {
        collectionWnd = parent;
        mainFrame = services != nullptr ? services->GetMDIFrame() : nullptr;
        if (mainFrame == nullptr) {
            mainFrame = parent->GetParent();
            doc->SetMDIFrame(mainFrame);
        }
    } else {
        mainFrame = parent;
        collectionWnd = nullptr;
        doc->SetMDIFrame(parent);
    }
    if (services != nullptr) {
        services->SetGrpWindow(this);
        services->SetGrpDoc(doc);
    }

    iconBarHeight = 32;
    attr.m_value1 = VTGrpGetMenuID(services);
    attr.m_style &= ~DWORD{0x42};

    // Everything the placement depends on is gathered here, so GrpDefaultPlacement works from its
    // input alone and needs no window.
    GrpPlacementInput in;
    in.components = doc->GetDataFileCount();
    in.charHeight = SysCharH;
    in.charWidth = SysCharW;
    const KLAttr frameAttr(mainFrame);
    in.frameWidth = frameAttr.m_width;
    in.frameHeight = frameAttr.m_height;
    const KLAttr parentAttr(parent);
    in.parentWidth = parentAttr.m_width;
    in.parentHeight = parentAttr.m_height;
    in.metric4 = GetSystemMetrics(4);
    in.metric5 = GetSystemMetrics(5);
    in.metric6 = GetSystemMetrics(6);
    in.metric11 = GetSystemMetrics(11);
    // The first component's header carries the stored window rectangle. With an empty set, or no
    // header, the stored values stay as the input structure initialised them.
    if (const Synth* first = in.components > 0 ? GetSynth(doc->GetDataFile(0)) : nullptr) {
        in.stored[0] = first->m_winLeft;
        in.stored[1] = first->m_winTop;
        in.stored[2] = first->m_winWidth;
        in.stored[3] = first->m_winHeight;
    }
    const GrpPlacement placed = GrpDefaultPlacement(in);
    attr.m_x = placed.x;
    attr.m_y = placed.y;
    attr.m_width = placed.width;
    attr.m_height = placed.height;

    // The document holds the set's folder and name; the title, printing and OnDestroy read them
    // from there. Null gives an empty text, and a text too long for its field is cut.
    std::snprintf(doc->fileInfo->folder, sizeof doc->fileInfo->folder, "%s", folder != nullptr ? folder : "");
    std::snprintf(doc->fileInfo->name, sizeof doc->fileInfo->name, "%s", name != nullptr ? name : "");

    iconBarHeight = 32;
    editMode = 1;
    // Decides ownership: a borrowed document survives this window, any other is deleted by the
    // destructor, and its data files go in OnClose.
    docBorrowed = borrowed ? 1 : 0;
    outDataList = outList;
    lastSelIndex = -1;

    // Only the single-instrument program has a background picture, looked up in the program's
    // folder. If none is named or the file does not exist, backgroundBitmap keeps its initial
    // value.
    if (services != nullptr && services->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram) {
        const char* picture = services->MainBackgroundFile();
        if (picture != nullptr && picture[0] != '\0') {
            char program[256] = {};
            services->MainGetProgramPath(program, sizeof program);
            char path[512];
            std::snprintf(path, sizeof path, "%s/%s", program, picture);
            if (TFileName(path).Exists())
                backgroundBitmap = new KLFileBitmap(path);
        }
    }
    // The quiet timer repeats the child-reference search only in mode 2, so with this starting
    // value it just ends the quiet time.
    parentChildMode = 1;
}

TVTGrp::~TVTGrp()
{
    // The searches and workers read the set's data: they end before any of it goes.
    delay.StopThread();
    parentChildProcs.DeleteAll();
    ReleaseParentChildDll();
    // The native window goes while the document and the control still exist, because OnDestroy
    // reads the document's file information.
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete ownedCtl;
    if (docBorrowed == 0) {
        // The document is unlinked from the window first, so that its own destruction does not
        // call back into a window that is half gone.
        if (doc != nullptr)
            doc->SetWnd(nullptr);
        delete doc;
    }
    delete backgroundBitmap;
    delete iconBar;
    // OnDestroy does this too, but a window that was never created gets no such message. After an
    // earlier run the matrix arrays are empty and there is nothing left to delete.
    FreeUnusedFiles();
    RemoveMatrixData();
    if (services != nullptr && docBorrowed != 0)
        services->SetGrpWindow(nullptr);
}

// Only the size from attr is applied: the window sits at the origin of the frame's client area,
// and the position in attr is not used here.
BOOL TVTGrp::Create(CWnd* frame)
{
    return CWnd::Create(nullptr, "", attr.m_style, CRect(0, 0, attr.m_width, attr.m_height), frame, 1);
}

// Gives the class a name others can compare, the way the constructor recognises its own parent by
// "TVTDBase".
CRuntimeClass* TVTGrp::GetRuntimeClass()
{
    runtimeClassName = "TVTGrp";
    runtimeClass.m_lpszClassName = runtimeClassName;
    return &runtimeClass;
}

// ---- Creation of the child controls ----------------------------------------------------------

int TVTGrp::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The delay and quiet timers run while a delayed message or a quiet time waits.
    UpdateWindow();
    SetWindowContextHelpId(17004);
    SetWindowText("Set Window");
    // The size and position actually used for the creation replace those the constructor computed;
    // ClientArea falls back on them.
    if (cs != nullptr) {
        attr.m_x = cs->x;
        attr.m_y = cs->y;
        attr.m_width = cs->cx;
        attr.m_height = cs->cy;
    }
    // Resources are taken from the set's module until the previous handle is put back at the end.
    // A return added in between would leave the whole program with the wrong handle.
    const HMODULE previous = AfxGetResourceHandle();
    const HMODULE module = VTGrpInstance();
    AfxSetResourceHandle(module != nullptr ? module : previous);

    auto* bar = new TVTIconBar2(services, module, "VTBmp/ButtonBars/Button Background.bmp");
    if (bar->Create(nullptr, "", 1, CRect(0, 0, kGrpListWidth, iconBarHeight), this, 2) && bar->m_hWnd != nullptr) {
        bar->AddButton(400, "VTBmp/ButtonBars/Bank/Button Bank Editor 1.bmp", false);
        bar->AddButton(35782, "VTBmp/ButtonBars/Studio/Studio Button 1.bmp", false);
        bar->AddButton(35782, nullptr, false);
        bar->AddButton(761, "VTBmp/ButtonBars/Bank/Button Bank Editor 8.bmp", false);
        // Set only once the bar has a native window, so a null iconBar means there is none.
        // Failing to make it does not stop the creation of the set window.
        iconBar = bar;
    } else {
        delete bar;
        HsDebugTrace("TVTGrp::OnCreate - failed to create IconBar");
    }
    // Comes after the icon bar, because filling the list may show the bar as well, and before the
    // layout message below, which needs the instruments it creates.
    CreateListBox();

    if (services != nullptr && services->MainEnvironment(-1) != 0) {
        if (!ownedCtl->instruments.empty())
            SendMessage(kAutoLayout, static_cast<WPARAM>(ownedCtl->instruments.front()->autoLayout), 0);
        else
            HsDebugTrace("TVTGrp::OnCreate - call to configure list invalid - no instrument assigned to [0]");
    }
    GrpSetTitle();
    // Called by hand to do the activation work for a new window: the parent passed in takes the
    // branch for the set's own frame. No editors have been opened by CreateEditors yet.
    OnMDIActivate(true, GetParent(), nullptr);
    CreateEditors(false);
    if (services != nullptr && services->MainEnvironment(-1) == 0 && doc->GetDataFileCount() > 0)
        PostMessage(kRestoreEditors, 0, 0);

    delay.StartThread();
    VTGrpAccel(const_cast<tagACCEL*>(SetCustomCtlAccelerators));
    SetFocus();
    AfxSetResourceHandle(previous);
    return 0;
}

void TVTGrp::CreateListBox()
{
    const CRect client = ClientArea();
    ownedCtl->attr.m_x = 0;
    // The control starts two units below the bar. OnSize later places it directly under the bar
    // when it lays the window out.
    ownedCtl->attr.m_y = iconBarHeight + 2;
    ownedCtl->attr.m_width = kGrpListWidth;
    ownedCtl->attr.m_height = client.Height() - iconBarHeight;
    ownedCtl->attr.m_style |= 0x00780000;
    if (!ownedCtl->Create(this))
        MessageBox("Failed to create Set window", "Set", MB_OK);
    else
        ownedCtl->MoveWindow(ownedCtl->attr.m_x, ownedCtl->attr.m_y, ownedCtl->attr.m_width,
                              ownedCtl->attr.m_height, FALSE);
    // An empty set always shows the bar, and the order of the test keeps GetDataFile(0) from being
    // asked of one. Otherwise a first component that asks for auto-layout leaves the bar alone
    // here.
    if (doc->GetDataFileCount() == 0 || !AsksAutoLayout(doc->GetDataFile(0)))
        ShowComponentBar();
    // The control has to hold the components before the menu, the title and the selection change
    // are worked out, since the title is built from its instruments.
    AddAllDataFiles(doc->GrpBuildDataList());
    BuildInstrumentMenuList();
    GrpSetTitle();
    doc->LoadAutomationManager();
    if (doc->GetDataFileCount() > 0)
        doc->GetCanSynchronize(true);
    ListBoxSelChange(false);
    DragAcceptFiles(TRUE);
}

void TVTGrp::CreateEditors(bool banksOnly)
{
    // Without banksOnly the first component gets an editor whatever its kind, later ones only if
    // they are bank files: a chain of patch, bank, patch opens the first two. With banksOnly just
    // the bank opens. Components that already have an editor are skipped.
    bool first = !banksOnly;
    for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        if (entry->m_pEditorWnd == nullptr && (IsBankFile(entry->m_pDataFile) || first))
            OpenEditWin(entry, first ? 1 : 0, 0);
        first = false;
    }
    // The data list is prepared before the search for child references that works on it, the same
    // order as in OnTimer.
    ParentChild_InitializeDataList();
    ParentChild_FindAllChildReferences();
}

void TVTGrp::RemoveMatrixData()
{
    matrixNames.RemoveAll();
    matrixNames2.RemoveAll();
    matrixSizes.RemoveAll();
    // The matrix data arrays belong to this window and are freed before their pointers are
    // dropped. The cast matters: the array stores untyped pointers, and delete[] needs the real
    // element type.
    for (int i = 0; i < matrixData.GetSize(); ++i)
        delete[] static_cast<BYTE*>(matrixData[i]);
    matrixData.RemoveAll();
    for (MultiMatrix* matrix : multiMatrices)
        delete matrix;
    multiMatrices.clear();
}

// ---- Sizing, moving, painting, activation ------------------------------------------------------

// While the window is being created the platform reports no client area yet: the size it is
// being created with stands in.
CRect TVTGrp::ClientArea()
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        client = CRect(0, 0, attr.m_width, attr.m_height);
    return client;
}

void TVTGrp::OnSize(UINT, int width, int height)
{
    attr.m_width = width;
    attr.m_height = height;
    if (backgroundBitmap != nullptr)
        Invalidate();
    CRect client;
    GetClientRect(&client);
    const bool autoLayout = doc->autoLayout != 0;
    // In edit mode 0 the control takes the full width below the bar; with auto-layout it is a
    // column of fixed width. In the remaining case it stays where it is and is only redrawn.
    if (ownedCtl->m_hWnd != nullptr) {
        if (editMode == 0)
            ownedCtl->MoveWindow(0, iconBarHeight, client.Width(), client.Height() - iconBarHeight);
        else if (autoLayout)
            ownedCtl->MoveWindow(0, iconBarHeight, kGrpListWidth, client.Height() - iconBarHeight);
        ownedCtl->Invalidate();
    }
    if (iconBar != nullptr && autoLayout) {
        iconBar->MoveWindow(0, 0, kGrpListWidth, iconBarHeight, FALSE);
        iconBar->Invalidate();
    }
    if (autoLayout) {
        CRect list(0, 0, 0, 0);
        if (ownedCtl->m_hWnd != nullptr)
            ownedCtl->GetWindowRect(&list);
        // Editors start 4 units right of the list and take the rest: with a list 200 wide and a
        // window 1000 wide, x is 204 and the width 796. Without a native list x is 4.
        const int x = list.Width() + 4;
        // While a MIDI status is set, hidden editors are moved too; otherwise only the visible
        // ones are.
        const bool transferring = services != nullptr && (services->m_midiInStatus != nullptr || services->m_midiOutStatus != nullptr);
        for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
            CWnd* window = entry->m_pEditorWnd;
            if (window == nullptr || window->m_hWnd == nullptr || (!transferring && !window->IsWindowVisible()))
                continue;
            window->MoveWindow(x, 0, attr.m_width - x, attr.m_height, FALSE);
            window->Invalidate();
        }
        // The instrument keeps the whole client size, list included, as the size of its layout.
        if (Instrument* instrument = ownedCtl->GetCurrentInstrument())
            instrument->SetLayoutSize(client.Width(), client.Height());
        return;
    }
    // Without auto-layout at most one editor follows the window: the first whose top left corner
    // lies exactly at the client origin is taken as filling the window and stretched with it. The
    // others keep their place.
    for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        CWnd* window = entry->m_pEditorWnd;
        if (window == nullptr || window->m_hWnd == nullptr)
            continue;
        CRect rect;
        window->GetWindowRect(&rect);
        ScreenToClient(&rect);
        if (rect.left == 0 && rect.top == 0) {
            window->MoveWindow(0, 0, width, height);
            break;
        }
    }
}

void TVTGrp::OnMove(int x, int y)
{
    attr.m_x = x;
    attr.m_y = y;
}

void TVTGrp::OnPaint()
{
    CPaintDC dc(this);
    doPaint(dc);
}

// Losing activation does nothing. On gaining it, the services are switched to the selected
// component's channel and ports, and then either an editor of the set is notified or the patch bay
// is reverted, depending on which window was activated.
void TVTGrp::OnMDIActivate(bool active, CWnd* activated, CWnd*)
{
    if (!active)
        return;
    VTDataList* selected = SelectedEntry();
    const Synth* synth = selected != nullptr ? GetSynth(selected->m_pDataFile) : nullptr;
    if (selected != nullptr && services != nullptr) {
        if (services->MainEnvironment(-1) == 0)
            services->SetZoneFolder(selected->m_pDataFile);
        CreateAndDistributeVTDrvParmSync();
        if (synth != nullptr) {
            services->CntrlSetMidiCh(synth->m_channel);
            services->CntrlSetPort(synth->m_portOut);
            services->CntrlSetPortIn(synth->m_portIn);
        }
    }
    // True when the activation concerns the set's own frame or the collection window it was opened
    // from. With auto-layout the first visible editor is told, otherwise the selected component's
    // editor, if there is one.
    if (activated != nullptr && (activated == GetParent() || activated == collectionWnd)) {
        CWnd* notify = nullptr;
        if (doc->autoLayout != 0) {
            for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr && notify == nullptr; entry = entry->m_pNext)
                if (entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->m_hWnd != nullptr &&
                    entry->m_pEditorWnd->IsWindowVisible())
                    notify = entry->m_pEditorWnd;
        } else if (selected != nullptr) {
            notify = selected->m_pEditorWnd;
        }
        if (notify != nullptr) {
            // A copy, so that the document's own link keeps its code and arguments. It lives on
            // the stack, which is why the message is sent and not posted.
            Message link = doc->hostLink;
            link.m_code = 59;
            link.m_args[0] = this;
            link.m_args[1] = reinterpret_cast<void*>(uintptr_t{1});
            notify->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&link));
        }
        BuildInstrumentMenuList();
    } else if (selected != nullptr && synth != nullptr && services != nullptr) {
        services->MidiPBayRevert(GetSynth(selected->m_pDataFile));
    }
}

// ---- Title, views, timers, closing ---------------------------------------------------------------

GrpTitleInput TVTGrp::TitleInput()
{
    // The result borrows the instrument's name by pointer, so it must be used before the control's
    // instruments change.
    GrpTitleInput in;
    in.fileName = doc->fileInfo->name;
    in.instruments = static_cast<int>(ownedCtl->instruments.size());
    in.current = ownedCtl->GetCurrentInstrumentNum();
    in.synchronized = doc->isSynchronized != 0;
    if (Instrument* instrument = in.instruments > 0 ? ownedCtl->GetCurrentInstrument() : nullptr) {
        in.current = ownedCtl->GetCurrentInstrumentNum();
        in.instrumentName = instrument->name;
        // The instance number is taken from the first component's extra data and is 0 when there
        // is none. It is shown only in the standalone program and only when the studio holds at
        // least two instruments of that name.
        VTDataList* first = instrument->components.empty() ? nullptr : instrument->components.front()->entry;
        const DFXtra* xtra = first != nullptr ? GetXtra(first->m_pDataFile) : nullptr;
        in.instance = xtra != nullptr ? xtra->m_instance : 0;
        in.showInstance = first != nullptr && services != nullptr && services->MainEnvironment(-1) == 0 &&
                          StudioDoc.GetInstrumentCount(instrument->name) >= 2;
    }
    return in;
}

void TVTGrp::GrpSetTitle()
{
    // Only the standalone program sets a title here, and not for a set opened from the collection
    // window.
    if (services == nullptr || services->MainEnvironment(-1) != 0 || collectionWnd != nullptr)
        return;
    // The single-instrument program names the set in its main frame: the frame gets the bare name
    // and the synchronized flag, and the title rules of GrpTitle are not used.
    if (services->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram) {
        const CString base = GrpTitleBaseName(doc->fileInfo->name);
        if (mainFrame != nullptr)
            mainFrame->SendMessage(kTitleToFrame, doc->isSynchronized,
                                   reinterpret_cast<LPARAM>(static_cast<const char*>(base)));
        return;
    }
    const CString title = GrpTitle(TitleInput());
    if (CWnd* parent = GetParent())
        parent->SendMessage(kTitleToParent, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(title)));
}

namespace {
struct ViewMode {
    int mode;
    DWORD style;
};
// A mode equals its position in the table, and the menu marks compare viewMode with the same
// numbers. Each style is one bit inside the mask 0xF0000 that ChangeView replaces, so choosing one
// view clears the others.
constexpr ViewMode kViews[] = {{0, 0x00080000}, {1, 0x00010000}, {2, 0x00020000}, {3, 0x00040000}};
}  // namespace

void TVTGrp::CmViewList() { viewMode = kViews[0].mode, ChangeView(kViews[0].style); }
void TVTGrp::CmViewNames() { viewMode = kViews[1].mode, ChangeView(kViews[1].style); }
void TVTGrp::CmViewSmallIcons() { viewMode = kViews[2].mode, ChangeView(kViews[2].style); }
void TVTGrp::CmViewLargeIcons() { viewMode = kViews[3].mode, ChangeView(kViews[3].style); }

void TVTGrp::CeViewList(CCmdUI* ui) { ui->Enable(TRUE), ui->SetCheck(viewMode == 0 ? 1 : 0); }
void TVTGrp::CeViewNames(CCmdUI* ui) { ui->Enable(TRUE), ui->SetCheck(viewMode == 1 ? 1 : 0); }
void TVTGrp::CeViewSmallIcons(CCmdUI* ui) { ui->Enable(TRUE), ui->SetCheck(viewMode == 2 ? 1 : 0); }
void TVTGrp::CeViewLargeIcons(CCmdUI* ui) { ui->Enable(TRUE), ui->SetCheck(viewMode == 3 ? 1 : 0); }

// Before the native window exists nothing changes here, though the command has already recorded
// the new viewMode.
void TVTGrp::ChangeView(DWORD style)
{
    if (m_hWnd != nullptr)
        ModifyStyle(0xF0000, style & 0xF0000);
}

void TVTGrp::OnTimer(UINT_PTR id)
{
    if (id == kQuietTimer) {
        // A quietUntil of 0 means no quiet time is set. The end is noticed at the next tick of the
        // 2000 ms timer, so up to about two seconds late. In mode 2 the child references are then
        // dropped and searched afresh.
        if (doc->quietUntil != 0 && GetTickCount() > doc->quietUntil) {
            if (parentChildMode == 2) {
                ParentChild_InitializeDataList();
                ParentChild_RemoveAllChildReferences();
                ParentChild_FindAllChildReferences();
            }
            doc->quietUntil = 0;
        }
        if (doc->quietUntil == 0)
            KillTimer(kQuietTimer);
    } else if (id == kDelayTimer) {
        if (delayedMsgTime != 0 && GetTickCount() > delayedMsgTime) {
            // Cleared before the message is sent: its handler may call ScheduleMessage again, and
            // clearing afterwards would wipe out that new request.
            delayedMsgTime = 0;
            SendMessage(kDelayed, delayedMsgWParam, static_cast<LPARAM>(delayedMsgLParam));
        }
        // The message sent may have scheduled the next.
        if (delayedMsgTime == 0)
            KillTimer(kDelayTimer);
    }
}

void TVTGrp::WatchQuietTime()
{
    // One timer at a time: a second SetTimer of an id would add a timer.
    KillTimer(kQuietTimer);
    // Setting the timer afresh also restarts its interval, so the first look comes 2000 ms after
    // the latest call.
    SetTimer(kQuietTimer, 2000, nullptr);
}

void TVTGrp::OnClose()
{
    if (iconBar != nullptr) {
        iconBar->SendMessage(WM_CLOSE, 0, 0);
        delete iconBar;
        // Cleared so that the destructor does not delete the bar again and later sizing passes
        // over it.
        iconBar = nullptr;
    }
    // The delay thread ends before the data files are freed. The files go only with a document
    // this window owns; a borrowed document keeps them.
    delay.StopThread();
    CloseWindowsAndFreeDataFiles(docBorrowed == 0);
    // From here on the document has no window to call. The message map then passes the close on to
    // the base class.
    doc->SetWnd(nullptr);
    if (services != nullptr && services->MainEnvironment(-1) != 0)
        doc->SetMDIFrame(nullptr);
}

void TVTGrp::OnDestroy()
{
    // The single-instrument program remembers the set to find it at the next start. A set without
    // folder or name, or one called "New" in any case, leaves the earlier entry alone.
    if (services != nullptr && services->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram &&
        doc->fileInfo->folder[0] != '\0' && doc->fileInfo->name[0] != '\0' &&
        !EqualNoCase(doc->fileInfo->name, "New")) {
        // The services hand out their own buffers to be written into; both must hold 256
        // characters, and SaveConfig comes after both are filled.
        std::snprintf(services->MainGetLastSetFile(), 256, "%s", doc->fileInfo->name);
        std::snprintf(services->MainGetLastSetPath(), 256, "%s", doc->fileInfo->folder);
        services->SaveConfig();
    }
    // Repeated from OnClose, since a window can be destroyed without being closed first. The
    // thread and the searches stop before the files and matrix data they might use are released.
    delay.StopThread();
    parentChildProcs.DeleteAll();
    ReleaseParentChildDll();
    FreeUnusedFiles();
    RemoveMatrixData();
}

// ---- What the document asks ----------------------------------------------------------------------

void TVTGrp::FocusComponents()
{
    if (ownedCtl->m_hWnd != nullptr)
        ownedCtl->SetFocus();
}

void TVTGrp::ShowComponentBar()
{
    // Asked for before the first component is in the control, there is no instrument to mark.
    ownedCtl->SetShowHide(1);
    if (ownedCtl->m_hWnd != nullptr)
        ownedCtl->ShowWindow(SW_SHOW);
    if (iconBar != nullptr && iconBar->m_hWnd != nullptr)
        iconBar->ShowWindow(SW_SHOW);
}

// The counterpart of ShowComponentBar, except that only the icon bar is hidden directly; the
// control is told through SetShowHide.
void TVTGrp::HideComponentList()
{
    ownedCtl->SetShowHide(0);
    if (iconBar != nullptr && iconBar->m_hWnd != nullptr)
        iconBar->ShowWindow(SW_HIDE);
}

void TVTGrp::ShowComponentBarIfWanted()
{
    Instrument* instrument = ownedCtl->GetCurrentInstrument();
    // With no current instrument there is nothing to say the bar is unwanted, so it is shown.
    if (instrument == nullptr || instrument->shown != 0)
        ShowComponentBar();
}

void TVTGrp::AddAllDataFiles(VTDataList* first) { ownedCtl->AddAllDataFiles(first); }
void TVTGrp::AddComponent(VTDataList* entry) { ownedCtl->AddString(entry, nullptr, 0); }
int TVTGrp::SelectedIndex() { return ownedCtl->GetCurSel(); }

void TVTGrp::SelectIndex(int index, bool runSelectionChange)
{
    // The selection moves first in both cases. With runSelectionChange the full selection handling
    // follows; without it only the other editor windows are hidden, and that only with
    // auto-layout.
    ownedCtl->SetCurSel(index);
    if (runSelectionChange) {
        ListBoxSelChange(true);
        return;
    }
    // A component window shown from outside the list (a bank patch opened in the set's
    // editor) is the selected one; the window of the component selected before goes.
    if (doc != nullptr && doc->autoLayout != 0)
        HideComponentWindowsBut(SelectedEntry());
}

void TVTGrp::RedrawComponents() { ownedCtl->Refresh(); }
void TVTGrp::SetAutoLayoutForCurrentInstrument(int on) { ownedCtl->SetAutoLayoutForCurrentInstrument(on); }

bool TVTGrp::FramePlacement(RECT& rect)
{
    CWnd* frame = GetParent();
    if (frame == nullptr || frame->m_hWnd == nullptr)
        return false;
    CRect outer;
    frame->GetWindowRect(&outer);
    // The rectangle arrives in screen coordinates and is converted to the parent's client area. A
    // frame without a parent keeps screen coordinates. When the method returns false, rect is left
    // untouched.
    if (CWnd* above = frame->GetParent())
        above->ScreenToClient(&outer);
    rect = outer;
    return true;
}

void TVTGrp::ScheduleMessage(UINT message, WPARAM wParam, LPARAM lParam, int milliseconds)
{
    // Only message 33190 can be delayed; any other is dropped. There is a single slot, so a new
    // request replaces the one still waiting.
    if (message != kDelayed)
        return;
    delayedMsgWParam = static_cast<DWORD>(wParam);
    delayedMsgLParam = lParam;
    // A negative delay counts as 0. The timer looks every 200 ms and needs the tick count to be
    // past this time: asked at tick 5000 for 300 ms, the due time is 5300 and the message goes out
    // at about 5400.
    delayedMsgTime = GetTickCount() + static_cast<DWORD>(std::max(milliseconds, 0));
    if (delayedMsgTime == 0)
        delayedMsgTime = 1;  // 0 means none waits
    KillTimer(kDelayTimer);
    SetTimer(kDelayTimer, 200, nullptr);
}

LRESULT TVTGrp::EditorArea()
{
    // Width 800 and height 600 give 0x02580320. Each side keeps only its low 16 bits.
    return static_cast<LRESULT>((editorHeight & 0xFFFF) << 16 | (editorWidth & 0xFFFF));
}

CWnd* TVTGrp::CompatibleEditorUnderMouse(DataFile* file)
{
    // Null has two causes: no compatible component is under the mouse, or the one found has no
    // editor window.
    VTDataList* entry = GetCompatibleDLUnderMouse(file);
    return entry != nullptr ? entry->m_pEditorWnd : nullptr;
}

void TVTGrp::AddMacroCommand(void* request)
{
    // The request is taken as a pointer to ints, so callers must pass exactly that; null adds
    // nothing.
    if (request != nullptr)
        macroOnCommand.Add(static_cast<const int*>(request));
}

// ---- The message map: commands first, then the platform's messages ----------------------------

int TVTGrp::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && CommandMap(message, wParam, lParam) != 0)
        return 1;
    if (message == WM_UPDATE_CMDUI) {
        // An id the set does not update is left to the windows after it (the main frame's pane
        // marks): the command map's "handled" flag must not claim it.
        auto* ui = reinterpret_cast<CCmdUI*>(lParam);
        const BOOL defined = ui != nullptr ? ui->GetFnDefined() : FALSE;
        if (CommandMap(message, wParam, lParam) != 0)
            return 1;
        if (ui != nullptr)
            ui->SetFnDefined(defined);
    }
    // The casts to short keep the sign: a pointer left of or above the window gives 0xFFFF, which
    // has to become -1 and not 65535.
    const int x = static_cast<short>(lParam & 0xFFFF);
    const int y = static_cast<short>((lParam >> 16) & 0xFFFF);
    // Cases that break go on to the base class after the set's own handling, so closing and
    // destroying are completed there; cases that return end here. Painting must end here because
    // OnPaint has already answered the request.
    switch (message) {
    case WM_CLOSE: OnClose(); break;
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY: OnDestroy(); break;
    case WM_PAINT: OnPaint(); return 1;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), x, y); break;
    case WM_MOVE: OnMove(x, y); break;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); break;
    case WM_MOUSEMOVE:
        // Only a drag of the standalone program takes the move; otherwise nothing handles it.
        if (dragging == 0 || services == nullptr || services->MainEnvironment(-1) != 0)
            return 1;
        OnMouseMove(static_cast<UINT>(wParam), CPoint(x, y));
        break;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), CPoint(x, y)); break;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HANDLE>(wParam)); break;
    case WM_MDIACTIVATE:
        // lParam is taken as a CWnd pointer, not a native window handle, so the sender has to pass
        // the object.
        OnMDIActivate(wParam != 0, reinterpret_cast<CWnd*>(lParam), nullptr);
        return 1;
    default: break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

// ---- What the commands and component windows ask -----------------------------------------------

int TVTGrp::ControlLink::GetCount() { return window.ownedCtl->GetCount(); }
// The comparison with 0 makes a negative answer from the control count as not selected.
bool TVTGrp::ControlLink::GetSel(int index) { return window.ownedCtl->GetSel(index) > 0; }
int TVTGrp::ControlLink::GetCurSel() { return window.ownedCtl->GetCurSel(); }
VTDataList* TVTGrp::ControlLink::GetItemData(int index) { return window.ownedCtl->GetItemData(index); }
int TVTGrp::ControlLink::CurrentInstrument() { return window.ownedCtl->GetCurrentInstrumentNum(); }
int TVTGrp::ControlLink::InstrumentCount() { return static_cast<int>(window.ownedCtl->instruments.size()); }
// Null until the control has its native window, so callers never get an object they cannot draw on
// or send to.
CWnd* TVTGrp::ControlLink::Window() { return window.ownedCtl->m_hWnd != nullptr ? window.ownedCtl : nullptr; }

// Runs the layout without a size message; the 5 has no effect because OnSize ignores its first
// argument.
void TVTGrp::LayOut(int width, int height) { OnSize(5, width, height); }

void TVTGrp::ShowComponentWindow(VTDataList* entry)
{
    if (entry == nullptr)
        return;
    // Called even when the component has no editor yet. Only the repaint below needs a native
    // window, and it is done for auto-layout alone.
    ShowWindow(entry->m_pEditorWnd);
    if (doc->autoLayout != 0 && entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->m_hWnd != nullptr)
        entry->m_pEditorWnd->Invalidate();
}

UINT TVTGrp::SetMenuId() { return VTGrpGetMenuID(services); }

// The printing itself is done by the free function of the same name; the leading colons are needed
// because this method hides it, and without them the call would not find it.
void TVTGrp::GrpPrint()
{
    if (ownedCtl == nullptr || doc == nullptr)
        return;
    SetPrinter printer;
    ::GrpPrint(printer, *ownedCtl, doc->fileInfo->name, doc->fileInfo->folder);
}

// Modes other than 0 to 3 leave the view as it is.
void TVTGrp::CmView(int mode)
{
    switch (mode) {
    case 0: CmViewList(); break;
    case 1: CmViewNames(); break;
    case 2: CmViewSmallIcons(); break;
    case 3: CmViewLargeIcons(); break;
    default: break;
    }
}

void TVTGrp::SelectComponent(int index, bool on) { ownedCtl->SetSel(index, on); }

bool TVTGrp::CurrentInstrumentAutoLayout()
{
    Instrument* instrument = ownedCtl->GetCurrentInstrument();
    // No current instrument counts as no auto-layout.
    return instrument != nullptr && instrument->autoLayout != 0;
}

bool TVTGrp::SelectDataFileType(DataFile* file)
{
    const Synth* synth = GetSynth(file);
    // The file's instrument ID chooses what the control selects. Without a Synth header there is
    // no ID, the selection stays and the answer is false.
    return synth != nullptr && ownedCtl->SelectDataFileType(synth->m_instrumentId);
}

void TVTGrp::ClearComponentList() { ownedCtl->ClearList(); }
