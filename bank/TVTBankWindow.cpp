// TVTBankWindow: construction, creation, layout, painting, activation and closing; the grid's
// contents, the selection record and the enable tests.
#include "bank/BankOpsSupport.h"
#include "bank/TVTBankWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "bank/BankModule.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/SharedDialogs.h"
#include "core/KLFileBitmap.h"
#include "core/LayerServices.h"
#include "core/SmallServices.h"
#include "core/TVTIconBar2.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "midi/TransferStatus.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

namespace {

// The timer runs only while patches wait to be synchronised; WatchSyncList starts it and OnTimer
// stops it when the list is empty.
constexpr UINT kSyncTimer = 1;
constexpr UINT kSyncTimerMs = 2000;
constexpr int kInfoLineHeight = 16;
using bankops::kSplitterWidth;
constexpr UINT kFrameTitle = 32867;
using bankops::kEditorModified;
constexpr UINT kParentChildMode = 33134;
constexpr UINT kCancelCommand = 3;

struct BarButton {
    UINT command;
    const char* picture;
    const char* tip;  // the command's own item text takes its place when it has one
};
// The button map of the single-instrument editor.
constexpr BarButton kButtons[] = {
    {bankcmd::kSendSelected, "VTBmp/ButtonBars/Bank/Button Bank Editor 1.bmp", "Send the selected patches"},
    {bankcmd::kEditMode, "VTBmp/ButtonBars/Bank/Button Bank Editor 2.bmp", "Edit the selected patch beside the bank"},
    {bankcmd::kGet, "VTBmp/ButtonBars/Studio/Studio Button 1.bmp", "Get the bank from the instrument"},
    {bankcmd::kMixAll, "VTBmp/ButtonBars/Bank/Button Bank Mix All.bmp", "Mix all patches into new ones"},
    {bankcmd::kMix, "VTBmp/ButtonBars/Bank/Button Bank Editor 3.bmp", "Mix the selected patches"},
    {bankcmd::kBlend, "VTBmp/ButtonBars/Bank/Button Bank Editor 4.bmp", "Blend the selected patches"},
    {bankcmd::kMorph, "VTBmp/ButtonBars/Bank/Button Bank Editor 5.bmp", "Morph between the selected patches"},
    {bankcmd::kGenerate, "VTBmp/ButtonBars/Bank/Button Bank Editor 6.bmp", "Generate patches from the four selected"},
    {bankcmd::kSettings, "VTBmp/ButtonBars/Bank/Button Bank Editor 8.bmp", "Settings of the bank"},
};

// Header bytes without a field name of their own.
constexpr size_t kAuditionOnDoubleClick = 305;
using bankops::kSetOnlyEditing;

// Without a header it answers 0, which looks the same as a cleared byte. Callers for whom that
// differs test the header first.
BYTE HeaderByte(const Synth* synth, size_t offset)
{
    return synth != nullptr ? reinterpret_cast<const BYTE*>(synth)[offset] : 0;
}

}  // namespace

// ---- MidiPortEnable -----------------------------------------------------------------------------

BYTE MidiPortEnable::isMidiInAndOutPorts()
{
    // The port test reads the services pointer through the window's member, so it follows the
    // window's value. It answers 1 only if there is no option data and at least one port in each
    // direction.
    VTBasics* basics = basicsRef != nullptr ? *basicsRef : nullptr;
    if (basics != nullptr && basics->GetOPTData() != nullptr)
        return 0;
    return TransportServices().InPortCount() > 0 && TransportServices().OutPortCount() > 0 ? 1
                                                                                           : 0;
}

// ---- Construction -------------------------------------------------------------------------------

