#include "controls/ControlRecordHead.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "hostshim/FreeFunctions.h"

unsigned SaveRecordHead(VTControl& control, VTCommon* block, unsigned char* buffer,
                        const char* tag, unsigned total)
{
    record::Writer w(buffer, total);
    w.Bytes(tag, 4);
    w.Long(total - 8);
    const unsigned ctrl = control.VTControl::SaveSize();
    control.VTControl::Save(w.At(), ctrl);
    unsigned at = 8 + ctrl;
    if (block) {
        block->Save(buffer + at, block->SaveSize());
        at += block->SaveSize();
    }
    return at;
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
    const unsigned length = std::min(record::PeekLong(buffer + 4), size - 8);
    unsigned char* body = buffer + 8;
    unsigned at = 0;
    if (length >= 8) {
        const unsigned long long ctrl = 8ull + record::PeekLong(body + 4);
        at = static_cast<unsigned>(std::min<unsigned long long>(ctrl, length));
        control.VTControl::Load(body, at);
    }
    if (withCommon && at + 8 <= length) {
        const unsigned long long common = 8ull + record::PeekLong(body + at + 4);
        const unsigned n = static_cast<unsigned>(std::min<unsigned long long>(common, length - at));
        if (block)
            block->Load(body + at, n);
        at += n;
    }
    rest = record::Reader(body + at, length - at);
    return true;
}
