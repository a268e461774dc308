// The macro compiler: statements and keywords to bytes, the destination's capacity, and the
// numbered errors with their positions and box texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "helpers/MacroTestSupport.h"
#include "macro/ByteCode.h"
#include "macro/Compiler.h"

using namespace macrotest;

namespace {

// What one compile leaves behind, copied out so that a test can compare it after the catcher and
// the destination are gone.
struct Compiled {
    // The number of bytes written, the closing FF included, or 0 after an error.
    int result = 0;
    std::vector<BYTE> bytes;  // what reached the destination
    std::vector<std::string> boxes;
    std::vector<std::string> titles;
};

// Runs SynCompile on the given buffers and checks on each run that the destination's limit was
// kept. The capacity must not be negative, as it is converted to size_t for the allocation.
Compiled Compile(const std::vector<std::string>& source, int16_t capacity = 30000)
{
    // Holds pointers into the strings of source, which therefore have to stay unchanged until the
    // compile is over.
    std::vector<const char*> lines;
    for (const std::string& line : source)
        lines.push_back(line.c_str());
    // Eight spare bytes behind the capacity, filled with 0xEE, show a write that goes too far; the
    // loop below looks at them after the compile.
    std::vector<BYTE> dest(size_t(capacity) + 8, 0xEE);
    // Has to exist before the compile starts, so that the error box is collected here.
    AlertCatcher alerts;
    Compiled out;
    out.result = SynCompile(lines.data(), int(lines.size()), 0, dest.data(), capacity);
    // DestCh is shared state of the compiler, so it is read right after the run, before another
    // compile can change it. The minimum keeps the copy within the capacity should the counter
    // have passed it.
    const int written = std::min<int>(syn::DestCh, capacity);
    out.bytes.assign(dest.begin(), dest.begin() + written);
    // Nothing lands past the capacity.
    for (size_t i = size_t(capacity); i < dest.size(); ++i)
        EXPECT_EQ(dest[i], 0xEE) << "byte " << i << " past the capacity";
    out.boxes = alerts.m_texts;
    out.titles = alerts.m_captions;
    return out;
}

// Brackets show where one buffer ends: {"T", "5"} becomes "[T][5]" in a failure trace and cannot
// be mistaken for "T5".
std::string Joined(const std::vector<std::string>& source)
{
    std::string text;
    for (const std::string& line : source)
        text += "[" + line + "]";
    return text;
}

// One source that must compile without an error. The bars in bytes only part the statements for
// the reader.
struct CompileCase {
    const char* name;
    std::vector<std::string> source;  // one text buffer each
    const char* bytes;                // hexadecimal, the closing FF included
};

// V numbers are stored in two ways, and "M V253 = V10" shows both. The target is a variable
// operand, 253 + 4 = 257 = 2 * 128 + 1, so 81 02; the right side is a long that keeps the number
// itself, 40 00 00 0A. Several rows fix what happens without word boundaries: "ASSERTN" is ASSERT
// (35 46) followed by N (05), and "PatchInit2" must win over "PatchInit", or its 2 would be left
// over for the operand. Inline bytes are hexadecimal unless DEC came before, and DEC holds for one
// S only.
const CompileCase kCompileCases[] = {
    // The cases the language is defined by.
    {"empty source", {""}, "FF"},
    {"loop", {"L 3 [ T 5 ]"}, "04 00000003 | 00 00000005 | 07 | FF"},
    {"transmit", {"T 5"}, "00 00000005 FF"},
    {"inline hex", {"S 3 F0 41 F7"}, "08 00000003 F0 41 F7 FF"},
    {"inline decimal", {"DEC S 3 240 65 247"}, "08 00000003 F0 41 F7 FF"},
    {"inline braced", {"S 3 {F0,41,F7}"}, "08 00000003 F0 41 F7 FF"},
    {"math add", {"MW + 5"}, "0E 00 00 00000005 FF"},
    {"math copy", {"MW @ X"}, "0E 00 08 01 FF"},
    {"IF ends the source", {"IF W"}, "17 00 FF"},
    {"IFQ two-byte variable", {"IFQ V300 7"}, "21 B0 02 00000007 FF"},
    {"V long", {"T V7"}, "00 40000007 FF"},
    {"register long", {"T Z"}, "00 80000003 FF"},
    {"END is E then ND", {"END"}, "07 1F FF"},
    {"ASSERT then N", {"ASSERTN"}, "35 46 05 FF"},
    {"no word boundary", {"sleepy 5"}, "34 17 00000005 FF"},
    {"operand in the next buffer", {"T", "5"}, "00 00000005 FF"},
    {"two longs", {"SetCtlStepClick 11 12"}, "37 19 0000000B 0000000C FF"},
    {"three longs", {"SetValForcedEx 11 12 13"}, "33 1D 0000000B 0000000C 0000000D FF"},
    {"SETSELECT", {"SETSELECT 1 2 3"}, "33 0B 00000001 00000002 00000003 FF"},
    {"TableClr", {"TableClr 1"}, "34 83 00000001 FF"},
    {"no operands", {"SyxFree"}, "35 2F FF"},
    {"IDCopy", {"IDCopy 1 2 3 4"}, "36 06 00000001 00000002 00000003 00000004 FF"},
    {"RD is DR", {"RD 1 2"}, "15 00000001 00000002 FF"},
    {"GetCtlEnable", {"GetCtlEnable 3"}, "34 64 00000003 FF"},
    // Variable operands: one byte up to V123, two from V124; blanks may follow the V.
    {"V123 one byte", {"RET V123"}, "14 7F FF"},
    {"V124 two bytes", {"RET V124"}, "14 80 01 FF"},
    {"blank inside a variable", {"INT V 5"}, "28 0D 09 FF"},
    // Core statements and their further letters.
    {"receive forms", {"R 1 RB 2 RA 3 4 RET X"},
     "01 00000001 | 11 00000002 | 1E 00000003 00000004 | 14 01 FF"},
    {"delay forms", {"D 1 DM 2 DS 3 DR 4 5"},
     "06 00000001 | 0F 00000002 | 16 00000003 | 15 00000004 00000005 FF"},
    {"N forms", {"N ND NI NS"}, "05 1F 20 31 FF"},
    {"F forms", {"FW 11 FR X 1 FS Y 2 FG Z 3 FT V1 4"},
     "0C 00 0000000B | 13 01 00000001 | 1A 02 00000002 | 1D 03 00000003 | 23 05 00000004 FF"},
    {"FA", {"FA 2 10 { 01 02 }"}, "0B 00000002 0000000A 01 02 FF"},
    {"checksum", {"K 01 1A 3 4 5"}, "0A 01 1A 00000003 00000004 00000005 FF"},
    {"conditionals", {"IFN W IFL X IFG Y IFLQ Z IFGQ V0 IFNQ W 1 IFE IFX"},
     "18 00 | 1B 01 | 1C 02 | 2A 03 | 2B 04 | 2E 00 00000001 | 19 | 26 FF"},
    {"IF directly on its variable", {"IFW"}, "17 00 FF"},
    {"G letters", {"GA 1 GN GC 1 2 3 GL2 GL GD GJ 1 2 3"},
     "12 00 00000001 | 12 02 | 12 04 00000001 00000002 00000003 | 12 15 | 12 0A | 12 16 |"
     " 12 0E 00000001 00000002 00000003 FF"},
    {"G second letter after a blank", {"GT R 5"}, "12 11 00000005 FF"},
    {"G second letters", {"GTR 1 GT 2 GHB 3 4 GH 5 GSB 6 7 GS 8"},
     "12 11 00000001 | 12 09 00000002 | 12 10 00000003 00000004 | 12 0C 00000005 |"
     " 12 0F 00000006 00000007 | 12 0D 00000008 FF"},
    {"V keywords", {"VS 1 VL 2 VR V1 3 VW 4 Z"},
     "30 00 00000001 | 30 01 00000002 | 32 00 05 00000003 | 32 01 00000004 03 FF"},
    {"own opcodes", {"macro 5 BREAK KURZ RCOMM TrinEff getParm 1 2 Timeout 3"},
     "22 00000005 | 24 | 25 | 27 | 29 | 2C 00000001 00000002 | 2D 00000003 FF"},
    {"math operators", {"MX - 1 MX % 2 MX / 3 MX > 4 MX < 5 MX * 6 MX = 7 MX | 8 MX & 9"},
     "0E 01 01 00000001 | 0E 01 02 00000002 | 0E 01 03 00000003 | 0E 01 04 00000004 |"
     " 0E 01 05 00000005 | 0E 01 06 00000006 | 0E 01 07 00000007 | 0E 01 09 00000008 |"
     " 0E 01 0A 00000009 FF"},
    {"math target after a blank", {"M V253 = V10"}, "0E 81 02 07 40 00 00 0A FF"},
    // Keywords: case, aliases, longest first, and those compared over fewer letters.
    {"case does not matter", {"setmin 1 2 SETMIN 3 4"},
     "2F 00 00000001 00000002 | 2F 00 00000003 00000004 FF"},
    {"ln is LOG", {"ln 5 LOG 6 LOG10 7"}, "28 14 00000005 | 28 14 00000006 | 28 13 00000007 FF"},
    {"filter aliases", {"SetSysXFilter ClrSysXFilter SetValOnly 1 2"},
     "35 1D | 35 1E | 37 3F 00000001 00000002 FF"},
    {"longest keyword wins", {"PatchInit2 1 2 PatchInit 3 GetValEx 4 5 GETVAL 6"},
     "37 1C 00000001 00000002 | 34 45 00000003 | 37 31 00000004 00000005 | 12 20 00000006 FF"},
    {"short-compared keywords",
     {"GetLocalSync 1 StopBankLoop CtlTransmit 2 vtsetcommch 3 SetArraySteps 4 5"},
     "34 6B 00000001 | 35 47 | 34 69 00000002 | 28 19 00000003 | 37 35 00000004 00000005 FF"},
    {"last letter is the separator", {"CtlTransmi 2"}, "34 69 00000002 FF"},
    {"math with a variable operand", {"INT W FLOAT V1"}, "28 0D 00 | 28 0E 05 FF"},
    {"BANKEDIT has no operand", {"BANKEDIT BANKV40 getval 1"}, "12 1D | 12 1E | 12 20 00000001 FF"},
    {"UNUSED", {"UNUSED 1 2 3 4 5 6"},
     "3A 00 00000001 00000002 00000003 00000004 00000005 00000006 FF"},
    // What the reader skips.
    {"comment", {"; transmit\r\nT 5 ; five\r\n"}, "00 00000005 FF"},
    {"separator may be any character", {"sleep;5"}, "34 17 00000005 FF"},
    {"operand reads nothing from a sign", {"T ]"}, "00 00000000 07 FF"},
    {"DEC lasts until an S", {"DEC T 5 S 1 200 S 1 10"},
     "00 00000005 | 08 00000001 C8 | 08 00000001 10 FF"},
    {"DEC ends at an empty S", {"DEC S 0 S 1 10"}, "08 00000000 | 08 00000001 10 FF"},
    {"register count reads no bytes", {"S W T 5"}, "08 80000000 | 00 00000005 FF"},
    {"inline bytes across buffers", {"S 2 {", "F0 41 }"}, "08 00000002 F0 41 FF"},
    {"largest literal", {"T 1073741823"}, "00 3FFFFFFF FF"},
    {"largest V number", {"T V268435455"}, "00 4FFFFFFF FF"},
    // Forms that close on a move may end the source once that move has passed a character,
    // as the uncompiler writes them.
    {"IFN at the end", {"IFN W \r\n  "}, "18 00 FF"},
    {"IFGQ at the end", {"IFGQ V1 "}, "2B 05 FF"},
    {"GN at the end", {"GN \r\n"}, "12 02 FF"},
    {"GL2 at the end", {"GL2 "}, "12 15 FF"},
    {"GL at the end", {"GL "}, "12 0A FF"},
    {"closing move crosses a buffer", {"GN", "T 5"}, "12 02 00 00000005 FF"},
};

// A clean compile shows no box, and its result equals the length of the expected bytes with the FF
// counted: "T 5" gives 6.
TEST(Compiler, WritesTheBytesOfEachStatement)
{
    for (const CompileCase& test : kCompileCases) {
        SCOPED_TRACE(std::string(test.name) + ": " + Joined(test.source));
        const Compiled out = Compile(test.source);
        const std::vector<BYTE> expected = Hex(test.bytes);
        EXPECT_TRUE(out.boxes.empty()) << (out.boxes.empty() ? "" : out.boxes[0]);
        EXPECT_EQ(out.result, int(expected.size()));
        EXPECT_EQ(out.bytes, expected);
    }
}

// "T 5" needs one opcode byte, four for the long and one for the closing FF. Six bytes of room are
// just enough; with five the statement itself still fits and stays in the destination, but the FF
// does not, so the result is 0.
TEST(Compiler, CountsTheClosingByteAgainstTheCapacity)
{
    const Compiled fits = Compile({"T 5"}, 6);
    EXPECT_EQ(fits.result, 6);
    EXPECT_TRUE(fits.boxes.empty());

    const Compiled full = Compile({"T 5"}, 5);
    EXPECT_EQ(full.result, 0);
    EXPECT_EQ(full.bytes, Hex("00 00000005"));

    // Even an empty source needs room for its FF, so a capacity of 0 fails with nothing written.
    const Compiled none = Compile({""}, 0);
    EXPECT_EQ(none.result, 0);
    EXPECT_TRUE(none.bytes.empty());
}

// One source that must fail, with the capacity it gets and all that the failure leaves behind.
struct ErrorCase {
    const char* name;
    std::vector<std::string> source;
    // 100 leaves room enough for the rows whose error lies in the text; the smaller values provoke
    // error 1.
    int16_t capacity;
    const char* written;  // hexadecimal: the bytes that stay in the destination
    const char* message;  // the box text
};

const ErrorCase kErrorCases[] = {
    {"closing byte beyond the capacity", {"T 5"}, 5, "00 00000005",
     "Error at Line 1, Character 4\nError #1: Destination Buffer Exceeded!\n"},
    {"excerpt from four before", {"L 3 [ T 5 ]"}, 11, "04 00000003 00 00000005 07",
     "Error at Line 1, Character 12\nError #1: Destination Buffer Exceeded!\n 5 ]"},
    {"operand beyond the capacity", {"T 5"}, 3, "00 00 00",
     "Error at Line 1, Character 4\nError #1: Destination Buffer Exceeded!\n"},
    {"word that is no keyword", {"Pxyz"}, 100, "",
     "Error at Line 1, Character 1\nError #2: Unknown Character\nPxyz"},
    {"O word", {"Oops"}, 100, "",
     "Error at Line 1, Character 1\nError #2: Unknown Character\nOops"},
    {"minus sign", {"T -5"}, 100, "00 00000000",
     "Error at Line 1, Character 3\nError #2: Unknown Character\n-5"},
    {"I without F", {"IX"}, 100, "",
     "Error at Line 1, Character 2\nError #2: Unknown Character\nX"},
    {"VR on a number", {"VR 5 1"}, 100, "32 00",
     "Error at Line 1, Character 4\nError #2: Unknown Character\n5 1"},
    {"TAB after the letter", {"T\t5"}, 100, "00 00000000",
     "Error at Line 1, Character 3\nError #2: Unknown Character\n5"},
    {"blank and TAB after the letter", {"T \t5"}, 100, "00 00000000",
     "Error at Line 1, Character 4\nError #2: Unknown Character\n5"},
    {"later on the line", {"T 5\r\nT 5\r\nOops"}, 100, "00 00000005 00 00000005",
     "Error at Line 1, Character 11\nError #2: Unknown Character\n 5\r\nOops"},
    {"second buffer", {"T 5", "Oops"}, 100, "00 00000005",
     "Error at Line 2, Character 1\nError #2: Unknown Character\nOops"},
    {"letter H", {"H"}, 100, "", "Error at Line 1, Character 1\nError #2: Unknown Character\nH"},
    {"digit", {"5"}, 100, "", "Error at Line 1, Character 1\nError #2: Unknown Character\n5"},
    {"tilde", {"~"}, 100, "", "Error at Line 1, Character 1\nError #2: Unknown Character\n~"},
    {"inline byte above 255", {"S 1 100"}, 100, "08 00000001",
     "Error at Line 1, Character 8\n"
     "Error #4: Invalid Value (ie a hex value exceeded 0 - 255)\n 100"},
    {"decimal byte above 255", {"DEC S 1 256"}, 100, "08 00000001",
     "Error at Line 1, Character 12\n"
     "Error #4: Invalid Value (ie a hex value exceeded 0 - 255)\n 256"},
    {"checksum byte above 255", {"K 100 0 1 2 3"}, 100, "0A",
     "Error at Line 1, Character 6\nError #4: Invalid Value (ie a hex value exceeded 0 - 255)\n"
     " 100 0 1 2 3"},
    {"literal that reads as a reference", {"T 1073741824"}, 100, "00",
     "Error at Line 1, Character 13\n"
     "Error #4: Invalid Value (ie a hex value exceeded 0 - 255)\n1824"},
    {"V number beyond what the text shows", {"T V268435456"}, 100, "00",
     "Error at Line 1, Character 13\n"
     "Error #4: Invalid Value (ie a hex value exceeded 0 - 255)\n5456"},
    {"operator without a separator", {"MW+5"}, 100, "0E 00",
     "Error at Line 1, Character 4\nError #5: Invalid Math Operation\n5"},
    {"unknown operator", {"MW ^ 5"}, 100, "0E 00",
     "Error at Line 1, Character 4\nError #5: Invalid Math Operation\n^ 5"},
    {"V without digits as target", {"M V + 5"}, 100, "0E",
     "Error at Line 1, Character 5\nError #6: Invalid Assignment Opcode\nM V + 5"},
    {"F with no form", {"FQ 1"}, 100, "",
     "Error at Line 1, Character 2\nError #6: Invalid Assignment Opcode\nQ 1"},
    {"G with no form", {"GZ"}, 100, "12",
     "Error at Line 1, Character 2\nError #6: Invalid Assignment Opcode\nZ"},
    {"RET on a number", {"RET 5"}, 100, "14",
     "Error at Line 1, Character 5\nError #6: Invalid Assignment Opcode\nRET 5"},
    {"variable operand that is a number", {"INT 5"}, 100, "28 0D",
     "Error at Line 1, Character 5\nError #6: Invalid Assignment Opcode\nINT 5"},
    {"operand missing at the end", {"T"}, 100, "00",
     "Error at Line 1, Character 2\nError #7: End of Macro Buffer\n"},
    {"IFN with no separator at the end", {"IFN W"}, 100, "18 00",
     "Error at Line 1, Character 6\nError #7: End of Macro Buffer\nFN W"},
    {"GN with no separator at the end", {"GN"}, 100, "12",
     "Error at Line 1, Character 3\nError #7: End of Macro Buffer\n"},
    {"inline bytes missing", {"S 3 F0"}, 100, "08 00000003 F0",
     "Error at Line 1, Character 7\nError #7: End of Macro Buffer\n3 F0"},
    {"math operand missing", {"MW +"}, 100, "0E 00 00",
     "Error at Line 1, Character 5\nError #7: End of Macro Buffer\nMW +"},
};

// An error ends the compile with result 0 and a single box, but the bytes written up to then are
// not taken back. For "MW ^ 5" the opcode and the target, 0E 00, remain.
TEST(Compiler, ReportsErrorsWithTheirPositionsAndTexts)
{
    for (const ErrorCase& test : kErrorCases) {
        SCOPED_TRACE(std::string(test.name) + ": " + Joined(test.source));
        const Compiled out = Compile(test.source, test.capacity);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.bytes, Hex(test.written));
        // Stops this test when there is no box or more than one, since the lines below read the
        // first entry.
        ASSERT_EQ(out.boxes.size(), 1u);
        EXPECT_EQ(out.boxes[0], test.message);
        EXPECT_EQ(out.titles[0], "DE Rivevedizo Revuriz");
    }
}

