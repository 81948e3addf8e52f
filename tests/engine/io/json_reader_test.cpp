/*
 * Compares JsonReader::read with the JSON library's strict parser on accepted and refused text,
 * then covers what the reader adds: caps on bytes, depth, keys and values, each with its own
 * Fault, and the packing of number arrays into binary words. Most tests pass their own JsonLimits,
 * while the log test goes through JsonIo::parse to see the default caps at work. Generated objects
 * of numbered keys supply the large inputs.
 */
#include "engine/io/json_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/json.h"

namespace {

using Fault = JsonReader::Fault;

// What the library's own strict parser makes of the text: the reference for every verdict.
std::optional<Json> reference(std::string_view text) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which becomes nullopt here to match the reader's own result.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// Keys are distinct and each value equals its key's number: 3 gives {"0":0,"1":1,"2":2} and 0
// gives {}. The tests below count on both properties.
std::string object_of_keys(size_t n) {
    std::string s = "{";
    for (size_t k = 0; k < n; ++k)
        s += (k ? ",\"" : "\"") + std::to_string(k) + "\":" + std::to_string(k);
    return s + "}";
}

}  // namespace

TEST(JsonReader, AgreesWithTheStrictParserOnValuesAndRefusals) {
    // 18446744073709551615 is the largest unsigned 64-bit value and -9223372036854775808 the
    // smallest signed one; the neighbours just outside have to become reals. Underflow such as
    // 1e-400 is accepted, while overflow such as 1e400 is refused.
    const std::vector<std::string> cases = {
        // Accepted: every kind of value, blanks, escapes, numbers at the edges of 64 bits.
        R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})",
        " \t\r\n[ 1 , -2 , 3.5 , -0 , 0 , 1e3 , 1E-2 , -1.25e+2 ] \n",
        R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac\ud83d\ude00\u0000")",
        "\"plain \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"", "18446744073709551615",
        "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
        "123456789012345678901234567890", "1e-400", "-1e-400", "4.9e-324", "1.7976931348623157e308",
        "0.1", "[]", "{}", "[[],{}]",
        // Refused: syntax, numbers, strings, literals and what trails a document.
        "", " ", "{", "}", "[1,]", "[,1]", "{\"a\"}", "{\"a\":1,}", "{a:1}", "{'a':1}", "01", "-",
        "1.", ".5", "1e", "1e+", "+1", "0x10", "1e400", "-1e400", "NaN", "Infinity", "tru", "nul",
        "nulls", "true false", "\"abc", "\"a\tb\"", "\"\\x\"", "\"\\u12\"", "\"\\ud800\"",
        "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\xff\"", "\"\xc0\x80\"", "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "\xef\xbb\xbf{}", "{\"a\":1}x", "[1]]",
        "/* c */ 1"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const auto ours = JsonReader::read(text, JsonLimits{});
        const auto theirs = reference(text);
        // A mismatch ends the test here, so past the next line both optionals are known to hold a
        // value.
        ASSERT_EQ(ours.has_value(), theirs.has_value());
        if (!ours) continue;
        EXPECT_EQ(*ours, *theirs);
        // Equality compares numbers across kinds, so 1 equals 1.0 and the type needs its own
        // check. The dump catches what equality still misses: -1e-400 reads as -0.0, which equals
        // 0.0 but prints with its sign.
        EXPECT_EQ(ours->type(), theirs->type());
        EXPECT_EQ(JsonIo::dump(*ours), JsonIo::dump(*theirs));
    }
}

TEST(JsonReader, RepeatedKeysKeepTheFirstPlaceAndTheLastValueInObjectsOfAnySize) {
    const auto small = JsonReader::read(R"({"a":1,"b":2,"a":3})", JsonLimits{});
    ASSERT_TRUE(small);
    EXPECT_EQ(JsonIo::dump(*small), R"({"a":3,"b":2})");

    // Past the scanning size the index must see keys added before it was built.
    std::string big = object_of_keys(40);
    // Dropping the closing brace lets two repeats be appended. Keys "3" and "39" are already among
    // 0 to 39, so the size has to stay 40.
    big.pop_back();
    big += R"(,"3":"again","39":"last"})";
    const auto many = JsonReader::read(big, JsonLimits{});
    ASSERT_TRUE(many);
    EXPECT_EQ(many->size(), 40u);
    EXPECT_EQ((*many)["3"], "again");
    EXPECT_EQ((*many)["39"], "last");
    EXPECT_EQ(many->begin().key(), "0");
    EXPECT_EQ(*many, reference(big));
}

