/*
 * Checks the image mapper on a small fixture DLL pair and on zlib1.dll, and judges each case by
 * the calls a recording double captures. Each test damages a fresh copy of the fixture and maps it
 * through the double. It then checks whether the mapping was refused, which VirtualAlloc,
 * LoadLibraryA, GetProcAddress, entry, FreeLibrary and VirtualFree calls happened and in what
 * order, and that live_blocks() is left empty. Mapped words are read back to check relocation,
 * import binding and export lookup. A final run maps thousands of seeded random mutants and
 * requires every block to be given back.
 */
#include "modules/memory_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "image_patch.h"
#include "module_files.h"
#include "objdump_exports.h"
#include "platform/placeholder_services.h"
#include "platform/low_memory.h"
#include "recording_services.h"

namespace fernwick {
namespace {

using platform::Address;
using testing::hex;
using testing::RecordingServices;
namespace nt_field = testing::nt_field;
namespace section_field = testing::section_field;
using Calls = std::vector<std::string>;

// fixture_main as objdump shows it. Its import descriptor names
// fixture_base.dll; its lookup table holds base_add by name and ordinal 3.
constexpr Address kPreferredBase = 0x10000000;
// The sections end at .reloc's 0x6000 + 0x18 = 0x6018, which rounds up to 0x7000 at the fixture's
// 0x1000 section alignment.
constexpr std::uint32_t kImageSize = 0x7000;
constexpr Address kEntry = 0x1000;
constexpr Address kMainAnswer = 0x1010;      // ordinal 5
constexpr Address kUpperMainAnswer = 0x1020; // Main_Answer, ordinal 6
constexpr Address kMainCallBase = 0x1030;    // ordinal 9
// This word holds the absolute address of kMainValue, so it is a HighLow relocation target and
// equals base + kMainValue after mapping.
constexpr Address kMainValuePointer = 0x2000;
constexpr Address kMainValue = 0x2004;
constexpr Address kBaseHiddenJump = 0x1052;  // jmp [IAT slot of ordinal 3]
constexpr Address kBaseAddJump = 0x105A;     // jmp [IAT slot of base_add]
constexpr Address kExports = 0x4000;
constexpr Address kImportDescriptor = 0x5000;
constexpr Address kImportLookup = 0x5028;
// These are import address table slots. The jumps at kBaseAddJump and kBaseHiddenJump refer to
// them by absolute address, so the slots' addresses move with the image as well.
constexpr Address kBaseAddSlot = 0x5034;
constexpr Address kBaseHiddenSlot = 0x5038;
constexpr Address kRelocations = 0x6000;
// It starts 12 bytes after the first block, which leaves room for that block's 8-byte header and
// two 2-byte entries.
constexpr Address kSecondRelocationBlock = 0x600C;
constexpr int kLastSection = 5;              // .reloc

// Where the double serves fixture_base when a test does not map it.
constexpr Address kBaseHandle = 0x7E000000;
// The addresses the double returns for base_add and ordinal 3. Tests compare the filled import
// slots against them.
constexpr Address kBaseAddPlaceholder = 0x7E001010;
constexpr Address kBaseHiddenPlaceholder = 0x7E001030;

// Read once per process and shared. Damage is applied only to copies, made by damaged_main.
const ByteBuffer& fixture_main()
{
    static const ByteBuffer bytes = testing::read_module_file(FERNWICK_FIXTURE_MAIN_DLL);
    return bytes;
}

const ByteBuffer& fixture_base()
{
    static const ByteBuffer bytes = testing::read_module_file(FERNWICK_FIXTURE_BASE_DLL);
    return bytes;
}

// Passes the buffer with its size narrowed to 32 bits. A return of 0 means the image was refused.
MemoryModule map(platform::ModuleServices& services, const ByteBuffer& image)
{
    return map_module_image(services, image.data(), static_cast<std::uint32_t>(image.size()));
}

// The "#3" key is how the double serves a lookup by ordinal, as the recorded GetProcAddress text
// shows.
void serve_fixture_base(RecordingServices& services)
{
    services.serve_library("fixture_base.dll", kBaseHandle,
                           {{"base_add", kBaseAddPlaceholder}, {"#3", kBaseHiddenPlaceholder}});
}

// The expected text of a recorded allocation. An address of 0 is the fallback allocation the
// mapper makes when the preferred base is taken.
std::string alloc_call(Address where, std::uint32_t size)
{
    return "VirtualAlloc " + hex(where) + " " + hex(size) + " 3000 40";
}

std::string free_call(Address base)
{
    return "VirtualFree " + hex(base) + " 0 8000";
}

// The expected text of an entry call: entry address, module base, reason, and 0. The tests use
// reason 1 for attach and 0 for detach.
std::string entry_call(Address base, std::uint32_t reason)
{
    return "entry " + hex(base + kEntry) + " " + hex(base) + " " + hex(reason) + " 0";
}

// Copies the name into zero-terminated low memory, because find_module_export takes the name's
// address and not a string.
Address export_named(MemoryModule module, std::string_view name)
{
    const auto text = platform::LowMemoryBytes::zero_terminated(name);
    return find_module_export(module, text.address());
}

// Reads a 32-bit word straight from the mapped block at base + rva.
std::uint32_t mapped_u32(Address base, Address rva)
{
    return platform::load_u32(platform::at(base + rva));
}

// Low memory a test keeps taken, such as a module's preferred base.
class HeldBlock {
public:
    // The block may not land at the requested address, so tests assert base() before relying on
    // the address being taken.
    HeldBlock(Address address, std::uint32_t size) : base_(platform::allocate_low_memory(address, size)) {}
    // Releasing in the destructor frees the address again when the test ends, even after a failed
    // assertion.
    ~HeldBlock() { platform::release_low_memory(base_); }
    // Copying is deleted so that one block is never released twice.
    HeldBlock(const HeldBlock&) = delete;
    HeldBlock& operator=(const HeldBlock&) = delete;
    Address base() const { return base_; }

private:
    Address base_;
};

using Damage = std::function<void(ByteBuffer&)>;

// A named damage applied to a copy of fixture_main. `what` labels the case.
struct DamageCase {
    const char* what;
    Damage damage;
    // gtest prints parameters through PrintTo, so failures show the label instead of a byte dump.
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }
};

Damage nt_u16(std::size_t field, std::uint16_t value)
{
    // Field and value are captured by value, so the lambda stays usable after the factory returns.
    return [=](ByteBuffer& b) { testing::put_nt_u16(b, field, value); };
}

Damage nt_u32(std::size_t field, std::uint32_t value)
{
    return [=](ByteBuffer& b) { testing::put_nt_u32(b, field, value); };
}

Damage rva_u32(Address rva, std::uint32_t value)
{
    return [=](ByteBuffer& b) { testing::put_rva_u32(b, rva, value); };
}

Damage without_characteristic(std::uint16_t flag)
{
    // Clears only the given bits of Characteristics and keeps the others.
    return [=](ByteBuffer& b) {
        const std::size_t field = testing::nt_headers(b) + nt_field::kCharacteristics;
        testing::put_u16(b, field, static_cast<std::uint16_t>(testing::get_u16(b, field) & ~flag));
    };
}

// Lets the last section's raw data run to `beyond` bytes past the end of the input.
Damage last_raw_data_ending_past_input(std::uint32_t beyond)
{
    // With beyond 0 the raw data ends exactly at b.size(); with beyond 1 it ends one byte past the
    // input.
    return [=](ByteBuffer& b) {
        const auto start = static_cast<std::uint32_t>(testing::file_offset(b, kRelocations));
        testing::put_section_u32(b, kLastSection, section_field::kSizeOfRawData,
                                 static_cast<std::uint32_t>(b.size()) - start + beyond);
    };
}

ByteBuffer damaged_main(const Damage& damage)
{
    // A copy, so the shared fixture stays intact for the other tests.
    ByteBuffer image = fixture_main();
    damage(image);
    return image;
}

// Makes the mapped image end where .reloc's raw data ends, puts a name of 16
// 'Z's in the last bytes (the last one a zero when `terminated`) and points
// the by-name import at it.
void import_name_at_image_end(ByteBuffer& image, bool terminated)
{
    // With 0x200 alignment the image can end at 0x6200, right where the 0x200 bytes of .reloc raw
    // data end.
    testing::put_nt_u32(image, nt_field::kSectionAlignment, 0x200);
    testing::put_nt_u32(image, nt_field::kSizeOfImage, kRelocations + 0x200);
    const std::size_t end = testing::file_offset(image, kRelocations) + 0x200;
    std::memset(image.data() + end - 16, 'Z', terminated ? 15 : 16);
    // The hint/name entry starts at 0x61EE: two hint bytes, then the name from 0x61F0 to the
    // image's last byte at 0x61FF.
    testing::put_rva_u32(image, kImportLookup, kRelocations + 0x200 - 16 - 2);
}

// ---- Refusals -------------------------------------------------------------

class MemoryModuleRefusal : public ::testing::TestWithParam<DamageCase> {};

// An empty call list shows that the refusal came before any allocation or library load.
TEST_P(MemoryModuleRefusal, RefusesBeforeAllocatingAnything)
{
    const ByteBuffer image = damaged_main(GetParam().damage);
    RecordingServices services;
    serve_fixture_base(services);
    EXPECT_EQ(map(services, image), 0u);
    EXPECT_EQ(services.calls, Calls{});
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryModuleRefusal, ::testing::Values(
    DamageCase{"63 bytes", [](ByteBuffer& b) { b.resize(63); }},
    DamageCase{"ZM instead of MZ", [](ByteBuffer& b) { testing::put_u16(b, 0, 0x4D5A); }},
    DamageCase{"signature PE\\0\\1", nt_u32(nt_field::kSignature, 0x01004550)},
    DamageCase{"machine x86-64", nt_u16(nt_field::kMachine, 0x8664)},
    DamageCase{"not marked executable", without_characteristic(0x0002)},
    DamageCase{"optional header of 223 bytes", nt_u16(nt_field::kSizeOfOptionalHeader, 223)},
    DamageCase{"input one byte short of the NT headers",
               [](ByteBuffer& b) { b.resize(testing::nt_headers(b) + 247); }},
    DamageCase{"negative e_lfanew", [](ByteBuffer& b) { testing::put_u32(b, 0x3C, 0xFFFFFF80); }},
    DamageCase{"e_lfanew at the end of the input",
               [](ByteBuffer& b) { testing::put_u32(b, 0x3C, static_cast<std::uint32_t>(b.size())); }},
    DamageCase{"65535 sections", nt_u16(nt_field::kNumberOfSections, 0xFFFF)},
    DamageCase{"raw data ending one byte beyond the input", last_raw_data_ending_past_input(1)},
    DamageCase{"raw data far beyond the input",
               [](ByteBuffer& b) {
                   // 0xFFFFFFF0 plus any raw size of 16 bytes or more wraps past 2^32.
                   testing::put_section_u32(b, kLastSection, section_field::kPointerToRawData, 0xFFFFFFF0);
               }},
    DamageCase{"SectionAlignment 0", nt_u32(nt_field::kSectionAlignment, 0)},
    DamageCase{"a section on the headers",
               [](ByteBuffer& b) { testing::put_section_u32(b, 0, section_field::kVirtualAddress, 0x200); }},
    DamageCase{"a section ending above 4 GiB",
               [](ByteBuffer& b) {
                   // 0xFFFFF000 + 0x18, rounded up to the section alignment, reaches 2^32.
                   testing::put_section_u32(b, kLastSection, section_field::kVirtualAddress, 0xFFFFF000);
               }},
    DamageCase{"headers ending past SizeOfImage",
               [](ByteBuffer& b) {
                   // A 0x1000-byte optional header ends the headers at 0x1098.
                   testing::put_nt_u16(b, nt_field::kSizeOfOptionalHeader, 0x1000);
                   // With no sections left, only the end of the headers is weighed against
                   // SizeOfImage.
                   testing::put_nt_u16(b, nt_field::kNumberOfSections, 0);
                   // 0x1000 is below the 0x1098 that the headers need.
                   testing::put_nt_u32(b, nt_field::kSizeOfImage, 0x1000);
               }}));

// Three refusals: a null input, services whose kernel32 lookup fails (the module is named
// user32.dll), and a kernel32 that offers no VirtualAlloc.
TEST(MemoryModuleWithoutInputOrServices, AllocatesNothing)
{
    {
        RecordingServices services;
        EXPECT_EQ(map_module_image(services, nullptr, static_cast<std::uint32_t>(fixture_main().size())), 0u);
        EXPECT_EQ(services.calls, Calls{});
    }
    {
        RecordingServices services(u"user32.dll");
        serve_fixture_base(services);
        EXPECT_EQ(map(services, fixture_main()), 0u);
        EXPECT_EQ(services.calls, Calls{});
    }
    {
        std::vector<platform::Service> offered(platform::all_services().begin(), platform::all_services().end());
        std::erase(offered, platform::Service::VirtualAlloc);
        RecordingServices services(u"kernel32.dll", offered);
        serve_fixture_base(services);
        EXPECT_EQ(map(services, fixture_main()), 0u);
        EXPECT_EQ(services.calls, Calls{});
    }
}

// The counterparts of the refusals above that are just inside the limits.
class MemoryModuleAtTheLimits : public ::testing::TestWithParam<DamageCase> {};

// Each case must map to a non-zero module, and unmapping must leave no block behind.
TEST_P(MemoryModuleAtTheLimits, IsMappedAndUnmapped)
{
    const ByteBuffer image = damaged_main(GetParam().damage);
    RecordingServices services;
    serve_fixture_base(services);
    const MemoryModule module = map(services, image);
    EXPECT_NE(module, 0u);
    unmap_module_image(services, module);
    EXPECT_TRUE(services.live_blocks().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryModuleAtTheLimits, ::testing::Values(
    DamageCase{"raw data ending exactly at the end of the input", last_raw_data_ending_past_input(0)},
    DamageCase{"input ending with the NT headers, no sections",
               [](ByteBuffer& b) {
                   testing::put_nt_u16(b, nt_field::kNumberOfSections, 0);
                   // 248 bytes are the 4-byte signature, the 20-byte file header and the 224-byte
                   // optional header.
                   b.resize(testing::nt_headers(b) + 248);
               }},
    DamageCase{"SizeOfImage just holding the headers, no sections",
               [](ByteBuffer& b) {
                   testing::put_nt_u16(b, nt_field::kNumberOfSections, 0);
                   const auto headers_end = static_cast<std::uint32_t>(testing::nt_headers(b) + 248);
                   testing::put_nt_u32(b, nt_field::kSizeOfImage, headers_end);
                   // The import and relocation sizes are zeroed because those tables would lie
                   // beyond an image cut down to its headers.
                   testing::put_nt_u32(b, nt_field::kImportDirectory + 4, 0);
                   testing::put_nt_u32(b, nt_field::kRelocationDirectory + 4, 0);
               }}));

// ---- The size of the block ------------------------------------------------

TEST(MemoryModuleSize, SizeOfImageBelowTheSectionsGrowsToTheirRoundedEndAndAboveThemIsKept)
{
    // 0x1000 is below the sections' end at 0x6018, so the size grows to 0x7000. 0x9000 lies above
    // it and is allocated as given.
    for (const auto& [size_of_image, expected] : {std::pair{0x1000u, kImageSize}, std::pair{0x9000u, 0x9000u}}) {
        SCOPED_TRACE(hex(size_of_image));
        const ByteBuffer image = damaged_main(nt_u32(nt_field::kSizeOfImage, size_of_image));
        RecordingServices services;
        serve_fixture_base(services);
        const MemoryModule module = map(services, image);
        EXPECT_EQ(module, kPreferredBase);
        ASSERT_FALSE(services.calls.empty());
        EXPECT_EQ(services.calls.front(), alloc_call(kPreferredBase, expected));
    }
}

TEST(MemoryModuleSize, RawDataLongerThanTheVirtualSizeIsCountedAndCopiedWhole)
{
    // .reloc's 0x18 bytes of virtual size end in the page at 0x6000; 0x1800
    // bytes of raw data reach into the page at 0x7000.
    ByteBuffer image = fixture_main();
    // The raw data ends at 0x6000 + 0x1800 = 0x7800, which rounds up to an 0x8000-byte block.
    const std::size_t start = testing::file_offset(image, kRelocations);
    image.resize(start + 0x1800);
    // A marker in the last four raw bytes, past .reloc's 0x18 bytes of virtual size, shows the raw
    // data is copied in full.
    testing::put_u32(image, start + 0x17FC, 0x5A5A5A5A);
    testing::put_section_u32(image, kLastSection, section_field::kSizeOfRawData, 0x1800);
    RecordingServices services;
    serve_fixture_base(services);
    const MemoryModule module = map(services, image);
    ASSERT_EQ(module, kPreferredBase);
    EXPECT_EQ(services.calls.front(), alloc_call(kPreferredBase, 0x8000));
    EXPECT_EQ(mapped_u32(module, kRelocations + 0x17FC), 0x5A5A5A5Au);
}

// ---- The base and its relocations -----------------------------------------

TEST(MemoryModuleBase, AtAFreePreferredBaseNoLocationChanges)
{
    // At the preferred base the stored absolute addresses already fit, so they must read as
    // preferred base + rva.
    RecordingServices services;
    serve_fixture_base(services);
    const MemoryModule module = map(services, fixture_main());
    ASSERT_EQ(module, kPreferredBase);
    EXPECT_EQ(services.calls_of("VirtualAlloc"), Calls{alloc_call(kPreferredBase, kImageSize)});
    EXPECT_EQ(mapped_u32(module, kMainValuePointer), kPreferredBase + kMainValue);
    EXPECT_EQ(mapped_u32(module, kMainValue), 0x2A2A2A2Au);
    EXPECT_EQ(mapped_u32(module, kBaseAddJump), kPreferredBase + kBaseAddSlot);
    EXPECT_EQ(mapped_u32(module, kBaseHiddenJump), kPreferredBase + kBaseHiddenSlot);
}

TEST(MemoryModuleBase, ATakenPreferredBaseMovesTheImageAndEveryHighLowLocationWithIt)
{
    // Holding the first page of the preferred base makes the first allocation fail, so the mapper
    // retries with address 0.
    const HeldBlock taken(kPreferredBase, 0x1000);
    ASSERT_EQ(taken.base(), kPreferredBase);
    RecordingServices services;
    serve_fixture_base(services);
    const MemoryModule module = map(services, fixture_main());
    ASSERT_NE(module, 0u);
    EXPECT_NE(module, kPreferredBase);
    EXPECT_EQ(services.calls_of("VirtualAlloc"),
              (Calls{alloc_call(kPreferredBase, kImageSize), alloc_call(0, kImageSize)}));
    EXPECT_EQ(mapped_u32(module, kMainValuePointer), module + kMainValue);
    EXPECT_EQ(mapped_u32(module, kBaseAddJump), module + kBaseAddSlot);
    EXPECT_EQ(mapped_u32(module, kBaseHiddenJump), module + kBaseHiddenSlot);
    // kMainValue has no relocation entry, so it keeps its bytes when every relocated word moves.
    EXPECT_EQ(mapped_u32(module, kMainValue), 0x2A2A2A2Au) << "not a relocation";
}

TEST(MemoryModuleBase, ALocationInTheLastFourBytesOfTheImageIsMoved)
{
    const ByteBuffer image = damaged_main([](ByteBuffer& b) {
        // Retargets the second block to page 0x6000. Entry 0x3FFC is type 3 with offset 0xFFC, so
        // the location is 0x6FFC = kImageSize - 4.
        testing::put_rva_u32(b, kSecondRelocationBlock, 0x6000);
        testing::put_u16(b, testing::file_offset(b, kSecondRelocationBlock + 8), 0x3FFC);
    });
    const HeldBlock taken(kPreferredBase, 0x1000);
    ASSERT_EQ(taken.base(), kPreferredBase);
    RecordingServices services;
    serve_fixture_base(services);
    const MemoryModule module = map(services, image);
    ASSERT_NE(module, 0u);
    // The test expects only the delta at that location, so the word there holds zero before the
    // move.
    EXPECT_EQ(mapped_u32(module, kImageSize - 4), module - kPreferredBase);
}

// ---- Imports ----------------------------------------------------------------

TEST(MemoryModuleImports, EachImportIsBoundToTheAddressItsLibraryGivesBeforeTheEntryPointRuns)
{
    RecordingServices services;
    // fixture_base takes the shared preferred base itself. fixture_main must then fall back to
    // address 0, which explains the two allocations expected below.
    const MemoryModule base = map(services, fixture_base());
    ASSERT_EQ(base, kPreferredBase);
    const Address base_add = export_named(base, "base_add");
    const Address base_hidden = find_module_export(base, 3);
    ASSERT_EQ(base_add, base + 0x1010);
    ASSERT_EQ(base_hidden, base + 0x1030);
    // Serves fixture_base's real export addresses, so the slots must hold addresses inside the
    // block mapped above.
    services.serve_library("fixture_base.dll", base, {{"base_add", base_add}, {"#3", base_hidden}});
    services.calls.clear();

    const MemoryModule module = map(services, fixture_main());
    ASSERT_NE(module, 0u);
    EXPECT_EQ(mapped_u32(module, kBaseAddSlot), base_add);
    EXPECT_EQ(mapped_u32(module, kBaseHiddenSlot), base_hidden);
    // Binding happens between allocation and the attach call, in import order.
    EXPECT_EQ(services.calls, (Calls{alloc_call(kPreferredBase, kImageSize), alloc_call(0, kImageSize),
                                     "LoadLibraryA fixture_base.dll", "GetProcAddress fixture_base.dll base_add",
                                     "GetProcAddress fixture_base.dll #3", entry_call(module, 1)}));
}

TEST(MemoryModuleImports, AnImportTheLibraryLacksGivesTheLibraryAndTheBlockBack)
{
    RecordingServices services;
    // "#3" is not served, so binding fails on ordinal 3. Release then asks for the module handle,
    // frees the library and frees the block, in that order.
    services.serve_library("fixture_base.dll", kBaseHandle, {{"base_add", kBaseAddPlaceholder}});
    EXPECT_EQ(map(services, fixture_main()), 0u);
    EXPECT_EQ(services.calls,
              (Calls{alloc_call(kPreferredBase, kImageSize), "LoadLibraryA fixture_base.dll",
                     "GetProcAddress fixture_base.dll base_add", "GetProcAddress fixture_base.dll #3",
                     "GetModuleHandleA fixture_base.dll", "FreeLibrary fixture_base.dll", free_call(kPreferredBase)}));
    EXPECT_TRUE(services.live_blocks().empty());
}

TEST(MemoryModuleImports, ALookupTableRunningIntoTheSlotsItFillsIsRefusedAtTheFirstSlotBound)
{
    // The lookup table starts one entry before the address table. Each bound
    // address has its high bit set, so read back as the next entry it asks
    // for an ordinal the library has, and the walk would go on to the image's end.
    constexpr Address kHighFunction = 0x80001010;
    // Copies the first lookup entry to the word just before the address table and points the
    // descriptor's lookup RVA at that word.
    const ByteBuffer image = damaged_main([](ByteBuffer& b) {
        testing::put_rva_u32(b, kBaseAddSlot - 4, testing::get_rva_u32(b, kImportLookup));
        testing::put_rva_u32(b, kImportDescriptor, kBaseAddSlot - 4);
    });
    RecordingServices services;
    // 0x80001010 is served both by name and as ordinal 0x1010. If the filled slot were read back
    // as the next lookup entry, that lookup would succeed too.
    services.serve_library("fixture_base.dll", kBaseHandle,
                           {{"base_add", kHighFunction}, {"#" + std::to_string(kHighFunction & 0xFFFF), kHighFunction}});
    EXPECT_EQ(map(services, image), 0u);
    // Only the first lookup happens, so the filled slot is never read as a lookup entry.
    EXPECT_EQ(services.calls_of("GetProcAddress"), Calls{"GetProcAddress fixture_base.dll base_add"});
    EXPECT_TRUE(services.live_blocks().empty());
}

TEST(MemoryModuleImports, AFailureInTheSecondLibraryReleasesTheFirstAndTheSecond)
{
    // zlib1.dll imports these from KERNEL32.dll, then from msvcrt.dll, which
    // the double does not serve.
    static const char* const kKernel32Imports[] = {
        "DeleteCriticalSection", "EnterCriticalSection", "FreeLibrary", "GetLastError", "GetModuleHandleA",
        "GetModuleHandleW", "GetProcAddress", "InitializeCriticalSection", "IsDBCSLeadByteEx",
        "LeaveCriticalSection", "LoadLibraryA", "MultiByteToWideChar", "Sleep", "TlsGetValue", "VirtualProtect",
        "VirtualQuery", "WideCharToMultiByte"};
    // C++17 evaluates the right side of = before operator[] inserts the name, so the names get
    // 0x7D000010, 0x7D000020, and so on.
    std::map<std::string, Address> placeholders;
    for (const char* name : kKernel32Imports)
        placeholders[name] = 0x7D000000 + 0x10 * static_cast<Address>(placeholders.size() + 1);
    RecordingServices services;
    services.serve_library("KERNEL32.dll", 0x7D000000, placeholders);

    const ByteBuffer zlib = testing::read_module_file(FERNWICK_ZLIB1_DLL);
    // The preferred base is read from the file's ImageBase, so the expected final VirtualFree can
    // be written.
    const Address preferred = testing::get_u32(zlib, testing::nt_headers(zlib) + nt_field::kImageBase);
    EXPECT_EQ(map(services, zlib), 0u);
    EXPECT_EQ(services.calls_of("GetProcAddress KERNEL32.dll").size(), std::size(kKernel32Imports));
    EXPECT_EQ(services.calls_of("LoadLibraryA"), (Calls{"LoadLibraryA KERNEL32.dll", "LoadLibraryA msvcrt.dll"}));
    EXPECT_EQ(services.calls_of("GetModuleHandleA"),
              (Calls{"GetModuleHandleA KERNEL32.dll", "GetModuleHandleA msvcrt.dll"}));
    // The double gives no handle for msvcrt.dll, so the release step passes the 0 returned by
    // GetModuleHandleA on to FreeLibrary.
    EXPECT_EQ(services.calls_of("FreeLibrary"), (Calls{"FreeLibrary KERNEL32.dll", "FreeLibrary 0"}));
    ASSERT_FALSE(services.calls.empty());
    EXPECT_EQ(services.calls.back(), free_call(preferred));
    EXPECT_TRUE(services.live_blocks().empty());
}

TEST(MemoryModuleImports, ANameEndingInTheLastByteOfTheImageIsBound)
{
    // Fifteen 'Z's end in the zero at 0x61FF, the image's last byte, and the double serves exactly
    // that name.
    const ByteBuffer image = damaged_main([](ByteBuffer& b) { import_name_at_image_end(b, true); });
    RecordingServices services;
    services.serve_library("fixture_base.dll", kBaseHandle,
                           {{std::string(15, 'Z'), kBaseAddPlaceholder}, {"#3", kBaseHiddenPlaceholder}});
    const MemoryModule module = map(services, image);
    ASSERT_NE(module, 0u);
    EXPECT_EQ(mapped_u32(module, kBaseAddSlot), kBaseAddPlaceholder);
}

// ---- The entry point --------------------------------------------------------

TEST(MemoryModuleEntryPoint, AFailedAttachIsDetachedAndEverythingIsGivenBack)
{
    RecordingServices services;
    serve_fixture_base(services);
    // The attach call now returns 0, so the entry runs again with reason 0 before anything is
    // released.
    services.attach_result = 0;
    EXPECT_EQ(map(services, fixture_main()), 0u);
    EXPECT_EQ(services.calls,
              (Calls{alloc_call(kPreferredBase, kImageSize), "LoadLibraryA fixture_base.dll",
                     "GetProcAddress fixture_base.dll base_add", "GetProcAddress fixture_base.dll #3",
                     entry_call(kPreferredBase, 1), entry_call(kPreferredBase, 0), "GetModuleHandleA fixture_base.dll",
                     "FreeLibrary fixture_base.dll", free_call(kPreferredBase)}));
    EXPECT_TRUE(services.live_blocks().empty());
}

class MemoryModuleWithoutEntryPoint : public ::testing::TestWithParam<DamageCase> {};

TEST_P(MemoryModuleWithoutEntryPoint, IsMappedAndUnmappedWithoutEntryCalls)
{
    const ByteBuffer image = damaged_main(GetParam().damage);
    RecordingServices services;
    serve_fixture_base(services);
    // A failing attach would refuse the map, so a non-zero module shows that the entry was skipped
    // entirely.
    services.attach_result = 0;
    const MemoryModule module = map(services, image);
    EXPECT_EQ(module, kPreferredBase);
    unmap_module_image(services, module);
    EXPECT_EQ(services.calls_of("entry"), Calls{});
    EXPECT_TRUE(services.live_blocks().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryModuleWithoutEntryPoint, ::testing::Values(
    DamageCase{"no DLL flag", without_characteristic(0x2000)},
    DamageCase{"AddressOfEntryPoint 0", nt_u32(nt_field::kAddressOfEntryPoint, 0)}));

// ---- kernel32 -------------------------------------------------------------

TEST(MemoryModuleKernel32, IsFoundByItsNameWithoutRegardToTheCaseOfAToZOnly)
{
    const struct {
        const char* label;
        std::u16string name;
        bool found;
    } cases[] = {
        {"kernel32.dll", u"kernel32.dll", true},
        {"KERNEL32.DLL", u"KERNEL32.DLL", true},
        {"Kernel32.Dll", u"Kernel32.Dll", true},
        {"kernel32.dll.mui", u"kernel32.dll.mui", false},
        {"kernel3", u"kernel3", false},
        {"kernel32", u"kernel32", false},
        {"empty", u"", false},
        {"Kelvin sign for K", u"\u212Aernel32.dll", false},
        {"0x0E for the dot", u"kernel32\u000Edll", false},
    };
    // The Kelvin sign matches 'k' only under Unicode case folding. 0x0E differs from '.' (0x2E)
    // only in bit 0x20. A fold outside A to Z would therefore match both, and neither may be
    // found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingServices services(c.name);
        EXPECT_EQ(find_kernel32(services), c.found ? services.kernel32_base() : 0u);
    }
}

TEST(MemoryModuleKernel32, WithoutABindingServiceTheBlockIsGivenBack)
{
    // Each binding service is removed in turn from an otherwise complete set.
    for (platform::Service missing : {platform::Service::LoadLibraryA, platform::Service::FreeLibrary,
                                      platform::Service::GetProcAddress, platform::Service::GetModuleHandleA}) {
        SCOPED_TRACE(std::string(platform::service_name(missing)));
        std::vector<platform::Service> offered(platform::all_services().begin(), platform::all_services().end());
        std::erase(offered, missing);
        RecordingServices services(u"kernel32.dll", offered);
        serve_fixture_base(services);
        EXPECT_EQ(map(services, fixture_main()), 0u);
        // The block is allocated before the services are checked and is freed with no library
        // loaded.
        EXPECT_EQ(services.calls, (Calls{alloc_call(kPreferredBase, kImageSize), free_call(kPreferredBase)}));
        EXPECT_TRUE(services.live_blocks().empty());
    }
}

// ---- Export lookup ----------------------------------------------------------

TEST(MemoryModuleExports, ZlibMappedElsewhereHasEveryExportWhereObjdumpSaysItIs)
{
    const ByteBuffer zlib = testing::read_module_file(FERNWICK_ZLIB1_DLL);
    const testing::ObjdumpExports expected = testing::objdump_exports(FERNWICK_MINGW_OBJDUMP, FERNWICK_ZLIB1_DLL);
    ASSERT_FALSE(expected.rva_by_name.empty());
    const Address preferred = testing::get_u32(zlib, testing::nt_headers(zlib) + nt_field::kImageBase);
    // Holding zlib's preferred base forces a relocated mapping, so every export address must move
    // with the block.
    const HeldBlock taken(preferred, 0x1000);
    ASSERT_EQ(taken.base(), preferred);

    // Placeholder services here, because only the addresses are compared and no call record is
    // needed.
    platform::PlaceholderServices services;
    const MemoryModule module = map(services, zlib);
    ASSERT_NE(module, 0u);
    EXPECT_NE(module, preferred);
    for (const auto& [name, rva] : expected.rva_by_name)
        EXPECT_EQ(export_named(module, name), module + rva) << name;
    for (const auto& [ordinal, rva] : expected.rva_by_ordinal)
        EXPECT_EQ(find_module_export(module, ordinal), module + rva) << ordinal;
    unmap_module_image(services, module);
}

TEST(MemoryModuleExports, NamesMatchExactlyAndOnlyOrdinalsInRangeAreOrdinals)
{
    RecordingServices services;
    serve_fixture_base(services);
    const MemoryModule module = map(services, fixture_main());
    ASSERT_NE(module, 0u);
    // The names differ only in case and resolve to different functions, so the match is
    // case-sensitive.
    EXPECT_EQ(export_named(module, "main_answer"), module + kMainAnswer);
    EXPECT_EQ(export_named(module, "Main_Answer"), module + kUpperMainAnswer);
    EXPECT_EQ(export_named(module, "main_value"), module + kMainValue);
    EXPECT_EQ(export_named(module, "main_value_pointer"), module + kMainValuePointer);
    for (const char* absent : {"MAIN_ANSWER", "main_answe", "main_answer_", ""})
        EXPECT_EQ(export_named(module, absent), 0u) << absent;

    // The fixture's ordinals run from Base 5 to 9.
    EXPECT_EQ(find_module_export(module, 5), module + kMainAnswer);
    EXPECT_EQ(find_module_export(module, 9), module + kMainCallBase);
    // Below Base or above the last ordinal, and under 64 KiB: never an address to read a name at.
    for (std::uint32_t outside : {0u, 1u, 4u, 10u, 0xFFFFu})
        EXPECT_EQ(find_module_export(module, outside), 0u) << outside;

    // A zero module yields 0 for both kinds of lookup.
    EXPECT_EQ(find_module_export(0, 5), 0u);
    EXPECT_EQ(export_named(0, "main_answer"), 0u);
}

// A damage case for exports, with the expected outcome of each lookup of main_answer.
struct ExportDamageCase {
    const char* what;
    Damage damage;
    bool name_found;     // main_answer by name
    bool ordinal_found;  // main_answer by ordinal 5
    friend void PrintTo(const ExportDamageCase& c, std::ostream* os) { *os << c.what; }
};

class MemoryModuleDamagedExports : public ::testing::TestWithParam<ExportDamageCase> {};

TEST_P(MemoryModuleDamagedExports, LookupsFindWhatIsIntactAndNothingElse)
{
    const ExportDamageCase& c = GetParam();
    const ByteBuffer image = damaged_main(c.damage);
    RecordingServices services;
    serve_fixture_base(services);
    const MemoryModule module = map(services, image);
    ASSERT_NE(module, 0u);
    // A lookup that is not found must return 0 and never an address derived from damaged tables.
    EXPECT_EQ(export_named(module, "main_answer"), c.name_found ? module + kMainAnswer : 0u);
    EXPECT_EQ(find_module_export(module, 5), c.ordinal_found ? module + kMainAnswer : 0u);
    EXPECT_EQ(export_named(module, "absent"), 0u);
    EXPECT_EQ(find_module_export(module, 1), 0u);
    EXPECT_EQ(find_module_export(module, 4), 0u);
    unmap_module_image(services, module);
    EXPECT_TRUE(services.live_blocks().empty());
}

// A 40-byte export directory at kImageSize - 20 keeps only 20 of its bytes inside the image.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryModuleDamagedExports, ::testing::Values(
    ExportDamageCase{"export directory far outside", nt_u32(nt_field::kExportDirectory, 0xFFFFFFF0), false, false},
    ExportDamageCase{"export directory at the image's end", nt_u32(nt_field::kExportDirectory, kImageSize - 20),
                     false, false},
    ExportDamageCase{"export directory of size 0", nt_u32(nt_field::kExportDirectory + 4, 0), false, false},
    ExportDamageCase{"AddressOfFunctions far outside", rva_u32(kExports + 28, 0xFFFFFFF0), false, false},
    ExportDamageCase{"AddressOfNames far outside", rva_u32(kExports + 32, 0xFFFFFFF0), false, true},
    ExportDamageCase{"AddressOfNameOrdinals far outside", rva_u32(kExports + 36, 0xFFFFFFF0), false, true},
    // Every value then lies in the ordinal range, a name's address too.
    ExportDamageCase{"4294967295 functions", rva_u32(kExports + 20, 0xFFFFFFFF), false, true},
    // A name table that the block cannot hold is damaged: walking millions
    // of its entries took seconds a lookup.
    ExportDamageCase{"4294967295 names", rva_u32(kExports + 24, 0xFFFFFFFF), false, true},
    ExportDamageCase{"65537 names running past the block", rva_u32(kExports + 24, 0x10001), false, true},
    // One that the block holds is walked to its first match, however many
    // names it claims: several names may share one ordinal.
    ExportDamageCase{"65537 names inside a larger block",
                     [](ByteBuffer& b) {
                         // 0x10001 four-byte name entries take 0x40004 bytes. They fit in a
                         // 0x100000 block, so main_answer is found by name. The 0x7000 block above
                         // cannot hold them.
                         rva_u32(kExports + 24, 0x10001)(b);
                         nt_u32(nt_field::kSizeOfImage, 0x100000)(b);
                     },
                     true, true},
    ExportDamageCase{"every name far outside",
                     [](ByteBuffer& b) {
                         // The fixture's name table has five entries, and each is pointed outside
                         // the image.
                         const std::uint32_t names = testing::get_rva_u32(b, kExports + 32);
                         for (std::uint32_t i = 0; i < 5; ++i)
                             testing::put_rva_u32(b, names + 4 * i, 0xFFFFFFF0);
                     },
                     false, true},
    ExportDamageCase{"main_answer's name naming function 0xFFFF",
                     [](ByteBuffer& b) {
                         // The second name in table order is main_answer.
                         const std::uint32_t ordinals = testing::get_rva_u32(b, kExports + 36);
                         // The second 16-bit entry of the ordinal table. 0xFFFF lies past the five
                         // functions, so the name lookup fails while ordinal 5 still resolves.
                         testing::put_u16(b, testing::file_offset(b, ordinals + 2), 0xFFFF);
                     },
                     false, true},
    ExportDamageCase{"main_answer's address slot empty",
                     [](ByteBuffer& b) { testing::put_rva_u32(b, testing::get_rva_u32(b, kExports + 28), 0); },
                     false, false}));

