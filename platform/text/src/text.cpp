/*
 * Builds, compares and joins Text values over a std::string, cutting every byte source at its
 * first zero byte so that no Text holds one.
 */
#include "platform/text.h"

#include <cassert>
#include <cstring>

namespace fernwick {

// A null pointer gives the empty text.
Text::Text(const char* zero_terminated) : bytes_(zero_terminated ? zero_terminated : "") {}

// Without a zero byte, find gives npos and substr keeps every byte.
Text::Text(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\0'))) {}

Text::Text(const ByteBuffer& bytes) : Text(bytes_view(bytes)) {}

Text Text::repeated(char byte, int count)
{
    Text result;
    if (byte != '\0' && count > 0)
        result.bytes_.assign(static_cast<std::size_t>(count), byte);
    return result;
}

Text Text::of_zero_free(std::string_view bytes)
{
    assert(bytes.find('\0') == std::string_view::npos);
    Text result;
    result.bytes_.assign(bytes);
    return result;
}

unsigned char Text::byte_at(int position) const
{
    // Position 1 is index 0, so a text of 3 bytes reads positions 1 to 3 and gives 0 for 0 or 4.
    if (position < 1 || position > length())
        return 0;
    return static_cast<unsigned char>(bytes_[static_cast<std::size_t>(position - 1)]);
}

Text& Text::operator+=(const Text& other)
{
    bytes_ += other.bytes_;
    return *this;
}

} // namespace fernwick
