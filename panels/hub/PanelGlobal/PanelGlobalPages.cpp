// PanelGlobal: window arrangement, bus select, special-function duplicates, the transfer lock,
// quick access and page jump.
#include <cstdio>
#include <cstring>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Arrays.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "panels/hub/PanelGlobal/PanelGlobal.h"

using namespace nautilus;

namespace {

// Windows are placed per editor mode and marked, so a repeated call leaves them where they are.
// The transfer lock is held in m_lockEnd, which is 0 when unlocked: one method sets or extends it
// and another releases it once m_lastTick has reached it. Quick access works on six slots of eight
// values per user. ConfigQuickAccess retargets each slot's controls for its action and hands
// action 1 to ConfigPageJump, which picks the page and tab lists. Values for the device leave
// through SendQuickAccess.
constexpr int kTransferLayer = 15;
// The mode's windows stand below the global editor's title strip (24 pixels) and its navigation
// bar (66), which stay in view beside them.
constexpr int kArrangedTop = 96;
constexpr int kQuickAccessUser = 369;
// Number of the first quick access value. Each user takes 48 numbers, six slots of eight, so slot
// 2 of user 1 starts at 20682 + 48 + 16 = 20746.
constexpr int kQuickAccessBase = 20682;

// Tab lists of each page-jump mode's pages; pages beyond a mode's table show list 73.
constexpr int kProgramTabs[] = {
    80,  81,  82,  83,  84,  85,  86,  73,  56,  57,  130, 73,  73,  100, 101, 102, 103, 104, 105,
    106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 73,  73,  73,  117, 118, 119, 73,  73,
    120, 121, 122, 73,  123, 124, 125, 126, 127, 73,  73,  128, 73,  129, 73,  100, 101, 102, 103,
    104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 73,  73,  73,  117, 118, 119,
    73,  73,  120, 121, 122, 73,  123, 124, 125, 126, 127, 73,  73,  128, 73,  129};
constexpr int kCombiTabs[] = {75, 76, 77, 78, 73, 73, 73, 73, 79, 57};
constexpr int kGlobalTabs[] = {67, 68, 69, 70, 71, 72, 73, 74, 73, 73};
constexpr int kMediaTabs[] = {66};
constexpr int kSequencerTabs[] = {58, 59, 60, 61, 62, 63, 64, 73, 65, 57};
constexpr int kSamplingTabs[] = {51, 73, 73, 73, 55, 73, 73, 73, 56, 57};
constexpr int kSetListTabs[] = {50};

struct TabTable {
    const int* lists;
    int count;
};
// Indexed by page-jump mode. TabList checks pages against these counts alone, so a count must not
// exceed the length of its array. In kProgramTabs, pages 12 to 51 appear again as 52 to 91, so a
// change to one run usually belongs in the other too.
constexpr TabTable kTabTables[7] = {
    {kProgramTabs, sizeof kProgramTabs / sizeof(int)},
    {kCombiTabs, 10},
    {kGlobalTabs, 10},
    {kMediaTabs, 1},
    {kSequencerTabs, 10},
    {kSamplingTabs, 10},
    {kSetListTabs, 1}};

int TabList(int mode, int page)
{
    if (mode < 0 || mode > 6 || page < 0 || page >= kTabTables[mode].count)
        return 73;
    return kTabTables[mode].lists[page];
}

}  // namespace

// ---- window arrangement ----------------------------------------------------------------------------

void PanelGlobal::ArrangeItem(int id, bool editor)
{
    // The window must be opened before it can be placed, and it stays hidden behind the others
    // until something else shows it.
    VTCallback* callback = Callback();
    callback->GrpOpen(id);
    callback->GrpHide(id);
    callback->GrpToBack(id);
    callback->GrpMove(id, 0, kArrangedTop);
    callback->GrpSize(id, 760, editor ? 638 : 560);
}

