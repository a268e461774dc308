// TVTEdit: the right-click menu of the panel and the key-choice menu of text controls.
#include <cstdio>
#include <cstring>

#include "controls/ControlInfo.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/Profile.h"

namespace {

// The authoring menus, while the property list is open: program type 4, and every other.
constexpr UINT kAuthoringMenuStudio = 98;
constexpr UINT kAuthoringMenu = 99;
// The sub-menu of the editor's menu bar that the context menu shows.
constexpr int kContextSubMenu = 1;

// The data-type name of the instrument definition (at most 12 characters).
void DataType(const Synth* synth, char* out, size_t size)
{
    // The precision also ends the read after 12 characters, and a null definition gives an empty
    // text.
    std::snprintf(out, size, "%.12s", synth != nullptr ? synth->m_dataType : "");
}

}  // namespace

CMenu* TVTEdit::BuildQuickMenu(CMenu& bar)
{
    // Without basics both values are 0, which leads to the general wording below.
    const int programType = m_pBasics != nullptr ? m_pBasics->MainProgramType(-1) : 0;
    const int environment = m_pBasics != nullptr ? m_pBasics->MainEnvironment(-1) : 0;
    const bool single = programType == VTBasics::kSingleInstrumentProgram;
    const bool authoring = m_pWJListEdit != nullptr;
    // LoadMenu looks in the current resource module, so the editor's own is set for the call. The
    // previous one is put back before the result is tested, so a failed load does not leave it
    // switched.
    const HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(VTEditInstance());
    const UINT id = authoring ? (programType == 4 ? kAuthoringMenuStudio : kAuthoringMenu) : VTEditGetMenuID(m_pBasics);
    const BOOL loaded = bar.LoadMenu(id);
    AfxSetResourceHandle(previous);
    if (!loaded)
        return nullptr;
    // The popup belongs to `bar`, so the caller must keep `bar` alive for as long as it uses the
    // returned menu.
    CMenu* menu = bar.GetSubMenu(authoring ? 0 : kContextSubMenu);
    if (menu == nullptr)
        return nullptr;
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    const char* unit = GetUnitMake(m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr);
    char type[16];
    DataType(synth, type, sizeof type);
    char text[256];
    if (authoring && programType == 4) {
        // Both sub-menus list the registered control types, each with its own command range: entry
        // 7 becomes 25207 in the first and 25307 in the second. The ranges stay apart only while
        // the registry has no more than 100 entries.
        for (int sub = 3; sub <= 4; ++sub) {
            CMenu* types = menu->GetSubMenu(sub);
            if (types == nullptr)
                continue;
            const std::vector<ControlInfo*>& registry = AppControls();
            for (size_t i = 0; i < registry.size(); ++i) {
                // An empty entry is left out but still uses up its index, so a command number
                // keeps pointing to its place in the registry.
                if (registry[i] == nullptr)
                    continue;
                std::snprintf(text, sizeof text, "Paste As %s", registry[i]->m_name);
                types->AppendMenu(MF_STRING, (sub == 3 ? 25200 : 25300) + i, text);
            }
            menu = bar.GetSubMenu(0);  // GetSubMenu shares its wrapper: take the popup again
        }
        if (environment == 0) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, 33601, "Copy To OSC Clipboard");
            menu->AppendMenu(MF_STRING, 33602, "Copy To OSC Clipboard with Titles");
        }
    } else if (!authoring) {
        const bool inSet = m_pDoc != nullptr && m_pDoc->inGroup();
        // The single-instrument program names the data only; others the instrument too.
        auto add = [&](UINT command, const char* format, const char* first, const char* second) {
            // The single-instrument formats have one %s, and snprintf ignores the argument left
            // over. That is why the value to be shown must come first.
            std::snprintf(text, sizeof text, format, first, second);
            menu->AppendMenu(MF_STRING, command, text);
        };
        // With unit "A" and type "B", the transmit item reads "Transmit B" in the
        // single-instrument program and "Transmit A B" elsewhere. The Get item names the type
        // first in both wordings, so it does not need `lead`.
        const char* lead = single ? type : unit;
        menu->AppendMenu(MF_SEPARATOR);
        add(400, single ? "Transmit %s" : "Transmit %s %s", lead, type);
        add(35782, single ? "Get %s" : "Get %s from %s", type, unit);
        if (inSet) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, 33571, "Store");
            menu->AppendMenu(MF_STRING, 33572, "Store in...");
        }
        menu->AppendMenu(MF_SEPARATOR);
        add(33621, single ? "Open %s..." : "Open %s %s...", lead, type);
        add(33585, single ? "Save %s As..." : "Save %s %s As...", lead, type);
        if (inSet && m_sizeMode != 0) {
            menu->AppendMenu(MF_SEPARATOR);
            if (environment != 0 && m_pOwnerWnd != nullptr) {
                // The owner is asked each time the menu is built, so the Show and Hide wording
                // follows its present state. SendMessage is needed because the answer is its
                // return value.
                const bool collection = m_pOwnerWnd->SendMessage(32874) != 0;
                const bool monitor = m_pOwnerWnd->SendMessage(32875) != 0;
                menu->AppendMenu(MF_STRING, 33640, collection ? "Hide Collection View" : "Show Collection View");
                menu->AppendMenu(MF_STRING, 33641, monitor ? "Hide Monitor" : "Show Monitor");
                menu->AppendMenu(MF_SEPARATOR);
                menu->AppendMenu(MF_STRING, 33586, "Open Set...");
                menu->AppendMenu(MF_STRING, 33593, "Get Set...");
                menu->AppendMenu(MF_STRING, 33638, "Open Settings...");
                menu->AppendMenu(MF_STRING, 33587, "Open Preferences...");
            } else {
                menu->AppendMenu(MF_STRING, 33638, "Open Settings...");
            }
        }
    }
    // The single-instrument program leaves out what its preferences list.
    if (single && m_pBasics != nullptr) {
        char section[] = "Editor Menu Remove";
        // Runs after all the appends, so that the items added above can be removed as well as
        // those from the resource.
        m_pBasics->RemoveMenuItems(section, menu);
    }
    return menu;
}

