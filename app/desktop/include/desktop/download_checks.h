#pragma once

// What "开始下载" looks at before a run starts, so that a run neither
// fails on every picture nor replaces files without a word.

#include "app/download.h"
#include "platform/ui/window.h"

namespace fernwick::desktop {

// A save folder that cannot take the pictures (missing, no folder, not
// writable) is told in a message box naming it; files of the run's names
// already in the folder that no earlier download of the same uploader wrote
// there are asked about once, 替换 or 取消. True when the run may start, and
// it is then remembered as the uploader's download into its folder.
[[nodiscard]] bool download_may_start(platform::ui::Window& window, const DownloadRun& run, const Text& uploader_id);

} // namespace fernwick::desktop
