// The worker's screen: recipes up to the room's tier, the quantity's bounds, the time line, the
// queue's limit, progress and missing materials, play and pause, a room without a worker, the
// exact action bodies, and the storage side with one move in flight that a load cannot end.
#include "client/scenes/world/worker_panel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/house_panels_fixture.h"

namespace {

// Tests set the house and the stored items first, open the panel, then act on it and read its
// labels or the calls it sent. A later set_house reaches the open panel without any further call.
class WorkerPanelTest : public HousePanelsTest {
  protected:
    // Returns once the first storage load has been asked for, so the storage must be filled before
    // this. EXPECT is used because ASSERT needs a function that returns nothing.
    WorkerPanel* open(int room = 0) {
        WorkerPanel* panel = WorkerPanel::open(parent, room);
        EXPECT_TRUE(wait_calls("storage_get", 1));
        return panel;
    }
    // Changes only room 0 of a fresh copy of the house, so the room's other data stays as the
    // fixture has it.
    static Json with_queue(Json queue, bool running = false) {
        Json h = house();
        h["data"]["rooms"][0]["worker"]["queue"] = std::move(queue);
        h["data"]["rooms"][0]["worker"]["running"] = running;
        return h;
    }
};

// A recipe of a higher tier is hidden, not greyed out. Raising the tier while the panel is open
// must add it to the list.
TEST_F(WorkerPanelTest, OnlyTheWorkshopsRecipesUpToTheRoomsTierAreListed) {
    set_house(house());
    WorkerPanel* panel = open();
    EXPECT_EQ(panel->title_label()->text(), " · Oficina");
    EXPECT_EQ(texts(panel->recipe_list()), std::vector<std::string>{"Kit"});
    Json h = house();
    h["tiers"][0] = 2;
    set_house(h);
    EXPECT_EQ(texts(panel->recipe_list()), (std::vector<std::string>{"Kit", "Placa"}));
    panel->select("r_placa");
    // The mark is part of the button's text, so it shows up in the list of texts.
    EXPECT_EQ(texts(panel->recipe_list()), (std::vector<std::string>{"Kit", "▶ Placa"}));
    // No "time_s": 10 s, twice over without "time_mult".
    EXPECT_TRUE(shows(panel->detail(), "Placa: 20 s por unidade (o dobro do seu tempo)"));
}

TEST_F(WorkerPanelTest, TheQuantityStaysBetweenOneAndTheMaximum) {
    set_house(house());
    WorkerPanel* panel = open();
    panel->select("r_kit");
    struct Step {
        int64_t from, by, to;
    };
    // A step over a bound is cut to the bound, not refused: 97 + 5 stops at 99 and 1 - 1 stays 1.
    for (const Step& s : {Step{1, -1, 1}, Step{1, 5, 6}, Step{97, 5, 99}, Step{99, 1, 99},
                          Step{98, 1, 99}, Step{2, -1, 1}}) {
        // Walks to the start value with single steps, up or down from where the last row ended.
        // The start must lie within 1 to 99, or the loop would never end.
        while (panel->quantity() < s.from)
            panel->change_qty(1);
        while (panel->quantity() > s.from)
            panel->change_qty(-1);
        panel->change_qty(s.by);
        EXPECT_EQ(panel->quantity(), s.to) << s.from << " + " << s.by;
    }
    // Needs follow the quantity and the worker's storage, not the bag.
    panel->select("r_kit");
    // 1 + 2 = 3 kits at two boards each makes the 0/6 below. The time stays per unit and does not
    // grow with the quantity.
    panel->change_qty(2);
    EXPECT_TRUE(shows(panel->detail(), "3×"));
    EXPECT_TRUE(shows(panel->detail(), "Tábua  0/6"));
    EXPECT_TRUE(shows(panel->detail(), "Kit: 40 s por unidade (o dobro do seu tempo)"));
    // A new selection starts again at 1.
    panel->select("r_kit");
    // The same recipe chosen again also resets the quantity.
    EXPECT_EQ(panel->quantity(), 1);
}

// Progress is qty minus left, so 4 with 1 left reads 3/4. An order counts as lacking material only
// when a single unit cannot be made, not the whole rest.
TEST_F(WorkerPanelTest, TheQueueShowsProgressMissingMaterialAndItsLimit) {
    storage["storage"] =
        Json::array({bag_row(5, "tabua", 2), Json{{"id", 6}, {"item_id", "tijolo"}}});
    // The middle order names a recipe that does not exist. It still holds its place: the plate
    // stays number 3 and the limit counts 3/3.
    set_house(with_queue(Json::parse(R"([{"recipe": "r_kit", "qty": 5, "left": 5},
        {"recipe": "gone", "qty": 1, "left": 1}, {"recipe": "r_placa", "qty": 4, "left": 1}])")));
    WorkerPanel* panel = open();
    panel->select("r_kit");
    // One unit of the kit is covered (an entry without "qty" is one); the plate's iron is not.
    EXPECT_TRUE(shows(panel->queue(), "1. Kit  0/5"));
    EXPECT_TRUE(shows(panel->queue(), "3. Placa  3/4"));
    EXPECT_FALSE(shows(panel->queue(), "2. gone  0/1"));
    const std::vector<std::string> q = texts(panel->queue());
    // Two boards would not do for the five kits left, yet the kit is not marked; the one mark
    // belongs to the plate.
    EXPECT_EQ(std::count(q.begin(), q.end(), "falta material"), 1);
    Button* add = button(panel->detail(), "Adicionar à fila (3/3)");
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->is_disabled());
    // Play stays available although one order lacks material.
    EXPECT_FALSE(panel->play_button()->is_disabled());

    set_house(with_queue(Json::array()));
    EXPECT_TRUE(panel->play_button()->is_disabled());
    EXPECT_TRUE(shows(panel->queue(), "Fila vazia: escolha um item, a quantidade e adicione."));
    // The chosen recipe survives the new house data, so its button is still there and is enabled
    // again.
    EXPECT_FALSE(button(panel->detail(), "Adicionar à fila (0/3)")->is_disabled());
}

// The presses run in order on one panel, and after each the last body sent is checked. Bodies are
// compared as text, so the order of their keys matters.
TEST_F(WorkerPanelTest, EachPressSendsItsExactAction) {
    set_house(with_queue(Json::parse(R"([{"recipe": "r_kit", "qty": 2, "left": 2},
        {"recipe": "r_kit", "qty": 1, "left": 1}])")));
    WorkerPanel* panel = open();
    struct Case {
        std::function<void()> press;
        const char* body;
    };
    const std::vector<Case> cases = {
        {[&] {
             // Selecting starts at 1, and 1 + 5 gives the 6 in the body.
             panel->select("r_kit");
             panel->change_qty(5);
             button(panel->detail(), "Adicionar à fila (2/3)")->pressed.emit();
         },
         R"({"a":"queue_add","room":0,"recipe":"r_kit","qty":6})"},
        {[&] {
             // Order nodes are numbered from 0, so Order1 is the second one and matches index 1.
             auto* second = static_cast<Node*>(panel->queue()->find_child("Order1", false));
             ASSERT_NE(second, nullptr);
             static_cast<Button*>(second->find_child("Remove", false))->pressed.emit();
         },
         R"({"a":"queue_remove","room":0,"index":1})"},
        {[&] { panel->play_button()->pressed.emit(); }, R"({"a":"play","room":0,"on":true})"},
        {[&] {
             // The press sends the opposite of the running state, so the house has to run before
             // "on":false can be expected.
             set_house(
                 with_queue(Json::parse(R"([{"recipe": "r_kit", "qty": 2, "left": 2}])"), true));
             EXPECT_EQ(panel->play_button()->text(), "Pausar");
             EXPECT_TRUE(panel->state_label()->text().starts_with(
                 "Produzindo. Os itens vão para o baú do cômodo."));
             panel->play_button()->pressed.emit();
         },
         R"({"a":"play","room":0,"on":false})"},
    };
    for (const Case& c : cases) {
        c.press();
        ASSERT_FALSE(house_sends().empty());
        EXPECT_EQ(house_sends().back(), c.body);
        // The dots show at once, before any answer has changed the house.
        EXPECT_EQ(panel->status_label()->text(), "...");
    }
}

TEST_F(WorkerPanelTest, ARoomWithoutAWorkerSaysSoButItsStorageStillLoads) {
    Json h = house();
    h["data"]["rooms"][0]["worker"] = nullptr;
    set_house(h);
    storage["storage"] = Json::array({bag_row(5, "tabua", 2)});
    WorkerPanel* panel = open();
    EXPECT_EQ(panel->title_label()->text(), "Funcionário");
    EXPECT_EQ(panel->state_label()->text(),
              "Este workshop não tem funcionário. Contrate pelo telefone da sala.");
    EXPECT_TRUE(panel->play_button()->is_disabled());
    // The id is built from the room, not from the worker, so the storage can be asked for without
    // one.
    EXPECT_EQ(bodies("storage_get")[0], (Json{{"npc_id", "house:w0"}}));
    // The title counts rows and stored() adds up quantities: one row of two boards is 1/20 here
    // and 2 below.
    EXPECT_EQ(panel->store_column().title->text(), "Inventário do funcionário 1/20");
    EXPECT_EQ(panel->stored("tabua"), 2);
}

// The busy flag belongs to the move alone. If a finished load cleared it, a second move could go
// out while the first is unanswered.
TEST_F(WorkerPanelTest, OneMoveAtATimeAndALoadDoesNotEndIt) {
    set_house(house());
    storage["storage"] = Json::array({bag_row(5, "tabua", 1)});
    storage["bag"] = Json::array({bag_row(7, "tijolo", 1), bag_row(8, "kit", 1)});
    WorkerPanel* panel = open();
    // Both answered late, the load first: its reply comes while the move is still pending.
    for (const char* id : {"storage_get", "storage_move"})
        script(id, [this](const Json&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return storage;
        });
    // A system line reloads the storage; the move goes out behind it.
    Net::instance().system_message.emit(true, "Adicionado à fila.", "");
    // Busy is set by the tap itself, although the request still waits behind the load.
    panel->tap_bag(7);
    EXPECT_TRUE(panel->busy());
    ASSERT_TRUE(wait_calls("storage_get", 2));
    EXPECT_TRUE(bodies("storage_move").empty());
    EXPECT_TRUE(panel->busy());
    // Both presses come while busy and are dropped, not kept for later.
    panel->tap_store(5);
    panel->take_all();
    ASSERT_TRUE(wait_calls("storage_move", 1));
    settle(300);
    EXPECT_FALSE(panel->busy());
    // Only the first tap was sent: bag row 7, into the storage.
    EXPECT_EQ(
        bodies("storage_move"),
        std::vector<Json>{(Json{{"npc_id", "house:w0"}, {"inventory_id", 7}, {"to", "storage"}})});
    EXPECT_TRUE(bodies("storage_take_all").empty());
    // The same press works once the move has ended, so the flag was what stopped it before.
    panel->take_all();
    ASSERT_TRUE(wait_calls("storage_take_all", 1));
}

TEST_F(WorkerPanelTest, AFailedStorageCallKeepsTheGridsAndFreesTheNextMove) {
    set_house(house());
    storage["storage"] = Json::array({bag_row(5, "tabua", 1)});
    WorkerPanel* panel = open();
    // The call itself is answered; the refusal lies in "ok" being false.
    script("storage_move", [](const Json&) { return Json{{"ok", false}, {"error", "Cheio."}}; });
    panel->tap_store(5);
    ASSERT_TRUE(wait_calls("storage_move", 1));
    EXPECT_EQ(panel->status_label()->text(), "Cheio.");
    // The row is not taken out ahead of the answer, so a refused move leaves the count at 1.
    EXPECT_EQ(panel->stored("tabua"), 1);
    EXPECT_FALSE(panel->busy());
}

}  // namespace
