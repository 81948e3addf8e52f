/*
 * Keeps two sets of child nodes in step with the zone: squares on a shade layer, keyed by tile,
 * and labels on a names layer. Shades change one tile at a time, while the names are torn down and
 * rebuilt as a whole. Both layers are raw pointers paired with a weak watch on their lifetime, so
 * a call that comes after a layer is gone returns before touching it.
 */
#include "client/scenes/world/node_marks.h"

#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scripts/zone_map.h"
#include "client/ui/ui_kit.h"
#include "engine/scene/node_2d.h"
#include "engine/ui/label.h"

NodeMarks::NodeMarks(std::shared_ptr<ZoneMap> map, Node2D* shade_layer, Node2D* names_layer,
                     std::function<void()> changed)
    : _map(std::move(map)),
      _shade_layer(shade_layer),
      _shade_life(shade_layer ? shade_layer->lifetime().watch() : std::weak_ptr<void>()),
      _names_layer(names_layer),
      _names_life(names_layer ? names_layer->lifetime().watch() : std::weak_ptr<void>()),
      _changed(std::move(changed)) {}

std::string NodeMarks::node_name(const std::string& kind) {
    // Checked before the definition is read, so an unlearned kind gives nothing away. A known kind
    // without a name in the data shows its id.
    if (!Net::instance().known_nodes.contains(kind)) return "?";
    const Json& def = jget(jobj(GameData::instance().gathering, "node_kinds"), kind);
    return Lang::instance().t(jstr(def, "name", kind));
}

void NodeMarks::_on_node_changed(Vec2i tile, bool on) {
    if (!_shade_layer || _shade_life.expired()) return;
    if (on) {
        const auto it = _node_shades.find(tile);
        if (it == _node_shades.end()) return;
        _shade_layer->remove_child(it->second);
        _node_shades.erase(it);
    } else {
        // A second shade for the tile would overwrite the stored pointer, and the first could no
        // longer be found for removal.
        if (_node_shades.count(tile)) return;
        if (_map && !_map->in_bounds(tile)) return;
        if (_node_shades.size() >= MAX_SHADES) return;
        auto shade = std::make_unique<Node2D>("NodeShade");
        shade->set_position({static_cast<float>(tile.x * TILE), static_cast<float>(tile.y * TILE)});
        shade->set_draw_callback([](CanvasItem& item) {
            item.draw_rect({0, 0, static_cast<float>(TILE), static_cast<float>(TILE)}, SHADE);
        });
        _node_shades[tile] = static_cast<Node2D*>(_shade_layer->add_child(std::move(shade)));
    }
    if (_changed) _changed();
}

void NodeMarks::_show_node_names() {
    if (!_names_layer || _names_life.expired() || !_map) return;
    // Clears every child, so the names layer can hold nothing but these labels.
    while (_names_layer->child_count() > 0)
        _names_layer->remove_child(_names_layer->child(_names_layer->child_count() - 1));
    for (const auto& [tile, kind] : _map->nodes) {
        const bool known = Net::instance().known_nodes.contains(kind);
        auto label =
            UiKit::label(node_name(kind), known ? 7 : 9, known ? KNOWN_COLOR : UNKNOWN_COLOR);
        label->set_name("NodeName");
        label->set_auto_translate(false);
        label->set_outline(3, OUTLINE);
        label->set_mouse_filter(Control::MouseFilter::IGNORE);
        label->set_horizontal_alignment(HAlign::CENTER);
        label->set_custom_minimum_size({NAME_W, 0});
        label->set_size({NAME_W, 0});
        // Centres the label on the tile: for tile (3, 2), x is 96 + 16 - 60 = 52 and y is 64 - 14
        // = 50.
        label->set_position({static_cast<float>(tile.x * TILE + TILE / 2) - NAME_W / 2,
                             static_cast<float>(tile.y * TILE) - 14.0f});
        _names_layer->add_child(std::move(label));
    }
    if (_changed) _changed();
}
