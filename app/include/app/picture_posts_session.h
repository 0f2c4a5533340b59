#pragma once

// What the current source keeps for the whole process: the cookies its
// requests carry (the service's visitor cookies and the user's own login),
// and the clock its cache of posts read goes by.

#include <functional>
#include <thread> // the clock types; <chrono> itself holds literals code page 936 cannot hold

#include "http/cookie_jar.h"

namespace fernwick {

// The cookies every request of the current source carries, as their domains
// and paths allow; the album endpoints and the picture hosts never see them.
[[nodiscard]] CookieJar& picture_posts_cookies();

// The time of day as the cache of posts read sees it: the system's clock,
// unless a test sets another to play a later day.
using WallClock = std::function<std::chrono::system_clock::time_point()>;
void set_post_cache_clock(WallClock clock);

// Starts the process's dealings with the service afresh: no cookies, the
// visitor cookies not yet asked for, no pace to keep, the system's clock.
// For tests, which play many runs of the program in one process.
void reset_picture_posts_session();

} // namespace fernwick
