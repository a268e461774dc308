// Fuzzes the typed text of the raw SysEx entry: read as hexadecimal and as C numbers, it gives
// one byte per token of letters and digits.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "midi/SysXMessageDlg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The dialog's text ends at its first zero.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* typed = text.c_str();
    size_t tokens = 0;
    bool inToken = false;
    for (const char* p = typed; *p != 0; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const bool part = c < 0x80 && std::isalnum(c);
        if (part && !inToken)
            ++tokens;
        inToken = part;
    }
    for (bool hexadecimal : {true, false}) {
        if (ParseSysXText(typed, hexadecimal).size() != tokens) {
            std::fprintf(stderr, "SysEx text fuzzer: not one byte per token\n");
            abort();
        }
    }
    return 0;
}
