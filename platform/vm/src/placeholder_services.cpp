/*
 * Backs the placeholder services with a LowMemoryBlocks, so blocks still held are released when
 * the services go. Handles are spaced 0x10000 apart from 0xE0000000 and placeholders 16 bytes
 * apart from 0xF0000000, each numbered by how many were handed out before it.
 */
#include "platform/placeholder_services.h"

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

} // namespace

std::uint32_t PlaceholderServices::block_size(Address base) const
{
    return blocks_.size_of(base);
}

Address PlaceholderServices::VirtualAlloc(Address address, std::uint32_t size, std::uint32_t, std::uint32_t)
{
    // A pending preferred base replaces only a request for a specific address, and std::exchange
    // clears it after one use.
    if (address != 0 && preferred_base_ != 0)
        address = std::exchange(preferred_base_, 0);
    return blocks_.allocate(address, size);
}

std::uint32_t PlaceholderServices::VirtualFree(Address base, std::uint32_t, std::uint32_t)
{
    return blocks_.release(base) ? 1 : 0;
}

Address PlaceholderServices::LoadLibraryA(Address name)
{
    const auto [entry, added] =
        handles_.try_emplace(text_at(name), kFirstHandle + static_cast<Address>(handles_.size()) * kHandleStep);
    return entry->second;
}

Address PlaceholderServices::GetProcAddress(Address module, Address name_or_ordinal)
{
    const auto [entry, added] = placeholders_.try_emplace(
        {module, import_asked_for(name_or_ordinal)},
        kFirstPlaceholder + static_cast<Address>(placeholders_.size()) * kPlaceholderStep);
    return entry->second;
}

Address PlaceholderServices::GetModuleHandleA(Address name)
{
    const auto found = handles_.find(text_at(name));
    return found == handles_.end() ? 0 : found->second;
}

std::uint32_t PlaceholderServices::FreeLibrary(Address module)
{
    // Any nonzero handle succeeds, known or not, and no handle is forgotten.
    return module != 0 ? 1 : 0;
}

std::uint32_t PlaceholderServices::call_entry_point(Address, Address, std::uint32_t, std::uint32_t)
{
    return 1;
}

} // namespace fernwick::platform
