#pragma once

// The current source: an uploader's pictures in their picture posts, for when
// the album endpoints find nothing. It walks the uploader's post listing page
// after page, reads each post's page for its pictures, and hands every
// picture address to its findings in order, one polite request at a time.

#include <optional>
#include <stop_token>

#include "app/picture_posts_findings.h"
#include "app/picture_posts_manners.h"
#include "app/service_trouble.h"
#include "platform/text.h"

namespace fernwick {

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
// refusal or a stop has been handed on already. A stop ends its waits at
// once; its requests watch the stop of the thread they run on (platform/inet.h).
[[nodiscard]] PicturePostsReport find_pictures_in_posts(const Text& uploader_id, UploaderNameWanted name_wanted,
                                                     const PicturePostsManners& manners, const std::stop_token& stop,
                                                     PicturePostsFindings& findings);

} // namespace fernwick
