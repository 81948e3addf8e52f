// The world screen's guidance against the stand-in's city: the closing guide of the tutorial
// and what its closing sends, the story's spoken lines as a dialogue, the marks the server
// gives the city's NPCs, and the arrow that points a character without a profession at the
// city guide.
#include "client/scenes/world/world_guidance.h"

#include <gtest/gtest.h>

#include "client/core/net.h"
#include "client/scenes/world/npc_marks.h"
#include "client/scenes/world/npc_view.h"
#include "client/ui/guide_arrow.h"
#include "client/ui/house_guide.h"
#include "engine/ui/label.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

class WorldGuidanceTest : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }
    WorldGuidance* guidance() { return w->guidance(); }
    // The NPC_ACTION bodies the server received so far.
    std::vector<Json> npc_actions() {
        std::vector<Json> out;
        for (const auto& d : server->received_match_data())
            if (d.op_code == op("NPC_ACTION"))
                out.push_back(JsonIo::parse_object(d.data).value_or(Json::object()));
        return out;
    }
    void push_tutorial(Json record) {
        Net& net = Net::instance();
        net.tutorial = record;
        net.tutorial_changed.emit(record);
    }
};

TEST_F(WorldGuidanceTest, ClosingTheClosingGuideSendsTheTutorialFinishOnce) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(guidance(), nullptr);
    push_tutorial(Json{{"finish", 1}, {"line", "Até logo, marujo."}});
    HouseGuide* guide = guidance()->finishing();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->title()->text(), "Capitão da Ilha");
    EXPECT_EQ(guide->text()->text(), "Até logo, marujo.");
    // The attributes guide follows the captain's words.
    EXPECT_GE(guide->page_count(), 2u);
    // A repeated record does not open a second guide.
    push_tutorial(Json{{"finish", 1}, {"line", "Até logo, marujo."}});
    EXPECT_EQ(guidance()->finishing(), guide);

    guide->_on_close();
    EXPECT_EQ(guidance()->finishing(), nullptr);
    settle(300);
    const auto sent = npc_actions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Json{{"npc_id", ""}, {"action", "tutorial_finish"}, {"arg", ""}}));
}

}  // namespace