TVTBankWindow::TVTBankWindow(VTBankDoc* document, const char* folder, void* event, void* user,
                             void* seq, void* track, CWnd* parent, const char*, void*,
                             CWnd* set, DataFile* setFile, CWnd* embedWnd)
    : bankStat(document->bankStat),
      printVars(document->printVars),
      fileRecord(&document->fileRecord),
      doc(document),
      parentWnd(parent),
      docMessage(document->messageTemplate),
      notifyWnd(embedWnd != nullptr ? embedWnd : parent),
      basics(document->GetBasics()),
      grid(document->bankFile, document->GetBasics())
{
    // The address of the member is kept, not its value, so the port tests see the pointer the
    // window holds at that moment.
    basicsRef = &basics;
    attr.m_value1 = VTBankGetMenuID(basics);
    buttonBarHeight = 32;
    setEditor = 0;
    doc->SetWnd(this);
    setWnd = set;
    setDataFile = setFile;
    char ini[600];
    doc->GetIniPath(ini);
    grid.Configure(ini);
    if (InSet() && basics != nullptr) {
        basics->SetGrpWindow(setWnd);
    } else {
        // Outside a set the button bar and tabs are switched on after Configure has run, so these
        // values win over what it set. Only a tab height of 0 is replaced.
        grid.noButtonBar = 0;
        grid.useTab = 1;
        if (grid.tabHeight == 0)
            grid.tabHeight = 32;
    }
    dataFile = doc->bankFile;
    synth = doc->synth;
    seqEvent = event;
    seqUser = user;
    sequence = seq;
    seqTrack = track;
    // Records who owns the document: with an embedding window it is 1, and the destructor then
    // leaves the document alone.
    doc->hosted = embedWnd != nullptr ? 1 : 0;
    // Must come before firstPatch is read, since the window copies the pointer that is set up
    // here.
    doc->ResetDataPtrs();
    firstPatch = doc->firstPatch;
    grid.owner = this;

    // Builds the start of each message record: the first byte stays free for the code, then come
    // the sequence and track pointers, at offsets 1 and 9 when pointers take 8 bytes. They are
    // copied as bytes because those offsets are not aligned.
    std::memset(doc->messageTemplate, 0, sizeof doc->messageTemplate);
    std::memcpy(doc->messageTemplate + 1, &sequence, sizeof sequence);
    std::memcpy(doc->messageTemplate + 1 + sizeof sequence, &seqTrack, sizeof seqTrack);

    auto& record = doc->fileRecord;
    const char* fileName = dataFile != nullptr && dataFile->m_pFile != nullptr ? dataFile->m_pFile : "";
    // The name is read by its stored length, at most 255 characters, and not up to a terminator.
    // Without a file the length is 0 and the result is empty.
    std::snprintf(record.fileName, sizeof record.fileName, "%.*s",
                  static_cast<int>(dataFile != nullptr ? std::min<DWORD>(dataFile->m_fileLen, 255) : 0),
                  fileName);
    // This is one of the names BankSave does not accept silently, so the first save of such a bank
    // asks where to put it.
    if (record.fileName[0] == 0)
        std::snprintf(record.fileName, sizeof record.fileName, "New");
    std::snprintf(record.folder, sizeof record.folder, "%s", folder != nullptr ? folder : "");
    skipSaveQuery = 0;
    doc->SetPrnVars();
    grid.digits = ::BankDispNumsCalc(synth);
    grid.CalcChunkSize();

    short charW = 7;
    short charH = 8;
    VTBankSysCharWH(charW, charH);
    int width = doc->printRecord.columns * doc->printRecord.columnWidth + charW;
    int height = buttonBarHeight + doc->printRecord.lines * (charH + 4) + 24;
    // Program type 5 gets a window half as large again: a width of 400 becomes 600.
    if (basics != nullptr && basics->MainProgramType(-1) == 5) {
        width = width * 3 / 2;
        height = height * 3 / 2;
    }
    const int sw = GetSystemMetrics(22);
    const int sh = GetSystemMetrics(23);
    const int margin = 4;
    attr.m_x = 0;
    attr.m_y = 0;
    BYTE& screenPos = BankEditScreenPos();
    // Windows that fit alternate between the left and right edge by the lowest bit of a shared
    // counter. With a 1024 pixel screen and a width of 400, the odd ones start at 1024 - 400 - 4 =
    // 620.
    if (width > sw - margin)
        width = sw - margin;
    else if ((screenPos & 1) != 0)
        attr.m_x = sw - width - margin;
    DFXtra* xtra = GetXtraHead(dataFile);
    // A size kept with the bank replaces the computed one. A position beyond the screen's width or
    // height falls back to 0, so that the window can be reached after a change of screen.
    if (xtra != nullptr && (xtra->m_winWidth != 0 || xtra->m_winHeight != 0)) {
        attr.m_x = sw < xtra->m_winLeft ? 0 : xtra->m_winLeft;
        attr.m_y = sh < xtra->m_winTop ? 0 : xtra->m_winTop;
        width = xtra->m_winWidth;
        height = xtra->m_winHeight;
    }
    if (height > sh)
        height = sh;
    ++screenPos;

    if (InSet())
        doc->editMode = 0;
    else
        doc->editMode = xtra != nullptr ? xtra->m_collectionFlag : 0;
    // A bank without a split position gets the user's preference or, if that is 0, five twelfths
    // of the width: 600 gives 250.
    if (xtra != nullptr && xtra->m_bankLayout == 0) {
        const int split = basics != nullptr ? basics->MainBankSplit(-1) : 0;
        xtra->m_bankLayout = static_cast<short>(split != 0 ? split : width * 5 / 12);
    }
    if (doc->background != nullptr)
        doc->background->window = this;
    doc->pluginEnvironment =
        basics != nullptr && (basics->MainEnvironment(-1) == 1 || basics->MainEnvironmentIsVst()) ? 1 : 0;
    std::snprintf(doc->undoLabel, sizeof doc->undoLabel, "Original Bank");

    if (ini[0] != 0) {
        const int iniWidth = GetPrivateProfileInt("Bank", "Width", 0, ini);
        const int iniHeight = GetPrivateProfileInt("Bank", "Height", 0, ini);
        // The instrument's settings override both sizes found so far, but only when width and
        // height are both given.
        if (iniWidth != 0 && iniHeight != 0) {
            width = iniWidth;
            height = iniHeight;
        }
        doc->inSyncMacroAudition = GetPrivateProfileInt("Bank", "InSyncMacroAudition", 0, ini);
        doc->forceMacroAudition = GetPrivateProfileInt("Bank", "ForceMacroAudition", 0, ini);
    }
    attr.m_width = width;
    attr.m_height = height;

    doc->libraryMode = 0;
    if (InSet() && basics != nullptr && basics->MainShowParentChildRelationships(-1) != 0) {
        VTDoc* parentDoc = doc->GetParentDoc();
        CWnd* parentDocWnd = parentDoc != nullptr ? parentDoc->GetDocWnd() : nullptr;
        // The set's parent document is asked, by instrument id, whether this bank takes part in
        // parent and child lines. Without an answer the mode stays 0 and no info line is made for
        // it.
        if (parentDocWnd != nullptr && synth != nullptr)
            doc->libraryMode = static_cast<uint32_t>(
                parentDocWnd->SendMessage(kParentChildMode, synth->m_instrumentId, 0));
        // One empty text and state is added per patch. The flag lives in the document, so a second
        // window on the same document does not add the rows again.
        if (doc->libraryMode != 0 && doc->libraryArraysMade == 0) {
            for (unsigned i = 0; i < PatchCount(); ++i) {
                doc->relationTexts.Add("");
                doc->relationState.Add(0);
            }
            doc->libraryArraysMade = 1;
        }
    }
    closeAfterResult = 0;
    verifyParentChild = 0;
    busy = 0;
    generateRequested = 0;
}

TVTBankWindow::~TVTBankWindow()
{
    // The edit pane is destroyed only when it is this window's own.
    if (setEditor == 0)
        DestroyEditPane();
    // The document may outlive the window when it is hosted, so its pointers back to the window
    // are cleared before the document itself is dealt with.
    if (doc->background != nullptr)
        doc->background->window = nullptr;
    if (doc->GetDocWnd() == this)
        doc->SetWnd(nullptr);
    // The callback set in OnCreate holds a pointer to this window, so it must be removed before
    // the window goes.
    doc->syncList.SetOnFirst(nullptr);
    delete buttonBar;
    buttonBar = nullptr;
    // With hosted at 1 the document belongs to the embedding side; only the values 0 and 2 let the
    // window delete it.
    if (doc->hosted == 0 || doc->hosted == 2)
        delete doc;
}

CRuntimeClass* TVTBankWindow::GetRuntimeClass()
{
    runtimeClass.m_lpszClassName = "TVTBank";
    return &runtimeClass;
}

BYTE TVTBankWindow::Create(CWnd* frame)
{
    return CWnd::Create(nullptr, "", attr.m_style | WS_VISIBLE,
                        CRect(0, 0, attr.m_width, attr.m_height), frame, 1)
               ? 1
               : 0;
}

BOOL TVTBankWindow::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= 0x50;
    return CWnd::PreCreateWindow(cs);
}

bool TVTBankWindow::InSet() { return doc->inGroup(); }

bool TVTBankWindow::IsRom() const { return synth != nullptr && synth->m_romData != 0; }

unsigned TVTBankWindow::PatchCount() const
{
    // A missing header gives 0, and a count from the header is held to 1048576, which bounds the
    // loops that use it.
    return synth != nullptr ? std::min<DWORD>(DWORD{synth->m_patchCount}, 1u << 20) : 0;
}

