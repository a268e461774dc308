// The VST instrument's editor in the test host's window, under a display: it opens inside the
// host's X11 window, closes and opens again, and its set's settings sheet opens from it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HostWindow.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "hostshim/Profile.h"
#include "VstInstance.h"
#include "hostshim/App.h"
#include "midi/MidiMonitor.h"
#include "tests/plugins/helpers/FindWindow.h"
#include "tests/plugins/helpers/PluginInWindow.h"
#include "tests/plugins/vst/helpers/VstSetup.h"
#include "tests/studio/helpers/OpenSheet.h"
#include "tests/studio/helpers/SheetAnswer.h"

namespace {

using pluginhost::HostWindow;
using pluginhost::VstInstance;

class VstEditor : public tvtest::PluginInWindow<VstInstance> {
protected:
    static void SetUpTestSuite()
    {
        // The module in the user's instrument folder, where its INI may be changed.
        tvtest::ChangeDemoIni("");
        UsePlugin(tvtest::InstallVstPlugin());
    }
    void SetUp() override
    {
        PluginInWindow::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(instance->EditorSize(&width, &height));
        ASSERT_TRUE(window.Open(width, height, "Demo Synth"));
    }
    // The host's loop: its window's events and the editor's idle time, every 10 ms.
    void Idle(int ms)
    {
        IdleWith(ms, [this] { instance->IdleEditor(); });
    }
    // The host's loop until done answers true, at most ms; done's last answer.
    template <typename Done>
    bool IdleUntil(Done done, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end)
            Idle(10);
        return done();
    }
    static void Settle(void* self) { static_cast<VstEditor*>(self)->Idle(400); }

    int width = 0;
    int height = 0;
};

TEST_F(VstEditor, OpensInsideTheHostsWindowClosesAndOpensAgain)
{
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);
    for (const char* picture : {"vst-editor", "vst-editor-reopened"}) {
        SCOPED_TRACE(picture);
        ASSERT_TRUE(instance->OpenEditor(window.Id()));
        Idle(600);
        EXPECT_EQ(window.ChildCount(), 1) << "the editor's window lies inside the host's";
        EXPECT_TRUE(IdleUntil([&] { return window.Pixel(width / 2, height / 2) != static_cast<long>(HostWindow::kBackground); }, 15000))
            << "the editor covers the host's window";
        const long editorPixel = window.Pixel(width / 2, height / 2);
        window.SavePicture(picture, &Settle, this);
        instance->CloseEditor();
        // The editor's picture leaves the host's window; what shows there then is the host's to
        // draw (this host draws nothing, and the X server clears to its background only when it
        // repaints), so only the editor's going is asked for.
        EXPECT_TRUE(IdleUntil([&] { return window.Pixel(width / 2, height / 2) != editorPixel; }, 15000))
            << window.Pixel(width / 2, height / 2);
        EXPECT_EQ(window.ChildCount(), 0) << "the host's window is left as it was";
    }
}

TEST_F(VstEditor, TheInstrumentsPictureIsAPlainNameInsideTheInstrumentFolder)
{
    const std::string ini = std::string(std::getenv("XDG_DATA_HOME")) + "/Tonevault/Instruments/Demo Synth.ini";
    ASSERT_TRUE(instance->OpenEditor(window.Id()));
    Idle(300);
    CWnd* client = AfxGetMainWnd();
    ASSERT_NE(client, nullptr);
    struct Case {
        const char* dir;
        const char* bitmap;
        bool picture;
    };
    // Each file named here exists; only plain names inside the instrument folder are taken.
    const Case cases[] = {
        {"Demo Synth", "Demo Synth.png", true},
        {"Demo Synth", "../Demo Synth/Demo Synth.png", false},
        {"../Instruments/Demo Synth", "Demo Synth.png", false},
        {"Demo Synth", "Missing.png", false},
        {"Demo Synth", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " | " + c.bitmap);
        WritePrivateProfileString("Instrument", "Dir", c.dir, ini.c_str());
        WritePrivateProfileString("Instrument", "Bitmap", c.bitmap, ini.c_str());
        Message record{};
        record.m_code = 122;
        EXPECT_EQ(client->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)), 1);
        auto* picture = static_cast<KLFileBitmap*>(record.m_args[0]);
        EXPECT_EQ(picture != nullptr, c.picture);
        delete picture;
    }
    WritePrivateProfileString("Instrument", "Dir", "Demo Synth", ini.c_str());
    WritePrivateProfileString("Instrument", "Bitmap", "Demo Synth.png", ini.c_str());
    instance->CloseEditor();
}

// The byte of the set block ("DBAS") at offset in a state chunk; -1 without the block.
int SetBlockByte(const std::vector<uint8_t>& chunk, size_t offset)
{
    const std::string bytes(chunk.begin(), chunk.end());
    const size_t tag = bytes.find("DBAS");
    return tag == std::string::npos || tag + 4 + offset >= bytes.size() ? -1 : chunk[tag + 4 + offset];
}

