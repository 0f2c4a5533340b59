#pragma once

// The current source as identification hands over to it: a search on a
// thread of its own, so that the window never waits for it, whose findings
// land in the picture list and the main window as discovery's do.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/identification.h"
#include "app/main_window_view.h"
#include "app/picture_posts.h"

namespace fernwick {

class PicturePostsSearch final : public CurrentSource {
public:
    // The state and the view must outlive the search.
    PicturePostsSearch(AppState& state, MainWindowView& view, const PicturePostsManners& manners);
    // Cancels every search and waits for their threads; a request still in
    // flight is aborted.
    ~PicturePostsSearch() override;
    PicturePostsSearch(const PicturePostsSearch&) = delete;
    PicturePostsSearch& operator=(const PicturePostsSearch&) = delete;

    void cancel() override;
    // Starts the search and returns at once.
    void take_over(const Text& uploader_id, const Text& profile_name) override;

    // Waits for every search to end by itself, cancelled ones included; how
    // the last one started ended ("finished" when none was).
    PicturePostsEnd wait();

private:
    // What a search's thread shares with its owner.
    struct Shared {
        SearchStop stop;
        std::atomic<bool> finished{false};
        PicturePostsEnd end = PicturePostsEnd::finished; // written before `finished`
    };
    struct Search {
        std::thread thread;
        std::shared_ptr<Shared> shared;
    };
    void join_finished();

    AppState& state_;
    MainWindowView& view_;
    PicturePostsManners manners_;
    // The search started last at the end; cancelled ones before it until their threads end.
    std::vector<Search> searches_;
    std::shared_ptr<const Shared> latest_;
};

} // namespace fernwick
