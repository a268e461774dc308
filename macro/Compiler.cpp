// Macro compiler: reads statements by their first letter, longest keyword first, and writes
// their byte code at once. Every read stops at the NUL of its buffer.
#include "macro/Compiler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "hostshim/MsgBox.h"
#include "macro/ByteCode.h"

using namespace macro;

const char* const kSynCompileErrors[kSynCompileErrorCount] = {
    "",
    "Destination Buffer Exceeded!",
    "Unknown Character",
    "Invalid Assignment (ie WA is invalid)",
    "Invalid Value (ie a hex value exceeded 0 - 255)",
    "Invalid Math Operation",
    "Invalid Assignment Opcode",
    "End of Macro Buffer",
};

namespace syn {
BYTE* Dest = nullptr;
int16_t MaxDest = 0;
int16_t DestCh = 0;
int LineNum = 0;
int Ch = 0;
}  // namespace syn

using syn::Ch;
using syn::LineNum;

namespace {

const char* const* g_lines = nullptr;  // the source buffers of the compilation under way
int g_count = 0;                       // their number
bool g_decimal = false;  // inline bytes are decimal ("DEC") until an S or FA has read its own

// ---- Keywords -----------------------------------------------------------------------------

struct Keyword {
    std::string_view text;
    int compare;           // characters compared
    int advance;           // characters the position moves past on a match
    BYTE opcode;
    int sub;               // the sub-operation byte written after the opcode, or -1
    const char* operands;  // layout, each operand reached by a move
    bool indirect;         // "VR", "VW": a variable not beginning with V to Z is error 2
    bool decimal;          // "DEC": writes nothing
};

// Keywords compared over fewer characters than they have.
struct ShortCompare {
    std::string_view text;
    int compare;
    int advance;
};
constexpr ShortCompare kShortCompares[] = {
    {"GetLocalSync", 9, 12},  {"StopBankLoop", 8, 12},  {"CtlTransmit", 10, 10},
    {"VTSETCOMMCH", 10, 10},  {"SetArraySteps", 12, 12},
};

// Further names for members that the uncompiler writes under another name.
struct Alias {
    std::string_view text;
    BYTE opcode;
    BYTE sub;
};
constexpr Alias kAliases[] = {
    {"ln", OP_GROUP40, 20},           {"SetSysXFilter", OP_GROUP53, 29},
    {"ClrSysXFilter", OP_GROUP53, 30}, {"IDCopy", OP_GROUP54, 6},
    {"SetValOnly", OP_GROUP55, 63},
};

char Upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Upper(x) == Upper(y);
           });
}

Keyword GroupKeyword(std::string_view text, BYTE group, BYTE sub)
{
    Keyword keyword{text, int(text.size()), int(text.size()), group, sub,
                    GroupMemberOperands(group, sub), group == OP_GROUP50, false};
    for (const ShortCompare& entry : kShortCompares) {
        if (EqualNoCase(entry.text, text)) {
            keyword.compare = entry.compare;
            keyword.advance = entry.advance;
        }
    }
    return keyword;
}

// Every keyword, grouped by upper-case first letter and longest compared text first within a
// letter, so that the first match is the longest.
const std::vector<Keyword>& Keywords()
{
    static const std::vector<Keyword> s_keywords = [] {
        std::vector<Keyword> list;
        for (const GroupInfo& group : kGroups) {
            for (const SubOpName& member : group.names) {
                // The "G" forms of group 18 are read by the core statement, letter by letter.
                if (group.opcode == OP_GROUP18 &&
                    (member.number <= 17 || member.number == 21 || member.number == 22))
                    continue;
                list.push_back(GroupKeyword(member.name, group.opcode, member.number));
            }
        }
        for (const Alias& alias : kAliases)
            list.push_back(GroupKeyword(alias.text, alias.opcode, alias.sub));
        const auto own = [](std::string_view text, BYTE opcode, const char* operands) {
            return Keyword{text, int(text.size()), int(text.size()), opcode, -1, operands, false,
                           false};
        };
        list.push_back(own("macro", OP_MACRO, "L"));
        list.push_back(own("BREAK", OP_BREAK, ""));
        list.push_back(own("KURZ", OP_KURZ, ""));
        list.push_back(own("RCOMM", OP_RCOMM, ""));
        list.push_back(own("TrinEff", OP_TRINEFF, ""));
        list.push_back(own("getParm", OP_GETPARM, "LL"));
        list.push_back(own("Timeout", OP_TIMEOUT, "L"));
        Keyword dec = own("DEC", 0, "");
        dec.decimal = true;
        list.push_back(dec);
        std::stable_sort(list.begin(), list.end(), [](const Keyword& a, const Keyword& b) {
            if (Upper(a.text[0]) != Upper(b.text[0]))
                return Upper(a.text[0]) < Upper(b.text[0]);
            return a.compare > b.compare;
        });
        return list;
    }();
    return s_keywords;
}

