/*
 * Stands in for the kernel32 module services in loader tests. Each override first appends one line
 * to `calls` and then answers. Libraries come from the tables given to serve_library. Memory goes
 * to a LowMemoryBlocks store unless memory_available is off. Entry points and other routines are
 * not run but answered with attach_result or call_result.
 */
#include "recording_services.h"

#include <charconv>

#include "platform/low_memory.h"

namespace fernwick::testing {

// Writes lower-case hex without leading zeros or prefix: 0x10001000 gives "10001000" and 0 gives
// "0". Eight digits hold any 32-bit value, so to_chars never runs out of room.
std::string hex(std::uint32_t value)
{
    char digits[8];
    return {digits, std::to_chars(digits, digits + sizeof digits, value, 16).ptr};
}

void RecordingServices::serve_library(const std::string& name, platform::Address handle,
                                      std::map<std::string, platform::Address> exports)
{
    libraries_[handle] = {name, std::move(exports)};
}

std::vector<std::string> RecordingServices::calls_of(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& line : calls) {
        if (line.starts_with(prefix))
            found.push_back(line);
    }
    return found;
}

std::string RecordingServices::library_name(platform::Address handle) const
{
    const auto found = libraries_.find(handle);
    // An unknown handle is written as its hex value, so the record line still names it.
    return found == libraries_.end() ? hex(handle) : found->second.name;
}

platform::Address RecordingServices::VirtualAlloc(platform::Address address, std::uint32_t size,
                                                  std::uint32_t allocation_type, std::uint32_t protection)
{
    // Recorded before the memory check, so a refused request still shows in calls.
    calls.push_back("VirtualAlloc " + hex(address) + " " + hex(size) + " " + hex(allocation_type) + " "
                    + hex(protection));
    return memory_available ? blocks_.allocate(address, size) : 0;
}

std::uint32_t RecordingServices::VirtualFree(platform::Address base, std::uint32_t size, std::uint32_t free_type)
{
    calls.push_back("VirtualFree " + hex(base) + " " + hex(size) + " " + hex(free_type));
    return blocks_.release(base) ? 1 : 0;
}

platform::Address RecordingServices::handle_of(const std::string& name) const
{
    // Searches in handle order, so if two libraries share a name the lowest handle wins; 0 means
    // no served library has that name.
    for (const auto& [handle, library] : libraries_) {
        if (library.name == name)
            return handle;
    }
    return 0;
}

platform::Address RecordingServices::LoadLibraryA(platform::Address name)
{
    const std::string text = platform::text_at(name);
    calls.push_back("LoadLibraryA " + text);
    return handle_of(text);
}

platform::Address RecordingServices::GetProcAddress(platform::Address module, platform::Address name_or_ordinal)
{
    const std::string wanted = platform::import_asked_for(name_or_ordinal);
    // Recorded before the lookup, so failed lookups appear too. The exports table must be keyed
    // with the same spelling `wanted` has, such as a name or "#3".
    calls.push_back("GetProcAddress " + library_name(module) + " " + wanted);
    const auto library = libraries_.find(module);
    if (library == libraries_.end())
        return 0;
    const auto found = library->second.exports.find(wanted);
    return found == library->second.exports.end() ? 0 : found->second;
}

platform::Address RecordingServices::GetModuleHandleA(platform::Address name)
{
    const std::string text = platform::text_at(name);
    calls.push_back("GetModuleHandleA " + text);
    return handle_of(text);
}

std::uint32_t RecordingServices::FreeLibrary(platform::Address module)
{
    calls.push_back("FreeLibrary " + library_name(module));
    // The library stays served after this, so a later LoadLibraryA still finds it.
    return libraries_.contains(module) ? 1 : 0;
}

std::uint32_t RecordingServices::call_entry_point(platform::Address entry, platform::Address module,
                                                  std::uint32_t reason, std::uint32_t reserved)
{
    calls.push_back("entry " + hex(entry) + " " + hex(module) + " " + hex(reason) + " " + hex(reserved));
    // Reason 1 (attach) answers attach_result; any other reason answers 1.
    return reason == 1 ? attach_result : 1;
}

std::uint32_t RecordingServices::call(platform::Address function, std::span<const std::uint32_t> arguments)
{
    // Service addresses go to the base class instead of becoming a call line. Any other routine is
    // written as "call" followed by the function and its arguments in hex, and is answered with
    // call_result.
    if (service_at(function))
        return ServicesThroughKernel32::call(function, arguments);
    std::string line = "call " + hex(function);
    for (std::uint32_t argument : arguments)
        line += " " + hex(argument);
    calls.push_back(line);
    return call_result;
}

} // namespace fernwick::testing
