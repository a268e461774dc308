// The Slider control (record, native window, value entry, copy) and the plain button windows
// (mouse tracking, clicks, painting).
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/PlainButton.h"
#include "controls/VTButtonControl.h"
#include "controls/VTCommon.h"
#include "controls/VTSliderControl.h"
#include "hostshim/Wnd.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// A window that records the commands its children send it.
class CommandWnd : public CWnd {
public:
    // Notes the wParam of each message 202 and then passes everything on, so the window still
    // behaves as a normal parent.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 202)
            commands.push_back(wParam);
        return CWnd::MessageMap(message, wParam, lParam);
    }
    std::vector<WPARAM> commands;
};

// Adds to the recording callback a designer-mode switch, off until a test sets it, and a count of
// requests for a text entry.
class WJCallback : public tvtest::RecordingCallback {
public:
    using RecordingCallback::RecordingCallback;
    bool GetWJMode() override { return wj; }
    int GetFullControlSelect() override { return 1; }
    // Only counts the request; no entry window is opened.
    void CreateTextEditWindow(VTControl*, int, bool) override { ++entries; }
    bool wj = false;
    int entries = 0;
};

class SliderControlTest : public tvtest::ControlFixture {
protected:
    // Both callbacks share the fixture's file and basics. A non-fatal EXPECT is used because the
    // fatal ASSERT macros cannot be used in a constructor.
    SliderControlTest()
    {
        wjCallback = std::make_unique<WJCallback>(&file, &basics);
        EXPECT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    // Runs after a derived fixture's destructor, so a child window destroyed there goes before its
    // parent.
    ~SliderControlTest() override { frame.DestroyWindow(); }

    // Without an argument the slider reports to the plain recording callback; tests that need
    // designer mode or the entry count pass wjCallback. Either one lives in the fixture and so
    // outlasts a slider local to a test.
    std::unique_ptr<VTSliderControl> Make(VTCallback* with = nullptr)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("SLDR"));
        return std::unique_ptr<VTSliderControl>(
            static_cast<VTSliderControl*>(info->m_factory(with ? *with : *callback)));
    }

    std::unique_ptr<WJCallback> wjCallback;
    CommandWnd frame;
};

TEST_F(SliderControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    // The low three bits of the seed run through all eight combinations of the three flags, twice
    // over, while the popup style cycles through 0 to 5.
    for (int seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE(seed);
        auto slider = Make();
        slider->m_vertical = static_cast<BYTE>(seed & 1);
        slider->m_volumeFill = static_cast<BYTE>(seed >> 1 & 1);
        slider->m_rounding = static_cast<BYTE>(seed >> 2 & 1);
        slider->m_popupStyle = static_cast<BYTE>(seed % 6);
        // The four bytes differ for every seed but 0, so a swapped byte order would show. The
        // offset below reaches -1049997 at seed 15, too large for 16 bits.
        slider->m_popupId = 0x01020304u * static_cast<unsigned>(seed);
        slider->m_popupOffset = -70000 * seed + 3;
        slider->m_pCommon->m_min = -seed;
        slider->m_pCommon->m_max = seed * 100;
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*slider);
        // SaveSize must agree with what is really written, whatever the field values.
        EXPECT_EQ(bytes.size(), slider->SaveSize());
        auto loaded = Make();
        // Load takes a pointer to non-const bytes, so it gets a copy and the original stays intact
        // for the comparison.
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
        EXPECT_EQ(loaded->m_popupOffset, slider->m_popupOffset);
        // Unlike the bitmap slider, this one keeps the id for every popup style: seed 6 has style
        // 0 and a non-zero id.
        EXPECT_EQ(loaded->m_popupId, slider->m_popupId);
    }
}

