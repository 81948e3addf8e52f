// Which NPC kind the guide arrow points at, and the island's instructor mark, for each zone,
// tutorial and story state.
#include "client/scenes/world/guide_target.h"

#include <gtest/gtest.h>

#include "client/core/game_data.h"
#include "client/scenes/world/npc_marks.h"

namespace {

// Checks the pure lookups behind the guide arrow and the NPC marks: JSON for the tutorial, the
// story or the server's marks goes in, and an NPC kind or a short mark comes out, with an empty
// string for none. The game data is loaded before each test, since the story steps are read from
// it.
class GuideTargetTest : public testing::Test {
  protected:
    void SetUp() override { GameData::instance().load(); }
};

TEST_F(GuideTargetTest, TheArrowFollowsTheTutorialThenTheGuideThenTheStory) {
    // Story step 0 is a talk with the guide; step 1 a find; step 2 a delivery to the captain.
    ASSERT_EQ(jstr(GameData::instance().story_step(0), "kind"), "talk");
    ASSERT_EQ(jstr(GameData::instance().story_step(1), "kind"), "find");
    ASSERT_EQ(jstr(GameData::instance().story_step(2), "kind"), "deliver");
    const Json none = Json::object();
    struct Case {
        const char* zone;
        const char* zone_kind;
        Json tutorial;
        Json story;
        bool survivor;
        const char* want;
    };
    // The tutorial zone ignores the story: step 0, a talk, gives "" there. In a city a survivor
    // gets "guia" even with no story, while others follow it: step 2 leads to "capitao", but with
    // done 1 to nobody. Step 99 lies past the story and gives "".
    const Case cases[] = {
        {"ilha_tutorial", "tutorial", Json{{"step", 0}, {"kind", "move"}}, none, true,
         "instrutor_ilha"},
        {"ilha_tutorial", "tutorial", Json{{"step", 2}, {"kind", "talk"}}, none, true,
         "instrutor_ilha"},
        {"ilha_tutorial", "tutorial", Json{{"step", 1}, {"kind", "have"}}, none, true, ""},
        {"ilha_tutorial", "tutorial", none, Json{{"step", 0}}, true, ""},
        {"cidade", "city", none, none, true, "guia"},
        {"cidade", "city", none, Json{{"step", 2}}, false, "capitao"},
        {"cidade", "city", none, Json{{"step", 1}}, false, ""},
        {"cidade", "city", none, Json{{"step", 2}, {"done", 1}}, false, ""},
        {"cidade", "city", none, none, false, ""},
        // Outside cities a survivor is led by the story alone.
        {"floresta", "wild", none, Json{{"step", 0}}, true, "guia"},
        {"floresta", "wild", none, Json{{"step", 99}}, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuideTarget::kind(c.zone, c.zone_kind, c.tutorial, c.story, c.survivor), c.want)
            << c.zone << " " << c.tutorial.dump() << " " << c.story.dump();
    EXPECT_EQ(GuideTarget::zone_kind("cidade"), "city");
    EXPECT_EQ(GuideTarget::zone_kind("nowhere"), "");
}

TEST_F(GuideTargetTest, TheInstructorsMarkAndTheServersMarks) {
    // A talk step shows "!" at step 0 and "?" at step 3; a step of another kind, or no tutorial,
    // shows nothing.
    EXPECT_EQ(NpcMarks::island_mark(Json{{"step", 0}, {"kind", "talk"}}), "!");
    EXPECT_EQ(NpcMarks::island_mark(Json{{"step", 3}, {"kind", "talk"}}), "?");
    EXPECT_EQ(NpcMarks::island_mark(Json{{"step", 1}, {"kind", "have"}}), "");
    EXPECT_EQ(NpcMarks::island_mark(Json::object()), "");

    // Holds a good mark, a number where text belongs and a text of 100 characters, which must come
    // back no longer than MAX_MARK.
    const Json marks{{"a", "!"}, {"b", 7}, {"c", std::string(100, '?')}};
    EXPECT_EQ(NpcMarks::mark_of(marks, "a"), "!");
    EXPECT_EQ(NpcMarks::mark_of(marks, "b"), "");
    EXPECT_EQ(NpcMarks::mark_of(marks, "missing"), "");
    EXPECT_LE(NpcMarks::mark_of(marks, "c").size(), NpcMarks::MAX_MARK);
    // Marks that are no object at all give an empty mark too.
    EXPECT_EQ(NpcMarks::mark_of(Json::array(), "a"), "");
}

}  // namespace
