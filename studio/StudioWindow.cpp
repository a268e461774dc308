// The studio window: construction, creation, layout, activation, closing, the selection
// queries the commands use and the operations that forward to the studio document.
#include "studio/StudioWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/TVTIconBar2.h"
#include "core/VTDrvList.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "studio/StudioModule.h"
#include "studio/StudioSupport.h"
#include "studio/VTStudioDoc.h"

namespace {

// Height of the button bars and also the top of the list, so OnCreate and OnSize must both use it
// to keep the list clear of the bars.
constexpr int kBarHeight = 32;
constexpr int kRightBarWidth = 68;
constexpr int kFrameMetric = 4;       // system metric 4: the frame border
constexpr int kScrollBarMetric = 9;   // system metric 9: the scroll bar width
constexpr int kCaptionMetric = 5;
constexpr int kEdgeMetric = 6;
constexpr UINT kMenuSelect = 234;      // a menu entry is hovered; the status line shows its prompt
constexpr UINT WM_FRAME_SETTITLE = 32867;
constexpr UINT WM_REOPEN_STUDIO = 33084;
// Commands whose button state ListBoxSelChange walks through. Each one needs a button added in
// OnCreate, on the same bar that ListBoxSelChange picks for it.
constexpr int kButtons[] = {35782, 890, 892, 806, 885, 1032};

}  // namespace

// Works out the window's size and place before a window exists. The default size goes into attr
// first, and a saved placement then overrides it.
TVTDrvLstWnd::TVTDrvLstWnd(void*, CWnd* ownerWindow)
    : owner(ownerWindow), basics(AllocVTBasics(ownerWindow)), studioList(basics)
{
    if (basics == nullptr)
        basics = new VTBasics(ownerWindow);
    // The list was constructed with whatever AllocVTBasics returned, possibly null, so it is given
    // the final pointer here, after the fallback above.
    studioList.basics = basics;
    InitVTBasics(basics, ownerWindow);
    attr.m_value1 = VTDrvGetMenuID(basics);
    const int type = ProgramType();
    createWidth = InPluginHost() ? 300 : StudioPictureWidth(0) + 2 * GetSystemMetrics(kFrameMetric);
    createHeight = 200;
    // Types 1 and 5 get no room for a scroll bar. OnSetDrvSize makes the same distinction, so the
    // two must change together.
    if (type != 1 && type != 5)
        createWidth += GetSystemMetrics(kScrollBarMetric);
    attr.m_width = createWidth;
    attr.m_height = createHeight;
    short saved[4] = {};
    // A first argument of -1 reads the saved placement, and OnClose passes 0 to hand one over. A
    // zero return means nothing was saved and the defaults stay. createWidth and createHeight keep
    // their default values either way.
    if (basics->MainGetLeftTop(-1, 0, saved) != 0) {
        attr.m_x = saved[0];
        attr.m_y = saved[1];
        attr.m_width = saved[2];
        attr.m_height = saved[3];
    }
}

TVTDrvLstWnd::~TVTDrvLstWnd()
{
    // Another studio window may have registered itself by now, so the document's pointer is
    // cleared only while it still refers to this one.
    if (StudioDoc.m_studioWindow == this)
        StudioDoc.m_studioWindow = nullptr;
    // After OnClose both bar pointers are already null and these deletes do nothing. They matter
    // when the window is destroyed without having been closed.
    delete leftBar;
    delete rightBar;
    delete basics;
}

// Without basics this answers false, so callers take the stand-alone path. A true result therefore
// also proves that basics is not null.
bool TVTDrvLstWnd::InPluginHost() { return basics != nullptr && basics->MainEnvironment(-1) != 0; }
int TVTDrvLstWnd::ProgramType() { return basics != nullptr ? basics->MainProgramType(-1) : 0; }

void TVTDrvLstWnd::SaveStudio() { StudioDoc.DrvSaveSetup(0); }

int TVTDrvLstWnd::TileHeight() { return StudioPictureHeight(0); }

bool TVTDrvLstWnd::isMidiInAndOutPorts()
{
    if (basics == nullptr || basics->GetOPTData() != nullptr)
        return false;
    return basics->MidiInPortsCount() > 0 && basics->MidiOutPortsCount() > 0;
}

