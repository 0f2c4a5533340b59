// The read operations on a parsed document.

#include "json/json_document.h"

#include "path_index.h"
#include "path_scan.h"
#include "platform/text_rules.h"

namespace fernwick {

namespace {

// The member count inside a container's value: "{ 12 }" gives 12.
Text count_text(const Text& value)
{
    // Positions are 1-based, so this keeps length − 4 bytes from the third: "{ 12 }" drops "{ "
    // and " }".
    return text::mid(value, 3, value.length() - 4);
}

Text converted(const JsonNode& node)
{
    switch (node.kind) {
    case json_kind::kString: return JsonDocument::unescapeText(node.value);
    // The comparison ignores case, so "TRUE" also gives "1"; any other text gives "0".
    case json_kind::kBoolean: return text::equals_ignoring_case(node.value, "true") ? "1" : "0";
    case json_kind::kObject:
    // A container converts to its member count, not to its own text.
    case json_kind::kArray: return count_text(node.value);
    case json_kind::kNull: return {};
    default: return node.value;
    }
}

void report(int* out, int value)
{
    if (out != nullptr)
        *out = value;
}

} // namespace

int JsonDocument::nodeCount() const
{
    return nodes_.count();
}

JsonNode JsonDocument::nodeAt(int index) const
{
    // Node indexes run from 1 to the count; anything outside gives an empty node instead of
    // failing.
    if (index < 1 || index > nodes_.count())
        return {};
    return nodes_.at(index);
}

int JsonDocument::copyNodes(List<JsonNode>& out) const
{
    out = nodes_;
    return out.count();
}

Text JsonDocument::getValue(const Text& path, int* kindOut, int* nodeIndexOut, bool convert) const
{
    // Both outputs are reset first, so every early return reports kOther and index 0.
    report(kindOut, json_kind::kOther);
    report(nodeIndexOut, 0);
    if (path.empty()) {
        if (nodes_.empty())
            return {};
        const JsonNode& root = nodes_.at(1);
        report(kindOut, root.kind);
        report(nodeIndexOut, 1);
        // The empty path names the root, node 1, and a converted root is read as a container's
        // count.
        return convert ? count_text(root.value) : root.value;
    }
    const PathNames names = split_path(path);
    // A path of dots alone, such as ".", leaves no names and finds nothing.
    if (names.empty())
        return {};
    // The index is built on the first query that names a path and is kept for later ones; it reads
    // nodes_ and holds only while that list is unchanged.
    if (!pathIndex_)
        pathIndex_ = std::make_unique<const PathIndex>(nodes_);
    const int index = pathIndex_->find(names);
    // Index 0 means no match, since node indexes start at 1.
    if (index == 0)
        return {};
    const JsonNode& node = nodes_.at(index);
    report(kindOut, node.kind);
    report(nodeIndexOut, index);
    return convert ? converted(node) : node.value;
}

int JsonDocument::memberCount(const Text& path) const
{
    int kind = json_kind::kOther;
    const Text value = getValue(path, &kind);
    // Only objects and arrays carry a count; anything else, including a path that finds nothing,
    // gives 0.
    if (kind != json_kind::kObject && kind != json_kind::kArray)
        return 0;
    return text::leading_int(count_text(value));
}

} // namespace fernwick
