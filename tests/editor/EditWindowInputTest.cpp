// The editor window without a display: which control a point hits, what presses and moves do,
// the state of the menu items, the value and key menus, the message-record sub-codes and the
// SysEx file names a template may send.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "controls/ControlInfo.h"
#include "controls/VTArrayControl.h"
#include "controls/VTCommon.h"
#include "core/EdExtras.h"
#include "core/Paths.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "hostshim/FreeFunctions.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace tvtest {
namespace {

// The message that carries a Message record, whose address travels in lParam.
constexpr UINT kEditWindowInputRecord = 0x8000;

// A control that records what the window hands it.
class ProbeControl : public VTControl {
public:
    // Takes plain ints and narrows them to the field types here, so that the tests can pass
    // literals without casts.
    ProbeControl(VTCallback& callback, int id, int left, int top, int width, int height)
        : VTControl(callback)
    {
        m_id = static_cast<WORD>(id);
        m_left = static_cast<short>(left);
        m_top = static_cast<short>(top);
        m_width = static_cast<short>(width);
        m_height = static_cast<short>(height);
    }
    void LButtonDown(int, CPoint& point) override { presses.push_back(point); }
    void MouseMove(int, CPoint& point) override { moves.push_back(point); }
    void LButtonUp(int, CPoint& point) override { releases.push_back(point); }
    void OnActivate() override { ++activations; }
    // Reports success, so the window treats the value as taken. The list keeps each value in
    // order, which lets a test tell one call from several.
    bool SetValZero(int value) override
    {
        values.push_back(value);
        return true;
    }
    int SetText(const char* text) override
    {
        texts.emplace_back(text);
        return 1;
    }
    // Left empty because there is no display to redraw.
    void Invalidate(bool) override {}
    // Hidden only when told: the master layers need the window bound to the service object.
    int GetHide() override { return m_hidden; }
    // Stores the flag and nothing more, so a test can read the selection straight from m_selected.
    void SetSelected(int selected) override { m_selected = static_cast<BYTE>(selected); }

    std::vector<CPoint> presses;
    std::vector<CPoint> moves;
    std::vector<CPoint> releases;
    std::vector<int> values;
    std::vector<std::string> texts;
    int activations = 0;
};

// A document that counts its saves.
class SavingDoc : public VTEditDoc {
public:
    using VTEditDoc::VTEditDoc;
    int Save() override { return ++saves; }
    int saves = 0;
};

// A window over a document with a real patch file but no display. The window is given pointers to
// the extras, the document and the owner, so it is declared after them and taken down before them.
struct EditWindowInputWindowFixture {
    EditWindowInputWindowFixture()
    {
        basics->MainProgramType(5);
        basics->MainShowSelectedControl(1);
        // Activation by hovering starts switched off, so that a move does not change the current
        // control behind a test's back. AMoveToTheSamePointIsIgnored turns it on for itself.
        basics->MainActivateOnMouseOver(0);
    }
    ~EditWindowInputWindowFixture()
    {
        // The window goes first, while everything it points to still exists. The document is then
        // told that it has no window.
        window.reset();
        doc.SetWnd(nullptr);
    }

    ProbeControl& Add(int id, int left, int top, int width, int height)
    {
        // The document's list takes the control over, and the returned reference is good for as
        // long as the document holds it.
        auto* control = new ProbeControl(*doc.Callback(), id, left, top, width, height);
        doc.m_controls.Add(control);
        return *control;
    }
    // The high word of wParam stays zero, which is what makes the message a command and not a
    // notification.
    LRESULT Command(UINT id) { return window->WindowProc(WM_COMMAND, id, 0); }
    // The record stays the caller's, so a local variable will do. A record posted with 32777 is
    // different, because the window frees that one.
    LRESULT Record(Message& record, WPARAM wParam = 0)
    {
        return window->WindowProc(kEditWindowInputRecord, wParam, reinterpret_cast<LPARAM>(&record));
    }

