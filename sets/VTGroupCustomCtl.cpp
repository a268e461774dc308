// The set component control: the flat list of the set's entries, the instruments that group them,
// drawing, presses and drags, the pop-up menus and the notices to the set window.
#include "sets/VTGroupCustomCtl.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "studio/VTStudioDoc.h"

namespace {

constexpr UINT kWmCaptureLost = 282;
// A press turns into a drag only when the pointer moves more than this on one axis: an offset of
// (4, 4) is still a click, (5, 0) is a drag.
constexpr int kDragDistance = 4;
// Presses at or above this y are in the instrument header's picture.
constexpr int kHeaderBottom = 53;
// In a group row, a press to the right of this x also opens the menu of the group's members.
constexpr int kGroupMenuX = 159;
constexpr COLORREF kColumnBackground = 0x404040;

// The casts to short keep the sign. While the mouse is captured the pointer can be left of or
// above the client area, and a low word of 0xFFFF must then give x = -1, not 65535.
CPoint PointOf(LPARAM lParam)
{
    return CPoint(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
}

// The caller owns the picture returned. A bitmap without width counts as not loaded: it is deleted
// here and null is returned, so callers only have to test the pointer.
KLFileBitmap* LoadPictureFrom(VTBasics* basics, bool programFolder, const char* name)
{
    char folder[512] = {};
    if (programFolder)
        basics->MainGetProgramPath(folder, sizeof folder);
    else
        basics->MainGetResourcePath(folder, sizeof folder);
    char path[1024];
    std::snprintf(path, sizeof path, "%s/VTBmp/ButtonBars/%s", folder, name);
    auto* picture = new KLFileBitmap(path);
    if (picture->GetWidth() > 0)
        return picture;
    delete picture;
    return nullptr;
}

// The program folder of an install holds no pictures: the resource folder stands in for it.
KLFileBitmap* LoadPicture(VTBasics* basics, bool programFolder, const char* name)
{
    if (basics == nullptr)
        return nullptr;
    KLFileBitmap* picture = LoadPictureFrom(basics, programFolder, name);
    return picture != nullptr || !programFolder ? picture : LoadPictureFrom(basics, false, name);
}

// Records that a load was tried, not that it succeeded: a missing picture is not looked for again
// until FreeSetElementPictures clears the flag.
bool g_picturesLoaded = false;

}  // namespace

// The pictures are globals shared by all the controls. Each constructor calls this, and only the
// first call reads files.
void LoadSetElementPictures(VTBasics* basics)
{
    if (g_picturesLoaded)
        return;
    g_picturesLoaded = true;
    SetElementSelected = LoadPicture(basics, false, "Set Element Selected.png");
    SetElementUnselected = LoadPicture(basics, false, "Set Element Unselected.png");
    SetInstrumentBackground = LoadPicture(basics, false, "Set Instrument Background.png");
    SetUnselHL = LoadPicture(basics, false, "Set_Unsel_HL.png");
    SetElementBacking = LoadPicture(basics, true, "Set Element Backing.png");
}

void FreeSetElementPictures()
{
    // The pointers are nulled as well as deleted, because drawing tests them for null and a later
    // load starts from a clean state.
    for (KLFileBitmap** p : {&SetElementSelected, &SetElementUnselected, &SetInstrumentBackground,
                             &SetUnselHL, &SetElementBacking}) {
        delete *p;
        *p = nullptr;
    }
    g_picturesLoaded = false;
}

VTGroupCustomCtl::VTGroupCustomCtl(VTBasics* basics_) : basics(basics_)
{
    LoadSetElementPictures(basics);
}

// Only the Instrument objects are deleted. The entries are the set's data lists, which the control
// points to and does not delete.
VTGroupCustomCtl::~VTGroupCustomCtl() { RemoveAllInstruments(); }

BOOL VTGroupCustomCtl::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.cx = kSetColumnWidth;
    return CWnd::PreCreateWindow(cs);
}

BOOL VTGroupCustomCtl::Create(CWnd* parent)
{
    // Stored before the window is created, so a notice sent during creation already has its
    // target.
    notifyWnd = parent;
    const RECT rect{0, 0, attr.m_width, attr.m_height};
    return CWnd::Create(nullptr, "", 1, rect, parent, attr.m_value3);
}