void TVTDrvLstWnd::SendRecord(BYTE code, void* a, void* b, void* c)
{
    // The record lives on the stack and its arguments are bare pointers, often to the caller's
    // locals. That works because SendMessage returns only after the owner has handled it; a posted
    // record would point at dead memory.
    Message record = msgTemplate;
    record.m_code = code;
    record.m_args[0] = a;
    record.m_args[1] = b;
    record.m_args[2] = c;
    if (owner != nullptr)
        owner->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
}

BOOL TVTDrvLstWnd::Create(CWnd* frame)
{
    return CWnd::Create(nullptr, "", attr.m_style, CRect(0, 0, attr.m_width, attr.m_height), frame, 0);
}

// Builds the child windows and fills the list. The window registers with the document first, so
// that the document can already reach it while instruments are installed below.
int TVTDrvLstWnd::OnCreate()
{
    StudioResourceScope scope;
    SetHelpID(17008);
    StudioDoc.m_studioWindow = this;
    // Inside a plug-in host no bars are made and both pointers stay null, which is why OnSize,
    // OnClose and ListBoxSelChange test them before use.
    if (!InPluginHost()) {
        const auto makeBar = [&](UINT id, const CRect& place,
                                 std::initializer_list<std::pair<int, const char*>> buttons) -> TVTIconBar2* {
            auto* bar = new TVTIconBar2(basics, VTDrvListInstance(), "VTBmp/ButtonBars/Button Background.bmp");
            // A bar that fails to create is deleted and reported as null, so the studio still
            // opens without it.
            if (!bar->Create(nullptr, "", 3, place, this, id) || bar->m_hWnd == nullptr) {
                delete bar;
                return nullptr;
            }
            for (const auto& [command, picture] : buttons)
                bar->AddButton(command, picture, false);
            return bar;
        };
        // The bar rectangles here are provisional. OnSize places both bars from the real client
        // width.
        leftBar = makeBar(2, CRect(0, 0, createWidth, kBarHeight),
                          {{35782, "VTBmp/ButtonBars/Studio/Studio Button 1.bmp"},
                           {890, "VTBmp/ButtonBars/Studio/Studio Button 2.bmp"},
                           {892, "VTBmp/ButtonBars/Studio/Studio Button 3.bmp"},
                           {806, "VTBmp/ButtonBars/Studio/Studio Button 7.bmp"}});
        rightBar = makeBar(3, CRect(200, 0, 500, kBarHeight),
                           {{885, "VTBmp/ButtonBars/Studio/Studio Button 6.bmp"},
                            {1032, "VTBmp/ButtonBars/Studio/Studio Resize.bmp"}});
    }
    attr.SethWnd(this);
    // The rectangle takes a bottom edge, not a height, so the maximum keeps the list at least one
    // pixel high. With createHeight 200 the list runs from 32 to 200, which is 168 pixels.
    studioList.Create(3, CRect(0, kBarHeight, createWidth, std::max(createHeight, kBarHeight + 1)), this, 1);
    studioList.SetHorizontalExtent(35 * 7 + 128);
    // When no instruments were installed, command 92 is issued, unless the studio is externally
    // owned. For types 0 and 4 outside a host it is posted and so runs after creation has
    // returned; otherwise it is sent and finishes before the title and the list are set up.
    if (StudioDoc.InstallInstruments() == 0 && !extOwned) {
        const int type = ProgramType();
        if (!InPluginHost() && (type == 0 || type == 4))
            PostMessage(WM_COMMAND, 92, 0);
        else
            SendMessage(WM_COMMAND, 92, 0);
    }
    UpdateWindowText();
    if (!InPluginHost())
        DragAcceptFiles(TRUE);
    basics->MainDrvDisplayMode(0);
    // Opening the studio file above may have listed its instruments already.
    studioList.ResetContent();
    // Rows follow the order of the document's linked list, and each row carries its node, which
    // GetItemData later hands back to the selection queries.
    for (VTDrvList* node = StudioDoc.GetInstrDrvList(); node != nullptr; node = node->m_next)
        studioList.AddString(node);
    VTDrvListAccel(VTStudioAccel(nullptr));
    return 0;
}

