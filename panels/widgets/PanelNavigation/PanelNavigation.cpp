// PanelNavigation's object, host access, function selectors, mode change and clicks.
#include "panels/widgets/PanelNavigation/PanelNavigation.h"

#include "hostshim/Gdi.h"

#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "hostshim/DrawLayer.h"
#include "hostshim/MsgBox.h"

using namespace Nautilus;

namespace Nautilus {

// Indexed by the same mode number as ModeMap; Relayout's kRows follows it for modes 0 to 3.
// Reordering one table alone would open one mode's editor beside another mode's tabs.
const uint16_t NautilusModeIDs[kModes] = {9885, 9887, 9902, 9934, 9884};
// ChangeMode hands the entry to macro 43, so mode 3 sends 4 and mode 4 sends 7.
const uint8_t ModeMap[kModes] = {9, 0, 2, 4, 7};

}  // namespace Nautilus

namespace {

// Messages to the set document and to a bank document.
constexpr unsigned kSetDocumentOf = 33197;
constexpr unsigned kSetEditorActivated = 33133;
constexpr unsigned kBankUndefined = 33193;

constexpr int kSongBank = 9935;
constexpr int kSongs = 200;
constexpr int kHubControl = 11;
constexpr int kModeControl = 12;
constexpr int kEditorControl = 10;
constexpr int kProgramLibrary = 1999;
constexpr int kPlugInTab = 8;
constexpr int kTransferTab = 9;
constexpr int kGlobalMode = 4;
constexpr int8_t kNone = -1;

// Heights of the rows: the upper row above 33, the lower row to 65.
constexpr int kLowerTop = 33;
constexpr int kLowest = 65;

// Set while the song-bank notice shows, so that a mode change meanwhile opens no second one.
bool inErrorMode = false;

// Answers null for a null row, for an empty slot at the selected index and for a tab without
// sub-tabs, so callers need a single test.
_Row* SubRowOf(const _Row* row)
{
    const _Tab* tab = row ? row->tabs[row->selected] : nullptr;
    return tab ? tab->subRow : nullptr;
}

}  // namespace

TV_PANEL_FACTORY(PanelNavigation)

PanelNavigation::PanelNavigation()
{
    // The order must match RowIndex, because m_rows is filled by position and read by those names.
    static _Row* const kTemplates[kRowCount] = {&RowSetList, &RowCombiMode, &RowHD1Mode,
                                                &RowSeqMode, &RowGlobalMode, &RowEXiMode};
    // Each object works on its own copies, since clicks and program changes write the selected,
    // disabled and remembered fields into the rows.
    for (int i = 0; i < kRowCount; ++i)
        m_rows[i] = CopyRow(kTemplates[i]);
    // Agrees with the initial m_mode of 4, the global mode.
    m_current = m_rows[kGlobalRow];
    // Filling every byte with -1 sets every element to -1 only because the elements are one byte
    // wide.
    std::memset(m_remembered, kNone, sizeof m_remembered);
}

// The object owns the row copies, the cached tab images and the label font. m_current merely
// points at one of the rows, so it is not released separately and is invalid once they are gone.
PanelNavigation::~PanelNavigation()
{
    for (_Row*& row : m_rows) {
        DeleteRow(row);
        row = nullptr;
    }
    for (HsDrawLayer*& image : m_tabImages) {
        HsDrawLayerRelease(image);
        image = nullptr;
    }
    delete m_labelFont;
    m_labelFont = nullptr;
}

// ---- host access ---------------------------------------------------------------------------------

int PanelNavigation::OwnEditorId() const
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    return info ? info->m_instrumentId : 0;
}

// Null outside a set, which callers take as having no set document to inform.
VTDoc* PanelNavigation::SetDoc() const
{
    VTCallback* callback = Callback();
    return callback && callback->inGroup() ? callback->GetGrpDoc() : nullptr;
}

void PanelNavigation::Redraw()
{
    if (m_pAccess && m_pAccess->m_pControl)
        m_pAccess->m_pControl->Invalidate(false);
}

// ---- life ----------------------------------------------------------------------------------------

