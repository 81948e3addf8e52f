/*
 * Draws the zone around the player from a prebuilt window of tiles, one pixel each, scaled by the
 * zoom step. process() rebuilds the window once _next_ms is due, and set_zone, zoom, a resize or a
 * far move bring that forward by setting it to 0. Between builds only _shift changes, so the
 * window slides while the player's mark stays at the centre. Drawing and pointer input convert
 * between tiles and pixels through the same _origin, _shift and zoom, so a press lands on the tile
 * shown there.
 */
#include "client/scenes/world/mini_map.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/exploration.h"
#include "client/scripts/zone_map.h"
#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/io/settings.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"
#include "engine/render/texture_page.h"

namespace {

constexpr Color BLACK{0, 0, 0, 1};
constexpr uint32_t BLACK_RGBA = 0xff000000u;
constexpr Color NPC_DOT = Color::from_rgba8(0x5a, 0xa0, 0xe0);
constexpr Color MARK_RING = Color::from_rgba8(0x0e, 0x0d, 0x10);
constexpr Color NO_ART = Color::from_rgba8(0x1b, 0x1a, 0x1f);
constexpr float TEXT_SIZE = 9.0f;
// A circular frame narrower than this leaves no room for the coordinates.
constexpr float ROUND_TEXT_MIN_WIDTH = 130.0f;

// Should a source give no picture, the zone shows in the colour of a tile without art.
std::shared_ptr<const Image> plain_base(const ZoneMap& map) {
    // At least one pixel each way, so a zone without dimensions still yields an image that is not
    // empty.
    auto img = std::make_shared<Image>(std::max(map.width, 1), std::max(map.height, 1));
    img->fill(NO_ART);
    return img;
}

MiniMap::BaseSource& base_source() {
    // One source shared by all mini maps, set to the default on first use.
    static MiniMap::BaseSource source = ZoneMapPanel::base_image;
    return source;
}

Vec2i centre_of(const Rect2i& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace

void MiniMap::set_base_source(BaseSource source) {
    base_source() = source ? std::move(source) : BaseSource(ZoneMapPanel::base_image);
}

MiniMap::MiniMap() : Control("MiniMap") {
    Settings prefs;
    if (prefs.load(Lang::SAVE)) {
        const int64_t saved = prefs.get_int(SETTINGS_SECTION, ZOOM_KEY, DEFAULT_ZOOM);
        // The saved number indexes ZOOMS, so it is clamped while still 64 bits wide; narrowing
        // first could turn a huge value into a valid looking step.
        _zoom = int(std::clamp<int64_t>(saved, 0, int64_t(ZOOMS.size()) - 1));
    }
    set_mouse_filter(MouseFilter::PASS);
    set_clip_contents(true);
    // Another size needs another number of cells; a due time of 0 makes the next process()
    // rebuild.
    resized.connect(this, [this] { _next_ms = 0; });
}

MiniMap::~MiniMap() = default;

void MiniMap::set_zone(std::shared_ptr<ZoneMap> map, std::shared_ptr<Exploration> explored) {
    _map = std::move(map);
    _explored = std::move(explored);
    _goal = {-1, -1};
    _next_ms = 0;
    // A mini map without a zone shows no window of an earlier one.
    if (!_map) _tex.reset();
    queue_redraw();
}

void MiniMap::set_me(Vec2i tile) {
    _me = tile;
    const Vec2i centre{_origin.x + _cells.x / 2, _origin.y + _cells.y / 2};
    // The window reaches MARGIN (8) tiles past the visible area, so a player more than 6 tiles off
    // its centre on either axis is about to bring its edge into sight. The rebuild is then not
    // left to the timer.
    if (std::max(std::abs(tile.x - centre.x), std::abs(tile.y - centre.y)) > MARGIN - 2)
        _next_ms = 0;
    if (tile == _goal) _goal = {-1, -1};
    queue_redraw();
}

void MiniMap::set_goal(Vec2i tile) {
    _goal = tile;
    queue_redraw();
}

void MiniMap::zoom(int step) {
    _zoom = std::clamp(_zoom + step, 0, int(ZOOMS.size()) - 1);
    // Every writer of the preferences file keeps the keys of the others.
    Settings prefs;
    prefs.load(Lang::SAVE);
    prefs.set(SETTINGS_SECTION, ZOOM_KEY, Json(_zoom));
    (void)prefs.save(Lang::SAVE);  // a failed save goes unreported; the zoom still changes
    // _px() follows the new step at once, while the cells stay as built until the next process().
    _next_ms = 0;
    queue_redraw();
}

void MiniMap::process(double delta) {
    _blink += delta;
    const int64_t now = Clock::ticks_ms();
    // Without a zone or before layout gives a width, the due time stays untouched, so the first
    // build comes in the first frame that has both.
    if (now >= _next_ms && _map && size().x > 0) {
        _next_ms = now + REBUILD_MS;
        _rebuild();
    }
    _place();
    queue_redraw();
}

void MiniMap::_place() {
    // The centre of the player's tile falls on the mini map's centre, on a whole pixel.
    const float px = _px();
    const Vec2 sz = size();
    // Example on one axis: width 200, 3 pixels per tile, player at 100, origin 59. The tile's
    // centre lies 41.5 * 3 = 124.5 pixels into the window, so the shift is 100 - 124.5 = -24.5,
    // rounded to -25.
    _shift = Vec2{std::round(sz.x / 2 - (float(_me.x - _origin.x) + 0.5f) * px),
                  std::round(sz.y / 2 - (float(_me.y - _origin.y) + 0.5f) * px)};
}

bool MiniMap::has_point(Vec2 local) const {
    if (!Control::has_point(local)) return false;
    if (!circular) return true;
    // The corners lie under the round frame, where the player sees no tile to tap.
    const Vec2 sz = size();
    const float radius = std::min(sz.x, sz.y) / 2;
    return (local - sz / 2).length() <= radius;
}

bool MiniMap::_seen(Vec2i t) const {
    return !_explored || _explored->is_seen(t.x, t.y);
}

bool MiniMap::_in_view(Vec2i t) const {
    return t.x >= _origin.x && t.y >= _origin.y && t.x < _origin.x + _cells.x &&
           t.y < _origin.y + _cells.y;
}

Vec2 MiniMap::_tile_point(Vec2i t) const {
    const float px = _px();
    // The half tile aims at the tile's middle, where signs, dots and the goal are centred.
    return _shift + Vec2{float(t.x - _origin.x) + 0.5f, float(t.y - _origin.y) + 0.5f} * px;
}

Vec2i MiniMap::tile_at(Vec2 local) const {
    const Vec2 cell = (local - _shift) / _px();
    // Floor, not a plain cast: a point just left of the window at cell -0.3 belongs to tile -1,
    // while a cast would give 0.
    return {_origin.x + int(std::floor(cell.x)), _origin.y + int(std::floor(cell.y))};
}

void MiniMap::_rebuild() {
    const float px = _px();
    std::shared_ptr<const Image> base = base_source()(*_map);
    if (!base || base->empty()) base = plain_base(*_map);
    // The picture's size, not the zone's, bounds the tiles that _inside() accepts for hovering and
    // pressing.
    _size = base->size();
    // At width 200 and 3 pixels per tile this is 67 visible cells plus 16 of margin, 83 in all.
    _cells = Vec2i{int(std::ceil(size().x / px)), int(std::ceil(size().y / px))} +
             Vec2i{2 * MARGIN, 2 * MARGIN};
    _origin = _me - Vec2i{_cells.x / 2, _cells.y / 2};

    Image window(_cells.x, _cells.y);
    window.fill(BLACK);
    // Near the zone's edge the window hangs over it. With an origin of -5 the copy starts at
    // picture column 0 and lands in window column 5; the columns before it keep the black fill.
    const int x0 = std::max(_origin.x, 0), y0 = std::max(_origin.y, 0);
    const int x1 = std::min(_origin.x + _cells.x, _size.x);
    const int y1 = std::min(_origin.y + _cells.y, _size.y);
    if (x1 > x0 && y1 > y0) {
        window.blit(*base, Rect2i{x0, y0, x1 - x0, y1 - y0}, Vec2i{x0 - _origin.x, y0 - _origin.y});
        if (_explored) {
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    // Fog is baked into the window, so newly explored tiles appear with the next
                    // build, not at once.
                    if (!_explored->is_seen(x, y))
                        window.set_rgba8(x - _origin.x, y - _origin.y, BLACK_RGBA);
                }
            }
        }
    }
    // The window gets a page of its own: rebuilt twice a second, it must not fill the shared
    // atlas with spots that are only reclaimed when a whole page empties.
    if (_tex && _tex->width() == window.width() && _tex->height() == window.height()) {
        // The cell count changes only with the zoom or the control's size, so ordinary walking
        // refills the same page.
        _tex->page()->set_whole(window);
    } else {
        auto page = std::make_shared<TexturePage>(window.width(), window.height(), false);
        page->set_whole(window);
        _tex = std::make_shared<Texture>(page, Rect2i{0, 0, window.width(), window.height()});
    }
    _window = std::move(window);
}

