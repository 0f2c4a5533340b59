#pragma once

// Where a JSON value embedded in other text ends, so that a reader can take
// the value alone and ignore whatever the text goes on with (a script's
// next statement, say) without knowing what that is.

#include <cstddef>
#include <string_view>

namespace fernwick {

// The length of the object, array or string at the start of `text` (after
// white space), up to and including its closing byte; brackets and quotes
// inside strings do not count. The whole length when the value never
// closes or `text` holds no such value: a value cut short is all there is.
[[nodiscard]] std::size_t json_value_length(std::string_view text);

// Whether the value at the start of `text` closes within it.
[[nodiscard]] bool json_value_closes(std::string_view text);

} // namespace fernwick
