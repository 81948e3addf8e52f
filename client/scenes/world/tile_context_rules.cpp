/*
 * Decides what the context button offers on the player's tile, carries out its press, and keeps
 * the mission marks on the map. context_here() gathers the offers from the Net records and the
 * world and hands them to layered(); on_context_pressed() acts on the context stored in the world.
 * The refresh methods drop their old marks and build new ones from the latest records, so they can
 * be called again at any time. Each mark is kept as a pointer with a watch on its lifetime,
 * because its parent may free it first.
 */
#include "client/scenes/world/tile_context_rules.h"

#include <algorithm>
#include <cstdlib>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/dropship_record.h"
#include "client/core/records/field_mission.h"
#include "client/core/records/field_record.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/house_taps.h"
#include "client/scenes/world/story_radio.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_interaction.h"
#include "client/scenes/world/world_craft.h"
#include "client/scripts/character_sprite.h"
#include "client/scripts/zone_map.h"
#include "client/ui/ui_kit.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/node_2d.h"
#include "engine/scene/sprite.h"
#include "engine/ui/label.h"

namespace {

// A pushed tile, clamped so that a huge number cannot wrap onto the map.
Vec2i pushed_tile(int64_t x, int64_t y) {
    constexpr int64_t FAR = 1 << 20;
    return {static_cast<int>(std::clamp<int64_t>(x, -FAR, FAR)),
            static_cast<int>(std::clamp<int64_t>(y, -FAR, FAR))};
}

constexpr int TILE = World::TILE;

// A small outlined label laid over the world, centred in `width`.
std::unique_ptr<Label> world_label(const std::string& text, Color color, float width) {
    // The callers pass text that is already translated, so the label must not translate it again.
    // They also shift it left by half of `width` to centre it on a tile.
    auto label = UiKit::label(text, 7, color);
    label->set_auto_translate(false);
    label->set_outline(3, TileContextRules::OUTLINE);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    label->set_horizontal_alignment(HAlign::CENTER);
    label->set_custom_minimum_size({width, 0});
    label->set_size({width, 0});
    return label;
}

// Starts from an empty context, so nothing of the replaced one, such as its walk or message,
// survives beside the new action.
TileContext offer(const std::string& text) {
    TileContext c;
    c.text = text;
    return c;
}

}  // namespace

TileContext TileContextRules::layered(TileContext base, const Offers& offers) {
    Lang& lang = Lang::instance();
    // At most one of the two house offers applies, and the exit goes before the house's own
    // context. With an exit and a rescue both in reach, the later step replaces this one and the
    // result holds only field_rescue.
    if (offers.house_exit) {
        base = offer(lang.t("Sair de casa"));
        base.house_leave = true;
    } else if (!offers.house.empty()) {
        base = offers.house;
    }
    if (offers.dropship) {
        base = offer(lang.t("Resgatar dropship"));
        base.dropship_pick = true;
    }
    if (offers.rescue) {
        base = offer(lang.t("Resgatar"));
        base.field_rescue = true;
    }
    if (!offers.story.empty()) {
        base = offer(offers.story);
        base.story_find = true;
    }
    return base;
}

bool TileContextRules::_near(Vec2i tile) const {
    if (!_world._me) return false;
    // Diagonal steps count as one: an offset of (1, -1) is near, (2, 0) is not.
    const Vec2i d = tile - _world._me->tile;
    return std::max(std::abs(d.x), std::abs(d.y)) <= NEAR_TILES;
}

TileContext TileContextRules::context_here() {
    if (!_world._map || !_world._me) return {};
    const ZoneMap& map = *_world._map;
    const Vec2i here = _world._me->tile;
    Offers offers;
    offers.house_exit = GameData::instance().house_exit_near(map.id, here);
    if (_world._house_taps) offers.house = _world._house_taps->context(here);
    const DropshipRecord ship(Net::instance().dropship);
    if (ship.exists() && ship.picked()) {
        // The carried picture hangs on the player's view, so it is missing after that view was
        // replaced; it is put back here.
        if (!carried_dropship()) refresh_dropship();
    } else if (ship.exists() && ship.zone() == map.id) {
        offers.dropship = _near(pushed_tile(ship.x(), ship.y()));
    }
    const Vec2i rescue = rescue_tile();
    // The "none" value must be ruled out first: a player on tile (0, 0) would otherwise count as
    // near (-1, -1).
    offers.rescue = rescue != Vec2i{-1, -1} && _near(rescue);
    if (_world._story_radio) offers.story = StoryRadio::pick_text(here);
    return layered(WorldInteraction::context(map, here), offers);
}

