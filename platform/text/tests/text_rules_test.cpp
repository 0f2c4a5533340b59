/*
 * Checks the text rules case by case: each search, cut, trim, case change, replacement and split
 * runs on plain ASCII, on edge bounds and on double-byte characters whose second byte looks like
 * an ASCII character, so a match, trim or fold landing mid-character shows up as a wrong result.
 * The parameterized suites print their cases with escaped bytes.
 */
#include "platform/text_rules.h"

#include <climits>
#include <gtest/gtest.h>

#include "test_support/printing.h"

namespace fernwick::text {
namespace {

// "\x81\x5B" and "\x81\x2E" are double-byte characters whose second bytes
// have the codes of "[" and "."; a search must never start on them.
struct FindCase {
    const char* text;
    const char* needle;
    int start;
    bool ignore_case;
    int expected;
    friend void PrintTo(const FindCase& c, std::ostream* os)
    {
        *os << testing_support::escaped(c.text) << " find " << testing_support::escaped(c.needle) << " from "
            << c.start << (c.ignore_case ? " ignoring case" : "");
    }
};

class FindTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTest, FollowsTheSearchRule)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(find(c.text, c.needle, c.start, c.ignore_case), c.expected) << c.text << " / " << c.needle;
}

// Traced: "\x81\x5B[" has boundaries 0 and 2, so '[' is found only at position 3; "中文中" holds
// three two-byte characters, and from position 2 the walk reaches the third at index 4, position
// 5; in "ab\x81" the final lead byte is a character of its own, so "b\x81" matches at 2.
INSTANTIATE_TEST_SUITE_P(Cases, FindTest, testing::Values(
    FindCase{"abcabc", "bc", 1, false, 2},
    FindCase{"abcabc", "bc", 3, false, 5},
    FindCase{"abcabc", "bc", 0, false, 2},
    FindCase{"abcabc", "bc", -7, false, 2},
    FindCase{"abcabc", "bc", 6, false, -1},
    FindCase{"abcabc", "bc", 99, false, -1},
    FindCase{"abc", "x", 1, false, -1},
    FindCase{"abc", "", 1, false, 1},
    FindCase{"abc", "", 3, false, 1},
    FindCase{"", "", 1, false, -1},
    FindCase{"", "a", 1, false, -1},
    FindCase{"aBc", "bC", 1, false, -1},
    FindCase{"aBc", "bC", 1, true, 2},
    FindCase{"\x81\x5B[", "[", 1, false, 3},
    FindCase{"\x81\x5B[", "[", 1, true, 3},
    FindCase{"\x81\x5B", "[", 1, false, -1},
    FindCase{"\x81\x5B", "[", 2, false, -1},
    FindCase{"x\x81\x81\x81.", ".", 1, false, -1},
    FindCase{"x\x81\x81.", ".", 1, false, 4},
    FindCase{"\x81", "\x81", 1, false, 1},
    FindCase{"中文中", "中", 2, false, 5},
    FindCase{"ab\x81", "b\x81", 1, false, 2}));

TEST(FindLast, FindsTheLastOccurrenceAtACharacterBoundary)
{
    EXPECT_EQ(find_last("a:b:c", ":"), 4);
    EXPECT_EQ(find_last("abc", ":"), -1);
    // The second ':' is the second byte of "\x81:", so the last match is the first ':' at 2.
    EXPECT_EQ(find_last("a:\x81:", ":"), 2);
    // Folded, both 'A' and 'a' match, and the later one wins.
    EXPECT_EQ(find_last("xAxa", "A", true), 4);
    EXPECT_EQ(find_last("", "a"), -1);
}

