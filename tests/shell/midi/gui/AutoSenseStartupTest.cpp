// The program as it starts for a user who has "Auto Sense On Program Execution" on, with its
// MIDI ports on an instrument emulator over the test command's JACK server, under a display:
// the AutoSense box shows at start and finds the demo instrument without a message.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "shell/MainFrame.h"
#include "studio/VTStudioDoc.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace {

// Whether a label below the widget shows the text.
bool Shows(GtkWidget* widget, const std::string& text)
{
    if (GTK_IS_LABEL(widget))
        return text == gtk_label_get_text(GTK_LABEL(widget));
    if (!GTK_IS_CONTAINER(widget))
        return false;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    bool found = false;
    for (GList* child = children; child != nullptr && !found; child = child->next)
        found = Shows(GTK_WIDGET(child->data), text);
    g_list_free(children);
    return found;
}

// Leaves a picture of the AutoSense box the first time it shows the instrument's name.
gboolean PictureOfTheBox(gpointer data)
{
    auto* seen = static_cast<bool*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* node = windows; node != nullptr && !*seen; node = node->next) {
        const gchar* title = gtk_window_get_title(GTK_WINDOW(node->data));
        if (title != nullptr && std::string(title) == "AutoSense" &&
            gtk_widget_get_mapped(GTK_WIDGET(node->data)) && Shows(GTK_WIDGET(node->data), "Demo Synth")) {
            tvtest::SavePicture(GTK_WIDGET(node->data), "tonevault-autosense-at-start");
            *seen = true;
        }
    }
    g_list_free(windows);
    return *seen ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

}  // namespace

TEST(AutoSenseAtStartUp, TheDemoInstrumentIsFoundOnTheEmulatorsPorts)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvautosense"), "");
    // The instrument answers the inquiry, and the new set's receive at start-up.
    auto instrument = std::make_shared<tvtest::DemoInstrument>(0);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    // The user's own copy of the demo module, whose replies are waited for longer than the
    // shipped module waits: the program is busy at start and the server's cycles add up (two
    // test runs side by side took more than 400 ms for the reply).
    {
        namespace fs = std::filesystem;
        const fs::path shipped = fs::path(VTBasics::ResourcePath) / "Instruments";
        const fs::path own = VTBasics::InstrumentPath;
        ASSERT_NE(fs::weakly_canonical(own), fs::weakly_canonical(shipped)) << "the user's instrument folder is the shipped one";
        std::error_code error;
        fs::create_directories(own, error);
        fs::copy(shipped, own, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << error.message() << " copying " << shipped << " to " << own;
        const std::string ini = (own / "Demo Synth.ini").string();
        WritePrivateProfileString("Device Inquiry", "Separation", "2000", ini.c_str());
        FlushProfile(ini.c_str());
    }
    // The user's saved settings, read over the shipped preferences at start.
    {
        VTBasics settings;
        settings.LoadConfig();
        settings.MainAutoSenseOnProgramExecution(1);
        ASSERT_NE(settings.SaveConfig(), 0);
    }
    bool boxSeen = false;
    const guint timer = g_timeout_add(10, PictureOfTheBox, &boxSeen);
    int sensed = -1;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame&) {
        if (VTDrvList* instrument = StudioDoc.GetInstrDrvList())
            sensed = instrument->m_autoSensed;
    });
    if (!boxSeen)
        g_source_remove(timer);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(sensed, 1);
    // The start asks for no message when it finds the instrument.
    for (const std::string& alert : run.alerts)
        EXPECT_EQ(alert.find("A compatible Demo Synth was not detected"), std::string::npos) << alert;
    const std::vector<tvtest::Bytes> received = session.Emulator().Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), (tvtest::Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    session.Close();
}
