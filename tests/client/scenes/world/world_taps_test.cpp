// Taps on the world that lead to NPCs, corpses, ground items and nodes, in a zone of the
// stand-in's local world on the manual clock: what each tap opens, walks to or sends, the
// deferred actions fired when the walk ends, the one NPC screen and the ground-item drag.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "client/scenes/screens.h"
#include "client/scenes/world/bank_panel.h"
#include "client/scenes/world/city_lots.h"
#include "client/scenes/world/city_panel.h"
#include "client/scenes/world/corpse_panel.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/auction_panel.h"
#include "client/scenes/world/market_panel.h"
#include "client/scenes/world/npc_panel.h"
#include "client/scenes/world/placeholder_panel.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/shop_panel.h"
#include "client/scenes/world/storage_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/scenes/world/world_taps.h"
#include "client/scripts/zone_map.h"
#include "client/ui/notify_feed.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_2d.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/input_event.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tools/standin_server/local_world.h"

namespace {

const Vec2i START{static_cast<int>(LocalWorld::START_X), static_cast<int>(LocalWorld::START_Y)};
Vec2i rel(int dx, int dy) {
    return START + Vec2i{dx, dy};
}

class WorldTapsTest : public WorldScreenTest {
  protected:
    void before_install() override {
        // The zone's fighting creatures would stand on the tiles these tests tap, and the tests
        // open the client's map, so the stand-in's ground is open as well.
        local.fights().set_enabled(false);
        local.set_open_ground(true);
        // The zone's one corpse lies away from the tiles these tests tap.
        local.objects().set_corpses(
            Json::array({Json{{"id", 2},
                              {"x", START.x + 6},
                              {"y", START.y + 6},
                              {"name", "Lobo"},
                              {"coins", 40}}}),
            Json{{"2", Json::array({Json{{"row", 0}, {"item_id", "couro"}},
                                    Json{{"row", 1}, {"item_id", "sucata"}}})}});
    }

    // A new character standing in the zone on an open map; the map's own NPCs are taken away so
    // that each test places the ones it means to.
    void enter() {
        enter_world(10000);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(w->_map);
        std::fill(w->_map->blocked.begin(), w->_map->blocked.end(), 0);
        w->_map->npcs.clear();
        w->_map->nodes.clear();
        w->_map->invalidate_paths();
        ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 2000, 10));
        loop.frame(10);
    }
    void push(std::string_view name, const Json& body) {
        net->handle_message(op(name), JsonIo::dump(body));
    }
    void block(Vec2i c) {
        w->_map->blocked[size_t(c.y) * size_t(w->_map->width) + size_t(c.x)] = 1;
        w->_map->invalidate_paths();
    }
    ZoneNpc& add_npc(Vec2i at, std::string id, std::string label, std::string kind) {
        ZoneNpc n;
        n.tile = at;
        n.id = std::move(id);
        n.label = std::move(label);
        n.kind = std::move(kind);
        w->_map->npcs.push_back(std::move(n));
        return w->_map->npcs.back();
    }
    Vec2 screen_of(Vec2i t) {
        w->camera()->reset_smoothing();
        return w->camera()->world_to_screen({t.x * 32.0f + 16, t.y * 32.0f + 16});
    }
    void tap(Vec2i t) {
        loop.frame(10);
        const Vec2 p = screen_of(t);
        UiRoot::instance().feed(InputEvent::mouse_button(p, MouseButton::LEFT, true));
        UiRoot::instance().feed(InputEvent::mouse_button(p, MouseButton::LEFT, false));
    }
    // Runs frames until the walk is over, every step answered.
    void walk_out() {
        ASSERT_TRUE(loop.run_until(
            [&] {
                loop.run_until_real([] { return false; }, 5);
                return w->_path.empty() && w->pending_steps().empty();
            },
            10000, 20));
        loop.frame(10);
    }
    // The bodies of that message the server received.
    std::vector<Json> sent(std::string_view name) {
        loop.run_until_real([] { return false; }, 20);
        std::vector<Json> out;
        for (const auto& d : server->received_match_data()) {
            if (d.op_code != op(name)) continue;
            if (auto body = JsonIo::parse_object(d.data)) out.push_back(*body);
        }
        return out;
    }
    PlaceholderPanel* npc_screen() const {
        return dynamic_cast<PlaceholderPanel*>(w->shop_panel());
    }
    ShopPanel* shop() const { return dynamic_cast<ShopPanel*>(w->shop_panel()); }
    // The NPC screens in the HUD that are not on their way out.
    int open_screens() {
        loop.frame(10);
        int n = 0;
        std::function<void(Node*)> walk = [&](Node* node) {
            for (const auto& c : node->children()) {
                if (dynamic_cast<PlaceholderPanel*>(c.get()) || dynamic_cast<ShopPanel*>(c.get()) ||
                    dynamic_cast<MarketPanel*>(c.get()) || dynamic_cast<AuctionPanel*>(c.get()))
                    ++n;
                walk(c.get());
            }
        };
        walk(w);
        return n;
    }
    std::string last_notice() const {
        return w->notify_feed()->line_text(w->notify_feed()->line_count() - 1);
    }
};

}  // namespace

