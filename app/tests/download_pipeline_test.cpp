// Runs with several picture requests in flight, pictures tried again after
// transient failures, and stopping while requests are in flight or waiting
// to be tried again.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/download.h"
#include "app/identification.h"
#include "download_run.h"
#include "fake_service.h"
#include "recording_view.h"
#include "test_support/eventually.h"
#include "test_support/scratch_folder.h"

namespace fernwick {
namespace {

using app_testing::FakeService;
using testing_support::Ending;
using testing_support::http_response;
using testing_support::RecordingView;
using testing_support::ScratchFolder;
using testing_support::ScriptedResponse;
using testing_support::ViewWrite;

// Waits between tries of a thousandth of the program's.
constexpr DownloadSettings kShortWaits{.wait_second = std::chrono::milliseconds(1)};

// A 200 reply with picture `number`'s bytes that then closes the connection. `after_requests`
// fills the response's fourth field, which the parallel test uses as the count of picture-server
// requests that must have come before this reply is sent.
ScriptedResponse picture_reply(int number, int after_requests = 0)
{
    return {http_response("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"}, FakeService::picture_bytes(number)),
            Ending::close, {}, after_requests};
}

// The body only echoes the status line, so a failed try never carries picture bytes that could
// pass for a saved picture.
ScriptedResponse status_reply(const std::string& status_line, const std::vector<std::string>& header_lines = {})
{
    return {http_response(status_line, header_lines, "<h1>" + status_line + "</h1>")};
}

// The destructor stops the workers before releasing the state, so no run is still going when the
// state goes.
class DownloadPipeline : public testing::Test {
protected:
    ~DownloadPipeline() override
    {
        workers.stop_all();
        app_state_release(state);
    }

    // The minute bound turns a run that never ends into an aborted binary rather than a suite that
    // hangs.
    void download(const DownloadSettings& settings)
    {
        start_download(*state, view, workers, settings);
        app_testing::ends_within_a_minute([this] { workers.wait_all(); });
    }

    // Waits, within a bound, until each of the pictures is on disk whole.
    bool pictures_written(const std::vector<int>& numbers) const
    {
        // Only a file whose content equals the picture's bytes counts, so a file still being
        // written does not end the wait early.
        return testing_support::eventually([&] {
            return std::all_of(numbers.begin(), numbers.end(), [this](int number) {
                return folder.content(std::to_string(number) + ".jpg") == FakeService::picture_bytes(number);
            });
        });
    }

