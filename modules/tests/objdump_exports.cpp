/*
 * Runs objdump -p on a module through the shell, reads all of its output, and builds two maps from
 * the export section: RVA by ordinal and RVA by name. The parser walks the output line by line
 * with a small state: a header line selects the address table or the name table, tab-indented
 * lines under it go to the matching reader, and any other line ends the table. Name lines are
 * resolved through the address table and its ordinal base, so that table must come first in the
 * output.
 */
#include "objdump_exports.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace fernwick::testing {

namespace {

// objdump -p prints the export address table as
//     Export Address Table -- Ordinal Base 5
//     \t[   0] +base[   5] 1010 Export RVA
// (empty slots are left out), then the names as
//     [Ordinal/Name Pointer] Table
//     \t[   1] Main_Answer
// where the bracket holds the slot index, the ordinal without its base. Newer
// binutils add "+base[   6] " before the name as well.
constexpr std::string_view kAddressTableHeader = "Export Address Table -- Ordinal Base ";
constexpr std::string_view kNameTableHeader = "[Ordinal/Name Pointer] Table";

void skip_spaces(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
}

std::optional<std::uint32_t> take_number(std::string_view& text, int base)
{
    skip_spaces(text);
    std::uint32_t value = 0;
    // from_chars does not skip leading whitespace, hence skip_spaces first; a missing number or
    // one too large for uint32_t both give nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{})
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool take_text(std::string_view& text, std::string_view expected)
{
    skip_spaces(text);
    if (!text.starts_with(expected))
        return false;
    text.remove_prefix(expected.size());
    return true;
}

// "[ 12]" with any spaces inside.
std::optional<std::uint32_t> take_bracketed(std::string_view& text)
{
    if (!take_text(text, "["))
        return std::nullopt;
    const auto value = take_number(text, 10);
    if (!value || !take_text(text, "]"))
        return std::nullopt;
    return value;
}

[[noreturn]] void fail(std::string_view line)
{
    throw std::runtime_error("unexpected objdump export line: " + std::string(line));
}

void read_address_line(std::string_view line, ObjdumpExports& exports)
{
    std::string_view rest = line;
    std::optional<std::uint32_t> ordinal;
    std::optional<std::uint32_t> rva;
    // For "\t[   0] +base[   5] 1010 Export RVA" the first bracket is read and dropped, the +base
    // bracket gives ordinal 5, and hex 1010 gives RVA 0x1010; any text after the number is
    // ignored.
    if (take_bracketed(rest) && take_text(rest, "+base"))
        ordinal = take_bracketed(rest);
    if (ordinal)
        rva = take_number(rest, 16);
    if (!rva)
        fail(line);
    // A repeated ordinal overwrites the earlier RVA.
    exports.rva_by_ordinal[*ordinal] = *rva;
}

void read_name_line(std::string_view line, ObjdumpExports& exports)
{
    std::string_view rest = line;
    const auto index = take_bracketed(rest);
    if (!index)
        fail(line);
    // Parses a copy so that the optional "+base[...]" is consumed only when it is complete;
    // otherwise rest still starts just after the index.
    std::string_view before_name = rest;
    if (take_text(before_name, "+base") && take_bracketed(before_name))
        rest = before_name;
    skip_spaces(rest);
    // The index excludes the base, so with base 5 the line "[   1] Main_Answer" looks up ordinal
    // 6; only leading spaces are trimmed, and the name runs to the end of the line.
    const auto slot = exports.rva_by_ordinal.find(*index + exports.ordinal_base);
    if (rest.empty() || slot == exports.rva_by_ordinal.end())
        fail(line);
    exports.rva_by_name[std::string(rest)] = slot->second;
}

std::string shell_quoted(const std::string& word)
{
    // Each embedded quote closes the quoting, adds an escaped quote and reopens it, so a'b becomes
    // 'a'\''b'.
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

ObjdumpExports parse_objdump_exports(std::string_view objdump_output)
{
    enum class Table { None, Addresses, Names };
    ObjdumpExports exports;
    Table table = Table::None;
    while (!objdump_output.empty()) {
        const std::size_t end = objdump_output.find('\n');
        std::string_view line = objdump_output.substr(0, end);
        // A last line with no trailing newline still gets parsed, because npos consumes the rest
        // of the text.
        objdump_output.remove_prefix(end == std::string_view::npos ? objdump_output.size() : end + 1);

        if (line.starts_with(kAddressTableHeader)) {
            std::string_view rest = line.substr(kAddressTableHeader.size());
            const auto base = take_number(rest, 10);
            if (!base)
                fail(line);
            exports.ordinal_base = *base;
            table = Table::Addresses;
        } else if (line.starts_with(kNameTableHeader)) {
            table = Table::Names;
        } else if (!line.starts_with('\t')) {
            table = Table::None;
        } else if (table == Table::Addresses) {
            read_address_line(line, exports);
        } else if (table == Table::Names) {
            read_name_line(line, exports);
        }
    }
    return exports;
}

ObjdumpExports objdump_exports(const std::string& objdump, const std::string& module)
{
    const std::string command = shell_quoted(objdump) + " -p " + shell_quoted(module);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char chunk[4096];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, count);
    // A nonzero status means objdump failed or its status could not be collected; in that case the
    // output is discarded rather than parsed.
    if (pclose(pipe) != 0)
        throw std::runtime_error("failed: " + command);
    return parse_objdump_exports(output);
}

} // namespace fernwick::testing
