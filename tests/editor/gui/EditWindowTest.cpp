// The editor window under a display: what its construction reads and keeps, how it sizes its
// frame and scrolls the panel, and what it paints.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EditorHarness.h"
#include "EditorWindow.h"
#include "TempHome.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTSliderControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/KLFileBitmap.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "editor/EdDocMessages.h"
#include "controls/VTCustomInterface.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Controls.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

using tvtest::Editor;
using tvtest::WindowFolderBasics;
using tvtest::TestWnd;

// Drives a real editor window through the test harness and checks its members, pixels and host
// messages. Tests of settings and titles read the window straight after an Editor is built. Those
// that need a live window add controls to the document and call Open, then act on the window
// directly or with a simulated pointer. Painting, tooltips and pointer moves go through the main
// loop, so these tests settle or wait before they read a result. Program type, environment and
// popup level are shared by the process: the fixture restores the first, and tests that change the
// static ones restore them.
class EditWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test builds a window
        // without a display. TearDown still runs in that case.
        ASSERT_TRUE(HsInitGtk()) << "no display";
        // Passing -1 asks for the current type without changing it. The value outlives the
        // temporary VTBasics, which is why it has to be put back after each test.
        m_programType = VTBasics(nullptr).MainProgramType(-1);
    }
    void TearDown() override { VTBasics(nullptr).MainProgramType(m_programType); }

    CWinApp m_app;  // the window asks the application for the main frame's active child
    // The starting value matters when SetUp stops at the display check: TearDown then writes back
    // this 5 instead of an uninitialised number.
    int m_programType = 5;
};

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

