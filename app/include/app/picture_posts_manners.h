#pragma once

// How the current source treats the service: the pace of its requests, its
// waits and tries, and how far it walks.

namespace fernwick {

// How the source treats the service.
struct PicturePostsManners {
    // The least time between two of its requests; a random extra of up to
    // half of it is added each time.
    int interval_milliseconds = 3000;
    // How long it waits after a risk-control refusal before asking once more.
    int risk_wait_milliseconds = 300'000;
    // Further tries of a page whose request could not connect, was reset,
    // stalled or answered 408, 429 or 5xx, after 1 and then 2 seconds (or
    // the Retry-After asked for), and never sooner than the interval allows.
    int retries = 2;
    // How long one second of those waits lasts (tests shorten it).
    int retry_second_milliseconds = 1000;
    // The longest walk: a listing that goes on past these is no uploader's.
    int most_pages = 5'000;
    int most_posts = 100'000;
    // Whether every post is asked again even when the cache of posts read
    // holds it lately read; the cache takes what it gives either way.
    bool ask_posts_again = false;
};

} // namespace fernwick
