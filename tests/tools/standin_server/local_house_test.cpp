// The stand-in's houses: the offer, a purchase paid from the bag and then the bank, rooms only
// in order and the extra room at any time, refusals that take no money, the guide's seen flag,
// and the tile inside the house beside its exit where an entry arrives.
#include "tools/standin_server/local_house.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/io/vfs.h"
#include "tests/standin/standin_characters.h"
#include "veldrun/build_settings.h"

namespace {

constexpr const char* USER = "u1";

class LocalHouseTest : public testing::Test {
  protected:
    LocalHouseTest() : _old(Vfs::instance().data_root()) {
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        characters.set_character(USER, Json{{"id", "c1"},
                                            {"name", "Ana"},
                                            {"cash_carried_coins", 250},
                                            {"cash_bank_coins", 500}});
        house = std::make_unique<LocalHouse>(characters);
    }
    ~LocalHouseTest() override { Vfs::instance().set_data_root(_old); }

    Json call(Json body) { return house->call(USER, body); }

    StandinCharacters characters;
    std::unique_ptr<LocalHouse> house;

  private:
    std::filesystem::path _old;
};

TEST_F(LocalHouseTest, ABoughtHouseIsPaidFromTheBagFirstAndGrowsRoomByRoom) {
    const Json offer = call({{"action", "get"}});
    EXPECT_TRUE(jbool(offer, "ok"));
    EXPECT_TRUE(jget(offer, "house").is_null());
    EXPECT_EQ(jint(jobj(offer, "prices"), "house"), LocalHouse::HOUSE_PRICE);
    EXPECT_FALSE(jbool(offer, "guide_seen"));

    const Json bought = call({{"action", "buy"}, {"layout", "casa_simples"}, {"pay", "cash"}});
    ASSERT_TRUE(jbool(bought, "ok")) << jstr(bought, "error");
    EXPECT_EQ(jstr(bought, "text"), "Casa comprada!");
    EXPECT_EQ(jint(bought, "carried"), 0);
    EXPECT_EQ(jint(bought, "bank"), 750 - LocalHouse::HOUSE_PRICE);
    EXPECT_EQ(jstr(jobj(bought, "house"), "layout"), "casa_simples");
    EXPECT_FALSE(jbool(call({{"action", "buy"}, {"layout", "casa_simples"}}), "ok"));

    // Room 2 before room 1 is refused and costs nothing; the extra room comes at any time.
    const Json early = call({{"action", "expand"}, {"room", 2}});
    EXPECT_FALSE(jbool(early, "ok"));
    EXPECT_EQ(characters.wallet(USER)->bank, 750 - LocalHouse::HOUSE_PRICE);
    EXPECT_TRUE(jbool(call({{"action", "expand"}, {"room", 4}}), "ok"));
    EXPECT_TRUE(jbool(call({{"action", "expand"}, {"room", 1}}), "ok"));
    const Json h = house->house(USER);
    EXPECT_EQ(jint(h, "rooms"), 1);
    EXPECT_TRUE(jbool(h, "jeweler"));
    EXPECT_FALSE(jbool(call({{"action", "expand"}, {"room", 4}}), "ok"));
    EXPECT_FALSE(jbool(call({{"action", "expand"}, {"room", 0}}), "ok"));
}

TEST_F(LocalHouseTest, RefusalsTakeNoMoney) {
    EXPECT_FALSE(jbool(call({{"action", "expand"}, {"room", 1}}), "ok")) << "no house yet";
    EXPECT_FALSE(jbool(call({{"action", "buy"}, {"layout", "castelo"}}), "ok"));
    characters.move_cash(USER, -250, -500);
    EXPECT_FALSE(jbool(call({{"action", "buy"}, {"layout", "casa_simples"}}), "ok"));
    EXPECT_TRUE(house->house(USER).empty());
    EXPECT_FALSE(jbool(call({{"action", "voar"}}), "ok"));
}

TEST_F(LocalHouseTest, TheGuideIsSeenOnceToldAndEntriesArriveInsideByTheExit) {
    EXPECT_TRUE(jbool(call({{"action", "guide_seen"}}), "ok"));
    EXPECT_TRUE(jbool(call({{"action", "get"}}), "guide_seen"));
    // The sample layout's exit is on the main room's left wall: one step right is inside.
    const auto [x, y] = house->entry_tile("casa_simples");
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(house->entry_tile("castelo"), (std::pair<int64_t, int64_t>{0, 0}));
}

}  // namespace
