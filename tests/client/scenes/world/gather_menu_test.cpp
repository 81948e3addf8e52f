// The gather menu over automatic play on a fake world screen: what it shows opened idle or
// while gathering, and what its buttons and its close button do to the mode and the kinds.
#include "client/scenes/world/gather_menu.h"

#include <gtest/gtest.h>

#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scenes/world/auto_play_fixture.h"

namespace {

class GatherMenuTest : public AutoPlayFixture {
  protected:
    void SetUp() override {
        AutoPlayFixture::SetUp();
        host.map->nodes[{34, 20}] = "rocha";
        host.map->nodes[{20, 20}] = "rocha";
        host.map->nodes[{50, 30}] = "arvore";
        // The tree is a kind this character has not learned yet.
        Net::instance().known_nodes = Json{{"rocha", true}};
        root = SceneTree::instance().root()->add<Control>("Hud");
        root->set_size({800, 450});
        make();
    }
    GatherMenu* open() {
        GatherMenu* menu = GatherMenu::open(root, *autoplay);
        loop.frame();
        UiRoot::instance().update_layout();
        return menu;
    }
    Label* name_of(GatherMenu* menu, const std::string& kind) {
        Node* row = menu->find_child("Kind_" + kind);
        return row ? row->find_child_as<Label>("Name") : nullptr;
    }
    // The menu has gone at the end of the frame.
    bool gone() {
        loop.frame();
        return root->find_child("GatherMenu") == nullptr;
    }

    Control* root = nullptr;
};

}  // namespace

TEST_F(GatherMenuTest, IdleItListsTheKindsAndStartsTheTickedOnes) {
    GatherMenu* menu = open();
    ASSERT_TRUE(menu->toggle("rocha") && menu->toggle("arvore"));
    EXPECT_FALSE(menu->toggle("rocha")->is_pressed());
    EXPECT_EQ(menu->start_button()->text(), "Começar");
    EXPECT_EQ(menu->stop_button(), nullptr);
    // Rows by shown name: the unknown tree as "?" in its own colour, the rock with its count.
    ASSERT_TRUE(name_of(menu, "arvore"));
    EXPECT_EQ(name_of(menu, "arvore")->text(), "?");
    EXPECT_EQ(name_of(menu, "arvore")->theme_color("font_color"), GatherMenu::UNKNOWN_NAME);
    EXPECT_EQ(name_of(menu, "rocha")->theme_color("font_color"), UiKit::TEXT);
    EXPECT_EQ(menu->find_child("Kind_rocha")->find_child_as<Label>("Count")->text(), "2 pontos");

    menu->toggle("arvore")->set_pressed(true);
    menu->start();
    EXPECT_TRUE(autoplay->gathering);
    EXPECT_EQ(autoplay->gather_kinds, std::set<std::string>{"arvore"});
    EXPECT_TRUE(gone());
}

TEST_F(GatherMenuTest, WhileGatheringItShowsTheKindsAndUpdatesOrStops) {
    autoplay->gather_kinds = {"rocha"};
    autoplay->set_gathering(true);
    const int stops = host.gather_stops;
    GatherMenu* menu = open();
    EXPECT_TRUE(menu->toggle("rocha")->is_pressed());
    EXPECT_FALSE(menu->toggle("arvore")->is_pressed());
    EXPECT_EQ(menu->start_button()->text(), "Atualizar");
    ASSERT_TRUE(menu->stop_button());
    EXPECT_EQ(menu->stop_button()->text(), "Parar");
    // "Atualizar" with every toggle off stops gathering.
    menu->toggle("rocha")->set_pressed(false);
    menu->start();
    EXPECT_FALSE(autoplay->gathering);
    EXPECT_EQ(host.gather_stops, stops + 1);
    EXPECT_TRUE(gone());

    autoplay->gather_kinds = {"rocha"};
    autoplay->set_gathering(true);
    menu = open();
    menu->stop();
    EXPECT_FALSE(autoplay->gathering);
    EXPECT_EQ(autoplay->gather_kinds, std::set<std::string>{"rocha"});
    EXPECT_TRUE(gone());
}

TEST_F(GatherMenuTest, ClosingChangesNothingAndStartingWithNothingTickedSendsTheStop) {
    autoplay->gather_kinds = {"rocha"};
    autoplay->set_gathering(true);
    GatherMenu* menu = open();
    menu->toggle("rocha")->set_pressed(false);
    menu->toggle("arvore")->set_pressed(true);
    menu->close();
    EXPECT_TRUE(gone());
    EXPECT_TRUE(autoplay->gathering);
    EXPECT_EQ(autoplay->gather_kinds, std::set<std::string>{"rocha"});

    autoplay->set_gathering(false);
    const int stops = host.gather_stops;
    menu = open();
    menu->toggle("rocha")->set_pressed(false);
    menu->start();
    EXPECT_FALSE(autoplay->gathering);
    EXPECT_EQ(host.gather_stops, stops + 1);
}
