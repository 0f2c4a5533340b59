/*
 * Builds the fake service's picture-post replies and registers them by target on the FakeService
 * API server. These are listing pages, each post's HTML page with its state object, the detail
 * endpoint's JSON, the card, and a home page that sets the visitor cookies. set_posts chains the
 * listing pages: each page after the first is keyed by the last opus_id of the page before, which
 * is the id listing_reply writes into that reply's offset. modules_json reads shape_ when a page
 * is built, so write_pages_as affects only pages set after it. source_targets and
 * visitor_cookie_targets filter the server's recorded requests by path.
 */
#include "picture_posts_fake.h"

#include <string_view>

namespace fernwick::app_testing {
namespace {

using testing_support::http_response;

std::string escaped_slashes(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '/' ? std::string("\\u002F") : std::string(1, c);
    return out;
}

// Builds a JSON array of picture objects with a comma before each one but the first, or "[]" for
// no addresses. Each live_url is the address with ".mov" appended.
std::string pictures_json(const std::vector<std::string>& addresses)
{
    std::string pictures;
    for (const std::string& address : addresses) {
        // Every picture is a live photo here: its video must never be taken for it.
        pictures += (pictures.empty() ? "" : ",") + std::string(R"({"url":")") + escaped_slashes(address)
            + R"(","width":1080,"height":1440,"size":256.5,"live_url":")" + escaped_slashes(address + ".mov")
            + R"("})";
    }
    return "[" + pictures + "]";
}

// A post's pictures in order: the album at the top, then each paragraph's.
std::vector<std::string> all_pictures(const FakePost& post)
{
    std::vector<std::string> pictures = post.top_pictures;
    // A text paragraph's empty list adds nothing, so only picture paragraphs contribute.
    for (const std::vector<std::string>& paragraph : post.paragraphs)
        pictures.insert(pictures.end(), paragraph.begin(), paragraph.end());
    return pictures;
}

// The keys of the modules a page's entry may carry.
constexpr const char* kModuleKeys[] = {"module_top", "module_author", "module_content", "module_blocked"};

std::string html_page(const std::string& script)
{
    return http_response("HTTP/1.1 200 OK", {"Content-Type: text/html; charset=utf-8"},
                         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>post</title><script>" + script
                             + "</script></head><body><div id=\"app\"></div></body></html>");
}

} // namespace

PicturePostsFake::PicturePostsFake(FakeService& service) : service_(service)
{
    // Registered at construction, so the cookie-setting home page is in place before any test sets
    // its own replies.
    service_.api().respond(kHomePath, home_page_with_cookies());
}

testing_support::ScriptedResponse PicturePostsFake::home_page_with_cookies()
{
    // Both cookies carry the same path and expiry, and the domain .bilibili.com, which covers the
    // service's subdomains.
    const std::string attributes = "; path=/; expires=Thu, 14 Jan 2027 06:38:43 GMT; domain=.bilibili.com";
    return {http_response("HTTP/1.1 200 OK",
                          {"Content-Type: text/html; charset=utf-8",
                           std::string("Set-Cookie: ") + kVisitorCookie + attributes,
                           std::string("Set-Cookie: ") + kVisitorSinceCookie + attributes},
                          "<!DOCTYPE html><html><body>home</body></html>")};
}

void PicturePostsFake::give_visitor_ids_by_api_only()
{
    // The home page is set again with no Set-Cookie header, which leaves data.b_3 and data.b_4 of
    // the finger endpoint as the only source of visitor identifiers.
    service_.api().respond(kHomePath, {http_response("HTTP/1.1 200 OK", {"Content-Type: text/html"}, "<html></html>")});
    service_.api().respond(kVisitorIdPath,
                           {http_response("HTTP/1.1 200 OK", {"Content-Type: application/json; charset=utf-8"},
                                          R"({"code":0,"data":{"b_3":"A1B2C3D4-0000-1111-2222-333344445555infoc",)"
                                          R"("b_4":"B4B4B4B4-0000-1111-2222-333344445555-024-web"},"message":"ok"})")});
}

void PicturePostsFake::refuse_pages_without_visitor_cookie()
{
    // A request under /opus/ that carries no buvid3 cookie gets HTTP 412 with an empty body.
    service_.api().refuse_without_cookie("/opus/", "buvid3",
                                         {http_response("HTTP/1.1 412 Precondition Failed", {}, "")});
}

