/*
 * Tests allocation at a chosen address and at any address, refusal of taken, overlapping,
 * unaligned and over-4 GiB requests, release of only the blocks given out, per-owner release
 * through LowMemoryBlocks, and copying through LowMemoryBytes. Block releases a raw allocation at
 * scope end. A failed allocation is harmless to wrap, because releasing 0 or an unknown base just
 * returns false.
 */
#include "platform/low_memory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fernwick::platform {
namespace {

// Frees a block at the end of a test, whatever the test's outcome.
class Block {
public:
    explicit Block(Address base) : base_(base) {}
    ~Block() { release_low_memory(base_); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Address base() const { return base_; }

private:
    Address base_;
};

// A page-aligned address below 2 GiB that the tests expect to be free; each test releases it
// before ending.
constexpr Address kPreferred = 0x20000000;

TEST(LowMemory, AFreePreferredAddressIsTakenAndTheBlockIsZeroFilledAndWritable)
{
    const Block block(allocate_low_memory(kPreferred, 0x3001));
    ASSERT_EQ(block.base(), kPreferred);
    std::uint8_t* bytes = at(block.base());
    EXPECT_TRUE(std::all_of(bytes, bytes + 0x3001, [](std::uint8_t b) { return b == 0; }));
    // The write straddles 0x3000, reaching bytes in the fourth page that exist because 0x3001
    // rounds up to four pages, and it tests unaligned access.
    store_u32(bytes + 0x3000 - 2, 0xA1B2C3D4);
    EXPECT_EQ(load_u32(bytes + 0x3000 - 2), 0xA1B2C3D4u);
    // Little-endian: the low half of 0xA1B2C3D4 is 0xC3D4.
    EXPECT_EQ(load_u16(bytes + 0x3000 - 2), 0xC3D4u);
}

TEST(LowMemory, ATakenOrUnusableAddressGivesNothingAndAddressZeroGivesAnyFreeBlock)
{
    const Block first(allocate_low_memory(kPreferred, 0x1000));
    ASSERT_EQ(first.base(), kPreferred);
    EXPECT_EQ(allocate_low_memory(kPreferred, 0x2000), 0u) << "taken";
    // 0x1FFFF000 with 0x2000 bytes runs into the block at 0x20000000.
    EXPECT_EQ(allocate_low_memory(kPreferred - 0x1000, 0x2000), 0u) << "overlaps a taken block";
    EXPECT_EQ(allocate_low_memory(kPreferred + 0x123, 0x2000), 0u) << "not at a page boundary";
    EXPECT_EQ(allocate_low_memory(0xFFFFF000, 0x2000), 0u) << "would end above 4 GiB";
    const Block other(allocate_low_memory(0, 0x2000));
    ASSERT_NE(other.base(), 0u);
    EXPECT_LT(std::uint64_t{other.base()} + 0x2000, std::uint64_t{1} << 32);
    EXPECT_EQ(at(other.base())[0x1FFF], 0);
}

TEST(LowMemory, OnlyBlocksGivenOutAreReleasedAndOnlyOnce)
{
    EXPECT_EQ(allocate_low_memory(kPreferred, 0), 0u);
    const Address base = allocate_low_memory(0, 16);
    ASSERT_NE(base, 0u);
    EXPECT_FALSE(release_low_memory(base + 0x1000));
    EXPECT_TRUE(release_low_memory(base));
    EXPECT_FALSE(release_low_memory(base));
    EXPECT_FALSE(release_low_memory(0));
}

TEST(LowMemory, AnOwnersBlocksAreItsOwnAndGoWithIt)
{
    Address kept = 0;
    {
        LowMemoryBlocks blocks;
        kept = blocks.allocate(kPreferred, 0x2000);
        ASSERT_EQ(kept, kPreferred);
        const Address other = blocks.allocate(0, 0x10);
        ASSERT_NE(other, 0u);
        EXPECT_EQ(blocks.size_of(kept), 0x2000u);
        EXPECT_EQ(blocks.size_of(kept + 0x1000), 0u);
        const Address foreign = allocate_low_memory(0, 0x10);
        EXPECT_FALSE(blocks.release(foreign)) << "not this owner's";
        EXPECT_TRUE(release_low_memory(foreign));
        EXPECT_TRUE(blocks.release(other));
        EXPECT_EQ(blocks.held().size(), 1u);
    }
    // The owner gave its remaining block back: the address is free again.
    const Block again(allocate_low_memory(kept, 0x2000));
    EXPECT_EQ(again.base(), kept);
}

TEST(LowMemory, BytesCopiedToLowMemoryKeepTheirContentAndMove)
{
    LowMemoryBytes name = LowMemoryBytes::zero_terminated("inflate");
    ASSERT_NE(name.address(), 0u);
    EXPECT_EQ(name.size(), 8u);
    EXPECT_STREQ(reinterpret_cast<const char*>(at(name.address())), "inflate");
    LowMemoryBytes moved = std::move(name);
    EXPECT_EQ(name.address(), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(moved.data()), "inflate");
    // An empty span allocates nothing.
    EXPECT_TRUE(LowMemoryBytes(std::span<const std::uint8_t>()).empty());
}

} // namespace
} // namespace fernwick::platform
