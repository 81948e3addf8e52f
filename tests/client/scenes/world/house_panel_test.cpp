// The estate agent's purchase screen and its house block against a scripted "house" call: the
// buy buttons under each layout, the rooms offered strictly in order and the extra room at any
// time, `changed` only for a reply with a text, a refused call that keeps the list, and the
// block's line, entry button and first-visit guide.
#include "client/scenes/world/house_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/scenes/world/npc_house_block.h"
#include "client/scenes/world/npc_panel.h"
#include "client/ui/house_guide.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/house_fixture.h"
#include "tests/client/scenes/world/npc_screen_fixture.h"

namespace {

// Builds a successful reply; a null `house` stands for a player who owns none. `guide_seen` is set
// so that the guide stays shut unless a test erases the key.
Json reply_with(Json house, std::string text = "") {
    Json r{{"ok", true},
           {"prices", {{"house", 300}, {"rooms", {100, 150, 200}}, {"jeweler", 250}}},
           {"carried", 120},
           {"bank", 1000},
           {"house", std::move(house)},
           {"guide_seen", true}};
    // The key is left out altogether when there is no text, because the screen treats a reply with
    // a text as a change to the house.
    if (!text.empty()) r["text"] = text;
    return r;
}

class HousePanelTest : public NpcScreenTest {
  protected:
    // The base fixture goes up first and comes down last, so the table and the language are set on
    // top of it and the table is dropped before it ends.
    void SetUp() override {
        NpcScreenTest::SetUp();
        GameData::instance().housing = house_fixture::table();
        // The texts are checked as the players of the source language read them.
        Lang::instance().set_language("pt", false);
    }
    void TearDown() override {
        GameData::instance().reset();
        NpcScreenTest::TearDown();
    }
    // The panel in a mode, after its first "get" answered with `first`.
    HousePanel* open(const std::string& mode, Json first) {
        // The answer has to be scripted before the panel opens, since opening is what sends the
        // "get". The handler ignores the request and returns `first` for later actions too.
        script("house", [first](const Json&) { return first; });
        panel = HousePanel::open(parent, "casas_corretor", mode);
        EXPECT_TRUE(wait_calls("house", 1));
        return panel;
    }
    // Every text of the list, in order, and the names of its buttons.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        // A std::function is used because the lambda has to call itself for the children.
        std::function<void(Node*)> walk = [&](Node* n) {
            for (const auto& c : n->children()) {
                auto* ctl = dynamic_cast<Control*>(c.get());
                // Redrawing queues the old rows for deletion, and they can still hang in the tree;
                // without this test they would be listed beside the new ones. Skipping a hidden
                // control also skips everything below it.
                if (c->is_queued_for_deletion() || (ctl && !ctl->is_visible())) continue;
                // Buttons are written as "[name text]", so one comparison checks the price shown,
                // the name that find_child needs and the button's place among the labels.
                if (auto* b = dynamic_cast<Button*>(c.get()))
                    out.push_back("[" + b->name() + " " + b->text() + "]");
                else if (auto* l = dynamic_cast<Label*>(c.get()))
                    out.push_back(l->text());
                walk(c.get());
            }
        };
        walk(panel->list());
        return out;
    }
    HousePanel* panel = nullptr;
};

TEST_F(HousePanelTest, WithoutAHouseEveryLayoutHasABuyButtonAtTheHousePrice) {
    open("buy", reply_with(nullptr));
    // 120 carried plus 1000 in the bank make 1120, written with a dot for the thousands.
    EXPECT_EQ(panel->balance_label()->text(), "Mochila + banco: 1.120 cash");
    // "Segunda" has neither size nor text in the table: its brackets stay empty and its
    // description is still a label, with an empty string.
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Casa Teste (14 x 12)", "Uma casa.", "[Buy_lay 300 cash]",
                                        "Segunda ()", "", "[Buy_segunda 300 cash]"}));
    dynamic_cast<Button*>(panel->find_child("Buy_segunda"))->pressed.emit();
    ASSERT_TRUE(wait_calls("house", 2));
    // The bodies are compared whole, so an extra or missing field fails the test as well.
    EXPECT_EQ(bodies("house")[1], (Json{{"action", "buy"},
                                        {"layout", "segunda"},
                                        {"pay", "cash"},
                                        {"npc_id", "casas_corretor"}}));
    EXPECT_EQ(bodies("house")[0], (Json{{"action", "get"}, {"npc_id", "casas_corretor"}}));
}

