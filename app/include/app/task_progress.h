#pragma once

// What identification, the current source and the download worker report as
// they go, in numbers. The window's captions are composed from them in one
// place (app/captions.h); the terminal reads them to draw its progress line
// and summaries, the window its status line. Calls may come from a search's
// or a download's thread.

#include <optional>

#include "app/service_trouble.h"

namespace fernwick {

// Why identification found no picture, or may have found only some of them.
struct IdentificationTrouble {
    enum class Kind {
        no_identifier,    // the address holds no uploader's number
        unreachable,      // the service could not be asked; `service` says why
        no_such_uploader, // the service says no uploader has the number
        no_pictures,      // the uploader has published no picture
        refused,          // the service's risk control refused the search; pictures found before stay
        incomplete,       // some posts or listing pages could not be read
    };
    Kind kind = Kind::no_pictures;
    std::optional<ServiceTrouble> service{};
};

class TaskProgress {
public:
    virtual ~TaskProgress() = default;

    // Identification began for a new address, or ended; when it met trouble,
    // identification_troubled comes first.
    virtual void identification_began() {}
    virtual void identification_troubled(const IdentificationTrouble& /*trouble*/) {}
    virtual void identification_ended() {}
    // The pictures found so far (discovery's total at once, a search's count
    // as it grows).
    virtual void pictures_found(int /*count*/) {}
    // The posts a search of the picture posts has read so far, after each one.
    virtual void posts_read(int /*count*/) {}
    // The time left of a wait for the service's risk control, every second
    // of it, and 0 when it ends.
    virtual void risk_wait(int /*seconds_left*/) {}
    // A download of `total` pictures began; picture `number` of them ended
    // (written or not), in album order; the download ended with `saved` of
    // the `tried` saved whole.
    virtual void download_began(int /*total*/) {}
    virtual void picture_done(int /*number*/, int /*total*/) {}
    virtual void download_ended(int /*saved*/, int /*tried*/) {}
};

} // namespace fernwick
