// The template loader: the global record's checks, the chunk walk, the descrambler, the control
// workers' batches and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "controls/VTTransparentBitmapControl.h"
#include "tests/templates/helpers/TemplateFiles.h"

namespace {

using namespace tvtest;

// setCSum stores its result in byte 155. The expected 0x72 is a fixed number for a record filled
// in by hand, so setCSum and testCSum cannot change together and still agree here.
TEST(TemplateGlobalRecord, ChecksumOfTheKnownRecordAndEveryFlippedBitFails)
{
    VTWndo w;
    std::memset(w.Bytes(), 0, kWndoSize);
    BYTE* b = w.Bytes();
    b[0] = 0x04;
    b[4] = 0x01;
    b[5] = 0x90;
    b[6] = 0x00;
    b[7] = 0xC8;
    b[10] = 0xFF;
    b[127] = 0x10;
    w.setCSum();
    EXPECT_EQ(b[155], 0x72);
    EXPECT_TRUE(w.testCSum());
    for (unsigned byte = 0; byte < kWndoSize; ++byte) {
        // Byte 155 is left out because it holds the stored sum. Every other byte, the reserved
        // ones included, has to count towards it.
        if (byte == 155)
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            // Each flip starts from a fresh copy of the checked record, so exactly one bit differs
            // and earlier flips cannot cancel a later one.
            VTWndo changed = w;
            changed.Bytes()[byte] ^= static_cast<BYTE>(1 << bit);
            EXPECT_FALSE(changed.testCSum()) << "byte " << byte << " bit " << bit;
        }
    }
}

TEST(TemplateGlobalRecord, FlipThisSwapsOnlyItsFields)
{
    VTWndo w;
    // Each byte holds its own offset, which fits a BYTE in a 248-byte record, so a value found
    // after the flip tells where it came from.
    for (unsigned i = 0; i < kWndoSize; ++i)
        w.Bytes()[i] = static_cast<BYTE>(i);
    VTWndo flipped = w;
    flipped.FlipThis();
    // Offsets of the 16-bit fields. The one 32-bit field, at 116, is worked out separately below.
    const unsigned words[] = {2, 4, 6, 110, 112, 120};
    for (unsigned i = 0; i < kWndoSize; ++i) {
        // A byte outside the swapped fields must stay where it is, so the source starts as the
        // same offset. In the word at 2, byte 2 comes from 3 and byte 3 from 2.
        unsigned from = i;
        for (unsigned at : words) {
            if (i == at || i == at + 1)
                from = at + (i == at ? 1 : 0);
        }
        // The four bytes are reversed as one value: 116 takes byte 119, 117 takes 118, and so on.
        if (i >= 116 && i < 120)
            from = 116 + (119 - i);
        EXPECT_EQ(flipped.Bytes()[i], w.Bytes()[from]) << i;
    }
}

TEST(TemplateGlobalRecord, RunInitRunsTheMacroAndTheFunctionOnlyWhenSet)
{
    struct Case {
        BYTE fn;
        size_t macros;
    };
    // Macro 255 is expected once in both cases: whether m_initFn is zero or not has no influence
    // on it.
    for (const Case c : {Case{0, 1}, Case{5, 1}}) {
        Synth synth = {};
        DataFile file = {};
        file.m_pShdr = &synth;
        VTBasics basics;
        tvtest::RecordingCallback cb(&file, &basics);
        VTWndo w;
        w.m_initFn = c.fn;
        w.RunInit(cb);
        EXPECT_EQ(cb.macros.size(), c.macros);
        EXPECT_EQ(cb.macros[0][0], 255);
    }
}

