#pragma once

// How a download run fetches its pictures: how many at once, and how often
// and after what waits a picture is asked for again.

#include <thread> // the duration types; <chrono> itself holds literals code page 936 cannot hold

namespace fernwick {

// How a run fetches its pictures.
struct DownloadSettings {
    // Picture requests in flight at once, each thread of them on a connection
    // of its own that its later requests reuse; 1 fetches one after another.
    int parallel = 6;
    // Further tries of a picture whose request could not connect, was reset,
    // stalled or answered 408, 429 or 5xx; 0 gives none.
    int retries = 2;
    // How long one second of waiting between tries lasts (tests shorten it).
    // The waits are 1 and then 2 such seconds, or the Retry-After of the
    // response when it asks for at most 30.
    std::chrono::milliseconds wait_second{1000};
};

} // namespace fernwick
