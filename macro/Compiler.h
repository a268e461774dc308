// Macro compiler: macro source text to byte code in one pass, each statement recognised by its
// first letter and written at once. Main thread only, one compilation at a time.
#pragma once

#include <cstdint>

#include "hostshim/Types.h"

// Errors of a compilation; kSynCompileErrors holds their texts.
enum SynCompileError {
    SYN_DEST_FULL = 1,       // a byte would go beyond the destination's capacity
    SYN_UNKNOWN_CHAR = 2,    // no statement begins here
    SYN_BAD_ASSIGNMENT = 3,  // reserved, never raised
    SYN_BAD_VALUE = 4,       // an inline or checksum byte above 255
    SYN_BAD_MATH = 5,        // not one of the eleven operators
    SYN_BAD_OPCODE = 6,      // not a variable, or a letter with no form after F or G
    SYN_END_OF_SOURCE = 7,   // the source ends where more text is needed
};
inline constexpr int kSynCompileErrorCount = 8;
// Indexed by error number; index 0 is empty.
extern const char* const kSynCompileErrors[kSynCompileErrorCount];

// The title of the compiler's and the uncompiler's error boxes.
inline constexpr const char* kSynErrorTitle = "DE Rivevedizo Revuriz";

// The compiler's module-wide state. SynCompile sets the destination; a direct caller of
// SynGoCompile sets Dest, MaxDest and DestCh itself. The position is left where compilation
// stopped.
namespace syn {
extern BYTE* Dest;       // the next byte to write
extern int16_t MaxDest;  // capacity in bytes
extern int16_t DestCh;   // bytes counted so far, also those that no longer fitted
extern int LineNum;      // buffer of the position
extern int Ch;           // character index in that buffer
}  // namespace syn

// Compiles `count` NUL-terminated buffers, read in order as one stream, into dest, which holds
// `max` bytes (at most 32767). Returns the bytes written, the closing 0xFF included, or 0 after
// an error, which it shows in a box. capacityOfText is not used.
int SynCompile(const char* const* lines, int count, int capacityOfText, BYTE* dest, int16_t max);
// Compiles through syn::Dest from the start of the first buffer; returns 0 or an error number.
// capacityOfText, dest and max are not read.
int SynGoCompile(const char* const* lines, int count, int capacityOfText, BYTE* dest,
                 int16_t max);
// Counts one byte in DestCh and stores it when the count before was below MaxDest. 0, or 1
// when the destination was full.
int SynWriteDest(BYTE byte);
