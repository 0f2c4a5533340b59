// fernwick-cli explains itself: --help of every command, --version, and
// usage errors that name what is at fault.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "run_cli.h"

namespace fernwick::cli_testing {
namespace {

// One help page, named by the command words that lead to it.
struct HelpCase {
    std::vector<std::string> command;
    std::vector<std::string> mentions;  // every option and argument
};

// Prints the command words, so a failure shows which help page broke. The program's own page
// prints nothing.
void PrintTo(const HelpCase& c, std::ostream* os)
{
    for (const std::string& word : c.command)
        *os << word << ' ';
}

class CommandHelp : public testing::TestWithParam<HelpCase> {};

TEST_P(CommandHelp, PrintsTheSynopsisAndALineForEveryOption)
{
    // Builds the full command path, e.g. {"json", "get"} gives "fernwick-cli json get". The empty
    // command leaves just "fernwick-cli".
    std::vector<std::string> arguments = GetParam().command;
    std::string path = "fernwick-cli";
    for (const std::string& word : arguments)
        path += " " + word;
    // Both spellings are tried. The flag is pushed, then popped after the run, so the arguments
    // are back to the bare command for the next spelling.
    for (const char* help : {"--help", "-h"}) {
        arguments.push_back(help);
        const CliResult result = run_cli(arguments);
        arguments.pop_back();
        EXPECT_EQ(result.status, 0) << help;
        EXPECT_EQ(result.err, "");
        // The trailing space after the path keeps a longer word, such as "jsonx", from counting as
        // a match.
        EXPECT_NE(result.out.find("Usage: " + path + " "), std::string::npos) << result.out;
        for (const std::string& mention : GetParam().mentions)
            EXPECT_NE(result.out.find("\n  " + mention), std::string::npos) << mention << " in\n" << result.out;
    }
}

// The three diagnostic options that list, download and fetch all expect to show.
const std::vector<std::string> kDiagnostics{"--connect-to HOST:PORT:HOST2:PORT2", "--cacert FILE",
                                            "--no-connection-reuse"};

// Takes the list by value and returns it extended, so the helpers nest. For example,
// with_diagnostics(with_sources({"TEXT"})) gives TEXT, then the four source options, then these
// three.
std::vector<std::string> with_diagnostics(std::vector<std::string> mentions)
{
    mentions.insert(mentions.end(), kDiagnostics.begin(), kDiagnostics.end());
    return mentions;
}

std::vector<std::string> with_sources(std::vector<std::string> mentions)
{
    for (const char* source : {"--source album|current|auto", "--interval SECONDS", "--risk-wait SECONDS", "--refresh"})
        mentions.push_back(source);
    return mentions;
}

// One case per help page, from the program's own down to module map. Each lists everything its
// page must show.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, CommandHelp,
    testing::Values(
        HelpCase{{}, {"-h, --help", "--version", "json", "identify", "list", "download", "fetch", "module"}},
        HelpCase{{"json"}, {"nodes", "get", "count", "format"}},
        HelpCase{{"json", "nodes"}, {"--raw", "FILE"}},
        HelpCase{{"json", "get"}, {"--raw", "--convert", "FILE", "PATH"}},
        HelpCase{{"json", "count"}, {"--raw", "FILE", "PATH"}},
        HelpCase{{"json", "format"}, {"--raw", "FILE"}},
        HelpCase{{"identify"}, {"TEXT"}},
        HelpCase{{"list"}, with_diagnostics(with_sources({"TEXT"}))},
        HelpCase{{"download"}, with_diagnostics(with_sources({"-o, --out DIR", "--trace", "TEXT"}))},
        HelpCase{{"fetch"}, with_diagnostics({"--method N", "--header LINE", "--cookies TEXT", "--no-redirect",
                                              "--data TEXT", "--proxy TEXT", "--text", "--output FILE",
                                              "--dump-header FILE", "--sent-header FILE", "--cookies-out FILE",
                                              "--print-address", "ADDRESS"})},
        HelpCase{{"module"}, {"map"}},
        HelpCase{{"module", "map"}, {"--loader zlib|skin", "--base HEX", "--lookup NAME_OR_ORDINAL", "--peek RVA",
                                     "FILE"}}));

TEST(ProgramHelp, ListsEachCommandOnOneLine)
{
    const CliResult result = run_cli({"--help"});
    for (const char* command : {"json", "identify", "list", "download", "fetch", "module"}) {
        // Looks for a line indented two spaces that starts with the command and a space, so its
        // description sits on the same line.
        const std::size_t line = result.out.find(std::string("\n  ") + command + " ");
        ASSERT_NE(line, std::string::npos) << command;
        const std::size_t next = result.out.find('\n', line + 1);
        // A line after it opening with three spaces would be a wrapped continuation of that
        // command's description.
        EXPECT_NE(result.out.compare(next, 4, "\n   "), 0) << command << " takes more than one line";
    }
}

// The text with every run of white space made one space, as a reader sees wrapped lines.
std::string single_spaced(const std::string& text)
{
    // Spaces and newlines collapse to one space, and leading ones are dropped; tabs are left as
    // they are. For example, "a \n  b" traces to "a", then "a ", with the rest of the run skipped,
    // then "a b".
    std::string spaced;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n';
        if (!space)
            spaced += c;
        else if (!spaced.empty() && spaced.back() != ' ')
            spaced += ' ';
    }
    return spaced;
}

