/*
 * Checks that parsing JSON text yields either a value or an error with its line, column and
 * message. A table of broken texts runs through one parameterised test, which compares positions
 * exactly and messages by substring. Separate tests cover valid text, the nesting limit and the
 * one-line form of an error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

#include "engine/services/JsonParse.h"

namespace engine::test {
namespace {

using ::testing::HasSubstr;

TEST(JsonParse, ReadsValidTextOfBothKinds) {
    nlohmann::json j;
    EXPECT_FALSE(parse_json_text(R"({"a": [1, 2.5, "三"], "b": {"c": null}})", j));
    EXPECT_EQ(j["a"][2], "三");
    // The plain json type sorts its keys and would put "a" first, so only ordered_json can show
    // that order.
    nlohmann::ordered_json o;
    EXPECT_FALSE(parse_json_text(R"({"z": 1, "a": 2})", o));
    EXPECT_EQ(o.begin().key(), "z") << "ordered JSON keeps the file's order";
}

struct Hostile {
    const char* name;
    std::string text;
    size_t line, column;
    std::string what;
};
std::ostream& operator<<(std::ostream& os, const Hostile& h) { return os << h.name; }

class JsonParseHostile : public ::testing::TestWithParam<Hostile> {};

// Every failure is an error value with a position, never an exception and never a half value.
TEST_P(JsonParseHostile, GivesWhereAndWhat) {
    const Hostile& h = GetParam();
    // Starts as a number, so the null check at the end proves that a failed parse resets the
    // value.
    nlohmann::json j = 42;
    std::optional<JsonError> e;
    ASSERT_NO_THROW(e = parse_json_text(h.text, j));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, h.line) << e->text();
    EXPECT_EQ(e->column, h.column) << e->text();
    EXPECT_THAT(e->what, HasSubstr(h.what));
    EXPECT_THAT(e->what, ::testing::Not(HasSubstr("json.exception"))) << "the library's prefix is dropped";
    EXPECT_TRUE(j.is_null());
}

std::string nested(size_t levels, char open, char close) {
    return std::string(levels, open) + std::string(levels, close);
}

// Positions start at 1. An overflowing number is placed at its first character, an early end one
// past the last: the 11 characters of Truncated give column 12. DeepObjects breaks the grammar at
// its second brace already, so expecting column 257 means that depth is judged first.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonParseHostile,
    ::testing::Values(
        Hostile{"NumberTooLargeForADouble", "{\n  \"Money\": 1e309\n}", 2, 12, "number overflow"},
        Hostile{"NegativeOverflow", "[-1e400]", 1, 2, "number overflow"},
        Hostile{"Empty", "", 1, 1, "unexpected end of input"},
        Hostile{"Truncated", "{\"a\": [1, 2", 1, 12, "unexpected end of input"},
        Hostile{"TrailingGarbage", "{} x", 1, 4, "syntax error"},
        // Columns count characters: the two Chinese characters are six bytes (column 15).
        Hostile{"ColumnsCountCharacters", "{\"名字\": tru}", 1, 11, "invalid literal"},
        Hostile{"LongTokenShownByItsEnd", "[\"" + std::string(5000, 'x') + "\n", 1, 5003,
                "last read: '..." + std::string(32, 'x') + "<U+000A>'"},
        Hostile{"InvalidUtf8InAString", "[\"\xff\"]", 1, 3, "syntax error"},
        Hostile{"DeepArrays", "\n" + nested(100000, '[', ']'), 2, 257, "nesting deeper than 256 levels"},
        Hostile{"DeepObjects", std::string(300, '{'), 1, 257, "nesting deeper than 256"},
        Hostile{"DeepMixed", [] {
                    // Each round opens two levels in six characters: 128 rounds reach level 256 in
                    // 768 characters, and the brace at column 769 is one too deep.
                    std::string s;
                    for (int i = 0; i < 300; ++i) s += "{\"k\":[";
                    return s;
                }(), 1, 1 + 128 * 6, "nesting deeper"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(JsonParse, DepthCountsOnlyBracketsOutsideStrings) {
    nlohmann::json j;
    const std::string brackets_in_text = "[\"" + std::string(1000, '[') + "\\\"{\"]";
    EXPECT_FALSE(parse_json_text(brackets_in_text, j)) << "brackets inside a text, after an escaped quote";
    EXPECT_FALSE(parse_json_text(nested(256, '[', ']'), j)) << "the limit itself is allowed";
    // The last argument replaces the default limit: 11 levels against 10.
    EXPECT_TRUE(parse_json_text(nested(11, '[', ']'), j, 10));
}

TEST(JsonParse, FormatsOneLinePerFile) {
    const JsonError e{3, 7, "number overflow parsing '1e309'"};
    EXPECT_EQ(format_json_error("content/build.json", e), "content/build.json: line 3, column 7: number overflow parsing '1e309'");
}

}  // namespace
}  // namespace engine::test
