/*
 * Turns a download's progress into one status line. The meter keeps timed samples of the process's
 * received byte count, and reading() adds one sample per call before measuring the rate across a
 * window. byte_count and duration format the figures.
 */
#include "download_meter.h"

#include <cstdio>

namespace fernwick::cli {

DownloadMeter::DownloadMeter(std::int64_t start, std::uint64_t received)
    : start_(start), received_at_start_(received)
{
    // The start sample lets the first reading measure a rate from the download's start.
    samples_.emplace_back(start, received);
}

Text DownloadMeter::reading(std::int64_t now, std::uint64_t received, int done, int total)
{
    samples_.emplace_back(now, received);
    // The oldest sample kept is the last one at least a window old.
    while (samples_.size() > 2 && now - samples_[1].first >= kRateWindowMilliseconds)
        samples_.pop_front();
    // With samples at 0, 1500 and 3000 ms, the 0 sample stays, because the next one is only 1500
    // ms old; the rate then spans 3000 ms.
    const auto& [then, received_then] = samples_.front();
    const double rate = now > then ? static_cast<double>(received - received_then) * 1000 / static_cast<double>(now - then)
                                   : 0;

    Text left("--:--");
    // The time left scales the elapsed time by the pictures remaining per picture done. For 30 s
    // with 3 of 5 done, 30 * 2 / 3 gives 20 s, shown as "0:20".
    if (done > 0 && total >= done)
        left = duration((now - start_) * (total - done) / done / 1000);
    return byte_count(static_cast<double>(received - received_at_start_)) + "  " + byte_count(rate) + "/s  " + left
         + " left";
}

Text byte_count(double bytes)
{
    constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%.0f B", bytes);
        return Text(text);
    }
    int unit = 0;
    // 1536 bytes divides once and prints "1.5 KiB". The unit stops at TiB, so larger counts print
    // as thousands of TiB.
    for (bytes /= 1024; bytes >= 1024 && unit < 3; bytes /= 1024)
        ++unit;
    std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
    return Text(text);
}

Text duration(std::int64_t seconds)
{
    const long long total = seconds;
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return Text(text);
}

} // namespace fernwick::cli
