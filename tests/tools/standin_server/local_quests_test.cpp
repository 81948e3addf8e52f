// The stand-in's quests: the board's maximum, turn-ins that take from the bag and pay the
// purse, and the production line delivered a part at a time.
#include "tools/standin_server/local_quests.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/io/vfs.h"
#include "tests/standin/standin_characters.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin_server/local_bag.h"
#include "veldrun/build_settings.h"

namespace {

// The bag rows, the wallet and the calls in these tests all go by this one user id.
constexpr const char* USER = "u-ana";

// Calls the quest code directly instead of through a client, with a character whose two purses
// start at 0, so any balance seen later is a reward. The characters and the bag are shared with
// LocalQuests, which lets a test check what a turn-in took and paid.
class LocalQuestsTest : public StandinFixture {
  protected:
    // The old root is saved before the new one is set. The bag and the quests are created in the
    // body, through pointers, because plain members would be built before the root points at the
    // source tree.
    LocalQuestsTest() : _old(Vfs::instance().data_root()) {
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        bag = std::make_unique<LocalBag>();
        quests = std::make_unique<LocalQuests>(characters, *bag);
        quests->install(*server, "m");
        characters.set_character(
            USER,
            Json{{"id", "c1"}, {"name", "Ana"}, {"cash_carried_coins", 0}, {"cash_bank_coins", 0}});
    }
    // The Vfs is one instance for the whole process, so the old root has to be put back for the
    // tests that follow.
    ~LocalQuestsTest() override { Vfs::instance().set_data_root(_old); }

    // Ids that start with "quest" go to the board and the others to the missions. The id is also
    // written into the body as _call, so the parameter is taken by value.
    Json call(const char* id, Json body = Json::object()) {
        body["_call"] = id;
        return std::string(id).starts_with("quest") ? quests->board(USER, body)
                                                    : quests->missions(USER, body);
    }
    // Sums across rows, since an item can lie in several. Rows outside the bag are left out, and a
    // row without a qty counts as one.
    int64_t in_bag(const std::string& item) {
        int64_t n = 0;
        for (const Json& r : bag->rows(USER))
            if (jstr(r, "item_id") == item && jstr(r, "location") == "bag") n += jint(r, "qty", 1);
        return n;
    }
    int64_t carried() { return characters.wallet(USER)->carried; }

    StandinCharacters characters;
    std::unique_ptr<LocalBag> bag;
    std::unique_ptr<LocalQuests> quests;

  private:
    std::filesystem::path _old;
};

TEST_F(LocalQuestsTest, TheBoardStopsAtItsMaximumAndADeliveryTakesTheItemsAndPays) {
    for (const char* offer : {"o_couro", "o_ratos", "o_sal"})
        EXPECT_TRUE(jbool(call("quest_accept", {{"offer_id", offer}}), "ok")) << offer;
    // Three quests are active, which is the maximum, so the fourth offer is refused and stays on
    // the board.
    const Json full = call("quest_accept", {{"offer_id", "o_lobos"}});
    EXPECT_FALSE(jbool(full, "ok"));
    const Json board = call("quest_board");
    ASSERT_EQ(jarr(board, "active").size(), 3u);
    EXPECT_EQ(jarr(board, "offers").size(), 1u);

    const int64_t leather = in_bag("couro");
    // The active list keeps the order of acceptance, so index 0 is the leather delivery, which
    // takes 3 and pays 80.
    const int64_t id = jint(jarr(board, "active")[0], "id");
    const Json done = call("quest_turn_in", {{"quest_id", id}});
    ASSERT_TRUE(jbool(done, "ok")) << JsonIo::dump(done);
    EXPECT_EQ(in_bag("couro"), leather - 3);
    EXPECT_EQ(carried(), 80);
    // An unfinished hunt is refused and stays.
    const int64_t hunt = jint(jarr(done, "active")[0], "id");
    EXPECT_FALSE(jbool(call("quest_turn_in", {{"quest_id", hunt}}), "ok"));
    EXPECT_TRUE(jbool(call("quest_abandon", {{"quest_id", hunt}}), "ok"));
    // The abandoned hunt is offered again but the delivered quest is not: the one offer left
    // before plus one makes two.
    EXPECT_EQ(jarr(call("quest_board"), "offers").size(), 2u);
}

TEST_F(LocalQuestsTest, AProductionLineTakesAPartAtATimeAndPaysOnTheLastPart) {
    const Json body{{"npc_id", "cidade_ferreiro"}, {"line_id", "forja_tabuas"}};
    ASSERT_TRUE(jbool(call("mission_accept", body), "ok"));
    const int64_t boards = in_bag("tabua");
    ASSERT_EQ(boards, 6);
    // A copy, so that body keeps no qty and can be sent again below to mean whatever is still
    // owed.
    Json part = body;
    part["qty"] = 4;
    Json reply = call("mission_turn_in", part);
    ASSERT_TRUE(jbool(reply, "ok"));
    // Six boards less the four delivered. The part is taken at once, though nothing is paid yet.
    EXPECT_EQ(in_bag("tabua"), 2);
    EXPECT_EQ(carried(), 0);
    bag->add(USER, Json{{"item_id", "tabua"}, {"qty", 20}, {"location", "bag"}});
    reply = call("mission_turn_in", body);
    ASSERT_TRUE(jbool(reply, "ok"));
    // The line needs ten boards. Four were delivered, so of the 2 + 20 = 22 in the bag only the
    // missing six are taken, which leaves 16.
    EXPECT_EQ(in_bag("tabua"), 16);
    EXPECT_EQ(carried(), 200);
    for (const Json& l : jarr(reply, "lines"))
        if (jstr(l, "line_id") == "forja_tabuas") {
            // Two deliveries but one finished line: done counts completions, not parts.
            EXPECT_EQ(jint(l, "done"), 1);
        }
}

}  // namespace