CWnd* TVTBankWindow::OwnerWindow() { return notifyWnd; }

// ---- Creation and layout -------------------------------------------------------------------------

int TVTBankWindow::OnCreate(LPCREATESTRUCT cs)
{
    // Resources are taken from this module while the window is built. The earlier handle is put
    // back on both ways out, including a failed creation.
    const HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(VTBankInstance());
    if (CWnd::OnCreate(cs) == -1) {
        AfxSetResourceHandle(previous);
        return -1;
    }
    SetWindowContextHelpId(kKindBank);
    SetWindowText("Bank Window");
    if (cs != nullptr) {
        attr.m_x = cs->x;
        attr.m_y = cs->y;
        attr.m_width = cs->cx;
        attr.m_height = cs->cy;
    }
    CRect client;
    GetClientRect(&client);
    // Must be settled, like the bar height below, before GridRect runs, as both take space away
    // from the grid.
    withInfoLine = InSet() && basics != nullptr && basics->MainProgramType(-1) != 5 &&
                   grid.noParentChildInfoWin == 0 && synth != nullptr &&
                   (synth->m_bankSelect1 != 0 || synth->m_bankOption != 0 || doc->libraryMode != 0) &&
                   basics->MainShowParentChildRelationships(-1) != 0;
    if (grid.noButtonBar != 0)
        buttonBarHeight = 0;
    gridRect = GridRect(client);
    // A window made hidden (a collection's or a set's bank entry, hundreds at a time) makes its
    // bar, grid and info line when first shown or first asked for them; its grid holds the
    // patches' rows and selection meanwhile.
    widgetsDeferred = cs != nullptr && (cs->style & WS_VISIBLE) == 0;
    if (widgetsDeferred)
        FillGrid();
    else
        MakeWidgets();
    ListBoxSelChange();
    // A bank with no defined patch has nothing for the background work to go through.
    if (SomePatchDefined())
        BankBackground(false);
    UpdateWindowText();
    // A window outside a set does its own activation here, with its own frame as the active one.
    if (setWnd == nullptr)
        OnMDIActivate(true, GetParentFrame());
    DragAcceptFiles(TRUE);
    // The synchronisation timer runs while patches wait in the document's list.
    doc->syncList.SetOnFirst([this] { WatchSyncList(); });
    // The callback reports only a patch that arrives first in an empty list. Patches already
    // waiting would not trigger it, so the timer is started by hand.
    if (!doc->syncList.IsEmpty())
        WatchSyncList();
    AfxSetResourceHandle(previous);
    return 0;
}

// Works out the grid's first place. With a client of 800 by 600, a bar of 32, the info line and a
// split of 300 it gives (0, 34, 300, 552).
CRect TVTBankWindow::GridRect(const CRect& client) const
{
    const DFXtra* xtra = GetXtraHead(dataFile);
    int split = xtra != nullptr ? xtra->m_bankLayout : 0;
    if (split == 0 && basics != nullptr)
        split = basics->MainBankSplit(-1);
    // A split that would leave less than 8 pixels beside it is replaced by half the width: 900 in
    // a window of 800 becomes 400.
    const int right = client.Width() - 8 < split ? client.Width() / 2 : split;
    return CRect(0, buttonBarHeight + 2, std::max(right, 1),
                 client.Height() - buttonBarHeight - (withInfoLine ? kInfoLineHeight : 0));
}

void TVTBankWindow::FillGrid()
{
    // Row numbers and patch numbers are the same here, and the selection record, the redisplay and
    // the enable tests rely on it.
    for (unsigned i = 0; i < PatchCount(); ++i) {
        char text[128];
        DisplayText(static_cast<int>(i), text);
        grid.AddString(reinterpret_cast<void*>(static_cast<uintptr_t>(i)), text);
    }
}

bool TVTBankWindow::SomePatchDefined() const
{
    // A set bit means an undefined patch, so a byte of 0xFF stands for eight undefined ones and
    // any other value proves a defined one. Without the bit table the whole bank counts as
    // defined.
    bool someDefined = dataFile != nullptr && dataFile->m_pBdef == nullptr;
    for (DWORD i = 0; dataFile != nullptr && dataFile->m_pBdef != nullptr && i < dataFile->m_bdefLen; ++i)
        someDefined = someDefined || dataFile->m_pBdef[i] != 0xFF;
    return someDefined;
}

void TVTBankWindow::MakeWidgets()
{
    CRect client;
    GetClientRect(&client);
    if (grid.noButtonBar == 0) {
        buttonBar = new TVTIconBar2(basics, VTBankInstance(), "VTBmp/ButtonBars/Button Background.png");
        if (!buttonBar->Create(nullptr, "", WS_VISIBLE,
                               CRect(0, 0, client.Width(), buttonBarHeight), this, 3) ||
            buttonBar->m_hWnd == nullptr) {
            // A bar that could not be made is dropped. The layout, update and close code test for
            // null, so the window works on without one.
            delete buttonBar;
            buttonBar = nullptr;
        } else {
            for (const BarButton& button : kButtons) {
                buttonBar->AddButton(static_cast<int>(button.command), button.picture, false);
                buttonBar->SetButtonTip(static_cast<int>(button.command), button.tip);
            }
        }
    }
    if (withInfoLine)
        infoLine.Create("", WS_VISIBLE, CRect(0, client.bottom - kInfoLineHeight, client.right, client.bottom),
                        this, 0xFFFF);
    if (!grid.CreateGrid(gridRect, this))
        return;
    // An empty grid means a window made visible from the start, so its rows are added now.
    if (grid.GetCount() == 0) {
        FillGrid();
        return;
    }
    // The rows were kept while the window was hidden: their texts as the bank is now.
    for (int n = 0; n < grid.GetCount(); ++n)
        RedisplayText(n);
}

// Builds the widgets that OnCreate left out for a hidden window. It does nothing on a second call
// or before the window exists.
void TVTBankWindow::MakeDeferredWidgets()
{
    if (!widgetsDeferred || m_hWnd == nullptr)
        return;
    // Cleared before the widgets are made, so that a message sent during their creation and
    // leading back here does not build them twice.
    widgetsDeferred = false;
    const HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(VTBankInstance());
    MakeWidgets();
    AfxSetResourceHandle(previous);
    UpdateButtonBar();
    CRect client;
    GetClientRect(&client);
    // LayOut is used rather than OnSize, because OnSize would also take the focus.
    LayOut(client.Width(), client.Height());
}

