/*
 * Finds an uploader's album pictures with two requests: the profile endpoint for name and avatar,
 * then the album list for every post's pictures. Each picture address is appended to the state's
 * list, and the uploader is then shown in the view. Only the album exchange is judged for trouble;
 * the profile request's outcome is not examined.
 */
#include "app/discovery.h"

#include "http/web_fetch.h"
#include "json/json_document.h"
#include "platform/text_rules.h"
#include "platform/url_reader.h"
#include "task_reports.h"

namespace fernwick {
namespace {

constexpr const char* kUserInformationHost = "api.bilibili.com";
constexpr const char* kAlbumListHost = "api.vc.bilibili.com";
// The profile's code for a number no uploader has.
constexpr const char* kNoSuchUserCode = "-404";

Text fetch_reply(Text address, FetchOutcome* outcome = nullptr)
{
    return web_fetch_text(address, {.outcome = outcome});
}

} // namespace

AlbumDiscovery discover_album(AppState& state, MainWindowView& view, const Text& uploader_id)
{
    JsonDocument document;

    document.parseText(fetch_reply(Text("https://") + kUserInformationHost + "/x/space/acc/info?mid=" + uploader_id
                                   + "&jsonp=jsonp"));
    const Text avatar_address = document.getValue("data.face");
    const Text name = document.getValue("data.name");
    // Compares the code as text with kNoSuchUserCode.
    const bool no_such_uploader = document.getValue("code") == kNoSuchUserCode;
    // Emptied so the album reply is parsed into the same document alone.
    document.clear();

    const Text album_address = Text("https://") + kAlbumListHost + "/link_draw/v1/doc/doc_list?uid=" + uploader_id
                             + "&page_num=0&page_size=9999&biz=all";
    FetchOutcome album_outcome;
    document.parseText(fetch_reply(album_address, &album_outcome));
    std::optional<ServiceTrouble> trouble = exchange_trouble(album_address, album_outcome);
    // A reply that came whole but holds no code counts as unreadable.
    if (!trouble && document.getValue("code").empty())
        trouble = unreadable_reply(album_address);
    // The loops count from 1, while the document's paths index from 0, hence i - 1 and j - 1.
    const int post_count = document.memberCount("data.items");
    int total = 0;
    // Appends to whatever the picture list already holds.
    for (int i = 1; i <= post_count; ++i) {
        const Text post = Text("data.items[") + text::decimal(i - 1) + "].pictures";
        const int picture_count = document.memberCount(post);
        // Counts pictures over all posts: posts of 3 and 2 pictures give 5.
        total += picture_count;
        for (int j = 1; j <= picture_count; ++j)
            state.PictureUrlList.append(document.getValue(post + "[" + text::decimal(j - 1) + "].img_src"));
    }
    state.picture_count_text = text::decimal(total);
    document.clear();

    show_uploader(view, avatar_address, name, total, state.picture_count_text);
    return {name, total, trouble, no_such_uploader};
}

void show_uploader(MainWindowView& view, const Text& avatar_address, const Text& name, int count,
                   const Text& count_text)
{
    // Fetches the avatar's bytes itself before showing them.
    view.set_picture(Control::图片框3, platform::read_url(avatar_address));
    view.set_caption(Control::标签5, name);
    report_pictures_found(view, count, count_text);
}

} // namespace fernwick
