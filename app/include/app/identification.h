#pragma once

#include <optional>

#include "app/app_state.h"
#include "app/discovery.h"
#include "app/main_window_view.h"
#include "app/service_trouble.h"

namespace fernwick {

// Where identification goes on when the album endpoints find no picture:
// the uploader's picture posts (the current source).
class PicturePostsSource {
public:
    virtual ~PicturePostsSource() = default;
    // Stops what an earlier identification handed over: nothing of it
    // lands in the picture list or the window from now on.
    virtual void cancel() = 0;
    // Goes on for the uploader, whose profile gave `profile_name` (empty
    // when it gave none), and ends identification with "识别完毕" itself.
    virtual void take_over(const Text& uploader_id, const Text& profile_name) = 0;
};

// Which sources identification asks.
enum class PictureSource {
    album,      // the album endpoints alone
    current,    // the current source alone
    automatic,  // the album endpoints, then the current source when they found nothing
};

// Runs whenever the address box changes: empties the picture list, keeps the
// uploader's identifier in the box's text as `uploader_id`, and runs album
// discovery for it.
void identify_uploader(AppState& state, MainWindowView& view);

// The same with the current source: an earlier hand-over is cancelled
// first, and the chosen sources are asked. Gives what the album endpoints
// met (nothing when they were not asked). An uploader the profile does not
// know is not searched for in the current source.
AlbumDiscovery identify_uploader(AppState& state, MainWindowView& view, PictureSource source,
                                 PicturePostsSource& current);

// The uploader's identifier in a text: for an uploader's address (host
// space.bilibili.com, or m.bilibili.com with a path beginning "/space/",
// with or without the scheme) the number its path begins with; for any
// other text its digits, after cutting the text before "?from" when it
// contains "from" anywhere.
Text uploader_id_of(const Text& address_text);

// Every ASCII digit of the text, in order; the empty text when there is none.
Text extract_digits(const Text& text);

} // namespace fernwick
