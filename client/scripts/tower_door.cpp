/*
 * Shows a closed or open door on a zone map, keeps its guardian in front of it or aside, and plays
 * the opening when the story passes the gate step. update() compares the story with the last step
 * seen and either calls _show(), which sets a state at once, or starts the coroutine _play_open().
 * Both use _place() to move the guardian and block or free the front cell. Each of these raises
 * _scene, and the coroutine compares its own number after every wait and gives up when another
 * state has taken over.
 */
#include "client/scripts/tower_door.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/core/game_data.h"
#include "client/scripts/sound.h"
#include "engine/scene/sprite.h"

namespace {

constexpr double STONE_FIRST_S = 0.3;
constexpr double STONE_EVERY_S = 0.55;
constexpr double STONE_FADE_IN_S = 0.15;
constexpr double STONE_FLIGHT_S = 0.7;
constexpr double STONE_FADE_OUT_S = 0.2;
constexpr float STONE_ARC_PX = 46.0f;
constexpr float STONE_W = 14.0f;
constexpr float STONE_RISE_PX = 40.0f;
// The door breaks when the last stone has landed.
constexpr double BREAK_AT_S = STONE_FIRST_S + 3 * STONE_EVERY_S + 0.6;
constexpr int SHAKES = 10;
constexpr double SHAKE_S = 0.05;
constexpr double FLASH_UP_S = 0.08;
constexpr double FLASH_DOWN_S = 0.5;
constexpr double WALK_ASIDE_S = 0.9;
const Vec2 BREAK_SOUND_AT{64, 80};

Vec2 centre_of(Vec2i cell) {
    return {float(cell.x * TowerDoor::TILE + TowerDoor::TILE / 2),
            float(cell.y * TowerDoor::TILE + TowerDoor::TILE / 2)};
}

}  // namespace

const ZoneNpc* TowerDoor::_guardian_of(const ZoneMap* map) {
    if (!map) return nullptr;
    for (const ZoneNpc& npc : map->npcs)
        if (npc.kind == GUARDIAN_KIND) return &npc;
    return nullptr;
}

std::unique_ptr<TowerDoor> TowerDoor::make(std::shared_ptr<ZoneMap> map, GuardView view) {
    const ZoneNpc* guardian = _guardian_of(map.get());
    if (!guardian) return nullptr;
    // An index still fits if the list of npcs moves in memory, which a pointer would not. It must
    // be taken before the map is moved into the door.
    const auto index = size_t(guardian - map->npcs.data());
    auto door = std::make_unique<TowerDoor>(std::move(map), index, std::move(view));
    door->_show(false);
    return door;
}

TowerDoor::TowerDoor(std::shared_ptr<ZoneMap> map, size_t guardian, GuardView view)
    : Node2D("TowerDoor"), _map(std::move(map)), _guardian(guardian), _view(std::move(view)) {
    if (_view.node) _view_life = _view.node->lifetime().watch();
    // The guardian's tile in the map is taken as its place aside. It must be read before
    // _show(false) moves the guardian to the front cell.
    _side = _map->npcs[_guardian].tile;
    _holder = add<Node2D>("Holder");
    _holder->set_texture_filter(TextureFilter::NEAREST);
    _low = _holder->add<Sprite>();
    _low->set_name("Low");
    _high = _holder->add<Sprite>();
    _high->set_name("High");
    for (Sprite* s : {_low, _high}) {
        s->set_centered(false);
        s->set_texture_filter(TextureFilter::NEAREST);
    }
    _high->set_z_index(HIGH_Z);
    _stones = add<Node2D>("Stones");
}

int TowerDoor::step_index() {
    const GameData& data = GameData::instance();
    const auto count = int64_t(data.story_step_count());
    for (int64_t i = 0; i < count; ++i)
        if (jstr(data.story_step(i), "id") == GATE_STEP) return int(i);
    return -1;
}

