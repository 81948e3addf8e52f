// The stand-in's merchants and market on local runs: purchases and sales move the character's
// money and bag rows, listings leave the bag, a cancel returns them to the storage, and a sale
// between two players pays the seller's bank less the city's tax.
#include <gtest/gtest.h>

#include <string>

#include "client/core/records/inventory_entry.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tools/standin_server/local_bag.h"
#include "tools/standin_server/local_market.h"
#include "tools/standin_server/local_shop.h"
#include "tests/standin/standin_server.h"

namespace {

class LocalMarketTest : public WorldScreenTest {
  protected:
    void SetUp() override {
        // The base must be set up first, since sign_in, account, net and local all come from it.
        WorldScreenTest::SetUp();
        sign_in();
        // The name is put in the draft before create_in_city runs; it comes back later as the
        // listing's seller_name.
        account->draft["name"] = "Ana";
        ASSERT_TRUE(jbool(await(account->create_in_city("porto")), "ok"));
        // This id is the key for both the wallet and the bag rows of the character.
        user = net->session->user_id();
        ASSERT_TRUE(local.characters().add_cash(user, 500));
    }
    Json call(const std::string& id, Json body = Json::object()) {
        return await(net->call_rpc(id, std::move(body)));
    }
    StandinCharacters::Wallet wallet() {
        // A missing wallet reads as -1 in both purses, a value that fails the comparisons below
        // instead of looking like an empty purse.
        return local.characters().wallet(user).value_or(StandinCharacters::Wallet{-1, -1});
    }
    // The row of that item in that place, or an empty record.
    Json row(const std::string& item, const std::string& where) {
        // Returns the first match only, as a copy. When an item lies in two rows of the same
        // place, the second is not seen, and the market test below relies on that.
        for (const Json& r : local.bag().rows(user)) {
            const InventoryEntry e(r);
            if (e.item_id() == item && e.location() == where) return r;
        }
        return Json::object();
    }
    std::string user;
};

}  // namespace

TEST_F(LocalMarketTest, TheMerchantSellsFromTheTableAndBuysTheBagsRowsForTheBank) {
    const Json shop = call("npc_shop", Json{{"npc_id", "cidade_mercador"}});
    ASSERT_TRUE(jbool(shop, "ok"));
    // The default of -1 tells a missing field from a real balance of 0.
    EXPECT_EQ(jint(shop, "bank_coins", -1), 0);
    bool story_item = false, stew = false;
    for (const Json& s : jarr(shop, "stock")) {
        story_item |= jstr(s, "item_id") == "carta_lacrada";
        // The id and the price must match on the same stock row; |= keeps a match found earlier in
        // the loop.
        stew |= jstr(s, "item_id") == "ensopado" && jint(s, "price_coins") == 25;
    }
    EXPECT_FALSE(story_item);
    EXPECT_TRUE(stew);
    // Worn rows and story items are not offered.
    for (const Json& o : jarr(shop, "offers")) {
        EXPECT_NE(jstr(o, "item_id"), "pistola_9mm");
        EXPECT_NE(jstr(o, "item_id"), "carta_lacrada");
    }

    // Amounts are compared with this snapshot, so the test does not depend on the starting
    // balance.
    const auto before = wallet();
    EXPECT_TRUE(
        jbool(call("npc_buy", Json{{"npc_id", "m"}, {"item_id", "ensopado"}, {"qty", 1}}), "ok"));
    // The merchant is paid from the carried cash, not from the bank.
    EXPECT_EQ(wallet().carried, before.carried - 25);
    EXPECT_EQ(jint(row("ensopado", "bag"), "qty"), 1);
    // Bandages pile up in their row.
    ASSERT_TRUE(jbool(call("npc_buy", Json{{"npc_id", "m"}, {"item_id", "bandagem"}}), "ok"));
    // No qty was sent, so one was bought: the 12 of the starting row became 13.
    EXPECT_EQ(jint(row("bandagem", "bag"), "qty"), 13);

    // Sales name the row by its id, not by the item. The default of -1 stands for a row that was
    // not found.
    const int64_t hides = jint(row("couro", "bag"), "id", -1);
    const Json sold = call("npc_sell", Json{{"npc_id", "m"}, {"inventory_id", hides}, {"qty", 3}});
    ASSERT_TRUE(jbool(sold, "ok"));
    EXPECT_EQ(jint(row("couro", "bag"), "qty"), 2);
    // Three hides at 12 each put 36 in the bank; the carried cash is not where sales are paid.
    EXPECT_EQ(wallet().bank, before.bank + 3 * 12);
    EXPECT_FALSE(jbool(call("npc_buy", Json{{"item_id", "carta_lacrada"}}), "ok"));
}

