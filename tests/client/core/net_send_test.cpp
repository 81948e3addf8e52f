// Every intention message with its exact body, byte for byte and key order included, and the
// rule that nothing goes out without a joined match.
#include <gtest/gtest.h>

#include <functional>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "tests/client/core/fake_socket.h"
#include "tests/support/test_loop.h"

namespace {

// Calls the sending methods of Net against a fake socket that records what it is given, with no
// server and no network. The set-up fills in by hand the two things sending depends on, a socket
// and a match id, and tests take one away to see that messages stop. Op codes come from the loaded
// GameData tables, on both the sending and the checking side. Incoming messages are simulated by
// passing them to handle_message directly.
class NetSend : public ::testing::Test {
  protected:
    // The pointer is taken after the reset, so it refers to the instance this test will use and
    // not to one left by an earlier test.
    void SetUp() override {
        GameData::instance().load();
        Net::reset();
        net = &Net::instance();
        fake = std::make_shared<FakeSocket>();
        // Net and the fixture share ownership, so the recorded messages can still be read after a
        // test makes net drop its socket.
        net->socket = fake;
        net->match_id = "m1.node1";
    }
    // Both singletons outlive the test, so a changed table or match id would reach the next one if
    // they were not reset.
    void TearDown() override {
        Net::reset();
        GameData::instance().reset();
    }

    TestLoop loop;
    Net* net = nullptr;
    std::shared_ptr<FakeSocket> fake;
};

// One row of the table below. The name is a key of the op code table and is looked up when the row
// runs. Several rows may share a name, because one op code carries different bodies.
struct SendCase {
    const char* name;
    // Receives the Net as an argument, so a row captures nothing from the fixture.
    std::function<void(Net&)> send;
    const char* body;
};

}  // namespace

