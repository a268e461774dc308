// Fuzzes the macro compiler: the bytes, cut into text buffers at each zero byte, are compiled;
// what compiles is uncompiled and must compile again, to the same bytes where the text is exact.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostshim/MsgBox.h"
#include "macro/ByteCode.h"
#include "macro/Compiler.h"
#include "macro/Uncompiler.h"

namespace {

constexpr int16_t kDestSize = 30000;  // the designer's macro destination
constexpr int kTextBuffers = 3;
constexpr int kTextCapacity = 1 << 20;

std::vector<std::vector<char>> g_text;  // the uncompiler's buffers, made once

int SwallowAlert(const HsAlert&, void*) { return IDOK; }

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "macro compiler fuzzer: %s\n", what);
        abort();
    }
}

int Compile(const std::vector<const char*>& lines, std::vector<BYTE>* out)
{
    out->assign(size_t(kDestSize), 0);
    const int length = SynCompile(lines.data(), int(lines.size()), 0, out->data(), kDestSize);
    out->resize(size_t(length));
    return length;
}

// A zero length of "T", "R", "B", "TR" or "RB" is left out of the text, which then reads
// differently: the one form whose text is not exact.
bool HasOmittedZero(const std::vector<BYTE>& code)
{
    size_t at = 0;
    while (at < code.size() && code[at] != macro::OP_END) {
        const BYTE op = code[at];
        const size_t size = macro::InstructionSize(code.data() + at, code.size() - at);
        if (size == 0)
            return false;
        if ((op == macro::OP_T || op == macro::OP_R || op == macro::OP_B || op == macro::OP_TR ||
             op == macro::OP_RB) &&
            macro::ReadLong(code.data() + at + 1) == 0)
            return true;
        at += size;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    HsSetAlertHook(&SwallowAlert, nullptr);
    g_text.assign(kTextBuffers, std::vector<char>(size_t(kTextCapacity) + 1));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exact-size buffers, so that a read past a NUL is caught.
    std::vector<std::string> source(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            source.emplace_back();
        else
            source.back() += char(data[i]);
    }
    std::vector<const char*> lines;
    for (const std::string& line : source)
        lines.push_back(line.c_str());

    std::vector<BYTE> code;
    if (Compile(lines, &code) == 0)
        return 0;
    Check(!code.empty() && code.back() == macro::OP_END, "compiled code does not end with 0xFF");

    // Buffers past the last one written keep what they held, so they start empty.
    std::vector<char*> text;
    for (auto& buffer : g_text) {
        buffer[0] = '\0';
        text.push_back(buffer.data());
    }
    const int error =
        SynUnCompile(text.data(), kTextBuffers, kTextCapacity, code.data(), int(code.size()));
    // Deep nesting can indent past the room; that is reported, not a fault.
    if (error == SYN_NO_SPACE)
        return 0;
    Check(error == 0, "compiled code does not uncompile");
    if (HasOmittedZero(code))
        return 0;

    std::vector<const char*> again(text.begin(), text.end());
    std::vector<BYTE> recompiled;
    Check(Compile(again, &recompiled) != 0, "uncompiled text does not compile");
    Check(recompiled == code, "uncompiled text compiles to other bytes");
    return 0;
}