TEST_F(WorldTapsTest, ACreatureOnAGroundItemIsEngagedAndAnItemTwoTilesAwayIsTakenOnArrival) {
    enter();
    push("GROUND",
         Json{{"items",
               Json::array(
                   {Json{{"id", 51}, {"x", START.x + 2}, {"y", START.y}, {"item_id", "tabua"}},
                    Json{{"id", 52}, {"x", START.x}, {"y", START.y + 2}, {"item_id", "tabua"}}})}});
    push("CREATURE_APPEAR", Json{{"i", 5},
                                 {"t", "lobo"},
                                 {"x", START.x + 2},
                                 {"y", START.y},
                                 {"d", "s"},
                                 {"hp", 10},
                                 {"hp_max", 10}});
    ASSERT_EQ(w->_creature_views.count(5), 1u);
    tap(rel(2, 0));
    EXPECT_EQ(w->target(), w->_creature_views[5]);
    EXPECT_EQ(w->pending_ground(), (Vec2i{-1, -1}));
    EXPECT_TRUE(sent("GROUND").empty());

    tap(rel(0, 2));
    EXPECT_EQ(w->pending_ground(), rel(0, 2));
    EXPECT_EQ(w->_path_goal, rel(0, 2));
    EXPECT_TRUE(sent("GROUND").empty());  // not before the walk ends
    walk_out();
    const auto takes = sent("GROUND");
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(jstr(takes[0], "a"), "take");
    EXPECT_EQ(jint(takes[0], "id"), 52);
}

TEST_F(WorldTapsTest, ADiagonalNodeIsGatheredFromAnOrthogonalSideAfterTheWalk) {
    enter();
    w->_map->nodes[rel(1, 1)] = "arvore";
    tap(rel(1, 1));
    EXPECT_EQ(w->pending_gather(), rel(1, 1));
    EXPECT_EQ(w->_path_goal, rel(1, 0));  // up comes first on a tie
    walk_out();
    const auto gathers = sent("GATHER");
    ASSERT_EQ(gathers.size(), 1u);
    EXPECT_EQ(jint(gathers[0], "x"), START.x + 1);
    EXPECT_EQ(jint(gathers[0], "y"), START.y + 1);
}

TEST_F(WorldTapsTest, AMerchantOpensTheShopAnotherKindTheConversationAndOnlyOneAtATime) {
    enter();
    add_npc(rel(1, 0), "t_merc", "Mercador · Armas", "mercador");
    add_npc(rel(-1, 0), "t_banco", "Banqueiro", "banqueiro");
    tap(rel(1, 0));
    auto* shop = dynamic_cast<ShopPanel*>(w->shop_panel());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->npc_id(), "t_merc");
    // No second screen over the first, from a call or from the deferred action.
    w->_open_shop("t_banco");
    EXPECT_EQ(w->shop_panel(), shop);
    EXPECT_EQ(open_screens(), 1);
    shop->_on_close();
    loop.frame(10);
    EXPECT_EQ(w->shop_panel(), nullptr);

    tap(rel(-1, 0));
    auto* talk = dynamic_cast<NpcPanel*>(w->shop_panel());
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->npc().id, "t_banco");
    talk->_on_close();
    loop.frame(10);
    EXPECT_EQ(w->shop_panel(), nullptr);

    // An id the map does not know opens a shop for that id.
    w->_open_shop("zz_loja");
    shop = dynamic_cast<ShopPanel*>(w->shop_panel());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->npc_id(), "zz_loja");
}

