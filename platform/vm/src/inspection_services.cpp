/*
 * Serves module-loader calls without running anything. Allocations go to real low memory and are
 * tracked by base with their requested size, and any still held are released on destruction.
 * Library names map to handles spaced 0x10000 apart from 0xE0000000. Each pair of handle and
 * import maps to a placeholder 16 bytes apart from 0xF0000000. Both are numbered in first-request
 * order, and a repeated request gets the value first given.
 */
#include "platform/inspection_services.h"

#include <utility>

#include "platform/low_memory.h"

namespace fernwick::platform {
namespace {

// Handles and placeholders lie in the top of the address space, apart from
// each other and from anything allocated below 2 GiB.
constexpr Address kFirstHandle = 0xE0000000;
constexpr Address kHandleStep = 0x10000;
constexpr Address kFirstPlaceholder = 0xF0000000;
constexpr Address kPlaceholderStep = 0x10;

std::string import_key(Address name_or_ordinal)
{
    // Ordinals become "#N", so ordinal 5 and a name "#5" give the same key.
    if (name_or_ordinal < 0x10000)
        return "#" + std::to_string(name_or_ordinal);
    return text_at(name_or_ordinal);
}

} // namespace

std::string text_at(Address address)
{
    return reinterpret_cast<const char*>(at(address));
}

InspectionServices::~InspectionServices()
{
    for (const auto& [base, size] : blocks_)
        release_low_memory(base);
}

std::uint32_t InspectionServices::block_size(Address base) const
{
    const auto found = blocks_.find(base);
    return found == blocks_.end() ? 0 : found->second;
}

Address InspectionServices::VirtualAlloc(Address address, std::uint32_t size, std::uint32_t, std::uint32_t)
{
    // Only a request for a specific address is redirected, and std::exchange clears the preference
    // so it serves one allocation; a request for address 0 leaves it pending.
    if (address != 0 && preferred_base_ != 0)
        address = std::exchange(preferred_base_, 0);
    const Address base = allocate_low_memory(address, size);
    if (base != 0)
        blocks_[base] = size;
    return base;
}

std::uint32_t InspectionServices::VirtualFree(Address base, std::uint32_t, std::uint32_t)
{
    return blocks_.erase(base) != 0 && release_low_memory(base) ? 1 : 0;
}

Address InspectionServices::LoadLibraryA(Address name)
{
    const auto [entry, added] =
        handles_.try_emplace(text_at(name), kFirstHandle + static_cast<Address>(handles_.size()) * kHandleStep);
    return entry->second;
}

Address InspectionServices::GetProcAddress(Address module, Address name_or_ordinal)
{
    const auto [entry, added] = placeholders_.try_emplace(
        {module, import_key(name_or_ordinal)},
        kFirstPlaceholder + static_cast<Address>(placeholders_.size()) * kPlaceholderStep);
    return entry->second;
}

Address InspectionServices::GetModuleHandleA(Address name)
{
    const auto found = handles_.find(text_at(name));
    return found == handles_.end() ? 0 : found->second;
}

std::uint32_t InspectionServices::FreeLibrary(Address module)
{
    return module != 0 ? 1 : 0;
}

std::uint32_t InspectionServices::call_entry_point(Address, Address, std::uint32_t, std::uint32_t)
{
    return 1;
}

} // namespace fernwick::platform
