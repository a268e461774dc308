// What a click on a navigation tab does, by the tab's identifier: most tabs show one page of one
// editor of the set; some run a mode of a global sub-editor, enable or disable sibling tabs, or
// rebuild the EXi row.
#include <cstdint>

#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "hostshim/Arrays.h"
#include "panels/widgets/PanelNavigation/PanelNavigation.h"

using namespace Nautilus;

namespace {

// Turns a click on a navigation tab into calls on the editors. ClickedOnTab first brings the
// window of the current mode forward, then looks the tab up in one constant table and switches on
// the kind of action found there. The program, combination, song and set-list cases go through
// small helpers that address an editor by identifier when m_routing is set and otherwise act
// directly through m_pAccess. Wave-sequence, drum-kit and arpeggiator modes are addressed by
// identifier whatever m_routing says. The EXi cases also rebuild part of a tab row, with
// m_exiState recording which mode tab the row was built for.
constexpr int kHubControl = 11;
constexpr int kEditorControl = 10;
// Also addressed in the combination editor: tab 78 runs selector 28 of this control there after
// showing its page.
constexpr int kProgramLibrary = 1999;
// Same number as kEditorControl but a different use: this one is read as a value in the program
// editor, the other is the target of selectors in the set-list, combination and song editors.
constexpr int kOscillatorMode = 10;
constexpr int kEXiPartText = 40133;
// Indexed by EXi part, 0 or 1; the value read from the control is the engine number that indexes
// kEnginePanels and EXiTabSets.
constexpr int kEngineControls[2] = {40570, 40638};
constexpr int kDrumKitVoices = 5067;  // named by the drum kit's "Voice / Mixer" page; no editor of the set has it
constexpr BYTE kRecordWindowIds = 129;
constexpr int kHideWindow = 4;
// Holds the page number for both the global pages and the program pages; macro 30 follows it for
// the former and macro 20 for the latter.
constexpr int kPageVariable = 20;
// Shared by the combination and song editors, whose pages are shown the same way, through this
// variable and macro 48.
constexpr int kCombiPageVariable = 1000;
constexpr int kEffectVariable = 129;
constexpr int kEffectSource = 135;

// The act decides how the value and second fields of a table entry are read, so a new act needs
// both an entry here and a case in ClickedOnTab.
enum class Act : uint8_t {
    GlobalPage,
    EditorMode,
    WaveSequence,
    DrumKit,
    Arp,
    ProgramPage,
    ProgramFnThenPage,    // second: the selector of the program library run first
    ProgramEffect,        // variable 129 from variable 135, then page 28
    ProgramVar129,        // variable 129 = value, then page 29
    ProgramPageThenFn,    // second: the selector of the program library run after
    ProgramLibrary,       // the program library's selector (value), no page
    CombiPage,
    CombiEffect,          // variable 129 from 135 when routing, then page 38
    CombiVar129,          // variable 129 = value, then page = second
    CombiPageThenFn,      // page = value, then selector (second) of control 1999
    CombiLibrary,         // selector 80 of control 10, no page
    CombiUtilities,
    SongPage,
    SongEffect,
    SongVar129,
    SongLibrary,
    SetListPage,
    OscillatorMode,
    EnginePage,           // second: the engine
    DisplayAMS,
    EXiMode,
};

// One table entry. A field that the act does not use is 0. Tab 61, for example, is {61,
// ProgramVar129, 12, 0}: variable 129 becomes 12 and the page is the fixed 29, whereas tab 102
// carries its page, 31, in second.
struct Action {
    uint16_t tab;
    Act act;
    int16_t value;
    int16_t second;
};

// clang-format off
constexpr Action kActions[] = {
    // Global pages, editor modes and the sub-editors' modes.
    {1, Act::GlobalPage, 1, 0}, {2, Act::GlobalPage, 9, 0}, {3, Act::GlobalPage, 0, 0},
    {6, Act::GlobalPage, 2, 0}, {7, Act::GlobalPage, 3, 0}, {8, Act::GlobalPage, 4, 0},
    {9, Act::GlobalPage, 5, 0}, {10, Act::GlobalPage, 10, 0}, {418, Act::GlobalPage, 12, 0},
    {453, Act::GlobalPage, 13, 0}, {460, Act::GlobalPage, 15, 0},
    {20, Act::EditorMode, 4, 0}, {21, Act::EditorMode, 5, 0}, {419, Act::EditorMode, 8, 0},
    {477, Act::EditorMode, 9, 0},
    {11, Act::WaveSequence, 0, 0}, {12, Act::WaveSequence, 1, 0}, {133, Act::WaveSequence, 2, 0},
    {134, Act::WaveSequence, 3, 0}, {135, Act::WaveSequence, 4, 0}, {136, Act::WaveSequence, 5, 0},
    {457, Act::WaveSequence, 6, 0}, {458, Act::WaveSequence, 7, 0}, {483, Act::WaveSequence, 10, 0},
    {13, Act::DrumKit, 0, 0}, {15, Act::DrumKit, 1, 0}, {137, Act::DrumKit, 2, 0},
    {138, Act::DrumKit, 3, 0}, {456, Act::DrumKit, 4, 0},
    {478, Act::Arp, 0, 0}, {479, Act::Arp, 1, 0}, {480, Act::Arp, 2, 0}, {481, Act::Arp, 3, 0},
    {482, Act::Arp, 4, 0},
    // Program pages.
    {22, Act::ProgramPage, 47, 0}, {25, Act::ProgramPage, 23, 0}, {206, Act::ProgramPage, 23, 0},
    {26, Act::ProgramPage, 40, 0}, {27, Act::ProgramPage, 17, 0}, {28, Act::ProgramPage, 44, 0},
    {210, Act::ProgramPage, 44, 0}, {29, Act::ProgramPage, 45, 0}, {211, Act::ProgramPage, 45, 0},
    {30, Act::ProgramPage, 46, 0}, {212, Act::ProgramPage, 46, 0}, {31, Act::ProgramPage, 18, 0},
    {213, Act::ProgramPage, 18, 0}, {33, Act::ProgramPage, 15, 0}, {34, Act::ProgramPage, 13, 0},
    {35, Act::ProgramPage, 16, 0}, {36, Act::ProgramPage, 14, 0}, {37, Act::ProgramPage, 6, 0},
    {38, Act::ProgramPage, 7, 0}, {39, Act::ProgramPage, 8, 0}, {41, Act::ProgramPage, 9, 0},
    {42, Act::ProgramPage, 10, 0}, {43, Act::ProgramPage, 11, 0}, {45, Act::ProgramPage, 12, 0},
    {48, Act::ProgramPage, 19, 0}, {49, Act::ProgramPage, 0, 0}, {50, Act::ProgramPage, 1, 0},
    {51, Act::ProgramPage, 4, 0}, {52, Act::ProgramPage, 20, 0}, {53, Act::ProgramPage, 21, 0},
    {54, Act::ProgramPage, 5, 0}, {55, Act::ProgramPage, 27, 0}, {56, Act::ProgramPage, 24, 0},
    {228, Act::ProgramPage, 24, 0}, {59, Act::ProgramPage, 25, 0}, {231, Act::ProgramPage, 25, 0},
    {60, Act::ProgramPage, 26, 0}, {232, Act::ProgramPage, 26, 0}, {202, Act::ProgramPage, 59, 0},
    {208, Act::ProgramPage, 53, 0}, {209, Act::ProgramPage, 63, 0}, {215, Act::ProgramPage, 50, 0},
    {216, Act::ProgramPage, 51, 0}, {217, Act::ProgramPage, 52, 0}, {218, Act::ProgramPage, 55, 0},
    {227, Act::ProgramPage, 62, 0}, {463, Act::ProgramPage, 64, 0}, {467, Act::ProgramPage, 64, 0},
    {464, Act::ProgramPage, 65, 0}, {468, Act::ProgramPage, 65, 0}, {465, Act::ProgramPage, 66, 0},
    {469, Act::ProgramPage, 66, 0},
    {46, Act::ProgramFnThenPage, 2, 8}, {47, Act::ProgramFnThenPage, 3, 9},
    {58, Act::ProgramEffect, 28, 0}, {230, Act::ProgramEffect, 28, 0},
    {61, Act::ProgramVar129, 12, 0}, {62, Act::ProgramVar129, 13, 0}, {63, Act::ProgramVar129, 14, 0},
    {233, Act::ProgramVar129, 12, 0}, {234, Act::ProgramVar129, 13, 0}, {64, Act::ProgramVar129, 15, 0},
    {236, Act::ProgramVar129, 15, 0},
    {142, Act::ProgramPageThenFn, 48, 73}, {203, Act::ProgramPageThenFn, 60, 73},
    {207, Act::ProgramPageThenFn, 61, 5},
    {72, Act::ProgramLibrary, 68, 0}, {73, Act::ProgramLibrary, 68, 0},
    {349, Act::ProgramLibrary, 68, 0}, {350, Act::ProgramLibrary, 68, 0},
    // Combination pages.
    {74, Act::CombiPage, 61, 0}, {77, Act::CombiPage, 64, 0}, {79, Act::CombiPage, 56, 0},
    {81, Act::CombiPage, 58, 0}, {82, Act::CombiPage, 68, 0}, {83, Act::CombiPage, 59, 0},
    {85, Act::CombiPage, 52, 0}, {87, Act::CombiPage, 53, 0}, {89, Act::CombiPage, 54, 0},
    {90, Act::CombiPage, 55, 0}, {91, Act::CombiPage, 50, 0}, {94, Act::CombiPage, 51, 0},
    {96, Act::CombiPage, 35, 0}, {97, Act::CombiPage, 36, 0}, {100, Act::CombiPage, 39, 0},
    {101, Act::CombiPage, 30, 0}, {132, Act::CombiPage, 66, 0}, {141, Act::CombiPage, 67, 0},
    {471, Act::CombiPage, 80, 0}, {472, Act::CombiPage, 81, 0}, {473, Act::CombiPage, 82, 0},
    {99, Act::CombiEffect, 38, 0},
    {102, Act::CombiVar129, 12, 31}, {103, Act::CombiVar129, 13, 32},
    {104, Act::CombiVar129, 14, 33}, {105, Act::CombiVar129, 15, 34},
    {78, Act::CombiPageThenFn, 65, 28},
    {111, Act::CombiLibrary, 80, 0}, {112, Act::CombiLibrary, 80, 0},
    {459, Act::CombiUtilities, 70, 0},
    // Song pages.
    {143, Act::SongPage, 61, 0}, {146, Act::SongPage, 64, 0}, {147, Act::SongPage, 65, 0},
    {148, Act::SongPage, 56, 0}, {150, Act::SongPage, 58, 0}, {151, Act::SongPage, 68, 0},
    {152, Act::SongPage, 59, 0}, {154, Act::SongPage, 52, 0}, {156, Act::SongPage, 53, 0},
    {158, Act::SongPage, 54, 0}, {159, Act::SongPage, 55, 0}, {160, Act::SongPage, 50, 0},
    {163, Act::SongPage, 51, 0}, {165, Act::SongPage, 35, 0}, {166, Act::SongPage, 36, 0},
    {169, Act::SongPage, 39, 0}, {170, Act::SongPage, 30, 0}, {191, Act::SongPage, 66, 0},
    {192, Act::SongPage, 67, 0}, {450, Act::SongPage, 500, 0}, {451, Act::SongPage, 501, 0},
    {452, Act::SongPage, 502, 0}, {455, Act::SongPage, 506, 0}, {474, Act::SongPage, 80, 0},
    {475, Act::SongPage, 81, 0}, {476, Act::SongPage, 82, 0},
    {168, Act::SongEffect, 38, 0},
    {171, Act::SongVar129, 12, 31}, {172, Act::SongVar129, 13, 32},
    {173, Act::SongVar129, 14, 33}, {174, Act::SongVar129, 15, 34},
    {180, Act::SongLibrary, 80, 0}, {181, Act::SongLibrary, 80, 0},
    // Set-list pages.
    {195, Act::SetListPage, 0, 0}, {196, Act::SetListPage, 1, 0}, {197, Act::SetListPage, 2, 0},
    {198, Act::SetListPage, 3, 0}, {199, Act::SetListPage, 4, 0}, {200, Act::SetListPage, 5, 0},
    {462, Act::SetListPage, 6, 0},
    // The HD-1 row's oscillator tabs.
    {67, Act::OscillatorMode, 0, 0}, {68, Act::OscillatorMode, 0, 0}, {69, Act::OscillatorMode, 0, 0},
    {70, Act::OscillatorMode, 0, 0}, {71, Act::OscillatorMode, 0, 0},
    // Engine pages, by engine: AL-1, CX-3, STR-1, MS-20, PolySix, MOD-7, piano, EP-1.
    {247, Act::EnginePage, 0, 1}, {248, Act::EnginePage, 1, 1}, {242, Act::EnginePage, 2, 1},
    {244, Act::EnginePage, 3, 1}, {241, Act::EnginePage, 4, 1}, {246, Act::EnginePage, 5, 1},
    {237, Act::EnginePage, 6, 1}, {238, Act::EnginePage, 7, 1}, {239, Act::EnginePage, 8, 1},
    {240, Act::EnginePage, 9, 1}, {256, Act::EnginePage, 10, 1},
    {250, Act::EnginePage, 0, 2}, {253, Act::EnginePage, 1, 2}, {254, Act::EnginePage, 2, 2},
    {255, Act::EnginePage, 3, 2}, {252, Act::EnginePage, 4, 2},
    {279, Act::EnginePage, 0, 3}, {276, Act::EnginePage, 1, 3}, {277, Act::EnginePage, 2, 3},
    {272, Act::EnginePage, 3, 3}, {274, Act::EnginePage, 4, 3}, {271, Act::EnginePage, 5, 3},
    {269, Act::EnginePage, 6, 3}, {270, Act::EnginePage, 7, 3}, {260, Act::EnginePage, 8, 3},
    {261, Act::EnginePage, 9, 3}, {262, Act::EnginePage, 10, 3}, {263, Act::EnginePage, 11, 3},
    {264, Act::EnginePage, 12, 3}, {265, Act::EnginePage, 13, 3}, {266, Act::EnginePage, 14, 3},
    {267, Act::EnginePage, 15, 3}, {268, Act::EnginePage, 16, 3},
    {287, Act::EnginePage, 0, 4}, {288, Act::EnginePage, 1, 4}, {283, Act::EnginePage, 2, 4},
    {285, Act::EnginePage, 3, 4}, {290, Act::EnginePage, 4, 4}, {280, Act::EnginePage, 5, 4},
    {281, Act::EnginePage, 6, 4}, {282, Act::EnginePage, 7, 4},
    {292, Act::EnginePage, 0, 5}, {293, Act::EnginePage, 1, 5}, {294, Act::EnginePage, 2, 5},
    {296, Act::EnginePage, 3, 5}, {298, Act::EnginePage, 4, 5},
    {315, Act::EnginePage, 0, 6}, {317, Act::EnginePage, 1, 6}, {319, Act::EnginePage, 2, 6},
    {321, Act::EnginePage, 3, 6}, {323, Act::EnginePage, 4, 6}, {325, Act::EnginePage, 5, 6},
    {326, Act::EnginePage, 6, 6}, {324, Act::EnginePage, 7, 6}, {328, Act::EnginePage, 8, 6},
    {329, Act::EnginePage, 9, 6}, {330, Act::EnginePage, 10, 6}, {311, Act::EnginePage, 11, 6},
    {312, Act::EnginePage, 12, 6}, {313, Act::EnginePage, 13, 6}, {309, Act::EnginePage, 14, 6},
    {310, Act::EnginePage, 15, 6}, {302, Act::EnginePage, 16, 6}, {301, Act::EnginePage, 17, 6},
    {303, Act::EnginePage, 18, 6}, {304, Act::EnginePage, 19, 6}, {305, Act::EnginePage, 20, 6},
    {306, Act::EnginePage, 21, 6}, {307, Act::EnginePage, 22, 6}, {308, Act::EnginePage, 23, 6},
    {300, Act::EnginePage, 24, 6},
    {332, Act::EnginePage, 0, 7}, {461, Act::EnginePage, 5, 7},
    {335, Act::EnginePage, 0, 8}, {337, Act::EnginePage, 1, 8},
    {249, Act::DisplayAMS, 0, 0}, {257, Act::DisplayAMS, 0, 0}, {278, Act::DisplayAMS, 0, 0},
    {289, Act::DisplayAMS, 0, 0}, {297, Act::DisplayAMS, 0, 0}, {327, Act::DisplayAMS, 0, 0},
    {338, Act::DisplayAMS, 0, 0},
    {339, Act::EXiMode, 0, 0}, {340, Act::EXiMode, 0, 0}, {341, Act::EXiMode, 0, 0},
    {342, Act::EXiMode, 0, 0},
};
// clang-format on

const Action* FindAction(int tab)
{
    // A linear scan, because the table is grouped by act and not sorted by tab number; a binary
    // search would miss entries. If a number were listed twice, the earlier entry would win.
    for (const Action& action : kActions)
        if (action.tab == tab)
            return &action;
    // A tab without an entry is legal: the caller then stops after the window selection.
    return nullptr;
}

// The engine panels of the program editor, by engine value 1 to 8: the control, the selector
// that shows one of its pages and the one that selects the engine (EP-1 takes 0, then 3).
struct EnginePanel {
    // Fields are used by two callers: EnginePage runs pageSelector with a page number, while
    // ConfigureEXiEditor runs engineSelector when the row is rebuilt for a part.
    int control;
    int pageSelector;
    int engineSelector;
};
// Index 0 is a blank entry so that engine values index the table directly. Engine 2, for example,
// is control 20003 with selector 6 for pages and 7 for the engine.
constexpr EnginePanel kEnginePanels[9] = {
    {0, 0, 0},       {21005, 28, 29}, {20003, 6, 7},  {24999, 17, 18}, {29499, 13, 14},
    {27999, 10, 11}, {35999, 38, 39}, {38099, 6, 0},  {38100, 2, 0}};
// Doubles as the highest valid engine value, so it bounds the check in Engine as well as marking
// the engine that needs a second selector.
constexpr int kEP1 = 8;

// Must be checked before a value read from a control is used as an index: 0 and 9 both fail. Zero
// matters particularly, since EXiTabSets[0] is a real set, the one tab 340 shows, and not an empty
// one.
bool Engine(int value) { return value >= 1 && value <= kEP1; }

}  // namespace

