#pragma once

// What identification, the current source and the download worker report as
// they go, in numbers. The window's captions are composed from them in one
// place (app/captions.h); the terminal reads them to draw its progress line
// and summaries. Calls may come from a search's or a download's thread.

namespace fernwick {

class TaskProgress {
public:
    virtual ~TaskProgress() = default;

    // Identification began for a new address, or ended.
    virtual void identification_began() {}
    virtual void identification_ended() {}
    // The pictures found so far (discovery's total at once, a search's count
    // as it grows).
    virtual void pictures_found(int /*count*/) {}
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
