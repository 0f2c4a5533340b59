/*
 * Builds help and usage text from CLI11's view of a command: its options, positional arguments and
 * grouped subcommands. Small readers turn each option into a synopsis form, a heading and a
 * description. wrapped fills word lists into lines of kWidth columns, and table_line lays a
 * heading and a description out in two columns. HelpFormatter assembles these into --help, and the
 * manual page reuses the same readers.
 */
#include "help_texts.h"

#include <sstream>
#include <string_view>

namespace fernwick::cli {
namespace {

constexpr std::size_t kWidth = 80;
constexpr std::size_t kHeadingColumns = 30;

bool takes_value(const CLI::Option& option)
{
    // An expected maximum of zero marks a flag, which takes no value.
    return option.get_expected_max() > 0;
}

// An option bound to a list of values, one for each time it is given.
bool is_repeatable(const CLI::Option& option)
{
    // CLI11 gives an option bound to a vector this marker as its expected maximum, meaning as many
    // values as are given.
    return option.get_expected_max() >= CLI::detail::expected_max_vector_size;
}

std::string option_synopsis(const CLI::Option& option)
{
    // Positional arguments show their positional name. A non-positional option that takes a value
    // gets its type name after it, as in "[--method N]".
    std::string form = option.get_name(option.get_positional(), false);
    if (!option.get_positional() && takes_value(option))
        form += " " + option.get_type_name();
    if (!option.get_required())
        form = "[" + form + "]";
    if (is_repeatable(option))
        form += "...";
    return form;
}

// A table's line: the heading, then the description from the given column.
std::string table_line(const std::string& heading, const std::string& description)
{
    std::string line = "  " + heading;
    // A heading must leave at least two spaces before column 30, or the description starts on the
    // next line at column 30. "  --cookies-out FILE" is 21 columns, so it is padded to 30.
    if (line.size() + 2 > kHeadingColumns)
        line += "\n" + std::string(kHeadingColumns, ' ');
    else
        line += std::string(kHeadingColumns - line.size(), ' ');
    return line + wrapped(words_of(description), kHeadingColumns, kHeadingColumns, kWidth) + "\n";
}

} // namespace

std::string command_path(const CLI::App& command)
{
    const CLI::App* parent = command.get_parent();
    // Recurses through the parents, so the root's name comes first.
    return parent ? command_path(*parent) + " " + command.get_name() : command.get_name();
}

std::vector<const CLI::Option*> listed_options(const CLI::App& command)
{
    return command.get_options([](const CLI::Option* option) { return option->nonpositional(); });
}

std::vector<const CLI::Option*> arguments(const CLI::App& command)
{
    return command.get_options([](const CLI::Option* option) { return option->get_positional(); });
}

std::vector<const CLI::App*> commands_of(const CLI::App& command)
{
    // Only subcommands with a group are listed; CLI11 hides a subcommand by giving it an empty
    // group.
    return command.get_subcommands([](const CLI::App* each) { return !each->get_group().empty(); });
}

std::vector<std::string> synopsis(const CLI::App& command)
{
    std::vector<std::string> parts{command_path(command)};
    for (const CLI::Option* option : listed_options(command)) {
        // Help is left out of the synopsis but still appears in the options table.
        if (option != command.get_help_ptr())
            parts.push_back(option_synopsis(*option));
    }
    for (const CLI::Option* argument : arguments(command))
        parts.push_back(option_synopsis(*argument));
    if (!commands_of(command).empty())
        parts.push_back("COMMAND");
    return parts;
}

std::string option_heading(const CLI::Option& option)
{
    if (option.get_positional())
        return option.get_name(true, false);
    std::string heading;
    // Short names come before long ones, each with its dashes: "-o, --out DIR".
    for (const std::string& name : option.get_snames())
        heading += (heading.empty() ? "-" : ", -") + name;
    for (const std::string& name : option.get_lnames())
        heading += (heading.empty() ? "--" : ", --") + name;
    if (takes_value(option))
        heading += " " + option.get_type_name();
    return heading;
}

std::string option_description(const CLI::Option& option)
{
    std::string description = option.get_description();
    if (!option.get_default_str().empty())
        description += " (default: " + option.get_default_str() + ")";
    if (is_repeatable(option))
        description += " (repeatable)";
    return description;
}

std::vector<std::string> words_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string wrapped(const std::vector<std::string>& words, std::size_t first_indent, std::size_t indent,
                    std::size_t width)
{
    std::string text;
    std::size_t column = first_indent;
    bool line_empty = true;
    for (const std::string& word : words) {
        // A word moves to a new line only when the line already holds a word, so a word wider than
        // the limit stays on its own line. At column 76 with width 80, a five-letter word would
        // end at 82 and starts the next line instead.
        if (!line_empty && column + 1 + word.size() > width) {
            text += "\n" + std::string(indent, ' ');
            column = indent;
            line_empty = true;
        }
        if (!line_empty) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        line_empty = false;
    }
    return text;
}

std::string usage(const CLI::App& command)
{
    constexpr std::size_t kLabel = std::string_view("Usage: ").size();
    // Later lines are indented past "Usage: " and the command path: for "fernwick-cli fetch" that
    // is 7 + 18 + 1 = 26 columns.
    return "Usage: " + wrapped(synopsis(command), kLabel, kLabel + command_path(command).size() + 1, kWidth);
}

std::string HelpFormatter::make_help(const CLI::App* command, std::string, CLI::AppFormatMode) const
{
    // The description opens the help, wrapped from column zero to 80 columns.
    std::string help = wrapped(words_of(command->get_description()), 0, 0, kWidth) + "\n\n";
    help += usage(*command) + "\n";
    if (const std::vector<const CLI::Option*> listed = arguments(*command); !listed.empty()) {
        help += "\nArguments:\n";
        for (const CLI::Option* argument : listed)
            help += table_line(option_heading(*argument), option_description(*argument));
    }
    help += "\nOptions:\n";
    for (const CLI::Option* option : listed_options(*command))
        help += table_line(option_heading(*option), option_description(*option));
    if (const std::vector<const CLI::App*> commands = commands_of(*command); !commands.empty()) {
        help += "\nCommands:\n";
        for (const CLI::App* each : commands)
            help += table_line(each->get_name(), each->get_description());
        help += "\nRun '" + command_path(*command) + " COMMAND --help' for the options of a command.\n";
    }
    if (!command->get_footer().empty())
        help += "\n" + wrapped(words_of(command->get_footer()), 0, 0, kWidth) + "\n";
    return help;
}

} // namespace fernwick::cli
