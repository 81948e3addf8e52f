#pragma once
// A small housing table and a housing-zone map that matches it. The layout's block starts at
// (2, 2): the main room 7 x 6 with its exit on the bottom wall and a door to the corridor on its
// right wall, a two-wide corridor, three rooms stacked right of it with doors on their left
// walls and the extra room under the main room. The map's walls ring every room except at the
// doors and the exit; cell (0, 0) of both layers is the void.
#include <memory>
#include <vector>

#include "client/core/game_data.h"
#include "client/scripts/zone_map.h"
#include "engine/core/rect2i.h"
#include "engine/io/json.h"
#include "engine/scene/tile_layer.h"

namespace house_fixture {

inline Json table() {
    return Json::parse(R"({
      "zone": "casas", "block_x": 2, "block_y": 2, "block_gap": 20,
      "layouts": [{"id": "lay", "name": "Casa Teste", "text": "Uma casa.", "size": "14 x 12",
        "exit": [3, 5],
        "main": {"x": 0, "y": 0, "w": 7, "h": 6},
        "main_spots": {"bau": [1, 1, 1, 1], "cadeira": [4, 3, 1, 1], "mesa": [2, 3, 2, 1],
                       "tapete": [1, 2, 3, 2], "vazio": [1, 1, 0, 3]},
        "main_phone": [5, 1],
        "main_doors": [[6, 2]],
        "rooms": [{"x": 9, "y": 0, "w": 5, "h": 4, "doors": [[9, 1]]},
                  {"x": 9, "y": 4, "w": 5, "h": 4, "doors": [[9, 5]]},
                  {"x": 9, "y": 8, "w": 5, "h": 4, "doors": [[9, 9]]},
                  {"x": 0, "y": 7, "w": 7, "h": 5, "doors": [[6, 9]]}],
        "corridor": {"x": 7, "y": 0, "w": 2, "h": 12},
        "cut": {"x": 0, "y": 0, "w": 1, "h": 1}},
        {"id": "segunda", "name": "Segunda", "exit": [1, 1], "main": {"x": 0, "y": 0, "w": 3, "h": 3}}],
      "room_spots": {"bau": [1, 1, 1, 1], "npc": [2, 1, 1, 1], "sign": [3, 1, 1, 1],
                     "pieces": [[1, 2, 1, 1], [2, 2, 1, 1], [3, 2, 1, 1]]},
      "room_names": ["Quarto A", "Quarto B"],
      "main_slots": [{"id": "cadeira", "name": "Cadeira", "items": ["cadeira_madeira"]},
                     {"id": "mesa", "name": "Mesa", "items": ["mesa_madeira"]},
                     {"id": "tapete", "name": "Tapete", "items": ["tapete_simples"]}],
      "workshops": [{"id": "oficina_casa", "name": "Oficina", "station": "oficina",
                     "pieces": [["torno", "Torno"], ["bancada", "Bancada"], ["prensa", "Prensa"]]},
                    {"id": "joalheria", "name": "Joalheria", "jeweler": true,
                     "pieces": [["lupa", "Lupa"], ["forno", "Forninho"], ["vitrine", "Vitrine"]]}],
      "tiers": ["Simples", "Boa"]
    })");
}

// The absolute rectangles of the layout "lay".
constexpr Rect2i MAIN{2, 2, 7, 6};
constexpr Rect2i CORRIDOR{9, 2, 2, 12};
constexpr Rect2i ROOM[4] = {{11, 2, 5, 4}, {11, 6, 5, 4}, {11, 10, 5, 4}, {2, 9, 7, 5}};
constexpr Vec2i EXIT{5, 7};
constexpr Vec2i MAIN_DOOR{8, 4};
constexpr Vec2i ROOM_DOOR[4] = {{11, 3}, {11, 7}, {11, 11}, {8, 11}};

inline void wall_ring(ZoneMap& map, TileLayer& walls, Rect2i r, const std::vector<Vec2i>& gaps) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const bool ring = x == r.x || y == r.y || x == r.x + r.w - 1 || y == r.y + r.h - 1;
            bool gap = false;
            for (Vec2i g : gaps)
                gap = gap || g == Vec2i{x, y};
            if (!ring || gap) continue;
            walls.set_cell({x, y}, 1, {2, 0});
            map.blocked[size_t(y) * size_t(map.width) + size_t(x)] = 1;
        }
}

// The housing zone over the table above (20 x 16 tiles, ground everywhere).
inline std::shared_ptr<ZoneMap> map(const std::string& id = "casas") {
    auto m = std::make_shared<ZoneMap>();
    m->id = id;
    m->width = 20;
    m->height = 16;
    m->blocked.assign(size_t(m->width) * size_t(m->height), 0);
    auto ground = std::make_unique<TileLayer>();
    auto walls = std::make_unique<TileLayer>();
    for (int y = 0; y < m->height; ++y)
        for (int x = 0; x < m->width; ++x)
            ground->set_cell({x, y}, 0, {1, 0});
    // The void.
    ground->set_cell({0, 0}, 0, {9, 9});
    walls->set_cell({0, 0}, 1, {9, 9});
    m->blocked[0] = 1;
    wall_ring(*m, *walls, MAIN, {EXIT, MAIN_DOOR});
    for (int i = 0; i < 4; ++i)
        wall_ring(*m, *walls, ROOM[i], {ROOM_DOOR[i]});
    m->put_layer("ground", std::move(ground));
    m->put_layer("walls", std::move(walls));
    return m;
}

inline bool blocked(const ZoneMap& map, Vec2i t) {
    return map.blocked[size_t(t.y) * size_t(map.width) + size_t(t.x)] != 0;
}

}  // namespace house_fixture