void TVTDrvLstWnd::OnSize(int width, int height)
{
    // The sizes passed in are replaced by the actual client area, so the result does not depend on
    // what the message carried.
    CRect client;
    GetClientRect(&client);
    width = client.Width();
    height = client.Height();
    // The right bar keeps its fixed 68 pixels and the left bar takes the rest: a client width of
    // 300 gives 232 and 68. In a client narrower than 68 the left bar shrinks to one pixel and the
    // right bar starts at 0.
    if (leftBar != nullptr && leftBar->m_hWnd != nullptr)
        leftBar->MoveWindow(0, 0, std::max(width - kRightBarWidth, 1), kBarHeight, TRUE);
    if (rightBar != nullptr && rightBar->m_hWnd != nullptr)
        rightBar->MoveWindow(std::max(width - kRightBarWidth, 0), 0, kRightBarWidth, kBarHeight, TRUE);
    if (studioList.m_hWnd != nullptr) {
        studioList.MoveWindow(0, kBarHeight, width, std::max(height - kBarHeight, 1), TRUE);
        studioList.Invalidate(FALSE);
    }
}

// Runs before the base class handles WM_CLOSE, while the frame, the bars and the list still exist
// and can be read.
void TVTDrvLstWnd::OnClose()
{
    if (!InPluginHost()) {
        CWnd* frame = GetParent();
        if (ProgramType() != 5 && frame != nullptr) {
            CRect place;
            frame->GetWindowRect(&place);
            // The placement is stored relative to the client area of the frame's parent. If the
            // frame has no parent it stays in screen coordinates.
            if (CWnd* outer = frame->GetParent())
                outer->ScreenToClient(&place);
            short values[4] = {static_cast<short>(place.left), static_cast<short>(place.top),
                               static_cast<short>(place.Width() - 1), static_cast<short>(place.Height() - 1)};
            basics->MainGetLeftTop(0, 0, values);
        }
        // An externally owned studio is not saved here, whatever the configuration says.
        if (basics->MainConfig(-1) != 0 && !extOwned)
            StudioDoc.DrvSaveSetup(0);
    }
    // The loop goes over the addresses of the members so that it can null them. A later OnSize,
    // selection change or destructor then sees no bar instead of a deleted one.
    for (TVTIconBar2** bar : {&leftBar, &rightBar}) {
        if (*bar != nullptr) {
            (*bar)->SendMessage(WM_CLOSE);
            delete *bar;
            *bar = nullptr;
        }
    }
    // Set before the list is emptied, so that anything triggered by the reset can already tell
    // that the window is closing.
    m_closing = true;
    studioList.ResetContent();
    if (StudioDoc.m_studioWindow == this)
        StudioDoc.m_studioWindow = nullptr;
}

void TVTDrvLstWnd::ControllerEcho()
{
    // With several rows selected, GetDrvList yields just one of them, and its channel and ports
    // are the ones passed on.
    VTDrvList* node = GetDrvList();
    if (node == nullptr || basics == nullptr)
        return;
    basics->CntrlSetMidiCh(node->m_midiChannel);
    basics->CntrlSetPort(node->m_outPort);
    basics->CntrlSetPortIn(node->m_inPort);
}

void TVTDrvLstWnd::OnMDIActivate(bool activate)
{
    if (!activate)
        return;
    // A pending reopen replaces normal activation. The studio is saved first, and the close and
    // reopen requests are posted rather than sent, so this handler can return before the window is
    // torn down.
    if (reopenOnActivate) {
        SaveStudio();
        if (CWnd* frame = GetParent())
            frame->PostMessage(WM_CLOSE);
        if (owner != nullptr)
            owner->PostMessage(WM_REOPEN_STUDIO);
        return;
    }
    if (studioList.GetSelCount() > 0)
        ControllerEcho();
    DrvRemoveMenuItems(basics, nullptr);
}

void TVTDrvLstWnd::OnMenuSelect(UINT item, UINT flags)
{
    char text[120] = {};
    // With flag 0x10 set, or when no string exists for the item, the text stays empty. The record
    // is still sent, which replaces the prompt of the previously hovered entry.
    if ((flags & 0x10) == 0) {
        CString loaded;
        if (loaded.LoadString(item))
            studio::CopyText(text, loaded);
    }
    SendRecord(32, text);
}

