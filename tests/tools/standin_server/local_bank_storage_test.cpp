// The stand-in's bank and storages on local runs: the bank moves cash between the purse and
// the bank of the character's record and refuses what is not covered; the storages move rows
// to and from the character's bag, keep worn items out, mind their slots and the bag's, and
// refuse ids that name no storage.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/vfs.h"
#include "tools/standin_server/local_bag.h"
#include "tools/standin_server/local_bank.h"
#include "tools/standin_server/local_storage.h"
#include "veldrun/build_settings.h"

namespace {

constexpr const char* USER = "u1";

// Bank and storage are built on the same character records, and the storage also on the bag, so a
// test can compare a reply with the state behind it. The shared objects are declared first and so
// are destroyed after the two services that use them.
class LocalBankStorageTest : public testing::Test {
  protected:
    // The old data root is saved before the body replaces it and is restored by the destructor.
    LocalBankStorageTest() : _old(Vfs::instance().data_root()) {
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        characters = std::make_unique<StandinCharacters>();
        // The purse starts at 300 coins with an empty bank, the numbers from which the bank test
        // counts. The realm is what the storage reports back.
        characters->set_character(USER, Json{{"id", "c1"},
                                             {"name", "Ana"},
                                             {"cash_carried_coins", 300},
                                             {"cash_bank_coins", 0},
                                             {"realm", "sandbox"}});
        bag = std::make_unique<LocalBag>();
        bank = std::make_unique<LocalBank>(*characters);
        storage = std::make_unique<LocalStorage>(*bag, *characters);
    }
    ~LocalBankStorageTest() override { Vfs::instance().set_data_root(_old); }

    // A refusal is a normal reply with code 0 and "ok" false, so this helper expects code 0 for
    // good and bad requests alike. A payload that does not parse becomes an empty object.
    static Json reply(const StandinServer::Reply& r) {
        EXPECT_EQ(r.code, 0);
        return JsonIo::parse_object(r.payload).value_or(Json::object());
    }
    Json bank_call(const Json& body) { return reply(bank->call(USER, JsonIo::dump(body))); }
    // Requests go to the banker's warehouse unless the body names another storage in npc_id.
    Json store_call(const char* id, Json body) {
        if (!jhas(body, "npc_id")) body["npc_id"] = "cidade_banqueiro";
        return reply(storage->call(id, USER, JsonIo::dump(body)));
    }
    // The first loose bag row of that item.
    Json bag_row(const std::string& item) {
        // Worn rows of the same item are passed over, because only loose ones can be moved into a
        // storage.
        for (const Json& r : bag->rows(USER))
            if (jstr(r, "item_id") == item && jstr(r, "location") == "bag") return r;
        return Json();
    }

    std::unique_ptr<StandinCharacters> characters;
    std::unique_ptr<LocalBag> bag;
    std::unique_ptr<LocalBank> bank;
    std::unique_ptr<LocalStorage> storage;

