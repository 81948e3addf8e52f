// The auction house against the stand-in: the time-left forms, each kind of auction row, the
// money line, typed bids and starting bids refused unsent, the shared busy flag, the creation
// that lands on the player's own auctions, the newest list reply alone drawing, failures shown
// as such and replies dropped after closing.
#include <string>
#include <vector>

#include "client/scenes/world/auction_panel.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/trade_panel_fixture.h"

namespace {

// Plays the auction panel against canned replies: serve() sets what a call returns, open() shows
// the panel and waits for its first list, and the tests click its buttons and compare rows,
// notices and sent bodies. This reply is shared by most tests and gives each auction another
// state: no bids, a rival's bid, the player's own, the player leading, sold and expired. The
// player is "Nara" throughout. Request counts add up over a test, so a wait for two lists includes
// the one made on opening.
constexpr const char* LIST = R"({"ok": true, "days": 7, "tax_pct": 8,
  "carried_coins": 1500, "bank_coins": 20,
  "open": [
    {"id": 1, "item_id": "faca", "qty": 1, "ends_in_s": 90060, "min_bid": 1500,
     "start_coins": 1500, "seller_name": "Rosa", "bid_coins": null, "bids": 0},
    {"id": 2, "item_id": "couro", "qty": 3, "rarity": 2, "ends_in_s": 3599, "min_bid": 2100,
     "bid_coins": 2000, "start_coins": 100, "seller_name": "Tião", "bidder_name": "Zé",
     "bids": 4},
    {"id": 3, "item_id": "faca", "qty": 1, "ends_in_s": 60, "min_bid": 50, "start_coins": 50,
     "seller_name": "Nara", "mine": true},
    {"id": 4, "item_id": "faca", "qty": 1, "ends_in_s": 3600, "min_bid": 60, "bid_coins": 55,
     "start_coins": 50, "seller_name": "Rosa", "bidder_name": "Nara", "bids": 1,
     "leading": true}],
  "mine": [
    {"id": 5, "item_id": "faca", "status": "sold", "bid_coins": 70, "start_coins": 10,
     "seller_name": "Nara", "bidder_name": "Bia", "bids": 2},
    {"id": 6, "item_id": "couro", "status": "expired", "start_coins": 10, "seller_name": "Nara"}
  ]})";

class AuctionPanelTest : public TradePanelTest {
  protected:
    void SetUp() override {
        TradePanelTest::SetUp();
        // The items are replaced by two known names, so the row texts can be compared word for
        // word.
        GameData::instance().items = Json::array(
            {Json{{"id", "faca"}, {"name", "Faca"}}, Json{{"id", "couro"}, {"name", "Couro"}}});
    }
    AuctionPanel* open(const char* list = LIST) {
        // The reply must be in place before the panel opens, because opening already asks for the
        // list.
        serve("auction_list", list);
        AuctionPanel* p = AuctionPanel::open(host);
        calls("auction_list", 1);
        return p;
    }
    static LineEdit* field(AuctionPanel* p, const std::string& name) {
        // Gives null when no such field exists, which the tests use to show that a bid is not
        // offered.
        return dynamic_cast<LineEdit*>(UiTester::find_by_name(name, p));
    }
    // Every text of the shown auction with that id, in order; empty when it is not shown.
    static std::vector<std::string> auction(AuctionPanel* p, int64_t id) {
        for (Control* r : rows(p->list()))
            if (r->name() == "Auction_" + std::to_string(id)) return texts(r);
        return {};
    }
    // The text of the list's lone line, "" without one.
    static std::string line(AuctionPanel* p) {
        const auto shown_rows = rows(p->list());
        // A lone auction row is not a label, so it also gives "". Only a message standing in place
        // of the rows is returned.
        auto* l = shown_rows.size() == 1 ? dynamic_cast<Label*>(shown_rows[0]) : nullptr;
        return l ? l->text() : "";
    }
    // The name of each shown row.
    static std::vector<std::string> shown(AuctionPanel* p) {
        std::vector<std::string> out;
        for (Control* r : rows(p->list()))
            out.push_back(r->name());
        return out;
    }
};

}  // namespace

TEST_F(AuctionPanelTest, TimeLeftDropsFractionsButNeverShowsZeroMinutesWhileOpen) {
    struct Case {
        int64_t s;
        const char* text;
    };
    // Only the two largest units are kept: 90060 s is a day, an hour and a minute and reads "1d
    // 1h", while 3599 s holds 59 full minutes and reads "59min". Below a minute the text is raised
    // to "1min", so an auction still open never looks finished. Zero and negative times both read
    // as ended.
    for (const Case c : std::initializer_list<Case>{{86400 + 3600 + 60, "1d 1h"},
                                                    {86400 * 3 + 3599, "3d 0h"},
                                                    {3599, "59min"},
                                                    {3600, "1h 0min"},
                                                    {7199, "1h 59min"},
                                                    {59, "1min"},
                                                    {1, "1min"},
                                                    {0, "encerrado"},
                                                    {-5, "encerrado"}}) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(AuctionPanel::_time_left(c.s), c.text);
    }
}

