#pragma once

// How list and download tell the end of identification on standard error:
// a service that could not be asked at all, an uploader it does not know, what the search of the picture
// posts met, and why it stopped early; and the exit status that follows.

#include <optional>

#include "app/identification.h"
#include "app/picture_posts.h"
#include "app/service_trouble.h"

namespace fernwick::cli {

// What identification met.
struct IdentificationEnd {
    PictureSource source = PictureSource::automatic;
    std::optional<ServiceTrouble> album_trouble;  // why the album endpoints could not be asked
    bool no_such_uploader = false;                // the profile says no uploader has the number
    std::optional<PicturePostsReport> posts;      // nothing when the picture posts were not searched
    int pictures_found = 0;
};

// Tells what identification met, as it ends, and gives the exit status for
// once what was found has been used: kExitFailure when the service could
// not be asked or says no uploader has the number, or when a post or a
// listing page could not be read, the listing went round or past its
// bounds, or the risk control stopped the search, any of which may have
// left pictures out.
[[nodiscard]] int tell_identification_end(const IdentificationEnd& end);

} // namespace fernwick::cli
