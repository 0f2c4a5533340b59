#pragma once

// Where the current source puts what it finds, as it finds it.

#include "platform/text.h"

namespace fernwick {

// Where the source puts what it finds, in the order it finds it.
class PicturePostsFindings {
public:
    virtual ~PicturePostsFindings() = default;
    // The uploader's name and avatar address, once, when the source is asked
    // for them and finds a name.
    virtual void uploader(const Text& name, const Text& avatar_address) = 0;
    // One picture address (http or https), in post order.
    virtual void picture(const Text& address) = 0;
    // The time left of a wait for the service's risk control to lift its
    // block, every second of it, and 0 when the wait ends.
    virtual void risk_wait(int /*seconds_left*/) {}
    // A post whose pictures came from the cache of posts read instead of
    // the service, before they are handed on.
    virtual void post_from_cache(const Text& /*opus_id*/) {}
    // The posts the listing named that were looked at so far, after each
    // one's pictures were handed on (read, taken from the cache, blocked or not readable).
    virtual void posts_read(int /*count*/) {}
};

} // namespace fernwick
