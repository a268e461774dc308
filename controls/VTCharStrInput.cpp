// VTCharStrControl: clicks, double clicks, drags along the lower bar, the value menu (flat or
// by levels) and the picker dialog.
#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include "controls/ControlShared.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTEditCharStrSelect.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/VTCallback.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"

namespace {

// The document message carrying the Disable Table while the menu is open (0 after it).
constexpr int kMsgMenuDisableTable = 33177;
// MenuItems refuses lists of more than 2800 values, so its commands run from 16000 to 18799 at
// most.
constexpr UINT kMenuBase = 16000;

// Without a VTBasics the setting reads as 0, so LButtonDown then uses the 16 pixel edge and no
// automatic popup.
int Basics(VTCallback* callback, int (VTBasics::*setting)(int))
{
    VTBasics* basics = callback->GetVTBasics();
    return basics ? (basics->*setting)(-1) : 0;
}

// A levels menu under construction: nodes stay where they are while the tree grows.
struct LevelNode {
    CharStrMenuItem item;
    // Held by pointer because MenuItems keeps raw LevelNode pointers in its groups map. Nodes
    // stored by value would move when this vector grows and leave those pointers dangling.
    std::vector<std::unique_ptr<LevelNode>> children;
    int items = 0;  // plain items of this menu, for its column breaks

    CharStrMenuItem Flatten() const
    {
        CharStrMenuItem out = item;
        for (const auto& child : children)
            out.children.push_back(child->Flatten());
        return out;
    }
};

}  // namespace

void VTCharStrControl::LButtonDown(int flags, CPoint& point)
{
    const bool authoring = m_pCallback->GetWJMode();
    // A control with a Disable Table answers a left click as a right click, except in authoring
    // mode, where the press must still reach the base class.
    if (m_disableTable && !authoring) {
        RButtonDown(flags, point);
        return;
    }
    // The whole click happens inside the press: base press, step, transmit, base release. The base
    // LButtonUp is called by its qualified name because this class's override skips it in click
    // step mode; the real release that follows then does not run it twice.
    if (m_clickStep) {
        VTControl::LButtonDown(flags, point);
        ClickStep();
        TransmitOnRelease(nullptr);
        VTControl::LButtonUp(flags, point);
        return;
    }
    if (m_displayBar == 2) {
        // The lower third starts a bar drag: at height 30 that is y from 20 down. The flag is set
        // before the base press and stays until LButtonUp, and MouseMove tests it to pick its
        // route.
        if (!(flags & 0x10) && !authoring && point.y >= (2 * m_height) / 3)
            m_barDrag = 1;
        VTControl::LButtonDown(flags, point);
    } else {
        VTControl::LButtonDown(flags, point);
        if (flags & 0x10)
            return;
    }
    if (authoring)
        return;
    const int edge = Basics(m_pCallback, &VTBasics::MainTouchScreenEditing) ? 24 : 16;
    // Two ways to open the list on a left press: the automatic popup preference, for lists of at
    // most 33 values, or a hit on the drop icon's strip. With width 100 and the 16 pixel edge, the
    // strip is x from 85 on.
    if ((Basics(m_pCallback, &VTBasics::MainAutoPopup) && ValueCount() < 34) ||
        (m_dropIcon && point.x > m_width - edge)) {
        ::ReleaseCapture();
        RButtonDown(flags, point);
        m_pCallback->SetGadgetActive(false);
    }
}

void VTCharStrControl::LButtonDblClk(int flags, CPoint& point)
{
    // Windows delivers the second press of a fast pair as a double click, so it must step too or
    // every other quick click would be lost.
    if (m_clickStep) {
        ClickStep();
        return;
    }
    int min = 0;
    int max = 0;
    GetMinMax(min, max);
    if (min == max)
        return;
    char text[256];
    std::snprintf(text, sizeof text, "%s", CharStrGetStringStripTab(GetData()).c_str());
    // A combi link that accepts the entry's short form ends the double click here. Otherwise a
    // text edit window opens when there is no drop icon and the preference asks for it, and the
    // list opens in the remaining cases.
    if (m_pCallback->LinkToCombi(text, m_id))
        return;
    if (!m_dropIcon && m_pCallback->GetStringListDblClkMode())
        m_pCallback->CreateTextEditWindow(this, 0, false);
    else
        RButtonDown(flags, point);
}

