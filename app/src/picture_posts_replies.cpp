/*
 * Turns the service's replies into plain results. API replies are parsed as JSON and checked for
 * code 0; a post's page is searched for its state-object marker, and only the one JSON value after
 * it is parsed. Every reader walks a JsonDocument through dotted paths built from the service's
 * constants, with array elements written as "path[i]". A missing path yields empty text or a zero
 * count, so absent fields drop out instead of failing. Picture addresses pass through
 * picture_address before they are kept, which leaves out any that are not http or https.
 */
#include "picture_posts_replies.h"

#include <algorithm>

#include "json/json_document.h"
#include "json/value_extent.h"
#include "picture_posts_service.h"
#include "platform/text_rules.h"

namespace fernwick::picture_posts_replies {
namespace {

namespace service = picture_posts_service;

// A value at a path with its string escapes decoded (the state object
// writes "/" as "\u002F").
Text decoded(const JsonDocument& document, const Text& path)
{
    return document.getValue(path, nullptr, nullptr, true);
}

Text element(const Text& array_path, int index)
{
    // Builds the path of one array element: "data.items" and 2 give "data.items[2]".
    return array_path + "[" + text::decimal(index) + "]";
}

// The code of an API reply; nothing when the reply holds none (not JSON).
bool read_code(const JsonDocument& document, int& code)
{
    // An empty value marks a reply without a code, so a body that is not JSON, or JSON without
    // "code", leaves `code` untouched and the caller's default stands.
    const Text value = document.getValue(service::kCode);
    if (value.empty())
        return false;
    code = text::leading_int(value);
    return true;
}

// Appends the addresses of the pictures of the array at `pictures`, each
// found under the key `address_key`.
void append_pictures(const JsonDocument& document, const Text& pictures, const char* address_key, TextList& out)
{
    const int count = document.memberCount(pictures);
    for (int j = 0; j < count; ++j) {
        const Text address = picture_address(decoded(document, element(pictures, j) + "." + address_key));
        // Addresses that picture_address rejects are dropped, so the list holds only http or https
        // addresses.
        if (!address.empty())
            out.append(address);
    }
}

bool holds(const JsonDocument& document, const Text& path, int kind)
{
    // Starts at kOther, so the answer is false unless getValue reports the asked kind.
    int found = json_kind::kOther;
    document.getValue(path, &found);
    return found == kind;
}

bool holds_object(const JsonDocument& document, const Text& path)
{
    return holds(document, path, json_kind::kObject);
}

// The state object of a post's page: the one JSON value after its marker.
// Empty when the page has no marker; `whole` tells whether the value closes.
Text state_object(const Text& page, bool& whole)
{
    const int marker = text::find(page, service::kStateMarker);
    whole = false;
    if (marker == -1)
        return {};
    const std::string_view rest = page.view().substr(static_cast<std::size_t>(marker - 1)
                                                     + std::string_view(service::kStateMarker).size());
    // whole stays false for a value cut short, such as a page truncated mid-object; read_post_page
    // then gives an unreadable result rather than a partial post.
    whole = json_value_closes(rest);
    // Only the value's own length is kept, so whatever script follows the object never reaches the
    // parser.
    return Text::of_zero_free(rest.substr(0, json_value_length(rest)));
}

// A module entry shows a blocked post when its type says so or its
// module_blocked is an object; a null module_blocked says nothing.
bool is_blocked(const JsonDocument& document, const Text& module)
{
    return document.getValue(module + "." + service::kModuleType) == Text(service::kBlockedType)
        || holds_object(document, module + "." + service::kBlockedModule);
}

PostPage post_read(PostPage::Read read)
{
    PostPage post;
    post.read = read;
    return post;
}

// Takes the author from the module entry at `module` when the post has none yet.
void take_author(const JsonDocument& document, const Text& module, PostPage& post)
{
    // The first module with an author object wins and later modules cannot overwrite it; a null
    // module_author is no object, so such entries are passed over.
    if (!post.author_name.empty() || !holds_object(document, module + service::kAuthorModule))
        return;
    post.author_name = decoded(document, module + service::kAuthorName);
    post.author_face = decoded(document, module + service::kAuthorFace);
}

} // namespace

bool is_refused_by_api(const Reply& reply)
{
    // A 412 status settles it without parsing. Otherwise the body must hold one of
    // kRiskControlCodes: a JSON reply with code -352 counts, one with code 0 or with no code does
    // not.
    if (reply.outcome.status == service::kRiskControlStatus)
        return true;
    JsonDocument document;
    document.parseText(reply.body);
    int code = 0;
    return read_code(document, code) && std::ranges::find(service::kRiskControlCodes, code)
                                            != service::kRiskControlCodes.end();
}

bool is_refused_page(const Reply& reply)
{
    // A page holding both markers counts as a post page, since it still carries the state object
    // read_post_page needs.
    return reply.outcome.status == service::kRiskControlStatus
        || (text::contains(reply.body, service::kRiskPageMarker) && !text::contains(reply.body, service::kStateMarker));
}

ListingPage read_listing_page(const Text& body)
{
    JsonDocument document;
    document.parseText(body);
    ListingPage page;
    // page.code is set only when the reply holds a code, so a non-JSON body leaves it empty and
    // answered false.
    int code = -1;
    if (read_code(document, code))
        page.code = code;
    page.answered = page.code == 0;
    if (!page.answered)
        return page;
    // A missing items array counts as zero, giving an answered page with no ids.
    const int count = document.memberCount(service::kPosts);
    page.opus_ids.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Text opus_id = decoded(document, element(service::kPosts, i) + "." + service::kOpusId);
        if (!opus_id.empty())
            page.opus_ids.append(opus_id);
    }
    // Only a value that reads "1" sets has_more; anything else, a missing value included, ends the
    // listing.
    page.has_more = decoded(document, service::kHasMore) == Text("1");
    return page;
}

