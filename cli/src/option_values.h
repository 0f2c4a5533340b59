#pragma once

// Options whose values fernwick-cli checks or converts while parsing: texts
// taken from the terminal's UTF-8 into code page 936, hexadecimal figures,
// and folders the program is to write into.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace fernwick::cli {

// An option whose UTF-8 value becomes a Text.
CLI::Option* add_text_option(CLI::App& command, const std::string& name, std::optional<Text>& value,
                             const std::string& help);
// A repeatable one: every occurrence adds a Text.
CLI::Option* add_text_option(CLI::App& command, const std::string& name, std::vector<Text>& values,
                             const std::string& help);
// A positional argument or option whose UTF-8 value becomes a Text.
CLI::Option* add_text_option(CLI::App& command, const std::string& name, Text& value, const std::string& help);

// A 32-bit number written in hexadecimal, with or without "0x".
[[nodiscard]] std::optional<std::uint32_t> parse_hex(std::string_view text);
// An option taking such a number; repeatable when `values` is a vector.
CLI::Option* add_hex_option(CLI::App& command, const std::string& name, std::optional<std::uint32_t>& value,
                            const std::string& help);
CLI::Option* add_hex_option(CLI::App& command, const std::string& name, std::vector<std::uint32_t>& values,
                            const std::string& help);

// An option whose value is one of a few words, each standing for a value of `value`'s type.
template <typename Value>
CLI::Option* add_choice_option(CLI::App& command, const std::string& name, Value& value,
                               std::vector<std::pair<std::string, Value>> choices, const std::string& help);

// Why a folder cannot take the program's files (it does not exist, is no
// folder, or cannot be written into), or an empty text when it can.
[[nodiscard]] std::string writable_folder_problem(const std::string& path);
// Accepts a folder that exists and can be written into.
extern const CLI::Validator kWritableFolder;

template <typename Value>
CLI::Option* add_choice_option(CLI::App& command, const std::string& name, Value& value,
                               std::vector<std::pair<std::string, Value>> choices, const std::string& help)
{
    std::string words;
    for (const auto& [word, meaning] : choices)
        words += (words.empty() ? "" : "|") + word;
    const CLI::Validator one_of(
        [choices, words](const std::string& given) {
            for (const auto& [word, meaning] : choices) {
                if (word == given)
                    return std::string();
            }
            return "expected " + words + ", not " + given;
        },
        "");
    return command
        .add_option_function<std::string>(
            name,
            [&value, choices](const std::string& given) {
                for (const auto& [word, meaning] : choices) {
                    if (word == given)
                        value = meaning;
                }
            },
            help)
        ->check(one_of)
        ->type_name(words);
}

} // namespace fernwick::cli
