// The cache of posts read, with the current source against the loopback fake
// of the service: each run plays a new process of the program (a state, a
// window and a search of its own) over the one cache folder the fake
// service sets up, and what a run asks is what reached the fake.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/picture_posts_search.h"
#include "app/picture_posts_session.h"
#include "app/user_cookies.h"
#include "current_source_fixture.h"
#include "post_cache_entry.h"
#include "test_support/printing.h"
#include "test_support/utf8.h"

namespace fernwick {
namespace {

namespace fs = std::filesystem;
using app_testing::FakePost;
using app_testing::FakeService;
using app_testing::joined;
using app_testing::kQuickManners;
using app_testing::kUploader;
using app_testing::PicturePostsFake;
using testing_support::http_response;
using testing_support::RecordingView;
using testing_support::ScriptedResponse;
using testing_support::ViewWrite;
using std::chrono::system_clock;

// One day of the cache's clock; tests move `today` by whole days with it before the next run.
constexpr std::chrono::hours kDay{24};

// What one run of the program showed and asked.
struct ProgramRun {
    // Everything the recording window was told during this run, in order; equal writes between a
    // cached and a fresh run mean the user saw the same answer.
    std::vector<ViewWrite> writes;
    // The search's report, or a default report when `wait()` gives none.
    PicturePostsReport report;
    std::vector<std::string> targets;  // the current source's requests, in order
};

// The fake service and its posts outlive every run of one test, so the cache folder and the fake's
// request log carry over from run to run.
class PostCacheTest : public testing::Test {
protected:
    // Leaves no session behind for the next test.
    ~PostCacheTest() override { reset_picture_posts_session(); }

    // One run as a new process makes it, the cache's clock at `today`.
    ProgramRun run(const PicturePostsManners& manners = kQuickManners)
    {
        // A new process starts with no session, so the reset comes first and the user's cookies
        // are installed again after it.
        reset_picture_posts_session();
        use_cookies(user_cookies);
        // The clock captures `today` by value now, so moving `today` later affects only the
        // following runs.
        set_post_cache_clock([at = today] { return at; });
        // The fake's request log only grows across runs. For example, the first run asks 5
        // targets; if a second run asks 3, the log holds 8, and erasing the first 5 leaves this
        // run's 3.
        const std::size_t asked_before = posts.source_targets().size();
        std::unique_ptr<AppState> state = app_state_init();
        RecordingView view{Text("https://space.bilibili.com/") + kUploader};
        PicturePostsSearch search{*state, view, manners};
        identify_uploader(*state, view, PictureSource::current, search);
        // The targets are copied after `wait()`, so they hold every request the search made.
        ProgramRun result{{}, search.wait().value_or(PicturePostsReport{}), posts.source_targets()};
        result.writes = view.writes();
        result.targets.erase(result.targets.begin(), result.targets.begin() + static_cast<long>(asked_before));
        return result;
    }

    // A run of the program as the first one ever on this machine: no cache.
    ProgramRun fresh_run()
    {
        // Only the program's own cache goes; the fake service keeps the posts it was set up with.
        fs::remove_all(service.cache_folder() / "fernwick");
        return run();
    }

    // Maps picture numbers to the fake service's URLs. The post starts with one empty paragraph,
    // so `paragraphs.back()` always exists, even when `paragraph` is empty.
    FakePost post(const std::string& id, std::initializer_list<int> top, std::initializer_list<int> paragraph = {})
    {
        FakePost fake{id, {}, {{}}};
        for (int number : top)
            fake.top_pictures.push_back(service.picture_url(number));
        for (int number : paragraph)
            fake.paragraphs.back().push_back(service.picture_url(number));
        return fake;
    }

    // The listing page after `offset` and the pages of the posts named.
    static std::vector<std::string> listing_and_posts(const std::vector<std::string>& opus_ids,
                                                      const std::string& offset = {})
    {
        // The listing request comes first, then one request per post in the given order. The
        // offset of a later page is the last post of the page before, as "102" or "104" below.
        std::vector<std::string> targets{PicturePostsFake::listing_target(kUploader, offset)};
        for (const std::string& id : opus_ids)
            targets.push_back(PicturePostsFake::post_target(id));
        return targets;
    }

    // A post's entry file is named by its opus id alone.
    fs::path entry(const std::string& opus_id) const
    {
        return service.cache_folder() / "fernwick" / "posts" / opus_id;
    }

