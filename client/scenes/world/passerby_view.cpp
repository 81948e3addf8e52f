/*
 * Moves an ambient figure by a countdown: process lowers the wait and, once it runs out, makes one
 * decision, a pause with a random turn or a step to a neighbouring tile. Each outcome sets a new
 * wait. A step changes the tile and the shared table at once, and the tween only carries the
 * picture after them. The walk follows from the order of the random draws, so adding or removing a
 * draw changes the choices after it.
 */
#include "client/scenes/world/passerby_view.h"

#include <algorithm>

#include "client/scenes/world/npc_view.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/character_sprite.h"
#include "engine/core/string_hash.h"
#include "engine/ui/label.h"

namespace {

constexpr float FIGURE_LIFT = -10.0f;

Vec2 centre_of(Vec2i t) {
    return {float(t.x * PasserbyView::TILE + PasserbyView::TILE / 2),
            float(t.y * PasserbyView::TILE + PasserbyView::TILE / 2)};
}

const PasserbyView::Dir* dir_named(std::string_view name) {
    for (const auto& d : PasserbyView::DIRS) {
        if (d.name == name) return &d;
    }
    return nullptr;
}

std::string_view opposite(std::string_view name) {
    if (name == "n") return "s";
    if (name == "s") return "n";
    if (name == "e") return "w";
    if (name == "w") return "e";
    return "";
}

}  // namespace

// The entry's sex replaces the hashed one before the costume is worn.
Json PasserbyView::look_for(const ZoneMap::Passerby& data) {
    Json look = NpcView::hashed_look(data.id);
    look["sex"] = data.sex;
    NpcView::wear_costume(look, data.costume);
    return look;
}

std::unique_ptr<PasserbyView> PasserbyView::create(const ZoneMap::Passerby& data,
                                                   std::shared_ptr<ZoneMap> map,
                                                   std::shared_ptr<Taken> taken) {
    auto view = std::make_unique<PasserbyView>();
    view->_map = std::move(map);
    // Without a shared table the walker gets one of its own, and then it cannot see tiles held by
    // others.
    view->_taken = taken ? std::move(taken) : std::make_shared<Taken>();
    view->_area = data.area;
    view->_rows = data.rows;
    view->tile = data.tile;
    view->set_name("Passante_" + data.id);
    view->_rng.seed(StringHash::of(data.id));

    auto figure = CharacterSprite::create(look_for(data));
    figure->set_position({0, FIGURE_LIFT});
    view->_figure = figure.get();
    view->add_child(std::move(figure));
    view->_label = static_cast<Label*>(
        view->add_child(NpcView::overhead_label(data.label, NpcView::PLAIN_COLOR)));

    view->set_position(centre_of(view->tile));
    view->_taken->insert(view->tile);
    // A random first wait keeps the walkers of a zone from all starting in the same frame.
    view->_wait = view->_rng.range(0.0, FIRST_WAIT_MAX_SEC);
    return view;
}

// The one place that asks the map whether a tile is walkable.
bool PasserbyView::_blocked(Vec2i t) const {
    // Without a map every tile counts as blocked, so the walker stays put and only turns.
    return !_map || MapLoader::is_blocked(*_map, t);
}

// The area's far edges are exclusive: x 3 with width 4 allows 3 to 6. The walker's own tile is
// refused too, since it is in the table.
bool PasserbyView::can_enter(Vec2i t) const {
    if (t.x < _area.x || t.y < _area.y || t.x >= _area.x + _area.w || t.y >= _area.y + _area.h)
        return false;
    if (!_rows.empty() && std::find(_rows.begin(), _rows.end(), t.y) == _rows.end()) return false;
    if (_blocked(t)) return false;
    return !_taken->contains(t);
}

void PasserbyView::process(double delta) {
    _wait -= delta;
    if (_wait > 0) return;

    if (_rng.randf() < PAUSE_CHANCE) {
        _facing = std::string(DIRS[_rng.randi() % DIRS.size()].name);
        if (_figure) _figure->face(_facing);
        _stopped = true;
        _wait = _rng.range(PAUSE_MIN_SEC, PAUSE_MAX_SEC);
        return;
    }

    std::vector<const Dir*> options;
    for (const Dir& d : DIRS) {
        if (can_enter(tile + d.step)) options.push_back(&d);
    }
    if (options.empty()) {
        _wait = BOXED_IN_SEC;
        return;
    }
    // Turning back is ruled out only when another way is open and the last decision was not a
    // pause. At most one entry goes, so the list stays non-empty for the modulo below.
    if (options.size() > 1 && !_stopped) {
        const std::string_view back = opposite(_facing);
        std::erase_if(options, [back](const Dir* d) { return d->name == back; });
    }
    _stopped = false;

    const Dir* chosen = nullptr;
    const Dir* ahead = dir_named(_facing);
    // The chance is drawn only when the way ahead is open. The other branch may still pick that
    // way, so with three options it is taken with 0.75 + 0.25 / 3, about 0.83.
    if (ahead && std::find(options.begin(), options.end(), ahead) != options.end() &&
        _rng.randf() < KEEP_FACING_CHANCE) {
        chosen = ahead;
    } else {
        chosen = options[_rng.randi() % options.size()];
    }
    _step(*chosen);
}

void PasserbyView::_step(const Dir& d) {
    const Vec2i from = tile;
    tile = from + d.step;
    _taken->erase(from);
    _taken->insert(tile);
    _facing = std::string(d.name);

    if (_move) _move->kill();
    set_position(centre_of(from));
    if (_figure) _figure->walk(_facing, STEP_SEC);
    _move = Tween::create(this);
    _move->tween_property(this, &PasserbyView::position, &PasserbyView::set_position,
                          centre_of(tile), STEP_SEC);
    _wait = STEP_SEC + STEP_REST_SEC;
}
