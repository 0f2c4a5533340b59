// A download into a save folder that cannot take the pictures (missing,
// read-only, full): the run skips what it cannot write, keeps no picture
// half-written, ends telling how many it saved, and touches nothing beside
// the folder. The read-only and full folders are real file systems mounted
// for the test, since permissions do not stop the root user the tests run
// as in CI.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/download.h"
#include "app/identification.h"
#include "download_run.h"
#include "fake_service.h"
#include "recording_view.h"
#include "test_support/scratch_folder.h"
#include "test_support/tmpfs_mount.h"

namespace fernwick {
namespace {

using app_testing::FakeService;
using testing_support::http_response;
namespace fs = std::filesystem;

// Each picture takes 40 KiB, so a 64 KiB file system holds the first one whole and not the second.
std::string large_picture(int number)
{
    return std::string(40 * 1024, static_cast<char>('a' + number));
}

enum class Folder { missing, read_only, full };

struct SaveFolderCase {
    std::string name;
    Folder folder;
    // The folder's files afterwards and the picture each holds (0: empty);
    // nothing when the folder must not exist.
    std::optional<std::map<std::string, int>> files;
    const char* finished; // the last caption
};

void PrintTo(const SaveFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string case_name(const testing::TestParamInfo<SaveFolderCase>& info)
{
    return info.param.name;
}

class UnusableSaveFolder : public testing::TestWithParam<SaveFolderCase> {
protected:
    void SetUp() override
    {
        std::ofstream(parent.path() / "sibling.txt") << "left alone";
        if (GetParam().folder != Folder::missing) {
            fs::create_directory(album);
            const bool read_only = GetParam().folder == Folder::read_only;
            mount = std::make_unique<testing_support::TmpfsMount>(album, read_only, read_only ? "1m" : "64k");
            if (!mount->mounted())
                GTEST_SKIP() << "mounting a tmpfs is not permitted here (needs root or CAP_SYS_ADMIN): "
                             << std::strerror(mount->error());
        }
        parent_names = parent.names();
        parent_time = fs::last_write_time(parent.path());
        service.set_album({3});
        for (int number = 1; number <= 3; ++number)
            service.set_picture(number, {http_response("HTTP/1.1 200 OK", {}, large_picture(number))});
    }
    ~UnusableSaveFolder() override
    {
        workers.stop_all();
        app_state_release(state);
    }

    testing_support::ScratchFolder parent;
    const fs::path album = parent.path() / "album";
    std::unique_ptr<testing_support::TmpfsMount> mount; // unmounted before the scratch folder goes
    std::vector<std::string> parent_names;
    fs::file_time_type parent_time;
    FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    testing_support::RecordingView view{"https://space.bilibili.com/777", album};
    DownloadWorkers workers;
};

TEST_P(UnusableSaveFolder, SkipsWhatItCannotWriteAndTouchesNothingElse)
{
    identify_uploader(*state, view);
    // One picture after another, so that which of them meets the full disk is known.
    start_download(*state, view, workers, {.parallel = 1});
    app_testing::ends_within_a_minute([this] { workers.wait_all(); });

    EXPECT_EQ(view.values_of(Control::标签3).back(), Text(GetParam().finished));
    const std::optional<std::map<std::string, int>>& expected = GetParam().files;
    if (!expected) {
        EXPECT_FALSE(fs::exists(album));
    } else {
        std::vector<std::string> expected_names;
        for (const auto& [name, picture] : *expected) {
            expected_names.push_back(name);
            EXPECT_TRUE(parent.content("album" / fs::path(name)) == (picture ? large_picture(picture) : ""))
                << name << " holds " << parent.content("album" / fs::path(name)).size() << " bytes";
        }
        EXPECT_EQ(parent.names("album"), expected_names);
    }
    EXPECT_EQ(parent.content("sibling.txt"), "left alone");
    EXPECT_EQ(parent.names(), parent_names);
    EXPECT_TRUE(fs::last_write_time(parent.path()) == parent_time) << "the parent folder changed";
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableSaveFolder, testing::Values(
    SaveFolderCase{"missing", Folder::missing, std::nullopt, "下载完毕  0/3"},
    SaveFolderCase{"read_only", Folder::read_only, std::map<std::string, int>{}, "下载完毕  0/3"},
    // The pictures that do not fit are left empty, as a failed download is, never cut short.
    SaveFolderCase{"full", Folder::full, std::map<std::string, int>{{"1.jpg", 1}, {"2.jpg", 0}, {"3.jpg", 0}},
                   "下载完毕  1/3"}),
    case_name);

} // namespace
} // namespace fernwick
