// The instrument tiles: selection, hot areas, the set and component menu and the drawing.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "studio/InstrumentChooser.h"
#include "studio/StudioList.h"
#include "studio/StudioModule.h"
#include "studio/StudioSupport.h"
#include "studio/VTStudioDoc.h"

using studio::SynthByte;

namespace {

// Draws an instrument's tile in the studio list and turns mouse and menu input on it into
// selection changes and commands. VTInstr does the work, and each kind of tile passes in its own
// TileLayout. Messages enter at MessageMap: a press changes the selection, then runs the button
// under the pointer. The set menu comes back as command numbers for SelectGroup and SelectDriver,
// while other commands are posted to the studio window. The state lives in the instrument node,
// where m_componentMode decides whether m_choice is a set number or a driver's position.
constexpr COLORREF kPictureKey = 0xE145E1;
constexpr UINT kCommandKey = 0x1;  // MK_CONTROL here: the platform's Command key
constexpr UINT kShiftKey = 0x10;
constexpr int kMaxComponentsInMenu = 20;
constexpr BYTE kCustomSetNumber = 255;  // the set number of a set the user picked

CPoint PointOf(LPARAM lParam)
{
    // The casts to short keep the sign, so a point above the tile stays negative while the mouse
    // is captured: a high word of 0xFFFB gives y = -5. The drag test in MessageMap relies on this.
    return CPoint(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
}

VTDrvList* DriverAt(VTDrvList* instrument, int k)
{
    // Steps k drivers down the chain. A k past the end gives null, which callers have to expect.
    VTDrvList* driver = instrument != nullptr ? instrument->m_drivers : nullptr;
    for (; driver != nullptr && k > 0; --k)
        driver = driver->m_next;
    return driver;
}

}  // namespace

// Hot rectangles (left, top, right, bottom) and the behaviour of each kind.
const TileLayout VTInstrStd::kLayout{
    CRect(9, 28, 291, 87),   CRect(6, 94, 196, 113),  CRect(202, 90, 221, 114),
    CRect(222, 90, 242, 114), CRect(243, 90, 262, 114), CRect(276, 96, 293, 113),
    CRect(275, 0, 299, 17),  CRect(8, 4, 255, 20),    CRect(8, 96, 177, 112),
    0, 261, true, true, true, false, true};
const TileLayout VTInstrStdSmall::kLayout{
    CRect(9, 28, 291, 87),   CRect(6, 23, 196, 39),   CRect(202, 20, 221, 44),
    CRect(222, 20, 242, 44), CRect(243, 20, 262, 44), CRect(276, 24, 293, 39),
    CRect(275, 0, 299, 17),  CRect(8, 4, 255, 20),    CRect(8, 24, 177, 40),
    2, 261, false, true, false, true, false};
// An empty rectangle marks a hot area that this kind lacks. OnLeftDown and OnContextMenu test the
// new and settings areas for that before using them.
const TileLayout VTInstCmp::kLayout{
    CRect(9, 28, 195, 87),   CRect(6, 94, 154, 113),  CRect(159, 90, 177, 114),
    CRect(),                 CRect(178, 90, 196, 114), CRect(),
    CRect(180, 0, 203, 17),  CRect(8, 4, 162, 20),    CRect(8, 96, 140, 112),
    4, 165, true, false, true, false, false};
const TileLayout VTInstrCmpSmall::kLayout{
    CRect(),                 CRect(6, 23, 154, 39),   CRect(159, 20, 177, 44),
    CRect(),                 CRect(178, 20, 196, 44), CRect(),
    CRect(180, 0, 203, 17),  CRect(8, 4, 162, 20),    CRect(8, 24, 140, 112),
    6, 165, false, false, false, true, false};

VTInstrStd::VTInstrStd(VTStudioListWnd* list, VTDrvList* instrument) : VTInstr(list, instrument, kLayout) {}
VTInstrStdSmall::VTInstrStdSmall(VTStudioListWnd* list, VTDrvList* instrument)
    : VTInstr(list, instrument, kLayout)
{
}
VTInstCmp::VTInstCmp(VTStudioListWnd* list, VTDrvList* instrument) : VTInstr(list, instrument, kLayout) {}
VTInstrCmpSmall::VTInstrCmpSmall(VTStudioListWnd* list, VTDrvList* instrument)
    : VTInstr(list, instrument, kLayout)
{
}

VTInstr::VTInstr(VTStudioListWnd* owner, VTDrvList* node, const TileLayout& kind)
    : layout(kind), list(owner), instrument(node)
{
    if (instrument != nullptr && instrument->m_drivers != nullptr) {
        firstFormat = instrument->m_drivers->m_pDataFile != nullptr
                          ? instrument->m_drivers->m_pDataFile->m_pShdr
                          : nullptr;
        // The picture comes from the first driver's folder and is loaded only for a tile that is
        // not compact and only if the file exists. A null picture is normal: DrawBitmap then
        // leaves the display area as the tile shows it.
        if (instrument->m_compact == 0 && instrument->m_bitmapOrFile[0] != 0) {
            char path[600];
            std::snprintf(path, sizeof path, "%s/%s", instrument->m_drivers->m_setOrFolder,
                          instrument->m_bitmapOrFile);
            if (TFileName(path).Exists())
                picture = new KLFileBitmap(path);
        }
    }
    // Each kind has a pair of pictures, first the unselected and then the selected one: a layout
    // with picture 4 takes entries 4 and 5.
    for (int n = 0; n < 2; ++n) {
        tilePictures[n] = StudioBmp[layout.picture + n];
        badgePictures[n] = StudioLumenarBmp[layout.picture + n];
    }
    VTDrvListAccel(VTStudioAccel(nullptr));
}

// Only the instrument's picture was created by the tile. The tile and badge pictures are taken
// from StudioBmp and StudioLumenarBmp and must not be deleted here.
VTInstr::~VTInstr() { delete picture; }

BOOL VTInstr::PreCreateWindow(CREATESTRUCT& cs)
{
    // A non-zero environment fixes the size at 300 by 100. Otherwise the tile is as wide as the
    // list, and takes its picture's width only while the list has none to give.
    if (services != nullptr && services->MainEnvironment(-1) != 0) {
        cs.cx = 300;
        cs.cy = 100;
        return TRUE;
    }
    const int width = list != nullptr ? list->ClientWidth() : 0;
    cs.cx = width > 0 ? width : (tilePictures[0] != nullptr ? tilePictures[0]->GetWidth() : 0);
    cs.cy = tilePictures[0] != nullptr ? tilePictures[0]->GetHeight() : 0;
    return TRUE;
}

CWnd* VTInstr::StudioWindow() { return list != nullptr ? list->GetParent() : nullptr; }

// Posted, not sent, so the command runs after the present mouse message has been handled. Without
// a studio window it is dropped.
void VTInstr::Send(UINT command)
{
    if (CWnd* window = StudioWindow())
        window->PostMessage(WM_COMMAND, command, 0);
}

// Gives the node that a click acts on: the chosen driver in component mode, else the instrument.
// It can be null even with an instrument, when m_choice lies past the last driver.
VTDrvList* VTInstr::CurrentItem()
{
    if (instrument == nullptr)
        return nullptr;
    return instrument->m_componentMode != 0 ? DriverAt(instrument, instrument->m_choice) : instrument;
}

bool VTInstr::AnySelected() const
{
    if (instrument == nullptr)
        return false;
    if (instrument->m_selected != 0)
        return true;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
        if (driver->m_selected != 0)
            return true;
    return false;
}

// Goes by the selection flags, where CurrentItem goes by m_choice. The instrument's own flag wins
// over those of its drivers, and the instrument is also the answer when nothing is selected.
VTDrvList* VTInstr::GetItemData()
{
    if (instrument == nullptr || instrument->m_selected != 0)
        return instrument;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
        if (driver->m_selected != 0)
            return driver;
    return instrument;
}

void VTInstr::Refresh()
{
    redraw = 1;
    // Before the window exists, the flag is all there is to set. No erase is requested, because
    // DrawBitmap fills the whole client area itself.
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

// Changes the tile and the instrument together, but leaves the drivers' flags alone and sends no
// notice to the studio window.
void VTInstr::SetSel(bool on)
{
    selected = on ? 1 : 0;
    if (instrument != nullptr)
        instrument->m_selected = selected;
    Refresh();
}

// Clears the flags of the instrument and its drivers whatever the tile shows, but repaints only a
// tile that was drawn as selected. Telling the studio window is left to the caller.
void VTInstr::UnSelectAll()
{
    if (instrument != nullptr) {
        instrument->m_selected = 0;
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
            driver->m_selected = 0;
    }
    if (selected != 0) {
        selected = 0;
        Refresh();
    }
}

void VTInstr::NotifySelChange()
{
    CWnd* window = StudioWindow();
    // Has the form of a list box notice: control number in the low word, change code in the high
    // word and the list's window in lParam. It is sent, not posted, so the studio window has dealt
    // with it when this returns.
    if (window != nullptr && list != nullptr)
        window->SendMessage(WM_COMMAND, TVTDrvLst::kListControl | TVTDrvLst::kListSelChange << 16,
                            reinterpret_cast<LPARAM>(list->m_hWnd));
}

void VTInstr::SelectSingleInstrument(bool unselectOthers)
{
    // The others are cleared before this item is marked, so that the clearing cannot take the new
    // mark away.
    if (unselectOthers && list != nullptr)
        list->UnSelectAll();
    if (VTDrvList* item = CurrentItem())
        item->m_selected = 1;
    if (selected == 0) {
        selected = 1;
        Refresh();
    }
    NotifySelChange();
}

void VTInstr::OnButtonDown(UINT keys, CPoint, bool focus)
{
    // With the Command key a press toggles. If the instrument or one of its drivers is selected,
    // the whole tile is cleared; if not, the current item is marked and the other tiles keep their
    // selection.
    if ((keys & kCommandKey) != 0) {
        if (AnySelected()) {
            UnSelectAll();
            selected = 0;
            // UnSelectAll repaints only if the tile was drawn as selected; this covers flags that
            // were set in the nodes while it was not.
            Refresh();
        } else {
            if (VTDrvList* item = CurrentItem())
                item->m_selected = 1;
            if (selected == 0) {
                selected = 1;
                Refresh();
            }
        }
        NotifySelChange();
    } else {
        SelectSingleInstrument(focus);
    }
    if (focus && m_hWnd != nullptr)
        SetFocus();
}

void VTInstr::GetIniFile(char* buffer)
{
    char folder[256] = {};
    if (services != nullptr)
        services->MainGetInstrPath(folder, sizeof folder);
    // The buffer must hold 256 bytes; a longer path is cut.
    std::snprintf(buffer, 256, "%s/%s", folder, instrument != nullptr ? static_cast<const char*>(instrument->m_iniFile) : "");
}

void VTInstr::GetGroupName(char* buffer, int n)
{
    char ini[256];
    GetIniFile(ini);
    char key[32];
    std::snprintf(key, sizeof key, "Group%d", n);
    // Takes up to 256 characters and the terminator, so the buffer must hold 257 bytes, one more
    // than the path buffers used here.
    GetPrivateProfileString(studio::kInstrumentSection, key, "", buffer, 257, ini);
}

// Commands 1500 to 1898 stand for sets from 0 up, and 1899 for the custom set. A set is chosen for
// the instrument as a whole, so the instrument's flag goes on and, for a numbered set, those of
// its drivers go off.
void VTInstr::SelectGroup(UINT command)
{
    if (instrument == nullptr || command < 1500 || command > 1899)
        return;
    if (command == 1899) {
        VTCreateCustomSetDlg dialog(this);
        dialog.instrument = instrument;
        // Cancel returns before the choice and the caption are changed here, so the former set
        // stays recorded.
        if (dialog.DoModal() != IDOK)
            return;
        instrument->m_componentMode = 0;
        instrument->m_choice = kCustomSetNumber;
        instrument->m_selected = 1;
        studio::CopyText(instrument->m_setOrFolder, "Custom Set");
        Refresh();
        NotifySelChange();
        return;
    }
    const int n = static_cast<int>(command) - 1500;
    char ini[256];
    GetIniFile(ini);
    instrument->m_componentMode = 0;
    instrument->m_choice = static_cast<BYTE>(n);
    instrument->m_selected = 1;
    int k = 0;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next, ++k) {
        char key[32];
        // For command 1502 the fourth driver reads Group2.3, and a missing key means not a member.
        // The order of the driver chain has to match the numbering in the INI.
        std::snprintf(key, sizeof key, "Group%d.%d", n, k);
        const BYTE member = GetPrivateProfileInt(studio::kInstrumentSection, key, 0, ini) != 0 ? 1 : 0;
        driver->m_selected = 0;
        driver->m_setMember = member;
        driver->m_autoLoad = member;
    }
    char name[257] = {};
    GetGroupName(name, n);
    studio::CopyText(instrument->m_setOrFolder, name);
    Refresh();
    NotifySelChange();
}

// The counterpart of SelectGroup: command 1903 chooses the driver at position 3 and turns
// component mode on, so that m_choice now means a position. The selection moves from the
// instrument to that one driver.
void VTInstr::SelectDriver(UINT command)
{
    if (instrument == nullptr || command < 1900 || command > 2299)
        return;
    const int k = static_cast<int>(command) - 1900;
    instrument->m_componentMode = 1;
    instrument->m_choice = static_cast<BYTE>(k);
    instrument->m_selected = 0;
    int index = 0;
    VTDrvList* chosen = nullptr;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next, ++index) {
        driver->m_selected = index == k ? 1 : 0;
        if (index == k)
            chosen = driver;
    }
    // The caption becomes the model of the chosen component; without a template the old caption
    // stays.
    if (const Synth* format = studio::TemplateSynth(chosen))
        studio::CopyText(instrument->m_setOrFolder, format->m_model);
    Refresh();
    NotifySelChange();
}

