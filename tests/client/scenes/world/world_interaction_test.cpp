// The tile rules on small hand-made maps: talking reach across counters and rooms, the talk
// spots, and what each kind of tile offers the player standing on it.
#include "client/scenes/world/world_interaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "engine/io/json.h"
#include "tools/standin_server/local_world.h"

namespace {

using WI = WorldInteraction;

// Fixture for the tile rules. GameData and Net are process-wide singletons, so SetUp fills them
// with the few rows the cases need and TearDown empties them again. The static helpers below
// change only the map they are given, which lets a test add walls, buildings and NPCs in whatever
// order it likes.
class WorldInteractionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameData& data = GameData::instance();
        // Only "guia" carries the helper and around flags. The test of responsible NPCs and
        // is_around depends on that difference from "medico".
        data.npcs = Json::parse(R"({"kinds":{
            "mercador":{"title":"Mercador"},
            "medico":{"title":"Médica"},
            "guia":{"title":"Guia","helper":true,"around":true}}})");
        // A building service listed here turns "Usar" into "Produzir". "banco" is left out, so the
        // bank gets a notice instead.
        data.stations = Json::parse(R"([{"id":"workshop","building_service":"workshop"}])");
        // The only zone with a display name. Portals to other ids are worded with the raw id.
        data.world = Json::parse(R"({"zones":[{"id":"vila_serra","name":"Vila da Serra"}]})");
        // "moita" has no name, so its prompt falls back to the kind id. "cristal", used further
        // down, is missing here altogether.
        data.gathering = Json::parse(R"({"node_kinds":{"rocha":{"name":"Rocha"},"moita":{}}})");
        Net::instance().known_nodes = Json::parse(R"({"rocha":true,"moita":true})");
    }
    void TearDown() override {
        Net::instance().known_nodes = Json::object();
        // One test marks a tile as depleted. Left in place, it would also affect nodes on that
        // tile in later tests.
        Net::instance().depleted.clear();
        GameData::instance().reset();
    }

    // An open map of that size; `walls` lists the blocked tiles.
    static std::shared_ptr<ZoneMap> open_map(int w, int h, const std::vector<Vec2i>& walls = {}) {
        auto map = std::make_shared<ZoneMap>();
        map->id = "cidade";
        map->width = w;
        map->height = h;
        // One cell per tile, 0 meaning free. Both factors are widened before the product so that
        // it is not computed in int.
        map->blocked.assign(size_t(w) * size_t(h), 0);
        for (Vec2i c : walls)
            block(*map, c);
        return map;
    }
    // Cells are stored row by row: on a map 12 wide, tile (5, 6) is cell 6 * 12 + 5 = 77. The tile
    // must lie inside the map.
    static void block(ZoneMap& map, Vec2i c) {
        map.blocked[size_t(c.y) * size_t(map.width) + size_t(c.x)] = 1;
    }
    // A walled building on rect with its door gap in the middle of the bottom row.
    static void building(ZoneMap& map, Rect2i r, std::string name, std::string service,
                         bool walled = true) {
        // The gap sits at x + w / 2 in the bottom row, in whole numbers: the rect {10, 2, 5, 4}
        // gets its door at (12, 5). The width must be at least 3, or the side walls below would
        // close the gap.
        if (walled) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                block(map, {x, r.y});
                if (x != r.x + r.w / 2) block(map, {x, r.y + r.h - 1});
            }
            for (int y = r.y; y < r.y + r.h; ++y) {
                block(map, {r.x, y});
                block(map, {r.x + r.w - 1, y});
            }
        }
        // The rect is recorded with or without walls, so an unwalled building is just a named area
        // on open ground.
        map.buildings.push_back({r, std::move(name), std::move(service)});
    }
    static ZoneNpc npc(Vec2i at, std::string id, std::string label, std::string kind) {
        ZoneNpc n;
        n.tile = at;
        n.id = std::move(id);
        n.label = std::move(label);
        n.kind = std::move(kind);
        return n;
    }
};

}  // namespace

