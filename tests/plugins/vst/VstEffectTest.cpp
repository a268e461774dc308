// The VST instrument as a host meets it, through the test host: "Demo Synth.so" in a plug-in
// folder, the stand-alone's registry under the test's HOME. What the effect record says, what the
// dispatcher answers, its parameters both ways, its silence and its state between instances.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VstInstance.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

using pluginhost::VstInstance;

// Installing copies files and writes registry keys, so it is done once for the suite; SetUp then
// loads a new instance for each test from that one copy.
class VstEffect : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_plugin = new std::string(tvtest::InstallVstPlugin()); }
    static void TearDownTestSuite()
    {
        // Cleared as well as freed: if the suite is repeated in one process, SetUpTestSuite starts
        // again with a new string.
        delete s_plugin;
        s_plugin = nullptr;
    }
    void SetUp() override
    {
        std::string error;
        instance = VstInstance::Load(*s_plugin, transport, &error);
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests can use
        // instance without checking it for null.
        ASSERT_TRUE(instance) << error;
        effect = instance->Effect();
    }

    static std::string* s_plugin;
    // Declared before instance because members are destroyed in reverse order: the transport an
    // instance was loaded with outlives it.
    pluginhost::Transport transport;
    std::unique_ptr<VstInstance> instance;
    AEffect* effect = nullptr;
};

std::string* VstEffect::s_plugin = nullptr;

TEST_F(VstEffect, ItsRecordSaysItIsTheDemoInstrumentsSilentSynth)
{
    EXPECT_EQ(effect->magic, 0x56737450) << "VstP";
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numPrograms, 1);
    // Compared as a whole, not bit by bit, so an extra flag fails the test just as a missing one
    // does.
    EXPECT_EQ(effect->flags, vst::kHasEditor | vst::kCanReplacing | vst::kProgramChunks | vst::kIsSynth);
    // The letters are packed with the first in the highest byte: D is 0x44, m 0x6D, S 0x53 and y
    // 0x79.
    EXPECT_EQ(static_cast<uint32_t>(effect->uniqueID), 0x446D5379u) << "DmSy, the module's AUCode";
    EXPECT_EQ(effect->numParams, 4) << "the module's VstMax";
    EXPECT_NE(effect->processReplacing, nullptr);
}