// ---- Position ------------------------------------------------------------------------------

const char* Line()
{
    if (g_lines == nullptr || LineNum < 0 || LineNum >= g_count || g_lines[LineNum] == nullptr)
        return "";
    return g_lines[LineNum];
}

char Cur() { return Line()[Ch]; }

// The character `ahead` places after the position, or 0 when the buffer ends before it.
char Peek(int ahead)
{
    const char* text = Line() + Ch;
    for (int i = 0; i < ahead; ++i)
        if (text[i] == '\0')
            return '\0';
    return text[ahead];
}

bool NextBuffer()
{
    if (LineNum + 1 >= g_count)
        return false;
    ++LineNum;
    Ch = 0;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == 8 || c == 9 || c == 10 || c == 13 || c == 32; }

// Step 4: pass one character, whatever it is (a buffer's end counts as one), then the
// characters 8, 10, 13 and 32; TAB stops the skipping.
int SynNextChar()
{
    if (Cur() == '\0') {
        if (!NextBuffer())
            return SYN_END_OF_SOURCE;
    } else {
        ++Ch;
    }
    for (;;) {
        const char c = Cur();
        if (c == '\0') {
            if (!NextBuffer())
                return SYN_END_OF_SOURCE;
        } else if (c == 8 || c == 10 || c == 13 || c == 32) {
            ++Ch;
        } else {
            return 0;
        }
    }
}

// The move that closes "IFN", "IFL", "IFG", "IFLQ", "IFGQ" and the "G" forms without operands.
// When the text goes on after the statement's last item (the variable, or the letter the
// position stands on when `onLetter`), the move may meet the end of the source, so that these
// forms can close a text as the uncompiler writes it ('GN ', CR, LF); 'GN' alone stays error 7.
int SynTrailingMove(bool onLetter)
{
    const bool moreText = LineNum + 1 < g_count || (onLetter ? Peek(1) : Cur()) != '\0';
    const int rc = SynNextChar();
    return rc == SYN_END_OF_SOURCE && moreText ? 0 : rc;
}

// ---- Writing ------------------------------------------------------------------------------

int WriteBytes(std::initializer_list<BYTE> bytes)
{
    for (BYTE b : bytes)
        if (SynWriteDest(b) != 0)
            return SYN_DEST_FULL;
    return 0;
}

int WriteLongValue(uint32_t value)
{
    return WriteBytes({BYTE(value >> 24), BYTE(value >> 16), BYTE(value >> 8), BYTE(value)});
}

// Decimal digits at the position; consumes them. `fits` turns false for a value above `limit`.
uint32_t ReadDecimal(uint32_t limit, bool* fits)
{
    uint64_t value = 0;
    while (IsDigit(Cur())) {
        value = std::min<uint64_t>(value * 10 + uint64_t(Cur() - '0'), uint64_t(limit) + 1);
        ++Ch;
    }
    *fits = value <= limit;
    return uint32_t(value);
}

// Step 5. Numbers the operand cannot carry back are error 4: a literal above 0x3FFFFFFF would
// read as a reference, and a V number above 0x0FFFFFFF could not be shown as text again.
int SynWriteLong()
{
    const char c = Upper(Cur());
    bool fits = true;
    if (c >= 'W' && c <= 'Z') {
        ++Ch;
        return WriteLongValue(RegisterLong(c - 'W'));
    }
    if (c == 'V') {
        ++Ch;
        const uint32_t n = ReadDecimal(kMaxVNumber, &fits);
        return fits ? WriteLongValue(VariableLong(n)) : SYN_BAD_VALUE;
    }
    if (IsDigit(c)) {
        const uint32_t n = ReadDecimal(kMaxLiteral, &fits);
        return fits ? WriteLongValue(n) : SYN_BAD_VALUE;
    }
    return WriteLongValue(0);
}

