#pragma once

// The current source: an uploader's pictures in their picture posts, for when
// the album endpoints find nothing. It walks the uploader's post listing page
// after page, reads each post's page for its pictures, and hands every
// picture address to its findings in order, one polite request at a time.

#include <condition_variable>
#include <mutex>

#include "platform/text.h"

namespace fernwick {

// How the source treats the service.
struct PicturePostsManners {
    // The least time between two of its requests; a random extra of up to
    // half of it is added each time.
    int interval_milliseconds = 3000;
    // How long it waits after a risk-control refusal before asking once more.
    int risk_wait_milliseconds = 300'000;
};

// Asks a running search to stop, from any thread; the search's waits end at
// once, and it sends no request after the one in flight.
class SearchStop {
public:
    void request();
    [[nodiscard]] bool requested() const;
    // Waits `milliseconds`; false, at once, when a stop is or becomes requested.
    [[nodiscard]] bool wait(int milliseconds);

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
};

// How a walk ended.
enum class PicturePostsEnd {
    finished,  // every post of the listing was read, or the listing failed
    refused,   // the service's risk control refused a request twice
    stopped,   // its stop was requested
};

// Whether the source looks for the uploader's name and avatar as well.
enum class UploaderNameWanted { no, yes };

// Walks the uploader's picture posts and hands their pictures to `findings`;
// returns how the walk ended. What was found before a refusal or a stop has
// been handed on already.
[[nodiscard]] PicturePostsEnd find_pictures_in_posts(const Text& uploader_id, UploaderNameWanted name_wanted,
                                                     const PicturePostsManners& manners, SearchStop& stop,
                                                     PicturePostsFindings& findings);

} // namespace fernwick