// ---- the action of a tab -------------------------------------------------------------------------

void PanelNavigation::ClickedOnTab(const _Tab* tab)
{
    // The cases below use m_pAccess without further checks, so this test covers them.
    if (!tab || !m_pAccess)
        return;
    const int id = tab->identifier;
    // Done before the table lookup, so a main-row tab with no action still selects its window.
    // Sub-row tabs skip it.
    if (!tab->subRow)
        SelectModeWindow(id);
    const Action* action = FindAction(id);
    if (!action)
        return;
    const int value = action->value;
    const int second = action->second;
    const int program = GetProgramEditorID();
    const int combi = GetCombiEditorID();
    const int song = GetSongEditorID();
    switch (action->act) {
    case Act::GlobalPage:
        // No editor is the target here, so 0 is passed; the global editor's own window is spared
        // by HideAllWindowsExcept itself. The page is then set on the current access, without
        // routing.
        HideAllWindowsExcept(0);
        m_pAccess->SetVar(kPageVariable, value);
        m_pAccess->ExecuteMacro(30);
        break;
    case Act::EditorMode: {
        bool found = false;
        // The mode number goes in as the first argument of selector 24. The found flag is not
        // examined, so a missing control passes silently.
        m_pAccess->ExecuteFn(kHubControl, 24, value, 0, 0, 0, &found);
        break;
    }
    case Act::WaveSequence:
        WaveSequenceMode(value);
        break;
    case Act::DrumKit:
        DrumKitMode(value);
        break;
    case Act::Arp:
        ArpMode(value);
        break;
    case Act::ProgramPage:
        BeginOn(program);
        ShowPage(program, value);
        break;
    case Act::ProgramFnThenPage:
        BeginOn(program);
        // The selector runs before the page is shown. Tab 46, for example, runs selector 8 of
        // control 1999 and then shows page 2.
        FnOn(program, kProgramLibrary, second, 0, 0);
        ShowPage(program, value);
        break;
    case Act::ProgramEffect:
        BeginOn(program);
        // Copies variable 135 into 129 before the page appears, so the page opens on the value 135
        // holds. Unlike the combination and song case, this happens with or without routing.
        SetVarOn(program, kEffectVariable, GetVarOn(program, kEffectSource));
        ShowPage(program, value);
        break;
    case Act::ProgramVar129:
        BeginOn(program);
        SetVarOn(program, kEffectVariable, value);
        ShowPage(program, 29);
        break;
    case Act::ProgramPageThenFn:
        BeginOn(program);
        // The reverse order of ProgramFnThenPage: tab 142 shows page 48 first and then runs
        // selector 73.
        ShowPage(program, value);
        FnOn(program, kProgramLibrary, second, 0, 0);
        break;
    case Act::ProgramLibrary:
        BeginOn(program);
        FnOn(program, kProgramLibrary, value, 0, 0);
        break;
    case Act::CombiPage:
    case Act::SongPage: {
        const int editor = action->act == Act::CombiPage ? combi : song;
        BeginOn(editor);
        ShowPage(editor, value);
        break;
    }
    case Act::CombiEffect:
    case Act::SongEffect: {
        const int editor = action->act == Act::CombiEffect ? combi : song;
        BeginOn(editor);
        // Without routing, variable 129 keeps its present value and the page is simply shown.
        if (m_routing)
            SetVarOn(editor, kEffectVariable, GetVarOn(editor, kEffectSource));
        ShowPage(editor, value);
        break;
    }
    case Act::CombiVar129:
    case Act::SongVar129: {
        const int editor = action->act == Act::CombiVar129 ? combi : song;
        BeginOn(editor);
        // Tab 104, for example, sets variable 129 to 14 and then shows page 33; the song tab 173
        // does the same in the song editor.
        SetVarOn(editor, kEffectVariable, value);
        ShowPage(editor, second);
        break;
    }
    case Act::CombiPageThenFn:
        BeginOn(combi);
        ShowPage(combi, value);
        FnOn(combi, kProgramLibrary, second, 0, 0);
        break;
    case Act::CombiLibrary:
    case Act::SongLibrary: {
        const int editor = action->act == Act::CombiLibrary ? combi : song;
        BeginOn(editor);
        FnOn(editor, kEditorControl, value, 0, 0);
        break;
    }
    case Act::CombiUtilities:
        // Sets the same variable and runs the same macro as ShowPage, but spelled out because
        // selector 115 has to run between the two, and selector 80 before them.
        BeginOn(combi);
        FnOn(combi, kEditorControl, 80, 0, 0);
        SetVarOn(combi, kCombiPageVariable, value);
        FnOn(combi, kEditorControl, 115, 0, 0);
        MacroOn(combi, 48);
        break;
    case Act::SetListPage:
        // The first slots' page acts outside a set only in the set-list editor itself.
        if (id == 195 && !m_routing && OwnEditorId() != GetSetListEditorID())
            break;
        BeginOn(GetSetListEditorID());
        ShowPage(GetSetListEditorID(), value);
        break;
    case Act::OscillatorMode:
        // Reads only: the sub-tab's page that follows hides the other windows.
        UpdateOscillatorTabs(m_rows[kHD1Row], tab, (ControlValueOn(program, kOscillatorMode) & 1) != 0);
        break;
    case Act::EnginePage:
        BeginOn(program);
        // The page number is the second argument of the selector. Tab 253 is {value 1, second 2},
        // so it calls control 20003 with selector 6 and arguments 0 and 1.
        FnOn(program, kEnginePanels[second].control, kEnginePanels[second].pageSelector, 0, value);
        break;
    case Act::DisplayAMS:
        DisplayAMS();
        break;
    case Act::EXiMode:
        // Takes the identifier and not the tab, since the row's tabs may be deleted and copied
        // anew during the call.
        EXiModeTab(id);
        break;
    }
}