TEST_F(VstEditor, TheSetSettingsSheetOpensFromTheEditorsSetAndItsOkIsKept)
{
    constexpr size_t kOnStart = 8;  // the set block's send-on-start flag
    ASSERT_TRUE(instance->OpenEditor(window.Id()));
    Idle(300);
    // The plug-in's client window is the main window while its editor shows.
    CWnd* client = AfxGetMainWnd();
    ASSERT_NE(client, nullptr);
    ASSERT_STREQ(client->GetRuntimeClass()->m_lpszClassName, "TonevaultPluginClient");
    auto* set = reinterpret_cast<CWnd*>(client->SendMessage(33057, 0, 0));
    ASSERT_NE(set, nullptr);
    std::vector<uint8_t> before;
    ASSERT_TRUE(instance->SaveState(&before));
    ASSERT_EQ(SetBlockByte(before, kOnStart), 0);

    std::vector<std::string> tabs;
    const bool answered = tvtest::AnswerSheet(
        // Set Settings... of the set's menu.
        [&] { set->SendMessage(WM_COMMAND, 33595, 0); },
        [&](CPropertySheet& sheet) {
            const tvtest::OpenSheet open{&sheet};
            EXPECT_STREQ(sheet.m_strCaption, "Set Settings");
            ASSERT_EQ(sheet.m_pages.GetSize(), 2) << "the set page and the general page";
            auto* page = static_cast<CPropertyPage*>(sheet.m_pages.GetAt(0));
            GtkWidget* onStart = open.WidgetOn(page, "101");
            ASSERT_NE(onStart, nullptr);
            EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(onStart)));
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(onStart), TRUE);
            tvtest::Settle(100);
            tvtest::SavePicture(open.Window(), "vst-set-settings");
            open.ShowPage(1);
            tvtest::Settle(100);
            auto* general = static_cast<CPropertyPage*>(sheet.m_pages.GetAt(1));
            // The plug-in's own object keeps the instrument's channels and ports.
            for (const char* id : {"115", "116", "117", "118", "119"}) {
                GtkWidget* control = open.WidgetOn(general, id);
                ASSERT_NE(control, nullptr) << id;
                EXPECT_FALSE(gtk_widget_get_sensitive(control)) << id;
            }
            tvtest::SavePicture(open.Window(), "vst-set-settings-general");
            open.Press("1");
        });
    ASSERT_TRUE(answered);
    std::vector<uint8_t> after;
    ASSERT_TRUE(instance->SaveState(&after));
    EXPECT_EQ(SetBlockByte(after, kOnStart), 1) << "OK wrote the set page into the plug-in's send object";
    instance->CloseEditor();
}

}  // namespace

TEST_F(VstEditor, TheHostsTransportReachesTheSetAsStartSongPositionClocksAndStop)
{
    constexpr size_t kMfxBlockSize = 286;
    constexpr size_t kRouteToSet = 284;
    // A song saved with the host's MIDI routed to the set, whose monitor shows what comes.
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->SaveState(&state));
    ASSERT_TRUE(tvtest::SetSettingsByte(&state, "MFX ", kMfxBlockSize, kRouteToSet, 255));
    ASSERT_TRUE(instance->RestoreState(state));
    ASSERT_TRUE(instance->OpenEditor(window.Id()));
    Idle(300);
    CWnd* client = AfxGetMainWnd();
    ASSERT_NE(client, nullptr);
    client->SendMessage(32870, 0, 0);  // the monitor pane, as the set's View menu shows it
    Idle(300);
    std::set<CWnd*> seen;
    auto* monitor = static_cast<TVTMonText*>(tvtest::FindWindowOfClass(client, "TVTMonText", &seen));
    ASSERT_NE(monitor, nullptr) << "the monitor pane";
    // System messages shown, as its menu's System entry shows them.
    monitor->SendMessage(WM_COMMAND, kMonCmdSystem, 0);
    const std::string before = static_cast<const char*>(monitor->LinesText(true));

    // From bar 2 (quarter 4, sixteenth 16) for a quarter note and a half at 120 a minute, in
    // a cycle of the quarter from there: the host jumps back once and stops half way through
    // the cycle (a stop in the block after a jump back is a position behind the clock's, which
    // sends nothing). The transport plays before the first block: a block rendered stopped at
    // quarter 4 would have the set catch up with the host's position in clocks before the
    // Start (the clock follows the position while stopped too).
    pluginhost::Host host(*instance, transport);
    transport.Locate(4.0);
    transport.SetCycle(true, 4.0, 5.0);
    transport.Play();
    transport.StopAfter(48000 * 3 / 4 / 64);
    host.Start();
    const long started = transport.Blocks();
    ASSERT_TRUE(IdleUntil([&] { return transport.Blocks() - started >= 48000 * 3 / 4 / 64 + 20; }, 60000));
    host.Stop();
    const auto shown = [&] {
        return std::string(static_cast<const char*>(monitor->LinesText(true))).substr(before.size());
    };
    // The set's MIDI thread hands on what the blocks sent, Stop and its owed clocks last.
    EXPECT_TRUE(IdleUntil([&] { return shown().find("FC") != std::string::npos; }, 10000));
    Idle(300);
    window.SavePicture("vst-transport-monitor", &Settle, this);
    const std::string lines = shown();
    const auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("FA"), 1u) << "the loop goes on playing, without a new Start\n" << lines;
    EXPECT_EQ(count("F2"), 1u) << "the song position pointer, at the Start only\n" << lines;
    EXPECT_GE(count("F8"), 30u) << "about 24 clocks a quarter note, across the jump back\n" << lines;
    EXPECT_EQ(count("FC"), 1u) << lines;
    EXPECT_LT(lines.find("FA"), lines.find("F8"));
    // Stop comes last but for the clocks it owes: those that passed since the last block
    // follow it (fewer than a quarter note's), and nothing else does.
    const std::string afterStop = lines.substr(lines.find("FC") + 2);
    EXPECT_EQ(afterStop.find("FA"), std::string::npos) << lines;
    EXPECT_EQ(afterStop.find("F2"), std::string::npos) << lines;
    size_t owed = 0;
    for (size_t at = afterStop.find("F8"); at != std::string::npos; at = afterStop.find("F8", at + 1))
        ++owed;
    EXPECT_LT(owed, 24u) << lines;
    instance->CloseEditor();
}