// Each row places an NPC and a player on a map that also holds the bank, and can_talk must give
// the expected answer. N lies outside the bank, so the rows around it are purely outdoor ones.
TEST_F(WorldInteractionTest, TalkingReachCountsOnlyCountersBetweenAndTheSameRoom) {
    // A bank with walls and its door at (12, 5); everything else is open ground.
    const Vec2i N{5, 5};
    struct Case {
        const char* why;
        Vec2i npc, player;
        bool around;
        std::vector<Vec2i> walls;
        bool expected;
    };
    // Without around, reach is a straight line of one to three tiles, and every tile in between
    // must be blocked: from (5, 5) to (5, 8) both (5, 6) and (5, 7) have to be. Four tiles fail
    // even with all three between blocked. The door tile (12, 5) counts as outside, so an NPC at
    // (12, 4) is out of reach from there though only one step away.
    const std::vector<Case> cases{
        {"one step", N, N + Vec2i{0, 1}, false, {}, true},
        {"on the NPC's own tile", N, N, false, {}, false},
        {"diagonal, not around", N, N + Vec2i{1, 1}, false, {}, false},
        {"diagonal, around, outdoors", N, N + Vec2i{1, 1}, true, {}, true},
        {"two away, around, nothing between", N, N + Vec2i{2, 0}, true, {}, false},
        {"two away across a counter", N, N + Vec2i{2, 0}, false, {N + Vec2i{1, 0}}, true},
        {"two away, free between", N, N + Vec2i{2, 0}, false, {}, false},
        {"three away, both between blocked",
         N,
         N + Vec2i{0, 3},
         false,
         {N + Vec2i{0, 1}, N + Vec2i{0, 2}},
         true},
        {"three away, the near one free", N, N + Vec2i{0, 3}, false, {N + Vec2i{0, 2}}, false},
        {"three away, the far one free", N, N + Vec2i{0, 3}, false, {N + Vec2i{0, 1}}, false},
        {"four away, all blocked",
         N,
         N + Vec2i{0, -4},
         false,
         {N + Vec2i{0, -1}, N + Vec2i{0, -2}, N + Vec2i{0, -3}},
         false},
        {"a knight's move across blocks",
         N,
         N + Vec2i{1, 2},
         false,
         {N + Vec2i{0, 1}, N + Vec2i{1, 1}},
         false},
        {"inside, one step from the door", {12, 4}, {12, 5}, false, {}, false},
        {"inside, one step within", {12, 4}, {12, 3}, false, {}, true},
        {"around, diagonal within", {12, 4}, {11, 3}, true, {}, true},
        {"around, diagonal from the door", {11, 4}, {12, 5}, true, {}, false},
    };
    for (const Case& c : cases) {
        // A new map for each row, so one row's counters cannot help or hinder the next.
        auto map = open_map(20, 12, c.walls);
        building(*map, {10, 2, 5, 4}, "Banco", "banco");
        EXPECT_EQ(WI::can_talk(*map, c.npc, c.player, c.around), c.expected) << c.why;
    }
}

// The lists are compared as vectors, so the order of the spots is checked along with their
// content.
TEST_F(WorldInteractionTest, TalkSpotsComeRowByRowAndSkipBlockedTilesAndTheNpc) {
    const Vec2i N{5, 5};
    // The tile below the NPC is a counter, which moves the spot on that side from (5, 6) to (5,
    // 7).
    auto map = open_map(12, 12, {N + Vec2i{0, 1}});
    // Rows from top to bottom and, within a row, left to right: (5, 4), (4, 5), (6, 5), (5, 7).
    const std::vector<Vec2i> plain{N + Vec2i{0, -1}, N + Vec2i{-1, 0}, N + Vec2i{1, 0},
                                   N + Vec2i{0, 2}};
    EXPECT_EQ(WI::talk_spots(*map, N), plain);
    // The counter tile itself is no spot; around adds the free diagonals in reading order.
    const std::vector<Vec2i> around{N + Vec2i{-1, -1}, N + Vec2i{0, -1}, N + Vec2i{1, -1},
                                    N + Vec2i{-1, 0},  N + Vec2i{1, 0},  N + Vec2i{-1, 1},
                                    N + Vec2i{1, 1},   N + Vec2i{0, 2}};
    EXPECT_EQ(WI::talk_spots(*map, N, true), around);
    // At the map's corner the tiles outside count as blocked, never as spots.
    EXPECT_EQ(WI::talk_spots(*map, {0, 0}), (std::vector<Vec2i>{{1, 0}, {0, 1}}));
}