// ---- Instruments and entries -------------------------------------------------------------------

int VTGroupCustomCtl::CurrentIndex() const
{
    // Only computes a valid index and stores nothing. With two instruments, a current of 3 gives 1
    // and the initial -1 gives 0.
    if (instruments.empty())
        return -1;
    // A rebuilt list may hold fewer instruments than before: its last becomes current.
    return std::clamp(current.load(), 0, static_cast<int>(instruments.size()) - 1);
}

// Unlike CurrentIndex, this writes the corrected index back, so a lookup can change current. With
// no instruments, current becomes -1.
Instrument* VTGroupCustomCtl::Current()
{
    const int index = CurrentIndex();
    current = index;
    return index >= 0 ? instruments[index] : nullptr;
}

Instrument* VTGroupCustomCtl::GetCurrentInstrument() { return Current(); }

// Searches every instrument by entry pointer and stops at the first match. The instrument index is
// written only on a hit, so the caller's variable is unchanged when null is returned.
VTComponent* VTGroupCustomCtl::FindComponent(VTDataList* item, int* instrument)
{
    if (item == nullptr)
        return nullptr;
    for (size_t i = 0; i < instruments.size(); ++i)
        for (VTComponent* c : instruments[i]->components)
            if (c->entry == item) {
                if (instrument != nullptr)
                    *instrument = static_cast<int>(i);
                return c;
            }
    return nullptr;
}

// SendMessage returns only after the parent has handled the notice, so the control's state must
// already be complete when this is called. The result is the parent's answer, or 0 without a
// target.
LRESULT VTGroupCustomCtl::Notify(UINT message, WPARAM wParam)
{
    CWnd* target = notifyWnd != nullptr ? notifyWnd : GetParent();
    return target != nullptr ? target->SendMessage(message, wParam, 0) : 0;
}

// The result points into nameBuffer and is overwritten by the next call. An entry without a data
// file gives an empty name and icon 0.
const char* VTGroupCustomCtl::GetInstrumentName(VTDataList* entry, int* icon)
{
    nameBuffer[0] = 0;
    if (icon != nullptr)
        *icon = 0;
    if (entry == nullptr || entry->m_pDataFile == nullptr)
        return nameBuffer;
    std::snprintf(nameBuffer, sizeof nameBuffer, "%s", GetUnitMake(entry->m_pDataFile));
    if (icon != nullptr)
        *icon = SetIconNumber(entry->m_pDataFile);
    return nameBuffer;
}

// Entries with the same unit name and the same instance number share one Instrument. Two data
// files of equal name with instance numbers 0 and 1 therefore give two instruments.
int VTGroupCustomCtl::AddString(VTDataList* item, const char*, int)
{
    char name[256];
    std::snprintf(name, sizeof name, "%s",
                  item != nullptr && item->m_pDataFile != nullptr ? GetUnitMake(item->m_pDataFile)
                                                                  : "");
    const int instance = item != nullptr ? SetInstanceNumber(item->m_pDataFile) : 0;
    Instrument* owner = nullptr;
    for (Instrument* instrument : instruments) {
        // An instrument has no instance number of its own: it is read from its first component.
        // One emptied by DeleteString counts as 0 and can take a new entry of that number.
        const int number = instrument->components.empty()
                               ? 0
                               : SetInstanceNumber(instrument->components.front()->GetDataFile());
        if (std::strcmp(instrument->name, name) == 0 && number == instance) {
            owner = instrument;
            break;
        }
    }
    if (owner == nullptr) {
        owner = new Instrument(basics, name, this);
        instruments.push_back(owner);
        const Synth* s = item != nullptr ? GetSynth(item->m_pDataFile) : nullptr;
        const DFXtra* x = item != nullptr ? GetXtra(item->m_pDataFile) : nullptr;
        // One byte longer than the field and zero-filled, so the copied name is terminated even
        // when it fills the whole field. The sizeof does not evaluate x, which may be null here.
        char studioName[sizeof x->m_instrumentName + 1] = {};
        if (x != nullptr)
            std::memcpy(studioName, x->m_instrumentName, sizeof x->m_instrumentName);
        KLFileBitmap* picture = nullptr;
        StudioDoc.InstrumentBitmap(s != nullptr ? s->m_instrumentId : 0,
                                   x != nullptr ? studioName : nullptr, &picture);
        owner->picture = picture;
    }
    // The component and the flat entry are added together. Selection looks up an entry by list
    // index and then searches for its component, so both lists must hold it.
    owner->AddComponent(item);
    entries.push_back(item);
    Invalidate();
    return GetCount() - 1;
}