TEST_F(WorldTapsTest, TheBankersMarketButtonOpensTheMarketForThatNpcAsTheOneNpcScreen) {
    enter();
    add_npc(rel(0, 1), "t_banco", "Banqueiro", "banqueiro");
    w->_open_shop("t_banco");
    auto* talk = dynamic_cast<NpcPanel*>(w->shop_panel());
    ASSERT_NE(talk, nullptr);
    auto* market_button = dynamic_cast<Button*>(talk->find_child("market"));
    ASSERT_NE(market_button, nullptr);
    EXPECT_EQ(market_button->text(), "Mercado: comprar, vender na hora ou colocar à venda");
    market_button->pressed.emit();
    auto* market = dynamic_cast<MarketPanel*>(w->shop_panel());
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(market->npc_id(), "t_banco");
    EXPECT_NE(market->tab_button("instant"), nullptr);
    EXPECT_EQ(open_screens(), 1);
    // Escape does what the corner close does: the market goes and no NPC screen is left.
    UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, true));
    UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, false));
    EXPECT_EQ(open_screens(), 0);
    EXPECT_EQ(w->shop_panel(), nullptr);
}

TEST_F(WorldTapsTest, ARequestFromTheConversationReplacesItAsTheOneNpcScreen) {
    enter();
    add_npc(rel(0, 1), "t_banco", "Banqueiro", "banqueiro");
    struct Case {
        const char* button;
        std::function<bool(Node*)> is_next;
    };
    const std::vector<Case> cases{
        {"bank", [](Node* n) { return dynamic_cast<BankPanel*>(n) != nullptr; }},
        {"storage", [](Node* n) { return dynamic_cast<StoragePanel*>(n) != nullptr; }},
        {"market", [](Node* n) { return dynamic_cast<MarketPanel*>(n) != nullptr; }},
        {"auction", [](Node* n) { return dynamic_cast<AuctionPanel*>(n) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        w->_open_shop("t_banco");
        auto* talk = dynamic_cast<NpcPanel*>(w->shop_panel());
        ASSERT_NE(talk, nullptr);
        auto* button = dynamic_cast<Button*>(talk->find_child(c.button));
        ASSERT_NE(button, nullptr);
        button->pressed.emit();
        Node* next = w->shop_panel();
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(c.is_next(next));
        // The conversation goes without its own close: nothing announced it as the screen's end.
        EXPECT_TRUE(talk->is_queued_for_deletion());
        loop.frame(10);
        EXPECT_EQ(w->shop_panel(), next);
        EXPECT_EQ(w->find_child("NpcPanel"), nullptr);
        // No second screen while this one is open; closing it leaves no NPC screen behind.
        w->_open_shop("t_banco");
        EXPECT_EQ(w->shop_panel(), next);
        // As the corner "X" closes it, whichever close the screen declares.
        auto* screen = dynamic_cast<ScreenPanel*>(next);
        ASSERT_NE(screen, nullptr);
        if (!screen->_on_close() && !screen->_close()) {
            if (Signal<>* closed = screen->closed_signal()) closed->emit();
            next->queue_free();
        }
        loop.frame(10);
        EXPECT_EQ(w->shop_panel(), nullptr);
    }
}

TEST_F(WorldTapsTest, TheMayorsCityButtonOpensTheCityScreenWhoseCloseReloadsThePlots) {
    enter();
    add_npc(rel(0, 1), "t_prefeito", "Prefeito", "prefeito");
    w->_open_shop("t_prefeito");
    auto* talk = dynamic_cast<NpcPanel*>(w->shop_panel());
    ASSERT_NE(talk, nullptr);
    auto* city_button = dynamic_cast<Button*>(talk->find_child("city"));
    ASSERT_NE(city_button, nullptr);
    city_button->pressed.emit();
    auto* city = dynamic_cast<CityPanel*>(w->shop_panel());
    ASSERT_NE(city, nullptr);
    EXPECT_TRUE(talk->is_queued_for_deletion());
    ASSERT_TRUE(loop.run_until_real([&] { return !city->busy(); }, 3000));
    // The stand-in's city, with its works drawn.
    EXPECT_NE(city->head_line()->text().find("tier"), std::string::npos);
    ASSERT_NE(w->city_lots(), nullptr);
    const int loads = w->city_lots()->loads_started();
    auto* close = city->find_child_as<Button>("Close", false);
    ASSERT_NE(close, nullptr);
    close->pressed.emit();
    loop.frame(10);
    EXPECT_EQ(w->shop_panel(), nullptr);
    EXPECT_EQ(w->city_lots()->loads_started(), loads + 1);
}

TEST_F(WorldTapsTest, EscapeClosesTheOpenNpcScreenAndTheWorldGoesOn) {
    enter();
    add_npc(rel(1, 0), "t_merc", "Mercador", "mercador");
    tap(rel(1, 0));
    ASSERT_NE(shop(), nullptr);
    UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, true));
    UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, false));
    EXPECT_EQ(open_screens(), 0);
    EXPECT_EQ(w->shop_panel(), nullptr);
    EXPECT_EQ(world(), w);
    // Walking works again.
    UiRoot::instance().feed(InputEvent::key_event(Key::DOWN, true));
    loop.frame(10);
    UiRoot::instance().feed(InputEvent::key_event(Key::DOWN, false));
    EXPECT_EQ(w->_me->tile, rel(0, 1));
}

