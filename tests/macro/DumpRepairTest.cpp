// Tests of "KURZ", the Kurzweil dump repair: name widths, short-program warnings, layout
// conversions, the layer rebuild, slot placement, and that every change stays in its slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "helpers/FakeMacroHost.h"
#include "macro/ByteCode.h"
#include "macro/DumpRepair.h"

using namespace macro;
using namespace tvtest;

namespace {

constexpr int kName = 13;

// A bank of slotCount slots of slotSize bytes, and the registers and variables "KURZ" reads.
struct Dump {
    int slotSize;
    int slotCount;
    int received = 1;
    int slots = 1;
    int bank = 0;
    int format = kKurzweilFormatNibbles;
    int v16 = 0;
    int v17 = 0;
    int patchSize = 0;
    Bytes bytes = Bytes(size_t(slotSize) * size_t(slotCount), 0);

    BYTE* Slot(int i) { return bytes.data() + size_t(i) * size_t(slotSize); }
    // A program header: object number and object length, 7 bits a byte.
    void Header(int i, int object, int length)
    {
        BYTE* s = Slot(i);
        s[0] = 0xF0;
        s[7] = BYTE(object >> 7);
        s[8] = BYTE(object & 0x7F);
        s[9] = BYTE(length >> 14);
        s[10] = BYTE((length >> 7) & 0x7F);
        s[11] = BYTE(length & 0x7F);
    }
    void Name(int i, const std::string& name)
    {
        std::copy(name.begin(), name.end(), Slot(i) + kName);
        Slot(i)[kName + name.size()] = 0;
    }

