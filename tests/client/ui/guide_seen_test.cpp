// The first-time guide flags: the local preferences file first, then the account's storage
// object on the server, and what happens when either side is missing or broken.
#include "client/ui/guide_seen.h"

#include <gtest/gtest.h>

#include <string>

#include "client/core/account.h"
#include "client/core/lang.h"
#include "engine/io/settings.h"
#include "engine/io/vfs.h"
#include "tests/client/core/net_server_fixture.h"

namespace {

// The character with id 7 and name Ana is set for each test, so the guide "cozinha" is filed as
// "7:cozinha" both in the preferences file and in the server object.
class GuideSeenTest : public NetServerTest {
  protected:
    // The preferences file outlives a test, so it is deleted here; a "7:cozinha" left by an
    // earlier test would turn the first answer from true into false.
    void SetUp() override {
        NetServerTest::SetUp();
        std::filesystem::remove(Vfs::instance().user_root() / std::string(Lang::SAVE));
        Account::instance().character = Json{{"id", 7}, {"name", "Ana"}};
    }
    // The character is held by a singleton, so it is reset here and does not carry over into the
    // next test.
    void TearDown() override {
        Account::reset();
        NetServerTest::TearDown();
    }
    // Loads the file again on every call, so a check sees what was really saved and not a copy in
    // memory.
    static Settings prefs() {
        Settings s;
        s.load(Lang::SAVE);
        return s;
    }
    // Runs the task to its end; true means the guide is to be shown now.
    bool ask(const std::string& guide) { return await(GuideSeen::first_time(guide)); }
    // Needs sign_in() first, since the user id is read from the session. Empty when the user has
    // no such object.
    std::optional<StandinStorage::Object> stored() const {
        return server->object(std::string(GuideSeen::COLLECTION), std::string(GuideSeen::KEY),
                              net->session->user_id());
    }
    // Puts the object straight into the server, as another device would have left it. This does
    // not raise the "storage_write" counter, so the tests can count the writes of GuideSeen alone.
    // Needs sign_in() first.
    void store(const std::string& value) {
        StandinStorage::Object o;
        o.collection = GuideSeen::COLLECTION;
        o.key = GuideSeen::KEY;
        o.user_id = net->session->user_id();
        o.value = value;
        server->put_object(o);
    }
};

// The id wins over the name, as a number or as text, but an empty id counts as missing. With
// neither, or with no guide name, the key is empty.
TEST_F(GuideSeenTest, KeyIsTheCharacterIdElseItsName) {
    struct Case {
        Json character;
        std::string guide, key;
    } cases[] = {
        {Json{{"id", 7}, {"name", "Ana"}}, "cozinha", "7:cozinha"},
        {Json{{"id", "abc"}, {"name", "Ana"}}, "cozinha", "abc:cozinha"},
        {Json{{"id", ""}, {"name", "Ana"}}, "cozinha", "Ana:cozinha"},
        {Json{{"name", "Ana"}}, "oficina", "Ana:oficina"},
        {Json::object(), "cozinha", ""},
        {Json{{"id", 7}}, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuideSeen::flag_key(c.character, c.guide), c.key) << c.character.dump();
}

TEST_F(GuideSeenTest, EmptyGuideOrNoCharacterIsNeverShownAndWritesNothing) {
    EXPECT_FALSE(ask(""));
    Account::instance().character = Json::object();
    EXPECT_FALSE(ask("cozinha"));
    EXPECT_FALSE(prefs().has_section(GuideSeen::SECTION));
}

// The other sections are saved beforehand because the flag shares their file: setting it must keep
// what is already there, not write a file with the flag alone.
TEST_F(GuideSeenTest, WithoutSessionOnlyTheLocalFlagCountsAndOtherKeysStay) {
    Settings before;
    before.set("idioma", "lang", "en");
    before.set("minimapa", "zoom", 2.5);
    ASSERT_TRUE(before.save(Lang::SAVE));
    EXPECT_TRUE(ask("cozinha"));
    EXPECT_FALSE(ask("cozinha"));
    const Settings after = prefs();
    EXPECT_TRUE(after.get_bool(GuideSeen::SECTION, "7:cozinha"));
    EXPECT_EQ(after.get_text("idioma", "lang"), "en");
    EXPECT_DOUBLE_EQ(after.get_real("minimapa", "zoom"), 2.5);
    EXPECT_EQ(server->counter("storage_read"), 0);
}

// The server map is read, extended and written back, so the key of character 9 has to survive
// beside the new one.
TEST_F(GuideSeenTest, FirstCallAddsTheKeyToTheServerMapAndTheSecondStaysLocal) {
    sign_in();
    store(R"({"9:oficina": true})");
    EXPECT_TRUE(ask("cozinha"));
    // The answer may come before the write has reached the server, so the object is looked at
    // after the counter has moved.
    ASSERT_TRUE(loop.run_until_real([&] { return server->counter("storage_write") == 1; }, 3000));
    auto o = stored();
    ASSERT_TRUE(o);
    const Json map = JsonIo::parse_object(o->value).value_or(Json());
    EXPECT_TRUE(jbool(map, "9:oficina"));
    EXPECT_TRUE(jbool(map, "7:cozinha"));
    EXPECT_EQ(o->permission_read, 1);
    EXPECT_EQ(o->permission_write, 1);
    // An unchanged read count shows that the second answer came from the local flag.
    const int64_t reads = server->counter("storage_read");
    EXPECT_FALSE(ask("cozinha"));
    EXPECT_EQ(server->counter("storage_read"), reads);
}

TEST_F(GuideSeenTest, SeenOnAnotherDeviceIsNotShownButSetLocally) {
    sign_in();
    store(R"({"7:cozinha": true})");
    EXPECT_FALSE(ask("cozinha"));
    EXPECT_TRUE(prefs().get_bool(GuideSeen::SECTION, "7:cozinha"));
    // Lets pending requests finish first; otherwise a late write would go unnoticed by the zero
    // check.
    settle();
    EXPECT_EQ(server->counter("storage_write"), 0);
}

// The list holds the very text of the key, yet it is no map, so it marks nothing as seen. The new
// object has the one fresh key.
TEST_F(GuideSeenTest, AStoredListCountsAsAnEmptyMapAndIsReplaced) {
    sign_in();
    store(R"(["7:cozinha"])");
    EXPECT_TRUE(ask("cozinha"));
    ASSERT_TRUE(loop.run_until_real([&] { return server->counter("storage_write") == 1; }, 3000));
    const Json map = JsonIo::parse_object(stored()->value).value_or(Json());
    EXPECT_EQ(map, (Json{{"7:cozinha", true}}));
}

// After a failed read the server map is unknown. Writing {"7:cozinha": true} then would wipe the
// "9:oficina" flag, so the guide is shown and the server is left alone.
TEST_F(GuideSeenTest, AFailedReadShowsTheGuideButKeepsTheOtherDevicesFlags) {
    sign_in();
    store(R"({"9:oficina": true})");
    server->fail_next(500, "Error reading storage objects.", 13, "/v2/storage");
    EXPECT_TRUE(ask("cozinha"));
    settle();
    EXPECT_EQ(server->counter("storage_write"), 0);
    EXPECT_EQ(stored()->value, R"({"9:oficina": true})");
}

// Both tasks start before either has ended. If both read the same old map, the later write would
// drop the key of the earlier one, so the final object must hold the two keys.
TEST_F(GuideSeenTest, OverlappingCallsBothLandOnTheServer) {
    sign_in();
    Task<bool> a = GuideSeen::first_time("cozinha");
    Task<bool> b = GuideSeen::first_time("oficina");
    ASSERT_TRUE(loop.run_until_real([&] { return a.done() && b.done(); }, 5000));
    EXPECT_TRUE(a.result());
    EXPECT_TRUE(b.result());
    // Polls until both keys are there, since the object may not exist yet or may hold just one of
    // them for a while.
    ASSERT_TRUE(loop.run_until_real(
        [&] {
            auto o = stored();
            if (!o) return false;
            const Json map = JsonIo::parse_object(o->value).value_or(Json());
            return jbool(map, "7:cozinha") && jbool(map, "7:oficina");
        },
        3000));
}

}  // namespace
