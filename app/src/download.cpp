#include "app/download.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/folder_record.h"
#include "picture_fetch.h"
#include "picture_file.h"
#include "picture_pipeline.h"
#include "task_reports.h"
#include "platform/text_rules.h"

namespace fernwick {
namespace {

// What a run has saved so far, counted by whichever thread wrote the picture.
struct RunTally {
    std::atomic<int> saved{0};
    std::atomic<int> not_saved{0};
};

// Fetches picture i into its file, counting it as saved when the reply
// arrived whole and the file took it whole; a picture that could not be had
// is left as an empty file, unless an earlier run's copy is there. A file
// that is no regular file is left alone and named. Nothing is written once
// the run is stopped.
JobEnd save_picture(DownloadRun& run, MainWindowView& view, int i, RunTally& tally,
                    const std::stop_token& stop)
{
    const std::filesystem::path file = picture_file_path(run.folder, i);
    PictureFile picture(file);
    if (picture.opening() != PictureFile::Opening::ready) {
        if (picture.opening() == PictureFile::Opening::not_regular)
            view.tell_file_left_alone(picture.left_alone());
        ++tally.not_saved;
        return JobEnd::done;
    }
    const bool fetched = fetch_picture(run.picture_urls.at(i), run.settings, stop, picture);
    if (stop.stop_requested())
        return JobEnd::stopped;
    const bool saved = fetched && picture.keep();
    if (!saved)
        picture.give_up();
    ++(saved ? tally.saved : tally.not_saved);
    return JobEnd::done;
}

// Silence first, so that the run, once it sees the stop, also sees that its end goes untold.
void stop_silently(std::stop_source& stop, std::stop_source& silence)
{
    silence.request_stop();
    stop.request_stop();
}

// The run's total, as the count text the run took gives it.
int total_of(const DownloadRun& run)
{
    return text::leading_int(run.picture_count_text);
}

// Picture i's caption and position. A run that follows a search counts
// every picture the search has found by now, taken or not.
void report_done(DownloadRun& run, MainWindowView& view, int i)
{
    if (run.search)
        run.picture_count_text = text::decimal(run.search->count());
    report_picture_done(view, i, total_of(run), run.picture_count_text);
}

// Pictures `first` to `last` of the run, saved together; `left_alone`
// marks, by number - first, those whose file is kept as it is.
struct Batch {
    int first;
    int last;
    std::vector<bool> left_alone;

