/*
 * Runs whole downloads against the fake service and checks the numbered files, the writes the
 * recording view saw, and its reports. Most tests go in the same order: set the album on the
 * service, identify with the view's address, start a run on the workers, then wait for them or
 * stop them. The cases cover an empty list, failed and malformed entries, files left by an earlier
 * run, a folder that does not exist, a new identification during a run, stopping mid-transfer, and
 * two runs over one list.
 */
#include "app/download.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>

#include "app/identification.h"
#include "fake_service.h"
#include "recording_view.h"
#include "test_support/eventually.h"
#include "test_support/scratch_folder.h"

namespace fernwick {
namespace {

using app_testing::FakeService;
using testing_support::http_response;
using testing_support::RecordingView;
using testing_support::ScratchFolder;
using testing_support::ViewWrite;
namespace fs = std::filesystem;

std::string file_content(const fs::path& path)
{
    // A missing file reads as an empty string, just as an empty file does, so tests that must tell
    // the two apart use fs::exists.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Download : public testing::Test {
protected:
    // Stopping here keeps a run from outliving the view and state when a test fails before it
    // waits.
    ~Download() override { workers.stop_all(); }

    // Identification for the address in the box, then a whole run.
    void identify_and_download()
    {
        identify_uploader(*state, view);
        start_download(*state, view, workers);
        workers.wait_all();
    }

    // The writes from the start of the download on.
    std::vector<ViewWrite> download_writes() const
    {
        std::vector<ViewWrite> all = view.writes();
        // If the run never started, find returns end and the result is empty.
        auto start = std::find(all.begin(), all.end(), ViewWrite{"高级选择夹1", "1"});
        return {start, all.end()};
    }

    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    RecordingView view{"https://space.bilibili.com/777", folder};
    DownloadWorkers workers;
};

TEST_F(Download, WritesEveryPictureAsANumberedFileAndShowsProgress)
{
    // Two posts of 3 and 2 pictures; the pictures are numbered 1 to 5 across both posts.
    service.set_album({3, 2});
    identify_and_download();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(file_content(folder / (std::to_string(i) + ".jpg")), FakeService::picture_bytes(i)) << i;
    // Each picture moves the progress bar by 100/5 = 20, from 20 after picture 1 up to 100 after
    // picture 5.
    EXPECT_EQ(download_writes(), (std::vector<ViewWrite>{{"高级选择夹1", "1"},
                                                         {"标签3", "正在下载  1/5"},
                                                         {"标签3", "正在下载  1/5"},
                                                         {"进度条1", "20"},
                                                         {"标签3", "正在下载  2/5"},
                                                         {"进度条1", "40"},
                                                         {"标签3", "正在下载  3/5"},
                                                         {"进度条1", "60"},
                                                         {"标签3", "正在下载  4/5"},
                                                         {"进度条1", "80"},
                                                         {"标签3", "正在下载  5/5"},
                                                         {"进度条1", "100"},
                                                         {"高级选择夹1", "0"},
                                                         {"标签3", "下载完毕  5"}}));
    // The same news in numbers, for readers that must not parse a caption.
    EXPECT_EQ(view.reports(), (std::vector<std::string>{"identifying", "found 5", "identified", "downloading 5",
                                                        "picture 1/5", "picture 2/5", "picture 3/5", "picture 4/5",
                                                        "picture 5/5", "saved 5/5"}));
}

TEST_F(Download, AnEmptyListEndsAtOnce)
{
    // No identification was done, so the list is empty and the captions carry an empty count after
    // "1/" and after the closing text.
    start_download(*state, view, workers);
    workers.wait_all();
    EXPECT_EQ(view.writes(), (std::vector<ViewWrite>{{"高级选择夹1", "1"},
                                                     {"标签3", "正在下载  1/"},
                                                     {"高级选择夹1", "0"},
                                                     {"标签3", "下载完毕  "}}));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(Download, FailedAndMissingPicturesGiveEmptyFiles)
{
    // The middle entry has no img_src, and picture 1 answers 404.
    service.set_api_response(app_testing::kAlbumPath,
                             {FakeService::reply(R"({"items":[{"pictures":[{"img_src":")" + service.picture_url(1)
                                                 + R"("},{"x":1},{"img_src":")" + service.picture_url(3) + R"("}]}]})")});
    service.set_picture(1, {http_response("HTTP/1.1 404 Not Found", {"Content-Type: text/html"}, "<h1>gone</h1>")});
    service.set_picture(3, {http_response("HTTP/1.1 200 OK", {}, "third")});
    identify_and_download();
    EXPECT_EQ(file_content(folder / "1.jpg"), "");
    // The entry without an address still takes number 2, so the file names keep to album order;
    // the closing caption counts 1 saved of 3.
    EXPECT_EQ(file_content(folder / "2.jpg"), "");
    EXPECT_EQ(file_content(folder / "3.jpg"), "third");
    EXPECT_EQ(view.values_of(Control::标签3).back(), Text("下载完毕  1/3"));
    EXPECT_EQ(view.reports().back(), "saved 1/3");
}