void VTCharStrControl::LButtonUp(int flags, CPoint& point)
{
    // Cleared before the click step test so that a drag ends on release in either mode.
    m_barDrag = 0;
    if (!m_clickStep)
        VTControl::LButtonUp(flags, point);
}

void VTCharStrControl::MouseMove(int flags, CPoint& point)
{
    if (m_clickStep)
        return;
    if (!m_barDrag) {
        VTControl::MouseMove(flags, point);
        return;
    }
    DragAlongBar(*this, m_pCommon, point);
}

// Estimates how many 20 pixel rows fit on the screen: a height of 1080 gives a limit of 53. The
// preference can raise that but not lower it: 60 becomes the limit, while 40 is ignored. A Disable
// Table forces the menu whatever the length.
bool VTCharStrControl::UsesDialog(int screenHeight)
{
    const int r = ValueCount();
    if (m_disableTable)
        return false;
    int limit = screenHeight / 20 - 1;
    const int preference = m_pCallback->GetStringListPopupLimit();
    if (preference != 0 && preference >= screenHeight / 20)
        limit = preference;
    return r > 2799 || m_displayLevels != 0 || r > std::min(limit, 2799);
}

std::vector<CharStrMenuItem> VTCharStrControl::MenuItems()
{
    std::vector<CharStrMenuItem> menu;
    if (!m_pCommon)
        return menu;
    const int low = GetLowVal(m_pCommon);
    const int high = GetHighVal(m_pCommon);
    const long long cur = m_pCallback->GetData(m_pCommon);
    const int count = ValueCount();
    // An empty result makes RButtonDown return without showing anything.
    if (count <= 0 || count > 2800)
        return menu;
    if (m_displayLevels == 0) {
        const bool reversed = m_pCommon->m_min > m_pCommon->m_max;
        for (int c = 0; c < count; ++c) {
            CharStrMenuItem item;
            // A reversed range lists from high down while the entries still run forward. With min
            // 5, max 0 and no offset, row 1 is value 4 with entry 1, the same pairing PaintControl
            // computes. The command is the distance from low, here 16004, not the row number.
            const long long value = reversed ? static_cast<long long>(high) - c : low + c;
            const int entry = reversed ? low + c - m_stringOffset : c + m_stringOffset;
            item.label = CharStrGetStringAfterTabOneLine(entry);
            item.command = kMenuBase + static_cast<UINT>(value - low);
            // A new column starts at rows 20, 40 and so on.
            item.flags = MF_STRING | (cur == value ? MF_CHECKED : 0) |
                         (c > 0 && c % 20 == 0 ? MF_MENUBARBREAK : 0);
            menu.push_back(item);
        }
        return menu;
    }
    // The mask keeps the index inside the two-element divider table.
    const std::string divider = CharStrDividers[m_levelDivider & 1];
    LevelNode root;
    std::map<std::string, LevelNode*> groups;
    // Visits values from v on while their long forms start with the prefix; sub-menus made
    // once are found again by their key wherever they are.
    auto walk = [&](auto& self, LevelNode& node, const std::string& prefix, long long& v) -> void {
        while (v <= high) {
            const std::string text =
                CharStrGetStringAfterTabOneLine(static_cast<int>(v - low + m_stringOffset));
            if (!prefix.empty() && text.compare(0, prefix.size(), prefix) != 0)
                return;
            const std::string rest = text.substr(std::min(prefix.size(), text.size()));
            const size_t p = rest.find(divider);
            if (p == std::string::npos) {
                auto leaf = std::make_unique<LevelNode>();
                leaf->item.label = rest;
                leaf->item.command = kMenuBase + static_cast<UINT>(v - low);
                leaf->item.flags = MF_STRING | (cur == v ? MF_CHECKED : 0);
                // Counts plain items alone, so sub-menus do not shift the column break, which
                // falls before the 26th plain item.
                if (node.items > 0 && node.items % 25 == 0)
                    leaf->item.flags |= MF_MENUBARBREAK;
                ++node.items;
                node.children.push_back(std::move(leaf));
                ++v;
                continue;
            }
            // The key is the full path including the divider, so sub-menus with the same label
            // under different parents stay separate.
            const std::string key = text.substr(0, prefix.size() + p) + divider;
            LevelNode*& group = groups[key];
            if (!group) {
                auto sub = std::make_unique<LevelNode>();
                sub->item.label = rest.substr(0, p);
                sub->item.flags = MF_STRING | MF_POPUP;
                group = sub.get();
                node.children.push_back(std::move(sub));
            }
            self(self, *group, key, v);
        }
    };
    long long v = low;
    walk(walk, root, std::string(), v);
    for (const auto& child : root.children)
        menu.push_back(child->Flatten());
    return menu;
}

