// The base record "CTRL" and the compact record: sizes, flag bytes present, long names, the
// state a load sets, and lengths that do not match the bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/controls/helpers/ControlFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;
using tvtest::TestControl;

// The qualified calls bypass virtual dispatch, so the bytes are the base class's record alone,
// whatever the control's own type overrides.
Bytes SaveControl(VTControl& control)
{
    Bytes bytes(control.VTControl::SaveSize());
    control.VTControl::Save(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

class ControlRecordTest : public tvtest::ControlFixture {};

TEST_F(ControlRecordTest, EmptyNameAndHelpGiveA34ByteChunk)
{
    control->m_id = 0x0102;
    control->m_left = -2;
    const Bytes bytes = SaveControl(*control);
    ASSERT_EQ(bytes.size(), 34u);
    // The length after the tag is big-endian and leaves out the 8 bytes of tag and length: 34 - 8
    // = 26, or 0x1A. The id 0x0102 follows, high byte first.
    const unsigned char head[] = {'C', 'T', 'R', 'L', 0, 0, 0, 0x1A, 0x01, 0x02};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), Bytes(head, head + sizeof head));
    EXPECT_EQ(bytes[14], 0xFF);  // Left Edge -2, big-endian
    EXPECT_EQ(bytes[15], 0xFE);
    // The control's own fields are unchanged by the save.
    EXPECT_EQ(control->m_id, 0x0102);
}

