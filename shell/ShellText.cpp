// The shell's small text helpers.
#include "shell/ShellText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "hostshim/Files.h"

CString FormatText(const char* format, ...)
{
    // Measured first, so that a long path is never cut.
    va_list args;
    va_start(args, format);
    va_list again;
    // A va_list can be walked once, so the second pass needs a copy taken before the measuring
    // pass uses up the first.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for the terminating zero, which falls on the string's own terminator. A
    // length of 0, or a negative one for a format error, skips this and gives an empty text.
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return CString(text.c_str());
}

CString LeftText(const char* text, int count)
{
    if (text == nullptr || count <= 0)
        return CString();
    const size_t length = std::strlen(text);
    // The smaller length wins: "Prelude" with a count of 3 gives "Pre", with 20 the whole word.
    // The count is in bytes.
    return CString(std::string(text, std::min(length, static_cast<size_t>(count))).c_str());
}