TEST_F(WorldTapsTest, TheWayToAnNpcTakesTheShortestSpotTheFirstOnATieAndOpensOnArrival) {
    enter();
    // Spots of an NPC three tiles up: (0, -4) comes first in reading order, (0, -2) is nearest.
    const ZoneNpc up = add_npc(rel(0, -3), "t_up", "Mercador", "mercador");
    w->_talk_to(up);
    EXPECT_EQ(w->_path_goal, rel(0, -2));
    ASSERT_TRUE(w->taps()->pending_npc().has_value());
    EXPECT_EQ(shop(), nullptr);
    walk_out();
    ASSERT_NE(shop(), nullptr);
    EXPECT_EQ(shop()->npc_id(), "t_up");
    EXPECT_FALSE(w->taps()->pending_npc().has_value());
    shop()->_on_close();
    loop.frame(10);

    // Two spots at the same length: the one above the NPC comes before the one to its left.
    const ZoneNpc diag = add_npc(w->_me->tile + Vec2i{2, 2}, "t_diag", "Mercador", "mercador");
    w->_talk_to(diag);
    EXPECT_EQ(w->_path_goal, (diag.tile + Vec2i{0, -1}));
    w->_cancel_auto_move();
    loop.frame(10);
    // Arrived short of reach: the deferred NPC is dropped without opening anything.
    EXPECT_EQ(shop(), nullptr);
    EXPECT_FALSE(w->taps()->pending_npc().has_value());

    // Boxed in: the player is told and stays.
    const ZoneNpc boxed = add_npc(rel(8, 8), "t_box", "Mercador", "mercador");
    for (int y = -3; y <= 3; ++y)
        for (int x = -3; x <= 3; ++x)
            if (x != 0 || y != 0) block(boxed.tile + Vec2i{x, y});
    w->_talk_to(boxed);
    EXPECT_EQ(last_notice(), "» " + Lang::instance().t("Não dá para chegar perto do NPC."));
    EXPECT_FALSE(w->taps()->pending_npc().has_value());
}

