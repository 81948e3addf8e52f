// A trade of a character in the stand-in's zone with its scripted partner, through the world
// screen: the pushed states open and fill the window, which holds the world still; the
// partner's acceptance carries the trade out, a refused change asks for a new confirmation,
// and a closing state, a lost connection or a zone change takes the window away.
#include <string>

#include "client/core/account.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/trade_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/action_hud.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tools/standin_server/local_trade.h"

namespace {

class WorldTradeTest : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }

    void enter() {
        // Tall enough for the whole trade window without scrolling.
        UiRoot::instance().set_screen_size({1000, 620});
        enter_world(10000);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 2000, 10));
        user = net->session->user_id();
        net->money_changed.connect([this] { ++money_changes; });
    }
    void push(std::string_view name, const Json& body) {
        net->handle_message(op(name), JsonIo::dump(body));
    }
    // Opens the partner's trade and waits for the window and its bag.
    TradePanel* start_trade() {
        local.trade().start(*server, local.zone_match_id(), user);
        EXPECT_TRUE(loop.run_until_real([&]() -> bool {
            return w->trade_panel() && w->trade_panel()->bag_grid()->child_count() > 0;
        }));
        return w->trade_panel();
    }
    int64_t bag_row_of(const std::string& item_id) const {
        for (const Json& r : net->inventory)
            if (jstr(r, "item_id") == item_id && jstr(r, "location") == "bag")
                return jint(r, "id", -1);
        return -1;
    }

    std::string user;
    int money_changes = 0;
};

}  // namespace

TEST_F(WorldTradeTest, ThePartnersAcceptanceCarriesTheTradeOutAndClosesTheWindow) {
    enter();
    ASSERT_TRUE(loop.run_until_real([&] { return bag_row_of("couro") > 0; }));
    const int64_t leather = bag_row_of("couro");
    ASSERT_TRUE(local.characters().add_cash(user, 300));
    const int64_t purse = local.characters().wallet(user)->carried;
    TradePanel* p = start_trade();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->title()->text(), "Troca com Rui");
    // While trading the world holds still: no walking, no context action.
    const Vec2i tile = w->_me->tile;
    UiRoot::instance().feed(InputEvent::key_event(Key::RIGHT, true));
    loop.frame(10);
    loop.frame(10);
    UiRoot::instance().feed(InputEvent::key_event(Key::RIGHT, false));
    loop.frame(10);
    EXPECT_EQ(w->_me->tile, tile);
    EXPECT_TRUE(w->pending_steps().empty());
    EXPECT_TRUE(w->hud()->action_hud()->context_blocked());

    p->offer_bag_row(leather);
    ASSERT_TRUE(loop.run_until_real(
        [&] { return p->offer().size() == 1 && p->bag_grid()->child_count() == 14; }));
    p->money_field()->set_text("200");
    p->send_offer();
    ASSERT_TRUE(UiTester::click(p->confirm_button()));
    ASSERT_TRUE(
        loop.run_until_real([&] { return p->confirm_button()->text() == "Aguardando Rui…"; }));
    std::weak_ptr<void> life = p->lifetime().watch();
    ASSERT_TRUE(loop.run_until_real([&] { return life.expired(); }, 8000));
    EXPECT_EQ(w->trade_panel(), nullptr);
    loop.frame(10);
    EXPECT_FALSE(w->hud()->action_hud()->context_blocked());
    EXPECT_GE(money_changes, 1);
    EXPECT_FALSE(local.trade().trading(user));
    // The leather went, the partner's stones came, and the purse paid the difference.
    ASSERT_TRUE(loop.run_until_real([&] { return bag_row_of(LocalTrade::PARTNER_ITEM) > 0; }));
    EXPECT_EQ(bag_row_of("couro"), -1);
    EXPECT_EQ(local.characters().wallet(user)->carried, purse - 200 + LocalTrade::PARTNER_COINS);
}

TEST_F(WorldTradeTest, ARefusedChangeKeepsTheOfferAndAsksForANewConfirmation) {
    enter();
    TradePanel* p = start_trade();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(UiTester::click(p->confirm_button()));
    ASSERT_TRUE(loop.run_until_real([&] { return p->confirm_button()->is_disabled(); }));
    // More cash than the character carries.
    p->money_field()->set_text("1.000.000");
    p->send_offer();
    ASSERT_TRUE(loop.run_until_real([&] { return !p->confirm_button()->is_disabled(); }));
    EXPECT_EQ(p->confirm_button()->text(), "Confirmar troca");
    EXPECT_TRUE(p->offer().empty());
    // "Cancelar" waits for the server's closing state, which has no "done".
    ASSERT_TRUE(UiTester::click(p->cancel_button()));
    std::weak_ptr<void> life = p->lifetime().watch();
    ASSERT_TRUE(loop.run_until_real([&] { return life.expired(); }));
    EXPECT_FALSE(local.trade().trading(user));
}

TEST_F(WorldTradeTest, AClosingStateALostLinkOrAZoneChangeTakesTheWindowAway) {
    enter();
    const Json open_state = Json{{"with", "Rui"}, {"mine", Json::object()}};
    push("TRADE", open_state);
    ASSERT_NE(w->trade_panel(), nullptr);
    // A second state fills the same window.
    TradePanel* first = w->trade_panel();
    push("TRADE", open_state);
    EXPECT_EQ(w->trade_panel(), first);
    // Checked at once: Net's own wallet fetch after every closing state answers later.
    push("TRADE", Json{{"closed", 1}});
    EXPECT_EQ(w->trade_panel(), nullptr);
    EXPECT_EQ(money_changes, 0);
    push("TRADE", Json{{"closed", 1}, {"done", 1}});
    EXPECT_EQ(money_changes, 1);

    push("TRADE", open_state);
    ASSERT_NE(w->trade_panel(), nullptr);
    net->zone_transfer.emit("ruinas_do_norte");
    EXPECT_EQ(w->trade_panel(), nullptr);
}

TEST_F(WorldTradeTest, ALostConnectionFinishesTheWindow) {
    enter();
    push("TRADE", Json{{"with", "Rui"}});
    TradePanel* p = w->trade_panel();
    ASSERT_NE(p, nullptr);
    int closed = 0;
    p->closed.connect([&] { ++closed; });
    net->socket->close();
    ASSERT_TRUE(loop.run_until_real([&] { return closed == 1; }));
    EXPECT_EQ(w->trade_panel(), nullptr);
}
