#pragma once
// Memory for the run's large arrays (samples, outputs, per-field margins, malt slices) and the
// tables'. Fresh memory is costly to touch on first use: the system hands it out a page at a
// time, each with a fault, and on a virtual machine whose host takes back the guest's free
// memory the first touch of such a page can cost a hundred times more. Blocks of 256 KB and more
// are therefore carved, in steps of 4 KB, out of 2 MB-aligned regions for which transparent
// huge pages are asked (one fault per 2 MB where the system grants them), packed side by side
// so that they share their huge pages. A released block goes back to the free space of the
// process, merged with its free neighbours, and a request takes the smallest free stretch that
// holds it: later runs touch no fresh memory at all, and the first run of a process mostly
// reuses what the loading of the tables touched and gave back. Smaller requests go to the usual
// heap.

#include <cstddef>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace acremark {

// The free space and the blocks of one pool of large memory. The program's large blocks come
// from one pool (AcquireLargeBlock); tests make their own.
class LargeMemoryPool {
public:
    LargeMemoryPool() = default;
    LargeMemoryPool(const LargeMemoryPool&) = delete;
    LargeMemoryPool& operator=(const LargeMemoryPool&) = delete;
    // Regions are never unmapped: a pool lives as long as its blocks.

    // A block of at least `bytes`, aligned to 4 KB, carved from the smallest free stretch that
    // holds it (the lowest such in memory), or from a region mapped for it (a block of 2 MB or
    // more then takes whole huge pages); throws std::bad_alloc.
    void* Acquire(std::size_t bytes);
    // Gives a block back to the free space; null, or a block not of this pool, is ignored.
    void Release(void* block) noexcept;
    // Maps a region of `bytes` (rounded up to 2 MB) and adds it to the free space; returns its
    // start. Throws std::bad_alloc.
    char* AddRegion(std::size_t bytes);
    // All memory the pool has mapped.
    std::size_t MappedBytes() const;

private:
    void AddFree(char* at, std::size_t bytes);
    void EraseBySize(char* at, std::size_t bytes);
    char* Carve(std::size_t bytes);

    mutable std::mutex mutex_;
    std::map<char*, std::size_t> freeAt_;          // free stretches by address
    std::multimap<std::size_t, char*> freeBySize_; // the same by size
    std::map<void*, std::size_t> size_;            // blocks handed out, with their carved size
    std::size_t mapped_ = 0;
};

// A block of at least `bytes`, aligned to 4 KB; throws std::bad_alloc.
void* AcquireLargeBlock(std::size_t bytes);
// Gives a block back for reuse; `bytes` as asked for.
void ReleaseLargeBlock(void* block, std::size_t bytes) noexcept;
// All large memory the program has mapped (prepared memory included).
std::size_t LargeMemoryMappedBytes();
// Maps `bytes` of large memory at once, adds it to the free space and has its pages faulted in
// on a thread of its own, so that the blocks acquired afterwards are ready when they are first
// written. The desktop program calls it once its tables are loaded (the user takes seconds
// before the first Run); later calls do nothing. Memory that cannot be mapped is simply mapped later, when asked for. (Not
// for a process that runs at once: the faulting thread would compete with the run and with
// the loading for the second core and the memory.)
void PrepareLargeMemory(std::size_t bytes);
// What the program prepares: the tables' blocks and those of the largest run on both engines
// (the window's and the live what-if's), with room to spare.
inline constexpr std::size_t kPreparedLargeBytes = std::size_t(64) << 20;

// Blocks of this size and more are large.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(256) << 10;

template <class T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBlockBytes) return static_cast<T*>(AcquireLargeBlock(bytes));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBlockBytes)
            ReleaseLargeBlock(p, bytes);
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;

// n values of a trivial type in large memory, left uninitialised: for arrays that the caller
// writes in full before it reads them, where zeroing megabytes first would only cost time.
template <class T> class LargeBuffer {
public:
    explicit LargeBuffer(std::size_t n)
        : n_(n), p_(n ? LargeAllocator<T>().allocate(n) : nullptr) {}
    ~LargeBuffer() {
        if (p_) LargeAllocator<T>().deallocate(p_, n_);
    }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    T* data() { return p_; }
    T& operator[](std::size_t i) { return p_[i]; }
    const T& operator[](std::size_t i) const { return p_[i]; }
    std::size_t size() const { return n_; }

private:
    std::size_t n_;
    T* p_;
};

// `rows` arrays of `cols` values of a trivial type, each a block of large memory of its own
// whatever its size, left uninitialised (as LargeBuffer): rows fill the free stretches that one
// block of them all would not fit in. Row r starts (r mod 16) cache lines into its block, so
// that a loop over the same index of many rows does not find them all in the same cache sets
// (blocks start on 4 KB boundaries).
template <class T> class LargeRows {
public:
    LargeRows(std::size_t rows, std::size_t cols) : bytes_(RowBytes(cols)) {
        rows_.reserve(rows);
        try {
            for (std::size_t r = 0; r < rows; ++r) {
                auto* block = static_cast<char*>(AcquireLargeBlock(bytes_));
                rows_.push_back(reinterpret_cast<T*>(block + Stagger(r)));
            }
        } catch (...) {
            Free();
            throw;
        }
    }
    ~LargeRows() { Free(); }
    LargeRows(const LargeRows&) = delete;
    LargeRows& operator=(const LargeRows&) = delete;

    T* operator[](std::size_t row) { return rows_[row]; }
    std::size_t Rows() const { return rows_.size(); }

private:
    static constexpr std::size_t kLine = 64;
    static_assert(kLine % sizeof(T) == 0 && alignof(T) <= kLine);
    static constexpr std::size_t kStaggers = 16;
    static std::size_t Stagger(std::size_t row) { return row % kStaggers * kLine; }
    static std::size_t RowBytes(std::size_t cols) {
        if (cols > (std::size_t(-1) - kStaggers * kLine) / sizeof(T)) throw std::bad_alloc();
        return cols * sizeof(T) + (kStaggers - 1) * kLine;
    }
    void Free() noexcept {
        for (std::size_t r = 0; r < rows_.size(); ++r)
            ReleaseLargeBlock(reinterpret_cast<char*>(rows_[r]) - Stagger(r), bytes_);
    }
    std::size_t bytes_;
    std::vector<T*> rows_;
};

} // namespace acremark