TEST_F(SliderControlTest, AShortRecordKeepsTheDefaultsAndAnotherTagReadsNothing)
{
    auto slider = Make();
    slider->m_vertical = 1;
    slider->m_rounding = 1;
    slider->m_popupId = 9;
    std::vector<unsigned char> bytes = tvtest::SavedRecord(*slider);
    // The vertical byte is the first of the last twelve; keeping just that one drops the rounding
    // flag and the popup id.
    bytes.resize(bytes.size() - 12 + 1);  // ends after the vertical byte
    tvtest::SetRecordLength(bytes);
    auto loaded = Make();
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(loaded->m_vertical, 1);
    EXPECT_EQ(loaded->m_rounding, 0);
    EXPECT_EQ(loaded->m_popupId, 0u);

    std::vector<unsigned char> other = tvtest::SavedRecord(*slider);
    // Changes the tag's last letter, so the record no longer belongs to a slider.
    other[3] = 'G';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_vertical, 0);
    // One alert in all: the wrong tag raises it, and the shortened record before it raised none.
    EXPECT_EQ(tvtest::Alerts().size(), 1u) << "the wrong tag is reported";

    const std::vector<unsigned char> full = tvtest::SavedRecord(*slider);
    // Tries every length from empty to complete without correcting the length stored in the
    // record. Nothing is compared; Load only has to cope with each buffer, which holds exactly the
    // bytes it is told of.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(SliderControlTest, TheWindowFollowsTheValueOnItsOwnScale)
{
    // Positions lie in the window's range 0..max-min: value-min, mirrored when vertical.
    struct Case {
        int vertical, min, max, value, position;
    };
    // Horizontal 15 in 10..20 gives 15 - 10 = 5; vertical 12 in 10..20 gives 20 - 12 = 8. A
    // vertical slider therefore has its maximum at position 0.
    for (const Case& c : {Case{1, 0, 127, 100, 27}, Case{0, 0, 127, 100, 100},
                          Case{0, 10, 20, 15, 5}, Case{1, 10, 20, 12, 8}, Case{1, 10, 20, 20, 0},
                          Case{1, -64, 63, -64, 127}, Case{0, -64, 63, 0, 64}}) {
        SCOPED_TRACE(testing::Message() << c.vertical << " " << c.min << ".." << c.max << " "
                                        << c.value);
        auto slider = Make();
        slider->m_vertical = static_cast<BYTE>(c.vertical);
        slider->m_left = 10;
        slider->m_top = 20;
        slider->m_width = c.vertical ? 24 : 140;
        slider->m_height = c.vertical ? 140 : 24;
        slider->m_pCommon->m_min = c.min;
        slider->m_pCommon->m_max = c.max;
        // Set before Create, so the new window must take its first position from the stored value.
        callback->values[slider->m_pCommon] = c.value;
        ASSERT_TRUE(slider->Create(&frame));
        ASSERT_TRUE(slider->HasWindow());
        EXPECT_EQ(slider->m_window.GetPos(), c.position);
        EXPECT_EQ(slider->m_window.GetDlgCtrlID(), slider->m_id);
        CRect rect;
        slider->m_window.GetWindowRect(&rect);
        frame.ScreenToClient(&rect);
        // The window sits two pixels inside the control on each side: left 10 + 2 = 12, and right
        // 10 + width - 2 = 8 + width. The rectangle arrives in screen coordinates, hence the
        // conversion to the frame's.
        EXPECT_EQ(rect, CRect(12, 22, 8 + slider->m_width, 18 + slider->m_height));
        callback->values[slider->m_pCommon] = c.min;
        // Invalidate is what carries a changed value to the native window; the minimum is position
        // 0 when horizontal and max - min when vertical.
        slider->Invalidate(false);
        EXPECT_EQ(slider->m_window.GetPos(), c.vertical ? c.max - c.min : 0);
        // Dragging the thumb to the value's position, as the editor forwards it, stores the
        // value again: the window's range and the positions agree.
        const WPARAM drag = static_cast<WPARAM>(c.position) << 16 | 5;
        // The high word carries the position. The stored value is the minimum by now, so wherever
        // the case's value differs from it, only this message can bring it back.
        slider->m_window.SendMessage(c.vertical ? 221 : 220, drag,
                                     reinterpret_cast<LPARAM>(slider->m_window.GetSafeHwnd()));
        EXPECT_EQ(callback->values[slider->m_pCommon], c.value);
        EXPECT_EQ(slider->m_window.GetPos(), c.position);
        slider->Destroy();
        EXPECT_FALSE(slider->HasWindow());
    }
}

