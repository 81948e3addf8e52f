/*
 * Holds the base64 coder to one padded output form and its decoder to a wider input: either
 * alphabet, padding present or left out, and nullopt for text that cannot be base64. The two are
 * then run against each other over the full byte range.
 */
#include <gtest/gtest.h>

#include "engine/net/base64.h"

TEST(Base64, EncodesStandardPadded) {
    EXPECT_EQ(Base64::encode(R"({"hp":10})"), "eyJocCI6MTB9");
    EXPECT_EQ(Base64::encode(R"({"t":42})"), "eyJ0Ijo0Mn0=");
    EXPECT_EQ(Base64::encode("devkey:"), "ZGV2a2V5Og==");
    EXPECT_EQ(Base64::encode(":"), "Og==");
    EXPECT_EQ(Base64::encode(""), "");
}

TEST(Base64, DecodesEitherAlphabetPaddedOrNot) {
    // The first three bytes split into the six-bit values 62, 63, 62, 63, the ones the two
    // alphabets write differently: +/+/ against -_-_.
    const std::string bytes = "\xfb\xff\xbf?>";
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"eyJ0Ijo0Mn0=", R"({"t":42})"},
             {"eyJ0Ijo0Mn0", R"({"t":42})"},
             {"+/+/Pz4=", bytes},
             {"-_-_Pz4", bytes},
             {"", ""},
             {"e", std::nullopt},              // impossible length
             {"eyJ0Ijo0Mn0==", std::nullopt},  // padding past the group
             {"ey=J0", std::nullopt},          // padding inside
             {"eyJ0 Ijo0", std::nullopt},      // a blank
             {"{\"t\":43}", std::nullopt},     // raw JSON
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64::decode(c.text), c.bytes);
    }
}

TEST(Base64, RoundTripsEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // Lengths 256 down to 252 cover each remainder modulo 3, and so each padding length.
    for (size_t n = 0; n < 5; ++n) {
        const std::string s = all.substr(n);
        EXPECT_EQ(Base64::decode(Base64::encode(s)), s);
    }
}
