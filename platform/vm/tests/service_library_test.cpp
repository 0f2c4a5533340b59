/*
 * Tests that ServicesThroughKernel32 lists a loaded module and builds an image whose export table
 * names its services, and that call() on an exported address reaches the matching virtual method.
 * exported() reads that table straight from the image's memory, apart from the class, and
 * RecordingServices overrides each service to log its name and arguments. The tests then compare
 * what call() dispatched against plain strings.
 */
#include "platform/service_library.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/low_memory.h"

namespace fernwick::platform {
namespace {

// The names and addresses an image's export table lists, read the plain way.
std::map<std::string, Address> exported(Address base)
{
    // Walks the PE layout: the 32-bit value at 0x3C locates the NT headers, and the first data
    // directory of the optional header gives the export directory's offset from the image base.
    const std::uint8_t* image = at(base);
    const std::uint32_t nt = load_u32(image + 0x3C);
    const std::uint32_t directory = load_u32(image + nt + 24 + 96);
    const std::uint8_t* exports = image + directory;
    // In the export directory, +24 holds the count of names, +32 the name offsets, and +36 the
    // 16-bit indexes into the address table at +28. The index, not the name's position, picks the
    // address.
    const std::uint32_t names = load_u32(exports + 24);
    std::map<std::string, Address> result;
    for (std::uint32_t i = 0; i < names; ++i) {
        const std::uint32_t name = load_u32(image + load_u32(exports + 32) + 4 * i);
        const std::uint16_t index = load_u16(image + load_u32(exports + 36) + 2 * i);
        // Table entries are offsets into the image, so the base is added to each. A duplicate name
        // would keep only the last address.
        result[reinterpret_cast<const char*>(image + name)] = base + load_u32(image + load_u32(exports + 28) + 4 * index);
    }
    return result;
}

// Records which service a call reached and with what.
class RecordingServices : public ServicesThroughKernel32 {
public:
    using ServicesThroughKernel32::ServicesThroughKernel32;
    std::vector<std::string> calls;

    Address VirtualAlloc(Address a, std::uint32_t s, std::uint32_t t, std::uint32_t p) override
    {
        return record("VirtualAlloc", {a, s, t, p});
    }
    std::uint32_t VirtualFree(Address b, std::uint32_t s, std::uint32_t t) override
    {
        return record("VirtualFree", {b, s, t});
    }
    Address LoadLibraryA(Address n) override { return record("LoadLibraryA", {n}); }
    Address GetProcAddress(Address m, Address n) override { return record("GetProcAddress", {m, n}); }
    Address GetModuleHandleA(Address n) override { return record("GetModuleHandleA", {n}); }
    std::uint32_t FreeLibrary(Address m) override { return record("FreeLibrary", {m}); }
    // Returns 0 without logging, so entry-point calls never appear in calls.
    std::uint32_t call_entry_point(Address, Address, std::uint32_t, std::uint32_t) override { return 0; }

private:
    // Logs one line such as "GetProcAddress 11 22", with the arguments in decimal. It returns 7 so
    // a test can tell a reached service from the 0 that call() returns when it refuses.
    std::uint32_t record(const std::string& name, std::initializer_list<std::uint32_t> arguments)
    {
        std::string line = name;
        for (std::uint32_t argument : arguments)
            line += " " + std::to_string(argument);
        calls.push_back(line);
        return 7;
    }
};

TEST(ServiceLibrary, TheListHoldsKernel32WhoseExportsNameEveryService)
{
    RecordingServices services;
    // The list ends at the first entry whose base_name is null; here it holds kernel32 alone.
    const LoadedModuleEntry* list = services.loaded_modules();
    ASSERT_NE(list[0].base_name, nullptr);
    EXPECT_EQ(std::u16string(list[0].base_name), u"kernel32.dll");
    EXPECT_EQ(list[0].dll_base, services.kernel32_base());
    EXPECT_EQ(list[1].base_name, nullptr);

    const std::map<std::string, Address> exports = exported(services.kernel32_base());
    // Equal counts together with every service being present means the table names no extra
    // export.
    ASSERT_EQ(exports.size(), all_services().size());
    for (Service service : all_services())
        EXPECT_TRUE(exports.contains(std::string(service_name(service)))) << service_name(service);
}

TEST(ServiceLibrary, ACallAtAnExportedAddressRunsThatServiceWithItsArguments)
{
    RecordingServices services;
    const std::map<std::string, Address> exports = exported(services.kernel32_base());
    const std::uint32_t four[] = {0x10000000, 0x5000, 0x3000, 0x40};
    const std::uint32_t two[] = {11, 22};
    EXPECT_EQ(services.call(exports.at("VirtualAlloc"), four), 7u);
    EXPECT_EQ(services.call(exports.at("GetProcAddress"), two), 7u);
    // The arguments show in decimal: 0x10000000, 0x5000, 0x3000 and 0x40 become 268435456, 20480,
    // 12288 and 64.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"VirtualAlloc 268435456 20480 12288 64", "GetProcAddress 11 22"}));

    services.calls.clear();
    // Each refusal returns 0 and, as the empty log checks, never reaches a service. The three
    // refusals are too few arguments, an address one byte past an export, and address 0.
    EXPECT_EQ(services.call(exports.at("VirtualAlloc"), two), 0u) << "wrong argument count";
    EXPECT_EQ(services.call(exports.at("VirtualAlloc") + 1, four), 0u) << "not an exported address";
    EXPECT_EQ(services.call(0, four), 0u);
    EXPECT_TRUE(services.calls.empty());
}

TEST(ServiceLibrary, ALibraryMayOfferOnlySomeServicesUnderAnotherName)
{
    static constexpr Service some[] = {Service::VirtualFree};
    // Passing a name and a subset of services changes both the listed base name and the exports.
    RecordingServices services(u"KERNEL32.DLL", some);
    EXPECT_EQ(std::u16string(services.loaded_modules()[0].base_name), u"KERNEL32.DLL");
    EXPECT_EQ(exported(services.kernel32_base()).size(), 1u);
}

} // namespace
} // namespace fernwick::platform
