/*
 * Declares the picture-source, pacing, refresh and cookie options and stores their parsed values
 * in SourceOptions fields, from which use_cookies later puts the chosen cookies into use. The
 * seconds options are converted into milliseconds while parsing.
 */
#include "source_options.h"

#include "app/user_cookies.h"
#include "option_values.h"
#include "terminal.h"

namespace fernwick::cli {
namespace {

// Longer waits than this are surely a slip of the keyboard.
constexpr double kMostSeconds = 1'000'000;

// An option taking a number of seconds, whole or with a fraction, kept as milliseconds.
void add_seconds_option(CLI::App& command, const std::string& name, int& milliseconds, const std::string& help)
{
    // Range caps the figure at a million seconds, so seconds * 1000 stays within int, and
    // fractions are truncated: 1.5 gives 1500 and 0.0004 gives 0. The default shown is read at
    // declaration in whole seconds, so manners_ must hold its defaults before declare, and 2500
    // would show as 2.
    command
        .add_option_function<double>(
            name, [&milliseconds](double seconds) { milliseconds = static_cast<int>(seconds * 1000); }, help)
        ->check(CLI::Range(0.0, kMostSeconds).description(""))
        ->type_name("SECONDS")
        ->default_str(std::to_string(milliseconds / 1000));
}

} // namespace

void SourceOptions::declare(CLI::App& command)
{
    add_choice_option(command, "--source", source_,
                      {{"album", PictureSource::album},
                       {"current", PictureSource::current},
                       {"auto", PictureSource::automatic}},
                      "Look for pictures with the album endpoints, in the uploader's picture posts, or in the "
                      "posts when the album endpoints find none")
        ->default_str("auto");
    // Both wait options write into manners_, whose values stay as they are when an option is not
    // given.
    add_seconds_option(command, "--interval", manners_.interval_milliseconds,
                       "Wait at least SECONDS, and a random extra of up to half of it, between two requests for "
                       "the picture posts");
    add_seconds_option(command, "--risk-wait", manners_.risk_wait_milliseconds,
                       "Wait SECONDS after a refusal by the service's risk control before asking once more");
    command.add_flag("--refresh", manners_.ask_posts_again,
                     "Ask the service for every picture post again, even those the cache of posts read holds "
                     "(in $XDG_CACHE_HOME/fernwick/posts, ~/.cache/fernwick/posts when that is unset), and "
                     "keep what they give there");
    // The file is read while parsing, so that a bad one is a usage error before any request.
    command
        .add_option_function<std::string>(
            "--load-cookies",
            [this](const std::string& file) {
                CookiesFile read = read_cookies_file(file);
                // A problem becomes a ValidationError, which CLI11 reports as a usage error naming
                // --load-cookies.
                if (!read.problem.empty())
                    throw CLI::ValidationError("--load-cookies", read.problem);
                loaded_cookies_ = std::move(read.cookies);
            },
            "Send the cookies of FILE, a Netscape cookies file as browser export extensions write it, with the "
            "picture posts' requests, each only to the hosts and paths it belongs to (a login reaches posts that "
            "only an account may see); without it, $XDG_CONFIG_HOME/fernwick/cookies.txt "
            "(~/.config/fernwick/cookies.txt when that is unset) is read when it exists. The file is never written")
        ->type_name("FILE");
}

void SourceOptions::use_cookies() const
{
    // Cookies from --load-cookies take the place of the configured file, which is then not
    // consulted.
    if (loaded_cookies_) {
        fernwick::use_cookies(*loaded_cookies_);
        return;
    }
    if (const std::string problem = use_configured_cookies(); !problem.empty())
        print_error(text_from_argument("fernwick-cli: " + problem + "; its cookies are not used\n"));
}

} // namespace fernwick::cli
