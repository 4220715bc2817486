/*
 * Pins down the text JsonWriter produces: one test compares the pretty layout character by
 * character, the other parses the output with nlohmann::json and compares values.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/content/JsonWriter.h"

namespace engine::test {
namespace {

TEST(JsonWriter, PrettyLayoutWithInlineVectors) {
    JsonWriter w;
    // An inline array is closed by the same end_array as an ordinary one.
    w.begin_object().key("a").value(1).key("v").begin_inline_array().value(1.5f).value(-2.0f).end_array();
    w.key("list").begin_array().begin_object().end_object().value("x").end_array().key("none").begin_array().end_array();
    w.end_object();
    EXPECT_EQ(w.str(), "{\n  \"a\": 1,\n  \"v\": [1.5, -2],\n  \"list\": [\n    {},\n    \"x\"\n  ],\n  \"none\": []\n}");
}

// The text is 10 bytes, eight single ones and two for "é". JSON has no NaN or infinity, so those
// come back as strings.
TEST(JsonWriter, EscapesAndOddNumbersReadBack) {
    JsonWriter w(false);
    w.begin_object()
        .key("text").value(std::string_view("q\"b\\n\n\t\x01é", 10))
        .key("nan").value(std::nanf(""))
        .key("inf").value(-INFINITY)
        .key("tenth").value(0.1f)
        .key("big").value(uint64_t{18446744073709551615u})
        .end_object();
    auto j = nlohmann::json::parse(w.str());
    EXPECT_EQ(j["text"], std::string("q\"b\\n\n\t\x01é", 10));
    EXPECT_EQ(j["nan"], "nan");
    EXPECT_EQ(j["inf"], "-inf");
    EXPECT_EQ(j["tenth"].get<float>(), 0.1f) << "shortest form reads back as the same float";
    EXPECT_EQ(j["big"].get<uint64_t>(), 18446744073709551615u);
}

}  // namespace
}  // namespace engine::test