    JobEnd save(DownloadRun& run, MainWindowView& view, int i, RunTally& tally, const std::stop_token& stop) const
    {
        if (!left_alone.empty() && left_alone[static_cast<std::size_t>(i - first)]) {
            ++tally.not_saved;
            return JobEnd::done;
        }
        return save_picture(run, view, i, tally, stop);
    }
};

// The pictures one after another, each shown as soon as it is written.
JobEnd save_in_turn(DownloadRun& run, MainWindowView& view, RunTally& tally, const std::stop_token& stop,
                    const Batch& batch)
{
    for (int i = batch.first; i <= batch.last; ++i) {
        if (batch.save(run, view, i, tally, stop) == JobEnd::stopped)
            return JobEnd::stopped;
        report_done(run, view, i);
    }
    return JobEnd::done;
}

// Several pictures in flight at once; each is shown once it and every
// picture before it are written, so the captions still count up one by one.
JobEnd save_side_by_side(DownloadRun& run, MainWindowView& view, RunTally& tally, const std::stop_token& stop,
                         const Batch& batch)
{
    PicturePipeline pipeline(batch.first, batch.last, run.settings.parallel, [&run, &view, &tally, &stop, &batch](int i) {
        return batch.save(run, view, i, tally, stop);
    });
    for (int i = batch.first; i <= batch.last; ++i) {
        if (!pipeline.wait_for(i))
            return JobEnd::stopped;
        report_done(run, view, i);
    }
    return JobEnd::done;
}

// The pictures the run took from the search, `first` to `last`, whose file
// is there already and was not written by an earlier download of the
// uploader: nobody was asked, as the run began, whether to replace them.
std::vector<bool> files_not_asked_about(const DownloadRun& run, int first, int last)
{
    const std::vector<std::filesystem::path> foreign = files_to_replace(run.folder, run.uploader_id, last);
    std::vector<bool> left_alone(static_cast<std::size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) {
        left_alone[static_cast<std::size_t>(i - first)] =
            std::find(foreign.begin(), foreign.end(), picture_file_path(run.folder, i)) != foreign.end();
    }
    return left_alone;
}

// Every picture of the run, and of a run that follows a search every one
// the search finds until it ends: each batch taken from the search is saved
// whole before the next is waited for, so that the lanes never read the
// list while it grows.
JobEnd save_all(DownloadRun& run, MainWindowView& view, RunTally& tally, const std::stop_token& stop)
{
    Batch batch{1, run.picture_urls.count(), {}};
    for (;;) {
        const bool one_at_a_time = run.settings.parallel <= 1 || batch.last - batch.first < 1;
        const JobEnd end = one_at_a_time ? save_in_turn(run, view, tally, stop, batch)
                                         : save_side_by_side(run, view, tally, stop, batch);
        if (end == JobEnd::stopped)
            return JobEnd::stopped;
        if (!run.search || !run.search->take_more(run.picture_urls, stop))
            return JobEnd::done;
        const int first = batch.last + 1;
        const int last = run.picture_urls.count();
        batch = {first, last, files_not_asked_about(run, first, last)};
    }
}

} // namespace

int progress_position(int done, int total)
{
    if (total <= 0)
        return 0;
    const double position = std::trunc(static_cast<double>(done) / total * 100);
    return position < 0 ? 0 : position > 100 ? 100 : static_cast<int>(position);
}

DownloadTally download_worker(DownloadRun& run, MainWindowView& view, const std::stop_token& stop,
                              const std::stop_token& silence)
{
    RunTally tally;
    const JobEnd end = save_all(run, view, tally, stop);
    const bool stopped = end == JobEnd::stopped || stop.stop_requested();
    // Every picture the search found counts, also those the stop left untaken.
    if (run.search)
        run.picture_count_text = text::decimal(run.search->count());
    const int found = run.search ? total_of(run) : run.picture_urls.count();
    // The pictures the stop cut short, or never began, were not saved either.
    const DownloadTally saved = stopped ? DownloadTally{tally.saved, found - tally.saved}
                                        : DownloadTally{tally.saved, tally.not_saved};
    if (stopped && silence.stop_requested())
        return saved;
    report_download_ended(view, saved.saved, saved.saved + saved.not_saved, run.picture_count_text);
    return saved;
}

DownloadRun take_download_run(AppState& state, const MainWindowView& view, const DownloadSettings& settings)
{
    return take_download_run(state, view, nullptr, settings);
}

DownloadRun take_download_run(AppState& state, const MainWindowView& view, std::shared_ptr<PictureFeed> search,
                              const DownloadSettings& settings)
{
    DownloadRun run{{}, {}, view.path(Control::编辑框2), settings};
    // A search may still be appending: the run takes what it found so far.
    // The search adds to its feed under the same lock, so the run goes on
    // from there; a search that has ended leaves a run like any other.
    std::lock_guard lock(state.picture_list_mutex);
    run.picture_urls = state.PictureUrlList;
    run.picture_count_text = state.picture_count_text;
    if (search && !search->ended()) {
        run.search = std::move(search);
        run.uploader_id = state.uploader_id;
    }
    return run;
}

void start_download(AppState& state, MainWindowView& view, DownloadWorkers& workers,
                    const DownloadSettings& settings)
{
    start_download(take_download_run(state, view, settings), view, workers);
}

void start_download(DownloadRun run, MainWindowView& view, DownloadWorkers& workers)
{
    // From here on the search leaves 标签3 to the run, until the run ends.
    if (run.search)
        run.search->follow();
    report_download_began(view, total_of(run), run.picture_count_text);
    workers.start(std::move(run), view);
}

DownloadWorkers::DownloadWorkers(std::stop_token owner) : owner_(std::move(owner)) {}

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
    std::stop_source stop;
    std::stop_source silence;
    std::thread thread([run = std::move(run), &view, owner = owner_, stop, silence, finished, tally]() mutable {
        const std::stop_callback follow_owner(owner, [stop, silence]() mutable { stop_silently(stop, silence); });
        *tally = download_worker(run, view, stop.get_token(), silence.get_token());
        if (run.search)
            run.search->unfollow();
        *finished = true;
    });
    workers_.push_back({std::move(thread), std::move(stop), std::move(silence), std::move(finished), std::move(tally)});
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
        for (Worker& worker : workers_)
            stop_silently(worker.stop, worker.silence);
    }
    wait_all();
}

void DownloadWorkers::stop_runs()
{
    std::lock_guard lock(mutex_);
    for (Worker& worker : workers_)
        worker.stop.request_stop();
}

} // namespace fernwick
