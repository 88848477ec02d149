#include "base/large_memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>
#include <numeric>

using namespace acremark;

// Large blocks are 2 MB-aligned (so huge pages can back them), kept when given back and handed
// to the next request that fits; small ones come from the usual heap.
TEST(LargeMemory, BlocksAreAlignedKeptAndReused) {
    constexpr std::size_t kThreeMB = std::size_t(3) << 20;
    void* a = AcquireLargeBlock(kThreeMB);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % (std::size_t(2) << 20), 0u);
    static_cast<char*>(a)[kThreeMB - 1] = 7; // the whole size is usable
    ReleaseLargeBlock(a, kThreeMB);
    void* b = AcquireLargeBlock(kThreeMB - 100);
    EXPECT_EQ(b, a) << "a block given back is reused";
    void* c = AcquireLargeBlock(kThreeMB);
    EXPECT_NE(c, b) << "a block in use is never handed out twice";
    ReleaseLargeBlock(b, kThreeMB - 100);
    ReleaseLargeBlock(c, kThreeMB);
    // A request larger than every kept block gets a new one.
    void* d = AcquireLargeBlock(4 * kThreeMB);
    EXPECT_NE(d, a);
    EXPECT_NE(d, c);
    static_cast<char*>(d)[4 * kThreeMB - 1] = 7;
    ReleaseLargeBlock(d, 4 * kThreeMB);

    // As a vector's allocator: large and small vectors hold and copy their values alike.
    LargeVector<double> large(1 << 20), small(100);
    std::iota(large.begin(), large.end(), 0.0);
    std::iota(small.begin(), small.end(), 0.0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % (std::size_t(2) << 20), 0u);
    LargeVector<double> copy = large;
    EXPECT_EQ(copy, large);
    EXPECT_EQ(copy[(1 << 20) - 1], double((1 << 20) - 1));
    EXPECT_EQ(small[99], 99.0);
}

// Memory prepared ahead is handed out as blocks while its pages are still being faulted in on
// another thread: every block is fresh (zero), aligned, distinct, and what its owner writes
// stays written. Blocks beyond the prepared memory are mapped as before.
TEST(LargeMemory, PreparedMemoryIsHandedOutWhileItIsFaultedIn) {
    constexpr std::size_t kTwoMB = std::size_t(2) << 20;
    PrepareLargeMemory(8 * kTwoMB);
    PrepareLargeMemory(8 * kTwoMB); // once only
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 10; ++i) {
        auto* b = static_cast<unsigned char*>(AcquireLargeBlock(kTwoMB));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % kTwoMB, 0u);
        for (std::size_t at = 0; at < kTwoMB; at += 4096) {
            EXPECT_EQ(b[at], 0) << "block " << i << " byte " << at;
            b[at] = static_cast<unsigned char>(i + 1);
        }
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
