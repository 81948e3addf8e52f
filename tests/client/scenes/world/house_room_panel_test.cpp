// The house's room screen: furniture buttons only for what the bag holds, the workshop pieces
// counted from the deposit at tier 0 and from the bag above, the top tier, a record with more
// pieces than the workshop names, the extra room, the hire list with its wage hours and the
// hand-over to the worker's screen, and the exact action bodies its buttons send.
#include "client/scenes/world/house_room_panel.h"

#include <gtest/gtest.h>

#include "client/scenes/world/worker_panel.h"
#include "tests/client/scenes/world/house_panels_fixture.h"

namespace {

using HouseRoomPanelTest = HousePanelsTest;

TEST_F(HouseRoomPanelTest, WithoutARecordItWaitsAndAsksForOne) {
    Net::instance().house = Json::object();
    HouseRoomPanel* panel = HouseRoomPanel::open(parent, "hire");
    EXPECT_EQ(panel->title_label()->text(), "Casa");
    EXPECT_EQ(texts(panel->list()), std::vector<std::string>{"Carregando..."});
    EXPECT_EQ(house_sends(), std::vector<std::string>{R"({"a":"state"})"});
    EXPECT_EQ(panel->status_label()->text(), "...");
    // The record's push draws the list; a system line replaces the "...".
    set_house(house());
    EXPECT_EQ(panel->title_label()->text(), "Contratar");
    Net::instance().system_message.emit(false, "Sem dinheiro no banco.", "");
    EXPECT_EQ(panel->status_label()->text(), "Sem dinheiro no banco.");
}

TEST_F(HouseRoomPanelTest, FurnitureOffersOnlyWhatTheBagHoldsAndNeverThePlacedItem) {
    Json h = house();
    h["data"]["main"] = Json{{"cadeira", "cadeira_madeira"}};
    set_house(h);
    HouseRoomPanel* panel = HouseRoomPanel::open(parent, "furniture");
    // Nothing of the table's furniture in the bag: every slot shows only its row.
    EXPECT_TRUE(shows(panel->list(), "Cadeira: Cadeira de Madeira"));
    EXPECT_TRUE(shows(panel->list(), "Mesa: vazio"));
    for (const std::string& s : texts(panel->list()))
        EXPECT_TRUE(!s.starts_with("Colocar") && !s.starts_with("Trocar")) << s;

    // Another chair and a table in the bag: the placed chair still gets no button, the table
    // does; an empty stack row counts for nothing.
    set_bag(Json::array({bag_row(1, "cadeira_madeira", 1), bag_row(2, "mesa_madeira", 2),
                         bag_row(3, "tapete_simples", 0)}));
    EXPECT_EQ(button(panel->list(), "Trocar por Cadeira de Madeira"), nullptr);
    Button* put = button(panel->list(), "Colocar Mesa de Madeira");
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(button(panel->list(), "Colocar tapete_simples"), nullptr);
    put->pressed.emit();
    EXPECT_EQ(house_sends().back(), R"({"a":"place","slot":"mesa","item_id":"mesa_madeira"})");
    EXPECT_TRUE(shows(panel->list(),
                      "Os móveis são feitos nas oficinas da cidade. Coloque daqui mesmo, de "
                      "qualquer lugar da casa; trocar substitui o móvel antigo (ele não volta "
                      "para a mochila)."));
}

TEST_F(HouseRoomPanelTest, WorkshopPiecesCountTheDepositFirstThenTheBagUpToTheTopTier) {
    Json h = house();
    // Piece 0 under construction, piece 1 built, piece 2 at the top; a fourth piece the
    // workshop does not have is left out.
    h["data"]["rooms"][0]["pieces"] = Json::parse(
        R"([{"tier": 0, "dep": {"tabua": 10, "tijolo": 1}}, {"tier": 1}, {"tier": 2},
            {"tier": 0, "dep": {}}])");
    set_house(h);
    set_bag(Json::array(
        {bag_row(1, "tijolo", 2), bag_row(2, "barra_ferro", 3), bag_row(3, "barra_ferro", 4)}));
    HouseRoomPanel* panel = HouseRoomPanel::open(parent, "workshop", 0);
    const std::vector<std::string> shown = texts(panel->list());
    EXPECT_TRUE(shows(panel->list(), "Tábua  10/10"));
    EXPECT_TRUE(shows(panel->list(), "Tijolo  1/4   (na mochila: 2)"));
    EXPECT_TRUE(shows(panel->list(), "Para Boa (tudo na mochila):"));
    EXPECT_TRUE(shows(panel->list(), "Barra de Ferro  5/5"));
    EXPECT_TRUE(shows(panel->list(), "Tier máximo."));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Depositar"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Atualizar para Boa"), 1);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& s) { return s.starts_with("Torno:"); }),
              1);
    button(panel->list(), "Depositar")->pressed.emit();
    button(panel->list(), "Atualizar para Boa")->pressed.emit();
    const std::vector<std::string> sent = house_sends();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], R"({"a":"deposit","room":0,"piece":0})");
    EXPECT_EQ(sent.back(), R"({"a":"upgrade","room":0,"piece":1})");
    EXPECT_TRUE(shows(panel->list(),
                      "Os 3 móveis estão prontos: contrate um funcionário pelo "
                      "telefone."));
}

