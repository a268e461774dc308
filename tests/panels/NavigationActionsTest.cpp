// The navigation bar's tab actions over the shipped Nautilus set in real documents: the global
// editor's bar (control 1294) works on the set's editors by their identifiers, the program
// editor's own bar (control 9) on its own editor; a page shows as the editor's layer of that
// page and goes to the device as the page macro's request. The program editor's engine panels
// and its library are recorders here; macro runs reach the documents as in the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "editor/VTEditDoc.h"
#include "midi/VTMacroHost.h"
#include "tests/support/panels/NautilusSet.h"

namespace navigation_actions {

using tvtest::Bytes;

constexpr WORD kGlobal = 9884;
constexpr WORD kCombi = 9887;
constexpr WORD kProgram = 9902;
constexpr WORD kSong = 9934;
constexpr WORD kDrumKit = 9936;
constexpr WORD kWaveSequence = 9952;
constexpr WORD kArp = 10000;
constexpr WORD kSongBank = 9935;
constexpr int kPageLayer = 100;

// What the program editor's libraries are asked: "<control> <selector> a,b".
struct Recorder : VTCustomInterface {
    Recorder(std::vector<std::string>& log, int control) : m_log(log), m_control(control) {}
    long Fn(int selector, long a, long b, long, long) override
    {
        m_log.push_back(std::to_string(m_control) + " " + std::to_string(selector) + " " + std::to_string(a) + "," +
                        std::to_string(b));
        return 0;
    }
    std::vector<std::string>& m_log;
    int m_control;
};

// The device's request of page `page` from an editor's page macro.
Bytes PageRequest(int macro, int page)
{
    return {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x74, static_cast<BYTE>(macro >> 7), static_cast<BYTE>(macro & 0x7F),
            static_cast<BYTE>(page & 0x7F), static_cast<BYTE>(page >> 7), 0x00, 0x00, 0xF7};
}

class NavigationActions : public tvtest::NautilusSetTest {
protected:
    void SetUp() override
    {
        // The page macros show their layers in the editors' documents, as in the program.
        InstallDocumentMacros();
        NautilusSetTest::SetUp();
        if (HasFatalFailure())
            return;
        for (WORD id : {kGlobal, kCombi, kProgram, kSong, kDrumKit, kWaveSequence, kArp})
            ASSERT_NE(set.Editor(id), nullptr) << id;
        VTCustomControl* bar = set.Custom(kGlobal, 1294);
        VTCustomControl* own = set.Custom(kProgram, 9);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(own, nullptr);
        global = bar->GetCustomInterface();
        program = own->GetCustomInterface();
        ASSERT_NE(global, nullptr);
        ASSERT_NE(program, nullptr);
        for (int id : {1999, 21005, 20003, 24999, 29499, 27999, 35999, 38099, 38100}) {
            VTCustomControl* panel = set.Custom(kProgram, id);
            ASSERT_NE(panel, nullptr) << id;
            // The program editor's own library gives way to the recorder; the engines' come later.
            if (id == 1999)
                delete panel->m_pLibrary;
            else
                ASSERT_EQ(panel->m_pLibrary, nullptr) << id;
            panel->m_pLibrary = new Recorder(calls, id);
            panel->m_pLibrary->m_pAccess = &panel->m_access;
        }
    }

    void TearDown() override { SetMacroDocuments({}); }

    void SetControl(WORD editor, int id, int value)
    {
        VTControl* control = set.Editor(editor)->m_controls.GetControlByID(id);
        ASSERT_NE(control, nullptr) << id;
        control->SetVal(value, false, control->GetCommon(-1), 0, false, false, false);
    }
    int Var(WORD editor, int n) { return static_cast<int>(set.Editor(editor)->SendMessage(33166, static_cast<WPARAM>(n), 0)); }
    // The page layers of an editor that show, as page numbers.
    std::vector<int> Pages(WORD editor)
    {
        std::vector<int> shown;
        for (int page = 0; page <= 506; ++page)
            if (set.Editor(editor)->GetLayerState(kPageLayer + page) != 0 && HasPage(editor, page))
                shown.push_back(page);
        return shown;
    }
    bool HasPage(WORD editor, int page)
    {
        const VTControlArray& controls = set.Editor(editor)->m_controls;
        for (int i = 0; i < controls.GetSize(); ++i)
            if (controls.GetAt(i)->m_layer == kPageLayer + page)
                return true;
        return false;
    }
    // The page requests sent since the last look.
    std::vector<Bytes> Requests()
    {
        std::vector<Bytes> found;
        for (size_t i = seen; i < set.record->sends.size(); ++i)
            if (set.record->sends[i].size() == 14 && set.record->sends[i][6] == 0x74)
                found.push_back(set.record->sends[i]);
        seen = set.record->sends.size();
        return found;
    }
    std::pair<long, long> Position(VTCustomInterface* bar)
    {
        const long position = bar->Fn(5, 0, 0, 0, 0);
        return {position & 0xFF, position >> 16 & 0xFF};
    }
    // The HD-1 program mode, or the EXi one, without a word to the device.
    void ProgramMode(bool exi)
    {
        global->Fn(8, 0, exi ? 1 : 0, 0, 0);
        global->Fn(4, 0, 2, 1, 1);
        calls.clear();
        Requests();
    }

