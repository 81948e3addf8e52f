/*
 * Checks the simulated crowd through its two outputs, the welcome listing and the tick's moves. A
 * second welcome taken after some ticks shows where the members have got to, which is how the
 * tests compare positions. Sizes out of range and an empty crowd are covered as well.
 */
#include "tools/standin_server/standin_crowd.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
// The centre (12, 9) is repeated as plain numbers in the distance checks below, so change both
// together.
StandinCrowd::Options options(int players, int creatures) {
    StandinCrowd::Options o;
    o.players = players;
    o.creatures = creatures;
    o.centre_x = 12;
    o.centre_y = 9;
    return o;
}

// Where each member of a welcome stands, by number.
std::map<int64_t, std::pair<int64_t, int64_t>> places(const Json& welcome) {
    // A number used twice would overwrite its earlier entry here, so uniqueness has to be checked
    // separately.
    std::map<int64_t, std::pair<int64_t, int64_t>> out;
    for (const char* list : {"players", "creatures"})
        for (const Json& e : welcome[list])
            out[jint(e, "i")] = {jint(e, "x"), jint(e, "y")};
    return out;
}
}  // namespace

TEST(StandinCrowd, TheWelcomeShowsEveryoneAroundTheStartWithOwnNumbers) {
    StandinCrowd crowd(options(300, 1000));
    Json body = Json::object();
    body["players"] =
        Json::array({Json{{"i", 1}, {"session_id", "me"}, {"name", "Nara"}, {"x", 12}, {"y", 9}}});
    crowd.add_to_welcome(body);
    ASSERT_EQ(body["players"].size(), 301u);  // the own player stays first
    EXPECT_EQ(jint(body["players"][0], "i"), 1);
    ASSERT_EQ(body["creatures"].size(), 1000u);
    std::set<int64_t> numbers;
    std::set<std::string> sessions;
    for (const Json& p : body["players"]) {
        numbers.insert(jint(p, "i"));
        sessions.insert(jstr(p, "session_id"));
        EXPECT_FALSE(jstr(p, "name").empty());
    }
    for (const Json& c : body["creatures"]) {
        numbers.insert(jint(c, "i"));
        EXPECT_FALSE(jstr(c, "t").empty());
    }
    // 301 players and 1000 creatures draw on one number space: 301 + 1000 = 1301 different values.
    EXPECT_EQ(numbers.size(), 1301u);
    EXPECT_EQ(sessions.size(), 301u);
    for (const auto& [i, at] : places(body)) {
        if (i == 1) continue;
        EXPECT_GE(i, StandinCrowd::FIRST_NUMBER);
        // About one screen around the start, never off the map's top or left.
        EXPECT_GE(at.first, 0);
        EXPECT_GE(at.second, 0);
        // Columns 1 to 23 and rows 3 to 15 make 299 tiles for 1300 members, so sharing a tile is
        // allowed.
        EXPECT_LE(std::abs(at.first - 12), 11);
        EXPECT_LE(std::abs(at.second - 9), 6);
    }
}

TEST(StandinCrowd, AThirdStepsEachTickAndAllAreBackAfterSixTicks) {
    StandinCrowd crowd(options(30, 60));
    Json before = Json::object();
    crowd.add_to_welcome(before);
    std::set<int64_t> moved;
    for (int t = 0; t < 6; ++t) {
        Json tick = crowd.tick();
        ASSERT_TRUE(tick["moves"].is_array());
        // A third of 30 + 60 members is 30 moves. Three ticks go east and three west, so each
        // member must get one of both to end where it began.
        EXPECT_EQ(tick["moves"].size(), 30u);
        for (const Json& m : tick["moves"]) {
            moved.insert(jint(m, "i"));
            EXPECT_EQ(jstr(m, "d"), t < 3 ? "e" : "w");
        }
    }
    EXPECT_EQ(moved.size(), 90u);
    Json after = Json::object();
    crowd.add_to_welcome(after);
    EXPECT_EQ(places(before), places(after));
}

TEST(StandinCrowd, SizesAreBoundedAndAnEmptyCrowdAddsNothing) {
    // Too large a count is cut to the maximum and a negative one becomes zero.
    StandinCrowd huge(options(1 << 30, -5));
    EXPECT_EQ(huge.players(), StandinCrowd::MAX_PLAYERS);
    EXPECT_EQ(huge.creatures(), 0);
    StandinCrowd none(options(0, 0));
    Json body = Json::object();
    none.add_to_welcome(body);
    EXPECT_TRUE(body["players"].empty());
    EXPECT_TRUE(body["moves"].is_null());
    EXPECT_TRUE(none.tick()["moves"].empty());
}