TEST_F(EditWindow, InstrumentSettingsComeFromTheIniOrTheirDefaults)
{
    struct Case {
        const char* ini;
        int knob, updateCustom, manual, popupLimit;
        bool noExtendedSelect;
        int fullFrame;
    };
    // The second row moves each setting away from its default. The third puts two of the same keys
    // under another section, where they must be ignored. UpdateCustom is the one setting here
    // whose default is 1, so an empty INI must not be read as all zeros.
    const Case cases[] = {
        {"", 0, 1, 0, 0, false, 0},
        {"[Preferences]\nKnobRightClickMode=2\nUpdateCustom=0\nManualUpdateOnly=1\n"
         "StringListPopupLimit=7\nNoExtendedSelect=1\nDrawFullFrame=1\n",
         2, 0, 1, 7, true, 1},
        {"[Other]\nKnobRightClickMode=2\nDrawFullFrame=1\n", 0, 1, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // The settings are read while the window is constructed, so each row needs an Editor of
        // its own.
        Editor editor(c.ini);
        const TVTEdit& w = *editor.window;
        EXPECT_EQ(w.m_knobRightClickMode, c.knob) << c.ini;
        EXPECT_EQ(w.m_updateCustom, c.updateCustom) << c.ini;
        EXPECT_EQ(w.m_manualUpdateOnly, c.manual) << c.ini;
        EXPECT_EQ(w.m_stringListPopupLimit, c.popupLimit) << c.ini;
        // The member is compared as zero or non-zero, so the test does not depend on which
        // non-zero value stands for on.
        EXPECT_EQ(w.m_noExtendedSelect != 0, c.noExtendedSelect) << c.ini;
        // The one setting reaches the window and what the callback draws.
        EXPECT_EQ(w.m_fullFrame, c.fullFrame) << c.ini;
        EXPECT_EQ(editor.doc->Callback()->FullFrame(), c.fullFrame) << c.ini;
    }
}

TEST_F(EditWindow, TheMultiPatchLayoutComesFromItsIdSectionElseFromMultiPatch)
{
    // The expected points form one flat list of patches times ids: two patches with one id give
    // two entries, and so do one patch with two ids.
    struct Case {
        std::string ini;
        int patches, ids;
        std::vector<int> points;
    };
    // Point 99 matches no control in the test. It must keep its number in the id list while its
    // control pointer stays null.
    const std::string multi =
        "[Multi Patch]\nNumberOfPatches=2\nNumberOfIds=1\nMultiplier0=3\nPatch0_Pt0=5\n"
        "Patch1_Pt0=99\n";
    // In the last row one patch with two ids asks for two points of patch 0. Only Patch0_Pt0=5 is
    // in the INI, so the second is 0, and Patch1_Pt0=99 is not used because there is no second
    // patch.
    const Case cases[] = {
        {"", 0, 1, {}},
        {multi, 2, 1, {5, 99}},
        // The id section decides the counts; the points still come from "Multi Patch".
        {"[ID4660]\nNumberOfPatches=1\nNumberOfIds=2\n" + multi, 1, 2, {5, 0}},
    };
    for (const Case& c : cases) {
        Editor editor(c.ini);
        // Made after the window, so the load done at construction could not have found it. Once
        // added, the control belongs to the document, and the test does not delete it.
        VTControl* five = new VTControl(*editor.doc->Callback());
        five->m_id = 5;
        editor.doc->m_controls.Add(five);
        // Loading again resolves the point ids against the controls that now exist. A second load
        // must also replace the counts and points of the first rather than add to them.
        editor.window->LoadSettingsFromIni();
        const TVTEdit& w = *editor.window;
        EXPECT_EQ(w.m_numberOfPatches, c.patches) << c.ini;
        EXPECT_EQ(w.m_numberOfIds, c.ids) << c.ini;
        EXPECT_EQ(w.m_pointIds, c.points) << c.ini;
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(w.m_pointControls[i], c.points[i] == 5 ? five : nullptr)
                << "a point that matches no control stays null";
        // Without patches there is no multiplier to look at, so the first row skips this check.
        if (c.patches > 0) {
            EXPECT_EQ(w.m_multipliers[0], 3);
        }
    }
}

TEST_F(EditWindow, TheMenuIs101OnlyForTheSingleInstrumentEditor)
{
    for (int type : {5, 4, 0, 3}) {
        // The type has to be set before the Editor is built, because the menu number is already in
        // the creation attributes when the constructor returns. The fixture restores the type
        // afterwards.
        VTBasics(nullptr).MainProgramType(type);
        Editor editor;
        EXPECT_EQ(editor.window->m_createAttr.m_value1, type == 5 ? 101u : 55u) << "type " << type;
    }
}

TEST_F(EditWindow, TheTitleCutsOnlyTheFormatsExtension)
{
    struct Case {
        const char* name;
        const char* extension;
        const char* shown;
    };
    // The extension is matched without regard to case and needs its dot, so "Lead_syx" stays
    // whole. A name that is nothing but the extension is kept too, as cutting it would leave an
    // empty title. An empty extension cuts nothing.
    const Case cases[] = {
        {"Lead.syx", "syx", "Lead"}, {"Lead.SYX", "syx", "Lead"},
        {"Lead.txt", "syx", "Lead.txt"}, {"Lead.syx", "", "Lead.syx"},
        {".syx", "syx", ".syx"},     {"Lead_syx", "syx", "Lead_syx"},
    };
    for (const Case& c : cases) {
        Editor editor("", c.name);
        // The field takes three characters and the terminator. It is written after construction,
        // which works because TitleText builds the title when called.
        std::snprintf(GetSynth(editor.file)->m_romExtension, 4, "%s", c.extension);
        const std::string title = static_cast<const char*>(editor.window->TitleText());
        // The file name is the part before the first " - ". If the separator were missing, find
        // would give npos and substr the whole title, and the comparison would fail with the full
        // text shown.
        EXPECT_EQ(title.substr(0, title.find(" - ")), c.shown) << c.name << " / " << c.extension;
        EXPECT_NE(title.find("Model X"), std::string::npos) << title;
    }
}

TEST_F(EditWindow, ASavedRectangleIsClampedToTheScreenAndAFileWithoutNameIsNew)
{
    const int screenW = GetSystemMetrics(22);
    const int screenH = GetSystemMetrics(23);
    struct Case {
        short x, y, w, h;
        int ex, ey, ew, eh;
    };
    // A corner past the right or bottom edge goes back to 0 on that axis alone, and the other
    // coordinate is kept. Sizes are cut to the screen: 30000 still fits a short but is larger than
    // the screens the test expects.
    const Case cases[] = {
        {10, 20, 300, 200, 10, 20, 300, 200},
        {static_cast<short>(screenW + 1), 20, 300, 200, 0, 20, 300, 200},
        {10, static_cast<short>(screenH + 1), 300, 200, 10, 0, 300, 200},
        {10, 20, 30000, 30000, 10, 20, screenW, screenH},
    };
    for (const Case& c : cases) {
        DFXtra xtra = {};
        xtra.m_winLeft = c.x;
        xtra.m_winTop = c.y;
        xtra.m_winWidth = c.w;
        xtra.m_winHeight = c.h;
        // The saved rectangle is passed in with the file, since the window turns it into creation
        // attributes during construction.
        Editor editor("", "Saved.syx", xtra);
        const KLAttr& a = editor.window->m_createAttr;
        EXPECT_EQ(a.m_x, c.ex);
        EXPECT_EQ(a.m_y, c.ey);
        EXPECT_EQ(a.m_width, c.ew);
        EXPECT_EQ(a.m_height, c.eh);
        EXPECT_EQ(editor.window->m_hasSavedRect, 1);
    }
    // The same usable size as above, but with no file name. The window must then take the name
    // "New" and report no saved rectangle, so the size alone is not enough.
    DFXtra xtra = {};
    xtra.m_winWidth = 300;
    xtra.m_winHeight = 200;
    Editor unnamed("", nullptr, xtra);
    EXPECT_STREQ(unnamed.window->m_pExtras->m_name, "New");
    EXPECT_EQ(unnamed.window->m_hasSavedRect, 0);
}

// ---- Size and scrolling ------------------------------------------------------------------------

TEST_F(EditWindow, LineStepsAndEndsOfTheScrollRange)
{
    Editor editor;
    // The window is 200 x 100 and the panel 400 x 600, which leaves room to scroll on both axes.
    editor.Open(200, 100, 400, 600);
    TVTEdit& w = *editor.window;
    // Rows below start from positions as far as 40. With a shorter range they would test the end
    // of the range instead of a plain step.
    ASSERT_GT(w.m_scrollMaxY, 40);
    struct Case {
        short from;
        UINT code;
        short to;
    };
    // A line is 16 pixels and is cut at the ends: back from 40 gives 24, while back from 10 moves
    // by 10 and not 16, so the position does not become -6.
    const Case cases[] = {
        {10, 2, 0},                                       // line back at 10: -10
        {40, 2, 24},                                      // line back at 40: -16
        {0, 2, 0},                                        // at the start nothing
        {0, 0, 16},                                       // line forward
        {w.m_scrollMaxY, 0, w.m_scrollMaxY},              // at the end nothing
        {w.m_scrollMaxY, 1, w.m_scrollMaxY},              // a page there moves by 0
        {30, 5, 77},                                      // thumb to the position
    };
    for (const Case& c : cases) {
        // The position is set directly, so no row depends on where the one before it ended.
        w.m_scrollY = c.from;
        // Every row passes 77 as the thumb position. Only code 5 may use it, and the other rows
        // would show it if they did.
        w.OnVScroll(c.code, 77, nullptr);
        EXPECT_EQ(w.m_scrollY, c.to) << "from " << c.from << " code " << c.code;
    }
    // The horizontal handler has to stop at 0 in the same way: a step back from 10 must not give
    // -6.
    w.m_scrollX = 10;
    w.OnHScroll(2, 0, nullptr);
    EXPECT_EQ(w.m_scrollX, 0);
}

TEST_F(EditWindow, APanelSmallerThanTheWindowScrollsBackToTheOrigin)
{
    Editor editor;
    editor.Open(300, 200, 600, 600);
    TVTEdit& w = *editor.window;
    // The offsets are left as if the user had scrolled a large panel. It then shrinks to 50 x 50,
    // inside the 300 x 200 window. If InitScroll reset only the range, the panel would stay
    // shifted with no range left to scroll it back.
    w.m_scrollX = 30;
    w.m_scrollY = 40;
    editor.doc->m_wndo.m_width = 50;
    editor.doc->m_wndo.m_height = 50;
    w.InitScroll();
    EXPECT_EQ(w.m_scrollX, 0);
    EXPECT_EQ(w.m_scrollY, 0);
    EXPECT_EQ(w.m_scrollMaxX, 0);
    EXPECT_EQ(w.m_scrollMaxY, 0);
}

TEST_F(EditWindow, TheFrameSizeComesFromTheSavedSizeUnlessItIsNoneOrTheDefault)
{
    struct Case {
        short w, h;
        int frameW, frameH;
    };
    // Without controls the template's size gives way to 320 x 120.
    const Case cases[] = {{0, 0, 320, 120}, {100, 100, 320, 120}, {300, 200, 600, 400}};
    for (const Case& c : cases) {
        DFXtra xtra = {};
        xtra.m_winWidth = c.w;
        xtra.m_winHeight = c.h;
        Editor editor("", nullptr, xtra);
        // The rectangle passed in differs from each saved size, which shows what the saved size
        // decides. A saved 300 x 200 lets the passed 600 x 400 stand, while an empty size or 100 x
        // 100 leads to the fallback.
        editor.window->ResizeParentWindow(CRect(0, 0, 600, 400));
        EXPECT_EQ(editor.window->m_frameRect, CRect(0, 0, c.frameW, c.frameH))
            << c.w << " x " << c.h;
    }
}

// ---- Painting ----------------------------------------------------------------------------------

namespace {

using tvtest::Rgb;
using Picture = tvtest::PanelPicture;

// A PNG of one colour in the test's folder.
std::string SolidPng(int w, int h, COLORREF colour)
{
    Picture picture(w, h, colour);
    const std::string path = tvtest::MakeTempDir("tile") + "/tile.png";
    // The check is not fatal because the fatal form returns without a value and does not compile
    // in a function that returns a string.
    EXPECT_TRUE(HsSaveImagePng(picture.image, path.c_str()));
    return path;
}

// A control that counts its paints.
struct CountingControl : VTControl {
    using VTControl::VTControl;
    // Nothing is drawn and the base class is not called, so the count shows exactly how often the
    // window chose to paint this control.
    void Paint(CDC&) override { ++paints; }
    int paints = 0;
};

}  // namespace

TEST_F(EditWindow, TheBackgroundPictureIsTiledFromTheWindowsCorner)
{
    const COLORREF white = Rgb(255, 255, 255), red = Rgb(255, 0, 0);
    Editor editor;
    KLFileBitmap tile(SolidPng(100, 50, red).c_str());
    ASSERT_EQ(tile.GetWidth(), 100);
    editor.window->m_pInstrumentPicture = &tile;
    Picture picture(400, 120, white);
    // The right edge at 250 lies inside the third tile, which covers 200 to 299. That tile must be
    // painted whole, which is why the pixel at 299 is red although it is outside the area.
    CRect area(0, 0, 250, 49);
    editor.window->PaintTheBackground(picture.dc, &area);
    // Three columns of one row, each tile one pixel higher than the picture.
    EXPECT_EQ(picture.At(299, 0), red);
    EXPECT_EQ(picture.At(299, 50), red);
    EXPECT_EQ(picture.At(300, 10), white);
    EXPECT_EQ(picture.At(10, 51), white);
    // The tile is a local that is destroyed before the editor, so the window must not be left
    // pointing at it.
    editor.window->m_pInstrumentPicture = nullptr;
}

TEST_F(EditWindow, APictureWithoutPixelsPaintsNothing)
{
    const COLORREF white = Rgb(255, 255, 255);
    Editor editor;
    KLFileBitmap empty("/no/such/picture.png");
    // Confirms that the missing file gives a picture of width 0. Tiling in steps of that width
    // would make no progress, so the paint has to stop before it starts.
    ASSERT_EQ(empty.GetWidth(), 0);
    editor.window->m_pInstrumentPicture = &empty;
    Picture picture(100, 60, white);
    CRect area(0, 0, 99, 59);
    editor.window->PaintTheBackground(picture.dc, &area);
    EXPECT_EQ(picture.At(50, 30), white) << "not even the skin colour";
    editor.window->m_pInstrumentPicture = nullptr;
}

TEST_F(EditWindow, OnlyTheInvalidatedShownControlIsDrawn)
{
    Editor editor;
    std::vector<CountingControl*> controls;  // the document's
    // The grid has 25 columns and 20 rows of 20 x 12 cells, which fills the 500 x 240 panel.
    // Controls are 18 x 10, so a gap of 2 pixels keeps one control's rectangle clear of its
    // neighbours. Control 260, for example, is in column 10 of row 10, at (200, 120).
    for (int i = 0; i < 500; ++i) {
        auto* control = new CountingControl(*editor.doc->Callback());
        control->m_id = static_cast<WORD>(i + 1);
        control->m_left = static_cast<short>(i % 25 * 20);
        control->m_top = static_cast<short>(i / 25 * 12);
        control->m_width = 18;
        control->m_height = 10;
        // Every seventh control is a background one. Of those painted below, 7 is in the
        // background, while 260 and 261 leave remainders 1 and 2 and are in the foreground.
        control->m_style = i % 7 == 0 ? 1 : 0;
        editor.doc->m_controls.Add(control);
        controls.push_back(control);
    }
    editor.Open(600, 400, 500, 240);
    TVTEdit& w = *editor.window;
    // Painting works from these lists, so they have to be built after the controls are added.
    w.UpdateFgBgControlLists();
    ASSERT_TRUE(w.m_created);
    // The first full paint comes when the display gets to it, late on a loaded machine.
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return w.m_painted; }, 5000));
    // Lets paints that are still queued finish, so that they are not counted for the first control
    // below.
    tvtest::Settle(300);
    // Clears the counters, invalidates exactly the target's rectangle and returns the paints of
    // all controls together. A result of 1 means that no neighbour was drawn as well.
    auto paintOnly = [&](CountingControl& target) {
        for (auto& c : controls)
            c->paints = 0;
        CRect rect(target.m_left, target.m_top, target.m_left + target.m_width,
                   target.m_top + target.m_height);
        w.InvalidateRect(&rect, FALSE);
        w.UpdateWindow();
        tvtest::Settle(50);
        int total = 0;
        for (auto& c : controls)
            total += c->paints;
        return total;
    };
    EXPECT_EQ(paintOnly(*controls[260]), 1);
    EXPECT_EQ(controls[260]->paints, 1);
    EXPECT_EQ(paintOnly(*controls[7]), 1) << "a background control";
    // Hidden after the lists were made: the stale list still holds it.
    controls[261]->m_hidden = 1;
    EXPECT_EQ(paintOnly(*controls[261]), 0);
    EXPECT_TRUE(w.m_painted);
}

