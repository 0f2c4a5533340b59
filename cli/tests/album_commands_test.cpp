/*
 * Tests the command-line download, list and identify commands against a fake service, checking
 * standard output, standard error, exit status and the files left in a scratch folder. The
 * AlbumCommands and CurrentSourceCommands fixtures script the fake service. Each test passes its
 * arguments through with_service, which adds the options that route the program to the fake, and
 * then runs it through run_cli or one of its terminal variants. The helpers file_text, columns_of,
 * drawn_texts and screen_lines turn raw output into forms a test can compare, and screen_lines
 * replays carriage returns and the erase escape as a terminal would. Two parameterized suites,
 * DownloadSummary and SearchEnd, check the closing line and the exit status case by case.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

#include "test_support/utf8.h"
#include <iterator>
#include <unistd.h>

#include "album_fixture.h"
#include "test_support/printing.h"

namespace fernwick::cli_testing {
namespace {

using testing_support::utf8;

namespace fs = std::filesystem;
using app_testing::FakeService;
using testing_support::http_response;

// The trace of a download of two pictures, from the switch to the download page on.
const std::string kTwoPicturesDownloadTrace = utf8(u8"高级选择夹1\t1\n"
                                                   u8"标签3\t正在下载  1/2\n"
                                                   u8"标签3\t正在下载  1/2\n"
                                                   u8"进度条1\t50\n"
                                                   u8"标签3\t正在下载  2/2\n"
                                                   u8"进度条1\t100\n"
                                                   u8"高级选择夹1\t0\n"
                                                   u8"标签3\t下载完毕  2\n");

// Reads the whole file as bytes. If the file is missing, the stream fails, the iterator range is
// empty and the result is an empty string.
std::string file_text(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The expected output is the search's own trace followed by the download trace shared with the
// posts test. Each line is a target name, a tab and the value written to it, in the order the
// writes happened.
TEST_F(AlbumCommands, DownloadTracesEveryWriteAndWritesTheFiles)
{
    // The target is a page address without a scheme, so the identifier 42 has to be taken out of
    // it.
    CliResult result = run_cli(with_service({"download", "--trace", "--out", folder.string(), "space.bilibili.com/42"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, utf8(u8"标签1\t正在识别\n"
                               u8"图片框3\t6\n"
                               u8"标签5\t画师\n"
                               u8"标签3\t发现图片  2\n"
                               u8"标签1\t识别完毕\n")
                             + kTwoPicturesDownloadTrace);
    // Only picture 2 is compared byte for byte here; the other tests cover the other files.
    EXPECT_EQ(file_text(folder / "2.jpg"), FakeService::picture_bytes(2));
}

TEST_F(AlbumCommands, DownloadWithoutTraceShowsPlainProgressLines)
{
    // Without --trace only the written values are printed, one per line, so the 1/2 progress line
    // appears twice, just as it does in the trace.
    CliResult result = run_cli(with_service({"download", "--out", folder.string(), "42"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, utf8(u8"画师\n发现图片  2\n正在下载  1/2\n正在下载  1/2\n正在下载  2/2\n下载完毕  2\n"));
}

// The columns a UTF-8 text fills on a terminal: Chinese characters (three
// bytes in UTF-8) two, everything else one.
int columns_of(std::string_view utf8)
{
    // Bytes from 0x80 up to 0xDF add nothing. A three-byte character therefore counts 2 at its
    // lead byte and 0 at its two continuation bytes, and ASCII "ab" counts 2.
    int columns = 0;
    for (unsigned char byte : utf8) {
        if (byte < 0x80)
            ++columns;
        else if (byte >= 0xE0)
            columns += 2;
    }
    return columns;
}

// Every text drawn on the terminal: the pieces between carriage returns and
// newlines, without the escape that erases the rest of a line.
std::vector<std::string> drawn_texts(const std::string& screen)
{
    std::vector<std::string> texts;
    std::string text;
    // Appending a newline flushes the last piece even when the output has no final line break. An
    // output ending in "\n" therefore also yields an empty last piece.
    for (char c : screen + "\n") {
        if (c != '\r' && c != '\n') {
            text += c;
            continue;
        }
        // Every erase escape is removed wherever it sits, so the width measured later counts only
        // visible text; 3 is the escape's length: ESC, '[' and 'K'.
        for (std::size_t erase; (erase = text.find("\x1b[K")) != std::string::npos;)
            text.erase(erase, 3);
        texts.push_back(text);
        text.clear();
    }
    return texts;
}

// The lines a terminal holds once the output is written: a carriage return
// goes back to the start of the line, the erase escape cuts the line there.
std::vector<std::string> screen_lines(const std::string& output)
{
    std::vector<std::string> lines;
    std::string line;
    // column is the cursor. After a carriage return, line can be longer than column, and later
    // characters overwrite it in place.
    std::size_t column = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
        // The escape cuts the line at the cursor, dropping whatever a longer earlier draw left
        // behind. Adding 2 here, plus the loop's ++i, steps over all three bytes.
        if (output.compare(i, 3, "\x1b[K") == 0) {
            line.resize(column);
            i += 2;
        } else if (output[i] == '\r') {
            column = 0;
        } else if (output[i] == '\n') {
            // Only lines ended by a newline are kept, and text after the last newline is dropped.
            // This is why the stderr test appends "\n" before calling this.
            lines.push_back(line);
            line.clear();
            column = 0;
        } else if (column < line.size()) {
            line[column++] = output[i];
        } else {
            line += output[i];
            ++column;
        }
    }
    return lines;
}

TEST_F(AlbumCommands, DownloadOnATerminalShowsAProgressLineWithinTheWidth)
{
    // Three counts of three give the nine pictures that the found line reports below.
    service.set_album({3, 3, 3});
    for (int columns : {24, 80}) {
        // The same download runs once at a narrow terminal width and once at a wide one.
        const CliResult result = run_cli_on_terminal(with_service({"download", "--out", folder.string(), "42"}), columns);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(result.out.ends_with(utf8(u8"\n下载完毕  9\n"))) << result.out;
        const std::vector<std::string> screen = screen_lines(result.out);
        ASSERT_GE(screen.size(), 2u) << result.out;
        EXPECT_EQ(screen[0], utf8(u8"画师")) << result.out;
        EXPECT_EQ(screen[1], utf8(u8"发现图片  9")) << result.out;
        // Each drawn piece must be strictly narrower than the terminal, so a piece of exactly 24
        // columns fails at width 24.
        for (const std::string& text : drawn_texts(result.out))
            EXPECT_LT(columns_of(text), columns) << text;
        if (columns == 80) {
            // Pictures done of the total, bytes received, the rate, the time left.
            const std::string last_line = result.out.substr(result.out.rfind('\r'));
            EXPECT_NE(last_line.find(utf8(u8"正在下载  9/9  ")), std::string::npos) << last_line;
            EXPECT_NE(last_line.find("/s  0:00 left"), std::string::npos) << last_line;
        }
    }
}

TEST_F(AlbumCommands, DownloadTakesOAsTheShortFormOfOut)
{
    CliResult result = run_cli(with_service({"download", "-o", folder.string(), "42"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(folder / "1.jpg"));
    EXPECT_TRUE(fs::exists(folder / "2.jpg"));
}

// Picture 1 answers 503 first and 200 "late" second. With --retries 0 the second reply is never
// fetched, so 1.jpg ends empty and the run exits with 1. --parallel 1 is checked through the most
// requests the picture server saw at once.
TEST_F(AlbumCommands, DownloadTakesTheRequestsInFlightAndTheRetries)
{
    service.set_picture_in_turn(1, {{testing_support::http_response("HTTP/1.1 503 Service Unavailable", {}, "")},
                                    {testing_support::http_response("HTTP/1.1 200 OK", {}, "late")}});
    CliResult result =
        run_cli(with_service({"download", "--parallel", "1", "--retries", "0", "--out", folder.string(), "42"}));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(service.pictures().most_in_flight(), 1);
    EXPECT_EQ(file_text(folder / "1.jpg"), "") << "tried again";
}

TEST_F(AlbumCommands, DownloadWritesIntoTheOutFolderAsItIsSpelled)
{
    // Names code page 936 cannot spell, and one it can.
    for (const char8_t* name : {u8"søren", u8"사진", u8"相册 📷", u8"画师"}) {
        // Each name gets its own subfolder, created before the run, since a nonexistent --out
        // folder is a usage error.
        const fs::path album = folder / name;
        fs::create_directory(album);
        CliResult result = run_cli(with_service({"download", "--out", album.string(), "42"}));
        EXPECT_EQ(result.status, 0) << result.err;
        for (int i = 1; i <= 2; ++i) {
            std::ifstream picture(album / (std::to_string(i) + ".jpg"), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(picture), {}), FakeService::picture_bytes(i))
                << album.string() << " " << i;
        }
    }
}

// An album, what its pictures' server does, and the line the download ends with.
struct SummaryCase {
    std::string name;
    // Picture counts whose sum is the album's total: {2, 1} gives the 3 of "saved 3 of 3".
    std::vector<int> album;
    std::map<int, testing_support::ScriptedResponse> replies; // pictures not named here are served whole
    std::string folder_in_the_way;                             // a folder standing where a picture goes
    std::string summary;
    // The expected exit status, 1 whenever any picture is not saved.
    int status;
};

void PrintTo(const SummaryCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadSummary : public AlbumCommands, public testing::WithParamInterface<SummaryCase> {};

TEST_P(DownloadSummary, CountsThePicturesSavedWhole)
{
    const SummaryCase& c = GetParam();
    service.set_album(c.album);
    for (const auto& [number, reply] : c.replies)
        service.set_picture(number, reply);
    // The folder takes the picture's file name, so that picture cannot be written.
    if (!c.folder_in_the_way.empty())
        fs::create_directory(folder / c.folder_in_the_way);
    // The album endpoints alone: the picture posts' own line is told elsewhere.
    CliResult result =
        run_cli(with_service({"download", "--source", "album", "--retries", "0", "--out", folder.string(), "42"}));
    // Standard error must be exactly the obstacle's line, when there is one, followed by the
    // summary.
    const std::string left_alone = c.folder_in_the_way.empty()
        ? ""
        : (folder / c.folder_in_the_way).string() + ": not a regular file, left alone; its picture is not saved\n";
    EXPECT_EQ(result.err, left_alone + c.summary);
    EXPECT_EQ(result.status, c.status);
}

// body_broken_off announces 100 bytes but sends 4. no_response gives both pictures an empty reply.
// file_not_written reuses the folder obstacle.
INSTANTIATE_TEST_SUITE_P(Albums, DownloadSummary, testing::Values(
    SummaryCase{"all_saved", {2, 1}, {}, "", "saved 3 of 3 pictures\n", 0},
    SummaryCase{"empty_album", {}, {}, "", "saved 0 of 0 pictures\n", 0},
    SummaryCase{"status_not_2xx", {3}, {{2, {http_response("HTTP/1.1 404 Not Found", {}, "gone")}}}, "",
                "saved 2 of 3 pictures, 1 not saved\n", 1},
    SummaryCase{"body_broken_off", {2}, {{1, {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart"}}}, "",
                "saved 1 of 2 pictures, 1 not saved\n", 1},
    SummaryCase{"no_response", {2}, {{1, {""}}, {2, {""}}}, "", "saved 0 of 2 pictures, 2 not saved\n", 1},
    SummaryCase{"file_not_written", {2}, {}, "2.jpg", "saved 1 of 2 pictures, 1 not saved\n", 1}),
    [](const testing::TestParamInfo<SummaryCase>& param) { return param.param.name; });

TEST_F(AlbumCommands, ListPrintsThePictureAddresses)
{
    CliResult result = run_cli(with_service({"list", "42"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, service.picture_url(1) + "\n" + service.picture_url(2) + "\n");
    // list prints addresses only and creates nothing in the out folder.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(CurrentSourceCommands, ListRunsThePostsToTheirEnd)
{
    CliResult result = run_cli(with_service({"list", "--interval", "0", "42"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, service.picture_url(1) + "\n" + service.picture_url(2) + "\n");
    // Off a terminal, the posts line appears only once, with its final count.
    EXPECT_EQ(result.err, "read 2 of 2 posts\n") << "no progress line off a terminal";
}

TEST_F(CurrentSourceCommands, ListOnATerminalShowsItsStatusOnStandardErrorAndClearsTheLineAtTheEnd)
{
    // Only standard error is a terminal here, so standard output holds nothing but the addresses.
    const CliResult result = run_cli_with_errors_on_terminal(with_service({"list", "--interval", "0", "42"}), 80);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, service.picture_url(1) + "\n" + service.picture_url(2) + "\n");
    // The count is drawn too when the search lasts longer than a redraw;
    // this one ends at once.
    const std::vector<std::string> drawn = drawn_texts(result.err);
    // The searching status must have been drawn at least once, even though it is then overwritten.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), utf8(u8"正在识别")), drawn.end()) << result.err;
    // One line, redrawn in place and left empty, so only the addresses and the posts read stay on the screen.
    EXPECT_EQ(screen_lines(result.err + "\n"), (std::vector<std::string>{"read 2 of 2 posts", ""})) << result.err;
}

TEST_F(CurrentSourceCommands, TheChosenSourceAloneIsAsked)
{
    CliResult album = run_cli(with_service({"list", "--source", "album", "--interval", "0", "42"}));
    EXPECT_EQ(album.out, "");
    EXPECT_TRUE(posts.source_targets().empty());

    // The interval is also accepted with a decimal point.
    CliResult current = run_cli(with_service({"list", "--source", "current", "--interval", "0.0", "42"}));
    EXPECT_EQ(current.out, service.picture_url(1) + "\n" + service.picture_url(2) + "\n");
    // The fake API's requests accumulate across both runs, so the count includes the first run's
    // album requests.
    EXPECT_EQ(service.api().requests().size(), 2u + 5u)
        << "the album endpoints asked by the first run alone; the listing twice, the home page, two posts";
}

TEST_F(CurrentSourceCommands, DownloadTracesTheSearchsWrites)
{
    CliResult result = run_cli(with_service({"download", "--trace", "--interval", "0", "--out", folder.string(), "42"}));
    EXPECT_EQ(result.status, 0) << result.err;
    // From the posts, the found count is written after each post (0, 1, 2), whereas the album
    // endpoints write it once.
    EXPECT_EQ(result.out, utf8(u8"标签1\t正在识别\n"
                               u8"图片框3\t6\n"
                               u8"标签5\t画师\n"
                               u8"标签3\t发现图片  0\n"
                               u8"标签3\t发现图片  1\n"
                               u8"标签3\t发现图片  2\n"
                               u8"标签1\t识别完毕\n")
                             + kTwoPicturesDownloadTrace);
    EXPECT_EQ(file_text(folder / "2.jpg"), FakeService::picture_bytes(2));
}

TEST_F(CurrentSourceCommands, OnOneTerminalThePostsLineStandsOnALineOfItsOwn)
{
    const CliResult result =
        run_cli_with_both_on_terminal(with_service({"download", "--interval", "0", "--out", folder.string(), "42"}), 80);
    // Both streams share one terminal, so everything lands in result.out. The posts line must not
    // merge with a progress line drawn in place.
    EXPECT_EQ(result.status, 0) << result.out;
    const std::vector<std::string> screen = screen_lines(result.out);
    EXPECT_NE(std::find(screen.begin(), screen.end(), "read 2 of 2 posts"), screen.end()) << result.out;
}

TEST_F(CurrentSourceCommands, DownloadWithoutTraceShowsTheCountOnce)
{
    CliResult result = run_cli(with_service({"download", "--interval", "0", "--out", folder.string(), "42"}));
    EXPECT_EQ(result.status, 0) << result.err;
    // Without --trace the intermediate counts 0 and 1 are not printed, so the output matches the
    // album-source test.
    EXPECT_EQ(result.out, utf8(u8"画师\n发现图片  2\n正在下载  1/2\n正在下载  1/2\n正在下载  2/2\n下载完毕  2\n"));
}

TEST_F(CurrentSourceCommands, ARefusalStopsWithTheCountAndFails)
{
    // The listing page after post 4201 answers with code -352, so only post 4201's picture is
    // found. --risk-wait 0 keeps the test from waiting.
    posts.set_listing_page("42", "4201", {app_testing::PicturePostsFake::code_reply(-352)});
    CliResult result = run_cli(with_service({"list", "--interval", "0", "--risk-wait", "0", "42"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, service.picture_url(1) + "\n");
    EXPECT_NE(result.err.find("risk control"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("stopped with 1 pictures found"), std::string::npos) << result.err;
}

// What the search met, told in one line of standard error, and the exit
// status: a post that could not be read or a listing page that failed
// leaves pictures out.
struct SearchEndCase {
    const char* name;
    // Chooses what make_trouble breaks: post 4202, its listing page, or nothing.
    enum Trouble { none, post_failing_then_passing, post_always_failing, post_not_visible, listing_page_failing } trouble;
    int status;
    std::string line;
    friend void PrintTo(const SearchEndCase& c, std::ostream* os) { *os << c.name; }
};

class SearchEnd : public CurrentSourceCommands, public testing::WithParamInterface<SearchEndCase> {
protected:
    void make_trouble(SearchEndCase::Trouble trouble)
    {
        using app_testing::PicturePostsFake;
        // Asks to be tried again at once, so that the test waits for no retry.
        const testing_support::ScriptedResponse unavailable{
            http_response("HTTP/1.1 503 Service Unavailable", {"Retry-After: 0"}, "")};
        // Post 4202 as the fixture serves it, so a reply built from it reads normally.
        const app_testing::FakePost second{"4202", {}, {{service.picture_url(2)}}};
        switch (trouble) {
        case SearchEndCase::none:
            return;
        case SearchEndCase::post_failing_then_passing:
            // The first reply is a 503 and the next is the post itself; the expected status 0
            // means the retry reads it.
            service.api().respond_in_turn(PicturePostsFake::post_target("4202"),
                                          {unavailable, {posts.post_page(second, "Poster")}});
            return;
        case SearchEndCase::post_always_failing:
            posts.set_post_page("4202", unavailable);
            return;
        case SearchEndCase::post_not_visible:
            // The case expects this page to count as read but not visible, leaving status 0.
            posts.set_post_page("4202", {posts.post_page({"4202", {}, {}, true}, "Poster")});
            return;
        case SearchEndCase::listing_page_failing:
            // The listing page after post 4201 fails, so post 4202 is never listed.
            posts.set_listing_page("42", "4201", unavailable);
            return;
        }
    }
};

TEST_P(SearchEnd, IsToldAndSetsTheStatus)
{
    const SearchEndCase& c = GetParam();
    make_trouble(c.trouble);
    CliResult result = run_cli(with_service({"download", "--interval", "0", "--out", folder.string(), "42"}));
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.line), std::string::npos) << result.err;
    // Whatever the search met, the download still runs and prints its summary.
    EXPECT_NE(result.err.find("saved "), std::string::npos) << "the download still runs: " << result.err;
}

// A post that is not visible still counts as read and keeps status 0; an unreadable post or
// listing page gives 1.
INSTANTIATE_TEST_SUITE_P(Cases, SearchEnd, testing::Values(
    SearchEndCase{"every_post_read", SearchEndCase::none, 0, "read 2 of 2 posts\n"},
    SearchEndCase{"post_failing_then_passing", SearchEndCase::post_failing_then_passing, 0, "read 2 of 2 posts\n"},
    SearchEndCase{"post_always_failing", SearchEndCase::post_always_failing, 1, "read 1 of 2 posts, 1 could not be read\n"},
    SearchEndCase{"post_not_visible", SearchEndCase::post_not_visible, 0, "read 2 of 2 posts, 1 not visible\n"},
    SearchEndCase{"listing_page_failing", SearchEndCase::listing_page_failing, 1, "post listing could not be read"}),
    testing_support::NamedCase());

TEST(IdentifyCommand, PrintsTheIdentifier)
{
    // A query string after the identifier is ignored. Text holding no identifier prints an empty
    // line, and its status is not checked.
    EXPECT_EQ(run_cli({"identify", "https://space.bilibili.com/42?from=x&y=7"}).out, "42\n");
    EXPECT_EQ(run_cli({"identify", "nothing"}).out, "\n");
}

TEST(AlbumCommandErrors, AreUsageErrors)
{
    // Each argument list must exit with 2 and print a message. They cover a missing target, an
    // --out that is missing or a regular file, options without values, two targets, --parallel 0,
    // 33 or a word, --retries -1 or 11, list given --parallel or --trace, and identify without
    // exactly one argument.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"download"},
             {"download", "--out", "/nonexistent/folder", "42"},
             {"download", "--out", "/etc/hostname", "42"},
             {"download", "--out"},
             {"download", "--connect-to"},
             {"download", "42", "43"},
             {"download", "--parallel", "0", "42"},
             {"download", "--parallel", "33", "42"},
             {"download", "--parallel", "six", "42"},
             {"download", "--retries", "-1", "42"},
             {"download", "--retries", "11", "42"},
             {"download", "--retries"},
             {"list", "--parallel", "2", "42"},
             {"list"},
             {"list", "--trace", "42"},
             {"identify"},
             {"identify", "1", "2"}}) {
        CliResult result = run_cli(arguments);
        EXPECT_EQ(result.status, 2) << testing::PrintToString(arguments);
        EXPECT_FALSE(result.err.empty());
    }
}

} // namespace
} // namespace fernwick::cli_testing
