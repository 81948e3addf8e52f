// The moves push's own reader: on the shapes it takes it gives exactly the general reader's
// value (numbers of the same kind, members in the same order), and it leaves every other text
// to the general reader rather than guess.
#include <gtest/gtest.h>

#include <string>

#include "client/core/moved_reader.h"

namespace {

struct Case {
    const char* text;
    bool taken;
};

}  // namespace

TEST(MovedReader, TakesThePlainShapeAsTheGeneralReaderDoesAndLeavesTheRest) {
    const Case cases[] = {
        {R"({"moves":[{"i":1,"x":6,"y":5,"seq":41},{"i":100003,"x":1,"y":2,"d":"e"}]})", true},
        {R"({"moves":[]})", true},
        {R"({})", true},
        {" \n{ \"moves\" : [ { \"i\" : 7 , \"x\" : -3 , \"y\" : 0 , \"d\" : \"w\" } ] }\t", true},
        {R"({"seq":12,"moves":[{"i":2,"tp":true,"dash":false,"d":null,"x":0,"y":-1}]})", true},
        {R"({"moves":[{}],"note":"a b"})", true},
        {R"({"moves":[{"i":999999999999999999}]})", true},
        // Left to the general reader: escapes, non-ASCII, reals, exponents, long or odd
        // numbers, nesting, repeated keys, a byte-order mark.
        {R"({"moves":[{"i":1,"d":"\u0065"}]})", false},
        {"{\"moves\":[{\"i\":1,\"d\":\"\xC3\xA9\"}]}", false},
        {R"({"moves":[{"i":1,"x":1.5}]})", false},
        {R"({"moves":[{"i":1,"x":1e2}]})", false},
        {R"({"moves":[{"i":1234567890123456789}]})", false},
        {R"({"moves":[{"i":-0}]})", false},
        {R"({"moves":[{"i":1,"p":{"x":1}}]})", false},
        {R"({"moves":[{"i":1,"x":1,"i":2}]})", false},
        {R"({"moves":[],"moves":[{"i":1}]})", false},
        {"\xEF\xBB\xBF{\"moves\":[]}", false},
        {R"({"moves":{"i":10}})", false},
        {R"({"moves":["junk",{"i":1}]})", false},
        // Malformed for both.
        {R"({"moves":[{"i":01}]})", false},
        {R"({"moves":[{"i":1,}]})", false},
        {R"({"moves":[{"i":1}])", false},
        {R"({"moves":[{"i":1}]} x)", false},
        {R"({"moves":[{"i":-}]})", false},
        {R"({"moves":[{"i":tru}]})", false},
        {"[1,2,3]", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fast = MovedReader::read(c.text);
        ASSERT_EQ(fast.has_value(), c.taken);
        if (!fast) continue;
        const auto general = JsonIo::parse_object(c.text);
        ASSERT_TRUE(general);
        EXPECT_EQ(*fast, *general);
        // The same order of members.
        EXPECT_EQ(JsonIo::dump(*fast), JsonIo::dump(*general));
    }
    // Too many members in one object, and a body past the size bound, go to the general reader.
    std::string wide = R"({"moves":[{)";
    for (size_t k = 0; k <= MovedReader::MAX_MEMBERS; ++k)
        wide += (k ? ",\"k" : "\"k") + std::to_string(k) + "\":1";
    EXPECT_FALSE(MovedReader::read(wide + "}]}"));
    std::string big = R"({"moves":[)";
    while (big.size() <= MovedReader::MAX_BYTES)
        big += R"({"i":1,"x":2,"y":3,"d":"e"},)";
    big += R"({"i":1}]})";
    EXPECT_FALSE(MovedReader::read(big));
    EXPECT_TRUE(JsonIo::parse_object(big));
}

TEST(MovedReader, NumbersKeepTheGeneralReadersKinds) {
    const auto body = MovedReader::read(R"({"moves":[{"i":5,"x":-2}]})");
    ASSERT_TRUE(body);
    const Json& m = (*body)["moves"][0];
    EXPECT_TRUE(m["i"].is_number_unsigned());
    EXPECT_TRUE(m["x"].is_number_integer() && !m["x"].is_number_unsigned());
    EXPECT_EQ(as_int(m["x"]), -2);
}

TEST(MovedReader, APushReadOverTheLastOneGivesWhatAFreshReadGives) {
    // Shapes that change from push to push: more and fewer moves, other keys, other kinds of
    // value in the same slot, a refused push in between.
    const char* pushes[] = {
        R"({"moves":[{"i":1,"x":6,"y":5,"d":"east"},{"i":2,"x":1,"y":2,"d":"w"}]})",
        R"({"moves":[{"i":3,"x":7,"y":5,"d":"e"},{"i":4,"x":2,"y":2,"d":"n"},{"i":5}]})",
        R"({"moves":[{"i":6,"x":8,"y":5,"seq":3}]})",
        R"({"seq":1,"moves":[{"i":7,"x":"a","y":null,"d":7}]})",
        R"({"moves":[{"i":1,"x":1.5}]})",
        R"({"moves":[{"i":8,"x":9,"y":-1,"d":"s","tp":true},{}],"n":1})",
        R"({"moves":[]})",
        R"({"n":"moves"})",
        R"({"moves":[{"i":9,"d":"a longer facing than fits in place"}]})",
    };
    Json body;
    for (const char* text : pushes) {
        SCOPED_TRACE(text);
        const bool taken = MovedReader::read_into(text, body);
        const auto fresh = MovedReader::read(text);
        ASSERT_EQ(taken, fresh.has_value());
        if (!taken) continue;
        EXPECT_EQ(body, *fresh);
        EXPECT_EQ(JsonIo::dump(body), JsonIo::dump(*JsonIo::parse_object(text)));
    }
}