int VTGroupCustomCtl::InsertString(VTDataList* item, int, const char* text, int image)
{
    return AddString(item, text, image);
}

// Removes the entry from the flat list, then its component from the instrument and its groups.
// Later entries move down by one, so indexes held by callers are stale afterwards. An instrument
// that loses its last component stays in the list.
int VTGroupCustomCtl::DeleteString(int index)
{
    VTDataList* item = GetItemData(index);
    if (index < 0 || index >= GetCount())
        return 0;
    entries.erase(entries.begin() + index);
    for (Instrument* instrument : instruments) {
        auto& list = instrument->components;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->entry != item)
                continue;
            VTComponent* gone = *it;
            list.erase(it);
            // Groups hold pointers to the same components, so the component must leave them before
            // it is deleted.
            for (ComponentList* group : instrument->componentLists) {
                const int place = group->IndexOf(gone);
                if (place < 0)
                    continue;
                group->components.erase(group->components.begin() + place);
                // Keeps the shown member inside the group: with three members and index 2 shown,
                // removing one gives 1. An emptied group ends at -1.
                if (group->shownIndex >= static_cast<int>(group->components.size()))
                    group->shownIndex = static_cast<int>(group->components.size()) - 1;
            }
            // Without this, a later switch to the instrument would use the deleted component. Null
            // makes OnCommand take the first one instead.
            if (instrument->currentComponent == gone)
                instrument->currentComponent = nullptr;
            delete gone;
            Invalidate();
            // Returning at once also ends the loops, whose iterator the erase has made invalid.
            return 1;
        }
    }
    return 0;
}

// Leaves entries alone; ClearList empties both. clickedList points to a group of one of the
// deleted instruments, so it is reset too.
void VTGroupCustomCtl::RemoveAllInstruments()
{
    for (Instrument* instrument : instruments)
        delete instrument;
    instruments.clear();
    clickedList = nullptr;
}

void VTGroupCustomCtl::ClearList()
{
    RemoveAllInstruments();
    entries.clear();
    Invalidate();
}

// Appends to what is already listed, so a refill needs ClearList first. The grouping check waits
// until the whole chain is added, because it depends on each instrument's final component count.
void VTGroupCustomCtl::AddAllDataFiles(VTDataList* chain)
{
    for (VTDataList* entry = chain; entry != nullptr; entry = entry->m_pNext)
        AddString(entry);
    int available = 0;
    if (basics != nullptr && basics->MainProgramType(-1) == 5) {
        CRect client;
        GetClientRect(&client);
        available = client.Height();
    } else {
        available = GetSystemMetrics(13) - 100;
    }
    // The division counts whole rows only: if 20 rows fit, the 21st component switches the
    // instrument to grouping by type. Grouping is only turned on here, never off.
    for (Instrument* instrument : instruments)
        if (!instrument->byType &&
            static_cast<int>(instrument->components.size()) > available / kSetRowHeight)
            instrument->SetByType(true);
}

// ---- Selection ---------------------------------------------------------------------------------

VTDataList* VTGroupCustomCtl::GetItemData(int index) const
{
    // Null for an index out of range, so the -1 of GetCurSel can be passed straight in, as
    // GetSelItemData does.
    return index >= 0 && index < GetCount() ? entries[index] : nullptr;
}

int VTGroupCustomCtl::GetIndexOfItemData(VTDataList* item) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (entries[i] == item)
            return i;
    return -1;
}

int VTGroupCustomCtl::GetSel(int index)
{
    VTComponent* c = FindComponent(GetItemData(index));
    return c != nullptr ? c->selected : -1;
}