void PicturePostsFake::set_detail(const FakePost& post, MajorType type, const std::string& author_name)
{
    std::string pictures;
    for (const std::string& address : all_pictures(post)) {
        // Opus pictures are keyed "url" and draw pictures "src". The addresses go in unescaped
        // here, unlike in post pages.
        pictures += (pictures.empty() ? "" : ",") + std::string(type == MajorType::opus ? R"({"url":")" : R"({"src":")")
            + address + R"(","width":1080,"height":1440,"size":256.5})";
    }
    // The pictures go in opus.pics for an opus and in draw.items for a draw, each under its
    // matching MAJOR_TYPE.
    const std::string major = type == MajorType::opus
        ? R"({"type":"MAJOR_TYPE_OPUS","opus":{"pics":[)" + pictures + R"(],"summary":{"text":"words"}}})"
        : R"({"type":"MAJOR_TYPE_DRAW","draw":{"id":7,"items":[)" + pictures + "]}}";
    set_detail(post.opus_id,
               {FakeService::reply(R"({"item":{"id_str":")" + post.opus_id + R"(","modules":{"module_author":{"name":")"
                                   + author_name + R"(","face":")" + avatar_url()
                                   + R"(","mid":12345},"module_dynamic":{"major":)" + major + "}}}}")});
}

void PicturePostsFake::set_detail(const std::string& opus_id, testing_support::ScriptedResponse response)
{
    service_.api().respond(detail_target(opus_id), std::move(response));
}

void PicturePostsFake::set_posts(const std::string& uploader_id, const std::vector<std::vector<FakePost>>& pages,
                                 const std::string& author_name)
{
    // Empty for the first page, whose target has no offset parameter.
    std::string offset;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        // has_more is true for every page but the last: with three pages, pages 1 and 2 say true
        // and page 3 says false.
        set_listing_page(uploader_id, offset, {listing_reply(pages[page], page + 1 < pages.size())});
        for (const FakePost& post : pages[page])
            set_post_page(post.opus_id, {post_page(post, author_name)});
        // An empty page leaves the offset as it was: pages {{A, B}, {}} register the second
        // listing at offset B.
        if (!pages[page].empty())
            offset = pages[page].back().opus_id;
    }
}

void PicturePostsFake::set_listing_page(const std::string& uploader_id, const std::string& offset,
                                        testing_support::ScriptedResponse response)
{
    service_.api().respond(listing_target(uploader_id, offset), std::move(response));
}

void PicturePostsFake::set_post_page(const std::string& opus_id, testing_support::ScriptedResponse response)
{
    service_.api().respond(post_target(opus_id), std::move(response));
}

void PicturePostsFake::set_card(const std::string& name_utf8)
{
    service_.set_api_response(kCardPath, {FakeService::reply(R"({"card":{"mid":"12345","name":")" + name_utf8
                                                              + R"(","face":")" + avatar_url()
                                                              + R"(","sign":""},"follower":3})")});
}

std::string PicturePostsFake::listing_reply(const std::vector<FakePost>& posts, bool has_more)
{
    std::string items;
    for (const FakePost& post : posts) {
        // Each item's cover and stats are fixed; only the opus_id and the jump address built from
        // it vary.
        items += (items.empty() ? "" : ",") + std::string(R"({"opus_id":")") + post.opus_id
            + R"(","content":"words","cover":{"url":"https://i0.hdslb.com/bfs/new_dyn/cover.jpg","width":1080,)"
              R"("height":1440},"jump_url":"//www.bilibili.com/opus/)"
            + post.opus_id + R"(","stat":{"like":"7"}})";
    }
    // The reply's offset is the last post's id, or empty for no posts. This is the same value
    // set_posts uses to key the next listing page.
    const std::string offset = posts.empty() ? "" : posts.back().opus_id;
    return FakeService::reply(std::string(R"({"has_more":)") + (has_more ? "true" : "false") + R"(,"offset":")"
                              + offset + R"(","items":[)" + items + "]}");
}

