// The macro byte code: operand encodings, instruction sizes for stepping, and the opcode and
// group tables.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "helpers/MacroTestSupport.h"
#include "macro/ByteCode.h"

using namespace macro;
using namespace macrotest;

namespace {

// Checked while compiling, so a member that is renamed or given another number stops the build
// before a test can run. SubOp turns a group opcode and a member name into the byte that follows
// the opcode: "OneShot" in group 52 gives 98.
static_assert(SubOp(OP_GROUP52, "OneShot") == 98);
static_assert(SubOp(OP_GROUP18, "GA") == 0 && SubOp(OP_GROUP18, "BankSel") == 33);
static_assert(SubOp(OP_GROUP53, "GPDEC") == 18);
// The operator table is indexed by the operator byte, so its order is part of the byte code: '@'
// must stand at 8 and '&' at 10, the bytes the compiler cases expect for "MW @ X" and "MX & 9".
static_assert(kMathOperators[MATH_COPY] == '@' && kMathOperators[MATH_AND] == '&');

// An index up to 127 takes one byte. Above that the first byte holds the low seven bits with bit 7
// set, and the second holds index / 128: 304 = 2 * 128 + 48 gives B0 02. The second byte uses all
// its eight bits, so 127 + 255 * 128 = 32767 is the largest index the form can carry. W, X, Y and
// Z take 0 to 3, hence V numbers are stored plus 4.
TEST(ByteCode, EncodesVariableOperandsInOneOrTwoBytes)
{
    struct Case {
        int index;
        const char* bytes;
    } const cases[] = {
        {0, "00"},        // W
        {3, "03"},        // Z
        {127, "7F"},      // V123
        {128, "80 01"},   // V124
        {304, "B0 02"},   // V300
        {4099, "83 20"},  // V4095
        {32767, "FF FF"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.index);
        BYTE bytes[2];
        const int length = WriteVar(test.index, bytes);
        EXPECT_EQ(std::vector<BYTE>(bytes, bytes + length), Hex(test.bytes));
        // Starts at a value no operand can give, so a read that leaves it unset fails the
        // comparison below.
        int index = -1;
        EXPECT_EQ(ReadVar(bytes, size_t(length), &index), length);
        EXPECT_EQ(index, test.index);
    }
    // A two-byte operand may carry an index below 128, and one byte short reads nothing.
    int index = -1;
    // 1 + 0 * 128 = 1: the reader goes by bit 7 of the first byte alone and accepts the longer
    // form of a small index.
    const BYTE wide[] = {0x81, 0x00};
    EXPECT_EQ(ReadVar(wide, 2, &index), 2);
    EXPECT_EQ(index, 1);
    // Bit 7 of 0x81 calls for a second byte that the given length leaves out, so the answer is 0
    // bytes read.
    EXPECT_EQ(ReadVar(wide, 1, &index), 0);
    EXPECT_EQ(ReadVar(wide, 0, &index), 0);
}

// The top bits tell the kind: bit 31 marks a register, otherwise bit 30 marks a V-variable,
// otherwise the value is a literal, which is why literals end at 3F FF FF FF. The index of a
// reference is its low 16 bits. A V number is stored here as it is, without the 4 that variable
// operands add: VariableLong(5) ends in 05.
TEST(ByteCode, EncodesLongOperandsBigEndianWithTheirKind)
{
    struct Case {
        uint32_t value;
        const char* bytes;
        char kind;  // 'R' register, 'V' V-variable, 'L' literal
        int index;
    } const cases[] = {
        {RegisterLong(0), "80 00 00 00", 'R', 0},
        {RegisterLong(3), "80 00 00 03", 'R', 3},
        {VariableLong(5), "40 00 00 05", 'V', 5},
        {1000, "00 00 03 E8", 'L', 0},
        {kMaxLiteral, "3F FF FF FF", 'L', 0},
        {0xC0001234u, "C0 00 12 34", 'R', 0x1234},  // bit 31 wins over bit 30
        {0x40FF0007u, "40 FF 00 07", 'V', 7},        // the second byte is ignored
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bytes);
        BYTE bytes[4];
        WriteLong(test.value, bytes);
        EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), Hex(test.bytes));
        EXPECT_EQ(ReadLong(bytes), test.value);
        EXPECT_EQ(IsRegisterLong(test.value), test.kind == 'R');
        EXPECT_EQ(IsVariableLong(test.value), test.kind == 'V');
        EXPECT_EQ(IsLiteralLong(test.value), test.kind == 'L');
        // A literal has no index; the 0 in those rows only fills the field.
        if (test.kind != 'L') {
            EXPECT_EQ(LongIndex(test.value), test.index);
        }
    }
    // A literal count tells how many bytes follow it in the code. A register or V count adds none,
    // so stepping goes on right after the long.
    EXPECT_EQ(InlineCount(3), 3u);
    EXPECT_EQ(InlineCount(RegisterLong(1)), 0u);
    EXPECT_EQ(InlineCount(VariableLong(3)), 0u);
}