// Changes this one component and leaves the others, the current instrument and the parent alone.
// Returns -1 outside the list and 0 when no component shows the entry.
int VTGroupCustomCtl::SetSel(int index, bool on)
{
    if (index < 0 || index >= GetCount())
        return -1;
    VTComponent* c = FindComponent(entries[index]);
    if (c == nullptr)
        return 0;
    if (c->selected != (on ? 1 : 0)) {
        c->selected = on ? 1 : 0;
        Invalidate();
    }
    return 1;
}

// Counts over all instruments, while GetCurSel looks only in the current one. The count can be
// above 0 while GetCurSel gives -1.
int VTGroupCustomCtl::GetSelCount() const
{
    int count = 0;
    for (const Instrument* instrument : instruments)
        for (const VTComponent* c : instrument->components)
            count += c->selected ? 1 : 0;
    return count;
}

int VTGroupCustomCtl::GetCurSel()
{
    Instrument* instrument = Current();
    if (instrument == nullptr)
        return -1;
    for (VTComponent* c : instrument->components)
        if (c->selected)
            return GetIndexOfItemData(c->entry);
    return -1;
}

// Selects one entry and clears every other component in all instruments. It also makes the entry's
// instrument current. No notice is sent: callers that want the parent to know call Notify
// afterwards. An invalid index changes nothing.
int VTGroupCustomCtl::SetCurSel(int index)
{
    if (instruments.empty() || index < 0 || index >= GetCount())
        return -1;
    VTDataList* item = entries[index];
    bool changed = false;
    for (size_t i = 0; i < instruments.size(); ++i)
        for (VTComponent* c : instruments[i]->components) {
            const BYTE on = c->entry == item ? 1 : 0;
            changed |= c->selected != on;
            c->selected = on;
            if (!on)
                continue;
            // An editor window already open for the entry is brought forward with the selection.
            if (CWnd* editor = item->m_pEditorWnd; editor != nullptr && editor->GetSafeHwnd())
                editor->SetActiveWindow();
            current = static_cast<int>(i);
            instruments[i]->currentComponent = c;
        }
    if (changed)
        Invalidate();
    return index;
}

VTDataList* VTGroupCustomCtl::GetSelItemData() { return GetItemData(GetCurSel()); }

// Both ends are included. Indexes outside the list are ignored by SetSel, and a first above last
// does nothing.
void VTGroupCustomCtl::SetSelItemRange(bool on, int first, int last)
{
    for (int i = first; i <= last; ++i)
        SetSel(i, on);
}

void VTGroupCustomCtl::UpdateText(int, const char*) { Invalidate(); }

void VTGroupCustomCtl::Refresh() { Invalidate(); }

void VTGroupCustomCtl::GetInstrumentList(CStringArray& names) const
{
    for (const Instrument* instrument : instruments)
        names.Add(instrument->name);
}

void VTGroupCustomCtl::SetAutoLayoutForCurrentInstrument(int autoLayout)
{
    if (Instrument* instrument = Current())
        instrument->autoLayout = autoLayout;
}

// The state is kept per instrument: OnCommand reads it again when the user switches back to this
// one.
void VTGroupCustomCtl::SetShowHide(int show)
{
    Instrument* instrument = Current();
    if (instrument == nullptr)
        return;
    instrument->shown = show;
    ShowWindow(show ? 5 : SW_HIDE);
    if (CWnd* parent = notifyWnd != nullptr ? notifyWnd : GetParent())
        parent->Invalidate();
}

// The selection is set before the notice, so a parent that asks for it while handling the message
// gets the new one.
void VTGroupCustomCtl::SelectAndNotify(VTDataList* item)
{
    SetCurSel(GetIndexOfItemData(item));
    Notify(WM_SETCTL_SELCHANGE);
    Invalidate();
}

// Takes the first match in list order, in whichever instrument it lies. When nothing matches, the
// selection stays and no notice goes out.
bool VTGroupCustomCtl::SelectDataFileType(int typeId)
{
    for (int i = 0; i < GetCount(); ++i) {
        const Synth* s = entries[i] != nullptr ? GetSynth(entries[i]->m_pDataFile) : nullptr;
        if (s != nullptr && s->m_instrumentId == typeId) {
            SetCurSel(i);
            Notify(WM_SETCTL_SELCHANGE);
            return true;
        }
    }
    return false;
}

