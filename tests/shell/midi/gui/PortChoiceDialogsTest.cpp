// The main window's port dialogs with MIDI OUT ports open to instrument emulators over the test
// command's JACK server, under a display: Cancel Transmit lists the ports, will not take an
// empty choice and stops only the ports chosen; with one port it stops that port without
// asking; the MIDIX port dialog shows the stored port and stores the one chosen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/Profile.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "shell/PortChoiceDialogs.h"
#include "shell/VTApp.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::Bytes;
using tvtest::FrameUnderTest;
using tvtest::InstrumentEmulator;

namespace {

const Bytes kDump = {0xF0, 0x7D, 0x00, 0x13, 0xF7};

class PortChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        MacInitDlls(nullptr);
        const std::string why = m_session.Open("tvportchoice");
        ASSERT_EQ(why, "");
        m_second = std::make_unique<InstrumentEmulator>("tvportchoice-second-" + std::to_string(getpid()));
        ASSERT_TRUE(m_second->Open());
        tvtest::ConfigureShellPaths();
    }

    void TearDown() override
    {
        MidiPortOutClosePorts();
        MidiPortInClosePorts();
        PortOutMap = PortMap{};
        PortInMap = PortMap{};
        m_second.reset();
        m_session.Close();
    }

    // The OUT ports the frame opens when it is made: the emulators' inputs, first or both.
    void ChoosePorts(int count)
    {
        VTBasics paths;
        const char* ini = paths.GetVTIni(nullptr);
        std::vector<std::string> names = {m_session.Emulator().InputPortName(), m_second->InputPortName()};
        names.resize(static_cast<size_t>(count));
        WritePrivateProfileString("Midi Out Ports", "OpenAll", "0", ini);
        WritePrivateProfileString("Midi Out Ports", "PortCount", std::to_string(count).c_str(), ini);
        for (int i = 0; i < count; ++i)
            WritePrivateProfileString("Midi Out Ports", ("PortName" + std::to_string(i)).c_str(),
                                      names[size_t(i)].c_str(), ini);
        WritePrivateProfileString("Midi In Ports", "OpenAll", "0", ini);
        WritePrivateProfileString("Midi In Ports", "PortCount", "0", ini);
        PortOutMap.m_openAll = false;
        PortOutMap.m_names = names;
        PortInMap.m_openAll = false;
        PortInMap.m_names = {};
    }

    static std::string PortName(int port)
    {
        char name[MAXPNAMELEN] = {};
        OUTGETPORTNAME(port, name);
        return name;
    }
    // The open OUT port whose device is the emulator's input; -1 when none.
    static int PortTo(const InstrumentEmulator& emulator)
    {
        for (int port = 0; port < OUTNUMPORTS(nullptr); ++port)
            if (PortName(port) == emulator.InputPortName())
                return port;
        return -1;
    }
    // Keeps the port busy for a while, then a SysEx that only arrives when the port is not
    // stopped before.
    static void HoldThenSend(int port)
    {
        MidiOutDelay(port, 2500);
        Bytes dump = kDump;
        SENDDATAX(port, dump.data(), static_cast<int>(dump.size()), 0);
    }
    static bool IdleSoon(int port)
    {
        return tvtest::Pump([&] { return !GetMidiOutPort(port)->isBusy(); }, 1000);
    }

    static GtkWidget* Widget(CDialog& dialog, const char* id)
    {
        return tvtest::FindWidget(HsNativeOf(dialog.m_pWindow)->window, id);
    }
    static GtkTreeSelection* ListSelection(CDialog& dialog)
    {
        GtkWidget* scroll = Widget(dialog, std::to_string(VTCancelTransmit::kPorts).c_str());
        return gtk_tree_view_get_selection(GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(scroll))));
    }

    tvtest::JackSession m_session;
    std::unique_ptr<InstrumentEmulator> m_second;
};

}  // namespace

