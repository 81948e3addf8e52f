/*
 * Covers JsonIo parsing and dumping and the typed field readers. Parsing reports every refusal as
 * an empty optional, and the readers answer with a default instead of failing.
 */
#include "engine/io/json.h"

#include <gtest/gtest.h>

#include <string>

TEST(Json, DepthLimitRefusesDeepNestingButNotBracketsInStrings) {
    // 64 levels is the deepest nesting accepted, and 65 is refused even though its brackets
    // balance.
    std::string ok(64, '[');
    ok += std::string(64, ']');
    EXPECT_TRUE(JsonIo::parse(ok).has_value());
    std::string deep(65, '[');
    deep += std::string(65, ']');
    EXPECT_FALSE(JsonIo::parse(deep).has_value());
    // A parser that recursed once per bracket with no limit could exhaust the stack here.
    std::string million(1000000, '[');
    EXPECT_FALSE(JsonIo::parse(million).has_value());
    // Brackets inside a string add no depth, and the escaped quote must not end the string early.
    EXPECT_TRUE(
        JsonIo::parse(
            R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"{{"})")
            .has_value());
}

TEST(Json, MalformedAndOversizedTextGiveNothing) {
    for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}x", "\xff\xfe"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(JsonIo::parse(bad).has_value());
    }
    // The text is 7 bytes, so a cap of 3 refuses it although it is well formed.
    EXPECT_FALSE(JsonIo::parse(R"({"a":1})", 3).has_value());
    EXPECT_FALSE(JsonIo::parse_object("[1]").has_value());
    EXPECT_TRUE(JsonIo::parse_object("{}").has_value());
}

TEST(Json, TypedReadersTakeTheDefaultForMissingOrWrongTypes) {
    const Json rec = *JsonIo::parse(
        R"({"hp": 12, "x": 3.9, "neg": -2.5, "name": "Ayla", "ok": true, "big": 1e300,
            "list": [1], "obj": {"k": 1}, "null": null, "num_text": "5"})");
    // Reals are cut toward zero (3.9 to 3, -2.5 to -2) and 1e300 is clamped to INT64_MAX. Text
    // that looks like a number is not converted.
    EXPECT_EQ(jint(rec, "hp"), 12);
    EXPECT_EQ(jint(rec, "x"), 3);
    EXPECT_EQ(jint(rec, "neg"), -2);
    EXPECT_EQ(jint(rec, "big"), INT64_MAX);
    EXPECT_EQ(jint(rec, "name", 7), 7);
    EXPECT_EQ(jint(rec, "num_text", 7), 7);
    EXPECT_EQ(jint(rec, "missing", -1), -1);
    EXPECT_DOUBLE_EQ(jnum(rec, "hp"), 12.0);
    EXPECT_EQ(jstr(rec, "name"), "Ayla");
    EXPECT_EQ(jstr(rec, "hp", "d"), "d");
    EXPECT_TRUE(jbool(rec, "ok"));
    EXPECT_FALSE(jbool(rec, "hp"));
    EXPECT_TRUE(jarr(rec, "obj").is_array());
    EXPECT_TRUE(jarr(rec, "obj").empty());
    EXPECT_EQ(jobj(rec, "obj").size(), 1u);
    EXPECT_TRUE(jobj(rec, "null").is_object());
    // Reading from something that is not an object at all.
    const Json arr = Json::array({1, 2});
    EXPECT_EQ(jint(arr, "hp", 5), 5);
    EXPECT_EQ(jstr(Json(), "a", "z"), "z");
}

TEST(Json, OutgoingObjectsKeepInsertionOrderAndDumpBadUtf8Safely) {
    Json body = Json::object();
    body["x"] = 1;
    body["d"] = "n";
    body["a"] = nullptr;
    EXPECT_EQ(JsonIo::dump(body), R"({"x":1,"d":"n","a":null})");
    // A lone 0xff byte is not valid UTF-8, and the library's default dump throws on it.
    Json bad = {{"t", std::string("\xff")}};
    EXPECT_NO_THROW(JsonIo::dump(bad));
}
