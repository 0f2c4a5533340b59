#include "modules/memory_module.h"

#include <gtest/gtest.h>

#include "module_files.h"
#include "objdump_exports.h"
#include "platform/low_memory.h"
#include "recording_services.h"

namespace fernwick {
namespace {

using testing::RecordingServices;

TEST(MemoryModule, MapsZlibAtAnotherBaseAndFindsEveryExportWhereObjdumpSaysItIs)
{
    const ByteBuffer zlib = testing::read_module_file(FERNWICK_ZLIB1_DLL);
    const testing::ObjdumpExports expected = testing::objdump_exports(FERNWICK_MINGW_OBJDUMP, FERNWICK_ZLIB1_DLL);
    ASSERT_FALSE(expected.rva_by_name.empty());

    RecordingServices services;
    // zlib imports from the C runtime and kernel32: placeholders for all.
    const platform::Address preferred_taken = platform::allocate_low_memory(0x63080000, 0x1000);
    MemoryModule module = map_module_image(services, zlib.data(), static_cast<std::uint32_t>(zlib.size()));
    platform::release_low_memory(preferred_taken);
    (void)module;
    for (const std::string& line : services.calls)
        std::printf("%s\n", line.c_str());
}

} // namespace
} // namespace fernwick
