// The local stand-in as a small zone: the sample maps' ground, arrivals on open cells, steps the
// walls refuse, places kept between sessions, and two game clients that see each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/scene_fx.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/net/game_client.h"
#include "engine/net/realtime_socket.h"
#include "tests/standin/standin_zone.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin_server/local_world.h"
#include "tools/standin_server/zone_room.h"
#include "veldrun/build_settings.h"

namespace {

// Points the Vfs at the source tree for as long as the object lives, then puts the old root back.
// The root belongs to the whole process, so an object of this type must be created before anything
// that reads maps or tables, and must outlive it.
class SourceRoot {
  public:
    SourceRoot() : _old(Vfs::instance().data_root()) {
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
    }
    ~SourceRoot() { Vfs::instance().set_data_root(_old); }

  private:
    std::filesystem::path _old;
};

// A 4 x 3 map with one solid tile kind: '#' walls, '.' floor.
StandinZone tiny(const std::vector<std::string>& rows) {
    // Tiles are laid out row by row, so cell (x, y) is at y * width + x. Numbers count from the
    // tileset's firstgid of 1: the wall's 2 means tile id 1, the floor's 1 means tile id 0.
    Json data = Json::array();
    for (const auto& row : rows)
        for (char c : row)
            data.push_back(c == '#' ? 2 : 1);
    Json map = {{"width", rows[0].size()},
                {"height", rows.size()},
                {"tilesets", Json::array({Json{{"firstgid", 1}, {"source", "t.json"}}})},
                {"layers", Json::array({Json{{"type", "tilelayer"},
                                             {"name", "walls"},
                                             {"width", rows[0].size()},
                                             {"data", data}}})}};
    // Only tile id 1 carries the solid property. Id 0 is not listed at all, which makes it open
    // floor.
    const Json tileset = {
        {"tiles",
         Json::array(
             {Json{{"id", 1},
                   {"properties",
                    Json::array({Json{{"name", "solid"}, {"type", "bool"}, {"value", true}}})}}})}};
    // The tileset comes from this function instead of a file, so the map needs nothing on disk.
    // Any other source name gives nothing.
    return StandinZone::from_map("tiny", map, [&](const std::string& source) {
        return source == "t.json" ? std::optional<Json>(tileset) : std::nullopt;
    });
}

}  // namespace

TEST(StandinZone, EverySampleMapsGroundIsTheClientsAndItsStartCellIsOpen) {
    SourceRoot root;
    // The tables, the map cache and the scene effects are shared by the whole process. They are
    // loaded or cleared after the root is set, so that nothing kept from an earlier test is
    // compared.
    GameData::instance().load();
    MapLoader::_clear_cache();
    SceneFx::reset();
    const Json& zones = jarr(GameData::instance().world, "zones");
    ASSERT_FALSE(zones.empty());
    for (const Json& z : zones) {
        const std::string id = jstr(z, "id");
        SCOPED_TRACE(id);
        const auto mine = StandinZone::load(id);
        const auto theirs = MapLoader::load_zone(id);
        ASSERT_TRUE(mine);
        ASSERT_TRUE(theirs);
        // Equal sizes are required before the cells are compared, because the loop indexes the
        // client's grid with the client's width.
        ASSERT_EQ(mine->width(), theirs->width);
        ASSERT_EQ(mine->height(), theirs->height);
        // Differences are counted and reported once per zone, not once per cell.
        int differ = 0;
        for (int y = 0; y < theirs->height; ++y)
            for (int x = 0; x < theirs->width; ++x)
                if (mine->open(x, y) == (theirs->blocked[size_t(y * theirs->width + x)] != 0))
                    ++differ;
        EXPECT_EQ(differ, 0) << "cells the stand-in and the client judge apart";
        const Vec2i start{int(mine->start_x()), int(mine->start_y())};
        // Must hold before the start cell is used as an index into blocked on the next line.
        ASSERT_TRUE(theirs->in_bounds(start));
        EXPECT_EQ(theirs->blocked[size_t(start.y * theirs->width + start.x)], 0)
            << "start " << start.x << "," << start.y;
        // This zone has a second start, the fixed cell in LocalWorld, besides the one computed
        // from the map.
        if (id == LocalWorld::ZONE_ID) {
            // The city's arrivals stand on its own start cell, which must be open too.
            const Vec2i city{int(LocalWorld::START_X), int(LocalWorld::START_Y)};
            EXPECT_TRUE(mine->open(city.x, city.y)) << "city start " << city.x << "," << city.y;
        }
    }
    // Leaves no loaded maps or tables behind for the tests that run after this one.
    MapLoader::_clear_cache();
    GameData::instance().reset();
}