// The rows run on the same Net one after another. Each must produce exactly one message with the
// current match id, the op code of its name and the given text, so a changed key, key order or
// default value shows up here.
TEST_F(NetSend, EveryOperationSendsItsExactBody) {
    // The way to say "none" differs by message. send_attack(-1) sends "i":null and send_equip(-1)
    // sends "inventory_id":null, but send_repair() sends an empty object, while send_repair(0)
    // keeps 0 as a real id. A craft without a count sends 1.
    const std::vector<SendCase> cases = {
        {"SAY", [](Net& n) { n.say("/convidar Ana"); }, R"({"text":"/convidar Ana"})"},
        {"STEP", [](Net& n) { n.send_step("e", 17); }, R"({"dir":"e","seq":17})"},
        {"ATTACK", [](Net& n) { n.send_attack(5); }, R"({"i":5})"},
        {"ATTACK", [](Net& n) { n.send_attack(-1); }, R"({"i":null})"},
        {"ATTACK", [](Net& n) { n.send_attack_player(3); }, R"({"p":3})"},
        {"GATHER",
         [](Net& n) {
             // The cell is split into x and y, and a negative coordinate keeps its sign.
             n.send_gather({4, -2});
         },
         R"({"x":4,"y":-2})"},
        {"GATHER", [](Net& n) { n.send_gather_stop(); }, R"({"stop":true})"},
        {"GROUP_INVITE", [](Net& n) { n.send_group_invite(8); }, R"({"i":8})"},
        {"GROUP_ANSWER", [](Net& n) { n.send_group_answer(false); }, R"({"accept":false})"},
        {"GROUP_LEAVE", [](Net& n) { n.send_group_leave(); }, R"({})"},
        {"DUEL_INVITE", [](Net& n) { n.send_duel_invite(2); }, R"({"i":2})"},
        {"DUEL_ANSWER", [](Net& n) { n.send_duel_answer(true); }, R"({"accept":true})"},
        {"TRADE_INVITE", [](Net& n) { n.send_trade_invite(9); }, R"({"i":9})"},
        {"TRADE_ANSWER", [](Net& n) { n.send_trade_answer(true); }, R"({"accept":true})"},
        {"TRADE_OFFER",
         [](Net& n) {
             // Each pair becomes a two-element array in the order given, so {11, 2} goes out as
             // [11,2]. An empty offer, in the next row, still carries both keys.
             n.send_trade_offer({{11, 2}, {40, 1}}, 250);
         },
         R"({"items":[[11,2],[40,1]],"coins":250})"},
        {"TRADE_OFFER", [](Net& n) { n.send_trade_offer({}, 0); }, R"({"items":[],"coins":0})"},
        {"TRADE_CONFIRM", [](Net& n) { n.send_trade_confirm(); }, R"({})"},
        {"TRADE_CANCEL", [](Net& n) { n.send_trade_cancel(); }, R"({})"},
        {"ABILITY", [](Net& n) { n.send_ability("golpe"); }, R"({"id":"golpe"})"},
        {"ABILITY_UP", [](Net& n) { n.send_ability_up("golpe"); }, R"({"id":"golpe"})"},
        {"CRAFT", [](Net& n) { n.send_craft("faca"); }, R"({"recipe_id":"faca","count":1})"},
        {"CRAFT", [](Net& n) { n.send_craft("faca", 5); }, R"({"recipe_id":"faca","count":5})"},
        {"CRAFT", [](Net& n) { n.send_station_tool("serra"); },
         R"({"recipe_id":"serra","count":1,"station_tool":true})"},
        {"CRAFT", [](Net& n) { n.send_craft_cancel(); }, R"({"cancel":true})"},
        {"USE_ITEM", [](Net& n) { n.send_use(31); }, R"({"inventory_id":31})"},
        {"USE_ITEM", [](Net& n) { n.send_kit_repair(31, 7); },
         R"({"inventory_id":31,"target_id":7})"},
        {"DISCARD", [](Net& n) { n.send_discard(12, 3); }, R"({"inventory_id":12,"qty":3})"},
        {"UPGRADE", [](Net& n) { n.send_upgrade(12); }, R"({"inventory_id":12})"},
        {"EQUIP", [](Net& n) { n.send_equip(12); }, R"({"inventory_id":12})"},
        {"EQUIP", [](Net& n) { n.send_equip(-1); }, R"({"inventory_id":null})"},
        {"EQUIP", [](Net& n) { n.send_unequip("mochila"); }, R"({"unequip":"mochila"})"},
        {"EQUIP", [](Net& n) { n.send_light_toggle(); }, R"({"light_toggle":true})"},
        {"REPAIR", [](Net& n) { n.send_repair(); }, R"({})"},
        {"REPAIR", [](Net& n) { n.send_repair(0); }, R"({"inventory_id":0})"},
        {"REPAIR", [](Net& n) { n.send_repair(14); }, R"({"inventory_id":14})"},
        {"CORPSE", [](Net& n) { n.send_corpse_open(5); }, R"({"action":"open","id":5})"},
        {"CORPSE", [](Net& n) { n.send_corpse_take(5, 0, true); },
         R"({"action":"take","id":5,"row":0,"coins":1})"},
        {"CORPSE", [](Net& n) { n.send_corpse_take(5, 2); },
         R"({"action":"take","id":5,"row":2,"coins":0})"},
        {"GROUND",
         [](Net& n) {
             // A positive quantity adds "qty" as the last key; compare the next two rows.
             n.send_ground_drop(12, {3, 4}, 1);
         },
         R"({"a":"drop","inventory_id":12,"x":3,"y":4,"qty":1})"},
        {"GROUND",
         [](Net& n) {
             // With no quantity given, the key is left out altogether instead of being sent as 0.
             n.send_ground_drop(12, {3, 4});
         },
         R"({"a":"drop","inventory_id":12,"x":3,"y":4})"},
        {"GROUND",
         [](Net& n) {
             // An explicit 0 gives the same body as leaving the quantity out.
             n.send_ground_drop(12, {3, 4}, 0);
         },
         R"({"a":"drop","inventory_id":12,"x":3,"y":4})"},
        {"GROUND", [](Net& n) { n.send_ground_take(77); }, R"({"a":"take","id":77})"},
        {"GROUND",
         [](Net& n) {
             n.send_ground_move(77, {9, 1});
         },
         R"({"a":"move","id":77,"x":9,"y":1})"},
        {"HOUSE",
         [](Net& n) {
             // The caller's object is the whole body and goes out unchanged, unlike send_house,
             // which builds its own and includes an empty npc_id when none is given.
             n.send_house_action(Json::parse(R"({"a":"place","slot":"bau","item":"bau_1"})"));
         },
         R"({"a":"place","slot":"bau","item":"bau_1"})"},
        {"HOUSE", [](Net& n) { n.send_house("enter", "npc_7"); },
         R"({"a":"enter","npc_id":"npc_7"})"},
        {"HOUSE", [](Net& n) { n.send_house("leave"); }, R"({"a":"leave","npc_id":""})"},
        {"DROPSHIP", [](Net& n) { n.send_dropship_pick(); }, R"({"a":"pick"})"},
        {"FIELD", [](Net& n) { n.send_field_rescue(); }, R"({"a":"rescue"})"},
        {"STORY", [](Net& n) { n.send_story_find(); }, R"({"a":"find"})"},
        {"STORY", [](Net& n) { n.send_story_use("radio"); }, R"({"a":"use","item":"radio"})"},
        {"NPC_ACTION", [](Net& n) { n.send_npc_action("npc_3", "elevator", "2"); },
         R"({"npc_id":"npc_3","action":"elevator","arg":"2"})"},
        {"NPC_ACTION", [](Net& n) { n.send_npc_action("", "tutorial_finish"); },
         R"({"npc_id":"","action":"tutorial_finish","arg":""})"},
        {"SET_ATTRS",
         [](Net& n) {
             // The object is wrapped under "attrs" with its keys in the order they were written.
             // Sorted keys would start with "def", so this row depends on a Json type that keeps
             // insertion order.
             n.send_set_attrs(Json::parse(R"({"str":3,"vit":2,"def":1,"spd":0,"int":4})"));
         },
         R"({"attrs":{"str":3,"vit":2,"def":1,"spd":0,"int":4}})"},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.body);
        // Without this, index 0 below would still be the first row's message.
        fake->sent.clear();
        c.send(*net);
        // Stops the test before sent[0] is read from an empty list.
        ASSERT_EQ(fake->sent.size(), 1u);
        EXPECT_EQ(fake->sent[0].match_id, "m1.node1");
        EXPECT_EQ(fake->sent[0].op_code, GameData::instance().opcode(c.name)) << c.name;
        // A name missing from the table gives -1 on both sides, so the comparison above would pass
        // for a misspelt name without this check.
        EXPECT_NE(fake->sent[0].op_code, -1) << c.name;
        EXPECT_EQ(fake->sent[0].data, c.body);
    }
}

