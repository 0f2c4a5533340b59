#pragma once

// The export table of a 32-bit Windows module as MinGW's objdump reads it, so
// that loader tests can compare what they find with an independent reading.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace fernwick::testing {

struct ObjdumpExports {
    std::uint32_t ordinal_base = 0;
    // Every non-empty export address slot, by its ordinal (base included).
    std::map<std::uint32_t, std::uint32_t> rva_by_ordinal;
    std::map<std::string, std::uint32_t> rva_by_name;
};

// Reads the export section of `objdump -p` output; a module without exports
// gives empty tables.
ObjdumpExports parse_objdump_exports(std::string_view objdump_output);

// Runs `objdump -p module` and reads its export section; throws
// std::runtime_error when objdump cannot be run or fails.
ObjdumpExports objdump_exports(const std::string& objdump, const std::string& module);

} // namespace fernwick::testing
