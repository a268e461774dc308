// The small shared dialogs under a display: each is run modally (or made modeless) from the
// build's resource folder and answered by a timer, as a person would.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "gtk/private/MainQueue.h"
#include "hostshim/App.h"
#include "hostshim/Dialog.h"
#include "hostshim/MsgBox.h"
#include "midi/DataFileTransfer.h"
#include "core/SharedDialogs.h"
#include "shell/VTApp.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// Runs action on the dialog that opens next, a moment after it opened.
class Answerer {
public:
    // The action is run from a timer because a modal dialog blocks its caller: build the Answerer
    // first, then open the dialog, whose own loop delivers the ticks. The handler holds this
    // object's address, so an Answerer has to stay where it was built, and it answers one dialog
    // only.
    explicit Answerer(std::function<void(CWnd& dialog)> action) : m_action(std::move(action))
    {
        m_timer.onMessage = [this](tvtest::TestWnd& self, UINT message, WPARAM, LPARAM) {
            if (message != WM_TIMER)
                return 0;
            // Until the dialog opens, the newest window is the timer's own or none; such a tick is
            // ignored and the next one, 200 ms later, looks again.
            CWnd* dialog = CWnd::getLastCreatedCWnd();
            if (dialog == nullptr || dialog == &m_timer)
                return 1;
            // Stopped before the action runs: the action may take a while or close the dialog, and
            // a further tick would run it a second time.
            self.KillTimer(1);
            m_action(*dialog);
            return 1;
        };
        m_timer.Create(nullptr, "answerer", 0, CRect(0, 0, 10, 10), nullptr, 0);
        m_timer.SetTimer(1, 200, nullptr);
    }
    // Destroying the window here ends a timer that never found its dialog, while the action it
    // would call still exists.
    ~Answerer() { m_timer.DestroyWindow(); }

private:
    std::function<void(CWnd& dialog)> m_action;
    tvtest::TestWnd m_timer;
};

std::string ItemText(CWnd& dialog, int id)
{
    // The zeroed buffer gives an empty string when nothing is written to it; a text longer than
    // 511 characters would come back cut.
    char text[512] = {};
    dialog.GetDlgItemText(id, text, sizeof text);
    return text;
}

class SharedDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        // SetUp runs before each test, but the start-up call is wanted once per process, hence the
        // static flag. A failed display check above returns first, and the test's body is then
        // skipped.
        static bool started = false;
        if (!started) {
            started = true;
            MacInitDlls(nullptr);
        }
    }
};

}  // namespace

TEST_F(SharedDialogs, OptionBoxReportsItsCheckBoxWhateverTheAnswer)
{
    std::string message, checkCaption, yes;
    // Both start as the opposite of what is expected, so the test fails if the answer never runs.
    bool cancelShown = true, noShown = false;
    Answerer answer([&](CWnd& dialog) {
        message = ItemText(dialog, MessageBoxWithOptionYesNoDlg::kMessage);
        checkCaption = ItemText(dialog, MessageBoxWithOptionYesNoDlg::kOption);
        yes = ItemText(dialog, MessageBoxWithOptionYesNoDlg::kYes);
        noShown = dialog.GetDlgItem(MessageBoxWithOptionYesNoDlg::kNo)->IsWindowVisible() != 0;
        cancelShown = dialog.GetDlgItem(MessageBoxWithOptionYesNoDlg::kCancel)->IsWindowVisible() != 0;
        // The box is ticked before the button is sent, since the button's command ends the dialog
        // and its answer.
        dialog.CheckDlgButton(MessageBoxWithOptionYesNoDlg::kOption, 1);
        dialog.SendMessage(WM_COMMAND, MessageBoxWithOptionYesNoDlg::kNo, 0);
    });
    int option = 0;
    const int result = MessageBoxWithOptionYesNo("Overwrite the instrument?", "Studio", &option,
                                                 "Automatically Define Patches and Banks", "Replace",
                                                 "", nullptr);
    EXPECT_EQ(result, IDNO);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(message, "Overwrite the instrument?");
    EXPECT_EQ(checkCaption, "Automatically Define Patches and Banks");
    EXPECT_EQ(yes, "Replace");
    // An empty caption keeps the button, a null one hides it.
    EXPECT_TRUE(noShown);
    EXPECT_FALSE(cancelShown);
}

