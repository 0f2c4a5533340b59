#pragma once

// Download runs and exchanges for tests that must end however a server
// behaves: each runs on a thread of its own under a bound of one minute.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/download.h"
#include "platform/text.h"

namespace fernwick::app_testing {

// Runs `work` and waits for it at most a minute. Work still running then
// ends the test binary with a message, as a failure, since nothing can end it.
void ends_within_a_minute(const std::function<void()>& work);

// One whole download run over these picture addresses into `folder`, as the
// worker does it; returns the last caption the run showed.
Text download_into(const std::vector<std::string>& picture_addresses, const std::filesystem::path& folder,
                   const DownloadSettings& settings = {});

} // namespace fernwick::app_testing