void PanelGlobal::InitEditorMode(int mode)
{
    VTCallback* callback = Callback();
    if (!InSet() || !callback->GetSetWindow() || mode < 0 || mode > 9)
        return;
    // Modes 0 to 7 have a byte each in m_arranged; 8 and 9 lie beyond that array and use bits 8
    // and 9 of m_arrangedExtra. The mark is set before arranging, so each mode is arranged once.
    if (mode < 8) {
        if (m_arranged[mode])
            return;
        m_arranged[mode] = 1;
    } else {
        if (m_arrangedExtra & (1 << mode))
            return;
        m_arrangedExtra = static_cast<uint16_t>(m_arrangedExtra | (1 << mode));
    }
    // Mode 8 places the banks of modes 0 to 7 but no editor, and leaves their marks alone, so a
    // later call for one of those modes still arranges its own windows.
    if (mode == 8) {
        for (int list = 0; list <= 7; ++list)
            if (const int16_t* ids = NautilusBankIDs[list])
                for (int i = 0; ids[i] != -1; ++i)
                    ArrangeItem(ids[i], false);
        return;
    }
    // Modes 0 to 5 have an editor window at the same position in NautilusEditorIDs; the others
    // have banks at most.
    if (mode < 6)
        ArrangeItem(NautilusEditorIDs[mode], true);
    if (const int16_t* ids = NautilusBankIDs[mode])
        for (int i = 0; ids[i] != -1; ++i)
            ArrangeItem(ids[i], false);
}

// ---- set-up after loading, bus select ---------------------------------------------------------------

void PanelGlobal::SetUpAfterLoad()
{
    ShowControl(416, false);
    ConfigureBusSelect();
    SetControl(306, 1);
    SetControl(308, 1);
    for (int bank = 1; bank <= kProgramBankCount; ++bank)
        TestBankIntegrity(ProgramBankId(bank));
    const long started = CallLibrary(8, 25, 0, 0, 0, 0);
    m_sampleNamesStarted = started != 0;
    Fn(63, started != 0 ? 0 : 30000, 0, 0, 0);
}

void PanelGlobal::ConfigureBusSelect()
{
    CDWordArray map;
    for (int value = 0; value <= 16; ++value)
        map.Add(static_cast<DWORD>(value));
    // These follow the 17 values 0 to 16, so positions 17, 18 and 19 stand for 21, 22 and 25. That
    // makes 20 entries, hence the maximum of 19 below; a longer map needs a higher maximum.
    for (int value : {21, 22, 25})
        map.Add(static_cast<DWORD>(value));
    for (int id : {1062, 1078, 1090, 1102}) {
        VTControl* control = Control(id);
        VTCommon* block = control ? control->GetCommon(-1) : nullptr;
        if (!block)
            continue;
        block->m_max = 19;
        block->SetMap(map);
        m_pAccess->SetNumStrings(id, 26);
    }
    ShowControl(284, false);
    if (VTControl* control = Control(253))
        if (VTCommon* block = control->GetCommon(-1))
            block->m_max = 2;
}

void PanelGlobal::BusSelectDependents()
{
    static const int kGroups[4][5] = {{1062, 1056, 1057, 1059, 1060},
                                      {1078, 1074, 1075, 1076, 1077},
                                      {1090, 1086, 1087, 1088, 1089},
                                      {1102, 1098, 1099, 1100, 1101}};
    for (const auto& group : kGroups) {
        const int value = ControlValue(group[0]);
        // The four dependents are usable at either end of the bus select's range, 0 or the maximum
        // 19 set in ConfigureBusSelect, and disabled in between.
        const bool enable = value == 0 || value == 19;
        for (int i = 1; i < 5; ++i)
            EnableControl(group[i], enable);
    }
}

// ---- special-function assignments -------------------------------------------------------------------

