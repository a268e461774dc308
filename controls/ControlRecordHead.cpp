/*
 * Puts a control's record head into a buffer and takes it out again, leaving the chunks to
 * WriteRecordHead and ReadRecordHead.
 */
#include "controls/ControlRecordHead.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/ControlShared.h"
#include "hostshim/FreeFunctions.h"

unsigned SaveRecordHead(VTControl& control, VTCommon* block, unsigned char* buffer,
                        const char* tag, unsigned total)
{
    return WriteRecordHead(control, block, buffer, total, tag);
}

bool LoadRecordHead(VTControl& control, VTCommon* block, unsigned char* buffer, unsigned size,
                    const char* tag, record::Reader& rest, bool withCommon)
{
    if (!buffer || size < 8 || std::memcmp(buffer, tag, 4) != 0) {
        char text[40];
        std::snprintf(text, sizeof text, "Error reading %.4s header", tag);
        OutputDebugString(text);
        return false;
    }
    // The stored length is cut to the bytes that follow the 8 of tag and length: a record claiming
    // 100 in a buffer of 40 is read as 32.
    const unsigned length = std::min(record::PeekLong(buffer + 4), size - 8);
    unsigned char* body = buffer + 8;
    const unsigned at = ReadRecordHead(control, block, body, length, withCommon);
    rest = record::Reader(body + at, length - at);
    return true;
}
