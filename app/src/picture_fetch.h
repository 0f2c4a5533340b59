#pragma once

// One picture's request, made as the request engine makes every request and
// tried again after a failure that the next try may not meet.

#include <stop_token>

#include "app/download_settings.h"
#include "http/web_fetch.h"
#include "platform/text.h"

namespace fernwick {

// True when the picture's bytes, a 2xx reply read to its end, went whole
// into `sink`, false when it could not be had. Fetches the address
// (rewritten with the completed address). A request that cannot connect, is
// reset or stalls, or that answers 408, 429 or 5xx, is tried again as the
// settings allow, the sink taking the body from its start again; any other
// status is final at once, and a status other than 2xx never reaches the
// sink, so an error page is never saved as a picture. Its requests and
// waits watch `stop`: once it is requested, the request in flight ends at
// once and nothing is tried again.
[[nodiscard]] bool fetch_picture(Text& address, const DownloadSettings& settings, const std::stop_token& stop,
                                 BodySink& sink);

} // namespace fernwick
