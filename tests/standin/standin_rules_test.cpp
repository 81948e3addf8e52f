// The stand-in's account and storage rules, without the network.
#include <gtest/gtest.h>

#include "tests/standin/standin_accounts.h"
#include "tests/standin/standin_codec.h"
#include "tests/standin/standin_jwt.h"
#include "tests/standin/standin_storage.h"

namespace {
// A fixed unix time handed to the calls that take a clock, so that edges such as NOW + 59 against
// NOW + 60 do not depend on the day the tests run.
constexpr int64_t NOW = 1767225600;
}

TEST(StandinAccounts, DeviceRulesAndStatuses) {
    StandinAccounts a(60, 3600);
    struct Case {
        Json body;
        bool create;
        std::optional<std::string> username;
        int status;
        std::string message;
    };
    // Claims the name "Bob" first; the 409 row of the table needs it taken by another device.
    ASSERT_TRUE(
        a.authenticate_device({{"id", "device-taken-1"}}, true, std::string("Bob"), NOW).ok());
    // device-new-0001 appears in four rows and each expects a refusal, so no row is meant to leave
    // an account behind for the next one.
    for (const auto& c : std::vector<Case>{
             {Json::object(), true, {}, 400, "Device ID is required."},
             {{{"id", "short"}}, true, {}, 400, "Device ID invalid, must be 10-128 bytes."},
             {{{"id", std::string(129, 'x')}},
              true,
              {},
              400,
              "Device ID invalid, must be 10-128 bytes."},
             {{{"id", "has a space here"}},
              true,
              {},
              400,
              "Device ID invalid, no spaces or control characters allowed."},
             {{{"id", "device-new-0001"}}, false, {}, 404, "User account not found."},
             {{{"id", "device-new-0001"}},
              true,
              std::string("Bob"),
              409,
              "Username is already in use."},
             {{{"id", "device-new-0001"}},
              true,
              std::string("a b"),
              400,
              "Username invalid, no spaces or control characters allowed."},
             {{{"id", "device-new-0001"}},
              true,
              std::string(129, 'u'),
              400,
              "Username invalid, must be 1-128 bytes."},
         }) {
        // Adds the row's body to a failure message; without it the loop would not show which case
        // broke.
        SCOPED_TRACE(c.body.dump());
        auto o = a.authenticate_device(c.body, c.create, c.username, NOW);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.message, c.message);
    }
    // An empty username gets a random ten-letter one.
    auto o = a.authenticate_device({{"id", "device-new-0002"}}, true, std::string(""), NOW);
    ASSERT_TRUE(o.ok());
    EXPECT_TRUE(jbool(o.body, "created"));
}

TEST(StandinAccounts, EmailRulesRunInTheServersOrder) {
    StandinAccounts a(60, 3600);
    struct Case {
        Json body;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{
             {Json::object(), "Email address and password is required."},
             {{{"password", "12345678"}},
              "Username is required when email address is not supplied."},
             {{{"email", "nope"}, {"password", "1"}},
              "Invalid email address format."},  // before the password
             {{{"email", "a@b.c"}, {"password", "12345678"}},
              "Invalid email address, must be 10-255 bytes."},
             {{{"email", "a b@example.com"}, {"password", "12345678"}},
              "Invalid email address, no spaces or control characters allowed."},
             {{{"email", "ok@example.com"}, {"password", "1234567"}},
              "Password must be at least 8 characters long."},
         }) {
        SCOPED_TRACE(c.body.dump());
        auto o = a.authenticate_email(c.body, true, {}, NOW);
        EXPECT_EQ(o.status, 400);
        EXPECT_EQ(o.code, 3);
        EXPECT_EQ(o.message, c.message);
    }
    // Registered in mixed case and then looked up and logged in with lower case. The 403 at the
    // end also shows that both spellings reach one account, since create is false there and an
    // unknown address could not be banned.
    ASSERT_TRUE(
        a.authenticate_email({{"email", "Me@Example.com"}, {"password", "12345678"}}, true, {}, NOW)
            .ok());
    EXPECT_TRUE(a.find_email("me@example.com"));
    auto banned_id = a.find_email("me@example.com")->user_id;
    a.ban(banned_id);
    EXPECT_EQ(a.authenticate_email({{"email", "me@example.com"}, {"password", "12345678"}}, false,
                                   {}, NOW)
                  .status,
              403);
}