    int Run(MacroRig& rig)
    {
        rig.m_data = bytes;
        rig.m_regs[kY] = slotSize;
        rig.m_regs[kZ] = received;
        rig.m_regs[kW] = slots;
        rig.m_regs[kX] = bank;
        rig.Var(16) = v16;
        rig.Var(17) = v17;
        rig.m_synth[SynthField::StorageFormat] = format;
        rig.m_synth[SynthField::PatchSize] = patchSize;
        const int rc = rig.Run(Asm().Op(OP_KURZ).End());
        bytes = rig.m_data;
        return rc;
    }
};

TEST(DumpRepair, NamesGetTheirFixedWidth)
{
    const struct {
        const char* name;
        std::string received;
        int v17;
        std::string fixed;
    } cases[] = {
        {"a five-letter name is filled with 27 spaces", "ABCDE", 0, "ABCDE" + std::string(27, ' ')},
        {"16 characters when V17 is set", "ABCDE", 1, "ABCDE" + std::string(11, ' ')},
        {"a longer name is cut", "ABCDEFGHIJKLMNOPQRST", 1, "ABCDEFGHIJKLMNOP"},
        {"a name of the width stays", std::string(32, 'N'), 0, std::string(32, 'N')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dump dump{100, 1};
        dump.v17 = c.v17;
        dump.Header(0, 0, 0);
        dump.Name(0, c.received);
        const int tail = kName + int(c.received.size()) + 1;
        for (int i = 0; i < 5; ++i)
            dump.Slot(0)[tail + i] = BYTE(0x21 + i);
        dump.Slot(0)[tail + 5] = 0xF7;

        MacroRig rig;
        EXPECT_EQ(dump.Run(rig), 0);
        const BYTE* s = dump.Slot(0);
        EXPECT_EQ(std::string(s + kName, s + kName + c.fixed.size()), c.fixed);
        const size_t end = kName + c.fixed.size();
        EXPECT_EQ(Bytes(s + end, s + end + 7), (Bytes{0, 0x21, 0x22, 0x23, 0x24, 0x25, 0xF7}));
        EXPECT_TRUE(rig.m_host.m_displayed.empty());
    }
}

TEST(DumpRepair, ShortProgramsAreReportedAndKept)
{
    const struct {
        const char* name;
        int format;
        int length;
        int f7;
        std::vector<std::string> shown;
    } cases[] = {
        {"format 6 expects 2L + 32", kKurzweilFormatNibbles, 100, 220,
         {"The patch \"" + std::string(32, 'N') +
          "\" (0) of the dump appears to have been\ntransmitted incorrectly from the instrument. "
          "This patch will not\ndisplay properly and should not be sent back to the "
          "instrument!\n\nBytes received = 220\nBytes expected = 232"}},
        {"seven bytes short is still whole", kKurzweilFormatNibbles, 100, 225, {}},
        {"format 16 expects 8L/7 + 33", kKurzweilFormatPacked, 70, 100,
         {"The patch \"" + std::string(32, 'N') +
          "\" (0) of the dump appears to have been\ntransmitted incorrectly from the instrument. "
          "This patch will not\ndisplay properly and should not be sent back to the "
          "instrument!\n\nBytes received = 100\nBytes expected = 113"}},
        {"another format is reported", 3, 100, 220, {"Warning! Invalid format for Kurzweil data!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dump dump{300, 1};
        dump.format = c.format;
        dump.Header(0, 0, c.length);
        dump.Name(0, std::string(32, 'N'));
        dump.Slot(0)[c.f7] = 0xF7;
        const Bytes before = dump.bytes;
        MacroRig rig;
        dump.Run(rig);
        EXPECT_EQ(rig.m_host.m_displayed, c.shown);
        EXPECT_EQ(dump.bytes, before);
    }
}

TEST(DumpRepair, ProgramsMoveToTheSlotOfTheirObjectNumber)
{
    const struct {
        int slots;
        int target;
    } cases[] = {{128, 2}, {64, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slots);
        Dump dump{40, 4};
        dump.slots = c.slots;
        dump.bank = 2;
        dump.Header(0, 203, 0);
        dump.Slot(0)[20] = 0x33;  // no F7: the first pass leaves the program alone
        const Bytes program(dump.Slot(0), dump.Slot(0) + 40);
        MacroRig rig;
        dump.Run(rig);
        EXPECT_EQ(Bytes(dump.Slot(c.target), dump.Slot(c.target) + 40), program);
        EXPECT_EQ(Bytes(dump.Slot(0), dump.Slot(0) + 40), Bytes(40, 0));
    }
}

TEST(DumpRepair, WithOneSlotOnlyTheLastProgramIsConvertedAndNothingMoves)
{
    Dump dump{420, 2};
    dump.received = 2;
    dump.slots = 1;
    dump.v16 = 1;
    dump.format = kKurzweilFormatPacked;
    for (int i = 0; i < 2; ++i) {
        dump.Header(i, 105, 0);
        dump.Slot(i)[kName + 9] = 8;   // logical byte 9: a program object
        dump.Slot(i)[kName + 10] = 3;  // logical byte 10: layout version 3
    }
    MacroRig rig;
    dump.Run(rig);
    EXPECT_EQ(dump.Slot(1)[kName + 10], 4);
    EXPECT_EQ(dump.Slot(0)[kName + 10], 3);
    EXPECT_EQ(dump.Slot(0)[8], 105 & 0x7F);
    EXPECT_EQ(dump.Slot(1)[8], 105 & 0x7F);
}

TEST(DumpRepair, OlderLayoutsAreConvertedInTurn)
{
    // Version 2 gets a 16-byte block before its layer, then version 3 moves up by 296.
    Dump dump{kName + 520, 1};
    dump.v16 = 1;
    dump.format = kKurzweilFormatPacked;
    dump.patchSize = 500;
    dump.Header(0, 0, 0);
    BYTE* logical = dump.Slot(0) + kName;
    logical[9] = 8;
    logical[10] = 2;
    logical[11] = 1;    // one layer
    logical[137] = 33;  // the layer's block
    logical[140] = 0x55;
    logical[160] = 0x66;
    logical[60] = 0x77;
    MacroRig rig;
    dump.Run(rig);
    logical = dump.Slot(0) + kName;
    EXPECT_EQ(logical[10], 4);
    EXPECT_EQ(logical[137 + 296], 33);
    EXPECT_EQ(logical[140 + 16 + 296], 0x55);
    EXPECT_EQ(logical[160 + 16 + 296], 0x66);
    EXPECT_EQ(logical[60 + 296], 0x77);
    EXPECT_EQ(Bytes(logical + 57, logical + 353), Bytes(296, 0));

    // Without V16 nothing is converted.
    Dump plain{kName + 520, 1};
    plain.format = kKurzweilFormatPacked;
    plain.patchSize = 500;
    plain.Slot(0)[kName + 9] = 8;
    plain.Slot(0)[kName + 10] = 2;
    const Bytes before = plain.bytes;
    MacroRig untouched;
    plain.Run(untouched);
    EXPECT_EQ(plain.bytes, before);
}

TEST(DumpRepair, LayersAreRebuiltIntoRecordsOf480Bytes)
{
    Dump dump{1300, 1};
    dump.v16 = 1;
    BYTE* s = dump.Slot(0);
    s[35] = 0x00;
    s[36] = 0x02;  // two layers
    size_t at = 719;
    auto segment = [&](int tag, int length, BYTE fill) {
        s[at] = BYTE(tag >> 4);
        s[at + 1] = BYTE(tag & 0x0F);
        for (int i = 2; i < length; ++i)
            s[at + size_t(i)] = fill;
        at += size_t(length);
    };
    segment(9, 32, 0xA1);   // order 0 at place 0
    segment(1, 16, 0xEE);   // dropped
    segment(16, 16, 0xB2);  // order 1 at place 32
    segment(9, 32, 0xC3);   // order 0 again: the second layer
    segment(0, 2, 0);       // the end
    s[at] = 0x99;           // after the end: copied behind the last segment

    MacroRig rig;
    dump.Run(rig);
    s = dump.Slot(0);
    EXPECT_EQ(s[719], 0x00);
    EXPECT_EQ(s[720], 0x09);
    EXPECT_EQ(s[750], 0xA1);
    EXPECT_EQ(s[751], 0x01);  // tag 16
    EXPECT_EQ(s[766], 0xB2);
    EXPECT_EQ(Bytes(s + 767, s + 1199), Bytes(432, 0));
    EXPECT_EQ(s[1200], 0x09);
    EXPECT_EQ(s[1230], 0xC3);
    EXPECT_EQ(s[1231], 0x00);  // the end tag, then the byte after it
    EXPECT_EQ(s[1233], 0x99);
}

TEST(DumpRepair, EveryChangeStaysInsideItsSlotAndTheBank)
{
    // A name that would push the program past its slot is left as it is.
    Dump narrow{30, 2};
    narrow.received = 2;
    narrow.Name(0, "A");
    narrow.Slot(0)[20] = 0xF7;
    narrow.Slot(1)[0] = 0x42;
    const Bytes before = narrow.bytes;
    MacroRig rig;
    EXPECT_EQ(narrow.Run(rig), 0);
    EXPECT_EQ(narrow.bytes, before);

    // More programs than the bank holds, and slots past its end, are not touched, quickly.
    Dump many{40, 2};
    many.received = 0x3FFFFFFF;  // however many the registers claim
    many.slots = 128;
    many.Header(1, 127, 0);  // slot 126 lies outside the bank
    const Bytes manyBefore = many.bytes;
    MacroRig rig2;
    EXPECT_EQ(many.Run(rig2), 0);
    EXPECT_EQ(many.bytes, manyBefore);

    // Slot sizes that leave no room for a name, and no programs, do nothing.
    for (int slotSize : {0, 13, -40}) {
        Dump tiny{40, 1};
        tiny.slotSize = slotSize;
        tiny.Name(0, "ABC");
        const Bytes tinyBefore = tiny.bytes;
        MacroRig rig3;
        tiny.Run(rig3);
        EXPECT_EQ(tiny.bytes, tinyBefore);
    }
    Dump none{40, 1};
    none.received = 0;
    none.Name(0, "ABC");
    none.Slot(0)[30] = 0xF7;
    const Bytes noneBefore = none.bytes;
    MacroRig rig4;
    none.Run(rig4);
    EXPECT_EQ(none.bytes, noneBefore);
}

}  // namespace
