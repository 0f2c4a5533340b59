#pragma once

// The module services as the loader tests see them: real low memory and a
// real kernel32 image offering the services, every call written down in
// order, libraries served from tables the test gives, and entry points
// answered with a result the test sets instead of being run.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/low_memory.h"
#include "platform/service_library.h"

namespace fernwick::testing {

// A number as the call records write it: lower-case hexadecimal.
std::string hex(std::uint32_t value);

class RecordingServices : public platform::ServicesThroughKernel32 {
public:
    using ServicesThroughKernel32::ServicesThroughKernel32;

    // Every call so far, one line each, such as "LoadLibraryA fixture_base.dll",
    // "GetProcAddress fixture_base.dll #3" or "entry 10001000 10000000 1".
    std::vector<std::string> calls;

    // What entry points return when called to attach (reason 1); detaching returns 1.
    std::uint32_t attach_result = 1;
    // What a call of a routine other than a service returns.
    std::uint32_t call_result = 0;
    // When false, every VirtualAlloc fails.
    bool memory_available = true;

    // Serves a library under `name` with handle `handle`; `exports` maps
    // names, and ordinals written "#N", to addresses.
    void serve_library(const std::string& name, platform::Address handle,
                       std::map<std::string, platform::Address> exports);

    // The calls whose line starts with `prefix`.
    std::vector<std::string> calls_of(const std::string& prefix) const;

    platform::Address VirtualAlloc(platform::Address address, std::uint32_t size, std::uint32_t allocation_type,
                                   std::uint32_t protection) override;
    std::uint32_t VirtualFree(platform::Address base, std::uint32_t size, std::uint32_t free_type) override;
    platform::Address LoadLibraryA(platform::Address name) override;
    platform::Address GetProcAddress(platform::Address module, platform::Address name_or_ordinal) override;
    platform::Address GetModuleHandleA(platform::Address name) override;
    std::uint32_t FreeLibrary(platform::Address module) override;
    std::uint32_t call_entry_point(platform::Address entry, platform::Address module, std::uint32_t reason,
                                   std::uint32_t reserved) override;
    std::uint32_t call(platform::Address function, std::span<const std::uint32_t> arguments) override;

    // Blocks given out and not yet freed.
    const std::map<platform::Address, std::uint32_t>& live_blocks() const { return blocks_.held(); }

private:
    struct Library {
        std::string name;
        std::map<std::string, platform::Address> exports;
    };
    std::string library_name(platform::Address handle) const;
    platform::Address handle_of(const std::string& name) const;

    std::map<platform::Address, Library> libraries_;      // by handle
    platform::LowMemoryBlocks blocks_;
};

} // namespace fernwick::testing
