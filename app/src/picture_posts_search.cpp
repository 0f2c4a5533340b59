/*
 * Runs picture searches on their own threads and feeds their findings to the app state, the window
 * view and a PictureFeed. take_over starts a thread that wraps state and view in ListedFindings
 * and calls find_pictures_in_posts through run_search. Each thread shares a Shared block with its
 * Search entry, holding its stop source, feed, report and finished flag. cancel stops every search
 * under the picture list's mutex and wait joins them all; the destructor does both, so no thread
 * outlives the members its lambda refers to.
 */
#include "app/picture_posts_search.h"

#include "identification_trouble.h"
#include "platform/inet.h"
#include "platform/text_rules.h"
#include "platform/url_reader.h"
#include "task_reports.h"

namespace fernwick {
namespace {

// The findings of one search, written into the state, its feed and the view
// for as long as its stop is not requested. The test and the write happen
// under the picture list's mutex, which cancel() holds too when it requests
// the stop: once cancel() has returned, nothing of the search lands any more.
class ListedFindings final : public PicturePostsFindings {
public:
    ListedFindings(AppState& state, MainWindowView& view, PictureFeed& feed, std::stop_token stop,
                   const PicturePostsSearch::RiskWaitListener& risk_wait_listener,
                   const PicturePostsSearch::CachedPostListener& cached_post_listener)
        : state_(state), view_(view), feed_(feed), stop_(std::move(stop)), risk_wait_listener_(risk_wait_listener),
          cached_post_listener_(cached_post_listener)
    {
    }

    void uploader(const Text& name, const Text& avatar_address) override
    {
        // The avatar is fetched before the lock is taken, so a slow download never holds the mutex
        // that cancel() needs; a search stopped meanwhile just discards it.
        const ByteBuffer avatar = platform::read_url(avatar_address);
        std::lock_guard lock(state_.picture_list_mutex);
        if (stop_.stop_requested())
            return;
        view_.set_picture(Control::图片框3, avatar);
        view_.set_caption(Control::标签5, name);
    }

    void picture(const Text& address) override
    {
        std::lock_guard lock(state_.picture_list_mutex);
        if (stop_.stop_requested())
            return;
        state_.PictureUrlList.append(address);
        // The count is taken inside the lock, so each picture reports the list's length right
        // after its own append, even while other searches append too.
        const int count = state_.PictureUrlList.count();
        state_.picture_count_text = text::decimal(count);
        // A download that follows the search shows its own progress in 标签3
        // meanwhile; the count still reaches the view in numbers.
        feed_.add(address, [&](bool followed) {
            if (followed)
                view_.pictures_found(count);
            else
                report_pictures_found(view_, count, state_.picture_count_text);
        });
    }

    void risk_wait(int seconds_left) override
    {
        // The listener runs outside the mutex and even after a stop; only the view update is
        // guarded.
        if (risk_wait_listener_)
            risk_wait_listener_(seconds_left);
        std::lock_guard lock(state_.picture_list_mutex);
        if (stop_.stop_requested())
            return;
        report_risk_wait(view_, seconds_left);
    }

    void post_from_cache(const Text& opus_id) override
    {
        // No lock is taken here, as this touches neither state nor view.
        if (cached_post_listener_)
            cached_post_listener_(opus_id);
    }

    void posts_read(int count) override
    {
        std::lock_guard lock(state_.picture_list_mutex);
        if (!stop_.stop_requested())
            view_.posts_read(count);
    }

