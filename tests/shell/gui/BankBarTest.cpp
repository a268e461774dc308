// The bank window's own button bar in the running program with no MIDI port open, used with the
// display's pointer as a user uses it: each button names what it does when the pointer rests on
// it, and sending or getting says which port is missing instead of doing nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "core/TVTIconBar2.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

// The text of the tooltip window on the screen, or empty when none shows; with picture given,
// a picture of it goes to the test output under that name.
std::string ShownTooltip(const char* picture = nullptr)
{
    std::string text;
    GList* windows = gtk_window_list_toplevels();
    for (GList* node = windows; node != nullptr && text.empty(); node = node->next) {
        GtkWidget* window = GTK_WIDGET(node->data);
        if (!gtk_widget_get_mapped(window) || std::string(G_OBJECT_TYPE_NAME(window)) != "GtkTooltipWindow")
            continue;
        GtkWidget* label = HsFindWidget(window, [](GtkWidget* w) { return GTK_IS_LABEL(w); });
        if (label != nullptr)
            text = gtk_label_get_text(GTK_LABEL(label));
        if (!text.empty() && picture != nullptr)
            tvtest::SavePicture(window, picture);
    }
    g_list_free(windows);
    return text;
}

// Records what alerts show, answering as the run's own answer does: a question No, else OK.
// It stays the program's answer until the run ends.
int RecordAlert(const HsAlert& alert, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(
        std::string(alert.caption != nullptr ? alert.caption : "") + " / " + (alert.text != nullptr ? alert.text : ""));
    return alert.buttonCount == 2 ? 1 : 0;
}

struct BarSeen {
    std::vector<std::string> tips;       // the tooltip shown over each button, in bar order
    bool sendEnabled = true;             // the Send button's look with no port
    std::vector<std::string> getAlerts;  // what a click on Get showed
    std::vector<std::string> sendAlerts; // what a click on a Send that still looked enabled showed
};

}  // namespace

TEST(BankBar, WithoutAPortSendIsGreyedGetSaysWhichPortIsMissingAndEachButtonIsNamed)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    BarSeen seen;
    std::vector<std::string> alerts;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        HsSetAlertHook(RecordAlert, &alerts);
        TVTBankWindow* window = tvtest::OpenDemoBank(tvtest::SetWindowOf(frame));
        ASSERT_NE(window, nullptr) << "the demo bank's window";
        window->grid.Select(0);
        TVTIconBar2* bar = window->buttonBar;
        ASSERT_NE(bar, nullptr);
        GtkWidget* barWidget = HsWidgetOf(bar->m_hWnd);
        const auto pointAt = [&](int command) {
            CRect rect;
            EXPECT_TRUE(bar->GetButtonRect(command, &rect)) << command;
            user.MoveTo(barWidget, rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
        };

        // The pointer rests on each button in turn.
        for (const TVTIconBarButton* button : bar->buttons) {
            if (button->picture == nullptr)
                continue;
            user.MoveTo(barWidget, 1, 1);
            pointAt(button->command);
            std::string tip;
            tvtest::Wait([&] { return !(tip = ShownTooltip()).empty(); }, 4000);
            if (button->command == static_cast<int>(bankcmd::kSendSelected))
                ShownTooltip("tonevault-bank-bar-send-tip");
            seen.tips.push_back(tip);
        }
        const TVTIconBarButton* send = bar->GetButton(bankcmd::kSendSelected);
        seen.sendEnabled = send != nullptr && bar->FrameOf(*send) != 3;

        // Get, which stays enabled: a click says what is missing.
        pointAt(bankcmd::kGet);
        user.Press();
        user.Release();
        tvtest::Wait([&] { return !alerts.empty(); }, 3000);
        seen.getAlerts = alerts;

        // A Send that still looks enabled, as after the instrument went while the bank was shown
        // (the bar takes its states at a change of the selection, as the set's does).
        bar->EnableButton(bankcmd::kSendSelected, true);
        alerts.clear();
        pointAt(bankcmd::kSendSelected);
        user.Press();
        user.Release();
        tvtest::Wait([&] { return !alerts.empty(); }, 3000);
        seen.sendAlerts = alerts;
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-bank-bar-without-ports");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(seen.tips, (std::vector<std::string>{
                             "Enable MIDI OUT Ports to Transmit",
                             "Edit the selected patch beside the bank",
                             "Get Demo Bank",
                             "Mix all patches into new ones",
                             "Mix the selected patches",
                             "Blend the selected patches",
                             "Morph between the selected patches",
                             "Generate patches from the four selected",
                             "Settings of the bank",
                         }));
    EXPECT_FALSE(seen.sendEnabled) << "Send is greyed while no MIDI OUT port is open, as the set's";
    const std::vector<std::string> noIn = {
        "MIDI I/O / No MIDI IN port is open for the Orvane Demo Bank: nothing can be received from "
        "it.\n\nConnect the instrument, or choose its port in MIDI > MIDI IN Ports."};
    EXPECT_EQ(seen.getAlerts, noIn);
    const std::vector<std::string> noOut = {
        "MIDI I/O / No MIDI OUT port is open for the Orvane Demo Bank: nothing can be sent to "
        "it.\n\nConnect the instrument, or choose its port in MIDI > MIDI OUT Ports."};
    EXPECT_EQ(seen.sendAlerts, noOut);
}
