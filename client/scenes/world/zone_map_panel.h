#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "client/ui/map_gesture.h"
#include "client/ui/ui_kit.h"
#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/render/image.h"
#include "engine/ui/control.h"

class Button;
class CanvasItem;
class Exploration;
class Label;
class LineEdit;
class ScrollArea;
class ScrollDropdown;
class Texture;
class TileLayer;
class TileSet;
class VBoxContainer;
class ZoneMap;

// The full-screen map of a zone: the zone's own tiles at DETAIL pixels per tile under the fog
// of the player's exploration, with building names and signs, NPC dots, exits, hunting areas,
// the player's pulsing mark and the player's own named markers (kept by the game server). It
// zooms and pans, shows the tile under the pointer, shows any other zone the player has
// discovered and sends the player walking to a tapped seen tile of the zone the player is in.
//
// The class also keeps the run-long pictures of whole zones built from their tile layers: the
// base image (one pixel per tile, read by the mini map) and the detail texture drawn here.
// Main thread only.
class ZoneMapPanel : public Control, public ScreenPanel {
  public:
    // Pixels per tile of the detail texture; from this scale up the map is drawn unfiltered.
    static constexpr int DETAIL = 8;
    // Largest zoom, screen pixels per tile.
    static constexpr float MAX_SCALE = 32.0f;
    // Detail textures kept at once.
    static constexpr size_t DETAIL_CACHE_ZONES = 3;
    // A zone whose detail picture would exceed this many pixels gets none (its map shows black):
    // a zone's size comes from a data file and one picture must not take the memory.
    static constexpr int64_t MAX_DETAIL_PIXELS = int64_t(4096) * 4096;
    // How far from a marker's tip a tap still picks it, in screen pixels.
    static constexpr float PIN_REACH = 12.0f;
    // Movement after a press beyond which the press is a drag, in screen pixels.
    static constexpr float WHEEL_STEP = 1.25f;
    static constexpr Color NPC_DOT = Color::from_rgba8(0x5a, 0xa0, 0xe0);
    static constexpr Color EXIT_TEXT = Color::from_rgba8(0xf0, 0xa0, 0x70);
    static constexpr Color HUNT_TEXT = Color::from_rgba8(0xd9, 0x8a, 0x6a);
    static constexpr Color NPC_LABEL = Color::from_rgba8(0x9c, 0xc8, 0xf0);
    static constexpr Color INK = Color::from_rgba8(0x0e, 0x0d, 0x10);
    static constexpr Color EMPTY_TILE = Color::from_rgba8(0x1b, 0x1a, 0x1f);

    // Where zone maps come from: the record of a zone (nullptr for none) and whether a zone
    // has a map file, both asked only with plain zone ids; MapLoader's unless replaced (tests).
    // An empty function leaves that one as it is.
    using ZoneSource = std::function<std::shared_ptr<ZoneMap>(const std::string&)>;
    using ZoneCheck = std::function<bool(const std::string&)>;
    static void set_zone_source(ZoneSource load, ZoneCheck exists);
    // Back to MapLoader for both.
    static void use_map_loader();

    // Creates the panel for the map (the zone the player stands in), its exploration (none:
    // every cell counts as seen) and the player's tile, adds it to parent and returns it.
    static ZoneMapPanel* open(Node* parent, std::shared_ptr<ZoneMap> map,
                              std::shared_ptr<Exploration> explored, Vec2i me_tile);

    // Emitted just before the panel is freed.
    Signal<> closed;
    // The world-map button was pressed; the panel closes right after.
    Signal<> world_map_requested;
    // A seen tile of the player's own zone was tapped; the panel closes right after.
    Signal<Vec2i> tile_pressed;

    // Emits closed and frees the panel (once).
    bool _close() override;

    // ---- Zone pictures, kept for the whole run ---------------------------------------------

    // The zone's picture at one pixel per tile: each pixel the mean colour of the tile art on
    // that cell, upper layers laid over lower ones by how much of the tile they cover.
    static std::shared_ptr<const Image> base_image(const ZoneMap& map);
    // The zone's picture at DETAIL pixels per tile; nullptr for a zone too big to picture.
    static std::shared_ptr<Texture> detail_texture(const ZoneMap& map);
    // Drops the zone's base image so that the next base_image builds it from the tiles as they
    // are then; a detail texture of the zone stays.
    static void forget(std::string_view zone_id);
    // Empties every picture cache (tests).
    static void _forget_caches();
    // How many detail textures are kept (tests).
    static size_t _detail_count();

    // ---- What the panel shows, for the world screen's tests ---------------------------------

