/*
 * Builds a minimal PE32 DLL image in one low-memory block: headers, an export directory naming the
 * offered services, and a 16-byte slot per service whose address the export table gives.
 * ServicesThroughKernel32 puts that image in a one-entry loaded-module list. When call receives a
 * slot address, it maps the address back to its Service and dispatches through call_service to the
 * object's own virtual methods, so a derived class's overrides answer.
 */
#include "platform/service_library.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/low_memory.h"

namespace fernwick::platform {
namespace {

// Layout of the built image: headers, then the export directory with its
// tables and names, then one 16-byte slot per service where its code would be.
constexpr Address kNtHeaders = 0x40;
// The optional header follows the 4-byte signature and the 20-byte file header: 0x40 + 24 = 0x58.
constexpr Address kOptionalHeader = kNtHeaders + 4 + 20;
constexpr Address kExportDirectory = 0x200;
constexpr Address kExportDirectorySize = 40;
constexpr Address kFirstServiceSlot = 0x1000;
constexpr Address kServiceSlotSize = 0x10;
// Two pages: headers and exports lie below 0x1000, and slots from 0x1000 to 0x2000 leave room for
// 256 services.
constexpr std::uint32_t kImageSize = 0x2000;
constexpr char kLibraryName[] = "kernel32.dll";

constexpr Address service_slot(std::size_t index)
{
    // Slot i lies at image offset 0x1000 + 16 * i, so index 2 is at 0x1020.
    return kFirstServiceSlot + static_cast<Address>(index) * kServiceSlotSize;
}

void store_u16(std::uint8_t* bytes, std::uint16_t value)
{
    std::memcpy(bytes, &value, sizeof value);
}

// Only the fields named beside them are written; every other byte stays zero because the block
// comes zero-filled.
void write_headers(std::uint8_t* image, Address base, Address export_size)
{
    store_u16(image, 0x5A4D);
    store_u32(image + 0x3C, kNtHeaders);
    store_u32(image + kNtHeaders, 0x4550);
    std::uint8_t* file_header = image + kNtHeaders + 4;
    store_u16(file_header, 0x014C);                 // Machine: Intel 386
    store_u16(file_header + 16, 224);               // SizeOfOptionalHeader
    store_u16(file_header + 18, 0x2102);            // executable, 32-bit words, DLL
    std::uint8_t* optional = image + kOptionalHeader;
    store_u16(optional, 0x010B);                    // PE32
    store_u32(optional + 28, base);                 // ImageBase
    store_u32(optional + 32, 0x1000);               // SectionAlignment
    store_u32(optional + 36, 0x200);                // FileAlignment
    store_u32(optional + 56, kImageSize);           // SizeOfImage
    store_u32(optional + 60, kExportDirectory);     // SizeOfHeaders
    store_u32(optional + 92, 16);                   // NumberOfRvaAndSizes
    store_u32(optional + 96, kExportDirectory);     // export directory
    store_u32(optional + 100, export_size);
}

// The export directory, its three tables and the names, names in ascending
// order as the system's own export tables keep them. Returns its size.
Address write_exports(std::uint8_t* image, std::span<const Service> services)
{
    const auto count = static_cast<std::uint32_t>(services.size());
    // Indices are sorted rather than services, so each name still knows its service's position,
    // which becomes its ordinal entry.
    std::vector<std::size_t> by_name(services.size());
    for (std::size_t i = 0; i < by_name.size(); ++i)
        by_name[i] = i;
    std::sort(by_name.begin(), by_name.end(),
              [&](std::size_t a, std::size_t b) { return service_name(services[a]) < service_name(services[b]); });

    // Tables follow the 40-byte directory back to back: with six services, functions at 0x228,
    // names at 0x240, ordinals at 0x258 and name text from 0x264.
    const Address functions = kExportDirectory + kExportDirectorySize;
    const Address names = functions + 4 * count;
    const Address ordinals = names + 4 * count;
    Address text = ordinals + 2 * count;
    std::uint8_t* directory = image + kExportDirectory;
    store_u32(directory + 16, 1);                   // Base
    store_u32(directory + 20, count);               // NumberOfFunctions
    store_u32(directory + 24, count);               // NumberOfNames
    store_u32(directory + 28, functions);
    store_u32(directory + 32, names);
    store_u32(directory + 36, ordinals);
    // The function table keeps the given order, so a service's index is both its slot number and
    // its ordinal entry.
    for (std::uint32_t i = 0; i < count; ++i)
        store_u32(image + functions + 4 * i, service_slot(i));
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::string_view name = service_name(services[by_name[k]]);
        store_u32(image + names + 4 * k, text);
        // The ordinal entry is the function-table index, without adding Base.
        store_u16(image + ordinals + 2 * k, static_cast<std::uint16_t>(by_name[k]));
        std::memcpy(image + text, name.data(), name.size());
        // The +1 skips the terminating zero, which is already there because the image starts
        // zero-filled.
        text += static_cast<Address>(name.size()) + 1;
    }
    store_u32(directory + 12, text);                // Name
    std::memcpy(image + text, kLibraryName, sizeof kLibraryName);
    text += sizeof kLibraryName;
    // The size covers everything from the directory to the library name's terminating zero.
    return text - kExportDirectory;
}

} // namespace