// With the gate at step 4, going from 4 to 5 plays the opening, a jump from 3 to 5 shows the door
// open at once, and a return to 4 closes it. An empty story or a missing gate step leaves
// everything as it is.
void TowerDoor::update(const StoryRecord& story) {
    const int gate = step_index();
    if (!story.json().is_object() || story.json().empty() || gate < 0) return;
    const int64_t step = story.done_present() ? DONE_STEP : story.step();
    const bool should_open = step > gate;
    if (should_open && !_open && _prev_step == gate) {
        // Set before the scene starts, so later updates past the gate neither begin it again nor
        // cut it short.
        _open = true;
        start(_play_open(++_scene));
    } else if (should_open != _open) {
        _show(should_open);
    }
    _prev_step = step;
}

// Ask this before using the node: the pointer is raw, and only the watch tells whether it still
// holds.
bool TowerDoor::_view_alive() const {
    return _view.node && !_view_life.expired();
}

void TowerDoor::_show(bool open) {
    ++_scene;  // a state shown at once overrides an opening still being played
    _scene_running = false;
    if (_scene_step) _scene_step->kill();
    _scene_step.reset();
    _drop_stones();
    // An opening cut off during its flash leaves the door over-bright, so the tint goes back to
    // plain white.
    _holder->set_modulate(Color(1, 1, 1, 1));
    _open = open;
    _set_image(open ? "aberta" : "fechada");
    _place(open ? _side : _side + FRONT, 0.0);
}

// Cuts the picture in two: the lowest BASE_PX rows go to _low, the rest to _high, which HIGH_Z
// sets apart in draw order. The holder stands one tile right of the guardian's side cell, with the
// picture's bottom on that cell's top edge, so pictures of different heights share the same foot.
// A missing picture leaves the previous one in place.
void TowerDoor::_set_image(const std::string& state) {
    auto tex = GameData::instance().art("story", "torre_porta_" + state + ".png");
    if (!tex) return;
    _image = state;
    const int w = tex->width();
    const int h = tex->height();
    // A picture shorter than the band is drawn among the actors whole.
    const int base = std::min(BASE_PX, h);
    _holder->set_position(Vec2(float((_side.x + 1) * TILE), float(_side.y * TILE - h)));
    _low->set_texture(tex);
    _low->set_region(true, Rect2(0, float(h - base), float(w), float(base)));
    _low->set_position(Vec2(0, float(h - base)));
    _high->set_texture(tex);
    _high->set_region(true, Rect2(0, 0, float(w), float(h - base)));
    _high->set_position(Vec2(0, 0));
    _high->set_visible(h > base);
}

// The guardian's tile changes at once even when its node takes `seconds` to walk there, so on
// opening the front cell is released as the walk begins. An earlier walk is killed first, or two
// tweens would pull at the same node.
void TowerDoor::_place(Vec2i cell, double seconds) {
    if (_guardian < _map->npcs.size()) _map->npcs[_guardian].tile = cell;
    if (_move) _move->kill();
    _move.reset();
    if (_view_alive()) {
        if (_view.set_tile) _view.set_tile(cell);
        const Vec2 to = centre_of(cell);
        if (seconds <= 0.0) {
            _view.node->set_position(to);
        } else {
            _move = Tween::create(this);
            _move->tween_property(_view.node, &Node2D::position, &Node2D::set_position, to, seconds)
                .set_ease(Ease::SINE_IN_OUT);
        }
    }
    _set_front_blocked(cell != _side);
}

void TowerDoor::_set_front_blocked(bool blocking) {
    ZoneMap& map = *_map;
    const Vec2i front = _side + FRONT;
    // A front cell off the map would index a cell of another row.
    if (map.blocked.empty() || !map.in_bounds(front)) return;
    const size_t i = size_t(front.y) * size_t(map.width) + size_t(front.x);
    if (i >= map.blocked.size()) return;
    // Remembered once, before the first write, since later the cell may hold the door's own 1. A
    // cell that was blocked from the start stays blocked when the door opens.
    if (!_front_before) _front_before = map.blocked[i];
    map.blocked[i] = blocking ? 1 : *_front_before;
    map.invalidate_paths();
}

void TowerDoor::_drop_stones() {
    for (const auto& c : _stones->children())
        c->queue_free();
}