// Picks the editor window by m_mode: 0 set list, 1 combination, 2 program, 3 song, and in other
// modes by the tab itself. Tabs 200, 141, 142 and 192 are the exceptions of their modes and leave
// the selection as it is, as does a global tab not named in the default branch.
void PanelNavigation::SelectModeWindow(int id)
{
    VTCallback* callback = Callback();
    if (!callback)
        return;
    int editor = 0;
    switch (m_mode) {
    case 0:
        editor = id != 200 ? GetSetListEditorID() : 0;
        break;
    case 1:
        editor = id != 141 ? GetCombiEditorID() : 0;
        break;
    case 2:
        editor = id != 142 ? GetProgramEditorID() : 0;
        break;
    case 3:
        editor = id != 192 ? GetSongEditorID() : 0;
        break;
    default:
        if (id == 11 || id == 12)
            editor = GetWavesequenceEditorID();
        else if (id == 13)
            editor = GetDrumEditorID();
        else if (id == 478 || id == 479)
            editor = GetArpEditorID();
        break;
    }
    // Zero stands for no window to select.
    if (editor != 0)
        callback->GrpSelect(editor);
}

// Asks the set document for the identifiers of its windows and hides them one by one, sparing the
// given editor and the global editor. Does nothing when there is no callback, set document or set
// window, so a panel used outside a set is unaffected.
void PanelNavigation::HideAllWindowsExcept(int identifier)
{
    VTCallback* callback = Callback();
    VTDoc* set = SetDoc();
    if (!callback || !set || !callback->GetSetWindow())
        return;
    CDWordArray ids;
    Message record = {};
    record.m_code = kRecordWindowIds;
    // The document fills the local array through this pointer. SendMessage returns after the
    // message is handled, so the array outlives its use and can be read right after the call.
    record.m_args[0] = &ids;
    set->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
    for (int i = 0; i < ids.GetSize(); ++i) {
        const int id = static_cast<int>(ids[i]);
        if (id != identifier && id != m_globalEditor)
            callback->GrpCommand(kHideWindow, 0, id);
    }
}

