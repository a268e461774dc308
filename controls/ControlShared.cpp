/*
 * Carries the record, mouse and paint work that value controls share. LoadRecordHead checks the
 * tag, lets ReadRecordHead hand each chunk to its owner and leaves the reader on the bytes after
 * them. The click and drag helpers turn a mouse action into a value inside the block's range, and
 * PaintFramed wraps a control's own PaintControl with clipping and frames.
 */
#include "controls/ControlShared.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>

#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "hostshim/FreeFunctions.h"

unsigned WriteRecordHead(VTControl& control, VTCommon* block, unsigned char* buffer,
                         unsigned total, const char* tag)
{
    record::Writer w(buffer, total);
    w.Bytes(tag, 4);
    // The stored length leaves out the 8 bytes of tag and length, so total must be at least 8.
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

unsigned ReadRecordHead(VTControl& control, VTCommon* block, unsigned char* body, unsigned length,
                        bool withCommon)
{
    unsigned at = 0;
    if (length >= 8) {
        // The sum is made in 64 bits: a stored length of 0xFFFFFFFF plus 8 would wrap to 7 in 32
        // bits and slip under the bound below.
        const unsigned long long ctrl = 8ull + record::PeekLong(body + 4);
        at = static_cast<unsigned>(std::min<unsigned long long>(ctrl, length));
        control.VTControl::Load(body, at);
    }
    if (withCommon && at + 8 <= length) {
        const unsigned long long common = 8ull + record::PeekLong(body + at + 4);
        const unsigned n = static_cast<unsigned>(std::min<unsigned long long>(common, length - at));
        if (block)
            block->Load(body + at, n);
        // The chunk is stepped over even without a block to load it, so the type's own fields are
        // still found behind it.
        at += n;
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
    const unsigned at = ReadRecordHead(control, block, body, length, withCommon);
    rest = record::Reader(body + at, length - at);
    return true;
}

int RangeCount(VTControl& control, VTCommon* block)
{
    return static_cast<int>(std::clamp<long long>(control.RangeSpan(block), 0, INT_MAX));
}

void ClickStepValue(VTControl& control, VTCommon* block)
{
    if (!block)
        return;
    VTCallback* callback = control.GetCallback();
    // Widened before adding, since one step up from INT_MAX would overflow an int.
    const long long next = static_cast<long long>(callback->GetData(block)) + 1;
    const int min = control.GetLowVal(block);
    // With a range of 0 to 3, a value of 3 gives 4 and wraps to 0. A value more than one below the
    // minimum also lands on the minimum.
    const int value = next > control.GetHighVal(block) || next < min ? min : static_cast<int>(next);
    control.m_changed = 1;
    callback->SetData(block, value, true);
    control.Invalidate(false);
    control.TransmitOnChange(block);
}

void DragAlongBar(VTControl& control, VTCommon* block, const CPoint& point)
{
    const int range = RangeCount(control, block);
    const int width = control.m_width;
    // A width of 8 or less has no bar left between the margins and would make the division below
    // divide by zero or less.
    if (range <= 1 || width <= 8 || !block)
        return;
    const int x = std::clamp(static_cast<int>(point.x) - 4, 0, width - 8);
    // Scales the bar onto the range, both ends included: width 108, 101 values and a click at 54
    // give x 50, so 50 * 100 / 100 = 50 above m_min.
    const long long value = static_cast<long long>(x) * (range - 1) / (width - 8) + block->m_min;
    control.SetVal(static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)), false, nullptr,
                   0, true, false, false);
}

void PaintFramed(VTControl& control, CDC& dc, bool rounding, bool selectionFrame)
{
    if (control.GetHide())
        return;
    if (rounding)
        control.SetRoundRectClipping(dc, dc, 3, 3);
    control.PaintControl(dc, dc, control.m_width, control.m_height);
    if (rounding)
        control.ClearClipping(dc);
    // The frames come after the rounded clip is cleared, so its corners do not cut into them.
    control.GetCallback()->FrameGadget(&dc, &control);
    if (selectionFrame && control.m_selected)
        control.GetCallback()->DrawActiveFrame(&dc, &control);
}
