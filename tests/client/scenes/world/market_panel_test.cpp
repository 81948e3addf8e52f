// The city market against the stand-in: the searched-item rule, the buy tab's search body and
// busy flag, the sell tab's rows, typed amounts and price reference, the own listings with their
// cancel, the instant-sale tab, and the load counter that keeps older replies from drawing.
#include <string>
#include <vector>

#include "client/scenes/world/market_panel.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/trade_panel_fixture.h"

namespace {

// The first listing carries rarity, upgrade and a quantity above one, so its label reads "Faca
// (Raro) +1  ×3". The second leaves rarity and upgrade out and has quantity 1, so its label is the
// bare name "Couro".
constexpr const char* TWO_LISTINGS = R"({"ok": true, "tax_pct": 8, "listings": [
    {"id": 1, "item_id": "faca", "qty": 3, "rarity": 2, "upgrade": 1, "seller_name": "ana",
     "unit_price_coins": 1500},
    {"id": 2, "item_id": "couro", "qty": 1, "seller_name": "Bia", "unit_price_coins": 7}]})";

// Tests follow one pattern: serve() sets a reply, a click makes the panel call the server, and
// calls() is given the running total expected for that id before the rows, notices and sent bodies
// are checked. The totals add up over a test, so an added click that loads again shifts the later
// numbers.
class MarketPanelTest : public TradePanelTest {
  protected:
    void SetUp() override {
        TradePanelTest::SetUp();
        // items() numbers the ids "i0" to "i2"; the lines below replace them with the ids used in
        // the served replies. The indexes 0 to 2 follow the order of the names here.
        items({"Faca", "Couro", "Machado"});
        // The categories decide what the group buttons leave: "weapon" passes Group1 and "raw"
        // passes Group5, while Group4 takes neither of the two listed items.
        GameData::instance().items[0]["category"] = "weapon";
        GameData::instance().items[1]["category"] = "raw";
        GameData::instance().items[2]["category"] = "tool";
        GameData::instance().items[0]["id"] = "faca";
        GameData::instance().items[1]["id"] = "couro";
        GameData::instance().items[2]["id"] = "machado";
    }
    // An item table of those names in that order, ids "i0", "i1", ...
    static void items(std::initializer_list<const char*> names) {
        Json table = Json::array();
        // The id is built from the table's size before the push, so the first name gets "i0".
        for (const char* n : names)
            table.push_back(Json{{"id", "i" + std::to_string(table.size())}, {"name", n}});
        GameData::instance().items = std::move(table);
    }
    // The reply has to be set before the panel opens, because opening already sends the first
    // search. That search counts as call 1, so a test's own first search is call 2.
    MarketPanel* open(const std::string& npc = "", const char* search = TWO_LISTINGS) {
        serve("market_search", search);
        MarketPanel* p = MarketPanel::open(host, npc);
        calls("market_search", 1);
        return p;
    }
    // Gives null when the name is missing or belongs to another kind of control. The sell tab's
    // fields are named after the inventory id, as in "Qty_5".
    static LineEdit* field(MarketPanel* p, const std::string& name) {
        return dynamic_cast<LineEdit*>(UiTester::find_by_name(name, p));
    }
    // The item label of each shown row (the line itself for a lone line).
    static std::vector<std::string> labels(MarketPanel* p) {
        std::vector<std::string> out;
        // A row that is itself a Label is a message such as "Nenhum anúncio encontrado." and is
        // returned like an item. A row with neither form adds nothing, so an empty result means
        // that no message line was drawn either.
        for (Control* r : rows(p->list())) {
            if (auto* line = dynamic_cast<Label*>(r)) {
                out.push_back(line->text());
            } else if (auto* l = dynamic_cast<Label*>(UiTester::find_by_name("ItemLabel", r))) {
                out.push_back(l->text());
            }
        }
        return out;
    }
};

}  // namespace

