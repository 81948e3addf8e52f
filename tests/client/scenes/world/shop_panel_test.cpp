// The merchant's screen against the stand-in: what one load shows (title, money line, rows of
// both tabs), the tier stepper and search, the 80-row cap with its hint, one request per press
// with a reload after every reply, and the failures.
#include <string>
#include <vector>

#include "client/scenes/world/shop_panel.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/trade_panel_fixture.h"

namespace {

// Builds the merchant's replies from small helpers, serves them to a real ShopPanel and compares
// the text of the rows it draws. A test sets a reply with serve(), presses a button, lets calls()
// wait for the requests and reads what was sent from bodies(). calls() takes the total so far and
// not the number of new requests: 1 after open(), then 4 after three buys that each reload. The
// item table in SetUp() supplies names, categories and tiers, while prices and quantities come
// from the reply.
class ShopPanelTest : public TradePanelTest {
  protected:
    void SetUp() override {
        TradePanelTest::SetUp();
        // The stew has no tier: it counts as tier 1.
        GameData::instance().items = Json::parse(R"([
            {"id": "faca", "name": "Faca", "category": "weapon", "tier": 1},
            {"id": "ensopado", "name": "Ensopado", "category": "food"},
            {"id": "barra", "name": "Barra de Ferro", "category": "refined", "tier": 2}
        ])");
    }
    // The reply is served before the panel is created because opening it starts the first load.
    // The panel is returned once that request has been counted.
    ShopPanel* open(const Json& reply) {
        serve("npc_shop", JsonIo::dump(reply));
        ShopPanel* p = ShopPanel::open(host, "m1");
        calls("npc_shop", 1);
        return p;
    }
    // The coins, the tier and the realm are fixed, and a test that needs another value overwrites
    // that key in the result.
    static Json shop(Json stock, Json offers) {
        return Json{{"ok", true},
                    {"npc", {{"label", "Zé do Rango"}}},
                    {"realm", "world"},
                    {"bank_coins", 1500},
                    {"tier", 2},
                    {"stock", std::move(stock)},
                    {"offers", std::move(offers)}};
    }
    // Prices rise by one from 10 in the order of the ids: "faca", "ensopado", "barra" cost 10, 11
    // and 12. A price in a row's text therefore tells which entry it came from.
    static Json stock(std::initializer_list<const char*> ids) {
        Json out = Json::array();
        int price = 10;
        for (const char* id : ids)
            out.push_back(Json{{"item_id", id}, {"price_coins", price++}});
        return out;
    }
    static Json offer(int64_t inv, const char* id, int64_t qty) {
        return Json{{"inventory_id", inv}, {"item_id", id}, {"qty", qty}, {"price_coins", 4}};
    }
    // The first text of each shown row.
    static std::vector<std::string> row_texts(ShopPanel* p) {
        std::vector<std::string> out;
        for (Control* r : rows(p->list())) {
            // A row that is a bare Label is a message, such as the hint or the empty text. Other
            // rows are searched for their texts, and one without any still adds an empty string,
            // so the size of the result stays the number of rows.
            if (auto* line = dynamic_cast<Label*>(r)) {
                out.push_back(line->text());
                continue;
            }
            const auto t = texts(r);
            out.push_back(t.empty() ? "" : t.front());
        }
        return out;
    }
};

}  // namespace

TEST_F(ShopPanelTest, ALoadShowsTheMerchantTheMoneyLineAndBothTabsRows) {
    Json reply = shop(stock({"faca", "ensopado"}),
                      Json::array({offer(7, "ensopado", 1), offer(8, "faca", 5)}));
    reply["realm"] = "sandbox";
    ShopPanel* p = open(reply);
    EXPECT_EQ(bodies("npc_shop")[0], (Json{{"npc_id", "m1"}}));
    EXPECT_EQ(p->title()->text(), "Zé do Rango");
    EXPECT_EQ(p->money_line()->text(), "  Banco (sandbox): 1.500 cash · loja tier 2");
    // The realm "world" gets no name in brackets, unlike the "sandbox" of the loaded reply.
    EXPECT_EQ(ShopPanel::money_text(shop(Json::array(), Json::array())),
              "  Banco: 1.500 cash · loja tier 2");
    // Food bought from a merchant works at half strength; the same food sold carries no mark.
    EXPECT_EQ(row_texts(p), (std::vector<std::string>{"Faca · T1 · 10 cash",
                                                      "Ensopado · T1 · 11 cash · ½ efeito"}));
    // The button of the tab in view is the disabled one, which is how the test reads the current
    // tab.
    EXPECT_TRUE(button(p, "TabBuy")->is_disabled());
    ASSERT_TRUE(UiTester::click(button(p, "TabSell")));
    EXPECT_TRUE(button(p, "TabSell")->is_disabled());
    EXPECT_FALSE(button(p, "TabBuy")->is_disabled());
    EXPECT_EQ(row_texts(p),
              (std::vector<std::string>{"Ensopado ×1 · 4 cash cada", "Faca ×5 · 4 cash cada"}));
    // One unit only: "Vender 1" alone; five: "Todos" sells all five.
    EXPECT_NE(button(p, "SellOne_7"), nullptr);
    EXPECT_EQ(button(p, "SellAll_7"), nullptr);
    ASSERT_NE(button(p, "SellAll_8"), nullptr);
    serve("npc_sell", R"({"ok": true, "text": "Vendeu 5× Faca."})");
    ASSERT_TRUE(UiTester::click(button(p, "SellAll_8")));
    // Waits for the second load and not for the sale itself: the reload follows the sale's reply,
    // so the notice can be read after it.
    calls("npc_shop", 2);
    ASSERT_EQ(bodies("npc_sell").size(), 1u);
    EXPECT_EQ(bodies("npc_sell")[0], (Json{{"npc_id", "m1"}, {"inventory_id", 8}, {"qty", 5}}));
    EXPECT_EQ(last_notice(), "Vendeu 5× Faca.");
    EXPECT_EQ(last_notice_color(), UiKit::GREEN);
}

