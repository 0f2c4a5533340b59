#include "app/picture_posts_search.h"

#include "platform/inet.h"
#include "platform/text_rules.h"
#include "platform/url_reader.h"

namespace fernwick {
namespace {

// "风控等待 M:SS": the time left of a risk-control wait.
Text risk_wait_caption(int seconds_left)
{
    const int seconds = seconds_left % 60;
    return Text("风控等待 ") + text::decimal(seconds_left / 60) + (seconds < 10 ? ":0" : ":") + text::decimal(seconds);
}

// The findings of one search, written into the state and the view for as
// long as its stop is not requested. The test and the write happen under the
// picture list's mutex, which cancel() holds too when it requests the stop:
// once cancel() has returned, nothing of the search lands any more.
class ListedFindings final : public PicturePostsFindings {
public:
    ListedFindings(AppState& state, MainWindowView& view, const SearchStop& stop,
                   const PicturePostsSearch::RiskWaitListener& risk_wait_listener,
                   const PicturePostsSearch::CachedPostListener& cached_post_listener)
        : state_(state), view_(view), stop_(stop), risk_wait_listener_(risk_wait_listener),
          cached_post_listener_(cached_post_listener)
    {
    }

    void uploader(const Text& name, const Text& avatar_address) override
    {
        const ByteBuffer avatar = platform::read_url(avatar_address);
        std::lock_guard lock(state_.picture_list_mutex);
        if (stop_.requested())
            return;
        view_.set_picture(Control::图片框3, avatar);
        view_.set_caption(Control::标签5, name);
    }

    void picture(const Text& address) override
    {
        std::lock_guard lock(state_.picture_list_mutex);
        if (stop_.requested())
            return;
        state_.PictureUrlList.append(address);
        state_.picture_count_text = text::decimal(state_.PictureUrlList.count());
        view_.set_caption(Control::标签3, Text("发现图片  ") + state_.picture_count_text);
    }

    // The wait shows in the status caption as minutes and seconds left,
    // which give way to the search's caption again when it ends.
    void risk_wait(int seconds_left) override
    {
        if (risk_wait_listener_)
            risk_wait_listener_(seconds_left);
        std::lock_guard lock(state_.picture_list_mutex);
        if (stop_.requested())
            return;
        view_.set_caption(Control::标签1, seconds_left > 0 ? risk_wait_caption(seconds_left) : Text("正在识别"));
    }

    void post_from_cache(const Text& opus_id) override
    {
        if (cached_post_listener_)
            cached_post_listener_(opus_id);
    }

    // Ends identification.
    void finish()
    {
        std::lock_guard lock(state_.picture_list_mutex);
        if (!stop_.requested())
            view_.set_caption(Control::标签1, "识别完毕");
    }

private:
    AppState& state_;
    MainWindowView& view_;
    const SearchStop& stop_;
    const PicturePostsSearch::RiskWaitListener& risk_wait_listener_;
    const PicturePostsSearch::CachedPostListener& cached_post_listener_;
};

PicturePostsReport run_search(AppState& state, MainWindowView& view, const Text& uploader_id,
                              const Text& profile_name, const PicturePostsManners& manners, SearchStop& stop,
                              const PicturePostsSearch::RiskWaitListener& risk_wait_listener,
                              const PicturePostsSearch::CachedPostListener& cached_post_listener)
{
    ListedFindings findings(state, view, stop, risk_wait_listener, cached_post_listener);
    const UploaderNameWanted name_wanted = profile_name.empty() ? UploaderNameWanted::yes : UploaderNameWanted::no;
    const PicturePostsReport report = find_pictures_in_posts(uploader_id, name_wanted, manners, stop, findings);
    findings.finish();
    return report;
}

} // namespace

PicturePostsSearch::PicturePostsSearch(AppState& state, MainWindowView& view, const PicturePostsManners& manners,
                                       RiskWaitListener risk_wait_listener, CachedPostListener cached_post_listener)
    : state_(state), view_(view), manners_(manners), risk_wait_listener_(std::move(risk_wait_listener)),
      cached_post_listener_(std::move(cached_post_listener))
{
}

PicturePostsSearch::~PicturePostsSearch()
{
    cancel();
    for (Search& search : searches_)
        search.thread.join();
}

void PicturePostsSearch::cancel()
{
    std::lock_guard lock(state_.picture_list_mutex);
    for (Search& search : searches_) {
        search.shared->stop.request();
        search.shared->transfers.cancel();
    }
}

void PicturePostsSearch::take_over(const Text& uploader_id, const Text& profile_name)
{
    join_finished();
    auto shared = std::make_shared<Shared>();
    std::thread thread([&state = state_, &view = view_, manners = manners_, &listener = risk_wait_listener_,
                        &cached_listener = cached_post_listener_, uploader_id, profile_name, shared] {
        const platform::WatchCancellation watch(shared->transfers);
        shared->report =
            run_search(state, view, uploader_id, profile_name, manners, shared->stop, listener, cached_listener);
        shared->finished = true;
    });
    latest_ = shared;
    searches_.push_back({std::move(thread), std::move(shared)});
}

std::optional<PicturePostsReport> PicturePostsSearch::wait()
{
    for (Search& search : searches_)
        search.thread.join();
    searches_.clear();
    if (!latest_)
        return std::nullopt;
    return latest_->report;
}

void PicturePostsSearch::join_finished()
{
    std::erase_if(searches_, [](Search& search) {
        if (!search.shared->finished)
            return false;
        search.thread.join();
        return true;
    });
}

} // namespace fernwick
