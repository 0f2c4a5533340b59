// Download runs beside other work: identification on the test thread (the
// program's GUI thread) while a worker runs, several workers over one list,
// and stopping while transfers are in progress. Built with the thread
// sanitizer, these show that none of it races.

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

#include "app/download.h"
#include "app/identification.h"
#include "fake_service.h"
#include "platform/text_rules.h"
#include "recording_view.h"
#include "test_support/eventually.h"
#include "test_support/scratch_folder.h"

namespace fernwick {
namespace {

using app_testing::FakeService;
using testing_support::http_response;
using testing_support::RecordingView;
using testing_support::ScratchFolder;

// The test view passed to runs, recording into a RecordingView. A run's
// last write (turning back to page 0) waits until the test lets it go, so
// the run is certainly still in progress during whatever the test does first.
class HeldEndView final : public MainWindowView {
public:
    explicit HeldEndView(RecordingView& recording) : recording_(recording) {}

    void set_caption(Control label, const Text& caption) override { recording_.set_caption(label, caption); }
    void set_picture(Control box, const ByteBuffer& image) override { recording_.set_picture(box, image); }
    void set_position(Control bar, int position) override { recording_.set_position(bar, position); }
    void set_page(Control tab, int page) override
    {
        if (page == 0) {
            std::unique_lock lock(mutex_);
            released_condition_.wait(lock, [this] { return released_; });
        }
        recording_.set_page(tab, page);
    }
    Text text(Control box) const override { return recording_.text(box); }
    std::filesystem::path path(Control box) const override { return recording_.path(box); }

    void release()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_condition_.notify_all();
    }

private:
    RecordingView& recording_;
    std::mutex mutex_;
    std::condition_variable released_condition_;
    bool released_ = false;
};

class DownloadConcurrency : public testing::Test {
protected:
    ~DownloadConcurrency() override
    {
        held.release();
        workers.stop_all();
    }

    // Every picture 1..count is on disk with exactly its bytes.
    void expect_whole_files(int count) const
    {
        for (int i = 1; i <= count; ++i)
            EXPECT_EQ(folder.content(std::to_string(i) + ".jpg"), FakeService::large_picture_bytes(i)) << "picture " << i;
    }

    int captions_equal_to(const Text& caption) const
    {
        const std::vector<Text> captions = view.values_of(Control::标签3);
        return static_cast<int>(std::count(captions.begin(), captions.end(), caption));
    }

    // Waits, within a bound, until the picture server has seen `count`
    // requests for picture `number`.
    bool picture_requested(int number, std::size_t count)
    {
        return testing_support::eventually(
            [&] { return static_cast<std::size_t>(service.picture_requests(number)) >= count; });
    }

    ScratchFolder folder;
    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    RecordingView view{"https://space.bilibili.com/777", folder.path()};
    HeldEndView held{view};
    DownloadWorkers workers;
};

TEST_F(DownloadConcurrency, ARunSurvivesAThousandAddressChanges)
{
    service.set_large_album(60);
    identify_uploader(*state, held);
    start_download(*state, held, workers);

    // The address box changes a thousand times while the run goes on; each
    // change empties the program's list and refills it from an album of one
    // to three pictures.
    constexpr int kChanges = 1000;
    for (int i = 1; i <= kChanges; ++i) {
        service.set_album_on_kept_connections(i % 3 + 1);
        view.set_address(Text("https://space.bilibili.com/" + std::to_string(i) + "?from=search"));
        identify_uploader(*state, held);
    }
    held.release();
    workers.wait_all();

    expect_whole_files(60);
    const Text finished("下载完毕  60");
    EXPECT_EQ(captions_equal_to(finished), 1);
    EXPECT_EQ(state->uploader_id, Text(std::to_string(kChanges)));
    ASSERT_EQ(state->PictureUrlList.count(), kChanges % 3 + 1);
    for (int i = 1; i <= state->PictureUrlList.count(); ++i)
        EXPECT_EQ(state->PictureUrlList.at(i), Text(service.picture_url(i))) << i;
}

TEST_F(DownloadConcurrency, SeveralRunsOverOneListEachFinishWithWholeFiles)
{
    service.set_large_album(24);
    identify_uploader(*state, view);
    constexpr int kRuns = 4;
    for (int run = 0; run < kRuns; ++run)
        start_download(*state, view, workers);
    workers.wait_all();

    expect_whole_files(24);
    EXPECT_EQ(folder.names().size(), 24u);
    // Every run ends; a picture whose file another run held at that moment
    // counts as not saved by this one ("下载完毕  23/24"), so the counts vary.
    const std::vector<Text> captions = view.values_of(Control::标签3);
    EXPECT_EQ(std::count_if(captions.begin(), captions.end(),
                            [](const Text& caption) { return text::find(caption, "下载完毕  ") == 1; }),
              kRuns);
}

TEST_F(DownloadConcurrency, StoppingSeveralStalledRunsWritesNothingMore)
{
    service.set_large_album(4);
    // Pictures 2 to 4 announce more bytes than they send and then stall. A
    // run passes over a picture another run is fetching, so the three runs,
    // one picture at a time, stall on one of them each.
    const testing_support::ScriptedResponse stalled{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial",
                                                    testing_support::Ending::hold_open};
    for (int i = 2; i <= 4; ++i)
        service.set_picture(i, stalled);
    identify_uploader(*state, view);
    constexpr int kRuns = 3;
    for (int run = 0; run < kRuns; ++run)
        start_download(*state, view, workers, {.parallel = 1});
    for (int i = 2; i <= 4; ++i)
        ASSERT_TRUE(picture_requested(i, 1)) << "no run reached stalled picture " << i;

    workers.stop_all();
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"1.jpg"}));
    EXPECT_EQ(folder.content("1.jpg"), FakeService::large_picture_bytes(1));
    const Text finished("下载完毕  4");
    EXPECT_EQ(captions_equal_to(finished), 0);

    // Transfers are allowed again: a later run over a served album completes.
    for (int i = 2; i <= 4; ++i)
        service.set_picture(i, {http_response("HTTP/1.1 200 OK", {}, FakeService::large_picture_bytes(i))});
    start_download(*state, view, workers);
    workers.wait_all();
    expect_whole_files(4);
    EXPECT_EQ(captions_equal_to(finished), 1);
}

TEST_F(DownloadConcurrency, StoppingRunsAtAnyPointLeavesOnlyWholeFiles)
{
    service.set_large_album(30);
    identify_uploader(*state, view);
    for (int run = 0; run < 3; ++run)
        start_download(*state, view, workers);
    ASSERT_TRUE(picture_requested(2, 1));

    workers.stop_all();
    // Whatever was written before the stop is whole; the rest is absent.
    for (const std::string& name : folder.names()) {
        const int number = std::stoi(name);
        EXPECT_EQ(folder.content(name), FakeService::large_picture_bytes(number)) << name;
    }
}

} // namespace
} // namespace fernwick
