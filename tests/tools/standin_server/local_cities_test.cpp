// The stand-in's cities: each city id has its own state, a change keeps a copy that restoring
// brings back, prosperity climbs the tiers, the top tier refuses to rise, works move from
// materials to construction to done, and refused or unknown requests change nothing.
#include "tools/standin_server/local_cities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Requests go straight to gm_city, and the default city keeps the tests on one id unless they name
// another.
Json act(LocalCities& cities, const Json& request, const std::string& city = "porto_velho") {
    return cities.gm_city(city, request);
}

// The result points into the given state, so it is stale once that Json is reassigned. The tests
// look the project up again after each advance.
const Json* project(const Json& state, const std::string& id) {
    for (const Json& p : jarr(state, "projects"))
        if (jstr(p, "id") == id) return &p;
    return nullptr;
}

TEST(LocalCitiesTest, AChangeKeepsACopyThatRestoreBringsBackPerCity) {
    LocalCities cities;
    const Json first = act(cities, Json{{"a", "get"}});
    EXPECT_TRUE(jbool(first, "ok"));
    EXPECT_EQ(jstr(first, "city_name"), "Porto Velho");
    EXPECT_FALSE(jbool(first, "has_copy"));
    // A new city has no copy yet, so there is nothing to go back to and restore is refused.
    EXPECT_FALSE(jbool(act(cities, Json{{"a", "restore"}}), "ok"));

    const Json raised = act(cities, Json{{"a", "treasury"}, {"amount", 1000}});
    EXPECT_EQ(jint(raised, "treasury"), jint(first, "treasury") + 1000);
    EXPECT_TRUE(jbool(raised, "has_copy"));
    // Another city is untouched, and what the city screen reads is the same state.
    EXPECT_FALSE(jbool(act(cities, Json{{"a", "get"}}, "vila_serra"), "has_copy"));
    EXPECT_EQ(jint(cities.state("porto_velho"), "treasury"), jint(raised, "treasury"));

    const Json back = act(cities, Json{{"a", "restore"}});
    EXPECT_TRUE(jbool(back, "ok"));
    EXPECT_FALSE(jbool(back, "has_copy"));
    // The whole reply is compared, has_copy included, so a restore must also drop the copy it
    // used.
    EXPECT_EQ(back, first);
}

TEST(LocalCitiesTest, TiersClimbToTheTopWhereTheGoalIsNull) {
    LocalCities cities;
    Json s = act(cities, Json{{"a", "tier_up"}});
    EXPECT_EQ(jint(s, "tier"), 3);
    // The goal list is indexed by the current tier: at tier 3 the reply shows TIER_GOALS[3].
    EXPECT_EQ(jint(s, "next_tier_goal"), LocalCities::TIER_GOALS[3]);
    // Three grants add 150000 prosperity, enough to pass the remaining goals from tier 3.
    for (int i = 0; i < 3; ++i)
        s = act(cities, Json{{"a", "prosperity"}, {"amount", 50000}});
    EXPECT_EQ(jint(s, "tier"), LocalCities::TOP_TIER);
    EXPECT_TRUE(jget(s, "next_tier_goal").is_null());
    const Json refused = act(cities, Json{{"a", "tier_up"}});
    EXPECT_FALSE(jbool(refused, "ok"));
    EXPECT_FALSE(jstr(refused, "error").empty());
}

TEST(LocalCitiesTest, WorksAdvanceUntilDone) {
    LocalCities cities;
    Json s = act(cities, Json{{"a", "advance"}, {"project", "muralha"}});
    EXPECT_EQ(jstr(*project(s, "muralha"), "status"), "obra");
    EXPECT_EQ(jint(*project(s, "muralha"), "ends_in_s"), LocalCities::BUILD_S);
    // The first advance left the work in "obra"; three more are enough to reach "pronta", after
    // which another advance is refused.
    for (int i = 0; i < 3; ++i)
        s = act(cities, Json{{"a", "advance"}, {"project", "muralha"}});
    EXPECT_EQ(jstr(*project(s, "muralha"), "status"), "pronta");
    EXPECT_TRUE(jget(*project(s, "muralha"), "ends_in_s").is_null());
    EXPECT_FALSE(jbool(act(cities, Json{{"a", "advance"}, {"project", "muralha"}}), "ok"));
}

TEST(LocalCitiesTest, BadRequestsChangeNothing) {
    LocalCities cities;
    const Json before = act(cities, Json{{"a", "get"}});
    // In turn: an unknown project, a negative amount, an amount far too large and an unknown
    // action. The cast comes before the shift because 1 << 60 does not fit a 32-bit int.
    for (const Json& bad :
         {Json{{"a", "advance"}, {"project", "nada"}}, Json{{"a", "prosperity"}, {"amount", -5}},
          Json{{"a", "treasury"}, {"amount", int64_t(1) << 60}}, Json{{"a", "explodir"}}}) {
        EXPECT_FALSE(jbool(act(cities, bad), "ok")) << JsonIo::dump(bad);
    }
    EXPECT_EQ(act(cities, Json{{"a", "get"}}), before);
}

}  // namespace