std::span<const Service> all_services()
{
    static constexpr Service all[] = {Service::VirtualAlloc, Service::VirtualFree,    Service::LoadLibraryA,
                                      Service::FreeLibrary,  Service::GetProcAddress, Service::GetModuleHandleA};
    return all;
}

std::string_view service_name(Service service)
{
    switch (service) {
    case Service::VirtualAlloc:
        return "VirtualAlloc";
    case Service::VirtualFree:
        return "VirtualFree";
    case Service::LoadLibraryA:
        return "LoadLibraryA";
    case Service::FreeLibrary:
        return "FreeLibrary";
    case Service::GetProcAddress:
        return "GetProcAddress";
    case Service::GetModuleHandleA:
        return "GetModuleHandleA";
    }
    // Reached only for a value outside the enumerators, giving an empty name.
    return {};
}

std::uint32_t call_service(ModuleServices& services, Service service, std::span<const std::uint32_t> a)
{
    // Each service accepts only its exact argument count; a mismatched span returns 0 without
    // calling anything.
    switch (service) {
    case Service::VirtualAlloc:
        return a.size() == 4 ? services.VirtualAlloc(a[0], a[1], a[2], a[3]) : 0;
    case Service::VirtualFree:
        return a.size() == 3 ? services.VirtualFree(a[0], a[1], a[2]) : 0;
    case Service::LoadLibraryA:
        return a.size() == 1 ? services.LoadLibraryA(a[0]) : 0;
    case Service::FreeLibrary:
        return a.size() == 1 ? services.FreeLibrary(a[0]) : 0;
    case Service::GetProcAddress:
        return a.size() == 2 ? services.GetProcAddress(a[0], a[1]) : 0;
    case Service::GetModuleHandleA:
        return a.size() == 1 ? services.GetModuleHandleA(a[0]) : 0;
    }
    return 0;
}

ServiceLibraryImage::ServiceLibraryImage(std::span<const Service> services)
    : services_(services.begin(), services.end())
{
    base_ = allocate_low_memory(0, kImageSize);
    if (base_ == 0)
        throw std::bad_alloc();
    std::uint8_t* image = at(base_);
    // write_exports runs first, as an argument, because the header records the export size it
    // returns.
    write_headers(image, base_, write_exports(image, services_));
}

ServiceLibraryImage::~ServiceLibraryImage()
{
    release_low_memory(base_);
}

std::optional<Service> ServiceLibraryImage::service_at(Address function) const
{
    for (std::size_t i = 0; i < services_.size(); ++i) {
        // Only the exact start of a slot matches, so base + 0x1004 gives nullopt.
        if (function == base_ + service_slot(i))
            return services_[i];
    }
    return std::nullopt;
}

ServicesThroughKernel32::ServicesThroughKernel32(std::u16string module_name, std::span<const Service> offered)
    : module_name_(std::move(module_name)), kernel32_(offered)
{
    // The entry points into module_name_'s buffer, which lives as long as the object, and takes
    // the base of the image built just before; list_[1] ends the list.
    list_[0] = {module_name_.c_str(), kernel32_.base()};
    list_[1] = {};
}

const LoadedModuleEntry* ServicesThroughKernel32::loaded_modules()
{
    return list_;
}

std::uint32_t ServicesThroughKernel32::call(Address function, std::span<const std::uint32_t> arguments)
{
    const std::optional<Service> service = service_at(function);
    // Dispatches on *this, so the derived class's services answer; an address that is not a slot
    // returns 0.
    return service ? call_service(*this, *service, arguments) : 0;
}

} // namespace fernwick::platform
