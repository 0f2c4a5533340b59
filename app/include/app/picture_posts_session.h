#pragma once

// What the current source keeps for the whole process: the cookies its
// requests carry (the service's visitor cookies and the user's own login).

#include "http/cookie_jar.h"

namespace fernwick {

// The cookies every request of the current source carries, as their domains
// and paths allow; the album endpoints and the picture hosts never see them.
[[nodiscard]] CookieJar& picture_posts_cookies();

// Starts the process's dealings with the service afresh: no cookies, the
// visitor cookies not yet asked for, no pace to keep. For tests, which play
// many runs of the program in one process.
void reset_picture_posts_session();

} // namespace fernwick