// ---- routing -------------------------------------------------------------------------------------

void PanelNavigation::BeginOn(int editor)
{
    // Called first by the cases that show a page, so the other windows are gone before the target
    // is changed. Without routing there are no sibling windows to manage.
    if (m_routing)
        HideAllWindowsExcept(editor);
}

// The first of five helpers with one pattern: routed calls name the editor, unrouted calls ignore
// the editor argument and act on the current access. The success flag is dropped, so a failed
// write goes unnoticed by the caller.
void PanelNavigation::SetVarOn(int editor, int variable, int value)
{
    bool done = false;
    if (m_routing)
        m_pAccess->SetVarEx(editor, variable, value, &done);
    else
        m_pAccess->SetVar(variable, value);
}

int PanelNavigation::GetVarOn(int editor, int variable)
{
    bool found = false;
    // The found flag is not passed on: a caller cannot tell a variable that holds 0 from a lookup
    // that failed and returned 0.
    return m_routing ? m_pAccess->GetVarEx(editor, variable, &found) : m_pAccess->GetVar(variable);
}

void PanelNavigation::MacroOn(int editor, int macro)
{
    bool ran = false;
    if (m_routing)
        m_pAccess->ExecuteMacroEx(editor, macro, &ran);
    else
        m_pAccess->ExecuteMacro(macro);
}