// The text is trimmed and its case ignored, so "  MACH " finds "Machado". Table order matters: for
// "corda", the names "Corda Longa", "Corda Curta", "Corda" give nothing, as two names contain the
// text before the equal one is reached. With "Corda" in second place only one partial match
// precedes it, and the equal name wins with "i1".
TEST_F(MarketPanelTest, TheSearchedItemIsTheOneNameTheTextIsInUnlessAnEqualNameComesFirst) {
    struct Case {
        std::vector<const char*> names;
        const char* text;
        const char* id;
    };
    const std::vector<Case> cases{
        {{"Faca", "Machado", "Couro"}, "  MACH ", "i1"},
        {{"Faca", "Faca de Caça", "Couro"}, "fac", ""},
        {{"Faca", "Faca de Caça"}, "faca", "i0"},
        {{"Corda Longa", "Corda Curta", "Corda"}, "corda", ""},
        {{"Corda Longa", "Corda", "Corda Curta"}, "corda", "i1"},
        {{"Faca"}, "   ", ""},
        {{"Faca"}, "arco", ""},
    };
    // One panel serves all cases, since the searched item is worked out from the item table as it
    // stands at the call.
    MarketPanel* p = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Built by hand because items() takes an initializer list and the case holds a vector.
        Json table = Json::array();
        for (const char* n : c.names)
            table.push_back(Json{{"id", "i" + std::to_string(table.size())}, {"name", n}});
        GameData::instance().items = std::move(table);
        p->search()->set_text(c.text);
        EXPECT_EQ(p->_searched_item(), c.id);
    }
}

TEST_F(MarketPanelTest, TheBuyTabSearchesWithTheNamedItemAndFiltersByGroupAndText) {
    // The test checks both halves of a search: what is sent, which names an item only when the
    // text settles on one, and what is shown, which the panel narrows again by itself.
    MarketPanel* p = open();
    // An empty search in "Todos" asks for everything and shows every listing.
    EXPECT_EQ(bodies("market_search")[0], Json::object());
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Faca (Raro) +1  ×3", "Couro"}));
    EXPECT_EQ(p->tax_pct(), 8);
    EXPECT_EQ(texts(rows(p->list())[0])[1], "ana");
    EXPECT_EQ(texts(rows(p->list())[0])[2], "1.500 cash cada");
    // The server's reference for the one item searched is told beside the rows.
    serve("market_search", R"({"ok": true, "listings": [
        {"id": 2, "item_id": "couro", "qty": 1, "seller_name": "Bia", "unit_price_coins": 7},
        {"id": 3, "item_id": "faca", "qty": 1, "seller_name": "Bia", "unit_price_coins": 9}],
        "reference": {"value_coins": 1040, "npc": {"buy_coins": 20}}})");
    // "cour" is contained in "Couro" alone, so the search names that item. The served reply also
    // holds a "faca" listing, and its absence from the rows shows that the text filters the reply
    // too.
    UiTester::type_text(p->search(), "cour");
    ASSERT_TRUE(UiTester::click(button(p, "MarketFind")));
    calls("market_search", 2);
    EXPECT_EQ(bodies("market_search")[1], (Json{{"item_id", "couro"}}));
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Couro"}));
    EXPECT_EQ(last_notice(),
              "Referência: 1.040 cash · o Mercado Central vende por mais; os "
              "mercadores pagam 20 cash.");
    EXPECT_EQ(p->tax_pct(), 8);  // kept: this reply names none
    // Puts the first reply back, as the group checks below expect the label with rarity and
    // upgrade.
    serve("market_search", TWO_LISTINGS);
    // A group leaves only its categories; the group stays when the text is cleared.
    p->search()->set_text("");
    ASSERT_TRUE(UiTester::click(button(p, "Group1")));
    calls("market_search", 3);
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Faca (Raro) +1  ×3"}));
    // Neither listed item belongs to this group, so a reply with two listings still ends in the
    // message line.
    ASSERT_TRUE(UiTester::click(button(p, "Group4")));
    calls("market_search", 4);
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Nenhum anúncio encontrado."}));
}