int VTGroupCustomCtl::GetComponentUnderMouse()
{
    Instrument* instrument = Current();
    CPoint point;
    // The cursor position is in screen coordinates and must be converted before it is compared
    // with the client area or the rows.
    GetCursorPos(&point);
    ScreenToClient(&point);
    CRect client;
    GetClientRect(&client);
    if (instrument == nullptr || !client.PtInRect(point))
        return -1;
    bool inList = false;
    VTComponent* c = instrument->ComponentClicked(point, inList);
    return c != nullptr ? GetIndexOfItemData(c->entry) : -1;
}

void VTGroupCustomCtl::SelectComponentUnderMouse()
{
    const int index = GetComponentUnderMouse();
    // A component already selected is left as it is, so a right-click inside a multiple selection
    // does not reduce it to one.
    if (index < 0 || GetSel(index) == 1)
        return;
    SelectAndNotify(entries[index]);
}

// ---- Mouse -------------------------------------------------------------------------------------

void VTGroupCustomCtl::Capture(CPoint point)
{
    // The press point is the origin from which OnMouseMove measures the drag distance. Capture
    // keeps the moves coming when the pointer leaves the narrow column.
    captured = 1;
    pressPoint = point;
    SetCapture();
}

void VTGroupCustomCtl::ReleaseMouse()
{
    // Releases only a capture this control took, so another window's capture is not ended by
    // mistake.
    if (captured)
        ReleaseCapture();
    captured = 0;
}

// The press is tested first against the instrument chooser, then the components, then the header
// area. A component press selects; a header press prepares a drag of the whole instrument.
void VTGroupCustomCtl::OnLButtonDown(CPoint point)
{
    // Cleared on each press, so a component drag after a header drag reports 0 to the parent.
    dragHeader = 0;
    Instrument* instrument = Current();
    if (instrument == nullptr)
        return;
    if (instruments.size() >= 2 && instrument->ChooseInstrumentClicked(point)) {
        ChooseInstrument();
        return;
    }
    bool inList = false;
    VTComponent* hit = instrument->ComponentClicked(point, inList);
    const bool groupMenu = inList && point.x > kGroupMenuX;
    if (hit != nullptr) {
        // Must be read before SetCurSel. A drag is armed only when the pressed component was
        // already the selection: pressing row 2 while row 0 is selected just selects it, and the
        // next press can drag it.
        const int before = GetCurSel();
        const int index = GetIndexOfItemData(hit->entry);
        SetCurSel(index);
        dragArmed = !groupMenu && before == index && index >= 0 ? 1 : 0;
        Notify(WM_SETCTL_SELCHANGE);
        Invalidate();
        if (dragArmed)
            Capture(point);
    } else if (point.y > kHeaderBottom) {
        dragArmed = 0;
    } else {
        dragArmed = 1;
        dragHeader = 1;
        Capture(point);
    }
    // The menu comes last, so the pressed row is already selected and the parent informed when it
    // opens.
    if (groupMenu)
        ChooseComponent(point);
}

void VTGroupCustomCtl::OnMouseMove(CPoint point)
{
    if (!captured || !dragArmed)
        return;
    if (std::abs(point.x - pressPoint.x) <= kDragDistance &&
        std::abs(point.y - pressPoint.y) <= kDragDistance)
        return;
    // Capture and the armed flag are dropped before the notice, because the parent handles the
    // drag inside that call. Further moves then cannot send a second one.
    ReleaseMouse();
    dragArmed = 0;
    Notify(WM_SETCTL_DRAG, static_cast<WPARAM>(dragHeader));
}

void VTGroupCustomCtl::OnLButtonUp()
{
    dragArmed = 0;
    ReleaseMouse();
}

// The capture is already gone here, so only the flags are cleared and ReleaseCapture is not
// called.
void VTGroupCustomCtl::OnCaptureLost()
{
    dragArmed = 0;
    captured = 0;
}

void VTGroupCustomCtl::OnLButtonDblClk(CPoint point)
{
    // y = 53 still counts as the header and opens the component menu; y = 54 opens the selected
    // component.
    if (point.y > kHeaderBottom)
        Notify(WM_SETCTL_OPEN);
    else
        MenuComponentSelect(point);
}

void VTGroupCustomCtl::OnRButtonDown(CPoint point)
{
    if (point.y <= kHeaderBottom + 1)
        MenuComponentSelect(point);
}