// Passes on two arguments, a and b; the remaining two that the access interface takes are fixed at
// 0.
void PanelNavigation::FnOn(int editor, int control, int selector, int a, int b)
{
    bool found = false;
    if (m_routing)
        m_pAccess->ExecuteFnEx(editor, control, selector, a, b, 0, 0, &found);
    else
        m_pAccess->ExecuteFn(control, selector, a, b, 0, 0, &found);
}

int PanelNavigation::ControlValueOn(int editor, int control)
{
    bool found = false;
    return m_routing ? m_pAccess->GetControlValEx(editor, control, &found) : m_pAccess->GetControlVal(control);
}

// Shows a page in the way its editor expects. Program pages use variable 20 and macro 20, set-list
// pages go as the second argument of selector 11, and the rest, combination and song, use variable
// 1000 and macro 48. The variable is written before the macro runs, so the macro finds the new
// page number.
void PanelNavigation::ShowPage(int editor, int page)
{
    if (editor == GetProgramEditorID()) {
        SetVarOn(editor, kPageVariable, page);
        MacroOn(editor, 20);
    } else if (editor == GetSetListEditorID()) {
        FnOn(editor, kEditorControl, 11, 0, page);
    } else {
        SetVarOn(editor, kCombiPageVariable, page);
        MacroOn(editor, 48);
    }
}