TEST(StandinZone, StartsOnTheOpenCellNearestTheCentreAndJudgesEveryCell) {
    // For 4 by 3 cells the centre is (4 / 2, 3 / 2) = (2, 1), the first dot of the middle row.
    const StandinZone z = tiny({"####", "##..", "####"});
    // The centre (2, 1) is open.
    EXPECT_EQ(z.start_x(), 2);
    EXPECT_EQ(z.start_y(), 1);
    EXPECT_FALSE(z.open(0, 0));
    EXPECT_TRUE(z.open(3, 1));
    // Cells off the map count as closed, just past the right edge as well as at negative x.
    EXPECT_FALSE(z.open(4, 1));
    EXPECT_FALSE(z.open(-1, 1));
    // The centre (2, 1) is a wall here and the only open cell is (1, 0), so the search has to
    // leave the centre's row and column.
    const StandinZone walled = tiny({"#.##", "####", "####"});
    EXPECT_EQ(walled.start_x(), 1);
    EXPECT_EQ(walled.start_y(), 0);
    // No ground at all: nothing is open and arrivals get the centre.
    const StandinZone none = StandinZone::from_map(
        "none", Json::object(), [](const std::string&) { return std::optional<Json>(); });
    EXPECT_FALSE(none.open(0, 0));
    // A name that is a path and a name with no map both give no zone.
    EXPECT_FALSE(StandinZone::load("../secret"));
    EXPECT_FALSE(StandinZone::load("no_such_zone"));
}