long PanelGlobal::TestDuplicate(bool controller, long value)
{
    // Returns 1 when another assignment has the same channel and controller number. The edited
    // control, named by variable 200, is looked up in the list that the flag selects; if it isn't
    // there, nothing is tested.
    if (!m_pAccess)
        return 0;
    const int edited = m_pAccess->GetVar(200);
    const int* own = controller ? ccCtlList : channelCtlList;
    int k = -1;
    for (int i = 0; i < kAssignmentCount && k < 0; ++i)
        if (own[i] == edited)
            k = i;
    if (k < 0)
        return 0;
    // The new value replaces the edited half of the pair and the other half comes from its
    // control; -255 means no new value, so both are read. With controller true and value 74, the
    // pair is the current channel and 74.
    const int channel = !controller && value != -255 ? static_cast<int>(value)
                                                     : ControlValue(channelCtlList[k]);
    const int cc = controller && value != -255 ? static_cast<int>(value) : ControlValue(ccCtlList[k]);
    // A controller number of -1 means unassigned, and many entries may share it.
    if (cc == -1)
        return 0;
    for (int j = 0; j < kAssignmentCount; ++j) {
        if (j == k || ControlValue(channelCtlList[j]) != channel || ControlValue(ccCtlList[j]) != cc)
            continue;
        if (Callback() && Callback()->GetWnd()) {
            char text[256];
            std::snprintf(text, sizeof text, "Invalid entry for : %s\n\n%s already has this assignment",
                          assignmentStr[k], assignmentStr[j]);
            MessageBox(nullptr, text, "Invalid Entry", MB_OK);
        }
        return 1;
    }
    return 0;
}

// ---- the transfer lock ------------------------------------------------------------------------------

namespace {

// The window the lock disables: the main window of the single-instrument editor, else the set
// window.
CWnd* LockedWindow(VTBasics* basics, VTCallback* callback)
{
    // Locking and unlocking both find their window here, so the choice must come out the same both
    // times for the disabled window to be enabled again.
    if (basics && basics->MainEnvironment(-1) == 0 && basics->MainProgramType(-1) == 5)
        return AfxGetMainWnd();
    return callback && callback->inGroup() ? callback->GetSetWindow() : nullptr;
}

}  // namespace

void PanelGlobal::DisableTransferButtons(long ms)
{
    VTCallback* callback = Callback();
    if (!callback)
        return;
    const unsigned long now = GetCurrentTime();
    // Zero ends the lock at the present time, but the buttons stay disabled until
    // EnableTransferButtons next runs. Other durations can only extend it: with 30000 ms left, a
    // call with 5000 changes nothing.
    if (ms == 0)
        m_lockEnd = now;
    else if (now + static_cast<unsigned long>(ms) > m_lockEnd)
        m_lockEnd = now + static_cast<unsigned long>(ms);
    for (int i = 0; TransferButtons[i] != -1; ++i)
        if (VTControl* control = Control(TransferButtons[i]))
            control->SetDisable(true);
    callback->LayerShow(kTransferLayer);
    if (CWnd* window = LockedWindow(Basics(), callback))
        window->EnableWindow(FALSE);
    callback->InvalidateVisible();
}

void PanelGlobal::EnableTransferButtons()
{
    VTCallback* callback = Callback();
    // The test uses the stored tick, not the current time, so the release waits until m_lastTick
    // has caught up with the end.
    if (!callback || m_lockEnd == 0 || m_lastTick < m_lockEnd)
        return;
    for (int i = 0; TransferButtons[i] != -1; ++i)
        if (VTControl* control = Control(TransferButtons[i]))
            control->SetDisable(false);
    if (CWnd* window = LockedWindow(Basics(), callback))
        window->EnableWindow(TRUE);
    callback->LayerHide(kTransferLayer);
    m_lockEnd = 0;
    callback->InvalidateVisible();
}

// ---- quick access and page jump ---------------------------------------------------------------------

void PanelGlobal::SendQuickAccess(int slot, int value)
{
    if (!m_pAccess)
        return;
    // Here slot counts single values across the user's 48, not the six slots: the remainder by 8
    // is the value's place and the quotient its slot. Index 22 for user 1 gives place 6 of slot 2,
    // so y is 0x6010F and z is 0x27E.
    const int y = (slot % 8) << 16 | m_pAccess->GetVar(501) << 8 | 0x0F;
    const int z = (slot / 8) << 8 | 0x7E;
    m_pAccess->ExecuteMacroWXYZ(0, 0, value, y, z);
}

