#include "terminal.h"

#include <cstdio>
#include <string>

#include "platform/codepage.h"

namespace fernwick::cli {

Text text_from_argument(std::string_view utf8)
{
    std::u16string units(static_cast<std::size_t>(platform::MultiByteToWideChar(platform::kUtf8CodePage, utf8, nullptr, 0)),
                         u'\0');
    platform::MultiByteToWideChar(platform::kUtf8CodePage, utf8, units.data(), static_cast<int>(units.size()));
    return platform::text_from_utf16(units);
}

Text visible_controls(const Text& text)
{
    // No byte below 0x40 or 0x7F is ever the second byte of a double-byte
    // character, so each such byte is a control character of its own.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char byte : text.view()) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code == 0x7F) {
            shown += "\\x";
            shown += kHex[code >> 4];
            shown += kHex[code & 0xF];
        } else {
            shown += byte;
        }
    }
    return Text::of_zero_free(shown);
}

void write_text(std::FILE* stream, const Text& text)
{
    std::string utf8 = platform::text_to_utf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void print(const Text& text)
{
    write_text(stdout, text);
}

void print_error(const Text& text)
{
    write_text(stderr, text);
}

void print_bytes(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

} // namespace fernwick::cli