// ---- Unmapping --------------------------------------------------------------

TEST(MemoryModuleUnmap, DetachesReleasesTheImportsAndFreesTheBlock)
{
    RecordingServices services;
    // Unmapping module 0 makes no calls at all.
    unmap_module_image(services, 0);
    EXPECT_EQ(services.calls, Calls{});

    serve_fixture_base(services);
    const MemoryModule module = map(services, fixture_main());
    ASSERT_EQ(module, kPreferredBase);
    services.calls.clear();
    unmap_module_image(services, module);
    // Unmapping detaches through the entry, releases the imported library, then frees the block.
    EXPECT_EQ(services.calls, (Calls{entry_call(module, 0), "GetModuleHandleA fixture_base.dll",
                                     "FreeLibrary fixture_base.dll", free_call(module)}));
    EXPECT_TRUE(services.live_blocks().empty());
}

// ---- Bad tables -------------------------------------------------------------

class MemoryModuleBadTables : public ::testing::TestWithParam<DamageCase> {};

TEST_P(MemoryModuleBadTables, AreRefusedAndEverythingTakenIsGivenBack)
{
    const ByteBuffer image = damaged_main(GetParam().damage);
    RecordingServices services;
    serve_fixture_base(services);
    EXPECT_EQ(map(services, image), 0u);
    ASSERT_FALSE(services.calls.empty());
    // A refusal after allocation ends with freeing the block, after every load has been matched by
    // a FreeLibrary and no entry call has been made.
    EXPECT_EQ(services.calls.back(), free_call(kPreferredBase));
    EXPECT_TRUE(services.live_blocks().empty());
    EXPECT_EQ(services.calls_of("FreeLibrary").size(), services.calls_of("LoadLibraryA").size());
    EXPECT_EQ(services.calls_of("entry"), Calls{});
    EXPECT_EQ(services.calls_of("GetProcAddress fixture_base.dll ZZZZ"), Calls{}) << "a name read past the image";
}

