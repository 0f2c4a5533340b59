#pragma once

// The options of list and download that choose where pictures are looked for:
//   --source album|current|auto   the album endpoints, the picture posts, or
//                                 the posts when the album endpoints find nothing (auto, the default)
//   --interval SECONDS            the least time between two requests for the posts (3; 0 allowed)
//   --risk-wait SECONDS           the wait after a refusal by the service's risk control (300)

#include <CLI/CLI.hpp>

#include "app/identification.h"
#include "app/picture_posts.h"

namespace fernwick::cli {

class SourceOptions {
public:
    // Declares the options on a command; parsing stores their values here.
    void declare(CLI::App& command);

    PictureSource source() const { return source_; }
    const PicturePostsManners& manners() const { return manners_; }

private:
    PictureSource source_ = PictureSource::automatic;
    PicturePostsManners manners_;
};

} // namespace fernwick::cli