TEST(ZoneRoom, StepsTheGroundAllowsAreTakenAndOthersComeBackMarkedRefused) {
    // Two open cells side by side, (1, 1) and (2, 1), with walls all around: just enough for two
    // players and one step between them.
    ZoneRoom room(tiny({"####", "#..#", "####"}), "m.", 0, 0);
    EXPECT_EQ(room.arrival_tile(std::nullopt), (std::pair<int64_t, int64_t>{2, 1}));
    // A saved tile that is now a wall gives the open cell nearest it; one off the map the start.
    EXPECT_EQ(room.arrival_tile(std::pair{1, 0}), (std::pair<int64_t, int64_t>{1, 1}));
    // A tile off the map is not moved to the nearest edge. It is dropped, and the zone's start
    // cell is used.
    EXPECT_EQ(room.arrival_tile(std::pair{40, 40}), (std::pair<int64_t, int64_t>{2, 1}));
    // The cell is given by the caller; arrive records the player there and returns the list of
    // those present.
    const Json list =
        room.arrive({{"session_id", "a"}, {"user_id", "ua"}, {"i", 1}, {"x", 1}, {"y", 1}});
    ASSERT_EQ(list.size(), 1u);
    // Nobody arrives on someone else's cell.
    EXPECT_EQ(room.arrival_tile(std::pair{1, 1}), (std::pair<int64_t, int64_t>{2, 1}));
    const Json second =
        room.arrive({{"session_id", "b"}, {"user_id", "ub"}, {"i", 2}, {"x", 2}, {"y", 1}});
    // The joiner first, then those already there.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(jstr(second[0], "session_id"), "b");
    // The list leaves out the asking session and holds user ids, not session ids.
    EXPECT_EQ(room.others("b"), (std::vector<std::string>{"ua"}));

    // One step and what should follow: whether it is taken, and the cell the player stands on
    // afterwards.
    struct Case {
        int dx, dy;
        bool taken;
        int x, y;
    };
    // The order matters, because player a keeps its place from one case to the next. The four
    // refused steps leave it at (1, 1), the fifth moves it to (2, 1) and the last brings it back.
    for (const Case& c : std::vector<Case>{{0, -1, false, 1, 1},  // into the wall above
                                           {-1, 0, false, 1, 1},  // into the wall beside
                                           {2, 0, false, 1, 1},   // not one step
                                           {0, 0, false, 1, 1},   // an unknown direction
                                           {1, 0, true, 2, 1},    // onto the other player's cell
                                           {-1, 0, true, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        const auto s = room.step("a", c.dx, c.dy, 7);
        ASSERT_TRUE(s);
        // Walls stop a step but players do not: the fifth case lands on b's cell, although an
        // arrival there would be moved elsewhere.
        EXPECT_EQ(s->taken, c.taken);
        EXPECT_EQ(jint(s->move, "x"), c.x);
        EXPECT_EQ(jint(s->move, "y"), c.y);
        // The sender's number comes back on taken and refused steps alike, so a client can match
        // answer to step.
        EXPECT_EQ(jint(s->move, "seq"), 7);
        // The r key is present only on a refusal, so its presence alone is the mark.
        EXPECT_EQ(jhas(s->move, "r"), !c.taken);
    }
    // A session that is not in the room gets no result, which is different from a refused step.
    EXPECT_FALSE(room.step("nobody", 1, 0, std::nullopt));
    // Leaving hands back the player's last record, with x at 1 after the final case. A second
    // departure finds nobody.
    const auto last = room.depart("a");
    ASSERT_TRUE(last);
    EXPECT_EQ(jint(*last, "x"), 1);
    EXPECT_FALSE(room.depart("a"));
    EXPECT_TRUE(room.others("b").empty());
}

namespace {

// Two programs' worth of game clients against one local stand-in.
class LocalZoneTest : public StandinFixture {
  protected:
    // Held through a pointer by sign_in, so its address stays fixed for the message handler that
    // enter connects. The client is declared before the socket it creates, so the socket is
    // destroyed first.
    struct Player {
        std::unique_ptr<GameClient> client;
        Session session;
        std::unique_ptr<RealtimeSocket> socket;
        std::string match;
        std::vector<MatchState> got;
        // The bodies of the messages with that number, oldest first.
        std::vector<Json> bodies(int64_t op) const {
            // Built anew from got at each call, so a wait condition that calls it sees messages
            // that arrived in the meantime.
            std::vector<Json> out;
            for (const auto& m : got)
                if (m.op_code == op) out.push_back(JsonIo::parse_object(m.data).value_or(Json()));
            return out;
        }
    };

    void SetUp() override {
        // The opcode numbers come from these tables, so they must be loaded before op is used. The
        // root member has already set the data root by then.
        GameData::instance().load();
        world.install(*server);
    }
    void TearDown() override { GameData::instance().reset(); }

    int64_t op(std::string_view name) const { return GameData::instance().opcode(name); }

    // The device string decides the account: signing in again with the same one returns to the
    // same character.
    std::unique_ptr<Player> sign_in(const std::string& device) {
        auto p = std::make_unique<Player>();
        p->client = std::make_unique<GameClient>(client_config());
        auto s = finish(p->client->authenticate_device(device, true, ""));
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns
        // nothing.
        EXPECT_TRUE(s.ok());
        if (s.ok()) p->session = *s.value;
        return p;
    }
    Json rpc(Player& p, const std::string& id, const Json& body) {
        auto r = finish(p.client->rpc(p.session, id, JsonIo::dump(body)));
        EXPECT_TRUE(r.ok()) << id;
        return r.ok() ? JsonIo::parse_object(*r.value).value_or(Json()) : Json();
    }
    void make_character(Player& p, const std::string& name, const std::string& city,
                        const Json& look) {
        const Json made =
            rpc(p, "create_character", {{"name", name}, {"appearance", look}, {"city_id", city}});
        ASSERT_TRUE(jbool(made, "ok")) << made.dump();
    }
    // Asks which match belongs to the character's zone, then opens a socket and joins it.
    void enter(Player& p) {
        const Json zone = rpc(p, "join_zone", Json::object());
        p.match = jstr(zone, "match_id");
        p.socket = p.client->create_socket();
        Player* raw = &p;
        // Connected before the join, so that the WELCOME sent on arrival cannot be missed.
        p.socket->received_match_state.connect(
            [raw](const MatchState& m) { raw->got.push_back(m); });
        ASSERT_TRUE(finish(p.socket->connect(p.session)).ok());
        ASSERT_TRUE(finish(p.socket->join_match(p.match)).ok());
    }
    // Sends without waiting. The outcome arrives later as a MOVED message, for a taken and for a
    // refused step.
    void step(Player& p, const std::string& dir, int64_t seq) {
        p.socket->send_match_state(p.match, op("STEP"),
                                   JsonIo::dump(Json{{"dir", dir}, {"seq", seq}}));
    }

    // Declared before world, so the data root is in place when world is built and is restored only
    // after world is gone.
    SourceRoot root;
    LocalWorld world;
};

}  // namespace

TEST_F(LocalZoneTest, TwoPlayersInOneCitySeeEachOthersArrivalLookStepsAndLeaving) {
    const Json ana_look = {{"sex", 1}, {"skin", 0}, {"hair", 2}, {"shirt", 3}, {"pants", 0}};
    auto ana = sign_in("device-ana-000001");
    auto bea = sign_in("device-bea-000001");
    make_character(*ana, "Ana", "vila_serra", ana_look);
    make_character(*bea, "Bea", "vila_serra", {{"sex", 0}, {"skin", 1}});

    // The chosen city is the zone entered.
    enter(*ana);
    EXPECT_EQ(ana->match, world.match_of("vila_serra"));
    ASSERT_TRUE(wait_for([&] { return !ana->bodies(op("WELCOME")).empty(); }));
    // Ana is alone in the zone, so the first entry is her own.
    const Json ana_me = jarr(ana->bodies(op("WELCOME"))[0], "players")[0];
    EXPECT_EQ(jobj(ana_me, "appearance"), ana_look);
    // The same map loaded separately, to judge cells without asking the running zone.
    const auto ground = StandinZone::load("vila_serra");
    ASSERT_TRUE(ground);
    EXPECT_TRUE(ground->open(jint(ana_me, "x"), jint(ana_me, "y")));

    enter(*bea);
    ASSERT_TRUE(wait_for([&] { return !bea->bodies(op("WELCOME")).empty(); }));
    // The newcomer's list holds both, itself first; the one already there is told, with the look.
    const Json both = jarr(bea->bodies(op("WELCOME"))[0], "players");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(jstr(both[0], "name"), "Bea");
    EXPECT_EQ(jobj(both[1], "appearance"), ana_look);
    ASSERT_TRUE(wait_for([&] { return !ana->bodies(op("PLAYER_JOINED")).empty(); }));
    EXPECT_EQ(jstr(ana->bodies(op("PLAYER_JOINED"))[0], "name"), "Bea");

    // A step is told to both; a step into a wall comes back to the stepper alone.
    const int64_t bx = jint(both[0], "x"), by = jint(both[0], "y");
    std::string open_dir, wall_dir;
    // Tries the four neighbours of Bea's cell. A later open direction replaces an earlier one:
    // with east and west both open, west is walked.
    for (const auto& [dir, dx, dy] : std::vector<std::tuple<std::string, int, int>>{
             {"n", 0, -1}, {"s", 0, 1}, {"e", 1, 0}, {"w", -1, 0}}) {
        (ground->open(bx + dx, by + dy) ? open_dir : wall_dir) = dir;
    }
    ASSERT_FALSE(open_dir.empty());
    step(*bea, open_dir, 1);
    // Both inboxes must fill before either is read, since the two sockets receive independently.
    ASSERT_TRUE(wait_for(
        [&] { return !ana->bodies(op("MOVED")).empty() && !bea->bodies(op("MOVED")).empty(); }));
    EXPECT_FALSE(jhas(jarr(ana->bodies(op("MOVED"))[0], "moves")[0], "r"));

    // Leaving is told to the other, and the place is kept for the next session.
    const Json moved = jarr(bea->bodies(op("MOVED")).at(0), "moves")[0];
    // Leaves the match while the socket is still open, so the notice Ana gets comes from the leave
    // and not from a closed connection.
    ASSERT_TRUE(finish(bea->socket->leave_match(bea->match)).ok());
    ASSERT_TRUE(wait_for([&] { return !ana->bodies(op("PLAYER_LEFT")).empty(); }));
    EXPECT_EQ(jstr(ana->bodies(op("PLAYER_LEFT"))[0], "session_id"), jstr(both[0], "session_id"));
    bea->socket->close();
    auto again = sign_in("device-bea-000001");
    enter(*again);
    ASSERT_TRUE(wait_for([&] { return !again->bodies(op("WELCOME")).empty(); }));
    const Json back = jarr(again->bodies(op("WELCOME"))[0], "players")[0];
    // The step had taken her off her arrival cell, so this is the kept place and not the first one
    // given again.
    EXPECT_EQ(jint(back, "x"), jint(moved, "x"));
    EXPECT_EQ(jint(back, "y"), jint(moved, "y"));
}

TEST_F(LocalZoneTest, AStepIntoAWallIsRefusedToTheStepperAlone) {
    auto ana = sign_in("device-ana-000002");
    auto bea = sign_in("device-bea-000002");
    make_character(*ana, "Ana", "porto_velho", Json::object());
    make_character(*bea, "Bea", "porto_velho", Json::object());
    enter(*ana);
    enter(*bea);
    ASSERT_TRUE(wait_for([&] { return !bea->bodies(op("WELCOME")).empty(); }));
    const Json me = jarr(bea->bodies(op("WELCOME"))[0], "players")[0];
    // The characters were made in porto_velho but the ground read is that of cidade, so the test
    // relies on that city leading to this zone.
    const auto ground = StandinZone::load("cidade");
    ASSERT_TRUE(ground);
    // Walk straight north until the wall refuses.
    int64_t y = jint(me, "y");
    const int64_t x = jint(me, "x");
    int steps = 0;
    // Ends at the map's edge at the latest, since cells off the map are not open. Example: from y
    // 10 with 9 and 8 open and 7 a wall, steps is 2 and y ends at 8.
    while (ground->open(x, y - 1)) {
        --y;
        ++steps;
    }
    // The <= sends one step more than there are open cells, so the last one hits the wall. The
    // numbers run from 1 to steps + 1.
    for (int i = 0; i <= steps; ++i)
        step(*bea, "n", i + 1);
    // Each step gets its own MOVED message, the refused one too, so Bea's count is complete at
    // steps + 1.
    ASSERT_TRUE(wait_for([&] { return int(bea->bodies(op("MOVED")).size()) == steps + 1; }));
    const Json last = jarr(bea->bodies(op("MOVED")).back(), "moves")[0];
    EXPECT_TRUE(jhas(last, "r"));
    // A refusal reports the cell she still stands on, not the one she tried for.
    EXPECT_EQ(jint(last, "y"), y);
    // The other saw the taken steps only.
    wait_for([] { return false; }, 200);
    EXPECT_EQ(int(ana->bodies(op("MOVED")).size()), steps);
}