TEST_F(HouseRoomPanelTest, ARoomWithoutWorkshopOffersTheWorkshopsAndTheExtraRoomOnlyItsText) {
    Json h = house();
    h["jeweler"] = true;
    set_house(h);
    HouseRoomPanel* panel = HouseRoomPanel::open(parent, "workshop", 1);
    EXPECT_EQ(button(panel->list(), "Joalheria"), nullptr);
    Button* choose = button(panel->list(), "Oficina");
    ASSERT_NE(choose, nullptr);
    choose->pressed.emit();
    EXPECT_EQ(house_sends().back(), R"({"a":"workshop","room":1,"ws":"oficina_casa"})");

    // Tabs: furniture, the owned rooms (by workshop or room name), hire; the current disabled.
    ASSERT_NE(button(panel->tabs(), "Quarto B"), nullptr);
    EXPECT_TRUE(button(panel->tabs(), "Quarto B")->is_disabled());
    button(panel->tabs(), "Cômodo")->pressed.emit();
    EXPECT_EQ(panel->room(), 3);
    EXPECT_EQ(texts(panel->list()),
              std::vector<std::string>{"O cômodo do Joalheiro já vem pronto e decorado. O "
                                       "Joalheiro chega em breve."});
}

TEST_F(HouseRoomPanelTest, WageHoursAreWholeHoursFromTheUnixClockNeverBelowZero) {
    struct Case {
        Json paid_until;
        int64_t hours;
    };
    const int64_t now_s = NOW_MS / 1000;
    // A hostile far future is held at a bound instead of overflowing.
    const int64_t far = (1000000000000000 - now_s) / HouseRoomPanel::SECONDS_PER_HOUR;
    for (const Case& c :
         {Case{Json(NOW_MS + 5 * 3600 * 1000), 5}, Case{Json(NOW_MS + 3600 * 1000 - 1), 0},
          Case{Json(NOW_MS + 2.5 * 3600 * 1000), 2}, Case{Json(NOW_MS - 1000), 0},
          Case{Json(nullptr), 0}, Case{Json("amanhã"), 0}, Case{Json(1e300), far}})
        EXPECT_EQ(HouseRoomPanel::hours_left(c.paid_until, now_s), c.hours) << c.paid_until;
}

TEST_F(HouseRoomPanelTest, TheHireListHiresFiresAndHandsOverToTheWorker) {
    Json h = house();
    h["rooms"] = 3;
    h["jeweler"] = true;
    h["data"]["rooms"][1] = Json{{"ws", "oficina_casa"}, {"pieces", Json::array()}};
    h["data"]["rooms"].push_back(Json{{"ws", "oficina_casa"}});
    h["tiers"] = Json::array({1, 1, 0, 1});
    h["data"]["rooms"].push_back(Json{{"ws", "joalheria"}});
    h["data"]["rooms"][0]["worker"]["paid_until"] = NOW_MS - 60000;
    set_house(h);
    HouseRoomPanel* panel = HouseRoomPanel::open(parent, "hire");
    EXPECT_TRUE(shows(panel->list(),
                      "Funcionário trabalhando · feitos: 3 · diária paga por "
                      "mais 0 h"));
    EXPECT_TRUE(shows(panel->list(), "Oficina: termine os 3 móveis para contratar."));
    EXPECT_TRUE(shows(panel->list(), "Joalheiro: já vem com o cômodo."));
    Button* hire = button(panel->list(), "Contratar Funcionário (500 cash / 50 cash por dia)");
    ASSERT_NE(hire, nullptr) << testing::PrintToString(texts(panel->list()));
    hire->pressed.emit();
    button(panel->list(), "Dispensar")->pressed.emit();
    const std::vector<std::string> sent = house_sends();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], R"({"a":"hire","room":1})");
    EXPECT_EQ(sent.back(), R"({"a":"fire","room":0})");

    Node* opened = nullptr;
    panel->worker_opened.connect(parent, [&](Node* n) { opened = n; });
    bool closed = false;
    panel->closed.connect(parent, [&] { closed = true; });
    button(panel->list(), "Falar com o funcionário")->pressed.emit();
    auto* worker = dynamic_cast<WorkerPanel*>(opened);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->parent(), parent);
    EXPECT_EQ(worker->storage_id(), "house:w0");
    EXPECT_TRUE(closed);
}

TEST_F(HouseRoomPanelTest, AHouseWithoutWorkshopsSaysWhereToStart) {
    Json h = house();
    h["data"]["rooms"] = Json::array();
    set_house(h);
    HouseRoomPanel* panel = HouseRoomPanel::open(parent, "hire");
    EXPECT_TRUE(shows(panel->list(),
                      "Nenhum workshop na casa ainda: compre um cômodo e escolha "
                      "o workshop na placa de obra."));
}

}  // namespace
