/*
 * Maps a 32-bit DLL image file with one of two loaders, running none of it, and prints its base,
 * the offsets of requested exports and the 32-bit words at requested offsets. Parsing fills a
 * Request that the options and the deferred command body share. run then reads the file, maps it
 * on placeholder services and answers lookups and peeks in the order given. A failure to read or
 * map the file ends with kExitFailure.
 */
#include "module_command.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "modules/memory_library.h"
#include "modules/memory_module.h"
#include "platform/placeholder_services.h"
#include "platform/low_memory.h"
#include "option_values.h"
#include "terminal.h"

namespace fernwick::cli {
namespace {

// zlib maps with map_module_image and finds exports with find_module_export; skin goes through a
// MemoryLibrary and its get_proc.
enum class Loader { zlib, skin };

struct Request {
    Loader loader = Loader::zlib;
    std::optional<platform::Address> base;
    std::string file;
    std::vector<std::string> lookups;
    std::vector<platform::Address> peeks;
};

// A 32-bit number written in decimal digits only.
std::optional<std::uint32_t> parse_decimal(std::string_view text)
{
    std::uint32_t value = 0;
    // Base 10 takes no "0x": with "0x10" parsing stops at the x, so end falls short and the result
    // is empty, and "4294967296" gives result_out_of_range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

Text hex(std::uint32_t value)
{
    // Eight digits hold any 32-bit value in hexadecimal, so to_chars cannot run out of room; 255
    // gives "ff", lowercase and without "0x".
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return Text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// One export through the zlib loader: a decimal figure is passed as the
// ordinal value itself, anything else as the address of a name copied into
// low memory. A figure outside the module's ordinals finds nothing: the
// loader would take it for the address of a name, which it is not.
platform::Address zlib_lookup(MemoryModule module, std::string_view lookup)
{
    if (const std::optional<std::uint32_t> ordinal = parse_decimal(lookup))
        return is_module_ordinal(module, *ordinal) ? find_module_export(module, *ordinal) : 0;
    const platform::LowMemoryBytes name = platform::LowMemoryBytes::zero_terminated(lookup);
    return find_module_export(module, name.address());
}

int run(const Request& request)
{
    const std::optional<ByteBuffer> image = read_whole_file(request.file);
    if (!image)
        return kExitFailure;
    // The size is passed below as a 32-bit figure, so a larger image is refused before the cast
    // could cut it.
    if (image->size() > UINT32_MAX) {
        print("refused\n");
        return kExitFailure;
    }

    platform::PlaceholderServices services;
    if (request.base)
        services.prefer_base(*request.base);
    MemoryLibrary library(services);
    MemoryModule base = 0;
    if (request.loader == Loader::zlib)
        base = map_module_image(services, image->data(), static_cast<std::uint32_t>(image->size()));
    else if (library.load(*image))
        base = library.module();
    // A base of 0 is how either loader's failure shows.
    if (base == 0) {
        print("refused\n");
        return kExitFailure;
    }

    print(Text("base\t") + hex(base) + "\n");
    for (std::string_view lookup : request.lookups) {
        const platform::Address found =
            request.loader == Loader::zlib ? zlib_lookup(base, lookup) : library.get_proc(text_from_argument(lookup));
        // Offsets are relative to the base: an export at 0x10001000 with base 0x10000000 prints as
        // 1000.
        print(text_from_argument(lookup) + "\t" + (found == 0 ? Text("-") : hex(found - base)) + "\n");
    }
    const std::uint64_t extent = services.block_size(base);
    for (platform::Address rva : request.peeks) {
        // Summed in 64 bits so that an offset such as 0xFFFFFFFE cannot wrap to a small figure and
        // pass; all four bytes read must lie in the mapped block.
        const bool inside = std::uint64_t{rva} + 4 <= extent;
        print(hex(rva) + "\t" + (inside ? hex(platform::load_u32(platform::at(base + rva))) : Text("-")) + "\n");
    }
    return kExitOk;
}

} // namespace

void add_module_command(CLI::App& parent, CommandBody& chosen)
{
    CLI::App& module = *parent.add_subcommand("module", "Look into 32-bit Windows DLL images");
    module.require_subcommand(1);
    CLI::App& map = *module.add_subcommand(
        "map", "Map a DLL image with one of the program's module loaders, running none of it, and print where its "
               "exports and words lie");
    // The options write through references into this Request, so it must outlive this function;
    // the shared pointer held by the callbacks keeps it alive.
    auto request = std::make_shared<Request>();
    add_choice_option(map, "--loader", request->loader, {{"zlib", Loader::zlib}, {"skin", Loader::skin}},
                      "Which of the program's two module loaders maps the image")
        ->default_str("zlib");
    add_hex_option(map, "--base", request->base, "Map at this base address instead of the image's own");
    map.add_option("FILE", request->file, "The DLL image")->required();
    map.add_option("--lookup", request->lookups,
                   "Print the export's offset from the base, - when there is none")
        ->type_name("NAME_OR_ORDINAL")
        ->allow_extra_args(false);
    add_hex_option(map, "--peek", request->peeks, "Print the 32-bit value at this offset from the base")
        ->type_name("RVA");
    // Parsing only stores the body in chosen for the caller to run; chosen is captured by
    // reference and must outlive parsing.
    map.callback([&chosen, request] { chosen = [request] { return run(*request); }; });
}

} // namespace fernwick::cli
