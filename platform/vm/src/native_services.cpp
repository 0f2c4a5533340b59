/*
 * Implements the refusing services as one function-local NativeServices instance. Allocation and
 * release pass straight to low memory, while every library, lookup, call and entry-point service
 * returns 0.
 */
#include "platform/native_services.h"

#include "platform/low_memory.h"

namespace fernwick::platform {
namespace {

class NativeServices final : public ModuleServices {
public:
    // The list holds only its terminator: a value-initialised entry whose null name ends it at
    // once.
    const LoadedModuleEntry* loaded_modules() override { return &end_of_list_; }

    Address VirtualAlloc(Address address, std::uint32_t size, std::uint32_t, std::uint32_t) override
    {
        return allocate_low_memory(address, size);
    }

    std::uint32_t VirtualFree(Address base, std::uint32_t, std::uint32_t) override
    {
        return release_low_memory(base) ? 1 : 0;
    }

    Address LoadLibraryA(Address) override { return 0; }
    Address GetProcAddress(Address, Address) override { return 0; }
    Address GetModuleHandleA(Address) override { return 0; }
    std::uint32_t FreeLibrary(Address) override { return 0; }
    std::uint32_t call_entry_point(Address, Address, std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t call(Address, std::span<const std::uint32_t>) override { return 0; }

private:
    const LoadedModuleEntry end_of_list_{};
};

} // namespace

ModuleServices& native_module_services()
{
    static NativeServices services;
    return services;
}

} // namespace fernwick::platform