void TVTBankWindow::OnSize(int width, int height)
{
    LayOut(width, height);
    SetFocus();
}

void TVTBankWindow::LayOut(int width, int height)
{
    attr.m_width = width;
    attr.m_height = height;
    const int info = infoLine.m_hWnd != nullptr ? kInfoLineHeight : 0;
    if (grid.m_hWnd != nullptr) {
        CRect now;
        grid.GetWindowRect(&now);
        // In edit mode the grid keeps its present width, since the pane beside it takes up the
        // change; otherwise it fills the window.
        const int gridWidth = doc->editMode != 0 ? now.Width() : width;
        grid.MoveWindow(0, buttonBarHeight, gridWidth, std::max(height - info - buttonBarHeight, 1));
        grid.Invalidate(FALSE);
    }
    const int barWidth = doc->editMode != 0 && grid.m_hWnd != nullptr ? grid.attr.m_width : width;
    if (infoLine.m_hWnd != nullptr)
        infoLine.MoveWindow(0, height - kInfoLineHeight, barWidth, kInfoLineHeight);
    if (buttonBar != nullptr) {
        buttonBar->MoveWindow(0, 0, barWidth, buttonBarHeight);
        buttonBar->Invalidate(FALSE);
    }
    // The pane keeps its left edge and takes the rest: with a width of 900 and a left edge at 310
    // it becomes 590 wide. Its rectangle comes in screen coordinates and has to be converted
    // first.
    if (!InSet() && editPane != nullptr && editPane->m_hWnd != nullptr) {
        CRect pane;
        editPane->GetWindowRect(&pane);
        ScreenToClient(&pane);
        editPane->MoveWindow(pane.left, 0, std::max(width - pane.left, 1), height);
    }
}

void TVTBankWindow::OnMove(int x, int y)
{
    attr.m_x = x;
    attr.m_y = y;
    // The frame's position is stored with the bank only in environment 0, the same condition
    // BankSave uses.
    if (basics != nullptr && basics->MainEnvironment(-1) == 0) {
        if (DFXtra* xtra = GetXtraHead(dataFile)) {
            KLAttr frame(GetParentFrame());
            xtra->m_winLeft = static_cast<short>(frame.m_x);
            xtra->m_winTop = static_cast<short>(frame.m_y);
        }
    }
    if (grid.pageTabs.m_hWnd != nullptr)
        grid.pageTabs.Invalidate();
}

void TVTBankWindow::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    int x0 = 4;
    if (doc->editMode != 0 && grid.m_hWnd != nullptr) {
        // The splitter is drawn directly at the grid's right edge, so its place follows the grid's
        // width without a variable of its own.
        const int x = grid.attr.m_width;
        dc.SelectStockObject(WHITE_PEN);
        dc.MoveTo(x, 0);
        dc.LineTo(x, client.bottom);
        dc.MoveTo(x, 0);
        dc.LineTo(x + kSplitterWidth, 0);
        CPen edge(PS_SOLID, 1, 0x808080);
        CPen* previous = dc.SelectObject(&edge);
        const CRect splitter(x, 0, x + kSplitterWidth, client.bottom);
        dc.MoveTo(splitter.right - 1, 1);
        dc.LineTo(splitter.right - 1, splitter.bottom - 1);
        dc.LineTo(splitter.left, splitter.bottom - 1);
        // The earlier pen goes back into the device context before the local pen is destroyed at
        // the end of the block.
        dc.SelectObject(previous);
        CRect face = splitter;
        face.DeflateRect(1, 1);
        CBrush grey(0xC0C0C0);
        dc.FillRect(&face, &grey);
        x0 = x + kSplitterWidth;
    }
    // The area right of the splitter is painted only in edit mode and outside environment 0: with
    // the background picture laid out in tiles, or in grey when there is none.
    if (doc->editMode != 0 && basics != nullptr && basics->MainEnvironment(-1) != 0) {
        if (KLFileBitmap* picture = BankBackgroundBitmap(); picture != nullptr && picture->GetWidth() > 0) {
            for (int y = 0; y < client.bottom; y += picture->GetHeight())
                for (int x = x0; x < client.right; x += picture->GetWidth())
                    picture->BitBlt(&dc, x, y, picture->GetWidth(), picture->GetHeight(), 0, 0);
        } else {
            CBrush grey(0xC0C0C0);
            const CRect rest(x0, 0, client.right, client.bottom);
            dc.FillRect(&rest, &grey);
        }
    }
}

void TVTBankWindow::OnMDIActivate(bool activating, CWnd* active)
{
    // Only activation matters here. It points the shared services at this bank: its folder,
    // parameters, channel and ports.
    if (!activating || basics == nullptr)
        return;
    basics->SetZoneFolder(dataFile);
    basics->CreateVTDrvParmSyncAndDistribute(dataFile);
    if (synth != nullptr) {
        basics->CntrlSetMidiCh(synth->m_auditionChannel);
        basics->CntrlSetPort(synth->m_portOut);
        basics->CntrlSetPortIn(synth->m_portIn);
    }
    // Another frame became the active one, so the notified window learns which bank is meant, and
    // the focus is left alone.
    if (active != GetParentFrame()) {
        if (notifyWnd != nullptr)
            notifyWnd->SendMessage(kGridClicked, 0, reinterpret_cast<LPARAM>(dataFile));
        basics->MidiPBayRevert(synth);
        return;
    }
    // In edit mode the pane is told of the activation; otherwise the grid takes the focus.
    if (editPane != nullptr && doc->editMode != 0) {
        Message record = NewRecord(';');
        record.m_args[0] = this;
        record.m_args[1] = reinterpret_cast<void*>(1);
        SendRecord(editPane, record);
    } else if (grid.m_hWnd != nullptr) {
        grid.SetFocus();
    }
}

// Takes the window apart from the inside out: pane, bar and grid are closed first, then the timer
// and the document's links are undone, and the base class comes last.
void TVTBankWindow::OnClose()
{
    if (!InSet() && editPane != nullptr && setEditor == 0) {
        editPane->SendMessage(WM_CLOSE);
        DestroyEditPane();
    }
    if (buttonBar != nullptr) {
        buttonBar->SendMessage(WM_CLOSE);
        delete buttonBar;
        buttonBar = nullptr;
    }
    if (grid.m_hWnd != nullptr)
        grid.SendMessage(WM_CLOSE);
    KillTimer(kSyncTimer);
    // After this a patch added to the list can no longer start the timer of a closing window.
    doc->syncList.SetOnFirst(nullptr);
    doc->SetWnd(nullptr);
    doc->SynthBankUnMark();
    CWnd::OnClose();
}

