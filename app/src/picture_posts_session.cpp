/*
 * Holds one PicturePostsSession for the whole process, created on first use, and lets callers
 * reach its cookie jar, reset it, or swap its post cache clock.
 */
#include "picture_posts_session.h"

#include "app/picture_posts_session.h"

namespace fernwick {

PicturePostsSession& PicturePostsSession::process()
{
    static PicturePostsSession session;
    return session;
}

CookieJar& picture_posts_cookies()
{
    return PicturePostsSession::process().cookies;
}

void reset_picture_posts_session()
{
    PicturePostsSession& session = PicturePostsSession::process();
    session.cookies.clear();
    session.pace.reset();
    session.visitor_cookies_asked = false;
    session.cache_clock = std::chrono::system_clock::now;
}

void set_post_cache_clock(WallClock clock)
{
    PicturePostsSession::process().cache_clock = std::move(clock);
}

} // namespace fernwick