void VTInstr::TrackMenu(CMenu& menu, CWnd* target)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    menu.TrackPopupMenu(7, cursor.x, cursor.y, target);
    // Posting an empty message after a popup menu is the usual Windows practice that lets the menu
    // close properly. The capture taken in OnLeftDown is given up as well, since the button
    // release may have gone to the menu.
    if (target != nullptr)
        target->PostMessage(0);
    ReleaseCapture();
}

void VTInstr::GroupSelect()
{
    if (instrument == nullptr)
        return;
    char ini[256];
    GetIniFile(ini);
    CMenu menu;
    menu.CreatePopupMenu();
    const int sets = GetPrivateProfileInt(studio::kInstrumentSection, "NumGroups", 0, ini);
    int shown = 0;
    // Stops before 399, because 1500 + 399 is 1899, the command of the custom set. Sets without a
    // name are left out, but the others keep their own numbers.
    for (int n = 0; n < sets && n < 399; ++n) {
        char name[257] = {};
        GetGroupName(name, n);
        if (name[0] == 0)
            continue;
        const bool ticked = instrument->m_componentMode == 0 && instrument->m_choice == n;
        menu.AppendMenu(ticked ? MF_CHECKED : 0, static_cast<UINT_PTR>(1500 + n), name);
        ++shown;
    }
    // One driver whose template has byte 350 set is enough to keep the custom set and the
    // components out of the menu.
    bool singleOnly = false;
    int drivers = 0;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next, ++drivers)
        if (const Synth* format = studio::TemplateSynth(driver); format != nullptr && SynthByte(format, 350) != 0)
            singleOnly = true;
    if (!singleOnly) {
        if (shown > 0)
            menu.AppendMenu(MF_SEPARATOR);
        const bool custom = instrument->m_componentMode == 0 && instrument->m_choice == kCustomSetNumber;
        menu.AppendMenu(custom ? MF_CHECKED : 0, 1899, "Custom Set...");
        menu.AppendMenu(MF_SEPARATOR);
        CMenu components;
        // Up to 20 drivers are listed in the menu itself; from 21 on they move into a submenu.
        const bool nested = drivers > kMaxComponentsInMenu;
        if (nested)
            components.CreatePopupMenu();
        CMenu& target = nested ? components : menu;
        int k = 0;
        // Ends at 400 drivers, since 1900 + 399 is 2299, the last command that SelectDriver
        // accepts. k also counts the drivers skipped below, so a command still names the position
        // in the chain.
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr && k < 400; driver = driver->m_next, ++k) {
            const Synth* format = studio::TemplateSynth(driver);
            if (format == nullptr)
                continue;
            CString text = format->m_model;
            // The device's name is added only if the id is a valid index. A negative id has to
            // fail before the cast, which would turn it into a huge number.
            if (format->m_keepsDefinedBits != 0 && driver->m_deviceId >= 0 &&
                static_cast<size_t>(driver->m_deviceId) < driver->m_deviceIdNames.size())
            {
                text += "   ";
                text += driver->m_deviceIdNames[static_cast<size_t>(driver->m_deviceId)];
            }
            if (text.IsEmpty() || text[0] == ' ')
                continue;
            const bool ticked = instrument->m_componentMode != 0 && instrument->m_choice == k;
            target.AppendMenu(ticked ? MF_CHECKED : 0, static_cast<UINT_PTR>(1900 + k), text);
        }
        // Detach hands the submenu over to the menu. Without it, components would destroy the
        // submenu at the end of this block, before the menu is shown.
        if (nested)
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(components.Detach()), "Components");
    }
    // The tile itself is the target, so the choice returns to its MessageMap as a command from
    // 1500 to 2299. The other menus report to the studio window.
    TrackMenu(menu, this);
}

