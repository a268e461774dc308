// The tag field under a display: made where its record says, a chosen key shown or handed to
// the neighbouring field, the parent told, Clear and the tag-and-category switch.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/Pixels.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/support/TempHome.h"

namespace {

// Services whose application-support folder is a folder of the test.
class TagBasics : public VTBasics {
public:
    int MainGetApplicationSupportPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", folder.c_str());
    }
    std::string folder;
};

// A parent that keeps what 33017 carried while its text still exists.
class PageWnd : public tvtest::TestWnd {
public:
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == TVTKey::kMsgSetNeighbourKey)
            handed.push_back({static_cast<int>(wParam), reinterpret_cast<const char*>(lParam)});
        return TestWnd::MessageMap(message, wParam, lParam);
    }
    std::vector<std::pair<int, std::string>> handed;
};

class TagField : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        basics.folder = tvtest::MakeTempDir("support");
        tvtest::WriteFileBytes(basics.folder + "/VTKeys.ini",
                               "[Categories]\nNumber=2\nCat0=Bass\nCat1=Lead\n"
                               "[Lead Keys]\nNumber=2\nKey0=Bright\nKey1=Soft\n");
        FlushProfile((basics.folder + "/VTKeys.ini").c_str());
        ASSERT_TRUE(page.Create(nullptr, "page", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        TVTKey::SetKeyAndCategory(false);
    }
    void TearDown() override
    {
        TVTKey::SetKeyAndCategory(false);
        page.DestroyWindow();
    }

    TagBasics basics;
    PageWnd page;
};

TEST_F(TagField, LiesWhereItsRecordSaysEighteenHigh)
{
    TVTKey field(&basics, "Warm", 0, &page, nullptr, nullptr, 0);
    EXPECT_EQ(field.m_attr.m_style, 18u);
    field.m_attr.m_x = 20;
    field.m_attr.m_y = 30;
    field.m_attr.m_width = 90;
    field.m_attr.m_value3 = 130;
    ASSERT_TRUE(field.Create());
    RECT rect{};
    field.GetWindowRect(&rect);
    page.ScreenToClient(&rect);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, 110);
    EXPECT_EQ(rect.bottom, 48);
    EXPECT_EQ(field.GetDlgCtrlID(), 130);
    CString shown;
    field.GetWindowText(shown);
    EXPECT_STREQ(shown, "Warm");

    // A null text changes nothing; another is shown at once.
    field.SetKey(nullptr);
    field.GetWindowText(shown);
    EXPECT_STREQ(shown, "Warm");
    field.SetKey("Cold");
    field.GetWindowText(shown);
    EXPECT_STREQ(shown, "Cold");
    // Let it paint once: drawing an unset field must not fail.
    field.m_unset = 1;
    field.Invalidate(TRUE);
    tvtest::Wait([] { return false; }, 100);
    field.DestroyWindow();
}

// The key's text stands inside the field, below its top edge, not above it.
TEST_F(TagField, KeyTextIsDrawnInsideTheField)
{
    TVTKey field(&basics, "Warm", 0, &page, nullptr, nullptr, 0);
    field.m_attr.m_x = 20;
    field.m_attr.m_y = 30;
    field.m_attr.m_width = 90;
    ASSERT_TRUE(field.Create());
    tvtest::Wait([] { return false; }, 150);
    cairo_surface_t* image = tvtest::Render(HsWidgetOf(page.m_hWnd));
    int dark = 0;
    for (int y = 30 + 5; y < 30 + 14; ++y)
        for (int x = 20 + 4; x < 20 + 60; ++x) {
            const COLORREF colour = tvtest::PixelAt(image, x, y);
            if ((colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF) < 3 * 128)
                ++dark;
        }
    cairo_surface_destroy(image);
    EXPECT_GT(dark, 10);
    field.DestroyWindow();
}

TEST_F(TagField, ChosenKeyIsShownOrHandedOnAndTheParentIsTold)
{
    struct Case {
        bool keyAndCategory;
        int index;
        const char* shown;
        std::vector<std::pair<int, std::string>> handed;
    };
    const Case cases[] = {
        {false, 2, "Soft", {}},
        {true, 2, "Lead", {{3, "Soft"}}},
        {true, 6, "Lead", {{7, "Soft"}}},
        {true, 7, "Lead", {}},  // the last field has no neighbour to take the key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + (c.keyAndCategory ? " with category" : ""));
        TVTKey::SetKeyAndCategory(c.keyAndCategory);
        TVTKey field(&basics, "", c.index, &page, nullptr, nullptr, 1);
        field.m_attr.m_width = 80;
        ASSERT_TRUE(field.Create());
        page.calls.clear();
        page.handed.clear();

        EXPECT_EQ(field.WindowProc(WM_COMMAND, TagKeyCommand(1, 1), 0), 1);
        CString shown;
        field.GetWindowText(shown);
        EXPECT_STREQ(shown, c.shown);
        EXPECT_FALSE(field.IsUnset());
        EXPECT_EQ(page.handed, c.handed);
        // Told once at once, and once more when the posted message arrives.
        EXPECT_EQ(page.Count(TVTKey::kMsgKeyChosen), 1);
        EXPECT_TRUE(tvtest::Wait([&] { return page.Count(TVTKey::kMsgKeyChosen) == 2; }));
        field.DestroyWindow();
    }
}

TEST_F(TagField, ClearEmptiesAndTheSwitchToggles)
{
    TVTKey field(&basics, "Bright", 0, &page, nullptr, nullptr, 0);
    field.m_attr.m_width = 80;
    ASSERT_TRUE(field.Create());

    EXPECT_EQ(field.WindowProc(WM_COMMAND, TVTKey::kCmdClear, 0), 1);
    CString shown;
    field.GetWindowText(shown);
    EXPECT_STREQ(shown, "");
    EXPECT_TRUE(field.Key().IsEmpty());

    EXPECT_EQ(field.WindowProc(WM_COMMAND, TVTKey::kCmdKeyAndCategory, 0), 1);
    EXPECT_TRUE(TVTKey::KeyAndCategory());
    // The menu's update pass: every item enabled, the switch ticked while on.
    BYTE enable = 0;
    BYTE available = 0;
    int16_t check = 0;
    MacCmdUI state(TVTKey::kCmdKeyAndCategory, enable, available, check, nullptr);
    EXPECT_EQ(field.MessageMap(WM_UPDATE_CMDUI, TVTKey::kCmdKeyAndCategory,
                               reinterpret_cast<LPARAM>(&state)),
              1);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(check, 1);
    EXPECT_EQ(field.WindowProc(WM_COMMAND, TVTKey::kCmdKeyAndCategory, 0), 1);
    EXPECT_FALSE(TVTKey::KeyAndCategory());

    // Other commands are not the field's.
    EXPECT_FALSE(field.RunCommand(0));
    EXPECT_FALSE(field.RunCommand(0xFE01));
    field.DestroyWindow();
}

TEST_F(TagField, WithoutATagFileAClickShowsNoMenu)
{
    basics.folder = tvtest::MakeTempDir("empty");
    TVTKey field(&basics, "", 0, &page, nullptr, nullptr, 0);
    field.m_attr.m_width = 80;
    ASSERT_TRUE(field.Create());
    // Returns at once: no menu waits for a choice.
    field.SendMessage(WM_LBUTTONDOWN, 0, 5 << 16 | 5);
    CString shown;
    field.GetWindowText(shown);
    EXPECT_STREQ(shown, "");
    field.DestroyWindow();
}

}  // namespace
