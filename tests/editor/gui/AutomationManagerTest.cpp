// The automation manager under a display: it shows the list of the file, keeps its buttons in
// step with the selection, moves and removes entries and saves only on OK after a change.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TempHome.h"
#include "editor/VTAutomationManager.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/support/ScriptedBasics.h"

namespace {

// Drives the automation manager dialog against a real file in a temporary directory. The fixture
// writes a three-entry list through VTAutomationData and keeps the file's text. Each test then
// sets up a DialogAnswer callback before DoModal, because the callback is what presses the buttons
// while the dialog runs and ends it with OK or Cancel. What the callback saw goes into locals that
// are checked after DoModal, and the file is read again and compared with the kept text or with an
// exact expected text.
class DataBasics : public tvtest::ScriptedBasics {
public:
    // Returns the full length of the path even if the copy was cut to fit, as snprintf does, so a
    // result of size or more means a shortened copy.
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", dataPath.c_str());
        return static_cast<int>(dataPath.size());
    }
    std::string dataPath;
};

// A file that can't be opened gives an empty string, so it shows up as a failed comparison in the
// test.
std::string Read(const char* path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct ButtonStates {
    bool remove, up, down, top, bottom, removeAll, ok;
    // Lets one EXPECT_EQ check all seven buttons at once; the expected brace lists in the tests
    // follow the member order above.
    bool operator==(const ButtonStates&) const = default;
};

ButtonStates States(CDialog& dialog)
{
    auto on = [&](int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != 0; };
    // Only position ties an id to its field, so this order must stay the same as in ButtonStates.
    return {on(VTAutomationManager::kRemove), on(VTAutomationManager::kUp),
            on(VTAutomationManager::kDown),   on(VTAutomationManager::kTop),
            on(VTAutomationManager::kBottom), on(VTAutomationManager::kRemoveAll),
            on(IDOK)};
}

// Sends the command to the dialog itself, so a disabled button doesn't hold it back; the first
// test needs this to send Up while Up is off.
void Press(CDialog& dialog, int id) { dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }

class AutomationManagerDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        basics.dataPath = tvtest::MakeTempDir("automgr");
        VTAutomationData list;
        list.Set(&basics, "Demo Synth");
        // An entry is spread over three parallel arrays: row i has a name, id 20 + i and plug-in
        // id i, so Attack is 22 and 2. The distinct numbers show whether the ids travel with their
        // name.
        for (int i = 0; i < 3; ++i) {
            static const char* const kNames[] = {"Cutoff", "Resonance", "Attack"};
            list.m_names.Add(kNames[i]);
            list.m_ids.Add(static_cast<DWORD>(20 + i));
            list.m_pluginIds.Add(static_cast<DWORD>(i));
        }
        list.SaveAutomation();
        path = static_cast<const char*>(list.FilePath());
        // The baseline is what the class itself wrote, so a test that expects no change needs no
        // hand-written copy.
        saved = Read(path.c_str());
    }

    DataBasics basics;
    std::string path;
    std::string saved;
};

}  // namespace