TEST_F(AuctionPanelTest, EachAuctionShowsItsBidsTimeAndOnlyTheBidsThePlayerCanMake) {
    AuctionPanel* p = open();
    EXPECT_EQ(p->tab(), "open");
    EXPECT_TRUE(button(p, "TabOpen")->is_disabled());
    EXPECT_FALSE(button(p, "TabMine")->is_disabled());
    EXPECT_EQ(bodies("auction_list")[0], Json::object());
    EXPECT_EQ(shown(p),
              (std::vector<std::string>{"Auction_1", "Auction_2", "Auction_3", "Auction_4"}));
    EXPECT_EQ(p->money_line()->text(), "Mochila: 1.500 cash · Banco: 20 cash");
    // Without bids: the starting bid; the field holds the minimum as plain digits.
    EXPECT_EQ(auction(p, 1),
              (std::vector<std::string>{"Faca", "1d 1h", "1500", "Dar lance",
                                        "Vendedor: Rosa · lance inicial 1.500 cash, sem lances · "
                                        "mínimo para cobrir 1.500 cash"}));
    EXPECT_EQ(field(p, "Bid_1")->text(), "1500");
    EXPECT_EQ(auction(p, 2), (std::vector<std::string>{
                                 "Couro (Raro)  ×3", "59min", "2100", "Dar lance",
                                 "Vendedor: Tião · maior lance 2.000 cash (Zé) · 4 lance(s) · "
                                 "mínimo para cobrir 2.100 cash"}));
    // The player's own auction takes no bid; where the player leads, that is said instead.
    EXPECT_EQ(field(p, "Bid_3"), nullptr);
    EXPECT_EQ(button(p, "PlaceBid_3"), nullptr);
    // Index 1 is the time left. Index 2 is the bid field's text where a bid can be made, and the
    // leading note where the player is ahead.
    EXPECT_EQ(auction(p, 3)[1], "1min");
    EXPECT_EQ(field(p, "Bid_4"), nullptr);
    EXPECT_EQ(auction(p, 4)[2], "seu lance lidera");

    ASSERT_TRUE(UiTester::click(button(p, "TabMine")));
    // Switching tabs asks for the list again, which brings the count to two.
    calls("auction_list", 2);
    EXPECT_TRUE(button(p, "TabMine")->is_disabled());
    // The exact list also proves that a finished auction has neither a bid field nor a button,
    // since their texts would appear in it.
    EXPECT_EQ(auction(p, 5), (std::vector<std::string>{
                                 "Faca", "vendido por 70 cash",
                                 "Vendedor: Nara · maior lance 70 cash (Bia) · 2 lance(s)"}));
    EXPECT_EQ(auction(p, 6),
              (std::vector<std::string>{"Couro", "sem lances (voltou ao armazém)",
                                        "Vendedor: Nara · lance inicial 10 cash, sem lances"}));

    // Empty lists without money figures: each tab must show its own line, and the figures of the
    // earlier reply must stay.
    serve("auction_list", R"({"ok": true, "open": [], "mine": []})");
    ASSERT_TRUE(UiTester::click(button(p, "TabOpen")));
    calls("auction_list", 3);
    EXPECT_EQ(line(p), "Nenhum leilão aberto na cidade.");
    // A reply without money figures leaves the line as it was.
    EXPECT_EQ(p->money_line()->text(), "Mochila: 1.500 cash · Banco: 20 cash");
    ASSERT_TRUE(UiTester::click(button(p, "TabMine")));
    calls("auction_list", 4);
    EXPECT_EQ(line(p), "Você não leiloou nem deu lance recentemente.");
}