void TVTDrvLstWnd::QuickMenu()
{
    CWnd* frame = GetParent();
    if (frame != nullptr)
        frame->BringWindowToTop();
    POINT cursor{};
    // The position is read once and reused for the hit test, the simulated click and the menu, so
    // all three agree even if the mouse moves meanwhile.
    GetCursorPos(&cursor);
    CPoint point = cursor;
    ScreenToClient(&point);
    // With at most one row selected, a left click is simulated on the row under the cursor so that
    // the menu acts on that row. A multiple selection is left alone, because a click could reduce
    // it to one row.
    if (studioList.GetSelCount() <= 1 && studioList.m_hWnd != nullptr) {
        CRect place;
        studioList.GetWindowRect(&place);
        ScreenToClient(&place);
        if (place.PtInRect(point)) {
            CPoint inList = cursor;
            studioList.ScreenToClient(&inList);
            // Over an empty part of the list the hit test returns null or the list itself, and no
            // click is sent.
            if (CWnd* child = studioList.ChildWindowFromPoint(inList); child != nullptr && child != &studioList) {
                CPoint inChild = cursor;
                child->ScreenToClient(&inChild);
                // Mouse messages carry x in the low word and y in the high word, relative to the
                // receiving window. For x 10 and y 5 this gives 5 * 65536 + 10 = 327690.
                const LPARAM at = (inChild.y & 0xFFFF) << 16 | (inChild.x & 0xFFFF);
                child->SendMessage(WM_LBUTTONDOWN, 0, at);
                child->SendMessage(WM_LBUTTONUP, 0, at);
            }
        }
    }
    StudioResourceScope scope;
    CMenu bar;
    const UINT number = TreeView() ? 16003 : GetPopupMenuID(basics);
    if (bar.LoadMenu(number))
        if (CMenu* menu = bar.GetSubMenu(0))
            menu->TrackPopupMenu(7, cursor.x, cursor.y, this);
    // Posting an empty message after tracking is the usual Windows practice that lets a popup menu
    // close and reopen properly.
    PostMessage(0);
}

BOOL TVTDrvLstWnd::PreTranslateMessage(MSG* msg)
{
    if (msg != nullptr && (msg->message == 275 || msg->message == 276)) {
        HACCEL table = VTStudioAccel(nullptr);
        return table != nullptr && m_hWnd != nullptr && TranslateAccelerator(m_hWnd, table, msg) != 0;
    }
    return CWnd::PreTranslateMessage(msg);
}

void TVTDrvLstWnd::ListBoxSelChange()
{
    // Button states are updated only when both bars exist. The controller echo and the auto-hide
    // below run regardless.
    if (leftBar != nullptr && rightBar != nullptr) {
        const int count = studioList.GetSelCount();
        for (int button : kButtons) {
            // Commands 885 and 1032 sit on the right bar, as set up in OnCreate. Command 1032 has
            // no case below, so its state is not changed here.
            TVTIconBar2* bar = button == 885 || button == 1032 ? rightBar : leftBar;
            switch (button) {
            case 806:
            case 885: bar->EnableButton(button, count == 1); break;
            case 892: bar->EnableButton(button, count >= 1); break;
            case 890: bar->EnableButton(button, count > 1 || IsEditorOrGroupTypeSelected()); break;
            case 35782: bar->EnableButton(button, count >= 1 && isMidiInAndOutPorts()); break;
            default: break;
            }
        }
    }
    if (studioList.GetSelCount() > 0)
        ControllerEcho();
    AutoHide(1);
}

void TVTDrvLstWnd::AutoHide(int reason)
{
    // The configured auto-hide value must equal the reason given, so the call from
    // ListBoxSelChange has an effect only when that value is 1.
    if (basics == nullptr || basics->MainAutoHide(-1) != reason || InPluginHost() || ProgramType() == 5)
        return;
    CStringArray names;
    CDWordArray instances;
    const auto add = [&](VTDrvList* instrument) {
        names.Add(instrument->m_displayName);
        instances.Add(instrument->m_instance);
    };
    for (VTDrvList* instrument = StudioDoc.GetInstrDrvList(); instrument != nullptr; instrument = instrument->m_next) {
        // An instrument counts as chosen if it or one of its drivers is selected. The inner loop
        // stops at the first hit, so each instrument is added once.
        bool chosen = instrument->m_selected != 0;
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr && !chosen; driver = driver->m_next)
            chosen = driver->m_selected != 0;
        if (chosen)
            add(instrument);
    }
    // With nothing chosen, all instruments are listed instead. The arrays are empty only if the
    // document has no instruments.
    if (names.GetSize() == 0)
        for (VTDrvList* instrument = StudioDoc.GetInstrDrvList(); instrument != nullptr; instrument = instrument->m_next)
            add(instrument);
    // The two arrays run in parallel: entry n of both describes the same instrument. They are
    // locals, which the synchronous send allows.
    SendRecord(141, &names, &instances, GetParent());
    if (CWnd* frame = GetParent())
        frame->BringWindowToTop();
}

