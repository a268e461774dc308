// The macro uncompiler: the text of each form, indentation, buffer splitting, errors, bounded
// reading of malformed byte code, and bytes to text to bytes over every opcode and member.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "hostshim/MsgBox.h"
#include "helpers/MacroTestSupport.h"
#include "macro/ByteCode.h"
#include "macro/Compiler.h"
#include "macro/Uncompiler.h"

using namespace macro;
using namespace macrotest;

namespace {

// A buffer that received an empty text reads back as "", while one that was not written reads back
// as a run of these marks, so the two outcomes can be told apart.
constexpr char kUntouched = '#';  // what the buffers hold before the call

// What one call of SynUnCompile left behind: its return value, the text buffers and the message
// boxes caught while it ran.
struct Uncompiled {
    int result = 0;
    std::vector<std::string> buffers;  // each up to its NUL, or all kUntouched
    std::vector<std::string> boxes;
};

// `length` < 0: the size of the code.
Uncompiled Uncompile(const std::vector<BYTE>& code, int count = 1, int capacity = 29999,
                     int length = -1)
{
    // The uncompiler is told `capacity`, but each buffer has one byte more, because the closing
    // NUL is not counted in the capacity. With capacity 0 and only an end byte, the NUL still has
    // its place.
    std::vector<std::vector<char>> storage(size_t(count),
                                           std::vector<char>(size_t(capacity) + 1, kUntouched));
    std::vector<char*> lines;
    for (auto& buffer : storage)
        lines.push_back(buffer.data());
    // An exact-size heap copy, so that a read past the code is caught by the address sanitizer.
    std::vector<BYTE> copy(code);
    // Must exist before the call, since the boxes raised by SynUnCompile are read from it
    // afterwards.
    AlertCatcher alerts;
    Uncompiled out;
    // An explicit `length` shorter than the code lets a case cut a statement off in the middle.
    // Empty code is passed as a null pointer with length 0.
    out.result = SynUnCompile(lines.data(), count, capacity, copy.empty() ? nullptr : copy.data(),
                              length < 0 ? int(copy.size()) : length);
    for (auto& buffer : storage) {
        // Without a NUL, find returns the end, so an untouched buffer becomes a string of capacity
        // + 1 marks.
        const auto end = std::find(buffer.begin(), buffer.end(), '\0');
        out.buffers.emplace_back(buffer.begin(), end);
    }
    out.boxes = alerts.m_texts;
    // Checked here so that each test using this helper also checks the caption; without a box the
    // loop does nothing.
    for (const std::string& caption : alerts.m_captions)
        EXPECT_EQ(caption, "DE Rivevedizo Revuriz");
    return out;
}

// Compiles text buffers as the uncompiler left them; an empty vector after an error.
std::vector<BYTE> Recompile(const std::vector<std::string>& buffers)
{
    // These pointers refer into `buffers`, which therefore has to stay unchanged until SynCompile
    // returns.
    std::vector<const char*> lines;
    for (const std::string& buffer : buffers)
        lines.push_back(buffer.c_str());
    std::vector<BYTE> dest(30000);
    AlertCatcher alerts;
    const int length = SynCompile(lines.data(), int(lines.size()), 0, dest.data(), 30000);
    // The message picks the first box text only if there is one, because indexing an empty vector
    // would be undefined.
    EXPECT_TRUE(alerts.m_texts.empty()) << (alerts.m_texts.empty() ? "" : alerts.m_texts[0]);
    // Cuts the destination to the length returned, so that callers can compare the whole vector
    // with the original code, end byte included.
    dest.resize(size_t(length));
    return dest;
}

// One row for WritesTheTextOfEachForm. The bars in `code` only set statements apart for the
// reader.
struct TextCase {
    const char* name;
    const char* code;  // hexadecimal
    const char* text;
};

// A long operand is a literal up to 3FFFFFFF, a V reference from 40000000 or a register from
// 80000000. A variable operand is an index in which 0 to 3 are W to Z and n + 4 is Vn. An index
// above 127 takes two bytes, the low seven bits first with the top bit set: 81 02 is 1 + 2 * 128 =
// 257, which is V253. Indentation follows each line break at the level then in force, so a closing
// "]" still stands at the inner level and a block left open ends the text with spaces.
const TextCase kTextCases[] = {
    // The cases the translation is defined by.
    {"end byte alone", "FF", ""},
    {"loop", "04 00000003 | 00 00000005 | 07 | FF", "L 3 [ \r\n  T 5 \r\n  ] \r\n"},
    {"zero length left out", "00 00000000 FF", "T \r\n"},
    {"two-byte target", "0E 81 02 07 40 00 00 0A FF", "MV253 = V10 \r\n"},
    {"register past Z", "00 80000004 FF", "T [ \r\n"},
    // Operands.
    {"registers", "15 80000000 80000003 FF", "DR W Z \r\n"},
    {"V reference", "16 40000FFF FF", "DS V4095 \r\n"},
    {"literal", "22 3FFFFFFF FF", "MACRO 1073741823 \r\n"},
    {"variables", "14 00 | 14 7F | 14 80 01 | 14 FF FF FF",
     "RET W \r\nRET V123 \r\nRET V124 \r\nRET V32763 \r\n"},
    // Forms.
    {"zero kept", "02 00000000 | 06 00000000 | 2D 00000000 FF", "C 0 \r\nD 0 \r\nTIMEOUT 0 \r\n"},
    {"zero left out of every length", "01 00000000 | 03 00000000 | 10 00000000 | 11 00000000 FF",
     "R \r\nB \r\nTR \r\nRB \r\n"},
    {"inline string", "08 00000003 F0 41 F7 FF", "S 3 { F0 41 F7 } \r\n"},
    {"register count has no bytes", "08 80000001 | 09 FF", "S X { } \r\nA \r\n"},
    {"fill", "0B 00000002 0000000A 01 02 FF", "FA 2 10 { 01 02 } \r\n"},
    {"checksum", "0A 01 1A 00000003 00000004 00000005 FF", "K 01 1A 3 4 5 \r\n"},
    {"F joined", "0C 05 0000000B | 13 01 00000001 FF", "FV1 11 \r\nFR X 1 \r\n"},
    {"math copy", "0E 00 08 81 02 FF", "MW @ V253 \r\n"},
    {"G forms", "12 00 00000001 | 12 10 00000001 00000002 | 12 02 | 12 15 FF",
     "GA 1 \r\nGHB 1 2 \r\nGN \r\nGL2 \r\n"},
    {"group 18 names", "12 12 00000001 | 12 1D | 12 21 00000002 FF",
     "LS 1 \r\nBANKEDIT \r\nBankSel 2 \r\n"},
    {"shared numbers",
     "35 1D | 37 3F 00000001 00000002 | 28 14 00000003 |"
     " 36 06 00000001 00000002 00000003 00000004 FF",
     "SetSysXAccept \r\nSetDataOnly 1 2 \r\nLOG 3 \r\nGrpCopy 1 2 3 4 \r\n"},
    {"spellings", "34 38 00000001 | 37 3D 00000001 00000002 | 35 45 FF",
     "SyxElementBytes 1 \r\nCtlToTag 1 2 \r\nFCFileSize \r\n"},
    {"V groups", "30 01 00000001 | 32 00 05 00000002 | 32 01 00000003 80 01 FF",
     "VL 1 \r\nVR V1 2 \r\nVW 3 V124 \r\n"},
    {"math member with a variable", "28 0D 02 FF", "INT Y \r\n"},
    // Members without a name.
    {"unnamed math member", "28 1B | 09 FF", "\r\nA \r\n"},
    {"unnamed indirection", "32 02 | 09 FF", "\r\nA \r\n"},
    {"group 18 past its names", "12 22 | 09 FF", "\r\nA \r\n"},
    {"group 47 member 4", "2F 04 00000007 00000008 | 09 FF", "GETVAL 7 \r\nA \r\n"},
    {"unnamed two-value member", "2F 1E 00000001 00000002 FF", "1 2 \r\n"},
    {"unnamed variable-set member", "30 05 00000009 FF", "9 \r\n"},
    {"unnamed three-value member", "33 08 00000001 00000002 00000003 FF", "1 2 3 \r\n"},
    {"unnamed no-operand member", "35 1F | 09 FF", "\r\nA \r\n"},
    {"other member of 58", "3A 01 00000001 00000002 00000003 00000004 00000005 00000006 FF",
     "1 2 3 4 5 6 \r\n"},
    {"UNUSED", "3A 00 00000001 00000002 00000003 00000004 00000005 00000006 FF",
     "UNUSED 1 2 3 4 5 6 \r\n"},
    // Indentation.
    {"conditional block", "17 00 | 00 00000005 | 26 FF", "IF W \r\n  T 5 \r\n  IFX \r\n"},
    {"IFE closes every level", "04 00000002 | 17 00 | 1B 01 | 19 | 00 00000001 FF",
     "L 2 [ \r\n  IF W \r\n    IFL X \r\n      IFE \r\nT 1 \r\n"},
    {"levels never below 0", "07 | 26 | 07 FF", "] \r\nIFX \r\n] \r\n"},
    {"valued conditionals indent", "21 00 00000001 | 2E 01 00000002 | 09 FF",
     "IFQ W 1 \r\n  IFNQ X 2 \r\n    A \r\n    "},
    // Malformed byte code: marked, or ended where the bytes end.
    {"operator above 10", "0E 00 0B 00000005 FF", "MW ?11 5 \r\n"},
    {"no end byte", "00 00000005", "T 5 \r\n"},
    {"no bytes", "", ""},
};

// Compares the full text, including the space after each word and the line breaks. The rows run in
// one process, and a row that leaves blocks open is followed by rows that start without
// indentation, so SynUnCompile has to begin at level 0 each time.
TEST(Uncompiler, WritesTheTextOfEachForm)
{
    for (const TextCase& test : kTextCases) {
        // Names the failing row in the output, since the expectations below are shared by the
        // whole table.
        SCOPED_TRACE(test.name);
        const Uncompiled out = Uncompile(Hex(test.code));
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.buffers[0], test.text);
        EXPECT_TRUE(out.boxes.empty());
    }
}

