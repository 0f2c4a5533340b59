#pragma once

// One picture's request, made as the request engine makes every request and
// tried again after a failure that the next try may not meet.

#include <optional>
#include <stop_token>

#include "app/download_settings.h"
#include "platform/text.h"

namespace fernwick {

// The picture's bytes, a 2xx reply read to its end, or nothing when it could
// not be had. Fetches the address (rewritten with the completed address). A
// request that cannot connect, is reset or stalls, or that answers 408, 429
// or 5xx, is tried again as the settings allow; any other status is final at once,
// and a status other than 2xx gives nothing, so an error page is never
// saved as a picture. Its requests and waits watch `stop`: once it is
// requested, the request in flight ends at once and nothing is tried again.
[[nodiscard]] std::optional<ByteBuffer> fetch_picture(Text& address, const DownloadSettings& settings,
                                                      const std::stop_token& stop);

} // namespace fernwick