// The check hangs on the inventory_changed signal, and the kind in the latest STORY message
// decides whether it is sent.
TEST_F(NetSend, StoryCheckGoesOutOnEveryInventoryChangeWhileTheStepIsCrafting) {
    const int64_t story = GameData::instance().opcode("STORY");
    const int64_t inv = GameData::instance().opcode("INVENTORY");
    net->handle_message(inv, R"({"items":[]})");
    EXPECT_TRUE(fake->sent.empty());  // no story yet
    net->handle_message(story, R"({"step":3,"kind":"craft"})");
    // This push changes the inventory and so raises the signal, which gives the first check. The
    // bare emit after it gives the second and shows that no INVENTORY message is needed.
    net->handle_message(inv, R"({"items":[{"id":1,"item_id":"faca"}]})");
    net->inventory_changed.emit();
    ASSERT_EQ(fake->sent.size(), 2u);
    EXPECT_EQ(fake->sent[0].op_code, story);
    EXPECT_EQ(fake->sent[0].data, R"({"a":"check"})");
    // The new kind switches the checks off, so the inventory change that follows leaves the count
    // at 2.
    net->handle_message(story, R"({"step":4,"kind":"talk"})");
    net->handle_message(inv, R"({"items":[]})");
    EXPECT_EQ(fake->sent.size(), 2u);
}

TEST_F(NetSend, NothingGoesOutWithoutAJoinedMatch) {
    // The socket stays in place, so the empty match id alone must hold the messages back.
    net->match_id.clear();
    net->send_step("n", 1);
    net->say("oi");
    EXPECT_TRUE(fake->sent.empty());
    // Joined again, then moved to another zone: the match is forgotten.
    net->match_id = "m1.node1";
    net->send_step("n", 1);
    // Handling the transfer clears the match id although the socket is still connected, so the
    // step and the attack after it go nowhere.
    net->handle_message(GameData::instance().opcode("ZONE_TRANSFER"), R"({"zone_id":"mina"})");
    net->send_step("n", 2);
    net->send_attack(4);
    // One message in all also shows that the two sends made before the match was joined were
    // dropped, not queued for later.
    ASSERT_EQ(fake->sent.size(), 1u);
    EXPECT_EQ(fake->sent[0].data, R"({"dir":"n","seq":1})");
    // No socket at all.
    net->match_id = "m2.node1";
    // A match id is set again at this point, so only the missing socket can stop the step. The
    // fixture's own pointer keeps the earlier record readable.
    net->socket.reset();
    net->send_step("n", 3);
    EXPECT_EQ(fake->sent.size(), 1u);
}

TEST_F(NetSend, ANameMissingFromTheProtocolTableGoesOutAsMinusOne) {
    // This edits the loaded table in memory; TearDown resets GameData, so other tests do not see
    // it.
    GameData::instance().protocol["opcodes"].erase("DISCARD");
    net->send_discard(1, 1);
    net->send_upgrade(1);
    ASSERT_EQ(fake->sent.size(), 2u);
    // The message is still sent with its op code as -1, and the next one, whose name is in the
    // table, is not affected.
    EXPECT_EQ(fake->sent[0].op_code, -1);
    EXPECT_EQ(fake->sent[1].op_code, GameData::instance().opcode("UPGRADE"));
}