    ScratchFolder folder;
    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    RecordingView view{"https://space.bilibili.com/777", folder.path()};
    DownloadWorkers workers;
};

class PicturesSideBySide : public DownloadPipeline, public testing::WithParamInterface<int> {};

TEST_P(PicturesSideBySide, KeepsThatManyRequestsInFlightAndShowsThePicturesInOrder)
{
    // The number of requests the run may have in flight at once.
    const int parallel = GetParam();
    constexpr int kCount = 9;
    service.set_album({kCount});
    identify_uploader(*state, view);
    // The first `parallel` pictures are answered only once all of their
    // requests have come, so they are certainly in flight together; the first
    // picture waits for one more request, so that a later picture is written
    // before it whenever requests overlap.
    const int seen = static_cast<int>(service.pictures().requests().size());
    // Example with parallel 3 and `seen` s: pictures 2 and 3 answer once s+3 requests have come,
    // when 1, 2 and 3 are all in flight; picture 1 waits for s+4, the request for picture 4, so 2
    // and 3 are written first. With parallel 1 there is no extra request, since one slot would
    // never send a second request while picture 1 waits.
    for (int number = 2; number <= parallel; ++number)
        service.set_picture(number, picture_reply(number, seen + parallel));
    service.set_picture(1, picture_reply(1, seen + parallel + (parallel > 1 ? 1 : 0)));

    download({.parallel = parallel});

    // Equality shows both that the held replies brought the run up to `parallel` and that it never
    // went past it.
    EXPECT_EQ(service.pictures().most_in_flight(), parallel);
    // The captions and progress positions must follow picture order 1 to 9 even though later
    // pictures finished first. The first caption shows 1/9 twice: once as the run starts and once
    // for picture 1.
    std::vector<ViewWrite> expected{{"高级选择夹1", "1"}, {"标签3", "正在下载  1/9"}};
    for (int i = 1; i <= kCount; ++i) {
        EXPECT_EQ(folder.content(std::to_string(i) + ".jpg"), FakeService::picture_bytes(i)) << i;
        expected.push_back({"标签3", Text("正在下载  " + std::to_string(i) + "/9")});
        expected.push_back({"进度条1", Text(std::to_string(progress_position(i, kCount)))});
    }
    expected.push_back({"高级选择夹1", "0"});
    expected.push_back({"标签3", "下载完毕  9"});
    const std::vector<ViewWrite> all = view.writes();
    // The comparison starts at the run's first write, so the writes made during identification are
    // left out.
    EXPECT_EQ(std::vector<ViewWrite>(std::find(all.begin(), all.end(), expected.front()), all.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(Parallel, PicturesSideBySide, testing::Values(1, 3, 6),
                         [](const testing::TestParamInfo<int>& parallel) { return std::to_string(parallel.param); });

struct RetryCase {
    std::string name;
    // The last answer is given again for every later request.
    std::vector<ScriptedResponse> answers; // picture 1's, in turn
    int retries;
    int requests; // for picture 1
    bool saved;   // whole; else its file is empty
};

// gtest prints the case by its name rather than dumping the scripted bytes.
void PrintTo(const RetryCase& c, std::ostream* os)
{
    *os << c.name;
}

class TransientFailures : public DownloadPipeline, public testing::WithParamInterface<RetryCase> {};

// Picture 2 is always served normally, so the run goes on past picture 1's failure. The closing
// caption is "下载完毕  2" when both are saved and "下载完毕  1/2" when only picture 2 is.
TEST_P(TransientFailures, AreTriedAgainAndOtherFailuresAreFinal)
{
    const RetryCase& c = GetParam();
    service.set_album({2});
    service.set_picture_in_turn(1, c.answers);
    identify_uploader(*state, view);
    // The copy keeps the one-millisecond wait_second, so the waits between tries stay short.
    DownloadSettings settings = kShortWaits;
    settings.retries = c.retries;
    download(settings);

    EXPECT_EQ(service.picture_requests(1), c.requests);
    EXPECT_EQ(folder.content("1.jpg"), c.saved ? FakeService::picture_bytes(1) : "");
    EXPECT_EQ(folder.content("2.jpg"), FakeService::picture_bytes(2));
    EXPECT_EQ(view.values_of(Control::标签3).back(), Text(c.saved ? "下载完毕  2" : "下载完毕  1/2"));
}

// Announces 1000 bytes, sends seven, then resets the connection, so the body is cut short.
const ScriptedResponse kResetMidBody{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial", Ending::reset};

// Example: server_error_every_time repeats its single 500, so with 2 retries picture 1 is asked
// for 1 + 2 = 3 times and its file stays empty. not_found_is_final stops after one request even
// though the picture would come next.
INSTANTIATE_TEST_SUITE_P(Answers, TransientFailures, testing::Values(
    RetryCase{"unavailable_twice_then_the_picture",
              {status_reply("HTTP/1.1 503 Service Unavailable"), status_reply("HTTP/1.1 503 Service Unavailable"),
               picture_reply(1)}, 2, 3, true},
    RetryCase{"timeout_too_many_requests_then_the_picture",
              {status_reply("HTTP/1.1 408 Request Timeout"),
               status_reply("HTTP/1.1 429 Too Many Requests", {"Retry-After: 3"}), picture_reply(1)}, 2, 3, true},
    RetryCase{"reset_mid_body_then_the_picture", {kResetMidBody, picture_reply(1)}, 2, 2, true},
    RetryCase{"server_error_every_time", {status_reply("HTTP/1.1 500 Internal Server Error")}, 2, 3, false},
    RetryCase{"reset_every_time", {kResetMidBody}, 2, 3, false},
    RetryCase{"not_found_is_final", {status_reply("HTTP/1.1 404 Not Found"), picture_reply(1)}, 2, 1, false},
    RetryCase{"forbidden_is_final", {status_reply("HTTP/1.1 403 Forbidden"), picture_reply(1)}, 2, 1, false},
    RetryCase{"no_retries_asked", {status_reply("HTTP/1.1 503 Service Unavailable"), picture_reply(1)}, 0, 1, false}),
    [](const testing::TestParamInfo<RetryCase>& c) { return c.param.name; });

struct StopCase {
    std::string name;
    // The reply picture 2 gets; it never gives the picture.
    ScriptedResponse second_picture;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoppingSideBySide : public DownloadPipeline, public testing::WithParamInterface<StopCase> {};

TEST_P(StoppingSideBySide, EndsEveryRequestAndWritesNothingMore)
{
    service.set_album({6});
    service.set_picture(2, GetParam().second_picture);
    identify_uploader(*state, view);
    // The program's own waits between tries: a stop must not sit them out.
    start_download(*state, view, workers, {.parallel = 3});
    // Once the other five are on disk, picture 2 is the only one left, stalled or waiting for its
    // next try.
    ASSERT_TRUE(pictures_written({1, 3, 4, 5, 6})) << "the run never wrote the pictures around the second";
    ASSERT_GE(service.picture_requests(2), 1);

    // Stopping must end within the minute even though the held transfer or the 30-second wait is
    // still running.
    app_testing::ends_within_a_minute([this] { workers.stop_all(); });
    // A picture cut off by a stop leaves no file at all, unlike a failed picture, which leaves an
    // empty one.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"1.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg"}));
    // The second picture never arrived, so the captions stop at the first.
    EXPECT_EQ(view.values_of(Control::标签3).back(), Text("正在下载  1/6"));
    // A single request shows the stop ended the wait between tries rather than sitting it out and
    // trying again.
    EXPECT_EQ(service.picture_requests(2), 1);
}

INSTANTIATE_TEST_SUITE_P(Requests, StoppingSideBySide, testing::Values(
    StopCase{"stalled_mid_body",
             {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial", Ending::hold_open}},
    StopCase{"waiting_to_be_tried_again",
             status_reply("HTTP/1.1 503 Service Unavailable", {"Retry-After: 30"})}),
    [](const testing::TestParamInfo<StopCase>& c) { return c.param.name; });

} // namespace
} // namespace fernwick
