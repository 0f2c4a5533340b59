#pragma once

// The service's picture posts as the tests see them, on the servers of a
// FakeService: the post listing and the card on the API server, each post's
// page on the same server standing in for www.bilibili.com. Replies are
// shaped as the service's public API documentation describes them.

#include <string>
#include <vector>

#include "fake_service.h"

namespace fernwick::app_testing {

inline constexpr const char* kPostListingPath = "/x/polymer/web-dynamic/v1/opus/feed/space";
inline constexpr const char* kCardPath = "/x/web-interface/card";

// One post as its page shows it.
struct FakePost {
    std::string opus_id;
    std::vector<std::string> top_pictures;             // the album at the top of the post
    std::vector<std::vector<std::string>> paragraphs;  // each paragraph's pictures; none for a text paragraph
    bool blocked = false;
};

class PicturePostsFake {
public:
    explicit PicturePostsFake(FakeService& service) : service_(service) {}

    // The uploader's listing, page after page (each but the last with
    // has_more), and every post's page, its author `author_name` (UTF-8) with
    // an avatar served by the picture server.
    void set_posts(const std::string& uploader_id, const std::vector<std::vector<FakePost>>& pages,
                   const std::string& author_name = "Poster");
    // One listing page: the first when `offset` is empty.
    void set_listing_page(const std::string& uploader_id, const std::string& offset, testing_support::ScriptedResponse response);
    void set_post_page(const std::string& opus_id, testing_support::ScriptedResponse response);
    void set_card(const std::string& name_utf8);

    // A listing reply of these posts.
    static std::string listing_reply(const std::vector<FakePost>& posts, bool has_more);
    // A post's page holding its state object; addresses written with "/"
    // escaped as "\u002F", as the service's pages do.
    std::string post_page(const FakePost& post, const std::string& author_name) const;
    // A page of the service's risk control instead of a post's page.
    static std::string risk_control_page();
    // An API reply carrying a code instead of data.
    static std::string code_reply(int code);

    // The targets the source asked for on the API server, in order (the album
    // endpoints' requests left out).
    std::vector<std::string> source_targets() const;
    static std::string listing_target(const std::string& uploader_id, const std::string& offset = {});
    static std::string post_target(const std::string& opus_id);

    std::string avatar_url() const { return service_.pictures().url("/face.png"); }

private:
    FakeService& service_;
};

} // namespace fernwick::app_testing