TEST_F(Download, FilesOfALongerEarlierRunStay)
{
    // Longer than the new picture, so only emptying the file first leaves it whole.
    std::ofstream(folder / "1.jpg") << std::string(100000, 'o');
    // The new album has only two pictures, so 3.jpg is not touched.
    std::ofstream(folder / "3.jpg") << "old three";
    service.set_album({2});
    identify_and_download();
    EXPECT_EQ(file_content(folder / "1.jpg"), FakeService::picture_bytes(1));
    EXPECT_EQ(file_content(folder / "3.jpg"), "old three");
}

TEST_F(Download, AnUnwritableFolderSkipsTheFilesAndStillEnds)
{
    // The folder does not exist, and the run must not create it; no file is saved, so the caption
    // ends at 0/2.
    RecordingView elsewhere{"777", folder / "missing"};
    service.set_album({2});
    identify_uploader(*state, elsewhere);
    start_download(*state, elsewhere, workers);
    workers.wait_all();
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_EQ(elsewhere.values_of(Control::标签3).back(), Text("下载完毕  0/2"));
}

TEST_F(Download, IdentificationDuringARunLeavesTheRunAlone)
{
    // Forty pictures give the run time to still be working when the second identification comes.
    service.set_album({40});
    identify_uploader(*state, view);
    start_download(*state, view, workers);
    // A new address while the worker runs: the program's list is emptied and
    // refilled with another album, the run keeps its own.
    service.set_album({1});
    view.set_address("https://space.bilibili.com/888");
    identify_uploader(*state, view);
    workers.wait_all();
    // The program's list holds the new album of one, while files 1 to 40 carry the first album's
    // bytes. set_album({1}) leaves picture 1's reply as it was, since it has already been served.
    EXPECT_EQ(state->PictureUrlList.count(), 1);
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(file_content(folder / (std::to_string(i) + ".jpg")), FakeService::picture_bytes(i)) << i;
    const std::vector<Text> captions = view.values_of(Control::标签3);
    EXPECT_NE(std::find(captions.begin(), captions.end(), Text("下载完毕  40")), captions.end());
}

TEST_F(Download, StoppingOneAtATimeAbortsTheTransferAndWritesNothingMore)
{
    service.set_album({3});
    // The second picture announces more bytes than it sends and then stalls.
    service.set_picture(2, {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial", testing_support::Ending::hold_open});
    identify_uploader(*state, view);
    start_download(*state, view, workers, {.parallel = 1});
    // Wait until the worker is inside the stalled transfer.
    ASSERT_TRUE(testing_support::eventually(
        [&] { return fs::exists(folder / "1.jpg") && service.pictures().requests().size() >= 2; }))
        << "the worker never reached the second picture";

    const auto started = std::chrono::steady_clock::now();
    workers.stop_all();
    // Stopping ends the stalled transfer; it does not wait out the stall.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_FALSE(fs::exists(folder / "2.jpg"));
    EXPECT_FALSE(fs::exists(folder / "3.jpg"));
    EXPECT_NE(view.values_of(Control::标签3).back(), Text("下载完毕  3"));
}

TEST_F(Download, TwoRunsOverOneListWriteWholeFiles)
{
    service.set_album({20});
    identify_uploader(*state, view);
    // Two runs started back to back write the same twenty files; each file must end up whole, not
    // mixed or cut.
    start_download(*state, view, workers);
    start_download(*state, view, workers);
    workers.wait_all();
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(file_content(folder / (std::to_string(i) + ".jpg")), FakeService::picture_bytes(i)) << i;
}

} // namespace
} // namespace fernwick