// Sizes 0 and 4 are below the 8-byte block header. 0x1004 bytes starting at 0x6000 end at 0x7004,
// past 0x7000. A directory at 0x6FFC holds only 4 bytes.
INSTANTIATE_TEST_SUITE_P(Relocations, MemoryModuleBadTables, ::testing::Values(
    DamageCase{"block of size 0", rva_u32(kRelocations + 4, 0)},
    DamageCase{"block of size 4", rva_u32(kRelocations + 4, 4)},
    DamageCase{"block running past the image", rva_u32(kRelocations + 4, kImageSize - kRelocations + 4)},
    DamageCase{"directory at the image's last four bytes", nt_u32(nt_field::kRelocationDirectory, kImageSize - 4)},
    DamageCase{"directory far outside", nt_u32(nt_field::kRelocationDirectory, 0xFFFFFFF0)},
    DamageCase{"location on the headers", rva_u32(kRelocations, 0x100)},
    DamageCase{"location one byte short of fitting",
               [](ByteBuffer& b) {
                   // Entry 0x3FFD targets 0x6FFD. Its four bytes end at 0x7001, one byte past the
                   // image.
                   testing::put_rva_u32(b, kSecondRelocationBlock, 0x6000);
                   testing::put_u16(b, testing::file_offset(b, kSecondRelocationBlock + 8), 0x3FFD);
               }},
    DamageCase{"location far outside", rva_u32(kSecondRelocationBlock, 0xFFFFF000)}));