struct SizeCase {
    const char* name;
    const char* code;  // hexadecimal; one instruction, possibly followed by more bytes
    // 0 marks an opcode that is refused; the loop over shorter prefixes then has nothing to try.
    size_t size;
};

// Sizes add up from the opcode, a member byte for groups, 4 for each long, 1 or 2 for each
// variable, and the inline bytes. "fill" is 1 + 4 + 4 + 2 = 11, and "VR two-byte" is 1 + 1 + 2 + 4
// = 8. Math takes a long after its operator, except for copy (08), which takes a variable. Bytes
// after the last bar of a "one instruction" row belong to whatever follows and must not be
// counted.
const SizeCase kSizeCases[] = {
    {"end", "FF", 1},
    {"transmit", "00 00000005", 5},
    {"block end", "07", 1},
    {"inline string of 3", "08 00000003 F0 41 F7 | 00", 8},
    {"register count", "08 80000003 | F0 41 F7", 5},
    {"V count", "08 40000003 | F0 41 F7", 5},
    {"empty string", "08 00000000 | 09", 5},
    {"fill", "0B 00000002 00000010 01 02", 11},
    {"checksum", "0A 01 02 00000001 00000002 00000003", 15},
    {"F, one-byte variable", "0C 7F 00000001", 6},
    {"F, two-byte variable", "0C 80 01 00000001", 7},
    {"RET", "14 02", 2},
    {"RET two-byte", "14 83 20", 3},
    {"IFQ", "21 00 00000001", 6},
    {"math", "0E 00 00 00000001", 7},
    {"math copy", "0E 81 02 08 81 02", 6},
    {"math copy short source", "0E 00 08 01", 4},
    {"math operator above 10", "0E 00 0B 00000001", 7},
    {"G none", "12 02", 2},
    {"G one", "12 00 00000001", 6},
    {"G two", "12 10 00000001 00000002", 10},
    {"G three", "12 04 00000001 00000002 00000003", 14},
    {"G past 33", "12 22 | 00000001", 2},
    {"math one", "28 00 00000001", 6},
    {"math two", "28 09 00000001 00000002", 10},
    {"math variable", "28 0D 80 01", 4},
    {"math none", "28 1A", 2},
    {"math unused", "28 1B | 00000001", 2},
    {"group 47", "2F 04 00000001 00000002", 10},
    {"group 48", "30 07 00000001", 6},
    {"VR", "32 00 05 00000001", 7},
    {"VR two-byte", "32 00 80 01 00000001", 8},
    {"VW", "32 01 00000001 05", 7},
    {"VW two-byte", "32 01 00000001 80 01", 8},
    {"indirection unused", "32 02 | 00000001", 2},
    {"group 51", "33 00 00000001 00000002 00000003", 14},
    {"group 52", "34 FF 00000001", 6},
    {"group 53", "35 00", 2},
    {"group 54", "36 00 00000001 00000002 00000003 00000004", 18},
    {"group 55", "37 00 00000001 00000002", 10},
    {"group 56", "38 00 00000001 00000002 00000003 00000004 00000005", 22},
    {"group 57", "39 00 00000001 00000002 00000003 00000004 00000005 00000006 00000007", 30},
    {"group 58", "3A 00 00000001 00000002 00000003 00000004 00000005 00000006", 26},
    {"opcode 13", "0D 00000000", 0},
    {"opcode 59", "3B", 0},
    {"opcode 254", "FE", 0},
};

TEST(ByteCode, SizesEveryInstructionAndRefusesOnesCutShort)
{
    for (const SizeCase& test : kSizeCases) {
        SCOPED_TRACE(test.name);
        const std::vector<BYTE> code = Hex(test.code);
        EXPECT_EQ(InstructionSize(code.data(), code.size()), test.size);
        // Any fewer bytes than the instruction needs: 0, with no read past them (each prefix
        // is its own heap block, watched by the address sanitizer).
        for (size_t available = 0; available < test.size; ++available) {
            SCOPED_TRACE(available);
            std::vector<BYTE> prefix(code.begin(), code.begin() + ptrdiff_t(available));
            EXPECT_EQ(InstructionSize(prefix.data(), prefix.size()), 0u);
        }
    }
    // A null pointer gives 0 even when the length claims there are bytes.
    EXPECT_EQ(InstructionSize(nullptr, 5), 0u);
}