// ---- the global sub-editors ----------------------------------------------------------------------

void PanelNavigation::SubEditorMode(int editor, int variable, int macro, int mode)
{
    HideAllWindowsExcept(editor);
    if (VTCallback* callback = Callback()) {
        callback->GrpShow(editor);
        callback->GrpToFront(editor);
    }
    bool done = false;
    m_pAccess->SetVarEx(editor, variable, mode, &done);
    m_pAccess->ExecuteMacroEx(editor, macro, &done);
}

void PanelNavigation::WaveSequenceMode(int mode) { SubEditorMode(GetWavesequenceEditorID(), 20, 30, mode); }

void PanelNavigation::DrumKitMode(int mode)
{
    if (mode == 1) {
        bool found = false;
        m_pAccess->ExecuteFnEx(kDrumKitVoices, 364, 6, 0, 0, 0, 0, &found);
    }
    SubEditorMode(GetDrumEditorID(), 3, 48, mode);
}

void PanelNavigation::ArpMode(int mode) { SubEditorMode(GetArpEditorID(), 0, 47, mode); }

// ---- the EXi row ---------------------------------------------------------------------------------

void PanelNavigation::DisplayAMS()
{
    const int program = GetProgramEditorID();
    BeginOn(program);
    // The page is stored without running the page macro: the program library shows it.
    SetVarOn(program, kPageVariable, 56 + (m_exiState & 1));
    FnOn(program, kProgramLibrary, 22, 0, 0);
    FnOn(program, kProgramLibrary, 65, 0, 0);
}