TEST_F(EditWindow, APaintBeforeCreationEndsShowsOnlyTheBackground)
{
    Editor editor;
    auto* control = new CountingControl(*editor.doc->Callback());
    control->m_width = 40;
    control->m_height = 20;
    editor.doc->m_controls.Add(control);
    editor.Open(300, 200, 300, 200);
    TVTEdit& w = *editor.window;
    w.UpdateFgBgControlLists();
    // Open has already finished the creation, so the flags are turned back to stand for a paint
    // that comes too early.
    w.m_created = 0;
    w.m_painted = 0;
    tvtest::Settle(50);
    // Cleared after the settling above, which may have delivered paints of its own.
    control->paints = 0;
    w.Invalidate(FALSE);
    w.UpdateWindow();
    tvtest::Settle(50);
    EXPECT_EQ(control->paints, 0);
    // Such an early paint must not count as the first full one, so the flag stays 0.
    EXPECT_EQ(w.m_painted, 0);
}

// ---- The value tooltip and the stored placement ----------------------------------------------------

namespace {

// A named control with a fixed value text and tooltip level 1.
struct NamedKnob : VTControl {
    explicit NamedKnob(VTCallback& callback)
        : VTControl(callback), block(std::make_unique<VTCommon>(this, &callback))
    {
        m_type = 7;
        std::snprintf(m_name, sizeof m_name, "Cutoff");
    }
    // The knob has a single block. Zero and negative indexes give it and higher ones give null, so
    // code that walks the blocks stops after the first.
    VTCommon* GetCommon(int n) override { return n <= 0 ? block.get() : nullptr; }
    int ShowPopup() override { return 1; }
    void GetString(char* out, int size) override { std::snprintf(out, size, "64"); }
    void Invalidate(bool) override {}
    std::unique_ptr<VTCommon> block;
};

// A named knob at (100, 120), 40 x 30, on the editor's panel.
NamedKnob* AddKnob(Editor& editor)
{
    // The document takes the knob over through Add. The pointer returned is for the test's use and
    // must not be deleted.
    auto* knob = new NamedKnob(*editor.doc->Callback());
    knob->m_left = 100;
    knob->m_top = 120;
    knob->m_width = 40;
    knob->m_height = 30;
    editor.doc->m_controls.Add(knob);
    return knob;
}

}  // namespace