TEST_F(WorldTapsTest, PlainGroundWhileWalkingToAnNpcKeepsTheNpcAndDropsAnEarlierGathering) {
    enter();
    // These tiles lie under the action bar's phone cluster: the taps are meant for the world.
    w->hud()->action_holder()->set_visible(false);
    w->_map->nodes[rel(4, 4)] = "arvore";
    add_npc(rel(0, 4), "t_merc", "Mercador", "mercador");
    tap(rel(4, 4));
    EXPECT_EQ(w->pending_gather(), rel(4, 4));
    tap(rel(0, 4));
    ASSERT_TRUE(w->taps()->pending_npc().has_value());
    // Plain ground beside the NPC, still within talking reach.
    tap(rel(-1, 4));
    EXPECT_EQ(w->pending_gather(), (Vec2i{-1, -1}));
    EXPECT_EQ(w->_path_goal, rel(-1, 4));
    walk_out();
    EXPECT_EQ(w->_me->tile, rel(-1, 4));
    ASSERT_NE(shop(), nullptr);
    EXPECT_EQ(shop()->npc_id(), "t_merc");
    EXPECT_TRUE(sent("GATHER").empty());
}

TEST_F(WorldTapsTest, ACorpseOpensNearOrOnArrivalAndItsWindowClosesWhenItGoesOrIsLeft) {
    const Json corpses =
        Json::array({Json{{"id", 7}, {"x", START.x + 1}, {"y", START.y}, {"name", "Lobo"}},
                     Json{{"id", 8}, {"x", START.x}, {"y", START.y + 3}, {"name", "Urso"}}});
    local.objects().set_corpses(
        corpses, Json{{"7", Json::array({Json{{"row", 0}, {"item_id", "zz_osso"}, {"qty", 2}}})},
                      {"8", Json::array()}});
    enter();
    ASSERT_EQ(net->corpses.size(), 2u);
    tap(rel(1, 0));
    CorpsePanel* panel = w->taps()->corpse_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->corpse_id, 7);
    EXPECT_EQ(panel->title()->text(), "Corpo");
    // The corpse window is no NPC screen and does not stop walking.
    EXPECT_EQ(w->shop_panel(), nullptr);
    const auto opens = sent("CORPSE");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(jstr(opens[0], "action"), "open");
    EXPECT_EQ(jint(opens[0], "id"), 7);
    // The contents the server answered with; another corpse's contents are not shown here.
    ASSERT_TRUE(loop.run_until_real([&] { return panel->grid()->child_count() == 1; }));
    EXPECT_EQ(panel->title()->text(), "Corpo de Lobo · some em 5 min");
    push("CORPSE_ITEMS", Json{{"id", 9}, {"items", Json::array()}});
    EXPECT_EQ(panel->grid()->child_count(), 1u);

    // The far one: walked onto, then opened in place of the first.
    tap(rel(0, 3));
    EXPECT_EQ(w->taps()->pending_corpse(), 8);
    walk_out();
    EXPECT_EQ(w->_me->tile, rel(0, 3));
    ASSERT_NE(w->taps()->corpse_panel(), nullptr);
    EXPECT_EQ(w->taps()->corpse_panel()->corpse_id, 8);
    // The first window went before the second opened.
    loop.frame(10);
    int windows = 0;
    std::function<void(Node*)> count = [&](Node* node) {
        for (const auto& c : node->children()) {
            if (dynamic_cast<CorpsePanel*>(c.get())) ++windows;
            count(c.get());
        }
    };
    count(w);
    EXPECT_EQ(windows, 1);

    // One tile away diagonally it stays; two tiles away it closes.
    ASSERT_TRUE(w->_go_to(rel(1, 4)));
    walk_out();
    EXPECT_EQ(w->_me->tile, rel(1, 4));
    ASSERT_NE(w->taps()->corpse_panel(), nullptr);
    ASSERT_TRUE(w->_go_to(rel(0, 5)));
    walk_out();
    EXPECT_EQ(w->taps()->corpse_panel(), nullptr);
    // And when its corpse leaves the list.
    w->_show_corpse(8);
    ASSERT_NE(w->taps()->corpse_panel(), nullptr);
    push("CORPSES", Json{{"corpses", Json::array({corpses[0]})}});
    EXPECT_EQ(w->taps()->corpse_panel(), nullptr);
    // A corpse the server no longer has closes its window when opened.
    local.objects().set_corpses(Json::array(), Json::object());
    w->_show_corpse(7);
    ASSERT_NE(w->taps()->corpse_panel(), nullptr);
    ASSERT_TRUE(loop.run_until_real([&] { return w->taps()->corpse_panel() == nullptr; }));
}