    // Reads the file as raw bytes; a missing file reads as empty.
    static std::string content(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void set_two_pages()
    {
        // Page one holds 101 (pictures 1 and 2 at the top, 3 in a paragraph) and 102 (picture 4);
        // page two holds 103 (picture 5 in a paragraph). That makes three posts and five pictures.
        posts.set_posts(kUploader, {{post("101", {1, 2}, {3}), post("102", {4})}, {post("103", {}, {5})}}, author);
    }

    FakeService service;
    PicturePostsFake posts{service};
    system_clock::time_point today = system_clock::now();
    std::vector<Cookie> user_cookies;  // the user's own, as from a cookies file
    // The name holds non-ASCII text and a percent sign, and it must come back from an entry
    // exactly as the service gave it.
    const std::string author = testing_support::utf8(u8"蕨类 作者%0A");
};

// Targets are left out on purpose, since a run served from the cache asks fewer of them than a
// fresh run.
void expect_same_answer(const ProgramRun& run, const ProgramRun& fresh)
{
    EXPECT_EQ(run.writes, fresh.writes);
    EXPECT_EQ(run.report.end, fresh.report.end);
    EXPECT_EQ(run.report.listed, fresh.report.listed);
    EXPECT_EQ(run.report.failed, fresh.report.failed);
    EXPECT_EQ(run.report.blocked, fresh.report.blocked);
    EXPECT_EQ(run.report.pages, fresh.report.pages);
}

TEST_F(PostCacheTest, ALaterRunAsksOnlyTheNewPostsAndAnswersAsAFreshRunWould)
{
    set_two_pages();
    const ProgramRun first = run();
    // With no cache, both listing pages and all three posts are asked.
    EXPECT_EQ(first.targets, joined(listing_and_posts({"101", "102"}), listing_and_posts({"103"}, "102")));

    // Two new posts at the top, 102 deleted: the pages fall out differently.
    posts.set_posts(kUploader, {{post("105", {7}), post("104", {6}, {8})}, {post("101", {1, 2}, {3}), post("103", {}, {5})}},
                    author);
    const ProgramRun later = run();
    // 101 and 103 come from the cache, so only the two new posts are read; the second page now
    // starts after 104.
    EXPECT_EQ(later.targets, joined(listing_and_posts({"105", "104"}), listing_and_posts({}, "104")));
    const ProgramRun unchanged = run();
    EXPECT_EQ(unchanged.targets, joined(listing_and_posts({}), listing_and_posts({}, "104")))
        << "every post from the cache, the uploader's name and avatar too";

    const ProgramRun fresh = fresh_run();
    // Two listing pages plus four posts.
    EXPECT_EQ(fresh.targets.size(), 6u);
    expect_same_answer(later, fresh);
    expect_same_answer(unchanged, fresh);
    // The four posts are 105, 104, 101 and 103.
    EXPECT_EQ(fresh.report.listed, 4);
}

// A post that gave nothing whole is not kept: the next run asks it again.
struct UnkeptCase {
    const char* name;
    // The reply 103's page gives in the first run.
    ScriptedResponse (*first_reply)(const PicturePostsFake& posts);
    friend void PrintTo(const UnkeptCase& c, std::ostream* os) { *os << c.name; }
};

class UnkeptPost : public PostCacheTest, public testing::WithParamInterface<UnkeptCase> {};

TEST_P(UnkeptPost, IsAskedAgainNextTime)
{
    set_two_pages();
    posts.set_post_page("103", GetParam().first_reply(posts));
    run();
    // 102 was kept, so the run went on past the failed post.
    EXPECT_TRUE(fs::exists(entry("102")));
    EXPECT_FALSE(fs::exists(entry("103")));
    // The posts are set again, so this time 103's page is read whole.
    set_two_pages();
    const ProgramRun next = run();
    // 101 and 102 come from the cache; only 103 is asked again.
    EXPECT_EQ(next.targets, joined(listing_and_posts({}), listing_and_posts({"103"}, "102")));
    expect_same_answer(next, fresh_run());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnkeptPost, testing::Values(
    UnkeptCase{"unreadable", [](const PicturePostsFake&) {
        // A 200 reply whose body is no post page.
        return ScriptedResponse{http_response("HTTP/1.1 200 OK", {}, "<html>busy</html>")};
    }},
    UnkeptCase{"no_reply", [](const PicturePostsFake&) { return ScriptedResponse{"", testing_support::Ending::reset}; }},
    UnkeptCase{"refused", [](const PicturePostsFake&) {
        return ScriptedResponse{http_response("HTTP/1.1 412 Precondition Failed", {}, "")};
    }},
    UnkeptCase{"blocked", [](const PicturePostsFake& posts) {
        return ScriptedResponse{posts.post_page({"103", {}, {}, true}, "Poster")};
    }}),
    testing_support::NamedCase());

TEST_F(PostCacheTest, AskingAgainTakesEveryPostFromTheServiceAndUpdatesTheCache)
{
    set_two_pages();
    run();
    posts.set_post_page("101", {posts.post_page(post("101", {9}), author)});
    PicturePostsManners asking_again = kQuickManners;
    // Every post is asked even though all three have entries.
    asking_again.ask_posts_again = true;
    const ProgramRun refreshed = run(asking_again);
    EXPECT_EQ(refreshed.targets, joined(listing_and_posts({"101", "102"}), listing_and_posts({"103"}, "102")));
    const ProgramRun next = run();
    // The entries rewritten by the refreshing run now serve every post.
    EXPECT_EQ(next.targets, joined(listing_and_posts({}), listing_and_posts({}, "102")));
    expect_same_answer(next, refreshed);
    // A fresh run reads 101's new page with picture 9, so equal writes show that the cache holds
    // the new picture too.
    EXPECT_EQ(next.writes, fresh_run().writes) << "101's new picture, from the cache";
}

// An entry read more than 30 days ago is asked again, and so is one dated
// later than today (a clock that was wrong then, or is now).
struct AgeCase {
    const char* name;
    // How far `today` moves after the entries were written; -1 makes them look read tomorrow.
    int days_later;
    bool asked;
    friend void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.name; }
};

class EntryAge : public PostCacheTest, public testing::WithParamInterface<AgeCase> {};

TEST_P(EntryAge, DecidesWhetherThePostIsAskedAgain)
{
    set_two_pages();
    run();
    // For example, 31 days puts the clock 744 hours past the moment all three entries were
    // stamped.
    today += GetParam().days_later * kDay;
    const std::vector<std::string> every_post =
        joined(listing_and_posts({"101", "102"}), listing_and_posts({"103"}, "102"));
    const std::vector<std::string> no_post = joined(listing_and_posts({}), listing_and_posts({}, "102"));
    EXPECT_EQ(run().targets, GetParam().asked ? every_post : no_post);
    // The second run keeps the same `today`, so entries stamped by a run that asked again count as
    // fresh.
    EXPECT_EQ(run().targets, no_post) << "an entry asked again is fresh again";
}

// The cases fall on either side of the 30-day limit; exactly 30 days is not tried.
INSTANTIATE_TEST_SUITE_P(Cases, EntryAge, testing::Values(
    AgeCase{"a_day", 1, false},
    AgeCase{"twenty_nine_days", 29, false},
    AgeCase{"thirty_one_days", 31, true},
    AgeCase{"read_tomorrow", -1, true}),
    testing_support::NamedCase());

TEST_F(PostCacheTest, EntriesNoSearchUsedForAYearAreRemoved)
{
    set_two_pages();
    run();
    // From now on only 101 is listed, so no later search uses 102 or 103.
    posts.set_posts(kUploader, {{post("101", {1, 2}, {3})}}, author);
    today += 200 * kDay;
    run();  // reads 101 again: its entry is 200 days old, 102's stays as it was
    EXPECT_TRUE(fs::exists(entry("102")));
    // This makes 366 days since 102 and 103 were last used, but only 166 since 101 was.
    today += 166 * kDay;
    run();
    EXPECT_TRUE(fs::exists(entry("101")));
    EXPECT_FALSE(fs::exists(entry("102")));
    EXPECT_FALSE(fs::exists(entry("103")));
}

// A damaged entry counts as absent: the post is asked again and its entry
// replaced by a whole one.
struct DamageCase {
    const char* name;
    // Turns the whole entry text into a damaged one.
    std::string (*damaged)(const std::string& whole);
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedEntry : public PostCacheTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedEntry, IsReadAgainAndReplaced)
{
    set_two_pages();
    run();
    const std::string whole = content(entry("101"));
    // The temporary stream is flushed and closed at the end of this statement, before the next run
    // reads the entry.
    std::ofstream(entry("101"), std::ios::binary | std::ios::trunc) << GetParam().damaged(whole);
    const ProgramRun next = run();
    EXPECT_EQ(next.targets, joined(listing_and_posts({"101"}), listing_and_posts({}, "102")));
    // The same page read under the same clock gives the same entry, byte for byte.
    EXPECT_EQ(content(entry("101")), whole);
    expect_same_answer(next, fresh_run());
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Replaces only the first match. If `from` is absent, `find` gives npos and `replace` throws
    // `std::out_of_range`, so every case using this needs its text in the whole entry.
    return text.replace(text.find(from), from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedEntry, testing::Values(
    DamageCase{"empty", [](const std::string&) { return std::string(); }},
    DamageCase{"cut_short", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }},
    DamageCase{"without_its_last_line_break", [](const std::string& whole) { return whole.substr(0, whole.size() - 1); }},
    DamageCase{"bytes_after_the_end", [](const std::string& whole) { return whole + "picture https://x/y.jpg\n"; }},
    DamageCase{"binary", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16); }},
    DamageCase{"another_format", [](const std::string& whole) { return replaced(whole, "post 1", "post 2"); }},
    DamageCase{"broken_escape", [](const std::string& whole) { return replaced(whole, "%20", "%2"); }},
    DamageCase{"escaped_zero_byte", [](const std::string& whole) { return replaced(whole, "%20", "%00"); }},
    DamageCase{"raw_space_in_a_value", [](const std::string& whole) { return replaced(whole, "%20", " "); }},
    DamageCase{"time_not_a_number", [](const std::string& whole) { return replaced(whole, "read ", "read x"); }},
    DamageCase{"picture_line_broken", [](const std::string& whole) { return replaced(whole, "picture ", "picture%"); }}),
    testing_support::NamedCase());