void VTInstr::ShowMenu(std::initializer_list<std::pair<UINT, const char*>> items)
{
    CMenu menu;
    menu.CreatePopupMenu();
    for (const auto& [command, text] : items)
        menu.AppendMenu(0, command, text);
    TrackMenu(menu, StudioWindow());
}

void VTInstr::InstrumentRecv(bool withMenu)
{
    SelectSingleInstrument(true);
    // Only a right click in component mode has a menu to offer; in the other cases the editor
    // command is posted at once.
    if (!withMenu || instrument == nullptr || instrument->m_componentMode == 0) {
        Send(35782);
        ReleaseCapture();
        return;
    }
    ShowMenu({{35782, "Editor..."}, {811, "Collection..."}});
}

void VTInstr::InstrumentNew(bool withMenu)
{
    SelectSingleInstrument(true);
    CWnd* window = StudioWindow();
    if (window == nullptr || instrument == nullptr)
        return;
    if (!withMenu || instrument->m_componentMode == 0) {
        // The question whether a new component can be made is put to the studio window on a plain
        // click only, and a reply of 0 brings the message box.
        if (!withMenu && window->SendMessage(WM_STUDIO_CANMAKENEW) == 0) {
            ::MessageBox(nullptr,
                       "A new component of this type can't be created.\nYou must load this "
                       "component from disk or from the instrument.",
                       studio::kTitle, MB_OK);
            return;
        }
        Send(890);
        return;
    }
    VTDrvList* driver = DriverAt(instrument, instrument->m_choice);
    const Synth* format = studio::TemplateSynth(driver);
    CMenu menu;
    menu.CreatePopupMenu();
    // Both editor entries carry command 890; only the caption follows the kind of format. Without
    // a bank format or a template name, the collection is the sole entry.
    if (format != nullptr && format->m_keepsDefinedBits != 0)
        menu.AppendMenu(0, 890, "Bank Editor");
    else if (format != nullptr && format->m_defn[0] != 0)
        menu.AppendMenu(0, 890, "Patch Editor");
    menu.AppendMenu(0, 887, "Collection");
    TrackMenu(menu, window);
}

