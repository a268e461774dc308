// The MIDI port dialogs under a display: each loads from the resource folder and shows the port
// profile (the devices chosen, OpenAll, the buffer values, the help button when the parent asks
// for it); OK writes what was chosen to the profile and reopens the ports. With the test
// command's JACK server an instrument emulator is one of the devices; without any device the
// dialogs say that none was found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempHome.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "midi/InAMidi.h"
#include "midi/JackSession.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortDialogs.h"
#include "midi/PortProfile.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// Each test writes a profile, loads it into the global port maps, arms a DialogAnswer and then
// calls the modal MidiInPorts or MidiOutPorts. That call blocks until the armed action closes the
// dialog, so the answer must exist before it. Values read inside the action are kept in locals and
// checked after the dialog has gone.
class PortDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but gtest still runs TearDown, so TearDown has
        // to cope with a half-made fixture.
        ASSERT_TRUE(HsInitGtk()) << "no display";
        // Without the JACK server the dialogs are shown over whatever devices there are.
        m_jack = m_session.Open("tvportdlg").empty();
        const std::string ini = tvtest::MakeTempDir("portdlg") + "/VT.ini";
        // Both directions share one file; their settings are told apart by section.
        SetInAMidiIniPath(ini.c_str());
        SetOtAMidiIniPath(ini.c_str());
        InAMidiInitialize();
        ASSERT_TRUE(parent.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    void TearDown() override
    {
        // OK in a dialog may have left ports open, so they are closed before the maps are replaced
        // and before the JACK session that may carry them ends.
        MidiPortOutClosePorts();
        MidiPortInClosePorts();
        // The maps are globals and outlive the fixture: without this reset, the names and OpenAll
        // of one test would reach the next.
        PortInMap = PortMap{};
        PortOutMap = PortMap{};
        parent.DestroyWindow();
        m_session.Close();
    }

    // Pass the section constants themselves: the path is chosen by comparing the section with
    // kPortInSection, and anything else counts as output.
    void WriteProfile(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileString(section, key, value,
                                  section == kPortInSection ? GetInAMidiIniPath() : GetOtAMidiIniPath());
    }
    // A missing key reads as an empty string, the same as a key stored empty.
    std::string ReadProfile(const char* section, const char* key)
    {
        char text[256] = {};
        GetPrivateProfileString(section, key, "", text, sizeof text,
                                section == kPortInSection ? GetInAMidiIniPath() : GetOtAMidiIniPath());
        return text;
    }
    // The emulator sends through its output port, so that port is an input device to the program.
    // Without JACK the name is empty, and callers check m_jack before looking it up.
    std::string EmulatorIn() { return m_jack ? m_session.Emulator().OutputPortName() : ""; }
    static GtkWidget* Widget(CDialog& dialog, const char* id)
    {
        return tvtest::FindWidget(HsNativeOf(dialog.m_pWindow)->window, id);
    }
    // Gives the first row whose text equals the whole name, or -1 when there is none.
    static int RowOf(CListBox& list, const std::string& name)
    {
        for (int row = 0; row < list.GetCount(); ++row) {
            CString text;
            list.GetText(row, text);
            if (name == static_cast<const char*>(text))
                return row;
        }
        return -1;
    }

    tvtest::JackSession m_session;
    bool m_jack = false;
    tvtest::TestWnd parent;
    tvtest::AlertRecorder alerts;
};

}  // namespace

