/*
 * Registers options whose raw text CLI11 hands to a function that converts it, into a Text from
 * UTF-8 or into a 32-bit number from hexadecimal, and checks folders the program writes into.
 * Validators reject bad text during parsing, and each conversion stores straight into the variable
 * the caller passed by reference, which must outlive parsing.
 */
#include "option_values.h"

#include <charconv>

#include "app/save_folder.h"
#include "terminal.h"

namespace fernwick::cli {

CLI::Option* add_text_option(CLI::App& command, const std::string& name, std::optional<Text>& value,
                             const std::string& help)
{
    return command.add_option_function<std::string>(
        name, [&value](const std::string& utf8) { value = text_from_argument(utf8); }, help);
}

CLI::Option* add_text_option(CLI::App& command, const std::string& name, std::vector<Text>& values,
                             const std::string& help)
{
    return command
        .add_option_function<std::vector<std::string>>(
            name,
            [&values](const std::vector<std::string>& utf8) {
                // Each occurrence appends; allow_extra_args(false) keeps one value per occurrence,
                // so giving the option twice yields two entries.
                for (const std::string& each : utf8)
                    values.push_back(text_from_argument(each));
            },
            help)
        ->allow_extra_args(false);
}

CLI::Option* add_text_option(CLI::App& command, const std::string& name, Text& value, const std::string& help)
{
    return command.add_option_function<std::string>(
        name, [&value](const std::string& utf8) { value = text_from_argument(utf8); }, help);
}

std::optional<std::uint32_t> parse_hex(std::string_view text)
{
    // The prefix is dropped before the empty check, so "0x" alone is rejected like an empty text;
    // "0X1f" gives 31.
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

namespace {

const CLI::Validator kHexNumber(
    [](const std::string& text) {
        // An empty string tells CLI11 the value is accepted; any other string is the error shown.
        return parse_hex(text) ? std::string() : "not a 32-bit hexadecimal number: " + text;
    },
    "");

} // namespace

CLI::Option* add_hex_option(CLI::App& command, const std::string& name, std::optional<std::uint32_t>& value,
                            const std::string& help)
{
    return command
        .add_option_function<std::string>(
            name, [&value](const std::string& text) { value = parse_hex(text); }, help)
        ->check(kHexNumber)
        ->type_name("HEX");
}

CLI::Option* add_hex_option(CLI::App& command, const std::string& name, std::vector<std::uint32_t>& values,
                            const std::string& help)
{
    return command
        .add_option_function<std::vector<std::string>>(
            name,
            [&values](const std::vector<std::string>& texts) {
                for (const std::string& text : texts)
                    values.push_back(*parse_hex(text));
            },
            help)
        ->check(kHexNumber)
        ->allow_extra_args(false)
        ->type_name("HEX");
}

std::string writable_folder_problem(const std::string& path)
{
    switch (save_folder_trouble(path)) {
    case SaveFolderTrouble::none:
        return {};
    case SaveFolderTrouble::missing:
        return "no such folder: " + path;
    case SaveFolderTrouble::not_a_folder:
        return "not a folder: " + path;
    case SaveFolderTrouble::not_writable:
        return "cannot write into the folder " + path;
    }
    // Reached only for a value outside the four enumerators, which then counts as no problem.
    return {};
}

// The empty description keeps the validator out of the help text.
const CLI::Validator kWritableFolder(writable_folder_problem, "");

} // namespace fernwick::cli
