#include "client/scenes/world/house_taps.h"

#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/house_record.h"
#include "client/core/text_format.h"
#include "client/scenes/world/house_geo.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/storage_panel.h"
#include "client/scenes/world/world.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"

bool HouseTaps::hits(const Rect2i& place, Vec2i tile) {
    if (!place.has_area()) return false;
    return HouseGeo::contains({place.x, place.y - 1, place.w, place.h + 1}, tile);
}

std::optional<HouseTaps::Hit> HouseTaps::hit(const Json& house, Vec2i tile) {
    const HouseRecord record(house);
    const std::string layout = record.layout();
    if (HouseGeo::layout(layout).empty()) return std::nullopt;
    if (jhas(record.main(), "bau")) {
        const Rect2i chest = HouseGeo::spot(layout, HouseGeo::MAIN, "bau");
        if (hits(chest, tile)) return Hit{Hit::MAIN_CHEST, HouseGeo::MAIN, chest, true};
    }
    const Rect2i phone = HouseGeo::main_phone(layout);
    if (hits(phone, tile)) return Hit{Hit::PHONE, HouseGeo::MAIN, phone, false};
    for (int i = 0; i < HouseGeo::ROOMS; ++i) {
        if (!record.owns_room(i)) continue;
        const Rect2i chest = HouseGeo::spot(layout, i, "bau");
        if (hits(chest, tile)) return Hit{Hit::ROOM_CHEST, i, chest, true};
        const HouseRoom room = record.room(static_cast<size_t>(i));
        if (i < 3 && room.has_worker()) {
            const Rect2i npc = HouseGeo::spot(layout, i, "npc");
            if (hits(npc, tile)) return Hit{Hit::WORKER, i, npc, true};
        }
        if (!room.ws().empty()) {
            for (int k = 0; k < 3; ++k) {
                const Rect2i piece = HouseGeo::spot(layout, i, "pieces." + std::to_string(k));
                if (hits(piece, tile)) return Hit{Hit::WORKSHOP, i, piece, false};
            }
        } else {
            const Rect2i sign = HouseGeo::spot(layout, i, "sign");
            if (hits(sign, tile)) return Hit{Hit::WORKSHOP, i, sign, false};
        }
    }
    return std::nullopt;
}

namespace {

TileContext offer(std::string_view text) {
    TileContext c;
    c.text = Lang::instance().t(text);
    return c;
}

bool next_to(const Rect2i& place, Vec2i tile) {
    return place.has_area() && HouseGeo::distance(place, tile) <= 1;
}

}  // namespace

TileContext HouseTaps::context_for(const Json& house, Vec2i tile) {
    const HouseRecord record(house);
    const std::string layout = record.layout();
    if (HouseGeo::layout(layout).empty()) return {};
    TileContext hub = offer("Casa");
    hub.house_mode = "furniture";
    const int area = HouseGeo::area_of(layout, tile);
    if (area == HouseGeo::MAIN) {
        if (jhas(record.main(), "bau") &&
            next_to(HouseGeo::spot(layout, HouseGeo::MAIN, "bau"), tile)) {
            TileContext c = offer("Abrir o baú");
            c.house_chest = "house:main";
            return c;
        }
        if (next_to(HouseGeo::main_phone(layout), tile)) {
            TileContext c = offer("Telefone");
            c.house_mode = "furniture";
            return c;
        }
        for (const Json& slot : jarr(GameData::instance().housing, "main_slots")) {
            if (next_to(HouseGeo::spot(layout, HouseGeo::MAIN, jstr(slot, "id")), tile)) {
                TileContext c = offer("Móveis da casa");
                c.house_mode = "furniture";
                return c;
            }
        }
        return hub;
    }
    if (area == HouseGeo::OUTSIDE || !record.owns_room(area)) return hub;
    if (next_to(HouseGeo::spot(layout, area, "bau"), tile)) {
        TileContext c = offer("Abrir o baú");
        c.house_chest = TextFormat::fill("house:r%d", area);
        return c;
    }
    const HouseRoom room = record.room(static_cast<size_t>(area));
    if (area < 3 && room.has_worker() && next_to(HouseGeo::spot(layout, area, "npc"), tile)) {
        TileContext c = offer("Falar com o funcionário");
        c.house_worker = area;
        return c;
    }
    TileContext c = offer(room.ws().empty() ? "Placa de obra" : "Móveis do workshop");
    c.house_mode = "workshop";
    c.house_room = area;
    return c;
}

bool HouseTaps::tap(Vec2i tile) {
    if (!_world._in_house() || _world.shop_panel()) return false;
    const std::optional<Hit> h = hit(Net::instance().house, tile);
    if (!h) return false;
    if (!h->walk) {
        open(*h);
        return true;
    }
    const Hit found = *h;
    walk_and_open(found.place, [this, found] { open(found); });
    return true;
}

void HouseTaps::open(const Hit& h) {
    switch (h.kind) {
        case Hit::MAIN_CHEST:
            _open_chest("house:main");
            break;
        case Hit::ROOM_CHEST:
            _open_chest(TextFormat::fill("house:r%d", h.room));
            break;
        case Hit::PHONE:
            _world._open_house_room("furniture", -1);
            break;
        case Hit::WORKSHOP:
            _world._open_house_room("workshop", h.room);
            break;
        case Hit::WORKER:
            _world._open_worker(h.room);
            break;
    }
}

void HouseTaps::_open_chest(const std::string& id) {
    if (_world.shop_panel()) return;
    if (StoragePanel* panel = StoragePanel::open(_world._hud, id)) _world._show_npc_screen(panel);
}

void HouseTaps::walk_and_open(Rect2i place, std::function<void()> opener) {
    _world._select_tile({place.x + place.w / 2, place.y + place.h - 1});
    _world._stop_autoplay();
    if (!_world._me || !_world._map) {
        opener();
        return;
    }
    const Vec2i me = _world._me->tile;
    if (HouseGeo::distance(place, me) <= 1) {
        opener();
        return;
    }
    ZoneMap& map = *_world._map;
    Vec2i best{-1, -1};
    size_t best_len = 0;
    for (int y = place.y - 1; y <= place.y + place.h; ++y) {
        for (int x = place.x - 1; x <= place.x + place.w; ++x) {
            const Vec2i t{x, y};
            if (HouseGeo::contains(place, t) || MapLoader::is_blocked(map, t)) continue;
            const std::vector<Vec2i> path = MapLoader::find_path(map, me, t, _world._auto_safe());
            if (path.empty()) continue;
            if (best == Vec2i{-1, -1} || path.size() < best_len) {
                best = t;
                best_len = path.size();
            }
        }
    }
    if (best == Vec2i{-1, -1} || !_world._go_to(best)) {
        opener();
        return;
    }
    _pending = {place, std::move(opener)};
}

void HouseTaps::run_pending() {
    if (!_pending.open || !_world._me || !_world._path.empty()) return;
    Pending p = std::move(_pending);
    _pending = {};
    if (HouseGeo::distance(p.rect, _world._me->tile) <= 1) p.open();
}

TileContext HouseTaps::context(Vec2i tile) const {
    if (!_world._in_house()) return {};
    return context_for(Net::instance().house, tile);
}

bool HouseTaps::press(const TileContext& c) {
    if (c.house_chest.empty() && !c.house_worker && c.house_mode.empty()) return false;
    _world._stop_autoplay();
    _world._cancel_auto_move();
    if (!c.house_chest.empty())
        _open_chest(c.house_chest);
    else if (c.house_worker)
        _world._open_worker(*c.house_worker);
    else
        _world._open_house_room(c.house_mode, c.house_room);
    return true;
}