TEST_F(SliderControlTest, TheDesignerHidesTheWindowOfASelectedSliderAndMovesIt)
{
    wjCallback->wj = true;
    auto slider = Make(wjCallback.get());
    slider->m_width = 100;
    slider->m_height = 20;
    ASSERT_TRUE(slider->Create(&frame));
    EXPECT_TRUE(slider->m_window.IsWindowVisible());
    // In designer mode, selecting hides the native window and deselecting shows it again.
    slider->SetSelected(1);
    EXPECT_FALSE(slider->m_window.IsWindowVisible());
    slider->SetSelected(0);
    EXPECT_TRUE(slider->m_window.IsWindowVisible());
    slider->MoveWindow(30, 5);
    CRect rect;
    slider->m_window.GetWindowRect(&rect);
    frame.ScreenToClient(&rect);
    // The same two-pixel inset applies after a move: 30 + 2 = 32 and 30 + 100 - 2 = 128.
    EXPECT_EQ(rect, CRect(32, 7, 128, 23));
    slider->m_width = 60;
    // The test changes the width field directly, so OnSize is called to fit the window to it: 60 -
    // 4 = 56.
    slider->OnSize();
    slider->m_window.GetWindowRect(&rect);
    frame.ScreenToClient(&rect);
    EXPECT_EQ(rect.Width(), 56);
    slider->ShowWindow(0);
    EXPECT_FALSE(slider->m_window.IsWindowVisible());
    // A horizontal slider whose block has an option byte starts hidden.
    auto other = Make(wjCallback.get());
    other->m_pCommon->m_option = 1;
    ASSERT_TRUE(other->Create(&frame));
    EXPECT_FALSE(other->m_window.IsWindowVisible());
}

TEST_F(SliderControlTest, TypedValuesTakeOffThePopupOffsetAndARightClickOpensTheEntry)
{
    auto slider = Make(wjCallback.get());
    slider->m_pCommon->m_min = -100;
    slider->m_pCommon->m_max = 100;
    slider->m_popupOffset = 10;
    slider->SetText("-5");
    // The offset is subtracted from the typed number: -5 - 10 = -15, which the range of -100 to
    // 100 allows.
    EXPECT_EQ(wjCallback->values[slider->m_pCommon], -15);
    slider->ParentNotify(205, 0, 0);
    EXPECT_EQ(wjCallback->entries, 1);
    slider->ParentNotify(206, 0, 0);  // a left press without the Control key
    slider->ParentNotify(210, 0, 0);
    // Still one: neither the plain left press nor message 210 asks for another entry.
    EXPECT_EQ(wjCallback->entries, 1);
}

TEST_F(SliderControlTest, CopyingTakesThePopupSettingsAndRoundingFromAnotherSlider)
{
    // Rounding 1 and popup id 44 differ from a new slider's 0, so finding them in the copy shows
    // that Copy brought them over.
    auto source = Make();
    source->m_rounding = 1;
    source->m_popupStyle = 3;
    source->m_popupId = 44;
    source->m_popupOffset = -2;
    source->m_pCommon->m_max = 55;
    auto copy = Make();
    copy->Copy(*source, true, false);
    EXPECT_EQ(copy->m_rounding, 1);
    EXPECT_EQ(copy->m_popupStyle, 3);
    EXPECT_EQ(copy->m_popupId, 44u);
    EXPECT_EQ(copy->m_popupOffset, -2);
    EXPECT_EQ(copy->m_pCommon->m_max, 55);
    EXPECT_EQ(source->m_popupId, 44u);
}

// ---- Plain buttons ----------------------------------------------------------------------------

LPARAM At(int x, int y) { return static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF)); }

// Builds on the slider fixture to use its command-recording frame as the parent. The button has id
// 42 and measures 60 by 20 pixels.
class PlainButtonTest : public SliderControlTest {
protected:
    PlainButtonTest()
    {
        EXPECT_TRUE(button.Create(nullptr, "OK", WS_VISIBLE, CRect(10, 10, 70, 30), &frame, 42));
        button.SetWindowText("OK");
    }
    // The button goes first, while its parent still exists; the base destructor then destroys the
    // frame.
    ~PlainButtonTest() override { button.DestroyWindow(); }
    void Send(UINT message, int x, int y) { button.SendMessage(message, 0, At(x, y)); }
    PlainButton button;
};

