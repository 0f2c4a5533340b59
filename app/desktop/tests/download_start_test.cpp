// "开始下载" in the window, from the press to the last caption: a save folder
// that cannot take the pictures is told before any request, files the run
// would replace that are not its uploader's own are asked about once, and
// the last caption says how many pictures were saved.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "fake_service.h"
#include "platform/text_rules.h"
#include "test_support/http_server.h"
#include "test_support/printing.h"
#include "test_support/scratch_folder.h"
#include "test_support/tmpfs_mount.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakeService;
using platform::ui::testing::ModalKind;
using platform::ui::testing::ModalWatch;
using platform::ui::testing::ModalWindow;
using platform::ui::testing::press_in_next_message_box;
using platform::ui::testing::process_events_until;
using testing_support::http_response;
namespace fs = std::filesystem;

// Each test gets a fake service with a profile and an album the tests count as three pictures
// (picture_requests_up_to(3), "下载完毕  3"), with the save box pointing at a scratch folder of its
// own.
class DownloadStart : public DesktopTest {
protected:
    DownloadStart()
    {
        service.set_profile("Fern");
        service.set_album({3});
        set_folder(folder.path());
    }
    // Stopping the workers in the destructor body runs before any member is destroyed, so no run
    // still uses the window, state or service as they go.
    ~DownloadStart() override { workers.stop_all(); }

    // The content "the user's own" is what the cancel cases later expect to find unchanged.
    void put_own_file(const char* name) { std::ofstream(folder.path() / name) << "the user's own"; }

    // An earlier download of the album into the same folder, by the window itself.
    void download_earlier(const std::string& uploader)
    {
        // An ASSERT inside this void helper only returns from the helper; the calling test goes on
        // after a failure.
        identify(uploader);
        press_start();
        ASSERT_EQ(caption("标签3"), Text("下载完毕  3"));
    }

    void set_folder(const fs::path& save_folder) { controls().edit_box("编辑框2").set_path(save_folder); }
    platform::ui::Window& controls() { return window.window(); }
    Text caption(const Text& label) { return controls().label(label).caption(); }

    void identify(const std::string& uploader)
    {
        controls().edit_box("编辑框1").set_text(Text("https://space.bilibili.com/" + uploader));
        // Identification is expected to be complete by the time set_text returns, with no event
        // processing in between.
        ASSERT_EQ(caption("标签1"), Text("识别完毕"));
    }

    // Presses "开始下载" and, when a run started, waits for its last caption.
    void press_start()
    {
        controls().button("按钮2").click();
        // text::find gives 1 when the caption starts with the text and -1 when the text is absent.
        // A refused start leaves 标签3 on its found count, so the helper does not wait.
        if (text::find(caption("标签3"), "正在下载") == 1) {
            ASSERT_TRUE(process_events_until([&] { return text::find(caption("标签3"), "下载完毕") == 1; }));
        }
    }

    // Counts requests for pictures 1 to 3 only, so a request for another number does not change
    // it.
    int picture_requests() const { return service.picture_requests_up_to(3); }

    testing_support::ScratchFolder folder;
    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    // Zero intervals let a run go through its pictures without pausing between them.
    MainWindow window{*state, workers, {.interval_milliseconds = 0, .risk_wait_milliseconds = 0}};
};

