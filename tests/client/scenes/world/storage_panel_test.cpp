// The storage screen against scripted storage calls: the three kinds of id and what each
// shows, single units that move at once and stacks that ask first (still sending "qty" at the
// full count), grids that show every entry, the one move in flight (a load does not end it),
// the discard whose reload waits for the server's answer, refusals shown in red over an
// unchanged screen, and a reply with both a text and a production report.
#include "client/scenes/world/storage_panel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "client/ui/qty_popup.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "tests/client/scenes/world/npc_screen_fixture.h"

namespace {

// Every entry says "bag" in its location, even those the tests put in the storage list, so the
// side an entry belongs to follows from the list that holds it and not from this field.
Json row(int64_t id, const char* item, int64_t qty) {
    return Json{{"id", id}, {"item_id", item}, {"qty", qty}, {"location", "bag"}};
}

class StoragePanelTest : public NpcScreenTest {
  protected:
    void SetUp() override {
        NpcScreenTest::SetUp();
        state = Json{{"ok", true},
                     {"storage", Json::array({row(1, "faca", 1), row(2, "flecha", 30)})},
                     {"bag", Json::array({row(10, "bandagem", 12), row(11, "machado", 1)})},
                     {"storage_slots", 4},
                     {"bag_slots", 20},
                     {"bank_coins", 1250},
                     {"realm", "main"}};
        // The handler reads state when a call arrives, so a test changes the next reply by
        // changing state. Left alone, even a successful move answers with the same two lists, and
        // the ids stay usable for the following step.
        for (const char* id :
             {"storage_get", "storage_move", "storage_take_all", "storage_deposit_all"})
            script(id, [this](const Json&) { return state; });
    }
    // Returns after the first load, so there are entries to tap. Calls are counted over the whole
    // test, so waiting for 1 suits the first panel opened; a test that opens several has to count
    // on from the calls already made. The check is an EXPECT because GoogleTest's ASSERT macros
    // need a function that returns void.
    StoragePanel* open(const std::string& id = "cidade_banqueiro") {
        panel = StoragePanel::open(parent, id);
        EXPECT_TRUE(wait_calls("storage_get", 1));
        return panel;
    }
    std::string t(std::string_view s) const { return Lang::instance().t(s); }
    // The open quantity chooser over the panel, or null.
    QtyPopup* chooser() const {
        QtyPopup* found = nullptr;
        std::function<void(Node*)> walk = [&](Node* n) {
            for (const auto& c : n->children()) {
                if (auto* q = dynamic_cast<QtyPopup*>(c.get()); q && !q->closed()) found = q;
                walk(c.get());
            }
        };
        walk(panel);
        return found;
    }
    // A button queued for deletion can still sit among its parent's children, so it is passed
    // over; otherwise a sheet just dismissed would look open. The text must match exactly, and
    // null means no such button.
    Button* button_with(std::string_view text) const {
        Button* found = nullptr;
        std::function<void(Node*)> walk = [&](Node* n) {
            for (const auto& c : n->children()) {
                if (auto* b = dynamic_cast<Button*>(c.get());
                    b && b->text() == text && !c->is_queued_for_deletion())
                    found = b;
                walk(c.get());
            }
        };
        walk(panel);
        return found;
    }
    Json state;
    StoragePanel* panel = nullptr;
};

TEST_F(StoragePanelTest, EachKindOfIdHasItsTitlesAndOnlyAWarehouseABankLine) {
    struct Case {
        const char* id;
        StoragePanel::Kind kind;
        const char* title;
        const char* count;
        const char* realm;
        bool bank_line;
    };
    // The warehouse id comes with both realms because the suffix in the bank line follows the
    // reply's realm, not the id. A house id gets an empty bank line in either realm.
    for (const Case& c : std::initializer_list<Case>{
             {"cidade_banqueiro", StoragePanel::Kind::WAREHOUSE, "Armazém pessoal", "Armazém %d/%d",
              "main", true},
             {"cidade_banqueiro", StoragePanel::Kind::WAREHOUSE, "Armazém pessoal", "Armazém %d/%d",
              "sandbox", true},
             {"house:main", StoragePanel::Kind::HOUSE_CHEST, "Baú da casa", "Baú %d/%d", "sandbox",
              false},
             {"house:r2", StoragePanel::Kind::HOUSE_CHEST, "Baú da casa", "Baú %d/%d", "main",
              false},
             {"house:w1", StoragePanel::Kind::WORKER, "Inventário do funcionário",
              "Funcionário %d/%d", "main", false},
         }) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.realm);
        EXPECT_EQ(StoragePanel::kind_of(c.id), c.kind);
        state["realm"] = c.realm;
        // Recorded calls pile up over the cases, so each case waits for one more than it found: 0
        // + 1, then 1 + 1, and so on.
        const size_t before = bodies("storage_get").size();
        panel = StoragePanel::open(parent, c.id);
        ASSERT_TRUE(wait_calls("storage_get", before + 1));
        EXPECT_EQ(jstr(bodies("storage_get").back(), "npc_id"), c.id);
        EXPECT_EQ(panel->header().title->text(), t(c.title));
        EXPECT_EQ(panel->store_column().title->text(), TextFormat::fill(t(c.count), 2, 4));
        EXPECT_EQ(panel->bag_column().title->text(), TextFormat::fill(t("Mochila %d/%d"), 2, 20));
        const std::string sandbox = std::string(c.realm) == "sandbox" ? t(" (sandbox)") : "";
        EXPECT_EQ(panel->bank_line()->text(),
                  c.bank_line
                      ? TextFormat::fill(t("  Banco%s: %s"), sandbox, GameData::format_price(1250))
                      : "");
        panel->_close();
        loop.frame();
    }
}