void VTInstr::InstrumentOpen(bool withMenu)
{
    SelectSingleInstrument(true);
    if (!withMenu) {
        Send(892);
        return;
    }
    ShowMenu({{892, "Open to Editor..."}, {33389, "Open and Transmit to Instrument..."}});
}

void VTInstr::InstrumentSettings(bool withMenu)
{
    SelectSingleInstrument(true);
    if (!withMenu) {
        Send(885);
        return;
    }
    CMenu bar;
    if (!bar.LoadMenu(VTDrvGetMenuID(services)))
        return;
    // The submenu belongs to bar, which therefore has to live until TrackMenu returns.
    CMenu* settings = bar.GetSubMenu(8);
    if (settings == nullptr)
        return;
    // Ports from the ninth on are appended to the IN and OUT lists.
    for (int in = 0; in < 2; ++in) {
        const int count = studio::PortCount(services, in == 0);
        CMenu* ports = settings->GetSubMenu(in == 0 ? 4 : 5);
        // The limit of 40 keeps the two command ranges apart: OUT ports 8 to 39 use 968 to 999 and
        // IN ports 1008 to 1039. An OUT port 40 would get 1000, the start of the IN range.
        for (int port = 8; ports != nullptr && port < count && port < 40; ++port)
            ports->AppendMenu(0, static_cast<UINT_PTR>((in == 0 ? 1000 : 960) + port),
                              studio::PortName(services, in == 0, port));
    }
    TrackMenu(*settings, StudioWindow());
}

