// The MIDI filter control: its "MFLT" record, which incoming messages run its activate macro and
// with what value, and the RPN and NRPN assembly from controllers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTMidiFilterControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/RecordHelpers.h"
#include "tests/controls/helpers/RunCallback.h"

namespace {

using tvtest::MacroRun;
using tvtest::RunCallback;
using tvtest::SavedRecord;

// Builds a filter through the registered "MFLT" factory, feeds it packed messages and compares the
// macro runs that a recording callback collects. A test sets the filter's fields, passes MIDIFlow
// a message and a port, then reads each run back as value, W, Y and Z. One callback serves all
// filters of a test, so its list is cleared between steps. A packed message holds the status in
// the low byte and the data bytes above it: Msg(0xB0, 7, 3) is 0x0307B0.
unsigned Msg(int status, int d1 = 0, int d2 = 0)
{
    return static_cast<unsigned>(status | d1 << 8 | d2 << 16);
}

class MidiFilterControlTest : public tvtest::ControlFixture {
protected:
    // The caller owns the new control. The static_cast is unchecked, so the tag must stay the one
    // registered for VTMidiFilterControl.
    std::unique_ptr<VTMidiFilterControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("MFLT"));
        return std::unique_ptr<VTMidiFilterControl>(
            static_cast<VTMidiFilterControl*>(info->m_factory(runs)));
    }
    RunCallback runs{&file, &basics};
};

TEST_F(MidiFilterControlTest, RecordsRoundTripAndAnOlderOneKeepsTheDefaults)
{
    auto filter = Make();
    filter->m_filter = 10;
    filter->m_byte1 = 5;
    filter->m_byte2 = -1;
    filter->m_realTimeFilter = 6;
    filter->m_channelSelect = 17;
    filter->m_parameter = -1;
    filter->m_pCommon->m_max = 300;
    const std::vector<unsigned char> bytes = SavedRecord(*filter);
    // The 15 bytes beyond the two chunks are the 8-byte record header, which the cut below also
    // keeps, and 7 bytes of the filter's own fields.
    ASSERT_EQ(bytes.size(), filter->VTControl::SaveSize() + filter->m_pCommon->SaveSize() + 15);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    auto loaded = Make();
    // Load takes a mutable pointer, so it gets a copy and the saved bytes stay as the reference.
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(SavedRecord(*loaded), bytes);

    // A record ending after its "CTRL" chunk: base fields only.
    std::vector<unsigned char> old(bytes.begin(), bytes.begin() + 8 + filter->VTControl::SaveSize());
    // The header still holds the full record's length and has to be rewritten to agree with the
    // cut.
    tvtest::SetRecordLength(old);
    std::strcpy(filter->m_name, "named");
    auto older = Make();
    older->Load(old.data(), static_cast<unsigned>(old.size()));
    // The saved filter held 10, 5, 17, -1 and 300 in these fields, so a value taken from the full
    // record could not pass for a default.
    EXPECT_EQ(older->m_filter, 7);
    EXPECT_EQ(older->m_byte1, -1);
    EXPECT_EQ(older->m_channelSelect, 0);
    EXPECT_EQ(older->m_parameter, 0);
    EXPECT_EQ(older->m_pCommon->m_max, 127);

    std::vector<unsigned char> other = bytes;
    // The tag becomes "MFLX", which Load must reject before it changes a field.
    other[3] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_filter, 7);
    EXPECT_STREQ(untouched->m_name, "MF");
}

TEST_F(MidiFilterControlTest, ANewFilterRunsForEveryMessageWithItsStatus)
{
    auto filter = Make();
    // One message each for a note, a controller and two real-time statuses, since a new filter has
    // to let all of them through.
    for (unsigned m : {Msg(0x93, 60, 100), Msg(0xB0, 7, 3), Msg(0xF8), Msg(0xFA)})
        filter->MIDIFlow(m, 2);
    EXPECT_EQ(runs.Values(), (std::vector<int>{0x93, 0xB0, 0xF8, 0xFA}));
    // W is the low nibble of the status, so 0x93 gives 3, and Z is the port passed to MIDIFlow.
    EXPECT_EQ(runs.runs[0].w, 3);
    EXPECT_EQ(runs.runs[0].z, 2);

    runs.runs.clear();
    filter->m_realTimeFilter = 6;  // song position
    filter->MIDIFlow(Msg(0xFA), 0);
    filter->MIDIFlow(Msg(0xF2, 0x05, 0x02), 0);
    // Only the second message runs the macro. Y joins the two 7-bit data bytes, the second one
    // high: 2 << 7 | 5 is 0x105.
    EXPECT_EQ(runs.runs, (std::vector<MacroRun>{{0xF2, 2, 0x105, 0}}));
    runs.runs.clear();
    filter->SetDisable(true);
    // This message would pass the filter set above, so an empty list can only come from the
    // disabling.
    filter->MIDIFlow(Msg(0xF2, 1, 1), 0);
    EXPECT_TRUE(runs.runs.empty());
}

