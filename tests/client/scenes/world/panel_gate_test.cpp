// What the open panels let through: walking, the context button, Enter, M, keys 1-5 and taps,
// for each panel alone; then the real screen, where the bag leaves walking to the player and
// the quest log leaves Enter to the chat.
#include "client/scenes/world/panel_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world_bag.h"
#include "client/scenes/world/world_hud.h"
#include "client/scenes/world/world_quests.h"
#include "client/scripts/zone_map.h"
#include "client/ui/chat_box.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

// Each row raises one flag on a fresh Open, so its five answers belong to that panel alone.
TEST(PanelGateRules, EachPanelHoldsWhatItCovers) {
    struct Case {
        const char* panel;
        bool PanelGate::Open::*flag;  // null: nothing open
        // These columns say what still gets through, while blocks_walking and blocks_context say
        // what is held, hence the negation in the first two checks below.
        bool walks;
        bool context;
        bool chat;
        bool zone_map;
        bool world_input;
    };
    using O = PanelGate::Open;
    // The bag row passes walking and the zone map but holds context, chat and world input. The
    // abilities row holds walking and context and passes the other three. The npc row is the one
    // that holds the zone map.
    const std::vector<Case> cases{
        {"none", nullptr, true, true, true, true, true},
        {"bag", &O::bag, true, false, false, true, false},
        {"world map", &O::world_map, false, false, false, true, false},
        {"gm", &O::gm, false, false, false, true, false},
        {"character", &O::character, false, false, false, true, false},
        {"craft", &O::craft, false, false, false, true, false},
        {"settings", &O::settings, false, false, false, true, false},
        {"quest log", &O::quest_log, false, false, true, true, false},
        {"library", &O::library, false, false, false, true, false},
        {"npc", &O::npc, false, false, false, false, false},
        {"abilities", &O::abilities, false, false, true, true, true},
        {"friends", &O::friends, false, false, true, true, false},
        {"trade", &O::trade, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        O open;
        // With a null flag the Open keeps its defaults, so the first row also fixes that a default
        // Open holds nothing back.
        if (c.flag) open.*c.flag = true;
        const PanelGate gate(open);
        EXPECT_EQ(!gate.blocks_walking(), c.walks);
        EXPECT_EQ(!gate.blocks_context(), c.context);
        EXPECT_EQ(gate.allows_chat(), c.chat);
        EXPECT_EQ(gate.allows_zone_map(), c.zone_map);
        EXPECT_EQ(gate.allows_world_input(), c.world_input);
    }
}

class PanelGateWorld : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }
    void enter() {
        enter_world(10000, [] { return !Net::instance().inventory.empty(); });
        // A fatal assertion inside enter_world returns from that helper alone, so the failure has
        // to be asked for here before w is used.
        ASSERT_FALSE(HasFatalFailure());
        loop.frame(10);
        ASSERT_NE(w->_me, nullptr);
        // The tile to the right is free, whatever the city has there.
        const Vec2i r = w->_me->tile + Vec2i{1, 0};
        // The cells lie row by row, so the index is y times the width plus x. Paths worked out
        // from the old value are dropped straight after the write.
        w->_map->blocked[size_t(r.y) * size_t(w->_map->width) + size_t(r.x)] = 0;
        w->_map->invalidate_paths();
    }
    void key(Key k, bool down) { UiRoot::instance().feed(InputEvent::key_event(k, down)); }
    // Whether a held right key sends a step.
    bool walks_right() {
        const Vec2i at = w->_me->tile;
        key(Key::RIGHT, true);
        // The result is read right after the press and release frames. The 600 ms that follow let
        // the step finish, so the next check starts from rest.
        loop.frame(10);
        key(Key::RIGHT, false);
        loop.frame(10);
        const bool moved = w->_me->tile != at;
        loop.run_for(600);
        return moved;
    }
    bool chat_opens() {
        ChatBox* chat = w->hud()->chat_box();
        key(Key::ENTER, true);
        key(Key::ENTER, false);
        loop.frame();
        const bool open = chat->is_open();
        // Escape goes out only if the chat did open, and puts it back to closed for the next
        // check.
        if (open) key(Key::ESCAPE, true), key(Key::ESCAPE, false), loop.frame();
        return open;
    }
};

TEST_F(PanelGateWorld, TheBagLetsThePlayerWalkAndTheQuestLogLetsTheChatOpen) {
    enter();
    w->hud()->menu_button("Mochila")->pressed.emit();
    loop.frame();
    ASSERT_TRUE(w->bag_open());
    EXPECT_TRUE(w->_panel_gate().open().bag);
    EXPECT_TRUE(walks_right());
    EXPECT_FALSE(chat_opens());
    // The bag must be shut before the quest log opens, or both flags would be up and the answers
    // would mix.
    w->bag()->close();
    loop.frame();

    w->_open_quests();
    loop.frame();
    ASSERT_NE(w->quests()->journal(), nullptr);
    EXPECT_TRUE(w->_panel_gate().open().quest_log);
    EXPECT_FALSE(walks_right());
    EXPECT_TRUE(chat_opens());
}

}  // namespace
