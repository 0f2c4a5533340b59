/*
 * Bounds test work to a minute and drives the download worker directly. ends_within_a_minute runs
 * the work on a thread of its own and aborts the process if it has not finished in time.
 * download_into builds a DownloadRun from the addresses and runs download_worker under that bound,
 * with its own recording view and a stop token that can never be asked to stop.
 */
#include "download_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "app/download.h"
#include "platform/text_rules.h"
#include "recording_view.h"

namespace fernwick::app_testing {

void ends_within_a_minute(const std::function<void()>& work)
{
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread runner([&work, &done] {
        work();
        done.set_value();
    });
    if (ended.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        // Nothing ends what still waits: the binary ends, as a failure.
        std::fprintf(stderr, "still running after a minute\n");
        std::abort();
    }
    runner.join();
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
    // A default stop_token has no stop source, so the run ends only by finishing its list.
    ends_within_a_minute([&] { download_worker(run, view, std::stop_token{}); });
    const std::vector<Text> captions = view.values_of(Control::标签3);
    // An empty Text when the run wrote no caption at all.
    return captions.empty() ? Text() : captions.back();
}

} // namespace fernwick::app_testing
