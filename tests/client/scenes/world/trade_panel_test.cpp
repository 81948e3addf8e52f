// The trade window against the stand-in's "inventory_get", with what it sends read off a
// socket that talks to nobody: the offer it builds from the bag, the typed money, the limit,
// the states it shows and the bag fetch that fails or comes too late.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/trade_panel.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/fake_socket.h"
#include "tests/client/core/net_server_fixture.h"

namespace {

Json bag_row(int64_t id, const std::string& item, int64_t qty = 1,
             const std::string& where = "bag") {
    return Json{{"id", id}, {"item_id", item}, {"qty", qty}, {"location", where}};
}

class TradePanelTest : public NetServerTest {
  protected:
    void SetUp() override {
        NetServerTest::SetUp();
        // Tall enough for the whole window without scrolling.
        UiRoot::instance().set_screen_size({1000, 620});
        Json items = Json::array();
        for (int64_t id = 1; id <= 10; ++id)
            items.push_back(bag_row(id, id % 2 ? "couro" : "pedra", id));
        items.push_back(bag_row(11, "faca", 1, "equipped"));
        bag = Json{{"ok", true}, {"items", items}, {"carried_coins", 2500}};
        server->on_rpc("inventory_get", [this](const StandinServer::RpcCall&) {
            return StandinServer::Reply::ok(JsonIo::dump(bag));
        });
        sign_in();
        net->socket = fake;
        net->match_id = "m1";
        screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    }
    void TearDown() override {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        NetServerTest::TearDown();
    }

    // Opens the window and waits for its bag.
    TradePanel* open() {
        TradePanel* p = TradePanel::open(screen);
        life = p->lifetime().watch();
        EXPECT_TRUE(loop.run_until_real([&] { return p->bag_grid()->child_count() > 0; }));
        return p;
    }
    std::vector<Json> sent(std::string_view name) const {
        std::vector<Json> out;
        const int64_t op = GameData::instance().opcode(name);
        for (const FakeSocket::Sent& s : fake->sent)
            if (s.op_code == op) out.push_back(JsonIo::parse(s.data).value_or(Json()));
        return out;
    }
    // The state the server would answer with: the offer as sent, and that side's "ok".
    static Json state(const std::vector<TradePanel::Offer>& mine, bool mine_ok = false,
                      Json theirs = Json::object()) {
        Json items = Json::array();
        for (const auto& o : mine)
            items.push_back(
                Json{{"inventory_id", o.inventory_id}, {"item_id", o.item_id}, {"qty", o.qty}});
        return Json{{"with", "Rui"},
                    {"mine", Json{{"items", items}, {"ok", mine_ok}}},
                    {"theirs", std::move(theirs)}};
    }
    std::vector<std::string> bag_buttons(TradePanel* p) const {
        std::vector<std::string> out;
        for (const auto& c : p->bag_grid()->children())
            out.push_back(c->name());
        return out;
    }

    std::shared_ptr<FakeSocket> fake = std::make_shared<FakeSocket>();
    Json bag;
    Control* screen = nullptr;
    std::weak_ptr<void> life;
};

}  // namespace

TEST_F(TradePanelTest, EachSideShowsAtLeastTheSlotsAndAFreeCellAfterTheItems) {
    struct Case {
        int64_t items, cols, slots, cells;
    };
    for (const Case& c :
         {Case{0, 5, 25, 25}, Case{24, 5, 25, 25}, Case{25, 5, 25, 30}, Case{29, 5, 25, 30},
          Case{30, 5, 25, 35}, Case{3, 4, 0, 4}, Case{4, 4, 0, 8}}) {
        SCOPED_TRACE(testing::Message() << c.items << " items, " << c.cols << " columns");
        EXPECT_EQ(TradePanel::cells_for(c.items, c.cols, c.slots), c.cells);
    }
    // And on screen, from the partner's offer.
    TradePanel* p = open();
    Json theirs_items = Json::array();
    for (int n = 0; n < 25; ++n)
        theirs_items.push_back(Json{{"inventory_id", 100 + n}, {"item_id", "pedra"}, {"qty", 1}});
    p->update(state({}, false, Json{{"items", theirs_items}, {"coins", 70}, {"ok", true}}));
    EXPECT_EQ(p->theirs_grid()->child_count(), 30u);
    EXPECT_EQ(p->mine_grid()->child_count(), 25u);
    EXPECT_EQ(p->title()->text(), "Troca com Rui");
    EXPECT_TRUE(UiTester::find_by_text("70 cash", p) != nullptr);
    EXPECT_TRUE(UiTester::find_by_text("Confirmou", p) != nullptr);
}

