/*
 * Runs a numbered range of jobs on several threads and lets one waiter follow them number by
 * number. Each lane draws the next number under the mutex, runs the job unlocked, then marks the
 * number done or flags the stop, and wakes every waiter.
 */
#include "picture_pipeline.h"

#include <algorithm>

namespace fernwick {

PicturePipeline::PicturePipeline(int first, int last, int lanes, Job job)
    : job_(std::move(job)), first_(first), done_(static_cast<std::size_t>(std::max(last - first + 1, 0))),
      next_number_(first)
{
    const int count = static_cast<int>(done_.size());
    // Counted before any lane starts: a lane that finishes counts itself out.
    const int lane_count = std::clamp(lanes, 1, std::max(count, 1));
    lanes_running_ = lane_count;
    for (int lane = 0; lane < lane_count; ++lane)
        lanes_.emplace_back([this] { run_lane(); });
}

PicturePipeline::~PicturePipeline()
{
    for (std::thread& lane : lanes_)
        lane.join();
}

bool PicturePipeline::wait_for(int number)
{
    const auto index = static_cast<std::size_t>(number - first_);
    std::unique_lock lock(mutex_);
    // This also ends once no lane runs, so a waiter for a number that no lane will reach does not
    // hang.
    changed_.wait(lock, [&] { return done_[index] || stopped_ || lanes_running_ == 0; });
    // This can be true after a stop when that number's job had already finished.
    return done_[index];
}

void PicturePipeline::run_lane()
{
    std::unique_lock lock(mutex_);
    while (!stopped_ && next_number_ < first_ + static_cast<int>(done_.size())) {
        const int number = next_number_++;
        // The job runs unlocked, so the lanes work at the same time and numbers may end out of
        // order.
        lock.unlock();
        const JobEnd end = job_(number);
        lock.lock();
        if (end == JobEnd::stopped)
            stopped_ = true;
        else
            done_[static_cast<std::size_t>(number - first_)] = true;
        changed_.notify_all();
    }
    --lanes_running_;
    changed_.notify_all();
}

} // namespace fernwick
