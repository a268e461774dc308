// The shell's small text helpers.
#include "shell/ShellText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "hostshim/Files.h"

CString FormatText(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return CString(text);
}

CString LeftText(const char* text, int count)
{
    if (text == nullptr || count <= 0)
        return CString();
    const size_t length = std::strlen(text);
    return CString(std::string(text, std::min(length, static_cast<size_t>(count))).c_str());
}