TEST_F(StoragePanelTest, EveryEntryShowsEvenBeyondTheSlots) {
    Json many = Json::array();
    for (int64_t i = 1; i <= 7; ++i)
        many.push_back(row(i, "faca", 1));
    state["storage"] = many;
    state["storage_slots"] = 3;
    open();
    // A grid has as many cells as the larger of entries and slots: 7 entries over 3 slots give 7,
    // while the bag's 2 entries in 20 slots give 20. Cut to the slot count, the storage would hide
    // four entries.
    EXPECT_EQ(panel->store_column().grid->child_count(), 7u);
    EXPECT_EQ(panel->bag_column().grid->child_count(), 20u);
}

TEST_F(StoragePanelTest, ASingleUnitMovesAtOnceAndAStackAsksThenSendsWhatWasChosen) {
    open();
    // One unit from either side, by tap or by drop: no prompt, no "qty".
    panel->tap_store(1);
    ASSERT_TRUE(wait_calls("storage_move", 1));
    EXPECT_EQ(chooser(), nullptr);
    // Comparing the whole object also proves that no "qty" key was sent, which a check of single
    // fields would miss.
    EXPECT_EQ(bodies("storage_move")[0],
              (Json{{"npc_id", "cidade_banqueiro"}, {"inventory_id", 1}, {"to", "bag"}}));
    panel->tap_bag(11);
    ASSERT_TRUE(wait_calls("storage_move", 2));
    EXPECT_EQ(bodies("storage_move")[1],
              (Json{{"npc_id", "cidade_banqueiro"}, {"inventory_id", 11}, {"to", "storage"}}));
    panel->drop_on("storage", ItemGrid::payload(row(11, "machado", 1), ItemGrid::BAG));
    ASSERT_TRUE(wait_calls("storage_move", 3));
    EXPECT_EQ(jstr(bodies("storage_move")[2], "to"), "storage");

    // A stack asks; confirming at the full count still says how many.
    panel->tap_store(2);
    ASSERT_NE(chooser(), nullptr);
    // The limit is the stack's own quantity. Confirming without a set_value sends 30 below, so the
    // chooser starts at the full count.
    EXPECT_EQ(chooser()->max_qty(), 30);
    chooser()->confirm();
    ASSERT_TRUE(wait_calls("storage_move", 4));
    EXPECT_EQ(jint(bodies("storage_move")[3], "qty", -1), 30);
    EXPECT_EQ(jstr(bodies("storage_move")[3], "to"), "bag");

    // A bag stack offers the sheet; "Transferir" asks and moves the chosen part.
    panel->tap_bag(10);
    ASSERT_NE(button_with("Transferir"), nullptr);
    ASSERT_NE(button_with("Jogar fora"), nullptr);
    button_with("Transferir")->pressed.emit();
    ASSERT_NE(chooser(), nullptr);
    chooser()->set_value(5);
    chooser()->confirm();
    ASSERT_TRUE(wait_calls("storage_move", 5));
    EXPECT_EQ(
        bodies("storage_move")[4],
        (Json{
            {"npc_id", "cidade_banqueiro"}, {"inventory_id", 10}, {"to", "storage"}, {"qty", 5}}));
}