TEST_F(EditWindow, TheValueTipNamesTheControlAboveItAndHidesWhenAsked)
{
    Editor editor;
    VTEditModuleInitialize(editor.doc->m_pBasics);  // the editor's fonts
    editor.Open(500, 400, 480, 380);
    auto* knob = AddKnob(editor);
    VTShowValue& tip = editor.window->m_valueTip;
    ASSERT_NE(tip.GetSafeHwnd(), nullptr);
    EXPECT_EQ(editor.window->GetDlgItem(kValueTipId), &tip);
    EXPECT_FALSE(editor.window->IsValueTipShowing());

    // The stand-alone program: plug-in hosts show no tips.
    const int environment = VTBasics::Environment;
    VTBasics::Environment = 0;
    // Both the environment and the popup level are static to the process, so their old values are
    // kept here and written back at the end. Here too -1 only reads.
    const int popupLevel = editor.doc->m_pBasics->MainNumericPopup(-1);
    // Level 0 turns tips off. It must win over the knob, whose own ShowPopup asks for level 1.
    editor.doc->m_pBasics->MainNumericPopup(0);
    editor.window->ShowValueTip(knob);
    EXPECT_FALSE(editor.window->IsValueTipShowing());

    editor.doc->m_pBasics->MainNumericPopup(1);
    editor.window->ShowValueTip(knob);
    tvtest::Settle(50);
    ASSERT_TRUE(editor.window->IsValueTipShowing());
    CString text;
    tip.GetWindowText(text);
    EXPECT_STREQ(text, "Cutoff = 64");
    CRect place;
    tip.GetWindowRect(&place);
    // The tip's rectangle comes in screen coordinates, while the knob's position is relative to
    // the panel.
    editor.window->ScreenToClient(&place);
    EXPECT_EQ(place.left, 100);
    // The tip's left edge lines up with the knob's, and its bottom edge is 16 pixels above the
    // knob's top: 120 - 16 = 104.
    EXPECT_EQ(place.bottom, 120 - 16);
    EXPECT_GT(place.Width(), 20);
    EXPECT_EQ(tip.m_textRect.Width(), place.Width());
    tvtest::Settle(50);
    tvtest::SavePicture(HsNativeOf(editor.host.m_pWindow)->window, "editor-value-tip");

    tip.Hide();
    EXPECT_FALSE(editor.window->IsValueTipShowing());
    editor.doc->m_pBasics->MainNumericPopup(popupLevel);
    VTBasics::Environment = environment;
    VTEditModuleCleanup();
}

