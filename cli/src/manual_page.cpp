/*
 * Writes the roff manual page from the same readers that --help uses. manual_page walks the
 * command tree down to the commands without subcommands of their own. It then emits NAME, one
 * SYNOPSIS line per such command, DESCRIPTION, the program's OPTIONS, a COMMANDS subsection per
 * command, EXIT STATUS and SEE ALSO. Text taken from the commands goes through roff.
 */
#include "manual_page.h"

#include <vector>

#include "help_texts.h"

namespace fernwick::cli {
namespace {

// Text as roff shows it literally: backslashes and hyphens escaped, and no
// line starting with a control character.
std::string roff(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        // Each character is escaped on its own, so "a-b\c" becomes "a\-b\ec".
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
    }
    // A leading dot or quote would read as a roff request; a \& in front makes roff print it.
    if (!escaped.empty() && (escaped.front() == '.' || escaped.front() == '\''))
        escaped.insert(0, "\\&");
    return escaped;
}

std::string paragraph(const std::string& text)
{
    return roff(text) + "\n";
}

// The commands that do something, in the order --help lists them: a
// command with actions of its own stands for each of them.
void collect_commands(const CLI::App& command, std::vector<const CLI::App*>& commands)
{
    const std::vector<const CLI::App*> own = commands_of(command);
    // A command with subcommands is not listed itself: "json" gives way to "json nodes", "json
    // get" and the others.
    if (own.empty())
        commands.push_back(&command);
    for (const CLI::App* each : own)
        collect_commands(*each, commands);
}

// The synopsis, with a line break allowed only between its parts.
std::string synopsis_line(const CLI::App& command)
{
    std::string line = ".B " + roff(command_path(command)) + "\n";
    std::vector<std::string> parts = synopsis(command);
    // The path is dropped from the parts because the .B line already prints it in bold.
    parts.erase(parts.begin());
    for (const std::string& part : parts) {
        for (char c : roff(part))
            line += c == ' ' ? std::string("\\ ") : std::string(1, c);
        line += "\n";
    }
    return line;
}

std::string option_entries(const std::vector<const CLI::Option*>& options)
{
    std::string entries;
    for (const CLI::Option* option : options)
        entries += ".TP\n.B " + roff(option_heading(*option)) + "\n" + paragraph(option_description(*option));
    return entries;
}

std::string command_section(const CLI::App& command)
{
    std::string section = ".SS " + roff(command_path(command)) + "\n" + paragraph(command.get_description());
    section += ".PP\n" + synopsis_line(command);
    section += option_entries(arguments(command));
    std::vector<const CLI::Option*> options = listed_options(command);
    // Help is left out of each command's entries and is described once, in DESCRIPTION.
    std::erase(options, command.get_help_ptr());
    section += option_entries(options);
    if (!command.get_footer().empty())
        section += ".PP\n" + paragraph(command.get_footer());
    return section;
}

} // namespace

std::string manual_page(const CLI::App& program, const std::string& version)
{
    std::vector<const CLI::App*> commands;
    // Only the program's listed commands are walked, so hidden ones do not reach the page.
    for (const CLI::App* command : commands_of(program))
        collect_commands(*command, commands);

    // The version is escaped like any other text, so its hyphens print as hyphens.
    std::string page = ".TH FERNWICK\\-CLI 1 \"\" \"fernwick\\-cli " + roff(version) + "\" \"User Commands\"\n";
    page += ".SH NAME\nfernwick\\-cli \\- the command\\-line companion of Fernwick\n";
    page += ".SH SYNOPSIS\n";
    for (const CLI::App* command : commands)
        page += synopsis_line(*command) + ".br\n";
    page += ".B fernwick\\-cli\n\\-\\-help | \\-\\-version\n";
    page += ".SH DESCRIPTION\n" + paragraph(program.get_description());
    page += ".PP\nEvery command takes\n.B \\-h\nor\n.BR \\-\\-help ,\nwhich prints its synopsis and its options.\n";
    // Only the program's own options, help included, appear under OPTIONS; each command's options
    // appear in its section under COMMANDS.
    page += ".SH OPTIONS\n" + option_entries(listed_options(program));
    page += ".SH COMMANDS\n";
    for (const CLI::App* command : commands)
        page += command_section(*command);
    page += ".SH EXIT STATUS\n"
            ".TP\n.B 0\nThe command did its work. For list and download this includes an uploader who "
            "has no pictures: the service answered and found none.\n"
            ".TP\n.B 1\nA file could not be read or written, or a module image was refused; for list and "
            "download also: the service could not be asked (the message names each host and why: connection "
            "refused, host not found, certificate, timed out, an HTTP status), the service says no uploader has "
            "the number, a post or a page of the post "
            "listing could not be read, the listing came round or passed its bounds, the service's risk "
            "control stopped the search, or a picture was not saved. What was found is still listed or "
            "saved.\n"
            ".TP\n.B 2\nThe command line was wrong: the message names the option or argument at fault. A "
            "certificate file holding no PEM certificate and a cookies file that cannot be read are such "
            "faults.\n"
            ".TP\n.B 130, 143\nlist or download was interrupted by SIGINT (Ctrl-C) or SIGTERM: the "
            "transfers in flight ended at once, no temporary file was left, and download still printed what "
            "it saved. A second such signal ends the program at once.\n";
    page += ".SH SEE ALSO\n.BR fernwick (1)\n";
    return page;
}

} // namespace fernwick::cli