// One map carries every feature, spaced out so that each probed tile shows a chosen rule. The
// table checks wording, walk and message, and the lines after it check the action behind the
// prompt.
TEST_F(WorldInteractionTest, EachKindOfTileOffersItsOwnContext) {
    auto map = open_map(30, 20);
    building(*map, {10, 2, 5, 4}, "Banco", "banco");              // door (12, 5)
    building(*map, {20, 2, 5, 4}, "Oficina", "workshop");         // door (22, 5)
    building(*map, {10, 10, 5, 4}, "Hospital", "hospital");       // door (12, 13)
    building(*map, {16, 14, 4, 3}, "Fazenda", "fazenda", false);  // open air
    building(*map, {26, 8, 3, 3}, "Ruína", "templo", false);      // no door
    // Inside the hospital but away from its door: (13, 12) is one step from her, while (11, 12) is
    // not and reaches her only as the one responsible for the building.
    map->npcs.push_back(npc({13, 11}, "n_med", "Médica", "medico"));
    // The dot in the label is dropped from the prompt, which reads "Mercador Armas".
    map->npcs.push_back(npc({3, 12}, "n_merc", "Mercador · Armas", "mercador"));
    map->nodes[{3, 3}] = "rocha";
    map->nodes[{3, 8}] = "moita";
    map->nodes[{6, 8}] = "rocha";
    // A kind in neither the gathering table nor the known nodes, which is worded as "?".
    map->nodes[{8, 8}] = "cristal";
    Net::instance().known_nodes = Json::parse(R"({"rocha":true,"moita":true})");
    // Depletion goes by tile, not by kind: the "rocha" at (3, 3) can still be gathered.
    Net::instance().depleted = {{6, 8}};
    map->portals.push_back({{0, 16, 1, 3}, "vila_serra", "cidade"});
    // No walls are built here, yet the door is found by the same middle-of-the-bottom-row rule: 24
    // + 4 / 2 = 26 and 14 + 3 - 1 = 16, giving (26, 16).
    map->apartments.push_back({{24, 14, 4, 3}, "ap1"});
    map->signs = {{18, 8}, {2, 15}};

    struct Case {
        const char* why;
        Vec2i tile;
        std::string text;
        std::vector<Vec2i> walk;
        std::string message;
    };
    // walk lists the tiles still to step on, without the player's own. From (12, 4) the way out is
    // the door (12, 5) and then (12, 6); standing on the door, only (12, 4) is left.
    const std::vector<Case> cases{
        {"NPC one step away", {3, 13}, "Falar com: Mercador Armas", {}, ""},
        {"NPC inside, one step away", {13, 12}, "Falar com: Médica", {}, ""},
        {"a node above", {3, 4}, "Coletar: Rocha", {}, ""},
        {"a node to the left", {4, 3}, "Coletar: Rocha", {}, ""},
        {"a node on the diagonal only", {4, 4}, "", {}, ""},
        {"a node without a name", {3, 9}, "Coletar: moita", {}, ""},
        {"a node of an unknown kind", {8, 9}, "Coletar: ?", {}, ""},
        {"a depleted node",
         {6, 9},
         "Rocha (esgotado)",
         {},
         "Rocha esgotado: renasce em alguns minutos."},
        {"just inside the door", {12, 4}, "Sair", {{12, 5}, {12, 6}}, ""},
        {"inside elsewhere", {11, 3}, "Usar: Banco", {}, "O Banco chega no CP14."},
        {"just outside the door", {12, 6}, "Entrar: Banco", {{12, 5}, {12, 4}}, ""},
        {"on the door", {12, 5}, "Entrar: Banco", {{12, 4}}, ""},
        {"inside a workshop", {21, 3}, "Produzir: Oficina", {}, ""},
        {"inside with a responsible", {11, 12}, "Falar com: Médica", {}, ""},
        {"next to a portal", {1, 17}, "Ir para Vila da Serra", {{0, 17}}, ""},
        {"on an apartment door",
         {26, 16},
         "Entrar em casa",
         {},
         "A moradia (sua casa no prédio) chega no checkpoint de moradia."},
        {"below an apartment door",
         {26, 17},
         "Entrar em casa",
         {},
         "A moradia (sua casa no prédio) chega no checkpoint de moradia."},
        {"a sign far from every portal",
         {19, 9},
         "Ler placa",
         {},
         "Placa: caminho fechado por enquanto."},
        {"a sign near a portal", {3, 14}, "Ler placa", {}, "Placa: Vila da Serra »"},
        {"an open area", {17, 15}, "Usar: Fazenda", {}, ""},
        {"a doorless building", {27, 9}, "Usar: Ruína", {}, "O Templo ainda vai ser definido."},
        {"plain ground", {7, 16}, "", {}, ""},
    };
    for (const Case& c : cases) {
        const TileContext got = WI::context(*map, c.tile);
        EXPECT_EQ(got.text, c.text) << c.why;
        EXPECT_EQ(got.walk, c.walk) << c.why;
        EXPECT_EQ(got.message, c.message) << c.why;
    }
    // Each rule's one action.
    EXPECT_EQ(WI::context(*map, {3, 13}).npc, "n_merc");
    // gather holds the node's tile, not the player's.
    EXPECT_EQ(WI::context(*map, {3, 4}).gather, (Vec2i{3, 3}));
    // A depleted node keeps its text and message but offers no action.
    EXPECT_FALSE(WI::context(*map, {6, 9}).gather.has_value());
    EXPECT_EQ(WI::context(*map, {21, 3}).craft_service, "workshop");
    // The responsible NPC is too far away for plain talking, so the context carries a copy or
    // reference in talk and leaves npc empty.
    const TileContext talk = WI::context(*map, {11, 12});
    // Must hold before the next line dereferences it.
    ASSERT_TRUE(talk.talk.has_value());
    EXPECT_EQ(talk.talk->id, "n_med");
    EXPECT_TRUE(talk.npc.empty());
}

