// The world screen's way to the game-master tools against the stand-in: the "GM" button that
// the status gives, the panel it opens over the HUD, an item given through a chat command and
// answered with the server's system message and a new bag, the keys the panel holds back, the
// plots reloaded on a city change, and a refused command shown as the server wrote it.
#include <gtest/gtest.h>

#include <string>

#include "client/core/account.h"
#include "client/core/net.h"
#include "client/scenes/world/gm_panel.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/chat_box.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

class WorldGm : public WorldScreenTest {
  protected:
    void before_install() override { local.characters().set_first_game_master(game_master); }

    // Enters the world and waits for the start-up's status call to be answered.
    void enter() {
        enter_world(5000, [&] { return server->rpc_count("gm_status") >= 1; });
        ASSERT_FALSE(HasFatalFailure());
        loop.run_until_real([&] { return w->hud()->gm_button() != nullptr; }, 1000);
    }
    GmPanel* open_panel() {
        Button* gm = w->hud()->gm_button();
        if (!gm) return nullptr;
        gm->pressed.emit();
        loop.run_until_real([&] { return w->gm_panel() != nullptr; }, 3000);
        return dynamic_cast<GmPanel*>(w->gm_panel());
    }
    size_t says(const std::string& text) const {
        size_t n = 0;
        for (const auto& m : server->received_match_data())
            if (m.op_code == op("SAY") &&
                jstr(JsonIo::parse_object(m.data).value_or(Json()), "text") == text)
                ++n;
        return n;
    }
    size_t steps() const {
        size_t n = 0;
        for (const auto& m : server->received_match_data())
            if (m.op_code == op("STEP")) ++n;
        return n;
    }
    static InputEvent key(Key k, bool pressed = true) {
        InputEvent e;
        e.kind = InputEvent::Kind::KEY;
        e.key = k;
        e.pressed = pressed;
        return e;
    }
    bool bag_holds(const std::string& item_id) const {
        if (!net->inventory.is_array()) return false;
        for (const Json& row : net->inventory)
            if (jstr(row, "item_id") == item_id) return true;
        return false;
    }

    bool game_master = true;
};

class WorldGmPlayer : public WorldGm {
  protected:
    void before_install() override {
        game_master = false;
        WorldGm::before_install();
    }
};

TEST_F(WorldGm, TheGmButtonOpensThePanelAndAGivenItemReachesTheBag) {
    enter();
    Button* gm = w->hud()->gm_button();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->text(), "GM");
    EXPECT_EQ(w->hud()->menu_buttons().front(), gm) << "first of the menu";
    EXPECT_EQ(gm->parent()->child(0), gm);
    // A wide window takes it into the side bar, still first; a narrow one back to the row.
    UiRoot::instance().set_screen_size({1000, 620});
    loop.frame();
    w->_apply_layout(true);
    loop.frame();
    EXPECT_EQ(gm->parent(), w->hud()->side_buttons());
    EXPECT_EQ(w->hud()->side_buttons()->child(0), gm);
    UiRoot::instance().set_screen_size({640, 360});
    loop.frame();
    w->_apply_layout(false);
    loop.frame();
    EXPECT_EQ(gm->parent(), w->hud()->menu_row());
    EXPECT_EQ(w->hud()->menu_row()->child(0), gm);

    const int64_t calls = server->rpc_count("gm_status");
    GmPanel* panel = open_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(server->rpc_count("gm_status"), calls + 1) << "the status is asked anew";
    EXPECT_EQ(panel->parent(), w->hud()->game_area()->parent()) << "over the HUD";
    EXPECT_TRUE(panel->is_game_master());
    EXPECT_FALSE(panel->is_available("spawn")) << "announced for later";
    EXPECT_TRUE(panel->is_available("item"));
    // A second press while it is open opens nothing more.
    gm->pressed.emit();
    loop.run_until_real([&] { return server->rpc_count("gm_status") > calls + 1; }, 300);
    EXPECT_EQ(server->rpc_count("gm_status"), calls + 1);

    EXPECT_FALSE(bag_holds("ensopado"));
    panel->choose_item("ensopado");
    auto* give = dynamic_cast<Button*>(panel->find_child("GiveItem"));
    ASSERT_NE(give, nullptr);
    give->pressed.emit();
    EXPECT_EQ(panel->output_text(), "/item ensopado comum 1 …");
    ASSERT_TRUE(loop.run_until_real([&] { return panel->output_color() == UiKit::GREEN; }, 3000));
    EXPECT_EQ(panel->output_text(), "GM: Ensopado × 1 na mochila.");
    EXPECT_EQ(says("/item ensopado comum 1"), 1u);
    ASSERT_TRUE(loop.run_until_real([&] { return bag_holds("ensopado"); }, 3000));
    // The refetch that the system message starts keeps the item too.
    loop.run_until_real([] { return false; }, 300);
    EXPECT_TRUE(bag_holds("ensopado"));

    // While the panel is open, Enter opens no chat and the arrow keys walk nowhere.
    w->_unhandled_input(key(Key::ENTER));
    EXPECT_FALSE(w->hud()->chat_box()->is_open());
    const size_t before = steps();
    const Vec2i tile = w->_me->tile;
    w->_unhandled_input(key(Key::RIGHT));
    loop.run_until_real([] { return false; }, 400);
    w->_unhandled_input(key(Key::RIGHT, false));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(w->_me->tile, tile);

    // A changed city reloads the plots; closing forgets the panel and Enter opens the chat.
    const int64_t lots = server->rpc_count("city_lots");
    panel->city_changed.emit();
    ASSERT_TRUE(loop.run_until_real([&] { return server->rpc_count("city_lots") > lots; }, 3000));
    panel->_close();
    loop.frame();
    EXPECT_EQ(w->gm_panel(), nullptr);
    w->_unhandled_input(key(Key::ENTER));
    EXPECT_TRUE(w->hud()->chat_box()->is_open());
    ASSERT_NE(open_panel(), nullptr) << "and it opens again";
}