    // Ends identification, telling what the search met that the user should hear of.
    void finish(const Text& uploader_id, const PicturePostsReport& report)
    {
        std::lock_guard lock(state_.picture_list_mutex);
        if (!stop_.stop_requested())
            report_identification_ended(view_, search_trouble(uploader_id, report, state_.PictureUrlList.count()));
    }

private:
    AppState& state_;
    MainWindowView& view_;
    PictureFeed& feed_;
    const std::stop_token stop_;
    const PicturePostsSearch::RiskWaitListener& risk_wait_listener_;
    const PicturePostsSearch::CachedPostListener& cached_post_listener_;
};

PicturePostsReport run_search(AppState& state, MainWindowView& view, PictureFeed& feed, const Text& uploader_id,
                              const Text& profile_name, const PicturePostsManners& manners, const std::stop_token& stop,
                              const PicturePostsSearch::RiskWaitListener& risk_wait_listener,
                              const PicturePostsSearch::CachedPostListener& cached_post_listener)
{
    ListedFindings findings(state, view, feed, stop, risk_wait_listener, cached_post_listener);
    // The uploader's name is asked for only when no profile name was given: an empty profile_name
    // gives UploaderNameWanted::yes.
    const UploaderNameWanted name_wanted = profile_name.empty() ? UploaderNameWanted::yes : UploaderNameWanted::no;
    const PicturePostsReport report = find_pictures_in_posts(uploader_id, name_wanted, manners, stop, findings);
    // finish runs whether the search completed or was stopped; a stopped search reports nothing to
    // the view.
    findings.finish(uploader_id, report);
    return report;
}

} // namespace

PicturePostsSearch::PicturePostsSearch(AppState& state, MainWindowView& view, const PicturePostsManners& manners,
                                       RiskWaitListener risk_wait_listener, CachedPostListener cached_post_listener,
                                       std::stop_token owner)
    : state_(state), view_(view), manners_(manners), risk_wait_listener_(std::move(risk_wait_listener)),
      cached_post_listener_(std::move(cached_post_listener)), owner_(std::move(owner))
{
}

PicturePostsSearch::~PicturePostsSearch()
{
    // Stopping first lets each running search end at its next stop check before the joins wait on
    // it.
    cancel();
    for (Search& search : searches_)
        search.thread.join();
}

void PicturePostsSearch::cancel()
{
    std::lock_guard lock(state_.picture_list_mutex);
    for (Search& search : searches_) {
        search.shared->stop.request_stop();
        // Each feed is ended together with the stop, under the same mutex that
        // ListedFindings::picture holds while adding to it.
        search.shared->feed->end();
    }
}

void PicturePostsSearch::take_over(const Text& uploader_id, const Text& profile_name)
{
    // Finished threads are reaped first so searches_ does not grow with every search; unfinished
    // earlier searches keep running until cancel() or their own end.
    join_finished();
    auto shared = std::make_shared<Shared>();
    // state, view and both listeners are captured by reference to this object's members, which the
    // destructor's joins keep alive. manners, the ids and the owner token are copied, and shared
    // keeps the Shared block alive for both sides.
    std::thread thread([&state = state_, &view = view_, manners = manners_, &listener = risk_wait_listener_,
                        &cached_listener = cached_post_listener_, uploader_id, profile_name, owner = owner_, shared] {
        // A stop of the owner token is forwarded to this search's own stop source, so either the
        // owner or cancel() can end it.
        const std::stop_callback follow_owner(owner, [&shared] { shared->stop.request_stop(); });
        const std::stop_token stop = shared->stop.get_token();
        const platform::WatchStop watch(stop);
        shared->report =
            run_search(state, view, *shared->feed, uploader_id, profile_name, manners, stop, listener, cached_listener);
        // The feed is ended before finished is set, so a search counted as finished never leaves
        // its feed open.
        shared->feed->end();
        shared->finished = true;
    });
    // latest_ moves to the newest search; older ones stay only in searches_.
    latest_ = shared;
    searches_.push_back({std::move(thread), std::move(shared)});
}

std::optional<PicturePostsReport> PicturePostsSearch::wait()
{
    for (Search& search : searches_)
        search.thread.join();
    // latest_ is kept, so its report and feed stay readable after the threads are gone.
    searches_.clear();
    // nullopt only when no search was ever started.
    if (!latest_)
        return std::nullopt;
    return latest_->report;
}

std::shared_ptr<PictureFeed> PicturePostsSearch::latest_findings() const
{
    return latest_ ? latest_->feed : nullptr;
}

void PicturePostsSearch::join_finished()
{
    std::erase_if(searches_, [](Search& search) {
        // A search not yet flagged finished is left for a later call; joining one that is flagged
        // only waits for its thread to leave the lambda.
        if (!search.shared->finished)
            return false;
        search.thread.join();
        return true;
    });
}

} // namespace fernwick
