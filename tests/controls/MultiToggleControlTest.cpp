// The multi-toggle: its "MTOG" record, the look it shows as the pointer hovers, presses and
// releases, the alternate pictures, and its state texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTMultiToggleControl.h"
#include "core/KLFileBitmap.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"
#include "tests/controls/helpers/RunCallback.h"

namespace {

using tvtest::SavedRecord;

// Stands in for the pointer, so that a test can move it without a window. The toggle asks for the
// position both on its timer tick and on button messages, and the tests use the gap between the
// two to act before a tick has seen a move. Values, stores and sends are recorded by the base
// callback, which all toggles of one test share, so some tests clear those lists between steps.
struct PointerCallback : tvtest::RunCallback {
    using RunCallback::RunCallback;
    // Starts well outside the control, which Make places at 100, 50 with a size of 20 by 20.
    int x = -100, y = -100;
    void GetLocalMousePos(int* px, int* py) override
    {
        *px = x;
        *py = y;
    }
    // The fixture owns the pictures and lends the same ones to several toggles, so a control
    // giving one back must not delete it.
    void FreeBitmap(KLFileBitmap*) override {}
};

class MultiToggleControlTest : public tvtest::ControlFixture {
protected:
    MultiToggleControlTest()
    {
        // One distinct bitmap for each look, so that a slot can be filled or left out on its own.
        for (int i = 0; i < kMultiToggleStates; ++i)
            pictures.push_back(std::make_unique<KLFileBitmap>(""));
    }
    // Fills the first withPictures slots and leaves the others as the factory made them. The
    // number matters because the displayed state depends on which pictures exist: 6 covers the
    // plain looks, and the full set adds the alternates.
    std::unique_ptr<VTMultiToggleControl> Make(int withPictures = 0)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("MTOG"));
        std::unique_ptr<VTMultiToggleControl> toggle(
            static_cast<VTMultiToggleControl*>(info->m_factory(pointer)));
        toggle->m_left = 100;
        toggle->m_top = 50;
        toggle->m_width = 20;
        toggle->m_height = 20;
        // A range from 0 to 1 gives the toggle its two ends, up and down.
        toggle->m_pCommon->m_max = 1;
        for (int i = 0; i < withPictures; ++i)
            toggle->m_pPictures[i] = pictures[static_cast<size_t>(i)].get();
        return toggle;
    }
    void Hover(VTMultiToggleControl& toggle, bool over)
    {
        // The point 110, 60 is the middle of the control and 10, 10 lies outside it. The position
        // must be set before the tick, because the tick is what reads it.
        pointer.x = over ? 110 : 10;
        pointer.y = over ? 60 : 10;
        toggle.OnTimer(0);
    }
    // The value lives in the callback, keyed by the control's m_pCommon, so two toggles on one
    // callback keep separate values.
    int Value(VTMultiToggleControl& toggle) { return pointer.values[toggle.m_pCommon]; }
    PointerCallback pointer{&file, &basics};
    std::vector<std::unique_ptr<KLFileBitmap>> pictures;
};

TEST_F(MultiToggleControlTest, RecordsRoundTripAndOlderOnesLackTheTwoFlags)
{
    auto toggle = Make();
    // Each slot gets its own name, so a record that mixed up the slots would fail the check on
    // slot 11.
    for (int i = 0; i < kMultiToggleStates; ++i)
        std::snprintf(toggle->m_names[i], 256, "pic%d.png", i);
    toggle->m_vvar = 0x0102;
    std::strcpy(toggle->m_upText, "Off");
    std::strcpy(toggle->m_downText, "On");
    toggle->m_clickOnDown = 1;
    toggle->m_noMouseOver = 1;
    const std::vector<unsigned char> bytes = SavedRecord(*toggle);
    auto loaded = Make();
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(SavedRecord(*loaded), bytes);
    EXPECT_STREQ(loaded->m_names[11], "pic11.png");

    // The record ends with click-on-down and then no-mouse-over, one byte each. Dropping one byte
    // loses the second flag, and dropping two loses both, while the texts before them still load.
    for (unsigned dropped : {1u, 2u}) {
        std::vector<unsigned char> old(bytes.begin(), bytes.end() - dropped);
        tvtest::SetRecordLength(old);
        auto older = Make();
        older->Load(old.data(), static_cast<unsigned>(old.size()));
        EXPECT_STREQ(older->m_downText, "On");
        EXPECT_EQ(older->m_clickOnDown, dropped == 1 ? 1 : 0);
        EXPECT_EQ(older->m_noMouseOver, 0);
    }
    std::vector<unsigned char> other = bytes;
    // The tag becomes "XTOG", so Load has to leave the variable number at 0.
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_vvar, 0);
}

