// The stand-in's city screen and daily tasks on local runs: a donation takes only plain units
// from the bag, never more than the work still takes, and credits the player; locked works and
// uncovered cash are refused without a change; the game-master tools see the same city; the
// collection task takes its items once, pays once and refuses an empty bag.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/vfs.h"
#include "tools/standin_server/bag_units.h"
#include "tools/standin_server/local_bag.h"
#include "tools/standin_server/local_cities.h"
#include "tools/standin_server/local_city_calls.h"
#include "tools/standin_server/local_daily.h"
#include "veldrun/build_settings.h"

namespace {

constexpr const char* USER = "u1";

const Json* project(const Json& reply, const std::string& id) {
    for (const Json& p : jarr(reply, "projects"))
        if (jstr(p, "id") == id) return &p;
    return nullptr;
}

// A missing work or material gives -1, which cannot be mistaken for a material with 0 units
// delivered.
int64_t delivered(const Json& reply, const std::string& work, const std::string& item) {
    const Json* p = project(reply, work);
    if (!p) return -1;
    for (const Json& m : jarr(*p, "materials"))
        if (jstr(m, "item_id") == item) return jint(m, "delivered", -1);
    return -1;
}

class LocalCityDailyTest : public testing::Test {
  protected:
    // The Vfs is one shared instance, so the old root is kept and put back by the destructor;
    // otherwise later tests in the process would read from this one. The members are built before
    // this body runs, so a constructor that reads data files would still see the old root.
    LocalCityDailyTest() : _old(Vfs::instance().data_root()) {
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        // The amounts below build on these: 300 coins carried and 70 in the bank.
        characters.set_character(USER, Json{{"id", "c1"},
                                            {"name", "Ana"},
                                            {"city_id", "porto_velho"},
                                            {"cash_carried_coins", 300},
                                            {"cash_bank_coins", 70}});
    }
    ~LocalCityDailyTest() override { Vfs::instance().set_data_root(_old); }

    int64_t plain(const std::string& item) { return BagUnits::count(bag.rows(USER), item); }
    // The wallet is dereferenced unchecked, so the character must be set first, as the constructor
    // does.
    int64_t carried() { return characters.wallet(USER)->carried; }

    StandinCharacters characters;
    LocalBag bag;
    LocalCities cities;
    // The city calls and the daily tasks share the characters and the bag declared above. Members
    // are built in declaration order, so these two have to stay below what they are given.
    LocalCityCalls city{cities, characters, bag};
    LocalDaily daily{characters, bag};