TEST_F(EditWindow, TheValueTipGoesWhenThePointerLeavesTheEditor)
{
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    Editor editor;
    VTEditModuleInitialize(editor.doc->m_pBasics);
    editor.Open(500, 400, 480, 380);
    auto* knob = AddKnob(editor);
    const int environment = VTBasics::Environment;
    VTBasics::Environment = 0;
    const int popupLevel = editor.doc->m_pBasics->MainNumericPopup(-1);
    editor.doc->m_pBasics->MainNumericPopup(1);

    GtkWidget* panel = HsWidgetOf(editor.window->m_hWnd);
    ASSERT_NE(panel, nullptr);
    // With the focus elsewhere the pointer's moves over the panel leave the tip to the leave
    // alone (with it, moving off the control hides the tip).
    CEdit field;
    ASSERT_TRUE(field.Create(WS_VISIBLE, CRect(0, 410, 100, 430), &editor.host, 99));
    field.SetFocus();
    // The point lies inside the knob, which covers 100 to 140 by 120 to 150, so the pointer is
    // already over the panel when the tip is shown.
    user.MoveTo(panel, 120, 135);
    editor.window->ShowValueTip(knob);
    EXPECT_TRUE(tvtest::Wait([&] { return editor.window->IsValueTipShowing(); }));
    // Along the panel the tip stays; past the window's right edge it goes.
    user.MoveTo(panel, 300, 200);
    EXPECT_TRUE(editor.window->IsValueTipShowing());
    // Aims 200 pixels beyond the panel's right edge, which makes the display report that the
    // pointer left it.
    user.MoveTo(panel, gtk_widget_get_allocated_width(panel) + 200, 200);
    EXPECT_TRUE(tvtest::Wait([&] { return !editor.window->IsValueTipShowing(); }));
    editor.doc->m_pBasics->MainNumericPopup(popupLevel);
    VTBasics::Environment = environment;
    VTEditModuleCleanup();
}