// The width aimed at is the code length divided by the number of buffers. The uncompiler moves on
// to the next buffer after the statement that reaches this width, so statements are not split
// between buffers.
TEST(Uncompiler, SpreadsLinesOverTheBuffersByLineWidth)
{
    std::vector<BYTE> code;
    for (int i = 0; i < 20; ++i) {
        const std::vector<BYTE> transmit = Hex("00 00000005");
        code.insert(code.end(), transmit.begin(), transmit.end());
    }
    // Twenty statements of five bytes and this end byte make 101 bytes. The first call below
    // passes only 60 of them, which is twelve statements without an end byte.
    code.push_back(OP_END);
    // Six characters in the text, against five bytes in the code; the fill counts below follow
    // from the six.
    const std::string line = "T 5 \r\n";
    const auto lines = [&line](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += line;
        return text;
    };

    // Length 60 over three buffers: width 20, so four statements fill a buffer.
    const Uncompiled twelve = Uncompile(std::vector<BYTE>(code.begin(), code.begin() + 60), 3, 200);
    EXPECT_EQ(twelve.result, 0);
    // Three statements are 18 characters, still under 20, so a fourth is added. At 24 the next
    // buffer begins.
    EXPECT_EQ(twelve.buffers, (std::vector<std::string>{lines(4), lines(4), lines(4)}));

    // Width 101 / 3 = 33: six statements a buffer; the last buffer takes the rest.
    const Uncompiled twenty = Uncompile(code, 3, 200);
    // Five statements are 30 characters, under 33, and the sixth brings 36. Two buffers take
    // twelve statements and the remaining eight go to the last one, past its width but within its
    // capacity.
    EXPECT_EQ(twenty.buffers, (std::vector<std::string>{lines(6), lines(6), lines(8)}));

    // Length 40 and below: width 80, so buffers beyond the one in use stay untouched.
    const Uncompiled short_ = Uncompile(Hex("00 00000005 FF"), 3, 200);
    EXPECT_EQ(short_.buffers[0], line);
    // 201 is the capacity of 200 plus the place for the NUL: not even an empty text is written
    // here.
    EXPECT_EQ(short_.buffers[1], std::string(201, kUntouched));
    EXPECT_EQ(short_.buffers[2], std::string(201, kUntouched));

    // What a split text holds compiles back as one stream.
    EXPECT_EQ(Recompile(twenty.buffers), code);
}