TEST_F(ShopPanelTest, AtMostEightyRowsShowAndOnlyMoreMatchingRowsAddTheHint) {
    const std::string hint = "… use a busca ou o filtro de tier para ver mais.";
    for (const int n : {100, 80, 81, 0}) {
        SCOPED_TRACE(n);
        Json many = Json::array();
        // None of these ids is in the item table, and each still has to take a row.
        for (int i = 0; i < n; ++i)
            many.push_back(Json{{"item_id", "x" + std::to_string(i)}, {"price_coins", 1}});
        ShopPanel* p = ShopPanel::open(host, "m1");
        serve("npc_shop", JsonIo::dump(shop(many, Json::array())));
        // The panel was opened before this case's reply was served, so an explicit load fetches
        // the right stock. drain() is used because the request count keeps growing from case to
        // case.
        p->load();
        drain(400);
        const auto shown = row_texts(p);
        const size_t item_rows = size_t(std::min(n, 80));
        // 100 items give 80 rows and the hint, 81 in all; 80 give 80 with no hint; 81 give 80 and
        // the hint; 0 gives max(0, 1) = 1, the row with the empty text.
        ASSERT_EQ(shown.size(), std::max<size_t>(item_rows + (n > 80 ? 1 : 0), 1));
        EXPECT_EQ(shown.back() == hint, n > 80);
        if (n == 0) {
            EXPECT_EQ(shown.back(), "Nada para mostrar.");
        }
        p->_on_close();
        loop.frame();
    }
}

TEST_F(ShopPanelTest, TheTierStepperWrapsAndFiltersWithTheSearch) {
    ShopPanel* p = open(shop(stock({"faca", "ensopado", "barra"}), Json::array()));
    p->step_tier(-1);
    EXPECT_EQ(p->tier_label()->text(), "T5");
    EXPECT_TRUE(row_texts(p) == std::vector<std::string>{"Nada para mostrar."});
    p->step_tier(1);
    EXPECT_EQ(p->tier_label()->text(), "Todos");
    p->step_tier(2);
    EXPECT_EQ(p->tier_label()->text(), "T2");
    EXPECT_EQ(row_texts(p), (std::vector<std::string>{"Barra de Ferro · T2 · 12 cash"}));
    // An item without a tier is tier 1.
    p->step_tier(-1);
    EXPECT_EQ(row_texts(p).size(), 2u);
    // The spaces are trimmed and the capitals ignored. T1 is still set, so the search narrows the
    // two rows of that tier to one.
    UiTester::type_text(p->search(), "  ENSOP ");
    EXPECT_EQ(row_texts(p), (std::vector<std::string>{"Ensopado · T1 · 11 cash · ½ efeito"}));
    ASSERT_TRUE(UiTester::click(button(p, "TabSell")));
    EXPECT_EQ(row_texts(p),
              (std::vector<std::string>{"Nada na mochila que este mercador compre."}));
}

TEST_F(ShopPanelTest, ThreeQuickBuysSendThreeCallsOfOneAndEachReplyReloads) {
    ShopPanel* p = open(shop(stock({"faca"}), Json::array()));
    serve("npc_buy", R"({"ok": true, "text": "Comprou Faca."})");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(UiTester::click(button(p, "Buy_faca")));
    // One load from opening and one after each of the three buys.
    calls("npc_shop", 4);
    const auto buys = bodies("npc_buy");
    ASSERT_EQ(buys.size(), 3u);
    // Quick presses are not merged: three calls with a quantity of 1, not one call with 3.
    for (const Json& b : buys)
        EXPECT_EQ(b, (Json{{"npc_id", "m1"}, {"item_id", "faca"}, {"qty", 1}}));
    EXPECT_EQ(bodies("npc_shop").size(), 4u);
}

TEST_F(ShopPanelTest, FailuresShowTheServersTextInRedAndKeepTheList) {
    ShopPanel* p = open(shop(stock({"faca"}), Json::array()));
    serve("npc_buy", R"({"ok": false, "error": "Dinheiro insuficiente."})");
    // Served after open(), or the first load would fail too. It has no error text, so the panel's
    // own sentence is shown.
    serve("npc_shop", R"({"ok": false})");
    ASSERT_TRUE(UiTester::click(button(p, "Buy_faca")));
    calls("npc_shop", 2);
    const auto told = notices();
    // Stops the test before the subtraction below, which would wrap around on an unsigned size
    // with fewer than two notices. The last two are read in order: the refused buy, then the
    // failed reload.
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told[told.size() - 2], "Dinheiro insuficiente.");
    EXPECT_EQ(told.back(), "O mercador não responde.");
    EXPECT_EQ(last_notice_color(), UiKit::RED);
    // The failed reload leaves the rows of the last good one.
    EXPECT_EQ(row_texts(p), (std::vector<std::string>{"Faca · T1 · 10 cash"}));
    EXPECT_EQ(p->title()->text(), "Zé do Rango");
}