void MiniMap::draw() {
    const Vec2 sz = size();
    draw_rect(Rect2({0, 0}, sz), BLACK);
    if (!_tex) return;
    const float px = _px();
    // set_me() may have moved the player since process() ran, so the shift is worked out again
    // before anything uses it.
    _place();
    draw_texture_rect(_tex, Rect2(_shift, Vec2{float(_cells.x), float(_cells.y)} * px));

    // Base radius of the marks: 2.1 pixels at 3 per tile, and never below 1.5, so dots stay
    // visible at the widest zoom.
    const float r = std::max(1.5f, px * 0.7f);
    const GameData& data = GameData::instance();
    if (_map) {
        // Signs grow with the zoom only within limits: 3 pixels per tile gives 15, 0.5 gives the
        // floor of 12 and 12 gives the cap of 22.
        const float side = std::clamp(px * 5.0f, 12.0f, 22.0f);
        for (const auto& b : _map->buildings) {
            if (b.service.empty()) continue;
            const Vec2i t = centre_of(b.rect);
            // The view test covers the margin as well, so a sign centred just outside the edge
            // still shows its inner part; clipping cuts the rest.
            if (!_in_view(t) || !_seen(t)) continue;
            if (auto sign = data.service_sign(b.service)) {
                const Vec2 p = _tile_point(t);
                draw_texture_rect(sign, Rect2(p - Vec2{side, side} / 2, {side, side}));
            }
        }
        for (const auto& npc : _map->npcs) {
            if (!_in_view(npc.tile) || !_seen(npc.tile)) continue;
            draw_circle(_tile_point(npc.tile), r, NPC_DOT);
        }
        for (const auto& portal : _map->portals) {
            const Vec2i t = centre_of(portal.rect);
            if (!_in_view(t) || !_seen(t)) continue;
            data.draw_exit_marker(*this, _tile_point(t), r, _map->id, portal.target_zone);
        }
    }
    // Unlike signs and dots, the goal shows on unseen tiles too.
    if (_goal.x >= 0 && _in_view(_goal)) {
        const Vec2 g = _tile_point(_goal);
        const float s = 1.6f * r;
        draw_line(g - Vec2{s, s}, g + Vec2{s, s}, Color(1, 1, 1, 1), 1.5f);
        draw_line(g + Vec2{-s, s}, g + Vec2{s, -s}, Color(1, 1, 1, 1), 1.5f);
    }
    const Vec2 c = sz / 2;
    // The sine is mapped to 0..1 first, so the halo's opacity swings between 0 and 0.3.
    const float pulse = 0.3f * (0.5f + 0.5f * float(std::sin(6.0 * _blink)));
    draw_circle(c, 2.4f * r, Color(0.88f, 0.66f, 0.23f, pulse));
    draw_circle(c, 1.3f * r, MARK_RING);
    draw_circle(c, r, UiKit::GOLD);
    _draw_coordinates();
}