TEST(Cutting, LeftRightAndMidFollowTheirBounds)
{
    EXPECT_EQ(left("abcdef", 2), Text("ab"));
    EXPECT_EQ(left("abc", 9), Text("abc"));
    EXPECT_EQ(left("abc", 0), Text(""));
    EXPECT_EQ(left("abc", -1), Text(""));
    EXPECT_EQ(right("abcdef", 2), Text("ef"));
    EXPECT_EQ(right("abc", 9), Text("abc"));
    EXPECT_EQ(right("abc", -2), Text(""));
    EXPECT_EQ(mid("abcdef", 2, 3), Text("bcd"));
    EXPECT_EQ(mid("abcdef", 5, 9), Text("ef"));
    EXPECT_EQ(mid("abcdef", 6, 1), Text("f"));
    EXPECT_EQ(mid("abcdef", 7, 1), Text(""));
    EXPECT_EQ(mid("abcdef", 0, 3), Text(""));
    EXPECT_EQ(mid("abcdef", 2, 0), Text(""));
    EXPECT_EQ(mid("abcdef", INT_MAX, INT_MAX), Text(""));
}

TEST(Trimming, RemovesAsciiAndFullWidthSpacesOnly)
{
    EXPECT_EQ(trim("  a b  "), Text("a b"));
    // The full-width pair and the ASCII space are trimmed together on the left.
    EXPECT_EQ(trim("\xA1\xA1 a\xA1\xA1"), Text("a"));
    // Tab, carriage return and line feed are no spaces for trimming.
    EXPECT_EQ(trim("\ta\r\n"), Text("\ta\r\n"));
    EXPECT_EQ(trim("   "), Text(""));
    EXPECT_EQ(trim_left("  a  "), Text("a  "));
    EXPECT_EQ(trim_right("  a  "), Text("  a"));
    // The literal is split after "\xA1\xA1" because a hex escape takes every hex digit that
    // follows it, and the '1' would join it.
    EXPECT_EQ(remove_spaces(" a =\xA1\xA1" "1; b\t"), Text("a=1;b\t"));
}

TEST(Case, FoldsAsciiLettersOnly)
{
    EXPECT_EQ(to_lower("AbC-\xC4\xE3Z"), Text("abc-\xC4\xE3z"));
    EXPECT_EQ(to_upper("aBc-z"), Text("ABC-Z"));
    EXPECT_TRUE(equals_ignoring_case("Set-Cookie", "SET-cookie"));
    EXPECT_FALSE(equals_ignoring_case("Set-Cookie", "Set-Cooki"));
}

// Removing spaces, trimming and changing case take a double-byte character
// as a whole, as the searches do: 0xA1 0xA1 is a full-width space only where
// a character begins, and a second byte is never removed or folded. "摹　、"
// is C4 A1, A1 A1, A1 A2: its middle pair is the space, its second and third
// bytes are not; "\x81\x41" and "\x81\x61" are two different characters.
struct WholeCharacterCase {
    const char* operation;
    Text (*apply)(std::string_view);
    const char* text;
    const char* expected;
    friend void PrintTo(const WholeCharacterCase& c, std::ostream* os)
    {
        *os << c.operation << " of " << testing_support::escaped(c.text);
    }
};

class WholeCharacterTest : public testing::TestWithParam<WholeCharacterCase> {};