void VTInstr::InstrumentSize()
{
    // The list rebuilds the tile as another kind, so it does so after this tile's message.
    ReleaseCapture();
    if (list != nullptr)
        list->PostMessage(WM_STUDIO_COLLAPSE, 0, reinterpret_cast<LPARAM>(instrument));
}

void VTInstr::BltTransparent(CDC& dc, KLFileBitmap* from, const CRect& rect, COLORREF colour)
{
    if (from == nullptr)
        return;
    dc.GetClip();
    // Narrowing the clip to rect keeps the copy from painting outside it.
    dc.IntersectClipRect(&rect);
    from->BitBltTransparent(&dc, rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, colour);
    dc.SetClip();
}

void VTInstr::DrawInstrumentName(CDC& dc, const CRect& rect)
{
    if (instrument == nullptr)
        return;
    CString name = instrument->m_displayName;
    CDWordArray numbers;
    StudioDoc.GetInstrumentCount(instrument->m_displayName, numbers);
    // The number appears only when the studio counts two or more instruments of that name.
    // m_instance starts at 0, so an m_instance of 1 is shown as "(2)".
    if (numbers.GetSize() >= 2) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " (%d)", instrument->m_instance + 1);
        name += suffix;
    }
    CFont* old = dc.SelectObject(VTDrvListInstrNameFont());
    dc.SetBkMode(1);
    dc.SetTextColor(selected != 0 ? 0xF0F0F0 : 0xA0A0A0);
    dc.ExtTextOut(rect.left, rect.top - 3, ETO_CLIPPED, &rect, name, name.GetLength(), nullptr);
    if (old != nullptr)
        dc.SelectObject(old);
}