TEST_F(MultiToggleControlTest, TheLookFollowsHoverPressAndRelease)
{
    auto toggle = Make(6);
    // The same point goes with every button message, even a release that counts as away. What
    // decides is the position the callback reports.
    CPoint p(5, 5);
    Hover(*toggle, false);
    EXPECT_EQ(toggle->GetDisplayState(), kUp);
    // Taken after the tick that found the pointer away, so a rise can only come from the pointer's
    // arrival.
    const int before = pointer.invalidates;
    Hover(*toggle, true);
    EXPECT_EQ(toggle->GetDisplayState(), kUpHover);
    EXPECT_GT(pointer.invalidates, before) << "redrawn within the tick";
    toggle->LButtonDown(0, p);
    EXPECT_EQ(toggle->GetDisplayState(), kUpPressed);
    toggle->LButtonUp(0, p);
    EXPECT_EQ(Value(*toggle), 1);
    EXPECT_EQ(toggle->GetDisplayState(), kDownHover);

    // Press, move off, release: no toggle.
    toggle->LButtonDown(0, p);
    // The button is still held, but leaving the control drops the pressed look at once and shows
    // the plain down picture.
    Hover(*toggle, false);
    EXPECT_EQ(toggle->GetDisplayState(), kDown);
    toggle->LButtonUp(0, p);
    EXPECT_EQ(Value(*toggle), 1);
    EXPECT_EQ(toggle->GetDisplayState(), kDown);

    // A click as soon as the pointer came, before the next tick; and a release after the
    // pointer left, before the tick that would see it gone.
    auto quick = Make(6);
    Hover(*quick, false);
    // The pointer is moved without calling OnTimer, so the press itself has to look up the
    // position instead of relying on the last tick.
    pointer.x = 110;
    pointer.y = 60;
    quick->LButtonDown(0, p);
    EXPECT_EQ(quick->GetDisplayState(), kUpPressed);
    quick->LButtonUp(0, p);
    EXPECT_EQ(Value(*quick), 1) << "a click before the tick";
    quick->LButtonDown(0, p);
    // Again there is no tick. A release that trusted the remembered hover would toggle the value
    // back to 0.
    pointer.x = 10;
    quick->LButtonUp(0, p);
    EXPECT_EQ(Value(*quick), 1) << "released away from the control";
    EXPECT_EQ(quick->GetDisplayState(), kDown);

    // Without a hover picture the plain one shows.
    auto plain = Make(0);
    // Only the plain up slot is filled, so the hover look has no picture and must fall back to
    // this one.
    plain->m_pPictures[kUp] = pictures[kUp].get();
    Hover(*plain, true);
    EXPECT_EQ(plain->GetDisplayState(), kUp);
}

TEST_F(MultiToggleControlTest, AVariableChoosesTheAlternatePictures)
{
    auto toggle = Make(kMultiToggleStates);
    toggle->m_vvar = 100;
    // Any nonzero value would do as the switch here, and 0 turns the alternates off again below.
    pointer.vvars[100] = 3;
    CPoint p(5, 5);
    std::vector<int> states;
    Hover(*toggle, false);
    states.push_back(toggle->GetDisplayState());
    Hover(*toggle, true);
    states.push_back(toggle->GetDisplayState());
    toggle->LButtonDown(0, p);
    states.push_back(toggle->GetDisplayState());
    toggle->LButtonUp(0, p);
    states.push_back(toggle->GetDisplayState());
    // The alternates are not in the order of the steps: away is 8, hover 6, pressed 10, and down
    // with hover 7.
    EXPECT_EQ(states, (std::vector<int>{8, 6, 10, 7}));
    // No tick or click follows, so GetDisplayState must read the variable on each call.
    pointer.vvars[100] = 0;
    EXPECT_EQ(toggle->GetDisplayState(), kDownHover);
}

