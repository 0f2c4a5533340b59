#pragma once

// What the download line tells besides the pictures done: the bytes
// received, the current rate (over the last two seconds) and the time left
// (the pictures still to come at the pace of those done).

#include <cstdint>
#include <deque>
#include <utility>

#include "platform/text.h"

namespace fernwick::cli {

class DownloadMeter {
public:
    static constexpr std::int64_t kRateWindowMilliseconds = 2000;

    // A download that starts at `start` (milliseconds of a monotonic clock),
    // when the process had received `received` bytes.
    DownloadMeter(std::int64_t start, std::uint64_t received);

    // "1.2 MiB  350.0 KiB/s  0:12 left" for the pictures done of the total
    // and the bytes the process has received by `now`.
    [[nodiscard]] Text reading(std::int64_t now, std::uint64_t received, int done, int total);

private:
    std::int64_t start_;
    std::uint64_t received_at_start_;
    std::deque<std::pair<std::int64_t, std::uint64_t>> samples_;  // (time, received)
};

// "512 B", "1.5 KiB", "12.0 MiB", "1.2 GiB".
[[nodiscard]] Text byte_count(double bytes);
// "0:07", "12:34", "1:02:03".
[[nodiscard]] Text duration(std::int64_t seconds);

} // namespace fernwick::cli