void VTInstr::DrawGroupOrDriverName(CDC& dc, const CRect& rect)
{
    if (instrument == nullptr)
        return;
    CFont* old = dc.SelectObject(VTDrvListGroupNameFont());
    dc.SetBkMode(1);
    dc.SetTextColor(selected != 0 ? 0xFFFFFF : 0x808080);
    // In an instrument node this field is the caption that SelectGroup or SelectDriver stored, not
    // a folder.
    const char* text = instrument->m_setOrFolder;
    dc.ExtTextOut(rect.left + 2, rect.top, ETO_CLIPPED, &rect, text, static_cast<UINT>(std::strlen(text)), nullptr);
    if (old != nullptr)
        dc.SelectObject(old);
}

// Paints from back to front: background, tile, badge, texts, instrument picture and overlay. The
// overlay has to come last, since it covers the other layers of an unselected tile.
void VTInstr::DrawBitmap(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    // A tile wider than its picture shows the list's colour beside it.
    CBrush beside(0x404040);
    dc.FillRect(&client, &beside);
    if (KLFileBitmap* back = tilePictures[selected != 0 ? 1 : 0])
        back->BitBlt(&dc, 0, 0, back->GetWidth(), back->GetHeight(), 0, 0);
    if (instrument != nullptr && instrument->m_ferruleModule != 0)
        if (KLFileBitmap* badge = badgePictures[selected != 0 ? 1 : 0])
            badge->BitBlt(&dc, layout.badgeX, 0, 39, 21, 0, 0);
    DrawInstrumentName(dc, layout.nameText);
    DrawGroupOrDriverName(dc, layout.setText);
    if (layout.drawsPicture && picture != nullptr && picture->GetWidth() > 0) {
        const CRect& area = layout.display;
        // Centres the picture: in an area 282 wide that starts at 9, one 200 wide goes to x = 50.
        // A picture larger than the area starts before its edge, and the clip below cuts the
        // overhang.
        const int x = area.left + (area.Width() - picture->GetWidth()) / 2;
        const int y = area.top + (area.Height() - picture->GetHeight()) / 2;
        CRect placed(x, y, x + picture->GetWidth(), y + picture->GetHeight());
        CRect clip;
        clip.IntersectRect(&area, &placed);
        dc.GetClip();
        dc.IntersectClipRect(&clip);
        picture->BitBltTransparent(&dc, x, y, picture->GetWidth(), picture->GetHeight(), 0, 0, kPictureKey);
        dc.SetClip();
    }
    if (selected == 0 && UnselOverlay != nullptr) {
        if (layout.stretchOverlay)
            UnselOverlay->StretchBlt(&dc, 0, 0, client.Width(), client.Height(), 0, 0,
                                     UnselOverlay->GetWidth(), UnselOverlay->GetHeight());
        else
            UnselOverlay->BitBlt(&dc, 0, 0, UnselOverlay->GetWidth(), UnselOverlay->GetHeight(), 0, 0);
    }
    // Ends the request that Refresh made.
    redraw = 0;
}

