// The progress bar of long bank operations under a display: made where it was described.
#include <gtest/gtest.h>

#include "core/TGuage.h"
#include "hostshim/App.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

TEST(TGuage, LiesAlongTheBottomOfItsWindow)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::TestWnd window;
    ASSERT_TRUE(window.Create(nullptr, "bank", WS_VISIBLE, CRect(0, 0, 320, 200), nullptr, 0));
    RECT client{};
    window.GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;

    TGuage described(&window, -1, 0, height - 12, width, 12);
    EXPECT_EQ(described.GetSafeHwnd(), nullptr);  // nothing until it is made
    ASSERT_TRUE(described.Create());
    RECT bar{};
    described.GetWindowRect(&bar);
    window.ScreenToClient(&bar);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.top, height - 12);
    EXPECT_EQ(bar.right, width);
    EXPECT_EQ(bar.bottom, height);

    // The helper of the bank operations makes the same bar with its range set.
    std::unique_ptr<TGuage> gauge = BottomGuage(&window, 0, 5);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->m_y, height - 12);
    EXPECT_EQ(gauge->m_width, width);
    EXPECT_EQ(gauge->SetPos(3), 3);  // a made bar takes positions
    gauge.reset();
    described.DestroyWindow();
    window.DestroyWindow();

    // Without a view there is nothing to hold a bar.
    tvtest::TestWnd none;
    EXPECT_EQ(BottomGuage(&none, 0, 5), nullptr);
}

}  // namespace
