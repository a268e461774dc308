// The button's "BTTN" record, its presses and releases against the minimum release time and
// the six activation modes, and its bevel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTButtonControl.h"
#include "controls/VTCommon.h"
#include "hostshim/FreeFunctions.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"

namespace {

using Picture = tvtest::PanelPicture;
using tvtest::Rgb;

// The clock hook is a plain function pointer, which cannot carry state, so the time that the tests
// move by hand has to be a global.
DWORD g_now = 0;
DWORD Now() { return g_now; }

// Counts the activations.
struct ActivateCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    // Counts the run and returns 0; the comma operator drops the new count.
    int MidiMacroABuf(VTCommon*, int) override { return ++activations, 0; }
    // Without pictures the button has to draw its own bevel, which the painting test relies on.
    KLFileBitmap* LoadBitmap(const char*) override { return nullptr; }
    int activations = 0;
};

class ButtonControlTest : public tvtest::ControlFixture {
protected:
    // Starts each test at 1000 ms, so the times in the quick-click test can be written as 1000
    // plus the time since the press.
    void SetUp() override
    {
        VTButtonControl::Clock = Now;
        g_now = 1000;
    }
    // The hook is a static member shared by all buttons, so the real tick count has to come back
    // for tests outside this fixture.
    void TearDown() override { VTButtonControl::Clock = GetTickCount; }

    // Takes the callback as an argument, because the mode table needs a fresh counter for each
    // case.
    std::unique_ptr<VTButtonControl> Make(VTCallback& cb)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("BTTN"));
        auto button = std::unique_ptr<VTButtonControl>(
            static_cast<VTButtonControl*>(info->m_factory(cb)));
        // Gives the button an activation message, so that running it reaches MidiMacroABuf and is
        // counted.
        static const BYTE activate[] = {0x10, 0xFF};
        VTCommon::DupBuffer(button->m_pCommon->m_pActivate, button->m_pCommon->m_activateLength,
                            activate, sizeof activate);
        return button;
    }
    // The buffer is sized by SaveSize, so that size must be exact for the comparisons and cuts
    // below to hold.
    static std::vector<unsigned char> Saved(VTControl& c)
    {
        std::vector<unsigned char> bytes(c.SaveSize());
        c.Save(bytes.data(), static_cast<unsigned>(bytes.size()));
        return bytes;
    }
    ActivateCallback counting{&file, &basics};
};

