#include "base/large_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

using namespace acremark;

// Blocks are carved out of the pool's free space: a released block serves the next requests
// that fit, several smaller ones side by side, and pieces given back merge again, so reuse maps
// no new memory. A request larger than any free stretch gets a region of its own.
TEST(LargeMemory, BlocksAreCarvedFromTheFreeSpaceAndMergedWhenGivenBack) {
    constexpr std::size_t kMB = std::size_t(1) << 20;
    constexpr std::size_t kGrain = 4096;
    LargeMemoryPool pool;
    auto* a = static_cast<char*>(pool.Acquire(20 * kMB));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % (2 * kMB), 0u) << "a region starts on 2 MB";
    a[20 * kMB - 1] = 7; // the whole size is usable
    const std::size_t mapped = pool.MappedBytes();
    EXPECT_GE(mapped, 20 * kMB);
    pool.Release(a);

    // Sizes that are not whole steps: each block is rounded up to 4 KB.
    struct Piece {
        std::size_t bytes;
        char* at = nullptr;
    };
    std::vector<Piece> pieces = {{5 * kMB + 100}, {300 * 1024}, {7 * kMB}, {kMB - 1}, {6 * kMB}};
    for (Piece& p : pieces) {
        p.at = static_cast<char*>(pool.Acquire(p.bytes));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.at) % kGrain, 0u);
        EXPECT_GE(p.at, a);
        EXPECT_LE(p.at + p.bytes, a + 20 * kMB) << "carved from the released block";
        std::fill(p.at, p.at + p.bytes, char(&p - pieces.data() + 1));
    }
    EXPECT_EQ(pool.MappedBytes(), mapped) << "reuse maps nothing new";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        EXPECT_EQ(p.at[0], char(i + 1)) << "piece " << i << " was not overwritten";
        EXPECT_EQ(p.at[p.bytes - 1], char(i + 1)) << "piece " << i << " was not overwritten";
    }

    // The smallest stretch that holds a request is taken: give back the 300 KB piece, and a
    // 200 KB request takes its place rather than the large free tail.
    pool.Release(pieces[1].at);
    void* small = pool.Acquire(200 * 1024);
    EXPECT_EQ(small, pieces[1].at);
    pool.Release(small);

    // Given back in any order, the pieces merge into the whole block again.
    for (int i : {2, 0, 4, 3})
        pool.Release(pieces[size_t(i)].at);
    void* whole = pool.Acquire(20 * kMB);
    EXPECT_EQ(whole, a);
    EXPECT_EQ(pool.MappedBytes(), mapped);

    // A request larger than any free stretch gets a region of its own.
    void* more = pool.Acquire(4 * kMB);
    EXPECT_GT(pool.MappedBytes(), mapped);
    EXPECT_TRUE(static_cast<char*>(more) >= a + 20 * kMB ||
                static_cast<char*>(more) + 4 * kMB <= a);
    // A block of 2 MB or more that a region is mapped for takes whole huge pages: the rest of
    // its last one goes to nobody else, and a small request finds room elsewhere.
    const std::size_t before = pool.MappedBytes();
    auto* odd = static_cast<char*>(pool.Acquire(30 * kMB + 5));
    EXPECT_EQ(pool.MappedBytes(), before + 32 * kMB);
    auto* next = static_cast<char*>(pool.Acquire(kGrain));
    EXPECT_TRUE(next >= odd + 32 * kMB || next + kGrain <= odd);
    pool.Release(next);
    pool.Release(odd);
    pool.Release(more);
    pool.Release(whole);
    pool.Release(nullptr); // ignored
}

