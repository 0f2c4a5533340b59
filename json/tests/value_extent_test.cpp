// Where an embedded JSON value ends: brackets and quotes inside strings,
// escapes, nesting, and values cut short.

#include "json/value_extent.h"

#include <gtest/gtest.h>

#include <string>

namespace fernwick {
namespace {

struct ExtentCase {
    const char* name;
    std::string text;
    std::string value; // the value the text starts with, as the reader should take it
    bool closes;
};

class ValueExtent : public testing::TestWithParam<ExtentCase> {};

TEST_P(ValueExtent, EndsWhereTheValueCloses)
{
    const ExtentCase& c = GetParam();
    EXPECT_EQ(c.text.substr(0, json_value_length(c.text)), c.value);
    EXPECT_EQ(json_value_closes(c.text), c.closes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueExtent, testing::Values(
    ExtentCase{"script_after_object", R"({"a":{"b":[1,2]}};(function(){var s;}());)", R"({"a":{"b":[1,2]}})", true},
    ExtentCase{"nothing_after_object", R"({"a":1})", R"({"a":1})", true},
    ExtentCase{"closing_text_inside_a_string", R"({"t":"};(function x]}"};rest)", R"({"t":"};(function x]}"})", true},
    ExtentCase{"escaped_quote_and_backslash", R"({"t":"a\"}\\"}tail)", R"({"t":"a\"}\\"})", true},
    ExtentCase{"leading_space_kept", " \r\n[1,[2]] , 3", " \r\n[1,[2]]", true},
    ExtentCase{"a_string_alone", R"("x}y" + 1)", R"("x}y")", true},
    ExtentCase{"cut_short_object", R"({"a":[1,2)", R"({"a":[1,2)", false},
    ExtentCase{"cut_inside_a_string", R"({"a":"}})", R"({"a":"}})", false},
    ExtentCase{"a_bare_value_is_no_container", "12, 3", "12, 3", false},
    ExtentCase{"empty", "", "", false}),
    [](const testing::TestParamInfo<ExtentCase>& c) { return std::string(c.param.name); });

} // namespace
} // namespace fernwick