void VTInstr::OnLeftDown(UINT keys, CPoint point)
{
    OnButtonDown(keys, point, true);
    SetCapture();
    // With Shift the press goes to the list as a range selection and returns before the button
    // areas are tested.
    if ((keys & kShiftKey) != 0) {
        if (list != nullptr)
            list->PostMessage(WM_STUDIO_RANGE, 0, reinterpret_cast<LPARAM>(instrument));
        return;
    }
    if (layout.setChoice.PtInRect(point))
        GroupSelect();
    if (layout.receive.PtInRect(point))
        InstrumentRecv(false);
    if (!layout.newOne.IsRectEmpty() && layout.newOne.PtInRect(point))
        InstrumentNew(false);
    if (layout.open.PtInRect(point))
        InstrumentOpen(false);
    if (!layout.settings.IsRectEmpty() && layout.settings.PtInRect(point))
        InstrumentSettings(false);
    if (layout.displayClickPosts && layout.display.PtInRect(point))
        if (CWnd* window = StudioWindow())
            window->PostMessage(WM_STUDIO_PICTURECLICK);
    // The size button skips the anchor message, and so does a press with the Command key, which
    // toggles this tile only.
    if (layout.size.PtInRect(point))
        InstrumentSize();
    else if ((keys & kCommandKey) == 0 && list != nullptr)
        list->SendMessage(WM_STUDIO_ANCHOR, 0, reinterpret_cast<LPARAM>(instrument));
}

