#pragma once

// The fixture of the current source's tests: identification in a recording
// window against the fake service and its picture posts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/identification.h"
#include "app/picture_posts_search.h"
#include "app/picture_posts_session.h"
#include "fake_service.h"
#include "picture_posts_fake.h"
#include "recording_view.h"

namespace fernwick::app_testing {

using testing_support::RecordingView;

// No interval, no risk wait, no wait between tries: the tests assert orders, not times.
inline constexpr PicturePostsManners kQuickManners{
    .interval_milliseconds = 0, .risk_wait_milliseconds = 0, .retries = 2, .retry_second_milliseconds = 0};

inline constexpr const char* kUploader = "12345";

// Identification against the fake, the current source's dealings with the
// service started afresh as in a new process, with no pace to keep.
class CurrentSourceTest : public testing::Test {
protected:
    CurrentSourceTest() { reset_picture_posts_session(); }

    // How the current source's walk ended ("finished" when it did not run);
    // `report` holds what it met.
    PicturePostsEnd identify(PictureSource source = PictureSource::automatic)
    {
        identify_uploader(*state, view, source, search);
        report = search.wait().value_or(PicturePostsReport{});
        return report.end;
    }

    std::string picture(int number) const { return service.picture_url(number); }

    TextList pictures(std::initializer_list<int> numbers) const
    {
        TextList list;
        for (int number : numbers)
            list.append(Text(picture(number)));
        return list;
    }

    std::vector<std::string> listing_and_posts(const std::vector<std::string>& opus_ids, const std::string& offset = {})
    {
        std::vector<std::string> targets{PicturePostsFake::listing_target(kUploader, offset)};
        for (const std::string& id : opus_ids)
            targets.push_back(PicturePostsFake::post_target(id));
        return targets;
    }

    FakeService service;
    PicturePostsFake posts{service};
    std::unique_ptr<AppState> state = app_state_init();
    RecordingView view{Text("https://space.bilibili.com/") + kUploader};
    PicturePostsSearch search{*state, view, kQuickManners};
    PicturePostsReport report;
};

template <class T>
std::vector<T> joined(std::vector<T> first, const std::vector<T>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace fernwick::app_testing
