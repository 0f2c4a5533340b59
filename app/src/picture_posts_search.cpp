#include "app/picture_posts_search.h"

#include "platform/inet.h"
#include "platform/text_rules.h"
#include "platform/url_reader.h"

namespace fernwick {
namespace {

// The findings of one search, written into the state and the view for as
// long as its stop is not requested. The test and the write happen under the
// picture list's mutex, which cancel() holds too when it requests the stop:
// once cancel() has returned, nothing of the search lands any more.
class ListedFindings final : public PicturePostsFindings {
public:
    ListedFindings(AppState& state, MainWindowView& view, const SearchStop& stop)
        : state_(state), view_(view), stop_(stop)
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
};

PicturePostsEnd run_search(AppState& state, MainWindowView& view, const Text& uploader_id, const Text& profile_name,
                           const PicturePostsManners& manners, SearchStop& stop)
{
    ListedFindings findings(state, view, stop);
    const UploaderNameWanted name_wanted = profile_name.empty() ? UploaderNameWanted::yes : UploaderNameWanted::no;
    const PicturePostsEnd end = find_pictures_in_posts(uploader_id, name_wanted, manners, stop, findings);
    findings.finish();
    return end;
}

} // namespace

PicturePostsSearch::PicturePostsSearch(AppState& state, MainWindowView& view, const PicturePostsManners& manners)
    : state_(state), view_(view), manners_(manners)
{
}

PicturePostsSearch::~PicturePostsSearch()
{
    cancel();
    join_finished();
    if (searches_.empty())
        return;
    // A search still waits for an answer: end its request rather than wait for it.
    platform::abort_all_transfers();
    for (Search& search : searches_)
        search.thread.join();
    platform::allow_transfers();
}

void PicturePostsSearch::cancel()
{
    std::lock_guard lock(state_.picture_list_mutex);
    for (Search& search : searches_)
        search.shared->stop.request();
}

void PicturePostsSearch::take_over(const Text& uploader_id, const Text& profile_name)
{
    join_finished();
    auto shared = std::make_shared<Shared>();
    std::thread thread([&state = state_, &view = view_, manners = manners_, uploader_id, profile_name, shared] {
        shared->end = run_search(state, view, uploader_id, profile_name, manners, shared->stop);
        shared->finished = true;
    });
    latest_ = shared;
    searches_.push_back({std::move(thread), std::move(shared)});
}

PicturePostsEnd PicturePostsSearch::wait()
{
    for (Search& search : searches_)
        search.thread.join();
    searches_.clear();
    return latest_ ? latest_->end : PicturePostsEnd::finished;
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
