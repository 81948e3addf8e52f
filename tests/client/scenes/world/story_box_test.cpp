// The story in the objective box and the story's spoken lines: the title and count, the hint
// line the locator asks for, the step being told, "{name}" as plain text, and entries that are
// not lines.
#include "client/scenes/world/story_box.h"

#include <gtest/gtest.h>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/scenes/world/objective_box.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "tests/support/test_loop.h"

namespace {

// The story and speaker tables of the data root.
class StoryData : public testing::Test {
  protected:
    void SetUp() override { GameData::instance().load(); }
};

std::string title_of(int64_t index) {
    return jstr(GameData::instance().story_step(index), "title");
}

TEST_F(StoryData, NamesTheStepWithItsCountUntilReached) {
    // Steps are counted from 0, so a record with step 1 needs a table of at least two.
    ASSERT_GE(GameData::instance().story_step_count(), 2u);
    const std::string head = "História: " + title_of(1);
    struct Case {
        Json story;
        std::string want;
    };
    // The count shows while progress is below needed, after two spaces: 1 of 3 adds "  1/3", and 3
    // of 3 leaves the bare title. A finished story, an index outside the table and an empty record
    // all give no text, so a missing step is not taken for step 0.
    const Case cases[] = {
        {Json{{"step", 1}, {"needed", 3}, {"progress", 1}}, head + "  1/3"},
        {Json{{"step", 1}, {"needed", 3}, {"progress", 3}}, head},
        {Json{{"step", 1}}, head},
        {Json{{"step", 1}, {"done", 1}}, ""},
        {Json{{"step", 999}}, ""},
        {Json{{"step", -1}}, ""},
        {Json::object(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoryBox::text(c.story, ""), c.want) << c.story.dump();
    EXPECT_EQ(StoryBox::text(Json{{"step", 1}}, "dica"), head + "\r\ndica");
}

TEST_F(StoryData, TellTheStepBeforeTheCurrentWithTheNameReplacedPlainly) {
    // A finished story tells its last step, 12 - 1 = 11, whatever the step field says. Otherwise
    // the step before the current one is told, 3 - 1 = 2. An empty record gives -1, which is no
    // step.
    EXPECT_EQ(StoryBox::told_index(Json{{"done", 1}, {"total", 12}, {"step", 3}}), 11);
    EXPECT_EQ(StoryBox::told_index(Json{{"step", 3}}), 2);
    EXPECT_EQ(StoryBox::told_index(Json::object()), -1);

    // Received lines of another count than the step's own are shown as received; format
    // characters in texts and names stay as they are.
    const Json received =
        Json::array({Json::array({"narrador", "Olá, {name}! {name}, 100%s"}), Json("not a line"),
                     Json::array({"narrador"}), Json::array({"narrador", "Fim."})});
    // Nothing comes before step 0, so there are no lines of its own to prefer. Of the four
    // received entries, the bare string and the array without a text are dropped, which leaves two
    // pages.
    const Json pages = StoryBox::pages(received, Json{{"step", 0}}, "Ana %d");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(jstr(pages[0], "text"), "Olá, Ana %d! Ana %d, 100%s");
    EXPECT_EQ(jstr(pages[0], "title"), GameData::instance().story_speaker("narrador"));
    EXPECT_EQ(pages[0]["icons"], Json::array({"quests"}));

    // As many lines as the told step's own: its lines (from the data tables) are used.
    const Json& own = jarr(GameData::instance().story_step(0), "lines");
    ASSERT_FALSE(own.empty());
    // These lines agree with the told step's own in number alone, so finding the table's text in
    // the result shows that the count decides.
    Json same_count = Json::array();
    for (size_t i = 0; i < own.size(); ++i)
        same_count.push_back(Json::array({"x", "received"}));
    const Json told = StoryBox::pages(same_count, Json{{"step", 1}}, "Ana");
    ASSERT_EQ(told.size(), own.size());
    // The translation is looked up while "{name}" is still in the text; with the name already put
    // in, the text would no longer match its entry.
    EXPECT_EQ(jstr(told[0], "text"),
              StoryBox::with_name(Lang::instance().t(own[0][1].get<std::string>()), "Ana"));

    // A flood of lines is cut.
    Json flood = Json::array();
    for (int i = 0; i < 1000; ++i)
        flood.push_back(Json::array({"narrador", "..."}));
    EXPECT_EQ(StoryBox::pages(flood, Json{{"step", 0}}, "Ana").size(), StoryBox::MAX_LINES);
}

class StoryBoxTest : public testing::Test {
  protected:
    void SetUp() override {
        GameData::instance().load();
        area = SceneTree::instance().root()->add<Control>("GameArea");
        holder = area->add<Control>("GuideBox");
        box = std::make_unique<ObjectiveBox>(area, holder);
    }
    // The tree and the UI root are shared by the whole process, so they are emptied here; the next
    // test adds its own GameArea to the same root.
    void TearDown() override {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
    }
    TestLoop loop;
    Control* area = nullptr;
    Control* holder = nullptr;
    std::unique_ptr<ObjectiveBox> box;
};

TEST_F(StoryBoxTest, TheLocatorsHintShowsOnFindStepsWhileItAsksAndTheGadgetGoesBelow) {
    StoryBox story;
    bool owned_not_worn = true;
    // The source is asked again at each show, so changing the local variable is enough to make the
    // hint come or go.
    story.set_hint_source([&] { return owned_not_worn; });
    auto* gadget = area->add<Control>("Gadget");
    story.set_gadget(gadget);
    const std::string hint =
        Lang::instance().t("Equipe o walkie-talkie no encaixe da ferramenta para ouvir o apito.");
    const Json find{{"step", 1}, {"kind", "find"}};
    ASSERT_TRUE(story.show(*box, find, true, 8, 0));
    EXPECT_EQ(box->box()->text(), "História: " + title_of(1) + "\r\n" + hint);
    owned_not_worn = false;
    ASSERT_TRUE(story.show(*box, find, true, 8, 0));
    EXPECT_EQ(box->box()->text(), "História: " + title_of(1));
    // The place is measured from the box as it now stands, without the hint line. A position kept
    // from the taller, two-line box would be too low.
    EXPECT_FLOAT_EQ(gadget->position().y, box->bottom() + StoryBox::GADGET_GAP);
    // Only "find" steps ask.
    owned_not_worn = true;
    ASSERT_TRUE(story.show(*box, Json{{"step", 1}, {"kind", "talk"}}, true, 8, 0));
    // No line break means no hint line, although the source would ask for one.
    EXPECT_EQ(box->box()->text().find('\n'), std::string::npos);
    EXPECT_FALSE(story.show(*box, Json{{"step", 1}, {"done", 1}}, true, 8, 0));
}

TEST_F(StoryBoxTest, AStepChangeShowsThePreviousTitleButTheScreensFirstRecordDoesNot) {
    StoryBox story;
    // The first record only sets the step that later ones are compared with. The record at 1500
    // changes the progress and not the step, so done_until stays 0. The change from 0 to 1 at 2000
    // shows step 0's title until 2000 + DONE_MS.
    story.changed(*box, Json{{"step", 0}}, 1000);
    EXPECT_EQ(box->done_until(), 0);
    story.changed(*box, Json{{"step", 0}, {"progress", 1}}, 1500);
    EXPECT_EQ(box->done_until(), 0);
    story.changed(*box, Json{{"step", 1}}, 2000);
    EXPECT_EQ(box->done_until(), 2000 + ObjectiveBox::DONE_MS);
    EXPECT_EQ(box->done_label()->text(), title_of(0));
}

}  // namespace