TEST_F(ControlRecordTest, FlagBytesPresentAreReadAndOthersKeepTheirValues)
{
    TestControl source(*callback, 0);
    std::strcpy(source.m_name, "Cutoff");
    source.m_frameStyle = 3;
    source.m_lock = 1;
    source.m_excludeFromWindowSize = 1;
    source.m_htmlHelp = 2;
    source.m_initTransparency = 90;
    source.m_noKbdFocus = 1;
    const Bytes whole = SaveControl(source);
    struct Case {
        const char* name;
        int flags;  // flag bytes in the chunk
        int exclude, html, transparency, noKbd;
    };
    // The more flag bytes a chunk holds, the more fields come from it: two leave the exclusion and
    // HTML help at 0, four bring those in, six add the transparency and the keyboard flag. A
    // seventh byte changes nothing.
    const Case cases[] = {
        {"two flag bytes", 2, 0, 0, 0, 0},
        {"four flag bytes", 4, 1, 2, 0, 0},
        {"six flag bytes", 6, 1, 2, 90, 1},
        {"seven flag bytes", 7, 1, 2, 90, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The six flag bytes end the chunk. They are taken off and the first c.flags of them put
        // back; a seventh is filled with 0x55, so a loader that used it would show a wrong value.
        Bytes bytes(whole.begin(), whole.end() - 6);
        for (int i = 0; i < c.flags; ++i)
            bytes.push_back(i < 6 ? whole[whole.size() - 6 + static_cast<size_t>(i)] : 0x55);
        const unsigned body = static_cast<unsigned>(bytes.size() - 8);
        // The length has to follow the new size, or the case would test a damaged chunk instead of
        // a shorter one. Writing the low byte is enough because the body stays small: with six
        // flags it is 34 + 6 - 8 = 32.
        bytes[7] = static_cast<unsigned char>(body);
        TestControl loaded(*callback, 0);
        loaded.Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_STREQ(loaded.m_name, "Cutoff");
        EXPECT_EQ(loaded.m_frameStyle, 3);
        EXPECT_EQ(loaded.m_lock, 1);
        EXPECT_EQ(loaded.m_excludeFromWindowSize, c.exclude);
        EXPECT_EQ(loaded.m_htmlHelp, c.html);
        EXPECT_EQ(loaded.m_initTransparency, c.transparency);
        // The load also sets the current transparency from the initial one, so both are held to
        // the same number.
        EXPECT_EQ(loaded.m_transparency, c.transparency);
        EXPECT_EQ(loaded.m_noKbdFocus, c.noKbd);
    }
}

TEST_F(ControlRecordTest, A255CharacterNameRoundTrips)
{
    const std::string name(255, 'n');
    std::strcpy(control->m_name, name.c_str());
    std::strcpy(control->EditHelp(), "help");
    const Bytes bytes = SaveControl(*control);
    // The chunk is 293 bytes and its body 285, so the length no longer fits in one byte and its
    // second-lowest byte is tested too.
    EXPECT_EQ(bytes.size(), 34u + 255 + 4);
    TestControl loaded(*callback, 0);
    // Load takes a writable buffer, so the const record is copied before it is passed.
    Bytes copy = bytes;
    loaded.Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(std::string(loaded.m_name), name);
    EXPECT_STREQ(loaded.Help(), "help");
}

// The help text is kept apart and made on the first write: an empty one loaded or copied over
// a control that has one empties it, a copied one is carried.
TEST_F(ControlRecordTest, HelpTextsLoadAndCopyOverKeptOnes)
{
    TestControl empty(*callback, 0);
    Bytes bytes = SaveControl(empty);
    TestControl loaded(*callback, 0);
    // The old text is there first so that a load which skipped an empty help would leave it
    // visible.
    std::strcpy(loaded.EditHelp(), "old help");
    loaded.Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_STREQ(loaded.Help(), "");
    TestControl copied(*callback, 0);
    std::strcpy(copied.EditHelp(), "old help");
    copied.VTControl::Copy(empty, false, false);
    EXPECT_STREQ(copied.Help(), "");
    std::strcpy(empty.EditHelp(), "new help");
    TestControl fresh(*callback, 0);
    fresh.VTControl::Copy(empty, false, false);
    EXPECT_STREQ(fresh.Help(), "new help");
}

TEST_F(ControlRecordTest, LoadSetsHiddenFromCreateHiddenAndClearsSelected)
{
    for (int createHidden : {0, 1}) {
        TestControl source(*callback, 0);
        source.m_createHidden = static_cast<BYTE>(createHidden);
        Bytes bytes = SaveControl(source);
        TestControl loaded(*callback, 0);
        // Both fields start with the opposite of what is expected after the load, so a load that
        // left either alone would fail here.
        loaded.m_selected = 1;
        loaded.m_hidden = !createHidden;
        loaded.Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_EQ(loaded.m_hidden, createHidden);
        EXPECT_EQ(loaded.m_selected, 0);
    }
}

TEST_F(ControlRecordTest, ChunksThatClaimMoreThanTheyHoldAreReadAsFarAsTheyGo)
{
    std::strcpy(control->m_name, "Resonance");
    control->m_lock = 1;
    Bytes bytes = SaveControl(*control);
    // Cut inside the name: the name keeps what is there, the flags keep their values.
    Bytes cut(bytes.begin(), bytes.begin() + 30);
    // The name starts at byte 27, so 30 bytes hold three of its characters. The length field still
    // claims the whole chunk, and m_lock stays at the new control's 0 although the source had 1.
    TestControl loaded(*callback, 0);
    loaded.Load(cut.data(), static_cast<unsigned>(cut.size()));
    EXPECT_STREQ(loaded.m_name, "Res");
    EXPECT_EQ(loaded.m_lock, 0);

    // One wrong tag byte is enough to refuse the chunk, and it must be refused before any field is
    // set: the id keeps its 77.
    bytes[0] = 'X';
    TestControl refused(*callback, 0);
    refused.m_id = 77;
    refused.Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(refused.m_id, 77);
}

TEST_F(ControlRecordTest, TheCompactRecordCarriesOneBlockAndATail)
{
    control->Block().m_max = 99;
    std::strcpy(control->m_name, "Slide");
    const unsigned char tail[] = {1, 2, 3, 4};
    // The size adds up as 8 bytes of tag and length, the 34-byte base chunk, 5 for the name, 141
    // for the binding block and 4 for the tail, 192 in all. The length byte then holds 192 - 8 =
    // 184.
    const unsigned size = control->QuickSaveSize(&control->Block(), sizeof tail);
    EXPECT_EQ(size, 8u + 34 + 5 + 141 + 4);
    Bytes bytes(size);
    control->QuickSave(bytes.data(), size, "SLDR", &control->Block(), tail, sizeof tail);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "SLDR");
    EXPECT_EQ(bytes[7], size - 8);

    struct Case {
        const char* name;
        unsigned size;       // bytes given
        unsigned capacity;   // the type's tail
        int copied;
    };
    // QuickLoad returns how many tail bytes it copied, the smaller of what the record holds and
    // what the type has room for. With 192 bytes and room for 2 it is 2; with 191 bytes, 3 are
    // left; with 188, none. At 182 the cut falls inside the block, so nothing may be taken as a
    // tail.
    const Case cases[] = {
        {"whole", size, 4, 4},
        {"tail cut at the capacity", size, 2, 2},
        {"tail shorter than the type's", size - 1, 4, 3},
        {"tail missing", size - 4, 4, 0},
        // The block's length reaches past the record: its tail would start beyond the end.
        {"block cut short", size - 10, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes record(bytes.begin(), bytes.begin() + c.size);
        TestControl loaded(*callback, 1);
        unsigned char got[4] = {};
        EXPECT_EQ(loaded.QuickLoad(record.data(), c.size, "SLDR", &loaded.Block(), got, c.capacity),
                  c.copied);
        // The name lies before the block, so it is read in every case, however the end of the
        // record is cut.
        EXPECT_STREQ(loaded.m_name, "Slide");
        EXPECT_EQ(std::memcmp(got, tail, static_cast<size_t>(c.copied)), 0);
    }
    TestControl loaded(*callback, 1);
    unsigned char got[4] = {};
    loaded.QuickLoad(bytes.data(), size, "SLDR", &loaded.Block(), got, 4);
    EXPECT_EQ(loaded.Block().m_max, 99);
}

TEST_F(ControlRecordTest, ACompactRecordWithAnotherTagIsReportedAndNotRead)
{
    Bytes bytes(control->QuickSaveSize(&control->Block(), 0));
    control->QuickSave(bytes.data(), static_cast<unsigned>(bytes.size()), "TOGL",
                       &control->Block(), nullptr, 0);
    TestControl loaded(*callback, 1);
    loaded.m_id = 5;
    // A foreign tag gives -1, which a caller can tell from 0, the answer for a matching record
    // without tail bytes. The control keeps its id, and one message names the tag that was asked
    // for.
    EXPECT_EQ(loaded.QuickLoad(bytes.data(), static_cast<unsigned>(bytes.size()), "SLDR",
                               &loaded.Block(), nullptr, 0),
              -1);
    EXPECT_EQ(loaded.m_id, 5);
    ASSERT_EQ(tvtest::Alerts().size(), 1u);
    EXPECT_NE(tvtest::Alerts()[0].find("Error reading SLDR header"), std::string::npos);
}

}  // namespace
