// Both decoders of the Inflater on arbitrary bodies.

#include <cstdint>

#include "fuzz_input.h"
#include "ready_inflater.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    using namespace fernwick::fuzz;
    // Initialised once per process; the call aborts if zlib cannot be set up, so every run really
    // decodes.
    const Inflater& inflater = ready_inflater();

    const ByteBuffer body = buffer_of(input_bytes(data, size));
    // Results are ignored: only crashes or sanitizer reports from either decoder count.
    inflater.decode_gzip(body);
    inflater.decode_deflate(body);
    return 0;
}
