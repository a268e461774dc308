// Tests of message boxes: buttons and results by type, styles, captions, worker threads,
// posted messages during the alert, and the fallback without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gtk/private/MainQueue.h"
#include "helpers/TestWnd.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

using tvtest::TestWnd;

namespace {

using Titles = std::vector<std::string>;

// Answers every alert with a chosen button and keeps what the alert showed.
class MessageBoxes : public ::testing::Test {
protected:
    // Passes the fixture as the context, which is how the static Answer reaches the members.
    // TearDown must remove the hook, or a later alert would call into a destroyed fixture.
    void SetUp() override { HsSetAlertHook(&Answer, this); }
    void TearDown() override { HsSetAlertHook(nullptr, nullptr); }

    static int Answer(const HsAlert& alert, void* context)
    {
        auto* self = static_cast<MessageBoxes*>(context);
        // Counted before whileShown runs, so an alert whose callback throws is counted too.
        ++self->alerts;
        // The alert is only borrowed for this call, so its texts are copied into strings that the
        // test can compare afterwards.
        self->caption = alert.caption;
        self->text = alert.text;
        self->buttons.clear();
        for (int i = 0; i < alert.buttonCount; ++i)
            self->buttons.emplace_back(alert.buttons[i]);
        self->style = alert.style;
        // Stands in for the time the alert is on screen: a test can run a nested loop here or
        // throw.
        if (self->whileShown)
            self->whileShown();
        return self->pressed;
    }

    // Zero-based index of the button to report. It may lie outside the list, as -1 does for an
    // alert closed without a button.
    int pressed = 0;
    std::function<void()> whileShown;

    int alerts = 0;
    std::string caption;
    std::string text;
    Titles buttons;
    int style = 0;
};

}  // namespace

// The result follows the button's place in the list, and "Cancel" stands between "Yes" and "No".
// For type 4, index 1 therefore gives IDCANCEL and index 2 gives IDNO.
TEST_F(MessageBoxes, TypeChoosesButtonsAndPressedButtonChoosesResult)
{
    const Titles yesNo{"Yes", "No"}, okCancel{"OK", "Cancel"}, yesCancelNo{"Yes", "Cancel", "No"},
        ok{"OK"};
    struct Case {
        const char* name;
        UINT type;
        int pressed;
        Titles buttons;
        int result;
    };
    // 0x44 shows the buttons of 4, and 0x11 and 0x41 show those of 1, so these higher bits do not
    // affect the buttons. An index with no button behind it gives IDOK, even for a Yes/No box.
    const Case cases[] = {
        {"0x44 third", 0x44, 2, yesCancelNo, IDNO},
        {"4 first", 4, 0, yesCancelNo, IDYES},
        {"4 second", 4, 1, yesCancelNo, IDCANCEL},
        {"2 first", 2, 0, yesNo, IDYES},
        {"2 second", 2, 1, yesNo, IDNO},
        {"2 third answer", 2, 2, yesNo, IDOK},
        {"3 first", 3, 0, okCancel, IDOK},
        {"3 second", 3, 1, okCancel, IDCANCEL},
        {"1", 1, 0, ok, IDOK},
        {"0x11", 0x11, 0, ok, IDOK},
        {"0x41 second answer", 0x41, 1, ok, IDOK},
        {"3 closed without a button", 3, -1, okCancel, IDOK},
        {"4 unknown answer", 4, 7, yesCancelNo, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressed = c.pressed;
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.type), c.result);
        EXPECT_EQ(buttons, c.buttons);
    }
}

