/*
 * Declares the identify, list and download subcommands on a CLI11 parent; each callback only
 * stores a body in `chosen`, which runs once parsing has succeeded. list and download share
 * identify(), which makes a fresh AppState, runs uploader identification with a PicturePostsSearch
 * wired to a risk-wait listener and a cached-post listener, and gathers the outcome in an
 * Identified. list then prints every address found, while download hands the same state to
 * start_download and DownloadWorkers and prints a saved summary on standard error. Requests live
 * in shared_ptrs so option callbacks and the chosen body see the same values.
 */
#include "album_commands.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/download.h"
#include "app/identification.h"
#include "app/picture_posts_search.h"
#include "command_line_view.h"
#include "diagnostic_options.h"
#include "identification_end.h"
#include "interruption.h"
#include "option_values.h"
#include "platform/inet.h"
#include "platform/text_rules.h"
#include "search_progress_line.h"
#include "source_options.h"
#include "terminal.h"

namespace fernwick::cli {
namespace {

constexpr const char* kAddressHelp = "The uploader's space address, or any text that holds the uploader's number";

// progress is the default; only download's --trace sets trace, so list always runs with progress
// and gets no cached-post listener.
enum class Display { progress, trace };

// The options of list and download.
struct AlbumRequest {
    DiagnosticOptions diagnostics;
    SourceOptions sources;
    Text address;
    // CommandLineView gives this back as the text of 编辑框2 through text_from_argument.
    std::filesystem::path folder = "."; // as the command line spelled it, every character kept
    Display display = Display::progress;
    DownloadSettings settings;
};

// Upper bounds enforced by CLI::Range on --parallel and --retries; the help texts quote them.
constexpr int kMostParallel = 32;
constexpr int kMostRetries = 10;

// The line that ends a download: "saved S of N pictures", and ", F not
// saved" when some were not.
Text saved_summary(const DownloadTally& tally)
{
    // Both outcomes make the total, e.g. saved 18 and not_saved 2 give "saved 18 of 20 pictures, 2
    // not saved".
    const int total = tally.saved + tally.not_saved;
    Text summary = Text("saved ") + text::decimal(tally.saved) + " of " + text::decimal(total) + " pictures";
    if (tally.not_saved > 0)
        summary += ", " + text::decimal(tally.not_saved) + " not saved";
    return summary + "\n";
}

// What identification found, and what it met.
struct Identified {
    std::unique_ptr<AppState> state;
    IdentificationEnd end;
};

// Where a risk-control wait is told when no progress line shows its
// countdown: one line on standard error as each wait begins.
PicturePostsSearch::RiskWaitListener risk_wait_line(bool progress_line_shown)
{
    // An empty listener, so nothing is printed on standard error while a progress line is
    // standing.
    if (progress_line_shown)
        return {};
    // `waiting` is the listener's own state, so a line prints only when a wait starts: calls with
    // 30, 29, …, 1, 0, 30 print two lines, since the 0 resets it.
    return [waiting = false](int seconds_left) mutable {
        if (seconds_left > 0 && !waiting) {
            print_error(Text("fernwick-cli: the service's risk control refused a request; asking once more in ")
                        + text::decimal(seconds_left) + " s\n");
        }
        waiting = seconds_left > 0;
    };
}

// Where the trace tells each post taken from the cache of posts read: a
// line "cached<TAB>OPUS_ID" before the writes its pictures make.
PicturePostsSearch::CachedPostListener cached_post_line(Display display)
{
    // Only the trace display gets a listener; every other display gets an empty one.
    if (display != Display::trace)
        return {};
    // The identifier comes from the service, so its control characters are made visible before it
    // reaches the terminal.
    return [](const Text& opus_id) { print(Text("cached\t") + visible_controls(opus_id) + "\n"); };
}

// Runs identification for the address as the window would, with the chosen
// sources, to the end of the current source or until `stop` is requested.
Identified identify(const AlbumRequest& request, MainWindowView& view, bool progress_line_shown,
                    const std::stop_token& stop)
{
    request.sources.use_cookies();
    // The end starts value-initialised; each field is filled in below as identification yields it.
    Identified identified{app_state_init(), {}};
    identified.end.source = request.sources.source();
    PicturePostsSearch search(*identified.state, view, request.sources.manners(),
                              risk_wait_line(progress_line_shown), cached_post_line(request.display), stop);
    // Lives until identify returns, so it covers both identify_uploader and the wait on the
    // search.
    const platform::WatchStop watch(stop);
    const AlbumDiscovery album = identify_uploader(*identified.state, view, request.sources.source(), search);
    identified.end.album_trouble = album.trouble;
    identified.end.no_such_uploader = album.no_such_uploader;
    // Waited for after identify_uploader returns; the picture count below is read only then, so it
    // includes every picture the search added.
    identified.end.posts = search.wait();
    identified.end.pictures_found = identified.state->PictureUrlList.count();
    return identified;
}

int run_list(const AlbumRequest& request)
{
    // Made first so its stop token exists for identification; diagnostics are applied before any
    // request is sent.
    const Interruption interruption;
    request.diagnostics.apply();
    // The silent view discards every write, so list's standard output holds only the picture
    // addresses printed below.
    SilentView silent(request.address, {});
    SearchProgressLine view(silent);
    Identified identified = identify(request, view, view.shows_line(), interruption.stop());
    // The end is told before the addresses are printed; its status is returned unless the run was
    // interrupted.
    const int status = tell_identification_end(identified.end);
    for (const Text& address : identified.state->PictureUrlList)
        print(visible_controls(address) + "\n");
    app_state_release(identified.state);
    // An interruption's status wins over identification's.
    return interruption.exit_status() != 0 ? interruption.exit_status() : status;
}

int run_download(const AlbumRequest& request)
{
    const Interruption interruption;
    request.diagnostics.apply();
    std::unique_ptr<CommandLineView> view;
    // Stays null in trace mode, where no progress line exists to clear or to show a countdown.
    ProgressView* progress = nullptr;
    if (request.display == Display::trace) {
        view = std::make_unique<TraceView>(request.address, request.folder);
    } else {
        auto progress_view = std::make_unique<ProgressView>(request.address, request.folder);
        progress = progress_view.get();
        view = std::move(progress_view);
    }
    // Trace mode never shows a line, so its risk waits are told on standard error.
    Identified identified = identify(request, *view, progress && progress->shows_line(), interruption.stop());
    // Emptied before tell_identification_end, so its lines start at the left edge instead of
    // behind the progress line.
    if (progress)
        progress->clear_line();
    const int status = tell_identification_end(identified.end);
    DownloadWorkers workers(interruption.stop());
    start_download(*identified.state, *view, workers, request.settings);
    // Blocks until every worker has finished or stopped.
    const DownloadTally tally = workers.wait_all();
    // A stopped run leaves its progress line standing where the summary goes.
    if (progress && interruption.exit_status() != 0)
        progress->clear_line();
    print_error(saved_summary(tally));
    app_state_release(identified.state);
    if (interruption.exit_status() != 0)
        return interruption.exit_status();
    // Order of status: interruption first, then any picture not saved gives kExitFailure,
    // otherwise identification's status.
    return tally.not_saved > 0 ? kExitFailure : status;
}

} // namespace

void add_identify_command(CLI::App& parent, CommandBody& chosen)
{
    CLI::App& command = *parent.add_subcommand("identify", "Print the uploader's number found in TEXT");
    // Shared so the option's storage and both lambdas keep the text alive after this function
    // returns.
    auto address = std::make_shared<Text>();
    add_text_option(command, "TEXT", *address, kAddressHelp)->required();
    // The callback runs when parsing reaches identify; it only picks the body, which runs after
    // the whole parse succeeds.
    command.callback([&chosen, address] {
        chosen = [address] {
            print(uploader_id_of(*address) + "\n");
            return kExitOk;
        };
    });
}

void add_list_command(CLI::App& parent, CommandBody& chosen)
{
    CLI::App& command = *parent.add_subcommand("list", "Print the address of every picture in the album");
    auto request = std::make_shared<AlbumRequest>();
    request->sources.declare(command);
    request->diagnostics.declare(command);
    add_text_option(command, "TEXT", request->address, kAddressHelp)->required();
    command.callback([&chosen, request] { chosen = [request] { return run_list(*request); }; });
}

void add_download_command(CLI::App& parent, CommandBody& chosen)
{
    CLI::App& command =
        *parent.add_subcommand("download", "Download the album as 1.jpg, 2.jpg, ...");
    // Unlike the window, which asks first: a command runs unattended, in scripts too.
    command.footer("Files in DIR named like the pictures (1.jpg, 2.jpg, ...) are replaced without asking, "
                   "whoever wrote them.");
    auto request = std::make_shared<AlbumRequest>();
    // Kept so the callback can tell whether --out was given at all.
    CLI::Option* out = command
                           .add_option_function<std::string>(
                               "-o,--out",
                               [request](const std::string& folder) { request->folder = folder; },
                               "Save the pictures into DIR, a folder that exists and can be written into")
                           ->check(kWritableFolder)
                           ->type_name("DIR")
                           ->default_str(".");
    // The flag's count is ignored; any occurrence selects the trace display.
    command.add_flag_function(
        "--trace", [request](std::int64_t) { request->display = Display::trace; },
        "Print every write to the window's controls, one per line, as CONTROL<TAB>VALUE, and before the "
        "pictures of each picture post taken from the cache of posts read a line cached<TAB>OPUS_ID");
    command
        .add_option("--parallel", request->settings.parallel,
                    "Keep N picture requests in flight at once, each on a connection that later requests reuse; "
                    "1 fetches one picture after another; at most " + std::to_string(kMostParallel))
        ->check(CLI::Range(1, kMostParallel).description(""))
        ->type_name("N")
        ->default_str(std::to_string(DownloadSettings{}.parallel));
    command
        .add_option("--retries", request->settings.retries,
                    "Try a picture N times more when its request cannot connect, is reset or stalls, or answers "
                    "408, 429 or 5xx, waiting 1 s, then 2 s, ... or the Retry-After asked for (up to 30 s); 0 tries "
                    "once; at most " + std::to_string(kMostRetries))
        ->check(CLI::Range(0, kMostRetries).description(""))
        ->type_name("N")
        ->default_str(std::to_string(DownloadSettings{}.retries));
    request->sources.declare(command);
    request->diagnostics.declare(command);
    add_text_option(command, "TEXT", request->address, kAddressHelp)->required();
    command.callback([&chosen, request, out] {
        // Without --out the pictures go into the current folder, which must take them too.
        if (out->count() == 0) {
            // kWritableFolder checks only a given --out, so the default "." is checked here;
            // throwing ValidationError makes the failure a usage error.
            if (const std::string problem = writable_folder_problem("."); !problem.empty())
                throw CLI::ValidationError("--out", problem);
        }
        chosen = [request] { return run_download(*request); };
    });
}

} // namespace fernwick::cli
