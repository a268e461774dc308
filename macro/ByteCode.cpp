// Operand decoding and instruction sizes of the macro byte code; every read stays inside the
// bytes the caller says are there.
#include "macro/ByteCode.h"

namespace macro {

int ReadVar(const BYTE* p, size_t available, int* index)
{
    if (available < 1)
        return 0;
    // The top bit of the first byte marks a second one, which supplies bits 7 to 14. Bytes 0x85
    // 0x02 give 5 | (2 << 7) = 261, and 0xFF 0xFF gives the maximum, 32767. When 0 is returned,
    // *index is left unset.
    if ((p[0] & 0x80) == 0) {
        *index = p[0];
        return 1;
    }
    if (available < 2)
        return 0;
    *index = (p[0] & 0x7F) | (p[1] << 7);
    return 2;
}

// `out` needs room for two bytes, as no capacity is passed. Index 300 is written as 0xAC 0x02: the
// low seven bits (44) with the top bit set, then 300 >> 7.
int WriteVar(int index, BYTE* out)
{
    if (index >= 0 && index < 0x80) {
        out[0] = BYTE(index);
        return 1;
    }
    out[0] = BYTE((index & 0x7F) | 0x80);
    out[1] = BYTE(index >> 7);
    return 2;
}

const OpcodeInfo* FindOpcode(BYTE code)
{
    // Static, so that the returned pointer outlives the call.
    static constexpr OpcodeInfo kEnd = {OP_END, "", ""};
    if (code == OP_END)
        return &kEnd;
    // The range test must come first, since it keeps the table index in bounds.
    if (code > kLastOpcode || kOpcodes[code].operands == nullptr)
        return nullptr;
    return &kOpcodes[code];
}

const char* GroupMemberOperands(BYTE group, BYTE sub)
{
    const GroupInfo* info = FindGroup(group);
    if (info == nullptr)
        return nullptr;
    // A uniform group gives its layout for any sub-operation number, even one without a name.
    if (info->operands != nullptr)
        return info->operands;
    switch (group) {
    case OP_GROUP18:
        switch (sub) {
        case 0: case 1: case 6: case 9: case 11: case 12: case 13: case 17: case 18: case 19:
        case 20: case 23: case 24: case 25: case 26: case 27: case 28: case 31: case 32: case 33:
            return "L";
        case 8: case 15: case 16:
            return "LL";
        case 4: case 14:
            return "LLL";
        default:  // 2, 3, 5, 7, 10, 21, 22, 29, 30, and the members above 33 that do nothing
            return "";
        }
    case OP_GROUP40:
        switch (sub) {
        case 1: case 2: case 9: case 15:
            return "LL";
        case 13: case 14:
            return "V";
        default:
            return sub < 26 ? "L" : "";
        }
    case OP_GROUP50:
        return sub == 0 ? "VL" : sub == 1 ? "LV" : "";
    }
    return "";
}

namespace {

// Adds the operands of `layout` at code[at] to `at`; false when they do not fit. `firstLong`
// keeps the instruction's first long operand for an 'I' that follows.
bool StepOperands(const char* layout, const BYTE* code, size_t available, size_t* at,
                  uint32_t* firstLong, bool* haveLong)
{
    for (const char* op = layout; *op != '\0'; ++op) {
        switch (*op) {
        case 'L':
            // *at never exceeds `available` here, because each step checks before it adds;
            // otherwise this unsigned subtraction would wrap.
            if (available - *at < 4)
                return false;
            // In "LLI" the count is the first long, so the second must not replace it.
            if (!*haveLong) {
                *firstLong = ReadLong(code + *at);
                *haveLong = true;
            }
            *at += 4;
            break;
        case 'V': {
            int index;
            const int length = ReadVar(code + *at, available - *at, &index);
            if (length == 0)
                return false;
            *at += size_t(length);
            break;
        }
        case 'B':
            if (available - *at < 1)
                return false;
            *at += 1;
            break;
        case 'I': {
            const uint32_t count = InlineCount(*firstLong);
            if (available - *at < count)
                return false;
            *at += count;
            break;
        }
        // A 'G' also ends here, so the caller must replace a group's table layout with the
        // member's own.
        default:
            return false;
        }
    }
    return true;
}

}  // namespace

size_t InstructionSize(const BYTE* code, size_t available)
{
    if (code == nullptr || available == 0)
        return 0;
    const BYTE opcode = code[0];
    const OpcodeInfo* info = FindOpcode(opcode);
    if (info == nullptr)
        return 0;
    size_t at = 1;
    uint32_t firstLong = 0;
    bool haveLong = false;
    const char* layout = info->operands;
    if (opcode == OP_M) {
        // Variable, operator, then a long operand, or a variable one for "@".
        int index;
        const int length = ReadVar(code + at, available - at, &index);
        // One more byte must remain for the operator read below.
        if (length == 0 || available - at - size_t(length) < 1)
            return 0;
        at += size_t(length);
        // A long operand after a one-byte variable makes 1 + 1 + 1 + 4 = 7 bytes; MATH_COPY with
        // two one-byte variables makes 4.
        layout = code[at] == MATH_COPY ? "V" : "L";
        at += 1;
    } else if (IsGroup(opcode)) {
        if (available - at < 1)
            return 0;
        layout = GroupMemberOperands(opcode, code[at]);
        at += 1;
    }
    // `at` already counts the bytes consumed above. An OP_S with literal count 3 ends at 1 + 4 + 3
    // = 8.
    if (!StepOperands(layout, code, available, &at, &firstLong, &haveLong))
        return 0;
    return at;
}

}  // namespace macro
