// The skin engine's loader MemoryLibrary on arbitrary images, on the
// placeholder services (nothing of the image runs): load, then look exports
// up by name and by decimal ordinal.

#include <cstdint>

#include "fuzz_input.h"
#include "modules/memory_library.h"
#include "platform/placeholder_services.h"

namespace {

// The skin engine's and the test modules' names, ordinals as the engine's
// callers may spell them, and texts that are neither.
constexpr const char* kLookups[] = {"SkinH_Attach", "SkinH_AttachRes", "base_add", "inflate", "1", "2", "3",
                                    "19", "0", "-3", "4294967297", "", "x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    // The services release every block they gave out, including the mapped module's.
    platform::PlaceholderServices services;
    MemoryLibrary library(services);
    if (!library.load(fuzz::buffer_of(fuzz::input_bytes(data, size))))
        return 0;
    for (const char* lookup : kLookups)
        library.get_proc(lookup);
    return 0;
}