  private:
    std::string _old;
};

TEST_F(LocalCityDailyTest, DonatedMaterialsComeFromPlainBagUnitsUpToWhatTheWorkTakes) {
    const Json first = city.call("city_panel", USER, Json::object());
    ASSERT_TRUE(jbool(first, "ok"));
    EXPECT_EQ(jstr(first, "city_id"), "porto_velho");
    EXPECT_EQ(jint(first, "bank_coins"), 70);
    EXPECT_EQ(jint(first, "mine"), 0);
    EXPECT_TRUE(jarr(first, "top").empty());
    EXPECT_TRUE(jint(first, "daily_cap") > 0);
    // A new city starts with 3 hides already in the wall, which takes 8, so 5 are still open.
    EXPECT_EQ(delivered(first, "muralha", "couro"), 3);
    const int64_t hides = plain("couro");
    // The donation below must be limited by the work and not by the bag, which needs at least 5
    // plain hides.
    ASSERT_GE(hides, 5);

    // Asked for more than the 5 left: 5 go, the rest stays in the bag.
    const Json given = city.call("city_donate_items", USER,
                                 Json{{"project_id", "muralha"}, {"item_id", "couro"}, {"qty", 9}});
    ASSERT_TRUE(jbool(given, "ok")) << jstr(given, "error");
    EXPECT_EQ(delivered(given, "muralha", "couro"), 8);
    EXPECT_EQ(plain("couro"), hides - 5);
    // Points follow the 5 units taken, not the 9 asked for.
    EXPECT_EQ(jint(given, "mine"), 5 * LocalCities::POINTS_PER_UNIT);
    ASSERT_EQ(jarr(given, "top").size(), 1u);
    EXPECT_EQ(jstr(jarr(given, "top")[0], "name"), "Ana");
    EXPECT_FALSE(jstr(given, "text").empty());

    struct Refused {
        const char* why;
        Json body;
    };
    // The first case relies on the donation above having filled the wall's 8 hides. The others
    // each break a different condition, and the bag is checked once after the whole list.
    for (const Refused& c : std::initializer_list<Refused>{
             {"nothing left", Json{{"project_id", "muralha"}, {"item_id", "couro"}, {"qty", 1}}},
             {"locked", Json{{"project_id", "torre"}, {"item_id", "sucata"}, {"qty", 1}}},
             {"built", Json{{"project_id", "mercado"}, {"item_id", "tabua"}, {"qty", 1}}},
             {"no such work", Json{{"project_id", "x"}, {"item_id", "tabua"}, {"qty", 1}}},
             {"not a material", Json{{"project_id", "muralha"}, {"item_id", "sal"}, {"qty", 1}}},
             // The only iron of a new bag is of a rarity: not a plain unit.
             {"only a rare one",
              Json{{"project_id", "muralha"}, {"item_id", "barra_ferro"}, {"qty", 1}}},
             {"zero", Json{{"project_id", "muralha"}, {"item_id", "tabua"}, {"qty", 0}}},
         }) {
        SCOPED_TRACE(c.why);
        const Json r = city.call("city_donate_items", USER, c.body);
        EXPECT_FALSE(jbool(r, "ok"));
        EXPECT_FALSE(jstr(r, "error").empty());
    }
    EXPECT_EQ(plain("couro"), hides - 5);
    // A row that reaches zero leaves the bag. With exactly 5 hides at the start their row is gone
    // and the bag is one row shorter than the seed; with more, the row count is unchanged.
    EXPECT_EQ(bag.rows(USER).size(), LocalBag::seed().size() - (hides == 5 ? 1 : 0));
    // The game-master tools read the very same works.
    EXPECT_EQ(jint(cities.panel("porto_velho"), "prosperity"),
              jint(first, "prosperity") + 5 * LocalCities::POINTS_PER_UNIT);
}

TEST_F(LocalCityDailyTest, CoinsGoFromThePurseIntoTheCofferAndUncoveredAmountsChangeNothing) {
    const Json before = city.call("city_panel", USER, Json::object());
    const Json given = city.call("city_donate_coins", USER, Json{{"coins", 100}});
    ASSERT_TRUE(jbool(given, "ok"));
    // The 100 coins leave the carried cash: 300 - 100 = 200.
    EXPECT_EQ(carried(), 200);
    EXPECT_EQ(jint(given, "treasury_coins"), jint(before, "treasury_coins") + 100);
    // Coins count one for one towards the player's own contribution, unlike items, which are
    // multiplied by POINTS_PER_UNIT.
    EXPECT_EQ(jint(given, "mine"), 100);
    // 200 coins are still carried, so 201 is one too many. The 70 in the bank do not help, though
    // together they would cover it. The casts give the braced list a single element type, which
    // the loop needs.
    for (int64_t coins : {int64_t(0), int64_t(-5), int64_t(201), LocalCities::MAX_AMOUNT + 1}) {
        SCOPED_TRACE(coins);
        EXPECT_FALSE(jbool(city.call("city_donate_coins", USER, Json{{"coins", coins}}), "ok"));
    }
    EXPECT_EQ(carried(), 200);
    // The coffer is read again through a fresh panel call, so a refusal that still credited the
    // city would show here.
    EXPECT_EQ(jint(city.call("city_panel", USER, Json::object()), "treasury_coins"),
              jint(given, "treasury_coins"));
}

TEST_F(LocalCityDailyTest, TheCollectionTakesItsItemsOncePaysOnceAndNeedsThemInTheBag) {
    const Json today = daily.call("daily_get", USER, Json::object());
    ASSERT_TRUE(jbool(today, "ok"));
    const Json* collection = nullptr;
    for (const Json& t : jarr(today, "tasks"))
        if (jstr(t, "id") == "coleta") collection = &t;
    // The pointer is dereferenced next, so a missing task has to end the test here.
    ASSERT_NE(collection, nullptr);
    EXPECT_FALSE(jbool(*collection, "done"));
    EXPECT_EQ(jstr(*collection, "item_id"), LocalDaily::COLLECTION_ITEM);

    // The stock is read before the hand-in, so the checks below hold for whatever amount the seed
    // bag carries.
    const int64_t salt = plain(LocalDaily::COLLECTION_ITEM);
    const Json paid = daily.call("daily_deliver", USER, Json{{"npc_id", "cidade_guia"}});
    ASSERT_TRUE(jbool(paid, "ok")) << jstr(paid, "error");
    EXPECT_FALSE(jstr(paid, "text").empty());
    EXPECT_EQ(plain(LocalDaily::COLLECTION_ITEM), salt - LocalDaily::COLLECTION_QTY);
    // The reward goes to the carried cash, on top of the starting 300.
    EXPECT_EQ(carried(), 300 + LocalDaily::COLLECTION_CASH);
    bool done = false;
    // The flag is read from the new reply. The earlier list was taken before the hand-in and still
    // says not done.
    for (const Json& t : jarr(paid, "tasks"))
        if (jstr(t, "id") == "coleta") done = jbool(t, "done");
    EXPECT_TRUE(done);

    // Once a day: the second hand-in is refused and takes and pays nothing.
    EXPECT_FALSE(jbool(daily.call("daily_deliver", USER, Json::object()), "ok"));
    EXPECT_EQ(carried(), 300 + LocalDaily::COLLECTION_CASH);
    EXPECT_EQ(plain(LocalDaily::COLLECTION_ITEM), salt - LocalDaily::COLLECTION_QTY);

    // Another account without the items in its bag is refused and keeps its bag.
    characters.set_character("u2", Json{{"id", "c2"}, {"name", "Rui"}, {"cash_carried_coins", 0}});
    // A new bag starts with the seed rows, which include the collection item, so it has to be
    // emptied for this account.
    bag.edit("u2", [](Json& rows, int64_t&) { rows = Json::array(); });
    EXPECT_FALSE(jbool(daily.call("daily_deliver", "u2", Json::object()), "ok"));
    EXPECT_EQ(characters.wallet("u2")->carried, 0);
}

}  // namespace
