// The splash window under a display: the shipped start-up picture in a borderless window in the
// middle of the screen, closed at the end of its time or by a click, or kept while told to stay;
// a picture that does not load leaves the window at its first size, closing all the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/private/Folders.h"
#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "shell/SplashWindow.h"

namespace {

// A splash window that says when it is destroyed; it deletes itself then.
class WatchedSplash : public CSplashWindow {
public:
    WatchedSplash(const char* picture, int milliseconds, int stay, bool* gone)
        : CSplashWindow(picture, milliseconds, stay), m_gone(gone)
    {
    }
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DESTROY)
            *m_gone = true;
        return CSplashWindow::MessageMap(message, wParam, lParam);
    }

private:
    bool* m_gone;
};

bool WaitFor(const bool& flag, int ms) { return HsRunMainLoopUntil([&] { return flag; }, ms); }

std::string ShippedPicture() { return HsResourceFolder() + "/VTBmp/Splash.png"; }

}  // namespace

TEST(SplashWindow, ShowsTheStartUpPictureBorderlessInTheMiddleOfTheScreen)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    bool gone = false;
    auto* splash = new WatchedSplash(ShippedPicture().c_str(), 0, 0, &gone);
    ASSERT_TRUE(splash->Create());
    ASSERT_NE(splash->m_pWindow, nullptr);
    EXPECT_FALSE(splash->m_pWindow->m_framed);
    EXPECT_TRUE(splash->m_pWindow->m_floating);
    CRect frame;
    splash->GetWindowRect(&frame);
    EXPECT_EQ(frame.Width(), 640);
    EXPECT_EQ(frame.Height(), 400);
    EXPECT_EQ(frame.left, (GetSystemMetrics(12) - 640) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(13) - 400) / 2);
    CString title;
    splash->GetWindowText(title);
    EXPECT_STREQ(title, "About...");
    HsRunMainLoopUntil([] { return false; }, 300);
    if (const char* folder = std::getenv("TV_TEST_OUTPUT")) {
        EXPECT_TRUE(HsSaveWindowPng(splash, (std::string(folder) + "/tonevault-splash.png").c_str()));
    }

    // No time given: it stays until clicked, and the click is the splash's wherever it falls.
    EXPECT_FALSE(WaitFor(gone, 500));
    EXPECT_EQ(GetCaptureWnd(), splash);
    splash->SendMessage(WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(WaitFor(gone, 2000));
    EXPECT_EQ(GetCaptureWnd(), nullptr);
}

TEST(SplashWindow, ClosesAtTheEndOfItsTimeOrAtAClickUnlessToldToStay)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    const std::string missing = HsResourceFolder() + "/VTBmp/Missing.png";
    const struct {
        const char* name;
        std::string picture;
        int milliseconds;
        int stay;
        UINT click;  // 0: none
        bool closes;
    } cases[] = {
        {"time", ShippedPicture(), 300, 0, 0, true},
        {"right click", ShippedPicture(), 0, 0, WM_RBUTTONDOWN, true},
        {"told to stay", ShippedPicture(), 300, 1, 0, false},
        {"no picture, time", missing, 300, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool gone = false;
        auto* splash = new WatchedSplash(c.picture.c_str(), c.milliseconds, c.stay, &gone);
        ASSERT_TRUE(splash->Create());
        if (c.picture == missing) {
            // Without its picture the window keeps the size it was made with.
            CRect frame;
            splash->GetWindowRect(&frame);
            EXPECT_EQ(frame.Width(), 640);
            EXPECT_EQ(frame.Height(), 400);
        }
        if (c.click != 0)
            splash->SendMessage(c.click, 0, 0);
        EXPECT_EQ(WaitFor(gone, 1500), c.closes);
        if (!gone) {
            splash->SendMessage(WM_CLOSE);
            EXPECT_TRUE(gone);
        }
    }
}
