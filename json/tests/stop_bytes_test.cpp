// The search for the end of a run against a plain byte-by-byte search, on
// texts whose first stop byte sits at every position around the 16-byte
// blocks the search compares at once, among bytes of every value.

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>

#include "stop_bytes.h"

namespace fernwick {
namespace {

std::size_t plain_run_length(std::string_view bytes, std::string_view stops)
{
    std::size_t at = 0;
    while (at < bytes.size() && stops.find(bytes[at]) == std::string_view::npos)
        ++at;
    return at;
}

TEST(StopBytes, RunEndsAtTheFirstStopByteWhereverItSits)
{
    static constexpr std::string_view kStopSets[] = {
        std::string_view("\"\\\r\n\0", 5),
        std::string_view(",]} \t\r\n\0", 8),
        std::string_view("\xff\x80", 2),
    };
    std::mt19937 engine(16);
    std::uniform_int_distribution<int> any_byte(0, 255);
    for (std::string_view stops : kStopSets) {
        const StopBytes set(stops);
        for (std::size_t length = 0; length <= 50; ++length) {
            for (std::size_t stop_at = 0; stop_at <= length; ++stop_at) {
                std::string bytes;
                for (std::size_t i = 0; i < length; ++i) {
                    char byte = static_cast<char>(any_byte(engine));
                    while (stops.find(byte) != std::string_view::npos)
                        byte = static_cast<char>(any_byte(engine));
                    bytes += byte;
                }
                if (stop_at < length)
                    bytes[stop_at] = stops[stop_at % stops.size()];
                EXPECT_EQ(set.runLength(bytes), plain_run_length(bytes, stops))
                    << "length " << length << ", stop at " << stop_at;
            }
        }
    }
}

} // namespace
} // namespace fernwick