TEST_F(PlainButtonTest, AClickCountsOnlyWhenReleasedInside)
{
    struct Case {
        const char* what;
        // Each step is a message with a point in the button's own coordinates: 206 presses, 260
        // moves and 210 releases. 229 replaces the second press of a double click, so that case
        // yields two commands.
        std::vector<std::tuple<UINT, int, int>> steps;
        size_t clicks;
    };
    const Case cases[] = {
        {"press and release", {{206, 5, 5}, {210, 5, 5}}, 1},
        {"dragged out", {{206, 5, 5}, {260, 80, 5}, {210, 80, 5}}, 0},
        {"out and back", {{206, 5, 5}, {260, 80, 5}, {260, 10, 10}, {210, 10, 10}}, 1},
        {"double click", {{206, 5, 5}, {210, 5, 5}, {229, 5, 5}, {210, 5, 5}}, 2},
        {"at x = w", {{206, 5, 5}, {210, 60, 5}}, 0},
        {"release without press", {{210, 5, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.commands.clear();
        for (const auto& [message, x, y] : c.steps)
            Send(message, x, y);
        EXPECT_EQ(frame.commands.size(), c.clicks);
        // The low word is the button's id and the high word the code 102, the form in which the
        // parent receives a click.
        for (WPARAM w : frame.commands)
            EXPECT_EQ(w, WPARAM(42 | 102 << 16));
        // However the steps end, even with a release outside, no press may remain pending.
        EXPECT_EQ(button.m_pressed, 0);
    }
    // The right edge is exclusive: with a width of 60, x 59 is inside and x 60 is not.
    EXPECT_TRUE(button.isInButton(CPoint(59, 19)));
    EXPECT_FALSE(button.isInButton(CPoint(60, 0)));
    EXPECT_FALSE(button.isInButton(CPoint(0, -1)));
}

TEST_F(PlainButtonTest, TheFaceIsRaisedUntilPressedInside)
{
    tvtest::PanelPicture picture(130, 24, Rgb(0, 0, 80));
    const COLORREF grey = Rgb(0xC0, 0xC0, 0xC0);
    // Raised, then pressed inside (sunken), then pressed but outside (raised again).
    for (int state = 0; state < 3; ++state) {
        // State 0 is neither pressed nor inside, state 1 is both, and state 2 is pressed but not
        // inside. The fields are set directly, so no mouse messages are involved.
        button.m_pressed = state > 0;
        button.m_inside = state == 1;
        tvtest::PanelPicture face(40, 20, Rgb(0, 0, 80));
        button.PaintFace(face.dc, 40, 20);
        const bool sunken = state == 1;
        SCOPED_TRACE(state);
        // Raised means white on the left and top and black on the right and bottom; sunken swaps
        // the two colours.
        EXPECT_EQ(face.At(0, 10), sunken ? Rgb(0, 0, 0) : Rgb(255, 255, 255));
        EXPECT_EQ(face.At(20, 0), sunken ? Rgb(0, 0, 0) : Rgb(255, 255, 255));
        EXPECT_EQ(face.At(39, 10), sunken ? Rgb(255, 255, 255) : Rgb(0, 0, 0));
        EXPECT_EQ(face.At(20, 19), sunken ? Rgb(255, 255, 255) : Rgb(0, 0, 0));
        EXPECT_EQ(face.At(3, 17), grey);
        // Asks only for more than four dark pixels where the caption is drawn, so the check does
        // not depend on exact letter shapes.
        EXPECT_GT(face.Near(Rgb(0, 0, 0), 8, 3, 32, 16), 4) << "the caption";
        // Faces 40 pixels wide are placed at x 2, 45 and 88, leaving gaps of three; the last ends
        // at 128 in a picture of 130.
        picture.Place(face, 2 + 43 * state, 2);
    }
    picture.Save("plain-button.png");
}

// A Button control that counts its actions.
class CountingButton : public VTButtonControl {
public:
    using VTButtonControl::VTButtonControl;
    // Replaces the control's real action with a counter.
    void OnActivate() override { ++actions; }
    int actions = 0;
};

TEST_F(PlainButtonTest, AButtonControlsWindowRunsItsActionOnAClickCommand)
{
    CountingButton control(*callback);
    // The window is built on the control, so the control is declared first and outlives it.
    VTButtonCtrl window(control);
    ASSERT_TRUE(window.Create(nullptr, "Go", WS_VISIBLE, CRect(0, 0, 40, 20), &frame, 7));
    // The commands go straight to the button's own window. Code 102 runs the action and code 1
    // does not, which leaves the count at 1.
    window.SendMessage(202, 7 | 102 << 16, 0);
    window.SendMessage(202, 7 | 1 << 16, 0);
    EXPECT_EQ(control.actions, 1);
    window.DestroyWindow();
}

}  // namespace