TEST_F(AuctionPanelTest, BidsAreCheckedSentOneAtATimeAndTheirReplyRedrawsTheList) {
    AuctionPanel* p = open();
    // The last entry does not fit in 64 bits. It must be refused like the others and not wrap
    // round or be cut to some valid amount.
    for (const char* typed : {"", "0", "abc", "-5", "99999999999999999999999"}) {
        SCOPED_TRACE(typed);
        field(p, "Bid_1")->set_text(typed);
        ASSERT_TRUE(UiTester::click(button(p, "PlaceBid_1")));
        EXPECT_EQ(last_notice(), "Informe o lance em cash (ex.: 120).");
        EXPECT_EQ(last_notice_color(), UiKit::RED);
    }
    // Gives a request sent by mistake time to reach the server, since without the wait the empty
    // list would prove little.
    drain();
    EXPECT_TRUE(bodies("auction_bid").empty());

    // A success with a text tells it and still keeps the money line true.
    serve("auction_bid", R"({"ok": true, "text": "Lance dado.", "carried_coins": 0,
        "bank_coins": 20, "open": [{"id": 1, "item_id": "faca", "ends_in_s": 600,
        "min_bid": 1600, "bid_coins": 1500, "bidder_name": "Nara", "bids": 1,
        "leading": true}]})");
    // The delay keeps the first bid under way while the second button is clicked. The shared busy
    // flag must drop that click, so just one body arrives.
    server->delay_next(400, "/v2/rpc/auction_bid");
    // The dot is a thousands separator, so this text must be sent as 1500 and not as one and a
    // half.
    field(p, "Bid_1")->set_text("1.500");
    ASSERT_TRUE(UiTester::click(button(p, "PlaceBid_1")));
    EXPECT_TRUE(p->busy());
    ASSERT_TRUE(UiTester::click(button(p, "PlaceBid_2")));
    EXPECT_TRUE(until([&] { return !p->busy(); }));
    drain();
    ASSERT_EQ(bodies("auction_bid").size(), 1u);
    EXPECT_EQ(bodies("auction_bid")[0], (Json{{"auction_id", 1}, {"coins", 1500}}));
    EXPECT_EQ(last_notice(), "Lance dado.");
    EXPECT_EQ(last_notice_color(), UiKit::GREEN);
    EXPECT_EQ(p->money_line()->text(), "Mochila: 0 cash · Banco: 20 cash");
    EXPECT_EQ(shown(p), (std::vector<std::string>{"Auction_1"}));
    EXPECT_EQ(auction(p, 1)[2], "seu lance lidera");
    // No list was asked for: the bid's reply is the list.
    EXPECT_EQ(bodies("auction_list").size(), 1u);

    // A refusal is told and the rows stay.
    serve("auction_bid", R"({"ok": false, "error": "Lance baixo."})");
    serve("auction_list", LIST);
    // The last bid's reply left a single row, so the list is loaded again to bring back all four
    // and the older money figures.
    p->load();
    calls("auction_list", 2);
    // The field of this row still holds its minimum of 2100, so the bid passes the check and the
    // refusal comes from the server.
    ASSERT_TRUE(UiTester::click(button(p, "PlaceBid_2")));
    calls("auction_bid", 2);
    EXPECT_EQ(last_notice(), "Lance baixo.");
    EXPECT_EQ(last_notice_color(), UiKit::RED);
    EXPECT_EQ(shown(p).size(), 4u);
    EXPECT_EQ(p->money_line()->text(), "Mochila: 1.500 cash · Banco: 20 cash");
}

TEST_F(AuctionPanelTest, PuttingUpListsBagAndStorageRowsAndLandsOnOwnAuctionsUnasked) {
    serve("inventory_get", R"({"ok": true, "items": [
        {"id": 11, "item_id": "faca", "qty": 2, "location": "bag"},
        {"id": 12, "item_id": "couro", "qty": 9, "location": "storage"},
        {"id": 13, "item_id": "faca", "qty": 1, "location": "equipped", "equip_slot": "mao"}]})");
    // Before any reply names them, the auction length and tax are the defaults.
    AuctionPanel* p = open(R"({"ok": false})");
    EXPECT_EQ(last_notice(), "O Leiloeiro não respondeu.");
    EXPECT_TRUE(rows(p->list()).empty());
    ASSERT_TRUE(UiTester::click(button(p, "TabCreate")));
    calls("inventory_get", 1);
    EXPECT_EQ(last_notice(),
              "Leilão de 5 dias. Quem der o maior lance leva (no armazém); você recebe no banco, "
              "menos 5% para a cidade. Sem lance, o item volta ao seu armazém.");
    // Item 13 is worn, so it gets no row. Only what lies in the bag or in storage can be put up.
    EXPECT_EQ(shown(p), (std::vector<std::string>{"Offer_11", "Offer_12"}));
    // The quantity field starts with the whole stack, here 9.
    EXPECT_EQ(texts(rows(p->list())[1]),
              (std::vector<std::string>{"Couro  ×9", "armazém", "9", "Leiloar"}));

    struct Case {
        const char* qty;
        const char* start;
    };
    // Each pair has one bad half, so both fields are proved to be checked. 9223372036854775808 is
    // one more than the largest signed 64-bit number.
    for (const Case c : std::initializer_list<Case>{
             {"", "10"}, {"0", "10"}, {"9223372036854775808", "10"}, {"2", ""}, {"2", "x"}}) {
        SCOPED_TRACE(std::string(c.qty) + " / " + c.start);
        field(p, "Qty_11")->set_text(c.qty);
        field(p, "Start_11")->set_text(c.start);
        ASSERT_TRUE(UiTester::click(button(p, "Put_11")));
        EXPECT_EQ(last_notice(), "Informe a quantidade e o lance inicial (em cash, ex.: 50).");
    }
    drain();
    EXPECT_TRUE(bodies("auction_create").empty());

    // A refusal without an error text must fall back to the panel's own wording, and the tab must
    // not change.
    serve("auction_create", R"({"ok": false})");
    field(p, "Qty_11")->set_text("2");
    field(p, "Start_11")->set_text("1.000");
    ASSERT_TRUE(UiTester::click(button(p, "Put_11")));
    calls("auction_create", 1);
    EXPECT_EQ(last_notice(), "Não deu para leiloar.");
    EXPECT_EQ(p->tab(), "create");

    serve("auction_create", LIST);
    // Nothing is typed again: the refusal kept the row and its fields, and the body checked below
    // still carries 2 and 1000.
    ASSERT_TRUE(UiTester::click(button(p, "Put_11")));
    calls("auction_create", 2);
    EXPECT_EQ(bodies("auction_create")[1],
              (Json{{"inventory_id", 11}, {"qty", 2}, {"start_coins", 1000}}));
    EXPECT_EQ(p->tab(), "mine");
    EXPECT_TRUE(button(p, "TabMine")->is_disabled());
    EXPECT_FALSE(button(p, "TabCreate")->is_disabled());
    EXPECT_EQ(shown(p), (std::vector<std::string>{"Auction_5", "Auction_6"}));
    // The reply to the creation is itself a full list, so moving to the player's own auctions
    // costs no further list request.
    EXPECT_EQ(bodies("auction_list").size(), 1u);

    // The figures of the last reply now speak on the tab.
    ASSERT_TRUE(UiTester::click(button(p, "TabCreate")));
    // The tab's notice is awaited by its new number of days, because the notice from the first
    // visit, with 5 days, is still among those told.
    EXPECT_TRUE(until([&] { return last_notice().find("7 dias") != std::string::npos; }));
    EXPECT_EQ(last_notice(),
              "Leilão de 7 dias. Quem der o maior lance leva (no armazém); você recebe no banco, "
              "menos 8% para a cidade. Sem lance, o item volta ao seu armazém.");
}

