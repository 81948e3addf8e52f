// The world screen's heads-up display: the sizes of the wide bottom strip, the choice of a round
// mini map, and the whole HUD of a character standing in the stand-in's city arranged for wide
// and narrow screens, switched between them, fed by the welcome's status and profile, and
// walking to a tile tapped on its mini map.
#include <gtest/gtest.h>

#include <string>

#include "client/core/account.h"
#include "client/core/lang.h"
#include "client/core/screen_fit.h"
#include "client/core/screen_registry.h"
#include "client/scenes/screens.h"
#include "client/scenes/world/mini_map.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/wiki_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/scripts/zone_map.h"
#include "client/ui/chat_box.h"
#include "client/ui/notify_feed.h"
#include "client/ui/status_hud.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_2d.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tools/standin_server/local_world.h"

namespace {

TEST(WorldHudSizes, TheBottomStripSplitsItsFreeWidthBetweenChatAndNotices) {
    struct Case {
        Vec2i logical;
        int chat_h, strip_h, dock_w, chat_w, notify_w;
    };
    const Case cases[] = {
        // 1000 - 200 - 382 - 26 = 392 free: 56 % (219) to the chat, the rest to the notices.
        {{1000, 620}, 124, 172, 382, 219, 173},
        // The chat height is clamped at both ends; a low strip has smaller slots.
        {{880, 300}, 64, 112, 352, 169, 133},
        {{1000, 1000}, 130, 178, 382, 219, 173},
        // A screen too narrow for the strip gives both parts nothing rather than less.
        {{500, 620}, 124, 172, 382, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logical.x << "x" << c.logical.y);
        const WorldHud::Strip s = WorldHud::strip_for(c.logical);
        EXPECT_EQ(s.chat_h, c.chat_h);
        EXPECT_EQ(s.height, c.strip_h);
        EXPECT_EQ(s.dock_w, c.dock_w);
        EXPECT_EQ(s.chat_w, c.chat_w);
        EXPECT_EQ(s.notify_w, c.notify_w);
    }
}

TEST(WorldHudSizes, TheMiniMapIsRoundOnlyForASquareFramePicture) {
    struct Case {
        Vec2i picture;
        bool round;
    };
    const Case cases[] = {{{64, 64}, true},   {{64, 60}, true}, {{58, 64}, true}, {{64, 58}, false},
                          {{128, 64}, false}, {{0, 0}, false},  {{64, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.x << "x" << c.picture.y);
        EXPECT_EQ(WorldHud::round_frame(c.picture), c.round);
    }
}

class WorldHudTest : public WorldScreenTest {
  protected:
    void TearDown() override {
        ScreenFit::instance().reset();
        WorldScreenTest::TearDown();
    }

    void enter() {
        enter_world();
        ASSERT_FALSE(HasFatalFailure());
        hud = w->hud();
        ASSERT_NE(hud, nullptr);
        ASSERT_TRUE(hud->layout_done());
    }
    // Lays the HUD out for a screen size and lets the controls take their places.
    void layout(Vec2 size, bool wide) {
        UiRoot::instance().set_screen_size(size);
        loop.frame();
        w->_apply_layout(wide);
        loop.frame();
    }
    static Rect2 at(const Control* c) { return c->global_rect(); }

    WorldHud* hud = nullptr;
};

TEST_F(WorldHudTest, WideScreensDockTheChatAndNoticesInTheStripBesideTheSideBar) {
    enter();
    layout({1000, 620}, true);
    EXPECT_TRUE(hud->wide());
    EXPECT_EQ(hud->chat_h(), 124);
    EXPECT_TRUE(hud->sidebar()->is_visible());
    EXPECT_TRUE(hud->bottom()->is_visible());
    EXPECT_FALSE(hud->menu_row()->is_visible());

    const Rect2 side = at(hud->sidebar());
    EXPECT_FLOAT_EQ(side.position.x, 800);
    EXPECT_FLOAT_EQ(side.size.y, 620);
    const Rect2 strip = at(hud->bottom());
    EXPECT_FLOAT_EQ(strip.position.y, 620 - 172);
    EXPECT_FLOAT_EQ(strip.size.x, 800);

    // The chat sits in its holder, docked; the notices take the next share.
    EXPECT_EQ(hud->chat_box()->parent(), hud->side_chat());
    EXPECT_TRUE(hud->chat_box()->docked());
    EXPECT_FLOAT_EQ(at(hud->side_chat()).position.x, 10);
    EXPECT_FLOAT_EQ(at(hud->side_chat()).size.x, 219);
    const Rect2 feed = at(w->notify_feed());
    EXPECT_TRUE(w->notify_feed()->docked());
    EXPECT_FLOAT_EQ(feed.position.x, 10 + 219 + 8);
    EXPECT_FLOAT_EQ(feed.size.x, 173);
    EXPECT_FLOAT_EQ(feed.position.y, 620 - 172 + 8);
    EXPECT_FLOAT_EQ(feed.position.y + feed.size.y, 620 - 8);

    // Every menu button is in the side grid; the zone map is reached from the map column.
    EXPECT_EQ(hud->side_buttons()->child_count(), 7u);
    EXPECT_FALSE(hud->menu_button("Mapa")->is_visible());
    EXPECT_FALSE(hud->menu_button("Config.")->is_disabled());
    EXPECT_FALSE(hud->menu_button("Mochila")->is_disabled());
    EXPECT_EQ(hud->map_frame()->parent()->name(), "MapRow");

    // The own player is centred in what the side bar and the strip leave of the world.
    EXPECT_EQ(w->_camera_offset, Vec2(100, 86));
    EXPECT_EQ(w->camera()->offset(), Vec2(100, 86));
    EXPECT_EQ(hud->status_hud()->bar_width(), 170);
    EXPECT_FALSE(hud->status_hud()->has_portrait());
}

TEST_F(WorldHudTest, NarrowScreensFloatTheMiniMapAndNoticesOverTheWorld) {
    enter();
    layout({640, 360}, false);
    EXPECT_FALSE(hud->wide());
    EXPECT_FALSE(hud->sidebar()->is_visible());
    EXPECT_FALSE(hud->bottom()->is_visible());
    EXPECT_TRUE(hud->menu_row()->is_visible());
    EXPECT_TRUE(hud->menu_button("Mapa")->is_visible());

    // Top right, 6 from the edge, under the menu row: 42 px down.
    const Rect2 map = at(hud->phone_map());
    EXPECT_FLOAT_EQ(map.position.x, 640 - 6 - 124);
    EXPECT_FLOAT_EQ(map.position.y, 42);
    EXPECT_EQ(map.size, Vec2(124, 84));
    EXPECT_EQ(hud->map_frame()->parent(), hud->phone_map());
    EXPECT_TRUE(hud->phone_zoom()->is_visible());
    const Rect2 zoom = at(hud->phone_zoom());
    EXPECT_FLOAT_EQ(zoom.position.x + zoom.size.x, map.position.x - 4);
    EXPECT_FLOAT_EQ(zoom.position.y + zoom.size.y, map.position.y + map.size.y);
    const Rect2 help = at(hud->help_button());
    EXPECT_FLOAT_EQ(help.position.x + help.size.x, 640 - 136);
    EXPECT_FLOAT_EQ(help.position.y, 42);

    // The notices float at the top centre, 300 wide, from 40 to 88.
    const Rect2 feed = at(w->notify_feed());
    EXPECT_FALSE(w->notify_feed()->docked());
    EXPECT_FLOAT_EQ(feed.position.x, 170);
    EXPECT_FLOAT_EQ(feed.size.x, 300);
    EXPECT_FLOAT_EQ(feed.position.y, 40);
    EXPECT_FLOAT_EQ(feed.position.y + feed.size.y, 88);

    // The chat strip keeps clear of the joystick and the action cluster.
    const Rect2 chat = at(hud->chat_box());
    EXPECT_FALSE(hud->chat_box()->docked());
    EXPECT_FLOAT_EQ(chat.position.x, 112);
    EXPECT_FLOAT_EQ(chat.position.x + chat.size.x, 640 - 334);
    EXPECT_EQ(w->_camera_offset, Vec2(0, 0));
    EXPECT_EQ(hud->status_hud()->parent(), hud->game_area());
}

TEST_F(WorldHudTest, ALayoutSwitchMovesTheSameWidgetsAndRecentresTheCamera) {
    enter();
    layout({1000, 620}, true);
    ChatBox* chat = hud->chat_box();
    chat->add_message("Bia", "oi");
    chat->open_chat();
    chat->message_field()->set_text("meio escrito");
    const size_t lines = chat->lines().size();

    layout({640, 360}, false);
    EXPECT_EQ(hud->chat_box(), chat);
    EXPECT_EQ(chat->lines().size(), lines);
    EXPECT_EQ(chat->message_field()->text(), "meio escrito");
    EXPECT_EQ(hud->menu_row()->child_count(), 7u);
    EXPECT_EQ(hud->side_buttons()->child_count(), 0u);
    EXPECT_EQ(w->camera()->offset(), Vec2(0, 0));

    layout({1000, 620}, true);
    EXPECT_EQ(hud->side_buttons()->child_count(), 7u);
    EXPECT_EQ(chat->parent(), hud->side_chat());
    EXPECT_EQ(chat->lines().size(), lines);
    EXPECT_EQ(w->camera()->offset(), Vec2(100, 86));

    // A resize that keeps the kind only resizes the strip and moves the camera with it.
    layout({1000, 400}, true);
    EXPECT_EQ(hud->chat_h(), 80);
    EXPECT_EQ(w->camera()->offset(), Vec2(100, 64));
    EXPECT_EQ(hud->side_buttons()->child_count(), 7u);
}

TEST_F(WorldHudTest, TheLogicalWidthChoosesTheLayoutAt880) {
    enter();
    ScreenFit& fit = ScreenFit::instance();
    fit.fit({880, 620});
    loop.frame();
    EXPECT_TRUE(hud->wide());
    fit.fit({879, 620});
    loop.frame();
    EXPECT_FALSE(hud->wide());
}

TEST_F(WorldHudTest, TheWelcomeFeedsTheStatusAndAChatBeingTypedHoldsTheKeys) {
    enter();
    StatusHud* status = hud->status_hud();
    ASSERT_TRUE(loop.run_until_real(
        [&] { return status->xp_label()->text().find("40 / 100") != std::string::npos; }));
    EXPECT_FALSE(status->mag_label()->text().empty());
    ASSERT_TRUE(loop.run_until_real([&] { return !status->buff_label()->text().empty(); }));

    // Enter opens the chat; while it is typed into, M opens no zone map.
    InputEvent enter_key;
    enter_key.kind = InputEvent::Kind::KEY;
    enter_key.key = Key::ENTER;
    enter_key.pressed = true;
    w->_unhandled_input(enter_key);
    EXPECT_TRUE(hud->chat_box()->is_open());
    loop.frame();
    ASSERT_TRUE(hud->chat_box()->is_typing());
    InputEvent m = enter_key;
    m.key = static_cast<Key>('m');
    w->_unhandled_input(m);
    EXPECT_EQ(w->shop_panel(), nullptr);
}

TEST_F(WorldHudTest, TheHelpButtonOpensOneLibraryUnderWhichThePlayerTakesNoStep) {
    enter();
    auto steps = [&] {
        size_t n = 0;
        for (const auto& d : server->received_match_data())
            n += d.op_code == op("STEP");
        return n;
    };
    w->_following = true;
    EXPECT_EQ(hud->help_button()->tooltip_text(), "Biblioteca: como jogar");
    hud->help_button()->pressed.emit();
    WikiPanel* wiki = hud->wiki_panel();
    ASSERT_NE(wiki, nullptr);
    EXPECT_EQ(wiki->parent(), hud->game_area()->parent());  // over the whole HUD
    EXPECT_EQ(wiki->side(), "");
    EXPECT_EQ(wiki->article_id(), WikiPanel::first_article_id());
    EXPECT_FALSE(w->_following);  // the automatic move stops
    hud->help_button()->pressed.emit();
    EXPECT_EQ(hud->wiki_panel(), wiki);  // one library at a time

    // Walking keys move nobody while the library is open.
    const size_t before = steps();
    UiRoot::instance().feed(InputEvent::key_event(Key::RIGHT, true));
    loop.run_until_real([] { return false; }, 300);
    UiRoot::instance().feed(InputEvent::key_event(Key::RIGHT, false));
    loop.run_until_real([] { return false; }, 100);
    EXPECT_EQ(steps(), before);
    // Nor does Enter open the chat under it.
    UiTester::press_key(Key::ENTER);
    EXPECT_FALSE(hud->chat_box()->is_open());

    UiTester::press_key(Key::ESCAPE);
    loop.frame();
    EXPECT_EQ(hud->wiki_panel(), nullptr);
    // Opened for one article, the library shows that one.
    w->_open_wiki("morte");
    ASSERT_NE(hud->wiki_panel(), nullptr);
    EXPECT_EQ(hud->wiki_panel()->article_id(), "morte");
}

TEST_F(WorldHudTest, AMiniMapTapWalksToTheNearestFreeTileAndShowsTheGoal) {
    enter();
    loop.frame();
    const Vec2i me = w->_me->tile;
    auto block = [&](Vec2i c) {
        w->_map->blocked[size_t(c.y) * size_t(w->_map->width) + size_t(c.x)] = 1;
        w->_map->invalidate_paths();
    };
    // The chosen tile and the first free one of its upper row are blocked: the scan goes on
    // along that row.
    const Vec2i chosen = me + Vec2i{3, 0};
    block(chosen);
    block(me + Vec2i{2, -1});
    hud->mini_map()->tile_pressed.emit(chosen);
    EXPECT_EQ(w->_path_goal, (me + Vec2i{3, -1}));
    EXPECT_EQ(hud->mini_map()->goal(), (me + Vec2i{3, -1}));

    w->_on_minimap_tile({-50, -50});
    EXPECT_EQ(w->notify_feed()->line_text(w->notify_feed()->line_count() - 1),
              "» " + Lang::instance().t("Não há caminho até lá."));
    // The walk it stopped takes its goal off the mini map.
    EXPECT_EQ(hud->mini_map()->goal(), (Vec2i{-1, -1}));
}

}  // namespace