// The point arrives in screen coordinates and has to be converted before it is tested against the
// layout. passOn can turn true only for a click beside the buttons, and MessageMap then goes on to
// the default handling.
void VTInstr::OnContextMenu(CPoint screen, WPARAM, LPARAM, bool& passOn)
{
    CPoint point = screen;
    ScreenToClient(&point);
    passOn = false;
    if (layout.receive.PtInRect(point))
        InstrumentRecv(true);
    else if (!layout.newOne.IsRectEmpty() && layout.newOne.PtInRect(point))
        InstrumentNew(true);
    else if (layout.open.PtInRect(point))
        InstrumentOpen(true);
    else if (!layout.settings.IsRectEmpty() && layout.settings.PtInRect(point))
        InstrumentSettings(true);
    else if (layout.setChoice.PtInRect(point))
        GroupSelect();
    else
        passOn = layout.contextAlwaysDefault || layout.display.PtInRect(point);
}

int VTInstr::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto command = static_cast<UINT>(wParam & 0xFFFF);
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        DrawBitmap(dc);
        return 1;
    }
    case WM_LBUTTONDOWN:
        OnLeftDown(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click arrives as this message instead of a button-down, so
        // the selection is handled here too. The button areas are not tested again.
        OnButtonDown(static_cast<UINT>(wParam), PointOf(lParam), true);
        if (layout.doubleClickReceives && layout.display.PtInRect(PointOf(lParam)))
            InstrumentRecv(false);
        break;
    case WM_RBUTTONDOWN: {
        // A right press on an item already selected leaves the selection as it is, other tiles
        // included. Otherwise this item becomes the only selection.
        VTDrvList* item = CurrentItem();
        if (item == nullptr || item->m_selected == 0)
            SelectSingleInstrument(true);
        SetFocus();
        break;
    }
    case WM_LBUTTONUP:
        ReleaseCapture();
        break;
    case WM_MOUSEMOVE: {
        const CPoint point = PointOf(lParam);
        CRect client;
        GetClientRect(&client);
        // The capture keeps move messages coming after the pointer has left the tile. Once it is
        // above or below, the capture is given up and the list takes over the drag; leaving
        // sideways does not count.
        if ((wParam & kMouseLeftButton) != 0 && (point.y < 0 || point.y >= client.Height())) {
            ReleaseCapture();
            if (list != nullptr)
                list->SendMessage(WM_STUDIO_DRAGSELECT);
        }
        break;
    }
    case WM_CONTEXTMENU: {
        bool passOn = false;
        OnContextMenu(PointOf(lParam), wParam, lParam, passOn);
        if (!passOn)
            return 1;
        break;
    }
    case WM_MOUSEWHEEL:
        // The list scrolls in place of the tile, and its reply is returned so that the default
        // handling does not run as well.
        if (list != nullptr)
            return static_cast<int>(list->SendMessage(message, wParam, lParam));
        break;
    case WM_COMMAND:
        // These numbers come from the menu that GroupSelect opens. The bounds here and in
        // SelectGroup and SelectDriver have to be changed together.
        if (command >= 1500 && command <= 1899) {
            SelectGroup(command);
            return 1;
        }
        if (command >= 1900 && command <= 2299) {
            SelectDriver(command);
            return 1;
        }
        // These commands are the list's to carry out. Without a list they fall through to the
        // default handling.
        if (command >= 33371 && command <= 33377 && list != nullptr) {
            list->SendMessage(message, wParam, lParam);
            return 1;
        }
        break;
    case WM_UPDATE_CMDUI:
        if (command >= 1500 && command <= 2299) {
            if (auto* ui = reinterpret_cast<CCmdUI*>(lParam))
                ui->SetFnDefined(TRUE);
            return 1;
        }
        break;
    case WM_STUDIO_ANCHOR:
        // Selects without clearing the other tiles, so this one joins the selection that is
        // already there.
        if (instrument != nullptr && instrument->m_selected == 0)
            SelectSingleInstrument(false);
        break;
    default:
        break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}