// One row for ReportsSpaceAndOpcodeErrors. A null `text` and an empty one differ: null means that
// nothing was written, "" that a closing NUL was.
struct UncompilerErrorCase {
    const char* name;
    const char* code;
    int capacity;
    int length;  // -1: the size of the code
    int error;
    const char* text;  // the buffer afterwards; nullptr: untouched
};

// The two errors leave different remains. Running out of space keeps the words that fitted: with
// capacity 3, "T " stays and "5 " would need four characters. An opcode error keeps only the whole
// statements before it, so a first statement that is bad or cut short leaves the buffer untouched.
// Bytes that end between two statements are no error, but bytes that end inside one are.
const UncompilerErrorCase kUncompilerErrorCases[] = {
    {"second statement does not fit", "00 00000005 | 00 00000005 FF", 6, -1, 1, "T 5 \r\n"},
    {"word does not fit", "00 00000005 FF", 3, -1, 1, "T "},
    {"closing NUL has its own place", "FF", 0, -1, 0, ""},
    {"invalid opcode first", "0D FF", 100, -1, 2, nullptr},
    {"invalid opcode later", "09 | FE FF", 100, -1, 2, "A \r\n"},
    {"long operand cut short", "00 0000", 100, -1, 2, nullptr},
    {"inline bytes cut short", "09 | 08 00000003 F0 41", 100, -1, 2, "A \r\n"},
    {"variable operand cut short", "14 80", 100, -1, 2, nullptr},
    {"sub-operation cut short", "35", 100, -1, 2, nullptr},
    {"length ends inside the code", "00 00000005 FF", 100, 3, 2, nullptr},
};

