/*
 * Implements the text rules over string views through one boundary walk, next_boundary, which
 * takes a lead byte and the byte after it as one character. Searches go through find_index, whose
 * 0-based indices to_position turns into 1-based positions or -1; replace_all and split call it
 * again after each match, resuming from that match as a known boundary. Results are new Text
 * values built from the views.
 */
#include "platform/text_rules.h"

#include <climits>
#include <cstddef>
#include <string>

namespace fernwick::text {

namespace {

constexpr unsigned char kFullWidthSpaceByte = 0xA1;

unsigned char byte_of(std::string_view text, std::size_t index)
{
    return static_cast<unsigned char>(text[index]);
}

char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Index of the character after the one that starts at `index`.
std::size_t next_boundary(std::string_view text, std::size_t index)
{
    // A lead byte that is the very last byte has no second byte, so it counts as a one-byte
    // character: in "ab\x81" the boundaries are 0, 1, 2 and the end, 3.
    if (is_lead_byte(byte_of(text, index)) && index + 1 < text.size())
        return index + 2;
    return index + 1;
}

// Whether `needle` occurs at `index`, a character boundary of `text`. Ignoring
// case folds single-byte characters only: a double-byte character of the
// needle must stand in the text exactly.
bool matches_at(std::string_view text, std::size_t index, std::string_view needle, bool ignore_case)
{
    if (text.size() - index < needle.size())
        return false;
    if (!ignore_case)
        return text.compare(index, needle.size(), needle) == 0;
    // The needle's own boundaries set the width: a one-byte character is compared folded, a
    // two-byte one byte for byte, so "\x81\x41" never matches "\x81\x61".
    for (std::size_t i = 0; i < needle.size(); i = next_boundary(needle, i)) {
        const std::size_t width = next_boundary(needle, i) - i;
        const bool same = width == 1 ? fold(text[index + i]) == fold(needle[i])
                                     : text.compare(index + i, width, needle, i, width) == 0;
        if (!same)
            return false;
    }
    return true;
}

// The 0-based index of the first match at a character boundary that is not
// before `min_index`. `boundary` must be a character boundary at or before
// `min_index`; walking from it keeps the scan linear for repeated searches.
std::size_t find_index(std::string_view text, std::string_view needle, std::size_t boundary,
                       std::size_t min_index, bool ignore_case)
{
    // Catches the boundary up to min_index; when min_index is a second byte, the walk lands just
    // past it, on the next character.
    while (boundary < min_index)
        boundary = next_boundary(text, boundary);
    if (!ignore_case) {
        // Let the library find candidates, then keep only those at a boundary.
        for (std::size_t candidate = text.find(needle, boundary); candidate != std::string_view::npos;
             candidate = text.find(needle, boundary)) {
            // A candidate the walk steps past was a second byte, and the next library search
            // resumes beyond it: in "x\x81\x81\x81." the walk goes 1, 3, 5, passing the '.' at 4.
            while (boundary < candidate)
                boundary = next_boundary(text, boundary);
            if (boundary == candidate)
                return candidate;
        }
        return std::string_view::npos;
    }
    // Ignoring case has no library search to lean on, so every boundary is tried in turn.
    for (; boundary < text.size(); boundary = next_boundary(text, boundary)) {
        if (matches_at(text, boundary, needle, true))
            return boundary;
    }
    return std::string_view::npos;
}

int to_position(std::size_t index)
{
    return index == std::string_view::npos ? -1 : static_cast<int>(index) + 1;
}

// Whether the character from `index` to `next`, the following boundary, is
// an ASCII or a full-width space.
bool is_space_character(std::string_view text, std::size_t index, std::size_t next)
{
    // A one-byte character is a space only as ' '; tab and the other white space never count.
    if (next - index == 1)
        return text[index] == ' ';
    return byte_of(text, index) == kFullWidthSpaceByte && byte_of(text, index + 1) == kFullWidthSpaceByte;
}

// The text with `change` applied to each single-byte character; both bytes of
// a double-byte character stay as they are.
template <typename Change>
Text with_single_bytes_changed(std::string_view text, Change change)
{
    std::string result(text);
    // Boundaries come from the unchanged input and only single bytes change, so the result keeps
    // the input's length and boundaries.
    for (std::size_t index = 0; index < result.size(); index = next_boundary(text, index)) {
        if (!is_lead_byte(byte_of(text, index)))
            result[index] = change(result[index]);
    }
    return Text(result);
}

} // namespace

int find(std::string_view text, std::string_view needle, int start, bool ignore_case)
{
    if (needle.empty())
        return text.empty() ? -1 : 1;
    // A start of 0 or less counts from the beginning; a start beyond the length gives -1 before
    // any search.
    std::size_t min_index = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
    if (min_index >= text.size())
        return -1;
    // The walk begins at 0, not at min_index, since only a walk from the start knows where
    // characters begin.
    return to_position(find_index(text, needle, 0, min_index, ignore_case));
}

int find_last(std::string_view text, std::string_view needle, bool ignore_case)
{
    if (needle.empty())
        return text.empty() ? -1 : 1;
    std::size_t last = std::string_view::npos;
    for (std::size_t index = 0; index < text.size(); index = next_boundary(text, index)) {
        if (matches_at(text, index, needle, ignore_case))
            last = index;
    }
    return to_position(last);
}

bool contains(std::string_view text, std::string_view needle, bool ignore_case)
{
    return find(text, needle, 1, ignore_case) != -1;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && matches_at(a, 0, b, true);
}

Text left(std::string_view text, int n)
{
    if (n <= 0)
        return {};
    return Text(text.substr(0, static_cast<std::size_t>(n)));
}

Text right(std::string_view text, int n)
{
    if (n <= 0)
        return {};
    std::size_t count = static_cast<std::size_t>(n);
    return Text(count >= text.size() ? text : text.substr(text.size() - count));
}

Text mid(std::string_view text, int p, int n)
{
    // The bounds are checked first because substr throws for a start past the end; the count is
    // then clamped by substr, so "abcdef", 5, 9 gives "ef".
    if (p < 1 || static_cast<std::size_t>(p) > text.size() || n <= 0)
        return {};
    return Text(text.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(n)));
}

