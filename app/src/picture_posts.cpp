#include "app/picture_posts.h"

#include <set>

#include "mannerly_requests.h"
#include "picture_post_replies.h"
#include "picture_post_service.h"

namespace fernwick {
namespace {

namespace service = picture_post_service;
namespace replies = picture_post_replies;
using Outcome = MannerlyRequests::Outcome;

PicturePostsEnd end_of(Outcome outcome)
{
    return outcome == Outcome::refused ? PicturePostsEnd::refused : PicturePostsEnd::stopped;
}

// One walk over the listing; `name_wanted` holds until the name is found.
class PostWalk {
public:
    PostWalk(const Text& uploader_id, UploaderNameWanted name_wanted, const PicturePostsManners& manners,
             SearchStop& stop, PicturePostsFindings& findings)
        : uploader_id_(uploader_id), name_wanted_(name_wanted == UploaderNameWanted::yes),
          requests_(uploader_id, manners, stop), findings_(findings)
    {
    }

    PicturePostsEnd run()
    {
        Text address = service::listing_address(uploader_id_);
        std::set<Text> offsets_used;
        for (bool first_page = true;; first_page = false) {
            replies::Reply reply;
            if (const Outcome outcome = requests_.ask(address, replies::is_refused_by_api, reply);
                outcome != Outcome::answered)
                return end_of(outcome);
            const replies::ListingPage page = replies::read_listing_page(reply.body);
            if (!page.answered)
                return PicturePostsEnd::finished;
            if (page.opus_ids.empty())
                return first_page && name_wanted_ ? read_card() : PicturePostsEnd::finished;
            // A page that ends where an earlier one did is that page again:
            // the listing goes round in a circle.
            const Text& next_offset = page.opus_ids.at(page.opus_ids.count());
            if (!offsets_used.insert(next_offset).second)
                return PicturePostsEnd::finished;
            for (const Text& opus_id : page.opus_ids) {
                if (const Outcome outcome = read_post(opus_id); outcome != Outcome::answered)
                    return end_of(outcome);
            }
            if (!page.has_more)
                return PicturePostsEnd::finished;
            address = service::listing_address(uploader_id_, next_offset);
        }
    }

private:
    Outcome read_post(const Text& opus_id)
    {
        replies::Reply reply;
        const Outcome outcome = requests_.ask(service::post_page_address(opus_id), replies::is_refused_page, reply);
        if (outcome != Outcome::answered)
            return outcome;
        const replies::PostPage post = replies::read_post_page(reply.body);
        if (name_wanted_ && !post.author_name.empty()) {
            name_wanted_ = false;
            findings_.uploader(post.author_name, post.author_face);
        }
        for (const Text& address : post.pictures)
            findings_.picture(address);
        return Outcome::answered;
    }

    PicturePostsEnd read_card()
    {
        replies::Reply reply;
        if (const Outcome outcome = requests_.ask(service::card_address(uploader_id_), replies::is_refused_by_api, reply);
            outcome != Outcome::answered)
            return end_of(outcome);
        const replies::Card card = replies::read_card(reply.body);
        if (!card.name.empty())
            findings_.uploader(card.name, card.face);
        return PicturePostsEnd::finished;
    }

    const Text& uploader_id_;
    bool name_wanted_;
    MannerlyRequests requests_;
    PicturePostsFindings& findings_;
};

} // namespace

void SearchStop::request()
{
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    requested_condition_.notify_all();
}

bool SearchStop::requested() const
{
    std::lock_guard lock(mutex_);
    return requested_;
}

bool SearchStop::wait(int milliseconds)
{
    std::unique_lock lock(mutex_);
    return !requested_condition_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return requested_; });
}

PicturePostsEnd find_pictures_in_posts(const Text& uploader_id, UploaderNameWanted name_wanted,
                                       const PicturePostsManners& manners, SearchStop& stop,
                                       PicturePostsFindings& findings)
{
    return PostWalk(uploader_id, name_wanted, manners, stop, findings).run();
}

} // namespace fernwick