void TVTEdit::QuickMenu()
{
    if (!IsSingleInstrument())
        if (CWnd* frame = GetParentFrame())
            frame->BringWindowToTop();
    SetFocus();
    POINT cursor{};
    GetCursorPos(&cursor);
    // Owns the popup that BuildQuickMenu returns, so it has to live until TrackPopupMenu is done.
    CMenu bar;
    CMenu* menu = BuildQuickMenu(bar);
    if (menu == nullptr)
        return;
    // Set only once there is a menu to show, and before TrackPopupMenu, because that call does not
    // return until the menu has closed.
    m_ignoreNextLButtonDown = 1;
    menu->TrackPopupMenu(0, cursor.x, cursor.y, this);
    // Message 0 has no effect of its own. Posting it after TrackPopupMenu is the usual Win32 way
    // to let the menu end properly before the next one opens.
    PostMessage(0);
}

bool TVTEdit::BuildPopupKeys(CMenu& menu, int category, int controlId)
{
    // The control is noted and the old texts are dropped before anything can fail, so a false
    // result leaves no keys of an earlier menu behind.
    m_popupKeysControl = controlId;
    m_popupKeys.RemoveAll();
    char file[600] = {};
    if (m_pBasics == nullptr || !m_pBasics->MainGetApplicationSupportPath(file, 512))
        return false;
    // The path was limited to 512 of the 600 bytes, so the name fits. The size given to strncat
    // leaves out the terminator, hence the minus one.
    std::strncat(file, "/VTKeys.ini", sizeof file - std::strlen(file) - 1);
    const int categories = static_cast<int>(GetPrivateProfileInt("Categories", "Number", 0, file));
    if (categories <= 0 || category >= categories || category < 1)
        return false;
    char key[32];
    char name[16] = {};
    // Categories count from 1 for the caller and from 0 in the file, so category 1 reads "Cat0".
    // If that holds "Notes", the keys come from the section "Notes Keys".
    std::snprintf(key, sizeof key, "Cat%d", category - 1);
    GetPrivateProfileString("Categories", key, "", name, sizeof name, file);
    char section[40];
    std::snprintf(section, sizeof section, "%s Keys", name);
    const int count = static_cast<int>(GetPrivateProfileInt(section, "Number", 0, file));
    // Created only after the category has been checked, so a rejected one leaves the caller's menu
    // untouched.
    if (!menu.CreatePopupMenu())
        return false;
    // One key per line of the file at most, and no more than the command range holds.
    for (int i = 0; i < count && i < 100; ++i) {
        char text[16] = {};
        std::snprintf(key, sizeof key, "Key%d", i);
        GetPrivateProfileString(section, key, "", text, sizeof text, file);
        // Missing keys are added as empty texts too, which keeps the index in step with the
        // command: Key5 is m_popupKeys entry 5 and command 15805.
        m_popupKeys.Add(text);
        menu.AppendMenu(MF_STRING, 15800 + i, text);
    }
    return true;
}