TEST_F(WorldTapsTest, TheZonesCorpseGivesUpItsRowsAndMoneyAndGoesWithTheLastTake) {
    enter();
    const std::string user = net->session->user_id();
    std::vector<std::string> red;
    net->system_message.connect([&](bool ok, std::string text, std::string) {
        if (!ok) red.push_back(text);
    });
    // From afar nothing moves.
    net->send_corpse_take(2, 0);
    ASSERT_TRUE(loop.run_until_real([&] { return !red.empty(); }));
    EXPECT_EQ(red.back(), LocalZoneObjects::CORPSE_FAR);

    tap(rel(6, 6));
    walk_out();
    CorpsePanel* panel = w->taps()->corpse_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(loop.run_until_real([&] { return panel->grid()->child_count() == 2; }));
    EXPECT_TRUE(panel->money_button()->is_visible());
    const int64_t purse = local.characters().wallet(user)->carried;
    auto carries = [&](const std::string& item) {
        return std::any_of(net->inventory.begin(), net->inventory.end(),
                           [&](const Json& r) { return jstr(r, "item_id") == item; });
    };
    ASSERT_FALSE(carries("sucata"));
    net->send_corpse_take(2, 1);
    ASSERT_TRUE(loop.run_until_real([&] { return panel->grid()->child_count() == 1; }));
    ASSERT_TRUE(loop.run_until_real([&] { return carries("sucata"); }));
    net->send_corpse_take(2, 0, true);
    ASSERT_TRUE(loop.run_until_real([&] { return !panel->money_button()->is_visible(); }));
    EXPECT_EQ(local.characters().wallet(user)->carried, purse + 40);
    // The last row empties it: the window goes, and so does the corpse for the whole zone.
    net->send_corpse_take(2, 0);
    ASSERT_TRUE(loop.run_until_real([&] { return w->taps()->corpse_panel() == nullptr; }));
    ASSERT_TRUE(loop.run_until_real([&] { return net->corpses.empty(); }));
}

TEST_F(WorldTapsTest, AGroundItemNextToThePlayerDragsAndTheReleaseIsNoTap) {
    enter();
    push("GROUND",
         Json{{"items",
               Json::array(
                   {Json{{"id", 61}, {"x", START.x + 1}, {"y", START.y}, {"item_id", "tabua"}},
                    Json{{"id", 62}, {"x", START.x + 3}, {"y", START.y}, {"item_id", "tabua"}}})}});
    const int left = InputEvent::mask_of(MouseButton::LEFT);
    UiRoot& ui = UiRoot::instance();
    // Two tiles away: no drag, and the release far from the press is no tap either.
    Vec2 p = screen_of(rel(3, 0));
    ui.feed(InputEvent::mouse_button(p, MouseButton::LEFT, true));
    ui.feed(InputEvent::mouse_motion(p + Vec2{0, 20}, {0, 20}, left));
    EXPECT_FALSE(ui.is_dragging());
    ui.feed(InputEvent::mouse_button(p + Vec2{0, 20}, MouseButton::LEFT, false));

    p = screen_of(rel(1, 0));
    ui.feed(InputEvent::mouse_button(p, MouseButton::LEFT, true));
    ui.feed(InputEvent::mouse_motion(p + Vec2{10, 0}, {10, 0}, left));  // within the slop
    EXPECT_FALSE(ui.is_dragging());
    ui.feed(InputEvent::mouse_motion(p + Vec2{0, 40}, {-10, 40}, left));
    ASSERT_TRUE(ui.is_dragging());
    EXPECT_EQ(ui.drag_data(), (Json{{"from", "ground"}, {"id", 61}, {"item_id", "tabua"}}));
    // Dropped on the world two tiles below: a move there, and no tap, walk or take.
    const Vec2 drop = screen_of(rel(1, 2));
    ui.feed(InputEvent::mouse_motion(drop, drop - p, left));
    ui.feed(InputEvent::mouse_button(drop, MouseButton::LEFT, false));
    EXPECT_FALSE(ui.is_dragging());
    EXPECT_TRUE(w->_path.empty());
    const auto ground = sent("GROUND");
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(jstr(ground[0], "a"), "move");
    EXPECT_EQ(jint(ground[0], "id"), 61);
    EXPECT_EQ(jint(ground[0], "x"), START.x + 1);
    EXPECT_EQ(jint(ground[0], "y"), START.y + 2);
}

