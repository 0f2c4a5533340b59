#include "app/download.h"

#include <cmath>
#include <string>

#include "picture_fetch.h"
#include "picture_file.h"
#include "picture_pipeline.h"
#include "platform/inet.h"
#include "platform/text_rules.h"

namespace fernwick {
namespace {

// What a run has saved so far, counted by whichever thread wrote the picture.
struct RunTally {
    std::atomic<int> saved{0};
    std::atomic<int> not_saved{0};
};

// Fetches picture i and writes its file, counting it as saved when the reply
// arrived whole and the file took it whole; a picture that could not be had
// is left as an empty file. Nothing is written once the run is stopped.
JobEnd save_picture(DownloadRun& run, int i, RunTally& tally, const std::atomic<bool>& stopping)
{
    const std::filesystem::path file = picture_file_path(run.folder, i);
    const std::optional<ByteBuffer> body = fetch_picture(run.picture_urls.at(i), run.settings, stopping);
    if (stopping)
        return JobEnd::stopped;
    const bool written_whole = write_picture_file(file, body.value_or(ByteBuffer{}));
    ++(body && written_whole ? tally.saved : tally.not_saved);
    return JobEnd::done;
}

void show_progress(const DownloadRun& run, MainWindowView& view, int i)
{
    view.set_caption(Control::标签3, Text("正在下载  ") + text::decimal(i) + "/" + run.picture_count_text);
    view.set_position(Control::进度条1, progress_position(i, text::leading_int(run.picture_count_text)));
}

// The pictures one after another, each shown as soon as it is written.
JobEnd save_in_turn(DownloadRun& run, MainWindowView& view, RunTally& tally, const std::atomic<bool>& stopping)
{
    const int count = run.picture_urls.count();
    for (int i = 1; i <= count; ++i) {
        if (save_picture(run, i, tally, stopping) == JobEnd::stopped)
            return JobEnd::stopped;
        show_progress(run, view, i);
    }
    return JobEnd::done;
}

// Several pictures in flight at once; each is shown once it and every
// picture before it are written, so the captions still count up one by one.
JobEnd save_side_by_side(DownloadRun& run, MainWindowView& view, RunTally& tally,
                         const std::atomic<bool>& stopping)
{
    const int count = run.picture_urls.count();
    PicturePipeline pipeline(count, run.settings.parallel,
                             [&run, &tally, &stopping](int i) { return save_picture(run, i, tally, stopping); });
    for (int i = 1; i <= count; ++i) {
        if (!pipeline.wait_for(i))
            return JobEnd::stopped;
        show_progress(run, view, i);
    }
    return JobEnd::done;
}

// "下载完毕  " and the count when every picture was saved; otherwise the
// pictures saved of those tried, as the terminal's summary counts them.
Text finished_caption(const DownloadTally& tally, const Text& picture_count_text)
{
    if (tally.not_saved == 0)
        return Text("下载完毕  ") + picture_count_text;
    return Text("下载完毕  ") + text::decimal(tally.saved) + "/" + text::decimal(tally.saved + tally.not_saved);
}

} // namespace

int progress_position(int done, int total)
{
    if (total <= 0)
        return 0;
    const double position = std::trunc(static_cast<double>(done) / total * 100);
    return position < 0 ? 0 : position > 100 ? 100 : static_cast<int>(position);
}

DownloadTally download_worker(DownloadRun& run, MainWindowView& view, const std::atomic<bool>& stopping)
{
    RunTally tally;
    const bool one_at_a_time = run.settings.parallel <= 1 || run.picture_urls.count() <= 1;
    const JobEnd end = one_at_a_time ? save_in_turn(run, view, tally, stopping)
                                     : save_side_by_side(run, view, tally, stopping);
    const DownloadTally saved{tally.saved, tally.not_saved};
    if (end == JobEnd::stopped || stopping)
        return saved;
    view.set_page(Control::高级选择夹1, 0);
    view.set_caption(Control::标签3, finished_caption(saved, run.picture_count_text));
    return saved;
}

DownloadRun take_download_run(AppState& state, const MainWindowView& view, const DownloadSettings& settings)
{
    DownloadRun run{{}, {}, view.path(Control::编辑框2), settings};
    // A search may still be appending: the run takes what it found so far.
    std::lock_guard lock(state.picture_list_mutex);
    run.picture_urls = state.PictureUrlList;
    run.picture_count_text = state.picture_count_text;
    return run;
}

void start_download(AppState& state, MainWindowView& view, DownloadWorkers& workers,
                    const DownloadSettings& settings)
{
    start_download(take_download_run(state, view, settings), view, workers);
}

void start_download(DownloadRun run, MainWindowView& view, DownloadWorkers& workers)
{
    view.set_page(Control::高级选择夹1, 1);
    view.set_caption(Control::标签3, Text("正在下载  1/") + run.picture_count_text);
    workers.start(std::move(run), view);
}

DownloadWorkers::~DownloadWorkers()
{
    stop_all();
}

void DownloadWorkers::start(DownloadRun run, MainWindowView& view)
{
    std::lock_guard lock(mutex_);
    join_finished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto tally = std::make_shared<DownloadTally>();
    std::thread thread([this, run = std::move(run), &view, finished, tally]() mutable {
        *tally = download_worker(run, view, stopping_);
        *finished = true;
    });
    workers_.push_back({std::move(thread), std::move(finished), std::move(tally)});
}

void DownloadWorkers::join_finished()
{
    std::erase_if(workers_, [](Worker& worker) {
        if (!*worker.finished)
            return false;
        worker.thread.join();
        return true;
    });
}

DownloadTally DownloadWorkers::wait_all()
{
    std::vector<Worker> running;
    {
        std::lock_guard lock(mutex_);
        running.swap(workers_);
    }
    DownloadTally total;
    for (Worker& worker : running) {
        worker.thread.join();
        total.saved += worker.tally->saved;
        total.not_saved += worker.tally->not_saved;
    }
    return total;
}

void DownloadWorkers::stop_all()
{
    {
        std::lock_guard lock(mutex_);
        if (workers_.empty())
            return;
    }
    stopping_ = true;
    platform::abort_all_transfers();
    wait_all();
    platform::allow_transfers();
    stopping_ = false;
}

} // namespace fernwick
