/*
 * Implements the fetch command: parsing fills a shared FetchRequest, and the command's callback
 * stores a body that runs it later. run applies the diagnostic options and points a FetchOptions
 * at local buffers, which the engine fills with the headers, cookies and body. It makes one
 * exchange while an app state is held, then prints or writes the body and any requested blocks.
 * The exit status is a failure when any write failed.
 */
#include "fetch_command.h"

#include <memory>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "diagnostic_options.h"
#include "http/web_fetch.h"
#include "option_values.h"
#include "terminal.h"

namespace fernwick::cli {
namespace {

// The parsed command line: each optional member changes what run does only when it is given, and
// the std::string members name output files.
struct FetchRequest {
    DiagnosticOptions diagnostics;
    Text address;
    int method = 0;
    std::vector<Text> header_lines;
    std::optional<Text> cookies;
    bool no_redirect = false;
    std::optional<Text> data;
    std::optional<Text> proxy;
    bool as_text = false;
    bool print_address = false;
    std::optional<std::string> output;
    std::optional<std::string> dump_header;
    std::optional<std::string> sent_header;
    std::optional<std::string> cookies_out;
};

// Puts CRLF between the --header lines and none after the last: {"A: 1", "B: 2"} gives "A: 1\r\nB:
// 2", and no lines give empty text.
Text joined_lines(const std::vector<Text>& lines)
{
    Text block;
    for (const Text& line : lines)
        block += (block.empty() ? Text() : Text("\r\n")) + line;
    return block;
}

// Writes the bytes to the file named on the command line; false, with the
// reason on standard error, when that fails.
bool write_output(std::string_view path, std::string_view bytes)
{
    std::ofstream out{std::string(path), std::ios::binary | std::ios::trunc};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream's state after close reflects a failure to open, write or flush.
    if (out)
        return true;
    print_error(Text("fernwick-cli: cannot write '") + text_from_argument(path) + "'\n");
    return false;
}

int run(const FetchRequest& request)
{
    request.diagnostics.apply();

    // A copy, because the engine may complete the address; --print-address prints the completed
    // form afterwards.
    Text address = request.address;
    Text extra_headers = joined_lines(request.header_lines);
    Text cookies_out;
    Text headers_out;
    ByteBuffer body_bytes;
    // The engine rewrites the cookies it is given.
    std::optional<Text> cookies = request.cookies;
    // FetchOptions holds pointers, so every buffer it names must outlive the fetch. The engine
    // writes headers_out, cookies_out and body_bytes, and extra_headers is what --sent-header
    // writes afterwards.
    FetchOptions options{.method = request.method, .cookies_out = &cookies_out, .extra_headers = &extra_headers,
                         .headers_out = &headers_out, .no_redirect = request.no_redirect, .body_bytes = &body_bytes};
    if (request.data)
        options.body_text = &*request.data;
    if (cookies)
        options.cookies = &*cookies;
    if (request.proxy)
        options.proxy = &*request.proxy;

    // The program's state brings the inflater that decodes compressed bodies.
    std::unique_ptr<AppState> state = app_state_init();
    // The body is a std::string in both cases, so text from --text is printed or written as bytes,
    // like the raw reply.
    std::string body;
    if (request.as_text)
        body = web_fetch_text(address, options).view();
    else
        body = bytes_view(web_fetch(address, options));
    app_state_release(state);

    if (request.print_address)
        print_error(address + "\n");
    bool written = true;
    if (request.output)
        written = write_output(*request.output, body);
    else
        print_bytes(body);
    // Each later write runs even after an earlier one failed, because the write comes before &&
    // written. Any failure gives kExitFailure.
    if (request.dump_header)
        written = write_output(*request.dump_header, headers_out.view()) && written;
    if (request.sent_header)
        written = write_output(*request.sent_header, extra_headers.view()) && written;
    if (request.cookies_out)
        written = write_output(*request.cookies_out, cookies_out.view()) && written;
    return written ? kExitOk : kExitFailure;
}

} // namespace

void add_fetch_command(CLI::App& parent, CommandBody& chosen)
{
    CLI::App& command = *parent.add_subcommand("fetch", "One exchange through the request engine");
    // Shared, so the options bind to one object that the stored body still holds after this
    // function returns.
    auto request = std::make_shared<FetchRequest>();
    command.add_option("--method", request->method, "The method: 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 DELETE, 5 OPTIONS, 6 TRACE, 7 CONNECT")
        ->type_name("N")
        ->default_str("0");
    add_text_option(command, "--header", request->header_lines, "Send the header line LINE")->type_name("LINE");
    add_text_option(command, "--cookies", request->cookies, "Send these cookies (name=value; ...)");
    command.add_flag("--no-redirect", request->no_redirect, "Read a redirect as the reply instead of following it");
    add_text_option(command, "--data", request->data, "Send TEXT as the request body");
    add_text_option(command, "--proxy", request->proxy, "Go through this proxy (HOST:PORT)");
    command.add_flag("--text", request->as_text, "Print the reply converted to code page 936 text");
    command.add_option("--output", request->output, "Write the body to FILE instead of standard output")
        ->type_name("FILE");
    command.add_option("--dump-header", request->dump_header, "Write the reply's header block to FILE")
        ->type_name("FILE");
    command.add_option("--sent-header", request->sent_header, "Write the header block the engine sent to FILE")
        ->type_name("FILE");
    command.add_option("--cookies-out", request->cookies_out, "Write the cookies the engine kept to FILE")
        ->type_name("FILE");
    command.add_flag("--print-address", request->print_address,
                     "Print the address as the engine completed it on standard error");
    request->diagnostics.declare(command);
    add_text_option(command, "ADDRESS", request->address, "The address to fetch")->required();
    // The callback only records what to run, so the exchange happens after parsing ends, and only
    // for the command the line chose.
    command.callback([&chosen, request] { chosen = [request] { return run(*request); }; });
}

} // namespace fernwick::cli
