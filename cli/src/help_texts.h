#pragma once

// What --help and the manual page say of a command, read from the options
// as the commands declare them: the synopsis, each option's names and value,
// and its description with its default and whether it may be repeated.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace fernwick::cli {

// The words that call a command: "fernwick-cli json get".
[[nodiscard]] std::string command_path(const CLI::App& command);
// The command's form, in parts that a line break must not split: its path,
// then every option but help, then the arguments, then COMMAND when it has
// commands of its own.
[[nodiscard]] std::vector<std::string> synopsis(const CLI::App& command);
// "Usage: " and the synopsis, in lines of at most 80 columns.
[[nodiscard]] std::string usage(const CLI::App& command);
// The options --help lists (help first), and the positional arguments.
[[nodiscard]] std::vector<const CLI::Option*> listed_options(const CLI::App& command);
[[nodiscard]] std::vector<const CLI::Option*> arguments(const CLI::App& command);
// "-o, --out DIR", or an argument's name.
[[nodiscard]] std::string option_heading(const CLI::Option& option);
// The help text, then "(default: X)" and "(repeatable)" where they hold.
[[nodiscard]] std::string option_description(const CLI::Option& option);
// The command's own commands that help lists, in the order they were declared.
[[nodiscard]] std::vector<const CLI::App*> commands_of(const CLI::App& command);

// The words of a text, split at white space.
[[nodiscard]] std::vector<std::string> words_of(const std::string& text);
// Words filled into lines of at most `width` columns, the first after
// `first_indent` columns already used, every further one indented by `indent`.
[[nodiscard]] std::string wrapped(const std::vector<std::string>& words, std::size_t first_indent, std::size_t indent,
                                  std::size_t width);

// --help as fernwick-cli prints it.
class HelpFormatter final : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* command, std::string name, CLI::AppFormatMode mode) const override;
};

} // namespace fernwick::cli