// ---- Menus -------------------------------------------------------------------------------------

void VTGroupCustomCtl::TrackMenu(CMenu& menu)
{
    CPoint at;
    GetCursorPos(&at);
    menu.TrackPopupMenu(0, at.x, at.y, this);
    // The window can be gone by the time the menu closes, so the handle is checked before posting
    // to it.
    if (GetSafeHwnd() != nullptr)
        PostMessage(0);
}

// The command is 1000 plus the instrument index, which OnCommand subtracts again. Member commands
// start at 1100, which leaves room for 100 instruments.
void VTGroupCustomCtl::ChooseInstrument()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (size_t i = 0; i < instruments.size(); ++i)
        menu.AppendMenu(MF_STRING | (static_cast<int>(i) == current ? MF_CHECKED : 0),
                        kSetCmdInstrument + i, instruments[i]->GetNameAndNum());
    TrackMenu(menu);
}

void VTGroupCustomCtl::ChooseComponent(const CPoint& point)
{
    Instrument* instrument = Current();
    if (instrument == nullptr || !instrument->byType)
        return;
    ComponentList* list = instrument->ComponentListClicked(point);
    if (list == nullptr)
        return;
    // The menu command carries only the member's index, so the group it belongs to has to be
    // remembered for OnCommand.
    clickedList = list;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (size_t i = 0; i < list->components.size(); ++i)
        menu.AppendMenu(MF_STRING | (static_cast<int>(i) == list->shownIndex ? MF_CHECKED : 0),
                        kSetCmdMember + i, list->components[i]->GetName());
    TrackMenu(menu);
}

// Lists all components of the current instrument, whatever the point. Several items can be
// checked, since each shows its own component's selection.
void VTGroupCustomCtl::MenuComponentSelect(CPoint)
{
    Instrument* instrument = Current();
    if (instrument == nullptr)
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (size_t i = 0; i < instrument->components.size(); ++i) {
        VTComponent* c = instrument->components[i];
        menu.AppendMenu(MF_STRING | (c->selected ? MF_CHECKED : 0), kSetCmdComponent + i,
                        c->GetName());
    }
    TrackMenu(menu);
}

void VTGroupCustomCtl::EnablePopupMenu(CCmdUI* ui)
{
    if (ui != nullptr)
        ui->Enable(TRUE);
}