void PanelNavigation::Initialize()
{
    VTCallback* callback = Callback();
    if (!callback)
        return;
    const int own = OwnEditorId();
    // Actions are routed to other editors of the set only from the global editor; anywhere else
    // they stay in the bar's own editor.
    m_routing = callback->inGroup() && own == m_globalEditor;
    // Plug-in options belong to the plug-in only.
    VTBasics* basics = callback->GetVTBasics();
    if (basics && basics->MainEnvironment(-1) == 0) {
        // The constructor has already copied the rows, so the tab goes from both places: the
        // shared template, for rows copied later, and this object's copy, which is deleted first.
        RowGlobalMode.tabs[kPlugInTab] = nullptr;
        DeleteTab(m_rows[kGlobalRow]->tabs[kPlugInTab]);
        m_rows[kGlobalRow]->tabs[kPlugInTab] = nullptr;
    }
    // The row shown first; the mode stays the global one.
    switch (m_pAccess->GetLocalInt(0)) {
    case 1:
        m_current = m_rows[kHD1Row];
        break;
    case 2:
        // Combination and song editors share this setting, so the editor's own type decides
        // between their rows.
        m_current = m_rows[own == GetSongEditorID() ? kSeqRow : kCombiRow];
        break;
    case 3:
        m_current = m_rows[kSetListRow];
        break;
    case 4:
        m_current = m_rows[kEXiRow];
        break;
    // Any other value leaves the global row chosen by the constructor.
    default:
        break;
    }
}

// ---- the dispatcher ------------------------------------------------------------------------------

long PanelNavigation::Fn(int selector, long a, long b, long c, long d)
{
    switch (selector) {
    // Here a is the lower index, c the upper one, and a nonzero d repeats the action of a tab
    // already selected. A negative c passes the test on purpose: it leaves the choice of sub-tab
    // to the row.
    case 0:
        // Positions outside the rows are refused.
        if (a >= 0 && a < kRowTabs && c < kUpperTabs)
            SelectPosition(static_cast<int>(a), static_cast<int>(c), d != 0);
        return 0;
    case 1: {
        bool found = false;
        // Bit 0 of the program editor's value means two oscillators, so 1 and 3 both enable the
        // second one's tabs. Without host access the value is 0 and those tabs are disabled.
        const int mode = m_pAccess ? m_pAccess->GetControlValEx(GetProgramEditorID(), kEditorControl, &found) : 0;
        UpdateOscillatorTabs(m_current, nullptr, (mode & 1) != 0);
        Redraw();
        return 0;
    }
    case 2:
        Relayout();
        return 0;
    case 3:
        return m_mode;
    case 4:
        ChangeMode(b, c, d);
        return 0;
    case 5:
        return Position(m_current);
    case 6:
        // An index outside the rows answers 0, the same value as lower tab 0 with sub-tab 0.
        return b >= 0 && b < kRowCount ? Position(m_rows[b]) : 0;
    case 7:
        UpdateEXiEngines();
        return 0;
    case 8:
        // An unchanged flag does nothing. A changed one swaps the row at once only in program
        // mode, then opens lower tab 0 and sub-tab 0, as the old position belonged to the other
        // row. In other modes it waits for the next Relayout.
        if (b != m_exiFlag) {
            m_exiFlag = b;
            if (m_mode == 2) {
                Relayout();
                Fn(0, 0, 0, 0, 0);
            }
        }
        return 0;
    case 9:
        RestorePosition(static_cast<int>(a));
        return 0;
    case 10:
        return m_exiState;
    case 11:
        // b 0 and 1 stand for lower tabs 2 and 3, the positions UpdateEXiEngines enables and
        // disables, but here they are taken from the current row.
        if (b == 0 || b == 1)
            if (_Tab* tab = m_current->tabs[b + 2])
                tab->remembered = 0;
        return 0;
    case 12:
        return m_editorChoice;
    case 13:
        // Maps 0 to 3 onto tab identifiers 339 to 342; a of 2 gives 341.
        if (a >= 0 && a <= 3)
            EXiModeTab(339 + static_cast<int>(a));
        return 0;
    case 14: {
        // The mode comes from stored files and the device: one the bar has no row for is refused.
        if (b < 0 || b >= kModes)
            return 0;
        VTCallback* callback = Callback();
        DataFile* own = callback ? callback->GetDataFile() : nullptr;
        // Stores the mode asked for, before ChangeMode may fall back to the global one. The range
        // test above guarantees that it fits the byte.
        if (own && own->m_pXtra)
            own->m_pXtra->m_unused89[0] = static_cast<BYTE>(b);
        ChangeMode(b, c, d);
        return 0;
    }
    default:
        return 0;
    }
}

