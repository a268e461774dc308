// Macro uncompiler: writes each instruction as a line of source text, indenting blocks and
// spreading the lines over the caller's buffers. Reads only inside the given length.
#include "macro/Uncompiler.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostshim/MsgBox.h"
#include "macro/ByteCode.h"
#include "macro/Compiler.h"

using namespace macro;

const char* const kSynUnCompileErrors[kSynUnCompileErrorCount] = {
    "",
    "Insufficient String Space",
    "Invalid Opcode",
};

namespace syn {
int Indent = 0;
}  // namespace syn

using syn::Indent;

namespace {

char** g_outLines = nullptr;  // the caller's buffers
int g_outCount = 0;           // their number
int g_capacity = 0;        // characters each buffer takes, its NUL not counted
int g_buffer = 0;          // the buffer being written
int g_position = 0;        // its fill position
int g_width = 80;          // past this fill a line end moves on to the next buffer

// Appends the text and its NUL when it fits; 0, or SYN_NO_SPACE.
int SynWriteSrcStr(const std::string& text)
{
    char* buffer = g_outLines[g_buffer];
    if (buffer == nullptr || g_position + int(text.size()) > g_capacity)
        return SYN_NO_SPACE;
    std::memcpy(buffer + g_position, text.c_str(), text.size() + 1);
    g_position += int(text.size());
    return 0;
}

// Long operand: a register letter, "V" and its number, or the value.
std::string SynWriteSrcLong(uint32_t value)
{
    if (IsRegisterLong(value)) {
        // The compiler never writes locals (4 to 259): their letters run on past "Z" ("[" for
        // 4); the one that would be a NUL is shown as "?".
        const char letter = char(BYTE('W' + (value & 0xFF)));
        return std::string(1, letter != '\0' ? letter : '?');
    }
    if ((value & 0x40000000u) != 0)
        return "V" + std::to_string(value & 0x0FFFFFFFu);
    return std::to_string(value);
}

std::string SynGetVarStr(int index)
{
    if (index < kRegisterCount)
        return std::string(1, char('W' + index));
    return "V" + std::to_string(index - kRegisterCount);
}

std::string HexByte(BYTE value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%2.2X", value);
    return text;
}

// Reads the operands of one instruction whose size InstructionSize has checked.
class OperandReader {
public:
    explicit OperandReader(const BYTE* p) : m_p(p) {}

    uint32_t Long()
    {
        const uint32_t value = ReadLong(m_p);
        m_p += 4;
        return value;
    }
    int Var()
    {
        int index = 0;
        m_p += ReadVar(m_p, 2, &index);
        return index;
    }
    BYTE Byte() { return *m_p++; }