void MiniMap::_draw_coordinates() {
    const Vec2 sz = size();
    if (circular && sz.x < ROUND_TEXT_MIN_WIDTH) return;
    const std::shared_ptr<Font> font = theme_font();
    if (!font) return;
    const bool hovering = _hover.x >= 0;
    // A negative _hover.x means no tile under the pointer, and the player's own tile is shown
    // instead.
    const Vec2i t = hovering ? _hover : _me;
    const std::string text = "x: " + std::to_string(t.x) + " - y: " + std::to_string(t.y);
    const float w = font->string_width(text, TEXT_SIZE);
    // In a round frame the bottom corner is covered, so the text is centred at four fifths of the
    // height, where the disc is still wide.
    const Vec2 baseline =
        circular ? Vec2{(sz.x - w) / 2, 0.8f * sz.y} : Vec2{sz.x - w - 4, sz.y - 4};
    draw_rect(Rect2(baseline - Vec2{2, 10}, {w + 4, 12}), Color(0, 0, 0, 0.55f));
    TextStyle style;
    style.size = TEXT_SIZE;
    style.color = hovering ? UiKit::GOLD : UiKit::TEXT;
    // The string is placed by its top, so the ascent is taken off the baseline.
    draw_string(font, baseline - Vec2{0, font->ascent(TEXT_SIZE)}, text, style);
}

void MiniMap::_gui_input(InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::MOUSE_MOTION: {
            const Vec2i t = tile_at(event.position);
            // Fog does not matter here: an unseen tile inside the zone still shows its
            // coordinates, though it cannot be pressed.
            _hover = _tex && _inside(t) ? t : Vec2i{-1, -1};
            queue_redraw();
            break;  // motion passes on
        }
        case InputEvent::Kind::MOUSE_WHEEL:
            if (event.wheel.y > 0) zoom(+1);
            if (event.wheel.y < 0) zoom(-1);
            // Accepted even at the last zoom step, so the wheel does not start acting on a control
            // behind the map.
            accept_event();
            break;
        case InputEvent::Kind::MOUSE_BUTTON:
            if (!event.pressed) break;  // releases pass on
            // Taps count only on a window that has been drawn.
            if (event.button == MouseButton::LEFT && _map && _tex) {
                const Vec2i t = tile_at(event.position);
                if (_inside(t) && _seen(t)) tile_pressed.emit(t);
            }
            // Every press is consumed, also one with another button or on fog, which emits
            // nothing.
            accept_event();
            break;
        default:
            break;
    }
}

void MiniMap::_hover_changed(bool on) {
    // Entering needs no work, because the first motion event sets the tile.
    if (on) return;
    _hover = {-1, -1};
    queue_redraw();
}
