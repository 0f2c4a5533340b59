#pragma once

// The stop the calling thread's transfers watch, as WatchStop (inet.h) set it.

#include <stop_token>

namespace fernwick::platform {

// The innermost watched stop of this thread; a token that never stops when
// the thread watches none.
[[nodiscard]] std::stop_token watched_stop();

} // namespace fernwick::platform