std::string PicturePostsFake::modules_json(const FakePost& post, const std::string& author_name) const
{
    // Wraps one module as {"module_type": type, key: module}. Under every_module_key it also
    // writes each other key of kModuleKeys as null, so a module_author entry gains module_top,
    // module_content and module_blocked, all null.
    const auto entry = [this](const char* type, const char* key, const std::string& module) {
        std::string json = std::string(R"({"module_type":")") + type + R"(",")" + key + "\":" + module;
        if (shape_ == PostShape::every_module_key) {
            for (const char* other : kModuleKeys) {
                if (std::string_view(other) != key)
                    json += std::string(",\"") + other + "\":null";
            }
        }
        return json + "}";
    };
    // A blocked post's page holds the blocked entry alone, with no author and no pictures.
    if (post.blocked)
        return entry("MODULE_TYPE_BLOCKED", "module_blocked", R"({"hint_message":"hidden"})");
    std::string modules;
    // The top album entry appears only when the post has top pictures. Every entry before the
    // content one is followed by a comma, and the content entry closes the list.
    if (!post.top_pictures.empty())
        modules += entry("MODULE_TYPE_TOP", "module_top", R"({"display":{"album":{"pics":)" + pictures_json(post.top_pictures) + "}}}") + ",";
    modules += entry("MODULE_TYPE_AUTHOR", "module_author",
                     R"({"name":")" + author_name + R"(","face":")" + escaped_slashes(avatar_url()) + R"(","mid":12345})")
        + ",";
    std::string paragraphs;
    for (const std::vector<std::string>& pictures : post.paragraphs) {
        paragraphs += paragraphs.empty() ? "" : ",";
        // An empty picture list becomes a text paragraph of para_type 1; any other list becomes a
        // picture paragraph of para_type 2.
        paragraphs += pictures.empty()
            ? std::string(R"({"para_type":1,"text":{"nodes":[{"word":{"words":"text"}}]}})")
            : R"({"para_type":2,"pic":{"pics":)" + pictures_json(pictures) + "}}";
    }
    return modules + entry("MODULE_TYPE_CONTENT", "module_content", R"({"paragraphs":[)" + paragraphs + "]}");
}

std::string PicturePostsFake::post_page(const FakePost& post, const std::string& author_name) const
{
    // The state is assigned to window.__INITIAL_STATE__, and the script after it removes its own
    // script element from the page.
    return html_page(R"(window.__INITIAL_STATE__={"detail":{"id_str":")" + post.opus_id + R"(","modules":[)"
                     + modules_json(post, author_name)
                     + R"(]}};(function(){var s;(s=document.currentScript||document.scripts[document.scripts.)"
                       R"(length-1]).parentNode.removeChild(s);}());)");
}

std::string PicturePostsFake::risk_control_page()
{
    // Carries window._riskdata_ in place of the state object, so a page of this kind holds no post
    // data.
    return html_page(R"(window._riskdata_={"v_voucher":"voucher_1"};)");
}

std::string PicturePostsFake::code_reply(int code)
{
    // An HTTP 200 whose JSON code carries the refusal: code_reply(-412) gives {"code":-412,...}
    // with no data field.
    return http_response("HTTP/1.1 200 OK", {"Content-Type: application/json; charset=utf-8"},
                         R"({"code":)" + std::to_string(code) + R"(,"message":"refused","ttl":1})");
}

std::vector<std::string> PicturePostsFake::source_targets() const
{
    std::vector<std::string> targets;
    // Keeps, in order, the full target (query included) of each request outside the profile,
    // album, home and visitor-id paths.
    for (const auto& request : service_.api().requests()) {
        if (request.path() != kProfilePath && request.path() != kAlbumPath && request.path() != kHomePath
            && request.path() != kVisitorIdPath)
            targets.push_back(request.target());
    }
    return targets;
}

std::vector<std::string> PicturePostsFake::visitor_cookie_targets() const
{
    std::vector<std::string> targets;
    for (const auto& request : service_.api().requests()) {
        if (request.path() == kHomePath || request.path() == kVisitorIdPath)
            targets.push_back(request.target());
    }
    return targets;
}

std::string PicturePostsFake::listing_target(const std::string& uploader_id, const std::string& offset)
{
    // listing_target("444", "444001") gives the listing path followed by
    // "?host_mid=444&offset=444001"; an empty offset leaves the offset parameter out.
    return std::string(kPostListingPath) + "?host_mid=" + uploader_id + (offset.empty() ? "" : "&offset=" + offset);
}

std::string PicturePostsFake::post_target(const std::string& opus_id)
{
    return "/opus/" + opus_id;
}

std::string PicturePostsFake::detail_target(const std::string& opus_id)
{
    // detail_target("7") gives the detail path followed by "?id=7&features=itemOpusStyle".
    return std::string(kDetailPath) + "?id=" + opus_id + "&features=itemOpusStyle";
}

} // namespace fernwick::app_testing