void PanelGlobal::UpdateQuickAccessAction(int slot, int value)
{
    // The six values after the action are cleared first, from the last down, so none set for the
    // former action remains when the new one arrives. For index 16 that is 22 down to 17, then 16
    // itself.
    for (int s = slot + 6; s > slot; --s)
        SendQuickAccess(s, 0);
    SendQuickAccess(slot, value);
}

void PanelGlobal::ShowHideActionControls(int slot, int action)
{
    ShowControl(846 + slot, action != 0);
    ShowControl(852 + slot, action != 0);
    ShowControl(858 + slot, action == 1);
    ShowControl(864 + slot, action == 1);
}

void PanelGlobal::ConfigQuickAccess()
{
    if (!m_pAccess)
        return;
    const int user = ControlValue(kQuickAccessUser);
    char text[300];
    for (int s = 0; s < 6; ++s) {
        std::snprintf(text, sizeof text, "User %d - %c", user + 1, 'A' + s);
        m_pAccess->SetControlText(834 + s, text);
    }
    struct Action {
        int max;
        int offset;  // plus 8 times the slot, but for none
        int list;
    };
    // One row per action. Control 852 plus the slot serves each action, so its range, text list
    // and storage place move with it: action 1 in slot 2 uses offset 4 + 16 = 20.
    static const Action kActions[5] = {{0, 0, 32}, {6, 4, 36}, {6, 3, 33}, {7, 1, 34}, {9, 2, 35}};
    for (int s = 0; s < 6; ++s) {
        char label[256] = {};
        m_pAccess->GetControlText(840 + s, label);
        if (ControlValue(852) % 8 == 4)
            std::strncat(label, " Mode", sizeof label - std::strlen(label) - 1);
        m_pAccess->SetControlText(846 + s, label);
        VTControl* control = Control(852 + s);
        if (control)
            std::snprintf(control->m_name, sizeof control->m_name, "Quick Access User %d - %c %s",
                          user + 1, 'A' + s, label);
        int action = ControlValue(840 + s);
        ShowHideActionControls(s, action);
        // An unknown action takes the empty row 0, which keeps the index inside kActions.
        if (action < 0 || action > 4)
            action = 0;
        VTCommon* block = control ? control->GetCommon(-1) : nullptr;
        if (block) {
            const Action& a = kActions[action];
            block->m_max = a.max;
            block->m_retrieveOffset = block->m_storeOffset =
                action == 0 ? 0 : static_cast<DWORD>(a.offset + 8 * s);
            m_pAccess->SetNumStrings(852 + s, a.list);
            if (action == 1)
                ConfigPageJump(s, 0);
            RedrawControl(control);
        }
    }
}

void PanelGlobal::ConfigPageJump(int slot, int count)
{
    if (!m_pAccess || slot < 0 || slot > 5)
        return;
    const int user = m_pAccess->GetVar(501);
    // Clears the last count values of the slot, from place 6 downward, both in the editor and on
    // the device; a count of 2 clears places 6 and 5, and 0 clears none.
    for (int i = 0; i < count && i < 7; ++i) {
        m_pAccess->SetVal(kQuickAccessBase + 6 + 8 * slot + 48 * user - i, 0);
        SendQuickAccess(8 * slot + 6 - i, 0);
    }
    const int mode = ControlValue(852 + slot);
    const int page = ControlValue(858 + slot);
    // Text lists 40 to 46 name the pages of modes 0 to 6. The page control's maximum is one less
    // than the list's size, or 0 for an empty list. For another mode the page control keeps its
    // list, and TabList falls back to 73.
    if (mode >= 0 && mode <= 6) {
        const int pages = GetTextResourceSize(40 + mode);
        if (VTControl* control = Control(858 + slot))
            if (VTCommon* block = control->GetCommon(-1))
                block->m_max = pages > 0 ? pages - 1 : 0;
        m_pAccess->SetNumStrings(858 + slot, 40 + mode);
    }
    m_pAccess->SetNumStrings(864 + slot, TabList(mode, page));
}
