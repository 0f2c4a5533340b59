#pragma once

// The current source as identification hands over to it: a search on a
// thread of its own, so that the window never waits for it, whose findings
// land in the picture list and the main window as discovery's do.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/identification.h"
#include "app/main_window_view.h"
#include "app/picture_feed.h"
#include "app/picture_posts.h"

namespace fernwick {

class PicturePostsSearch final : public PicturePostsSource {
public:
    // Hears the time left of a risk-control wait, every second of it, and 0
    // when it ends; called on the search's thread.
    using RiskWaitListener = std::function<void(int seconds_left)>;
    // Hears of each post taken from the cache of posts read, before its
    // pictures land; called on the search's thread.
    using CachedPostListener = std::function<void(const Text& opus_id)>;

    // The state and the view must outlive the search. Every search started
    // also stops when `owner` is requested: the stop of whatever the searches
    // work for (none for the window, which cancels them).
    PicturePostsSearch(AppState& state, MainWindowView& view, const PicturePostsManners& manners,
                       RiskWaitListener risk_wait_listener = {}, CachedPostListener cached_post_listener = {},
                       std::stop_token owner = {});
    // Cancels every search and waits for their threads.
    ~PicturePostsSearch() override;
    PicturePostsSearch(const PicturePostsSearch&) = delete;
    PicturePostsSearch& operator=(const PicturePostsSearch&) = delete;

    // Stops every search: their waits end and a request in flight is ended at once.
    void cancel() override;
    // Starts the search and returns at once.
    void take_over(const Text& uploader_id, const Text& profile_name) override;

    // Waits for every search to end by itself, cancelled ones included; what
    // the last one started met, nothing when none was started.
    std::optional<PicturePostsReport> wait();

    // The findings of the search started last, as it finds them, for a
    // download that follows it; nothing when none was started.
    std::shared_ptr<PictureFeed> latest_findings() const;

private:
    // What a search's thread shares with its owner.
    struct Shared {
        std::stop_source stop;  // ends the search's waits and its request in flight
        std::atomic<bool> finished{false};
        PicturePostsReport report;  // written before `finished`
        const std::shared_ptr<PictureFeed> feed = std::make_shared<PictureFeed>();  // ended as the search ends
    };
    struct Search {
        std::thread thread;
        std::shared_ptr<Shared> shared;
    };
    void join_finished();

    AppState& state_;
    MainWindowView& view_;
    PicturePostsManners manners_;
    RiskWaitListener risk_wait_listener_;
    CachedPostListener cached_post_listener_;
    std::stop_token owner_;
    // The search started last at the end; cancelled ones before it until their threads end.
    std::vector<Search> searches_;
    std::shared_ptr<const Shared> latest_;
};

} // namespace fernwick
