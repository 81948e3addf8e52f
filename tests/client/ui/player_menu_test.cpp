/*
 * Tests the menu of actions on another player: what it offers, how a safe zone changes the attack
 * entry, and that it reports at most one choice. A menu is opened under the scene root with a name
 * and a safe flag, and its chosen signal passes on the id of the pressed action, which the fixture
 * collects. A choice or a dismissal removes the menu by the end of the frame, so the tests run a
 * frame before looking for it.
 */
#include "client/ui/player_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class PlayerMenuTest : public UiKitFixture {
  protected:
    // The signal is connected before the layout and before a test can click, so no choice is
    // missed. The list of choices is not cleared here and adds up over several menus in one test.
    PlayerMenu* open(bool safe) {
        menu = PlayerMenu::open(SceneTree::instance().root(), "Bia", safe);
        menu->chosen.connect(menu, [this](std::string id) { chosen.push_back(id); });
        layout();
        return menu;
    }
    // Whether the menu is gone once the frame ends.
    bool gone() {
        // The frame has to run before the search. After a true result the menu pointer must not be
        // used again.
        loop.frame();
        return SceneTree::instance().root()->find_child("PlayerMenu", false) == nullptr;
    }

    PlayerMenu* menu = nullptr;
    std::vector<std::string> chosen;
};

}  // namespace

TEST_F(PlayerMenuTest, OffersTheSevenActionsInOrderUnderTheName) {
    open(false);
    EXPECT_EQ(menu->name_label()->text(), "Bia");
    std::vector<std::string> shown;
    // Buttons are looked up by id while walking ACTIONS, so the texts compared below follow the
    // order of that table.
    for (const auto& a : PlayerMenu::ACTIONS) {
        Button* b = menu->button(a.id);
        ASSERT_NE(b, nullptr) << a.id;
        EXPECT_FALSE(b->is_disabled());
        shown.push_back(b->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Adicionar amigo", "Mensagem", "Duelar", "Trocar",
                                               "Seguir", "Convidar para o grupo", "Atacar"}));
    // Outside a safe zone the attack is red and needs no explanation.
    EXPECT_EQ(menu->button("attack")->theme_color("font_color"), UiKit::RED);
    EXPECT_TRUE(menu->button("attack")->tooltip_text().empty());
}

TEST_F(PlayerMenuTest, InASafeZoneAttackIsMutedAndExplainedButStillChosen) {
    open(true);
    Button* attack = menu->button("attack");
    EXPECT_EQ(attack->theme_color("font_color"), UiKit::MUTED);
    EXPECT_EQ(attack->tooltip_text(), PlayerMenu::SAFE_ZONE_HINT);
    EXPECT_FALSE(attack->is_disabled());
    // Muting changes only the colour and the tooltip: the button stays enabled, and its press
    // reports the id and closes the menu as usual.
    EXPECT_TRUE(UiTester::click(attack));
    EXPECT_EQ(chosen, (std::vector<std::string>{"attack"}));
    EXPECT_TRUE(gone());
}

TEST_F(PlayerMenuTest, EachWayOutClosesWithoutAChoice) {
    struct Case {
        const char* way;
        std::function<void(PlayerMenu*)> close;
    };
    const Case cases[] = {
        {"close button", [](PlayerMenu* m) { EXPECT_TRUE(UiTester::click(m->close_button())); }},
        {"press beside the panel",
         [](PlayerMenu*) {
             UiTester::click_at({6, 6});
         }},
        {"Escape", [](PlayerMenu*) { UiTester::press_key(Key::ESCAPE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // Each pass needs its own menu, and the previous one is already gone by then, because
        // gone() ran the frame that removes it. A leftover would be found by name and fail the
        // next check.
        open(false);
        c.close(menu);
        EXPECT_TRUE(gone());
        EXPECT_TRUE(chosen.empty());
    }
}

TEST_F(PlayerMenuTest, AChoiceIsReportedOnceEvenWhenPressedTwiceInAFrame) {
    open(false);
    Button* group = menu->button("group");
    EXPECT_TRUE(UiTester::click(group));
    // No frame has run since the first click, so the button still exists and can be clicked again.
    // What counts is that the list below holds a single entry.
    UiTester::click(group);
    EXPECT_EQ(chosen, (std::vector<std::string>{"group"}));
    EXPECT_TRUE(gone());
}

TEST_F(PlayerMenuTest, ANameFromOutsideIsCutAndShownAsTyped) {
    // The tab comes after 200 letters and falls away with the cut, which leaves exactly
    // MAX_NAME_BYTES of them.
    menu = PlayerMenu::open(SceneTree::instance().root(), std::string(200, 'x') + "\t", false);
    EXPECT_EQ(menu->player_name(), std::string(PlayerMenu::MAX_NAME_BYTES, 'x'));
    // With translation on, a name that happened to match a translatable text would be replaced by
    // it.
    EXPECT_FALSE(menu->name_label()->is_auto_translating());
}
