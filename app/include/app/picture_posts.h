#pragma once

// The current source: an uploader's pictures in their picture posts, for when
// the album endpoints find nothing. It walks the uploader's post listing page
// after page, reads each post's page for its pictures, and hands every
// picture address to its findings in order, one polite request at a time.

#include <condition_variable>
#include <mutex>
#include <optional>

#include "app/service_trouble.h"
#include "platform/text.h"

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

// Asks a running search to stop, from any thread; the search's waits end at
// once, and it sends no request after the one in flight.
class SearchStop {
public:
    void request();
    [[nodiscard]] bool requested() const;
    // Waits `milliseconds`; false, at once, when a stop is or becomes requested.
    [[nodiscard]] bool wait(int milliseconds);
    [[nodiscard]] bool wait_until(std::chrono::steady_clock::time_point end);

private:
    mutable std::mutex mutex_;
    std::condition_variable requested_condition_;
    bool requested_ = false;
};

// Where the source puts what it finds, in the order it finds it.
class PicturePostsFindings {
public:
    virtual ~PicturePostsFindings() = default;
    // The uploader's name and avatar address, once, when the source is asked
    // for them and finds a name.
    virtual void uploader(const Text& name, const Text& avatar_address) = 0;
    // One picture address (http or https), in post order.
    virtual void picture(const Text& address) = 0;
    // The time left of a wait for the service's risk control to lift its
    // block, every second of it, and 0 when the wait ends.
    virtual void risk_wait(int /*seconds_left*/) {}
    // A post whose pictures came from the cache of posts read instead of
    // the service, before they are handed on.
    virtual void post_from_cache(const Text& /*opus_id*/) {}
};

// How a walk ended.
enum class PicturePostsEnd {
    finished,        // every page of the listing was read
    listing_failed,  // a listing page could not be read, even when asked again
    came_round,      // a listing page came back to an offset or posts already read
    too_many_pages,  // the walk reached its most pages
    too_many_posts,  // the walk reached its most posts
    refused,         // the service's risk control refused a request twice
    stopped,         // its stop was requested
};

// What a walk met: the posts the listing named, and of those the ones that
// could not be read (even when asked again, and by their second way) and
// the ones the service does not show.
struct PicturePostsReport {
    PicturePostsEnd end = PicturePostsEnd::finished;
    int listed = 0;
    int failed = 0;
    int blocked = 0;
    int pages = 0;  // the listing pages read
    // Why the listing page that failed could not be read.
    std::optional<ServiceTrouble> listing_trouble;

    [[nodiscard]] int read() const { return listed - failed; }
    // Something the uploader published may be missing from what was found.
    [[nodiscard]] bool incomplete() const
    {
        return failed > 0 || (end != PicturePostsEnd::finished && end != PicturePostsEnd::stopped);
    }
};

// Whether the source looks for the uploader's name and avatar as well.
enum class UploaderNameWanted { no, yes };

// Walks the uploader's picture posts and hands their pictures to `findings`;
// reports how the walk ended and what it met. What was found before a
// refusal or a stop has been handed on already.
[[nodiscard]] PicturePostsReport find_pictures_in_posts(const Text& uploader_id, UploaderNameWanted name_wanted,
                                                     const PicturePostsManners& manners, SearchStop& stop,
                                                     PicturePostsFindings& findings);

} // namespace fernwick
