/*
 * Checks uploader_id_of, which reads an uploader's number out of an address text, and
 * extract_digits on their own. One parameterized test body runs over two tables. The Cases table
 * pins the digit rule for text that is not an uploader's address. AddressesOfToday pins the path
 * number for the address forms the service and browsers give. Each row pairs an input with the
 * exact Text expected.
 */
#include "app/identification.h"

#include <gtest/gtest.h>

#include "test_support/printing.h"

namespace fernwick {
namespace {

struct IdentificationCase {
    const char* address_text;
    const char* uploader_id;
    // Gtest prints a failing parameter through this, so a failure names its row by the address,
    // passed through testing_support::escaped, and not by its raw bytes.
    friend void PrintTo(const IdentificationCase& c, std::ostream* os) { *os << testing_support::escaped(c.address_text); }
};

class UploaderIdTest : public testing::TestWithParam<IdentificationCase> {};

TEST_P(UploaderIdTest, IsTheNumberOfTheAddress)
{
    // The expected id is wrapped in Text so that EXPECT_EQ compares two Text values and not two
    // char pointers. An empty uploader_id expects an empty Text.
    EXPECT_EQ(uploader_id_of(GetParam().address_text), Text(GetParam().uploader_id));
}

// Any text but an uploader's address keeps the described rule: its digits,
// cut before "?from" when it holds "from" anywhere, whatever that gives.
INSTANTIATE_TEST_SUITE_P(Cases, UploaderIdTest, testing::Values(
    IdentificationCase{"https://www.example.com/12?x=3", "123"},
    IdentificationCase{"www.example.com/12?spm_from=333&x=1", ""},
    IdentificationCase{"https://example.com/12?x=1&from=5", ""},
    IdentificationCase{"https://example.com/12?FROM=5", "125"},
    IdentificationCase{"https://space.bilibili.com.example.net/12?x=3", "123"},
    IdentificationCase{"https://space.bilibili.com/home?uid=42", "42"},
    IdentificationCase{"https://m.bilibili.com/video/BV1x7?p=2", "172"},
    IdentificationCase{"１２３", ""},
    IdentificationCase{"", ""},
    IdentificationCase{"no digits here", ""},
    IdentificationCase{"用户 42 号", "42"}));

// Uploaders' addresses as the service's pages link to them today, and as
// browsers copy them: the number that begins the path, and nothing else.
INSTANTIATE_TEST_SUITE_P(AddressesOfToday, UploaderIdTest, testing::Values(
    IdentificationCase{"https://space.bilibili.com/4412345?from=search&seid=98765", "4412345"},
    IdentificationCase{"https://space.bilibili.com/12345?spm_id_from=333.1007.0.0", "12345"},
    IdentificationCase{"https://space.bilibili.com/12345/dynamic?vd_source=8d1f03", "12345"},
    IdentificationCase{"https://space.bilibili.com/12345/upload/opus", "12345"},
    IdentificationCase{"https://space.bilibili.com/12345/upload/video?tid=3", "12345"},
    IdentificationCase{"https://space.bilibili.com/12345/favlist?fid=77&ftype=create", "12345"},
    IdentificationCase{"https://space.bilibili.com/12345#/", "12345"},
    IdentificationCase{"http://space.bilibili.com/12345/", "12345"},
    IdentificationCase{"//space.bilibili.com/12345?spm_id_from=333.999.0.0", "12345"},
    IdentificationCase{"space.bilibili.com/12345?spm_id_from=333.788.upinfo.head.click", "12345"},
    IdentificationCase{"HTTPS://Space.Bilibili.com/12345", "12345"},
    IdentificationCase{"  https://space.bilibili.com/12345  ", "12345"},
    IdentificationCase{"https://m.bilibili.com/space/12345?share_source=copy_link", "12345"},
    IdentificationCase{"m.bilibili.com/space/12345/dynamic", "12345"}));

TEST(ExtractDigits, JoinsEveryAsciiDigitInOrder)
{
    // Letters are dropped and each digit is kept where it stands, so "a1b22c333" gives "122333";
    // text with no digit gives an empty Text.
    EXPECT_EQ(extract_digits("a1b22c333"), Text("122333"));
    EXPECT_EQ(extract_digits("abc"), Text(""));
}

} // namespace
} // namespace fernwick
