// The exports in the running program as a new user reaches them: File > Export Cakewalk
// Instrument Definition... writes the set's instrument definitions through the save panel (a
// picture of the panel is left in the test output folder), and the set window's Standard MIDI
// File export and the bank window's export write MIDI files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TempHome.h"
#include "bank/TVTBankWindow.h"
#include "gtk/private/Choosers.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Wnd.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

struct PanelAnswer {
    std::string path;
    std::vector<std::string> titles;
};

const char* Answer(const HsFilePanel& panel, void* context)
{
    auto* answer = static_cast<PanelAnswer*>(context);
    answer->titles.emplace_back(panel.title != nullptr ? panel.title : "");
    return answer->path.c_str();
}

// Answers the next save panel by typing the path's name in its folder, once the panel shows
// that folder, after leaving a picture of it.
void TypeIntoPanel(const std::string& folder, const std::string& name, int* panels)
{
    HsSetChooserAnswerForTests([=](GtkDialog* dialog) {
        ++*panels;
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        gtk_file_chooser_set_current_name(chooser, name.c_str());
        const gint64 until = g_get_monotonic_time() + 5000000;
        while (g_get_monotonic_time() < until) {
            while (gtk_events_pending())
                gtk_main_iteration_do(FALSE);
            gchar* shown = gtk_file_chooser_get_current_folder(chooser);
            const bool there = shown != nullptr && folder == shown;
            g_free(shown);
            if (there)
                break;
            g_usleep(20000);
        }
        tvtest::SavePicture(GTK_WIDGET(dialog), "export-instrument-definition-panel");
        gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
    });
}

// Runs the program's loop until done answers true or five seconds have passed.
bool RunUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 20; ++i)
            PeekMessage(nullptr, nullptr, 0, 0, 0);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

constexpr UINT kFileExportCakewalk = 35785;
constexpr UINT kSetExportMidiFile = 33584;

}  // namespace

TEST(ExportRun, TheFileMenusInstrumentDefinitionAndTheSetsMidiFileAreWritten)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    const std::string folder = tvtest::MakeTempDir("exports");
    const std::string insPath = folder + "/Demo.ins";
    int panels = 0;
    PanelAnswer midi{folder + "/Demo.mid", {}};
    PanelAnswer bankMidi{folder + "/Bank.mid", {}};
    bool enabled = false;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        BYTE on = 0;
        BYTE available = 0;
        int16_t check = 0;
        char text[256] = {};
        MacCmdUI state(kFileExportCakewalk, on, available, check, text);
        on = 1;
        LRESULT result = 0;
        frame.OnCmdMsg(kFileExportCakewalk, 0, &result, &state);
        enabled = on != 0;
        TypeIntoPanel(folder, "Demo.ins", &panels);
        frame.SendMessage(WM_COMMAND, kFileExportCakewalk, 0);
        HsSetChooserAnswerForTests(nullptr);
        if (CWnd* set = frame.m_client.SetWindow()) {
            HsSetFilePanelHook(Answer, &midi);
            set->SendMessage(WM_COMMAND, kSetExportMidiFile, 0);
        }
        // The bank window's Export > Standard MIDI File, on the demo bank shown from the set.
        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* bank = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoBank) : nullptr;
        CPoint row;
        if (bank != nullptr && tvtest::RowMiddle(set->ownedCtl, tvtest::kDemoBank, row)) {
            tvtest::MarkBankDefined(bank);
            tvtest::DoubleClick(*set->ownedCtl, row);
            RunUntil([&] { return bank->m_pEditorWnd != nullptr; });
            if (auto* window = dynamic_cast<TVTBankWindow*>(bank->m_pEditorWnd)) {
                HsSetFilePanelHook(Answer, &bankMidi);
                window->Export(0);
            }
        }
        HsSetFilePanelHook(nullptr, nullptr);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(run.alerts.empty()) << run.alerts.front();
    EXPECT_EQ(panels, 1);
    const std::string text = tvtest::ReadFileBytes(insPath);
    EXPECT_NE(text.find(".Patch Names"), std::string::npos) << text;
    EXPECT_NE(text.find(".Instrument Definitions"), std::string::npos) << text;
    EXPECT_EQ(midi.titles.size(), 1u);
    const std::string file = tvtest::ReadFileBytes(midi.path);
    ASSERT_GE(file.size(), 41u);
    EXPECT_EQ(file.substr(0, 4), "MThd");
    EXPECT_EQ(file.substr(file.size() - 4), std::string("\0\xFF\x2F\0", 4));
    EXPECT_EQ(bankMidi.titles.size(), 1u);
    const std::string bankFile = tvtest::ReadFileBytes(bankMidi.path);
    ASSERT_GE(bankFile.size(), 41u);
    EXPECT_EQ(bankFile.substr(0, 4), "MThd");
    // The track holds more than its tempo map: the bank's messages.
    EXPECT_GT(bankFile.size(), 41u);
}

// A bank export that cannot be written is told once and leaves what was there.
TEST(ExportRun, AFailedBankExportIsToldOnce)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    const std::string folder = tvtest::MakeTempDir("exports-failing");
    // A plain file where the folder should be: no file can be made inside it.
    const std::string notAFolder = folder + "/not a folder";
    tvtest::WriteFileBytes(notAFolder, "x");
    PanelAnswer bankMidi{notAFolder + "/Bank.mid", {}};
    bool exported = false;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* bank = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoBank) : nullptr;
        CPoint row;
        if (bank == nullptr || !tvtest::RowMiddle(set->ownedCtl, tvtest::kDemoBank, row))
            return;
        tvtest::MarkBankDefined(bank);
        tvtest::DoubleClick(*set->ownedCtl, row);
        RunUntil([&] { return bank->m_pEditorWnd != nullptr; });
        if (auto* window = dynamic_cast<TVTBankWindow*>(bank->m_pEditorWnd)) {
            HsSetFilePanelHook(Answer, &bankMidi);
            window->Export(0);
            HsSetFilePanelHook(nullptr, nullptr);
            exported = true;
        }
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(exported);
    EXPECT_EQ(bankMidi.titles.size(), 1u);
    EXPECT_EQ(run.alerts.size(), 1u);
    EXPECT_EQ(tvtest::ReadFileBytes(notAFolder), "x");
}
