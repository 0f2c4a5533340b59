#pragma once

// The services a module image loader needs from the system it runs on, in
// the shape of the 32-bit Windows calls the loaders were written against.
// Every address here is 32 bits wide, like the addresses inside the images;
// memory at such an address is ordinary memory of this process (see
// low_memory.h), so the loaders read and write it directly.

#include <cstdint>
#include <span>

namespace fernwick::platform {

using Address = std::uint32_t;

// Values of the allocation calls as the loaders pass them.
constexpr std::uint32_t kMemCommitReserve = 0x3000;
constexpr std::uint32_t kPageExecuteReadWrite = 0x40;
constexpr std::uint32_t kMemRelease = 0x8000;

// One entry of the process's loaded-module list: the module's base name as
// zero-terminated UTF-16 and its base address. An entry whose name is null
// ends the list.
struct LoadedModuleEntry {
    const char16_t* base_name = nullptr;
    Address dll_base = 0;
};

class ModuleServices {
public:
    virtual ~ModuleServices() = default;

    // The first entry of the loaded-module list, in memory order.
    virtual const LoadedModuleEntry* loaded_modules() = 0;

    // Zero-filled memory of `size` bytes at `address` when that is free,
    // elsewhere when `address` is 0; 0 on failure.
    virtual Address VirtualAlloc(Address address, std::uint32_t size, std::uint32_t allocation_type,
                                 std::uint32_t protection) = 0;
    // Releases a whole block obtained from VirtualAlloc; nonzero on success.
    virtual std::uint32_t VirtualFree(Address base, std::uint32_t size, std::uint32_t free_type) = 0;
    // `name` is the address of a zero-terminated library name.
    virtual Address LoadLibraryA(Address name) = 0;
    // `name_or_ordinal` below 0x10000 is an ordinal, otherwise the address of a zero-terminated name.
    virtual Address GetProcAddress(Address module, Address name_or_ordinal) = 0;
    virtual Address GetModuleHandleA(Address name) = 0;
    virtual std::uint32_t FreeLibrary(Address module) = 0;

    // Runs a module's entry point with (module, reason, reserved); a nonzero
    // result means success.
    virtual std::uint32_t call_entry_point(Address entry, Address module, std::uint32_t reason,
                                           std::uint32_t reserved) = 0;
    // Calls the routine at `function`, an address found in some module's
    // export table, with 32-bit arguments; 0 when nothing can be called there.
    virtual std::uint32_t call(Address function, std::span<const std::uint32_t> arguments) = 0;
};

} // namespace fernwick::platform