TEST_F(StoragePanelTest, OneMoveAtATimeAndALoadDoesNotEndIt) {
    open();
    // The move is answered late, so that a load can cross it.
    script("storage_move", [this](const Json&) {
        // The sleep holds the move's answer back while the reload is answered; with an immediate
        // reply, the order of the two answers would be down to timing.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return state;
    });
    // A discard's reload goes out first, then the move; the reload is answered while the move
    // is still pending.
    panel->tap_bag(10);
    ASSERT_NE(button_with("Jogar fora"), nullptr);
    button_with("Jogar fora")->pressed.emit();
    ASSERT_NE(chooser(), nullptr);
    chooser()->confirm();
    // This signal plays the server's answer to the discard and releases the waiting reload. The
    // tap after it starts the move, so the two calls are under way together.
    Net::instance().inventory_changed.emit();
    panel->tap_store(1);
    EXPECT_TRUE(panel->busy());
    panel->take_all();
    panel->deposit_all();
    // The second load is the reload after the opening one, and no move has been recorded yet, so
    // busy has to outlast the load's answer. If a load cleared it, the tap on 11 below would send
    // a second move.
    ASSERT_TRUE(wait_calls("storage_get", 2));
    EXPECT_TRUE(bodies("storage_move").empty());
    EXPECT_TRUE(panel->busy());
    panel->tap_bag(11);
    ASSERT_TRUE(wait_calls("storage_move", 1));
    // That a call was dropped can be shown only by leaving it time to arrive; the counts after
    // this would otherwise pass too early.
    settle(300);
    EXPECT_EQ(bodies("storage_move").size(), 1u);
    EXPECT_EQ(bodies("storage_take_all").size(), 0u);
    EXPECT_EQ(bodies("storage_deposit_all").size(), 0u);
    EXPECT_FALSE(panel->busy());

    panel->take_all();
    ASSERT_TRUE(wait_calls("storage_take_all", 1));
    panel->deposit_all();
    ASSERT_TRUE(wait_calls("storage_deposit_all", 1));
    EXPECT_EQ(bodies("storage_deposit_all")[0], (Json{{"npc_id", "cidade_banqueiro"}}));
}

TEST_F(StoragePanelTest, ADiscardReloadsOnlyOnceTheServerHasAnsweredIt) {
    open();
    panel->tap_bag(10);
    button_with("Jogar fora")->pressed.emit();
    ASSERT_NE(chooser(), nullptr);
    chooser()->set_value(4);
    chooser()->confirm();
    settle(200);
    // Sent at once, it would describe the bag before the discard.
    EXPECT_EQ(bodies("storage_get").size(), 1u);
    // The server's system line is the answer: one reload, and one only.
    Net::instance().system_message.emit(true, "Jogou fora.", "Jogou fora.");
    // The system line has already used up the waiting reload, so this signal adds nothing. If both
    // counted, there would be 3 loads instead of the opening one plus one.
    Net::instance().inventory_changed.emit();
    ASSERT_TRUE(wait_calls("storage_get", 2));
    settle(200);
    EXPECT_EQ(bodies("storage_get").size(), 2u);
    // Later pushes without a discard reload nothing.
    Net::instance().inventory_changed.emit();
    settle(200);
    EXPECT_EQ(bodies("storage_get").size(), 2u);
}