TEST_F(MidiFilterControlTest, ChannelMessagesMatchTheirKindChannelAndBytes)
{
    // The editor's channel counts from 0, so it matches a status ending in 4. A chosen channel
    // counts from 1: 6 in the table matches 0xB5.
    runs.channel = 4;
    struct Case {
        const char* name;
        // A byte of -1 accepts any data byte. For the channel, 0 means the editor's own and 17
        // means all.
        int filter, byte1, byte2, channelSelect;
        unsigned message;
        std::vector<MacroRun> runs;
    };
    // An expected run lists data byte 2 as the value, then the channel, data byte 1 and the port.
    // Filter 8 takes notes on and off alike, and replaces the release velocity with 0: 40 goes in
    // and 0 comes out.
    const Case cases[] = {
        {"controller 7 on the editor's channel", 3, 7, -1, 0, Msg(0xB4, 7, 99), {{99, 4, 7, 1}}},
        {"another channel", 3, 7, -1, 0, Msg(0xB5, 7, 99), {}},
        {"controller 10", 3, 7, -1, 0, Msg(0xB4, 10, 99), {}},
        {"channel 6 chosen", 3, -1, -1, 6, Msg(0xB5, 10, 1), {{1, 5, 10, 1}}},
        {"all channels", 3, -1, -1, 17, Msg(0xBF, 1, 2), {{2, 15, 1, 1}}},
        {"byte 2 must match", 1, -1, 64, 0, Msg(0x94, 60, 63), {}},
        {"note on", 1, -1, -1, 0, Msg(0x94, 60, 63), {{63, 4, 60, 1}}},
        {"pitch wheel", 6, -1, -1, 0, Msg(0xE4, 0, 64), {{64, 4, 0, 1}}},
        {"note on/off: off runs with 0", 8, -1, -1, 0, Msg(0x84, 60, 40), {{0, 4, 60, 1}}},
        {"note on/off: on with velocity", 8, -1, -1, 0, Msg(0x94, 61, 40), {{40, 4, 61, 1}}},
        {"note on/off: controller", 8, -1, -1, 0, Msg(0xB4, 61, 40), {}},
        {"filters above NRPN", 11, -1, -1, 17, Msg(0xB4, 1, 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = Make();
        filter->m_filter = static_cast<BYTE>(c.filter);
        filter->m_byte1 = static_cast<signed char>(c.byte1);
        filter->m_byte2 = static_cast<signed char>(c.byte2);
        filter->m_channelSelect = static_cast<BYTE>(c.channelSelect);
        runs.runs.clear();
        filter->MIDIFlow(c.message, 1);
        EXPECT_EQ(runs.runs, c.runs);
        // W and Z follow every message, matched or not.
        EXPECT_EQ(filter->m_pCommon->m_defaultW, static_cast<int>(c.message & 0x0F));
        EXPECT_EQ(filter->m_pCommon->m_defaultZ, 1);
    }
}

TEST_F(MidiFilterControlTest, ParameterNumbersAssembleFromControllers)
{
    auto nrpn = Make();
    nrpn->m_filter = 10;
    nrpn->m_channelSelect = 17;
    // The number is built from two 7-bit halves: controller 99 sends 2 and controller 98 sends 5,
    // and 2 << 7 | 5 is 0x105.
    nrpn->m_parameter = 0x0105;
    auto send = [&](VTMidiFilterControl& f, std::initializer_list<std::pair<int, int>> ccs) {
        for (auto [cc, v] : ccs)
            f.MIDIFlow(Msg(0xB0, cc, v), 0);
    };
    // No controller 38 has arrived yet, so controller 6 runs the macro at once with its bare 7-bit
    // value.
    send(*nrpn, {{99, 2}, {98, 5}, {6, 64}});
    EXPECT_EQ(runs.Values(), std::vector<int>{64});
    runs.runs.clear();
    send(*nrpn, {{38, 3}});  // now an LSB has been seen
    runs.runs.clear();
    // From here controller 6 only stores the high half, and the run waits for controller 38. The
    // value is then 17 * 128 + 34 = 2210.
    send(*nrpn, {{6, 0x11}});
    EXPECT_TRUE(runs.runs.empty());
    send(*nrpn, {{38, 0x22}});
    EXPECT_EQ(runs.Values(), std::vector<int>{0x11 << 7 | 0x22});
    // Bit 13 set: a negative value unless the maker sends them unsigned.
    runs.runs.clear();
    // 0x40 << 7 is 0x2000, or 8192, which read as a signed 14-bit number is -8192.
    send(*nrpn, {{6, 0x40}, {38, 0}});
    EXPECT_EQ(runs.Values(), std::vector<int>{0x2000 - 0x4000});
    runs.runs.clear();
    synth.m_manufacturerId = 4;
    send(*nrpn, {{6, 0x40}, {38, 0}});
    EXPECT_EQ(runs.Values(), std::vector<int>{0x2000});
    // Another parameter number does nothing.
    runs.runs.clear();
    // Only the low half changes. The 2 from controller 99 is still remembered, so the number
    // becomes 0x106 and no longer matches.
    send(*nrpn, {{98, 6}, {6, 1}, {38, 1}});
    EXPECT_TRUE(runs.runs.empty());

    // Any NRPN: Y carries the parameter number.
    auto any = Make();
    any->m_filter = 10;
    any->m_channelSelect = 17;
    any->m_parameter = -1;
    runs.runs.clear();
    // This filter has not seen controller 38, so 9 runs directly, although the filter above
    // already waits for both halves. The number is 1 << 7 | 2, or 0x82.
    send(*any, {{99, 1}, {98, 2}, {6, 9}});
    EXPECT_EQ(runs.runs, (std::vector<MacroRun>{{9, 0, 0x82, 0}}));

    auto rpn = Make();
    rpn->m_filter = 9;
    rpn->m_channelSelect = 17;
    runs.runs.clear();
    // An RPN filter does not run on controller 6 alone, even when new: the single run comes with
    // controller 38, as 2 << 7 | 0 = 256. Controller 7 is no part of the sequence and adds
    // nothing.
    send(*rpn, {{101, 0}, {100, 0}, {6, 2}, {38, 0}, {7, 1}});
    EXPECT_EQ(runs.Values(), std::vector<int>{256});
}

}  // namespace