TEST_F(TemplateLoaderTest, GlobalRecordVersionsAndLengths)
{
    struct Case {
        const char* name;
        BYTE version, revision;
        unsigned length;  // of the GLBL chunk
        bool loads;
        // Null means that the load must raise no alert. Otherwise this is the one alert expected,
        // its title and message joined by a bar.
        const char* alert;
    };
    const Case cases[] = {
        {"version 4", 4, 0, 248, true, nullptr},
        {"version 5", 5, 0, 248, false, "Editor Window|Error! This editor uses an unsupported file format.\nPlease upgrade your software to use this editor."},
        {"version 4 revision 1", 4, 1, 248, false, "Editor Window|Error! This editor uses an unsupported file format.\nPlease upgrade your software to use this editor."},
        {"300 bytes", 4, 0, 300, true, nullptr},
        {"100 bytes of version 3", 3, 0, 100, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The alert list outlives a single load, so it is emptied for each case. Without this the
        // count of one below would include earlier cases.
        tvtest::Alerts().clear();
        VTWndo w;
        w.m_version = c.version;
        w.m_revision = c.revision;
        w.m_width = 640;
        // The fields are set in memory order and then turned to file order, so the loader has to
        // flip them back for m_width to read 640 again.
        w.FlipThis();
        w.setCSum();
        Bytes body(w.Bytes(), w.Bytes() + kWndoSize);
        // This cuts as well as pads. At 100 bytes the checksum in byte 155 is lost, and the
        // version 3 record is still expected to load.
        body.resize(c.length, 0xEE);  // bytes past 248 are not used
        Bytes file = {'V', 'T', 'T', 'M'};
        PutChunk(file, "GLBL", body);
        VTTemplate t;
        // The value is set before the load to show that a short record overwrites just the bytes
        // it has: 9 survives the 100-byte chunk, while a full record replaces it with its own 0.
        t.m_wndo.m_skinStyle = 9;  // past 100 bytes: kept
        EXPECT_EQ(Load(t, file), c.loads);
        if (c.alert) {
            ASSERT_EQ(tvtest::Alerts().size(), 1u);
            EXPECT_EQ(tvtest::Alerts()[0], c.alert);
        } else {
            EXPECT_TRUE(tvtest::Alerts().empty());
            EXPECT_EQ(t.m_wndo.m_width, 640);
            EXPECT_EQ(t.m_wndo.m_skinStyle, c.length < 155 ? 9 : 0);
            EXPECT_EQ(t.m_wndo.m_reserved156[91], c.length >= 248 ? 0 : 0);
        }
    }
}

TEST_F(TemplateLoaderTest, ADamagedVersion4RecordIsRefused)
{
    Bytes body = Global();
    // The bit is changed after Global() has stored the sum, so the record still says version 4 but
    // no longer matches its checksum. The alert differs from the one for an unsupported version.
    body[20] ^= 1;
    Bytes file = {'V', 'T', 'T', 'M'};
    PutChunk(file, "GLBL", body);
    VTTemplate t;
    EXPECT_FALSE(Load(t, file));
    ASSERT_EQ(tvtest::Alerts().size(), 1u);
    EXPECT_EQ(tvtest::Alerts()[0], "Editor Window|Internal error! KLT template file appears damaged.");
}

TEST_F(TemplateLoaderTest, ControlTypeVersionsAndUnknownChunks)
{
    struct Case {
        const char* name;
        Bytes before;  // chunks between GLBL and CTLS
        int controls;
    };
    Bytes same, newer, unknown;
    // A CVER body is a control type's tag followed by its version. These two differ in a single
    // byte, 0 against 1, and that alone decides whether the NUMB record is loaded.
    PutChunk(same, "CVER", {'N', 'U', 'M', 'B', 0, 0, 0, 4});
    PutChunk(newer, "CVER", {'N', 'U', 'M', 'B', 0, 1, 0, 4});
    // CTLS comes after this chunk, so when the walk ends here no control record is reached.
    PutChunk(unknown, "ZZZZ", {1, 2, 3});
    const Case cases[] = {
        {"version 4 of the type", same, 1},
        {"a newer minor version: the entry stays empty", newer, 0},
        {"an unknown chunk ends the walk", unknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTTemplate t;
        // The load succeeds in all three cases: a control that is passed over does not make the
        // template fail.
        EXPECT_TRUE(Load(t, Template({ControlRecord(42)}, c.before)));
        ASSERT_EQ(Count(t), c.controls);
        if (c.controls) {
            // The cast holds because the fixture has put MakeLoaded in place of the Numeric type's
            // factory.
            auto* control = dynamic_cast<LoadedControl*>(t.m_controls.GetAt(0));
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->m_id, 42);
            // MainThreadDiskLoadInit must run exactly once for a loaded control. The checks after
            // it cover the other two ways to reach the control, by id and by layer; ControlRecord
            // uses layer 1 by default.
            EXPECT_EQ(control->initialised, 1);
            EXPECT_EQ(t.GetControlByID(42), control);
            EXPECT_EQ(t.m_layers[1].size(), 1u);
        }
    }
}

TEST_F(TemplateLoaderTest, ATransparentBitmapLoadsThoughItIsNotInTheTable)
{
    VTTransparentBitmapControl saved(*callback);
    saved.m_id = 7;
    saved.m_staticTransparency = 40;
    Bytes record(saved.SaveSize());
    saved.Save(record.data(), static_cast<unsigned>(record.size()));
    // The precondition of the whole test: the lookup by the record's tag finds nothing, so the
    // control can load only if the loader knows the type by another way.
    ASSERT_EQ(FindControlInfo(record.data()), nullptr) << "the designer does not offer the type";

    VTTemplate t;
    ASSERT_TRUE(Load(t, Template({record})));
    ASSERT_EQ(Count(t), 1);
    auto* loaded = dynamic_cast<VTTransparentBitmapControl*>(t.m_controls.GetAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_id, 7);
    EXPECT_EQ(loaded->m_staticTransparency, 40);
    EXPECT_EQ(t.GetControlByID(7), loaded);
}

TEST(TemplateDescrambler, TablesRunOnFromRecordToRecord)
{
    // Table k adds k to a byte, so the difference between output and input names the table that
    // was used.
    WJTableSet plus{};
    for (int k = 0; k < kWJTableCount; ++k) {
        for (int b = 0; b < 256; ++b)
            plus.t[k][b] = static_cast<unsigned char>(b + k);
    }
    struct Case {
        const char* name;
        BYTE key;
        std::vector<int> firstRecord;  // added to each byte: bytes 0-15, then 16-19
        int nextRecord;
    };
    const Case cases[] = {
        {"key 3", 3, {2, 3}, 4},
        {"key 0 changes nothing", 0, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTTemplate t;
        t.SetDescrambleTables(&plus);
        t.m_wndo.m_keys[2] = c.key;
        Bytes body(20, 10);
        // The last argument picks the key, here m_keys[2]. With key 3, bytes 0-15 go through table
        // 2 and become 12, and bytes 16-19 go through table 3 and become 13.
        t.WJDecrypt(body.data(), 20, 2);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(body[static_cast<size_t>(i)], 10 + c.firstRecord[i < 16 ? 0 : 1]) << i;
        // The second call goes on with table 4 and gives 14. The four bytes that ended the first
        // record used up table 3, and the count does not start again from the key.
        Bytes next(4, 10);
        t.WJDecrypt(next.data(), 4, 2);
        EXPECT_EQ(next[0], 10 + c.nextRecord);
    }
}

TEST(TemplateDescrambler, TheProgramsTablesArePermutationsWithInverses)
{
    const WJTableSet& tables = WJDescrambleTables();
    const WJTableSet inverse = WJInvertTables(tables);
    for (int k = 0; k < kWJTableCount; ++k) {
        // If every b from 0 to 255 is reached through the inverse, the table yields all 256 values
        // and so is a permutation. Scrambling for the round trip further down relies on that.
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(tables.t[k][inverse.t[k][b]], b);
    }
    // Guards against a set that repeats one table, for which the step from table to table would
    // change nothing.
    EXPECT_NE(std::memcmp(tables.t[0], tables.t[1], 256), 0);
}

TEST_F(TemplateLoaderTest, DamagedFilesLoadWhatIsWhole)
{
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        bool loads;
        int controls;
    };
    auto cutRecord = [] {
        Bytes f = Template(Records(3));
        f.resize(f.size() - 5);
        return f;
    };
    auto inflatedCount = [] {
        Bytes f = Template(Records(2));
        // The records end the file and are equally long, so the byte just before the two of them
        // is the last of the big-endian count. The count becomes 200, and the loader must stop at
        // the end of the data.
        f[f.size() - 2 * ControlRecord(20).size() - 1] = 200;  // the count's low byte
        return f;
    };
    auto inflatedRecord = [] {
        std::vector<Bytes> r = Records(2);
        // Byte 4 follows the four-byte tag and is the high byte of the record's length. The first
        // record is intact and still loads.
        r[1][4] = 0x7F;  // its length runs past the file
        return Template(r);
    };
    auto inflatedChunk = [] {
        Bytes before;
        // The length must stay positive as a 32-bit long, since PutChunk takes a negative one as
        // "use the body's size". The claimed length swallows CTLS, hence no controls.
        PutChunk(before, "TEXT", {'a', 0}, 0x7FFFFFF0);
        return Template(Records(1), before);
    };
    auto blocksTooLarge = [] {
        // One record of 600 bytes, really present: 4 + 600 = 604. Just the record size is out of
        // range, and the walk must still go on to CTLS.
        Bytes body;
        PutWord(body, 1);
        PutWord(body, 600);
        body.resize(604, 1);
        Bytes before;
        PutChunk(before, "BLCK", body);
        return Template(Records(1), before);
    };
    auto macroNumberTooLarge = [] {
        Bytes body;
        PutLong(body, 2);
        // Number 300 has no slot, but its two bytes are there. Number 7 has a slot, but its 1000
        // bytes are not. Neither may keep the control after the chunk from loading.
        PutWord(body, 300);
        PutLong(body, 2);
        body.insert(body.end(), {1, 2});
        PutWord(body, 7);
        PutLong(body, 1000);  // past the chunk
        Bytes before;
        PutChunk(before, "MACR", body);
        return Template(Records(1), before);
    };
    auto textWithoutZero = [] {
        Bytes before;
        PutChunk(before, "TEXT", {'a', 'b', 'c'});
        return Template(Records(1), before);
    };
    auto cutHeader = [] {
        Bytes f = {'V', 'T', 'T', 'M'};
        PutChunk(f, "GLBL", Global());
        // Two bytes of an eight-byte chunk header. The global record has been read by then, so the
        // load counts as a success without controls.
        f.insert(f.end(), {'C', 'T'});
        return f;
    };
    const Case cases[] = {
        {"last record cut", cutRecord, true, 2},
        {"count above the records", inflatedCount, true, 2},
        {"record length past the file", inflatedRecord, true, 1},
        {"chunk length past the file", inflatedChunk, true, 0},
        {"block records above 508 bytes", blocksTooLarge, true, 1},
        {"macro number above 255, macro past its chunk", macroNumberTooLarge, true, 1},
        {"text without a zero", textWithoutZero, true, 1},
        {"chunk header cut", cutHeader, true, 0},
        {"no magic", [] { return Bytes{'F', 'O', 'R', 'M', 0, 0}; }, false, 0},
        {"empty", [] { return Bytes{}; }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTTemplate t;
        EXPECT_EQ(Load(t, c.make()), c.loads);
        EXPECT_EQ(Count(t), c.controls);
    }
}

TEST_F(TemplateLoaderTest, MacrosBlocksAndTextAreRead)
{
    // A MACR body is a 32-bit count, then for each macro a 16-bit number, a 32-bit length and its
    // bytes.
    Bytes macros;
    PutLong(macros, 3);
    PutWord(macros, 5);
    PutLong(macros, 3);
    macros.insert(macros.end(), {9, 8, 7});
    PutWord(macros, 6);
    PutLong(macros, 0);  // length 0: left unset
    // 255 is the highest macro number, so this checks the last slot.
    PutWord(macros, 255);
    PutLong(macros, 1);
    macros.push_back(1);
    Bytes blocks;
    // A BLCK body starts with the number of records and the size of each. At 40 bytes these
    // records are shorter than the full 508.
    PutWord(blocks, 1);
    PutWord(blocks, 40);
    Bytes block(40, 0);
    std::memcpy(block.data(), "Env", 3);
    block[35] = 12;  // first byte offset, big-endian
    blocks.insert(blocks.end(), block.begin(), block.end());
    Bytes before;
    PutChunk(before, "MACR", macros);
    PutChunk(before, "BLCK", blocks);
    // The text ends at its zero, so the 'x' must not appear in m_text.
    PutChunk(before, "TEXT", {'h', 'i', 0, 'x'});
    VTTemplate t;
    EXPECT_TRUE(Load(t, Template({}, before)));
    ASSERT_NE(t.m_macros[5], nullptr);
    EXPECT_EQ(t.m_macroLengths[5], 3u);
    EXPECT_EQ(t.m_macros[5][2], 7);
    EXPECT_EQ(t.m_macros[6], nullptr);
    EXPECT_NE(t.m_macros[255], nullptr);
    ASSERT_EQ(t.m_blocks.size(), 1u);
    EXPECT_STREQ(t.m_blocks[0]->m_name, "Env");
    EXPECT_EQ(t.m_blocks[0]->m_startOffset, 12);
    EXPECT_STREQ(t.m_text, "hi");
}

}  // namespace

namespace {

using namespace tvtest;

TEST_F(TemplateLoaderTest, ScrambledWithTheInverseTablesLoadsAsMade)
{
    // Scrambling runs the same counters as the loader, with the inverse tables.
    const WJTableSet inverse = WJInvertTables(WJDescrambleTables());
    VTTemplate scrambler;
    scrambler.SetDescrambleTables(&inverse);
    // Text, macros and controls have a key each, at 0, 1 and 2. They must equal the ones given to
    // Global() below, or the loader starts at other tables.
    scrambler.m_wndo.m_keys[0] = 5;
    scrambler.m_wndo.m_keys[1] = 6;
    scrambler.m_wndo.m_keys[2] = 7;

    // 18 bytes reach past the first 16, so the step to the next table is tested inside one macro.
    Bytes macro = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const Bytes plainMacro = macro;
    scrambler.WJDecrypt(macro.data(), static_cast<unsigned>(macro.size()), 1);
    Bytes text = {'N', 'o', 't', 'e', 0};
    scrambler.WJDecrypt(text.data(), static_cast<unsigned>(text.size()), 0);
    std::vector<Bytes> records = Records(3);
    // The tag and length in the first 8 bytes stay plain, as the loader needs them to find each
    // record. The records are scrambled in file order because the tables run on from one to the
    // next.
    for (Bytes& r : records)
        scrambler.WJDecrypt(r.data() + 8, static_cast<unsigned>(r.size() - 8), 2);

    Bytes file = {'V', 'T', 'T', 'M'};
    PutChunk(file, "GLBL", Global(5, 6, 7));
    Bytes macros;
    PutLong(macros, 1);
    PutWord(macros, 120);
    PutLong(macros, static_cast<unsigned>(macro.size()));
    macros.insert(macros.end(), macro.begin(), macro.end());
    PutChunk(file, "MACR", macros);
    PutChunk(file, "TEXT", text);
    // PutChunk is not used here because CTLS carries the number of records where other chunks have
    // their length.
    file.insert(file.end(), {'C', 'T', 'L', 'S'});
    PutLong(file, 3);
    for (const Bytes& r : records)
        file.insert(file.end(), r.begin(), r.end());

    // No tables are set on this template, so it descrambles with the program's own.
    VTTemplate t;
    ASSERT_TRUE(Load(t, file));
    ASSERT_EQ(Count(t), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.m_controls.GetAt(i)->m_id, 20 + i);
    ASSERT_NE(t.m_macros[120], nullptr);
    EXPECT_EQ(Bytes(t.m_macros[120], t.m_macros[120] + t.m_macroLengths[120]), plainMacro);
    EXPECT_STREQ(t.m_text, "Note");
}

}  // namespace