TEST_P(WholeCharacterTest, LeavesDoubleByteCharactersWhole)
{
    EXPECT_EQ(GetParam().apply(GetParam().text), Text(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeCharacterTest, testing::Values(
    WholeCharacterCase{"remove_spaces", remove_spaces, "v=摹　、", "v=摹、"},
    WholeCharacterCase{"remove_spaces", remove_spaces, "\x81 a b", "\x81 ab"},
    WholeCharacterCase{"trim_right", trim_right, "x\x81 ", "x\x81 "},
    WholeCharacterCase{"trim_right", trim_right, "摹\xA1\xA1\xA1", "摹\xA1\xA1\xA1"},
    WholeCharacterCase{"trim", trim, "　摹　", "摹"},
    WholeCharacterCase{"to_lower", to_lower, "\x81\x41\x81\x5A\x41", "\x81\x41\x81\x5A" "a"},
    WholeCharacterCase{"to_upper", to_upper, "\x81\x61\x81\x7A\x61", "\x81\x61\x81\x7A" "A"}));

TEST(Case, IgnoringCaseComparesDoubleByteCharactersExactly)
{
    // 0x41 and 0x61 differ only by ASCII case, yet as second bytes they are compared exactly.
    EXPECT_FALSE(equals_ignoring_case("\x81\x41", "\x81\x61"));
    EXPECT_EQ(find("a\x81\x61", "A\x81\x41", 1, true), -1);
    // Only the single-byte 'a' against 'A' is folded here.
    EXPECT_EQ(find("a\x81\x61", "A\x81\x61", 1, true), 1);
}

TEST(ReplaceAll, ReplacesEveryOccurrenceLeftToRight)
{
    EXPECT_EQ(replace_all("a#引号b#引号", "#引号", "\""), Text("a\"b\""));
    // Matches do not overlap: the first "aa" takes two bytes, leaving one 'a'.
    EXPECT_EQ(replace_all("aaa", "aa", "b"), Text("ba"));
    // The '[' after 0x81 is its second byte, so only the first '[' is replaced.
    EXPECT_EQ(replace_all("x.[0]\x81[", "[", ".["), Text("x..[0]\x81["));
    // Scanning goes on over the input, never over the replacement, so replacing a text by itself
    // ends.
    EXPECT_EQ(replace_all("set-COOKIE: a", "Set-Cookie", "Set-Cookie", true), Text("Set-Cookie: a"));
    EXPECT_EQ(replace_all("abc", "", "x"), Text("abc"));
}

struct SplitCase {
    const char* text;
    const char* separator;
    TextList expected;
    friend void PrintTo(const SplitCase& c, std::ostream* os)
    {
        *os << testing_support::escaped(c.text) << " at " << testing_support::escaped(c.separator);
    }
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, FollowsTheSplittingRule)
{
    EXPECT_EQ(split(GetParam().text, GetParam().separator), GetParam().expected) << GetParam().text;
}

// Traced: "a;;" gives the empty piece between the two separators but none after the last;
// "a\x81.b.c" splits only at the second '.', since the first is the second byte of "\x81.".
INSTANTIATE_TEST_SUITE_P(Cases, SplitTest, testing::Values(
    SplitCase{"a;b;c", ";", {"a", "b", "c"}},
    SplitCase{"a;;b", ";", {"a", "", "b"}},
    SplitCase{";a", ";", {"", "a"}},
    SplitCase{"a;", ";", {"a"}},
    SplitCase{"a;;", ";", {"a", ""}},
    SplitCase{";", ";", {""}},
    SplitCase{"", ";", {}},
    SplitCase{"abc", ";", {"abc"}},
    SplitCase{"abc", "", {"abc"}},
    SplitCase{"a\r\nb\r\n", "\r\n", {"a", "b"}},
    SplitCase{"a\x81.b.c", ".", {"a\x81.b", "c"}}));

TEST(Numbers, DecimalHasNoLeadingZeros)
{
    EXPECT_EQ(decimal(0), Text("0"));
    EXPECT_EQ(decimal(-12), Text("-12"));
    EXPECT_EQ(decimal(9999), Text("9999"));
}

TEST(LeadingInt, ReadsLikeAtoi)
{
    EXPECT_EQ(leading_int("123abc"), 123);
    EXPECT_EQ(leading_int("  -42"), -42);
    EXPECT_EQ(leading_int("+7"), 7);
    EXPECT_EQ(leading_int("abc"), 0);
    EXPECT_EQ(leading_int(""), 0);
    // Twenty digits overflow any 32-bit int and saturate to INT_MAX, and to INT_MIN with a minus
    // sign.
    EXPECT_EQ(leading_int("99999999999999999999"), INT_MAX);
    EXPECT_EQ(leading_int("-99999999999999999999"), INT_MIN);
}

} // namespace
} // namespace fernwick::text