// The stones fly on their own tweens while the coroutine waits on a timer; then it shakes the
// door, flashes, swaps the picture and sends the guardian aside. _scene_step holds the tween being
// awaited so that _show() can kill it. The front cell stays blocked until the final _place().
Task<void> TowerDoor::_play_open(int scene) {
    _scene_running = true;
    const Vec2 start = (_view_alive() ? _view.node->position()
                                      : Vec2(float(_side.x * TILE), float(_side.y * TILE))) -
                       Vec2(0, STONE_RISE_PX);
    for (size_t k = 0; k < STONES.size(); ++k) {
        auto* stone = _stones->add<Sprite>();
        stone->set_name("Stone" + std::to_string(k));
        stone->set_texture_filter(TextureFilter::NEAREST);
        stone->set_z_index(STONE_Z);
        stone->set_position(start);
        stone->set_modulate(Color(1, 1, 1, 0));
        if (auto icon = GameData::instance().item_icon(STONES[k]); icon && icon->width() > 0) {
            stone->set_texture(icon);
            // Scales icons of any width to 14 px: one 28 px wide gets 0.5.
            const float s = STONE_W / float(icon->width());
            stone->set_scale(Vec2(s, s));
        }
        const Vec2 target = _holder->position() + SOCKETS[k];
        auto t = Tween::create(stone);
        // The starts are staggered: stone 0 waits 0.3 s and stone 2 waits 1.4 s.
        t->interval(STONE_FIRST_S + STONE_EVERY_S * double(k));
        t->tween_property(stone, &CanvasItem::modulate, &CanvasItem::set_modulate,
                          Color(1, 1, 1, 1), STONE_FADE_IN_S);
        t->tween_method<double>(
             [stone, start, target](double f) {
                 // The sine is 0 at both ends and 1 halfway, so the arc peaks at 46 px and the
                 // stone still ends on its socket.
                 const float lift = float(std::sin(f * std::numbers::pi)) * STONE_ARC_PX;
                 stone->set_position(start.lerp(target, float(f)) - Vec2(0, lift));
             },
             0.0, 1.0, STONE_FLIGHT_S)
            .set_ease(Ease::SINE_IN_OUT);
        t->callback([target] { Sound::play("glass_break", target, -6.0); });
        t->tween_property(stone, &CanvasItem::modulate, &CanvasItem::set_modulate,
                          Color(1, 1, 1, 0), STONE_FADE_OUT_S);
        t->callback([stone] { stone->queue_free(); });
    }

    auto wait = Tween::create(this);
    _scene_step = wait;
    wait->interval(BREAK_AT_S);
    co_await *wait;
    if (scene != _scene) co_return;
    _set_image("quebrando");
    Sound::play("chain", _holder->position() + BREAK_SOUND_AT, 0.0);

    // Read after _set_image(), which places the holder afresh for the new picture.
    const Vec2 rest = _holder->position();
    auto shake = Tween::create(this);
    _scene_step = shake;
    for (int i = 0; i < SHAKES; ++i) {
        // Each jolt is measured from `rest` and not from the one before, so they don't add up; the
        // move after the loop puts the door back in place.
        const Vec2 to = rest + Vec2(float(_rng.range(-2.0, 2.0)), float(_rng.range(-1.0, 1.0)));
        shake->tween_property(_holder, &Node2D::position, &Node2D::set_position, to, SHAKE_S);
    }
    shake->tween_property(_holder, &Node2D::position, &Node2D::set_position, rest, SHAKE_S);
    co_await *shake;
    if (scene != _scene) co_return;

    Sound::play("explosion_big", _holder->position() + BREAK_SOUND_AT, -4.0);
    auto flash = Tween::create(this);
    _scene_step = flash;
    flash->tween_property(_holder, &CanvasItem::modulate, &CanvasItem::set_modulate,
                          Color(3, 3, 3, 1), FLASH_UP_S);
    // The picture changes at the brightest moment, between the rise and the fall of the flash.
    flash->callback([this, scene] {
        if (scene == _scene) _set_image("aberta");
    });
    flash->tween_property(_holder, &CanvasItem::modulate, &CanvasItem::set_modulate,
                          Color(1, 1, 1, 1), FLASH_DOWN_S);
    co_await *flash;
    if (scene != _scene) co_return;

    _scene_step.reset();
    // The walk runs on through _move after this coroutine has ended.
    _place(_side, WALK_ASIDE_S);
    _scene_running = false;
}
