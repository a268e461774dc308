// The preferences sheet under a display, opened as the main frame opens it and answered as a
// person would: which tabs it shows, what OK, Apply and Cancel write, the numbers the pages
// read, the lists, and a picture of the MIDI tab in the test output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Profile.h"
#include "shell/prefs/PrefPages.h"
#include "shell/prefs/PrefSheet.h"
#include "shell/prefs/VTPropMFXSet.h"
#include "tests/studio/helpers/OpenSheet.h"
#include "tests/studio/helpers/SheetAnswer.h"
#include "tests/support/TempHome.h"

namespace {

using tvtest::OpenSheet;

// The services the sheet reads, with the program type, the host and the preferences file the
// test chooses, two ports each way, and a count of what the sheet writes.
class PrefBasics : public VTBasics {
public:
    // Both getters ignore their argument, so a caller that passes a value cannot change the
    // program type or host held in the fields below.
    int MainProgramType(int) override { return programType; }
    int MainEnvironment(int) override { return environment; }
    int MainGetPreferencesIni(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", ini.c_str());
        return 1;
    }
    // The comma expression counts the call and then returns 1, so the caller sees the same answer
    // however often it saves.
    int SaveConfig() override { return ++saves, 1; }
    // A negative argument only reads the delay, so just values from 0 up are counted. The base
    // class still does the storing, and a test's own MainDelay(7) counts as a write too.
    int MainDelay(int v) override
    {
        if (v >= 0)
            ++delayWrites;
        return VTBasics::MainDelay(v);
    }
    int MidiInPortsCount() override { return 2; }
    int MidiOutPortsCount() override { return 2; }
    // Port 0 becomes "In A" and port 1 "In B". The fixed 256 means the caller's buffer has to hold
    // at least that many bytes.
    void InGetPortName(int port, char* name) override { std::snprintf(name, 256, "In %c", 'A' + port); }
    void OutGetPortName(int port, char* name) override { std::snprintf(name, 256, "Out %c", 'A' + port); }

    int programType = 5;
    int environment = 0;
    std::string ini;
    int saves = 0;
    int delayWrites = 0;
};

// A failed ASSERT returns from this function only, and the calling test goes on. GTK emits the
// toggled signal only when the state really changes, so callers first store the opposite value if
// the page's handler has to run.
void Toggle(GtkWidget* box, bool on)
{
    ASSERT_TRUE(box != nullptr && GTK_IS_TOGGLE_BUTTON(box));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), on ? TRUE : FALSE);
}

class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        // An empty file, so that a test that writes none of its own starts with no tab or control
        // removed.
        WriteIni("");
    }
    // The path lives in a static buffer shared by the whole process. Emptying it keeps one test's
    // file from being read by a later test.
    void TearDown() override { VTBasics::PreferencesIni[0] = 0; }

    // The preferences file, for the tabs and for the hidden controls: a new file each time, as
    // the profiles keep what they read.
    void WriteIni(const std::string& text)
    {
        // Static, so the number goes on rising across the tests of this process and no file name
        // comes twice.
        static int written = 0;
        basics.ini = tvtest::TempHome() + "/Preferences" + std::to_string(++written) + ".ini";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is handed out below.
        std::ofstream(basics.ini) << text;
        // The file is reached in two ways, through MainGetPreferencesIni and through this static
        // buffer. Both must name the same file, or tabs and hidden controls would follow different
        // lists.
        std::snprintf(VTBasics::PreferencesIni, sizeof VTBasics::PreferencesIni, "%s", basics.ini.c_str());
    }

    // Opens the sheet as the preferences command does and answers it once it shows.
    void Run(const std::function<void(const OpenSheet&)>& answer)
    {
        // The answer works on the open sheet, so tests copy what they need into locals there and
        // check it after Run returns. An ASSERT that fails inside the answer leaves only that
        // lambda.
        EXPECT_TRUE(tvtest::AnswerSheet([&] { MainSetProperties(nullptr, &basics, nullptr); },
                                        [&](CPropertySheet& sheet) { answer(OpenSheet{&sheet}); }));
    }

    // The page classes of the open sheet, in tab order.
    static std::vector<std::string> Tabs(const OpenSheet& open)
    {
        std::vector<std::string> names;
        for (int i = 0; i < open.sheet->m_pages.GetSize(); ++i)
            names.emplace_back(static_cast<CPropertyPage*>(open.sheet->m_pages.GetAt(i))->GetRuntimeClass()->m_lpszClassName);
        return names;
    }

    PrefBasics basics;
};

