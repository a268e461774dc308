// Zero-filled blocks over the sized global allocator.
#include "core/Memory.h"

#include <cstddef>
#include <cstring>
#include <new>

// Declared here because <new> only declares the sized form under -fsized-deallocation. Freeing
// through it lets AddressSanitizer report a release with the wrong length.
void operator delete(void* block, std::size_t length) noexcept;

char* AllocMem(unsigned length, unsigned flags)
{
    return AllocMemToFill(length, 0);
}

char* AllocMemToFill(unsigned length, unsigned filled)
{
    char* block = static_cast<char*>(::operator new(length, std::nothrow));
    if (block && filled < length)
        std::memset(block + filled, 0, length - filled);
    return block;
}

void FreeMem(void* block, unsigned length)
{
    if (block)
        ::operator delete(block, static_cast<std::size_t>(length));
}
