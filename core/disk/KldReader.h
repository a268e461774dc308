// The reader of older editor-definition files: an IFF form of big-endian records (window,
// gadgets, controls, borders, texts, images) read into EdExtras for the patch editor's converter.
#pragma once

#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

// The record kinds, one per chunk id, in this order: "WNDO", "GADG", "EDIT", "BORD", "ITXT",
// "IMAG", "XTRA", "BDAT", "IDAT", "BMAP", "EDAT", "MACR", "STRG".
enum KldKind : int {
    kKldWindow,
    kKldGadget,
    kKldEdit,
    kKldBorder,
    kKldText,
    kKldImage,
    kKldExtra,
    kKldBorderData,
    kKldImageData,
    kKldBitmap,
    kKldEditData,
    kKldMacro,
    kKldString,
    kKldKinds
};

// What DiskDriverRead fills. Records are numbered from 1 in reading order. A reference field in a
// record (a gadget's next gadget at 0, border chain at 22, text chain at 38 and control block at
// 60; a text's next text at 24; a border's point array at 8 and next border at 16) holds the
// 1-based position of its target among the records of the target's kind, 0 for none; KldRecord
// resolves it. Release what a read left here with FreeEdExtras.
struct EdExtras {
    BYTE* m_pGadgetHead = nullptr;  // the GADG chunk's last record: the head of the gadget list
    BYTE* m_pWindow = nullptr;
    int m_windowLength = 0;
    BYTE* m_pImages = nullptr;  // 36-byte images
    int m_imagesLength = 0;
    int m_imageCount = 0;
    BYTE* m_pExtras = nullptr;  // 26-byte extra entries
    int m_extrasLength = 0;
    int m_extraCount = 0;
    int m_bitmapCount = 0;
    CStringArray m_bitmapNames;
    // Whole-chunk reading keeps every chunk here, and the records point into them.
    int m_chunkCount = 0;
    BYTE* m_chunks[13] = {};
    DWORD m_chunkLengths[13] = {};
    // Every record by number (entry 0 unused; null for a zero-length record) with its length.
    std::vector<BYTE*> m_records;
    std::vector<WORD> m_recordLengths;
    // The number before the first record of each kind's chunk, and how many records it held.
    int m_kindStart[kKldKinds] = {};
    int m_kindCount[kKldKinds] = {};
    // The records are blocks of their own, not parts of kept chunks.
    bool m_recordsOwned = false;
};

// Frees the records and chunks a read left in the extras and empties them.
void FreeEdExtras(EdExtras* extras);
// The record that a reference field's value names among the records of kind, or null;
// *length gets its length.
BYTE* KldRecord(const EdExtras* extras, int kind, DWORD value, int* length);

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
