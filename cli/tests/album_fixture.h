#pragma once

// The fixtures of the album commands' tests: fernwick-cli run against the
// fake service, with a scratch folder for its pictures.

#include <filesystem>
#include <fstream>
#include <optional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fake_service.h"
#include "picture_posts_fake.h"
#include "run_cli.h"
#include "test_support/tls_fixtures.h"
#include "test_support/utf8.h"

namespace fernwick::cli_testing {

class AlbumCommands : public testing::Test {
protected:
    AlbumCommands()
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        service.set_profile(testing_support::utf8(u8"画师"));
        service.set_album({1, 1});
    }
    ~AlbumCommands() override { std::filesystem::remove_all(folder); }

    // The diagnostic options that point the service's hosts at the fake one.
    std::vector<std::string> with_service(std::vector<std::string> arguments) const
    {
        std::vector<std::string> all{"--cacert", testing_support::test_ca_file()};
        for (const std::string& rule : service.connect_to_rules()) {
            all.push_back("--connect-to");
            all.push_back(rule);
        }
        arguments.insert(arguments.end() - 1, all.begin(), all.end());
        return arguments;
    }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fernwick-cli-album-" + std::to_string(::getpid()));
    app_testing::FakeService service;
};

// An uploader whose album endpoints find nothing and whose picture posts hold two pictures.
class CurrentSourceCommands : public AlbumCommands {
protected:
    CurrentSourceCommands()
    {
        service.set_album({});
        posts.set_posts("42", {{{"4201", {service.picture_url(1)}, {}}}, {{"4202", {}, {{service.picture_url(2)}}}}});
        service.set_picture(2, {testing_support::http_response("HTTP/1.1 200 OK", {}, app_testing::FakeService::picture_bytes(2))});
    }

    app_testing::PicturePostsFake posts{service};
};

} // namespace fernwick::cli_testing
