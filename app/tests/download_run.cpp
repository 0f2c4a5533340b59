#include "download_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/download.h"
#include "platform/inet.h"
#include "platform/text_rules.h"
#include "recording_view.h"

namespace fernwick::app_testing {

bool ends_within_a_minute(const std::function<void()>& work)
{
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread runner([&work, &done] {
        work();
        done.set_value();
    });
    const bool in_time = ended.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    if (!in_time) {
        ADD_FAILURE() << "still running after a minute";
        platform::abort_all_transfers();
    }
    runner.join();
    if (!in_time)
        platform::allow_transfers();
    return in_time;
}

Text download_into(const std::vector<std::string>& picture_addresses, const std::filesystem::path& folder,
                   const DownloadSettings& settings)
{
    DownloadRun run;
    for (const std::string& address : picture_addresses)
        run.picture_urls.append(Text(address));
    run.picture_count_text = text::decimal(static_cast<long long>(picture_addresses.size()));
    run.folder = folder;
    run.settings = settings;
    testing_support::RecordingView view;
    const std::atomic<bool> stopping{false};
    ends_within_a_minute([&] { download_worker(run, view, stopping); });
    const std::vector<Text> captions = view.values_of(Control::标签3);
    return captions.empty() ? Text() : captions.back();
}

} // namespace fernwick::app_testing
