/*
 * Finds where a JSON object, array or string at the start of a text ends, so that text after it,
 * such as script, can be cut off. value_end skips leading whitespace, then tracks bracket depth
 * and whether it is inside a string, honouring backslash escapes. json_value_length keeps the
 * whole text when the value never closes, and json_value_closes reports whether it did.
 */
#include "json/value_extent.h"

namespace fernwick {
namespace {

constexpr std::size_t kUnclosed = std::string_view::npos;

bool is_space(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

// The position just past the value's closing byte; kUnclosed when it never closes.
std::size_t value_end(std::string_view text)
{
    std::size_t position = 0;
    while (position < text.size() && is_space(text[position]))
        ++position;
    if (position == text.size())
        return kUnclosed;
    const char first = text[position];
    // A bare value such as a number or true has no closing byte and counts as unclosed.
    if (first != '{' && first != '[' && first != '"')
        return kUnclosed;
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (; position < text.size(); ++position) {
        const char byte = text[position];
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (byte == '\\')
                escaped = true;
            else if (byte == '"') {
                in_string = false;
                // A string at the top level ends at its closing quote; inside a container a quote
                // does not end the value.
                if (depth == 0)
                    return position + 1;
            }
        } else if (byte == '"') {
            in_string = true;
        } else if (byte == '{' || byte == '[') {
            ++depth;
        } else if ((byte == '}' || byte == ']') && --depth == 0) {
            return position + 1;
        }
    }
    return kUnclosed;
}

} // namespace

std::size_t json_value_length(std::string_view text)
{
    const std::size_t end = value_end(text);
    // For "{"a":[1,2" the value never closes, so all 9 bytes are kept.
    return end == kUnclosed ? text.size() : end;
}

bool json_value_closes(std::string_view text)
{
    return value_end(text) != kUnclosed;
}

} // namespace fernwick
