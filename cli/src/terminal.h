#pragma once

// The terminal edge of fernwick-cli: texts inside are code page 936, what
// reaches the terminal is UTF-8.

#include <cstdio>
#include <string_view>

#include "platform/text.h"

namespace fernwick::cli {

// A command-line argument (UTF-8) as a Text.
Text text_from_argument(std::string_view utf8);

// The text with its control characters (C0 and DEL) written as visible
// escapes such as "\x1b", so that a text from the service can never drive
// the terminal it is printed on. Code page 936 holds no C1 character: the
// conversion into it has already made each of them "?".
[[nodiscard]] Text visible_controls(const Text& text);

// Writes a Text to a stream, to standard output or to standard error, converted to UTF-8.
void write_text(std::FILE* stream, const Text& text);
void print(const Text& text);
void print_error(const Text& text);
// Writes bytes to standard output exactly as they are.
void print_bytes(std::string_view bytes);

} // namespace fernwick::cli
