// Files handed to the running program as a user hands them: on the command line, from a file
// manager while it runs (an open-file event), through File > Open and Save Set As with the
// program's real file panels, under a folder whose name has a space and a letter outside ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/private/AppState.h"
#include "gtk/private/Choosers.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "shell/VTClient.h"
#include "tests/platform/gui/helpers/ChooserFilters.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

constexpr UINT kFileOpen = 57601;

// A standard MIDI file of one track with a note and no SysEx.
std::string NotesOnly()
{
    const std::string track = std::string("\x00\x90\x3C\x40\x60\x80\x3C\x40\x00\xFF\x2F\x00", 12);
    return std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) + "MTrk" +
           std::string("\x00\x00\x00", 3) + static_cast<char>(track.size()) + track;
}

// How many of the alerts name the file and say the reason.
int Told(const std::vector<std::string>& alerts, const std::string& name, const std::string& reason)
{
    int count = 0;
    for (const std::string& alert : alerts)
        count += alert.find(name) != std::string::npos && alert.find(reason) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace

// Each bad file is told in a box that names it and what is wrong, both when the program starts
// for it and when a file manager hands it to the program already running.
TEST(OpeningFiles, BadFilesFromTheCommandLineAndAFileManagerAreToldByName)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    const std::string folder = tvtest::MakeTempDir("documents") + "/j\xC3\xBCrgen home";
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        std::string bytes;  // written unless the file is to be missing
        bool missing;
        const char* reason;
    } cases[] = {
        {"Leer.syx", "", false, "the file is empty"},
        {"Nicht da.syx", "", true, "there is no such file"},
        {"Ohne SysEx.mid", NotesOnly(), false, "it holds no SysEx messages"},
        {"Abgeschnitten.syx", std::string("\xF0\x7D\x00\x12\x01\x02", 6), false,
         "File doesn't appear to contain valid MIDI data!"},
        {"Gibt es nicht.kls", "", true, "there is no such file"},
    };
    std::vector<std::string> documents;
    for (const auto& c : cases) {
        if (!c.missing)
            tvtest::WriteFileBytes(folder + "/" + c.name, c.bytes);
        documents.push_back(folder + "/" + c.name);
    }
    const tvtest::ProgramRun run = tvtest::RunProgram(
        [&](CMainFrame&) {
            for (const std::string& path : documents)
                HsAppOpenFile(path.c_str());
        },
        nullptr, documents);
    EXPECT_EQ(run.status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Told(run.alerts, std::string("\"") + c.name + "\"", c.reason), 2)
            << "once from the command line, once from the file manager";
    }
    EXPECT_EQ(run.alerts.size(), std::size(cases) * 2) << "one box a file, nothing else";
}

// File > Open starts with the types the program opens, SysEx and MIDI files among them, and
// offers every file as a second choice.
TEST(OpeningFiles, FileOpenOffersSetsSysExAndMidiFilesAndAllFiles)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    std::vector<bool> passes;
    std::vector<std::string> filters;
    bool asked = false;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        HsSetChooserAnswerForTests([&](GtkDialog* dialog) {
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            asked = true;
            for (const char* name : {"Satz.kls", "Satz.KLS", "Bank.syx", "Song.mid", "Song.SMF", "Notes.txt"})
                passes.push_back(tvtest::ChooserPasses(chooser, name));
            filters = tvtest::ChooserFilterNames(chooser);
            gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
        });
        frame.SendMessage(WM_COMMAND, kFileOpen, 0);
        HsSetChooserAnswerForTests(nullptr);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(asked) << "File > Open showed no panel";
    EXPECT_EQ(passes, (std::vector<bool>{true, true, true, true, true, false}));
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.back(), "All files");
}

// Save Set As gives a name typed without a type the set's ".kls"; a set named ".KLS" in
// capitals still opens when handed to the program.
TEST(OpeningFiles, SaveSetAsWritesKlsAndASetInCapitalsStillOpens)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    const std::string folder = tvtest::MakeTempDir("sets") + "/S\xC3\xA4tze 1";
    std::filesystem::create_directories(folder);
    std::vector<std::string> written;
    std::string opened;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        HsSetChooserAnswerForTests([&](GtkDialog* dialog) {
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            gtk_file_chooser_set_current_folder(chooser, folder.c_str());
            gtk_file_chooser_set_current_name(chooser, "Mein Satz");
            tvtest::Wait([&] {
                gchar* shown = gtk_file_chooser_get_current_folder(chooser);
                const bool there = shown != nullptr && folder == shown;
                g_free(shown);
                return there;
            });
            gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
        });
        frame.SendMessage(WM_COMMAND, kCmdSetSaveAs, 0);
        HsSetChooserAnswerForTests(nullptr);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            written.push_back(entry.path().filename().string());
        if (written.size() != 1)
            return;
        std::filesystem::copy_file(folder + "/" + written[0], folder + "/Gro\xC3\x9F.KLS");
        HsAppOpenFile((folder + "/Gro\xC3\x9F.KLS").c_str());
        tvtest::Wait([&] { return frame.m_client.m_setName == "Gro\xC3\x9F.KLS"; });
        opened = static_cast<const char*>(frame.m_client.m_setName);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(written, (std::vector<std::string>{"Mein Satz.kls"}));
    EXPECT_EQ(opened, "Gro\xC3\x9F.KLS");
    EXPECT_TRUE(run.alerts.empty()) << run.alerts.front();
}
