#pragma once

// A bounded window on bytes, for reading structures whose offsets come from
// untrusted data: every offset is checked against the window before it is
// read, so nothing outside the window is ever touched.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/low_memory.h"

namespace fernwick::platform {

class ByteView {
public:
    ByteView() = default;
    ByteView(const std::uint8_t* bytes, std::uint64_t size) : bytes_(bytes), size_(size) {}

    std::uint64_t size() const { return size_; }
    bool contains(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }

    // Unchecked reads, for offsets whose range contains() has confirmed.
    const std::uint8_t* at(std::uint64_t offset) const { return bytes_ + offset; }
    std::uint16_t u16(std::uint64_t offset) const { return load_u16(bytes_ + offset); }
    std::uint32_t u32(std::uint64_t offset) const { return load_u32(bytes_ + offset); }

    // The zero-terminated text at `offset` without its zero, when the zero lies inside the window.
    std::optional<std::string_view> text(std::uint64_t offset) const
    {
        if (offset >= size_)
            return std::nullopt;
        const std::string_view rest(reinterpret_cast<const char*>(bytes_ + offset), size_ - offset);
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        return rest.substr(0, end);
    }

    // How many bytes from `offset` on are zero, looking at no more than
    // `limit` bytes and none outside the window. A block is zero wherever
    // the input put nothing, so a walk over a damaged table can step over
    // such a stretch at once.
    std::uint64_t zero_run(std::uint64_t offset, std::uint64_t limit) const
    {
        static constexpr std::uint8_t kZeros[4096] = {};
        if (offset >= size_)
            return 0;
        limit = std::min(limit, size_ - offset);
        std::uint64_t run = 0;
        while (limit - run >= sizeof kZeros && std::memcmp(bytes_ + offset + run, kZeros, sizeof kZeros) == 0)
            run += sizeof kZeros;
        while (run < limit && bytes_[offset + run] == 0)
            ++run;
        return run;
    }

private:
    const std::uint8_t* bytes_ = nullptr;
    std::uint64_t size_ = 0;
};

} // namespace fernwick::platform
