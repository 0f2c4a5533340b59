/*
 * Walks an uploader's post listing page by page and reports each new post's pictures, and the
 * uploader's name, to the findings. PostWalk drives the walk: each listing page is asked through
 * MannerlyRequests, which paces every request, and each post id not yet seen is read from the
 * cache, its page or its detail endpoint. The walk ends on the first limit, refusal, stop or
 * failure it meets, returning a report whose end says which. The cache drops its unused entries
 * only after the walk returns.
 */
#include "app/picture_posts.h"

#include <algorithm>
#include <set>

#include "mannerly_requests.h"
#include "picture_posts_replies.h"
#include "picture_posts_service.h"
#include "picture_posts_session.h"
#include "post_cache.h"

namespace fernwick {
namespace {

namespace service = picture_posts_service;
namespace replies = picture_posts_replies;
using Outcome = MannerlyRequests::Outcome;

using PostRead = replies::PostPage::Read;

PicturePostsEnd end_of(Outcome outcome)
{
    // This is called only once ends_walk holds, so anything but refused here is a stop.
    return outcome == Outcome::refused ? PicturePostsEnd::refused : PicturePostsEnd::stopped;
}

// The walk goes no further after a refusal or a stop.
bool ends_walk(Outcome outcome)
{
    return outcome == Outcome::refused || outcome == Outcome::stopped;
}

// One walk over the listing; `name_wanted` holds until the name is found.
class PostWalk {
public:
    PostWalk(const Text& uploader_id, UploaderNameWanted name_wanted, const PicturePostsManners& manners,
             const std::stop_token& stop, PicturePostsFindings& findings, const PostCache& cache)
        : uploader_id_(uploader_id), name_wanted_(name_wanted == UploaderNameWanted::yes),
          manners_(manners), requests_(uploader_id, manners, stop, findings), findings_(findings), cache_(cache)
    {
    }

    PicturePostsReport run()
    {
        Text address = service::listing_address(uploader_id_);
        std::set<Text> offsets_used;
        std::set<Text> posts_read;
        for (;;) {
            // The check comes before each request, so most_pages 3 allows three pages and ends on
            // the fourth turn, and most_pages 0 ends before any request.
            if (report_.pages == manners_.most_pages)
                return ended(PicturePostsEnd::too_many_pages);
            replies::Reply reply;
            const Outcome outcome = requests_.ask(address, replies::is_refused_by_api, reply);
            if (ends_walk(outcome))
                return ended(end_of(outcome));
            const replies::ListingPage page =
                outcome == Outcome::answered ? replies::read_listing_page(reply.body) : replies::ListingPage{};
            if (!page.answered) {
                report_.listing_trouble = listing_trouble(address, reply, page);
                return ended(PicturePostsEnd::listing_failed);
            }
            const bool first_page = report_.pages++ == 0;
            // An empty first page leaves no post to name the uploader, so the card is asked for
            // instead while the name is still wanted.
            if (page.opus_ids.empty())
                return ended(first_page && name_wanted_ ? read_card() : PicturePostsEnd::finished);
            // A page that ends where an earlier one did, or holds only posts
            // already read, is a page again: the listing goes round in a circle.
            const Text& next_offset = page.opus_ids.at(page.opus_ids.count());
            const bool all_read = std::ranges::all_of(page.opus_ids, [&](const Text& id) { return posts_read.contains(id); });
            if (!offsets_used.insert(next_offset).second || all_read)
                return ended(PicturePostsEnd::came_round);
            for (const Text& opus_id : page.opus_ids) {
                // Ids already read on an earlier page are skipped and do not count toward
                // most_posts.
                if (!posts_read.insert(opus_id).second)
                    continue;
                // The check comes before each new post, so the listed count never goes past
                // most_posts.
                if (report_.listed == manners_.most_posts)
                    return ended(PicturePostsEnd::too_many_posts);
                // Only a refusal or a stop ends the walk here; a post that could not be read is
                // counted and the walk goes on.
                if (const Outcome post = read_post(opus_id); ends_walk(post))
                    return ended(end_of(post));
            }
            if (!page.has_more)
                return ended(PicturePostsEnd::finished);
            address = service::listing_address(uploader_id_, next_offset);
        }
    }

private:
    // Why a listing page could not be read: its exchange, or its reply.
    static ServiceTrouble listing_trouble(const Text& address, const replies::Reply& reply,
                                          const replies::ListingPage& page)
    {
        // An exchange that went wrong is reported as such first; only a reply that arrived is
        // judged by its code, or called unreadable when it has none.
        if (const std::optional<ServiceTrouble> trouble = exchange_trouble(address, reply.outcome))
            return *trouble;
        return page.code ? error_code_reply(address, *page.code) : unreadable_reply(address);
    }

