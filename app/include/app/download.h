#pragma once

// The download of the discovered album: a worker thread fetches the picture
// addresses, several at once or one after another, and writes them as 1.jpg,
// 2.jpg, ... into the save folder, showing progress in album order.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread> // also brings the duration types; <chrono> itself holds literals code page 936 cannot hold
#include <vector>

#include "app/app_state.h"
#include "app/main_window_view.h"

namespace fernwick {

// How a run fetches its pictures.
struct DownloadSettings {
    // Picture requests in flight at once, each thread of them on a connection
    // of its own that its later requests reuse; 1 fetches one after another.
    int parallel = 6;
    // Further tries of a picture whose request could not connect, was reset,
    // stalled or answered 408, 429 or 5xx; 0 gives none.
    int retries = 2;
    // How long one second of waiting between tries lasts (tests shorten it).
    // The waits are 1 and then 2 such seconds, or the Retry-After of the
    // response when it asks for at most 30.
    std::chrono::milliseconds wait_second{1000};
};

// What one run works on. It is taken when the run starts, so that a new
// identification, which empties and refills the program's list, never
// touches a run in progress; completed addresses land in this copy.
struct DownloadRun {
    TextList picture_urls;
    Text picture_count_text;
    std::filesystem::path folder;
    DownloadSettings settings;
};

// What a run saved: the pictures whose 2xx reply arrived whole and was
// written whole, and the others (a failed request, another status, a file
// that could not be written whole).
struct DownloadTally {
    int saved = 0;
    int not_saved = 0;
};

// The running download workers. Closing the program stops them: the
// transfer in progress is aborted, its picture is not written, and the
// program waits for every worker before its state is released.
class DownloadWorkers {
public:
    DownloadWorkers() = default;
    ~DownloadWorkers();
    DownloadWorkers(const DownloadWorkers&) = delete;
    DownloadWorkers& operator=(const DownloadWorkers&) = delete;

    void start(DownloadRun run, MainWindowView& view);
    // Waits for the runs to end by themselves; what they saved together.
    DownloadTally wait_all();
    // Aborts the runs and waits for them.
    void stop_all();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
        std::shared_ptr<DownloadTally> tally; // the thread's to write until it is joined
    };
    void join_finished();

    std::mutex mutex_;
    std::vector<Worker> workers_;
    std::atomic<bool> stopping_{false};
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

// One run, from the first picture to "下载完毕  ". Picture i's caption and
// position are shown once its file is written, for i = 1, 2, ... in turn,
// however many requests are in flight. The last caption is "下载完毕  " and
// the count when every picture was saved, and "下载完毕  S/N" (S saved of
// the N tried) otherwise. Returns early, writing nothing more, once
// `stopping` is set; every request in flight has ended by then.
// Gives what the run saved.
DownloadTally download_worker(DownloadRun& run, MainWindowView& view, const std::atomic<bool>& stopping);

// The progress bar's position after picture `done` of `total`: the quotient
// in floating point times 100, truncated, kept within 0 to 100.
int progress_position(int done, int total);

} // namespace fernwick
