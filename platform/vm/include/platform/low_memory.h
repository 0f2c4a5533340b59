#pragma once

// Memory below 4 GiB, where 32-bit addresses are real addresses of this
// process. Blocks are zero-filled, readable and writable, never executable.

#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/module_services.h"

namespace fernwick::platform {

// A block of `size` bytes at `address` when that range is free, or anywhere
// below 4 GiB when `address` is 0; 0 when no such block can be had.
Address allocate_low_memory(Address address, std::uint32_t size);
// Releases a block that allocate_low_memory gave out; false for any other address.
bool release_low_memory(Address base);

inline std::uint8_t* at(Address address)
{
    return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
}

inline Address address_of(const void* pointer)
{
    return static_cast<Address>(reinterpret_cast<std::uintptr_t>(pointer));
}

// The zero-terminated text at a low-memory address.
inline std::string text_at(Address address)
{
    return reinterpret_cast<const char*>(at(address));
}

// What a GetProcAddress argument asks for, as text: "#N" for ordinal N (any
// value below 0x10000), otherwise the name it points at.
inline std::string import_asked_for(Address name_or_ordinal)
{
    return name_or_ordinal < 0x10000 ? "#" + std::to_string(name_or_ordinal) : text_at(name_or_ordinal);
}

// Little-endian values at any byte position, in an input buffer or in low memory.
inline std::uint16_t load_u16(const std::uint8_t* bytes)
{
    std::uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline std::uint32_t load_u32(const std::uint8_t* bytes)
{
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline void store_u32(std::uint8_t* bytes, std::uint32_t value)
{
    std::memcpy(bytes, &value, sizeof value);
}

// The blocks one owner has allocated and not yet released, with their
// sizes; whatever is still held goes when the owner does.
class LowMemoryBlocks {
public:
    LowMemoryBlocks() = default;
    ~LowMemoryBlocks();
    LowMemoryBlocks(const LowMemoryBlocks&) = delete;
    LowMemoryBlocks& operator=(const LowMemoryBlocks&) = delete;

    // As allocate_low_memory, keeping the block.
    Address allocate(Address address, std::uint32_t size);
    // Releases a block of this owner's; false for any other address.
    bool release(Address base);
    // The size of a block held; 0 for any other address.
    std::uint32_t size_of(Address base) const;
    const std::map<Address, std::uint32_t>& held() const { return blocks_; }

private:
    std::map<Address, std::uint32_t> blocks_;
};

// A copy of some bytes in low memory, for handing to code that takes 32-bit addresses.
class LowMemoryBytes {
public:
    LowMemoryBytes() = default;
    explicit LowMemoryBytes(std::span<const std::uint8_t> bytes);
    ~LowMemoryBytes();
    LowMemoryBytes(LowMemoryBytes&& other) noexcept;
    LowMemoryBytes& operator=(LowMemoryBytes&& other) noexcept;
    LowMemoryBytes(const LowMemoryBytes&) = delete;
    LowMemoryBytes& operator=(const LowMemoryBytes&) = delete;

    // A copy of a name with its terminating zero.
    static LowMemoryBytes zero_terminated(std::string_view text);

    Address address() const { return address_; }
    const std::uint8_t* data() const { return at(address_); }
    std::uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    Address address_ = 0;
    std::uint32_t size_ = 0;
};

} // namespace fernwick::platform