void TileContextRules::on_context_pressed() {
    // A copy, so every step below acts on the context that was pressed even if an earlier step
    // changes the world's.
    const TileContext c = _world._context;
    if (c.empty()) return;
    Net& net = Net::instance();
    if (!c.walk.empty()) {
        _world._following = false;
        // The path is replaced before any action is sent, and an ongoing follow is switched off so
        // that it does not compete with the new walk.
        _world._path = c.walk;
        _world._path_goal = c.walk.back();
    }
    if (c.dropship_pick) net.send_dropship_pick();
    if (c.field_rescue) net.send_field_rescue();
    if (c.story_find) net.send_story_find();
    if (c.gather) net.send_gather(*c.gather);
    if (!c.npc.empty()) _world._open_shop(c.npc);
    if (c.talk) _world._talk_to(*c.talk);
    // The walk to a station stops, as the player is where they stand.
    if (!c.craft_service.empty()) {
        _world._stop_autoplay();
        _world._cancel_auto_move();
    }
    // The house chest, worker and room fields are not read in this method; they are passed on here
    // with the whole context.
    if (_world._house_taps) _world._house_taps->press(c);
    if (!c.craft_service.empty() && _world.craft()) _world.craft()->open(c.craft_service);
    if (c.house_leave) net.send_house("leave", "");
    if (!c.message.empty()) _world._on_system(true, c.message);
}

void TileContextRules::_drop(Kept& k) {
    // Freed at the end of the frame: a refresh may come while the tree walks these layers.
    if (Node* n = _alive(k)) {
        // The node stays in the tree until the end of the frame, so without hiding it the old mark
        // would be drawn along with its replacement.
        if (auto* item = dynamic_cast<CanvasItem*>(n)) item->hide();
        n->queue_free();
    }
    // Cleared at once, so the accessors stop reporting a mark that is only waiting to be freed.
    k = {nullptr, {}};
}

std::shared_ptr<Texture> TileContextRules::_dropship_texture() {
    // The first try counts even if it failed, so later refreshes do not read the file again and
    // just get null.
    if (_texture_tried) return _texture;
    _texture_tried = true;
    auto bytes = Vfs::instance().read_data(DROPSHIP_ART);
    if (!bytes || bytes->empty()) return nullptr;
    Image img = Image::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (!img.empty()) _texture = Texture::create(img);
    return _texture;
}

void TileContextRules::refresh_dropship() {
    // Both marks go first, because a pick-up moves the ship from the map to the player. At most
    // one of them is built again below.
    _drop(_ship);
    _drop(_carried);
    const DropshipRecord ship(Net::instance().dropship);
    std::shared_ptr<Texture> tex = _dropship_texture();
    if (_world._me && ship.exists() && ship.picked() && tex) {
        auto* carried = _world._me->add<Sprite>(tex);
        carried->set_name("CarriedDropship");
        carried->set_scale({CARRIED_SCALE, CARRIED_SCALE});
        carried->set_texture_filter(TextureFilter::NEAREST);
        // The position is relative to the player's view, so the picture moves along with it, 34
        // pixels above its origin.
        carried->set_position({0, -CARRIED_RISE});
        _carried = {carried, carried->lifetime().watch()};
    }
    if (!ship.exists() || ship.picked() || !tex || !_world._map || ship.zone() != _world._map->id)
        return;
    const Vec2i at = pushed_tile(ship.x(), ship.y());
    if (!_world._map->in_bounds(at)) return;
    auto* holder = _world.add<Node2D>("Dropship");
    auto* pic = holder->add<Sprite>(tex);
    pic->set_texture_filter(TextureFilter::NEAREST);
    pic->set_z_index(1);
    const float h = static_cast<float>(tex->height());
    // Puts the lower edge of a picture centred on its position on the tile's lower edge. For tile
    // (4, 3) and a height of 48 the centre is (144, 104) and the bottom 128.
    pic->set_position({at.x * TILE + TILE / 2.0f, at.y * TILE + TILE - h / 2.0f});
    auto label = world_label(Lang::instance().t("Dropship"), UiKit::GOLD, 80);
    label->set_position({at.x * TILE + TILE / 2.0f - 40.0f, at.y * TILE - h + 22.0f});
    label->set_z_index(1);
    holder->add_child(std::move(label));
    // Only the holder is kept, since freeing it takes the picture and the label with it.
    _ship = {holder, holder->lifetime().watch()};
}

