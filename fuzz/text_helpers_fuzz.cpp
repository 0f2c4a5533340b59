// The URL, header and cookie text helpers on arbitrary texts.
//
// Input: A \0 B \0 C \0 OPTIONS. A is the text taken apart (an address, a
// header line, a cookie text), B and C the separators or markers. The first
// byte of OPTIONS holds the flags below, the second (as a signed byte) the
// start position; without it the search starts at 1.

#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "http/text_helpers.h"
#include "platform/text_rules.h"

namespace fernwick::fuzz {
namespace {

constexpr unsigned kIgnoreCase = 1;
constexpr unsigned kKeepPort = 2;
constexpr unsigned kStartAtMaximum = 4;
constexpr unsigned kStartAtMinimum = 8;

struct Options {
    bool ignore_case = false;
    bool keep_port = false;
    int start = 1;
};

Options options_of(std::string_view bytes)
{
    Options options;
    const unsigned flags = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    options.ignore_case = (flags & kIgnoreCase) != 0;
    options.keep_port = (flags & kKeepPort) != 0;
    if (bytes.size() > 1)
        options.start = static_cast<signed char>(bytes[1]);
    if ((flags & kStartAtMaximum) != 0)
        options.start = INT_MAX;
    if ((flags & kStartAtMinimum) != 0)
        options.start = INT_MIN;
    return options;
}

} // namespace
} // namespace fernwick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    using namespace fernwick::fuzz;
    const std::vector<std::string_view> parts = zero_separated(input_bytes(data, size));
    const Text a = part_text(parts, 0);
    const Text b = part_text(parts, 1);
    const Text c = part_text(parts, 2);
    const Options options = options_of(parts.size() > 3 ? parts[3] : std::string_view());

    text_before(a, b, options.start, options.ignore_case);
    text_between(a, b, c, options.start, options.ignore_case);
    text_after_colon(a);

    url_host(a, options.keep_port);
    url_port(a);
    url_path(a);

    Text sent = a;
    Text received = b;
    cookie_merge(sent, received);
    cookie_name(a);
    cookie_list_has_name(text::split(a, "; "), b);

    text_list_dedupe(a, b);
    text_list_index(text::split(a, b), c);
    return 0;
}