// Selects a lower tab and then its sub-tab, running the action of each. An empty slot ends it
// before anything changes.
void PanelNavigation::SelectPosition(int lower, int upper, bool again)
{
    _Tab* tab = m_current->tabs[lower];
    if (!tab)
        return;
    // Only a call without an upper index is refused for a disabled, hidden or already selected
    // tab. One that names a sub-tab goes on even when the lower tab is the selected one.
    if (upper < 0) {
        if (tab->disabled || tab->hidden || (!again && m_current->selected == lower))
            return;
    }
    // Set before the action runs, so that the action and the sub-row lookup after it see the new
    // tab.
    m_current->selected = static_cast<uint8_t>(lower);
    Redraw();
    ClickedOnTab(tab);
    // The action may have changed the rows: the sub-row is looked up again.
    _Row* sub = SubRowOf(m_current);
    if (!sub)
        return;
    if (upper >= 0)
        sub->selected = static_cast<uint8_t>(upper);
    // Forced, because the index was just stored as the selected one and an unforced click would be
    // ignored as a repeat.
    ClickUpperRowTab(sub->selected, true);
}

void PanelNavigation::UpdateOscillatorTabs(_Row* row, const _Tab* only, bool twoOscillators)
{
    // The second oscillator's tabs, by the lower tab that holds them.
    struct OscillatorTabs {
        uint16_t tab;
        int positions[3];
    };
    // Positions are indices into the sub-row, and -1 fills unused places: tab 67 has sub-tabs 4
    // and 5 switched, tab 69 only sub-tab 4.
    static const OscillatorTabs kTabs[] = {
        {67, {4, 5, -1}}, {68, {4, 5, 6}}, {69, {4, -1, -1}}, {70, {4, -1, -1}}, {71, {4, -1, -1}}};
    for (const _Tab* lower : row->tabs) {
        if (!lower || !lower->subRow || (only && lower->identifier != only->identifier))
            continue;
        for (const OscillatorTabs& entry : kTabs) {
            if (entry.tab != lower->identifier)
                continue;
            _Row* sub = lower->subRow;
            for (int position : entry.positions)
                if (position >= 0 && sub->tabs[position])
                    sub->tabs[position]->disabled = twoOscillators ? 0 : 1;
            const _Tab* selected = sub->tabs[sub->selected];
            // A selection left on a disabled sub-tab falls back to the first. Enabling the tabs
            // again does not bring the old selection back.
            if (!twoOscillators && selected && selected->disabled)
                sub->selected = 0;
        }
    }
}

// Picks the row for m_mode and repaints, without running any tab action; callers that need the
// page opened follow it with selector 0.
void PanelNavigation::Relayout()
{
    // The set list, combination, program and sequencer modes: the hub arranges the mode's
    // windows, and device input no control claims goes to the mode's editor.
    static const RowIndex kRows[4] = {kSetListRow, kCombiRow, kHD1Row, kSeqRow};
    if (m_mode >= 0 && m_mode < 4) {
        bool found = false;
        if (m_pAccess)
            m_pAccess->ExecuteFn(kHubControl, 24, m_mode, 0, 0, 0, &found);
        // The EXi row replaces the program row only in mode 2 with the flag set; with the flag 0,
        // mode 2 takes kHD1Row.
        m_current = m_rows[m_mode == 2 && m_exiFlag ? kEXiRow : kRows[m_mode]];
        // Not touched in global mode, so selector 12 then still answers the last of the other four
        // modes.
        m_editorChoice = m_mode;
    } else {
        m_current = m_rows[kGlobalRow];
    }
    Redraw();
    VTCallback* callback = Callback();
    // The mode control is repainted too, as the mode may have changed.
    if (VTControl* mode = callback ? callback->GetControl(kModeControl) : nullptr)
        mode->Invalidate(false);
}

