/*
 * Builds the json command's four subcommands from kActions, each with its own Request. A run reads
 * the whole file and parses it with the JSON document, either as UTF-8 converted to text or, with
 * --raw, as bytes. It then prints one view of the document; a file that cannot be read gives
 * kExitFailure.
 */
#include "json_command.h"

#include <memory>
#include <optional>
#include <string>

#include "files.h"
#include "http/response_text.h"
#include "json/json_document.h"
#include "option_values.h"
#include "platform/text_rules.h"
#include "terminal.h"

namespace fernwick::cli {
namespace {

enum class Encoding { utf8, raw };

struct Request {
    std::string file;
    Text path;
    bool raw = false;
    bool convert = false;

    Encoding encoding() const { return raw ? Encoding::raw : Encoding::utf8; }
};

// The file's text as the document sees it: UTF-8 converted to Text as a
// reply would be, or, raw, the bytes as they stand.
Text document_text(const ByteBuffer& bytes, Encoding encoding)
{
    return encoding == Encoding::raw ? Text(bytes) : utf8_to_ansi(bytes);
}

// Returns the document so that callers can chain a query onto the parse.
JsonDocument& parse_into(JsonDocument& document, const ByteBuffer& bytes, Encoding encoding)
{
    if (encoding == Encoding::raw)
        document.parseBytes(bytes);
    else
        document.parseText(utf8_to_ansi(bytes));
    return document;
}

void print_nodes(const Request& request, const ByteBuffer& bytes)
{
    JsonDocument document;
    parse_into(document, bytes, request.encoding());
    // Node indices run from 1 to nodeCount inclusive.
    for (int index = 1; index <= document.nodeCount(); ++index) {
        JsonNode node = document.nodeAt(index);
        print(text::decimal(index) + "\t" + text::decimal(node.level) + "\t" + text::decimal(node.kind) + "\t"
              + node.name + "\t" + node.value + "\n");
    }
}

void print_value(const Request& request, const ByteBuffer& bytes)
{
    JsonDocument document;
    int kind = 0;
    int node_index = 0;
    // getValue reports the kind and node index it found through the pointers, and all three are
    // printed.
    Text value = parse_into(document, bytes, request.encoding()).getValue(request.path, &kind, &node_index, request.convert);
    print(text::decimal(kind) + "\t" + text::decimal(node_index) + "\t" + value + "\n");
}

void print_count(const Request& request, const ByteBuffer& bytes)
{
    JsonDocument document;
    print(text::decimal(parse_into(document, bytes, request.encoding()).memberCount(request.path)) + "\n");
}

void print_formatted(const Request& request, const ByteBuffer& bytes)
{
    // format works on the text rather than on a parsed document, so it goes through document_text.
    print(JsonDocument::formatText(document_text(bytes, request.encoding())) + "\n");
}

enum class TakesPath { no, yes };
enum class OffersConvert { no, yes };

struct Action {
    const char* name;
    const char* description;
    TakesPath takes_path;
    OffersConvert offers_convert;
    void (*print)(const Request&, const ByteBuffer& file_bytes);
};

// Each entry makes one subcommand: takes_path adds the required PATH argument and offers_convert
// adds the --convert flag.
constexpr Action kActions[] = {
    {"nodes", "Print every node: index, level, kind, name and value, tab-separated", TakesPath::no,
     OffersConvert::no, print_nodes},
    {"get", "Print the kind, node index and value at PATH, tab-separated", TakesPath::yes, OffersConvert::yes,
     print_value},
    {"count", "Print the number of members at PATH", TakesPath::yes, OffersConvert::no, print_count},
    {"format", "Print the document indented with tabs", TakesPath::no, OffersConvert::no, print_formatted},
};

int run(const Request& request, const Action& action)
{
    // The whole file is read before any parse, and nothing is printed when it cannot be read.
    const std::optional<ByteBuffer> bytes = read_whole_file(request.file);
    if (!bytes)
        return kExitFailure;
    action.print(request, *bytes);
    return kExitOk;
}

} // namespace

void add_json_command(CLI::App& parent, CommandBody& chosen)
{
    CLI::App& json = *parent.add_subcommand("json", "Show how the JSON document reads a file");
    // Exactly one action must follow json.
    json.require_subcommand(1);
    for (const Action& action : kActions) {
        // Each subcommand binds its options to its own request, which its stored body keeps alive.
        auto request = std::make_shared<Request>();
        CLI::App& command = *json.add_subcommand(action.name, action.description);
        command.add_flag("--raw", request->raw, "Take the file's bytes as code page 936 text instead of UTF-8");
        if (action.offers_convert == OffersConvert::yes)
            command.add_flag("--convert", request->convert, "Give numbers, booleans and containers as converted values");
        command.add_option("FILE", request->file, "The JSON file")->required();
        if (action.takes_path == TakesPath::yes)
            add_text_option(command, "PATH", request->path, "A dotted path such as data.items[0].img_src")->required();
        // The action is captured by reference to its kActions entry, which has static storage and
        // outlives the run.
        command.callback([&chosen, request, &action] { chosen = [request, &action] { return run(*request, action); }; });
    }
}

} // namespace fernwick::cli