TEST(StandinAccounts, TokensRefreshAndLogout) {
    // Access tokens live 60 seconds and refresh tokens 3600, so the checks at NOW + 60 and NOW +
    // 3600 land exactly on the expiry second.
    StandinAccounts a(60, 3600);
    auto o = a.authenticate_device({{"id", "device-0000000001"}}, true, {}, NOW);
    const std::string token = jstr(o.body, "token");
    const std::string refresh = jstr(o.body, "refresh_token");
    auto caller = a.check_access(token, NOW + 59);
    ASSERT_TRUE(caller);
    EXPECT_FALSE(a.check_access(token, NOW + 60));  // expired at exp
    EXPECT_FALSE(a.check_access(refresh, NOW));     // other secret

    // A refresh is made after the first access token has expired. It hands back the same refresh
    // token instead of a new one, puts the given vars into the new access token and leaves out
    // "created".
    auto r = a.refresh({{"token", refresh}, {"vars", {{"k", "v"}}}}, NOW + 100);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(jstr(r.body, "refresh_token"), refresh);
    EXPECT_FALSE(jhas(r.body, "created"));
    auto fresh = a.check_access(jstr(r.body, "token"), NOW + 100);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->vars.at("k"), "v");
    EXPECT_EQ(a.refresh(Json::object(), NOW).message, "Refresh token is required.");
    EXPECT_EQ(a.refresh({{"token", refresh}}, NOW + 3600).status, 401);

    // Someone else's token cannot be logged out.
    auto other = a.authenticate_device({{"id", "device-0000000002"}}, true, {}, NOW);
    auto o2 = a.logout(*caller, {{"token", jstr(other.body, "token")}}, NOW);
    EXPECT_EQ(o2.message, "Session token invalid.");
    // Both tokens would still be within their lifetimes at NOW, so the refusals that follow come
    // from the logout and not from expiry.
    ASSERT_TRUE(a.logout(*caller, {{"token", token}, {"refresh_token", refresh}}, NOW).ok());
    EXPECT_FALSE(a.check_access(token, NOW));
    EXPECT_EQ(a.refresh({{"token", refresh}}, NOW).status, 401);
    // Neither token: every session of the user ends.
    auto more = a.check_access(jstr(other.body, "token"), NOW);
    ASSERT_TRUE(more);
    ASSERT_TRUE(a.logout(*more, Json::object(), NOW).ok());
    EXPECT_FALSE(a.check_access(jstr(other.body, "token"), NOW));
}

TEST(StandinJwt, SignaturesAndClaims) {
    const std::string t = StandinJwt::sign({{"uid", "u"}, {"exp", NOW + 1}}, "secret");
    EXPECT_EQ(std::count(t.begin(), t.end(), '.'), 2);
    EXPECT_EQ(t.find('='), std::string::npos);
    EXPECT_TRUE(StandinJwt::verify(t, "secret", NOW));
    EXPECT_FALSE(StandinJwt::verify(t, "other", NOW));
    EXPECT_FALSE(StandinJwt::verify(t, "secret", NOW + 1));
    // The extra character makes the signature segment longer than the expected one, which fails
    // the length check before the bytes are compared. The next token has three segments but a
    // signature that does not match.
    EXPECT_FALSE(StandinJwt::verify(t + "x", "secret", NOW));
    EXPECT_FALSE(StandinJwt::verify("abc.def.ghi", "secret", NOW));
}