// Bit 0x800 wins over 0x80, which wins over 0x1000: 0x880 and 0x1800 give a warning, 0x1080 gives
// information. With none of the three set, as in 0 or 0x44, the style is also a warning.
TEST_F(MessageBoxes, StyleBitsTakePrecedenceWarningFirst)
{
    struct Case {
        UINT type;
        int style;
    };
    const Case cases[] = {
        {0, MB_ICONWARNING},           {0x80, MB_ICONINFORMATION}, {0x880, MB_ICONWARNING},
        {0x1000, MB_ICONCRITICAL},     {0x1080, MB_ICONINFORMATION}, {0x1800, MB_ICONWARNING},
        {0x44, MB_ICONWARNING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MessageBox(nullptr, "text", "caption", c.type);
        EXPECT_EQ(style, c.style);
    }
}

TEST_F(MessageBoxes, CaptionAndTextDefaults)
{
    struct Case {
        const char* name;
        std::function<int()> show;
        std::string caption;
        std::string text;
        Titles buttons;
    };
    // Never created, so it has no view; its message box must work all the same. The case below
    // holds it by reference.
    CWnd wnd;
    // A null caption turns into "Message", but a null text into an empty string. The byte E9 ends
    // up in two ways: in "caf\xe9" it is Latin-1 and becomes C3 A9, while E9 9F after the complete
    // character C3 A4 is a cut character and is dropped.
    const Case cases[] = {
        {"null caption", [] { return MessageBox(nullptr, "text", nullptr, 0); }, "Message", "text",
         {"OK"}},
        {"null text", [] { return MessageBox(nullptr, nullptr, "caption", 0); }, "caption", "", {"OK"}},
        {"AfxMessageBox", [] { return AfxMessageBox("text", 2, 99); }, "", "text", {"Yes", "No"}},
        {"DisplayError", [] { return DisplayError("text"); }, "KL Error", "text", {"OK"}},
        {"CWnd::MessageBox", [&] { return wnd.MessageBox("text", "caption", 3); }, "caption", "text",
         {"OK", "Cancel"}},
        // Paths are UTF-8; the program's other texts may be single-byte (Latin-1); a UTF-8
        // text cut short by a full buffer loses the cut character only.
        {"UTF-8", [] { return MessageBox(nullptr, "/S\xC3\xA4tze 1/\xE9\x9F\xB3.kls", "caption", 0); },
         "caption", "/S\xC3\xA4tze 1/\xE9\x9F\xB3.kls", {"OK"}},
        {"single-byte", [] { return MessageBox(nullptr, "caf\xe9", "caption", 0); }, "caption",
         "caf\xC3\xA9", {"OK"}},
        {"cut", [] { return MessageBox(nullptr, "S\xC3\xA4tze \xE9\x9F", "caption", 0); }, "caption",
         "S\xC3\xA4tze ", {"OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The returned button is of no interest here; the checks read what Answer stored while the
        // alert was shown.
        c.show();
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(buttons, c.buttons);
    }
}

// The hook would press button 0, which for type 2 means IDYES. IDCANCEL together with a count of 0
// shows that the hook was never asked.
TEST_F(MessageBoxes, WorkerThreadGetsCancelWithoutAnAlert)
{
    int result = 0;
    std::thread([&] { result = MessageBox(nullptr, "text", "caption", 2); }).join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(alerts, 0);
}

// A worker's box waits for the main thread: nothing shows on the worker, and it shows once when
// the main thread runs its events, with what the worker gave.
TEST_F(MessageBoxes, APostedBoxShowsOnceOnTheMainThread)
{
    // The text comes first and the caption second. The worker has been joined, so the box is
    // already queued when the count is found to be 0.
    std::thread([] { HsPostMessageBox("why", "what", MB_OK | MB_ICONWARNING); }).join();
    EXPECT_EQ(alerts, 0);
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return alerts > 0; }, 5000));
    // The condition is never true, so the loop runs its full 50 ms and gives a wrongly repeated
    // box time to show up.
    HsRunMainLoopUntil([] { return false; }, 50);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(caption, "what");
    EXPECT_EQ(text, "why");
    EXPECT_EQ(style, static_cast<int>(MB_ICONWARNING));
}

TEST_F(MessageBoxes, PostedMessagesRunWhileTheAlertIsUp)
{
    TestWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 100, 100, 200), nullptr, 0));
    // The alert comes from a posted message's handler, as it usually does.
    int result = 0;
    // The handler of the first message stays inside MessageBox until the alert is answered, so the
    // second message can arrive only through the loop run by whileShown.
    frame.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM) {
        if (message == WM_USER + 1)
            result = MessageBox(nullptr, "text", "caption", 0);
        return 0;
    };
    bool ranWhileShown = false;
    whileShown = [&] {
        // What the modal loop of a real alert does until the user answers.
        ranWhileShown = HsRunMainLoopUntil([&] { return frame.Count(WM_USER + 2) == 1; }, 5000);
    };
    // Both are posted before any loop runs, which puts the second behind the first in the queue.
    frame.PostMessage(WM_USER + 1);
    frame.PostMessage(WM_USER + 2);
    // The result starts at 0 and IDOK is not 0, so the wait ends only after MessageBox has
    // returned.
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return result != 0; }, 5000));
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(ranWhileShown);
}

TEST_F(MessageBoxes, ExceptionWhileShowingIsLoggedAndGivesOk)
{
    whileShown = [] { throw std::runtime_error("boom"); };
    // For type 3, button 1 would give IDCANCEL, so IDOK can only come from the handling of the
    // exception.
    pressed = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", 3), IDOK);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("exception at CWnd::MessageBox() - boom"), std::string::npos);
}

// Does not use the fixture, so no hook answers and the call takes the real path to the display.
TEST(MessageBoxFallback, WithoutADisplayTheTextGoesToTheLogAndOkIsReturned)
{
    // Makes sure GTK finds no display, whatever the environment offers.
    unsetenv("DISPLAY");
    // GTK can reach a display through X11 or Wayland, so both variables have to go.
    unsetenv("WAYLAND_DISPLAY");
    testing::internal::CaptureStderr();
    // Type 2 offers only Yes and No, yet IDOK is returned when nothing can be shown.
    EXPECT_EQ(MessageBox(nullptr, "the text", "the caption", 2), IDOK);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("the caption"), std::string::npos);
    EXPECT_NE(log.find("the text"), std::string::npos);
}