// Switches the EXi row between its four mode tabs. Afterwards m_exiState is 0 for tab 339, 1 for
// 340, 2 for 341 and 3 for 342, which is also the index of the mode tab in the row. The position
// within the row is kept in that mode tab's remembered field.
void PanelNavigation::EXiModeTab(int identifier)
{
    _Row* row = m_rows[kEXiRow];
    switch (identifier) {
    case 339:
        DeleteExiTabs();
        Redraw();
        m_exiState = 0;
        break;
    case 340: {
        // The row already shows this set, so rebuilding it would lose the current position.
        if (m_exiState == 1)
            break;
        // Must come before m_exiState changes, because the position is stored under the mode being
        // left.
        StoreEXiState();
        DeleteExiTabs();
        for (int i = 0; i < kEXiTabs; ++i) {
            // An entry with identifier 0 is an unused slot and becomes a null position in the
            // template row.
            _Tab* tab = &EXiTabSets[0][i];
            RowEXiMode.tabs[kFirstEXiTab + i] = tab->identifier != 0 ? tab : nullptr;
        }
        CopyExiTabs();
        m_exiState = 1;
        const int remembered = row->tabs[1] ? row->tabs[1]->remembered : 0;
        // The low four bits are the tab position and the high four the sub-position: 37 splits
        // into 5 and 2. Zero means nothing has been stored yet, so the first EXi tab is opened
        // instead.
        if (remembered != 0)
            Fn(0, remembered & 15, 0, remembered >> 4, 0);
        else
            Fn(0, kFirstEXiTab, 0, 0, 0);
        Redraw();
        break;
    }
    case 341:
    case 342: {
        const int part = identifier - 341;
        const int program = GetProgramEditorID();
        BeginOn(program);
        const char* text = part == 0 ? "EXi1" : "EXi2";
        if (m_routing)
            m_pAccess->SetControlTextEx(program, kEXiPartText, text);
        else
            m_pAccess->SetControlText(kEXiPartText, text);
        // Stored before ConfigureEXiEditor changes m_exiState. When the same part is clicked
        // again, that call returns early and the position just stored is restored below.
        StoreEXiState();
        ConfigureEXiEditor(part);
        const _Tab* tab = row->tabs[2 + part];
        // A rebuild has already opened the first EXi tab; this second call moves on to the
        // remembered one if there is one.
        if (tab && tab->remembered != 0)
            Fn(0, tab->remembered & 15, 0, tab->remembered >> 4, 0);
        break;
    }
    default:
        break;
    }
}