void TVTBankWindow::WatchSyncList()
{
    // The list may report its first patch from a worker thread, while the timer belongs to the
    // window's thread. The call is therefore posted to the window and runs again there.
    if (!IsMainThread()) {
        PostMessage(bankcmd::kMsgWatchSyncList, 0, 0);
        return;
    }
    // One timer at a time: a second SetTimer of the id would add another.
    KillTimer(kSyncTimer);
    SetTimer(kSyncTimer, kSyncTimerMs, nullptr);
}

void TVTBankWindow::OnTimer(UINT_PTR id)
{
    if (id != kSyncTimer)
        return;
    // Patches wait in the list until local synchronising is on; the timer simply tries again every
    // two seconds.
    if (doc->GetLocalSync() && !doc->syncList.IsEmpty())
        doc->RequestSynchronize();
    // Tested after the request, which may have emptied the list. A later first patch starts the
    // timer again through the callback.
    if (doc->syncList.IsEmpty())
        KillTimer(kSyncTimer);
}

void TVTBankWindow::OnMenuSelect(UINT id, UINT flags)
{
    Message record = NewRecord(' ');
    char prompt[121] = {};
    // This flag marks an entry that opens a submenu. It has no command id to look a text up by, so
    // an empty prompt is sent and clears the old one.
    if ((flags & 0x10) == 0) {
        CString text;
        text.LoadString(id & 0xFFFF);
        std::snprintf(prompt, sizeof prompt, "%s", static_cast<const char*>(text));
    }
    // The record points to a local buffer. That works because SendRecord sends and does not post,
    // so the receiver is finished before the buffer goes.
    record.m_args[0] = prompt;
    if (notifyWnd != nullptr)
        SendRecord(notifyWnd, record);
    doc->SetParentChildString("");
}

// ---- Title ---------------------------------------------------------------------------------------

void TVTBankWindow::UpdateWindowText()
{
    char name[256];
    std::snprintf(name, sizeof name, "%s", doc->fileRecord.fileName);
    const size_t length = std::strlen(name);
    // Cuts the instrument's ending from the title, ignoring case: "Strings.ABC" becomes "Strings"
    // when the ending is "abc". The length test keeps a name that is only an ending from becoming
    // empty.
    if (length > 4 && synth != nullptr && synth->m_romExtension[0] != 0) {
        char ending[8];
        std::snprintf(ending, sizeof ending, ".%.3s", synth->m_romExtension);
        if (strcasecmp(name + length - 4, ending) == 0)
            name[length - 4] = 0;
    }
    CWnd* frame = GetParent();
    // The title is set only when the parent is the window's own frame. An embedded window would
    // otherwise rename its host.
    if (frame == nullptr || frame != GetParentFrame() || frame == notifyWnd)
        return;
    char title[600];
    int used = std::snprintf(title, sizeof title, "%s - %s", name, doc->GetUnitMake());
    // The model is added only if the first part fitted, since snprintf returns the length it
    // wanted, which could point past the buffer.
    if (synth != nullptr && used > 0 && used < static_cast<int>(sizeof title))
        std::snprintf(title + used, sizeof title - used, " %.26s", synth->m_model);
    frame->SendMessage(kFrameTitle, 0, reinterpret_cast<LPARAM>(title));
}

// Tells the notified window the bank's present folder and name, so that editors tied to it can
// follow a save under a new name.
void TVTBankWindow::SyncEditors()
{
    Message record = NewRecord('0');
    record.m_args[0] = dataFile;
    record.m_args[1] = doc->fileRecord.folder;
    record.m_args[2] = doc->fileRecord.fileName;
    if (notifyWnd != nullptr)
        SendRecord(notifyWnd, record);
}

// ---- Closing -------------------------------------------------------------------------------------

BYTE TVTBankWindow::CanClose()
{
    // The result is inverted against the method's name: 0 lets the window close, 1 keeps it open.
    // A close already agreed to is not asked about again.
    if (doc->CanCloseVerified() != 0)
        return 0;
    // A worker still holds the document or posts to this window, so the window has to stay.
    if (busy != 0)
        return 1;
    // Changes that exist only in the editor count as changes of the bank, so they are noted before
    // the modified flag is tested.
    if (doc->editorDoc != nullptr && doc->editorDoc->SendMessage(kEditorModified, 0, 0) != 0)
        doc->fileRecord.modified = 1;
    // During a receive, closing only cancels the transfer and stops the series. The window stays
    // open and has to be closed again afterwards.
    if (doc->receiving != 0) {
        if (basics != nullptr) {
            if (CWnd* transfer = basics->m_midiInStatus)
                transfer->SendMessage(WM_COMMAND, kCancelCommand, 0);
            basics->m_stopSeries = true;
        }
        return 1;
    }
    if (doc->GetDirty() == 0 || doc->hosted != 0)
        return 0;
    // With the query skipped the code goes straight on to saving; it does not drop the changes.
    if (skipSaveQuery == 0) {
        const int answer = basics != nullptr ? basics->VerifySave(this, doc->fileRecord.fileName) : 2;
        // Answer 3 gives up the changes and 4 goes on to save. Any other answer keeps the window
        // open, and so does the 2 used when there is no services object.
        if (answer == 3) {
            doc->SetCloseVerified(true);
            doc->ClearDirty();
            return 0;
        }
        if (answer != 4)
            return 1;
    }
    // A bank opened from a set goes back into the set when possible: the first record asks whether
    // the set window is still there, the second hands it a copy. If either is refused, the bank is
    // saved to a file instead.
    if (InSet() && dataFile != setDataFile && setWnd != nullptr) {
        SetXtra(dataFile, this, basics);
        Message exists = NewRecord('$');
        exists.m_args[0] = setWnd;
        if (notifyWnd != nullptr && SendRecord(notifyWnd, exists) != 0) {
            if (DataFile* copy = AllocDataDup(dataFile)) {
                Message give = NewRecord('#');
                give.m_args[0] = copy;
                give.m_args[1] = setDataFile;
                if (SendRecord(setWnd, give) != 0)
                    return 0;
            }
        }
    }
    SendMessage(33014);
    const int saved = BankSave(this, dataFile, doc->fileRecord.fileName, doc->fileRecord.folder, 0,
                               this, basics);
    if (saved == 1)
        doc->SetCloseVerified(true);
    SyncEditors();
    // A cancelled dialog or a failed write keeps the window open and the bank modified.
    return saved == 1 ? 0 : 1;
}

// ---- Grid contents and the document's display requests -------------------------------------------