TEST(StandinStorage, PermissionsVersionsAndBatches) {
    StandinStorage s;
    const std::string me = StandinCodec::uuid();
    const std::string you = StandinCodec::uuid();
    auto w = s.write(
        me, Json::parse(R"({"objects":[{"collection":"c","key":"k","value":"{\"a\":1}"}]})"), NOW);
    ASSERT_TRUE(w.ok());
    // The version is the MD5 of the value text itself, here the seven bytes of {"a":1}, so a
    // client can compute it without asking.
    const std::string version = jstr(jarr(w.body, "acks")[0], "version");
    EXPECT_EQ(version, StandinCodec::md5_hex(R"({"a":1})"));

    // Builds a read request for the object c/k of the given owner; the owner may differ from the
    // caller, which is how the permission checks are made.
    auto ids = [](const std::string& user) {
        return Json{{"object_ids",
                     Json::array({Json{{"collection", "c"}, {"key", "k"}, {"user_id", user}}})}};
    };
    EXPECT_EQ(jarr(s.read(me, ids(me)).body, "objects").size(), 1u);
    EXPECT_TRUE(s.read(you, ids(me)).body.empty());  // owner-only, and none found is {}
    // Without a user_id the request means the object that has no owner, not the caller's own, so
    // nothing is found here. The "pub" object further down is stored with an empty owner and is
    // found this way.
    EXPECT_TRUE(
        s.read(me, Json::parse(R"({"object_ids":[{"collection":"c","key":"k"}]})")).body.empty());
    EXPECT_EQ(s.read(me, ids("not-a-uuid")).message,
              "Invalid user ID - make sure user ID is a valid UUID.");

    auto stale = s.write(
        me,
        Json::parse(R"({"objects":[{"collection":"c","key":"k","value":"{}","version":"abc"}]})"),
        NOW);
    EXPECT_EQ(stale.message, "Storage write rejected - version check failed.");
    // Version "*" asks for creation only, and c/k already exists, so the write is refused.
    auto create_only = s.write(
        me, Json::parse(R"({"objects":[{"collection":"c","key":"k","value":"{}","version":"*"}]})"),
        NOW);
    EXPECT_EQ(create_only.status, 400);
    // Passing the version from the first acknowledgement works because neither refused write
    // changed the stored value.
    auto matching = s.write(me,
                            Json{{"objects", Json::array({Json{{"collection", "c"},
                                                               {"key", "k"},
                                                               {"value", "{\"a\":2}"},
                                                               {"version", version}}})}},
                            NOW);
    EXPECT_TRUE(matching.ok());

    // One bad object fails the whole batch.
    auto batch = s.write(
        me,
        Json::parse(
            R"({"objects":[{"collection":"c","key":"k2","value":"{}"},{"collection":"c","key":"k3","value":"[1]"}]})"),
        NOW);
    EXPECT_EQ(batch.message, "Value must be a JSON object.");
    // The valid k2 stands before the bad k3 in the batch, so its absence shows that nothing is
    // stored until the whole batch has passed.
    EXPECT_FALSE(s.get("c", "k2", me));
    EXPECT_EQ(
        s.write(
             me,
             Json::parse(
                 R"({"objects":[{"collection":"c","key":"k","value":"{}","permission_read":3}]})"),
             NOW)
            .message,
        "Invalid Read permission supplied. It must be either 0, 1 or 2.");
    EXPECT_TRUE(s.write(me, Json::parse(R"({"objects":[]})"), NOW).body.empty());

    // Public objects are read by anyone; read-0 by nobody, not even the owner.
    s.put({"pub", "k", "", "{}", "", 2, 0});
    EXPECT_EQ(
        jarr(s.read(you, Json::parse(R"({"object_ids":[{"collection":"pub","key":"k"}]})")).body,
             "objects")
            .size(),
        1u);
    ASSERT_TRUE(
        s.write(
             me,
             Json::parse(
                 R"({"objects":[{"collection":"hid","key":"k","value":"{}","permission_read":0}]})"),
             NOW)
            .ok());
    EXPECT_TRUE(
        s.read(me,
               Json{{"object_ids",
                     Json::array({Json{{"collection", "hid"}, {"key", "k"}, {"user_id", me}}})}})
            .body.empty());
    // Zero permissions are omitted on output.
    auto pub =
        jarr(s.read(you, Json::parse(R"({"object_ids":[{"collection":"pub","key":"k"}]})")).body,
             "objects")[0];
    // The object was put with read permission 2 and write permission 0, so just the first appears
    // in the output.
    EXPECT_FALSE(jhas(pub, "permission_write"));
    EXPECT_EQ(jint(pub, "permission_read"), 2);
}

TEST(StandinCodec, Base64AndUrls) {
    // Seven bytes are two full groups of three and one byte over, which gives two characters and
    // two padding signs at the end.
    EXPECT_EQ(StandinCodec::base64("devkey:"), "ZGV2a2V5Og==");
    // The bits of fb ff split into 62, 63 and 60, which are "-", "_" and "8" in this alphabet; the
    // standard one would give "+/8=".
    EXPECT_EQ(StandinCodec::base64url("\xfb\xff"), "-_8");
    EXPECT_EQ(StandinCodec::unbase64("eyJ0Ijo0Mn0"), std::string(R"({"t":42})"));
    // Braces, quotes and colons belong to neither alphabet, so plain JSON is told apart from
    // encoded JSON.
    EXPECT_FALSE(StandinCodec::unbase64("{\"t\":43}"));
    EXPECT_EQ(StandinCodec::url_decode("a%2Fb+c"), std::string("a/b c"));
    EXPECT_FALSE(StandinCodec::url_decode("%4"));
    // Covers a two-byte UTF-8 escape, an empty piece between two ampersands, and a name without
    // "=", which is kept with an empty value.
    auto q = StandinCodec::query("/x?create=true&username=Z%C3%A9&&unwrap");
    EXPECT_EQ(q.at("create"), "true");
    EXPECT_EQ(q.at("username"), "Zé");
    EXPECT_EQ(q.at("unwrap"), "");
    EXPECT_TRUE(StandinCodec::is_uuid(StandinCodec::uuid()));
    // A match id is a UUID with a suffix and does not pass as a whole; code that checks one has to
    // cut it at the dot first.
    EXPECT_FALSE(StandinCodec::is_uuid("89d82f6b-151e-448f-a473-12dd27b2064c.node1"));
    EXPECT_EQ(StandinCodec::rfc3339(1767225600), "2026-01-01T00:00:00Z");
}