void PanelNavigation::StoreEXiState()
{
    // The state is used as an index into the row, so a value outside 0 to 3 is ignored.
    if (m_exiState < 0 || m_exiState > 3)
        return;
    const long position = Fn(5, 0, 0, 0, 0);
    // Packs two numbers into one byte: bits 16 to 23 of the position go to the high four bits and
    // the low byte, modulo 16, to the low four. A position of 0x20005 gives 2 * 16 + 5 = 37. A
    // sub-position above 15 would lose its upper bits in the cast.
    if (_Tab* tab = m_rows[kEXiRow]->tabs[m_exiState])
        tab->remembered = static_cast<uint8_t>(((position >> 16) & 0xFF) * 16 + (position & 0xFF) % 16);
}

int PanelNavigation::ProgramControlValue(int control)
{
    bool found = false;
    // The choice here rests on whether the panel has an editor identifier of its own, not on
    // m_routing as in ControlValueOn.
    return OwnEditorId() != 0 ? m_pAccess->GetControlValEx(GetProgramEditorID(), control, &found)
                              : m_pAccess->GetControlVal(control);
}

// Rebuilds the row for EXi part 0 or 1 according to the engine now chosen for it, then tells the
// program editor which part and engine to show. The tests on Engine guard the table lookups, and
// with an unknown engine the engine selector is skipped too.
void PanelNavigation::ConfigureEXiEditor(int part)
{
    // States 2 and 3 stand for parts 0 and 1. Returning here means an engine changed while its
    // part is already shown is not picked up by clicking the same tab.
    if (m_exiState == part + 2)
        return;
    DeleteExiTabs();
    const int engine = ProgramControlValue(kEngineControls[part]);
    // An engine the bar does not know leaves the positions empty rather than offering the pages
    // of the engine shown last.
    for (int i = 0; i < kEXiTabs; ++i) {
        _Tab* tab = Engine(engine) ? &EXiTabSets[engine][i] : nullptr;
        RowEXiMode.tabs[kFirstEXiTab + i] = tab && tab->identifier != 0 ? tab : nullptr;
    }
    CopyExiTabs();
    m_exiState = part + 2;
    Redraw();
    const int program = GetProgramEditorID();
    FnOn(program, kProgramLibrary, 47, 0, part);
    if (Engine(engine)) {
        const EnginePanel& panel = kEnginePanels[engine];
        FnOn(program, panel.control, panel.engineSelector, 0, 0);
        // EP-1 has engineSelector 0 in the table and needs selector 3 of the same control, 38100,
        // after it.
        if (engine == kEP1)
            FnOn(program, panel.control, 3, 0, 0);
    }
    Fn(0, kFirstEXiTab, 0, 0, 0);
}

// Fills the row from the template RowEXiMode. The template points into the shared EXiTabSets,
// while the row holds copies that it deletes itself; putting template pointers in the row directly
// would have DeleteTab act on the shared sets.
void PanelNavigation::CopyExiTabs()
{
    _Row* row = m_rows[kEXiRow];
    for (int i = kFirstEXiTab; i < kRowTabs; ++i) {
        DeleteTab(row->tabs[i]);
        row->tabs[i] = CopyTab(RowEXiMode.tabs[i]);
    }
}

void PanelNavigation::DeleteExiTabs()
{
    _Row* row = m_rows[kEXiRow];
    for (int i = kFirstEXiTab; i < kRowTabs; ++i) {
        DeleteTab(row->tabs[i]);
        // Cleared at once, because CopyExiTabs passes the same positions to DeleteTab again and a
        // stale pointer would be deleted twice.
        row->tabs[i] = nullptr;
    }
}