TEST_F(HousePanelTest, WithAHouseTheOwnLayoutIsCheckedAndNothingIsForSale) {
    // Owning one layout takes the buy button away from the others too, and the closing line points
    // to the other mode.
    open("buy", reply_with(Json{{"layout", "lay"}, {"rooms", 0}}));
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Casa Teste (14 x 12)  sua casa", "Uma casa.", "Segunda ()", "",
                           "Você já tem uma casa. Para crescer, use Aumentar casa."}));
}

TEST_F(HousePanelTest, RoomsAreOfferedInOrderAndTheExtraRoomAtAnyTime) {
    // One room is owned, so room 2 is on offer at the second price, 150. Room 3 shows its price of
    // 200 but a hint in place of a button, and the extra room takes the separate "jeweler" price.
    open("expand", reply_with(Json{{"layout", "lay"}, {"rooms", 1}}));
    // The table names only two rooms: the others read "Cômodo".
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Cômodo 1: Quarto A", "Cômodo 2: Quarto B  (150 cash)",
                                        "[Room_2 150 cash]", "Cômodo 3: Cômodo  (200 cash)",
                                        "Compre o cômodo 2 antes.",
                                        "Cômodo extra: Cômodo  (250 cash)", "[Room_4 250 cash]"}));
    // Room numbers in button names and in the body count from 1, and the extra room is number 4
    // even while rooms 2 and 3 are unsold.
    dynamic_cast<Button*>(panel->find_child("Room_4"))->pressed.emit();
    ASSERT_TRUE(wait_calls("house", 2));
    EXPECT_EQ(
        bodies("house")[1],
        (Json{{"action", "expand"}, {"room", 4}, {"pay", "cash"}, {"npc_id", "casas_corretor"}}));
    // Replies are handed straight to the panel from here on, so no further call is needed to
    // redraw the list.
    panel->show_reply(reply_with(Json{{"layout", "lay"}, {"rooms", 3}, {"jeweler", true}}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Cômodo 1: Quarto A", "Cômodo 2: Quarto B",
                                                 "Cômodo 3: Cômodo", "Cômodo extra: Cômodo"}));
    panel->show_reply(reply_with(nullptr));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Compre a casa primeiro."}));
}

TEST_F(HousePanelTest, ChangedComesOnlyWithATextAndARefusalKeepsTheList) {
    open("expand", reply_with(Json{{"layout", "lay"}, {"rooms", 0}}));
    std::vector<Json> seen;
    panel->changed.connect(parent, [&seen](const Json& r) { seen.push_back(r); });
    const std::vector<std::string> before = texts();
    panel->show_reply(reply_with(Json{{"layout", "lay"}, {"rooms", 0}}));
    EXPECT_TRUE(seen.empty()) << "a reply without text changes nothing of the house";
    // A refusal carries no house and no prices. Drawing from it would empty the list and the
    // balance, so both are compared with what stood there before, and only the status line takes
    // the error.
    panel->show_reply(Json{{"ok", false}, {"error", "Dinheiro insuficiente."}});
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(panel->balance_label()->text(), "Mochila + banco: 1.120 cash");
    EXPECT_EQ(panel->status_label()->text(), "Dinheiro insuficiente.");
    EXPECT_TRUE(seen.empty());
    const Json bought = reply_with(Json{{"layout", "lay"}, {"rooms", 1}}, "Cômodo comprado!");
    panel->show_reply(bought);
    // The count is asserted before the element is read, and it also shows that the two earlier
    // replies emitted nothing.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], bought);
    EXPECT_EQ(panel->status_label()->text(), "Cômodo comprado!");
    EXPECT_EQ(texts()[0], "Cômodo 1: Quarto A");
}

