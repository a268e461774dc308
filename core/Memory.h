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
