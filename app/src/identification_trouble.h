#pragma once

// Why an identification found no picture, or perhaps not every picture,
// judged from what its sources met.

#include <optional>

#include "app/discovery.h"
#include "app/picture_posts.h"
#include "app/task_progress.h"

namespace fernwick {

// Why the album endpoints found nothing. An uploader the profile does not
// know has no picture posts either, so identification asks no further.
[[nodiscard]] IdentificationTrouble album_trouble(const Text& uploader_id, const AlbumDiscovery& album);

// What a search of the picture posts that found `pictures_found` pictures
// met that the user should hear of; nothing when it read every post, or
// when it was stopped.
[[nodiscard]] std::optional<IdentificationTrouble> search_trouble(const Text& uploader_id,
                                                                 const PicturePostsReport& report, int pictures_found);

} // namespace fernwick