// Steps 6 and 7: the variable index, or -SYN_BAD_OPCODE.
int SynGetVar()
{
    const char c = Upper(Cur());
    if (c >= 'W' && c <= 'Z') {
        ++Ch;
        return c - 'W';
    }
    if (c != 'V')
        return -SYN_BAD_OPCODE;
    ++Ch;
    while (IsBlank(Cur()))
        ++Ch;
    if (!IsDigit(Cur()))
        return -SYN_BAD_OPCODE;
    uint16_t n = 0;
    while (IsDigit(Cur())) {
        n = uint16_t(n * 10 + (Cur() - '0'));
        ++Ch;
    }
    // Computed in 16 bits; a two-byte operand holds 15 of them.
    return uint16_t(n + 4) & kMaxVarIndex;
}

int WriteVarIndex(int index)
{
    BYTE bytes[2];
    const int length = WriteVar(index, bytes);
    for (int i = 0; i < length; ++i)
        if (SynWriteDest(bytes[i]) != 0)
            return SYN_DEST_FULL;
    return 0;
}

int SynWriteVar()
{
    const int index = SynGetVar();
    return index < 0 ? -index : WriteVarIndex(index);
}

// Step 8: skips what is not a digit of the base, across buffers, then reads one byte.
int SynWriteHexByte(bool hex)
{
    const auto isDigit = [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : IsDigit(c);
    };
    for (;;) {
        const char c = Cur();
        if (c == '\0') {
            if (!NextBuffer())
                return SYN_END_OF_SOURCE;
        } else if (isDigit(c)) {
            break;
        } else {
            ++Ch;
        }
    }
    unsigned value = 0;
    while (isDigit(Cur())) {
        const char c = Upper(Cur());
        const unsigned digit = unsigned(IsDigit(c) ? c - '0' : c - 'A' + 10);
        // Capped, so that a long run of digits stays above 255 without overflowing.
        value = std::min(256u, value * (hex ? 16 : 10) + digit);
        ++Ch;
    }
    if (value > 255)
        return SYN_BAD_VALUE;
    return SynWriteDest(BYTE(value)) != 0 ? SYN_DEST_FULL : 0;
}

// Operands of a layout, each reached by a move. `indirect`: a variable must begin with V to Z.
int WriteOperands(const char* layout, bool indirect)
{
    for (const char* op = layout; *op != '\0'; ++op) {
        if (int rc = SynNextChar())
            return rc;
        int rc = 0;
        if (*op == 'L') {
            rc = SynWriteLong();
        } else {
            const char c = Upper(Cur());
            if (indirect && !(c >= 'V' && c <= 'Z'))
                return SYN_UNKNOWN_CHAR;
            rc = SynWriteVar();
        }
        if (rc != 0)
            return rc;
    }
    return 0;
}

// The inline bytes of "S" and "FA", each after a move, in the current base; the base is
// hexadecimal again afterwards.
int WriteInlineBytes(uint32_t count)
{
    const bool hex = !g_decimal;
    g_decimal = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (int rc = SynNextChar())
            return rc;
        if (int rc = SynWriteHexByte(hex))
            return rc;
    }
    return 0;
}

// The count of "S" and "FA" as a long operand. The number of inline bytes is the decimal number
// written there; a register or V count reads none.
int WriteCountedLong(uint32_t* count)
{
    const char* start = Line() + Ch;
    *count = 0;
    for (const char* p = start; IsDigit(*p); ++p)
        *count = *count * 10 + uint32_t(*p - '0');
    return SynWriteLong();
}

// ---- Statements ---------------------------------------------------------------------------

const Keyword* MatchKeyword()
{
    const char first = Upper(Cur());
    const std::vector<Keyword>& keywords = Keywords();
    const auto begin = std::lower_bound(
        keywords.begin(), keywords.end(), first,
        [](const Keyword& k, char c) { return Upper(k.text[0]) < c; });
    const char* text = Line() + Ch;
    for (auto it = begin; it != keywords.end() && Upper(it->text[0]) == first; ++it) {
        int i = 0;
        while (i < it->compare && text[i] != '\0' && Upper(text[i]) == Upper(it->text[i]))
            ++i;
        if (i == it->compare)
            return &*it;
    }
    return nullptr;
}