// Turns a menu command back into an index by subtracting its base: 1002 is instrument 2, 1103
// member 3 of clickedList, 2005 component 5 of the current instrument. Indexes past the end of a
// list are ignored.
BOOL VTGroupCustomCtl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(wParam & 0xFFFF);
    const int count = static_cast<int>(instruments.size());
    if (id >= static_cast<int>(kSetCmdInstrument) && id < static_cast<int>(kSetCmdMember)) {
        const int i = id - kSetCmdInstrument;
        if (i >= count)
            return 0;
        // The old instrument must be hidden before current changes, because Current() finds it
        // through that index.
        if (Instrument* old = Current())
            old->HideInstrument();
        current = i;
        Instrument* now = instruments[i];
        ShowWindow(now->shown ? 5 : SW_HIDE);
        Notify(WM_SETCTL_INSTRUMENT, static_cast<WPARAM>(now->autoLayout));
        // Null when nothing in this instrument was chosen yet or the chosen component was deleted;
        // the first component then stands in. An instrument without components ends here, already
        // current but with no selection.
        if (now->currentComponent == nullptr) {
            if (now->components.empty())
                return 0;
            now->currentComponent = now->components.front();
        }
        now->ShowInstrument();
        // Also clears the selection in the instrument just left, so only the new one holds a
        // selected component.
        SetCurSel(GetIndexOfItemData(now->currentComponent->entry));
        Notify(WM_SETCTL_SELCHANGE);
        Invalidate();
        if (CWnd* parent = notifyWnd != nullptr ? notifyWnd : GetParent())
            parent->Invalidate(TRUE);
    } else if (id >= static_cast<int>(kSetCmdMember) && id < static_cast<int>(kSetCmdMember) + 100) {
        const int i = id - kSetCmdMember;
        // clickedList is null if the instruments were removed since the menu opened, and its group
        // may have become shorter.
        if (clickedList != nullptr && i < static_cast<int>(clickedList->components.size())) {
            clickedList->shownIndex = i;
            SelectAndNotify(clickedList->components[i]->entry);
        }
    } else if (id >= static_cast<int>(kSetCmdComponent) && id < static_cast<int>(kSetCmdComponent) + 500) {
        Instrument* instrument = Current();
        const int i = id - kSetCmdComponent;
        if (instrument != nullptr && i < static_cast<int>(instrument->components.size())) {
            VTComponent* c = instrument->components[i];
            SelectAndNotify(c->entry);
            // A grouped instrument shows one member per group, so the chosen component is made the
            // shown one of its group.
            if (instrument->byType)
                for (ComponentList* group : instrument->componentLists)
                    if (const int place = group->IndexOf(c); place >= 0)
                        group->shownIndex = place;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

// ---- Messages and drawing ----------------------------------------------------------------------

LRESULT VTGroupCustomCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CWnd::WindowProc(message, wParam, lParam);
}

// Returns 1 for a message handled here. Those that break out of the switch, such as the loss of
// capture, still reach the base class.
int VTGroupCustomCtl::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 1;
    case WM_LBUTTONDOWN:
        OnLButtonDown(PointOf(lParam));
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(PointOf(lParam));
        return 1;
    case WM_LBUTTONUP:
        OnLButtonUp();
        return 1;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(PointOf(lParam));
        return 1;
    case WM_RBUTTONDOWN:
        OnRButtonDown(PointOf(lParam));
        return 1;
    case kWmCaptureLost:
        OnCaptureLost();
        break;
    case WM_UPDATE_CMDUI: {
        const UINT id = static_cast<UINT>(wParam);
        // The ranges must match those in OnCommand: 1000 to 1199 and 2000 to 2499. Other ids go on
        // to the base class.
        const bool ours = (id >> 16) == 0 &&
                          ((id >= kSetCmdInstrument && id < kSetCmdMember + 100) ||
                           (id >= kSetCmdComponent && id < kSetCmdComponent + 500));
        if (ours) {
            EnablePopupMenu(reinterpret_cast<CCmdUI*>(lParam));
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

// Paints from back to front: plain fill, background picture, current instrument, then the backing
// below its last row. The fill keeps the column covered when a picture is missing.
void VTGroupCustomCtl::DrawBitmap(CDC& dc, const CRect& rect)
{
    CBrush background(kColumnBackground);
    dc.FillRect(&rect, &background);
    if (SetInstrumentBackground != nullptr)
        SetInstrumentBackground->BitBlt(&dc, 0, 0, SetInstrumentBackground->GetWidth(),
                                        SetInstrumentBackground->GetHeight(), 0, 0);
    Instrument* instrument = Current();
    if (instrument == nullptr)
        return;
    CFont* oldFont = VTGrpArialFont != nullptr ? dc.SelectObject(VTGrpArialFont) : nullptr;
    instrument->Draw(dc);
    // The previous font is put back, so the device context does not keep the shared font selected
    // after drawing.
    if (oldFont != nullptr)
        dc.SelectObject(oldFont);
    if (SetElementBacking == nullptr)
        return;
    const int bottom = instrument->GetBottom();
    const int step = SetElementBacking->GetHeight();
    // Repeats the backing down to the lower edge: from bottom 100 with step 30 and height 170, it
    // draws at 100, 130 and 160. A step of 0 would never end the loop, hence the test.
    for (int y = bottom; step > 0 && y < rect.Height(); y += step)
        SetElementBacking->BitBlt(&dc, 0, y, SetElementBacking->GetWidth(), step, 0, 0);
    // Drawn after the backing so that it lies on top of its first tile, squeezed to two thirds of
    // its height: 30 becomes 20.
    if (SetUnselHL != nullptr)
        SetUnselHL->StretchBlt(&dc, 0, bottom, SetUnselHL->GetWidth(),
                               SetUnselHL->GetHeight() * 2 / 3, 0, 0, SetUnselHL->GetWidth(),
                               SetUnselHL->GetHeight());
}

void VTGroupCustomCtl::OnPaint()
{
    // CPaintDC also marks the window area as painted; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawBitmap(dc, client);
}