TEST_F(WorldGmPlayer, APlayerGetsNoButtonAndACommandTypedAnywayIsRefusedByTheServer) {
    enter();
    EXPECT_EQ(w->hud()->gm_button(), nullptr);
    EXPECT_EQ(w->hud()->menu_buttons().front()->text(), "Mapa");
    EXPECT_FALSE(w->is_game_master());

    // The tools decide nothing: opened anyway, they send the line and show the refusal.
    GmPanel* panel = GmPanel::open(
        w->hud()->game_area()->parent(),
        Json{{"ok", true}, {"role", "gm"}, {"commands", Json::array({Json{{"name", "nivel"}}})}});
    ASSERT_NE(panel, nullptr);
    auto* up = dynamic_cast<Button*>(panel->find_child("Level+5"));
    ASSERT_NE(up, nullptr);
    up->pressed.emit();
    ASSERT_TRUE(loop.run_until_real([&] { return panel->output_color() == UiKit::RED; }, 3000));
    EXPECT_EQ(panel->output_text(), "Sem permissão para comandos de GM.");
    EXPECT_EQ(says("/nivel +5"), 1u);
}

TEST_F(WorldGm, AStatusAnsweredAfterTheScreenWasReplacedOpensNothing) {
    enter();
    ASSERT_NE(w->hud()->gm_button(), nullptr);
    auto old = w->lifetime().watch();
    w->hud()->gm_button()->pressed.emit();
    // The screen is replaced while its refresh of the status is still out; the new screen's own
    // status call gives it a button of its own.
    account->go(std::string(Account::WORLD_SCENE));
    ASSERT_TRUE(loop.run_until_real(
        [&] {
            World* now = world();
            return old.expired() && now && now->_me && now->hud() && now->hud()->gm_button();
        },
        10000));
    loop.run_for(300);
    EXPECT_EQ(world()->gm_panel(), nullptr);
    EXPECT_EQ(UiTester::find_by_name("GmPanel"), nullptr);
}

TEST_F(WorldGm, OnlyASandboxCharacterGetsTheBannerAtTheBottomCentre) {
    enter();
    EXPECT_EQ(UiTester::find_by_name("SandboxBanner"), nullptr);
    Label* banner = w->_show_sandbox_banner();
    ASSERT_NE(banner, nullptr);
    loop.frame();
    const Rect2 r = banner->global_rect();
    const Vec2 screen = UiRoot::instance().screen_size();
    EXPECT_NEAR(r.center().x, screen.x / 2, 1.0f);
    EXPECT_NEAR(r.end().y, screen.y - 36, 1.0f);
}

}  // namespace
