/*
 * Drives MainWindow through its platform::ui::Window and checks captions and look at start,
 * identifying an uploader from an address, downloading an album into the save folder, the update
 * notice, the folder picker, save folders named outside code page 936, closing mid-download, and
 * where the save folder starts. Each fixture builds a FakeService, an AppState and DownloadWorkers
 * before the window. Work that finishes later is awaited with process_events_until, and ASSERT
 * stops the test if a wait fails. Downloaded files are read back with file_content and compared
 * with FakeService::picture_bytes.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "desktop/artwork.h"
#include "desktop_fixture.h"
#include "fake_service.h"
#include "picture_posts_fake.h"
#include "test_support/http_server.h"
#include "test_support/printing.h"
#include "test_support/scratch_folder.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakeService;
using platform::ui::testing::choose_in_next_folder_picker;
using platform::ui::testing::close_next_modal;
using platform::ui::testing::ModalKind;
using platform::ui::testing::ModalWindow;
using platform::ui::testing::process_events_until;
using testing_support::http_response;
using testing_support::ScratchFolder;
namespace fs = std::filesystem;

// Reads the file whole in binary mode. A file that cannot be opened gives an empty string, so the
// comparison that follows fails instead of throwing.
std::string file_content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MainWindowTest : public DesktopTest {
protected:
    // The avatar at /face.png is served as the program's own icon bytes with an image/png header,
    // so 图片框3 gets a picture it can decode. 编辑框2 is pointed at the scratch folder so downloads
    // land there.
    MainWindowTest()
    {
        // The avatar is a real picture, so the box can show it.
        const auto icon = program_icon();
        service.pictures().respond("/face.png", {http_response("HTTP/1.1 200 OK", {"Content-Type: image/png"},
                                                               std::string(icon.begin(), icon.end()))});
        service.set_profile("Fern");
        window.window().edit_box("编辑框2").set_text(Text(folder.string()));
    }

    platform::ui::Window& controls() { return window.window(); }
    Text caption(const Text& label) { return controls().label(label).caption(); }

    // scratch must stay above folder, which is initialised from scratch.path(); members are
    // initialised in declaration order, and window comes last because it is built on *state and
    // workers.
    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    // Both millisecond settings are 0 here, while the keys and waiting fixtures take the defaults.
    MainWindow window{*state, workers, {.interval_milliseconds = 0, .risk_wait_milliseconds = 0}};
};

// Only 图片框1 has a picture at start; 图片框3 stays empty until an uploader is identified.
TEST_F(MainWindowTest, StartsWithTheDesignTexts)
{
    EXPECT_EQ(controls().caption(), Text("Fernwick"));
    EXPECT_EQ(caption("标签1"), Text(" 等待URL输入"));
    EXPECT_EQ(caption("标签2"), Text("请输入URL地址"));
    EXPECT_EQ(caption("标签3"), Text("还没发现图片  0"));
    EXPECT_EQ(controls().button("按钮2").caption(), Text("开始下载"));
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 0);
    EXPECT_EQ(controls().progress_bar("进度条1").position(), 0);
    EXPECT_FALSE(controls().picture_box("图片框3").has_picture());
    EXPECT_TRUE(controls().picture_box("图片框1").has_picture());
}

TEST_F(MainWindowTest, IsAnOrdinaryApplicationWindow)
{
    const platform::ui::testing::WindowLook look = platform::ui::testing::look_of(controls());
    EXPECT_TRUE(look.application_window);
    EXPECT_TRUE(look.minimisable);
    EXPECT_TRUE(look.has_icon);
    // An empty owner_title means the window has no owner window.
    EXPECT_EQ(look.owner_title, Text());
}

TEST_F(MainWindowTest, TheAddressKeepsClearOfTheStatusOnTheBox)
{
    EXPECT_TRUE(platform::ui::testing::text_clear_of(controls(), "编辑框1", "标签1"));
}

// Captions the window's labels must show without losing a character: counts
// whole in their label or beside it, names cut at a character with "…" and
// whole in the tooltip.
struct CaptionCase {
    const char* name;
    Control label;
    const char* caption;
    // With shown null, the label must show the caption whole with no tooltip; otherwise it shows
    // shown and the tooltip holds the whole caption (see the two checks in the test).
    const char* shown; // null: the caption itself
    friend void PrintTo(const CaptionCase& c, std::ostream* os) { *os << testing_support::escaped(c.name); }
};

class CaptionsThatFit : public MainWindowTest, public testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionsThatFit, ShowEveryCharacter)
{
    const CaptionCase& c = GetParam();
    // The caption is set through the view by Control and read back by control_name, so the label
    // keeps the whole text even when it shows less of it.
    window.view().set_caption(c.label, c.caption);
    const platform::ui::testing::LabelLook look = platform::ui::testing::look_of_label(controls(), control_name(c.label));
    EXPECT_EQ(caption(control_name(c.label)), Text(c.caption));
    EXPECT_EQ(look.shown, Text(c.shown ? c.shown : c.caption));
    EXPECT_EQ(look.tooltip, Text(c.shown ? c.caption : ""));
    EXPECT_TRUE(look.fits);
}

// Counts of four and five digits stay whole. "蕨影相册的一位非常高产的作者" is cut after six characters and
// "Fern蕨影Fern蕨影Fern蕨影" after ten (Fern, 蕨影, Fern), each cut at a character boundary followed by
// "…".
INSTANTIATE_TEST_SUITE_P(
    Labels, CaptionsThatFit,
    testing::Values(CaptionCase{"DownloadProgressOfFourDigits", Control::标签3, "正在下载  1102/1500", nullptr},
                    CaptionCase{"FoundFourDigits", Control::标签3, "发现图片  1500", nullptr},
                    CaptionCase{"FinishedFiveDigits", Control::标签3, "下载完毕  12000", nullptr},
                    CaptionCase{"LongStatus", Control::标签1, "正在识别正在识别", nullptr},
                    CaptionCase{"ShortName", Control::标签5, "Fern", nullptr},
                    CaptionCase{"LongChineseName", Control::标签5, "蕨影相册的一位非常高产的作者", "蕨影相册的一…"},
                    CaptionCase{"LongMixedName", Control::标签5, "Fern蕨影Fern蕨影Fern蕨影", "Fern蕨影Fern…"}),
    [](const testing::TestParamInfo<CaptionCase>& param) { return std::string(param.param.name); });

// This build carries no skin engine it could run: the window keeps skin 8's
// light form, as the engine would have been handed it, and calls nothing.
TEST_F(MainWindowTest, CreationKeepsSkinEightInItsLightFormWithoutAnEngine)
{
    // Construction alone decides this: the module handle stays 0 while skin_data holds the bytes.
    // The ASSERT on the size keeps the four-byte read below within the buffer.
    EXPECT_EQ(state->skin_module.module(), 0u);
    ASSERT_EQ(state->skin_data.size(), 3687u);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(state->skin_data.data()), 4), ".SHE");
}

TEST_F(MainWindowTest, PastingASpaceAddressIdentifiesTheUploader)
{
    // Album counts add up: {2, 1} gives the 3 in "发现图片  3".
    service.set_album({2, 1});
    std::vector<Text> status;
    // The callback records every caption as it is written, so the passing "正在识别" is caught even
    // though it is replaced before set_text returns.
    controls().label("标签1").on_caption_written([&status](const Text& caption) { status.push_back(caption); });
    // Setting the text alone starts identification; the uploader id 777 comes from the path, and
    // the query string does not affect it.
    controls().edit_box("编辑框1").set_text("https://space.bilibili.com/777?from=search");
    EXPECT_EQ(status, (std::vector<Text>{"正在识别", "识别完毕"}));
    EXPECT_TRUE(controls().picture_box("图片框3").has_picture());
    EXPECT_EQ(caption("标签5"), Text("Fern"));
    EXPECT_EQ(caption("标签3"), Text("发现图片  3"));
    EXPECT_EQ(state->uploader_id, Text("777"));
}

TEST_F(MainWindowTest, StartDownloadWritesTheAlbumAndShowsProgress)
{
    // {3, 1} makes four pictures, so each written picture moves the bar by 100 / 4 = 25.
    service.set_album({3, 1});
    controls().edit_box("编辑框1").set_text("https://space.bilibili.com/777");
    std::vector<int> pages;
    std::vector<int> positions;
    // Each write to 标签3 records the page and the bar at that moment: six writes, the first two at
    // 0, then 25, 50, 75, and 4 × 25 = 100 on the last one, when the tab control is back on page
    // 0.
    controls().label("标签3").on_caption_written([&](const Text&) {
        pages.push_back(controls().tab_control("高级选择夹1").page());
        positions.push_back(controls().progress_bar("进度条1").position());
    });
    // The click switches to page 1 before it returns; the rest of the download is awaited.
    controls().button("按钮2").click();
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 1);
    ASSERT_TRUE(process_events_until([&] { return caption("标签3") == Text("下载完毕  4"); }));
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 0);
    EXPECT_EQ(controls().progress_bar("进度条1").position(), 100);
    // Each caption after a written picture sees the bar of the picture before it.
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 25, 50, 75, 100}));
    EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 1, 1, 0}));
    // Pictures are written as 1.jpg to 4.jpg, numbered across the whole album.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(file_content(folder / (std::to_string(i) + ".jpg")), FakeService::picture_bytes(i)) << i;
}

TEST_F(MainWindowTest, AnEmptyAlbumHandsOverToThePostsWithoutHoldingTheWindow)
{
    app_testing::PicturePostsFake posts{service};
    // With an empty album, identification falls back to the posts fake.
    service.set_album({});
    // The first uploader's listing never comes: its search is still running when the address changes.
    posts.set_listing_page("111", "", {"HTTP/1.1 200 OK\r\n", testing_support::Ending::hold_open});
    posts.set_posts("222", {{{"222001", {service.picture_url(1), service.picture_url(2)}, {}}}});
    for (int number : {1, 2})
        service.set_picture(number, {http_response("HTTP/1.1 200 OK", {}, FakeService::picture_bytes(number))});

    controls().edit_box("编辑框1").set_text("https://space.bilibili.com/111");
    EXPECT_EQ(caption("标签1"), Text("正在识别"));
    // Once the posts fake has a source target, 111's search has started; the status still at
    // "正在识别" shows it has not finished.
    ASSERT_TRUE(process_events_until([&] { return !posts.source_targets().empty(); }));
    EXPECT_EQ(caption("标签1"), Text("正在识别"));

    // A new address while 111's listing hangs: 222 is identified from its one post with two
    // picture URLs.
    controls().edit_box("编辑框1").set_text("https://space.bilibili.com/222");
    ASSERT_TRUE(process_events_until([&] { return caption("标签1") == Text("识别完毕"); }));
    EXPECT_EQ(caption("标签3"), Text("发现图片  2"));
    EXPECT_EQ(caption("标签5"), Text("Fern")) << "the profile's name stays";

    // The download takes the pictures from the posts' URLs served above.
    controls().button("按钮2").click();
    ASSERT_TRUE(process_events_until([&] { return caption("标签3") == Text("下载完毕  2"); }));
    EXPECT_EQ(file_content(folder / "2.jpg"), FakeService::picture_bytes(2));
}

TEST_F(MainWindowTest, AnUploaderWithoutPicturesAnywhereEndsAsBefore)
{
    app_testing::PicturePostsFake posts{service};
    service.set_album({});
    // One page with nothing on it, so neither the album nor the posts give a picture.
    posts.set_posts("333", {{}});
    std::vector<Text> status;
    controls().label("标签1").on_caption_written([&status](const Text& caption) { status.push_back(caption); });
    controls().edit_box("编辑框1").set_text("https://space.bilibili.com/333");
    // Here identification finishes asynchronously (unlike the album-only case above), so the test
    // waits for both status captions.
    ASSERT_TRUE(process_events_until([&] { return status.size() == 2; }));
    EXPECT_EQ(status, (std::vector<Text>{"正在识别", "识别完毕"}));
    EXPECT_EQ(caption("标签3"), Text("发现图片  0"));
    EXPECT_EQ(caption("标签5"), Text("Fern"));
}

TEST_F(MainWindowTest, CheckForUpdatesShowsOnlyTheNotice)
{
    std::optional<ModalWindow> seen;
    // The handler records the next modal and closes it, so click() returns.
    close_next_modal([&seen](const ModalWindow& modal) { seen = modal; });
    controls().button("按钮_打开关于作者窗口1").click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->kind, ModalKind::message_box);
    EXPECT_EQ(seen->title, Text("无效的操作"));
    EXPECT_TRUE(seen->title_fits);
    EXPECT_EQ(seen->owner_title, Text("Fernwick"));
    EXPECT_EQ(seen->message, Text("自动更新停用"));
    EXPECT_FALSE(seen->has_icon);
    // The toolkit's own OK, in the language of the program's captions.
    EXPECT_EQ(seen->buttons, std::vector<Text>{"确定"});
    // The notice changes nothing else: no request, and the status, count and folder keep their
    // start values.
    EXPECT_TRUE(service.api().requests().empty());
    EXPECT_EQ(caption("标签1"), Text(" 等待URL输入"));
    EXPECT_EQ(caption("标签3"), Text("还没发现图片  0"));
    EXPECT_EQ(controls().edit_box("编辑框2").text(), Text(folder.string()));
}

TEST_F(MainWindowTest, ACancelledFolderPickerLeavesTheSaveFolderAsItWas)
{
    std::optional<ModalWindow> seen;
    // Closing the picker without choosing acts as a cancel.
    close_next_modal([&seen](const ModalWindow& modal) { seen = modal; });
    controls().button("按钮1").click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->kind, ModalKind::folder_picker);
    EXPECT_EQ(seen->title, Text("选择存放位置/默认桌面"));
    EXPECT_EQ(seen->owner_title, Text("Fernwick"));
    // The picker opens at the current save folder.
    EXPECT_EQ(seen->folder, Text(folder.string()));
    EXPECT_TRUE(seen->folders_only);
    EXPECT_TRUE(seen->has_path_field);
    EXPECT_EQ(seen->buttons, (std::vector<Text>{"选择(&C)", "取消"}));
    EXPECT_EQ(controls().edit_box("编辑框2").text(), Text(folder.string()));
    // Both the text and the path of 编辑框2 are unchanged.
    EXPECT_EQ(controls().edit_box("编辑框2").path(), folder);
}

TEST_F(MainWindowTest, APickedFolderKeepsEveryCharacterOfItsName)
{
    // The name mixes a Latin letter outside code page 936, Hangul and an emoji; comparing native()
    // strings catches any lossy conversion.
    const fs::path picked = folder / u8"søren 사진 📷";
    fs::create_directory(picked);
    choose_in_next_folder_picker(picked);
    controls().button("按钮1").click();
    EXPECT_EQ(controls().edit_box("编辑框2").path().native(), picked.native());
}

// A save folder named in characters code page 936 cannot spell, or in ones it can.
struct FolderNameCase {
    const char* name;
    std::u8string folder;
    friend void PrintTo(const FolderNameCase& c, std::ostream* os) { *os << c.name; }
};

class SaveFolderSpelling : public MainWindowTest, public testing::WithParamInterface<FolderNameCase> {};

TEST_P(SaveFolderSpelling, TakesTheAlbumAsTheBoxSpellsIt)
{
    // Each case downloads into a subfolder with that name, set through set_path.
    const fs::path album = folder / GetParam().folder;
    fs::create_directory(album);
    controls().edit_box("编辑框2").set_path(album);
    service.set_album({2});
    // A bare id works as an address.
    controls().edit_box("编辑框1").set_text("777");
    controls().button("按钮2").click();
    ASSERT_TRUE(process_events_until([&] { return caption("标签3") == Text("下载完毕  2"); }));
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(file_content(album / (std::to_string(i) + ".jpg")), FakeService::picture_bytes(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(Folders, SaveFolderSpelling, testing::Values(
    FolderNameCase{"LatinLetterOutsideTheCodePage", u8"søren"},
    FolderNameCase{"Hangul", u8"사진"},
    FolderNameCase{"Emoji", u8"相册 📷"},
    FolderNameCase{"CodePage936", u8"画师 相册"}),
    [](const testing::TestParamInfo<FolderNameCase>& param) { return std::string(param.param.name); });

TEST_F(MainWindowTest, ClosingTheWindowDuringADownloadEndsCleanly)
{
    service.set_album({3});
    // The second picture announces more bytes than it sends and then stalls.
    service.set_picture(2, {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial", testing_support::Ending::hold_open});
    controls().edit_box("编辑框1").set_text("777");
    // Shown first, so the visible() check after close() tests a real change.
    controls().show();
    controls().button("按钮2").click();
    // The 1/3 caption shows picture 1 done; the third request shows picture 2 under way.
    ASSERT_TRUE(process_events_until([&] { return caption("标签3") == Text("正在下载  1/3"); }));
    ASSERT_TRUE(process_events_until([&] { return service.pictures().requests().size() >= 3; }));
    controls().close();
    EXPECT_FALSE(controls().visible());
    // Stops the workers before the checks, so nothing is still writing when they run.
    workers.stop_all();
    // The partial body of picture 2 leaves no 2.jpg, and the page stays 1 since the download never
    // finished.
    EXPECT_FALSE(fs::exists(folder / "2.jpg"));
    EXPECT_EQ(controls().tab_control("高级选择夹1").page(), 1);
}

// Where the save folder starts: the desktop folder, or home without one.
struct DesktopCase {
    const char* name;
    std::u8string home; // the home folder's name
    bool has_desktop_folder;
    const char* expected_below_home; // what follows the home folder in 编辑框2
    friend void PrintTo(const DesktopCase& c, std::ostream* os) { *os << testing_support::escaped(c.name); }
};

class SaveFolderAtStart : public DesktopTest, public testing::WithParamInterface<DesktopCase> {
protected:
    // HOME is saved, then pointed at a folder inside the scratch folder. XDG_CONFIG_HOME is unset,
    // so the start folder depends on HOME.
    SaveFolderAtStart()
    {
        if (const char* home = std::getenv("HOME"))
            saved_home_ = home;
        fs::create_directory(home_);
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    // Puts the saved HOME back after each case.
    ~SaveFolderAtStart() override
    {
        if (saved_home_)
            ::setenv("HOME", saved_home_->c_str(), 1);
    }

    ScratchFolder scratch_;
    // GetParam() can be used in a member initialiser because the fixture derives from
    // WithParamInterface; scratch_ is declared above, so it already exists.
    const fs::path home_ = scratch_.path() / GetParam().home;
    std::optional<std::string> saved_home_;
};

TEST_P(SaveFolderAtStart, EndsInASlash)
{
    if (GetParam().has_desktop_folder)
        fs::create_directory(home_ / "Desktop");
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    MainWindow window(*state, workers);
    // The expected path is the home folder plus the case's suffix, e.g. home + "/Desktop/";
    // comparing native() strings checks the trailing slash and every character of the home
    // folder's name.
    EXPECT_EQ(window.window().edit_box("编辑框2").path().native(), home_.native() + GetParam().expected_below_home);
}

INSTANTIATE_TEST_SUITE_P(Desktop, SaveFolderAtStart,
                         testing::Values(DesktopCase{"DesktopFolder", u8"home", true, "/Desktop/"},
                                         DesktopCase{"HomeWithoutDesktop", u8"home", false, "/"},
                                         DesktopCase{"HomeOutsideTheCodePage", u8"søren 사진 📷", true, "/Desktop/"}),
                         [](const testing::TestParamInfo<DesktopCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace fernwick::desktop