// Enters mode b: settles the mode, arranges the windows, brings the editor forward and runs the
// current tab's action again. A c of 1 leaves out the macro and the mode's follow-up function; a d
// of 1 leaves out the set's send command.
void PanelNavigation::ChangeMode(long b, long c, long d)
{
    VTCallback* callback = Callback();
    if (b < 0 || b >= kModes || !callback || !m_pAccess)
        return;
    int mode = static_cast<int>(b);
    bool songNotice = false;
    // The song editor needs the set's songs: the first undefined one keeps the global mode.
    if (mode == 3 && callback->inGroup()) {
        VTDoc* set = callback->GetGrpDoc();
        auto* songs = set ? reinterpret_cast<VTDoc*>(set->SendMessage(kSetDocumentOf, kSongBank, 0)) : nullptr;
        // Without the song document nothing has been changed yet, so the old mode stays whole.
        if (!songs)
            return;
        for (int song = 0; song < kSongs; ++song)
            if (songs->SendMessage(kBankUndefined, static_cast<WPARAM>(song), 0) != 0) {
                mode = kGlobalMode;
                songNotice = true;
                break;
            }
    }
    // Stored before the windows and rows are handled, since Relayout and the click memory read
    // m_mode.
    m_mode = mode;
    bool found = false;
    for (int editor : {GetCombiEditorID(), GetSongEditorID()})
        m_pAccess->ExecuteFnEx(editor, kEditorControl, 119, 0, 0, 0, 0, &found);
    switch (mode) {
    case 0:
        m_pAccess->ExecuteFnEx(GetSetListEditorID(), kEditorControl, 36, 0, 0, 0, 0, &found);
        break;
    case 1:
    case 2:
    case 3: {
        // Indexed by mode: combination passes 1, program 0 and song 2. Entry 0 is filler, as mode
        // 0 has its own case.
        static const int kTables[4] = {0, 1, 0, 2};
        m_pAccess->ExecuteFnEx(m_globalEditor, kHubControl, 85, 0, kTables[mode], 0, 0, &found);
        break;
    }
    default:
        break;
    }
    HideAllWindowsExcept(0);
    Relayout();
    // Taken from the settled mode: a song request that fell back selects 9884, not 9934.
    const int editor = NautilusModeIDs[mode];
    // The global editor is selected below but neither raised nor shown here.
    if (mode != kGlobalMode) {
        callback->GrpToFront(editor);
        callback->GrpShow(editor);
    }
    callback->GrpSelect(editor);
    if (c != 1) {
        m_pAccess->ExecuteMacroWXYZEx(m_globalEditor, 43, 0, ModeMap[mode], 0, 0);
        switch (mode) {
        case 0:
            m_pAccess->ExecuteFnEx(editor, kEditorControl, 22, 0, 0, 0, 0, &found);
            break;
        case 1:
        case 3:
            m_pAccess->ExecuteFnEx(editor, kEditorControl, 99, 0, 0, 0, 0, &found);
            break;
        case 2:
            m_pAccess->ExecuteFnEx(editor, kProgramLibrary, 111, 0, 0, 0, 0, &found);
            break;
        default:
            break;
        }
    }
    VTBasics* basics = callback->GetVTBasics();
    if (basics && basics->MainUpdatePatch(-1) == 0) {
        // The set's command 20 takes the component in its second argument and the command (6,
        // send) in its third.
        if ((mode == 1 || mode == 2) && d != 1 && m_routing)
            callback->GrpCommand(20, editor, 6);
        if (VTDoc* set = SetDoc())
            set->SendMessage(kSetEditorActivated, static_cast<WPARAM>(editor), 0);
    }
    const _Row* sub = SubRowOf(m_current);
    // Passing an upper index of at least 0 matters: with a negative one SelectPosition would
    // refuse the tab, because it is already the selected one.
    Fn(0, m_current->selected, 0, sub ? sub->selected : 0, 0);
    if (songNotice && !inErrorMode) {
        // Raised before the transfer page opens, and lowered only when the box closes. A song
        // request arriving meanwhile still ends in global mode, but without a second box.
        inErrorMode = true;
        Fn(0, kTransferTab, 0, 0, 0);
        MessageBox(callback->GetWnd(),
                   "To access the Song Editor, the contents of the Song Bank needs to be loaded into "
                   "the editor.\n\nPlease use the Global Transfer page to select and load the Song Bank.",
                   "Song Editor", MB_OK);
        inErrorMode = false;
    }
}

// Packs the lower index into the low 16 bits and the sub-tab above them: lower 3 with sub-tab 2
// gives 131075. A tab without a sub-row gives just its lower index.
long PanelNavigation::Position(const _Row* row) const
{
    const _Row* sub = SubRowOf(row);
    return sub ? row->selected | static_cast<long>(sub->selected) << 16 : row->selected;
}

// Works on the EXi row even while another row is shown, so its tabs are right when it appears. A
// control value of 0 disables the tab of that part.
void PanelNavigation::UpdateEXiEngines()
{
    _Row* row = m_rows[kEXiRow];
    for (int part = 0; part < 2; ++part)
        if (_Tab* tab = row->tabs[2 + part])
            tab->disabled = ProgramControlValue(part == 0 ? 40570 : 40638) == 0 ? 1 : 0;
    Redraw();
}

