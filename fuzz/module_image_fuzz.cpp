// The zlib module image loader on arbitrary images, on the placeholder
// services (nothing of the image runs): map, look exports up by ordinal and
// by a name in low memory, unmap.

#include <cstdint>
#include <string_view>

#include "modules/memory_module.h"
#include "platform/placeholder_services.h"
#include "platform/low_memory.h"

namespace {

// zlib's, the test modules' and a few that no module exports.
constexpr std::string_view kNames[] = {"inflate", "zlibVersion", "base_add", "main_answer", "SkinH_Attach", "", "x"};
constexpr std::uint32_t kOrdinals[] = {1, 2, 3, 5, 19, 0xFFFF};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    platform::PlaceholderServices services;
    // libFuzzer's inputs are far below 4 GiB.
    const MemoryModule module = map_module_image(services, data, static_cast<std::uint32_t>(size));
    if (module == 0)
        return 0;
    for (const std::uint32_t ordinal : kOrdinals)
        find_module_export(module, ordinal);
    for (const std::string_view name : kNames) {
        const platform::LowMemoryBytes low_name = platform::LowMemoryBytes::zero_terminated(name);
        find_module_export(module, low_name.address());
    }
    unmap_module_image(services, module);
    return 0;
}