int CompileKeyword(const Keyword& keyword)
{
    for (int i = 0; i < keyword.advance && Cur() != '\0'; ++i)
        ++Ch;
    if (keyword.decimal) {
        g_decimal = true;
        return 0;
    }
    if (int rc = WriteBytes({keyword.opcode}))
        return rc;
    if (keyword.sub >= 0)
        if (int rc = WriteBytes({BYTE(keyword.sub)}))
            return rc;
    return WriteOperands(keyword.operands, keyword.indirect);
}

int CompileIf()
{
    if (int rc = SynNextChar())
        return rc;
    if (Upper(Cur()) != 'F')
        return SYN_UNKNOWN_CHAR;
    const char a = Upper(Peek(1));
    const char b = Upper(Peek(2));
    if (a == 'E' || a == 'X') {
        Ch += 2;
        return WriteBytes({a == 'E' ? BYTE(OP_IFE) : BYTE(OP_IFX)});
    }
    struct Form {
        char first, second;
        BYTE opcode;
        bool value;  // a long operand follows the variable
    };
    static constexpr Form kForms[] = {
        {'N', 'Q', OP_IFNQ, true}, {'L', 'Q', OP_IFLQ, false}, {'G', 'Q', OP_IFGQ, false},
        {'N', 0, OP_IFN, false},   {'L', 0, OP_IFL, false},    {'G', 0, OP_IFG, false},
        {'Q', 0, OP_IFQ, true},
    };
    for (const Form& form : kForms) {
        if (a != form.first || (form.second != 0 && b != form.second))
            continue;
        // One move from the F and from each letter reaches the variable.
        const int moves = form.second != 0 ? 3 : 2;
        if (int rc = WriteBytes({form.opcode}))
            return rc;
        for (int i = 0; i < moves; ++i)
            if (int rc = SynNextChar())
                return rc;
        if (int rc = SynWriteVar())
            return rc;
        if (form.value) {
            if (int rc = SynNextChar())
                return rc;
            return SynWriteLong();
        }
        return SynTrailingMove(false);
    }
    if (int rc = WriteBytes({OP_IF}))
        return rc;
    if (int rc = SynNextChar())
        return rc;
    return SynWriteVar();
}

int CompileG()
{
    if (int rc = WriteBytes({OP_GROUP18}))
        return rc;
    if (int rc = SynNextChar())
        return rc;
    static constexpr struct {
        char letter;
        BYTE sub;
        char second;  // the letter of a two-letter form, or 0
        BYTE secondSub;
    } kLetters[] = {
        {'A', SubOp(OP_GROUP18, "GA"), 0, 0},
        {'F', SubOp(OP_GROUP18, "GF"), 0, 0},
        {'N', SubOp(OP_GROUP18, "GN"), 0, 0},
        {'O', SubOp(OP_GROUP18, "GO"), 0, 0},
        {'C', SubOp(OP_GROUP18, "GC"), 0, 0},
        {'R', SubOp(OP_GROUP18, "GR"), 0, 0},
        {'P', SubOp(OP_GROUP18, "GP"), 0, 0},
        {'M', SubOp(OP_GROUP18, "GM"), 0, 0},
        {'W', SubOp(OP_GROUP18, "GW"), 0, 0},
        {'T', SubOp(OP_GROUP18, "GT"), 'R', SubOp(OP_GROUP18, "GTR")},
        {'L', SubOp(OP_GROUP18, "GL"), '2', SubOp(OP_GROUP18, "GL2")},
        {'U', SubOp(OP_GROUP18, "GU"), 0, 0},
        {'H', SubOp(OP_GROUP18, "GH"), 'B', SubOp(OP_GROUP18, "GHB")},
        {'S', SubOp(OP_GROUP18, "GS"), 'B', SubOp(OP_GROUP18, "GSB")},
        {'J', SubOp(OP_GROUP18, "GJ"), 0, 0},
        {'D', SubOp(OP_GROUP18, "GD"), 0, 0},
    };
    const char letter = Upper(Cur());
    const auto* entry = std::find_if(std::begin(kLetters), std::end(kLetters),
                                     [letter](const auto& e) { return e.letter == letter; });
    if (entry == std::end(kLetters))
        return SYN_BAD_OPCODE;
    BYTE sub = entry->sub;
    const char* operands = GroupMemberOperands(OP_GROUP18, sub);
    // The move after the letter; it closes a form without operands.
    if (int rc = operands[0] != '\0' ? SynNextChar() : SynTrailingMove(true))
        return rc;
    // A second letter is looked for where that move ended ('GT R 5' reads as 'GTR 5').
    if (entry->second != 0 && Upper(Cur()) == entry->second) {
        sub = entry->secondSub;
        operands = GroupMemberOperands(OP_GROUP18, sub);
        if (int rc = operands[0] != '\0' ? SynNextChar() : SynTrailingMove(true))
            return rc;
    }
    if (int rc = WriteBytes({sub}))
        return rc;
    // The first operand is where the last move ended; each further one after another move.
    for (const char* op = operands; *op != '\0'; ++op) {
        if (op != operands)
            if (int rc = SynNextChar())
                return rc;
        if (int rc = SynWriteLong())
            return rc;
    }
    return 0;
}

