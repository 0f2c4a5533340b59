#pragma once

// The picture pipeline that keeps several requests in flight beside the
// worker: the pictures' jobs run on lanes, threads of the pipeline's own,
// each driving one request at a time on its own reused connection, and the
// worker learns of their ends in album order.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fernwick {

enum class JobEnd { done, stopped };

class PicturePipeline {
public:
    // Runs one picture's whole job (its request and its file); `stopped`
    // when the run was stopped meanwhile.
    using Job = std::function<JobEnd(int number)>;

    // Starts `lanes` threads (at least 1, at most one per number), which
    // take the numbers `first` to `last` in turn and run the job on each,
    // until none is left or a job gives `stopped`. A lane holds one picture
    // at a time, so at most `lanes` bodies are in hand at once.
    PicturePipeline(int first, int last, int lanes, Job job);
    // Waits for every lane, and so for every request in flight.
    ~PicturePipeline();
    PicturePipeline(const PicturePipeline&) = delete;
    PicturePipeline& operator=(const PicturePipeline&) = delete;

    // Waits until the job of `number` (`first` to `last`) has ended with `done`;
    // false when the pipeline stopped first.
    [[nodiscard]] bool wait_for(int number);

private:
    void run_lane();

    Job job_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const int first_;
    std::vector<bool> done_; // by number - first_
    int next_number_;
    int lanes_running_ = 0;
    bool stopped_ = false;
    std::vector<std::thread> lanes_;
};

} // namespace fernwick
