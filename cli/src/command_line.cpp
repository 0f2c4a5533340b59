/*
 * Builds the CLI11 program from kCommands plus a hidden help subcommand, then runs the single body
 * that parsing chose. Each declaration's callback writes its body into chosen_ when parsing
 * reaches that command; require_subcommand(1) makes a successful parse reach exactly one. Help and
 * version requests arrive as CLI11 exceptions turned into exit statuses by program_.exit; any
 * other parse error goes to usage_error, which names the command at fault and returns kExitUsage.
 */
#include "command_line.h"

#include <cstdio>
#include <memory>
#include <string>

#include "album_commands.h"
#include "fetch_command.h"
#include "help_texts.h"
#include "json_command.h"
#include "module_command.h"

namespace fernwick::cli {
namespace {

// Every command, in the order --help lists them.
constexpr CommandDeclaration kCommands[] = {
    add_json_command, add_identify_command, add_list_command,
    add_download_command, add_fetch_command, add_module_command,
};

// The deepest command the arguments reached before parsing stopped.
const CLI::App& command_reached(const CLI::App& program)
{
    // Follows the first subcommand on each level, e.g. "fernwick-cli download --bad" stops on
    // download.
    const CLI::App* command = &program;
    while (!command->get_subcommands().empty())
        command = command->get_subcommands().front();
    return *command;
}

void write_error(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace

CommandLine::CommandLine()
    : program_("The command-line companion of Fernwick: downloads every album picture of one Bilibili uploader "
               "and shows what the program sees",
               "fernwick-cli")
{
    program_.formatter(std::make_shared<HelpFormatter>());
    program_.set_help_flag("-h,--help", "Print this help and exit");
    program_.set_version_flag("--version", std::string("fernwick-cli ") + FERNWICK_VERSION, "Print the version and exit");
    // Exactly one command, so a successful parse has always reached one.
    program_.require_subcommand(1);
    for (CommandDeclaration declare : kCommands)
        declare(program_, chosen_);
    // "fernwick-cli help", as earlier versions took it; not listed.
    CLI::App& help = *program_.add_subcommand("help", "Print this help and exit")->group("")->allow_extras();
    help.callback([this] {
        chosen_ = [this] {
            // Always the whole program's help, whatever followed "help".
            const std::string text = program_.get_formatter()->make_help(&program_, "", CLI::AppFormatMode::Normal);
            std::fwrite(text.data(), 1, text.size(), stdout);
            return kExitOk;
        };
    });
}

int CommandLine::run(int argc, char** argv)
{
    try {
        program_.parse(argc, argv);
    } catch (const CLI::CallForHelp& request) {
        return program_.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return program_.exit(request);
    } catch (const CLI::ParseError& error) {
        return usage_error(error);
    }
    // Reached only when parsing succeeded.
    return chosen_();
}

int CommandLine::usage_error(const CLI::ParseError& error) const
{
    const CLI::App& command = command_reached(program_);
    std::string problem = error.what();
    // Where a command is due, CLI11 says only that one is required.
    if (!commands_of(command).empty() && command.get_subcommands().empty())
        problem = command.remaining().empty() ? "COMMAND is missing"
                                              : "unknown command '" + command.remaining().front() + "'";
    write_error(command_path(command) + ": " + problem + "\n" + usage(command) + "\nRun '" + command_path(command)
                + " --help' for more information.\n");
    return kExitUsage;
}

} // namespace fernwick::cli