int CompileM()
{
    if (int rc = WriteBytes({OP_M}))
        return rc;
    if (int rc = SynNextChar())
        return rc;
    const int target = SynGetVar();
    if (target < 0)
        return -target;
    if (int rc = WriteVarIndex(target))
        return rc;
    if (int rc = SynNextChar())
        return rc;
    const char c = Cur();
    const char* found = c != '\0' ? std::strchr(kMathOperators, c) : nullptr;
    if (found == nullptr)
        return SYN_BAD_MATH;
    ++Ch;
    const BYTE op = BYTE(found - kMathOperators);
    if (int rc = WriteBytes({op}))
        return rc;
    if (int rc = SynNextChar())
        return rc;
    if (op != MATH_COPY)
        return SynWriteLong();
    if (int rc = SynWriteVar())
        return rc;
    if (Cur() != '\0')
        ++Ch;
    return 0;
}

int CompileF()
{
    if (int rc = SynNextChar())
        return rc;
    const char c = Upper(Cur());
    if (c >= 'V' && c <= 'Z') {
        if (int rc = WriteBytes({OP_F}))
            return rc;
        if (int rc = SynWriteVar())
            return rc;
        if (int rc = SynNextChar())
            return rc;
        return SynWriteLong();
    }
    BYTE opcode;
    switch (c) {
    case 'R': opcode = OP_FR; break;
    case 'S': opcode = OP_FS; break;
    case 'G': opcode = OP_FG; break;
    case 'T': opcode = OP_FT; break;
    case 'A': {
        if (int rc = WriteBytes({OP_FA}))
            return rc;
        uint32_t count;
        if (int rc = SynNextChar())
            return rc;
        if (int rc = WriteCountedLong(&count))
            return rc;
        if (int rc = SynNextChar())
            return rc;
        if (int rc = SynWriteLong())
            return rc;
        return WriteInlineBytes(count);
    }
    default:
        return SYN_BAD_OPCODE;
    }
    if (int rc = WriteBytes({opcode}))
        return rc;
    return WriteOperands("VL", false);
}

// `count` long operands, each after a move.
int MoveLongs(int count)
{
    for (int i = 0; i < count; ++i) {
        if (int rc = SynNextChar())
            return rc;
        if (int rc = SynWriteLong())
            return rc;
    }
    return 0;
}

// "B", "C", "L" and the like: the opcode, then long operands; `lead` moves first pass the
// statement's further letters ("DR", "RB").
int CompileLongs(BYTE opcode, int lead, int longs)
{
    if (int rc = WriteBytes({opcode}))
        return rc;
    for (int i = 0; i < lead; ++i)
        if (int rc = SynNextChar())
            return rc;
    return MoveLongs(longs);
}