Vec2i TileContextRules::rescue_tile() const {
    if (!_world._map) return {-1, -1};
    for (const Json& entry : FieldRecord(Net::instance().field).missions()) {
        const FieldMission m(entry);
        // The first mission that passes these tests decides alone; later rescues are not looked
        // at.
        if (m.kind() != "rescue" || !m.has_tile() || m.zone() != _world._map->id) continue;
        const Vec2i at = pushed_tile(m.x(), m.y());
        // A person off the map cannot be reached, and would draw far outside it.
        return _world._map->in_bounds(at) ? at : Vec2i{-1, -1};
    }
    return {-1, -1};
}

void TileContextRules::refresh_field() {
    for (Kept& k : _field_marks)
        _drop(k);
    _field_marks.clear();
    _drop(_rescue);
    if (!_world._map) return;
    Lang& lang = Lang::instance();
    Node2D* plots = _world._lot_layer;
    for (const Json& entry : FieldRecord(Net::instance().field).missions()) {
        // The limit counts labels drawn, not missions read, so entries that are skipped do not use
        // it up. Without a layer to draw on, the loop ends but the rescue mark below is still
        // built.
        if (_field_marks.size() >= MAX_FIELD_MARKS || !plots) break;
        const FieldMission m(entry);
        if (m.kind() != "capture" || !m.has_tile() || m.zone() != _world._map->id) continue;
        const Vec2i at = pushed_tile(m.x(), m.y());
        if (!_world._map->in_bounds(at)) continue;
        auto label = world_label(lang.t("Foragido visto aqui"), FUGITIVE_RED, 100);
        label->set_name("FugitiveMark");
        label->set_position({at.x * TILE + TILE / 2.0f - 50.0f, at.y * TILE - 8.0f});
        Node* added = plots->add_child(std::move(label));
        // The layer owns the label from here on, and the watch tells when it has gone.
        _field_marks.emplace_back(added, added->lifetime().watch());
    }
    const Vec2i rescue = rescue_tile();
    if (rescue == Vec2i{-1, -1} || !_world._players_root) return;
    auto* holder = _world._players_root->add<Node2D>("RescueMark");
    holder->set_position({rescue.x * TILE + TILE / 2.0f, rescue.y * TILE + TILE / 2.0f});
    // The look follows from the tile, so a refresh does not change the person: tile (7, 4) gives
    // 11 % 2 = 1 each time.
    Json look{
        {"sex", std::abs(rescue.x + rescue.y) % 2}, {"vocation", "sobrevivente"}, {"npc", true}};
    auto figure = CharacterSprite::create(look);
    figure->set_position({0, -10});
    figure->die();
    holder->add_child(std::move(figure));
    auto label = world_label(lang.t("Pessoa presa"), UiKit::GOLD, 80);
    // Relative to the holder at the tile's centre, unlike the dropship's label, whose holder stays
    // at the origin and whose position is a map position.
    label->set_position({-40, -36});
    holder->add_child(std::move(label));
    _rescue = {holder, holder->lifetime().watch()};
}

std::vector<Label*> TileContextRules::field_labels() const {
    std::vector<Label*> out;
    // Marks freed along with their layer give null here and are left out.
    for (const Kept& k : _field_marks)
        if (auto* l = dynamic_cast<Label*>(_alive(k))) out.push_back(l);
    return out;
}
Node2D* TileContextRules::rescue_figure() const {
    return dynamic_cast<Node2D*>(_alive(_rescue));
}
Node2D* TileContextRules::dropship_mark() const {
    return dynamic_cast<Node2D*>(_alive(_ship));
}
Node2D* TileContextRules::carried_dropship() const {
    return dynamic_cast<Node2D*>(_alive(_carried));
}