void PanelNavigation::RestorePosition(int mode)
{
    // Only the mode in force can be restored. The comparison also keeps the index inside
    // m_remembered, as m_mode stays between 0 and 4.
    if (mode != m_mode)
        return;
    const int8_t* remembered = m_remembered[mode];
    // The third entry is the EXi state, used here as a lower tab index. Its action runs first, so
    // that the page is opened on top of that state.
    if (mode == 2 && m_exiFlag && remembered[2] >= 0 && remembered[2] < kRowTabs)
        ClickedOnTab(m_current->tabs[remembered[2]]);
    const int lower = remembered[0];
    const int upper = remembered[1];
    if (lower >= 0 && lower < kRowTabs && m_current->tabs[lower]) {
        const _Tab* tab = m_current->tabs[lower];
        // A tab that keeps the selection never becomes the selected one, so the action of the tab
        // now selected runs instead.
        if (tab->keepsSelection)
            tab = m_current->tabs[m_current->selected];
        else
            m_current->selected = static_cast<uint8_t>(lower);
        ClickedOnTab(tab);
        _Row* sub = tab ? SubRowOf(m_current) : nullptr;
        // An upper index of -1, meaning nothing remembered, leaves the sub-row as it is.
        if (sub && upper >= 0 && upper < kUpperTabs) {
            sub->selected = static_cast<uint8_t>(upper);
            ClickUpperRowTab(upper, true);
        }
    }
    Redraw();
}

// ---- clicks --------------------------------------------------------------------------------------

void PanelNavigation::LButtonDown(int, _VTPoint& point)
{
    // The bar takes y up to and including 65: from 33 on it is the lower row, above that the upper
    // one.
    if (point.y > kLowest)
        return;
    if (point.y >= kLowerTop) {
        // Tested before dividing, because integer division rounds toward zero and would turn a
        // slightly negative x into tab 0.
        if (point.x < 0)
            return;
        const int index = point.x / m_tabWidth;
        if (index >= kRowTabs || index == m_current->selected)
            return;
        _Tab* tab = m_current->tabs[index];
        if (!tab || tab->disabled || tab->hidden)
            return;
        // Read before the action, which may replace the rows and leave the tab pointer invalid.
        const bool keeps = tab->keepsSelection != 0;
        if (!keeps)
            m_current->selected = static_cast<uint8_t>(index);
        ClickedOnTab(tab);
        if (!keeps)
            if (_Row* sub = SubRowOf(m_current))
                ClickUpperRowTab(sub->selected, true);
        Redraw();
        return;
    }
    // The upper tabs start half a tab further right. With a width of 80, x 30 falls before the
    // first tab and x 130 gives (130 - 40) / 80, tab 1.
    const int x = point.x - m_tabWidth / 2;
    if (x < 0)
        return;
    ClickUpperRowTab(x / m_tabWidth, false);
    Redraw();
}

void PanelNavigation::LButtonUp(int, _VTPoint&)
{
    VTCallback* callback = Callback();
    // In a set, releasing the button selects the editor of the current mode again, since the click
    // itself landed in the bar's editor.
    if (callback && callback->inGroup())
        callback->GrpSelect(NautilusModeIDs[m_mode]);
}

void PanelNavigation::ClickUpperRowTab(int index, bool forced)
{
    if (index < 0 || index >= kUpperTabs)
        return;
    _Row* sub = SubRowOf(m_current);
    const _Tab* tab = sub ? sub->tabs[index] : nullptr;
    // A repeat of the selected sub-tab is ignored for mouse clicks but runs when forced, which is
    // how a newly chosen lower tab opens its page.
    if (!tab || tab->disabled || tab->hidden || (sub->selected == index && !forced))
        return;
    sub->selected = static_cast<uint8_t>(index);
    // The position is recorded before the action, which may change the rows. Refused clicks never
    // get this far, so they leave the memory alone.
    m_remembered[m_mode][0] = static_cast<int8_t>(m_current->selected);
    m_remembered[m_mode][1] = static_cast<int8_t>(index);
    // Without the EXi flag the state is cleared to -1, which makes RestorePosition skip that step.
    if (m_mode == 2)
        m_remembered[2][2] = m_exiFlag ? static_cast<int8_t>(m_exiState) : kNone;
    ClickedOnTab(tab);
}
