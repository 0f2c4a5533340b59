#pragma once

// Services for looking at a module image without running any of it: real
// low memory, kernel32's services offered the Windows way, every library
// the image imports "loaded" under a handle of its own, every import bound
// to a distinct placeholder address, and entry points reported as having
// succeeded without being called.

#include <map>
#include <string>
#include <utility>

#include "platform/service_library.h"

namespace fernwick::platform {

class InspectionServices : public ServicesThroughKernel32 {
public:
    using ServicesThroughKernel32::ServicesThroughKernel32;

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
    std::map<std::string, Address> handles_;                             // by library name
    std::map<std::pair<Address, std::string>, Address> placeholders_;    // by handle and import
};

// The zero-terminated text at a low-memory address.
std::string text_at(Address address);

} // namespace fernwick::platform
