/*
 * Turns taps and drags passed on by the world screen into NPC screens, the corpse window and item
 * drags. A target in range opens at once; one out of range starts a walk and leaves a pending NPC
 * or corpse id, which the matching run_pending method takes up once after the walk. A conversation
 * can be swapped for a service panel, but only while it is still the current NPC screen. World
 * holds the own view, the map, the HUD and that single NPC screen, while the corpse window, the
 * pending targets and the drag flag are kept here.
 */
#include "client/scenes/world/world_taps.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/corpse_entry.h"
#include "client/scenes/world/bag_panel.h"
#include "client/scenes/world/bank_panel.h"
#include "client/scenes/world/bag_mini.h"
#include "client/scenes/world/city_panel.h"
#include "client/scenes/world/corpse_panel.h"
#include "client/scenes/world/world_hud.h"
#include "client/scenes/world/auction_panel.h"
#include "client/scenes/world/market_panel.h"
#include "client/scenes/world/mission_panel.h"
#include "client/scenes/world/npc_panel.h"
#include "client/scenes/world/profession_panel.h"
#include "client/scenes/world/placeholder_panel.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/quest_panel.h"
#include "client/scenes/world/shop_panel.h"
#include "client/scenes/world/storage_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_interaction.h"
#include "client/scripts/ground_drop.h"
#include "client/scripts/ground_items.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "client/ui/drag_payload.h"
#include "engine/render/texture.h"
#include "engine/ui/input_event.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"

namespace {

Vec2i tile_of(const Json& rec) {
    return {static_cast<int>(jint(rec, "x", 0)), static_cast<int>(jint(rec, "y", 0))};
}

// The result points into Net's own list, so use it before that list changes; null means that the
// corpse is gone.
const Json* corpse_with_id(int64_t id) {
    for (const Json& c : Net::instance().corpses) {
        if (CorpseEntry(c).id() == id) return &c;
    }
    return nullptr;
}

using Screen = PlaceholderPanel::Screen;

}  // namespace

WorldTaps::WorldTaps(World& world) : Node("Taps"), _w(world) {}

void WorldTaps::ready() {
    if (_w._hud) {
        // Under every other HUD control, so that it only ever meets what nothing else took.
        _drop = _w._hud->add<GroundDrop>();
        _w._hud->move_child(_drop, 0);
        _drop->tile_at = [this](Vec2 p) { return _w._tile_of(p); };
    }
    Net::instance().corpses_changed.connect(this, [this] { check_corpse_panel(); });
}

// ---- NPCs ------------------------------------------------------------------------------------

void WorldTaps::talk_to(const ZoneNpc& npc) {
    if (!_w._me || !_w._map) return;
    ZoneMap& map = *_w._map;
    const Vec2i me = _w._me->tile;
    const bool around = WorldInteraction::is_around(npc);
    if (WorldInteraction::can_talk(map, npc.tile, me, around)) {
        open_shop(npc.id);
        return;
    }
    size_t best = 0;
    std::optional<Vec2i> spot;
    for (Vec2i s : WorldInteraction::talk_spots(map, npc.tile, around)) {
        // An empty path means that the spot cannot be reached and must be skipped, or its length
        // of 0 would win. With lengths 0, 7, 5 and 5 the third spot is chosen, as a later equal
        // length does not replace it.
        const size_t length = MapLoader::find_path(map, me, s).size();
        if (length == 0) continue;
        if (!spot || length < best) {
            best = length;
            spot = s;
        }
    }
    // _go_to plans the walk anew by its own rules, such as going round creatures, so it can still
    // refuse a spot that had a path above.
    if (!spot || !_w._go_to(*spot)) {
        _w._on_system(false, Lang::instance().t("Não dá para chegar perto do NPC."));
        return;
    }
    _pending_npc = npc;
}