TEST_F(ButtonControlTest, RecordsSurviveAndOlderOnesKeepTheirDefaults)
{
    auto button = Make(counting);
    EXPECT_EQ(button->m_type, 12);
    EXPECT_EQ(button->m_width, 120);
    EXPECT_EQ(button->m_pCommon->m_max, 0);
    EXPECT_EQ(button->m_pCommon->m_pluginId, -1);
    EXPECT_EQ(GetInfo_Button()->m_cleanup, &DeleteLocalKLFileBitmaps);
    button->SetText("Send to the instrument now, please");  // 34 characters
    EXPECT_STREQ(button->m_caption, "Send to the instrument now, ple") << "cut to 31";
    std::strcpy(button->m_upName, "up.png");
    std::strcpy(button->m_focusName, "focus.png");
    button->m_minRelease = 500;
    button->m_activateMode = 4;
    button->m_designerOnly = 1;
    const std::vector<unsigned char> bytes = Saved(*button);
    // The 18 is eight bytes of header, one byte beside each of four texts and the six-byte tail.
    // The 31, 6 and 9 are the letters of the caption, "up.png" and "focus.png"; the fourth text is
    // empty.
    EXPECT_EQ(bytes.size(), button->VTControl::SaveSize() + button->m_pCommon->SaveSize() + 18 +
                                31 + 6 + 9);
    struct Cut {
        const char* name;
        unsigned dropped;
        const char* up;
        DWORD minRelease;
        int mode, designerOnly;
    };
    // The tail is four bytes of release time, one of mode and one flag, so dropping 1 loses the
    // flag and dropping 6 the whole tail. The names before it take 7, 1 and 10 bytes, the 1 being
    // the empty name. Fields that are cut off must load as 0 or empty.
    const Cut cuts[] = {
        {"whole", 0, "up.png", 500, 4, 1},
        {"no display-only flag", 1, "up.png", 500, 4, 0},
        {"nothing after the names", 6, "up.png", 0, 0, 0},
        {"nothing after the caption", 6 + 7 + 1 + 10, "", 0, 0, 0},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> part(bytes.begin(), bytes.end() - c.dropped);
        // The stored length leaves out the eight bytes of tag and length.
        const unsigned length = static_cast<unsigned>(part.size()) - 8;
        // Writes the length with its highest byte first: 292, or 0x124, becomes 00 00 01 24.
        for (int i = 0; i < 4; ++i)
            part[4 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
        auto loaded = Make(counting);
        loaded->Load(part.data(), static_cast<unsigned>(part.size()));
        EXPECT_STREQ(loaded->m_caption, button->m_caption);
        EXPECT_STREQ(loaded->m_upName, c.up);
        EXPECT_EQ(loaded->m_minRelease, c.minRelease);
        EXPECT_EQ(loaded->m_activateMode, c.mode);
        EXPECT_EQ(loaded->m_designerOnly, c.designerOnly);
        // A shortened record is saved again in full, so only the whole one can come back byte for
        // byte.
        if (c.dropped == 0) {
            EXPECT_EQ(Saved(*loaded), bytes);
        }
    }
    std::vector<unsigned char> other = bytes;
    other[0] = 'X';
    auto untouched = Make(counting);
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_STREQ(untouched->m_caption, "");
    // Unlike the cuts above, these prefixes keep the original length in the header, so Load meets
    // a record that claims more than its buffer holds.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        Make(counting)->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(ButtonControlTest, AQuickClickActivatesAtReleaseAndHoldsThePressedLook)
{
    auto button = Make(counting);
    button->m_minRelease = 500;
    CPoint in(10, 10);
    button->LButtonDown(0, in);
    // The press was at 1000 and the release comes at 1100, so only 100 of the 500 ms have passed.
    // The macro runs now, but the pressed look has to last until 1500.
    g_now += 100;
    button->LButtonUp(0, in);
    EXPECT_EQ(counting.activations, 1) << "mode 0: at the release";
    EXPECT_TRUE(button->m_pressed) << "held";
    button->LButtonDown(0, in);
    button->LButtonUp(0, in);
    EXPECT_EQ(counting.activations, 1) << "a second click while held is ignored";
    // OnTimer takes an absolute time: 450 ms after the press is too early, and exactly 500 is
    // enough. The tick that ends the look must not run the macro a second time.
    button->OnTimer(1000 + 450);
    EXPECT_TRUE(button->m_pressed);
    button->OnTimer(1000 + 500);
    EXPECT_FALSE(button->m_pressed) << "the first tick at 500 ms";
    EXPECT_EQ(counting.activations, 1);
}

TEST_F(ButtonControlTest, ModesDecideWhenAndForWhichButtonTheMacroRuns)
{
    enum Action { LeftClick, RightClick, LeftPressOnly, LeftReleaseOutside };
    struct Case {
        const char* name;
        int mode;
        DWORD minRelease;
        Action action;
        int atPress, atRelease, atTimer;  // activations after each step
    };
    // The three numbers are running totals, not steps: mode 3 shows 1, 1, 1 because the press has
    // already counted. In mode 1 a release after 100 of 500 ms waits for the timer, while with a
    // minimum of 0 the same release is late enough to run at once.
    const Case cases[] = {
        {"0: left release", 0, 0, LeftClick, 0, 1, 1},
        {"0: right ignored", 0, 0, RightClick, 0, 0, 0},
        {"1: at the end of the held look", 1, 500, LeftClick, 0, 0, 1},
        {"1: a late release at once", 1, 0, LeftClick, 0, 1, 1},
        {"1: right ignored", 1, 0, RightClick, 0, 0, 0},
        {"2: never", 2, 0, LeftClick, 0, 0, 0},
        {"3: at the press", 3, 0, LeftClick, 1, 1, 1},
        {"3: right ignored", 3, 0, RightClick, 0, 0, 0},
        {"3: release outside adds nothing", 3, 0, LeftReleaseOutside, 1, 1, 1},
        {"4: right release", 4, 0, RightClick, 0, 1, 1},
        {"4: release outside never", 4, 0, LeftReleaseOutside, 0, 0, 0},
        {"5: right press", 5, 0, RightClick, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new callback starts each case at zero. It is declared before the button, so it is
        // destroyed after it.
        ActivateCallback cb(&file, &basics);
        auto button = Make(cb);
        button->m_activateMode = static_cast<BYTE>(c.mode);
        button->m_minRelease = c.minRelease;
        CPoint in(10, 10);
        // Beyond the button's width of 120, so this release is outside.
        CPoint out(200, 10);
        if (c.action == RightClick)
            button->RButtonDown(0, in);
        else
            button->LButtonDown(0, in);
        EXPECT_EQ(cb.activations, c.atPress);
        // The clock is not reset between cases, so times are taken from g_now. The later tick
        // comes 1100 ms after the press, past the longest minimum of 500.
        g_now += 100;
        if (c.action == RightClick)
            button->RButtonUp(0, in);
        else
            button->LButtonUp(0, c.action == LeftReleaseOutside ? out : in);
        EXPECT_EQ(cb.activations, c.atRelease);
        button->OnTimer(g_now + 1000);
        EXPECT_EQ(cb.activations, c.atTimer);
        // Holds for each mode, even those that never ran the macro: the timer always ends the
        // pressed look.
        EXPECT_FALSE(button->m_pressed);
    }
}

TEST_F(ButtonControlTest, TheBevelSwapsItsEdgesWhenPressed)
{
    auto button = Make(counting);
    button->SetText("Go");
    // The starting colour is unlike the edges and the face, so an area that was not painted can be
    // recognised.
    Picture up(120, 20, Rgb(9, 9, 9));
    button->Paint(up.dc);
    EXPECT_EQ(up.At(0, 10), Rgb(0xD0, 0xD0, 0xD0)) << "light left edge";
    EXPECT_EQ(up.At(60, 19), Rgb(0, 0, 0)) << "dark bottom edge";
    EXPECT_EQ(up.At(20, 10), Rgb(0xC0, 0xC0, 0xC0)) << "face";
    int ink = 0;
    // Counts the pixels whose red byte is below 0x60; the face at 0xC0 stays out. The threshold is
    // low because the exact glyph shapes depend on the font.
    for (int y = 3; y < 17; ++y)
        for (int x = 45; x < 75; ++x)
            ink += (up.At(x, y) & 0xFF) < 0x60;
    EXPECT_GT(ink, 5) << "the caption, dark, in the middle";
    CPoint in(10, 10);
    button->LButtonDown(0, in);
    // Painted with the button still down, since no release was sent.
    Picture down(120, 20, Rgb(9, 9, 9));
    button->Paint(down.dc);
    EXPECT_EQ(down.At(0, 10), Rgb(0, 0, 0)) << "pressed: dark left edge";
    EXPECT_EQ(down.At(60, 19), Rgb(0xD0, 0xD0, 0xD0)) << "pressed: light bottom edge";
    button->m_designerOnly = 1;
    Picture hidden(120, 20, Rgb(9, 9, 9));
    button->Paint(hidden.dc);
    EXPECT_EQ(hidden.At(20, 10), Rgb(9, 9, 9)) << "designer only: not drawn";
}

}  // namespace