void TVTEdit::ShowPopupKeys(int category, int controlId)
{
    CMenu menu;
    if (!BuildPopupKeys(menu, category, controlId))
        return;
    // While the mouse is captured its input goes to the capturing window, so the capture is let go
    // before the menu starts tracking.
    if (Callback() != nullptr)
        ReleaseCapture();
    POINT cursor{};
    GetCursorPos(&cursor);
    menu.TrackPopupMenu(0, cursor.x, cursor.y, this);
    PostMessage(0);
}

// ---- A patch that was never received ------------------------------------------------------------

bool TVTEdit::OmnitoneAutoDefine()
{
    DataFile* file = m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr;
    DFXtra* xtra = GetXtraHead(file);
    // False tells the caller that no question was put; true comes back only after the user has
    // been asked.
    if (xtra == nullptr || xtra->m_notDefined == 0 || m_pBasics == nullptr)
        return false;
    // With automatic definition on, the patch is initialised and marked as defined without a
    // question.
    if (m_pBasics->MainAutoDefinePatchesAndBanks(-1) != 0) {
        m_pDoc->InitPatch(0);
        xtra->m_notDefined = 0;
        return false;
    }
    const Synth* synth = m_pDoc->Info();
    char type[16];
    DataType(synth, type, sizeof type);
    char text[600];
    std::snprintf(text, sizeof text,
                  "The %s %s editor has no SysEx.\nWhat would you like to do?\n\nSelect GET to request "
                  "SysEx from the instrument.\nSelect INITIALIZE (if the instrument is not connected).\n"
                  "Select CANCEL to leave uninitialized.",
                  GetUnitMake(file), type);
    // Without a window the title stays empty, and the question is still asked.
    char title[256] = {};
    if (GetSafeHwnd() != nullptr)
        GetWindowText(title, sizeof title);
    // Initialising is offered to the program itself; hosts bring their own patch.
    const bool offerInitialize = m_pBasics->MainEnvironment(-1) == 0;
    const int choice = MessageBoxWithOptionYesNo(text, title, nullptr, nullptr, "Get",
                                                 offerInitialize ? "Initialize" : nullptr, "Cancel");
    // Whatever the user chose, the result is true. OmnitoneAutoDefine2 acts on 3 and 4 alone;
    // after another choice m_notDefined stays set, so a later call asks again.
    OmnitoneAutoDefine2(choice);
    return true;
}

void TVTEdit::OmnitoneAutoDefine2(int choice)
{
    if (GetSafeHwnd() != nullptr)
        SetFocus();
    // Initialise: the mark is cleared before InitPatch runs, so the patch no longer counts as
    // undefined.
    if (choice == 3) {
        if (DFXtra* xtra = GetXtraHead(m_pDoc != nullptr ? m_pDoc->GetDataFile() : nullptr))
            xtra->m_notDefined = 0;
        if (m_pDoc != nullptr)
            m_pDoc->InitPatch(1);
    } else if (choice == 4) {
        // Get: posts the command that the context menu uses for its Get item, so the request
        // starts after this method has returned. The mark is not cleared here.
        PostMessage(WM_COMMAND, 35782, 0);
    }
}