void TVTDrvLstWnd::UpdateWindowText()
{
    char* setup[3] = {};
    basics->MainGetSetupInfo(&setup[0], &setup[1], &setup[2]);
    std::string name = setup[1] != nullptr ? setup[1] : "";
    // The extension is dropped only if something precedes it: "Song.KL9" gives the title "Song -
    // Studio", while a bare ".KL9" is kept whole.
    if (name.size() > 4 && studio::SameName(name.c_str() + name.size() - 4, ".KL9"))
        name.resize(name.size() - 4);
    char title[300];
    std::snprintf(title, sizeof title, "%s - Studio", name.c_str());
    // The title is a local buffer, so it has to be sent and not posted.
    if (CWnd* frame = GetParent())
        frame->SendMessage(WM_FRAME_SETTITLE, 0, reinterpret_cast<LPARAM>(title));
}

void TVTDrvLstWnd::RegularOpenSizeWindow()
{
    short saved[4] = {};
    // A saved placement takes precedence, and a plug-in host is left to manage its own window
    // size.
    if (InPluginHost() || basics->MainGetLeftTop(-1, 0, saved) != 0)
        return;
    CWnd* frame = GetParent();
    if (frame == nullptr)
        return;
    const int count = StudioDoc.GetInstrumentCount();
    // Three instruments with tiles 50 high ask for 3 * 50 + 40 = 190. An empty studio uses 160.
    int height = count > 0 ? count * TileHeight() + 40 : 160;
    if (owner != nullptr) {
        KLAttr ownerPlace(owner);
        const int limit = ownerPlace.m_height - GetSystemMetrics(kCaptionMetric) - 2 * GetSystemMetrics(kEdgeMetric) - 4;
        // An owner too small to leave any room gives a limit of zero or less, which is ignored
        // rather than producing an unusable height.
        if (limit > 0)
            height = std::min(height, limit);
    }
    CRect client;
    GetClientRect(&client);
    CRect place(0, 0, client.Width(), height);
    frame->CalcWindowRect(&place);
    frame->SetWindowPos(nullptr, 0, 0, place.Width(), place.Height(), 5);
}

void TVTDrvLstWnd::OnSetDrvSize()
{
    CWnd* frame = GetParent();
    if (frame == nullptr)
        return;
    const int type = ProgramType();
    const int scrollBar = type == 1 || type == 5 ? 0 : GetSystemMetrics(kScrollBarMetric);
    const int allowance = scrollBar + 2 * GetSystemMetrics(kFrameMetric);
    const int compact = StudioPictureWidth(4);
    const int standard = StudioPictureWidth(0);
    CRect client;
    GetClientRect(&client);
    int width = standard + allowance;
    // Repeating the command steps through the widths. With compact 400 and a scroll bar of 16, a
    // client 500 wide goes to 400, one of 416 goes to 300, and one of 316 returns to the standard
    // width. The strict comparisons make this work, since each size must fail its own test. Type 5
    // skips the three-quarter step.
    if (compact + scrollBar < client.Width())
        width = compact + allowance;
    else if (type != 5 && compact * 3 / 4 + scrollBar < client.Width())
        width = compact * 3 / 4 + allowance;
    CRect place;
    frame->GetWindowRect(&place);
    frame->SetWindowPos(nullptr, 0, 0, width, place.Height(), SWP_NOMOVE | SWP_NOZORDER);
    ListBoxSelChange();
}

void TVTDrvLstWnd::SetExtOwned(bool owned)
{
    // OnCreate reads this flag before issuing command 92 and OnClose before saving, so it must be
    // set before creation to affect both.
    extOwned = owned;
    StudioDoc.m_keepDataFiles = owned ? 1 : 0;
}