TEST_F(EditWindow, HoverHelpNamesTheControlUnderThePointerOnceAndClearsOffIt)
{
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    Editor editor;
    VTEditModuleInitialize(editor.doc->m_pBasics);
    editor.Open(500, 400, 480, 380);
    auto* knob = AddKnob(editor);
    std::snprintf(knob->EditHelp(), VTControl::kHelpSize, "Filter brightness");
    VTBasics* basics = editor.doc->m_pBasics;
    const int helpSetting = basics->MainDisplayParameterHelp(-1);
    basics->MainDisplayParameterHelp(1);
    std::vector<std::string> lines;
    // Keeps the text of each help message the window sends to its host: message 0x8000 whose
    // record has code 32. Other messages are let through unrecorded.
    editor.host.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message == 0x8000 && record != nullptr && record->m_code == 32)
            lines.emplace_back(static_cast<const char*>(record->m_args[0]));
        return 0;
    };
    GtkWidget* panel = HsWidgetOf(editor.window->m_hWnd);
    ASSERT_NE(panel, nullptr);

    // Without the focus the window shows no help: a field beside it has it.
    CEdit field;
    ASSERT_TRUE(field.Create(WS_VISIBLE, CRect(0, 410, 100, 430), &editor.host, 99));
    field.SetFocus();
    tvtest::Settle(50);
    ASSERT_EQ(CWnd::GetFocus(), &field);
    // Starting from an empty part of the panel makes the next move a real entry onto the knob,
    // wherever the pointer was before.
    user.MoveTo(panel, 300, 300);
    user.MoveTo(panel, 120, 135);
    tvtest::Settle(100);
    EXPECT_TRUE(lines.empty());

    editor.window->SetFocus();
    tvtest::Settle(50);
    user.MoveTo(panel, 300, 300);
    user.MoveTo(panel, 118, 133);
    user.MoveTo(panel, 122, 137);  // the same control: told once
    EXPECT_TRUE(tvtest::Wait([&] { return !lines.empty(); }));
    tvtest::Settle(100);
    // The line joins the control's name and its help text with " - ". A single entry proves that
    // the second move inside the knob was not reported again.
    EXPECT_EQ(lines, std::vector<std::string>{"Cutoff - Filter brightness"});
    user.MoveTo(panel, 300, 300);
    EXPECT_TRUE(tvtest::Wait([&] { return lines.size() == 2; }));
    // Leaving the knob sends one empty line, which is how the host learns to clear its help text.
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(editor.window->m_pHelpControl, nullptr);
    basics->MainDisplayParameterHelp(helpSetting);
    VTEditModuleCleanup();
}