TEST_F(MarketPanelTest, ASecondBuyWhileOneIsPendingBuysNothingAndTheReplyIsTold) {
    MarketPanel* p = open();
    serve("market_buy", R"({"ok": true, "paid_coins": 1500})");
    // Holding the reply back for 400 ms keeps the first purchase pending while the second button
    // is clicked; an immediate reply could clear the busy flag too early.
    server->delay_next(400, "/v2/rpc/market_buy");
    ASSERT_TRUE(UiTester::click(button(p, "Buy_1")));
    EXPECT_TRUE(p->busy());
    ASSERT_TRUE(UiTester::click(button(p, "Buy_2")));
    // The panel searches again after a purchase, so the second search marks the point where the
    // buy reply has been handled. Counting the buy bodies before that could miss a second one.
    calls("market_search", 2);
    ASSERT_EQ(bodies("market_buy").size(), 1u);
    // Listing 1 offers three pieces, yet the untouched row buys one.
    EXPECT_EQ(bodies("market_buy")[0], (Json{{"listing_id", 1}, {"qty", 1}}));
    EXPECT_FALSE(p->busy());
    EXPECT_EQ(last_notice(), "Comprou 1 por 1.500 cash. O item está na sua mochila.");

    // A refusal without an "error" text falls back to the panel's own sentence. It also loads the
    // listings again, which is why a third search is awaited.
    serve("market_buy", R"({"ok": false})");
    ASSERT_TRUE(UiTester::click(button(p, "Buy_2")));
    calls("market_search", 3);
    EXPECT_EQ(last_notice(), "Não deu para comprar.");
    EXPECT_EQ(last_notice_color(), UiKit::RED);
}

// Bag and storage items become rows and the equipped tool does not. The amounts are checked in the
// panel before anything is sent, while a quantity above what the row holds is passed on for the
// server to judge.
TEST_F(MarketPanelTest, TheSellTabListsBagAndStorageRowsAndRefusesBadAmountsUnsent) {
    serve("inventory_get", R"({"ok": true, "items": [
        {"id": 5, "item_id": "faca", "qty": 2, "location": "bag"},
        {"id": 6, "item_id": "couro", "qty": 9, "location": "storage"},
        {"id": 7, "item_id": "machado", "qty": 1, "location": "equipped", "equip_slot": "ferramenta"}
    ]})");
    MarketPanel* p = open();
    ASSERT_TRUE(UiTester::click(button(p, "TabSell")));
    calls("inventory_get", 1);
    EXPECT_TRUE(p->filter_row()->is_visible());
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Faca  ×2", "Couro  ×9"}));
    // The quantity field starts out with the row's full amount.
    EXPECT_EQ(field(p, "Qty_6")->text(), "9");
    EXPECT_EQ(last_notice(),
              "Preço livre, por unidade. A cidade fica com 8% de cada venda; o "
              "resto cai no seu banco.");

    struct Case {
        const char* qty;
        const char* price;
    };
    // The twenty-digit quantity does not fit in 64 bits and is refused like a word, not wrapped or
    // cut to some other number. Empty, zero and negative amounts are refused too.
    for (const Case c : std::initializer_list<Case>{{"", "10"},
                                                    {"0", "10"},
                                                    {"dois", "10"},
                                                    {"99999999999999999999", "10"},
                                                    {"-3", "10"},
                                                    {"2", ""},
                                                    {"2", "0"},
                                                    {"2", "abc"}}) {
        SCOPED_TRACE(std::string(c.qty) + " / " + c.price);
        field(p, "Qty_5")->set_text(c.qty);
        field(p, "Price_5")->set_text(c.price);
        ASSERT_TRUE(UiTester::click(button(p, "List_5")));
        EXPECT_EQ(last_notice(), "Informe a quantidade e o preço por unidade (em cash, ex.: 25).");
        EXPECT_EQ(last_notice_color(), UiKit::RED);
    }
    // Gives a wrongly sent request time to reach the server; without the wait the empty list could
    // merely mean that it had not arrived yet.
    drain();
    EXPECT_TRUE(bodies("market_sell").empty());

    // Digit groups count as the plain number; the quantity is not held to the row's.
    serve("market_sell", R"({"ok": true})");
    // The row holds 2, so 3 also proves that the quantity is not capped. The blanks around it are
    // trimmed.
    field(p, "Qty_5")->set_text(" 3 ");
    field(p, "Price_5")->set_text("1.500");
    ASSERT_TRUE(UiTester::click(button(p, "List_5")));
    calls("inventory_get", 2);
    ASSERT_EQ(bodies("market_sell").size(), 1u);
    EXPECT_EQ(bodies("market_sell")[0],
              (Json{{"inventory_id", 5}, {"qty", 3}, {"unit_price_coins", 1500}}));
    // The whole list of notices is searched because the tab loads again after the sale and that
    // load may put its own notice last.
    const auto told = notices();
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "Anunciado: 3 por 1.500 cash cada, por 7 dias. Quando vender, o dinheiro "
                        "cai no banco."),
              told.end());

    // The group narrows the sell list too.
    ASSERT_TRUE(UiTester::click(button(p, "Group5")));
    calls("inventory_get", 3);
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Couro  ×9"}));
}