PostPage read_post_page(const Text& page)
{
    bool whole = false;
    JsonDocument document;
    document.parseText(state_object(page, whole));
    // A missing marker, a value cut short or a state without a modules array yields the default
    // PostPage, whose read is unreadable.
    if (!whole || !holds(document, service::kModules, json_kind::kArray))
        return {};
    const int module_count = document.memberCount(service::kModules);
    // Blocking is checked across all modules before anything is collected, so a blocked post gives
    // no pictures or author even when other modules hold them.
    for (int i = 0; i < module_count; ++i) {
        if (is_blocked(document, element(service::kModules, i)))
            return post_read(PostPage::Read::blocked);
    }
    PostPage post = post_read(PostPage::Read::whole);
    // Paragraph pictures are gathered apart and appended after the loop, so every album picture
    // precedes every paragraph picture: modules [paragraphs p1, album a1] give a1, p1.
    TextList paragraph_pictures;
    for (int i = 0; i < module_count; ++i) {
        const Text module = element(service::kModules, i) + ".";
        take_author(document, module, post);
        append_pictures(document, module + service::kTopPictures, service::kPictureAddress, post.pictures);
        const Text paragraphs = module + service::kParagraphs;
        const int paragraph_count = document.memberCount(paragraphs);
        for (int k = 0; k < paragraph_count; ++k) {
            append_pictures(document, element(paragraphs, k) + "." + service::kParagraphPictures,
                            service::kPictureAddress, paragraph_pictures);
        }
    }
    for (const Text& address : paragraph_pictures)
        post.pictures.append(address);
    return post;
}

PostPage read_post_detail(const Text& body)
{
    JsonDocument document;
    document.parseText(body);
    int code = -1;
    // A reply without code 0 or without the modules object gives the default PostPage, read
    // unreadable; this path has no blocked case.
    if (!read_code(document, code) || code != 0 || !holds_object(document, service::kDetailModules))
        return {};
    PostPage post = post_read(PostPage::Read::whole);
    const Text modules = Text(service::kDetailModules) + ".";
    take_author(document, modules, post);
    // Opus pictures come before draw pictures, each kind read under its own address key.
    append_pictures(document, modules + service::kDetailOpusPictures, service::kPictureAddress, post.pictures);
    append_pictures(document, modules + service::kDetailDrawPictures, service::kDrawPictureAddress, post.pictures);
    return post;
}

Card read_card(const Text& body)
{
    JsonDocument document;
    document.parseText(body);
    // No code is checked: any body gives a Card, with empty fields where the paths are missing.
    return {decoded(document, service::kCardName), decoded(document, service::kCardFace)};
}

VisitorIds read_visitor_ids(const Text& body)
{
    JsonDocument document;
    document.parseText(body);
    int code = -1;
    // Without code 0 both identifiers stay empty.
    if (!read_code(document, code) || code != 0)
        return {};
    return {decoded(document, service::kVisitorId3), decoded(document, service::kVisitorId4)};
}

Text picture_address(const Text& found)
{
    Text address = found.view().starts_with("//") ? "https:" + found : found;
    const Text lower = text::to_lower(text::left(address, 8));
    if (!lower.view().starts_with("http://") && !lower.view().starts_with("https://"))
        return {};
    // The "@" is looked for only after the last "/", so an "@" earlier in the address is kept.
    const int file_name = text::find_last(address, "/") + 1;
    const int suffix = text::find(address, "@", file_name);
    return suffix == -1 ? address : text::left(address, suffix - 1);
}

} // namespace fernwick::picture_posts_replies