TEST_F(EditWindow, SizingStoresTheFramePlacementOutsidePlugins)
{
    for (int environment : {0, 7}) {
        Editor editor;
        auto* services = static_cast<WindowFolderBasics*>(editor.doc->m_pBasics);
        // Set on this editor's own services object, not on the static member, so nothing has to be
        // restored.
        services->environment = environment;
        editor.Open(300, 200, 280, 180);
        editor.host.MoveWindow(30, 40, 640, 480, TRUE);
        tvtest::Settle(30);
        // The size mode is set by hand and the handler called directly, so the result does not
        // depend on which size events the window manager sent.
        editor.window->m_sizeMode = 0;
        editor.window->HandleOnSize();
        const DFXtra* extras = editor.file->m_pXtra;
        const Synth* synth = editor.file->m_pShdr;
        if (environment != 0) {
            EXPECT_EQ(extras->m_saveTime, 0U);
            EXPECT_EQ(extras->m_winWidth, 0);
            continue;
        }
        // In environment 0 the frame's outer size, 640 x 480, goes into both the file's extra
        // record and the instrument header. In environment 7 the time and width stay 0.
        EXPECT_NE(extras->m_saveTime, 0U);
        EXPECT_EQ(extras->m_winWidth, 640);
        EXPECT_EQ(extras->m_winHeight, 480);
        EXPECT_EQ(synth->m_winWidth, 640);
        EXPECT_EQ(synth->m_winHeight, 480);
    }
}

// ---- A slider dragged with the pointer --------------------------------------------------------

