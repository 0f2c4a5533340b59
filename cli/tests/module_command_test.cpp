#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "objdump_exports.h"
#include "run_cli.h"

namespace fernwick::cli_testing {
namespace {

std::string hex(std::uint32_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%x", value);
    return digits;
}

TEST(ModuleCommand, MapsWithEitherLoaderAtTheImageBaseOrAChosenOne)
{
    const std::string main_dll = FERNWICK_FIXTURE_MAIN_DLL;
    // The zlib loader: ordinals by value, names, nothing below the ordinal
    // base; the pointer at 2000 relocated, the import slots bound to placeholders.
    CliResult zlib = run_cli({"module", "map", main_dll, "--lookup", "main_answer", "--lookup", "5", "--lookup", "4",
                              "--lookup", "MAIN_ANSWER", "--peek", "2000", "--peek", "0x5034", "--peek", "7fffffff"});
    EXPECT_EQ(zlib.status, 0) << zlib.err;
    EXPECT_EQ(zlib.out, "base\t10000000\nmain_answer\t1010\n5\t1010\n4\t-\nMAIN_ANSWER\t-\n"
                        "2000\t10002004\n5034\tf0000000\n7fffffff\t-\n");

    // The skin loader at a chosen base: its own ordinal rule.
    CliResult skin = run_cli({"module", "map", "--loader", "skin", "--base", "20000000", main_dll, "--lookup", "6",
                              "--lookup", "006", "--lookup", "Main_Answer", "--peek", "2000"});
    EXPECT_EQ(skin.status, 0) << skin.err;
    EXPECT_EQ(skin.out, "base\t20000000\n6\t1020\n006\t-\nMain_Answer\t1020\n2000\t20002004\n");
}

TEST(ModuleCommand, FindsEveryExportOfARealZlibWhereObjdumpSaysItIs)
{
    const testing::ObjdumpExports expected = testing::objdump_exports(FERNWICK_MINGW_OBJDUMP, FERNWICK_ZLIB1_DLL);
    std::vector<std::string> arguments{"module", "map", "--base", "30000000", FERNWICK_ZLIB1_DLL};
    std::string wanted = "base\t30000000\n";
    for (const auto& [name, rva] : expected.rva_by_name) {
        arguments.insert(arguments.end(), {"--lookup", name});
        wanted += name + "\t" + hex(rva) + "\n";
    }
    CliResult result = run_cli(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, wanted);
}

// A figure that is no ordinal of the module is not taken for the address of
// a name either: 65536 is the lowest such address, 268435456 the module's
// own base, 4294967295 the highest.
TEST(ModuleCommand, AFigureOutsideTheOrdinalsFindsNothing)
{
    CliResult result = run_cli({"module", "map", "--base", "10000000", FERNWICK_ZLIB1_DLL, "--lookup", "65536",
                                "--lookup", "268435456", "--lookup", "4294967295"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "base\t10000000\n65536\t-\n268435456\t-\n4294967295\t-\n");
}

// Images the fuzzers found: a few kilobytes that map a block of a gigabyte
// and claim millions of names; a name lookup used to walk them for seconds.
TEST(ModuleCommand, ANameTableClaimingMillionsOfNamesFindsNothing)
{
    const std::string corpus = FERNWICK_FUZZ_CORPUS;
    CliResult zlib = run_cli({"module", "map", corpus + "/module_image_fuzz/large_block_name_walk.dll", "--lookup",
                              "inflate", "--lookup", "main_answer"});
    EXPECT_EQ(zlib.status, 0) << zlib.err;
    EXPECT_EQ(zlib.out.substr(zlib.out.find('\n') + 1), "inflate\t-\nmain_answer\t-\n");
    CliResult skin = run_cli({"module", "map", "--loader", "skin",
                              corpus + "/memory_library_fuzz/large_block_name_walk.dll", "--lookup", "SkinH_Attach"});
    EXPECT_EQ(skin.status, 0) << skin.err;
    EXPECT_EQ(skin.out.substr(skin.out.find('\n') + 1), "SkinH_Attach\t-\n");
}

TEST(ModuleCommand, RefusesWhatIsNoImageAndReportsUsageErrors)
{
    TemporaryFile not_an_image("MZ but nothing more");
    CliResult refused = run_cli({"module", "map", not_an_image.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "refused\n");
    EXPECT_EQ(run_cli({"module", "map", "--loader", "skin", not_an_image.path()}).out, "refused\n");
    EXPECT_EQ(run_cli({"module", "map", "/no/such/file.dll"}).status, 1);

    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"module"},
             {"module", "list", "x.dll"},
             {"module", "map"},
             {"module", "map", "a.dll", "b.dll"},
             {"module", "map", "--loader", "other", "a.dll"},
             {"module", "map", "--base", "zz", "a.dll"},
             {"module", "map", "a.dll", "--peek", "-4"},
             {"module", "map", "a.dll", "--lookup"},
             {"module", "map", "--verbose", "a.dll"},
         }) {
        CliResult result = run_cli(arguments);
        EXPECT_EQ(result.status, 2) << arguments.back();
        EXPECT_TRUE(result.out.empty());
    }
}

} // namespace
} // namespace fernwick::cli_testing