TEST_F(Preferences, TheSingleInstrumentEditorShowsItsTabsLessThoseTheFileRemoves)
{
    // An entry of 1 removes its tab and an entry of 0 leaves it in place. Of the eight pages, the
    // seven expected below lack only VTPropMidi, which otherwise stands at index 5 between
    // VTPropDrvList and VTPropTones.
    WriteIni("[Preference Tabs Remove]\nMIDI=1\nSet=0\n");
    std::vector<std::string> tabs;
    Run([&](const OpenSheet& open) {
        tabs = Tabs(open);
        EXPECT_EQ(std::string(open.sheet->m_pWindow->m_title), "Preferences");
    });
    EXPECT_EQ(tabs, (std::vector<std::string>{"VTPropInstr", "VTPropPatchEdit", "VTPropBankEdit",
                                              "VTPropGroup", "VTPropDrvList", "VTPropTones",
                                              "VTPropMisc"}));
    // The sheet saves once even though the answer changed nothing.
    EXPECT_EQ(basics.saves, 1);
}

TEST_F(Preferences, OkApplyAndCancelWriteOnlyWhatThePersonChangedAndApplied)
{
    struct Case {
        const char* what;
        const char* buttons;  // pressed in turn after ticking the box
        int stored;           // play-after-edit afterwards
    };
    // Each character is a button id: 1 is OK, 2 is Cancel and 3 is Apply. "32" therefore presses
    // Apply and then Cancel, which must not take back what was applied.
    const Case cases[] = {{"Cancel after a change leaves the setting", "2", 0},
                          {"Apply then Cancel keeps it", "32", 1},
                          {"OK writes it", "1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting each case from 0 matters: the 1 left by the Apply case would otherwise let the
        // OK case pass without any write.
        basics.MainPlayAfterEdit(0);
        basics.MainDelay(7);
        basics.saves = 0;
        // Cleared after the MainDelay(7) above, which itself raised the count.
        basics.delayWrites = 0;
        Run([&](const OpenSheet& open) {
            auto* patch = open.Find<VTPropPatchEdit>();
            ASSERT_NE(patch, nullptr);
            Toggle(open.WidgetOn(patch, "115"), true);
            EXPECT_EQ(patch->m_bModified, 1);
            // Looked at, not changed: the MIDI page is not applied.
            open.ShowPage(5);
            for (const char* button = c.buttons; *button != 0; ++button) {
                // Press takes a string, so each character gets its own terminator: "32" gives "3"
                // and then "2".
                const char id[2] = {*button, 0};
                open.Press(id);
            }
        });
        EXPECT_EQ(basics.MainPlayAfterEdit(-1), c.stored);
        // A page that wrote back the unchanged 7 would leave the value looking right, so the
        // writes are counted instead of comparing the delay.
        EXPECT_EQ(basics.delayWrites, 0);
        // The settings block is saved whatever the answer.
        EXPECT_EQ(basics.saves, 1);
    }
}

TEST_F(Preferences, APageHidesTheControlsItsListNamesAndNoOther)
{
    // Count gives the number of entries, and the entries are numbered from 0. Entry 0 names
    // control 101, while the -1 in entry 1 matches no control and must do no harm.
    WriteIni("[Tones Tab Remove]\nCount=2\n0=101\n1=-1\n");
    // Both start as the opposite of what is expected, so the checks fail if the answer stops
    // before reading them.
    bool countShown = true, lengthShown = false;
    Run([&](const OpenSheet& open) {
        auto* tones = open.Find<VTPropTones>();
        ASSERT_NE(tones, nullptr);
        // This reads the widget's own visible flag, not whether it is on screen, so the Tones tab
        // need not be in front.
        countShown = gtk_widget_get_visible(open.WidgetOn(tones, "101"));
        lengthShown = gtk_widget_get_visible(open.WidgetOn(tones, "102"));
    });
    EXPECT_FALSE(countShown);
    EXPECT_TRUE(lengthShown);
}

// A number typed into a field, and what the setting then holds.
struct NumberCase {
    const char* what;
    // An index into the sheet's pages, right only while the preferences file removes no tab.
    int page;  // the tab, in the single-instrument editor's order
    const char* id;
    const char* typed;
    std::function<int(VTBasics&)> stored;
    int expected;
};

TEST_F(Preferences, TypedNumbersAreHeldToTheirSettingsRanges)
{
    // An argument of -1 reads a setting without changing it.
    auto master = [](VTBasics& b) { return b.MainMasterController(-1); };
    auto width = [](VTBasics& b) { return b.MainGridW(-1); };
    auto minutes = [](VTBasics& b) { return b.MainAutoSaveMinutes(-1); };
    auto delay = [](VTBasics& b) { return b.MainDelayMidi(-1); };
    // The master controller is stored one above the number typed, which leaves 0 free for off: 127
    // gives 128 and -1 gives 0. 300 is first held to 127 and so gives 128 too, and "abc" counts as
    // 0 and gives 1. Grid width and auto-save minutes are held to 1 to 255, and a negative MIDI
    // delay becomes 0.
    const NumberCase cases[] = {
        {"master controller 127", 1, "107", "127", master, 128},
        {"master controller -1 (off)", 1, "107", "-1", master, 0},
        {"master controller 300", 1, "107", "300", master, 128},
        {"master controller not a number", 1, "107", "abc", master, 1},
        {"grid 0", 1, "108", "0", width, 1},
        {"grid 1000", 1, "108", "1000", width, 255},
        {"auto-save 0", 7, "114", "0", minutes, 1},
        {"auto-save 999", 7, "114", "999", minutes, 255},
        {"MIDI delay -5", 5, "108", "-5", delay, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Values the typed ones differ from, so that typing changes each field.
        basics.MainMasterController(50);
        basics.MainGridW(50);
        basics.MainAutoSaveMinutes(10);
        basics.MainDelayMidi(5);
        Run([&](const OpenSheet& open) {
            auto* page = static_cast<CPropertyPage*>(open.sheet->m_pages.GetAt(c.page));
            GtkWidget* field = open.WidgetOn(page, c.id);
            ASSERT_TRUE(field != nullptr && GTK_IS_ENTRY(field));
            gtk_entry_set_text(GTK_ENTRY(field), c.typed);
            open.Press("1");
        });
        EXPECT_EQ(c.stored(basics), c.expected);
    }
    // A stored master controller of 0 (off) shows -1.
    basics.MainMasterController(0);
    std::string shown;
    Run([&](const OpenSheet& open) {
        shown = gtk_entry_get_text(GTK_ENTRY(open.WidgetOn(open.Find<VTPropPatchEdit>(), "107")));
    });
    EXPECT_EQ(shown, "-1");
}

TEST_F(Preferences, TonesStoreANoteOrVelocityAtOnceAndTheCountOnApply)
{
    // The first argument is the value and the second the slot. Slot 0 holds the count, notes start
    // at slot 2 and velocities at slot 18, so tone 3 uses slots 4 and 20.
    basics.MainTonesData(0, 0);
    basics.MainTonesData(60, 2 + 2);   // tone 3's note
    basics.MainTonesData(100, 18 + 2);  // its velocity
    std::string noteShown;
    int velocityRow = -1;
    Run([&](const OpenSheet& open) {
        auto* tones = open.Find<VTPropTones>();
        ASSERT_NE(tones, nullptr);
        open.ShowPage(6);
        // Row 2 is tone 3. Choosing it must come first, as boxes 104 and 105 then show that tone's
        // note and velocity.
        gtk_combo_box_set_active(GTK_COMBO_BOX(open.WidgetOn(tones, "103")), 2);
        CString text;
        tones->Combo(104)->GetLBText(tones->Combo(104)->GetCurSel(), text);
        noteShown = static_cast<const char*>(text);
        velocityRow = tones->Combo(105)->GetCurSel();
        // Velocity rows start at 1, so row 41 is velocity 42. The Cancel that follows shows that
        // the choice was stored at once.
        gtk_combo_box_set_active(GTK_COMBO_BOX(open.WidgetOn(tones, "105")), 41);
        open.Press("2");
    });
    EXPECT_EQ(noteShown, " C 5 (60)");
    EXPECT_EQ(velocityRow, 99);  // the item 100
    EXPECT_EQ(basics.MainTonesData(-1, 18 + 2), 42);  // kept after Cancel
    Run([&](const OpenSheet& open) {
        // The count's rows start at 0, so row 3 means three tones. Unlike a velocity, it is
        // checked only after OK.
        gtk_combo_box_set_active(GTK_COMBO_BOX(open.WidgetOn(open.Find<VTPropTones>(), "101")), 3);
        open.Press("1");
    });
    EXPECT_EQ(basics.MainTonesData(-1, 0), 3);
}

TEST_F(Preferences, TheBankPagesAuditionBoxReportsWhatWasTicked)
{
    // Both directions are tried, as a page that reported one fixed value would pass one of them.
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        basics.MainAudition(ticked ? 1 : 0);  // the opposite of what will be ticked
        Run([&](const OpenSheet& open) {
            Toggle(open.WidgetOn(open.Find<VTPropBankEdit>(), "106"), ticked);
            open.Press("1");
        });
        EXPECT_EQ(basics.MainAudition(-1), ticked ? 1 : 0);
    }
}

TEST_F(Preferences, TheMidiTabListsTheOpenPortsAndIsPictured)
{
    // Port 1 is the second output, so the list should open with row 1, "Out B", selected.
    basics.MainPortOut(1);
    std::vector<std::string> outs;
    Run([&](const OpenSheet& open) {
        auto* midi = open.Find<VTPropMidi>();
        ASSERT_NE(midi, nullptr);
        // The page has to be in front for the picture taken below.
        open.ShowPage(5);
        outs = open.Rows(*midi->Combo(112));
        EXPECT_EQ(midi->Combo(112)->GetCurSel(), 1);
        tvtest::SavePicture(open.Window(), "shell-preferences-midi");
    });
    EXPECT_EQ(outs, (std::vector<std::string>{"Out A", "Out B"}));
}

// ---- the pages of the several-instrument program, each in a sheet of its own -------------------

class PreferencePages : public Preferences {
protected:
    // Runs a sheet of the one page.
    void RunPage(VTPropPage& page, const std::function<void(const OpenSheet&)>& answer)
    {
        // The page is not opened through MainSetProperties here, so it must be given its services
        // before the sheet shows it.
        page.m_basics = &basics;
        EXPECT_TRUE(tvtest::AnswerSheet(
            [&] {
                CPropertySheet sheet("Preferences");
                // The sheet gets a pointer to the caller's page, which must outlive the sheet.
                // DoModal keeps both alive while the answer runs.
                sheet.AddPage(&page);
                sheet.DoModal();
            },
            [&](CPropertySheet& sheet) { answer(OpenSheet{&sheet}); }));
    }
    static int Lines(VTPropListPage& page, int id) { return page.List(id)->GetCount(); }
    static bool Enabled(const OpenSheet& open, const CPropertyPage* page, const char* id)
    {
        return gtk_widget_get_sensitive(open.WidgetOn(page, id));
    }
};

// Stands in for the person at the file panel: whatever panel is asked for, it answers with this
// one path.
const char* AnswerSonarFile(const HsFilePanel&, void*) { return "/tmp/Master.ins"; }

TEST_F(PreferencePages, TheTenthSonarFileDisablesAddAndADeleteEnablesIt)
{
    // One below the limit: Add makes ten lines and goes grey, Delete brings them back to nine and
    // enables it again, so nine are stored on OK.
    basics.MainSonarFilesCount(9);
    HsSetFilePanelHook(AnswerSonarFile, nullptr);
    VTPropNameServer page;
    bool addBefore = false, addAfter = true, addAfterDelete = false;
    int lines = 0;
    RunPage(page, [&](const OpenSheet& open) {
        addBefore = Enabled(open, &page, "110");
        open.Press("110");
        lines = Lines(page, 2031);
        addAfter = Enabled(open, &page, "110");
        // A row is selected first, so that the delete has a line to act on.
        page.List(2031)->SetCurSel(0);
        gtk_button_clicked(GTK_BUTTON(open.WidgetOn(&page, "114")));
        addAfterDelete = Enabled(open, &page, "110");
        open.Press("1");
    });
    // Removed again so that file panels in later tests are not answered with this path.
    HsSetFilePanelHook(nullptr, nullptr);
    EXPECT_TRUE(addBefore);
    EXPECT_EQ(lines, 10);
    EXPECT_FALSE(addAfter);
    EXPECT_TRUE(addAfterDelete);
    EXPECT_EQ(basics.MainSonarFilesCount(-1), 9);
}

TEST_F(PreferencePages, TheXmlListTakesTwentyFolders)
{
    // The list starts full, so the Add button, 2036, must be disabled from the outset.
    basics.MainXMLFilesCount(20);
    for (int i = 0; i < 20; ++i)
        std::snprintf(basics.MainXMLFiles(i), 256, "/music/names/%d", i);
    VTPropXMLNameServer page;
    bool add = true;
    int lines = 0;
    RunPage(page, [&](const OpenSheet& open) {
        lines = Lines(page, 2035);
        add = Enabled(open, &page, "2036");
    });
    EXPECT_EQ(lines, 20);
    EXPECT_FALSE(add);
}

TEST_F(PreferencePages, WithoutVstFoldersTheDefaultIsShownAndKeptAndTheVstKindIsOff)
{
    basics.MainVSTPathsCount(0);
    // Kind 1 is VST. Both switches start on, so the zeros expected below can only come from the
    // page turning them off.
    basics.MainPluginRegister(1, 1);
    basics.MainPluginUnRegister(1, 1);
    VTPropPlugins plugins;
    bool registerOn = true, registerEnabled = true;
    RunPage(plugins, [&](const OpenSheet& open) {
        registerOn = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(open.WidgetOn(&plugins, "2040")));
        registerEnabled = Enabled(open, &plugins, "2040");
        // Ticked from code with no VST folder listed; after OK the stored value must still be 0.
        Toggle(open.WidgetOn(&plugins, "2041"), true);
        open.Press("1");
    });
    EXPECT_FALSE(registerOn);
    EXPECT_FALSE(registerEnabled);
    EXPECT_EQ(basics.MainPluginRegister(1, -1), 0);
    EXPECT_EQ(basics.MainPluginUnRegister(1, -1), 0);

    // This runs second because its OK stores the default folder, after which the plug-in page
    // would no longer find an empty list.
    VTPropVSTPaths paths;
    std::string shown;
    RunPage(paths, [&](const OpenSheet& open) {
        CString line;
        paths.List(2051)->GetText(0, line);
        shown = static_cast<const char*>(line);
        open.Press("1");
    });
    EXPECT_EQ(shown, tvtest::TempHome() + "/.vst");
    EXPECT_EQ(basics.MainVSTPathsCount(-1), 1);
    EXPECT_EQ(std::string(basics.MainVSTPaths(0)), shown);
}