TEST_F(EditWindow, ASliderSendingOnReleaseSendsOnceAtTheEndOfEachDrag)
{
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    Editor editor;
    auto* services = static_cast<WindowFolderBasics*>(editor.doc->m_pBasics);
    // Stands in for running a macro and reports 0. The services still record each run, which is
    // what the test counts.
    services->macro = [](const tvtest::MacroRun&) { return 0; };
    auto* slider = new VTSliderControl(*editor.doc->Callback());  // the document's
    slider->m_id = 1;
    slider->m_left = 20;
    slider->m_top = 20;
    slider->m_width = 204;
    slider->m_height = 28;
    VTCommon& block = *slider->GetCommon(0);
    block.m_commMode = 1;  // "Macro on release"
    const BYTE transmit[] = {0xF0, 0x43, 0xF7};
    const BYTE activate[] = {0x01};
    VTCommon::DupBuffer(block.m_pTransmit, block.m_transmitLength, transmit, sizeof transmit);
    VTCommon::DupBuffer(block.m_pActivate, block.m_activateLength, activate, sizeof activate);
    editor.doc->m_controls.Add(slider);
    editor.Open(400, 200, 400, 200);
    GtkWidget* scale = HsWidgetOf(slider->m_window.m_hWnd);
    ASSERT_NE(scale, nullptr);

    // Compares addresses, not bytes: a run counts when it was started from the block's own buffer.
    // The lambda must therefore be given the block's pointers and not the local arrays.
    auto runsOf = [&](const BYTE* code) {
        int n = 0;
        for (const tvtest::MacroRun& run : services->MacroRuns())
            n += run.code == code;
        return n;
    };
    // Taking the focus activates the control once, apart from the drags.
    slider->m_window.SetFocus();
    tvtest::Settle(50);
    // A baseline taken after the focus has done its own activation, so the loop can count one more
    // for each drag.
    const int activatedBefore = runsOf(block.m_pActivate);
    for (int drag = 1; drag <= 2; ++drag) {
        SCOPED_TRACE(drag);
        const int before = editor.doc->Callback()->GetData(&block);
        // The first drag goes right from 30 to 150 and the second left from 170 to 50. Both start
        // away from where they end, so the stored value has to change each time.
        user.MoveTo(scale, drag == 1 ? 30 : 170, 12);
        user.Press();
        for (int step = 1; step <= 4; ++step)
            user.MoveTo(scale, drag == 1 ? 30 + 30 * step : 170 - 30 * step, 12);
        EXPECT_NE(editor.doc->Callback()->GetData(&block), before) << "stored while dragged";
        // In the second drag one run is already there from the first, hence drag - 1.
        EXPECT_EQ(runsOf(block.m_pTransmit), drag - 1) << "nothing sent before the release";
        user.Release();
        EXPECT_EQ(runsOf(block.m_pTransmit), drag);
        EXPECT_EQ(runsOf(block.m_pActivate), activatedBefore + drag) << "the Activate macro once per drag";
    }
}

// ---- Closing -----------------------------------------------------------------------------------

namespace {

// A library that counts the window's close notices, and the custom control that hosts it.
struct ClosingLibrary : VTCustomInterface {
    void OnWindowClose() override { ++closes; }
    int closes = 0;
};

class ClosingHost : public tvtest::TestControl, public VTCustomLibraryHost {
public:
    ClosingHost(VTCallback& callback, VTCustomInterface* library) : TestControl(callback, 1), m_library(library)
    {
        m_type = 26;
    }
    VTCustomInterface* GetCustomInterface() override { return m_library; }

private:
    // Borrowed from the test, and may be null for a control whose library is not loaded.
    VTCustomInterface* m_library;
};

}  // namespace

TEST_F(EditWindow, ClosingTellsTheLibraryOfEveryCustomControl)
{
    Editor editor;
    editor.Open(400, 300, 400, 300);
    ClosingLibrary first, second;
    ClosingHost a(*editor.doc->Callback(), &first);
    ClosingHost empty(*editor.doc->Callback(), nullptr);
    ClosingHost b(*editor.doc->Callback(), &second);
    // The control in the middle has no library. The window must skip it and still reach the one
    // after it.
    editor.doc->m_customControls = {&a, &empty, &b};
    editor.window->SendMessage(204);
    tvtest::Settle(20);
    EXPECT_EQ(first.closes, 1);
    EXPECT_EQ(second.closes, 1);
    // The three controls are locals that go before the editor does, so the document has to forget
    // them first.
    editor.doc->m_customControls.clear();
}
