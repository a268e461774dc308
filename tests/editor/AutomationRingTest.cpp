// The editor document's automation ring and transmit schedule.
#include <gtest/gtest.h>

#include "DocFixture.h"

using tvtest::DocFixture;

namespace {

// Every pair left in the ring, oldest first.
std::vector<int> Drain(VTEditDoc& doc)
{
    // Taking a pair removes it, so the ring is empty afterwards. The command numbers are dropped;
    // the tests tell pairs apart by value.
    std::vector<int> values;
    int command = 0, value = 0;
    while (doc.TakeAutomationCmd(command, value))
        values.push_back(value);
    return values;
}

}  // namespace

TEST(AutomationRing, AFullRingDropsItsOldestPair)
{
    DocFixture f;
    f.AttachWindow();
    // Values 0 to kAutomationRing make one pair more than fits. The oldest, 0, is pushed out, so
    // the ring runs from 1 to kAutomationRing.
    for (int i = 0; i < kAutomationRing + 1; ++i)
        f.doc.AddAutomationCmd(9, i);
    EXPECT_EQ(f.doc.AutomationCount(), kAutomationRing);
    const std::vector<int> values = Drain(f.doc);
    ASSERT_EQ(values.size(), static_cast<size_t>(kAutomationRing));
    EXPECT_EQ(values.front(), 1);
    EXPECT_EQ(values.back(), kAutomationRing);
    // Head and tail have wrapped; the ring still works.
    f.doc.AddAutomationCmd(9, 7);
    EXPECT_EQ(Drain(f.doc), std::vector<int>{7});
}

TEST(AutomationRing, AWindowlessDocumentIgnoresPairs)
{
    DocFixture f;
    f.doc.AddAutomationCmd(9, 1);
    EXPECT_EQ(f.doc.AutomationCount(), 0);
}

TEST(AutomationRing, CommandsReachLayersAndControls)
{
    DocFixture f;
    f.AttachWindow();
    tvtest::MidiControl& control = f.AddMidiControl();
    // Layer 40 lies in master layer 1, which covers layers 32 to 63, so showing that master layer
    // again also covers this control's layer.
    control.m_layer = 40;
    tvtest::MidiControl& second = f.AddMidiControl();
    second.m_id = 21;
    f.doc.MasterLayerShowHide(0, 1);  // layers 32 to 63 hidden
    f.doc.AddAutomationCmd(5, 300);  // layer 300 hidden
    f.doc.AddAutomationCmd(8, 1);    // master layer 1 shown again
    f.doc.AddAutomationCmd(7, 2);    // master layer 2 hidden
    f.doc.AddAutomationCmd(1, 20);   // control 20 hidden
    f.doc.AddAutomationCmd(99, 0);   // unknown: ignored
    f.doc.SendMessage(33245, 3 | 0x10000, 21 | 1 << 16);  // hides block 21 of one
    f.doc.AutomationQueue();
    EXPECT_EQ(f.doc.AutomationCount(), 0);
    // Master layers span 32 layers each: layer 32 asks for master layer 1, shown again by command
    // 8, and layer 64 for master layer 2, hidden by command 7.
    EXPECT_EQ(f.doc.GetLayerState(300), 0);
    EXPECT_EQ(f.doc.GetMasterLayerStateForLayer(32), 1);
    EXPECT_EQ(f.doc.GetMasterLayerStateForLayer(64), 0);
    EXPECT_EQ(control.m_hidden, 1);
    EXPECT_EQ(second.m_hidden, 1);
}

TEST(TransmitSchedule, ABurstGivesOneTransmissionAtThePacedTime)
{
    DocFixture f;
    const DWORD size = tvtest::kPatchHeader + tvtest::kPatchSize;
    f.doc.ScheduleTransmit();  // the first is due at once
    f.doc.OnTimer(1);
    ASSERT_EQ(f.basics->sent.size(), 1u);
    const DWORD last = f.now;
    // Ten requests within 100 ms fold into one pending transmission, and none of them pushes its
    // time back.
    for (int i = 0; i < 10; ++i) {
        f.now += 10;
        f.doc.ScheduleTransmit();
    }
    EXPECT_EQ(f.doc.PendingTransmits(), 1);
    // The gap after a transmission is 500 ms plus a third of a millisecond per byte sent. One
    // millisecond before that nothing may go out.
    f.now = last + 500 + size / 3 - 1;
    f.doc.OnTimer(1);
    EXPECT_EQ(f.basics->sent.size(), 1u);
    f.now += 1;
    f.doc.OnTimer(1);
    EXPECT_EQ(f.basics->sent.size(), 2u);
    EXPECT_EQ(f.doc.PendingTransmits(), 0);
}

TEST(TransmitSchedule, ALargePatchSpacesTransmissions)
{
    DocFixture f;
    f.data.synth()->m_dataLength = 3000;
    f.doc.ScheduleTransmit();  // due at 0 + 1000 + 500
    f.now = 1500;
    f.doc.OnTimer(1);
    ASSERT_EQ(f.basics->sent.size(), 1u);
    f.now += 1;
    f.doc.ScheduleTransmit();
    // The gap counts from the last transmission at 1500, not from the request at 1501: 3000 / 3 +
    // 500 gives 1500 ms, so 2999 is too early and 3000 is due.
    f.now = 1500 + 1499;
    f.doc.OnTimer(1);
    EXPECT_EQ(f.basics->sent.size(), 1u);
    f.now += 1;
    f.doc.OnTimer(1);
    EXPECT_EQ(f.basics->sent.size(), 2u);
}

TEST(TransmitSchedule, AWindowRunsTheTimerNotTheDocument)
{
    DocFixture f;
    f.AttachWindow();
    f.doc.ScheduleTransmit();
    // With a window attached the document's own timer call must send nothing, or the same patch
    // could go out from both timers.
    f.doc.OnTimer(1);
    EXPECT_TRUE(f.basics->sent.empty());
    f.doc.docTimer();
    EXPECT_EQ(f.basics->sent.size(), 1u);
}