    float scale() const { return _scale; }
    Vec2 center() const { return _center; }
    float min_scale() const { return _min_scale; }
    Control* canvas() const { return _canvas; }
    const std::shared_ptr<ZoneMap>& shown_map() const { return _map; }
    const std::shared_ptr<Exploration>& shown_exploration() const { return _explored; }
    const std::vector<std::string>& zone_ids() const { return _zone_ids; }
    ScrollDropdown* zone_list() const { return _zones; }
    const std::string& title_text() const;
    const std::string& coords_text() const;
    // The fog picture of the zone shown, one pixel per tile.
    const Image& fog_image() const { return _fog_image; }
    const Json& markers() const { return _markers; }
    bool marking() const;
    ScrollArea* side_list() const { return _side; }
    // The marker dialog while it is open, else nullptr.
    Control* marker_dialog() const;
    // The map point under a point of the canvas, in tiles and fractions; and back.
    Vec2 to_map(Vec2 canvas_point) const;
    Vec2 to_canvas(Vec2 map_point) const;
    // The texts the latest drawing pass placed, in drawing order.
    const std::vector<std::string>& drawn_texts() const { return _drawn_texts; }

    // ---- Internal ---------------------------------------------------------------------------

    void process(double delta) override;

  protected:
    void exit_tree() override;

  private:
    struct Marker {
        int64_t id = 0;
        bool has_id = false;
        Vec2i tile;
        std::string text;
        int64_t color = 0;
    };

    void _build();
    void _load_zone_list();
    Task<void> _run_zone_list();
    void _switch_zone(std::string id);
    Task<void> _merge_remote(std::shared_ptr<Exploration> ex);
    void _show_zone(bool refit = true);
    void _make_fog();
    bool _seen(Vec2i t) const;
    Vec2 _origin() const;
    Vec2i _tile_at(Vec2 canvas_point) const;
    void _fit();
    void _fit_limits();
    void _clamp_center();
    void _zoom_at(float factor, Vec2 point);
    void _canvas_input(const InputEvent& e);
    void _show_coords(Vec2 canvas_point);
    void _tap(Vec2 point);
    bool _on_key(const InputEvent& e);
    void _draw_map(CanvasItem& c);
    // Places a text by its centre; false when it was left out for overlapping.
    bool _text(CanvasItem& c, Vec2 centre, const std::string& text, float size, Color color,
               bool always = false);
    std::string _hunting_name(std::string_view spec) const;
    bool _is_current() const;

    // Markers (zone_map_panel_markers.cpp).
    void _load_markers();
    Task<void> _run_markers(std::string zone);
    void _set_markers(const Json& list);
    static Color _marker_color(int64_t index);
    void _draw_pins(CanvasItem& c);
    bool _marker_tap(Vec2 point, Vec2i tile);
    void _marker_dialog(Marker m);
    void _close_dialog();
    Task<void> _save_marker(Marker m, std::string text, int64_t color);
    Task<void> _delete_marker(Marker m);
    void _paint_swatches();
    void _jump_to(const Marker& m);

    // Zone pictures (zone_map_panel_images.cpp).
    struct TileColor {
        Color color;
        float cover = 0;
    };
    // `set_id` is the tile set's number among the live tile sets (see the picture caches).
    static std::optional<TileColor> _tile_color(const TileSet& set, uint64_t set_id, int source,
                                                Vec2i atlas);
    static const Image* _small_tile(const TileSet& set, uint64_t set_id, int source, Vec2i atlas,
                                    int alternative);
    static uint64_t _tile_set_id(const std::shared_ptr<TileSet>& set);
    static const Image* _atlas_image(const std::shared_ptr<Texture>& texture);

    std::shared_ptr<ZoneMap> _map;
    std::shared_ptr<Exploration> _explored;
    std::string _current_zone;
    Vec2i _me_tile;
    std::vector<std::string> _zone_ids;
    std::shared_ptr<Texture> _detail;
    std::shared_ptr<Texture> _fog;
    Image _fog_image;
    float _scale = 4.0f;
    Vec2 _center;
    float _min_scale = 1.0f;
    double _blink = 0.0;
    MapGesture _gesture{WHEEL_STEP};
    Vec2 _last_pointer;
    std::vector<Rect2> _placed;
    std::vector<std::string> _drawn_texts;
    bool _fit_pending = false;
    bool _closing = false;

    Json _markers = Json::array();
    std::vector<Marker> _marker_list;
    std::string _markers_zone;

    Label* _title = nullptr;
    ScrollDropdown* _zones = nullptr;
    Control* _canvas = nullptr;
    Label* _coords = nullptr;
    Button* _mark = nullptr;
    Button* _list_toggle = nullptr;
    ScrollArea* _side = nullptr;
    VBoxContainer* _side_rows = nullptr;

    // The open marker dialog.
    Control* _dialog = nullptr;
    std::weak_ptr<void> _dialog_life;
    LineEdit* _dialog_text = nullptr;
    Label* _dialog_error = nullptr;
    Control* _swatch_row = nullptr;
    int64_t _dialog_color = 0;
    bool _dialog_busy = false;
};