  private:
    std::filesystem::path _old;
};

TEST_F(LocalBankStorageTest, TheBankMovesCashOfTheCharacterRecordAndRefusesTheUncovered) {
    // carried and bank are the balances expected after the request, whether it was accepted or
    // refused.
    struct Case {
        Json body;
        bool ok;
        int64_t carried, bank;
    };
    // The cases share one record, so their order matters. Depositing 50 of 300 leaves 250 and 50;
    // 251 and 51 are each one coin too many; withdrawing 20 gives 270 and 30. A request without
    // coins moves everything: 270 go in to make 300, a second deposit has nothing to move and is
    // refused, and a withdrawal brings all 300 back.
    for (const Case& c : std::initializer_list<Case>{
             {{{"action", "get"}}, true, 300, 0},
             {{{"action", "deposit"}, {"coins", 50}}, true, 250, 50},
             {{{"action", "deposit"}, {"coins", 251}}, false, 250, 50},
             {{{"action", "deposit"}, {"coins", 0}}, false, 250, 50},
             {{{"action", "withdraw"}, {"coins", 51}}, false, 250, 50},
             {{{"action", "withdraw"}, {"coins", 20}}, true, 270, 30},
             {{{"action", "deposit"}}, true, 0, 300},
             {{{"action", "deposit"}}, false, 0, 300},
             {{{"action", "withdraw"}}, true, 300, 0},
             {{{"action", "roubar"}}, false, 300, 0},
         }) {
        SCOPED_TRACE(JsonIo::dump(c.body));
        const Json r = bank_call(c.body);
        EXPECT_EQ(jbool(r, "ok"), c.ok);
        if (c.ok) {
            // The default of -1 tells a missing field from a balance of 0.
            EXPECT_EQ(jint(r, "carried", -1), c.carried);
            EXPECT_EQ(jint(r, "bank", -1), c.bank);
        } else {
            EXPECT_FALSE(jstr(r, "error").empty());
        }
        // The record "get_character" answers with holds the same balances.
        const Json me = *characters->character(USER);
        // This runs after refusals too, where the balances must still be those of the case before.
        EXPECT_EQ(jint(me, "cash_carried_coins"), c.carried);
        EXPECT_EQ(jint(me, "cash_bank_coins"), c.bank);
    }
    // An unknown user and a body that is not JSON are also answered with code 0 and a refusal.
    EXPECT_FALSE(jbool(reply(bank->call("nobody", R"({"action":"get"})")), "ok"));
    EXPECT_FALSE(jbool(reply(bank->call(USER, "not json")), "ok"));
}

TEST_F(LocalBankStorageTest, AStorageMovesWholeRowsAndPartsAndKeepsWornItemsOut) {
    Json r = store_call("storage_get", Json::object());
    ASSERT_TRUE(jbool(r, "ok"));
    EXPECT_TRUE(jarr(r, "storage").empty());
    EXPECT_EQ(jint(r, "storage_slots"), LocalStorage::WAREHOUSE_SLOTS);
    EXPECT_EQ(jint(r, "bag_slots"), LocalBag::BAG_SLOTS);
    EXPECT_EQ(jstr(r, "realm"), "sandbox");
    for (const Json& row : jarr(r, "bag"))
        EXPECT_EQ(jstr(row, "location"), "bag");
    // Counts the loose rows at the start; the later checks are relative to it, so they do not
    // depend on how many rows a new bag has.
    const size_t loose = jarr(r, "bag").size();

    // Part of a stack: the storage gets a new row, the bag keeps the rest.
    const Json arrows = bag_row("flecha");
    ASSERT_TRUE(arrows.is_object());
    r = store_call("storage_move",
                   {{"inventory_id", jint(arrows, "id")}, {"to", "storage"}, {"qty", 10}});
    ASSERT_TRUE(jbool(r, "ok")) << jstr(r, "error");
    ASSERT_EQ(jarr(r, "storage").size(), 1u);
    const Json part = jarr(r, "storage")[0];
    EXPECT_EQ(jint(part, "qty"), 10);
    // The row in the bag keeps its id and the part that was split off gets a new one.
    EXPECT_NE(jint(part, "id"), jint(arrows, "id"));
    EXPECT_EQ(jint(bag_row("flecha"), "qty"), jint(arrows, "qty") - 10);

    // Back whole, then more than there is, then a worn item: refused.
    r = store_call("storage_move", {{"inventory_id", jint(part, "id")}, {"to", "bag"}});
    ASSERT_TRUE(jbool(r, "ok"));
    EXPECT_TRUE(jarr(r, "storage").empty());
    // The ten arrows come back as a row of their own and are not merged into the old stack, hence
    // one row more than at the start.
    EXPECT_EQ(jarr(r, "bag").size(), loose + 1);
    // The old row is still ten short, so this asks for 11 more than it holds: with 30 arrows at
    // first, it has 20 and 31 are requested.
    r = store_call("storage_move", {{"inventory_id", jint(arrows, "id")},
                                    {"to", "storage"},
                                    {"qty", jint(arrows, "qty") + 1}});
    EXPECT_FALSE(jbool(r, "ok"));
    // Some worn row is enough here; the loop keeps the last one it finds.
    int64_t worn = -1;
    for (const Json& row : bag->rows(USER))
        if (jstr(row, "location") == "equipped") worn = jint(row, "id");
    ASSERT_GE(worn, 0);
    r = store_call("storage_move", {{"inventory_id", worn}, {"to", "storage"}});
    EXPECT_FALSE(jbool(r, "ok"));

    // Everything in and everything out; the other storage stays its own.
    r = store_call("storage_deposit_all", Json::object());
    ASSERT_TRUE(jbool(r, "ok"));
    // The reply lists just the loose rows, so the bag reads as empty although the worn items are
    // still on the character.
    EXPECT_TRUE(jarr(r, "bag").empty());
    EXPECT_EQ(jarr(r, "storage").size(), loose + 1);
    EXPECT_FALSE(jstr(r, "text").empty());
    // Contents are kept for each storage id: the house is empty while the warehouse holds all the
    // rows.
    EXPECT_TRUE(jarr(store_call("storage_get", {{"npc_id", "house:main"}}), "storage").empty());
    r = store_call("storage_take_all", Json::object());
    ASSERT_TRUE(jbool(r, "ok"));
    EXPECT_TRUE(jarr(r, "storage").empty());
    EXPECT_EQ(jarr(r, "bag").size(), loose + 1);
    // With nothing left to take, the request is refused and not answered as an empty success.
    EXPECT_FALSE(jbool(store_call("storage_take_all", Json::object()), "ok"));
}

TEST_F(LocalBankStorageTest, SlotsAreMindedAndOnlyStorageIdsAreTaken) {
    // A house chest of 20 slots takes what fits of the bag's rows and no more.
    for (int i = 0; i < 30; ++i)
        bag->add(USER, Json{{"item_id", "pedra"}, {"qty", 1}, {"location", "bag"}});
    // The 30 stones alone are more rows than the chest has slots. Filling it only in part still
    // counts as a success.
    Json r = store_call("storage_deposit_all", {{"npc_id", "house:r1"}});
    ASSERT_TRUE(jbool(r, "ok"));
    EXPECT_EQ(static_cast<int64_t>(jarr(r, "storage").size()), LocalStorage::HOUSE_SLOTS);
    // At least 10 of the 30 added rows did not fit, so the bag has a first row to try.
    const int64_t first = jint(jarr(r, "bag")[0], "id");
    // The row exists and is loose, so the full chest is what refuses it.
    r = store_call("storage_move",
                   {{"npc_id", "house:r1"}, {"inventory_id", first}, {"to", "storage"}});
    EXPECT_FALSE(jbool(r, "ok"));

    for (const char* id : {"house:main", "house:r0", "house:w3", "cidade_banqueiro"})
        EXPECT_TRUE(LocalStorage::valid_id(id)) << id;
    // The whole id has to match: "house:main2" starts like a good one and is still turned down, as
    // are an empty room name, numbers outside the accepted range, a path and a space.
    for (const char* id :
         {"", "house:", "house:x1", "house:r9", "house:r10", "../etc", "a b", "house:main2"})
        EXPECT_FALSE(LocalStorage::valid_id(id)) << id;
    // The request itself applies the same check, not just the helper.
    EXPECT_FALSE(jbool(store_call("storage_get", {{"npc_id", "house:r9"}}), "ok"));
    // "to" takes "storage" or "bag" in the moves above; another word is refused.
    EXPECT_FALSE(jbool(store_call("storage_move", {{"inventory_id", 1}, {"to", "chao"}}), "ok"));
}

}  // namespace
