// The preferences' rules that need no window: which tabs each program type shows, the notes of
// the tones page, and the numbers the pages read from typed text.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shell/prefs/PrefPages.h"
#include "shell/prefs/PrefSheet.h"
#include "shell/prefs/VTPropMFXSet.h"

namespace {

using T = PrefTab;

struct TabCase {
    const char* what;
    int programType;
    int environment;
    // The removal keys set for this case; a key that is not listed reads as 0 and removes nothing.
    std::map<std::string, int> removal;
    std::vector<PrefTab> tabs;
};

TEST(PreferenceTabs, FollowTheProgramTypeTheHostAndTheRemovalKeys)
{
    const std::vector<PrefTab> single = {T::Instrument, T::Patch, T::Bank, T::Set, T::Studio,
                                         T::Midi, T::Tones, T::Miscellaneous};
    // The tabs are compared in order as well as by content. In the type 3 case the Patch key is
    // set and the tab still shows, so a removal key does not count for every program type.
    const TabCase cases[] = {
        {"the single-instrument editor", 5, 0, {}, single},
        {"MIDI removed", 5, 0, {{"MIDI", 1}},
         {T::Instrument, T::Patch, T::Bank, T::Set, T::Studio, T::Tones, T::Miscellaneous}},
        {"a value of 2 removes as 1 does, 0 keeps", 5, 0, {{"Tones", 2}, {"Bank", 0}},
         {T::Instrument, T::Patch, T::Bank, T::Set, T::Studio, T::Midi, T::Miscellaneous}},
        {"a host with its own ports has no MIDI tab", 5, 3, {}, {T::Instrument, T::Patch, T::Bank, T::Set,
                                                                 T::Studio, T::Tones, T::Miscellaneous}},
        {"type 3 stand-alone", 3, 0, {{"Patch", 1}},
         {T::Instrument, T::Patch, T::Bank, T::Set, T::Library, T::Studio, T::Midi, T::Tones,
          T::NameServer, T::XmlNameServer, T::Miscellaneous}},
        {"type 4 stand-alone adds the plug-ins", 4, 0, {},
         {T::Instrument, T::Patch, T::Bank, T::Set, T::Library, T::Studio, T::Midi, T::Tones,
          T::NameServer, T::XmlNameServer, T::Plugins, T::Miscellaneous}},
        {"type 4 in a host keeps the editing tabs only", 4, 1, {{"Instrument", 1}},
         {T::Patch, T::Bank, T::Set, T::Midi, T::Tones}},
        {"type 2 has no patch tab", 2, 0, {},
         {T::Instrument, T::Bank, T::Set, T::Library, T::Studio, T::Midi, T::Tones, T::Miscellaneous}},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.what);
        PrefTabChoice choice;
        choice.programType = c.programType;
        choice.environment = c.environment;
        // Stands in for the lookup of the removal keys. It holds the case by reference, which is
        // enough because choice does not outlive this pass of the loop.
        choice.removal = [&c](const char* key) {
            const auto found = c.removal.find(key);
            return found != c.removal.end() ? found->second : 0;
        };
        EXPECT_EQ(PreferenceTabsFor(choice), c.tabs);
    }
}

TEST(PreferenceTones, NotesShowTheirNameOctaveAndNumber)
{
    // The octave is the number divided by 12, counted from 0: 60 gives octave 5 and note 0, a C,
    // and 127 gives octave 10 and note 7, a G. Names of one letter get a space in front, so all
    // texts line up.
    EXPECT_EQ(ToneNoteText(60), " C 5 (60)");
    EXPECT_EQ(ToneNoteText(0), " C 0 (0)");
    EXPECT_EQ(ToneNoteText(61), "C# 5 (61)");
    EXPECT_EQ(ToneNoteText(127), " G10 (127)");
}

TEST(PreferenceNumbers, TypedTextIsReadAsADecimalNumber)
{
    EXPECT_EQ(DecimalOf("42"), 42);
    EXPECT_EQ(DecimalOf("-5"), -5);
    EXPECT_EQ(DecimalOf("abc"), 0);
    EXPECT_EQ(DecimalOf(""), 0);
    // A number too large for an int stops at the largest one instead of wrapping round.
    EXPECT_EQ(DecimalOf("99999999999999"), 2147483647);
    // The trigger program stays a program number: anything outside 0-127 is 127.
    const std::pair<const char*, int> triggers[] = {{"200", 127}, {"-1", 127}, {"300", 127},
                                                    {"5", 5}, {"x", 0}, {"127", 127}};
    // Values below the range also become 127, not 0. "x" gives 0 because text without digits reads
    // as 0, which is within the range.
    for (const auto& [text, stored] : triggers)
        EXPECT_EQ(TriggerProgramOf(text), stored) << text;
}

TEST(SendObject, TheSendTimeCountsBeatsFromTheFirstBar)
{
    MFXSendSettings mfx;
    mfx.ConvertSendTime();
    EXPECT_EQ(mfx.m_sendTime, 0);
    std::snprintf(mfx.m_sendTimeText, sizeof mfx.m_sendTimeText, "3:2:240");
    mfx.ConvertSendTime();
    // Bars and beats count from 1, so two whole bars and one whole beat have passed: 2 * 4 + 1 =
    // 9, and 240 of 480 ticks add 0.5.
    EXPECT_DOUBLE_EQ(mfx.m_sendTime, 9.5);
    std::snprintf(mfx.m_sendTimeText, sizeof mfx.m_sendTimeText, "soon");
    mfx.ConvertSendTime();
    // Text that is not a time sets the value back to 0; the earlier 9.5 must not remain.
    EXPECT_EQ(mfx.m_sendTime, 0);
}

}  // namespace