TEST_F(AutomationManagerDialog, MovingTheFirstUpChangesNothingAndOkStaysOff)
{
    ButtonStates none{}, first{}, afterUp{};
    // These start as the opposite of what is expected, so the checks fail if the callback never
    // runs.
    bool nativeUp = true, nativeDown = false;
    std::string title;
    int rows = 0;
    tvtest::DialogAnswer answer(VTAutomationManager::kTemplate, [&](CDialog& dialog) {
        auto& manager = static_cast<VTAutomationManager&>(dialog);
        rows = manager.m_list.GetCount();
        CString text;
        dialog.GetWindowText(text);
        title = static_cast<const char*>(text);
        none = States(dialog);
        manager.m_list.SetCurSel(0);
        // Setting the selection from code sends no selection-change notification, so the buttons
        // are refreshed by hand.
        manager.EnableControls();
        first = States(dialog);
        Press(dialog, VTAutomationManager::kUp);
        afterUp = States(dialog);
        GtkWidget* window = HsNativeOf(dialog.m_pWindow)->window;
        tvtest::SavePicture(window, "automation-manager");
        // Looks at the GTK widgets as well, to see that the enabled state reported through CDialog
        // has reached them.
        nativeUp = gtk_widget_get_sensitive(tvtest::FindWidget(window, "102"));
        nativeDown = gtk_widget_get_sensitive(tvtest::FindWidget(window, "103"));
        Press(dialog, IDCANCEL);
    });
    VTAutomationManager manager;
    manager.Set(&basics, "Demo Synth");
    EXPECT_EQ(manager.DoModal(), IDCANCEL);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(title, "Demo Synth Automation Manager");
    EXPECT_EQ(none, (ButtonStates{false, false, false, false, false, true, false}));
    EXPECT_EQ(first, (ButtonStates{true, false, true, false, true, true, false}));
    // The comparison covers OK too: a move that goes nowhere must not count as a change.
    EXPECT_EQ(afterUp, first);
    EXPECT_FALSE(nativeUp);
    EXPECT_TRUE(nativeDown);
    EXPECT_EQ(Read(path.c_str()), saved);
}

TEST_F(AutomationManagerDialog, MovesAndRemovalsAreSavedOnOk)
{
    std::vector<std::string> order;
    tvtest::DialogAnswer answer(VTAutomationManager::kTemplate, [&](CDialog& dialog) {
        auto& manager = static_cast<VTAutomationManager&>(dialog);
        manager.m_list.SetCurSel(0);
        Press(dialog, VTAutomationManager::kBottom);  // Resonance, Attack, Cutoff
        // Works only because the moved entry stays selected: Cutoff is at row 2 after Bottom, and
        // Up takes it to row 1.
        Press(dialog, VTAutomationManager::kUp);      // Resonance, Cutoff, Attack
        EXPECT_EQ(manager.m_list.GetCurSel(), 1);
        manager.m_list.SetCurSel(0);
        Press(dialog, VTAutomationManager::kRemove);  // Cutoff, Attack
        for (int row = 0; row < manager.m_list.GetCount(); ++row) {
            CString text;
            manager.m_list.GetText(row, text);
            order.push_back(static_cast<const char*>(text));
        }
        EXPECT_TRUE(States(dialog).ok);
        Press(dialog, IDOK);
    });
    VTAutomationManager manager;
    manager.Set(&basics, "Demo Synth");
    EXPECT_EQ(manager.DoModal(), IDOK);
    EXPECT_EQ(order, (std::vector<std::string>{"Cutoff", "Attack"}));
    // Entries are numbered again from 0 in their new order, but keep their own ids: Attack was
    // entry 2 and is now entry 1, still with ID 22 and VST 2.
    EXPECT_EQ(Read(path.c_str()), "[Automation]\nCount=2\nName0=Cutoff\nID0=20\nVST0=0\n"
                                  "Name1=Attack\nID1=22\nVST1=2\n");
}

TEST_F(AutomationManagerDialog, RemoveAllAsksFirstAndOkThenWritesAnEmptyList)
{
    // Both passes share the fixture's file, so the refusal comes first; it must leave all three
    // entries for the second pass.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        tvtest::AlertRecorder alerts(yes ? 0 : 1);
        // No list can have this count, so an unanswered dialog can't pass for an empty one.
        int left = -1;
        tvtest::DialogAnswer answer(VTAutomationManager::kTemplate, [&](CDialog& dialog) {
            auto& manager = static_cast<VTAutomationManager&>(dialog);
            Press(dialog, VTAutomationManager::kRemoveAll);
            left = manager.m_list.GetCount();
            Press(dialog, yes ? IDOK : IDCANCEL);
        });
        VTAutomationManager manager;
        manager.Set(&basics, "Demo Synth");
        manager.DoModal();
        EXPECT_EQ(alerts.CountShowing("Automation",
                                      "Are you sure you want to remove all automation parameters?"),
                  1);
        EXPECT_EQ(left, yes ? 0 : 3);
        EXPECT_EQ(Read(path.c_str()), yes ? "[Automation]\nCount=0\n" : saved);
    }
}
