#include "picture_posts_fake.h"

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

std::string html_page(const std::string& script)
{
    return http_response("HTTP/1.1 200 OK", {"Content-Type: text/html; charset=utf-8"},
                         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>post</title><script>" + script
                             + "</script></head><body><div id=\"app\"></div></body></html>");
}

} // namespace

void PicturePostsFake::set_posts(const std::string& uploader_id, const std::vector<std::vector<FakePost>>& pages,
                                 const std::string& author_name)
{
    std::string offset;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        set_listing_page(uploader_id, offset, {listing_reply(pages[page], page + 1 < pages.size())});
        for (const FakePost& post : pages[page])
            set_post_page(post.opus_id, {post_page(post, author_name)});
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
        items += (items.empty() ? "" : ",") + std::string(R"({"opus_id":")") + post.opus_id
            + R"(","content":"words","cover":{"url":"https://i0.hdslb.com/bfs/new_dyn/cover.jpg","width":1080,)"
              R"("height":1440},"jump_url":"//www.bilibili.com/opus/)"
            + post.opus_id + R"(","stat":{"like":"7"}})";
    }
    const std::string offset = posts.empty() ? "" : posts.back().opus_id;
    return FakeService::reply(std::string(R"({"has_more":)") + (has_more ? "true" : "false") + R"(,"offset":")"
                              + offset + R"(","items":[)" + items + "]}");
}

std::string PicturePostsFake::post_page(const FakePost& post, const std::string& author_name) const
{
    std::string modules;
    if (post.blocked) {
        modules = R"({"module_type":"MODULE_TYPE_BLOCKED","module_blocked":{"hint_message":"hidden"}})";
    } else {
        if (!post.top_pictures.empty()) {
            modules += R"({"module_type":"MODULE_TYPE_TOP","module_top":{"display":{"album":{"pics":)"
                + pictures_json(post.top_pictures) + "}}}},";
        }
        modules += R"({"module_type":"MODULE_TYPE_AUTHOR","module_author":{"name":")" + author_name
            + R"(","face":")" + escaped_slashes(avatar_url()) + R"(","mid":12345}},)";
        std::string paragraphs;
        for (const std::vector<std::string>& pictures : post.paragraphs) {
            paragraphs += paragraphs.empty() ? "" : ",";
            paragraphs += pictures.empty()
                ? std::string(R"({"para_type":1,"text":{"nodes":[{"word":{"words":"text"}}]}})")
                : R"({"para_type":2,"pic":{"pics":)" + pictures_json(pictures) + "}}";
        }
        modules += R"({"module_type":"MODULE_TYPE_CONTENT","module_content":{"paragraphs":[)" + paragraphs + "]}}";
    }
    return html_page(R"(window.__INITIAL_STATE__={"detail":{"id_str":")" + post.opus_id + R"(","modules":[)"
                     + modules
                     + R"(]}};(function(){var s;(s=document.currentScript||document.scripts[document.scripts.)"
                       R"(length-1]).parentNode.removeChild(s);}());)");
}

std::string PicturePostsFake::risk_control_page()
{
    return html_page(R"(window._riskdata_={"v_voucher":"voucher_1"};)");
}

std::string PicturePostsFake::code_reply(int code)
{
    return http_response("HTTP/1.1 200 OK", {"Content-Type: application/json; charset=utf-8"},
                         R"({"code":)" + std::to_string(code) + R"(,"message":"refused","ttl":1})");
}

std::vector<std::string> PicturePostsFake::source_targets() const
{
    std::vector<std::string> targets;
    for (const auto& request : service_.api().requests()) {
        if (request.path() != kProfilePath && request.path() != kAlbumPath)
            targets.push_back(request.target());
    }
    return targets;
}

std::string PicturePostsFake::listing_target(const std::string& uploader_id, const std::string& offset)
{
    return std::string(kPostListingPath) + "?host_mid=" + uploader_id + (offset.empty() ? "" : "&offset=" + offset);
}

std::string PicturePostsFake::post_target(const std::string& opus_id)
{
    return "/opus/" + opus_id;
}

} // namespace fernwick::app_testing