TEST_F(SharedDialogs, CancelAfterTickingStillReportsTheTick)
{
    Answerer answer([](CWnd& dialog) {
        dialog.CheckDlgButton(MessageBoxWithOptionYesNoDlg::kOption, 1);
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    int option = 0;
    // Here the Cancel caption is empty rather than null, so all three buttons are there. The tick
    // has to reach option even though the result is IDCANCEL.
    EXPECT_EQ(MessageBoxWithOptionYesNo("Quit?", "Exit", &option, "Do not ask again", "Continue",
                                        "Stop", ""),
              IDCANCEL);
    EXPECT_EQ(option, 1);
}

TEST_F(SharedDialogs, SavePromptNamesTheDocument)
{
    struct Case {
        const char* name;
        const char* text;
        // Sent as the command and expected back unchanged as the result of RunVerifySave.
        int button;
    };
    const Case cases[] = {
        {"Mix.kls", "Do you want to save the changes you made in the document \"Mix.kls\"?", 4},
        {"", "Do you want to save the changes you made in the document \"untitled\"?", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "unset" tells a title that was never read from the empty one expected in the second
        // case, where only the text falls back to "untitled".
        std::string text, title = "unset";
        // Made anew on each pass, because its timer stops after one dialog.
        Answerer answer([&](CWnd& dialog) {
            text = ItemText(dialog, VerifySaveDlg::kText);
            CString caption;
            dialog.GetWindowText(caption);
            title = static_cast<const char*>(caption);
            dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(c.button), 0);
        });
        EXPECT_EQ(RunVerifySave(nullptr, c.name), c.button);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(title, c.name);
    }
}

TEST_F(SharedDialogs, TextEntryIsTitledByTheNameAndGivesTheText)
{
    VTEditStringDlg dialog;
    // The name becomes part of the title: "Set" gives "Enter Set". The text typed below, "Live
    // Set", has 8 characters and stays within the limit of 32.
    dialog.m_nameText = "Set";
    dialog.m_limit = 32;
    std::string title;
    Answerer answer([&](CWnd& shown) {
        CString caption;
        shown.GetWindowText(caption);
        title = static_cast<const char*>(caption);
        shown.SetDlgItemText(VTEditStringDlg::kText, "Live Set");
        shown.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, "Enter Set");
    EXPECT_STREQ(dialog.m_text, "Live Set");
    EXPECT_FALSE(dialog.m_active);
}

TEST_F(SharedDialogs, ProgressCancelSetsTheCallersFlagOnly)
{
    tvtest::TestWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    // Starts true to show that making the dialog clears the caller's flag.
    bool abort = true;
    VTDuplicateDlg* dialog = GetDuplicateDlg(&parent, &abort);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(abort);
    // 70000 is more than 16 bits can hold (65535), so the range has to travel whole in the message
    // parameter.
    dialog->SendMessage(VTDuplicateDlg::kSetRange, 70000);
    dialog->SendMessage(VTDuplicateDlg::kSetPos, 3);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(abort);
    // Checked before the second dialog is cancelled, as that one sets the module-wide flag.
    EXPECT_FALSE(GetAbortDuplicates());
    // Cancel only raises the flag; the caller still owns the modeless dialog, destroys its window
    // and then deletes the object, all before the parent goes.
    dialog->DestroyWindow();
    delete dialog;

    // Without a flag of the caller's, the module-wide one is set.
    VTDuplicateDlg* plain = GetDuplicateDlg(&parent, nullptr);
    ASSERT_NE(plain, nullptr);
    plain->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(GetAbortDuplicates());
    plain->DestroyWindow();
    delete plain;
    parent.DestroyWindow();
}

TEST_F(SharedDialogs, PatchNumberIsReadBack)
{
    PchSelectorDlg dialog;
    dialog.m_prompt = "Store as:";
    // The number goes in as 12, is shown as "12", and holds the typed 42 after OK.
    dialog.m_patch = 12;
    std::string prompt, shown;
    Answerer answer([&](CWnd& d) {
        prompt = ItemText(d, PchSelectorDlg::kPrompt);
        shown = ItemText(d, PchSelectorDlg::kNumber);
        d.SetDlgItemText(PchSelectorDlg::kNumber, "42");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(prompt, "Store as:");
    EXPECT_EQ(shown, "12");
    EXPECT_EQ(dialog.m_patch, 42);
}

// The program's services ask a transfer's patch number with this dialog when the preference is
// on: the answer is kept inside the instrument's range, Cancel ends the transfer.
TEST_F(SharedDialogs, TransfersAskThePatchNumberWithThisDialog)
{
    VTBasics basics;
    // The settings in force are read with -1 and put back at the end, so that this test does not
    // change them for later ones.
    const int wasPopup = basics.MainPchPopupSelect(-1);
    const int wasEnvironment = basics.MainEnvironment(-1);
    basics.MainPchPopupSelect(1);
    basics.MainEnvironment(0);
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    std::strcpy(synth.m_model, "Synth");
    synth.m_hasDeviceId = 1;
    synth.m_deviceId = 3;
    synth.m_minDeviceLow = 1;
    synth.m_maxDeviceLow = 16;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);

    struct Case {
        const char* typed;
        bool ok;
        bool expected;
        int device;
    };
    // The cases share one file, so their order matters. From device 3, "9" lies within 1 to 16 and
    // is kept; "99" is brought down to 16; the cancelled "5" changes nothing, leaving the 16 of
    // the case before.
    const Case cases[] = {{"9", true, true, 9}, {"99", true, true, 16}, {"5", false, false, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string prompt;
        Answerer answer([&](CWnd& d) {
            prompt = ItemText(d, PchSelectorDlg::kPrompt);
            d.SetDlgItemText(PchSelectorDlg::kNumber, c.typed);
            d.SendMessage(WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
        });
        EXPECT_EQ(GetNewPchNumber(basics, file, 1), c.expected);
        // "Demo Synth" is the make and model set above, joined by a space.
        EXPECT_EQ(prompt, "Please select the Patch # (PCH #) to Receive a Demo Synth");
        EXPECT_EQ(file->m_pShdr->m_deviceId, c.device);
    }
    FreeDataFile(file);
    basics.MainPchPopupSelect(wasPopup);
    basics.MainEnvironment(wasEnvironment);
}