// An error has to show up three ways: in the return value, in the text left behind and in exactly
// one message box.
TEST(Uncompiler, ReportsSpaceAndOpcodeErrors)
{
    for (const UncompilerErrorCase& test : kUncompilerErrorCases) {
        SCOPED_TRACE(test.name);
        const Uncompiled out = Uncompile(Hex(test.code), 1, test.capacity, test.length);
        EXPECT_EQ(out.result, test.error);
        // As long as the storage made in Uncompile, which is the capacity plus one.
        const std::string untouched(size_t(test.capacity) + 1, kUntouched);
        EXPECT_EQ(out.buffers[0], test.text != nullptr ? std::string(test.text) : untouched);
        if (test.error == 0) {
            EXPECT_TRUE(out.boxes.empty());
            // A successful call has no box, so the checks below do not apply to it.
            continue;
        }
        // Has to be an ASSERT, because the next statement indexes the first box.
        ASSERT_EQ(out.boxes.size(), 1u);
        // The return value is also the index of its message in kSynUnCompileErrors.
        EXPECT_EQ(out.boxes[0], std::string("Error Uncompiling Control String\nError: ") +
                                    kSynUnCompileErrors[test.error]);
    }
    // The loop takes its expected words from the same table as the uncompiler, so a changed
    // message would go unnoticed there. These two lines fix the wording itself.
    EXPECT_STREQ(kSynUnCompileErrors[SYN_NO_SPACE], "Insufficient String Space");
    EXPECT_STREQ(kSynUnCompileErrors[SYN_INVALID_OPCODE], "Invalid Opcode");
}

// With no buffer there is no place even for the closing NUL, so code made of a lone end byte still
// gives the space error and one box.
TEST(Uncompiler, NeedsABuffer)
{
    AlertCatcher alerts;
    const BYTE end = OP_END;
    EXPECT_EQ(SynUnCompile(nullptr, 0, 100, &end, 1), SYN_NO_SPACE);
    EXPECT_EQ(alerts.m_texts.size(), 1u);
}