void TVTBankWindow::DisplayText(int n, char* out)
{
    // Puts number and name together for one row. The buffer must hold 128 bytes.
    char number[32] = {};
    MakeNumberStr(synth, number, sizeof number, n);
    char name[96] = {};
    // The snapshot is used only if firstPatch lies inside it. The last argument is the number of
    // bytes left from there: with a snapshot of 1000 bytes and firstPatch 24 bytes in, it is 976.
    if (synth != nullptr && firstPatch != doc->firstPatch && doc->snapshot != nullptr &&
        firstPatch >= doc->snapshot && firstPatch < doc->snapshot + doc->snapshotLen)
        // The bank as first loaded is shown (OrigOrder).
        doc->GetPatchName(name, n + synth->m_indexBase, firstPatch,
                          static_cast<int>(doc->snapshot + doc->snapshotLen - firstPatch));
    else if (synth != nullptr)
        doc->DisplayText(name, n);
    std::snprintf(out, 128, "%s %s", number, name);
}

void TVTBankWindow::Redisplay()
{
    if (grid.m_hWnd != nullptr)
        grid.Refresh();
}

void TVTBankWindow::RedisplayText(int n)
{
    // Callers may pass any number; one outside the rows is ignored.
    if (n < 0 || n >= grid.GetCount())
        return;
    char text[128];
    DisplayText(n, text);
    grid.UpdateText(n, text);
}

// Points window and grid at another file. Taking firstPatch from the document again also ends a
// display of the snapshot.
void TVTBankWindow::SetBankFile(DataFile* file, Synth* header)
{
    dataFile = file;
    synth = header;
    firstPatch = doc->firstPatch;
    grid.SetFile(file, header);
}

void TVTBankWindow::GridSelect(int n, bool select) { grid.SetSel(n, select ? 1 : 0); }
// Row -1 stands for all rows.
void TVTBankWindow::GridDeselectAll() { grid.SetSel(-1, 0); }
bool TVTBankWindow::GridIsSelected(int n) { return grid.GetSel(n) != 0; }

void TVTBankWindow::GridSetFocus()
{
    if (grid.m_hWnd != nullptr)
        grid.SetFocus();
}

LRESULT TVTBankWindow::GridSendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A hidden window may not have its grid yet, so it is made first; otherwise the message would
    // be lost and 0 returned.
    MakeDeferredWidgets();
    return grid.m_hWnd != nullptr ? grid.SendMessage(message, wParam, lParam) : 0;
}

// ---- Selection -----------------------------------------------------------------------------------

void TVTBankWindow::AssignBankStat()
{
    *bankStat = BankStat{};
    // Rebuilds the shared selection record from the grid. With nothing selected it stays all zero,
    // so first is 0 then and has a meaning only when selected or count is set.
    bankStat->selected = grid.GetSelCount() != 0 ? 1 : 0;
    if (bankStat->selected == 0)
        return;
    bool found = false;
    int first = 0;
    int last = 0;
    for (unsigned i = 0; i < PatchCount(); ++i) {
        if (grid.GetSel(static_cast<int>(i)) == 0)
            continue;
        // The record keeps bits for patches 0-1023 only.
        bankops::SetBitOf(bankStat->bits, i, true);
        if (!found)
            first = static_cast<int>(i);
        found = true;
        last = static_cast<int>(i);
    }
    bankStat->first = static_cast<WORD>(first);
    bankStat->last = static_cast<WORD>(last);
    // The count is the span, not the number of rows: with 3, 5 and 9 selected, first is 3, last is
    // 9 and count is 7. The bits tell which rows are really chosen.
    bankStat->count = static_cast<WORD>(last - first + 1);
}

// These three tests read the last record and not the grid, so AssignBankStat must have run since
// the selection changed.
bool TVTBankWindow::IsOneOrMoreSelected() const { return bankStat->count > 0; }
bool TVTBankWindow::IsOneSelected() const { return bankStat->count == 1; }
bool TVTBankWindow::IsMultipleSelected() const { return bankStat->count > 1; }

bool TVTBankWindow::IsDefined(int n) const
{
    // A set bit means undefined, hence the negation. Without a file the patch counts as defined.
    return dataFile == nullptr || !bankops::BdefBit(dataFile, static_cast<unsigned>(n));
}

bool TVTBankWindow::EachSelectedIsDefined() const
{
    // With nothing selected this is true, so callers that need a selection test for one as well.
    for (int i = 0; i < grid.GetCount(); ++i)
        if (grid.GetSel(i) != 0 && !IsDefined(i))
            return false;
    return true;
}

// Reads the grid directly, without touching the shared record. Both results are -1 when nothing is
// selected.
void TVTBankWindow::GetStartEndPatch(int* first, int* last) const
{
    *first = -1;
    *last = -1;
    for (int i = 0; i < grid.GetCount(); ++i) {
        if (grid.GetSel(i) == 0)
            continue;
        if (*first < 0)
            *first = i;
        *last = i;
    }
}

unsigned TVTBankWindow::GetLinkID() { return doc->GetLinkID(); }

BYTE TVTBankWindow::MidiSendEnable()
{
    if (basics == nullptr || synth == nullptr || !basics->canTransmit(synth) || IsRom() ||
        basics->GetOPTData() != nullptr || TransportServices().OutPortCount() <= 0)
        return 0;
    // With a bit per patch the answer depends on the selection: none means the whole bank, where
    // one defined patch is enough, while each selected patch must be defined.
    if (synth->m_usesPatchBits != 0) {
        if (bankStat->selected == 0) {
            if (dataFile->m_pBdef == nullptr)
                return 1;
            for (DWORD i = 0; i < dataFile->m_bdefLen; ++i)
                if (dataFile->m_pBdef[i] != 0xFF)
                    return 1;
            return 0;
        }
        return EachSelectedIsDefined() ? 1 : 0;
    }
    // Without such bits the bank is judged as a whole, by the flag in its extra data; a bank
    // without extra data may be sent.
    const DFXtra* xtra = GetXtraHead(dataFile);
    return xtra == nullptr || xtra->m_createdByReader == 0 ? 1 : 0;
}

BYTE TVTBankWindow::RandomizationEnable()
{
    // Needs exactly two selected rows, both defined, in a bank that can be written and has no
    // worker running.
    return !IsRom() && busy == 0 && synth != nullptr && synth->m_instrumentKind == 2 &&
                   grid.GetSelCount() == 2 && EachSelectedIsDefined()
               ? 1
               : 0;
}

BYTE TVTBankWindow::MixAllEnable()
{
    // Takes any selection of two or more, but only in environment 0.
    return !IsRom() && busy == 0 && synth != nullptr && synth->m_instrumentKind == 2 &&
                   grid.GetSelCount() > 1 && EachSelectedIsDefined() && basics != nullptr &&
                   basics->MainEnvironment(-1) == 0
               ? 1
               : 0;
}