    VTCustomInterface* global = nullptr;
    VTCustomInterface* program = nullptr;
    std::vector<std::string> calls;
    size_t seen = 0;
};

TEST_F(NavigationActions, PagesOfEachEditor)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        WORD editor;
        int variable;
        int value;
        std::vector<Bytes> requests;
    };
    const Case cases[] = {
        {"a global page in the global editor", [&] { global->Fn(0, 1, 0, 0, 0); }, kGlobal, 20, 0,
         {PageRequest(30, 0)}},
        {"a global sub-editor's mode", [&] { global->Fn(0, 4, 0, 1, 0); }, kWaveSequence, 20, 1,
         {PageRequest(30, 1)}},
        {"the drum kit's voices", [&] { global->Fn(0, 5, 0, 1, 0); }, kDrumKit, 3, 1, {PageRequest(48, 1)}},
        {"an arpeggio bank", [&] { global->Fn(0, 6, 0, 4, 0); }, kArp, 0, 4, {PageRequest(47, 4)}},
        {"a program page, through the set", [&] {
             ProgramMode(false);
             global->Fn(0, 2, 0, 0, 0);  // "OSC1" "Basic"
         },
         kProgram, 20, 15, {PageRequest(20, 15)}},
        {"a program page from the program editor's own bar", [&] { program->Fn(0, 2, 0, 1, 0); }, kProgram,
         20, 13, {PageRequest(20, 13)}},
        {"a combination effect with its variable", [&] {
             global->Fn(4, 0, 1, 1, 1);
             Requests();
             global->Fn(0, 9, 0, 2, 0);  // "MFX" "2"
         },
         kCombi, 1000, 32, {PageRequest(48, 32)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Requests();
        c.run();
        EXPECT_EQ(Var(c.editor, c.variable), c.value);
        EXPECT_EQ(Pages(c.editor), std::vector<int>{c.value});
        EXPECT_EQ(Requests(), c.requests);
    }
    EXPECT_EQ(Var(kCombi, 129), 13);
    // The program editor's own bar keeps to its own editor: a combination tab there sets the
    // program editor's page variable, not the combination editor's.
    program->Fn(4, 0, 1, 1, 1);
    EXPECT_EQ(Var(kProgram, 1000), 61);
    EXPECT_EQ(Var(kCombi, 1000), 32);
    EXPECT_TRUE(set.record->boxes.empty());
}

TEST_F(NavigationActions, TheSequencerNeedsTheSongsLoaded)
{
    // The shipped set's songs are not defined: the global mode's transfer page and one box.
    global->Fn(4, 0, 3, 0, 0);
    EXPECT_EQ(global->Fn(3, 0, 0, 0, 0), 4);
    EXPECT_EQ(Var(kGlobal, 20), 12);
    EXPECT_EQ(Pages(kGlobal), std::vector<int>{12});
    ASSERT_EQ(set.record->boxes.size(), 1u);
    EXPECT_EQ(set.record->boxes[0].substr(0, 25), "Song Editor / To access t");
    // Loaded, the song editor shows its first page; an audio track page goes above 127.
    DataFile* songs = set.Bank(kSongBank);
    ASSERT_NE(songs, nullptr);
    std::fill(songs->m_pBdef, songs->m_pBdef + songs->m_bdefLen, 0);
    GetXtra(songs)->m_notDefined = 0;
    Requests();
    global->Fn(4, 0, 3, 1, 1);
    EXPECT_EQ(global->Fn(3, 0, 0, 0, 0), 3);
    EXPECT_EQ(Var(kSong, 1000), 61);
    global->Fn(0, 1, 0, 1, 0);  // "Audio" "Track EQ"
    EXPECT_EQ(Var(kSong, 1000), 500);
    EXPECT_EQ(Pages(kSong), std::vector<int>{500});
    EXPECT_EQ(Requests(), (std::vector<Bytes>{PageRequest(48, 61), PageRequest(48, 500)}));
    EXPECT_EQ(set.record->boxes.size(), 1u);
}

// A mode change asked of the bar goes to the device as the device's own mode number.
TEST_F(NavigationActions, ModeChangesSendTheDevicesModeNumber)
{
    const std::pair<long, BYTE> cases[] = {{0, 9}, {1, 0}, {2, 2}, {4, 7}};
    for (const auto& [mode, device] : cases) {
        SCOPED_TRACE(mode);
        const size_t before = set.record->sends.size();
        global->Fn(4, 0, mode, 0, 1);
        const Bytes change = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x4E, device, 0xF7};
        EXPECT_EQ(std::count(set.record->sends.begin() + static_cast<long>(before), set.record->sends.end(), change), 1);
    }
}

