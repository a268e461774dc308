// Fuzzes what a control does with its record once loaded: painted, the pointer moved over it,
// a click with a drag, MIDI messages and timer ticks handed to it, for every control type the
// registry makes. The input is the record (with the type's tag put in place) and, read from the
// same bytes, the editor's V-variables: a template's macros may leave any int in them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "tests/fuzz/ControlFuzzSupport.h"

namespace {

VTCallback* g_callback = nullptr;

// Four bytes of the input at a place that depends on n, in the machine's order.
uint32_t Word(const uint8_t* data, size_t size, size_t n)
{
    if (size < 4)
        return 0;
    const size_t at = n * 7 % (size - 3);
    uint32_t word;
    std::memcpy(&word, data + at, 4);
    return word;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static EdExtras extras;
    g_callback = &tvfuzz::ControlFuzzCallback(&extras);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    for (int n = 0; n < 256; ++n)
        g_callback->SetVVar(n, static_cast<int>(Word(data, size, static_cast<size_t>(n))));
    tvfuzz::ForEachLoadedControl(*g_callback, data, size, [&](ControlInfo&, VTControl& control) {
        // A picture as large as the control, within reason: drawing outside it is clipped.
        const int w = std::clamp(static_cast<int>(control.m_width), 1, 256);
        const int h = std::clamp(static_cast<int>(control.m_height), 1, 256);
        CBitmap bitmap;
        if (!bitmap.CreateCompatibleBitmap(nullptr, w, h))
            return;
        tagBITMAP picture;
        bitmap.GetBitmap(&picture);
        CDC dc;
        dc.AttachSurface(picture.bmImage);
        control.Paint(dc);
        for (size_t i = 0; i < 4; ++i) {
            const uint32_t word = Word(data, size, 300 + i);
            CPoint at(static_cast<int>(word & 0x1FF) - 128, static_cast<int>(word >> 9 & 0x1FF) - 128);
            control.MouseMove(0, at);
            if (i == 1) {
                control.LButtonDown(0, at);
                control.MouseMove(1, at);
                control.LButtonUp(0, at);
            }
            control.MIDIFlow(Word(data, size, 310 + i), static_cast<int>(i));
            control.OnTimer(Word(data, size, 320 + i));
        }
        control.Paint(dc);
    });
    return 0;
}
