/*
 * Pins StringHash::of to 64-bit FNV-1a and checks that it also works at compile time.
 */
#include "engine/core/string_hash.h"

#include <gtest/gtest.h>

TEST(StringHash, KnownValuesAreStable) {
    // Published FNV-1a 64-bit test vectors: every client must compute the same numbers.
    struct Case {
        const char* text;
        uint64_t hash;
    };
    const Case cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringHash::of(c.text), c.hash);
    }
    static_assert(StringHash::of("deserto:12") == StringHash::of("deserto:12"));
    EXPECT_NE(StringHash::of("deserto:12"), StringHash::of("deserto:13"));
    // The length comes from the view, so a zero byte is hashed like any other and does not end the
    // text.
    EXPECT_NE(StringHash::of(std::string_view("a\0b", 3)), StringHash::of("a"));
}
