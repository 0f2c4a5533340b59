#pragma once

// The one Inflater a fuzz program decodes with, initialised on first use.

#include <cstdlib>

#include "inflate/inflater.h"

namespace fernwick::fuzz {

inline const Inflater& ready_inflater()
{
    static const Inflater& inflater = [] () -> const Inflater& {
        static Inflater ready;
        // Without zlib (libz.so.1) every decoding would fail and nothing be fuzzed.
        if (!ready.initialise())
            std::abort();
        return ready;
    }();
    return inflater;
}

} // namespace fernwick::fuzz