int CompileCore(char letter)
{
    const char next = Upper(Peek(1));
    switch (letter) {
    case 'A':
        ++Ch;
        return WriteBytes({OP_A});
    case 'B':
        return CompileLongs(OP_B, 0, 1);
    case 'C':
        return CompileLongs(OP_C, 0, 1);
    case 'D':
        if (next == 'M')
            return CompileLongs(OP_DM, 1, 1);
        if (next == 'R')
            return CompileLongs(OP_DR, 1, 2);
        if (next == 'S')
            return CompileLongs(OP_DS, 1, 1);
        return CompileLongs(OP_D, 0, 1);
    case 'E':
        ++Ch;
        return WriteBytes({OP_BLOCK_END});
    case 'F':
        return CompileF();
    case 'G':
        return CompileG();
    case 'I':
        return CompileIf();
    case 'K': {
        if (int rc = WriteBytes({OP_K}))
            return rc;
        for (int i = 0; i < 2; ++i) {
            if (int rc = SynNextChar())
                return rc;
            if (int rc = SynWriteHexByte(true))
                return rc;
        }
        return MoveLongs(3);
    }
    case 'L':
        return CompileLongs(OP_L, 0, 1);
    case 'M':
        return CompileM();
    case 'N':
        if (next == 'D' || next == 'I' || next == 'S') {
            Ch += 2;
            return WriteBytes({next == 'D'   ? BYTE(OP_ND)
                               : next == 'I' ? BYTE(OP_NI)
                                             : BYTE(OP_NS)});
        }
        ++Ch;
        return WriteBytes({OP_N});
    case 'R':
        if (next == 'B')
            return CompileLongs(OP_RB, 1, 1);
        if (next == 'A')
            return CompileLongs(OP_RA, 1, 2);
        if (next == 'D')
            return CompileLongs(OP_DR, 1, 2);
        if (next == 'E' && Upper(Peek(2)) == 'T') {
            if (int rc = WriteBytes({OP_RET}))
                return rc;
            Ch += 2;
            if (int rc = SynNextChar())
                return rc;
            const char c = Upper(Cur());
            if (!(c >= 'V' && c <= 'Z'))
                return SYN_BAD_OPCODE;
            if (int rc = SynWriteVar())
                return rc;
            if (Cur() != '\0')
                ++Ch;
            return 0;
        }
        return CompileLongs(OP_R, 0, 1);
    case 'S': {
        if (int rc = WriteBytes({OP_S}))
            return rc;
        uint32_t count;
        if (int rc = SynNextChar())
            return rc;
        if (int rc = WriteCountedLong(&count))
            return rc;
        return WriteInlineBytes(count);
    }
    case 'T':
        if (next == 'R')
            return CompileLongs(OP_TR, 1, 1);
        return CompileLongs(OP_T, 0, 1);
    default:  // O, P, Q, U, V, W and Z have keywords only
        return SYN_UNKNOWN_CHAR;
    }
}

int CompileStatement()
{
    char letter = Upper(Cur());
    if (letter == ']')
        letter = 'E';
    else if (const Keyword* keyword = MatchKeyword())
        return CompileKeyword(*keyword);
    return CompileCore(letter);
}

bool BeginsStatement(char c)
{
    const char letter = Upper(c);
    return c == ']' || (letter >= 'A' && letter <= 'Z' && letter != 'H' && letter != 'J' &&
                        letter != 'X' && letter != 'Y');
}

}  // namespace

int SynWriteDest(BYTE byte)
{
    const bool room = syn::DestCh < syn::MaxDest;
    syn::DestCh = int16_t(syn::DestCh + 1);
    if (!room || syn::Dest == nullptr)
        return 1;
    *syn::Dest++ = byte;
    return 0;
}

int SynGoCompile(const char* const* lines, int count, int, BYTE*, int16_t)
{
    g_lines = lines;
    g_count = std::max(count, 0);
    g_decimal = false;
    LineNum = 0;
    Ch = 0;
    for (;;) {
        const char c = Cur();
        if (c == '\0') {
            if (!NextBuffer())
                return SynWriteDest(OP_END) != 0 ? SYN_DEST_FULL : 0;
        } else if (IsBlank(c) || c == '[' || c == '{' || c == '}') {
            ++Ch;
        } else if (c == ';') {
            while (Cur() != '\0' && Cur() != '\r' && Cur() != '\n')
                ++Ch;
        } else if (BeginsStatement(c)) {
            if (int rc = CompileStatement())
                return rc;
        } else {
            return SYN_UNKNOWN_CHAR;
        }
    }
}

int SynCompile(const char* const* lines, int count, int capacityOfText, BYTE* dest, int16_t max)
{
    syn::Dest = dest;
    syn::MaxDest = dest != nullptr ? max : 0;
    syn::DestCh = 0;
    const int error = SynGoCompile(lines, count, capacityOfText, dest, max);
    if (error == 0)
        return syn::DestCh;
    const char* line = Line();
    const char* excerpt = line + (Ch < 4 ? Ch : Ch - 4);
    char message[512];
    std::snprintf(message, sizeof message, "Error at Line %d, Character %d\nError #%d: %s\n%.300s",
                  LineNum + 1, Ch + 1, error, kSynCompileErrors[error], excerpt);
    MessageBox(nullptr, message, kSynErrorTitle, 1);
    return 0;
}