BYTE TVTBankWindow::MorphEnable()
{
    // A morph has the same needs as a mix and also a set, because its editor is found through the
    // set window.
    return RandomizationEnable() != 0 && InSet() ? 1 : 0;
}

BYTE TVTBankWindow::Gen4Enable()
{
    // The generator has four corners, so exactly four rows must be selected.
    return !IsRom() && busy == 0 && synth != nullptr && synth->m_instrumentKind == 2 &&
                   grid.GetSelCount() == 4 && EachSelectedIsDefined()
               ? 1
               : 0;
}

void TVTBankWindow::UpdateButtonBar()
{
    if (buttonBar == nullptr)
        return;
    bool edit = false;
    // In a set the edit button needs a link and a selection; outside a set it needs a link and a
    // bank that is not from ROM. The header byte can rule both out.
    if (synth != nullptr && HeaderByte(synth, kSetOnlyEditing) == 0)
        edit = InSet() ? GetLinkID() != 0 && bankStat->selected != 0 : GetLinkID() != 0 && !IsRom();
    // A rule is asked only for a built command: the others stay disabled.
    const std::pair<UINT, std::function<bool()>> states[] = {
        {bankcmd::kSendSelected, [this] { return MidiSendEnable() != 0; }},
        {bankcmd::kEditMode, [edit] { return edit; }},
        {bankcmd::kMixAll, [this] { return MixAllEnable() != 0; }},
        {bankcmd::kMix, [this] { return RandomizationEnable() != 0; }},
        {bankcmd::kBlend, [this] { return doc->BlendEnable(busy != 0); }},
        {bankcmd::kGenerate, [this] { return Gen4Enable() != 0; }},
        {bankcmd::kMorph, [this] { return MorphEnable() != 0; }},
        {bankcmd::kSettings, [] { return true; }},
    };
    for (const auto& [command, enable] : states)
        buttonBar->EnableButton(command, enable());
    // Sending and getting name what they would do now, or the port they wait for.
    buttonBar->SetButtonTip(static_cast<int>(bankcmd::kSendSelected), SendSelectedText());
    BYTE on = 1;
    BYTE available = 0;
    int16_t check = 0;
    char text[256] = {};
    MacCmdUI ui(bankcmd::kGet, on, available, check, text);
    // The command's own update rule supplies the text; if it leaves the text empty, the present
    // tip stays.
    if (UpdateCommand(bankcmd::kGet, &ui) && text[0] != 0)
        buttonBar->SetButtonTip(static_cast<int>(bankcmd::kGet), text);
}

// The common step after a change of selection or of rows: it ends a drag, refreshes the record and
// the buttons and, in edit mode, shows the first selected patch in the pane.
void TVTBankWindow::ListBoxSelChange()
{
    dragging = 0;
    ClearPointer();
    // Must come before UpdateButtonBar, because the enable tests read this record.
    AssignBankStat();
    UpdateButtonBar();
    if (doc->editMode == 0 || bankStat->selected == 0)
        return;
    FollowSelectionInPane(bankStat->first);
}

// The form for a selection made in the grid. It adds playing the patch and opening it for editing,
// which the plain form leaves out so that other commands can call it without a sound.
void TVTBankWindow::RealListBoxSelChange()
{
    ListBoxSelChange();
    if (bankStat->selected != 0 && bankStat->count == 1) {
        if (synth != nullptr && HeaderByte(synth, kAuditionOnDoubleClick) == 0)
            doc->Audition(bankStat->first);
        if (doc->editOnSelect != 0)
            doDblClk();
    }
}

void TVTBankWindow::ListBoxDblClk()
{
    // If selecting a row already opens it for editing, the double click is free and goes to
    // PatchName instead.
    if (doc->editOnSelect == 0) {
        doDblClk();
        return;
    }
    if (IsOneOrMoreSelected() && EachSelectedIsDefined() && !IsRom())
        PatchName(nullptr);
}

// Opens the selected patch for editing by the way the bank allows: through the set, in the pane
// beside the grid, or not at all with a message that a Set is needed.
void TVTBankWindow::doDblClk()
{
    if (GetLinkID() == 0)
        return;
    if (synth != nullptr && HeaderByte(synth, kAuditionOnDoubleClick) != 0)
        doc->Audition(bankStat->first);
    if (InSet()) {
        EditPatchInGroup(false);
        return;
    }
    if (IsRom())
        return;
    if (synth != nullptr && HeaderByte(synth, kSetOnlyEditing) == 0) {
        QueryDefined(false);
        // Tested again after the question, because the user may have declined and left the patch
        // undefined.
        if (EachSelectedIsDefined()) {
            // The pane is already open, so it only has to follow the selection. Calling doEditMode
            // here would close it.
            if (doc->editMode != 0)
                ListBoxSelChange();
            else
                doEditMode();
        }
        return;
    }
    char text[400];
    std::snprintf(text, sizeof text,
                  "For the %s,\nparameter editing is only available from within a Set.\n\nCopy "
                  "part or all of the bank into a Set\nto edit a %.26s entry",
                  doc->GetUnitMake(), synth != nullptr ? synth->m_model : "");
    MessageBox(text, "Bank Editor", MB_OK);
}

// Offers to initialise a single undefined patch. The result is 1 on each path, so it does not tell
// whether the patch is defined now; callers test that themselves.
BYTE TVTBankWindow::QueryDefined(bool init)
{
    if (grid.GetSelCount() != 1 || IsDefined(bankStat->first))
        return 1;
    // On this program type the patch is initialised without a question, if the bank keeps a bit
    // per patch. The question follows only if that did not define it.
    if (init && basics != nullptr && basics->MainProgramType(-1) == 5 && synth != nullptr &&
        synth->m_usesPatchBits != 0) {
        doc->InitPatch(bankStat->first);
        if (IsDefined(bankStat->first))
            return 1;
    }
    char text[600];
    std::snprintf(text, sizeof text,
                  "The selected %s %.26s Patch has no SysEx.\nWould you like to initialize %s"
                  "\n\nINITIALIZE will send newly initialized data to the instrument, overwriting "
                  "the existing data.\nAre you sure?",
                  doc->GetUnitMake(), synth != nullptr ? synth->m_model : "",
                  synth != nullptr && synth->m_usesPatchBits != 0 ? "it?" : "the entire bank?");
    QueryDefined2(MessageBoxWithOptionYesNo(text, "Bank Editor", nullptr, nullptr, "Initialize",
                                            "", nullptr));
    return 1;
}

