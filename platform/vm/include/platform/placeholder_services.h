#pragma once

// Services for looking at a module image without running any of it: real
// low memory, kernel32's services offered the Windows way, every library
// the image imports "loaded" under a handle of its own, every import bound
// to a distinct placeholder address, and entry points reported as having
// succeeded without being called. A base of the caller's choosing can take
// the place of the one an image prefers.

#include <map>
#include <string>
#include <utility>

#include "platform/low_memory.h"
#include "platform/service_library.h"

namespace fernwick::platform {

class PlaceholderServices : public ServicesThroughKernel32 {
public:
    using ServicesThroughKernel32::ServicesThroughKernel32;

    // Serves the first allocation at a given address at `base` instead.
    void prefer_base(Address base) { preferred_base_ = base; }
    // The length of a block given out and not yet freed; 0 for any other address.
    std::uint32_t block_size(Address base) const;

    Address VirtualAlloc(Address address, std::uint32_t size, std::uint32_t allocation_type,
                         std::uint32_t protection) override;
    std::uint32_t VirtualFree(Address base, std::uint32_t size, std::uint32_t free_type) override;
    Address LoadLibraryA(Address name) override;
    Address GetProcAddress(Address module, Address name_or_ordinal) override;
    Address GetModuleHandleA(Address name) override;
    std::uint32_t FreeLibrary(Address module) override;
    std::uint32_t call_entry_point(Address entry, Address module, std::uint32_t reason,
                                   std::uint32_t reserved) override;

private:
    Address preferred_base_ = 0;
    LowMemoryBlocks blocks_;
    std::map<std::string, Address> handles_;                             // by library name
    std::map<std::pair<Address, std::string>, Address> placeholders_;    // by handle and import
};

} // namespace fernwick::platform
