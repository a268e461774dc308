// Zero-filled memory blocks for the data-file parts. Every block is released with the length
// it was allocated with.
#pragma once

// A zero-filled block of `length` bytes, or null when memory is exhausted. The flags are not
// used. Release it with FreeMem and the same length.
char* AllocMem(unsigned length, unsigned flags = 0);

// A block of `length` bytes whose first `filled` bytes the caller overwrites at once (a part
// read from a file): only the bytes behind them are zero-filled. Released like any other block.
char* AllocMemToFill(unsigned length, unsigned filled);

// Releases a block from AllocMem or AllocMemToFill; `length` must be the length it was allocated
// with. Null is ignored.
void FreeMem(void* block, unsigned length);

// The size of a shared block: one patch's text part or one port name.
constexpr unsigned kSharedBlockSize = 256;

// A read-only block of kSharedBlockSize bytes holding `text` and zeros behind it, shared by every
// caller asking for the same text: a large collection holds the same few texts per entry. Null
// when the text does not fit (255 characters) or the pool of distinct texts is full. Shared
// blocks are never released; FreeMem passes over them. Writing into one faults: a holder takes
// a block of its own first.
char* SharedTextBlock(const char* text);
bool IsSharedBlock(const void* block);