TEST_F(PortChoice, CancelListsThePortsRefusesAnEmptyChoiceAndStopsOnlyTheChosen)
{
    ChoosePorts(2);
    FrameUnderTest f;
    ASSERT_EQ(OUTNUMPORTS(nullptr), 2);
    const int stopped = PortTo(*m_second);
    const int kept = PortTo(m_session.Emulator());
    ASSERT_GE(stopped, 0);
    ASSERT_GE(kept, 0);

    std::vector<std::string> rows;
    int selectedAtOpen = -1;
    bool okAtOpen = false, okWithNone = true, okWithOne = false;
    tvtest::DialogAnswer answer(VTCancelTransmit::kTemplate, [&](CDialog& dialog) {
        auto& cancel = static_cast<VTCancelTransmit&>(dialog);
        for (int row = 0; row < cancel.m_list.GetCount(); ++row) {
            CString text;
            cancel.m_list.GetText(row, text);
            rows.emplace_back(text);
        }
        selectedAtOpen = cancel.m_list.GetSelCount();
        okAtOpen = dialog.GetDlgItem(IDOK)->IsWindowEnabled() != 0;
        tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "cancel-transmit");
        // The user's own clicks: the list's selection tells the dialog.
        gtk_tree_selection_unselect_all(ListSelection(dialog));
        okWithNone = dialog.GetDlgItem(IDOK)->IsWindowEnabled() != 0;
        GtkTreePath* path = gtk_tree_path_new_from_indices(stopped, -1);
        gtk_tree_selection_select_path(ListSelection(dialog), path);
        gtk_tree_path_free(path);
        okWithOne = dialog.GetDlgItem(IDOK)->IsWindowEnabled() != 0;
        // Both ports start their transfers while the user looks at the dialog.
        HoldThenSend(0);
        HoldThenSend(1);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    f.frame->SendMessage(WM_COMMAND, 430, 0);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(rows, (std::vector<std::string>{PortName(0), PortName(1)}));
    EXPECT_EQ(selectedAtOpen, 2);
    EXPECT_TRUE(okAtOpen);
    EXPECT_FALSE(okWithNone);
    EXPECT_TRUE(okWithOne);

    EXPECT_TRUE(IdleSoon(stopped));
    // The other port's transfer goes on and arrives whole (its held start may already have
    // ended on a loaded machine, so whether it is still busy says nothing).
    EXPECT_TRUE(m_session.Emulator().WaitForReceived(1, 6000));
    EXPECT_EQ(m_session.Emulator().Received(), std::vector<Bytes>{kDump});
    EXPECT_TRUE(m_second->Received().empty());
}

TEST_F(PortChoice, WithOnePortCancelStopsItWithoutAsking)
{
    ChoosePorts(1);
    FrameUnderTest f;
    ASSERT_EQ(OUTNUMPORTS(nullptr), 1);
    tvtest::DialogAnswer shown(VTCancelTransmit::kTemplate,
                               [](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    HoldThenSend(0);
    f.frame->SendMessage(WM_COMMAND, 430, 0);
    EXPECT_TRUE(IdleSoon(0));
    EXPECT_FALSE(shown.Answered());
    // The SysEx behind the hold was thrown away: a message sent after the stop arrives alone.
    const Bytes marker = {0xF0, 0x7D, 0x20, 0xF7};
    Bytes sent = marker;
    SENDDATAX(0, sent.data(), static_cast<int>(sent.size()), 0);
    EXPECT_TRUE(m_session.Emulator().WaitForReceived(1, 10000));
    EXPECT_EQ(m_session.Emulator().Received(), std::vector<Bytes>{marker});
}

TEST_F(PortChoice, MidiXDialogShowsTheStoredPortAndStoresTheChosenOne)
{
    ChoosePorts(2);
    FrameUnderTest f;
    ASSERT_EQ(OUTNUMPORTS(nullptr), 2);
    f.frame->m_basics->MainMidiXPort(1);

    std::vector<std::string> items;
    int shownAtOpen = -1;
    tvtest::DialogAnswer choose(VTMidiXTransferDlg::kTemplate, [&](CDialog& dialog) {
        auto& midiX = static_cast<VTMidiXTransferDlg&>(dialog);
        for (int i = 0; i < midiX.m_ports.GetCount(); ++i) {
            CString text;
            midiX.m_ports.GetLBText(i, text);
            items.emplace_back(text);
        }
        shownAtOpen = midiX.m_ports.GetCurSel();
        tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "midix-port");
        gtk_combo_box_set_active(GTK_COMBO_BOX(Widget(dialog, "1005")), 0);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(f.frame->ChooseMidiXPort(), 0);
    ASSERT_TRUE(choose.Answered());
    EXPECT_EQ(items, (std::vector<std::string>{PortName(0), PortName(1)}));
    EXPECT_EQ(shownAtOpen, 1);
    EXPECT_EQ(f.frame->m_basics->MainMidiXPort(-1), 0);

    // Cancel sends nothing and keeps the stored port.
    tvtest::DialogAnswer cancel(VTMidiXTransferDlg::kTemplate, [](CDialog& dialog) {
        static_cast<VTMidiXTransferDlg&>(dialog).m_ports.SetCurSel(1);
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(f.frame->ChooseMidiXPort(), -1);
    ASSERT_TRUE(cancel.Answered());
    EXPECT_EQ(f.frame->m_basics->MainMidiXPort(-1), 0);
}