// 12 bytes before the end cut a 20-byte descriptor. 0x7FFFFFF0 keeps the high bit clear, so it is
// read as a name RVA and not as an ordinal.
INSTANTIATE_TEST_SUITE_P(Imports, MemoryModuleBadTables, ::testing::Values(
    DamageCase{"directory far outside", nt_u32(nt_field::kImportDirectory, 0xFFFFFFF0)},
    DamageCase{"directory cut by the image's end", nt_u32(nt_field::kImportDirectory, kImageSize - 12)},
    DamageCase{"library name far outside", rva_u32(kImportDescriptor + 12, 0xFFFFFFF0)},
    DamageCase{"lookup table far outside", rva_u32(kImportDescriptor, 0xFFFFFFF0)},
    DamageCase{"imported name far outside", rva_u32(kImportLookup, 0x7FFFFFF0)},
    DamageCase{"address table far outside", rva_u32(kImportDescriptor + 16, 0xFFFFFFF0)},
    DamageCase{"address table on the headers", rva_u32(kImportDescriptor + 16, 0x100)},
    DamageCase{"imported name without its zero at the image's end",
               [](ByteBuffer& b) { import_name_at_image_end(b, false); }}));

// ---- Mutants ----------------------------------------------------------------

// Offsets of the 32-bit fields of fixture_main that steer mapping and lookups.
std::vector<std::size_t> steering_fields(const ByteBuffer& image)
{
    const std::size_t nt = testing::nt_headers(image);
    // 0x3C holds e_lfanew, the offset of the NT headers.
    std::vector<std::size_t> fields{0x3C};
    for (std::size_t field : {nt_field::kSignature, nt_field::kMachine, nt_field::kSizeOfOptionalHeader,
                              nt_field::kAddressOfEntryPoint, nt_field::kImageBase, nt_field::kSectionAlignment,
                              nt_field::kSizeOfImage, nt_field::kExportDirectory, nt_field::kExportDirectory + 4,
                              nt_field::kImportDirectory, nt_field::kImportDirectory + 4,
                              nt_field::kRelocationDirectory, nt_field::kRelocationDirectory + 4})
        fields.push_back(nt + field);
    // Each of the six section headers, up to .reloc at index 5.
    for (int section = 0; section <= kLastSection; ++section) {
        for (std::size_t field : {section_field::kVirtualSize, section_field::kVirtualAddress,
                                  section_field::kSizeOfRawData, section_field::kPointerToRawData})
            fields.push_back(testing::section_header(image, section) + field);
    }
    // Export directory Base and counts and table RVAs, import descriptor and lookup entries, one
    // address slot, and relocation block headers and first entry.
    for (Address rva : {kExports + 16, kExports + 20, kExports + 24, kExports + 28, kExports + 32, kExports + 36,
                        kImportDescriptor, kImportDescriptor + 12, kImportDescriptor + 16, kImportLookup,
                        kImportLookup + 4, kBaseAddSlot, kRelocations, kRelocations + 4, kRelocations + 8,
                        kSecondRelocationBlock, kSecondRelocationBlock + 4})
        fields.push_back(testing::file_offset(image, rva));
    return fields;
}

