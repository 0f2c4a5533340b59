#include "platform/byte_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace fernwick::platform {
namespace {

TEST(ByteView, ZeroRunStopsAtTheFirstOtherByteTheLimitOrTheWindowsEnd)
{
    // Longer than the chunks the run is compared in, with one byte set beyond them.
    std::vector<std::uint8_t> bytes(10000, 0);
    bytes[9000] = 1;
    const ByteView view(bytes.data(), bytes.size());
    EXPECT_EQ(view.zero_run(0, 20000), 9000u);
    EXPECT_EQ(view.zero_run(100, 8900), 8900u);
    EXPECT_EQ(view.zero_run(100, 5000), 5000u);
    EXPECT_EQ(view.zero_run(9000, 10), 0u);
    EXPECT_EQ(view.zero_run(9001, 99999), 999u);
    EXPECT_EQ(view.zero_run(10000, 1), 0u);
    EXPECT_EQ(view.zero_run(0xFFFFFFFFFFFFFFFF, 1), 0u);
}

} // namespace
} // namespace fernwick::platform
