#pragma once

// The options of list and download that choose where pictures are looked for:
//   --source album|current|auto   the album endpoints, the picture posts, or
//                                 the posts when the album endpoints find nothing (auto, the default)
//   --interval SECONDS            the least time between two requests for the posts (3; 0 allowed)
//   --risk-wait SECONDS           the wait after a refusal by the service's risk control (300)
//   --refresh                     ask every post again, not taking any from the cache of posts read
//   --load-cookies FILE           the user's cookies for the picture posts, from a Netscape cookies file
//                                 (else the configuration folder's cookies.txt when there is one)

#include <CLI/CLI.hpp>
#include <optional>
#include <vector>

#include "app/identification.h"
#include "app/picture_posts.h"
#include "http/cookie_jar.h"

namespace fernwick::cli {

class SourceOptions {
public:
    // Declares the options on a command; parsing stores their values here.
    void declare(CLI::App& command);

    PictureSource source() const { return source_; }
    const PicturePostsManners& manners() const { return manners_; }
    // Puts the user's cookies into use: those of --load-cookies, else those
    // of the configuration folder's file, whose problems are told on
    // standard error and leave it unused.
    void use_cookies() const;

private:
    PictureSource source_ = PictureSource::automatic;
    PicturePostsManners manners_;
    std::optional<std::vector<Cookie>> loaded_cookies_;  // read while parsing --load-cookies
};

} // namespace fernwick::cli
