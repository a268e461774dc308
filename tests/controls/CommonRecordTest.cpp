// The "CMMN" record of a parameter block: sizes, bytes, round trips, records cut at each point
// where older records end, and lengths that do not match the bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "controls/VTCommon.h"
#include "hostshim/Profile.h"
#include "tests/controls/helpers/ControlFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Sizes the buffer by SaveSize and then hands Save that same size, so the two must agree. The
// vector starts zeroed, so bytes that Save leaves alone read as 0 in the comparisons.
Bytes SaveBlock(VTCommon& block)
{
    Bytes bytes(block.SaveSize());
    block.Save(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

// Overwrites four bytes in place, highest byte first: 0x10000 becomes 00 01 00 00. The bounds are
// not checked, so at + 3 must lie inside the buffer. The tests use it to patch length fields after
// changing a saved record.
void PutLong(Bytes& bytes, size_t at, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// A block with a value in every saved field.
void Fill(VTCommon& block)
{
    const unsigned char activate[] = {1, 2, 3};
    const unsigned char transmit[] = {4, 5};
    VTCommon::DupBuffer(block.m_pActivate, block.m_activateLength, activate, sizeof activate);
    VTCommon::DupBuffer(block.m_pTransmit, block.m_transmitLength, transmit, sizeof transmit);
    // The values are picked to expose width and sign errors: -5 and -12 must come back negative,
    // and 300 does not fit in one byte.
    block.m_min = -5;
    block.m_max = 300;
    block.m_pens[0] = 9;
    block.m_updateCount = 2;
    block.m_updateIds[4] = 0x1234;
    block.m_convert = 2;
    block.m_commMode = 4;
    CDWordArray map;
    for (DWORD v : {10u, 20u, 30u})
        map.Add(v);
    block.SetMap(map);
    block.m_shift = 4;
    // Sets the saved controller number and leaves m_activeController alone. A loaded block that
    // has the active number 8 must therefore have taken it from the record.
    block.m_controller = 8;
    block.m_default = 77;
    block.m_inputOffset = -3;
    block.m_defaultW = 1;
    block.m_defaultY = 2;
    block.m_defaultZ = 3;
    block.m_bitMask = 0x70;
    block.m_noteEditing = 2;
    block.m_noteOffset = -12;
    block.m_inputMode = 1;
    block.m_vstId = 0x0203;
    block.m_simpleDefault = 1;
    block.m_pluginId = 9;
    block.m_category = 5;
    block.m_categoryCount = 3;
    std::strcpy(block.m_categoryLabel, "Filters");
    block.m_displayIndex = 2;
    std::strcpy(block.m_hostName, "Cutoff");
    block.m_nrpnLsb = 11;
    block.m_nrpnMsb = 12;
    block.m_randomizeType = 3;
    block.m_functionIds[7] = 0x0707;
    block.m_reserved[3] = 0xDEADBEEF;
}

class CommonRecordTest : public tvtest::ControlFixture {};

TEST_F(CommonRecordTest, ANewBlockSaves141BytesAndReloadsEqual)
{
    VTCommon block(nullptr, nullptr);
    ASSERT_EQ(block.SaveSize(), 141u);
    const Bytes bytes = SaveBlock(block);
    Bytes expected(141, 0);
    // The length field counts what follows the tag and the length itself: 141 - 8 = 133 = 0x85.
    // The literal contains zero bytes, so it is copied by count and not as a string.
    std::memcpy(expected.data(), "CMMN\x00\x00\x00\x85", 8);
    expected[34] = 1;  // pens A-D: 01 00 02 00
    expected[36] = 2;
    expected[45] = 0x7F;  // maximum 00 00 00 7F at 42-45
    EXPECT_EQ(bytes, expected);

    VTCommon loaded(nullptr, nullptr);
    // Loads from a copy, so the reference bytes stay as they were even if Load writes into its
    // buffer.
    Bytes copy = bytes;
    loaded.Load(copy.data(), static_cast<unsigned>(copy.size()));
    // Saving the reloaded block again compares all saved fields at once. A field that Save leaves
    // out would go unnoticed this way, hence the separate checks on single members.
    EXPECT_EQ(SaveBlock(loaded), bytes);
    EXPECT_EQ(loaded.m_min, 0);
    EXPECT_EQ(loaded.m_max, 127);
    EXPECT_TRUE(tvtest::Alerts().empty());
}

TEST_F(CommonRecordTest, EveryFieldRoundTripsAndOnlyUsedMacrosAreSaved)
{
    VTCommon block(nullptr, nullptr);
    Fill(block);
    // Fill sets no retrieve macro, so this one is added to show that a buffer can be present in
    // the block and still add nothing to the size, which comes to 174 bytes.
    const unsigned char retrieve[] = {0x22, 0xFF};
    VTCommon::DupBuffer(block.m_pRetrieve, block.m_retrieveLength, retrieve, sizeof retrieve);
    // 141 + activate 3 + transmit 2 + map 12 + host name 6 + category 3 + "Filters" 7; the
    // retrieve macro is not in use and not saved.
    EXPECT_EQ(block.SaveSize(), 141u + 3 + 2 + 12 + 6 + 3 + 7);
    Bytes bytes = SaveBlock(block);
    VTCommon loaded(nullptr, nullptr);
    loaded.Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(loaded.m_pRetrieve, nullptr);
    EXPECT_EQ(SaveBlock(loaded), bytes);
    EXPECT_EQ(loaded.m_noteOffset, -12);
    EXPECT_EQ(loaded.GetMapCount(), 3);
    EXPECT_EQ(loaded.m_pMap[2], 30);
    EXPECT_STREQ(loaded.m_categoryLabel, "Filters");
    // Fill never touches the active numbers, so these three checks show that Load sets them from
    // the saved controller and NRPN numbers.
    EXPECT_EQ(loaded.m_activeController, 8);
    EXPECT_EQ(loaded.m_activeNrpnLsb, 11);
    EXPECT_EQ(loaded.m_activeNrpnMsb, 12);
}

// Items 38 on of a record with every field set, and what a record cut before them keeps.
TEST_F(CommonRecordTest, RecordsEndingEarlyKeepConstructionValuesForWhatIsMissing)
{
    VTCommon full(nullptr, nullptr);
    Fill(full);
    // Without a category the record has no count, label or display index, which keeps the offsets
    // after byte 104 independent of the label "Filters".
    full.m_category = 0;  // items 38 on start at 96 + the variable parts before them
    const Bytes whole = SaveBlock(full);
    const size_t variable = 3 + 2 + 12;  // activate, transmit, map
    // The five numbers and the host name are what the block must hold after loading a record cut
    // at end. Zeros and "" are the values from construction.
    struct Case {
        const char* name;
        size_t end;  // record size without the variable parts
        int inputMode, vstId, simpleDefault, pluginId, randomize;
        const char* hostName;
    };
    // The sizes add up from 96: input mode 1 byte, vstId 2 and simple default 1 give 100; the
    // plug-in id takes four more, then come the category byte, the name length and the six letters
    // of "Cutoff", giving 112. A cut at 102 splits the plug-in id, so it stays 0.
    const Case cases[] = {
        {"ends after item 37 (96 bytes)", 96, 0, 0, 0, 0, 0, ""},
        // Two bytes or fewer left after item 37 end the load there.
        {"ends after item 38", 97, 0, 0, 0, 0, 0, ""},
        {"ends after item 40", 100, 1, 0x0203, 1, 0, 0, ""},
        {"ends inside item 41", 102, 1, 0x0203, 1, 0, 0, ""},
        {"ends after item 48", 112, 1, 0x0203, 1, 9, 0, "Cutoff"},
        {"whole", 141 + 6, 1, 0x0203, 1, 9, 3, "Cutoff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes cut(whole.begin(), whole.begin() + static_cast<long>(c.end + variable));
        // The body length is rewritten to match the cut, so the record looks like a complete older
        // one and not like a damaged one. For the first case that is 96 + 17 - 8 = 105.
        PutLong(cut, 4, static_cast<unsigned>(cut.size() - 8));
        VTCommon block(nullptr, nullptr);
        block.Load(cut.data(), static_cast<unsigned>(cut.size()));
        // These three lie before byte 96, so they must load whatever the cut. They also prove that
        // an early end does not discard what was already read.
        EXPECT_EQ(block.m_min, -5);
        EXPECT_EQ(block.m_bitMask, 0x70);
        EXPECT_EQ(block.m_noteOffset, -12);
        EXPECT_EQ(block.m_inputMode, c.inputMode);
        EXPECT_EQ(block.m_vstId, c.vstId);
        EXPECT_EQ(block.m_simpleDefault, c.simpleDefault);
        EXPECT_EQ(block.m_pluginId, c.pluginId);
        EXPECT_EQ(block.m_randomizeType, c.randomize);
        EXPECT_STREQ(block.m_hostName, c.hostName);
        EXPECT_TRUE(tvtest::Alerts().empty());
    }
}

TEST_F(CommonRecordTest, TheCategoryLabelAndItsNeighboursAreSavedOnlyWithACategory)
{
    VTCommon none(nullptr, nullptr);
    std::strcpy(none.m_hostName, "Cut");
    const Bytes plain = SaveBlock(none);
    // Category 0: the host name length follows the category byte at 104.
    EXPECT_EQ(plain[104], 0);
    EXPECT_EQ(plain[105], 3);

    VTCommon five(nullptr, nullptr);
    five.m_category = 5;
    five.m_categoryCount = 4;
    std::strcpy(five.m_categoryLabel, "Env");
    five.m_displayIndex = 1;
    std::strcpy(five.m_hostName, "Cut");
    Bytes labelled = SaveBlock(five);
    // The first 3 is the count, the label length and the display index, each one byte; the others
    // are the letters of "Env" and "Cut".
    ASSERT_EQ(labelled.size(), 141u + 3 + 3 + 3);
    // In order: category, count, label length, label, display index, host name length, host name.
    // The eleven bytes fill 104 to 114.
    const unsigned char expected[] = {5, 4, 3, 'E', 'n', 'v', 1, 3, 'C', 'u', 't'};
    EXPECT_EQ(Bytes(labelled.begin() + 104, labelled.begin() + 115),
              Bytes(expected, expected + sizeof expected));
    VTCommon loaded(nullptr, nullptr);
    loaded.Load(labelled.data(), static_cast<unsigned>(labelled.size()));
    EXPECT_STREQ(loaded.m_categoryLabel, "Env");
    EXPECT_EQ(loaded.m_displayIndex, 1);
    EXPECT_STREQ(loaded.m_hostName, "Cut");
}

TEST_F(CommonRecordTest, LengthsThatDoNotMatchTheBytesAreHeldToThem)
{
    // A category label of 30 characters keeps 23, and what follows it is still read.
    {
        VTCommon block(nullptr, nullptr);
        // A nonzero category is needed to get a label field at all. Its length byte is then at
        // 106, and the label would begin at 107.
        block.m_category = 1;
        std::strcpy(block.m_hostName, "Name");
        Bytes bytes = SaveBlock(block);
        // Replace the empty label by 30 characters.
        bytes.insert(bytes.begin() + 107, 30, 'L');
        bytes[106] = 30;
        PutLong(bytes, 4, static_cast<unsigned>(bytes.size() - 8));
        VTCommon loaded(nullptr, nullptr);
        loaded.Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_EQ(std::string(loaded.m_categoryLabel), std::string(23, 'L'));
        // The name survives only if Load steps over all 30 label bytes. Stepping over just the 23
        // it keeps would take the seven left over for the display index, the name length and the
        // name.
        EXPECT_STREQ(loaded.m_hostName, "Name");
    }
    // A map of 6 bytes keeps its one whole entry.
    {
        VTCommon block(nullptr, nullptr);
        block.m_default = 99;
        Bytes bytes = SaveBlock(block);
        // One four-byte entry with the value 7, then two bytes that make no entry. The map's
        // length field is at 64, so its data go in at 68.
        const unsigned char map[] = {0, 0, 0, 7, 0xAA, 0xBB};
        bytes.insert(bytes.begin() + 68, map, map + sizeof map);
        PutLong(bytes, 64, sizeof map);
        PutLong(bytes, 4, static_cast<unsigned>(bytes.size() - 8));
        VTCommon loaded(nullptr, nullptr);
        loaded.Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        ASSERT_EQ(loaded.GetMapCount(), 1);
        EXPECT_EQ(loaded.m_pMap[0], 7);
        // Checked because a load that advanced by the four bytes it kept, and not by the six
        // stored, would read the fields after the map from the wrong place.
        EXPECT_EQ(loaded.m_default, 99);
    }
}

TEST_F(CommonRecordTest, AnItemLongerThanTheBodyEndsTheBudgetWithoutReadingPastTheRecord)
{
    VTCommon block(nullptr, nullptr);
    Fill(block);
    Bytes bytes = SaveBlock(block);
    // The activate macro claims more than the whole record; the buffer is exactly the record,
    // so a read past it is a sanitizer error.
    PutLong(bytes, 8, 0x10000);
    // A fresh copy on the heap is freed before the checks, so anything the loaded block still
    // needed from the input buffer would show up too.
    std::vector<unsigned char>* heap = new std::vector<unsigned char>(bytes);
    VTCommon loaded(nullptr, nullptr);
    loaded.Load(heap->data(), static_cast<unsigned>(heap->size()));
    delete heap;
    // One alert for the whole load: once the oversized item has used up the budget, the later
    // items keep their construction values without an alert each.
    ASSERT_EQ(tvtest::Alerts().size(), 1u);
    EXPECT_NE(tvtest::Alerts()[0].find("LoadBuffer internal error 2"), std::string::npos);
    EXPECT_EQ(loaded.m_pActivate, nullptr);
    EXPECT_EQ(loaded.m_max, 127);
    EXPECT_EQ(loaded.m_pluginId, 0);
    EXPECT_STREQ(loaded.m_hostName, "");

    // A body length beyond the bytes given reads only the bytes given.
    Bytes shortBuffer(bytes.begin(), bytes.begin() + 60);
    // Restores the true activate length, so the one thing still wrong is the header, which claims
    // 166 body bytes while the buffer holds 60 in all. The minimum lies ahead of the cut and must
    // load.
    PutLong(shortBuffer, 8, 3);
    VTCommon cut(nullptr, nullptr);
    cut.Load(shortBuffer.data(), static_cast<unsigned>(shortBuffer.size()));
    EXPECT_EQ(cut.m_activateLength, 3u);
    EXPECT_EQ(cut.m_min, -5);
}

TEST_F(CommonRecordTest, ARecordWithoutItsTagIsRefused)
{
    VTCommon block(nullptr, nullptr);
    Bytes bytes = SaveBlock(block);
    bytes[0] = 'X';
    // Set after saving, so it differs from the 127 in the record. A load that went on despite the
    // bad tag would change it back.
    block.m_max = 3;
    block.Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(block.m_max, 3);
    ASSERT_EQ(tvtest::Alerts().size(), 1u);
    EXPECT_NE(tvtest::Alerts()[0].find("\"CMMN\" not found"), std::string::npos);
}

TEST_F(CommonRecordTest, LearnedAssignmentsChangeTheActiveNumbersOnly)
{
    const std::string ini = std::string(std::getenv("HOME")) + "/learned.ini";
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the block reads it. Entries are keyed by the control's id.
    std::ofstream(ini) << "[CC Assign]\n" << control->m_id << "=21\n[NRPN MSB Assign]\n"
                       << control->m_id << "=5\n";
    VTCommon& block = control->Block();
    block.m_controller = 8;
    block.m_activeController = 8;
    block.ApplyLearnedAssignments(ini.c_str());
    EXPECT_EQ(block.m_activeController, 21);
    EXPECT_EQ(block.m_activeNrpnMsb, 5);
    // The file has no section for the LSB, so this number keeps its value.
    EXPECT_EQ(block.m_activeNrpnLsb, 0);
    const Bytes bytes = SaveBlock(block);
    EXPECT_EQ(bytes[71], 8);  // the saved controller number
}

TEST_F(CommonRecordTest, ACopyIsDeepAndANewHostParameter)
{
    VTCommon source(nullptr, nullptr);
    Fill(source);
    VTCommon target(nullptr, nullptr);
    // Differs from the 11 in the source, so finding 1 afterwards shows that Copy leaves the
    // target's NRPN number alone. The copy runs from source into target, the argument.
    target.m_nrpnLsb = 1;
    source.Copy(target);
    EXPECT_NE(target.m_pActivate, source.m_pActivate);
    EXPECT_EQ(target.m_activateLength, 3u);
    EXPECT_EQ(target.m_pMap[1], 20);
    // The source has 0x0203 here. The copy does not take over the host parameter number, while the
    // plug-in id and host name do come across.
    EXPECT_EQ(target.m_vstId, 0);
    EXPECT_EQ(target.m_nrpnLsb, 1);
    EXPECT_EQ(target.m_pluginId, 9);
    EXPECT_STREQ(target.m_hostName, "Cutoff");
    EXPECT_EQ(target.m_reserved[3], 0xDEADBEEFu);
}

TEST_F(CommonRecordTest, HostFractionsMapOntoTheRange)
{
    VTCommon& block = control->Block();
    const struct {
        float fraction;
        int value;
    } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 64}, {0.999f, 127}, {1.0f, 127}, {2.0f, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(block.VstFloatToInt(c.fraction), c.value) << c.fraction;
    callback->values[&block] = 127;
    float fraction = 0;
    EXPECT_TRUE(block.VstGetValue(&fraction));
    EXPECT_FLOAT_EQ(fraction, 1.0f);
    // Minimum and maximum are now both 0, so there is no span to divide by. The call must still
    // succeed and give 0.
    block.m_max = 0;
    EXPECT_TRUE(block.VstGetValue(&fraction));
    EXPECT_FLOAT_EQ(fraction, 0.0f);
}

}  // namespace
