#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/vec2i.h"
#include "engine/render/image.h"
#include "engine/ui/control.h"

class Exploration;
class Texture;
class ZoneMap;

// The small map of the HUD: the player's neighbourhood from the zone's base image (one pixel
// per tile) under the fog of war, with service signs, NPC dots, exits, the walk goal, the
// player's mark and the coordinates under the pointer. A window of the visible tiles plus a
// margin is built into a texture at most every half second (sooner after a zoom, a resize, a
// new zone or a jump of the player) and slides under the fixed centre between builds.
class MiniMap : public Control {
  public:
    // Screen pixels per tile of the zoom steps.
    static constexpr std::array<float, 10> ZOOMS = {0.5f, 0.75f, 1.0f, 1.5f, 2.0f,
                                                    3.0f, 4.0f,  6.0f, 8.0f, 12.0f};
    // Tiles built beyond each edge of the visible area.
    static constexpr int MARGIN = 8;
    static constexpr int DEFAULT_ZOOM = 5;
    static constexpr int REBUILD_MS = 500;
    static constexpr std::string_view SETTINGS_SECTION = "jogo";
    static constexpr std::string_view ZOOM_KEY = "zoom_minimapa";

    // Where the base image of a zone comes from: by default the zone pictures shared with the
    // zone map panel.
    using BaseSource = std::function<std::shared_ptr<const Image>(const ZoneMap&)>;
    // Replaces the base image source of every mini map (nullptr restores the default).
    static void set_base_source(BaseSource source);

    // Reads the saved zoom step; takes pointer input and clips its drawing.
    MiniMap();
    ~MiniMap() override;

    // Set by the owner when the mini map sits in a circular frame.
    bool circular = false;

    // A new zone or a new exploration (none: every cell counts as seen); the goal is cleared.
    void set_zone(std::shared_ptr<ZoneMap> map, std::shared_ptr<Exploration> explored);
    // The player's tile; reaching the goal clears it, straying far from the window rebuilds it.
    void set_me(Vec2i tile);
    // The walk goal; (-1, -1) hides it.
    void set_goal(Vec2i tile);
    // Moves the zoom step by step within the ten steps and saves it in the preferences file.
    void zoom(int step);

    // A left press on a seen tile inside the zone.
    Signal<Vec2i> tile_pressed;

    // Read-only views of the state, for the owner and tests.
    int zoom_index() const { return _zoom; }
    Vec2i goal() const { return _goal; }
    Vec2i me() const { return _me; }
    Vec2i hover() const { return _hover; }
    Vec2i window_origin() const { return _origin; }
    Vec2i window_cells() const { return _cells; }
    // The pixels of the latest built window (one per tile), empty before the first build.
    const Image& window_image() const { return _window; }
    // The screen tile under a point of the mini map, as of the latest drawing.
    Vec2i tile_at(Vec2 local) const;

    // In the round variant only the disc inside the frame counts as the mini map.
    bool has_point(Vec2 local) const override;
    void process(double delta) override;
    ThemeKinds theme_kinds() const override { return {{"MiniMap", "Control"}, 2}; }

  protected:
    void draw() override;
    void _gui_input(InputEvent& event) override;
    void _hover_changed(bool on) override;

  private:
    float _px() const { return ZOOMS[size_t(_zoom)]; }
    bool _inside(Vec2i t) const { return t.x >= 0 && t.y >= 0 && t.x < _size.x && t.y < _size.y; }
    bool _seen(Vec2i t) const;
    bool _in_view(Vec2i t) const;
    Vec2 _tile_point(Vec2i t) const;
    void _rebuild();
    void _place();
    void _draw_coordinates();

    std::shared_ptr<ZoneMap> _map;
    std::shared_ptr<Exploration> _explored;
    Vec2i _me{0, 0};
    Vec2i _goal{-1, -1};
    int _zoom = DEFAULT_ZOOM;
    std::shared_ptr<Texture> _tex;
    Image _window;
    Vec2i _origin{0, 0};
    Vec2i _cells{1, 1};
    Vec2i _size{1, 1};
    Vec2 _shift{0, 0};
    Vec2i _hover{-1, -1};
    int64_t _next_ms = 0;
    double _blink = 0.0;
};
