#pragma once

// The pictures one search of the current source finds, as it finds them,
// shared between the search's thread and the download runs that follow the
// search: a run started while the search goes on saves what was found so
// far, then waits here for more, until the search ends.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

#include "platform/list.h"

namespace fernwick {

class PictureFeed {
public:
    // The search's side. Adds the picture it found next, then calls
    // `tell_count` with whether a run follows the feed, under the feed's lock:
    // a run that begins to follow does so before or after the whole call.
    // Nothing is added once the feed has ended.
    void add(const Text& address, const std::function<void(bool followed)>& tell_count);
    // No picture comes any more: the search finished, or was stopped or cancelled.
    void end();

    // The runs' side.
    [[nodiscard]] bool ended() const;
    // How many pictures the search has found so far.
    [[nodiscard]] int count() const;
    // A run begins or stops to follow the feed.
    void follow();
    void unfollow();
    // Waits until the feed holds more pictures than `pictures` or has ended,
    // and appends those beyond `pictures` to it; false when none came, the
    // feed having ended, or `stop` being requested first.
    [[nodiscard]] bool take_more(TextList& pictures, const std::stop_token& stop);

private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    TextList addresses_;
    bool ended_ = false;
    int followers_ = 0;
};

} // namespace fernwick
