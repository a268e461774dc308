// The uninstall dialog under a display: it opens with both boxes ticked; OK asks before it
// removes anything and says when it is done; without box 102 OK closes without asking or
// removing; No removes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "shell/VTApp.h"
#include "shell/VTUninstall.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"

namespace fs = std::filesystem;

namespace {

class FolderBasics : public VTBasics {
public:
    std::string instruments;
    std::string data;
    int MainGetInstrPath(char* buffer, int size) override { return Copy(instruments, buffer, size); }
    int MainGetDataPath(char* buffer, int size) override { return Copy(data, buffer, size); }

private:
    static int Copy(const std::string& text, char* buffer, int size)
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
        return static_cast<int>(text.size());
    }
};

// Answers each alert with the button titled answer, recording what it showed and what the
// dialog's file line read at that moment.
struct Alerts {
    struct Seen {
        std::string caption;
        std::string text;
        std::vector<std::string> buttons;
        std::string fileLine;
    };
    std::string answer = "Yes";
    CDialog* dialog = nullptr;
    std::vector<Seen> seen;

    static int Answer(const HsAlert& alert, void* context)
    {
        auto* self = static_cast<Alerts*>(context);
        Seen s{alert.caption, alert.text, {}, {}};
        int pressed = 0;
        for (int i = 0; i < alert.buttonCount; ++i) {
            s.buttons.emplace_back(alert.buttons[i]);
            if (self->answer == alert.buttons[i])
                pressed = i;
        }
        if (self->dialog != nullptr) {
            char line[512] = {};
            self->dialog->GetDlgItemText(VTUninstall::kFile, line, sizeof line);
            s.fileLine = line;
        }
        self->seen.push_back(s);
        return pressed;
    }
};

class UninstallDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        MacInitDlls(nullptr);
        const fs::path root = tvtest::MakeTempDir("uninstalldlg");
        basics.instruments = (root / "Instruments").string();
        basics.data = (root / "Data").string();
        fs::create_directories(root / "Data");
        fs::create_directories(fs::path(basics.instruments) / "Demo Synth");
        tvtest::WriteFileBytes(basics.instruments + "/Demo Synth/SysXMap.bin", "x");
        HsSetAlertHook(&Alerts::Answer, &alerts);
    }
    void TearDown() override { HsSetAlertHook(nullptr, nullptr); }

    // Runs the dialog; action answers it once it shows. The result.
    int Run(const std::function<void(CDialog&)>& action)
    {
        tvtest::DialogAnswer answer(VTUninstall::kTemplate, [&](CDialog& dialog) {
            alerts.dialog = &dialog;
            action(dialog);
        });
        const int result = RunUninstallDialog(nullptr, &basics);
        alerts.dialog = nullptr;
        EXPECT_TRUE(answer.Answered());
        return result;
    }

    FolderBasics basics;
    Alerts alerts;
};

GtkWidget* Widget(CDialog& dialog, const char* id)
{
    return tvtest::FindWidget(HsNativeOf(dialog.m_pWindow)->window, id);
}

}  // namespace

TEST_F(UninstallDialog, OkAsksThenRemovesAndSaysSo)
{
    bool removeTicked = false, secondTicked = false;
    int width = 0, height = 0;
    GtkAllocation box{}, ok{};
    const int result = Run([&](CDialog& dialog) {
        removeTicked = dialog.IsDlgButtonChecked(VTUninstall::kRemoveSupport) != 0;
        secondTicked = dialog.IsDlgButtonChecked(VTUninstall::kSecondOption) != 0;
        GtkWidget* window = HsNativeOf(dialog.m_pWindow)->window;
        gtk_window_get_size(GTK_WINDOW(window), &width, &height);
        gtk_widget_get_allocation(Widget(dialog, "103"), &box);
        gtk_widget_get_allocation(Widget(dialog, "1"), &ok);
        tvtest::SavePicture(window, "uninstall");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, IDOK);
    // Laid out as drawn: as wide as its layout, the buttons a short way below the last box and
    // as far from the right edge as Help is from the left.
    EXPECT_EQ(width, 440);
    EXPECT_LE(ok.y - (box.y + box.height), 56) << "the gap above the buttons";
    EXPECT_EQ(width - (ok.x + ok.width), 16);
    EXPECT_LE(height - (ok.y + ok.height), 24);
    EXPECT_TRUE(removeTicked);
    EXPECT_TRUE(secondTicked);
    EXPECT_FALSE(fs::exists(basics.instruments));
    EXPECT_TRUE(fs::exists(basics.data));
    ASSERT_EQ(alerts.seen.size(), 2u);
    EXPECT_EQ(alerts.seen[0].caption, AfxGetAppName());
    EXPECT_EQ(alerts.seen[0].text, "Are you sure you want to remove all Instrument Support files?");
    EXPECT_EQ(alerts.seen[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(alerts.seen[1].caption, AfxGetAppName());
    EXPECT_EQ(alerts.seen[1].text, "All Instrument Support directories successfully removed!");
    EXPECT_EQ(alerts.seen[1].buttons, (std::vector<std::string>{"OK"}));
    // The last file removed is still shown when the dialog reports.
    EXPECT_EQ(alerts.seen[1].fileLine, basics.instruments + "/Demo Synth/SysXMap.bin");
}

TEST_F(UninstallDialog, WithoutTheFirstBoxOrWithNoNothingIsRemoved)
{
    struct Case {
        const char* name;
        bool untick;           // the user clears box 102
        const char* answer;    // to the question
        size_t questions;
    };
    const Case cases[] = {
        {"box 102 cleared", true, "Yes", 0},
        {"answered No", false, "No", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.seen.clear();
        alerts.answer = c.answer;
        const int result = Run([&](CDialog& dialog) {
            if (c.untick)
                gtk_button_clicked(GTK_BUTTON(Widget(dialog, "102")));
            // Box 103 changes nothing either way.
            gtk_button_clicked(GTK_BUTTON(Widget(dialog, "103")));
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(alerts.seen.size(), c.questions);
        EXPECT_TRUE(fs::exists(basics.instruments + "/Demo Synth/SysXMap.bin"));
    }
}
