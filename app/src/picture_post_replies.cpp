/*
 * Reads the service's replies through a lenient JSON document. Values are fetched by path texts
 * built from array indexes, and missing values come back empty. A post page's embedded state
 * object is cut out of its HTML before it is parsed. Every picture address found is passed through
 * picture_address before it is kept.
 */
#include "picture_post_replies.h"

#include <algorithm>

#include "json/json_document.h"
#include "picture_post_service.h"
#include "platform/text_rules.h"

namespace fernwick::picture_post_replies {
namespace {

namespace service = picture_post_service;

// A value at a path with its string escapes decoded (the state object
// writes "/" as "\u002F").
Text decoded(const JsonDocument& document, const Text& path)
{
    return document.getValue(path, nullptr, nullptr, true);
}

bool holds(const JsonDocument& document, const Text& path)
{
    // getValue reports a nonzero kind for a path that exists, whatever its value.
    int kind = 0;
    document.getValue(path, &kind);
    return kind != 0;
}

Text element(const Text& array_path, int index)
{
    // For example, element("a", 2) gives "a[2]".
    return array_path + "[" + text::decimal(index) + "]";
}

// The code of an API reply; nothing when the reply holds none (not JSON).
bool read_code(const JsonDocument& document, int& code)
{
    const Text value = document.getValue(service::kCode);
    // A present but empty value counts as no code, the same as a missing one.
    if (value.empty())
        return false;
    code = text::leading_int(value);
    return true;
}

// Appends the addresses of the pictures of the array at `pictures`.
void append_pictures(const JsonDocument& document, const Text& pictures, TextList& out)
{
    const int count = document.memberCount(pictures);
    for (int j = 0; j < count; ++j) {
        // Entries that picture_address rejects are skipped rather than kept as empty texts.
        const Text address = picture_address(decoded(document, element(pictures, j) + "." + service::kPictureAddress));
        if (!address.empty())
            out.append(address);
    }
}

// The state object of a post's page: from its marker to the "}" before the
// script goes on, or to the end of the script when that is missing (a page
// cut short gives what it holds). Empty when the page has no marker.
Text state_object(const Text& page)
{
    const int marker = text::find(page, service::kStateMarker);
    if (marker == -1)
        return {};
    const int start = marker + Text(service::kStateMarker).length();
    int end = text::find(page, service::kStateEnd, start);
    if (end == -1)
        end = text::find(page, service::kScriptEnd, start);
    // Positions here count from 1 and -1 means not found, so length + 1 stands just past the last
    // character and mid takes everything after the marker.
    if (end == -1)
        end = page.length() + 1;
    return text::mid(page, start, end - start);
}

bool is_blocked(const JsonDocument& document, const Text& module)
{
    return document.getValue(module + "." + service::kModuleType) == Text(service::kBlockedType)
        || holds(document, module + "." + service::kBlockedModule);
}

} // namespace

bool is_refused_by_api(const Reply& reply)
{
    // A matching status decides alone; otherwise a body with no readable code, such as an HTML
    // page, is not a refusal.
    if (reply.status == service::kRiskControlStatus)
        return true;
    JsonDocument document;
    document.parseText(reply.body);
    int code = 0;
    return read_code(document, code) && std::ranges::find(service::kRiskControlCodes, code)
                                            != service::kRiskControlCodes.end();
}

bool is_refused_page(const Reply& reply)
{
    // A real post page may also contain the risk marker text, and its state marker keeps it from
    // counting as refused.
    return reply.status == service::kRiskControlStatus
        || (text::contains(reply.body, service::kRiskPageMarker) && !text::contains(reply.body, service::kStateMarker));
}

ListingPage read_listing_page(const Text& body)
{
    JsonDocument document;
    document.parseText(body);
    ListingPage page;
    int code = -1;
    page.answered = read_code(document, code) && code == 0;
    if (!page.answered)
        return page;
    const int count = document.memberCount(service::kPosts);
    page.opus_ids.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Text opus_id = decoded(document, element(service::kPosts, i) + "." + service::kOpusId);
        if (!opus_id.empty())
            page.opus_ids.append(opus_id);
    }
    // Only the decoded text "1" means more; a missing or other value ends the listing after this
    // page.
    page.has_more = decoded(document, service::kHasMore) == Text("1");
    return page;
}

PostPage read_post_page(const Text& page)
{
    JsonDocument document;
    // A page without the marker parses the empty text, so the module count is 0 and an empty post
    // results.
    document.parseText(state_object(page));
    const int module_count = document.memberCount(service::kModules);
    for (int i = 0; i < module_count; ++i) {
        // Every module is checked before any picture is taken, so a blocked post yields nothing
        // rather than the pictures of its earlier modules.
        if (is_blocked(document, element(service::kModules, i)))
            return {};
    }
    PostPage post;
    TextList paragraph_pictures;
    for (int i = 0; i < module_count; ++i) {
        const Text module = element(service::kModules, i) + ".";
        // The author comes from the first module that names one, and its face is taken from that
        // same module even when it is empty.
        if (post.author_name.empty()) {
            post.author_name = decoded(document, module + service::kAuthorName);
            post.author_face = decoded(document, module + service::kAuthorFace);
        }
        append_pictures(document, module + service::kTopPictures, post.pictures);
        const Text paragraphs = module + service::kParagraphs;
        const int paragraph_count = document.memberCount(paragraphs);
        for (int k = 0; k < paragraph_count; ++k)
            append_pictures(document, element(paragraphs, k) + "." + service::kParagraphPictures, paragraph_pictures);
    }
    // Paragraph pictures follow the top pictures of every module: modules A (top p1, paragraph q1)
    // and B (top p2) give p1, p2, q1.
    for (const Text& address : paragraph_pictures)
        post.pictures.append(address);
    return post;
}

Card read_card(const Text& body)
{
    JsonDocument document;
    document.parseText(body);
    // A missing field leaves the name or face empty.
    return {decoded(document, service::kCardName), decoded(document, service::kCardFace)};
}

Text picture_address(const Text& found)
{
    Text address = found.view().starts_with("//") ? "https:" + found : found;
    const Text lower = text::to_lower(text::left(address, 8));
    if (!lower.view().starts_with("http://") && !lower.view().starts_with("https://"))
        return {};
    const int file_name = text::find_last(address, "/") + 1;
    const int suffix = text::find(address, "@", file_name);
    return suffix == -1 ? address : text::left(address, suffix - 1);
}

} // namespace fernwick::picture_post_replies
