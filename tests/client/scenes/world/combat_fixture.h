#pragma once
// A guest's character standing in the stand-in's zone on an open map, with the combat effects
// installed; pushes are handed to Net directly, so that each lands between two frames, and the
// messages the screen sends are read at the server. The zone's own creatures stay away unless
// a test asks for them.
#include <string>
#include <string_view>
#include <vector>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "client/scenes/screens.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scripts/actor_fx.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/zone_map.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_2d.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tools/standin_server/local_world.h"

class CombatFixture : public WorldScreenTest {
  protected:
    static constexpr Vec2i START{static_cast<int>(LocalWorld::START_X),
                                 static_cast<int>(LocalWorld::START_Y)};
    static Vec2i rel(int dx, int dy) { return START + Vec2i{dx, dy}; }
    static Vec2 centre(Vec2i t) { return {t.x * 32.0f + 16.0f, t.y * 32.0f + 16.0f}; }

    void before_install() override { local.fights().set_enabled(with_zone_creatures); }
    void SetUp() override {
        WorldScreenTest::SetUp();
        CombatFx::install_hooks();
    }
    void TearDown() override {
        WorldScreenTest::TearDown();
        ActorFx::reset();
        CombatFx::_forget_bodies();
    }

    void enter() {
        enter_world(10000);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(w->_map);
        std::fill(w->_map->blocked.begin(), w->_map->blocked.end(), 0);
        w->_map->invalidate_paths();
        my_i = net->my_i();
        ASSERT_GE(my_i, 0);
        ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 2000, 10));
    }
    void push(std::string_view name, const Json& body) {
        net->handle_message(op(name), JsonIo::dump(body));
    }
    void block(Vec2i c) {
        w->_map->blocked[size_t(c.y) * size_t(w->_map->width) + size_t(c.x)] = 1;
        w->_map->invalidate_paths();
    }
    CreatureView* creature(int64_t i, Vec2i at, Json extra = Json::object()) {
        Json body{{"i", i},   {"t", "lobo"}, {"x", at.x},   {"y", at.y},
                  {"d", "s"}, {"hp", 10},    {"hp_max", 10}};
        for (const auto& [k, v] : extra.items())
            body[k] = v;
        push("CREATURE_APPEAR", body);
        return w->_creature_views.at(i);
    }
    PlayerView* player(const std::string& sid, int64_t i, Vec2i at) {
        push("PLAYER_JOINED", Json{{"session_id", sid},
                                   {"user_id", "u-" + sid},
                                   {"i", i},
                                   {"name", "Bia"},
                                   {"x", at.x},
                                   {"y", at.y}});
        return w->views().at(sid);
    }
    // The ATTACK bodies the server received so far, after letting the link carry what was sent.
    std::vector<Json> attacks(size_t at_least = 0) {
        loop.run_until_real([&] { return received("ATTACK").size() >= at_least; }, 3000);
        loop.run_until_real([] { return false; }, 30);
        return received("ATTACK");
    }
    std::vector<Json> received(std::string_view name) const {
        std::vector<Json> out;
        for (const auto& d : server->received_match_data()) {
            if (d.op_code != op(name)) continue;
            if (auto body = JsonIo::parse_object(d.data)) out.push_back(*body);
        }
        return out;
    }
    // A tap at the centre of a tile, through the camera, as the pointer gives it.
    void tap(Vec2i tile) {
        w->camera()->reset_smoothing();
        const Vec2 screen = w->camera()->world_to_screen(centre(tile));
        UiRoot::instance().feed(InputEvent::mouse_button(screen, MouseButton::LEFT, true));
        UiRoot::instance().feed(InputEvent::mouse_button(screen, MouseButton::LEFT, false));
    }
    // The rising labels on the actors layer, oldest first.
    std::vector<Label*> floats() const {
        std::vector<Label*> out;
        for (const auto& c : w->players_root()->children()) {
            auto* l = dynamic_cast<Label*>(c.get());
            if (l && c->name() == "FloatText" && !l->is_queued_for_deletion()) out.push_back(l);
        }
        return out;
    }

    bool with_zone_creatures = false;
    int64_t my_i = -1;
};
