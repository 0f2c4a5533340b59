// The cache of posts read, measured: an uploader of 200 picture posts on
// listing pages of 20, on the loopback fake of the service, searched with
// the current source's own pace (PicturePostsManners as the program uses
// them); then, as a later run would, once more after 3 new posts appeared
// at the top of the listing. Each run starts as a new process does (no
// cookies, no pace to keep) and leaves the cache to the next.
// An argument, in milliseconds, sets another interval, for trying the
// benchmark out quickly.
// Prints "KEY VALUE 1" lines for bench/run.sh: each run's wall time, its
// requests to the service, its listing pages and the posts it asked.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/picture_posts.h"
#include "app/picture_posts_session.h"
#include "fake_service.h"
#include "picture_posts_fake.h"

namespace {

using fernwick::app_testing::FakePost;
using fernwick::app_testing::FakeService;
using fernwick::app_testing::PicturePostsFake;

constexpr const char* kUploader = "12345";
constexpr int kFirstPosts = 200;
constexpr int kNewPosts = 3;
constexpr int kPostsPerPage = 20;

class CollectedPictures final : public fernwick::PicturePostsFindings {
public:
    void uploader(const fernwick::Text&, const fernwick::Text&) override {}
    void picture(const fernwick::Text& address) override { pictures.emplace_back(address.view()); }

    std::vector<std::string> pictures;
};

// Posts numbered 1 .. `count`, newest (highest) first, two pictures each.
std::vector<std::vector<FakePost>> listing(const FakeService& service, int count,
                                           std::vector<std::string>& pictures_in_order)
{
    std::vector<std::vector<FakePost>> pages;
    for (int post = count; post >= 1; --post) {
        if ((count - post) % kPostsPerPage == 0)
            pages.emplace_back();
        FakePost fake{"9000" + std::to_string(post), {service.picture_url(2 * post)}, {{service.picture_url(2 * post + 1)}}};
        pictures_in_order.insert(pictures_in_order.end(), {fake.top_pictures[0], fake.paragraphs[0][0]});
        pages.back().push_back(std::move(fake));
    }
    return pages;
}

struct Run {
    double seconds = 0;
    std::size_t requests = 0;       // every request the service had, the visitor cookies' included
    std::size_t posts_asked = 0;    // the posts' pages among them
    int listing_pages = 0;
    bool same_answer = false;
};

Run search(FakeService& service, PicturePostsFake& posts, int post_count, const fernwick::PicturePostsManners& manners)
{
    std::vector<std::string> expected;
    posts.set_posts(kUploader, listing(service, post_count, expected));
    fernwick::reset_picture_posts_session();
    const std::size_t requests_before = service.api().requests().size();
    const std::size_t targets_before = posts.source_targets().size();
    CollectedPictures found;
    const auto start = std::chrono::steady_clock::now();
    const fernwick::PicturePostsReport report = fernwick::find_pictures_in_posts(
        kUploader, fernwick::UploaderNameWanted::yes, manners, std::stop_token{}, found);
    const auto end = std::chrono::steady_clock::now();
    Run run;
    run.seconds = std::chrono::duration<double>(end - start).count();
    run.requests = service.api().requests().size() - requests_before;
    run.listing_pages = report.pages;
    run.posts_asked = posts.source_targets().size() - targets_before - static_cast<std::size_t>(report.pages);
    run.same_answer = report.end == fernwick::PicturePostsEnd::finished && found.pictures == expected;
    return run;
}

void print(const char* key, const Run& run)
{
    std::printf("%s_seconds %.3f 1\n%s_requests %zu 1\n%s_listing_pages %d 1\n%s_posts_asked %zu 1\n", key,
                run.seconds, key, run.requests, key, run.listing_pages, key, run.posts_asked);
}

} // namespace

int main(int argc, char** argv)
{
    fernwick::PicturePostsManners manners;
    if (argc > 1)
        manners.interval_milliseconds = std::atoi(argv[1]);
    FakeService service;  // with a cache folder of its own, empty at first
    PicturePostsFake posts(service);
    const Run first = search(service, posts, kFirstPosts, manners);
    const Run second = search(service, posts, kFirstPosts + kNewPosts, manners);
    if (!first.same_answer || !second.same_answer) {
        std::fprintf(stderr, "post_cache_bench: a run did not find every picture in order\n");
        return 1;
    }
    print("posts_cache_first", first);
    print("posts_cache_second", second);
    std::printf("posts_cache_new_posts %d 1\nposts_cache_pace_seconds %.3f 1\n", kNewPosts,
                manners.interval_milliseconds * 1.25 / 1000);
    return 0;
}
