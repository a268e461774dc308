// Macro uncompiler: byte code back to source text that the compiler reads to the same bytes,
// one statement a line with blocks indented. Main thread only, one translation at a time.
#pragma once

#include "hostshim/Types.h"

enum SynUnCompileError {
    SYN_NO_SPACE = 1,        // a piece of text does not fit a buffer
    SYN_INVALID_OPCODE = 2,  // an invalid opcode, or an instruction cut short by the length
};
inline constexpr int kSynUnCompileErrorCount = 3;
// Indexed by error number; index 0 is empty.
extern const char* const kSynUnCompileErrors[kSynUnCompileErrorCount];

namespace syn {
extern int Indent;  // open indentation levels; SynUnCompile starts it at 0
}  // namespace syn

// Writes the text of the program `code` (`length` bytes; the text ends at its 0xFF, or after
// its last whole instruction) into `count` buffers of capacityOfText characters each, plus a
// NUL. Returns 0, or an error number after showing it in a box.
int SynUnCompile(char** lines, int count, int capacityOfText, const BYTE* code, int length);
// The translation itself, from the current syn::Indent; returns 0 or an error number.
int SynGoUnCompile(char** lines, int count, int capacityOfText, const BYTE* code, int length);