namespace {

void AppendItems(CMenu& menu, const std::vector<CharStrMenuItem>& items,
                 std::vector<std::unique_ptr<CMenu>>& subs)
{
    for (const CharStrMenuItem& item : items) {
        if (item.children.empty() && !(item.flags & MF_POPUP)) {
            menu.AppendMenu(item.flags, item.command, item.label.c_str());
            continue;
        }
        auto sub = std::make_unique<CMenu>();
        sub->CreatePopupMenu();
        AppendItems(*sub, item.children, subs);
        menu.AppendMenu(MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub->GetSafeHmenu()),
                        item.label.c_str());
        // The menu is shown after this function returns, so the sub-menu objects must outlive the
        // loop; the caller's vector owns them until tracking is over.
        subs.push_back(std::move(sub));
    }
}

}  // namespace

void VTCharStrControl::RButtonDown(int flags, CPoint& point)
{
    VTControl::RButtonDown(flags, point);
    int min = 0;
    int max = 0;
    GetMinMax(min, max);
    if (!m_pCallback->GetNewMode() || min == max || !m_pCommon)
        return;
    // Tested before the value count, so a forced dialog opens even for a list with fewer than two
    // values.
    if (m_forcePopupDlg) {
        OpenPopupDlg();
        return;
    }
    if (ValueCount() < 2)
        return;
    // Metric 1 is the primary screen's height. Since UsesDialog sends lists with levels to the
    // dialog unless a Disable Table is set, the nested menu appears here just in that case.
    if (UsesDialog(GetSystemMetrics(1))) {
        OpenPopupDlg();
        return;
    }
    const std::vector<CharStrMenuItem> items = MenuItems();
    if (items.empty())
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    std::vector<std::unique_ptr<CMenu>> subs;
    AppendItems(menu, items, subs);
    // Kept for the lookup after the menu closes, where GetControl may no longer find a control
    // with this id.
    const WORD id = m_id;
    m_pCallback->SetSelGadget(false);
    m_pCallback->ReleaseCapture();
    VTDoc* doc = m_pCallback->GetDoc();
    if (m_disableTable && doc)
        doc->SendMessage(kMsgMenuDisableTable, m_disableTable, 0);
    POINT cursor = {};
    GetCursorPos(&cursor);
    CWnd* window = reinterpret_cast<CWnd*>(m_pCallback->GetWnd());
    // Blocks until the menu closes. The result is unused: the choice arrives at the window as a
    // command message. The position comes from the cursor because this call takes screen
    // coordinates.
    menu.TrackPopupMenu(7, cursor.x, cursor.y, window);
    if (m_disableTable && doc)
        doc->SendMessage(kMsgMenuDisableTable, 0, 0);
    // Message 0 has no effect of its own; it makes the window's queue turn once after the menu is
    // dismissed.
    if (window)
        window->PostMessage(0, 0, 0);
    menu.DestroyMenu();
    m_pCallback->SetGadgetActive(false);
    if (VTControl* again = m_pCallback->GetControl(id))
        again->Invalidate(false);
}

void VTCharStrControl::OpenPopupDlg()
{
    m_pCallback->SetLButtonDown(false);
    CWnd* window = reinterpret_cast<CWnd*>(m_pCallback->GetWnd());
    VTEditCharStrSelect dialog(m_displayLevels ? 33 : 31, m_pCallback->GetEditDoc(), this, window);
    VTBasics* basics = m_pCallback->GetVTBasics();
    // The dialog lives on this stack frame, so its registration must be undone after DoModal and
    // before the function returns.
    if (basics)
        basics->AddDlg(&dialog);
    dialog.DoModal();
    if (basics)
        basics->RemoveDlg(&dialog);
    if (window)
        window->SetFocus();
    m_pCallback->SetGadgetActive(false);
}
