#pragma once

// The state the current source keeps for the whole process, across searches.

#include <atomic>

#include "app/picture_posts_session.h"
#include "http/cookie_jar.h"
#include "request_pace.h"

namespace fernwick {

struct PicturePostsSession {
    static PicturePostsSession& process();

    CookieJar cookies;
    RequestPace pace;
    // The visitor cookies have been asked for once; later only a refusal
    // of a post page asks again.
    std::atomic<bool> visitor_cookies_asked{false};
    // Set before a search starts, never while one runs.
    WallClock cache_clock = std::chrono::system_clock::now;
};

} // namespace fernwick
