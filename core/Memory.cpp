// Zero-filled blocks over the sized global allocator.
#include "core/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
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
    if (block && !IsSharedBlock(block))
        ::operator delete(block, static_cast<std::size_t>(length));
}

namespace {

// The pool of shared blocks: one mapping, read-only but while a text is added. Block 0 is the
// empty text. Few distinct texts are ever shared (empty parts, the studio's port names).
constexpr unsigned kSharedBlocks = 256;
constexpr std::size_t kPoolSize = std::size_t{kSharedBlocks} * kSharedBlockSize;

struct SharedPool {
    char* base = nullptr;
    unsigned used = 0;
    std::mutex adding;
};

// Never destroyed: blocks are released up to the process's end.
SharedPool& Pool()
{
    static SharedPool* pool = [] {
        auto* made = new SharedPool;
        void* mapped = mmap(nullptr, kPoolSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) {
            made->base = static_cast<char*>(mapped);
            made->used = 1;
        }
        return made;
    }();
    return *pool;
}

// Makes the page that holds `block` writable or read-only again.
bool SetPageWritable(char* block, bool writable)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(block) & ~(page - 1));
    return mprotect(start, page, writable ? PROT_READ | PROT_WRITE : PROT_READ) == 0;
}

}  // namespace

char* SharedTextBlock(const char* text)
{
    if (text == nullptr)
        text = "";
    const std::size_t length = strnlen(text, kSharedBlockSize);
    SharedPool& pool = Pool();
    if (length >= kSharedBlockSize || pool.base == nullptr)
        return nullptr;
    if (length == 0)
        return pool.base;
    std::lock_guard<std::mutex> hold(pool.adding);
    for (unsigned i = 1; i < pool.used; ++i) {
        char* block = pool.base + std::size_t{i} * kSharedBlockSize;
        if (std::memcmp(block, text, length) == 0 && block[length] == 0)
            return block;
    }
    if (pool.used == kSharedBlocks)
        return nullptr;
    char* block = pool.base + std::size_t{pool.used} * kSharedBlockSize;
    if (!SetPageWritable(block, true))
        return nullptr;
    std::memcpy(block, text, length);
    SetPageWritable(block, false);
    ++pool.used;
    return block;
}

bool IsSharedBlock(const void* block)
{
    const char* base = Pool().base;
    const char* at = static_cast<const char*>(block);
    return base != nullptr && at >= base && at < base + kPoolSize;
}