// Many blocks of many sizes taken and given back in a random order: no block ever overlaps
// another in use, each keeps what its owner wrote, and once all are given back they merge into
// stretches that serve the same requests again without mapping anything new.
TEST(LargeMemory, RandomTakingAndGivingBackKeepsBlocksApart) {
    LargeMemoryPool pool;
    std::mt19937 random(20261213);
    struct Block {
        unsigned char* at;
        std::size_t bytes;
        unsigned char mark;
    };
    std::vector<Block> held;
    auto check = [](const Block& b) {
        return b.at[0] == b.mark && b.at[b.bytes / 2] == b.mark && b.at[b.bytes - 1] == b.mark;
    };
    auto sizes = [&] { return std::size_t(1) + random() % (3u << 20); };
    for (int step = 0; step < 2000; ++step) {
        if (held.size() < 4 || (held.size() < 40 && random() % 2)) {
            const std::size_t bytes = sizes();
            auto* at = static_cast<unsigned char*>(pool.Acquire(bytes));
            for (const Block& other : held)
                ASSERT_TRUE(at + bytes <= other.at || other.at + other.bytes <= at)
                    << "step " << step << ": overlaps a block in use";
            const auto mark = static_cast<unsigned char>(step);
            at[0] = at[bytes / 2] = at[bytes - 1] = mark;
            held.push_back({at, bytes, mark});
        } else {
            const std::size_t k = random() % held.size();
            ASSERT_TRUE(check(held[k])) << "step " << step << ": a block lost what it held";
            pool.Release(held[k].at);
            held.erase(held.begin() + std::ptrdiff_t(k));
        }
    }
    for (const Block& b : held) {
        EXPECT_TRUE(check(b));
        pool.Release(b.at);
    }
    const std::size_t mapped = pool.MappedBytes();
    for (int i = 0; i < 20; ++i)
        pool.Release(pool.Acquire(sizes()));
    EXPECT_EQ(pool.MappedBytes(), mapped) << "the free space did not merge back";
}

// The program's large allocator: large and small vectors hold and copy their values alike.
TEST(LargeMemory, LargeVectorsHoldTheirValues) {
    LargeVector<double> large(1 << 20), small(100);
    std::iota(large.begin(), large.end(), 0.0);
    std::iota(small.begin(), small.end(), 0.0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % 4096, 0u);
    LargeVector<double> copy = large;
    EXPECT_EQ(copy, large);
    EXPECT_EQ(copy[(1 << 20) - 1], double((1 << 20) - 1));
    EXPECT_EQ(small[99], 99.0);

    // Rows of large memory: each its own block (small ones too), none overlapping another, all
    // given back when the rows go.
    const std::size_t cols = 10001;
    const std::size_t mapped = [&] {
        LargeRows<double> rows(6, cols);
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            std::fill(rows[r], rows[r] + cols, double(r));
        for (std::size_t r = 0; r < rows.Rows(); ++r) {
            EXPECT_EQ(rows[r][0], double(r));
            EXPECT_EQ(rows[r][cols - 1], double(r)) << "row " << r << " was not overwritten";
        }
        return LargeMemoryMappedBytes();
    }();
    {
        LargeRows<double> again(6, cols);
        EXPECT_EQ(LargeMemoryMappedBytes(), mapped) << "the rows' memory is reused";
    }
}

// Memory prepared ahead is handed out as blocks while its pages are still being faulted in on
// another thread: every block is aligned and distinct, and what its owner writes stays written.
// Blocks beyond the prepared memory are mapped as before.
TEST(LargeMemory, PreparedMemoryIsHandedOutWhileItIsFaultedIn) {
    constexpr std::size_t kTwoMB = std::size_t(2) << 20;
    const std::size_t mapped = LargeMemoryMappedBytes();
    PrepareLargeMemory(8 * kTwoMB);
    EXPECT_EQ(LargeMemoryMappedBytes(), mapped + 8 * kTwoMB);
    PrepareLargeMemory(8 * kTwoMB); // once only
    EXPECT_EQ(LargeMemoryMappedBytes(), mapped + 8 * kTwoMB);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 10; ++i) {
        auto* b = static_cast<unsigned char*>(AcquireLargeBlock(kTwoMB));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 4096, 0u);
        for (std::size_t at = 0; at < kTwoMB; at += 4096)
            b[at] = static_cast<unsigned char>(i + 1);
        blocks.push_back(b);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the faulting thread finishes
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t at = 0; at < kTwoMB; at += 4096)
            ASSERT_EQ(blocks[i][at], i + 1) << "block " << i << " byte " << at;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(blocks[i], blocks[j]);
    }
    for (auto* b : blocks)
        ReleaseLargeBlock(b, kTwoMB);
}