TEST_F(PreferencePages, TheSendPageKeepsItsRulesAndStoresTheRoutingDefaultAtOnce)
{
    MFXSendSettings mfx;
    // Both switches are on, a pair the page does not allow together, so opening it has to settle
    // the conflict in favour of the program change.
    mfx.m_sendOnProgramChange = 1;
    mfx.m_sendElementOnProgramChange = 1;
    basics.RouteToEditor(0);
    VTPropMFXSet page(&mfx);
    bool elementOff = false, elementEnabled = true, triggerEnabledAfterElement = true;
    RunPage(page, [&](const OpenSheet& open) {
        // Sending on a program change clears and disables the element switches.
        elementOff = !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(open.WidgetOn(&page, "109")));
        elementEnabled = Enabled(open, &page, "109");
        // The order matters: 109 is disabled while 103 is ticked. Once 109 is ticked, 103 is
        // disabled in turn.
        Toggle(open.WidgetOn(&page, "103"), false);
        Toggle(open.WidgetOn(&page, "109"), true);
        triggerEnabledAfterElement = Enabled(open, &page, "103");
        Toggle(open.WidgetOn(&page, "2040"), true);
        // Button 121 stores the ticked routing as the default at once, which is why it outlasts
        // the Cancel while the settings object keeps its 0.
        gtk_button_clicked(GTK_BUTTON(open.WidgetOn(&page, "121")));
        open.Press("2");
    });
    EXPECT_TRUE(elementOff);
    EXPECT_FALSE(elementEnabled);
    EXPECT_FALSE(triggerEnabledAfterElement);
    EXPECT_EQ(basics.RouteToEditor(-1), 1);  // kept after Cancel
    EXPECT_EQ(mfx.m_routeToEditor, 0);       // the object only on Apply

    // A number outside the range, too low or too high, becomes 127, and one inside it, such as 12,
    // is kept.
    const std::pair<const char*, int> triggers[] = {{"200", 127}, {"-1", 127}, {"300", 127}, {"12", 12}};
    for (const auto& trigger : triggers) {
        const char* typed = trigger.first;
        const int stored = trigger.second;
        SCOPED_TRACE(typed);
        // Each pass builds a new page on the same settings object, so it opens with what the pass
        // before stored.
        VTPropMFXSet again(&mfx);
        RunPage(again, [&](const OpenSheet& open) {
            gtk_entry_set_text(GTK_ENTRY(open.WidgetOn(&again, "105")), typed);
            gtk_entry_set_text(GTK_ENTRY(open.WidgetOn(&again, "107")), "2:1:0");
            open.Press("1");
        });
        EXPECT_EQ(mfx.m_triggerProgram, stored);
        EXPECT_DOUBLE_EQ(mfx.m_sendTime, 4.0);
    }
}

}  // namespace