// The reply gives a reference of 1200 and two sales of 1000 and 1001. Their mean is 1000.5 and is
// told as 1.000, so the fraction is dropped.
TEST_F(MarketPanelTest, TheReferenceTellsThePriceAndFillsOnlyAnEmptyPriceField) {
    serve("inventory_get", R"({"ok": true, "items": [
        {"id": 5, "item_id": "faca", "qty": 2, "location": "bag", "rarity": 1}]})");
    serve("market_price_history", R"({"ok": true, "reference_coins": 1200,
        "last": [{"unit_price_coins": 1000}, {"unit_price_coins": 1001}]})");
    MarketPanel* p = open();
    ASSERT_TRUE(UiTester::click(button(p, "TabSell")));
    calls("inventory_get", 1);
    ASSERT_TRUE(UiTester::click(button(p, "Ref_5")));
    calls("market_price_history", 1);
    // The rarity goes along with the item id, taken from the bag row.
    EXPECT_EQ(bodies("market_price_history")[0], (Json{{"item_id", "faca"}, {"rarity", 1}}));
    EXPECT_EQ(last_notice(), "Faca: referência 1.200 cash · últimas 2 vendas: média 1.000 cash");
    // The notice groups the digits as "1.200", but the field gets the plain "1200".
    EXPECT_EQ(field(p, "Price_5")->text(), MarketPanel::_cash_text(1200));
    EXPECT_EQ(MarketPanel::_cash_text(1200), "1200");
    // A typed price must survive: the second click asks the server again and still leaves 30 in
    // place.
    field(p, "Price_5")->set_text("30");
    ASSERT_TRUE(UiTester::click(button(p, "Ref_5")));
    calls("market_price_history", 2);
    EXPECT_EQ(field(p, "Price_5")->text(), "30");
}

