#pragma once

// Everything the current source knows of the service, in one place: its
// endpoints, the paths it reads in their replies, the markers of a post's
// page and the codes of its risk control. They follow the service's public
// API documentation as of this writing; a change of the service is an edit
// here.

#include <array>

#include "platform/text.h"

namespace fernwick::picture_posts_service {

// The uploader's posts, one page per request: the first page, then the next
// after the opus_id of the last post of the previous page.
inline Text listing_address(const Text& uploader_id)
{
    return "https://api.bilibili.com/x/polymer/web-dynamic/v1/opus/feed/space?host_mid=" + uploader_id;
}
inline Text listing_address(const Text& uploader_id, const Text& offset)
{
    return listing_address(uploader_id) + "&offset=" + offset;
}

// The page of one post, which embeds the post's data as a script's state object.
inline Text post_page_address(const Text& opus_id)
{
    return "https://www.bilibili.com/opus/" + opus_id;
}

// The uploader's name and avatar, asked when the listing holds no post.
inline Text card_address(const Text& uploader_id)
{
    return "https://api.bilibili.com/x/web-interface/card?mid=" + uploader_id;
}

// The page a browser would come from: the uploader's space.
inline Text referer(const Text& uploader_id)
{
    return "https://space.bilibili.com/" + uploader_id;
}

// The service's home page, which sets a visitor's cookies, and the endpoint
// that gives their values as JSON when the home page sets none.
inline constexpr const char* kHomePage = "https://www.bilibili.com/";
inline constexpr const char* kVisitorIdAddress = "https://api.bilibili.com/x/frontend/finger/spi";
inline constexpr const char* kVisitorId3 = "data.b_3";  // the value of cookie kVisitorCookie3
inline constexpr const char* kVisitorId4 = "data.b_4";  // the value of cookie kVisitorCookie4
inline constexpr const char* kVisitorCookie3 = "buvid3";
inline constexpr const char* kVisitorCookie4 = "buvid4";
inline constexpr const char* kVisitorSince = "b_nut";  // set by the home page beside buvid3
// The domain of the visitor cookies: every host of the service, never a picture host.
inline constexpr const char* kCookieDomain = "bilibili.com";

// The JSON replies of the API endpoints.
inline constexpr const char* kCode = "code";            // 0 for success
inline constexpr const char* kHasMore = "data.has_more"; // true while another listing page follows
inline constexpr const char* kPosts = "data.items";      // the posts of a listing page
inline constexpr const char* kOpusId = "opus_id";        // a post's identifier, within an item
inline constexpr const char* kCardName = "data.card.name";
inline constexpr const char* kCardFace = "data.card.face";

// Codes of the risk control instead of data: -412 the address is under risk
// control, -352 the risk check failed, -799 and -509 too many requests.
inline constexpr std::array<int, 4> kRiskControlCodes{-352, -412, -509, -799};
// The HTTP status of the same refusal.
inline constexpr int kRiskControlStatus = 412;

// A post's page: its data is the one JSON value that follows kStateMarker
// (whatever the script goes on with is not read). A risk-control page holds
// kRiskPageMarker instead.
inline constexpr const char* kStateMarker = "window.__INITIAL_STATE__=";
inline constexpr const char* kRiskPageMarker = "window._riskdata_";

// Within the state object: the post's modules, each an object with a type and
// its module. Since June 2026 every entry may carry the other modules' keys
// too, with null values: a module is there only where its value is an object.
inline constexpr const char* kModules = "detail.modules";
inline constexpr const char* kModuleType = "module_type";
inline constexpr const char* kBlockedType = "MODULE_TYPE_BLOCKED";
inline constexpr const char* kBlockedModule = "module_blocked";
inline constexpr const char* kAuthorModule = "module_author";
inline constexpr const char* kAuthorName = "module_author.name";
inline constexpr const char* kAuthorFace = "module_author.face";
// The album at the top of the post; a picture's "live_url" is a video and never read.
inline constexpr const char* kTopPictures = "module_top.display.album.pics";
// The body's paragraphs; a paragraph of pictures holds kParagraphPictures.
inline constexpr const char* kParagraphs = "module_content.paragraphs";
inline constexpr const char* kParagraphPictures = "pic.pics";
inline constexpr const char* kPictureAddress = "url";

// The second way to one post, for a page that holds neither the state object
// nor the risk-control marker: the post's data as JSON, its modules one object.
inline Text detail_address(const Text& opus_id)
{
    return "https://api.bilibili.com/x/polymer/web-dynamic/v1/detail?id=" + opus_id + "&features=itemOpusStyle";
}
inline constexpr const char* kDetailModules = "data.item.modules";
// A post of the opus kind keeps its pictures here, under kPictureAddress ...
inline constexpr const char* kDetailOpusPictures = "module_dynamic.major.opus.pics";
// ... and one of the older drawing kind here, each under kDrawPictureAddress.
inline constexpr const char* kDetailDrawPictures = "module_dynamic.major.draw.items";
inline constexpr const char* kDrawPictureAddress = "src";

} // namespace fernwick::picture_posts_service