    // The words of the operands of `layout`; 'I' writes the inline bytes counted by the
    // instruction's first long operand, set off by braces.
    void Append(const char* layout, std::vector<std::string>* words)
    {
        uint32_t firstLong = 0;
        bool haveLong = false;
        for (const char* op = layout; *op != '\0'; ++op) {
            switch (*op) {
            case 'L': {
                const uint32_t value = Long();
                if (!haveLong)
                    firstLong = value;
                haveLong = true;
                words->push_back(SynWriteSrcLong(value));
                break;
            }
            case 'V':
                words->push_back(SynGetVarStr(Var()));
                break;
            case 'B':
                words->push_back(HexByte(Byte()));
                break;
            case 'I':
                words->push_back("{");
                for (uint32_t i = 0; i < InlineCount(firstLong); ++i)
                    words->push_back(HexByte(Byte()));
                words->push_back("}");
                break;
            }
        }
    }

private:
    const BYTE* m_p;
};

// The words of one instruction, and what it does to the indentation.
std::vector<std::string> Words(const BYTE* code)
{
    const BYTE opcode = code[0];
    const OpcodeInfo& info = kOpcodes[opcode];
    OperandReader reader(code + 1);
    std::vector<std::string> words;
    switch (opcode) {
    case OP_T:
    case OP_R:
    case OP_B:
    case OP_TR:
    case OP_RB: {
        // A zero length is left out.
        words.push_back(info.name);
        const uint32_t length = reader.Long();
        if (length != 0)
            words.push_back(SynWriteSrcLong(length));
        break;
    }
    case OP_L:
        words.push_back(info.name);
        reader.Append(info.operands, &words);
        words.push_back("[");
        break;
    case OP_F:
        words.push_back(info.name + SynGetVarStr(reader.Var()));
        reader.Append("L", &words);
        break;
    case OP_M: {
        words.push_back(info.name + SynGetVarStr(reader.Var()));
        const BYTE op = reader.Byte();
        if (op < kMathOperatorCount) {
            words.push_back(std::string(1, kMathOperators[op]));
        } else {
            // No character stands for it; the mark makes the compiler report error 5.
            words.push_back("?" + std::to_string(op));
        }
        reader.Append(op == MATH_COPY ? "V" : "L", &words);
        break;
    }
    default:
        if (info.name != nullptr) {
            words.push_back(info.name);
            reader.Append(info.operands, &words);
            break;
        }
        {
            const BYTE sub = reader.Byte();
            if (opcode == OP_GROUP47 && sub == 4) {
                // Never written by the compiler; shown as the "GETVAL" it stands in for, with
                // its first operand.
                words.push_back("GETVAL");
                words.push_back(SynWriteSrcLong(reader.Long()));
                break;
            }
            // A member without a name is written as its operands alone.
            if (const char* name = SubOpNameOf(opcode, sub))
                words.push_back(name);
            reader.Append(GroupMemberOperands(opcode, sub), &words);
        }
        break;
    }
    return words;
}

void IndentBefore(BYTE opcode)
{
    if (opcode == OP_BLOCK_END || opcode == OP_IFX)
        Indent = std::max(0, Indent - 1);
}

void IndentAfter(BYTE opcode)
{
    switch (opcode) {
    case OP_L:
    case OP_IF:
    case OP_IFN:
    case OP_IFL:
    case OP_IFG:
    case OP_IFLQ:
    case OP_IFGQ:
    case OP_IFQ:
    case OP_IFNQ:
        ++Indent;
        break;
    case OP_IFE:
        Indent = 0;
        break;
    }
}

int WriteStatement(const BYTE* code)
{
    IndentBefore(code[0]);
    for (const std::string& word : Words(code))
        if (int rc = SynWriteSrcStr(word + " "))
            return rc;
    IndentAfter(code[0]);
    if (int rc = SynWriteSrcStr("\r\n" + std::string(size_t(2 * Indent), ' ')))
        return rc;
    if (g_position > g_width && g_buffer < g_outCount - 1) {
        ++g_buffer;
        g_position = 0;
    }
    return 0;
}

}  // namespace

int SynGoUnCompile(char** lines, int count, int capacityOfText, const BYTE* code, int length)
{
    if (lines == nullptr || count <= 0)
        return SYN_NO_SPACE;
    g_outLines = lines;
    g_outCount = count;
    g_capacity = std::max(capacityOfText, 0);
    g_buffer = 0;
    g_position = 0;
    // Sized in 16 bits, as stored macros always were.
    const int16_t length16 = int16_t(length);
    const int16_t count16 = int16_t(count);
    g_width = length > 40 && count16 > 0 ? length16 / count16 : 80;

    const size_t total = code != nullptr && length > 0 ? size_t(length) : 0;
    size_t at = 0;
    while (at < total && code[at] != OP_END) {
        const size_t size = InstructionSize(code + at, total - at);
        if (size == 0)
            return SYN_INVALID_OPCODE;
        if (int rc = WriteStatement(code + at))
            return rc;
        at += size;
    }
    // The end byte, or the end of the given bytes after a whole instruction, closes the text.
    return SynWriteSrcStr("");
}

int SynUnCompile(char** lines, int count, int capacityOfText, const BYTE* code, int length)
{
    Indent = 0;
    const int error = SynGoUnCompile(lines, count, capacityOfText, code, length);
    if (error != 0) {
        char message[256];
        std::snprintf(message, sizeof message, "Error Uncompiling Control String\nError: %s",
                      kSynUnCompileErrors[error]);
        MessageBox(nullptr, message, kSynErrorTitle, 1);
    }
    return error;
}
