#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/map_gesture.h"
#include "client/ui/ui_kit.h"
#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class CanvasItem;
class Label;
class Texture;

// The full-screen map of the whole world: every zone has a cell of the world grid holding its
// thumbnail, links join zones that lead into each other and the underground chains are listed
// on the cell of the zone above them. Zones the player discovered show under the player's fog
// with their name, level badge and chains; zones linked to a discovered one show as "?"; the
// rest stay hidden. A game master sees everything and jumps to a zone by tapping it.
// Main thread only.
class WorldMapPanel : public Control, public ScreenPanel {
  public:
    // Side of one grid cell and the longer side of a thumbnail in it, world-map units.
    static constexpr float CELL = 320.0f;
    static constexpr float THUMB = 256.0f;
    static constexpr std::string_view GRID_PATH = "shared/data/world_grid.json";
    // Largest side of a zone's fog taken from the server; a bigger one draws no fog.
    static constexpr int MAX_FOG_SIDE = 4096;
    static constexpr float WHEEL_STEP = 1.2f;
    static constexpr Color BACK = Color::from_rgba8(0x0c, 0x0c, 0x0f);
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    static constexpr Color BADGE_TEXT = Color::from_rgba8(0xe8, 0xe0, 0xc8);
    static constexpr Color CHAIN_TEXT = Color::from_rgba8(0xc8, 0xb8, 0xf0);

    // The colour of a zone by its kind and, for wild and free-combat zones, its band.
    static Color zone_color(const Json& zone);

    // Creates the panel, adds it to parent and returns it. Unless the parent's name begins
    // with "Preview", the panel asks the server for the player's discoveries itself.
    static WorldMapPanel* open(Node* parent, bool gm = false, Vec2i me_tile = {-1, -1},
                               Vec2i map_size = {1, 1});

    // Emitted just before the panel is freed.
    Signal<> closed;

    // Fills the map from a "world_map" reply.
    void apply(const Json& reply);
    // Emits closed and frees the panel (once).
    bool _on_close() override;

    // ---- What the panel shows (tests) -------------------------------------------------------

    float scale() const { return _scale; }
    Vec2 center() const { return _center; }
    bool loaded() const { return _loaded; }
    bool gm() const { return _gm; }
    Control* canvas() const { return _canvas; }
    Label* status() const { return _status; }
    bool is_known(const std::string& id) const;
    bool is_rumored(const std::string& id) const;
    bool is_visible_zone(const std::string& id) const;
    // The zone's fog texture, or nullptr.
    std::shared_ptr<Texture> fog_texture(const std::string& id) const;
    // The zone's thumbnail rectangle in world-map units (algorithm of the thumbnails).
    Rect2 thumb_rect(const std::string& id) const;
    // A world-map point on the canvas.
    Vec2 to_canvas(Vec2 world_point) const;
    // The texts the latest drawing pass drew, in order.
    const std::vector<std::string>& drawn_texts() const { return _drawn; }
    // The shortened text that fits the width (a trailing "…" when shortened).
    static std::string _ellipsis(const std::string& text, float width, float size);
    // A chain's name from the name of its first floor.
    static std::string _chain_name(const std::string& first_floor_name);
    // The lines of a zone's chains as drawn: (name, count) pairs.
    std::vector<std::pair<std::string, std::string>> _chain_lines(const std::string& id) const;

    void process(double delta) override;

  protected:
    void exit_tree() override;

  private:
    struct Cell {
        std::string id;
        Vec2 corner;  // world-map units
    };

    void _build();
    void _read_grid();
    Task<void> _load();
    void _set_status(const std::string& text, Color color);
    const Cell* _cell(const std::string& id) const;
    Vec2 _origin() const;
    void _fit();
    void _zoom_at(float factor, Vec2 point);
    void _canvas_input(const InputEvent& e);
    void _tap(Vec2 point);
    void _draw_map(CanvasItem& c);
    void _draw_link(CanvasItem& c, const Cell& a, const Cell& b);
    void _draw_cell(CanvasItem& c, const Cell& cell);
    void _text(CanvasItem& c, Vec2 centre, const std::string& text, float size, Color color);
    void _plain(CanvasItem& c, Vec2 baseline, const std::string& text, float size, Color color);
    std::string _zone_name(const std::string& id) const;

    bool _gm = false;
    Vec2i _me_tile{-1, -1};
    Vec2i _me_map{1, 1};
    std::vector<Cell> _cells;
    std::map<std::string, size_t> _cell_index;  // zone id -> its entry of _cells
    std::vector<std::pair<std::string, std::string>> _links;
    Json _below = Json::object();
    std::string _current;
    std::set<std::string> _discovered;
    std::set<std::string> _rumored;
    std::map<std::string, std::shared_ptr<Texture>> _fog;
    std::map<std::string, std::shared_ptr<Texture>> _thumbs;
    float _scale = 0.5f;
    Vec2 _center;
    bool _loaded = false;
    bool _fit_pending = false;
    double _blink = 0.0;
    MapGesture _gesture{WHEEL_STEP};
    bool _closing = false;
    std::vector<std::string> _drawn;

    Control* _canvas = nullptr;
    Label* _status = nullptr;
};