// Acts on the answer to the question. Only 4 initialises; the lines at the end run for each
// answer.
void TVTBankWindow::QueryDefined2(int answer)
{
    if (answer == 4 && dataFile != nullptr && synth != nullptr) {
        if (DFXtra* xtra = GetXtraHead(dataFile))
            xtra->m_notDefined = 0;
        const int first = bankStat->first;
        // With a bit per patch just this one is marked and initialised. Otherwise the whole table
        // is cleared, which marks each patch of the bank as defined.
        if (synth->m_usesPatchBits != 0) {
            VTBankDoc::SetPatchDefined(dataFile, first, true);
            doc->InitPatch(first);
            const int storeMode = basics != nullptr ? basics->MainStoreIn(-1) : 0;
            if (doc->editorDoc != nullptr && (doc->editOnSelect != 0 || storeMode == 2))
                doc->editorDoc->SendMessage(33163, static_cast<WPARAM>(-1), 0);
        } else if (dataFile->m_pBdef != nullptr) {
            std::memset(dataFile->m_pBdef, 0, dataFile->m_bdefLen);
        }
        if (basics == nullptr || basics->MainUpdatePatch(-1) == 0)
            doc->BankOut(first, false);
        RedisplayText(first);
    }
    // The question may have come up in the middle of a mouse click, so a drag that was armed is
    // called off: flags, cursor and mouse capture.
    dragging = 0;
    grid.dragArmed = 0;
    if (dragCursor != 0) {
        ClearPointer();
        dragCursor = 0;
    }
    // The capture is released only if it belongs to this window or its grid, so that another
    // window's capture is left alone.
    if (GetCapture() == m_hWnd || GetCapture() == grid.m_hWnd)
        ReleaseCapture();
    GridSetFocus();
}

void TVTBankWindow::EditPatchInGroup(bool force)
{
    if (!IsOneOrMoreSelected())
        return;
    // The question comes first, so that the editor opens on a patch that may just have been
    // initialised.
    QueryDefined(true);
    EditPatchInGroup2(force);
}

// Switches the pane beside the grid on or off; in a set it opens the patch through the set
// instead. The mode is kept in the bank's extra data, which is why the bank counts as modified.
void TVTBankWindow::doEditMode()
{
    if (InSet()) {
        EditPatchInGroup(false);
        return;
    }
    const bool entering = doc->editMode == 0;
    doc->VstAutomation(12, entering ? 1.0f : 0.0f);
    doc->fileRecord.modified = 1;
    DFXtra* xtra = GetXtraHead(dataFile);
    CRect client;
    GetClientRect(&client);
    if (!entering) {
        if (editPane != nullptr) {
            // The pane is hidden, not destroyed, so its edits are stored in the bank now.
            doc->SaveEditedPatchInBank();
            editPane->ShowWindow(SW_HIDE);
        }
        if (xtra != nullptr)
            xtra->m_collectionFlag = 0;
        // Set before OnSize, because LayOut gives the grid the full width only when edit mode is
        // off.
        doc->editMode = 0;
        OnSize(client.Width(), client.Height());
        return;
    }
    if (xtra != nullptr)
        xtra->m_collectionFlag = 1;
    doc->editMode = 1;
    int split = xtra != nullptr ? xtra->m_bankLayout : 0;
    // With a client of 800 a stored split of 300 is used as it is. One of 795 is too wide, so the
    // preference is taken if it is below 792, else five twelfths of the grid: 600 gives 250.
    if (xtra == nullptr || split >= client.Width() - 8) {
        const int preference = basics != nullptr ? basics->MainBankSplit(-1) : 0;
        split = preference != 0 && preference < client.Width() - 8 ? preference
                                                                   : grid.attr.m_width * 5 / 12;
    }
    // Keeps the grid at least one column wide, with 8 pixels to spare.
    split = std::max(split, grid.chunkWidth + 8);
    // The grid is narrowed before OnSize, because LayOut in edit mode reads the grid's present
    // width and keeps it.
    grid.MoveWindow(0, buttonBarHeight, split, std::max(client.Height() - buttonBarHeight, 1));
    OnSize(client.Width(), client.Height());
    ListBoxSelChange();
    Invalidate();
}

// Closes each change of the bank: it marks the bank, resets local synchronising, redraws and asks
// for a synchronise last, when the data is final. The argument says whether the background work
// must start over.
void TVTBankWindow::AfterEdit(bool background)
{
    doc->fileRecord.modified = 1;
    doc->ClearLocalSync();
    Redisplay();
    if (background)
        BankBackground(true);
    doc->RequestSynchronize();
}

void TVTBankWindow::StartDrag()
{
    // Comes first because it clears the dragging flag and the pointer; after the lines below it
    // would cancel the drag just begun.
    ListBoxSelChange();
    dragging = 1;
    SetFocus();
    // With the capture the mouse messages keep coming here when the pointer leaves the window.
    SetCapture();
    // Only a single row shows the drop cursor at the start; several rows begin with the no drop
    // cursor.
    dragCursor = grid.GetSelCount() == 1 ? 2 : 1;
    ShowCursor(dragCursor);
}

void TVTBankWindow::ShowCursor(int cursor)
{
    // The module's cursors: 1 no drop, 2 drop, 3 splitter.
    static constexpr UINT_PTR kCursors[] = {0, IDC_DISAPPEARING, IDC_DRAGCOPY, IDC_RESIZELEFTRIGHT};
    // A number outside 0 to 3 is treated like 0, so the table is not read past its ends.
    SetCursor(LoadCursor(nullptr, cursor >= 0 && cursor <= 3 ? kCursors[cursor] : 0));
}

Message TVTBankWindow::NewRecord(BYTE code) const
{
    Message record{};
    // Starts from the template filled by the constructor, so each record carries the sequence and
    // track pointers; only the code is replaced and the arguments are set by the caller.
    std::memcpy(&record, docMessage, sizeof record);
    record.m_code = code;
    return record;
}

LRESULT TVTBankWindow::SendRecord(CWnd* target, Message& record, WPARAM wParam)
{
    // The message is sent and not posted, so the record can live on the caller's stack. A null
    // target gives 0, the same as a receiver that did nothing.
    return target != nullptr ? target->SendMessage(WM_USER, wParam, reinterpret_cast<LPARAM>(&record))
                             : 0;
}

void TVTBankWindow::CloseFrame()
{
    // The close is posted, so the running command can finish before the window goes. A hosted
    // window leaves closing to its host.
    if (doc->hosted == 0)
        PostToFrame(WM_CLOSE, 0, 0);
}
