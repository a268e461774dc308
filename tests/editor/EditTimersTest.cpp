// The editor window's timers over a document with a test clock: control timers, deferred
// transmission, the automation ring's commands, redraws asked from elsewhere, NRPN lookup and
// setting a control by id.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

#include "DocFixture.h"
#include "controls/VTButtonControl.h"
#include "controls/VTCustomControl.h"
#include "controls/VTTimerControl.h"
#include "editor/TVTEdit.h"

using tvtest::DocFixture;
using tvtest::MidiControl;

namespace {

// Records the ticks its timer gets.
class TimerControl : public MidiControl {
public:
    // The type number is set in the constructor, so it is already in place when a test calls
    // BuildLayerLists.
    explicit TimerControl(VTCallback& callback) : MidiControl(callback) { m_type = 18; }
    void OnTimer(unsigned long tick) override { ticks.push_back(tick); }
    std::vector<unsigned long> ticks;
};

// Counts sends of the whole patch through the services.
class PatchSendBasics : public tvtest::SendCountingBasics {
public:
    // Sends nothing and returns the running count, so the first call returns 1 and later ones
    // return more.
    int MidiSendDataFile(DataFile*, int, int, unsigned char*) override { return ++patchSends; }
    int patchSends = 0;
};

// The document lives in the base class and the window is a member, so the document is built first
// and outlives the window.
struct WindowFixture : DocFixture {
    WindowFixture()
    {
        doc.SetWnd(&edit);
        // The clock reads the fixture's now at each call, so a test moves time by assigning f.now.
        // The lambda captures this, so the fixture must stay where it was built.
        edit.m_clock = [this] { return now; };
    }
    // Runs while the window member still exists, so the document lets go of its pointer before the
    // window is destroyed.
    ~WindowFixture() { doc.SetWnd(nullptr); }
    MidiControl& Add(int id)
    {
        MidiControl& control = AddMidiControl();
        control.m_id = static_cast<WORD>(id);
        return control;
    }
    TVTEdit edit{doc.GetEdExtras(), &doc, nullptr};
};

// Returns a set, so the comparison with the expected ids does not depend on the order of the
// controls.
std::set<int> HiddenIds(VTEditDoc& doc)
{
    std::set<int> ids;
    for (int i = 0; i < doc.m_controls.GetSize(); ++i)
        if (doc.m_controls.GetAt(i)->m_hidden)
            ids.insert(doc.m_controls.GetAt(i)->m_id);
    return ids;
}

// Both ends are included: Range(5, 24) holds 20 ids. A last below first gives an empty set.
std::set<int> Range(int first, int last)
{
    std::set<int> ids;
    for (int id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}

}  // namespace

TEST(EditTimers, TimerTwoRunsTheAutomationCommands)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> commands;
        std::set<int> hidden;  // of the controls 1 to 30
    };
    // The block commands pack two numbers into the value: the first id in the low word and the
    // count in the high word. 5 | 20 << 16 is 1310725, which hides ids 5 to 24 under command 3.
    // Command 4 with 10 | 5 << 16 shows 10 to 14 again. Commands 1 and 2 take a plain id and hide
    // or show that one control.
    const Case cases[] = {
        {"a block of 20 from id 5", {{3, 5 | 20 << 16}}, Range(5, 24)},
        {"a block shown again", {{3, 5 | 20 << 16}, {4, 10 | 5 << 16}},
         [] {
             std::set<int> ids = Range(5, 24);
             for (int id = 10; id <= 14; ++id)
                 ids.erase(id);
             return ids;
         }()},
        {"one control", {{1, 7}}, {7}},
        {"hidden and shown", {{1, 7}, {2, 7}}, {}},
        {"unknown commands and missing ids", {{13, 7}, {99, 1}, {9, 500}, {12, 500}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        for (int id = 1; id <= 30; ++id)
            f.Add(id);
        // The commands are queued first and a single tick runs them in the order they were added:
        // hiding 7 and then showing it leaves it visible.
        for (const auto& [command, value] : c.commands)
            f.doc.AddAutomationCmd(command, value);
        f.edit.OnTimer(2);
        // The queue must be empty even after unknown commands and missing ids, which are dropped
        // and not kept for the next tick.
        EXPECT_EQ(f.doc.AutomationCount(), 0);
        EXPECT_EQ(HiddenIds(f.doc), c.hidden);
    }
}

TEST(EditTimers, NothingRunsWithoutADataFile)
{
    // The document takes the services object over, so this pointer may be read only while doc
    // exists.
    auto* basics = new PatchSendBasics;
    VTEditDoc doc{basics, nullptr};
    TVTEdit edit{doc.GetEdExtras(), &doc, nullptr};
    doc.SetWnd(&edit);
    doc.AddAutomationCmd(11, 0);
    edit.m_deferredTransmit = true;
    doc.GetEdExtras()->m_modified = 1;
    // Each of these timers has something waiting for it, yet without a data file the tick must
    // leave it all as it was: the command stays queued, the transmit flag stays set and the edit
    // is not latched.
    for (UINT_PTR id : {1, 2, 3, 11, 12})
        edit.OnTimer(id);
    EXPECT_EQ(doc.AutomationCount(), 1);
    EXPECT_TRUE(edit.m_deferredTransmit);
    EXPECT_EQ(basics->patchSends, 0);
    EXPECT_EQ(doc.m_editModified, 0);
    doc.SetWnd(nullptr);
}

TEST(EditTimers, TimerTwelveSendsADeferredPatchOnce)
{
    tvtest::PatchFile data;
    auto* basics = new PatchSendBasics;
    VTEditDoc doc{basics, data.file};
    TVTEdit edit{doc.GetEdExtras(), &doc, nullptr};
    doc.SetWnd(&edit);
    edit.OnTimer(12);
    EXPECT_EQ(basics->patchSends, 0);
    edit.m_deferredTransmit = true;
    // The first of these two ticks sends the patch and clears the flag, so the second finds
    // nothing to send.
    edit.OnTimer(12);
    edit.OnTimer(12);
    EXPECT_EQ(basics->patchSends, 1);
    EXPECT_FALSE(edit.m_deferredTransmit);
    doc.SetWnd(nullptr);
}

TEST(EditTimers, TimerTwelvePeriodIsComputedWideAndNeverBelowTenMilliseconds)
{
    struct Case {
        DWORD length;
        UINT period;
    };
    // The expected period is ten thirds of the length, rounded down and then limited at both ends.
    // 70 gives 700 / 3 = 233, while 2 gives 6 and is raised to 10. The largest length gives about
    // 14.3 billion, beyond a UINT, so it is held at UINT_MAX.
    const Case cases[] = {
        {0, 10},                   // an empty patch asked for 0 ms
        {2, 10},                   // 6 ms
        {30, 100},
        {70, 233},
        {5000000, 16666666},       // 5,000,000,000 wraps 32 bits
        {0xFFFFFFFFu, UINT_MAX},   // more than a timer can hold
    };
    for (const Case& c : cases)
        EXPECT_EQ(TVTEdit::TransmitTimerPeriod(c.length), c.period) << c.length;

    // The window's own period: an empty patch gets the floor.
    VTEditDoc empty{new tvtest::SendCountingBasics, nullptr};
    TVTEdit emptyEdit{empty.GetEdExtras(), &empty, nullptr};
    EXPECT_EQ(emptyEdit.DataTimerPeriod(), 10u);
}

TEST(EditTimers, TimerThreeGivesTheControlTimersTheClock)
{
    WindowFixture f;
    auto* timer = new TimerControl(*f.doc.Callback());
    f.doc.m_controls.Add(timer);
    f.Add(3);  // no timer of its own
    // The layer lists are built after both controls are added, since the tick has to find the
    // timer control through the document.
    f.doc.BuildLayerLists();
    f.now = 4242;
    // Set to prove a negative: timer 3 must leave this edit flag for another timer to latch.
    f.doc.GetEdExtras()->m_modified = 1;
    f.edit.OnTimer(3);
    EXPECT_EQ(timer->ticks, std::vector<unsigned long>{4242});
    EXPECT_EQ(f.doc.m_editModified, 0);  // timer 3 has no common tail
}

TEST(EditTimers, TheControlTimerIsWantedOnlyWhileAControlHasTimeToKeep)
{
    constexpr DWORD kNow = 10000;
    struct Case {
        const char* name;
        // A factory and not a finished control, because each case gets its own fixture and the
        // control needs that document's callback.
        std::function<VTControl*(VTCallback&)> make;
        UINT wait;  // ms until the control timer is wanted
    };
    const Case cases[] = {
        {"no control of the timer list", [](VTCallback& c) { return new MidiControl(c); },
         TVTEdit::kNoControlTick},
        {"a button at rest", [](VTCallback& c) { return new VTButtonControl(c); },
         TVTEdit::kNoControlTick},
        {"a button whose release waits out its least press time",
         [](VTCallback& c) {
             auto* button = new VTButtonControl(c);
             button->m_releasePending = 1;
             // Pressed 100 ms ago with a least press time of 300 ms, so 300 - 100 = 200 ms remain
             // before the release may happen.
             button->m_pressTime = kNow - 100;
             button->m_minRelease = 300;
             return button;
         },
         200},
        {"a timer control due later",
         [](VTCallback& c) {
             auto* timer = new VTTimerControl(c);
             timer->m_nextDue = kNow + 400;
             return timer;
         },
         400},
        {"a timer control overdue",
         [](VTCallback& c) {
             auto* timer = new VTTimerControl(c);
             // Due 30 ms ago. The answer must be 0, whereas a plain unsigned subtraction would
             // wrap to a wait of about 49 days.
             timer->m_nextDue = kNow - 30;
             return timer;
         },
         0},
        // The V-variable may give it a period at any time: the control timer looks at its pace.
        {"a timer control whose V-variable period is 0",
         [](VTCallback& c) {
             auto* timer = new VTTimerControl(c);
             timer->m_timerMode = 1;
             timer->m_variable = 7;
             c.SetVVar(7, 0);
             return timer;
         },
         50},
        {"a custom control without its library", [](VTCallback& c) { return new VTCustomControl(c); },
         TVTEdit::kNoControlTick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        f.doc.m_controls.Add(c.make(*f.doc.Callback()));
        f.doc.BuildLayerLists();
        EXPECT_EQ(f.edit.NextControlTick(kNow), c.wait);
    }
}

TEST(EditTimers, OtherTimersLatchAnEditIntoTheDocument)
{
    // Unlike timer 3, these ids end in the common tail, which moves the flag: it is set in the
    // document and cleared in the extras, so one edit is latched once.
    for (UINT_PTR id : {1, 2, 40}) {
        SCOPED_TRACE(id);
        WindowFixture f;
        f.doc.GetEdExtras()->m_modified = 1;
        f.edit.OnTimer(id);
        EXPECT_EQ(f.doc.m_editModified, 1);
        EXPECT_EQ(f.doc.GetEdExtras()->m_modified, 0);
    }
}

TEST(EditTimers, TimerTwoAppliesPendingVisibility)
{
    WindowFixture f;
    MidiControl& show = f.Add(1);
    MidiControl& hide = f.Add(2);
    MidiControl& untouched = f.Add(3);
    // Hidden beforehand so that the pending value 2, which shows a control, has a visible effect.
    // The value 1 hides, and 0 leaves a control alone, as the third one proves.
    show.SetHide(1);
    show.m_pendingVisibility = 2;
    hide.m_pendingVisibility = 1;
    f.edit.OnTimer(2);  // the window's flag is not set: nothing yet
    EXPECT_EQ(show.m_hidden, 1);
    f.edit.m_pendingVisibility = true;
    f.edit.OnTimer(2);
    EXPECT_EQ(show.m_hidden, 0);
    EXPECT_EQ(hide.m_hidden, 1);
    EXPECT_EQ(untouched.m_hidden, 0);
    EXPECT_EQ(show.m_pendingVisibility + hide.m_pendingVisibility, 0);
    EXPECT_FALSE(f.edit.m_pendingVisibility);
}

TEST(EditTimers, TimerElevenCompletesADueNrpn)
{
    WindowFixture f;
    MidiControl& control = f.Add(20);
    // The binding stores each number plus one, so 4 and 6 here match the received 3 and 5 below.
    control.Block().m_nrpnMsb = 4;  // NRPN 3:5
    control.Block().m_nrpnLsb = 6;
    f.doc.m_nrpn[0] = 3;
    f.doc.m_nrpn[1] = 5;
    f.doc.m_nrpn[2] = 127;  // data entry MSB, no LSB yet
    f.doc.m_dataEntryPending = true;
    f.doc.m_dataEntryDeadline = 2000;
    // One millisecond before the deadline nothing is delivered. The deadline itself counts as due,
    // so the tick at 2000 delivers the value.
    f.now = 1999;
    f.edit.OnTimer(11);
    EXPECT_TRUE(control.values.empty());
    f.now = 2000;
    f.edit.OnTimer(11);
    EXPECT_EQ(control.values, std::vector<int>{127});
    // Going back to 0 marks the data entry as finished.
    EXPECT_EQ(f.doc.m_dataEntryDeadline, 0u);
}

TEST(EditTimers, NrpnLookupByAssignmentBytes)
{
    struct Case {
        const char* name;
        BYTE msbByte, lsbByte;  // the binding's: number + 1, 0 unassigned
        BYTE msb, lsb;          // received
        bool disabled;
        bool matches;
    };
    // A zero byte in the binding acts as a wildcard for its half, but two zero bytes mean no
    // binding at all and match nothing, not even 255:255. Otherwise both halves must equal the
    // received number plus one: LSB byte 7 stands for 6 and so misses a received 5.
    const Case cases[] = {
        {"MSB byte 0 matches on the LSB alone", 0, 6, 77, 5, false, true},
        {"LSB byte 0 matches any LSB", 4, 0, 3, 99, false, true},
        {"both", 4, 6, 3, 5, false, true},
        {"another LSB", 4, 7, 3, 5, false, false},
        {"another MSB", 5, 6, 3, 5, false, false},
        {"unassigned", 0, 0, 255, 255, false, false},
        {"disabled", 4, 6, 3, 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        MidiControl& control = f.AddMidiControl();
        control.Block().m_nrpnMsb = c.msbByte;
        control.Block().m_nrpnLsb = c.lsbByte;
        control.m_disabled = c.disabled;
        f.doc.m_nrpn[0] = c.msb;
        f.doc.m_nrpn[1] = c.lsb;
        EXPECT_EQ(f.doc.GetNRPNControl(), c.matches ? &control : nullptr);
    }
}

TEST(EditTimers, SetDataOnlyReachesTheControlById)
{
    DocFixture f;
    MidiControl& control = f.AddMidiControl();  // id 20
    // The message finds its control through the id table, so the table has to be built after the
    // control is added.
    f.doc.BuildControlsByID();
    // The first argument after the message is the control's id and the second the value. An
    // unknown id must not fall back to another control.
    f.doc.SendMessage(33269, 99, 64);  // no such control
    EXPECT_TRUE(control.values.empty());
    f.doc.SendMessage(33269, 20, 64);
    EXPECT_EQ(control.values, std::vector<int>{64});
}

namespace {

// Counts the redraws the window's timer forces.
class RenderControl : public MidiControl {
public:
    using MidiControl::MidiControl;
    // Only counts and draws nothing, so the test needs no display.
    void InvalidateForce(bool) override { ++forced; }
    int forced = 0;
};

}  // namespace

TEST(EditTimers, TimerTwoDrawsPutOffControlsOnceTheTemplateIsFree)
{
    WindowFixture f;
    std::vector<RenderControl*> controls;
    for (int id = 1; id <= 3; ++id) {
        auto* control = new RenderControl(*f.doc.Callback());
        control->m_id = static_cast<WORD>(id);
        f.doc.m_controls.Add(control);
        controls.push_back(control);
    }
    // Controls 1 and 3 wait for a redraw and control 2 does not, which shows that the tick picks
    // by this flag and does not redraw the whole list.
    controls[0]->m_redrawPending = 1;
    controls[2]->m_redrawPending = 1;

    f.edit.OnTimer(2);  // no control asked the template: nothing drawn
    EXPECT_EQ(controls[0]->forced, 0);

    // Raises the document's own flag. The tick looks at the controls' flags only when this one is
    // set, as the first tick showed.
    f.doc.Callback()->SetDelayRenderDirty();
    ASSERT_EQ(f.doc.m_renderPending, 1);
    ++f.doc.m_loadingCount;  // loading: the flags wait
    f.edit.OnTimer(2);
    EXPECT_EQ(controls[0]->forced, 0);
    EXPECT_EQ(f.doc.m_renderPending, 1);
    // Loading is a count, so the increment above has to be paired with this decrement before
    // redraws can go on.
    --f.doc.m_loadingCount;

    f.edit.OnTimer(2);
    EXPECT_EQ(controls[0]->forced, 1);
    EXPECT_EQ(controls[1]->forced, 0);
    EXPECT_EQ(controls[2]->forced, 1);
    EXPECT_EQ(controls[0]->m_redrawPending + controls[2]->m_redrawPending, 0);
    EXPECT_EQ(f.doc.m_renderPending, 0);
    // With the flags cleared, one more tick must not draw the control a second time.
    f.edit.OnTimer(2);
    EXPECT_EQ(controls[0]->forced, 1);
}
