// Zero-filled blocks over the sized global allocator.
#include "core/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TV_ASAN 1
#endif
#endif
#ifdef TV_ASAN
#include <sanitizer/asan_interface.h>
#endif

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

namespace {
bool ReleaseGroupBlock(void* block, unsigned length);
}  // namespace

void FreeMem(void* block, unsigned length)
{
    if (block && !IsSharedBlock(block) && !ReleaseGroupBlock(block, length))
        ::operator delete(block, static_cast<std::size_t>(length));
}

namespace {

// The pool of shared blocks: one mapping, read-only but while a text is added. Block 0 is the
// empty text. Few distinct texts are ever shared (empty parts, the studio's port names).
constexpr unsigned kSharedBlocks = 256;
constexpr std::size_t kPoolSize = std::size_t{kSharedBlocks} * kSharedBlockSize;

struct SharedPool {
    char* base = nullptr;
    // Blocks filled; a block's text is written before the count that shows it, so that lookups
    // read the pool without the lock.
    std::atomic<unsigned> used{0};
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
    SharedPool& pool = Pool();
    // The empty text, asked for by most parts of most records read.
    if (text == nullptr || text[0] == 0)
        return pool.base;
    const std::size_t length = strnlen(text, kSharedBlockSize);
    if (length >= kSharedBlockSize || pool.base == nullptr)
        return nullptr;
    if (length == 0)
        return pool.base;
    // Every record read asks for the same few texts: they are found without the lock.
    const auto find = [&](unsigned from, unsigned to) -> char* {
        for (unsigned i = from; i < to; ++i) {
            char* block = pool.base + std::size_t{i} * kSharedBlockSize;
            if (block[length] == 0 && std::memcmp(block, text, length) == 0)
                return block;
        }
        return nullptr;
    };
    const unsigned seen = pool.used.load(std::memory_order_acquire);
    if (char* block = find(1, seen))
        return block;
    std::lock_guard<std::mutex> hold(pool.adding);
    const unsigned used = pool.used.load(std::memory_order_relaxed);
    if (char* block = find(seen, used))
        return block;
    if (used == kSharedBlocks)
        return nullptr;
    char* block = pool.base + std::size_t{used} * kSharedBlockSize;
    if (!SetPageWritable(block, true))
        return nullptr;
    std::memcpy(block, text, length);
    SetPageWritable(block, false);
    pool.used.store(used + 1, std::memory_order_release);
    return block;
}

char* const g_emptyTextBlock = SharedTextBlock("");

bool IsSharedBlock(const void* block)
{
    const char* base = Pool().base;
    const char* at = static_cast<const char*>(block);
    return base != nullptr && at >= base && at < base + kPoolSize;
}

// ---- Block groups ------------------------------------------------------------------------------

// The head of a group, at the start of its own allocation: the group lives exactly as long as
// something can reach one of its blocks, which is what the leak checker sees too.
struct BlockGroup {
    std::size_t size = 0;  // the whole allocation, this head included
    std::size_t used = 0;  // the head and the blocks carved so far, read by the maker alone
    bool pages = false;    // a mapping of its own (given back whole), else heap memory
    // The bytes from here on were never written since the pages were mapped: they are zero.
    std::size_t zeroFrom = 0;
    // While the maker carves, kMakerHold less the blocks carved (counted by the maker alone, so
    // that a block costs no locked instruction) and less those released; after, the blocks held.
    std::atomic<std::size_t> held{kMakerHold};
    std::size_t carved = 0;
    // The room the maker filled itself (GroupFill), from the group's start.
    std::size_t fillFrom = 0;
    std::size_t fillTo = 0;
    static constexpr std::size_t kMakerHold = std::size_t{1} << 62;
};

namespace {

// Large groups get pages of their own, huge where the system gives them (fresh small pages, each
// faulted in alone, cost the first read of a library more than the read itself); below this they
// come from the heap.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMappedGroup = kHugePage;
// A group taken unsized is address space of this size at least (a file of 2 MB, whose parts'
// group may take eight times that): sizing a smaller one first costs less than its pages.
constexpr std::size_t kUnsizedGroup = std::size_t{16} << 20;
// Blocks start 8-aligned; a sanitized build leaves a poisoned gap behind each one, so that a
// part written past its end is caught as it is in a block of its own.
#ifdef TV_ASAN
constexpr std::size_t kGap = 16;
#else
constexpr std::size_t kGap = 0;
#endif
constexpr std::size_t kHead = (sizeof(BlockGroup) + 15) & ~std::size_t{15};
// The registry keeps addresses with this bit set: ordered as the addresses are, but no pointer
// to the leak checker, which would otherwise take every group as reachable.
constexpr std::uintptr_t kHidden = std::uintptr_t{1} << 63;
// The memory of the last groups given back stays for the next groups of about their size, as the
// heap keeps what was freed: files read one after another (a file's bytes and its records are a
// group each) then reuse it instead of faulting in fresh pages. Not in a sanitized build, where a
// part used after its group went must be caught.
#ifdef TV_ASAN
constexpr std::size_t kSpareMax = 0;
#else
constexpr std::size_t kSpareMax = std::size_t{256} << 20;
#endif

struct Memory {
    void* at = nullptr;
    std::size_t size = 0;
    bool pages = false;
    std::size_t written = 0;  // pages: the bytes before this may hold data, those after are zero
    // What the memory holds of the machine's: the pages written, or the whole heap block.
    std::size_t Held() const { return pages ? written : size; }
};

constexpr int kSpares = 4;

struct Groups {
    std::mutex lock;
    std::map<std::uintptr_t, std::size_t> bySpan;  // live groups: hidden first byte, size
    std::atomic<std::size_t> count{0};
    Memory spares[kSpares];
#ifdef TV_ASAN
    // The parts held in filled room, hidden first byte and length: what stays readable when the
    // maker ends the group.
    std::map<std::uintptr_t, unsigned> heldInFill;
#endif
};

// Never destroyed: blocks may be released up to the process's end.
Groups& TheGroups()
{
    static Groups* groups = new Groups;
    return *groups;
}

void Release(const Memory& memory)
{
    if (memory.at == nullptr)
        return;
    if (memory.pages)
        munmap(memory.at, memory.size);
    else
        ::operator delete(memory.at);
}

void FreeGroup(BlockGroup* group)
{
    Groups& groups = TheGroups();
    const std::size_t size = group->size;
    Memory memory{group, size, group->pages, std::max(group->used, group->zeroFrom)};
    Memory evicted[kSpares + 1];
    int evictedCount = 0;
    {
        std::lock_guard<std::mutex> hold(groups.lock);
        groups.bySpan.erase(reinterpret_cast<std::uintptr_t>(group) | kHidden);
        groups.count.store(groups.bySpan.size(), std::memory_order_release);
        if (memory.Held() <= kSpareMax) {
            // Into a free place, else in place of the smallest; then the others go while all
            // kept hold more than the bound.
            int at = 0;
            for (int i = 0; i < kSpares; ++i) {
                if (groups.spares[i].at == nullptr) {
                    at = i;
                    break;
                }
                if (groups.spares[i].size < groups.spares[at].size)
                    at = i;
            }
            std::swap(memory, groups.spares[at]);
            evicted[evictedCount++] = memory;
            memory = {};
            std::size_t kept = 0;
            for (const Memory& spare : groups.spares)
                kept += spare.Held();
            for (int i = 0; i < kSpares && kept > kSpareMax; ++i) {
                if (i == at || groups.spares[i].at == nullptr)
                    continue;
                kept -= groups.spares[i].Held();
                evicted[evictedCount++] = groups.spares[i];
                groups.spares[i] = {};
            }
        }
    }
    group->~BlockGroup();
#ifdef TV_ASAN
    ASAN_UNPOISON_MEMORY_REGION(group, size);
#endif
    Release(memory);
    for (int i = 0; i < evictedCount; ++i)
        Release(evicted[i]);
}

// The smallest spare memory that suits a group of `size` (no more than twice that); none else.
Memory TakeSpare(std::size_t size)
{
    Groups& groups = TheGroups();
    std::lock_guard<std::mutex> hold(groups.lock);
    Memory* best = nullptr;
    for (Memory& spare : groups.spares) {
        if (spare.at != nullptr && spare.size >= size && spare.size <= 2 * size &&
            (best == nullptr || spare.size < best->size))
            best = &spare;
    }
    if (best == nullptr)
        return {};
    const Memory taken = *best;
    *best = {};
    return taken;
}

BlockGroup* StartGroup(const Memory& memory)
{
    auto* group = new (memory.at) BlockGroup;
    group->size = memory.size;
    group->used = kHead;
    group->pages = memory.pages;
    group->zeroFrom = memory.pages ? std::max(memory.written, kHead) : memory.size;
#ifdef TV_ASAN
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(memory.at) + kHead, memory.size - kHead);
#endif
    Groups& groups = TheGroups();
    std::lock_guard<std::mutex> hold(groups.lock);
    groups.bySpan[reinterpret_cast<std::uintptr_t>(memory.at) | kHidden] = memory.size;
    groups.count.store(groups.bySpan.size(), std::memory_order_release);
    return group;
}

// Pages of their own for a group of at least `size`, whole huge pages on their own boundary, or
// none.
Memory MapPages(std::size_t size, int flags)
{
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* mapped = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (mapped == MAP_FAILED)
        return {};
    // What lies outside the boundary goes back.
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (start + kHugePage > aligned)
        munmap(reinterpret_cast<void*>(aligned + rounded), start + kHugePage - aligned);
    // Faulting in a large file's parts 4 KB at a time costs more than copying them.
    madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    return {reinterpret_cast<void*>(aligned), rounded, true, 0};
}

void Drop(BlockGroup* group, std::size_t count = 1)
{
    if (group->held.fetch_sub(count, std::memory_order_acq_rel) == count)
        FreeGroup(group);
}

bool ReleaseGroupBlock(void* block, unsigned length)
{
    Groups& groups = TheGroups();
    if (groups.count.load(std::memory_order_acquire) == 0)
        return false;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block) | kHidden;
    std::uintptr_t start = 0;
    {
        std::lock_guard<std::mutex> hold(groups.lock);
        auto it = groups.bySpan.upper_bound(at);
        if (it == groups.bySpan.begin())
            return false;
        --it;
        if (at >= it->first + it->second)
            return false;
        start = it->first & ~kHidden;
    }
#ifdef TV_ASAN
    ASAN_POISON_MEMORY_REGION(block, length);
    {
        std::lock_guard<std::mutex> hold(groups.lock);
        groups.heldInFill.erase(at);
    }
#else
    (void)length;
#endif
    Drop(reinterpret_cast<BlockGroup*>(start));
    return true;
}

}  // namespace