// SynGoUnCompile starts from the current syn::Indent, where SynUnCompile starts from 0. The level
// goes in as 2, IFX lowers it to 1, and the lines after it are indented by two spaces. The first
// line has no indentation, because spaces are written after a line break and not before a
// statement.
TEST(Uncompiler, GoUnCompileKeepsTheIndentItIsGiven)
{
    char text[64];
    // The capacity passed below is 63, which leaves the last of the 64 bytes for the NUL.
    char* lines[] = {text};
    const std::vector<BYTE> code = Hex("26 | 09 FF");  // IFX, A
    // This is global state, which the call changes and leaves changed; the last expectation reads
    // it back.
    syn::Indent = 2;
    EXPECT_EQ(SynGoUnCompile(lines, 1, 63, code.data(), int(code.size())), 0);
    EXPECT_STREQ(text, "IFX \r\n  A \r\n  ");
    EXPECT_EQ(syn::Indent, 1);
}

// ---- Bytes to text to bytes ----------------------------------------------------------------

// Operand samples that the compiler writes back unchanged and that are never 0, so that no
// zero length is left out.
const uint32_t kLongSamples[] = {1, 300, 70000, kMaxLiteral, RegisterLong(0), RegisterLong(3),
                                 VariableLong(5), VariableLong(4095), 7};
// Indexes of variable operands, covering the four registers and both encoded sizes. 4 + 123 = 127
// is the last index that fits one byte and 4 + 124 = 128 the first that needs two.
const int kVarSamples[] = {0, 1, 2, 3, 4 + 5, 4 + 123, 4 + 124, 4 + 4095};

// Builds canonical instructions, taking operands from the samples in turn.
class InstructionMaker {
public:
    // `offset` is the first sample taken from both lists. The positions wrap round by the modulo
    // in Make, so it may exceed the list sizes.
    explicit InstructionMaker(size_t offset) : m_long(offset), m_var(offset) {}

    // Writes the opcode, then the member number unless `sub` is negative, then one operand for
    // each letter of `layout`. The sample positions carry on from one call to the next, so equal
    // layouts get different operands. `mathOperator` matters only for the letter O.
    std::vector<BYTE> Make(BYTE opcode, int sub, const char* layout, int mathOperator = -1)
    {
        std::vector<BYTE> bytes{opcode};
        if (sub >= 0)
            bytes.push_back(BYTE(sub));
        // Only the first long operand of a statement can be the count of its inline bytes.
        bool first = true;
        for (const char* op = layout; *op != '\0'; ++op) {
            switch (*op) {
            case 'L': {
                // The count of "S" and "FA" must be a literal to carry bytes.
                const bool counted = first && (opcode == OP_S || opcode == OP_FA);
                // The 3 has to match the number of bytes written for the letter I. A counted
                // operand does not use up a sample, since only the chosen branch of the
                // conditional is evaluated.
                AppendLong(counted ? 3 : kLongSamples[m_long++ % std::size(kLongSamples)], &bytes);
                first = false;
                break;
            }
            case 'V':
                AppendVar(kVarSamples[m_var++ % std::size(kVarSamples)], &bytes);
                break;
            case 'B':
                // The step makes successive bytes differ and the cast keeps the low eight bits:
                // 1F, 50, 81, B2, E3, then 114 becomes 14.
                bytes.push_back(BYTE(0x1F + 0x31 * m_byte++));
                break;
            case 'I':
                // Exactly three bytes, the count written for S and FA. From a fresh counter they
                // are F0, 07 and 1E.
                for (int i = 0; i < 3; ++i)
                    bytes.push_back(BYTE(0xF0 + 0x17 * m_byte++));
                break;
            case 'O':  // the operator of "M" and its operand
                bytes.push_back(BYTE(mathOperator));
                // The copy operator is followed by a variable operand, the others by a long one,
                // as in "MW @ V253" against "MV253 = V10".
                if (mathOperator == MATH_COPY)
                    AppendVar(kVarSamples[m_var++ % std::size(kVarSamples)], &bytes);
                else
                    AppendLong(kLongSamples[m_long++ % std::size(kLongSamples)], &bytes);
                break;
            }
        }
        return bytes;
    }

private:
    static void AppendLong(uint32_t value, std::vector<BYTE>* bytes)
    {
        BYTE b[4];
        WriteLong(value, b);
        bytes->insert(bytes->end(), b, b + 4);
    }
    static void AppendVar(int index, std::vector<BYTE>* bytes)
    {
        BYTE b[2];
        // WriteVar returns how many bytes it used, one or two, and only those are appended.
        bytes->insert(bytes->end(), b, b + WriteVar(index, b));
    }

