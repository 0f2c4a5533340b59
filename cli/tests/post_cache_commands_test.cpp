// fernwick-cli and the cache of posts read: a later run takes the posts read
// from the cache and --trace names them, --refresh asks every post again,
// and two runs filling one cache at once leave it whole. Every run shares the
// fake service's cache folder.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "album_fixture.h"

namespace fernwick::cli_testing {
namespace {

using app_testing::FakePost;
using app_testing::PicturePostsFake;
using testing_support::utf8;

// Reads the file in binary mode, so the downloaded picture bytes compare exactly.
std::string file_text(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Lists the entries under <cache>/fernwick/posts in sorted order, so checks do not depend on
// directory order. std::filesystem::directory_iterator throws if that folder is missing.
std::vector<std::string> cache_names(const std::filesystem::path& cache_folder)
{
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(cache_folder / "fernwick" / "posts"))
        names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CurrentSourceCommands, ALaterRunTracesThePostsItTookFromTheCache)
{
    // This first run fills the cache. The request counts below are taken relative to what the fake
    // has logged by then.
    ASSERT_EQ(run_cli(with_service({"list", "--interval", "0", "42"})).status, 0);
    const std::size_t asked_before = posts.source_targets().size();

    const CliResult later =
        run_cli(with_service({"download", "--trace", "--interval", "0", "--out", folder.string(), "42"}));
    EXPECT_EQ(later.status, 0) << later.err;
    // The expected opening of stdout puts a "cached" line naming the post after each picture
    // found, for the two posts taken from the cache.
    const std::string identification = utf8(u8"标签1\t正在识别\n"
                                             u8"图片框3\t6\n"
                                             u8"标签5\t画师\n"
                                             u8"标签3\t发现图片  0\n"
                                             u8"cached\t4201\n"
                                             u8"标签3\t发现图片  1\n"
                                             u8"cached\t4202\n"
                                             u8"标签3\t发现图片  2\n"
                                             u8"标签1\t识别完毕\n");
    EXPECT_EQ(later.out.substr(0, identification.size()), identification);
    const std::vector<std::string> targets = posts.source_targets();
    // Only the two listing pages are requested again: the first, and the one after post 4201. No
    // post page is asked for.
    EXPECT_EQ(std::vector<std::string>(targets.begin() + static_cast<long>(asked_before), targets.end()),
              (std::vector<std::string>{PicturePostsFake::listing_target("42"),
                                        PicturePostsFake::listing_target("42", "4201")}));
    EXPECT_EQ(file_text(folder / "2.jpg"), app_testing::FakeService::picture_bytes(2));
}

TEST_F(CurrentSourceCommands, RefreshAsksEveryPostAgainAndKeepsWhatItGives)
{
    ASSERT_EQ(run_cli(with_service({"list", "--interval", "0", "42"})).status, 0);
    // Post 4201's page now points at picture 3, and picture 3 is served. A run reading the cache
    // would still show the old picture.
    posts.set_post_page("4201", {posts.post_page({"4201", {service.picture_url(3)}, {}}, "Poster")});
    service.set_picture(3, {testing_support::http_response("HTTP/1.1 200 OK", {},
                                                           app_testing::FakeService::picture_bytes(3))});
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list"}, std::vector<std::string>{"download", "--out", folder.string()}}) {
        const std::size_t asked_before = posts.source_targets().size();
        std::vector<std::string> arguments = command;
        arguments.insert(arguments.end(), {"--refresh", "--interval", "0", "42"});
        const CliResult refreshed = run_cli(with_service(arguments));
        EXPECT_EQ(refreshed.status, 0) << refreshed.err;
        // Each refreshed run makes four requests: both listing pages and both post pages.
        EXPECT_EQ(posts.source_targets().size() - asked_before, 4u) << command.front() << ": both pages, both posts";
    }
    const std::size_t asked_before = posts.source_targets().size();
    const CliResult later = run_cli(with_service({"list", "--interval", "0", "42"}));
    // Picture 3 coming first shows that the refreshed page replaced the cached entry for post
    // 4201.
    EXPECT_EQ(later.out, service.picture_url(3) + "\n" + service.picture_url(2) + "\n");
    // Only the two listing pages are requested, so the refreshed entries are served from the
    // cache.
    EXPECT_EQ(posts.source_targets().size() - asked_before, 2u) << "the listing pages alone";
}

TEST_F(CurrentSourceCommands, TwoRunsFillingOneCacheAtOnceLeaveItWhole)
{
    // Pages enough that the two runs write the same entries side by side.
    std::vector<std::vector<FakePost>> pages(6);
    std::string expected;
    // Sixty posts, 4301 to 4360, ten per page. (number - 1) / 10 puts 1 to 10 on page 0 and 60 on
    // page 5.
    for (int number = 1; number <= 60; ++number) {
        pages[static_cast<std::size_t>((number - 1) / 10)].push_back(
            {std::to_string(4300 + number), {service.picture_url(number)}, {}});
        expected += service.picture_url(number) + "\n";
    }
    posts.set_posts("43", pages);
    const std::vector<std::string> arguments = with_service({"list", "--source", "current", "--interval", "0", "43"});
    CliResult other;
    // The second run shares the arguments and writes into the captured result. It is joined before
    // that result is read.
    std::thread other_run([&] { other = run_cli(arguments); });
    const CliResult one = run_cli(arguments);
    other_run.join();
    EXPECT_EQ(one.out, expected) << one.err;
    EXPECT_EQ(other.out, expected) << other.err;

    const std::vector<std::string> names = cache_names(service.cache_folder());
    // One entry per post, all 60, with none lost or doubled by the concurrent writes.
    EXPECT_EQ(names.size(), 60u);
    // A name beginning with a dot is taken as a leftover temporary file.
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& name) { return name[0] == '.'; }))
        << "no temporary file left";
    const std::size_t asked_before = posts.source_targets().size();
    const CliResult later = run_cli(arguments);
    EXPECT_EQ(later.out, expected);
    // Six requests mean only the six listing pages. Every one of the 60 entries was read back
    // whole, with no post fetched again.
    EXPECT_EQ(posts.source_targets().size() - asked_before, 6u) << "the listing pages alone: every entry whole";
}

} // namespace
} // namespace fernwick::cli_testing