struct EndCase {
    std::string name;
    std::vector<int> failing; // pictures answered 404
    const char* last_caption;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class HonestEnd : public DownloadStart, public testing::WithParamInterface<EndCase> {};

// For example, failing {2} answers picture 2 with 404, so only two of three are saved and the
// caption reads "下载完毕  2/3". With every picture saved, only the count is shown.
TEST_P(HonestEnd, TheLastCaptionCountsWhatWasSaved)
{
    for (int number : GetParam().failing)
        service.set_picture(number, {http_response("HTTP/1.1 404 Not Found", {}, "gone")});
    identify("777");
    press_start();
    EXPECT_EQ(caption("标签3"), Text(GetParam().last_caption));
    // Page 0 of the tab control is expected again once the run has ended.
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, HonestEnd, testing::Values(
    EndCase{"every_picture_saved", {}, "下载完毕  3"},
    EndCase{"one_picture_not_found", {2}, "下载完毕  2/3"},
    EndCase{"no_picture_saved", {1, 2, 3}, "下载完毕  0/3"}),
    [](const testing::TestParamInfo<EndCase>& c) { return c.param.name; });

enum class Place { missing, file, read_only, empty_box };

struct FolderCase {
    std::string name;
    Place place;
    const char* told; // the message box's text above the folder's path
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnusableFolderAtStart : public DownloadStart, public testing::WithParamInterface<FolderCase> {};

TEST_P(UnusableFolderAtStart, IsToldInAMessageBoxAndNothingIsRequested)
{
    const FolderCase& c = GetParam();
    fs::path save_folder = folder.path() / "album";
    // The mount is kept for the whole test so the folder stays read-only until the checks are
    // done.
    std::unique_ptr<testing_support::TmpfsMount> mount;
    if (c.place == Place::file) {
        std::ofstream(save_folder) << "a file";
    } else if (c.place == Place::read_only) {
        fs::create_directory(save_folder);
        // Mounts a read-only tmpfs of 1m over the new folder. Where mounting is refused, the case
        // is skipped instead of failing.
        mount = std::make_unique<testing_support::TmpfsMount>(save_folder, true, "1m");
        if (!mount->mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(mount->error());
    } else if (c.place == Place::empty_box) {
        // An empty path stands for an empty box. Its message then has no path line, as path_line
        // below shows.
        save_folder.clear();
    }
    set_folder(save_folder);
    identify("777");
    // Taken after identification, so the final comparison shows the refused start wrote nothing
    // into the scratch folder.
    const std::vector<std::string> names_before = folder.names();

    // Records every modal window opened while press_start runs; exactly one, the message box, is
    // expected.
    ModalWatch modals;
    press_start();

    ASSERT_EQ(modals.seen().size(), 1u);
    const ModalWindow& box = modals.seen().front();
    EXPECT_EQ(box.kind, ModalKind::message_box);
    EXPECT_EQ(box.title, Text("无法开始下载"));
    EXPECT_EQ(box.owner_title, Text("Fernwick"));
    // The message is the told text, then a newline and the folder, for example "保存文件夹不存在："
    // followed by "\n" and the path ending in "/album".
    const Text path_line = save_folder.empty() ? Text() : Text("\n" + save_folder.string());
    EXPECT_EQ(box.message, Text(c.told) + path_line);
    EXPECT_EQ(picture_requests(), 0);
    // The caption still shows the found count of 3, which means no run began.
    EXPECT_EQ(caption("标签3"), Text("发现图片  3"));
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 0);
    EXPECT_EQ(folder.names(), names_before);
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableFolderAtStart, testing::Values(
    FolderCase{"missing", Place::missing, "保存文件夹不存在："},
    FolderCase{"a_file", Place::file, "保存位置不是文件夹："},
    FolderCase{"read_only", Place::read_only, "保存文件夹无法写入："},
    FolderCase{"empty_box", Place::empty_box, "没有选择保存文件夹。"}),
    [](const testing::TestParamInfo<FolderCase>& c) { return c.param.name; });

// What is in the save folder before the press.
enum class Earlier {
    nothing,
    other_names,             // the user's files, named like no picture of the run
    own_picture_name,        // the user's file named like picture 2
    same_uploader,           // the same uploader's download
    same_uploader_spelled_otherwise, // the same, into the folder as "FOLDER/./"
    another_uploader,        // another uploader's download
};

struct ReplaceCase {
    std::string name;
    Earlier earlier;
    const char* answer;     // the button pressed when asked; nullptr: no question may come
    bool pictures_written;  // the run went ahead
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplacementQuestion : public DownloadStart, public testing::WithParamInterface<ReplaceCase> {
protected:
    // Sets up the save folder's contents before the identification the test checks. Downloads made
    // here already make picture requests.
    void prepare(Earlier earlier)
    {
        switch (earlier) {
        case Earlier::nothing:
            return;
        case Earlier::other_names:
            put_own_file("4.jpg");
            put_own_file("1.png");
            return;
        case Earlier::own_picture_name:
            put_own_file("2.jpg");
            return;
        case Earlier::same_uploader:
            download_earlier("777");
            return;
        case Earlier::same_uploader_spelled_otherwise:
            // The earlier download is recorded under the folder spelled with "/./" and a trailing
            // separator. The box is then set back to the plain path, so the record has to match
            // the folder whatever its spelling.
            set_folder(folder.path() / "." / "");
            download_earlier("777");
            set_folder(folder.path());
            return;
        case Earlier::another_uploader:
            download_earlier("888");
            return;
        }
    }
};

TEST_P(ReplacementQuestion, IsAskedOnceBeforeFilesNotOfTheSameUploaderAreReplaced)
{
    const ReplaceCase& c = GetParam();
    prepare(c.earlier);
    identify("777");
    // Taken after prepare, because earlier downloads have already asked for pictures.
    const int requests_before = picture_requests();

    std::vector<ModalWindow> asked;
    std::unique_ptr<ModalWatch> unexpected;
    // With an answer, the next message box gets that button pressed and is recorded. Without one,
    // the watch catches any box that appears, and the unique_ptr keeps it alive only in that
    // branch.
    if (c.answer)
        press_in_next_message_box(c.answer, [&asked](const ModalWindow& box) { asked.push_back(box); });
    else
        unexpected = std::make_unique<ModalWatch>();
    press_start();

    if (c.answer) {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, Text("替换文件"));
        EXPECT_EQ(asked[0].buttons, (std::vector<Text>{"替换", "取消"}));
        EXPECT_EQ(asked[0].owner_title, Text("Fernwick"));
        // A result of -1 would mean the folder's path is absent from the question.
        EXPECT_NE(text::find(asked[0].message, Text(folder.path().string())), -1) << "the folder is named";
    } else {
        // gtest evaluates the streamed message only when the expectation fails, so front() is
        // never called on an empty list.
        EXPECT_TRUE(unexpected->seen().empty()) << "asked: " << testing_support::escaped(unexpected->seen().front().message.view());
    }
    if (c.pictures_written) {
        EXPECT_EQ(caption("标签3"), Text("下载完毕  3"));
        for (int number = 1; number <= 3; ++number)
            EXPECT_EQ(folder.content(std::to_string(number) + ".jpg"), FakeService::picture_bytes(number)) << number;
    } else {
        // After 取消 no picture is requested, the caption stays on the found count, and the user's
        // 2.jpg keeps its content.
        EXPECT_EQ(picture_requests(), requests_before);
        EXPECT_EQ(caption("标签3"), Text("发现图片  3"));
        EXPECT_EQ(folder.content("2.jpg"), "the user's own");
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, ReplacementQuestion, testing::Values(
    ReplaceCase{"an_empty_folder", Earlier::nothing, nullptr, true},
    // Files beyond the album's numbers, or of another kind, are no picture of this run.
    ReplaceCase{"only_other_names", Earlier::other_names, nullptr, true},
    ReplaceCase{"the_users_file_kept", Earlier::own_picture_name, "取消", false},
    ReplaceCase{"the_users_file_replaced", Earlier::own_picture_name, "替换", true},
    ReplaceCase{"the_same_uploaders_earlier_download", Earlier::same_uploader, nullptr, true},
    // The record is the folder's however the box spells it.
    ReplaceCase{"the_same_uploader_into_the_folder_spelled_otherwise", Earlier::same_uploader_spelled_otherwise,
                nullptr, true},
    ReplaceCase{"another_uploaders_earlier_download", Earlier::another_uploader, "替换", true}),
    [](const testing::TestParamInfo<ReplaceCase>& c) { return c.param.name; });

// The second press for the same uploader into the same folder opens no box at all and still saves
// all three pictures.
TEST_F(DownloadStart, AQuestionAnsweredWithReplaceIsNotAskedAgainForThatUploader)
{
    std::ofstream(folder.path() / "1.jpg") << "the user's own";
    identify("777");
    std::vector<ModalWindow> asked;
    press_in_next_message_box("替换", [&asked](const ModalWindow& box) { asked.push_back(box); });
    press_start();
    ASSERT_EQ(asked.size(), 1u);

    ModalWatch modals;
    press_start();
    EXPECT_TRUE(modals.seen().empty());
    EXPECT_EQ(caption("标签3"), Text("下载完毕  3"));
}

} // namespace
} // namespace fernwick::desktop
