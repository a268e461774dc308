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
    void* block = ::operator new(length, std::nothrow);
    if (block)
        std::memset(block, 0, length);
    return static_cast<char*>(block);
}

void FreeMem(void* block, unsigned length)
{
    if (block)
        ::operator delete(block, static_cast<std::size_t>(length));
}