void WorldTaps::open_shop(const std::string& npc_id) {
    // shop_panel() stands for whichever NPC screen is open, not just the shop, so a second tap
    // opens nothing on top of it.
    if (_w.shop_panel() || !_w._hud) return;
    _w._cancel_auto_move();
    const ZoneNpc* npc = nullptr;
    if (_w._map) {
        for (const ZoneNpc& n : _w._map->npcs) {
            if (n.id == npc_id) {
                npc = &n;
                break;
            }
        }
    }
    // The null test comes first: an id that the map does not list still opens the shop.
    if (!npc || npc->kind == "mercador") {
        _w._show_npc_screen(ShopPanel::open(_w._hud, npc_id));
        return;
    }
    NpcPanel* talk = NpcPanel::open(_w._hud, *npc);
    if (!talk) return;
    // Makes the handler for one service. It keeps the conversation pointer and the screen by
    // value, and _replace_conversation compares that pointer with the current NPC screen before it
    // swaps anything.
    auto replace_with = [this, talk](Screen screen) {
        return [this, talk, screen](const std::string& id) {
            _replace_conversation(talk, screen, id);
        };
    };
    talk->storage_requested.connect(this, replace_with(Screen::STORAGE));
    talk->quests_requested.connect(this, replace_with(Screen::QUESTS));
    talk->missions_requested.connect(this, replace_with(Screen::MISSIONS));
    talk->bank_requested.connect(this, replace_with(Screen::BANK));
    talk->market_requested.connect(this, replace_with(Screen::MARKET));
    talk->auction_requested.connect(this, replace_with(Screen::AUCTION));
    talk->profession_requested.connect(this, replace_with(Screen::PROFESSION));
    talk->city_requested.connect(this, [this, talk] { _replace_with_city(talk); });
    _w._show_npc_screen(talk);
}

bool WorldTaps::_drop_conversation(NpcPanel* talk) {
    // A request from a conversation that is no longer the NPC screen changes nothing.
    if (_w.shop_panel() != talk) return false;
    _w._show_npc_screen(nullptr);
    // Freed without its own close: the instructor's line stays for the screen that follows.
    talk->queue_free();
    return true;
}

void WorldTaps::_replace_with_city(NpcPanel* talk) {
    if (!_drop_conversation(talk)) return;
    CityPanel* city = CityPanel::open(_w._hud);
    if (!city) return;
    // Works finished meanwhile change the plots.
    city->closed.connect(this, [this] { _w._load_lots(); });
    _w._show_npc_screen(city);
}

// The title has to be read before the conversation is let go, because the placeholder panel needs
// it as the name. A service without a branch of its own falls through to that placeholder. When a
// panel fails to open, the NPC screen stays empty, as _drop_conversation has already cleared it.
void WorldTaps::_replace_conversation(NpcPanel* talk, Screen screen, const std::string& id) {
    const std::string name = talk->title_text();
    if (!_drop_conversation(talk)) return;
    Node* next = nullptr;
    if (screen == Screen::BANK)
        next = BankPanel::open(_w._hud, id);
    else if (screen == Screen::STORAGE)
        next = StoragePanel::open(_w._hud, id);
    else if (screen == Screen::MARKET)
        next = MarketPanel::open(_w._hud, id);
    else if (screen == Screen::QUESTS)
        next = QuestPanel::open(_w._hud, id);
    else if (screen == Screen::MISSIONS)
        next = MissionPanel::open(_w._hud, id);
    else if (screen == Screen::AUCTION)
        next = AuctionPanel::open(_w._hud);
    else if (screen == Screen::PROFESSION)
        next = ProfessionPanel::open(_w._hud, id);
    else
        next = PlaceholderPanel::open_service(_w._hud, screen, id, name);
    if (!next) return;
    _w._show_npc_screen(next);
}

