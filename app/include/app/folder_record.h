#pragma once

// Which pictures an uploader's downloads wrote into a save folder, kept
// between runs so that a download asks before it replaces files that are
// not its uploader's own: the user's, or another uploader's that share the
// folder. One small file per save folder in
// $XDG_CACHE_HOME/fernwick/folders/ (~/.cache/fernwick/folders/ when that
// variable is unset), named for the folder's path; nothing is kept, and
// every existing picture file counts as foreign, where neither is known.

#include <filesystem>
#include <vector>

#include "platform/text.h"

namespace fernwick {

// The picture files of a run of `picture_count` pictures for the uploader
// that already exist in the folder and that no earlier download of the same
// uploader wrote there, in album order.
[[nodiscard]] std::vector<std::filesystem::path> files_to_replace(const std::filesystem::path& folder,
                                                                  const Text& uploader_id, int picture_count);

// Remembers that the uploader's download writes pictures 1 to
// `picture_count` into the folder, beside what that uploader's earlier
// downloads wrote there; a record of another uploader is replaced. The
// record is written whole (a temporary file renamed over it). False when it
// cannot be written.
bool remember_download(const std::filesystem::path& folder, const Text& uploader_id, int picture_count);

} // namespace fernwick
