#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/vec2i.h"

class Node2D;
class ZoneMap;

// The resource nodes on the map: a dark square over each used-up node, and over each node its
// kind's name, or "?" while the player has not learned the kind.
class NodeMarks {
  public:
    static constexpr int TILE = 32;
    // Shades drawn at most; the server's list of used-up tiles may be far longer than a map's
    // nodes.
    static constexpr size_t MAX_SHADES = 4096;
    static constexpr Color SHADE = Color(0.05f, 0.05f, 0.07f, 0.6f);
    static constexpr Color KNOWN_COLOR = Color::from_rgba8(0xb8, 0xe0, 0xa0);
    static constexpr Color UNKNOWN_COLOR = Color::from_rgba8(0xe8, 0xd0, 0x70);
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    static constexpr float NAME_W = 120.0f;

    // The map, the shade layer, the names layer, and what runs after a change (the own tile's
    // context, which offers no gathering at a used-up node).
    NodeMarks(std::shared_ptr<ZoneMap> map, Node2D* shade_layer, Node2D* names_layer,
              std::function<void()> changed);

    // A node ran out (on false) or grew back (on true).
    void _on_node_changed(Vec2i tile, bool on);
    // Writes every node's name again from the known kinds.
    void _show_node_names();
    // The kind's translated name, "?" for a kind the player does not know.
    static std::string node_name(const std::string& kind);

    bool has_shade(Vec2i tile) const { return _node_shades.count(tile) > 0; }
    size_t shade_count() const { return _node_shades.size(); }

  private:
    std::shared_ptr<ZoneMap> _map;
    Node2D* _shade_layer = nullptr;
    std::weak_ptr<void> _shade_life;
    Node2D* _names_layer = nullptr;
    std::weak_ptr<void> _names_life;
    std::function<void()> _changed;
    std::map<Vec2i, Node2D*> _node_shades;
};