Text trim_left(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size() && is_space_character(text, begin, next_boundary(text, begin)))
        begin = next_boundary(text, begin);
    return Text(text.substr(begin));
}

Text trim_right(std::string_view text)
{
    // Characters can only be told apart from the start, so the walk goes
    // forward and remembers where the last one that is no space ends.
    std::size_t end = 0;
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t next = next_boundary(text, index);
        if (!is_space_character(text, index, next))
            end = next;
        index = next;
    }
    // end stays 0 when every character is a space, giving the empty text; C4 A1 A1 A1 A1 walks as
    // C4A1, A1A1 and a lone final A1 that is no space, so nothing is trimmed.
    return Text(text.substr(0, end));
}

Text trim(std::string_view text)
{
    return trim_left(trim_right(text));
}

Text remove_spaces(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t next = next_boundary(text, index);
        if (!is_space_character(text, index, next))
            kept.append(text.substr(index, next - index));
        index = next;
    }
    return Text(kept);
}

Text to_lower(std::string_view text)
{
    return with_single_bytes_changed(text, fold);
}

Text to_upper(std::string_view text)
{
    return with_single_bytes_changed(
        text, [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
}

Text replace_all(std::string_view text, std::string_view from, std::string_view to, bool ignore_case)
{
    if (from.empty())
        return Text(text);
    std::string result;
    std::size_t copied = 0;
    // Each search resumes at the previous match, a known boundary, with min_index past the
    // replaced bytes, so matches never overlap and the walk never restarts from 0.
    for (std::size_t match = find_index(text, from, 0, 0, ignore_case); match != std::string_view::npos;
         match = find_index(text, from, match, copied, ignore_case)) {
        result.append(text.substr(copied, match - copied));
        result.append(to);
        copied = match + from.size();
    }
    result.append(text.substr(copied));
    return Text(result);
}

TextList split(std::string_view text, std::string_view separator)
{
    TextList pieces;
    if (text.empty())
        return pieces;
    if (separator.empty()) {
        pieces.append(Text(text));
        return pieces;
    }
    std::size_t piece_start = 0;
    for (std::size_t match = find_index(text, separator, 0, 0, false); match != std::string_view::npos;
         match = find_index(text, separator, match, piece_start, false)) {
        pieces.append(Text(text.substr(piece_start, match - piece_start)));
        piece_start = match + separator.size();
    }
    // A separator that ends the text leaves piece_start at the end, so no empty last piece is
    // added: "a;" gives {"a"}, while ";" gives {""} from the piece before it.
    if (piece_start < text.size())
        pieces.append(Text(text.substr(piece_start)));
    return pieces;
}

Text decimal(long long value)
{
    return Text(std::to_string(value));
}

int leading_int(std::string_view text)
{
    std::size_t index = 0;
    // Skips ' ' and the control bytes tab through carriage return, the white space atoi skips in
    // the C locale.
    while (index < text.size() && (text[index] == ' ' || (text[index] >= '\t' && text[index] <= '\r')))
        ++index;
    bool negative = false;
    if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
        negative = text[index] == '-';
        ++index;
    }
    long long value = 0;
    for (; index < text.size() && text[index] >= '0' && text[index] <= '9'; ++index) {
        value = value * 10 + (text[index] - '0');
        // Clamping at INT_MAX + 1 keeps the accumulator from overflowing while letting
        // "-2147483648" and longer negatives give INT_MIN; a positive clamp becomes INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace fernwick::text
