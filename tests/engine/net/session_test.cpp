/*
 * Checks how a session is read from an access token and a refresh token, and how their expiry is
 * judged. The tokens are built here from JSON claims, with no server involved. The current time is
 * passed in as a fixed number, so the boundary cases are exact and don't depend on the clock.
 */
#include <gtest/gtest.h>

#include "engine/io/json.h"
#include "engine/net/base64.h"
#include "engine/net/session.h"

namespace {
// A token as the server makes them: three base64url segments without padding.
std::string jwt(const Json& claims) {
    // Turns standard base64 into the URL form: plus becomes minus, slash becomes underscore, and
    // the padding is cut off.
    auto url = [](std::string s) {
        s = Base64::encode(s);
        for (auto& c : s)
            c = c == '+' ? '-' : c == '/' ? '_' : c;
        while (!s.empty() && s.back() == '=')
            s.pop_back();
        return s;
    };
    // The third segment is a fixed text, not a signature over the claims, so these tests pass only
    // while from_tokens leaves signatures unchecked.
    return url(R"({"alg":"HS256","typ":"JWT"})") + "." + url(claims.dump()) + ".c2ln";
}

constexpr int64_t NOW = 1767225600;
const char* UID = "3c01e3ee-878a-4ec4-8923-40d51a86f91f";
}  // namespace

TEST(Session, ReadsTheClaimsOfBothTokens) {
    Json claims = {{"tid", "t1"},     {"uid", UID}, {"usn", "Alice"},
                   {"exp", NOW + 60}, {"iat", NOW}, {"vrs", {{"k", "v"}, {"n", 5}}}};
    Json rclaims = {{"tid", "t2"}, {"uid", UID}, {"usn", "Alice"}, {"exp", NOW + 3600}};
    auto s = Session::from_tokens(jwt(claims), jwt(rclaims), true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->user_id(), UID);
    EXPECT_EQ(s->username(), "Alice");
    EXPECT_EQ(s->expire_time(), NOW + 60);
    EXPECT_EQ(s->refresh_expire_time(), NOW + 3600);
    EXPECT_TRUE(s->created());
    // Only text vars are vars.
    EXPECT_EQ(s->vars(), (std::map<std::string, std::string>{{"k", "v"}}));
    EXPECT_EQ(s->token(), jwt(claims));
}

TEST(Session, ExpiryTestsMatchTheServerAtTheBoundary) {
    struct Case {
        int64_t exp_in;
        bool within_300;
        bool expired;
    };
    // A token is expired from its very second on: 0 is expired, 1 is not. The 300 second test is
    // strict: 299 left counts as within, 300 does not.
    for (auto c : std::initializer_list<Case>{{299, true, false},
                                              {300, false, false},
                                              {301, false, false},
                                              {0, true, true},
                                              {1, true, false},
                                              {-5, true, true}}) {
        SCOPED_TRACE(c.exp_in);
        auto s = Session::from_tokens(jwt({{"uid", UID}, {"exp", NOW + c.exp_in}}),
                                      jwt({{"uid", UID}, {"exp", NOW + c.exp_in}}));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->expires_within(300, NOW), c.within_300);
        EXPECT_EQ(s->is_expired(NOW), c.expired);
        EXPECT_EQ(s->refresh_expired(NOW), c.expired);
    }
}

TEST(Session, UnreadableTokensAreRefused) {
    // The refresh token is a good one, so a refusal can only come from the access token under
    // test.
    const std::string ok_refresh = jwt({{"uid", UID}, {"exp", NOW + 10}});
    for (const std::string& token : std::vector<std::string>{
             std::string(""), std::string("abc"), std::string("a.b"), std::string("a.b.c.d"),
             std::string("x.!!!.y"), jwt({{"uid", UID}}) /* no exp */,
             jwt({{"exp", NOW}}) /* no uid */, std::string("x.") + Base64::encode("[1,2]") + ".y",
             jwt({{"uid", UID}, {"exp", "soon"}})}) {
        SCOPED_TRACE(token);
        EXPECT_FALSE(Session::from_tokens(token, ok_refresh));
    }
}

TEST(Session, AnUnreadableRefreshTokenCountsAsExpired) {
    // Only the access token decides whether there is a session at all.
    auto s = Session::from_tokens(jwt({{"uid", UID}, {"exp", NOW + 10}}), "garbage");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->refresh_expired(NOW));
    EXPECT_FALSE(s->is_expired(NOW));
}

TEST(Session, ExpiryAsANumericStringIsRead) {
    // The claim is text made of digits and is read as a number; the word "soon" in the refusal
    // test is not.
    auto s = Session::from_tokens(jwt({{"uid", UID}, {"exp", std::to_string(NOW + 7)}}), "");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->expire_time(), NOW + 7);
}
