// Values reaching a control: controller, NRPN and note input, mouse drags, host fractions; the
// transmit rules of each comm mode over a gesture; texts; redraws asked off the main thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "editor/TVTEdit.h"
#include "tests/controls/helpers/ControlFixture.h"

namespace {

using tvtest::TestControl;

// Controller 7 with value v, no activate flag.
unsigned Controller(int number, int value) { return unsigned(number) << 8 | unsigned(value) << 16; }

// Drives one control through its input methods and reads the results from the recording callback,
// which keeps values by block address and lists stores, transmits and sends.
class ControlInputTest : public tvtest::ControlFixture {
protected:
    // Bound while the fixture is being constructed, so the base class must already have created
    // the control in its constructor; creating it in SetUp would be too late.
    VTCommon& block = control->Block();
    // The document messages controls send, recorded from now on.
    std::vector<std::tuple<UINT, WPARAM, LPARAM>>& Sent()
    {
        // Calling this switches recording on. Tests therefore call Sent().clear() before the
        // action under test: it starts the recording and drops anything older.
        callback->document.recording = true;
        return callback->document.sent;
    }
};

// Each case sets up the block from scratch, feeds one controller message through CCVal and looks
// at what was stored. With a map, the stored value is the position of the matching entry, not the
// entry: 20 in {10, 20, 30} gives 1.
TEST_F(ControlInputTest, ControllerValuesAreScaledTakenAsTheyAreOrLookedUpInTheMap)
{
    struct Case {
        const char* name;
        int inputMode;
        int min, max, offset;
        std::vector<int> map;
        int controllerValue;
        int stored;  // -1: nothing stored
    };
    // On 0..15 the value 64 gives 64 * 15 / 127 = 7.56, stored as 8. The case with an input offset
    // of 10 still expects 64, so scaling takes no account of the offset.
    const Case cases[] = {
        {"scaled onto 0..127", 0, 0, 127, 0, {}, 64, 64},
        {"scaled onto 0..15", 0, 0, 15, 0, {}, 64, 8},
        {"scaled with an input offset", 0, 0, 127, 10, {}, 64, 64},
        {"linear", 1, 0, 127, 0, {}, 5, 5},
        {"linear clamped", 1, 0, 10, 0, {}, 100, 10},
        {"mapped: an entry's index", 0, 0, 2, 0, {10, 20, 30}, 20, 1},
        {"mapped: not in the map", 0, 0, 2, 0, {10, 20, 30}, 25, -1},
        {"linear mapped", 1, 0, 2, 0, {10, 20, 30}, 30, 2},
        // Max Value below Min Value: the value lands inside the range, not on one end.
        {"Min 127, Max 0", 0, 127, 0, 0, {}, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback->values.clear();
        callback->stores.clear();
        block.m_inputMode = static_cast<BYTE>(c.inputMode);
        block.m_min = c.min;
        block.m_max = c.max;
        block.m_inputOffset = static_cast<short>(c.offset);
        CDWordArray map;
        for (int v : c.map)
            map.Add(static_cast<DWORD>(v));
        // Set even when the case has no map, because the empty array removes the map of the case
        // before.
        block.SetMap(map);
        // The block holds the controller number plus one, so 8 answers to controller 7.
        block.m_activeController = 7 + 1;
        // A value equal to the current one may not be stored again, so the starting value has to
        // lie outside all expected results.
        callback->values[&block] = 99999;  // differs from every result
        control->CCVal(Controller(7, c.controllerValue));
        if (c.stored < 0)
            EXPECT_TRUE(callback->stores.empty());
        else
            EXPECT_EQ(callback->values[&block], c.stored);
    }
}

TEST_F(ControlInputTest, ControllersOtherThanTheBlocksOrWithInputOffAreIgnored)
{
    block.m_activeController = 8;
    control->CCVal(Controller(6, 50));
    // The first message fails on its number. The second has the matching number 7, so it is the
    // switched-off input that must stop it.
    control->SetCCState(false);
    control->CCVal(Controller(7, 50));
    EXPECT_TRUE(callback->stores.empty());
}

// Mode 0 ignores notes, mode 1 takes them regardless, modes 2 and 3 need the control to be the
// current one, and mode 4 needs the MIDI focus. Mode 3 stores the second argument, 100, where the
// others store the note number 60.
TEST_F(ControlInputTest, NotesSetTheValueByTheBlocksNoteMode)
{
    struct Case {
        int mode;
        bool current, focus;
        int stored;  // -1: nothing
    };
    const Case cases[] = {
        {0, true, true, -1},   {1, false, false, 60}, {2, false, false, -1}, {2, true, false, 60},
        {3, true, false, 100}, {3, false, false, -1}, {4, false, true, 60},  {4, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        callback->values.clear();
        callback->stores.clear();
        block.m_noteEditing = static_cast<BYTE>(c.mode);
        block.m_noteOffset = 0;
        callback->current = c.current ? control.get() : nullptr;
        control->m_midiFocus = c.focus;
        control->NoteSetsVal(60, 100);
        if (c.stored < 0)
            EXPECT_TRUE(callback->stores.empty());
        else
            EXPECT_EQ(callback->values[&block], c.stored);
    }
    // Mode 1 is used because it depends on neither the current control nor the focus left by the
    // last case. The offset is subtracted: 60 - 12 = 48.
    block.m_noteEditing = 1;
    block.m_noteOffset = 12;
    control->NoteSetsVal(60, 100);
    EXPECT_EQ(callback->values[&block], 48);
}

TEST_F(ControlInputTest, ADragStepsByItsLengthOverTheSensitivity)
{
    // A sensitivity of 2 means three pixels for each step, since the divisor is one more than the
    // setting.
    basics.MainMouseSens(2);
    basics.MainMouseEdit(0);
    CPoint down(100, 100);
    control->LButtonDown(0, down);
    // Set after the button went down, so the drag must step from the value stored now and not from
    // one remembered at the press.
    callback->values[&block] = 50;
    // 2 / 3 is 0, so nothing changes. The two pixels are not lost either: the next move is still
    // measured from x = 100.
    CPoint small(102, 100);
    control->MouseMove(0x02, small);
    EXPECT_EQ(callback->values[&block], 50);
    CPoint far(107, 100);  // 7 pixels from the press: 7 / 3 = 2
    control->MouseMove(0x02, far);
    EXPECT_EQ(callback->values[&block], 52);
    // Vertically, upward raises the value.
    basics.MainMouseEdit(1);
    CPoint up(107, 93);
    control->MouseMove(0x02, up);
    EXPECT_EQ(callback->values[&block], 54);
    // A reversed range steps the other way.
    block.m_min = 127;
    block.m_max = 0;
    // Seven pixels above the last step at y = 93, so two steps, and 54 drops to 52. Measured from
    // the press at y = 100 it would be 14 / 3 = 4 steps and give 50.
    CPoint higher(107, 86);
    control->MouseMove(0x02, higher);
    EXPECT_EQ(callback->values[&block], 52);
}

TEST_F(ControlInputTest, EachCommModeTransmitsAtItsTimes)
{
    // The transmit counts are totals, because the list is not cleared between the click and the
    // drag. As no click transmits, the second number is also what the drag alone sends.
    struct Case {
        int mode;
        int var40;
        int clickTransmits;   // a click without a change, then release
        int dragTransmits;    // three drag steps and release
        int patchSends;
    };
    // Mode 0 transmits at each of the three steps, mode 1 once for the gesture, and mode 4 at each
    // step and once more. Mode 2 sends the patch once instead, and mode 3 with var40 at 2 gives
    // the same counts.
    const Case cases[] = {
        {0, 0, 0, 3, 0}, {1, 0, 0, 1, 0}, {2, 0, 0, 0, 1},
        {3, 2, 0, 0, 1},  // V40 = 2
        {4, 0, 0, 4, 0},
    };
    // With sensitivity 0 one pixel is one step, so moves to x = 1, 2 and 3 make three changes and
    // take the value from 10 to 13.
    basics.MainMouseSens(0);
    basics.MainMouseEdit(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        block.m_commMode = static_cast<BYTE>(c.mode);
        callback->var40 = c.var40;
        callback->transmits.clear();
        callback->patchSends = 0;
        callback->auditions = 0;
        callback->values[&block] = 10;
        CPoint at(0, 0);
        control->LButtonDown(0, at);
        control->LButtonUp(0, at);
        EXPECT_EQ(static_cast<int>(callback->transmits.size()), c.clickTransmits);
        // A press and release without a change must not send the patch, not even in the modes that
        // send it after a drag.
        EXPECT_EQ(callback->patchSends, 0);
        control->LButtonDown(0, at);
        for (int x : {1, 2, 3}) {
            CPoint move(x, 0);
            control->MouseMove(0x02, move);
        }
        control->LButtonUp(0, at);
        EXPECT_EQ(static_cast<int>(callback->transmits.size()), c.dragTransmits);
        EXPECT_EQ(callback->patchSends, c.patchSends);
        // One audition for the click and one for the drag: it does not depend on the value having
        // changed.
        EXPECT_EQ(callback->auditions, 2);
        EXPECT_EQ(callback->values[&block], 13);
    }
}

TEST_F(ControlInputTest, AHostValueIsStoredAndTransmittedOnce)
{
    callback->values[&block] = 64;
    // 0.5 maps to 64, which the block already holds, so the call reports no change and stores
    // nothing.
    EXPECT_FALSE(block.VstSetValue(0.5f));
    EXPECT_TRUE(callback->stores.empty());
    EXPECT_TRUE(block.VstSetValue(1.0f));
    EXPECT_EQ(callback->values[&block], 127);
    EXPECT_EQ(callback->transmits.size(), 1u);
    // In comm mode 2 the pending send of a gesture is dropped: the host owns the value.
    block.m_commMode = 2;
    // Stands for a gesture in progress that has changed the value and would send the patch on
    // release.
    control->m_changed = 1;
    EXPECT_TRUE(block.VstSetValue(0.0f));
    EXPECT_EQ(callback->patchSends, 0);
    EXPECT_EQ(control->m_changed, 0);
}

TEST_F(ControlInputTest, AnActivatingControllerSendsAtOnceOnlyInCommMode0)
{
    Sent().clear();
    block.m_activeController = 1;
    // Bit 24 is the activate flag. The active number 1 answers to controller 0.
    control->CCVal(Controller(0, 10) | 1u << 24);
    EXPECT_EQ(callback->transmits.size(), 1u);
    EXPECT_TRUE(Sent().empty());
    block.m_commMode = 1;
    control->CCVal(Controller(0, 20) | 1u << 24);
    // Still the one transmit from comm mode 0. In mode 1 the same kind of input posts a message to
    // the document in its place.
    EXPECT_EQ(callback->transmits.size(), 1u);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(std::get<0>(Sent()[0]), 33237u);
}

TEST_F(ControlInputTest, SetValClampsAndReportsAChange)
{
    block.m_min = 10;
    block.m_max = 20;
    callback->values[&block] = 15;
    EXPECT_FALSE(control->SetVal(15, false, nullptr, 0, true, false, false));
    EXPECT_TRUE(callback->transmits.empty());
    EXPECT_TRUE(control->SetVal(99, false, nullptr, 0, true, false, false));
    EXPECT_EQ(callback->values[&block], 20);
    EXPECT_EQ(callback->transmits.size(), 1u);
    EXPECT_TRUE(control->SetValZero(3));  // relative to the lower bound
    EXPECT_EQ(callback->values[&block], 13);
    // The value is 13 already. With the fifth argument false and the sixth true, SetVal returns
    // true all the same, unlike the call with 15 above.
    EXPECT_TRUE(control->SetVal(13, false, nullptr, 0, false, true, false));
}

TEST_F(ControlInputTest, DefaultsReportWhetherEverySetBlockIsSimple)
{
    TestControl two(*callback, 2);
    EXPECT_EQ(two.SetDefault(false), 0);
    two.Block(0).m_default = 5;
    // The result is 0 while no block has a default, 1 once a block with a default lacks the simple
    // flag, and 2 when the blocks set are all simple. With true, the second block counts as well
    // although its default is 0, and as it is not simple the result falls back to 1.
    EXPECT_EQ(two.SetDefault(false), 1);
    two.Block(0).m_simpleDefault = 1;
    EXPECT_EQ(two.SetDefault(false), 2);
    EXPECT_EQ(two.SetDefault(true), 1);
    EXPECT_EQ(callback->values[&two.Block(1)], 0);
}

TEST_F(ControlInputTest, RandomStaysInsideTheRangeAndSkipsUnrandomisedBlocks)
{
    TestControl two(*callback, 2);
    two.Block(0).m_min = 5;
    two.Block(0).m_max = 9;
    two.Block(1).m_randomizeType = 3;
    // Lies outside the block's range, so a random value written here could not go unnoticed.
    callback->values[&two.Block(1)] = 1000;
    basics.MainRandom(100);
    // Repeated because a single draw could fall inside 5..9 by chance. The argument alternates
    // between 0 and 1 to cover both.
    for (int i = 0; i < 50; ++i) {
        two.Random(i % 2);
        EXPECT_GE(callback->values[&two.Block(0)], 5);
        EXPECT_LE(callback->values[&two.Block(0)], 9);
    }
    EXPECT_EQ(callback->values[&two.Block(1)], 1000);
}

TEST_F(ControlInputTest, ValueTextsStayInsideTheCallersBuffer)
{
    struct PercentControl : TestControl {
        using TestControl::TestControl;
        int GetPopupStyle() override { return 1; }
    };
    PercentControl percent(*callback, 1);
    percent.Block().m_min = 5;
    // Equal bounds leave no span to divide by, and the text must then be 0%. With 5..15 the value
    // 10 is 5 / 10, or 50%.
    percent.Block().m_max = 5;
    callback->values[&percent.Block()] = 5;
    char text[32];
    percent.GetString(text, sizeof text);
    EXPECT_STREQ(text, "0%");
    percent.Block().m_max = 15;
    callback->values[&percent.Block()] = 10;
    percent.GetString(text, sizeof text);
    EXPECT_STREQ(text, "50%");

    TestControl many(*callback, 5);
    for (int i = 0; i < 5; ++i) {
        // A minimum below zero makes positive values appear with a plus sign.
        many.Block(i).m_min = -100;
        callback->values[&many.Block(i)] = 1000 + i;
    }
    char wide[64];
    many.GetString(wide, sizeof wide);
    EXPECT_STREQ(wide, "+1000, +1001, +1002, +1003, +1004");
    char narrow[12];
    // Filled with a letter so that a text without its terminator cannot look right by accident.
    // Twelve bytes hold eleven characters and the zero, which cuts the second number to "+100".
    std::memset(narrow, 'x', sizeof narrow);
    many.GetString(narrow, sizeof narrow);
    EXPECT_STREQ(narrow, "+1000, +100");
}

TEST_F(ControlInputTest, HiddenPartsOfNamesAreLeftOut)
{
    const struct {
        const char* name;
        const char* stripped;
    } cases[] = {
        {"Cutoff", "Cutoff"},
        {"Cutoff[[ 1]]", "Cutoff"},
        {"A[[x]]B[[y]]C", "ABC"},
        {"Open[[ to the end", "Open"},
        {"[[all]]", ""},
    };
    for (const auto& c : cases) {
        CString name(c.name);
        control->StripName(name);
        EXPECT_STREQ(static_cast<const char*>(name), c.stripped) << c.name;
    }
    char out[256];
    control->Block().m_vstId = 4;
    // Nothing is left of this name once the hidden part is gone; the host then gets a single blank
    // and not an empty text. A parameter number that no block has returns 0.
    std::strcpy(control->m_name, "[[hidden]]");
    EXPECT_EQ(control->VstParameterName(4, out), 1);
    EXPECT_STREQ(out, " ");
    EXPECT_EQ(control->VstParameterName(5, out), 0);
}

TEST_F(ControlInputTest, RedrawsAskedOffTheMainThreadAreQueuedNotDrawn)
{
    Sent().clear();
    control->m_id = 42;
    TestControl two(*callback, 2);
    two.Block(1).m_vstId = 7;
    // The thread is joined before anything is read, so the recorded lists need no lock and the two
    // messages have a fixed order.
    std::thread([&] {
        control->InvalidateQueue(nullptr, false);
        two.InvalidateQueue(&two.Block(1), false);
    }).join();
    EXPECT_EQ(callback->invalidates, 0);
    ASSERT_EQ(Sent().size(), 2u);
    // A control whose block has no host parameter is named by its own id with 9 in the first
    // parameter; a block with one is named by its vstId with 0 there.
    EXPECT_EQ(Sent()[0], std::make_tuple(UINT{33245}, WPARAM{9}, LPARAM{42}));
    EXPECT_EQ(Sent()[1], std::make_tuple(UINT{33245}, WPARAM{0}, LPARAM{7}));
    control->InvalidateQueue(nullptr, false);
    EXPECT_EQ(callback->invalidates, 1);
}

// Inside a plug-in host the view may be closed while its documents go on: host automation that
// changes a control then draws nothing and queues nothing, and fails nothing.
TEST_F(ControlInputTest, ControlsOfAClosedPluginViewDrawNothing)
{
    // Lets each case decide whether the control finds a view, by returning whatever window points
    // to.
    struct WindowedCallback : tvtest::RecordingCallback {
        using RecordingCallback::RecordingCallback;
        TVTEdit* GetWnd() override { return window; }
        TVTEdit* window = nullptr;
    } windowed(&file, &basics);
    TestControl one(windowed, 3);
    TVTEdit view(nullptr, nullptr, nullptr);
    // Environment is shared by the whole program, so the old value is put back at the end. The
    // checks in the loop are EXPECTs, which do not leave the test early and skip that.
    const int saved = VTBasics::Environment;
    const struct {
        int environment;
        bool window;
        int drawn;
    } cases[] = {{0, false, 3}, {2, false, 0}, {6, false, 0}, {2, true, 3}};
    // On the main thread the three calls draw once each, which gives 3; the fourth, from another
    // thread, can only queue one message. Without a view, environments 2 and 6 suppress both,
    // while environment 0 draws regardless.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        VTBasics::Environment = c.environment;
        windowed.window = c.window ? &view : nullptr;
        windowed.invalidates = 0;
        windowed.document.recording = true;
        windowed.document.sent.clear();
        one.Invalidate(false);
        one.InvalidateForce(false);
        one.InvalidateQueue(nullptr, false);
        std::thread([&] { one.InvalidateQueue(nullptr, false); }).join();
        EXPECT_EQ(windowed.invalidates, c.drawn);
        EXPECT_EQ(windowed.document.sent.size(), c.drawn != 0 ? 1u : 0u);
    }
    VTBasics::Environment = saved;
}

TEST_F(ControlInputTest, ShortMessagesGoOutOnTheEditorsChannel)
{
    Sent().clear();
    callback->vvar44 = 3;
    // The bytes are taken from the low end: 90, 70, 40. The channel 3 goes into the status byte,
    // giving 93.
    control->MIDIOut(0x00407090);  // note on, channel 0 -> 3
    control->MIDIOut(0x000005C0);  // program change: two bytes
    ASSERT_EQ(callback->sends.size(), 2u);
    EXPECT_EQ(callback->sends[0], (std::vector<unsigned char>{0x93, 0x70, 0x40}));
    EXPECT_EQ(callback->sends[1], (std::vector<unsigned char>{0xC3, 0x05}));
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(std::get<0>(Sent()[0]), 32774u);
}

TEST_F(ControlInputTest, GridMovesSnapToTheNearestStep)
{
    callback->grid = true;
    basics.MainGridW(10);
    basics.MainGridH(10);
    control->m_left = 20;
    control->m_top = 20;
    // The arguments are distances from the current position, and the sum is snapped, not the
    // distance.
    control->MoveWindow(4, 6);  // 24 -> 20, 26 -> 30
    EXPECT_EQ(control->m_left, 20);
    EXPECT_EQ(control->m_top, 30);
    // 20 - 100 is negative, and the left edge stops at 0.
    control->MoveWindow(-100, 0);
    EXPECT_EQ(control->m_left, 0);
}

}  // namespace
