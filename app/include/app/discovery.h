#pragma once

#include <optional>

#include "app/app_state.h"
#include "app/main_window_view.h"
#include "app/service_trouble.h"

namespace fernwick {

// What discovery found, for what may follow it.
struct AlbumDiscovery {
    Text name;      // the profile's name, possibly empty
    int total = 0;  // the pictures appended to the picture list
    // Why the album list could not be asked: no response, an HTTP error or
    // a reply that is no JSON reply of the service. Nothing when it answered.
    std::optional<ServiceTrouble> trouble;
    // The profile says that no uploader has the number (a closed account, or a wrong number).
    bool no_such_uploader = false;
};

// Asks the service for the uploader's profile and album list, appends every
// picture address to the picture list, stores their number as
// `picture_count_text` and shows the avatar, the name and the count.
AlbumDiscovery discover_album(AppState& state, MainWindowView& view, const Text& uploader_id);

// Shows the avatar fetched from its address, the name and "发现图片  " with the count.
void show_uploader(MainWindowView& view, const Text& avatar_address, const Text& name, int count,
                   const Text& count_text);

} // namespace fernwick
