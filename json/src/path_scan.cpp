#include "path_scan.h"

#include "platform/text_rules.h"

namespace fernwick {

// One walk over the path's characters does both steps: a "." ends a name,
// a "[" ends one and starts the next.
PathNames split_path(std::string_view path)
{
    PathNames names;
    std::size_t start = 0;
    for (std::size_t at = 0; at < path.size();) {
        const char byte = path[at];
        if (byte == '.' || byte == '[') {
            names.push_back(path.substr(start, at - start));
            start = byte == '.' ? at + 1 : at;
        }
        const bool pair = text::is_lead_byte(static_cast<unsigned char>(byte)) && at + 1 < path.size();
        at += pair ? 2 : 1;
    }
    if (start < path.size())
        names.push_back(path.substr(start));
    if (!names.empty() && names.front().empty())
        names.erase(names.begin());
    return names;
}

// `matched` is the number of the name being matched: a node one level below
// the matched chain is compared with it, deeper nodes are skipped, and a
// shallower node cuts the chain back to its own level.
int scan_for_path(const List<JsonNode>& nodes, const PathNames& names)
{
    int matched = 1;
    for (int index = 2; index <= nodes.count(); ++index) {
        const JsonNode& node = nodes.at(index);
        const int level = node.level - 1;
        if (level < 1 || level > matched)
            continue;
        matched = level;
        if (node.name.view() != names[static_cast<std::size_t>(matched - 1)])
            continue;
        if (matched < static_cast<int>(names.size())) {
            matched += 1;
            continue;
        }
        return index;
    }
    return 0;
}

} // namespace fernwick
