// Check for Updates... in the running program as a new user sees it, against a local HTTPS
// server: the fetched newer version is offered in the program's own box, which is left as a
// picture in the test output, and declined; the version file lands in the data folder.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <filesystem>
#include <string>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Https.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "net/HttpsServer.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

constexpr UINT kCheckForUpdates = 35804;

// The first message box shown: its texts, after a picture of it, answered with its last
// button (No, or OK when it has one).
struct BoxSeen {
    std::string texts;
    bool shown = false;
};

gboolean TakeBox(gpointer data)
{
    auto* seen = static_cast<BoxSeen*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* node = windows; node != nullptr; node = node->next) {
        if (!GTK_IS_MESSAGE_DIALOG(node->data) || !gtk_widget_get_mapped(GTK_WIDGET(node->data)))
            continue;
        GtkMessageDialog* box = GTK_MESSAGE_DIALOG(node->data);
        gchar* primary = nullptr;
        gchar* secondary = nullptr;
        g_object_get(box, "text", &primary, "secondary-text", &secondary, nullptr);
        seen->texts = std::string(primary != nullptr ? primary : "") + "\n" + (secondary != nullptr ? secondary : "");
        g_free(primary);
        g_free(secondary);
        tvtest::SavePicture(GTK_WIDGET(box), "tonevault-check-for-updates");
        seen->shown = true;
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
        break;
    }
    g_list_free(windows);
    return seen->shown ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// The questions about missing MIDI ports are answered No, as the run's own answer does.
int AnswerPortQuestions(const HsAlert& alert, void*) { return alert.buttonCount == 2 ? 1 : 0; }

}  // namespace

TEST(CheckForUpdates, ANewerVersionOnTheServerIsOfferedInTheProgramsBox)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    const std::string served = tvtest::MakeTempDir("served");
    std::filesystem::create_directories(served + "/Versions");
    tvtest::WriteFileBytes(served + "/Versions/TonevaultVersion.ini",
                           "[Version 12]\nProductName=Tonevault\n"
                           "UpdateURL=https://www.orvane.example/Downloads/Downloads.html\n"
                           "Major=12\nMinor=4\nSub=1\nYear=2025\nMonth=6\nDay=2\nHour=0\n"
                           "DateOverRev=0\nIsBeta=0\n[Version Current]\nMajor=12\nMinor=4\nSub=1\n");
    tvtest::HttpsServer server;
    std::string error;
    ASSERT_TRUE(server.Start(served, &error)) << error;
    HsHttpsSetTestAuthority(tvtest::HttpsServer::AuthorityFile().c_str());
    BoxSeen seen;
    std::string data;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        char folder[1024] = {};
        frame.m_basics->MainGetDataPath(folder, sizeof folder);
        data = folder;
        char preferences[1024] = {};
        frame.m_basics->MainGetPreferencesIni(preferences, sizeof preferences);
        WritePrivateProfileString("Version 12", "FtpSite", server.Base().substr(8).c_str(), preferences);
        FlushProfile(preferences);
        // The box shows as it would to a person, for its picture.
        HsSetAlertHook(nullptr, nullptr);
        const guint timer = g_timeout_add(100, TakeBox, &seen);
        frame.SendMessage(WM_COMMAND, kCheckForUpdates, 0);
        if (!seen.shown)
            g_source_remove(timer);
        HsSetAlertHook(AnswerPortQuestions, nullptr);
    });
    HsHttpsSetTestAuthority(nullptr);
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(seen.shown);
    EXPECT_NE(seen.texts.find("12.4.1"), std::string::npos) << seen.texts;
    // Inside the data folder, under its own name: not beside it with a backslash in the name.
    EXPECT_TRUE(std::filesystem::is_regular_file(data + "/TonevaultVersion.ini")) << data;
    std::filesystem::path folder(data);
    if (!folder.has_filename())
        folder = folder.parent_path();
    const std::filesystem::path outside = folder.parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(outside))
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
}