// Inherits the table, the language and the reply helper, but talk() opens the conversation instead
// of the purchase screen: it fills `block` and leaves `panel` null, so the inherited texts() can't
// be used after it.
class NpcHouseBlockTest : public HousePanelTest {
  protected:
    NpcPanel* talk(Json answer) {
        // One kind whose only action is "house" is enough for the conversation to build the house
        // block.
        GameData::instance().npcs =
            Json::parse(R"({"kinds": {"corretor": {"title": "Corretor", "actions": ["house"]}}})");
        script("house", [answer](const Json&) { return answer; });
        ZoneNpc npc;
        npc.id = "casas_corretor";
        npc.kind = "corretor";
        npc.label = "Corretor";
        NpcPanel* p = NpcPanel::open(parent, npc);
        EXPECT_TRUE(wait_calls("house", 1));
        // The lookup gives null if the block was not built, so each test asserts `block` before
        // using it.
        block = dynamic_cast<NpcHouseBlock*>(p->find_child("HouseBlock"));
        return p;
    }
    bool guide_open() const { return parent->find_child("HouseGuide", false) != nullptr; }
    NpcHouseBlock* block = nullptr;
};

TEST_F(NpcHouseBlockTest, WithoutAHouseTheGuideOpensOnceUntilTheServerHasSeenIt) {
    Json r = reply_with(nullptr);
    // With the key gone and no house, the reply meets both conditions for opening the guide.
    r.erase("guide_seen");
    talk(r);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->info()->text(), "Você ainda não tem casa.");
    EXPECT_FALSE(block->enter_button()->is_visible());
    EXPECT_TRUE(guide_open());
    // Opening the guide reports itself through a second call, whose body holds only the action,
    // without the NPC's id.
    ASSERT_TRUE(wait_calls("house", 2));
    EXPECT_EQ(bodies("house")[1], (Json{{"action", "guide_seen"}}));
}

TEST_F(NpcHouseBlockTest, AHouseFillsTheLineShowsTheEntryAndAPurchaseUpdatesIt) {
    NpcPanel* p = talk(reply_with(Json{{"layout", "lay"}, {"rooms", 1}, {"jeweler", true}}));
    ASSERT_NE(block, nullptr);
    // One of three rooms is owned, and the extra room is not part of that count: it adds its own
    // ending to the line.
    EXPECT_EQ(block->info()->text(), "Sua casa: Casa Teste · cômodos: 1/3 · Joalheiro");
    EXPECT_TRUE(block->enter_button()->is_visible());
    EXPECT_FALSE(guide_open());
    // The purchase screen opens over the conversation and its purchases reach the line.
    dynamic_cast<Button*>(p->find_child("House_expand"))->pressed.emit();
    // The purchase screen is a child of `parent`, not of the conversation, so it is looked up
    // there.
    auto* buy = dynamic_cast<HousePanel*>(parent->find_child("HousePanel", false));
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->mode(), "expand");
    // This reply has a text, so it travels through `changed` to the block. The table doesn't know
    // the layout "sumida", so the line falls back to the id, and without "jeweler" the ending
    // disappears.
    buy->show_reply(reply_with(Json{{"layout", "sumida"}, {"rooms", 2}}, "Cômodo comprado!"));
    EXPECT_EQ(block->info()->text(), "Sua casa: sumida · cômodos: 2/3");
}

TEST_F(NpcHouseBlockTest, ARefusedReplyChangesNothingAndOpensNoGuide) {
    talk(Json{{"ok", false}, {"error", "Sem sessão."}});
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->info()->text(), "");
    EXPECT_FALSE(block->enter_button()->is_visible());
    EXPECT_FALSE(guide_open());
    // The wait gives an unwanted second call, such as "guide_seen", time to show up before the
    // calls are counted.
    settle(200);
    EXPECT_EQ(bodies("house").size(), 1u);
}

}  // namespace
