// Small helpers the shell's files share: formatted and cut texts, name endings.
#pragma once

#include "hostshim/CString.h"

// printf-style text (cut at 1023 characters).
CString FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The first count characters of text (all of them when it is shorter).
CString LeftText(const char* text, int count);
