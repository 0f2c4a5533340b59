// The end of a download while the window is not the active one, told through
// the desktop's notification service: on a session bus of the test's own,
// with a notification service of its own that records the call and chooses
// the action, and on that bus with no service at all. The window stands on
// an X server of the test's own (Xvfb), never shown, so never active.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/download.h"
#include "desktop/main_window.h"
#include "desktop/program.h"
#include "fake_service.h"
#include "platform/text_rules.h"
#include "platform/ui/application.h"
#include "platform/ui/notification_service.h"
#include "platform/ui/testing.h"
#include "platform/ui/virtual_display.h"
#include "test_support/cache_home.h"
#include "test_support/printing.h"
#include "test_support/scratch_folder.h"

namespace fernwick::desktop {
namespace {

using platform::ui::testing::Notification;
using platform::ui::testing::NotificationService;
using platform::ui::testing::process_events_until;
namespace fs = std::filesystem;

class DownloadEndNotice : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus_ = new platform::ui::testing::PrivateSessionBus;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
        // An X display, where the toolkit hands a folder to the desktop's
        // opener (the offscreen platform opens nothing).
        display_ = new platform::ui::testing::VirtualDisplay;
        ::setenv("DISPLAY", display_->name().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", display_->name().empty() ? "offscreen" : "xcb", 1);
        static int argc = 1;
        static char name[] = "desktop_notification_tests";
        static char* argv[] = {name, nullptr};
        application_ = new platform::ui::Application(argc, argv, kFontFamily, kFontPointSize, kToolkitLanguage);
    }
    static void TearDownTestSuite()
    {
        delete application_;
        delete display_;
        delete bus_;
    }

    DownloadEndNotice()
    {
        service.set_profile("Fern");
        service.set_album({2});
        controls().edit_box("编辑框2").set_path(folder.path());
        // The file manager that opens a folder, as the desktop finds it on the PATH: it notes the folder.
        fs::create_directory(folder.path() / "bin");
        const fs::path opener = folder.path() / "bin" / "xdg-open";
        // Written aside and renamed, so that the test never reads it half-written.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened_note.string() << ".new' && mv '"
                              << opened_note.string() << ".new' '" << opened_note.string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        ::setenv("PATH", (opener.parent_path().string() + ":" + std::getenv("PATH")).c_str(), 1);
        ::setenv("XDG_CURRENT_DESKTOP", "", 1);
    }

    void SetUp() override
    {
        if (bus_->address().empty())
            GTEST_SKIP() << "no session bus for this test: " << bus_->failure();
        if (display_->name().empty())
            GTEST_SKIP() << "no X server for this test: " << display_->failure();
    }

    platform::ui::Window& controls() { return window.window(); }
    Text caption(const Text& label) { return controls().label(label).caption(); }

    // A whole download while the window is not shown, so not the active one.
    void download(const char* address = "https://space.bilibili.com/777")
    {
        controls().edit_box("编辑框1").set_text(address);
        controls().button("按钮2").click();
        ASSERT_TRUE(process_events_until([&] { return text::find(caption("标签3"), "下载完毕") == 1; }));
    }

    // What the file manager was asked to open, once it was; empty if it never is.
    std::string opened_folder()
    {
        if (!process_events_until([&] { return fs::exists(opened_note); }))
            return {};
        std::ifstream note(opened_note);
        return {std::istreambuf_iterator<char>(note), std::istreambuf_iterator<char>()};
    }

    inline static platform::ui::testing::PrivateSessionBus* bus_ = nullptr;
    inline static platform::ui::testing::VirtualDisplay* display_ = nullptr;
    testing_support::ScratchFolder folder;
    testing_support::CacheHome cache_home;
    const fs::path opened_note = folder.path() / "opened";
    app_testing::FakeService service;
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    MainWindow window{*state, workers};

private:
    inline static platform::ui::Application* application_ = nullptr;
};

TEST_F(DownloadEndNotice, IsANotificationWhoseActionOpensTheFolder)
{
    NotificationService notifications(bus_->address());
    ASSERT_TRUE(notifications.registered());
    ASSERT_FALSE(controls().active());
    download();
    ASSERT_TRUE(process_events_until([&] { return !notifications.shown().empty(); }));

    const Notification& shown = notifications.shown().front();
    EXPECT_EQ(shown.application, Text("Fernwick"));
    EXPECT_EQ(shown.title, Text("下载完毕"));
    EXPECT_EQ(shown.text, Text("保存了 2/2 张"));
    ASSERT_EQ(shown.actions.size(), 2u);
    EXPECT_EQ(shown.actions[1], Text("打开文件夹"));

    notifications.choose_action(shown, shown.actions[0]);
    EXPECT_EQ(opened_folder(), "file://" + folder.path().string());
    EXPECT_EQ(notifications.shown().size(), 1u);
}

TEST_F(DownloadEndNotice, TheStatusLineLinksToTheFolder)
{
    download();
    ASSERT_TRUE(process_events_until([&] { return controls().button(kOpenFolderLink).shown(); }));
    controls().button(kOpenFolderLink).click();
    EXPECT_EQ(opened_folder(), "file://" + folder.path().string());
}

TEST_F(DownloadEndNotice, WithoutANotificationServiceTheWindowGoesOn)
{
    download();
    EXPECT_EQ(caption("标签3"), Text("下载完毕  2"));
    // The window still takes the next download, and a service that comes later hears of its end.
    NotificationService notifications(bus_->address());
    ASSERT_TRUE(notifications.registered());
    controls().button("按钮2").click();
    ASSERT_TRUE(process_events_until([&] { return !notifications.shown().empty(); }));
    EXPECT_EQ(notifications.shown().front().text, Text("保存了 2/2 张"));
}

TEST_F(DownloadEndNotice, IsNotGivenWhileTheWindowIsActive)
{
    NotificationService notifications(bus_->address());
    ASSERT_TRUE(notifications.registered());
    controls().show();
    ASSERT_TRUE(process_events_until([&] {
        platform::ui::testing::activate(controls());
        return controls().active();
    }));
    download();
    EXPECT_EQ(caption("标签3"), Text("下载完毕  2"));

    // Then a download that ends while the window is hidden: its notification
    // is the first the service hears of, since the bus keeps the order of calls.
    controls().close();
    service.set_album({1});
    download("space.bilibili.com/777"); // the same uploader, identified anew

    ASSERT_TRUE(process_events_until([&] { return !notifications.shown().empty(); }));
    EXPECT_EQ(notifications.shown().front().text, Text("保存了 1/1 张"));
}

} // namespace
} // namespace fernwick::desktop