    PatchFile data;
    SendCountingBasics* basics = new SendCountingBasics;  // the document deletes it
    SavingDoc doc{basics, data.file};
    EdExtras extras;
    TestWnd owner;
    std::unique_ptr<TVTEdit> window = std::make_unique<TVTEdit>(&extras, &doc, &owner);
};

// ---- Hit test -----------------------------------------------------------------------------------

struct HitCase {
    const char* name;
    // 0 is an ordinary control, while 1 and 2 are the two kinds that a hit passes over unless
    // backgrounds are asked for or the window is authoring.
    BYTE style;
    bool disabled;
    bool hidden;
    // A lock matters only while authoring, and there full selection overrides it. Outside
    // authoring a locked control is hit like any other.
    bool locked;
    bool layerHidden;
    bool authoring;
    bool fullSelect;
    bool withBackground;
    bool hit;
};

TEST(EditWindowHitTest, WhichControlsAPointReaches)
{
    // Authoring opens up background and disabled controls but not hidden ones. Each row changes
    // just the flags its rule needs, so a failing row names the rule that broke.
    const HitCase cases[] = {
        {"plain", 0, false, false, false, false, false, false, false, true},
        {"background, not asked for", 1, false, false, false, false, false, false, false, false},
        {"foreground counts as background", 2, false, false, false, false, false, false, false, false},
        {"background asked for", 1, false, false, false, false, false, false, true, true},
        {"background while authoring", 1, false, false, false, false, true, false, false, true},
        {"disabled", 0, true, false, false, false, false, false, false, false},
        {"disabled while authoring", 0, true, false, false, false, true, false, false, true},
        {"hidden", 0, false, true, false, false, false, false, false, false},
        {"hidden while authoring", 0, false, true, false, false, true, false, false, false},
        {"locked", 0, false, false, true, false, false, false, false, true},
        {"locked while authoring", 0, false, false, true, false, true, false, false, false},
        {"locked, full selection", 0, false, false, true, false, true, true, false, true},
        {"its layer hidden", 0, false, false, false, true, false, false, false, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindowInputWindowFixture f;
        // Covers x 40 to 59 and y 30 to 39, so the point (45, 35) is well inside and only the
        // state flags can decide the result.
        ProbeControl& control = f.Add(10, 40, 30, 20, 10);
        control.m_style = c.style;
        control.m_disabled = c.disabled ? 1 : 0;
        control.m_hidden = c.hidden ? 1 : 0;
        control.m_lock = c.locked ? 1 : 0;
        control.m_layer = 3;
        // The layer is set explicitly in every case, shown as well as hidden, so no row depends on
        // the layer's starting state.
        f.doc.LayerShowHide(c.layerHidden ? 0 : 1, 3);
        f.window->m_wjMode = c.authoring;
        f.window->m_fullControlSelect = c.fullSelect ? 1 : 0;
        EXPECT_EQ(f.window->IsInVTGadgetWindow(CPoint(45, 35), c.withBackground),
                  c.hit ? &control : nullptr);
    }
}

// The left and top edges belong to the control, the right and bottom ones do not: x 59 hits and x
// 60 misses. Scrolling is added to the point before the test, so with a scroll of 10, 5 the point
// (30, 25) becomes (40, 30) and hits, while (50, 30) becomes (60, 35) and misses.
TEST(EditWindowHitTest, EdgesAreHalfOpenAndScrollingShiftsThem)
{
    EditWindowInputWindowFixture f;
    ProbeControl& control = f.Add(10, 40, 30, 20, 10);
    const struct {
        int x, y, scrollX, scrollY;
        bool hit;
    } cases[] = {
        {40, 30, 0, 0, true},  {59, 39, 0, 0, true},  {60, 35, 0, 0, false},
        {45, 40, 0, 0, false}, {39, 35, 0, 0, false}, {30, 25, 10, 5, true},
        {49, 34, 10, 5, true}, {50, 30, 10, 5, false},
    };
    for (const auto& c : cases) {
        f.window->m_scrollX = c.scrollX;
        f.window->m_scrollY = c.scrollY;
        EXPECT_EQ(f.window->IsInVTGadgetWindow(CPoint(c.x, c.y), false), c.hit ? &control : nullptr)
            << c.x << "," << c.y << " scrolled " << c.scrollX << "," << c.scrollY;
    }
}

TEST(EditWindowHitTest, APressOnAHiddenLayerFallsThroughToTheControlBelow)
{
    EditWindowInputWindowFixture f;
    ProbeControl& upper = f.Add(10, 40, 30, 20, 10);
    // Has the same rectangle as the first control, so only the order in the list and the layer's
    // state decide who gets the press.
    ProbeControl& lower = f.Add(11, 40, 30, 20, 10);
    upper.m_layer = 7;
    f.doc.LayerShowHide(0, 7);
    // The control added first sits at index 0 and is the upper one. If that order changed, the
    // test would pass without proving anything, hence the assertion.
    ASSERT_EQ(f.doc.m_controls.GetAt(0), &upper);
    f.window->OnLButtonDown(0x02, CPoint(45, 35));
    EXPECT_TRUE(upper.presses.empty());
    ASSERT_EQ(lower.presses.size(), 1u);
    // The press arrives relative to the control's corner: 45 - 40 and 35 - 30.
    EXPECT_EQ(lower.presses[0], CPoint(5, 5));
}

// ---- Presses and moves --------------------------------------------------------------------------

TEST(EditWindowMouse, APressAndItsMovesReachTheControlInItsOwnCoordinates)
{
    EditWindowInputWindowFixture f;
    ProbeControl& control = f.Add(10, 100, 50, 40, 20);
    f.window->m_scrollX = 10;
    f.window->m_scrollY = 5;
    // The scroll is added and the control's corner taken off: 95 + 10 - 100 = 5 and 50 + 5 - 50 =
    // 5.
    f.window->OnLButtonDown(0x02, CPoint(95, 50));
    ASSERT_EQ(control.presses.size(), 1u);
    EXPECT_EQ(control.presses[0], CPoint(5, 5));
    // The probe only records its press and does not make itself current, so the test does it.
    // Moves and releases then go to the current control, wherever the mouse is.
    f.doc.Callback()->SetCurrentGadget(&control);
    f.window->OnMouseMove(0x02, CPoint(97, 40));
    f.window->OnLButtonUp(0, CPoint(97, 40));
    ASSERT_EQ(control.moves.size(), 1u);
    // The point is above the control by now: 40 + 5 - 50 = -5. A negative coordinate is passed on
    // as it is, neither clipped nor dropped.
    EXPECT_EQ(control.moves[0], CPoint(7, -5));
    ASSERT_EQ(control.releases.size(), 1u);
    EXPECT_EQ(f.window->m_mouseDown, 0);
    EXPECT_FALSE(f.doc.Callback()->GetLButtonDown());
}

// Each axis is compared by itself and has to exceed 15. A move of (-15, 15) is about 21 pixels
// long and still starts nothing, while 16 along one axis is enough, in either direction.
TEST(EditWindowMouse, APatchDragStartsBeyondFifteenPixels)
{
    const struct {
        int dx, dy;
        int m_dragMode;
    } cases[] = {{15, 0, 0}, {0, 15, 0}, {-15, 15, 0}, {16, 0, 1}, {0, -16, 1}, {16, 16, 1}};
    for (const auto& c : cases) {
        EditWindowInputWindowFixture f;
        // Far from the press at (50, 50), so the press lands on the empty panel, where a patch
        // drag can begin.
        f.Add(10, 200, 200, 10, 10);
        f.window->OnLButtonDown(0x02, CPoint(50, 50));
        f.window->OnMouseMove(0x02, CPoint(50 + c.dx, 50 + c.dy));
        EXPECT_EQ(f.window->m_dragMode, c.m_dragMode) << c.dx << "," << c.dy;
        EXPECT_EQ(f.window->m_dragCursor, c.m_dragMode);
        f.window->OnLButtonUp(0, CPoint(50 + c.dx, 50 + c.dy));
        // The release ends the drag mode whether or not a drag had started.
        EXPECT_EQ(f.window->m_dragMode, 0);
    }
}

TEST(EditWindowMouse, AMoveToTheSamePointIsIgnored)
{
    EditWindowInputWindowFixture f;
    f.basics->MainActivateOnMouseOver(1);
    ProbeControl& control = f.Add(10, 40, 30, 20, 10);
    // Stands in for the last position the window saw. The first move repeats it and must stop
    // before the hover activation, although that is switched on.
    f.window->m_mousePoint = CPoint(45, 35);
    f.window->OnMouseMove(0, CPoint(45, 35));
    EXPECT_EQ(control.activations, 0);
    EXPECT_EQ(f.doc.Callback()->GetCurrentGadget(), nullptr);
    // One pixel of difference is enough for a real move, which both activates the control and
    // makes it current.
    f.window->OnMouseMove(0, CPoint(46, 35));
    EXPECT_EQ(control.activations, 1);
    EXPECT_EQ(f.doc.Callback()->GetCurrentGadget(), &control);
}

// The edge opposite the dragged one stays put while the size stops at 2 high or 4 wide. Dragging
// the top far down leaves the bottom at 40, so the top ends at 40 - 2 = 38. Dragging the left edge
// far right leaves the right one at 60, so the left ends at 60 - 4 = 56. Within the limits the
// edge follows the mouse: from y 28 to 18 the top rises by 10 to 20, and the height grows to 20.
TEST(EditWindowMouse, EdgeDragsNeverShrinkAControlBelowItsLeast)
{
    // Control at (40, 30), 20 wide, 10 high; a press just outside an edge, then a move.
    const struct {
        const char* name;
        CPoint press;
        CPoint to;
        int mode;
        // The rectangle is only a holder for four numbers: its right and bottom fields carry the
        // width and height and are read that way below.
        CRect expect;  // left, top, width, height
        CPoint further;  // a second move past the limit, or none
    } cases[] = {
        {"top, far down", {45, 29}, {45, 200}, 2, {40, 38, 20, 2}, {45, 250}},
        {"top, up", {45, 28}, {45, 18}, 2, {40, 20, 20, 20}, {}},
        {"bottom, far up", {45, 41}, {45, -200}, 3, {40, 30, 20, 2}, {45, -250}},
        {"bottom, down", {45, 42}, {45, 52}, 3, {40, 30, 20, 20}, {}},
        {"left, far right", {37, 35}, {300, 35}, 4, {56, 30, 4, 10}, {350, 35}},
        {"left, left", {36, 35}, {26, 35}, 4, {30, 30, 30, 10}, {}},
        {"right, far left", {62, 35}, {-300, 35}, 5, {40, 30, 4, 10}, {-350, 35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindowInputWindowFixture f;
        ProbeControl& control = f.Add(10, 40, 30, 20, 10);
        // The edge handles are tested on a selected control in authoring mode, and both have to be
        // set before the press that picks the drag mode.
        control.m_selected = 1;
        f.window->m_wjMode = true;
        f.window->OnLButtonDown(0x02, c.press);
        EXPECT_EQ(f.window->m_dragMode, c.mode);
        f.window->OnMouseMove(0x02, c.to);
        // Rows without a second move leave it at (0, 0), which none of the others use. A further
        // move past the limit must change nothing, so the control may not start to slide once it
        // has reached its least size.
        if (!(c.further == CPoint()))
            f.window->OnMouseMove(0x02, c.further);
        // Only the top and left drags move the control's corner, so the position is checked for
        // these two modes and the size for all four.
        if (c.mode == 2 || c.mode == 4) {
            EXPECT_EQ(control.m_left, c.expect.left);
            EXPECT_EQ(control.m_top, c.expect.top);
        }
        EXPECT_EQ(control.m_width, c.expect.right);
        EXPECT_EQ(control.m_height, c.expect.bottom);
        f.window->OnLButtonUp(0, c.to);
        EXPECT_EQ(f.window->m_dragMode, 0);
    }
}

TEST(EditWindowMouse, AClickOnTheEmptyPanelKeepsTheSelectionOnlyWithShiftOrCommand)
{
    // The two kept rows are the plain 0x02 with one more bit set, 0x10 or 0x01.
    const struct {
        UINT flags;
        bool kept;
    } cases[] = {{0x02, false}, {0x12, true}, {0x03, true}};
    for (const auto& c : cases) {
        EditWindowInputWindowFixture f;
        ProbeControl& control = f.Add(10, 40, 30, 20, 10);
        control.m_selected = 1;
        f.window->OnLButtonDown(c.flags, CPoint(200, 200));
        EXPECT_EQ(control.m_selected != 0, c.kept) << c.flags;
    }
}

// An audition plays one note and keeps the press away from the control, even with the mouse over
// it. A plain right click does the opposite: it plays nothing and remembers the control until the
// button goes up.
TEST(EditWindowMouse, CommandRightClickAndTheMiddleButtonAudition)
{
    const struct {
        const char* name;
        UINT down, up, flags;
        size_t notes;
        bool controlPressed;
    } cases[] = {
        {"Command right click", WM_RBUTTONDOWN, WM_RBUTTONUP, 0x09, 1, false},
        {"middle button", WM_MBUTTONDOWN, WM_MBUTTONUP, 0x04, 1, false},
        {"plain right click on a control", WM_RBUTTONDOWN, WM_RBUTTONUP, 0x08, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindowInputWindowFixture f;
        f.data.synth()->m_auditionChannel = 3;
        f.data.synth()->m_portOut = 1;
        ProbeControl& control = f.Add(10, 40, 30, 20, 10);
        // A mouse message packs its point with y in the high word and x in the low one, so this is
        // (45, 35), inside the control.
        const LPARAM at = 35 << 16 | 45;
        f.window->WindowProc(c.down, c.flags, at);
        // The note must use the channel and port set on the instrument above, 3 and 1.
        EXPECT_EQ(f.basics->CountActions("PlayPort 3 1"), c.notes);
        EXPECT_EQ(f.window->m_pRButtonControl, c.controlPressed ? &control : nullptr);
        // The release carries the flags without the 0x04 and 0x08 bits, as the button is no longer
        // down: 0x09 becomes 0x01.
        f.window->WindowProc(c.up, c.flags & ~0x0Cu, at);
        EXPECT_EQ(f.window->m_pRButtonControl, nullptr);
        EXPECT_EQ(f.window->m_mouseDown, 0);
    }
}

// ---- Command states -----------------------------------------------------------------------------

struct UiState {
    // Starts enabled, so a disabled result in the table has to come from the update and not from
    // the initial value.
    BYTE enabled = 1;
    BYTE available = 0;
    int16_t check = 0;
    // A marker text: if it is still there afterwards, the update did not touch the item's text. An
    // empty text, as for scaling, is therefore a real change.
    char text[256] = "unchanged";
};

UiState Update(EditWindowInputWindowFixture& f, UINT id)
{
    UiState state;
    // The update object works on the fields of state, so the answers can be read from it once the
    // window has handled the message.
    MacCmdUI ui(id, state.enabled, state.available, state.check, state.text);
    f.window->WindowProc(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(&ui));
    return state;
}

TEST(EditWindowCommands, MenuItemStates)
{
    // The rows pair each item with the conditions it depends on: authoring, a selection, a current
    // control or clipboard contents. The row for id 134 shows that an id without a handler ends up
    // disabled, although the item began enabled.
    const struct {
        const char* name;
        UINT id;
        bool authoring;
        bool selected;
        bool enabled;
        const char* text;
    } cases[] = {
        {"cut outside authoring", 57635, false, true, false, "unchanged"},
        {"clear outside authoring", 57632, false, true, false, "unchanged"},
        {"print", 57607, false, false, true, "Capture to Clipboard"},
        {"copy macros", 33588, true, true, false, "unchanged"},
        {"paste macros", 33589, true, true, false, "unchanged"},
        {"always disabled", 144, true, true, false, "unchanged"},
        {"scaling", 33642, false, false, true, ""},
        {"paste as type outside authoring", 25210, false, true, false, "unchanged"},
        {"restore all in the single-instrument editor", 115, false, false, false, "unchanged"},
        {"deselect all in the single-instrument editor", 107, false, true, false, "unchanged"},
        {"value menu item", 16000, false, false, true, "unchanged"},
        {"not handled", 134, false, false, false, "unchanged"},
        {"cut in authoring", 57635, true, true, true, "unchanged"},
        {"copy controls in authoring", 57634, true, true, true, "unchanged"},
        {"paste controls from an empty clipboard", 57637, true, false, false, "Paste Controls"},
        {"paste at the mouse from an empty clipboard", 33512, true, true, false, "unchanged"},
        {"focus move without a current control", 33503, false, false, false, "unchanged"},
        {"size by a pixel outside authoring", 33507, false, true, false, "unchanged"},
        {"size by a pixel in authoring", 33507, true, false, true, "unchanged"},
        {"nudge in authoring with a selection", 33493, true, true, true, "unchanged"},
        {"nudge in authoring without one", 33493, true, false, false, "unchanged"},
        {"align without a selection", 33483, false, false, false, "unchanged"},
        {"record a template without the property list", 33551, true, true, false, "unchanged"},
        {"renumber outside authoring", 33566, false, true, false, "unchanged"},
        {"renumber in authoring", 33620, true, true, true, "unchanged"},
        {"link one control", 33556, true, true, false, "unchanged"},
        {"control information without a current control", 173, false, false, false, "unchanged"},
        {"save panel", 137, true, false, true, "Save Panel"},
        {"save a copy outside authoring", 138, false, false, false, "Save a Copy of the Panel As..."},
        {"paste as type at the mouse outside authoring", 25310, false, true, false, "unchanged"},
        {"processors", 33560, false, false, true, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindowInputWindowFixture f;
        ProbeControl& control = f.Add(10, 40, 30, 20, 10);
        control.m_selected = c.selected ? 1 : 0;
        f.window->m_wjMode = c.authoring;
        const UiState state = Update(f, c.id);
        EXPECT_EQ(state.enabled != 0, c.enabled);
        EXPECT_STREQ(state.text, c.text);
    }
}

// Transmit Patch sends the patch over the instrument's OUT port; when that port is not open it
// sends nothing and says why, rather than nothing.
TEST(EditWindowCommands, TransmitPatchWithoutItsOutPortOpenSaysSo)
{
    const struct {
        const char* name;
        // Ports count from 0, so with 2 open the valid ones are 0 and 1, and an instrument set to
        // port 2 has none to send on.
        int open;  // MIDI OUT ports open
        int port;  // the instrument's
        bool sent;
    } cases[] = {
        {"no port open", 0, 0, false},
        {"its port open", 3, 2, true},
        {"its port past the open ones", 2, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindowInputWindowFixture f;
        // Takes the place of the real port count, so the result does not depend on the machine. It
        // captures the row by reference, which is fine since the fixture does not outlive the loop
        // pass.
        f.doc.portCount = [&](bool output) { return output ? c.open : 0; };
        f.doc.Info()->m_portOut = static_cast<BYTE>(c.port);
        // Has to exist before the command runs, so that the message is recorded.
        AlertRecorder alerts;
        f.Command(400);
        EXPECT_EQ(f.basics->sent.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(alerts.CountShowing("No MIDI OUT port is open", "MIDI > MIDI OUT Ports"), c.sent ? 0 : 1);
        // The total is checked too, so a second, different alert would also fail the test.
        EXPECT_EQ(alerts.Alerts().size(), c.sent ? 0u : 1u);
    }
}

TEST(EditWindowCommands, ANotificationWithAHighWordIsNoCommand)
{
    EditWindowInputWindowFixture f;
    f.window->m_gridEnable = false;
    // The same id as the command below, but with 1 in the high word of wParam. The id alone must
    // not be enough to switch the grid on.
    f.window->WindowProc(WM_COMMAND, (1u << 16) | 33528, 0);
    EXPECT_FALSE(f.window->m_gridEnable);
    f.Command(33528);
    EXPECT_TRUE(f.window->m_gridEnable);
}

// ---- Value and key menus ------------------------------------------------------------------------

TEST(EditWindowCommands, AValueMenuChoiceSetsTheCurrentControl)
{
    // The value is the id minus 16000, times the menu scale when that is not 0: 16100 gives 100
    // and, at a scale of 0.5, 50. Ids below 16000 give negative values, so 15900 means -100.
    const struct {
        UINT id;
        float scale;
        int value;
    } cases[] = {{16000, 0, 0}, {15900, 0, -100}, {16100, 0, 100}, {16100, 0.5f, 50}, {18799, 0, 2799}};
    for (const auto& c : cases) {
        EditWindowInputWindowFixture f;
        ProbeControl& control = f.Add(10, 40, 30, 20, 10);
        f.doc.Callback()->SetCurrentGadget(&control);
        f.doc.Callback()->SetMenuScale(c.scale);
        // Set as if a button were still held, to prove that the choice clears it.
        f.window->m_mouseDown = 1;
        f.Command(c.id);
        ASSERT_EQ(control.values.size(), 1u) << c.id;
        EXPECT_EQ(control.values[0], c.value) << c.id;
        // The scale holds for one choice. If it stayed, the next menu's values would be scaled as
        // well.
        EXPECT_EQ(f.doc.Callback()->GetMenuScale(), 0.0f);
        EXPECT_EQ(f.window->m_mouseDown, 0);
    }
}

// While a String List's menu is open its disable table greys the values it lists; the current
// value is checked, counted from the lower of Min and Max.
TEST(EditWindowCommands, AValueMenuItemFollowsTheOpenMenusTableAndChecksTheValue)
{
    // Adds what the menu code reads from a control, a parameter block with its limits and a
    // current value, neither of which the plain probe provides.
    class Valued : public ProbeControl {
    public:
        using ProbeControl::ProbeControl;
        VTCommon* GetCommon(int) override { return &block; }
        int GetVal() override { return value; }
        VTCommon block{this, nullptr};
        int value = 0;
    };
    const struct {
        const char* name;
        int table;  // the open menu's
        UINT id;
        bool enabled;
        bool checked;
    } cases[] = {
        {"a listed value", 7, 16000 + 20, false, false},
        {"an unlisted value", 7, 16000 + 21, true, false},
        {"no table open", 0, 16000 + 20, true, false},
        {"the current value", 7, 16000 + 15, true, true},
        {"a key-choice item", 7, 15820, true, false},
    };
    // Table 7 holds 10, 20 and 30.
    const unsigned char compiled[] = {'K', 'L', 'V', 'T', 'C', 'I', 'N', 'I', 2, 7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0,
                                      10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindowInputWindowFixture f;
        // The tables are loaded before the message below opens one by its number.
        f.doc.ReadCompiledIniBuffer(compiled, sizeof compiled);
        auto* control = new Valued(*f.doc.Callback(), 10, 40, 30, 20, 10);
        f.doc.m_controls.Add(control);
        // Min and Max are reversed on purpose. The item of the current value is counted from the
        // lower one, here 5, so a value of 20 belongs to item 20 - 5 = 15, which is id 16015.
        control->block.m_min = 50;
        control->block.m_max = 5;
        control->value = 20;
        f.doc.Callback()->SetCurrentGadget(control);
        // Tells the document which table the open menu uses, with 0 for none. The same item 20 is
        // greyed under table 7 and enabled without a table.
        f.doc.SendMessage(33177, static_cast<WPARAM>(c.table), 0);
        // A key-choice id is not looked up in the table: 15820 stays enabled although it is the 20
        // of its own range.
        const UiState state = Update(f, c.id);
        EXPECT_EQ(state.enabled != 0, c.enabled);
        EXPECT_EQ(state.check != 0, c.checked);
    }
}

TEST(EditWindowCommands, AValueMenuChoiceWithoutACurrentControlDoesNothing)
{
    EditWindowInputWindowFixture f;
    ProbeControl& control = f.Add(10, 40, 30, 20, 10);
    f.window->m_mouseDown = 1;
    // No control was made current. The one on the panel must not be used instead, and the handler
    // leaves before it clears the pressed state, so m_mouseDown keeps its 1.
    f.Command(16005);
    EXPECT_TRUE(control.values.empty());
    EXPECT_EQ(f.window->m_mouseDown, 1);
}

TEST(EditWindowCommands, AnArrayTakesTheUnscaledChoiceAsAShape)
{
    EditWindowInputWindowFixture f;
    // The array is made through the registered factory and not constructed directly. The lookup
    // may return null, so it is checked before use.
    ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("ARRY"));
    ASSERT_NE(info, nullptr);
    auto* array = static_cast<VTArrayControl*>(info->m_factory(*f.doc.Callback()));
    ASSERT_NE(array, nullptr);
    array->m_id = 10;
    array->m_elementVariable = 5;
    array->m_elementCount = 3;
    array->m_pCommon->m_min = 0;
    array->m_pCommon->m_max = 100;
    f.doc.m_controls.Add(array);
    f.doc.Callback()->SetCurrentGadget(array);
    // A scale that would turn choice 5 into 2. An array ignores it for the value but still has to
    // reset it afterwards.
    f.doc.Callback()->SetMenuScale(0.5f);
    f.window->m_mouseDown = 1;
    // Shape 5 sets every element to the highest value; the scaled choice 2 would end at 0.
    f.Command(16005);
    // The value read back is the Max set above, which is what the unscaled shape leaves in the
    // elements.
    EXPECT_EQ(f.doc.Callback()->GetData(array->m_pCommon), 100);
    EXPECT_EQ(f.doc.Callback()->GetMenuScale(), 0.0f);
    EXPECT_EQ(f.window->m_mouseDown, 0);
}

// The entry is the id minus 15800. The first item gives an empty text although entry 0 holds C,
// 15801 and 15802 take entries 1 and 2, and an id past the end of the list gives an empty text
// instead of reading beyond it.
TEST(EditWindowCommands, AKeyChoiceSetsItsTextAndEmptiesTheList)
{
    const struct {
        UINT id;
        const char* text;
    } cases[] = {{15800, ""}, {15801, "Am"}, {15802, "Bb"}, {15803, ""}, {15899, ""}};
    for (const auto& c : cases) {
        EditWindowInputWindowFixture f;
        ProbeControl& control = f.Add(10, 40, 30, 20, 10);
        // The key menu remembers its control by id, so the id table must exist before the choice
        // is handled.
        f.doc.BuildControlsByID();
        f.window->m_popupKeysControl = 10;
        f.window->m_popupKeys.Add("C");
        f.window->m_popupKeys.Add("Am");
        f.window->m_popupKeys.Add("Bb");
        f.Command(c.id);
        ASSERT_EQ(control.texts.size(), 1u) << c.id;
        EXPECT_EQ(control.texts[0], c.text) << c.id;
        // The list is emptied after a choice outside it too, so old entries do not get into the
        // next menu.
        EXPECT_EQ(f.window->m_popupKeys.GetSize(), 0);
    }
}

// ---- Message-record sub-codes -------------------------------------------------------------------

TEST(EditWindowMessages, SubCode97AsksTheParentASecondTimeOnlyWhenItIsABank)
{
    // The parent is first asked for its kind with code 34. Only the answer 17000 leads to a second
    // question, whose answer 55 is passed back. With any other kind in the table the result is 0
    // after one question.
    const struct {
        int kind;
        LRESULT answer;
        int asked;
    } cases[] = {{17000, 55, 2}, {17001, 0, 1}, {0, 0, 1}};
    for (const auto& c : cases) {
        EditWindowInputWindowFixture f;
        TestWnd parent;
        std::vector<int> codes;
        parent.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            // Other messages may reach the parent as well. They get 0 and are left out of the
            // count.
            if (message != kEditWindowInputRecord)
                return 0;
            const BYTE code = reinterpret_cast<Message*>(lParam)->m_code;
            codes.push_back(code);
            return code == 34 ? c.kind : 55;
        };
        f.window->m_pParentWnd = &parent;
        Message record{};
        record.m_code = 97;
        EXPECT_EQ(f.Record(record), c.answer) << c.kind;
        EXPECT_EQ(static_cast<int>(codes.size()), c.asked) << c.kind;
        // The parent is declared after the fixture and so destroyed before it. The pointer is
        // cleared while both still exist.
        f.window->m_pParentWnd = nullptr;
    }
}

TEST(EditWindowMessages, SubCode70SavesOnlyANamedPatch)
{
    // The name New counts as unnamed in any mix of case, but the whole name has to match: Newer is
    // a real name and is saved.
    const struct {
        const char* name;
        int saves;
    } cases[] = {{"New", 0}, {"new", 0}, {"NEW", 0}, {"Bass 1", 1}, {"Newer", 1}};
    for (const auto& c : cases) {
        EditWindowInputWindowFixture f;
        std::snprintf(f.extras.m_name, EdPathText::kSize, "%s", c.name);
        Message record{};
        record.m_code = 70;
        f.Record(record);
        EXPECT_EQ(f.doc.saves, c.saves) << c.name;
    }
}

// Counts what reaches the base procedure.
class BaseCountingEdit : public TVTEdit {
public:
    using TVTEdit::TVTEdit;
    // Notes the message and then passes it on, so the window behaves as it would without the
    // counter.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        base.push_back(message);
        return TVTEdit::DefWindowProc(message, wParam, lParam);
    }
    std::vector<UINT> base;
};

TEST(EditWindowMessages, APostedRecordIsHandledAndFreedAndANullOneOnlyReachesTheBase)
{
    EditWindowInputWindowFixture f;
    BaseCountingEdit window(&f.extras, &f.doc, &f.owner);
    // A null record must be neither read nor freed. The message goes to the base once, with no
    // record message before it.
    window.WindowProc(32777, 0, 0);
    EXPECT_EQ(window.base, std::vector<UINT>{32777});
    EXPECT_EQ(window.m_midixDestination, 0);

    window.base.clear();
    // Allocated with calloc because the window frees the record after handling it. The test must
    // not touch or free it once it has been handed over.
    auto* record = static_cast<Message*>(std::calloc(1, sizeof(Message)));
    record->m_code = 147;
    window.WindowProc(32777, 0, reinterpret_cast<LPARAM>(record));
    EXPECT_EQ(window.m_midixDestination, 1);
    // The order matters: the record is handled first, as a message of its own, and the posted
    // message reaches the base after that.
    EXPECT_EQ(window.base, (std::vector<UINT>{kEditWindowInputRecord, 32777}));
}

// A message neither the window nor the document knows goes to the document once and ends; the
// set's question whether a transfer is running (32875) is answered by the document.
TEST(EditWindowMessages, AMessageNobodyKnowsEndsAndTheTransferQuestionIsAnswered)
{
    EditWindowInputWindowFixture f;
    EXPECT_EQ(f.window->WindowProc(40000, 1, 2), 0);
    // An unknown message returns 0, as the line above shows, so the 1 can only be an answer.
    EXPECT_EQ(f.window->WindowProc(32875, 0, 0), 1);
}

// ---- SysEx files named by the template -------------------------------------------------------------

TEST(EditWindowMessages, OnlyFilesInsideTheSupportFolderAreSentOrHeld)
{
    const std::string temp = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    // The first services object clears the program paths: clear them now, so that the support
    // folder set here stays when the test runs on its own.
    InitStaticVariablesOnce();
    // Points at a static buffer that the whole test program shares, so its old contents are saved
    // here and put back at the end. The size is taken from the array itself, since sizeof on this
    // pointer would give the size of a pointer.
    char* support = VTBasics::ApplicationSupportPath;
    const std::string saved = support;
    std::snprintf(support, sizeof VTBasics::ApplicationSupportPath, "%s/syx-support", temp.c_str());
    ASSERT_NE(support[0], 0);
    std::filesystem::create_directories(std::string(support) + "/Updates");
    const std::string outside = temp + "/syx-outside";
    std::filesystem::create_directories(outside);
    std::error_code ignored;
    // A link left by an earlier run would make the creation below throw. This removes the link
    // itself and not the folder it leads to, and a missing link is no error.
    std::filesystem::remove(std::string(support) + "/Elsewhere", ignored);
    // The link sits inside the support folder but leads out of it, so a check of the path's text
    // alone would accept it.
    std::filesystem::create_directory_symlink(outside, std::string(support) + "/Elsewhere");
    // Both files really exist, one inside the support folder and one reached through the link. The
    // refusal of the linked one is therefore due to where it lies and not to a missing file.
    for (const char* name : {"Updates/fw.syx", "Elsewhere/fw.syx"}) {
        const std::string path = (std::string(name)[0] == 'U' ? std::string(support) + "/" : outside + "/") +
                                 (std::string(name)[0] == 'U' ? name : "fw.syx");
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // A minimal SysEx message, from its F0 start byte to its F7 end byte. The file is opened
        // in binary mode so that the bytes are written unchanged.
        std::fputs("\xF0\x7D\xF7", file);
        std::fclose(file);
    }

    const struct {
        // The subfolder and the entry are joined under the support folder, with backslashes
        // accepted as separators and one at the start ignored. Parent steps are refused in either
        // part, as are absolute paths and drive letters.
        const char* folder;
        const char* entry;
        bool sent;
    } cases[] = {
        {"", "Updates\\fw.syx", true},
        {"Updates", "fw.syx", true},
        {"", "\\Updates\\fw.syx", true},
        {"", "..\\fw.syx", false},
        {"", "Updates\\..\\..\\fw.syx", false},
        {"..\\", "fw.syx", false},
        {"", "/etc/passwd", false},
        {"", "C:\\fw.syx", false},
        {"", "Elsewhere\\fw.syx", false},
    };
    // The same rules hold for both messages, which differ in what an accepted file does: 33119
    // makes the owner receive 33023, and 33132 puts the file into the document's holder.
    for (UINT message : {33119u, 33132u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.folder) + " + " + c.entry + " / " + std::to_string(message));
            EditWindowInputWindowFixture f;
            *f.doc.m_multiStringList.GetStringList(2) = {"unused", c.entry};
            std::snprintf(f.doc.m_subFolder, EdPathText::kSize, "%s", c.folder);
            // The first number picks the string list and the second the entry in it, counted from
            // 0, so 2 and 1 reach the row's entry and skip the unused one.
            f.window->WindowProc(message, 2, 1);
            if (message == 33119)
                EXPECT_EQ(f.owner.Count(33023), c.sent ? 1 : 0);
            else
                EXPECT_EQ(f.doc.m_syxHolder.Count(), c.sent ? 1 : 0);
            // A refusal is reported with a line on the monitor, while an accepted file leaves the
            // monitor empty.
            EXPECT_EQ(f.basics->MonitorLines().empty(), c.sent);
            // The subfolder serves one request and is cleared after a refusal too, so it cannot
            // affect the next file.
            EXPECT_EQ(f.doc.m_subFolder.c_str()[0], 0);
        }
    }
    std::filesystem::remove(std::string(support) + "/Elsewhere", ignored);
    // Puts the shared path back for the tests that run after this one in the same program.
    std::snprintf(support, sizeof VTBasics::ApplicationSupportPath, "%s", saved.c_str());
}

}  // namespace
}  // namespace tvtest
