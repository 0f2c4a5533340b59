#pragma once

// The download of the discovered album: a worker thread fetches the picture
// addresses, several at once or one after another, and writes them as 1.jpg,
// 2.jpg, ... into the save folder, showing progress in album order.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/download_settings.h"
#include "app/main_window_view.h"
#include "app/picture_feed.h"

namespace fernwick {

// What one run works on. It is taken when the run starts, so that a new
// identification, which empties and refills the program's list, never
// touches a run in progress; completed addresses land in this copy.
struct DownloadRun {
    TextList picture_urls;
    Text picture_count_text;
    std::filesystem::path folder;
    DownloadSettings settings;
    // The search the run follows when it started while one was going on:
    // the run then goes on with every picture the search finds after those
    // it took, until the search ends, and its count is every picture found.
    std::shared_ptr<PictureFeed> search = nullptr;
    // The uploader a run that follows a search downloads for. Nobody was
    // asked, as the run began, about the files of the pictures found after:
    // such a file that is there already stays as it is, unless an earlier
    // download of the uploader wrote it (as its folder record tells).
    Text uploader_id = {};
};

// What a run saved: the pictures whose 2xx reply arrived whole and was
// written whole, and the others (a failed request, another status, a body
// that does not decode, a file that could not be written whole or that is
// no regular file).
struct DownloadTally {
    int saved = 0;
    int not_saved = 0;
};

// The running download workers. The user may stop them: the transfers in
// progress are aborted, their pictures are not written, and each run ends
// with its last caption. Closing the program stops them silently and waits
// for every worker before its state and window are released.
class DownloadWorkers {
public:
    // Every run started also stops, silently, when `owner` is requested: the
    // stop of whatever the runs work for (none for the window, whose close
    // stops them).
    explicit DownloadWorkers(std::stop_token owner = {});
    ~DownloadWorkers();
    DownloadWorkers(const DownloadWorkers&) = delete;
    DownloadWorkers& operator=(const DownloadWorkers&) = delete;

    void start(DownloadRun run, MainWindowView& view);
    // Waits for the runs to end by themselves; what they saved together.
    DownloadTally wait_all();
    // Stops every run, whose transfers in flight and waits end at once, and
    // waits for them; the runs write nothing more.
    void stop_all();
    // Asks every run to stop and returns at once; each run ends as soon as
    // its transfers have, with its last caption.
    void stop_runs();

private:
    struct Worker {
        std::thread thread;
        std::stop_source stop;    // the run's own
        std::stop_source silence; // requested before `stop` when the run's end goes untold
        std::shared_ptr<std::atomic<bool>> finished;
        std::shared_ptr<DownloadTally> tally; // the thread's to write until it is joined
    };
    void join_finished();

    std::stop_token owner_;
    std::mutex mutex_;
    std::vector<Worker> workers_;
};

// The handler of "开始下载": shows the "下载" page and the first progress
// caption, then starts a worker over the current list and returns.
void start_download(AppState& state, MainWindowView& view, DownloadWorkers& workers,
                    const DownloadSettings& settings = {});

// The two halves of that handler, for a caller that looks at the run before
// it starts: the run over the list as far as a search has found it, into the
// folder of 编辑框2; and the start of that run.
DownloadRun take_download_run(AppState& state, const MainWindowView& view, const DownloadSettings& settings = {});
void start_download(DownloadRun run, MainWindowView& view, DownloadWorkers& workers);

// The run over the list, following `search` (the findings of the search the
// identification started last, if any) while that search goes on. A run
// that follows a search leaves 标签3 to its own progress until it ends.
DownloadRun take_download_run(AppState& state, const MainWindowView& view, std::shared_ptr<PictureFeed> search,
                              const DownloadSettings& settings = {});

// One run, from the first picture to "下载完毕  ". Picture i's caption and
// position are shown once its file is written, for i = 1, 2, ... in turn,
// however many requests are in flight. The last caption is "下载完毕  " and
// the count when every picture was saved, and "下载完毕  S/N" (S saved of
// the N tried) otherwise. Returns early once `stop` is requested, every
// request in flight and every wait for the search ended by then: with that
// last caption, where the pictures the stop cut short, and those found and
// not begun, count as tried and not saved, or, when `silence` was requested
// too, writing nothing more. Gives what the run saved.
DownloadTally download_worker(DownloadRun& run, MainWindowView& view, const std::stop_token& stop,
                              const std::stop_token& silence = {});

// The progress bar's position after picture `done` of `total`: the quotient
// in floating point times 100, truncated, kept within 0 to 100.
int progress_position(int done, int total);

} // namespace fernwick
