// What the value controls share: the head of their records ("CTRL" and one "CMMN" chunk), click
// steps and drags along the lower bar.
#pragma once

#include <cstdint>

#include "controls/RecordBytes.h"
#include "hostshim/Geometry.h"

class CDC;
class VTCommon;
class VTControl;

// Writes tag, length (total - 8), the "CTRL" chunk and the block's "CMMN"; the offset after.
unsigned WriteRecordHead(VTControl& control, VTCommon* block, unsigned char* buffer,
                         unsigned total, const char* tag);
// Reads the "CTRL" chunk and (withCommon) the block's "CMMN" from a record body of length bytes,
// each bounded by its own length and the body's; the offset after.
unsigned ReadRecordHead(VTControl& control, VTCommon* block, unsigned char* body, unsigned length,
                        bool withCommon = true);
// Checks the tag and loads the head, each part only inside the record and the bytes given; the
// reader then covers the rest of the record. A control without a binding (withCommon false) has
// no "CMMN" record. False (nothing loaded, a debug text written) for another tag or too few
// bytes.
bool LoadRecordHead(VTControl& control, VTCommon* block, unsigned char* buffer, unsigned size,
                    const char* tag, record::Reader& rest, bool withCommon = true);
// 32-bit results of wider arithmetic wrap, as the instrument's own arithmetic does.
inline int Wrap32(int64_t value) { return static_cast<int>(static_cast<uint32_t>(value)); }
// The number of values of the block's range, at most INT_MAX.
int RangeCount(VTControl& control, VTCommon* block);
// One click step: up by one, wrapping to the minimum.
void ClickStepValue(VTControl& control, VTCommon* block);
// The value at x along the lower bar (4 pixels in from each side).
void DragAlongBar(VTControl& control, VTCommon* block, const CPoint& point);
// The usual Paint: nothing when hidden; PaintControl over the whole control, clipped to a
// rounded rectangle when asked; the frame; the selection frame when selected and asked.
void PaintFramed(VTControl& control, CDC& dc, bool rounding, bool selectionFrame = true);