TEST_F(StoragePanelTest, ARefusalIsARedNoticeOverTheUnchangedScreen) {
    open();
    int changed = 0;
    ScopedConnection c = panel->changed.connect([&] { ++changed; });
    const std::string before = panel->store_column().title->text();
    for (const Json& refusal :
         {Json{{"ok", false}, {"error", "O armazém está cheio."}}, Json{{"ok", false}}}) {
        // The refusal replaces the whole reply, so it carries no lists and no slot counts. The
        // title and the 4 cells checked below can come only from the last good answer.
        state = refusal;
        const size_t n = bodies("storage_move").size();
        panel->tap_bag(11);
        ASSERT_TRUE(wait_calls("storage_move", n + 1));
        EXPECT_TRUE(last_notice_red());
        const std::string error = jstr(refusal, "error");
        // The second refusal has no "error", so the general message is expected in its place. The
        // text is searched for inside the notice, so whatever surrounds it does not matter.
        EXPECT_NE(last_notice().find(error.empty() ? t("O armazém não abriu.") : error),
                  std::string::npos);
        EXPECT_EQ(panel->store_column().title->text(), before);
        EXPECT_EQ(panel->store_column().grid->child_count(), 4u);
        // A refusal ends the move as well. A panel left busy would drop the next pass's tap, and
        // the wait for its call would fail.
        EXPECT_FALSE(panel->busy());
    }
    EXPECT_EQ(changed, 0);
}

TEST_F(StoragePanelTest, AReplyWithATextAndAReportShowsBoth) {
    open();
    int changed = 0;
    ScopedConnection c = panel->changed.connect([&] { ++changed; });
    // Both are added after the opening load, so the reply to deposit_all is the first to carry
    // them, next to unchanged lists.
    state["text"] = "Guardou 2 itens.";
    state["report"] = Json{{"items", 3}, {"xp", 40}};
    panel->deposit_all();
    ASSERT_TRUE(wait_calls("storage_deposit_all", 1));
    EXPECT_NE(last_notice().find("Guardou 2 itens."), std::string::npos);
    EXPECT_FALSE(last_notice_red());
    ASSERT_NE(panel->report(), nullptr);
    auto* items = dynamic_cast<Label*>(panel->report()->find_child("Items"));
    auto* xp = dynamic_cast<Label*>(panel->report()->find_child("Xp"));
    ASSERT_TRUE(items && xp);
    EXPECT_EQ(items->text(), TextFormat::fill(t("Itens criados: %d"), 3));
    EXPECT_EQ(xp->text(), TextFormat::fill(t("EXP adquirida: %d"), 40));
    // One reply gives one change signal, even when it brings two things to show.
    EXPECT_EQ(changed, 1);
    // "Ver o baú" takes the report away and leaves the storage as it was.
    dynamic_cast<Button*>(panel->report()->find_child("SeeChest"))->pressed.emit();
    EXPECT_EQ(panel->report(), nullptr);
    EXPECT_EQ(panel->store_column().grid->child_count(), 4u);
}

TEST_F(StoragePanelTest, EscapeClosesWhatLiesOnTopFirst) {
    open();
    int closed = 0;
    ScopedConnection c = panel->closed.connect([&] { ++closed; });
    // Feeding the release as well makes each Escape a complete key stroke. Over the test, three
    // strokes close the item sheet, the quantity chooser and finally the panel, which emits closed
    // only on the third.
    auto escape = [this] {
        UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, true));
        UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, false));
        loop.frame();
    };
    panel->tap_bag(10);
    ASSERT_NE(button_with("Jogar fora"), nullptr);
    escape();
    EXPECT_EQ(button_with("Jogar fora"), nullptr);
    panel->tap_store(2);
    ASSERT_NE(chooser(), nullptr);
    escape();
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(closed, 0);
    // Dismissing the chooser must not move anything; the wait gives a stray request time to be
    // recorded.
    settle(100);
    EXPECT_TRUE(bodies("storage_move").empty());
    escape();
    EXPECT_EQ(closed, 1);
}

}  // namespace