TEST_F(LocalMarketTest, AListingLeavesTheBagACancelReturnsItToTheStorageAndSeedsSell) {
    const Json search = call("market_search");
    // Two listings stand in the book before the player has offered anything.
    ASSERT_EQ(jarr(search, "listings").size(), 2u);
    EXPECT_EQ(jint(search, "tax_pct"), LocalMarket::TAX_PCT);

    // The bag starts with five hides. Offering all five empties the row, so the row itself
    // disappears.
    const int64_t hides = jint(row("couro", "bag"), "id", -1);
    ASSERT_TRUE(jbool(
        call("market_sell", Json{{"inventory_id", hides}, {"qty", 5}, {"unit_price_coins", 1000}}),
        "ok"));
    EXPECT_TRUE(row("couro", "bag").empty());
    // Row 9 holds the twelve bandages, so an offer of 99 is more than the row has and is refused.
    EXPECT_FALSE(
        jbool(call("market_sell", Json{{"inventory_id", 9}, {"qty", 99}, {"unit_price_coins", 5}}),
              "ok"));
    const Json mine = call("market_my_listings");
    ASSERT_EQ(jarr(mine, "listings").size(), 1u);
    const Json listing = jarr(mine, "listings")[0];
    EXPECT_EQ(jstr(listing, "status"), "open");
    EXPECT_EQ(jstr(listing, "seller_name"), "Ana");
    // The seller cannot buy the listing they put up.
    EXPECT_FALSE(jbool(call("market_buy", Json{{"listing_id", jint(listing, "id")}}), "ok"));
    ASSERT_TRUE(jbool(call("market_cancel", Json{{"listing_id", jint(listing, "id")}}), "ok"));
    // The five hides come back whole, to the storage and not to the bag they left.
    EXPECT_EQ(jint(row("couro", "storage"), "qty"), 5);
    // A cancelled listing stays in the seller's own list with its new status instead of being
    // removed.
    EXPECT_EQ(jstr(jarr(call("market_my_listings"), "listings")[0], "status"), "cancelled");

    // A seeded seller's bandage costs the carried cash and lands in the bag.
    const auto before = wallet();
    const Json bought = call("market_buy", Json{{"listing_id", 1}, {"qty", 1}});
    ASSERT_TRUE(jbool(bought, "ok"));
    // The price is taken from the reply, so the test holds whatever the seeded listing costs.
    EXPECT_EQ(wallet().carried, before.carried - jint(bought, "paid_coins"));
    // A merchant's bandage joins the stack, but a market one does not. The row helper finds the
    // untouched stack of 12 first.
    EXPECT_EQ(jint(row("bandagem", "bag"), "qty"), 12);  // a new row of one beside the stack
    const Json history = call("market_price_history", Json{{"item_id", "bandagem"}});
    EXPECT_EQ(jarr(history, "last").size(), 3u);
    EXPECT_EQ(jint(history, "reference_coins"), LocalShop::PRICE_PER_TIER);
}

// Works on the market object itself, without a client or a session, because it needs two users at
// once.
TEST(LocalMarketBook, ASaleBetweenTwoPlayersPaysTheSellersBankLessTheTax) {
    StandinServer server;
    StandinCharacters characters;
    // The records have no bank field, so each bank starts at 0 and the seller's later balance is
    // the payment alone.
    const auto make = [&](const char* user, const char* name) {
        characters.set_character(
            user,
            Json{{"id", std::string("c-") + user}, {"name", name}, {"cash_carried_coins", 5000}});
    };
    make("u-ana", "Ana");
    make("u-bia", "Bia");
    LocalBag bag;
    // The shop and the market are built over the same bag and characters, so one sale shows in
    // both players' records.
    LocalShop shop(bag, characters);
    LocalMarket market(bag, characters, shop);
    const auto call = [&](const char* id, const char* user, Json body) {
        return market.answer(server, StandinServer::RpcCall{id, JsonIo::dump(body), user, user});
    };
    // Ana's bandages (row 9 of every new bag, twelve of them) go up at 1.000 each.
    ASSERT_TRUE(jbool(call("market_sell", "u-ana",
                           Json{{"inventory_id", 9}, {"qty", 2}, {"unit_price_coins", 1000}}),
                      "ok"));
    // New listings go to the end of the book, after the seeded ones, so the last entry is Ana's.
    const int64_t id = market.book().back().id;
    const Json bought = call("market_buy", "u-bia", Json{{"listing_id", id}, {"qty", 1}});
    ASSERT_TRUE(jbool(bought, "ok"));
    EXPECT_EQ(jint(bought, "paid_coins"), 1000);
    EXPECT_EQ(characters.wallet("u-bia")->carried, 4000);
    // The buyer pays the full 1000 and the tax comes out of the seller's side. Multiplying before
    // dividing matters with whole numbers: at a rate of 5, 1000 * 5 / 100 is 50, while 5 / 100
    // would already be 0.
    EXPECT_EQ(characters.wallet("u-ana")->bank, 1000 - 1000 * LocalMarket::TAX_PCT / 100);
    // One of the two is left, so the listing stays open with the smaller quantity.
    EXPECT_EQ(market.book().back().qty, 1);
    EXPECT_EQ(market.book().back().status, "open");
    // Without a qty this purchase takes the one that remains, which closes the listing.
    ASSERT_TRUE(jbool(call("market_buy", "u-bia", Json{{"listing_id", id}}), "ok"));
    EXPECT_EQ(market.book().back().status, "sold");
    // A sold listing is still in the book but can no longer be bought.
    EXPECT_FALSE(jbool(call("market_buy", "u-bia", Json{{"listing_id", id}}), "ok"));
    // A call name the market does not know is answered with ok false.
    EXPECT_FALSE(jbool(call("market_nothing", "u-bia", Json::object()), "ok"));
}
