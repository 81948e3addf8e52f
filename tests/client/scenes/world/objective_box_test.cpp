// The objective box: progress counted from the bag and the worn items, the centre line of the
// first step, the count and the check mark, and the done line that lasts 3 s and pushes the
// box down while it shows.
#include "client/scenes/world/objective_box.h"

#include <gtest/gtest.h>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "tests/support/test_loop.h"

namespace {

Json row(const std::string& item, int64_t qty, const std::string& where) {
    return Json{{"item_id", item}, {"qty", qty}, {"location", where}};
}

const Json KNIFE_AND_WATER =
    Json{{"items", Json::array({Json::array({"faca", 1}), Json::array({"agua", 2})})}};

TEST(ObjectiveBoxProgress, CountsHeldItemsForHaveAndWornItemsForEquip) {
    const Json inventory =
        Json::array({row("faca", 1, "equipped"), row("agua", 1, "bag"), row("pedra", 9, "bag"),
                     Json("not a row"), Json{{"item_id", "agua"}, {"location", "storage"}}});
    struct Case {
        const char* name;
        Json record;
        Json step;
        int64_t want;
    };
    const Case cases[] = {
        // 1 knife (worn still counts) + 1 of the 2 waters.
        {"have", Json{{"kind", "have"}, {"needed", 3}}, KNIFE_AND_WATER, 2},
        // Only what is worn.
        {"equip", Json{{"kind", "equip"}, {"needed", 3}}, KNIFE_AND_WATER, 1},
        // The step's kind when the record has none.
        {"step kind", Json{{"needed", 3}},
         Json{{"kind", "have"}, {"items", KNIFE_AND_WATER["items"]}}, 2},
        // Other kinds take the server's figure, whatever the bag holds.
        {"gather", Json{{"kind", "gather"}, {"progress", 1}}, KNIFE_AND_WATER, 1},
        {"no progress", Json{{"kind", "kill"}}, KNIFE_AND_WATER, 0},
        // Broken pairs count nothing; a pair never counts above its own quantity.
        {"broken pairs", Json{{"kind", "have"}},
         Json{{"items", Json::array({Json::array({"pedra"}), Json("x"), Json::array({1, 2}),
                                     Json::array({"pedra", 3})})}},
         3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectiveBox::tutorial_progress(c.record, c.step, inventory), c.want) << c.name;
    // Huge quantities do not overflow the sum.
    const Json many = Json::array({row("pedra", INT64_MAX, "bag"), row("pedra", INT64_MAX, "bag")});
    EXPECT_GT(ObjectiveBox::tutorial_progress(
                  Json{{"kind", "have"}},
                  Json{{"items", Json::array({Json::array({"pedra", INT64_MAX})})}}, many),
              0);
}

class ObjectiveBoxTest : public testing::Test {
  protected:
    void SetUp() override {
        GameData::instance().load();
        area = SceneTree::instance().root()->add<Control>("GameArea");
        area->set_size({640, 360});
        holder = area->add<Control>("GuideBox");
        box = std::make_unique<ObjectiveBox>(area, holder);
    }
    void TearDown() override {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
    }
    TestLoop loop;
    Control* area = nullptr;
    Control* holder = nullptr;
    std::unique_ptr<ObjectiveBox> box;
};

TEST_F(ObjectiveBoxTest, TheFirstStepShowsTheCentreLineAndLaterStepsTheBox) {
    box->show_tutorial(Json{{"id", "t_andar"}, {"step", 0}, {"kind", "move"}}, Json::array(), true,
                       8, 0);
    EXPECT_TRUE(box->center()->is_visible());
    EXPECT_EQ(box->center()->text(), Lang::instance().t("Fale com o Capitão da Ilha"));
    EXPECT_FALSE(holder->is_visible());

    // "have" 2 of 3 from the bag: the count, gold, no check mark.
    const Json record{{"id", "t_coletar"}, {"step", 1}, {"kind", "have"}, {"needed", 3}};
    box->show_tutorial(record, Json::array({row("pedra", 2, "bag")}), true, 8, 0);
    EXPECT_FALSE(box->center()->is_visible());
    ASSERT_TRUE(holder->is_visible());
    const std::string title = jstr(GameData::instance().tutorial_step("t_coletar"), "title");
    EXPECT_EQ(box->box()->text(), "Missão: " + title + "  2/3");
    EXPECT_EQ(box->box()->theme_color("font_color"), UiKit::GOLD);
    EXPECT_FALSE(box->check()->is_visible());

    // Three held: no count, green, checked.
    box->show_tutorial(record, Json::array({row("pedra", 3, "bag")}), true, 8, 0);
    EXPECT_EQ(box->box()->text(), "Missão: " + title);
    EXPECT_EQ(box->box()->theme_color("font_color"), UiKit::GREEN);
    EXPECT_TRUE(box->check()->is_visible());

    // A presentation over the screen hides it all.
    box->show_tutorial(record, Json::array(), false, 8, 0);
    EXPECT_FALSE(holder->is_visible());
    EXPECT_FALSE(box->check()->is_visible());
}

TEST_F(ObjectiveBoxTest, TheDoneLineShowsForThreeSecondsAboveTheBox) {
    const Json record{{"id", "t_falar"}, {"step", 2}, {"kind", "talk"}};
    box->show_tutorial(record, Json::array(), true, 8, 1000);
    const float alone = holder->position().y;
    EXPECT_FALSE(box->done_row()->is_visible());

    box->start_done("Colete pedras", 1000);
    box->show_tutorial(record, Json::array(), true, 8, 1000 + 2999);
    ASSERT_TRUE(box->done_row()->is_visible());
    EXPECT_EQ(box->done_label()->text(), "Colete pedras");
    EXPECT_FLOAT_EQ(box->done_row()->position().y, 8);
    EXPECT_GT(holder->position().y, alone);

    box->show_tutorial(record, Json::array(), true, 8, 1000 + 3000);
    EXPECT_FALSE(box->done_row()->is_visible());
    EXPECT_FLOAT_EQ(holder->position().y, alone);
}

}  // namespace
