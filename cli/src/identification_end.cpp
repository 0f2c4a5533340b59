#include "identification_end.h"

#include "command.h"
#include "platform/text_rules.h"
#include "terminal.h"

namespace fernwick::cli {
namespace {

// "read R of P posts", then ", F could not be read" and ", B not visible"
// when there are such posts.
Text posts_summary(const PicturePostsReport& posts)
{
    Text summary = Text("read ") + text::decimal(posts.read()) + " of " + text::decimal(posts.listed) + " posts";
    if (posts.failed > 0)
        summary += ", " + text::decimal(posts.failed) + " could not be read";
    if (posts.blocked > 0)
        summary += ", " + text::decimal(posts.blocked) + " not visible";
    return summary + "\n";
}

// Why the search stopped before the listing's end; empty when it did not.
Text early_end(const PicturePostsReport& posts, int pictures_found)
{
    switch (posts.end) {
    case PicturePostsEnd::listing_failed:
        return Text("a page of the uploader's post listing could not be read (") + describe(*posts.listing_trouble)
             + "); the posts after it were not looked at";
    case PicturePostsEnd::came_round:
        return "the listing came back to a page already read; stopped there";
    case PicturePostsEnd::too_many_pages:
        return Text("stopped after ") + text::decimal(posts.pages) + " listing pages";
    case PicturePostsEnd::too_many_posts:
        return Text("stopped after ") + text::decimal(posts.listed) + " posts";
    case PicturePostsEnd::refused:
        return Text("the service refuses requests from this network for now (its risk control refused twice); "
                    "stopped with ")
             + text::decimal(pictures_found) + " pictures found. Trying again later, or from another network, is "
                                               "what helps";
    case PicturePostsEnd::finished:
    case PicturePostsEnd::stopped:
        break;
    }
    return {};
}

// The troubles of every source asked when none of them could be asked;
// empty when one of them answered.
Text unreachable(const IdentificationEnd& end)
{
    // The posts could not be asked when their first listing page failed.
    const bool posts_unreachable = end.posts && end.posts->end == PicturePostsEnd::listing_failed
                                && end.posts->pages == 0;
    const bool album_answered = end.source != PictureSource::current && !end.album_trouble;
    const bool posts_answered = end.posts && !posts_unreachable;
    if (album_answered || posts_answered)
        return {};
    Text troubles;
    if (end.album_trouble)
        troubles = describe(*end.album_trouble);
    if (posts_unreachable)
        troubles += (troubles.empty() ? "" : "; ") + describe(*end.posts->listing_trouble);
    return troubles;
}

} // namespace

int tell_identification_end(const IdentificationEnd& end)
{
    if (end.no_such_uploader) {
        print_error("fernwick-cli: the service says no uploader has this number\n");
        return kExitFailure;
    }
    if (const Text troubles = unreachable(end); !troubles.empty()) {
        print_error(Text("fernwick-cli: the service could not be asked: ") + troubles + "\n");
        return kExitFailure;
    }
    if (!end.posts)
        return kExitOk;
    const PicturePostsReport& posts = *end.posts;
    print_error(posts_summary(posts));
    if (const Text reason = early_end(posts, end.pictures_found); !reason.empty())
        print_error(Text("fernwick-cli: ") + reason + "\n");
    return posts.incomplete() ? kExitFailure : kExitOk;
}

} // namespace fernwick::cli