size_t GroupSpace(unsigned length)
{
    return ((std::size_t{length} + 7) & ~std::size_t{7}) + kGap;
}

BlockGroup* NewBlockGroup(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const std::size_t size = kHead + bytes;
#ifdef TV_ASAN
    const bool pages = false;
#else
    const bool pages = size >= kMappedGroup;
#endif
    Memory memory = TakeSpare(size);
    if (memory.at == nullptr && pages)
        memory = MapPages(size, 0);
    if (memory.at == nullptr)
        memory = {::operator new(size, std::nothrow), size, false, size};
    if (memory.at == nullptr)
        return nullptr;
    return StartGroup(memory);
}

BlockGroup* NewBlockGroupUpTo(std::size_t most)
{
#ifdef TV_ASAN
    (void)most;
    return nullptr;
#else
    const std::size_t size = kHead + most;
    if (size < kUnsizedGroup)
        return nullptr;
    Memory memory = TakeSpare(size);
    // Address space alone: the pages count once they are written.
    if (memory.at == nullptr)
        memory = MapPages(size, MAP_NORESERVE);
    return memory.at != nullptr ? StartGroup(memory) : nullptr;
#endif
}

char* GroupBlock(BlockGroup* group, unsigned length, unsigned filled)
{
    const std::size_t space = GroupSpace(length);
    if (group == nullptr || length == 0 || space > group->size - group->used)
        return nullptr;
    char* block = reinterpret_cast<char*>(group) + group->used;
#ifdef TV_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, length);
#endif
    const std::size_t at = group->used;
    if (filled < length && at + filled < group->zeroFrom)
        std::memset(block + filled, 0, std::min<std::size_t>(length, group->zeroFrom - at) - filled);
    ++group->carved;
    group->used += space;
    return block;
}