TEST(JsonReader, LargeObjectsAreReadWholeAndInOrderUnderRaisedCaps) {
    JsonLimits open;
    open.max_keys = 200000;
    const auto doc = JsonReader::read(object_of_keys(100000), open);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->size(), 100000u);
    size_t k = 0;
    // Walking in document order proves that no key was lost, moved or given another's value.
    // ASSERT stops at the first mismatch instead of reporting thousands.
    for (const auto& [key, value] : doc->items()) {
        ASSERT_EQ(key, std::to_string(k));
        ASSERT_EQ(value, k);
        ++k;
    }
}

TEST(JsonReader, EachCapStopsTheReadWithItsOwnFault) {
    struct Case {
        const char* name;
        std::string text;
        JsonLimits limits;
        Fault fault;
    };
    // Each limits object changes one field and leaves the rest at their defaults, so a refusal
    // points to that one cap.
    JsonLimits keys3;
    keys3.max_keys = 3;
    JsonLimits values5;
    values5.max_values = 5;
    JsonLimits bytes4;
    bytes4.max_bytes = 4;
    JsonLimits depth2;
    depth2.max_depth = 2;
    // Containers count as values: [1,2,[3]] is two arrays and three numbers, exactly 5, while
    // [1,2,3,4,5] makes 6. Depth counts open containers, so [[1]] is 2 and [[{}]] is 3. The text
    // [1,2] is 5 bytes against a cap of 4.
    const std::vector<Case> cases = {
        {"keys at the cap", R"({"a":1,"b":2,"c":3})", keys3, Fault::NONE},
        {"keys past the cap", R"({"a":1,"b":2,"c":3,"d":4})", keys3, Fault::TOO_MANY_KEYS},
        {"a repeated key is no new key", R"({"a":1,"b":2,"c":3,"a":4})", keys3, Fault::NONE},
        {"the key cap is per object", R"([{"a":1,"b":2},{"a":1,"b":2,"c":3}])", keys3, Fault::NONE},
        {"values at the cap", "[1,2,[3]]", values5, Fault::NONE},
        {"values past the cap", "[1,2,3,4,5]", values5, Fault::TOO_MANY_VALUES},
        {"values count nested ones", R"({"a":{"b":{"c":[1,2]}}})", values5, Fault::TOO_MANY_VALUES},
        {"bytes", "[1,2]", bytes4, Fault::TOO_LONG},
        {"depth at the cap", "[[1]]", depth2, Fault::NONE},
        {"depth past the cap", "[[{}]]", depth2, Fault::TOO_DEEP},
        {"malformed", "[1,", JsonLimits{}, Fault::SYNTAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that success must overwrite, so the accepted cases also prove that
        // read reports NONE.
        Fault fault = Fault::SYNTAX;
        const auto doc = JsonReader::read(c.text, c.limits, &fault);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(doc.has_value(), c.fault == Fault::NONE);
    }
}

TEST(JsonReader, TheDefaultCapsRefuseAHostileObjectWithOneLogLineAndKeepAFullZonesPush) {
    std::vector<std::string> lines;
    // Only ERROR lines are collected. The call hands back the previous sink, which is kept for the
    // end of the test.
    auto old = Log::set_sink([&](Log::Level level, std::string_view line) {
        if (level == Log::Level::ERROR) lines.emplace_back(line);
    });
    // A WELCOME of the most players and creatures a zone keeps, about twenty values each.
    std::string welcome = R"({"players":[)";
    // Each player is 20 values: the object itself, 15 plain fields, and the appearance object with
    // its 3 numbers. With the root object and the array that makes 8192 * 20 + 2 = 163842 values,
    // all of which the default value cap must let through.
    for (int k = 0; k < 8192; ++k) {
        welcome += (k ? "," : "") + std::string(R"({"i":)") + std::to_string(k) +
                   R"(,"session_id":"s","name":"n","x":1,"y":2,"d":"s","hp":3,"sk":0,)"
                   R"("appearance":{"body":1,"hair":2,"skin":3},"vocation":"v","w":null,)"
                   R"("el":0,"p":0,"t":"rato","hp_max":12,"lvl":1})";
    }
    welcome += "]}";
    EXPECT_TRUE(JsonIo::parse(welcome, 64u << 20).has_value());
    EXPECT_TRUE(lines.empty());

    // Past any refusal another test logged: the lines are one a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::string hostile = object_of_keys(JsonLimits::DEFAULT_MAX_KEYS + 1);
    const auto start = std::chrono::steady_clock::now();
    // Twenty refusals in a row give the one-line-a-second limit something to hold back.
    for (int k = 0; k < 20; ++k)
        EXPECT_FALSE(JsonIo::parse(hostile).has_value());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    ASSERT_GE(lines.size(), 1u);
    // One line at the start plus one for each whole second passed: a loop of 2.4 seconds truncates
    // to 2 and allows 3 lines.
    EXPECT_LE(lines.size(), size_t(1 + seconds));
    EXPECT_NE(lines[0].find("chaves demais"), std::string::npos);
    // A malformed document is no refusal worth a line.
    const size_t refusals = lines.size();
    // Waits out the interval again, so silence after the malformed text can't be put down to the
    // rate limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_FALSE(JsonIo::parse("{\"a\":").has_value());
    EXPECT_EQ(lines.size(), refusals);
    Log::set_sink(old);
}

TEST(JsonReader, CellArraysUnderThePackedKeyBecomeWordsAndAnythingElseReadsAsUsual) {
    JsonLimits packed;
    packed.packed_key = "data";
    struct Case {
        const char* text;
        std::vector<uint32_t> words;  // empty: not packed, read as the strict parser does
    };
    // Packing needs a non-empty array of plain integers from 0 to 4294967295. One negative,
    // fraction, exponent (even 2e3, a whole number), text or nested array keeps the whole array
    // ordinary, and so does another key. The last three rows are malformed and refused by both
    // parsers.
    const std::vector<Case> cases = {
        {R"({"data":[0,1, 4294967295 ,2147483649]})", {0, 1, 4294967295u, 2147483649u}},
        {R"({"a":{"data":[ 7 ]},"b":1})", {7}},
        {R"({"data":[]})", {}},
        {R"({"data":[1,-2]})", {}},
        {R"({"data":[1,2.5]})", {}},
        {R"({"data":[1,2e3]})", {}},
        {R"({"data":[1,4294967296]})", {}},
        {R"({"data":[1,"2"]})", {}},
        {R"({"data":[1,[2]]})", {}},
        {R"({"cells":[1,2]})", {}},
        {R"({"data":[1,01]})", {}},
        {R"({"data":[1,2,]})", {}},
        {R"({"data":[1,2)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto ours = JsonReader::read(c.text, packed);
        const auto theirs = reference(c.text);
        ASSERT_EQ(ours.has_value(), theirs.has_value());
        if (!ours) continue;
        // One case nests its array under "a". The pointer refers into ours and is used only for
        // the cases that expect words.
        const Json* cells = &jget(*ours, "data");
        if (ours->contains("a")) cells = &jget(jget(*ours, "a"), "data");
        // Falling back must lose nothing: in [1,-2] the 1 was read before the -2 ruled packing
        // out, and it still has to come back as a number.
        if (c.words.empty()) {
            EXPECT_EQ(*ours, *theirs);
            continue;
        }
        ASSERT_TRUE(cells->is_binary());
        EXPECT_EQ(cells->get_binary().subtype(), JsonLimits::PACKED_U32);
        const auto& bytes = cells->get_binary();
        ASSERT_EQ(bytes.size(), c.words.size() * 4);
        for (size_t k = 0; k < c.words.size(); ++k) {
            // Words are stored lowest byte first whatever the host's order: 2147483649 is
            // 0x80000001, so its bytes are 01 00 00 80.
            const uint32_t w = uint32_t(bytes[4 * k]) | (uint32_t(bytes[4 * k + 1]) << 8) |
                               (uint32_t(bytes[4 * k + 2]) << 16) |
                               (uint32_t(bytes[4 * k + 3]) << 24);
            EXPECT_EQ(w, c.words[k]);
        }
    }
    // Packed numbers count against the value cap like any others.
    JsonLimits few = packed;
    // The object, the array and its numbers all count: [1,2,3,4] makes 6 and is refused, [1,2]
    // makes 4 and just fits.
    few.max_values = 4;
    JsonReader::Fault fault = JsonReader::Fault::NONE;
    EXPECT_FALSE(JsonReader::read(R"({"data":[1,2,3,4]})", few, &fault));
    EXPECT_EQ(fault, JsonReader::Fault::TOO_MANY_VALUES);
    EXPECT_TRUE(JsonReader::read(R"({"data":[1,2]})", few));
}
