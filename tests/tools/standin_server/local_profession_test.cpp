// The stand-in's profession master: a known vocation becomes the character's, announced to the
// zone with ACT "voc" for the sender's match number, a new profile and a system line; an
// unknown vocation, or the one the character has, is refused with a red system line alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tools/standin_server/local_profession.h"

namespace {

class LocalProfessionTest : public WorldScreenTest {
  protected:
    void SetUp() override {
        WorldScreenTest::SetUp();
        enter_world();
        ASSERT_FALSE(HasFatalFailure());
        a = net->player_act.connect([this](const Json& act) { acts.push_back(act); });
        s = net->system_message.connect(
            [this](bool ok, const std::string& text, const std::string&) {
                lines.push_back({ok, text});
            });
        p = net->profile_changed.connect([this](const Json&) { ++profiles; });
    }
    std::string served_vocation() {
        const Json reply = await(net->call_rpc("get_character", Json::object()));
        return jstr(jobj(reply, "character"), "vocation");
    }
    std::vector<Json> acts;
    std::vector<std::pair<bool, std::string>> lines;
    int profiles = 0;
    ScopedConnection a, s, p;
};

TEST_F(LocalProfessionTest, AKnownVocationIsTakenAndAnnouncedToTheZone) {
    net->send_npc_action("cidade_mestre_oficios", "profession", "cientista");
    ASSERT_TRUE(loop.run_until_real([&] { return !lines.empty() && profiles > 0; }, 3000));
    ASSERT_EQ(acts.size(), 1u);
    EXPECT_EQ(jstr(acts[0], "a"), "voc");
    EXPECT_EQ(jint(acts[0], "i", -1), net->my_i());
    EXPECT_EQ(jstr(acts[0], "v"), "cientista");
    EXPECT_TRUE(lines[0].first);
    EXPECT_EQ(lines[0].second, "Agora você é Cientista.");
    EXPECT_EQ(served_vocation(), "cientista");
}

TEST_F(LocalProfessionTest, AnUnknownOrUnchangedVocationIsRefusedWithALineAlone) {
    const std::string before = served_vocation();
    for (const std::string& wanted : {std::string("astronauta"), std::string(""), before}) {
        SCOPED_TRACE(wanted);
        lines.clear();
        net->send_npc_action("cidade_mestre_oficios", "profession", wanted);
        ASSERT_TRUE(loop.run_until_real([&] { return !lines.empty(); }, 3000));
        EXPECT_FALSE(lines[0].first);
        EXPECT_EQ(lines[0].second, LocalProfession::REFUSED);
    }
    loop.run_until_real([] { return false; }, 100);
    EXPECT_TRUE(acts.empty());
    EXPECT_EQ(profiles, 0);
    EXPECT_EQ(served_vocation(), before);
}

}  // namespace