TEST(ProgramHelp, DownloadTellsThatItReplacesFilesOfThePicturesNames)
{
    // The wrapped help text is single-spaced first, so the sentence matches wherever the lines
    // happen to break.
    EXPECT_NE(single_spaced(run_cli({"download", "--help"}).out).find("Files in DIR named like the pictures (1.jpg, "
                                                                      "2.jpg, ...) are replaced without asking"),
              std::string::npos);
}

TEST(ProgramHelp, OptionDefaultsAreShown)
{
    // The value name DIR and its description become one run once the text is single-spaced.
    EXPECT_NE(single_spaced(run_cli({"download", "--help"}).out).find("DIR Save the pictures into DIR, a folder that "
                                                                      "exists and can be written into (default: .)"),
              std::string::npos);
    EXPECT_NE(single_spaced(run_cli({"module", "map", "--help"}).out).find("(default: zlib)"), std::string::npos);
    // Fetch's help is expected to show "(default: 0)" somewhere on its page.
    EXPECT_NE(single_spaced(run_cli({"fetch", "--help"}).out).find("(default: 0)"), std::string::npos);
}

TEST(ProgramVersion, IsTheProjectVersion)
{
    const CliResult result = run_cli({"--version"});
    EXPECT_EQ(result.status, 0);
    // FERNWICK_VERSION must expand to text that can be appended to a std::string. The output is
    // the program name, one space, the version and a newline.
    EXPECT_EQ(result.out, std::string("fernwick-cli ") + FERNWICK_VERSION + "\n");
}

struct UsageErrorCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string names;  // what the message must name
};

void PrintTo(const UsageErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string case_name(const testing::TestParamInfo<UsageErrorCase>& param)
{
    return param.param.name;
}

class UsageError : public testing::TestWithParam<UsageErrorCase> {};

// Every error exits with 2 and writes nothing to stdout. On stderr it names the faulty piece and
// points to --help.
TEST_P(UsageError, NamesTheFaultAndPointsToHelp)
{
    const CliResult result = run_cli(GetParam().arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().names), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
}

// Each case names what the message must quote. That is the misspelt command or action itself, the
// extra argument, the path of a missing folder, or otherwise the option whose value is wrong or
// missing.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageError,
    testing::Values(UsageErrorCase{"no_command", {}, "COMMAND"},
                    UsageErrorCase{"unknown_command", {"fetc"}, "fetc"},
                    UsageErrorCase{"unknown_action", {"json", "sort", "f"}, "sort"},
                    UsageErrorCase{"missing_value", {"download", "42", "--out"}, "--out"},
                    UsageErrorCase{"missing_argument", {"list"}, "TEXT"},
                    UsageErrorCase{"extra_argument", {"identify", "1", "2"}, "2"},
                    UsageErrorCase{"unknown_option", {"download", "--verbose", "42"}, "--verbose"},
                    UsageErrorCase{"option_of_another_command", {"list", "--out", "/tmp", "42"}, "--out"},
                    UsageErrorCase{"bad_number", {"fetch", "--method", "two", "a"}, "--method"},
                    UsageErrorCase{"bad_hex_number", {"module", "map", "--peek", "0xg", "a.dll"}, "--peek"},
                    UsageErrorCase{"bad_choice", {"module", "map", "--loader", "zip", "a.dll"}, "--loader"},
                    UsageErrorCase{"bad_source", {"list", "--source", "posts", "42"}, "--source"},
                    UsageErrorCase{"negative_seconds", {"list", "--interval", "-1", "42"}, "--interval"},
                    UsageErrorCase{"seconds_with_unit", {"download", "--risk-wait", "3s", "42"}, "--risk-wait"},
                    UsageErrorCase{"missing_folder", {"download", "-o", "/nonexistent/folder", "42"},
                                   "/nonexistent/folder"},
                    UsageErrorCase{"file_for_folder", {"download", "--out", "/etc/hostname", "42"}, "--out"}),
    case_name);

} // namespace
} // namespace fernwick::cli_testing