// The served reply has no "ok" and is accepted all the same. A status the panel has no word for,
// here "novo", is shown as it came.
TEST_F(MarketPanelTest, OwnListingsShowTheirStatusAndAnOpenOneCancels) {
    serve("market_my_listings", R"({"returned_to_storage": 2, "listings": [
        {"id": 4, "item_id": "faca", "qty": 1, "unit_price_coins": 9, "status": "open"},
        {"id": 5, "item_id": "couro", "qty": 1, "unit_price_coins": 9, "status": "sold"},
        {"id": 6, "item_id": "couro", "qty": 1, "unit_price_coins": 9, "status": "cancelled"},
        {"id": 7, "item_id": "couro", "qty": 1, "unit_price_coins": 9, "status": "expired"},
        {"id": 8, "item_id": "couro", "qty": 1, "unit_price_coins": 9, "status": "novo"}]})");
    MarketPanel* p = open();
    ASSERT_TRUE(UiTester::click(button(p, "TabMine")));
    calls("market_my_listings", 1);
    EXPECT_FALSE(p->filter_row()->is_visible());
    std::vector<std::string> words;
    for (Control* r : rows(p->list()))
        words.push_back(dynamic_cast<Label*>(UiTester::find_by_name("Status", r))->text());
    EXPECT_EQ(words,
              (std::vector<std::string>{"à venda", "vendido", "cancelado", "venceu", "novo"}));
    EXPECT_NE(button(p, "Cancel_4"), nullptr);
    EXPECT_EQ(button(p, "Cancel_5"), nullptr);
    // The number is the reply's "returned_to_storage", not a count of the rows marked "venceu", of
    // which there is one.
    EXPECT_EQ(last_notice(), "2 anúncio(s) vencido(s) voltaram para o armazém.");

    serve("market_cancel", R"({"ok": true})");
    ASSERT_TRUE(UiTester::click(button(p, "Cancel_4")));
    // A cancel loads the listings again, so its notice is looked for among all notices and not
    // just as the last one.
    calls("market_my_listings", 2);
    EXPECT_EQ(bodies("market_cancel")[0], (Json{{"listing_id", 4}}));
    const auto told = notices();
    EXPECT_NE(
        std::find(told.begin(), told.end(), "Anúncio cancelado: o item voltou para o armazém."),
        told.end());
}

// The instant tab sells to a particular NPC, whose id goes into the npc_shop and npc_sell bodies.
// Without an id the tab has no button, and asking for it by name leaves the current tab as it was.
TEST_F(MarketPanelTest, TheInstantSaleTabComesOnlyWithAnNpcAndShowsARefusalAsSuch) {
    MarketPanel* alone = open();
    EXPECT_EQ(alone->tab_button("instant"), nullptr);
    EXPECT_NE(alone->tab_button("mine"), nullptr);
    EXPECT_EQ(button(alone, "TabInstant"), nullptr);
    alone->set_tab("instant");
    EXPECT_EQ(alone->tab(), "buy");
    alone->queue_free();
    // The free is only queued; a frame has to run before the first panel is gone and the second
    // one opens.
    loop.frame();

    serve("npc_shop", R"({"ok": true, "offers": [
        {"inventory_id": 5, "item_id": "faca", "qty": 4, "price_coins": 6, "rarity": 1}]})");
    // Opened directly instead of through open(), and its first search is answered by the reply
    // that the earlier open() set.
    MarketPanel* p = MarketPanel::open(host, "banco_1");
    ASSERT_TRUE(UiTester::click(button(p, "TabInstant")));
    calls("npc_shop", 1);
    EXPECT_EQ(bodies("npc_shop")[0], (Json{{"npc_id", "banco_1"}}));
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Faca (Incomum)  ×4"}));
    serve("npc_sell", R"({"ok": true, "text": "Vendeu 4× Faca."})");
    // Sells the offer's whole quantity in one call, here 4. The offers are loaded again
    // afterwards, and the server's sale text is still the last notice.
    ASSERT_TRUE(UiTester::click(button(p, "SellAll_5")));
    calls("npc_shop", 2);
    EXPECT_EQ(bodies("npc_sell")[0],
              (Json{{"npc_id", "banco_1"}, {"inventory_id", 5}, {"qty", 4}}));
    EXPECT_EQ(last_notice(), "Vendeu 4× Faca.");

    serve("npc_shop", R"({"ok": false, "error": "Fora do horário."})");
    // Going to another tab and back makes the panel ask for the offers again, which now brings the
    // refusal.
    ASSERT_TRUE(UiTester::click(button(p, "TabBuy")));
    ASSERT_TRUE(UiTester::click(button(p, "TabInstant")));
    calls("npc_shop", 3);
    EXPECT_EQ(last_notice(), "Fora do horário.");
    EXPECT_TRUE(labels(p).empty());
}