TEST_F(WorldInteractionTest, AMapWithNothingOnItOffersNothingAnywhere) {
    auto map = open_map(6, 5, {{2, 2}});
    // The loops run one tile past each edge, so 8 x 7 = 56 tiles are asked, including a ring
    // outside the map where the rules must still answer.
    for (int y = -1; y <= 5; ++y)
        for (int x = -1; x <= 6; ++x)
            EXPECT_TRUE(WI::context(*map, {x, y}).empty()) << x << "," << y;
}

// In the tower a higher number lies further up, in the sewer further down, so going from 1 to 2 is
// "Subir" in one and "Descer" in the other. The city counts as above every sewer level here.
TEST_F(WorldInteractionTest, PortalsAreWordedByRiftTowerAndSewerDepth) {
    struct Case {
        const char* from;
        const char* to;
        const char* spawn;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"cidade", "@saida_rift", "", "Sair do Rift"},
        {"torre_1", "torre_2", "subir_2", "Subir"},
        {"torre_2", "torre_1", "descer_1", "Descer"},
        {"torre_2", "cidade", "porta", "Elevador: descer até a porta"},
        {"esgoto_1", "esgoto_2", "", "Descer"},
        {"esgoto_2", "esgoto_1", "", "Subir"},
        {"cidade", "esgoto_3", "", "Descer"},
        {"esgoto_1", "cidade", "", "Subir"},
        {"cidade", "vila_serra", "", "Ir para Vila da Serra"},
        {"cidade", "zz_sem_nome", "", "Ir para zz_sem_nome"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WI::_portal_verb(c.from, c.to, c.spawn), c.expected) << c.from << "->" << c.to;
}

TEST_F(WorldInteractionTest, ASignPointsToTheNearestPortalWithinSixTiles) {
    auto map = open_map(40, 20);
    // Centres (3, 1) and (9, 1): the first in map order wins a tie.
    map->portals.push_back({{2, 0, 3, 2}, "vila_serra", ""});
    // "outra" is not in the world table, so the sign shows the id itself.
    map->portals.push_back({{8, 0, 3, 2}, "outra", ""});
    EXPECT_EQ(WI::_sign_text(*map, {9, 3}), "Placa: outra »");
    EXPECT_EQ(WI::_sign_text(*map, {6, 5}), "Placa: Vila da Serra »");  // a tie: 25 each way
    EXPECT_EQ(WI::_sign_text(*map, {3, 7}), "Placa: Vila da Serra »");  // exactly six tiles
    // Seven tiles from the first centre and further from the second, so neither is in range.
    EXPECT_EQ(WI::_sign_text(*map, {3, 8}), "Placa: caminho fechado por enquanto.");
    map->portals.clear();
    // With no portals the sign gives the same text as when all are too far away.
    EXPECT_EQ(WI::_sign_text(*map, {3, 1}), "Placa: caminho fechado por enquanto.");
}