// ---- Selection queries --------------------------------------------------------------------------

const Synth* studio::TemplateSynth(const VTDrvList* node)
{
    // Returns null as soon as a link in the chain is missing, so callers need just one check, even
    // for a null node.
    return node != nullptr && node->m_pDataFile != nullptr ? node->m_pDataFile->m_pShdr : nullptr;
}

using studio::TemplateSynth;

VTDrvList* TVTDrvLstWnd::GetDrvList()
{
    int first = -1;
    // Asks for at most one index, so a result does not mean that only one row is selected. Callers
    // that need exactly one also test IsOneSelected.
    if (studioList.GetSelIndexes(&first, 1) != 1)
        return nullptr;
    return studioList.GetItemData(first);
}

int TVTDrvLstWnd::IsSelected() { return studioList.GetSelCount() & 0xFF; }
bool TVTDrvLstWnd::IsOneSelected() { return studioList.GetSelCount() == 1; }

bool TVTDrvLstWnd::IsOneDriverSelected()
{
    VTDrvList* node = GetDrvList();
    return IsOneSelected() && node != nullptr && node->IsDriver();
}

bool TVTDrvLstWnd::IsEditorTypeSelected()
{
    if (!IsOneDriverSelected())
        return false;
    const Synth* format = TemplateSynth(GetDrvList());
    if (format == nullptr || format->m_sendNonStatus == 0 || format->m_patchCount == 0)
        return false;
    // A format with a single patch type needs a nonzero first m_defn entry. With two or more types
    // that entry is not looked at.
    return format->m_patchCount == 1 ? format->m_defn[0] != 0 : true;
}

bool TVTDrvLstWnd::IsLibraryTypeSelected()
{
    VTDrvList* node = GetDrvList();
    const Synth* format = TemplateSynth(node);
    if (studioList.GetSelCount() < 1 || format == nullptr)
        return false;
    // One patch type is enough by itself. With several, the format must name a second id and the
    // document must hold a driver with that id, so a count of 3 with m_secondId 0 gives false.
    return format->m_patchCount == 1 ||
           (format->m_patchCount > 1 && format->m_secondId != 0 &&
            StudioDoc.GetDriverWithID(format->m_secondId) != nullptr);
}

bool TVTDrvLstWnd::IsEditorOrGroupTypeSelected()
{
    return IsEditorTypeSelected() || (IsOneSelected() && StudioDoc.IsOnlyGroupTypeSelected() != 0);
}

int TVTDrvLstWnd::IsOnlyGroupTypeSelected() { return StudioDoc.IsOnlyGroupTypeSelected(); }
int TVTDrvLstWnd::IsDriverList() { return studioList.GetCount() & 0xFF; }

void TVTDrvLstWnd::GetEditorOrGroupName(char* out)
{
    VTDrvList* node = GetDrvList();
    // Both alternatives require exactly one selected row, so "Set" means a single row that is not
    // a driver. No selection or several rows give "Editor". The caller's buffer needs at least 7
    // bytes.
    const bool set = ((IsOneSelected() && node != nullptr) || IsEditorOrGroupTypeSelected()) &&
                     node != nullptr && !node->IsDriver();
    std::strcpy(out, set ? "Set" : "Editor");
}

int TVTDrvLstWnd::GetInstrumentNameAndNum(VTDrvList* node, char* out)
{
    VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(node);
    // The output buffer is left untouched in this case, so callers must check the result before
    // reading it.
    if (instrument == nullptr)
        return 0;
    char name[64] = {};
    StudioDoc.GetInstrumentName(node, name);
    std::strcpy(out, name);
    // The number is added only if another instrument shares the display name. An m_instance of 1
    // then gives " (2)". Stopping at the first match keeps the suffix from being added twice.
    for (VTDrvList* other = StudioDoc.GetInstrDrvList(); other != nullptr; other = other->m_next)
        if (other != instrument && studio::SameName(other->m_displayName, instrument->m_displayName)) {
            std::sprintf(out + std::strlen(out), " (%d)", instrument->m_instance + 1);
            break;
        }
    return 1;
}