// An error and an empty result must look different: the first shows a red notice and no line in
// the list, the second shows the "Nada para vender" line. The reply's own "error" text is
// preferred, with "O mercado não respondeu." when it has none.
TEST_F(MarketPanelTest, AFailedBagOrListingsCallShowsItsErrorAndNoEmptyLine) {
    serve("inventory_get", R"({"ok": false, "error": "Sem sessão."})");
    serve("market_my_listings", R"({"ok": false})");
    MarketPanel* p = open();
    ASSERT_TRUE(UiTester::click(button(p, "TabSell")));
    calls("inventory_get", 1);
    EXPECT_EQ(last_notice(), "Sem sessão.");
    EXPECT_EQ(last_notice_color(), UiKit::RED);
    EXPECT_TRUE(labels(p).empty());
    ASSERT_TRUE(UiTester::click(button(p, "TabMine")));
    calls("market_my_listings", 1);
    EXPECT_EQ(last_notice(), "O mercado não respondeu.");
    EXPECT_TRUE(labels(p).empty());
    // A bag reply without "ok" is a bag all the same.
    serve("inventory_get", R"({"items": []})");
    ASSERT_TRUE(UiTester::click(button(p, "TabSell")));
    calls("inventory_get", 2);
    EXPECT_EQ(labels(p),
              (std::vector<std::string>{"Nada para vender aqui (itens vestidos não aparecem)."}));
}

// Two quick searches are answered in reverse order: the first is held back for 300 ms and the
// second is not. If the late reply drew as well, the two listings would appear twice and labels()
// would return four entries.
TEST_F(MarketPanelTest, OnlyTheNewestLoadDrawsSoNoRowShowsTwice) {
    MarketPanel* p = open();
    server->delay_next(300, "/v2/rpc/market_search");
    ASSERT_TRUE(UiTester::click(button(p, "MarketFind")));
    ASSERT_TRUE(UiTester::click(button(p, "MarketFind")));
    // Three searches in total: the one on opening and the two clicks. Both clicks are sent, so the
    // older one is dropped when its reply arrives, not when it is asked for.
    calls("market_search", 3);
    // Waits longer than the 300 ms delay, so the late reply has arrived before the rows are read.
    drain(500);
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Faca (Raro) +1  ×3", "Couro"}));
}

// Plain TEST without the fixture, because these helpers are static and need neither a panel nor a
// server.
TEST(MarketPanelRules, TypedQuantitiesAndItemLabels) {
    struct Case {
        const char* text;
        int64_t qty;
    };
    // Zero stands for anything unusable, so a caller needs one check for both "0" and bad text.
    // 9223372036854775808 is one past the largest int64_t and gives 0 instead of overflowing.
    // "1.000" is refused here, unlike the price field, where "1.500" counts as 1500.
    for (const Case c : std::initializer_list<Case>{{" 12 ", 12},
                                                    {"+4", 4},
                                                    {"0", 0},
                                                    {"1.000", 0},
                                                    {"9223372036854775808", 0},
                                                    {"3x", 0},
                                                    {"", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MarketPanel::_typed_qty(c.text), c.qty);
    }
    // Rarities come from server replies, so unusual numbers must still give a colour: 9 ends at
    // GOLD and a negative one at the normal text colour.
    EXPECT_EQ(MarketPanel::rarity_color(9), UiKit::GOLD);
    EXPECT_EQ(MarketPanel::rarity_color(-2), UiKit::TEXT);
}
