#pragma once

// The desktop browser the current source introduces itself as. The service's
// anti-spam measures single out outdated agents, so the version follows the
// calendar at the browser's release cadence and never ages; a mobile agent
// would be sent to the mobile site, whose pages hold no post data.

#include <cstdint>

#include "platform/text.h"

namespace fernwick {

// The agent of a desktop Chrome as released at `unix_seconds`.
[[nodiscard]] Text browser_user_agent(std::int64_t unix_seconds);
// The agent as of the system clock.
[[nodiscard]] Text browser_user_agent();

} // namespace fernwick