    PicturePostsReport ended(PicturePostsEnd end)
    {
        report_.end = end;
        return report_;
    }

    // Takes one post from the cache when it was read lately, or else reads
    // it by its page, or by its second way when the page holds no post data;
    // and counts it. A post read whole is kept in the cache.
    Outcome read_post(const Text& opus_id)
    {
        // ask_posts_again skips the cache for reading, though posts that are read again are still
        // kept in it.
        if (!manners_.ask_posts_again) {
            if (const std::optional<PostCacheEntry> cached = cache_.fresh_entry(opus_id)) {
                findings_.post_from_cache(opus_id);
                // A cached post counts as read whole and is reported and counted like a fresh one,
                // with no request made.
                take({.read = PostRead::whole, .pictures = cached->pictures, .author_name = cached->author_name,
                      .author_face = cached->author_face});
                return Outcome::answered;
            }
        }
        replies::Reply reply;
        Outcome outcome = requests_.ask_page(service::post_page_address(opus_id), reply);
        if (ends_walk(outcome))
            return outcome;
        replies::PostPage post =
            outcome == Outcome::answered ? replies::read_post_page(reply.body) : replies::PostPage{};
        // The detail endpoint is tried only when the page arrived but held nothing readable; a
        // page exchange that failed is not tried this way.
        if (outcome == Outcome::answered && post.read == PostRead::unreadable) {
            outcome = requests_.ask(service::detail_address(opus_id), replies::is_refused_by_api, reply);
            if (ends_walk(outcome))
                return outcome;
            if (outcome == Outcome::answered)
                post = replies::read_post_detail(reply.body);
        }
        // Failed and blocked posts are counted but still taken below, so listed counts every post
        // handled.
        if (post.read == PostRead::unreadable)
            ++report_.failed;
        else if (post.read == PostRead::blocked)
            ++report_.blocked;
        else
            cache_.keep(opus_id, post.pictures, post.author_name, post.author_face);
        take(post);
        return Outcome::answered;
    }

    void take(const replies::PostPage& post)
    {
        // The first non-empty author name is reported once, and later posts never replace it.
        if (name_wanted_ && !post.author_name.empty()) {
            name_wanted_ = false;
            findings_.uploader(post.author_name, post.author_face);
        }
        for (const Text& address : post.pictures)
            findings_.picture(address);
        // The running listed count is reported after each post.
        findings_.posts_read(++report_.listed);
    }

    PicturePostsEnd read_card()
    {
        replies::Reply reply;
        const Outcome outcome = requests_.ask(service::card_address(uploader_id_), replies::is_refused_by_api, reply);
        if (ends_walk(outcome))
            return end_of(outcome);
        const replies::Card card = replies::read_card(reply.body);
        // A card that failed to arrive or names nobody reports nothing, and the walk still ends as
        // finished.
        if (!card.name.empty())
            findings_.uploader(card.name, card.face);
        return PicturePostsEnd::finished;
    }

    // This is a reference, so the id passed in must outlive the walk, as the parameter of
    // find_pictures_in_posts does.
    const Text& uploader_id_;
    bool name_wanted_;
    const PicturePostsManners& manners_;
    MannerlyRequests requests_;
    PicturePostsFindings& findings_;
    const PostCache& cache_;
    PicturePostsReport report_;
};

} // namespace

PicturePostsReport find_pictures_in_posts(const Text& uploader_id, UploaderNameWanted name_wanted,
                                       const PicturePostsManners& manners, const std::stop_token& stop,
                                       PicturePostsFindings& findings)
{
    // The cache judges freshness by the clock of the process-wide session.
    const PostCache cache(post_cache_folder(), PicturePostsSession::process().cache_clock);
    const PicturePostsReport report = PostWalk(uploader_id, name_wanted, manners, stop, findings, cache).run();
    // Unused entries are removed once run has returned, whatever its end, so this walk's reads and
    // keeps are all done by then.
    cache.remove_unused();
    return report;
}

} // namespace fernwick