TEST_F(PortDialogs, InputDialogShowsTheProfileAndOkStoresTheLimitedBufferValues)
{
    WriteProfile(kPortInSection, "OpenAll", "0");
    // Without JACK the count is 0, so the empty PortName0 written next stands for no port and no
    // row is expected to be selected.
    WriteProfile(kPortInSection, "PortCount", m_jack ? "1" : "0");
    WriteProfile(kPortInSection, "PortName0", EmulatorIn().c_str());
    WriteProfile(kPortInSection, "NumSysXBuffers", "15");
    WriteProfile(kPortInSection, "SysXBufferSize", "10000");
    // Loading comes after all the writes, so that the dialog opens on these values.
    GetPortInProfile(nullptr);
    // The parent's answer of 1 is what makes the dialog show its help button; the output test
    // leaves it unset and expects the button hidden.
    parent.answers[WM_VT_PORTHELP] = 1;

    const std::vector<std::string> devices = MidiDeviceNames(true);
    // The starting values are ones the expectations below reject, so an action that did not run
    // cannot pass for a right result.
    int rows = -1, selected = -1;
    bool openAll = true, listEnabled = false, helpShown = false;
    std::string count, size;
    tvtest::DialogAnswer answer(VTMidiPortsDlg::kInTemplate, [&](CDialog& dialog) {
        auto& ports = static_cast<VTMidiPortsDlg&>(dialog);
        rows = ports.m_list.GetCount();
        selected = ports.m_list.GetSelCount();
        openAll = dialog.IsDlgButtonChecked(VTMidiPortsDlg::kOpenAll) != 0;
        listEnabled = dialog.GetDlgItem(VTMidiPortsDlg::kList)->IsWindowEnabled() != 0;
        helpShown = dialog.GetDlgItem(VTMidiPortsDlg::kHelp)->IsWindowVisible() != 0;
        CString text;
        dialog.GetDlgItemText(VTMidiPortsDlg::kBufferCount, text);
        count = static_cast<const char*>(text);
        dialog.GetDlgItemText(VTMidiPortsDlg::kBufferSize, text);
        size = static_cast<const char*>(text);
        if (m_jack) {
            EXPECT_EQ(ports.m_list.GetSel(RowOf(ports.m_list, EmulatorIn())), 1);
        }
        // Taken before the edits, so the picture shows the values from the profile.
        tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "midi-in-ports");
        // One value is too high and the other too low, to reach a limit from each side.
        dialog.SetDlgItemText(VTMidiPortsDlg::kBufferCount, "600");
        dialog.SetDlgItemText(VTMidiPortsDlg::kBufferSize, "5");
        // OK ends the dialog, so everything wanted from its controls has been read by now.
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(MidiInPorts(&parent), IDOK);
    EXPECT_EQ(rows, static_cast<int>(devices.size()));
    EXPECT_EQ(selected, m_jack ? 1 : 0);
    EXPECT_FALSE(openAll);
    EXPECT_TRUE(listEnabled);
    EXPECT_TRUE(helpShown);
    EXPECT_EQ(count, "15");
    EXPECT_EQ(size, "10000");
    // The typed 600 is brought down to 511, and the typed size of 5 is raised to 10.
    EXPECT_EQ(ReadProfile(kPortInSection, "NumSysXBuffers"), "511");
    EXPECT_EQ(ReadProfile(kPortInSection, "SysXBufferSize"), "10");
    EXPECT_EQ(ReadProfile(kPortInSection, "OpenAll"), "0");
    if (m_jack) {
        // OK has reopened the ports from the new choice: the one open port, at index 0, is the
        // emulator's.
        EXPECT_EQ(INNUMPORTS(nullptr), 1);
        char name[MAXPNAMELEN] = {};
        INGETPORTNAME(0, name);
        EXPECT_EQ(std::string(name), EmulatorIn());
    }
}

TEST_F(PortDialogs, TickingOpenAllClearsAndLocksTheListAndOkWritesItWithoutNames)
{
    WriteProfile(kPortOutSection, "OpenAll", "0");
    WriteProfile(kPortOutSection, "PortCount", "0");
    GetPortOutProfile(nullptr);
    bool listEnabled = true, helpShown = true;
    int selected = -1;
    tvtest::DialogAnswer answer(VTMidiPortsDlg::kOutTemplate, [&](CDialog& dialog) {
        auto& ports = static_cast<VTMidiPortsDlg&>(dialog);
        helpShown = dialog.GetDlgItem(VTMidiPortsDlg::kHelp)->IsWindowVisible() != 0;
        // Index -1 selects every row, so that with devices present the count of 0 below shows that
        // the tick cleared them.
        ports.m_list.SetSel(-1, true);
        // The user's click: the box's own signal tells the dialog.
        gtk_button_clicked(GTK_BUTTON(Widget(dialog, "3025")));
        // The click's handlers have run by the time gtk_button_clicked returns, so the list can be
        // read without waiting.
        listEnabled = dialog.GetDlgItem(VTMidiPortsDlg::kList)->IsWindowEnabled() != 0;
        selected = ports.m_list.GetSelCount();
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(MidiOutPorts(&parent), IDOK);
    EXPECT_FALSE(helpShown);
    EXPECT_FALSE(listEnabled);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(ReadProfile(kPortOutSection, "OpenAll"), "1");
    EXPECT_TRUE(PortOutMap.m_openAll);
}

TEST_F(PortDialogs, HiddenOpenAllStaysOnAndCancelChangesNothing)
{
    WriteProfile(kPortOutSection, "OpenAll", "0");
    WriteProfile(kPortOutSection, "PortCount", "1");
    // The name need not belong to a present device; it is there to show that Cancel keeps the
    // loaded map.
    WriteProfile(kPortOutSection, "PortName0", "Synth A");
    WriteProfile(kPortOutSection, "HideOpenAllPorts", "1");
    GetPortOutProfile(nullptr);
    bool boxShown = true;
    tvtest::DialogAnswer cancel(VTMidiPortsDlg::kOutTemplate, [&](CDialog& dialog) {
        boxShown = dialog.GetDlgItem(VTMidiPortsDlg::kOpenAll)->IsWindowVisible() != 0;
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(MidiOutPorts(&parent), IDCANCEL);
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(ReadProfile(kPortOutSection, "OpenAll"), "0");
    EXPECT_EQ(PortOutMap.m_names, std::vector<std::string>{"Synth A"});

    // The first answer is still alive here, but it stopped its timer before acting, so it does not
    // act on this second dialog.
    tvtest::DialogAnswer ok(VTMidiPortsDlg::kOutTemplate,
                            [](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(MidiOutPorts(&parent), IDOK);
    // With the box hidden, OK turns the stored 0 into 1, though nobody ticked anything.
    EXPECT_EQ(ReadProfile(kPortOutSection, "OpenAll"), "1");
    WriteProfile(kPortOutSection, "HideOpenAllPorts", "0");
}

// This test does without the fixture, whose session would put an emulator on the server and so
// give the lists a device.
TEST(PortDialogsWithoutDevices, SayThatNoDeviceWasFound)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    // The test server with no instrument of any test on it (nor any MIDI system at all).
    setenv("TONEVAULT_MIDI_API", "jack", 1);
    // Held to the end of the test, so that tests taking the same lock cannot add instruments while
    // the dialogs are open.
    tvtest::JackServerLock alone;
    ASSERT_TRUE(alone.Held()) << "another test held the JACK server too long";
    ASSERT_TRUE(MidiDeviceNames(true).empty() && MidiDeviceNames(false).empty())
        << "MIDI ports of another program are on the test server";
    const std::string ini = tvtest::MakeTempDir("nodevices") + "/VT.ini";
    SetInAMidiIniPath(ini.c_str());
    SetOtAMidiIniPath(ini.c_str());
    // No key has been written to this file, so both profiles load with their defaults.
    GetPortInProfile(nullptr);
    GetPortOutProfile(nullptr);
    tvtest::TestWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    tvtest::AlertRecorder alerts;
    // Each pass arms its own answer, whose timer window is destroyed before the next direction
    // starts.
    for (const bool input : {true, false}) {
        SCOPED_TRACE(input ? "MIDI IN" : "MIDI OUT");
        std::string label;
        bool labelEnabled = false;
        int rows = -1;
        tvtest::DialogAnswer answer(input ? VTMidiPortsDlg::kInTemplate : VTMidiPortsDlg::kOutTemplate,
                                    [&](CDialog& dialog) {
            auto& ports = static_cast<VTMidiPortsDlg&>(dialog);
            rows = ports.m_list.GetCount();
            CString text;
            dialog.GetDlgItemText(VTMidiPortsDlg::kListLabel, text);
            label = static_cast<const char*>(text);
            // OpenAll is on: the hint stays readable all the same.
            labelEnabled = dialog.GetDlgItem(VTMidiPortsDlg::kListLabel)->IsWindowEnabled() != 0;
            // For the picture: the check box's tick is drawn over a few frames.
            tvtest::Wait([] { return false; }, 700);
            tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window,
                                input ? "midi-in-ports-none" : "midi-out-ports-none");
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(input ? MidiInPorts(&parent) : MidiOutPorts(&parent), IDCANCEL);
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(label, input ? "No MIDI IN device was found. Is one connected?"
                               : "No MIDI OUT device was found. Is one connected?");
        EXPECT_TRUE(labelEnabled);
    }
    parent.DestroyWindow();
}