// The pending NPC is taken out before the checks, so one that fails them is forgotten and not
// tried again after the next walk. The reset is needed because moving from an optional's value
// leaves the optional itself filled.
void WorldTaps::run_pending_npc() {
    if (!_pending_npc) return;
    const ZoneNpc npc = std::move(*_pending_npc);
    _pending_npc.reset();
    if (!_w._me || !_w._map) return;
    if (WorldInteraction::can_talk(*_w._map, npc.tile, _w._me->tile,
                                   WorldInteraction::is_around(npc)))
        open_shop(npc.id);
}

// ---- Corpses ---------------------------------------------------------------------------------

bool WorldTaps::near_corpse(const Json& corpse) const {
    return _w._near_tile(tile_of(corpse));
}

void WorldTaps::open_corpse(const Json& corpse) {
    const int64_t id = CorpseEntry(corpse).id();
    if (near_corpse(corpse)) {
        show_corpse(id);
        return;
    }
    _w._go_to(tile_of(corpse));
    _pending_corpse = id;
}

CorpsePanel* WorldTaps::corpse_panel() const {
    // The lifetime is tested before the pointer is followed, since a freed window leaves
    // _corpse_panel dangling. A window that is already closing counts as none.
    if (!_corpse_panel || _corpse_life.expired() || _corpse_panel->closing()) return nullptr;
    return _corpse_panel;
}

void WorldTaps::show_corpse(int64_t corpse_id) {
    if (CorpsePanel* open = corpse_panel()) open->close();
    _corpse_panel = CorpsePanel::open(_w._hud, corpse_id);
    _corpse_life = _corpse_panel ? _corpse_panel->lifetime().watch() : std::weak_ptr<void>();
    // The side bar's bag shows beside a corpse, so its items can be dragged straight in.
    if (WorldHud* hud = _w.hud(); hud && hud->wide() && hud->bag_mini())
        hud->bag_mini()->set_visible(true);
}

void WorldTaps::check_corpse_panel() {
    CorpsePanel* panel = corpse_panel();
    if (!panel) return;
    const Json* corpse = corpse_with_id(panel->corpse_id);
    // Without an own view only the list decides. With one, a corpse at 10,10 keeps its window for
    // a player at 11,11 and loses it at 12,10.
    if (!corpse || (_w._me && !near_corpse(*corpse))) panel->close();
}

void WorldTaps::run_pending_corpse() {
    if (_pending_corpse == 0) return;
    const int64_t id = _pending_corpse;
    _pending_corpse = 0;
    // Looked up again by id, as the list may have changed during the walk.
    const Json* corpse = corpse_with_id(id);
    if (corpse && near_corpse(*corpse)) show_corpse(id);
}

// ---- Dragging a ground item ------------------------------------------------------------------

bool WorldTaps::ground_drag(const InputEvent& e) {
    if (!_w._me || !_w._ground_layer || !_drop) return false;
    if (e.is_button(MouseButton::LEFT, true)) {
        // A press is no drag by itself: it is noted, and false is returned so that it can still
        // become a tap.
        _dragging = false;
        _w._press_pos = e.screen_position;
        return false;
    }
    if (e.kind != InputEvent::Kind::MOUSE_MOTION || !e.holds(MouseButton::LEFT) || _dragging)
        return false;
    if ((e.screen_position - _w._press_pos).length() <= World::TAP_SLOP) return false;
    // The item is looked up where the press began, not where the pointer is by now, so a quick
    // motion still takes the item that was pressed.
    const Vec2i tile = _w._tile_of(_w._press_pos);
    const Json top = _w._ground_layer->top_at(tile);
    if (!top.is_object() || top.empty() || !_w._near_tile(tile)) return false;

    // Stays set until the next left press, so further motion in the same hold starts no second
    // drag.
    _dragging = true;
    // The release that ends the drag must not count as a tap.
    _w._press_pos = {-99999, -99999};
    Json payload = DragPayload::ground(jint(top, "id", 0), jstr(top, "item_id"));
    auto preview = BagPanel::drag_preview(GameData::instance().item_icon(jstr(top, "item_id")));
    UiRoot::instance().start_drag(std::move(payload), std::move(preview));
    return true;
}