TEST(MemoryModuleMutants, MapLookUpAndUnmapWithoutStrayAccessOrLeftoverBlocks)
{
    const ByteBuffer& original = fixture_main();
    const std::vector<std::size_t> fields = steering_fields(original);
    // Byte flips go into the first 0x400 bytes (the headers) and into the
    // export, import and relocation data, each as long as its directory says.
    const auto directory_area = [&](std::size_t entry) {
        // Gives the file offset and the length of a directory's data, taken from the unmodified
        // fixture.
        const std::size_t nt = testing::nt_headers(original);
        return std::pair{testing::file_offset(original, testing::get_u32(original, nt + entry)),
                         std::size_t{testing::get_u32(original, nt + entry + 4)}};
    };
    const std::pair<std::size_t, std::size_t> areas[] = {{0, 0x400}, directory_area(nt_field::kExportDirectory),
                                                          directory_area(nt_field::kImportDirectory),
                                                          directory_area(nt_field::kRelocationDirectory)};
    // A fixed seed makes every run produce the same mutants, so a reported mutant number can be
    // reproduced.
    std::mt19937 engine(0x5EED);
    RecordingServices services;
    serve_fixture_base(services);
    const auto name = platform::LowMemoryBytes::zero_terminated("main_answer");
    for (int mutant = 0; mutant < 4000; ++mutant) {
        ByteBuffer image = original;
        // One to three changes per mutant.
        const std::uint32_t changes = 1 + engine() % 3;
        for (std::uint32_t change = 0; change < changes; ++change) {
            if (engine() % 2 == 0) {
                // Half of the values anywhere, half inside or near the image.
                const std::uint32_t value = engine() % 2 == 0 ? static_cast<std::uint32_t>(engine())
                                                              : static_cast<std::uint32_t>(engine() % 0x8000);
                // Overwrites one whole steering field with the chosen value.
                testing::put_u32(image, fields[engine() % fields.size()], value);
            } else {
                const auto& [start, length] = areas[engine() % std::size(areas)];
                // XOR with 1 to 255 always changes the chosen byte.
                image[start + engine() % length] ^= static_cast<std::uint8_t>(1 + engine() % 255);
            }
        }
        // One double serves every mutant, so a block left over from one mutant would fail the
        // check at that mutant.
        services.calls.clear();
        const MemoryModule module = map(services, image);
        if (module != 0) {
            // Lookups by name and by ordinal 7 exercise the export tables of every mutant that
            // maps.
            find_module_export(module, name.address());
            find_module_export(module, 7);
            unmap_module_image(services, module);
        }
        // Refused and unmapped mutants alike must leave no block allocated.
        ASSERT_TRUE(services.live_blocks().empty()) << "mutant " << mutant;
    }
}

} // namespace
} // namespace fernwick