TEST_F(WorldInteractionTest, DoorsBuildingsAndAreasFollowTheBlockedTiles) {
    auto map = open_map(30, 12);
    building(*map, {10, 2, 5, 4}, "Banco", "banco");
    building(*map, {20, 2, 5, 4}, "Fechado", "banco");
    // Blocking the gap makes door_of return (-1, -1), and the building then counts as an area
    // instead of one to enter.
    block(*map, {22, 5});  // its door gap walled up
    EXPECT_EQ(WI::door_of(*map, map->buildings[0].rect), (Vec2i{12, 5}));
    EXPECT_EQ(WI::door_of(*map, map->buildings[1].rect), (Vec2i{-1, -1}));
    // The lookups return pointers into the map's own lists, so identity is compared, not content.
    EXPECT_EQ(WI::building_at(*map, {12, 4}), &map->buildings[0]);
    EXPECT_EQ(WI::building_at(*map, {12, 5}), nullptr);  // the bottom row is outside
    EXPECT_EQ(WI::building_at(*map, {21, 3}), nullptr);  // no door, no entering
    EXPECT_EQ(WI::area_at(*map, {21, 3}), &map->buildings[1]);
    EXPECT_EQ(WI::area_at(*map, {12, 4}), nullptr);
    // A helper standing inside is never the one responsible.
    map->npcs.push_back(npc({11, 3}, "g", "Guia", "guia"));
    EXPECT_EQ(WI::responsible_of(*map, map->buildings[0]), nullptr);
    map->npcs.push_back(npc({13, 3}, "m", "Médica", "medico"));
    // The address is taken after the push_back. Growing the vector may move its elements, so a
    // pointer taken earlier could not be used here.
    EXPECT_EQ(WI::responsible_of(*map, map->buildings[0]), &map->npcs[1]);
    EXPECT_TRUE(WI::is_around(map->npcs[0]));
    EXPECT_FALSE(WI::is_around(map->npcs[1]));
}

// Runs on the loaded city instead of a hand-made map, so editing that map can break it: it needs
// these NPC kinds, a counter below the banker and a node near the start.
TEST_F(WorldInteractionTest, TheSampleCityHasAMerchantAGuideACounterAndARockByTheStart) {
    const std::shared_ptr<ZoneMap> map = MapLoader::load_zone("cidade");
    ASSERT_TRUE(map && map->width > 0);
    // Gives the first NPC of that kind or null. The pointer stays good while the map's NPC list is
    // unchanged.
    auto of_kind = [&](std::string_view kind) -> const ZoneNpc* {
        for (const ZoneNpc& n : map->npcs)
            if (n.kind == kind) return &n;
        return nullptr;
    };
    EXPECT_NE(of_kind("mercador"), nullptr);
    EXPECT_NE(of_kind("guia"), nullptr);
    // The banker is talked to across the counter in front of it.
    const ZoneNpc* banker = of_kind("banqueiro");
    ASSERT_NE(banker, nullptr);
    EXPECT_TRUE(MapLoader::is_blocked(*map, banker->tile + Vec2i{0, 1}));
    // Two tiles away without around, so this passes only because the tile between is blocked.
    EXPECT_TRUE(WI::can_talk(*map, banker->tile, banker->tile + Vec2i{0, 2}));
    const Vec2i start{int(LocalWorld::START_X), int(LocalWorld::START_Y)};
    // Distance is the larger of the two axis offsets: a node at offset (4, -3) counts as 4 and
    // passes, one at (5, 0) does not. The node's kind is not looked at.
    const bool rock_near = std::any_of(map->nodes.begin(), map->nodes.end(), [&](const auto& n) {
        return std::max(std::abs(n.first.x - start.x), std::abs(n.first.y - start.y)) <= 4;
    });
    EXPECT_TRUE(rock_near);
}