TEST_F(PostCacheTest, KeepsNoCookie)
{
    user_cookies = {{.name = "SESSDATA", .value = "login-secret", .domain = "bilibili.com"}};
    set_two_pages();
    const ProgramRun first = run();
    // Three listed posts mean the cache was actually written before the files are searched.
    ASSERT_EQ(first.report.listed, 3);
    int entries = 0;
    // Every file under the service's cache folder is checked, not only the post entries.
    for (const auto& file : fs::recursive_directory_iterator(service.cache_folder())) {
        if (!file.is_regular_file())
            continue;
        ++entries;
        const std::string kept = content(file.path());
        EXPECT_EQ(kept.find("login-secret"), std::string::npos) << file.path();
        EXPECT_EQ(kept.find("805E4894"), std::string::npos) << file.path() << ": the visitor cookie";
        EXPECT_EQ(kept.find("SESSDATA"), std::string::npos) << file.path();
    }
    // One file per post and nothing else is kept.
    EXPECT_EQ(entries, 3);
}

TEST_F(PostCacheTest, IdentifiersThatAreNoPlainFileNameAreNeverKept)
{
    // This listing is a single page, and no author is given.
    posts.set_posts(kUploader, {{post("7.7", {1}), post("101", {2})}});
    run();
    const ProgramRun next = run();
    // Only "7.7" is asked again; 101 comes from the cache.
    EXPECT_EQ(next.targets, listing_and_posts({"7.7"}));
    EXPECT_FALSE(fs::exists(entry("7.7")));
    // 101's entry is the only file in the posts folder.
    for (const auto& file : fs::directory_iterator(entry("101").parent_path()))
        EXPECT_EQ(file.path().filename(), "101");
}

TEST(PostCacheEntry, GivesBackEveryByteOfWhatItKept)
{
    PostCacheEntry kept;
    kept.read_at = 1'765'000'000;
    // The name holds high bytes, a percent sequence, tab, CR, LF and DEL, which the file must
    // escape and give back.
    kept.author_name = Text("\xd5\xc5 %41\t\r\n\x7f\x80\xff end");
    // An empty face must come back empty.
    kept.author_face = "";
    kept.pictures = {"https://i0.hdslb.com/bfs/a.jpg", "https://host/%E2%9C%93 b.png"};
    const std::string file = entry_file_text(kept);
    // None of these bytes may appear raw in the file. LF is not in the list, since the file's own
    // lines end with it.
    EXPECT_EQ(file.find_first_of(std::string("\t\r\x7f\x80\xff", 5)), std::string::npos) << file;
    const std::optional<PostCacheEntry> read = read_entry_file_text(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->read_at, kept.read_at);
    EXPECT_EQ(read->author_name, kept.author_name);
    EXPECT_EQ(read->author_face, kept.author_face);
    EXPECT_EQ(read->pictures, kept.pictures);
}

} // namespace
} // namespace fernwick