// The inner compile step returns the error number itself, not a length, and shows no box. It
// leaves its position in the syn variables, counted from 0, where the box texts count from 1.
TEST(Compiler, GoCompileReturnsTheErrorNumberAndLeavesThePosition)
{
    const char* lines[] = {"T 5", "  MW+5"};
    BYTE dest[32];
    // This call is given no destination as an argument, so the buffer, its size and the write
    // position have to be set before it.
    syn::Dest = dest;
    syn::MaxDest = sizeof dest;
    syn::DestCh = 0;
    AlertCatcher alerts;
    EXPECT_EQ(SynGoCompile(lines, 2, 0, nullptr, 0), SYN_BAD_MATH);
    // The second buffer is index 1, and the 5 in "  MW+5" is at index 5, after two blanks, M, W
    // and the plus sign.
    EXPECT_EQ(syn::LineNum, 1);
    EXPECT_EQ(syn::Ch, 5);
    // Five bytes for "T 5" and two for the opcode and target of the failed math statement; no FF
    // follows.
    EXPECT_EQ(syn::DestCh, 7);
    EXPECT_TRUE(alerts.m_texts.empty());
}

// The error number is the index into the table, so inserting or moving a text would make boxes
// show the wrong one. Entry 0 stands for no error and is empty. The text for SYN_BAD_ASSIGNMENT is
// checked only here, as none of the error cases above ends in it.
TEST(Compiler, ErrorTextsStandAtTheirNumbers)
{
    EXPECT_STREQ(kSynCompileErrors[0], "");
    EXPECT_STREQ(kSynCompileErrors[SYN_DEST_FULL], "Destination Buffer Exceeded!");
    EXPECT_STREQ(kSynCompileErrors[SYN_UNKNOWN_CHAR], "Unknown Character");
    EXPECT_STREQ(kSynCompileErrors[SYN_BAD_ASSIGNMENT], "Invalid Assignment (ie WA is invalid)");
    EXPECT_STREQ(kSynCompileErrors[SYN_BAD_VALUE],
                 "Invalid Value (ie a hex value exceeded 0 - 255)");
    EXPECT_STREQ(kSynCompileErrors[SYN_BAD_MATH], "Invalid Math Operation");
    EXPECT_STREQ(kSynCompileErrors[SYN_BAD_OPCODE], "Invalid Assignment Opcode");
    EXPECT_STREQ(kSynCompileErrors[SYN_END_OF_SOURCE], "End of Macro Buffer");
}

// The sources stop where the compiler would like to look further: inside a keyword, after a
// statement that wants an operand, or among inline bytes. Results are not compared, because the
// test is about the reads alone.
TEST(Compiler, ReadsNothingPastABufferEnd)
{
    // Each buffer is copied to a heap block of its exact size, so a read past its NUL is
    // caught by the address sanitizer.
    const char* sources[] = {"GetLocalS", "StopBank", "IF", "IFN", "RE", "FA 1 1", "K 1",
                             "MW @ X",    "RET W",    "S 2 F", "V 5"};
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        // The + 1 takes the NUL along, as that is what ends a buffer for the compiler; the next
        // byte is already outside the block.
        std::vector<char> copy(source, source + std::strlen(source) + 1);
        const char* lines[] = {copy.data()};
        BYTE dest[64];
        // Collects the boxes of the sources that end in an error; their texts do not matter here.
        AlertCatcher alerts;
        SynCompile(lines, 1, 0, dest, sizeof dest);
    }
}

}  // namespace