char* GroupFill(BlockGroup* group, std::size_t bytes)
{
    if (group == nullptr || bytes == 0 || bytes > group->size - group->used)
        return nullptr;
    char* room = reinterpret_cast<char*>(group) + group->used;
#ifdef TV_ASAN
    ASAN_UNPOISON_MEMORY_REGION(room, bytes);
#endif
    group->fillFrom = group->used;
    group->fillTo = group->used + bytes;
    // Blocks carved after it start 8-aligned.
    group->used += std::min((bytes + 7) & ~std::size_t{7}, group->size - group->used);
    group->zeroFrom = std::max(group->zeroFrom, group->used);
    return room;
}

void GroupHold(BlockGroup* group, char* block, unsigned length)
{
    ++group->carved;
#ifdef TV_ASAN
    Groups& groups = TheGroups();
    std::lock_guard<std::mutex> hold(groups.lock);
    groups.heldInFill[reinterpret_cast<std::uintptr_t>(block) | kHidden] = length;
#else
    (void)block;
    (void)length;
#endif
}

void EndBlockGroup(BlockGroup* group)
{
    if (group == nullptr)
        return;
#ifdef TV_ASAN
    // Of the filled room only the parts held stay readable.
    if (group->fillTo > group->fillFrom) {
        char* base = reinterpret_cast<char*>(group);
        ASAN_POISON_MEMORY_REGION(base + group->fillFrom, group->fillTo - group->fillFrom);
        Groups& groups = TheGroups();
        std::lock_guard<std::mutex> hold(groups.lock);
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(base + group->fillFrom) | kHidden;
        const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(base + group->fillTo) | kHidden;
        for (auto it = groups.heldInFill.lower_bound(from); it != groups.heldInFill.end() && it->first < to;) {
            ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(it->first & ~kHidden), it->second);
            it = groups.heldInFill.erase(it);
        }
    }
#endif
    // What stays held is the blocks carved and not yet released.
    Drop(group, BlockGroup::kMakerHold - group->carved);
}
