/*
 * Checks the carried skins and apply_skin. A parameterised table fixes each skin's size and format
 * mark, and the rule that picks a skin from a number and a variant. Two tests then run apply_skin
 * with an engine that fails to load and with a fixture engine under RecordingServices. The
 * recorded call is compared with the export address that objdump reads independently.
 */
#include "modules/skins.h"

#include <gtest/gtest.h>

#include <string_view>

#include "module_files.h"
#include "objdump_exports.h"
#include "platform/native_services.h"
#include "recording_services.h"

namespace fernwick {
namespace {

std::string_view first_bytes(std::span<const std::uint8_t> bytes, std::size_t count)
{
    // Clipped to the span's size, so a skin shorter than `count` compares unequal instead of
    // reading past its end.
    return {reinterpret_cast<const char*>(bytes.data()), std::min(count, bytes.size())};
}

struct SkinCase {
    std::int32_t number;
    std::int32_t variant;
    std::size_t size;
};

// Every carried skin by its catalogue size, and the selection rule: numbers
// outside 1..9 mean skin 1, and every variant but 1 means the dark set.
constexpr SkinCase kSkinCases[] = {
    {1, 1, 4343},  {1, 2, 4349},  {2, 1, 5784}, {2, 2, 5798}, {3, 1, 11295}, {3, 2, 11299},
    {4, 1, 7606},  {4, 2, 7613},  {5, 1, 5179}, {5, 2, 5176}, {6, 1, 3553},  {6, 2, 3525},
    {7, 1, 4219},  {7, 2, 4228},  {8, 1, 3687}, {8, 2, 3691}, {9, 1, 7573},  {9, 2, 7579},
    {0, 1, 4343},  {10, 1, 4343}, {-5, 1, 4343}, {8, 0, 3691}, {8, -1, 3691}, {8, 7, 3691},
};

class CarriedSkin : public ::testing::TestWithParam<SkinCase> {};

TEST_P(CarriedSkin, HasItsCatalogueSizeAndBeginsWithTheFormatMark)
{
    const std::span<const std::uint8_t> skin = carried_skin(GetParam().number, GetParam().variant);
    EXPECT_EQ(skin.size(), GetParam().size);
    EXPECT_EQ(first_bytes(skin, 4), ".SHE");
}

INSTANTIATE_TEST_SUITE_P(Table, CarriedSkin, ::testing::ValuesIn(kSkinCases),
                         [](const ::testing::TestParamInfo<SkinCase>& test) {
                             // Test names allow only letters, digits and underscores, so a
                             // negative value is spelled with "minus": {-5, 1} becomes
                             // skin_minus5_variant_1.
                             const auto spelled = [](std::int32_t value) {
                                 return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value);
                             };
                             return "skin_" + spelled(test.param.number) + "_variant_" + spelled(test.param.variant);
                         });

TEST(ApplySkin, WithoutAnEngineKeepsTheSkinAndCallsNothing)
{
    testing::RecordingServices services;
    MemoryLibrary engine(services);
    // The load is expected to fail. apply_skin must then return 0 and still fill skin_data with
    // skin 8 variant 1 (3687 bytes), making no service call.
    EXPECT_FALSE(engine.load(carried_skin_engine()));
    platform::LowMemoryBytes skin_data;
    EXPECT_EQ(apply_skin(engine, skin_data, 8, 1), 0);
    EXPECT_EQ(skin_data.size(), 3687u);
    EXPECT_EQ(first_bytes({skin_data.data(), skin_data.size()}, 4), ".SHE");
    EXPECT_TRUE(services.calls.empty());

    // The same holds with the native services, and the same skin_data is refilled: variant 2 gives
    // the dark set of 3691 bytes.
    MemoryLibrary native_engine(platform::native_module_services());
    EXPECT_FALSE(native_engine.load(carried_skin_engine()));
    EXPECT_EQ(apply_skin(native_engine, skin_data, 8, 2), 0);
    EXPECT_EQ(skin_data.size(), 3691u);
}

TEST(ApplySkin, HandsTheEngineTheSkinCopyAndReturnsItsResult)
{
    testing::RecordingServices services;
    // 77 shows that apply_skin returns what the called routine answers.
    services.call_result = 77;
    MemoryLibrary engine(services);
    ASSERT_TRUE(engine.load(testing::read_module_file(FERNWICK_FIXTURE_ENGINE_DLL)));
    // The export address comes from objdump, not from the loader, so the expected call address
    // (module base plus RVA) is checked independently.
    const std::uint32_t attach_rva = testing::objdump_exports(FERNWICK_MINGW_OBJDUMP, FERNWICK_FIXTURE_ENGINE_DLL)
                                         .rva_by_name.at("SkinH_AttachRes");

    platform::LowMemoryBytes skin_data;
    EXPECT_EQ(apply_skin(engine, skin_data, 8, 1), 77);
    const platform::Address first_copy = skin_data.address();
    // The routine gets the copy's address, its size in hex (e67 = 3687) and four zeros.
    EXPECT_EQ(services.calls_of("call"),
              (std::vector<std::string>{"call " + testing::hex(engine.module() + attach_rva) + " "
                                        + testing::hex(first_copy) + " e67 0 0 0 0"}));
    EXPECT_EQ(first_bytes({skin_data.data(), skin_data.size()}, 4), ".SHE");

    // Cleared so that only the second apply_skin's call line is compared.
    services.calls.clear();
    apply_skin(engine, skin_data, 3, 5);
    EXPECT_EQ(skin_data.size(), 11299u) << "a second call replaces the copy";
    // Skin 3 with variant 5 picks the dark set, 11299 bytes or 2c23 in hex. The address is read
    // after the call because the copy was replaced.
    EXPECT_EQ(services.calls_of("call"),
              (std::vector<std::string>{"call " + testing::hex(engine.module() + attach_rva) + " "
                                        + testing::hex(skin_data.address()) + " 2c23 0 0 0 0"}));
}

} // namespace
} // namespace fernwick