TEST_F(TradePanelTest, BagItemsAreOfferedWholeOnceAndNeverPastTheLimit) {
    TradePanel* p = open();
    // Only loose rows are offered from; the carried cash heads the status line.
    EXPECT_EQ(p->bag_grid()->child_count(), 10u);
    EXPECT_EQ(p->status()->text(),
              TextFormat::fill(Lang::instance().t("Na mochila: %s"), "2.500 cash"));

    // Pressed twice before the server answers: offered once, with the whole stack.
    p->offer_bag_row(4);
    p->offer_bag_row(4);
    auto offers = sent("TRADE_OFFER");
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0], (Json{{"items", Json::array({Json::array({4, 4})})}, {"coins", 0}}));
    // The panel draws nothing itself: the bag keeps the row until the server's state lists it.
    EXPECT_EQ(p->bag_grid()->child_count(), 10u);
    p->update(state(p->offer()));
    EXPECT_EQ(p->bag_grid()->child_count(), 9u);
    const auto names = bag_buttons(p);
    EXPECT_EQ(std::count(names.begin(), names.end(), "TradeBag_pedra"), 4);

    for (int64_t id = 1; id <= 8; ++id)
        p->offer_bag_row(id);
    ASSERT_EQ(p->offer().size(), 8u);
    const size_t before = sent("TRADE_OFFER").size();
    p->offer_bag_row(9);
    EXPECT_EQ(sent("TRADE_OFFER").size(), before);
    EXPECT_EQ(p->status()->text(), "No máximo 8 itens por troca.");

    // Taking one back (the cell on this player's side) makes room for another.
    p->update(state(p->offer()));
    Button* withdraw = nullptr;
    for (const auto& cell : p->mine_grid()->children())
        if (auto* b = cell->find_child_as<Button>("TradeWithdraw")) {
            withdraw = b;
            break;
        }
    ASSERT_NE(withdraw, nullptr);
    ASSERT_TRUE(UiTester::click(withdraw));
    EXPECT_EQ(p->offer().size(), 7u);
    EXPECT_EQ(jarr(sent("TRADE_OFFER").back(), "items").size(), 7u);
    p->offer_bag_row(9);
    EXPECT_EQ(p->offer().size(), 8u);
    EXPECT_EQ(p->status()->text(),
              TextFormat::fill(Lang::instance().t("Na mochila: %s"), "2.500 cash"));
}

TEST_F(TradePanelTest, TypedMoneyGoesOutOnEnterAndOnFocusLossAsAWholeNumberOrZero) {
    TradePanel* p = open();
    struct Case {
        const char* typed;
        int64_t coins;
    };
    for (const Case& c : {Case{"1.500", 1500}, Case{" 2 000 ", 2000}, Case{"abc", 0}, Case{"-5", 0},
                          Case{"99999999999999999999999", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.typed);
        p->money_field()->set_text(c.typed);
        p->money_field()->text_submitted.emit(p->money_field()->text());
        EXPECT_EQ(jint(sent("TRADE_OFFER").back(), "coins", -1), c.coins);
    }
    const size_t before = sent("TRADE_OFFER").size();
    ASSERT_TRUE(UiTester::click(p->money_field()));
    p->money_field()->set_text("300");
    ASSERT_TRUE(UiTester::click(p->confirm_button()));  // takes the focus away
    loop.frame();
    const auto offers = sent("TRADE_OFFER");
    ASSERT_GT(offers.size(), before);
    EXPECT_EQ(jint(offers.back(), "coins", -1), 300);
}

TEST_F(TradePanelTest, ConfirmWaitsForThePartnerUntilTheServerClearsItAndCancelKeepsTheWindow) {
    TradePanel* p = open();
    p->update(state({}));
    ASSERT_TRUE(UiTester::click(p->confirm_button()));
    EXPECT_EQ(sent("TRADE_CONFIRM").size(), 1u);
    EXPECT_EQ(sent("TRADE_CONFIRM")[0], Json::object());
    // Nothing changes until the server's state says so.
    EXPECT_EQ(p->confirm_button()->text(), "Confirmar troca");
    p->update(state({}, true));
    EXPECT_EQ(p->confirm_button()->text(), "Aguardando Rui…");
    EXPECT_TRUE(p->confirm_button()->is_disabled());
    // A change the server answers with "ok" false (a refused one too) asks again.
    p->offer_bag_row(1);
    p->update(state({}, false));
    EXPECT_EQ(p->confirm_button()->text(), "Confirmar troca");
    EXPECT_FALSE(p->confirm_button()->is_disabled());

    // So does a red line that answers a change on its own; one without a change pending
    // leaves the button waiting.
    p->update(state({}, true));
    net->system_message.emit(false, "Bolsa cheia do outro lado.", "");
    EXPECT_TRUE(p->confirm_button()->is_disabled());
    p->offer_bag_row(2);
    net->system_message.emit(true, "Tudo certo.", "");
    EXPECT_TRUE(p->confirm_button()->is_disabled());
    net->system_message.emit(false, "Item não encontrado na mochila.", "");
    EXPECT_FALSE(p->confirm_button()->is_disabled());
    EXPECT_EQ(p->confirm_button()->text(), "Confirmar troca");

    ASSERT_TRUE(UiTester::click(p->cancel_button()));
    EXPECT_EQ(sent("TRADE_CANCEL").size(), 1u);
    loop.frame();
    EXPECT_FALSE(life.expired());

    int closed = 0;
    p->closed.connect([&] { ++closed; });
    p->finish();
    p->finish();
    loop.frame();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(life.expired());
}

TEST_F(TradePanelTest, AFailedBagFetchShowsItsErrorAndALateOneChangesNothing) {
    server->on_rpc("inventory_get", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok": false, "error": "Mochila indisponível."})");
    });
    TradePanel* p = TradePanel::open(screen);
    ASSERT_TRUE(
        loop.run_until_real([&] { return p->status()->text() == "Mochila indisponível."; }));
    EXPECT_EQ(p->bag_grid()->child_count(), 0u);
    // Coins and removals still go out.
    p->money_field()->set_text("10");
    p->send_offer();
    EXPECT_EQ(jint(sent("TRADE_OFFER").back(), "coins"), 10);
    p->update(state({}));
    EXPECT_EQ(p->status()->text(), "Mochila indisponível.");

    // A reply after the trade ended finds no window.
    server->delay_next(300);
    TradePanel* late = TradePanel::open(screen);
    std::weak_ptr<void> late_life = late->lifetime().watch();
    late->finish();
    settle(600);
    EXPECT_TRUE(late_life.expired());
}
