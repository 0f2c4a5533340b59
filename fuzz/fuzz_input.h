#pragma once

// How the fuzz programs cut one input into the parts they feed to the code
// under test. A Text never holds a zero byte, so a zero byte separates parts.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace fernwick::fuzz {

inline std::string_view input_bytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

inline ByteBuffer buffer_of(std::string_view bytes)
{
    return ByteBuffer(bytes.begin(), bytes.end());
}

// The parts between zero bytes: n zeros give n + 1 parts.
inline std::vector<std::string_view> zero_separated(std::string_view bytes)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t zero = bytes.find('\0');
        parts.push_back(bytes.substr(0, zero));
        if (zero == std::string_view::npos)
            return parts;
        bytes.remove_prefix(zero + 1);
    }
}

// The part before the first zero byte, and everything after it (which may
// hold zeros, as binary bodies do); the whole input and nothing without one.
inline std::pair<std::string_view, std::string_view> split_at_first_zero(std::string_view bytes)
{
    const std::size_t zero = bytes.find('\0');
    if (zero == std::string_view::npos)
        return {bytes, {}};
    return {bytes.substr(0, zero), bytes.substr(zero + 1)};
}

// The part at `index`, or the empty text when the input has fewer parts.
inline Text part_text(const std::vector<std::string_view>& parts, std::size_t index)
{
    return index < parts.size() ? Text(parts[index]) : Text();
}

} // namespace fernwick::fuzz
