// JsonDocument on arbitrary replies, fed in pieces, then queried.
//
// Input: DOCUMENT \0 CUTS \0 PATH \0 PATH ...
// Each byte of CUTS is the length of the next piece fed with feedBytes; what
// is left of the document is fed last. Every path (and the root's) is asked
// for with getValue, plain and converted, and with memberCount.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "json/json_document.h"

namespace fernwick::fuzz {
namespace {

void feed_in_pieces(JsonDocument& document, std::string_view bytes, std::string_view cuts)
{
    for (const char cut : cuts) {
        const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(cut), bytes.size());
        document.feedBytes(buffer_of(bytes.substr(0, length)));
        bytes.remove_prefix(length);
    }
    document.feedBytes(buffer_of(bytes));
}

// A query agrees with the node it names, and a converted query names the same node.
void query(const JsonDocument& document, const Text& path)
{
    int kind = -1;
    int index = -1;
    const Text value = document.getValue(path, &kind, &index);
    const JsonNode node = document.nodeAt(index);
    if (index != 0 && (value != node.value || kind != node.kind))
        std::abort();
    int converted_index = -1;
    document.getValue(path, nullptr, &converted_index, true);
    if (converted_index != index)
        std::abort();
    document.memberCount(path);
}

} // namespace
} // namespace fernwick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    using namespace fernwick::fuzz;
    const std::vector<std::string_view> parts = zero_separated(input_bytes(data, size));
    const std::string_view bytes = parts[0];

    JsonDocument pieces;
    feed_in_pieces(pieces, bytes, parts.size() > 1 ? parts[1] : std::string_view());
    // Feeding in pieces reads the same document as parsing it at once.
    JsonDocument whole;
    whole.parseBytes(buffer_of(bytes));
    List<JsonNode> from_pieces;
    List<JsonNode> from_whole;
    pieces.copyNodes(from_pieces);
    whole.copyNodes(from_whole);
    if (from_pieces != from_whole)
        std::abort();

    query(pieces, Text());
    for (std::size_t i = 2; i < parts.size(); ++i)
        query(pieces, Text(parts[i]));
    pieces.nodeAt(pieces.nodeCount() + 1);
    return 0;
}