TEST_F(WorldTapsTest, TheStandInKeepsTheFloorCorpsesAndNodesOfItsZone) {
    enter();
    // The floor and the corpses came before the welcome.
    ASSERT_EQ(net->ground.size(), 2u);
    ASSERT_EQ(net->corpses.size(), 1u);
    const int64_t corpse = jint(net->corpses[0], "id");

    Json contents;
    net->corpse_items.connect([&](const Json& body) { contents = body; });
    net->send_corpse_open(corpse);
    ASSERT_TRUE(loop.run_until_real([&] { return !contents.is_null(); }));
    EXPECT_EQ(jint(contents, "id"), corpse);
    EXPECT_EQ(jarr(contents, "items").size(), 2u);
    contents = Json();
    net->send_corpse_open(corpse + 100);
    ASSERT_TRUE(loop.run_until_real([&] { return !contents.is_null(); }));
    EXPECT_EQ(jint(contents, "gone", 0), 1);

    // A take and a move come back as the whole new list.
    const int64_t first = jint(net->ground[0], "id"), second = jint(net->ground[1], "id");
    net->send_ground_take(first);
    ASSERT_TRUE(loop.run_until_real([&] { return net->ground.size() == 1; }));
    net->send_ground_move(second, rel(1, 1));
    ASSERT_TRUE(loop.run_until_real([&] { return jint(net->ground[0], "x") == START.x + 1; }));
    EXPECT_EQ(jint(net->ground[0], "id"), second);
    EXPECT_EQ(jint(net->ground[0], "y"), START.y + 1);

    // The rock of the city's map: refused from afar, gathered from beside it.
    std::vector<bool> lines;
    net->system_message.connect(
        [&](bool ok, const std::string&, const std::string&) { lines.push_back(ok); });
    int gathered = 0;
    net->gathered.connect([&](const Json& e) {
        EXPECT_EQ(jint(e, "x"), 10);
        ++gathered;
    });
    net->send_gather({10, 11});
    ASSERT_TRUE(loop.run_until_real([&] { return !lines.empty(); }));
    EXPECT_FALSE(lines[0]);
    ASSERT_TRUE(w->_go_to({10, 10}));
    walk_out();
    net->send_gather({10, 11});
    ASSERT_TRUE(loop.run_until_real([&] { return gathered == 1; }));
    EXPECT_EQ(lines.size(), 1u);
    // The gathering used the node up for the zone, and the kind became known.
    ASSERT_TRUE(loop.run_until_real([&] { return net->depleted.count({10, 11}) == 1; }));
    EXPECT_TRUE(net->known_nodes.contains("rocha"));
    // A second try on the used node is refused with the word automatic gathering looks for.
    std::vector<std::string> raw;
    net->system_message.connect(
        [&](bool, const std::string&, const std::string& text) { raw.push_back(text); });
    net->send_gather({10, 11});
    ASSERT_TRUE(loop.run_until_real([&] { return !raw.empty(); }));
    EXPECT_NE(raw[0].find("esgotado"), std::string::npos) << raw[0];
    EXPECT_EQ(gathered, 1);
}
