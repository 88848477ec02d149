#include "base/large_memory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <thread>

namespace acremark {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Blocks are carved in steps of this size, so every block starts on such a boundary.
constexpr std::size_t kGrain = 4096;
// Regions are mapped at least this large: the blocks of a run share them (and their huge
// pages); what is never touched costs no memory.
constexpr std::size_t kLeastRegion = std::size_t(8) << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t step) {
    if (bytes > std::size_t(-1) - step) throw std::bad_alloc();
    return (bytes + step - 1) / step * step;
}

LargeMemoryPool& ThePool() {
    static auto* pool = new LargeMemoryPool; // lives as long as the blocks (never destroyed)
    return *pool;
}

char* MapAligned(std::size_t size) {
    // Map one huge page more than needed and trim to a 2 MB boundary, so the system can back
    // the region with huge pages from its first byte.
    const std::size_t span = size + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + span, used = aligned + size;
    if (end > used) munmap(reinterpret_cast<void*>(used), end - used);
    char* region = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(region, size, MADV_HUGEPAGE); // a request: without huge pages the region still works
#endif
    return region;
}

} // namespace

void LargeMemoryPool::AddFree(char* at, std::size_t bytes) {
    // Merged with a free stretch that ends where this one starts, and with one that starts
    // where it ends (regions mapped side by side merge too: both are ours for good).
    auto next = freeAt_.lower_bound(at);
    if (next != freeAt_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == at) {
            at = prev->first;
            bytes += prev->second;
            EraseBySize(prev->first, prev->second);
            freeAt_.erase(prev);
        }
    }
    if (next != freeAt_.end() && at + bytes == next->first) {
        bytes += next->second;
        EraseBySize(next->first, next->second);
        freeAt_.erase(next);
    }
    freeAt_.emplace(at, bytes);
    freeBySize_.emplace(bytes, at);
}

void LargeMemoryPool::EraseBySize(char* at, std::size_t bytes) {
    auto [first, last] = freeBySize_.equal_range(bytes);
    for (auto it = first; it != last; ++it)
        if (it->second == at) {
            freeBySize_.erase(it);
            return;
        }
}

char* LargeMemoryPool::Carve(std::size_t bytes) {
    auto it = freeBySize_.lower_bound(bytes);
    if (it == freeBySize_.end()) return nullptr;
    const std::size_t stretch = it->first;
    char* at = it->second;
    for (auto same = std::next(it); same != freeBySize_.end() && same->first == stretch; ++same)
        at = std::min(at, same->second);
    EraseBySize(at, stretch);
    freeAt_.erase(at);
    if (stretch > bytes) {
        freeAt_.emplace(at + bytes, stretch - bytes);
        freeBySize_.emplace(stretch - bytes, at + bytes);
    }
    return at;
}

char* LargeMemoryPool::AddRegion(std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t size = RoundUp(bytes, kHugePage);
    char* region = MapAligned(size);
    mapped_ += size;
    AddFree(region, size);
    return region;
}

void* LargeMemoryPool::Acquire(std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t size = RoundUp(std::max<std::size_t>(bytes, 1), kGrain);
    char* block = Carve(size);
    if (!block) {
        const std::size_t region = std::max(RoundUp(size, kHugePage), kLeastRegion);
        AddFree(MapAligned(region), region);
        mapped_ += region;
        // A block of a huge page or more that a region is mapped for takes the rest of its last
        // huge page too: that page is faulted in whole when the block's end is written, and
        // once the block is given back its next user finds it all ready (the loading's file
        // buffer, say, then holds a run's samples and the helper's points side by side).
        if (size >= kHugePage) size = RoundUp(size, kHugePage);
        block = Carve(size);
    }
    try {
        size_.emplace(block, size);
    } catch (...) {
        AddFree(block, size);
        throw std::bad_alloc();
    }
    return block;
}

void LargeMemoryPool::Release(void* block) noexcept {
    if (!block) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    auto it = size_.find(block);
    if (it == size_.end()) return; // not ours: cannot happen
    const std::size_t size = it->second;
    size_.erase(it);
    try {
        AddFree(static_cast<char*>(block), size);
    } catch (...) {
        // No room to remember it: the block is lost to reuse, not to the program.
    }
}

std::size_t LargeMemoryPool::MappedBytes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return mapped_;
}

void PrepareLargeMemory(std::size_t bytes) {
    static std::atomic<bool> prepared{false};
    if (bytes == 0 || prepared.exchange(true)) return;
    char* start = nullptr;
    try {
        start = ThePool().AddRegion(bytes);
    } catch (const std::bad_alloc&) {
        return; // the blocks will be mapped when asked for
    }
    const std::size_t size = RoundUp(bytes, kHugePage);
    // The pages are faulted in on a thread of their own: blocks may be handed out and written
    // meanwhile, so the pages are populated without touching their contents.
    std::thread([start, size] {
#ifdef MADV_POPULATE_WRITE
        if (madvise(start, size, MADV_POPULATE_WRITE) == 0) return;
#endif
        // Older systems: a locked "or 0" faults a page in writable and changes no byte, even
        // one that its block's owner writes at the same moment.
        for (std::size_t at = 0; at < size; at += 4096)
            __atomic_fetch_or(start + at, char(0), __ATOMIC_RELAXED);
    }).detach();
}

void* AcquireLargeBlock(std::size_t bytes) {
    return ThePool().Acquire(bytes);
}

void ReleaseLargeBlock(void* block, std::size_t) noexcept {
    ThePool().Release(block);
}

std::size_t LargeMemoryMappedBytes() {
    return ThePool().MappedBytes();
}

} // namespace acremark