TEST_F(AuctionPanelTest, AFailedBagLoadShowsItsErrorAndNoEmptyLine) {
    serve("inventory_get", R"({"ok": false, "error": "Sem sessão."})");
    AuctionPanel* p = open();
    ASSERT_TRUE(UiTester::click(button(p, "TabCreate")));
    calls("inventory_get", 1);
    EXPECT_EQ(last_notice(), "Sem sessão.");
    EXPECT_EQ(last_notice_color(), UiKit::RED);
    // A message saying there is nothing to put up would be untrue after a failed load, so the list
    // must stay bare.
    EXPECT_TRUE(rows(p->list()).empty());
}

TEST_F(AuctionPanelTest, OnlyTheNewestListReplyDrawsAndNoneAfterClosing) {
    // The delayed first request is answered last: the second answer is the older load's.
    int served = 0;
    server->on_rpc("auction_list", [&served](const StandinServer::RpcCall&) {
        // Calls are numbered in the order they are answered, not sent. Number 1 is therefore the
        // newer load, with auction 2, and the delayed one brings auction 1.
        ++served;
        return StandinServer::Reply::ok(
            served == 1 ? R"({"ok": true, "open": [{"id": 2, "item_id": "couro"}]})"
                        : R"({"ok": true, "open": [{"id": 1, "item_id": "faca"}]})");
    });
    server->delay_next(400, "/v2/rpc/auction_list");
    AuctionPanel* p = AuctionPanel::open(host);
    p->load();
    calls("auction_list", 2);
    // Waits longer than the 400 ms delay, so the late answer has come in and been ignored before
    // the rows are compared.
    drain(600);
    EXPECT_EQ(shown(p), (std::vector<std::string>{"Auction_2"}));

    // Closed while a reply is on its way: nothing is drawn or told afterwards.
    server->on_rpc("auction_list", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok": false, "error": "tarde"})");
    });
    server->delay_next(300, "/v2/rpc/auction_list");
    p->load();
    // Counted after the load starts and before the panel closes. The pending reply is a failure,
    // which would add a notice if the closed panel still handled it.
    const size_t told = notices().size();
    int closed = 0;
    p->closed.connect([&closed] { ++closed; });
    // The close button is found by its tooltip among the panel's direct children.
    Button* close = nullptr;
    for (const auto& c : p->children())
        if (auto* b = dynamic_cast<Button*>(c.get()); b && b->tooltip_text() == "Fechar") close = b;
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(UiTester::click(close));
    EXPECT_EQ(closed, 1);
    // Outlasts the 300 ms delay, so the reply arrives while the test is still watching.
    drain(600);
    EXPECT_EQ(notices().size(), told);
}
