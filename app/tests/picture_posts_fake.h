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
inline constexpr const char* kHomePath = "/";
inline constexpr const char* kVisitorIdPath = "/x/frontend/finger/spi";
inline constexpr const char* kDetailPath = "/x/polymer/web-dynamic/v1/detail";
// The visitor cookies the fake's home page sets, as the service's does.
inline constexpr const char* kVisitorCookie = "buvid3=805E4894-96A2-0684-6F00-C6EA1FFB911023315infoc";
inline constexpr const char* kVisitorSinceCookie = "b_nut=1721975923";

// How a post's page writes its modules: each entry with its own module
// alone, or (as the service has since June 2026) with every module's key,
// null for the modules it is not.
enum class PostShape { own_module_only, every_module_key };

// The two kinds of post the detail endpoint describes.
enum class MajorType { opus, draw };

// One post as its page shows it.
struct FakePost {
    std::string opus_id;
    std::vector<std::string> top_pictures;             // the album at the top of the post
    std::vector<std::vector<std::string>> paragraphs;  // each paragraph's pictures; none for a text paragraph
    bool blocked = false;
};

class PicturePostsFake {
public:
    // Serves the home page, which sets the visitor cookies.
    explicit PicturePostsFake(FakeService& service);

    // The shape of the post pages set from now on.
    void write_pages_as(PostShape shape) { shape_ = shape; }

    // The uploader's listing, page after page (each but the last with
    // has_more), and every post's page, its author `author_name` (UTF-8) with
    // an avatar served by the picture server.
    void set_posts(const std::string& uploader_id, const std::vector<std::vector<FakePost>>& pages,
                   const std::string& author_name = "Poster");
    // One listing page: the first when `offset` is empty.
    void set_listing_page(const std::string& uploader_id, const std::string& offset, testing_support::ScriptedResponse response);
    void set_post_page(const std::string& opus_id, testing_support::ScriptedResponse response);
    void set_card(const std::string& name_utf8);
    // The home page sets no cookie; the finger endpoint gives the visitor identifiers instead.
    void give_visitor_ids_by_api_only();
    // Post pages answer HTTP 412 to a request without the visitor cookie buvid3.
    void refuse_pages_without_visitor_cookie();
    // The post's data as the detail endpoint gives it, of the given kind.
    void set_detail(const FakePost& post, MajorType type, const std::string& author_name = "Poster");
    void set_detail(const std::string& opus_id, testing_support::ScriptedResponse response);

    // A listing reply of these posts.
    static std::string listing_reply(const std::vector<FakePost>& posts, bool has_more);
    // A post's page holding its state object; addresses written with "/"
    // escaped as "\u002F", as the service's pages do.
    std::string post_page(const FakePost& post, const std::string& author_name) const;
    // The home page as the service serves it to a visitor without cookies: it sets buvid3 and b_nut.
    static testing_support::ScriptedResponse home_page_with_cookies();
    // A page of the service's risk control instead of a post's page.
    static std::string risk_control_page();
    // An API reply carrying a code instead of data.
    static std::string code_reply(int code);

    // The targets the source asked for on the API server, in order (the album
    // endpoints' requests and those for visitor cookies left out).
    std::vector<std::string> source_targets() const;
    // The targets asked for visitor cookies, in order.
    std::vector<std::string> visitor_cookie_targets() const;
    static std::string listing_target(const std::string& uploader_id, const std::string& offset = {});
    static std::string post_target(const std::string& opus_id);
    static std::string detail_target(const std::string& opus_id);

    std::string avatar_url() const { return service_.pictures().url("/face.png"); }

private:
    // The post's modules, each entry an object, as the page's shape writes them.
    std::string modules_json(const FakePost& post, const std::string& author_name) const;

    FakeService& service_;
    PostShape shape_ = PostShape::own_module_only;
};

} // namespace fernwick::app_testing
