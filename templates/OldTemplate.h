// Editors of the older generation ("FORM" editor-definition files, read by DiskDriverRead)
// converted in memory into a template's controls, global record, macros and bitmap names.
//
// The old records, in host order after the reader's fix-ups (offsets in bytes):
// - window: 4 width, 6 height, 8 option byte, 10 the 100-byte init macro, 114 number;
// - gadget: 0 next gadget, 8 left, 10 top, 12 width, 14 height, 20 flags (3 in the low three
//   bits: 22 is an image, 1-based in the image table, else a border), 38 first text, 58 id,
//   60 binding (an EDIT record);
// - text: 0 foreground pen, 1 background pen, 4 left and 6 top offsets, 16 its characters (a
//   STRG record), 24 next text;
// - image (36 bytes): 0 left, 2 top, 4 right, 6 bottom, 10 picture data (0: none), 20 next image;
// - box (26-byte extra entry): 0 type, 1 border thickness, 2 left, 4 top, 6 width, 8 height,
//   10 value or image, 12 fore, 13 back, 14 border colour, 15 fill pattern;
// - binding, 138 bytes: 0 kind, 2 Activate, 10 Transmit, 14 Retrieve and 22 Store macros (EDAT
//   records), 6 use retrieve macro, 7 use store macro, 18-21 the pens, 28 retrieve and 36
//   store offset, 40 shift, 44 default, 52 input offset, 64 minimum, 68 maximum, 72 update
//   count, 74-82 the update ids, 84 number map (an EDAT record of 8-bit entries), 86 convert,
//   87 comm mode, 88 bit mask, 89 controller, 90 old mode; then by kind: numeric 138 display
//   offset, 142 width, 143 display position, 144 style word (bit 15 the sign); toggle 140 off
//   and 142 on bitmap, 144 style; level 138-139 and knob 138-142 style bytes; slider 138 flags
//   (bit 2 up/down); string list 138 display position, 139 characters, 140 strings, 142 list
//   data (an EDAT record), 154 string offset; string 156 characters, 158 voice type; graph 19
//   further bindings at 138 each, 2888 points.
// The n-th MACR record is editor macro n - 1.
#pragma once

#include "hostshim/Types.h"

class VTCallback;
class VTCommon;
class VTTemplate;
struct EdExtras;

// Copies an old binding into a binding of the new kind; nothing when either is missing.
void OldCommonToNewCommon(VTCommon* binding, const BYTE* old, int length, const EdExtras* extras);
// Frees everything a read of an old definition left in extras.
void NewFreeMem(EdExtras* extras);
// Builds target's controls from the old file at path; false when it cannot be read. rounded
// gives converted pictures and boxes rounded corners.
bool ConvertOldTemplate(VTTemplate& target, VTCallback& callback, const char* path, bool rounded);
