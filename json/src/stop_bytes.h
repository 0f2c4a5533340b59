#pragma once

// A small set of bytes that end a run of ordinary bytes, and the search for
// the first of them: the parser spends most of its time looking for the end
// of keys, strings and bare values.

#include <array>
#include <cstddef>
#include <string_view>

namespace fernwick {

class StopBytes {
public:
    static constexpr std::size_t kMaxMembers = 8;

    // `members` holds at most kMaxMembers bytes.
    constexpr explicit StopBytes(std::string_view members) : count_(members.size())
    {
        for (std::size_t index = 0; index < members.size(); ++index) {
            members_[index] = members[index];
            table_[static_cast<unsigned char>(members[index])] = true;
        }
    }

    bool contains(char byte) const { return table_[static_cast<unsigned char>(byte)]; }

    // The number of bytes at the start of `bytes` before the first member.
    std::size_t runLength(std::string_view bytes) const;

private:
    std::array<char, kMaxMembers> members_{};
    std::size_t count_;
    std::array<bool, 256> table_{};
};

} // namespace fernwick