TEST_F(MultiToggleControlTest, DoubleClicksAndClickOnDownToggleOnEachPress)
{
    CPoint p(5, 5);
    auto toggle = Make(6);
    Hover(*toggle, true);
    toggle->LButtonDown(0, p);
    toggle->LButtonUp(0, p);
    // Windows sends a double-click message in place of the second press, so it must act as a press
    // or every other fast click would be lost. The two clicks go from 0 to 1 and back to 0.
    toggle->LButtonDblClk(0, p);
    toggle->LButtonUp(0, p);
    EXPECT_EQ(Value(*toggle), 0);
    EXPECT_EQ(pointer.stores, (std::vector<int>{1, 0}));

    auto onDown = Make(6);
    onDown->m_clickOnDown = 1;
    pointer.stores.clear();
    // The pointer is still over the control from the Hover above. The value must change here,
    // before the release.
    onDown->LButtonDown(0, p);
    EXPECT_EQ(Value(*onDown), 1);
    onDown->LButtonUp(0, p);
    onDown->LButtonDblClk(0, p);
    onDown->LButtonUp(0, p);
    // Four button messages give two stores: the releases must not switch the value a second time.
    EXPECT_EQ(pointer.stores, (std::vector<int>{1, 0}));
}

// A click sends what the binding's comm mode asks, once, whether the press or the release
// switches the value: the release's send comes after the switch.
TEST_F(MultiToggleControlTest, AClickSendsTheNewValueByTheCommMode)
{
    struct Case {
        int commMode;
        size_t transmits;  // the value, sent by its macro
        int patchSends;    // the whole patch
    };
    // Modes 0 and 1 send the value once, mode 2 sends the patch in its place, and mode 4 sends the
    // value twice.
    const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 0, 1}, {4, 2, 0}};
    CPoint p(5, 5);
    for (const Case& c : cases) {
        for (const bool onDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << "comm mode " << c.commMode << (onDown ? ", on the press" : ""));
            auto toggle = Make(6);
            toggle->m_pCommon->m_commMode = static_cast<BYTE>(c.commMode);
            toggle->m_clickOnDown = onDown ? 1 : 0;
            Hover(*toggle, true);
            // Cleared after the hover and just before the press, so that only what the click sends
            // is counted.
            pointer.transmits.clear();
            pointer.patchSends = 0;
            toggle->LButtonDown(0, p);
            toggle->LButtonUp(0, p);
            EXPECT_EQ(Value(*toggle), 1);
            EXPECT_EQ(pointer.transmits.size(), c.transmits);
            for (const auto& [block, value] : pointer.transmits)
                EXPECT_EQ(value, 1) << "the value before the switch went out";
            EXPECT_EQ(pointer.patchSends, c.patchSends);
        }
    }
}

TEST_F(MultiToggleControlTest, StateTextsNameTheTwoValues)
{
    auto toggle = Make();
    std::strcpy(toggle->m_upText, "Off");
    std::strcpy(toggle->m_downText, "On");
    char text[8];
    // With a range of 0 to 1, a 5 lies at neither end. It reads as down, so Toggle then goes to 0,
    // the up end.
    pointer.values[toggle->m_pCommon] = 5;  // neither end: down
    toggle->GetString(text, sizeof text);
    EXPECT_STREQ(text, "On");
    toggle->Toggle();
    EXPECT_EQ(Value(*toggle), 0);
    // The size of 3 includes the terminating zero, so "Off" is cut to two letters.
    toggle->GetStringForValue(text, 3, 0);
    EXPECT_STREQ(text, "Of");
    char on[] = "On";
    char other[] = "Maybe";
    EXPECT_EQ(toggle->SetText(on), 1);
    EXPECT_EQ(Value(*toggle), 1);
    // A text that names neither state returns 0 and must leave the value at 1, as set by the match
    // before it.
    EXPECT_EQ(toggle->SetText(other), 0);
    EXPECT_EQ(Value(*toggle), 1);
}

}  // namespace