TEST_F(VstEffect, AnswersTheHostsQuestions)
{
    struct Text {
        int32_t opcode;
        int32_t index;
        const char* answer;
    };
    const Text texts[] = {
        {vst::kGetEffectName, 0, "Demo Synth"},
        {vst::kGetProductString, 0, "Demo Synth"},
        {vst::kGetVendorString, 0, "Orvane Inc."},
        {vst::kGetProgramNameIndexed, 0, "plug-in Set"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(instance->Text(t.opcode, t.index), t.answer) << "operation " << t.opcode;
    // With numPrograms at 1, index 1 is the first past the end. The expected text is 255 bytes of
    // 0x7F, so an answer with an empty name fails here too.
    EXPECT_EQ(instance->Text(vst::kGetProgramNameIndexed, 1), std::string(255, 0x7F)) << "no program 1";

    struct Number {
        int32_t opcode;
        intptr_t answer;
    };
    const Number numbers[] = {
        {vst::kGetVendorVersion, 1200}, {vst::kGetPlugCategory, 2}, {vst::kGetVstVersion, 2400}};
    for (const Number& n : numbers)
        EXPECT_EQ(instance->Dispatch(n.opcode), n.answer) << "operation " << n.opcode;

    // 1 is a yes and -1 a no. The last two entries guard the comparison itself: the empty string
    // and a longer text that begins with "receiveVstTimeInfo" must both get -1, so a match on a
    // prefix alone is not enough.
    const std::vector<std::pair<std::string, intptr_t>> canDo = {
        {"sendVstEvents", 1}, {"sendVstMidiEvent", 1}, {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 1}, {"bypass", 1},
        {"offline", -1}, {"", -1}, {"receiveVstTimeInfoAndMore", -1}};
    for (const auto& [text, answer] : canDo) {
        // The table is const, so its strings give only const pointers; the copy supplies a
        // writable buffer to pass.
        std::string asked = text;
        EXPECT_EQ(instance->Dispatch(vst::kCanDo, 0, 0, asked.data()), answer) << '"' << text << '"';
    }

    // Runs one past the two outputs, so index 2 tests the upper bound. The pin is zeroed anew on
    // each pass, and what one output filled in cannot satisfy the checks of the next.
    for (int32_t output = 0; output < 3; ++output) {
        VstPinProperties pin{};
        const intptr_t answered = instance->Dispatch(vst::kGetOutputProperties, output, 0, &pin);
        if (output < 2) {
            EXPECT_EQ(answered, 1);
            EXPECT_STREQ(pin.label, output == 0 ? "VT 1" : "VT 2");
            EXPECT_EQ(pin.flags, vst::kPinIsActive | vst::kPinIsStereo);
        } else {
            EXPECT_EQ(answered, 0) << "the instrument has two outputs";
        }
    }
    // The lower bound: a check of the index against the output count alone, made on signed
    // numbers, would let -1 through.
    VstPinProperties pin{};
    EXPECT_EQ(instance->Dispatch(vst::kGetOutputProperties, -1, 0, &pin), 0);
}

TEST_F(VstEffect, ProgramNamesStayWithinTheirField)
{
    // 30 characters into a field of 24: 23 and the end come back.
    std::string name = "A program name of thirty chars";
    ASSERT_EQ(name.size(), 30u);
    instance->Dispatch(vst::kSetProgramName, 0, 0, name.data());
    // The 8 spare bytes lie behind the field as a guard. After the name is read back, bytes 0 to
    // 22 hold its text, byte 23 the terminator, and byte 24, the first of the guard, must still
    // have its 0x7F.
    char field[vst::kProgramNameSize + 8];
    std::memset(field, 0x7F, sizeof field);
    instance->Dispatch(vst::kGetProgramName, 0, 0, field);
    EXPECT_STREQ(field, name.substr(0, 23).c_str());
    EXPECT_EQ(field[24], 0x7F) << "nothing written past the field";
}

TEST_F(VstEffect, NamesPropertiesAndValuesOfItsParameters)
{
    // Parameter 1's host name has 40 characters: lower-case vowels go from its end until 31
    // remain, and those 31 are reported.
    const std::string resonance = "Filter resonance of the demo synthesizer";
    ASSERT_EQ(resonance.size(), 40u);
    struct Case {
        int index;
        std::string name;
        int minimum;
        int maximum;
        int category;
        const char* categoryLabel;
        const char* shortLabel;  // the last 7 of the name with vowels out from its end
    };
    // Row 1 loses nine vowels, counted from the end: e, i, e of "synthesizer", o and e of "demo",
    // e of "the", o of "of", then e and a of "resonance"; 40 - 9 = 31, so "Filter" and the start
    // of "resonance" keep theirs. Row 0 shows the short label: "Cutoff Knob" without its
    // lower-case vowels is "Ctff Knb", 8 characters, of which the last 7 are "tff Knb". Capitals
    // stay, as the O of "Osc" does.
    const Case cases[] = {
        {0, "Cutoff Knob", 0, 127, 1, "Filter", "tff Knb"},
        {1, "Filter resonnc f th dm synthszr", 0, 127, 1, "Filter", "ynthszr"},
        {2, "Volume Slider", 0, 127, 0, "", "lm Sldr"},
        {3, "Osc Sync Switch", 0, 1, 0, "", "c Swtch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string name = instance->Text(vst::kGetParameterName, c.index);
        EXPECT_LE(name.size(), 31u);
        VstParameterProperties properties{};
        ASSERT_EQ(instance->Dispatch(vst::kGetParameterProperties, c.index, 0, &properties), 1);
        EXPECT_EQ(properties.minInteger, c.minimum);
        EXPECT_EQ(properties.maxInteger, c.maximum);
        EXPECT_EQ(properties.stepInteger, 1);
        EXPECT_EQ(properties.largeStepInteger, 10);
        EXPECT_EQ(properties.category, c.category);
        EXPECT_STREQ(properties.categoryLabel, c.categoryLabel);
        // The integer range and step flags are expected of each parameter; the two display flags
        // only where the row has a category, here parameters 0 and 1.
        const int32_t flags = vst::kParameterUsesIntegerMinMax | vst::kParameterUsesIntStep |
                              (c.category != 0 ? vst::kParameterSupportsDisplayIndex |
                                                     vst::kParameterSupportsDisplayCategory
                                               : 0);
        EXPECT_EQ(properties.flags, flags);
        EXPECT_EQ(name, c.name);
        // Only parameter 1 has a name too long for 31 characters, so only there do the label and
        // the reported name differ.
        EXPECT_STREQ(properties.label, c.index == 1 ? resonance.c_str() : c.name.c_str())
            << "the label keeps up to 63 characters";
        EXPECT_STREQ(properties.shortLabel, c.shortLabel);
    }
    // Indexes outside the parameters are refused before they reach the instrument.
    char text[64] = "untouched";
    // With four parameters, 4 is the first index past the end and -1 the last before the start;
    // the text must come back unchanged from both calls.
    instance->Dispatch(vst::kGetParameterName, 4, 0, text);
    instance->Dispatch(vst::kGetParameterName, -1, 0, text);
    EXPECT_STREQ(text, "untouched");
    VstParameterProperties none{};
    EXPECT_EQ(instance->Dispatch(vst::kGetParameterProperties, 99, 0, &none), 0);
    EXPECT_EQ(instance->GetParameter(99), 0.0f);
    // Nothing is compared after this call: the test asks only that a write to a negative index
    // returns without a crash.
    instance->SetParameter(-3, 0.5f);
}

TEST_F(VstEffect, EventListsWithoutEventsAreIgnored)
{
    EXPECT_EQ(instance->Dispatch(vst::kProcessEvents, 0, 0, nullptr), 0) << "no list";
    // A list that says it holds fewer than no events: its slots are never read.
    VstEvents negative{};
    negative.numEvents = -5;
    // An address that is not normally mapped, so a plug-in that followed this slot would crash
    // here and not pass unnoticed.
    negative.events[0] = reinterpret_cast<VstEvent*>(0x10);
    EXPECT_EQ(instance->Dispatch(vst::kProcessEvents, 0, 0, &negative), 0);
    VstEvents empty{};
    // The answer tells the cases apart: no list and a negative count give 0, while a valid list
    // with a count of zero gives 1.
    EXPECT_EQ(instance->Dispatch(vst::kProcessEvents, 0, 0, &empty), 1) << "an empty list is taken";
}

TEST_F(VstEffect, RendersSilenceWithOrWithoutTheHostsTransport)
{
    // A local of the test, so when a failed wait returns early the host is destroyed before the
    // fixture's instance and transport, which it was given.
    pluginhost::Host host(*instance, transport);
    host.Start();
    transport.Play();
    ASSERT_TRUE(host.WaitBlocks(20, 5000));
    // From here on the host has no transport to report while the blocks keep coming, so the
    // plug-in has to render without one.
    instance->AnswerTime(false);
    ASSERT_TRUE(host.WaitBlocks(20, 5000));
    host.Stop();
    EXPECT_EQ(host.NonSilentSamples(), 0);
    EXPECT_GT(instance->TimeRequests(), 20) << "each block asks for the transport";
}

TEST_F(VstEffect, StateSavedByOneInstanceIsRestoredByAnother)
{
    std::string name = "Kept with the song";
    // Gives the program a name of the test's own before saving, so the state is not taken from an
    // untouched instance.
    instance->Dispatch(vst::kSetProgramName, 0, 0, name.data());
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->SaveState(&state));
    ASSERT_GT(state.size(), 12u);
    EXPECT_EQ(std::string(state.begin(), state.begin() + 4), "KLZD");

    std::string error;
    // The second instance has a transport of its own, declared first so that it is destroyed last.
    // The first instance stays loaded meanwhile, so both live side by side in this process.
    pluginhost::Transport other;
    auto second = VstInstance::Load(*s_plugin, other, &error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(second->RestoreState(state));
    std::vector<uint8_t> again;
    ASSERT_TRUE(second->SaveState(&again));
    // What is compared is the length of the two states, not their bytes.
    EXPECT_EQ(again.size(), state.size());
}

}  // namespace
