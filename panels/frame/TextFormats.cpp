#include "panels/frame/TextFormats.h"

#include "hostshim/Dc.h"

namespace panelframe {

namespace {

struct FormatBit {
    unsigned panel;
    unsigned platform;
};

// Bits with no entry have no counterpart in the layer (single line is the absence of word
// break there; it never clips and always expands tabs).
constexpr FormatBit kFormatBits[] = {
    {kTextCentre, DT_CENTER},   {kTextRight, DT_RIGHT},         {kTextVCentre, DT_VCENTER},
    {kTextBottom, DT_BOTTOM},   {kTextWordBreak, DT_WORDBREAK},
};

}  // namespace

unsigned PlatformTextFormat(unsigned format)
{
    // Centre and right together centre, as the labels that pass both are drawn.
    if ((format & kTextCentre) && (format & kTextRight))
        format &= ~kTextRight;
    // Bottom alignment belongs to single lines; a single line never wraps.
    if (!(format & kTextSingleLine))
        format &= ~kTextBottom;
    else
        format &= ~kTextWordBreak;
    unsigned platform = 0;
    for (const FormatBit& bit : kFormatBits)
        if (format & bit.panel)
            platform |= bit.platform;
    return platform;
}

}  // namespace panelframe
