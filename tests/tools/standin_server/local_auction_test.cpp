// The stand-in's auction house on local runs: the seeded list with its time-left spread, bids
// that take the bidder's carried cash and give the outbid player's back, the minimum bid, and
// creations that take the units out of the bag and list them among the player's own.
#include <gtest/gtest.h>

#include <string>

#include "client/core/records/inventory_entry.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tests/standin/standin_server.h"
#include "tools/standin_server/local_auction.h"
#include "tools/standin_server/local_bag.h"

namespace {

class LocalAuctionTest : public WorldScreenTest {
  protected:
    void SetUp() override {
        WorldScreenTest::SetUp();
        sign_in();
        account->draft["name"] = "Ana";
        // The character has to exist before cash can be added to its purse below.
        ASSERT_TRUE(jbool(await(account->create_in_city("porto")), "ok"));
        user = net->session->user_id();
        ASSERT_TRUE(local.characters().add_cash(user, 500));
    }
    // Sends one request and waits for its reply; a refusal comes back as a reply whose "ok" is
    // false.
    Json call(const std::string& id, Json body = Json::object()) {
        return await(net->call_rpc(id, std::move(body)));
    }
    // Gives -1 when the user has no wallet, which cannot be mistaken for an empty purse.
    int64_t carried() {
        const auto w = local.characters().wallet(user);
        return w ? w->carried : -1;
    }
    // The pointer leads into the given list, so the reply that holds the list must outlive it. An
    // id that is not there gives null, and the tests assert on that before they read the entry.
    static const Json* with_id(const Json& list, int64_t id) {
        for (const Json& a : list)
            if (jint(a, "id", -1) == id) return &a;
        return nullptr;
    }
    std::string user;
};

}  // namespace

TEST_F(LocalAuctionTest, TheSeededListHasAnAuctionWithoutBidsOthersWithBidsAndTheFigures) {
    const Json list = call("auction_list");
    ASSERT_TRUE(jbool(list, "ok"));
    EXPECT_EQ(jint(list, "days"), LocalAuction::DAYS);
    EXPECT_EQ(jint(list, "tax_pct"), LocalAuction::TAX_PCT);
    // The default of -1 keeps a missing field from passing as a purse of 0.
    EXPECT_EQ(jint(list, "carried_coins", -1), carried());
    EXPECT_TRUE(jarr(list, "mine").empty());
    const Json* fresh = with_id(jarr(list, "open"), 1);
    ASSERT_NE(fresh, nullptr);
    // Without bids the current bid is null, not 0, and the lowest bid allowed is the start price
    // itself.
    EXPECT_TRUE(jget(*fresh, "bid_coins").is_null());
    EXPECT_EQ(jint(*fresh, "min_bid"), jint(*fresh, "start_coins"));
    // 86400 seconds are one day, so this auction has more than a day left.
    EXPECT_GT(jint(*fresh, "ends_in_s"), 86400);
    const Json* bid = with_id(jarr(list, "open"), 2);
    ASSERT_NE(bid, nullptr);
    EXPECT_GT(jint(*bid, "bids"), 0);
    // Once there is a bid, matching it is not enough: the minimum lies above it.
    EXPECT_GT(jint(*bid, "min_bid"), jint(*bid, "bid_coins"));
}

TEST_F(LocalAuctionTest, BidsTakeCarriedCashAndRefuseTooLittleTwiceLeadingOrTooMuch) {
    const int64_t before = carried();
    // Three refusals, each for one reason: 119 is one coin below the 120 accepted further down,
    // 100000 is more than the purse holds, and 99 names no auction. None of them may touch the
    // cash.
    EXPECT_FALSE(jbool(call("auction_bid", Json{{"auction_id", 1}, {"coins", 119}}), "ok"));
    EXPECT_FALSE(jbool(call("auction_bid", Json{{"auction_id", 1}, {"coins", 100000}}), "ok"));
    EXPECT_FALSE(jbool(call("auction_bid", Json{{"auction_id", 99}, {"coins", 500}}), "ok"));
    EXPECT_EQ(carried(), before);
    const Json won = call("auction_bid", Json{{"auction_id", 1}, {"coins", 120}});
    ASSERT_TRUE(jbool(won, "ok")) << jstr(won, "error");
    EXPECT_FALSE(jstr(won, "text").empty());
    EXPECT_EQ(carried(), before - 120);
    EXPECT_EQ(jint(won, "carried_coins"), before - 120);
    // "mine" also lists auctions the player has bid on, not just those the player created.
    const Json* mine = with_id(jarr(won, "mine"), 1);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(jbool(*mine, "leading"));
    EXPECT_EQ(jstr(*mine, "bidder_name"), "Ana");
    EXPECT_EQ(jint(*mine, "bids"), 1);
    // At least 380 of the 500 added coins are left, so 200 is covered; the bid is refused because
    // Ana already leads.
    EXPECT_FALSE(jbool(call("auction_bid", Json{{"auction_id", 1}, {"coins", 200}}), "ok"));
    EXPECT_EQ(carried(), before - 120);
}

TEST_F(LocalAuctionTest, ACreationTakesTheUnitsFromTheBagAndListsThemAsThePlayersOwn) {
    int64_t leather = -1;
    // Row ids are handed out by the bag, so the leather's id is looked up by item. The -1 stays if
    // there is none, and the assert below stops the test.
    for (const Json& r : local.bag().rows(user))
        if (InventoryEntry(r).item_id() == "couro") leather = InventoryEntry(r).id();
    ASSERT_GT(leather, 0);
    EXPECT_FALSE(jbool(
        call("auction_create", Json{{"inventory_id", leather}, {"qty", 99}, {"start_coins", 5}}),
        "ok"));
    EXPECT_FALSE(jbool(
        call("auction_create", Json{{"inventory_id", leather}, {"qty", 2}, {"start_coins", 0}}),
        "ok"));
    // The two requests above fail on the amount and on the start price; this one differs from them
    // only in having both valid.
    const Json made =
        call("auction_create", Json{{"inventory_id", leather}, {"qty", 2}, {"start_coins", 50}});
    ASSERT_TRUE(jbool(made, "ok")) << jstr(made, "error");
    // No bid was placed in this test, so the new auction is the only entry, and its own "mine"
    // flag marks the player as the seller.
    ASSERT_EQ(jarr(made, "mine").size(), 1u);
    const Json& own = jarr(made, "mine")[0];
    EXPECT_TRUE(jbool(own, "mine"));
    EXPECT_EQ(jint(own, "qty"), 2);
    // Two seconds of slack cover the time between creating the auction and building the reply.
    EXPECT_NEAR(jint(own, "ends_in_s"), LocalAuction::DAYS * 86400, 2);
    for (const Json& r : local.bag().rows(user)) {
        if (InventoryEntry(r).id() == leather) {
            // The stack began with 5 and 2 were listed, which leaves 3. Had a refused request
            // taken units, the number would be lower.
            EXPECT_EQ(InventoryEntry(r).qty(), 3);
        }
    }
    // The seller cannot bid on it.
    EXPECT_FALSE(
        jbool(call("auction_bid", Json{{"auction_id", jint(own, "id")}, {"coins", 50}}), "ok"));
}