    // Positions in the two sample lists; they are not reset between calls.
    size_t m_long;
    size_t m_var;
    int m_byte = 0;
};

// Every valid opcode once, "M" once per operator, and every named group member.
std::vector<std::vector<BYTE>> EveryInstruction()
{
    std::vector<std::vector<BYTE>> all;
    // Twice round, so that every operand position meets several samples.
    for (int round = 0; round < 2; ++round) {
        // The n-th draw of the second round lies five samples after that of the first. As five is
        // not a multiple of nine or eight, the list sizes, each operand gets a different sample
        // the second time.
        InstructionMaker maker(size_t(round) * 5);
        for (const OpcodeInfo& info : kOpcodes) {
            // An entry without operands is not a valid opcode, and a group opcode needs a member
            // number, so groups are handled by the loop below.
            if (info.operands == nullptr || IsGroup(info.code))
                continue;
            if (info.code == OP_M) {
                // The operand after the operator depends on which operator it is, so the layout
                // "VO" is given here in place of the one in the table.
                for (int op = 0; op < kMathOperatorCount; ++op)
                    all.push_back(maker.Make(OP_M, -1, "VO", op));
                continue;
            }
            all.push_back(maker.Make(info.code, -1, info.operands));
        }
        // Only members with a name can make the round trip. An unnamed one leaves at most its
        // operands in the text, from which the compiler could not find the member again.
        for (const GroupInfo& group : kGroups)
            for (const SubOpName& member : group.names)
                all.push_back(maker.Make(group.opcode, member.number,
                                         GroupMemberOperands(group.opcode, member.number)));
    }
    return all;
}

// Bytes as spaced hexadecimal, used to name the failing instruction in a trace.
std::string HexText(const std::vector<BYTE>& bytes)
{
    std::string text;
    // Two digits, a space and the NUL.
    char hex[4];
    for (BYTE b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X ", b);
        text += hex;
    }
    return text;
}

TEST(Uncompiler, TextOfEveryInstructionCompilesToTheSameBytes)
{
    for (const std::vector<BYTE>& instruction : EveryInstruction()) {
        std::vector<BYTE> code(instruction);
        // The end byte has no text of its own, so the compiler has to add it again for the
        // comparison to hold.
        code.push_back(OP_END);
        SCOPED_TRACE(HexText(code));
        // As the last statement of a program.
        const Uncompiled text = Uncompile(code);
        // Stops here on an error, since compiling a partial text would only add misleading
        // failures.
        ASSERT_EQ(text.result, 0);
        SCOPED_TRACE(text.buffers[0]);
        const std::vector<BYTE> again = Recompile(text.buffers);
        EXPECT_EQ(again, code);
        // The text is a fixed point.
        EXPECT_EQ(Uncompile(again).buffers, text.buffers);
    }
}

// Joins the instructions so that each one also has to be read correctly with others before and
// after it, and blocks opened by one affect the indentation of the next.
TEST(Uncompiler, TextOfAllInstructionsInOneProgramCompilesToTheSameBytes)
{
    std::vector<BYTE> code;
    for (const std::vector<BYTE>& instruction : EveryInstruction())
        code.insert(code.end(), instruction.begin(), instruction.end());
    code.push_back(OP_END);
    // Over several buffers, so that statements meet across buffer ends.
    const Uncompiled text = Uncompile(code, 7, 29999);
    ASSERT_EQ(text.result, 0);
    for (const std::string& buffer : text.buffers)
        EXPECT_FALSE(buffer.empty());
    const std::vector<BYTE> again = Recompile(text.buffers);
    EXPECT_EQ(again, code);
    // The split depends on the code length and the number of buffers, so the second pass has to
    // use the same count for the buffers to be equal.
    EXPECT_EQ(Uncompile(again, 7, 29999).buffers, text.buffers);
}

}  // namespace
