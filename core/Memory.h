// Zero-filled memory blocks for the data-file parts. Every block is released with the length
// it was allocated with.
#pragma once

#include <cstddef>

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
// The shared block of the empty text; null only while the program's statics are being made.
extern char* const g_emptyTextBlock;

// Blocks carved from one allocation: the parts read from one file. Each block is released as any
// other (FreeMem); the allocation goes with the last block released, once its maker has ended
// it. A file's parts thus cost one allocation, and no header per part.
struct BlockGroup;
// A group of `bytes` (as GroupSpace counts them), or null when memory is exhausted.
BlockGroup* NewBlockGroup(std::size_t bytes);
// A group that takes blocks up to `most` bytes without being sized first: its memory is address
// space until blocks are carved from it. Null where memory cannot be had that way (a sanitized
// build, a group small enough for the heap): the maker then sizes the group (NewBlockGroup).
BlockGroup* NewBlockGroupUpTo(std::size_t most);
// The room a block of `length` bytes takes in a group.
std::size_t GroupSpace(unsigned length);
// A block of `length` bytes from the group, whose first `filled` bytes the caller overwrites at
// once, the rest zero; null when the group has no room left (the caller then allocates it alone).
char* GroupBlock(BlockGroup* group, unsigned length, unsigned filled);
// Room for `bytes` bytes that the maker fills itself (a file read whole into the group), at the
// group's next free place; null when the group has no room. They are no block: a part kept where
// it lies in them is taken with GroupHold. Once the maker ends the group, the bytes held by no
// part are not to be read again.
char* GroupFill(BlockGroup* group, std::size_t bytes);
// Counts `length` bytes inside the filled room as a block of the group, released as any other.
void GroupHold(BlockGroup* group, char* block, unsigned length);
// The maker takes no more blocks: the group is freed now when none is held, else with the last.
void EndBlockGroup(BlockGroup* group);