TEST(ByteCode, KnowsExactlyTheValidOpcodes)
{
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const bool valid = code == OP_END || (code <= kLastOpcode && code != 13);
        const OpcodeInfo* info = FindOpcode(BYTE(code));
        // Must stop the test on a mismatch, because info is dereferenced below for valid codes.
        ASSERT_EQ(info != nullptr, valid);
        if (valid) {
            EXPECT_EQ(info->code, code);
        }
        EXPECT_EQ(FindGroup(BYTE(code)) != nullptr, IsGroup(BYTE(code)));
        // OP_END is valid but lies above kLastOpcode, so the range test keeps it from indexing
        // kOpcodes. A group opcode has no name there, since its names belong to its members.
        if (code <= kLastOpcode && valid) {
            EXPECT_EQ(kOpcodes[code].name == nullptr, IsGroup(BYTE(code)));
        }
    }
}

TEST(ByteCode, GroupTablesAreOrderedAndNamesUnique)
{
    // Counts the byte code's description gives for its longest lists.
    const std::map<int, size_t> documented = {
        {OP_GROUP52, 138}, {OP_GROUP53, 90}, {OP_GROUP55, 74}};
    // Kept across the groups, so a name may not appear in two of them either.
    std::set<std::string> seen;
    for (const GroupInfo& group : kGroups) {
        SCOPED_TRACE(int(group.opcode));
        int previous = -1;
        for (const SubOpName& member : group.names) {
            SCOPED_TRACE(member.name);
            // Numbers must rise but may leave gaps; starting from -1 lets the first member be 0.
            EXPECT_GT(member.number, previous);
            EXPECT_LE(member.number, group.lastSub);
            previous = member.number;
            EXPECT_STREQ(SubOpNameOf(group.opcode, member.number), member.name);
            // The compiler finds members by name without regard to case, so no two may
            // differ only in case.
            std::string upper(member.name);
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_TRUE(seen.insert(upper).second) << "name used twice";
        }
        // The last named member has to be lastSub itself, which also catches an empty table.
        EXPECT_EQ(previous, group.lastSub);
        if (documented.count(group.opcode) != 0) {
            EXPECT_EQ(group.names.size(), documented.at(group.opcode));
        }
    }
    // Numbers in a gap have no name, and neither has an opcode that is no group.
    EXPECT_EQ(SubOpNameOf(OP_GROUP47, 4), nullptr);
    EXPECT_EQ(SubOpNameOf(OP_GROUP52, 70), nullptr);
    EXPECT_EQ(SubOpNameOf(OP_T, 0), nullptr);
}

// Each letter is one operand in the order it is stored: L for a four-byte long, V for a variable
// of one or two bytes. Unnamed numbers are covered too: group 47 member 4 has no name but still
// takes "LL", so stepping can pass it.
TEST(ByteCode, GivesEveryGroupMemberItsOperands)
{
    struct Case {
        BYTE group;
        std::vector<int> subs;
        const char* operands;
    } const cases[] = {
        {OP_GROUP18, {2, 3, 5, 7, 10, 21, 22, 29, 30, 34, 255}, ""},
        {OP_GROUP18,
         {0, 1, 6, 9, 11, 12, 13, 17, 18, 19, 20, 23, 24, 25, 26, 27, 28, 31, 32, 33},
         "L"},
        {OP_GROUP18, {8, 15, 16}, "LL"},
        {OP_GROUP18, {4, 14}, "LLL"},
        {OP_GROUP40, {1, 2, 9, 15}, "LL"},
        {OP_GROUP40, {13, 14}, "V"},
        {OP_GROUP40, {26, 27, 255}, ""},
        {OP_GROUP40, {0, 3, 12, 16, 20, 23, 24, 25}, "L"},
        {OP_GROUP47, {0, 4, 23, 200}, "LL"},
        {OP_GROUP48, {0, 1, 9}, "L"},
        {OP_GROUP50, {0}, "VL"},
        {OP_GROUP50, {1}, "LV"},
        {OP_GROUP50, {2, 255}, ""},
        {OP_GROUP51, {0, 8, 32}, "LLL"},
        {OP_GROUP52, {0, 70, 149}, "L"},
        {OP_GROUP53, {0, 93}, ""},
        {OP_GROUP54, {0, 6}, "LLLL"},
        {OP_GROUP55, {0, 73}, "LL"},
        {OP_GROUP56, {0, 3}, "LLLLL"},
        {OP_GROUP57, {0, 2}, "LLLLLLL"},
        {OP_GROUP58, {0, 1}, "LLLLLL"},
    };
    for (const Case& test : cases) {
        for (int sub : test.subs) {
            SCOPED_TRACE(std::to_string(test.group) + "/" + std::to_string(sub));
            EXPECT_STREQ(GroupMemberOperands(test.group, BYTE(sub)), test.operands);
        }
    }
    // Null means the opcode is no group, which differs from "", a member without operands.
    EXPECT_EQ(GroupMemberOperands(OP_T, 0), nullptr);
}

}  // namespace
