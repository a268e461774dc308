/*
 * Walks the name part by part and refuses it when one part is exactly "..", so "a..b" passes and
 * "a/../b" does not.
 */
#include "controls/PictureNames.h"

#include <cstring>

bool IsContainedPictureName(const char* name)
{
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\' || (name[1] == ':'))
        return false;
    for (const char* part = name; *part;) {
        const size_t n = std::strcspn(part, "/\\");
        if (n == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part += n;
        if (*part)
            ++part;
    }
    return true;
}
