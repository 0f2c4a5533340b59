#include "module_command.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "modules/memory_library.h"
#include "modules/memory_module.h"
#include "platform/placeholder_services.h"
#include "platform/low_memory.h"
#include "terminal.h"

namespace fernwick::cli {
namespace {

constexpr std::string_view kUsage =
    "  fernwick-cli module map [--loader zlib|skin] [--base HEX] FILE [--lookup NAME_OR_ORDINAL]... [--peek RVA]...\n";

int run(std::span<const std::string_view> arguments);

const Command kCommand{"module", kUsage, run};

enum class Loader { zlib, skin };

struct Request {
    Loader loader = Loader::zlib;
    std::optional<platform::Address> base;
    std::string_view file;
    std::vector<std::string_view> lookups;
    std::vector<platform::Address> peeks;
};

// A 32-bit number written in hexadecimal, with or without "0x".
std::optional<std::uint32_t> parse_hex(std::string_view text)
{
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A 32-bit number written in decimal digits only.
std::optional<std::uint32_t> parse_decimal(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

Text hex(std::uint32_t value)
{
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return Text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// One export through the zlib loader: a decimal figure is passed as the
// ordinal value itself, anything else as the address of a name.
platform::Address zlib_lookup(MemoryModule module, std::string_view lookup)
{
    if (const std::optional<std::uint32_t> ordinal = parse_decimal(lookup))
        return find_module_export(module, *ordinal);
    const platform::LowMemoryBytes name = platform::LowMemoryBytes::zero_terminated(lookup);
    return find_module_export(module, name.address());
}

std::optional<Request> parse_request(std::span<const std::string_view> arguments, Text& problem)
{
    if (arguments.empty() || arguments.front() != "map") {
        problem = "module needs the action map";
        return std::nullopt;
    }
    Request request;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const bool takes_value =
            argument == "--loader" || argument == "--base" || argument == "--lookup" || argument == "--peek";
        if (takes_value && i + 1 == arguments.size()) {
            problem = text_from_argument(argument) + " needs a value";
            return std::nullopt;
        }
        const std::string_view value = takes_value ? arguments[++i] : std::string_view();
        const std::optional<std::uint32_t> number = parse_hex(value);
        if (argument == "--loader" && (value == "zlib" || value == "skin")) {
            request.loader = value == "zlib" ? Loader::zlib : Loader::skin;
        } else if (argument == "--base" && number) {
            request.base = number;
        } else if (argument == "--lookup") {
            request.lookups.push_back(value);
        } else if (argument == "--peek" && number) {
            request.peeks.push_back(*number);
        } else if (takes_value) {
            problem = Text("bad value for ") + text_from_argument(argument) + ": " + text_from_argument(value);
            return std::nullopt;
        } else if (argument.starts_with("--") || !request.file.empty()) {
            problem = Text("unexpected argument ") + text_from_argument(argument);
            return std::nullopt;
        } else {
            request.file = argument;
        }
    }
    if (request.file.empty()) {
        problem = "module map needs FILE";
        return std::nullopt;
    }
    return request;
}

int run(std::span<const std::string_view> arguments)
{
    Text problem;
    const std::optional<Request> request = parse_request(arguments, problem);
    if (!request)
        return usage_error(kCommand, problem);
    const std::optional<ByteBuffer> image = read_whole_file(request->file);
    if (!image)
        return kExitFailure;
    if (image->size() > UINT32_MAX) {
        print("refused\n");
        return kExitFailure;
    }

    platform::PlaceholderServices services;
    if (request->base)
        services.prefer_base(*request->base);
    MemoryLibrary library(services);
    MemoryModule base = 0;
    if (request->loader == Loader::zlib)
        base = map_module_image(services, image->data(), static_cast<std::uint32_t>(image->size()));
    else if (library.load(*image))
        base = library.module();
    if (base == 0) {
        print("refused\n");
        return kExitFailure;
    }

    print(Text("base\t") + hex(base) + "\n");
    for (std::string_view lookup : request->lookups) {
        const platform::Address found =
            request->loader == Loader::zlib ? zlib_lookup(base, lookup) : library.get_proc(text_from_argument(lookup));
        print(text_from_argument(lookup) + "\t" + (found == 0 ? Text("-") : hex(found - base)) + "\n");
    }
    const std::uint64_t extent = services.block_size(base);
    for (platform::Address rva : request->peeks) {
        const bool inside = std::uint64_t{rva} + 4 <= extent;
        print(hex(rva) + "\t" + (inside ? hex(platform::load_u32(platform::at(base + rva))) : Text("-")) + "\n");
    }
    return kExitOk;
}

} // namespace

Command module_command()
{
    return kCommand;
}

} // namespace fernwick::cli
