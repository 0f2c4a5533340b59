// The window and fernwick-cli share the cache of posts read: what one of
// them read, the other takes from the cache instead of asking the service.

#include <stdio.h>

#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "fake_service.h"
#include "picture_posts_fake.h"
#include "test_support/tls_fixtures.h"

namespace fernwick::desktop {
namespace {

using app_testing::FakeService;
using app_testing::PicturePostsFake;
using platform::ui::testing::process_events_until;

class SharedCacheTest : public DesktopTest {
protected:
    SharedCacheTest()
    {
        service.set_album({});
        for (const char* uploader : {"51", "52"}) {
            const std::string id = uploader;
            posts.set_posts(id, {{{id + "01", {service.picture_url(1)}, {}}, {id + "02", {}, {{service.picture_url(2)}}}},
                                 {{id + "03", {service.picture_url(3)}, {}}}});
        }
    }

    platform::ui::Window& controls() { return window.window(); }

    // The window's search for the uploader, to its end; the addresses it found.
    std::string search_in_window(const std::string& uploader)
    {
        controls().edit_box("编辑框1").set_text(Text(uploader));
        EXPECT_TRUE(process_events_until([&] { return controls().label("标签1").caption() == Text("识别完毕"); }));
        std::string found;
        for (const Text& address : state->PictureUrlList)
            found += std::string(address.view()) + "\n";
        return found;
    }

    // What `fernwick-cli list` prints for the uploader, run on the same machine.
    std::string list_in_terminal(const std::string& uploader) const
    {
        std::string command = std::string("'") + FERNWICK_CLI_PATH + "' list --interval 0 --cacert '"
                            + testing_support::test_ca_file() + "'";
        for (const std::string& rule : service.connect_to_rules())
            command += " --connect-to '" + rule + "'";
        command += " " + uploader;
        FILE* output = ::popen(command.c_str(), "r");
        std::string printed;
        char buffer[4096];
        for (std::size_t n; output && (n = ::fread(buffer, 1, sizeof buffer, output)) > 0;)
            printed.append(buffer, n);
        EXPECT_TRUE(output && ::pclose(output) == 0) << command;
        return printed;
    }

    // The posts' pages asked since `before` requests of the source.
    std::vector<std::string> posts_asked_since(std::size_t before) const
    {
        std::vector<std::string> asked;
        const std::vector<std::string> targets = posts.source_targets();
        for (std::size_t i = before; i < targets.size(); ++i) {
            if (targets[i].starts_with("/opus/"))
                asked.push_back(targets[i]);
        }
        return asked;
    }

    FakeService service;  // with its own cache folder, which the terminal's runs inherit
    PicturePostsFake posts{service};
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    MainWindow window{*state, workers, {.interval_milliseconds = 0, .risk_wait_milliseconds = 0}};
};

TEST_F(SharedCacheTest, EachTakesThePostsTheOtherRead)
{
    const std::string expected = service.picture_url(1) + "\n" + service.picture_url(2) + "\n" + service.picture_url(3) + "\n";

    EXPECT_EQ(search_in_window("51"), expected);
    std::size_t before = posts.source_targets().size();
    EXPECT_EQ(list_in_terminal("51"), expected);
    EXPECT_EQ(posts_asked_since(before), std::vector<std::string>{}) << "the terminal after the window";

    EXPECT_EQ(list_in_terminal("52"), expected);
    before = posts.source_targets().size();
    EXPECT_EQ(search_in_window("52"), expected);
    EXPECT_EQ(posts_asked_since(before), std::vector<std::string>{}) << "the window after the terminal";
}

} // namespace
} // namespace fernwick::desktop