DataFile* TVTDrvLstWnd::DrvAddEmptyDataFile(int id)
{
    for (int i = 0; i < studioList.GetCount(); ++i) {
        VTDrvList* node = studioList.GetItemData(i);
        const Synth* format = TemplateSynth(node);
        if (format != nullptr && format->m_instrumentId == id) {
            // The first row with this id becomes the current node, which DrvLoadMidi and
            // DrvAddSetupInfo then work on. Without a match the previous current node stays.
            currentNode = node;
            return StudioDoc.DrvLoadMidi(3, node);
        }
    }
    return nullptr;
}

void TVTDrvLstWnd::DrvAddSetupInfo(VTDrvList*, Synth* synth)
{
    // From the current node, not from the node given.
    StudioDoc.DrvAddSetupInfo(currentNode, synth);
}

DataFile* TVTDrvLstWnd::DrvLoadMidi(int mode) { return StudioDoc.DrvLoadMidi(mode, currentNode); }

CWnd* TVTDrvLstWnd::DrvAddNewDataFile(int mode, CWnd* window)
{
    // Works on the selected row, unlike DrvLoadMidi, which uses the current node.
    return StudioDoc.DrvAddNewDataFile(mode, window, GetDrvList());
}

void TVTDrvLstWnd::UpdateZoneWindow()
{
    if (IsOneSelected())
        StudioDoc.UpdateZoneWindow(GetDrvList());
}

void TVTDrvLstWnd::DeleteVTDrvList(VTDrvList* node) { delete node; }

// The cast is needed because record arguments are untyped, non-const pointers.
void TVTDrvLstWnd::AddToMru(const char* path) { SendRecord('E', const_cast<char*>(path)); }

void TVTDrvLstWnd::AutoUnregister(VTDrvList*, void*)
{
    if (ProgramType() != 4 || InPluginHost())
        return;
    for (int n = 0; n <= 5; ++n)
        basics->MainPluginUnRegister(n, -1);
}

void TVTDrvLstWnd::VTBuildDriverList()
{
    StudioDoc.DrvClearAll(false);
    // The old list is already cleared at this point. If the choice returns zero, nothing is saved
    // from here.
    if (ChooseInstruments(true, false) != 0)
        SaveStudio();
}

// ---- Window procedure ---------------------------------------------------------------------------

LRESULT TVTDrvLstWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = 0;
    // Records use the same message and lParam layout that SendRecord produces. A zero lParam would
    // be a null record, so it goes to OnPrivate instead.
    if (message == 0x8000 && lParam != 0)
        result = OnRecord(reinterpret_cast<Message*>(lParam), handled);
    else
        result = OnPrivate(message, wParam, lParam, handled);
    if (handled)
        return result;
    return CWnd::WindowProc(message, wParam, lParam);
}

int TVTDrvLstWnd::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto id = static_cast<UINT>(wParam & 0xFFFF);
    switch (message) {
    case WM_CREATE: {
        // The base class creates first, and a result of -1 stops creation before any child window
        // is made.
        if (CWnd::OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)) == -1)
            return -1;
        return OnCreate();
    }
    case WM_SIZE:
        CWnd::MessageMap(message, wParam, lParam);
        // The casts to short keep the sign of each 16-bit half.
        OnSize(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
        return 1;
    case WM_CLOSE:
        // Breaks instead of returning, so the base class still carries out the actual close after
        // this cleanup.
        OnClose();
        break;
    case WM_MDIACTIVATE:
        OnMDIActivate(wParam != 0);
        return 1;
    case WM_CONTEXTMENU:
        QuickMenu();
        return 1;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HANDLE>(wParam));
        return 1;
    case kMenuSelect:
        OnMenuSelect(id, static_cast<UINT>((wParam >> 16) & 0xFFFF));
        return 1;
    case WM_COMMAND:
        if ((wParam >> 16) == TVTDrvLst::kListSelChange && id == TVTDrvLst::kListControl) {
            ListBoxSelChange();
            return 1;
        }
        if ((wParam >> 16) == 321 && id == TVTDrvLst::kListControl)
            return 1;
        // A nonzero high word marks a notification and not a plain command. Those, and commands
        // that RunCommand declines, go on to the base class.
        if ((wParam >> 16) == 0 && RunCommand(id))
            return 1;
        break;
    case WM_UPDATE_CMDUI:
        if (auto* ui = reinterpret_cast<CCmdUI*>(lParam); ui != nullptr && UpdateCommand(id, ui))
            return 1;
        break;
    default:
        break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}
