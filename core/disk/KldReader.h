// The reader of older editor-definition files: an IFF form of big-endian records (window,
// gadgets, controls, borders, texts, images) read into EdExtras for the patch editor's converter.
#pragma once

#include "core/EdExtras.h"
#include "hostshim/Types.h"

// Frees the records and chunks a read left in the extras and empties them.
void FreeEdExtras(EdExtras* extras);
// The record that a reference field's value names among the records of kind, or null;
// *length gets its length. Inline: a converter looks up several records per gadget.
inline BYTE* KldRecord(const EdExtras* x, int kind, DWORD value, int* length)
{
    if (length)
        *length = 0;
    if (!x || kind < 0 || kind >= kKldKinds || value == 0 ||
        value > static_cast<DWORD>(x->m_kindCount[kind]))
        return nullptr;
    const size_t n = static_cast<size_t>(x->m_kindStart[kind]) + value;
    if (n >= x->m_records.size())
        return nullptr;
    if (length)
        *length = x->m_recordLengths[n];
    return x->m_records[n];
}

// Reads directory/name into extras. whole (nonzero) keeps whole chunks with the records in
// place; font is the value every text's font field gets. The other arguments have no effect.
// Reports its errors; true on success (on failure nothing read is kept).
bool DiskDriverRead(int unused, const char* directory, const char* name, EdExtras* extras,
                    short unused1, short unused2, short whole, short font);
// The same at an open file: 0 or a disk error code.
int DiskDriverReadForm(HANDLE file, int unused, EdExtras* extras, short whole, short unused1,
                       short unused2, short font);
// Has no effect: references are resolved by KldRecord.
void DiskDriverFixup(EdExtras* extras);

// The characters a numeric control needs for its range (the 32-bit values at 64 and 68 of its
// common block, in host order).
int DiskDrvWidth(const BYTE* common, int length);

// The byte-order fix-ups of one record of each kind, bounded by its length: each swaps its
// big-endian fields to host order.
void FlipWndo(BYTE* record, int length);
void FlipGadget(BYTE* record, int length);
void FlipCommon(BYTE* block, int length);  // one 138-byte common block of a control
void FlipNumeric(BYTE* record, int length);
void FlipToggle(BYTE* record, int length);
void FlipLevel(BYTE* record, int length);  // nothing to swap
void FlipSlider(BYTE* record, int length);
void FlipCharStr(BYTE* record, int length);
void FlipString(BYTE* record, int length);
void FlipGraph(BYTE* record, int length);
// Sets the graph fields that a file does not carry: the 0xFF marker, zeroed ranges and forty
// 16-bit values of 5.
void FixCommonGraph(BYTE* record, int length);
void FlipBorder(BYTE* record, int length);
void FlipIntuiText(BYTE* record, int length);
void FlipImage(BYTE* image, int length);  // one 36-byte image
void FlipXtra(BYTE* entry, int length);   // one 26-byte extra entry