TEST_F(NavigationActions, FilterTabsFollowTheOscillatorMode)
{
    ProgramMode(false);
    SetControl(kProgram, 10, 1);  // two oscillators
    global->Fn(0, 3, 0, 5, 0);    // "Filter2" "Mod."
    EXPECT_EQ(Position(global), (std::pair{3L, 5L}));
    EXPECT_EQ(Var(kProgram, 20), 11);
    SetControl(kProgram, 10, 2);  // one again: back to "Filter1"
    global->Fn(0, 3, 0, -1, 1);
    EXPECT_EQ(Position(global), (std::pair{3L, 0L}));
    EXPECT_EQ(Var(kProgram, 20), 7);
    SetControl(kProgram, 10, 3);  // two: enabled, the selection left alone
    global->Fn(0, 3, 0, -1, 1);
    EXPECT_EQ(Position(global), (std::pair{3L, 0L}));
    global->Fn(0, 3, 0, 6, 0);  // "Filter2" "EG"
    EXPECT_EQ(Var(kProgram, 20), 12);
    SetControl(kProgram, 10, 0);  // one: off "Filter2" "EG", and no page from it
    global->Fn(0, 3, 0, -1, 1);
    EXPECT_EQ(Position(global), (std::pair{3L, 0L}));
    global->Fn(0, 3, 0, 6, 0);
    EXPECT_EQ(Var(kProgram, 20), 7);
}

TEST_F(NavigationActions, EXiPartsAndEngines)
{
    SetControl(kProgram, 40570, 1);  // AL-1
    SetControl(kProgram, 40638, 4);  // MS-20
    ProgramMode(true);
    EXPECT_EQ(Var(kProgram, 20), 59);  // the EXi program's "Main"

    // "EXi 1": the part's library, the engine chosen on its panel, its first page.
    global->Fn(13, 2, 0, 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"1999 47 0,0", "21005 29 0,0", "21005 28 0,6"}));
    global->Fn(0, 5, 0, 1, 0);  // "Filter" "Mod"
    // "EXi 1" again: no rebuild, back where it was.
    calls.clear();
    global->Fn(13, 2, 0, 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"21005 28 0,10"}));
    EXPECT_EQ(Position(global), (std::pair{5L, 1L}));

    // "Common" after an engine: its first tab, nothing at position 7.
    global->Fn(13, 1, 0, 0, 0);
    EXPECT_EQ(Position(global), (std::pair{4L, 0L}));
    EXPECT_EQ(Var(kProgram, 20), 53);
    calls.clear();
    global->Fn(0, 7, 0, 0, 0);
    EXPECT_EQ(Position(global), (std::pair{4L, 0L}));
    global->Fn(0, 8, 0, 0, 0);  // "IFX": the effects loaded, the page switched by the library
    EXPECT_EQ(calls, (std::vector<std::string>{"1999 68 0,0", "1999 22 0,0"}));
    EXPECT_EQ(Var(kProgram, 20), 62);

    // "EXi 2", the MS-20: "EG" and "Patch Panel" each open their own pages.
    calls.clear();
    global->Fn(13, 3, 0, 0, 0);
    global->Fn(0, 7, 0, 1, 0);
    global->Fn(0, 6, 0, 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"1999 47 0,1", "29499 14 0,0", "29499 13 0,5", "29499 13 0,3",
                                               "29499 13 0,7"}));
    // The part shown follows into the AMS display: EXi 2's AMS page, without its macro.
    Requests();
    global->Fn(0, 9, 0, 0, 0);
    EXPECT_EQ(Var(kProgram, 20), 57);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(NavigationActions, EnginesWithFewOrNoTabs)
{
    struct Case {
        int engine;
        std::vector<std::string> calls;  // EXi 1 shown, then every position 4 to 9 asked
    };
    const Case cases[] = {
        {7, {"1999 47 0,0", "38099 0 0,0", "38099 6 0,0", "38099 6 0,0"}},  // piano: "Main" alone
        {8,  // EP-1: its engine chosen with 0 then 3; its AMS page shown by the program library
         {"1999 47 0,0", "38100 0 0,0", "38100 3 0,0", "38100 2 0,0", "38100 2 0,1", "1999 22 0,0",
          "1999 65 0,0", "38100 2 0,0"}},
        {9, {"1999 47 0,0"}},  // unknown: no tabs, not those of the engine shown before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        // EXi 2 shows the AL-1 first, so that the tabs an unknown engine must not keep are there.
        SetControl(kProgram, 40638, 1);
        SetControl(kProgram, 40570, c.engine);
        ProgramMode(true);
        global->Fn(13, 3, 0, 0, 0);
        calls.clear();
        global->Fn(13, 2, 0, 0, 0);
        for (long position = 5; position <= 9; ++position)
            global->Fn(0, position, 0, 0, 0);
        global->Fn(0, 4, 0, 0, 0);
        EXPECT_EQ(calls, c.calls);
        global->Fn(13, 0, 0, 0, 0);  // "Home"
    }
}

}  // namespace navigation_actions
