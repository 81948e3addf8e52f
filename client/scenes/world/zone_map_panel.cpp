/*
 * Shows one zone's map over the whole screen and lets the player zoom, pan, change zone and tap a
 * tile. open() fills the fields and builds the controls once; after that _show_zone refreshes
 * title, pictures and markers from whatever _map and _explored hold. The view is just _center, in
 * tiles, and _scale, in screen pixels per tile: drawing and input both convert through them, so
 * they agree. The zone list and remote exploration arrive in tasks, which test _closing after
 * their wait before they touch the panel.
 */
#include "client/core/text_case.h"
#include "client/scenes/world/zone_map_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/core/touch_scroll.h"
#include "client/scripts/exploration.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"
#include "engine/scene/canvas_item.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// Zone ids from data or the server reach file paths only in this plain form.
bool plain_id(std::string_view id) {
    return MapLoader::is_plain_id(id);
}

// A static inside the function is set up at the first call, so the default loader is there
// whatever the order of static initialisation. The returned reference is what set_zone_source
// assigns to.
ZoneMapPanel::ZoneSource& zone_source() {
    static ZoneMapPanel::ZoneSource fn = [](const std::string& id) {
        return MapLoader::load_zone(id);
    };
    return fn;
}

ZoneMapPanel::ZoneCheck& zone_check() {
    static ZoneMapPanel::ZoneCheck fn = [](const std::string& id) {
        return MapLoader::map_exists(id);
    };
    return fn;
}

// The name of a zone: its world entry's "name", else the id in words with capitals.
std::string zone_name(std::string_view id) {
    for (const Json& z : jarr(GameData::instance().world, "zones")) {
        if (z.is_object() && jhas(z, "id") && jstr(z, "id") == id) return jstr(z, "name", id);
    }
    // With no world entry, "old_mine" becomes "Old Mine": the underscore turns into a space and
    // sets start, which capitalises the next letter, while the other letters are lowered.
    std::string out;
    bool start = true;
    for (char c : id) {
        if (c == '_') {
            out.push_back(' ');
            start = true;
            continue;
        }
        // std::toupper and std::tolower are undefined for negative values other than EOF, and a
        // char of a UTF-8 sequence can be negative, hence the unsigned copy.
        const unsigned char u = static_cast<unsigned char>(c);
        out.push_back(char(start ? std::toupper(u) : std::tolower(u)));
        start = c == ' ';
    }
    return out;
}

Vec2 vec(Vec2i v) {
    return {float(v.x), float(v.y)};
}

// A map without a size counts as one tile, because _fit_limits divides by these values and
// _make_fog sizes its image with them.
int map_w(const ZoneMap& m) {
    return m.width > 0 ? m.width : 1;
}
int map_h(const ZoneMap& m) {
    return m.height > 0 ? m.height : 1;
}

}  // namespace

void ZoneMapPanel::set_zone_source(ZoneSource load, ZoneCheck exists) {
    if (load) zone_source() = std::move(load);
    if (exists) zone_check() = std::move(exists);
}

void ZoneMapPanel::use_map_loader() {
    zone_source() = [](const std::string& id) { return MapLoader::load_zone(id); };
    zone_check() = [](const std::string& id) { return MapLoader::map_exists(id); };
}

ZoneMapPanel* ZoneMapPanel::open(Node* parent, std::shared_ptr<ZoneMap> map,
                                 std::shared_ptr<Exploration> explored, Vec2i me_tile) {
    if (!parent) return nullptr;
    if (!map) map = std::make_shared<ZoneMap>();
    auto* panel = parent->add<ZoneMapPanel>();
    panel->set_name("ZoneMapPanel");
    panel->_map = std::move(map);
    panel->_explored = std::move(explored);
    panel->_me_tile = me_tile;
    // Stays the same for the panel's life while _map changes with the zone list. It has to be set
    // before _build, which fills the list and the title from it.
    panel->_current_zone = panel->_map->id;
    panel->_build();
    return panel;
}

void ZoneMapPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);

    // The header's controls alone fill a 640 px screen: the title takes a row of its own above
    // them (beside the corner's close button), so that it stays legible at every width.
    auto* title_row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    title_row->set_name("TitleRow");
    _title = static_cast<Label*>(title_row->add_child(UiKit::label("", 11, UiKit::GOLD)));
    _title->set_name("Title");
    _title->set_auto_translate(false);
    _title->set_ellipsis(true);
    _title->set_h_size_flags(SIZE_EXPAND_FILL);
    _title->set_v_size_flags(SIZE_SHRINK_CENTER);
    title_row->add_child(UiKit::close_gap());
    auto* header = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    header->set_name("Header");

    _zones = header->add<ScrollDropdown>();
    _zones->set_name("Zones");
    _zones->set_auto_translate(false);
    _zones->set_custom_minimum_size({150, float(UiKit::TOUCH_HEIGHT)});
    _zones->set_font_size(9);
    // Positions in the dropdown match those in _zone_ids because each id is appended to both
    // together. A position outside the list, such as -1, is ignored.
    _zones->item_selected.connect(this, [this](int64_t i) {
        if (i >= 0 && i < int64_t(_zone_ids.size())) _switch_zone(_zone_ids[size_t(i)]);
    });

    auto add_button = [&](std::string text, float w, const char* name, auto fn) {
        auto* b = static_cast<Button*>(header->add_child(UiKit::button(std::move(text), w)));
        b->set_name(name);
        b->pressed.connect(this, fn);
        return b;
    };
    add_button("\u2212", 28, "ZoomOut", [this] { _zoom_at(1.0f / 1.5f, _canvas->size() * 0.5f); });
    add_button("+", 28, "ZoomIn", [this] { _zoom_at(1.5f, _canvas->size() * 0.5f); });
    add_button("Centralizar", 28, "Fit", [this] { _fit(); });

    _mark = static_cast<Button*>(header->add_child(UiKit::button("Marcar", 70)));
    _mark->set_name("Marcar");
    _mark->set_toggle_mode(true);
    _mark->set_text_color(UiKit::GOLD);
    _mark->set_tooltip_text("Toque no mapa para pôr um marcador com texto");
    _list_toggle = static_cast<Button*>(header->add_child(UiKit::button("Marcadores", 90)));
    _list_toggle->set_name("Marcadores");
    _list_toggle->set_toggle_mode(true);
    // The lambda reads _side when the button is toggled, so it can be connected before the list is
    // created further down.
    _list_toggle->toggled.connect(this, [this](bool on) { _side->set_visible(on); });

    add_button("Mapa-múndi", 84, "WorldMap", [this] {
        world_map_requested.emit();
        _close();
    });
    header->add_child(UiKit::close_gap());

    auto* body = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    body->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* frame = body->add<PanelContainer>();
    frame->add_theme_stylebox_override(
        "panel", UiKit::style("inset", UiKit::_box(Color(0, 0, 0, 1), UiKit::EDGE, 1, 2)));
    frame->set_h_size_flags(SIZE_EXPAND_FILL);
    frame->set_v_size_flags(SIZE_EXPAND_FILL);
    _canvas = frame->add<Control>();
    _canvas->set_name("MapCanvas");
    _canvas->set_clip_contents(true);
    _canvas->set_mouse_filter(MouseFilter::STOP);
    _canvas->set_h_size_flags(SIZE_EXPAND_FILL);
    _canvas->set_v_size_flags(SIZE_EXPAND_FILL);
    _canvas->add_to_group(TouchScroll::DRAG_OK);
    // The black ground shows around the map and in place of a zone without a picture. Both
    // textures are stretched over the same area, so a fog pixel covers exactly one tile's worth of
    // detail pixels at any zoom.
    _canvas->set_draw_callback([this](CanvasItem& c) {
        c.draw_rect(Rect2(Vec2{}, _canvas->size()), Color(0, 0, 0, 1));
        if (!_detail) return;
        const Rect2 area(_origin(), Vec2{float(map_w(*_map)), float(map_h(*_map))} * _scale);
        c.draw_texture_rect(_detail, area);
        if (_fog) c.draw_texture_rect(_fog, area);
    });
    _canvas->gui_input.connect(this, [this](const InputEvent& e) { _canvas_input(e); });
    _canvas->mouse_exited.connect(this, [this] { _coords->set_text(""); });
    // A new canvas size changes the least zoom and the range of the centre, so both are worked out
    // again; the current zoom is kept where it is still allowed.
    _canvas->resized.connect(this, [this] { _fit_limits(); });
    // The marks are drawn over the pictures with smooth filtering whatever the zoom.
    auto* marks = _canvas->add<Control>();
    marks->set_name("MapMarks");
    marks->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // This control covers the whole canvas, so it has to let the pointer through to the canvas,
    // whose gui_input drives zooming, panning and tapping.
    marks->set_mouse_filter(MouseFilter::IGNORE);
    marks->set_texture_filter(TextureFilter::LINEAR);
    marks->set_draw_callback([this](CanvasItem& c) { _draw_map(c); });

    _side = body->add<ScrollArea>();
    _side->set_name("MarkerList");
    _side->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _side->set_custom_minimum_size({190, 0});
    _side->set_v_size_flags(SIZE_EXPAND_FILL);
    _side->hide();
    _side_rows = _side->add<VBoxContainer>();
    _side_rows->add_theme_constant_override("separation", 3);
    _side_rows->set_h_size_flags(SIZE_EXPAND_FILL);

    auto* footer = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    footer->add_child(UiKit::label("● você   ● NPC   ▲ saída", 7, UiKit::MUTED));
    auto* gap = footer->add<Control>();
    gap->set_h_size_flags(SIZE_EXPAND_FILL);
    _coords = static_cast<Label*>(footer->add_child(UiKit::label("", 8, UiKit::GOLD)));
    _coords->set_name("Coords");
    _coords->set_auto_translate(false);

    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });

    _load_zone_list();
    _show_zone(true);
}

bool ZoneMapPanel::_close() {
    if (_closing) return true;
    // Set before the signal goes out, so a listener of closed that calls _close again returns at
    // once instead of emitting and freeing a second time.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void ZoneMapPanel::exit_tree() {
    // Covers a panel that leaves the tree without _close, for instance along with its parent:
    // tasks still waiting then stop at their _closing test.
    _closing = true;
    Control::exit_tree();
}

void ZoneMapPanel::process(double delta) {
    _blink += delta;
    // _fit does nothing while the canvas has no width, so the request waits here until a frame
    // finds one.
    if (_fit_pending && _canvas && _canvas->size().x > 0) {
        _fit_pending = false;
        _fit();
    }
    if (_canvas) {
        // Set ahead of the drawing pass, which reads it before the canvas draws.
        const bool sharp = _scale >= float(DETAIL);
        _canvas->set_texture_filter(sharp ? TextureFilter::NEAREST : TextureFilter::LINEAR);
        // Redrawn each frame because the player's mark pulses with _blink, and because _zoom_at,
        // panning and _show_zone change the view without asking for a redraw. The children are
        // included since the marks are drawn by one of them.
        _canvas->queue_redraw();
        for (Control* c : _canvas->child_controls())
            c->queue_redraw();
    }
}

const std::string& ZoneMapPanel::title_text() const {
    return _title->text();
}

const std::string& ZoneMapPanel::coords_text() const {
    return _coords->text();
}

// False while the list shows another zone. _me_tile has no meaning there, so the player's mark,
// its share in _fit and walking by tap all depend on this test.
bool ZoneMapPanel::_is_current() const {
    return _map && _map->id == _current_zone;
}

bool ZoneMapPanel::_on_key(const InputEvent& e) {
    if (_closing || e.kind != InputEvent::Kind::KEY || !e.pressed) return false;
    // An "m" typed into the marker's text field is a letter, not the map key.
    const bool typed = UiRoot::instance().is_typing();
    if (e.key == Key::ESCAPE || (e.key == static_cast<Key>('m') && !typed)) {
        _close();
        return true;
    }
    return false;
}

// ---- Zone list and switching ---------------------------------------------------------------

void ZoneMapPanel::_load_zone_list() {
    // The player's own zone is listed before the request goes out, so it holds index 0 and stays
    // available when the request fails.
    _zone_ids = {_current_zone};
    _zones->clear();
    _zones->add_item(zone_name(_current_zone));
    _zones->select(0);
    start(_run_zone_list());
}

Task<void> ZoneMapPanel::_run_zone_list() {
    Json reply = co_await Net::instance().call_rpc("world_map", Json::object());
    // The panel may have closed during the wait, and then the dropdown must not be touched.
    // Without an "ok" the list keeps just the zone already in it.
    if (_closing || !jbool(reply, "ok")) co_return;
    for (const Json& v : jarr(reply, "discovered")) {
        if (!v.is_string()) continue;
        const std::string id = v.get<std::string>();
        if (std::find(_zone_ids.begin(), _zone_ids.end(), id) != _zone_ids.end()) continue;
        // The order matters: plain_id filters what the server sent before zone_check, which may
        // look for a file of that name, gets to see it.
        if (!plain_id(id) || !zone_check()(id)) continue;
        _zone_ids.push_back(id);
        _zones->add_item(zone_name(id));
    }
}

void ZoneMapPanel::_switch_zone(std::string id) {
    if (_map && id == _map->id) return;
    if (!plain_id(id)) return;
    // Everything that can fail comes before the first assignment below, so a zone that cannot be
    // loaded leaves the present one on screen untouched.
    std::shared_ptr<ZoneMap> map = zone_source()(id);
    if (!map) return;
    const std::string character = jstr(Account::instance().character, "id");
    auto ex = std::make_shared<Exploration>(id, map_w(*map), map_h(*map), character);
    // Map and exploration are replaced together, since the fog is sized by the one and filled from
    // the other. The zone is shown right away, and _merge_remote refreshes it if the server knows
    // more.
    _map = std::move(map);
    _explored = ex;
    _show_zone(true);
    start(_merge_remote(ex));
}

Task<void> ZoneMapPanel::_merge_remote(std::shared_ptr<Exploration> ex) {
    const bool added = co_await ex->load_remote();
    // _explored differs from ex when the player picked another zone during the wait; the result
    // then belongs to a zone no longer shown. The task's own shared_ptr keeps ex alive until this
    // point.
    if (!added || _closing || _explored != ex) co_return;
    // No refit here, as it would throw away the zoom and position the player has chosen since the
    // zone appeared.
    _show_zone(false);
}

void ZoneMapPanel::_show_zone(bool refit) {
    // Rounded to the nearest whole percent: a fraction of 0.426 is shown as 43.
    const int64_t pct = _explored ? std::llround(_explored->fraction() * 100.0) : 0;
    const std::string name = _map->name.empty() ? t("Mapa") : _map->name;
    std::string title = TextFormat::fill(t("%s · explorado %d%%"), name, pct);
    if (!_is_current()) title += t("  (você não está aqui)");
    _title->set_text(title);
    _detail = detail_texture(*_map);
    // Fills _fog_image, from which the next line makes the texture, so the two must stay in this
    // order.
    _make_fog();
    _fog = Texture::create(_fog_image);
    // Only a request, carried out by process(). Passing false does not cancel a fit that is still
    // waiting.
    if (refit) _fit_pending = true;
    _load_markers();
}

void ZoneMapPanel::_make_fog() {
    const int w = map_w(*_map), h = map_h(*_map);
    // A zone too big to picture shows no map at all (see detail_texture), so no fog either.
    if (int64_t(w) * h * DETAIL * DETAIL > MAX_DETAIL_PIXELS) {
        _fog_image = Image();
        return;
    }
    _fog_image = Image(w, h);
    if (!_explored) return;
    const Color unseen(0, 0, 0, 1), edge(0, 0, 0, 0.45f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!_explored->is_seen(x, y)) {
                // Unseen tiles are solid black, and a seen tile with an unseen neighbour on one of
                // its four sides is darkened by 45% as a soft rim. Diagonal neighbours do not
                // count. On the map's border this asks is_seen about -1 or the width or height, so
                // that lookup has to accept cells outside the map.
                _fog_image.set_pixel(x, y, unseen);
            } else if (!_explored->is_seen(x - 1, y) || !_explored->is_seen(x + 1, y) ||
                       !_explored->is_seen(x, y - 1) || !_explored->is_seen(x, y + 1)) {
                _fog_image.set_pixel(x, y, edge);
            }
        }
    }
}

bool ZoneMapPanel::_seen(Vec2i t) const {
    return !_explored || _explored->is_seen(t.x, t.y);
}

// ---- View -----------------------------------------------------------------------------------

Vec2 ZoneMapPanel::_origin() const {
    return _canvas->size() * 0.5f - _center * _scale;
}

Vec2 ZoneMapPanel::to_map(Vec2 p) const {
    return (p - _origin()) / _scale;
}

Vec2 ZoneMapPanel::to_canvas(Vec2 m) const {
    return _origin() + m * _scale;
}

Vec2i ZoneMapPanel::_tile_at(Vec2 p) const {
    const Vec2 m = to_map(p);
    // Floor gives -1 just left of or above the map, where a cast would give 0 and _show_coords
    // would show a tile that is not there.
    return {int(std::floor(m.x)), int(std::floor(m.y))};
}

// Frames the box around the seen tiles and, in the player's own zone, the player's tile. If there
// are none of either, the whole map is framed.
void ZoneMapPanel::_fit() {
    if (!_canvas || _canvas->size().x <= 0) return;
    bool have = false;
    Vec2i lo, hi;
    auto widen = [&](Vec2i c) {
        if (!have) {
            lo = hi = c;
            have = true;
            return;
        }
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    };
    if (_is_current()) widen(_me_tile);
    if (_explored) {
        for (int y = 0; y < _explored->height; ++y)
            for (int x = 0; x < _explored->width; ++x)
                if (_explored->is_seen(x, y)) widen({x, y});
    }
    if (!have) {
        lo = {0, 0};
        hi = {map_w(*_map) - 1, map_h(*_map) - 1};
    }
    // lo and hi are tile indices, so 10 to 20 covers 11 tiles; the span of 10 + 8 = 18 leaves 3.5
    // tiles free on each side. The added 8 also keeps the division below away from zero when a
    // single tile is framed.
    const Vec2 span = vec({hi.x - lo.x, hi.y - lo.y}) + Vec2{8, 8};
    // Must precede the clamp below, which needs _min_scale for the zone shown now and not for the
    // previous one.
    _fit_limits();
    const Vec2 size = _canvas->size();
    _scale = std::clamp(std::min(size.x / span.x, size.y / span.y), _min_scale, MAX_SCALE);
    // The half tile moves the centre from tile corners to tile middles: 10 to 20 spans 10.0 to
    // 21.0 on the map, whose middle is 15.5.
    _center = (vec(lo) + vec(hi)) * 0.5f + Vec2{0.5f, 0.5f};
    _clamp_center();
}

void ZoneMapPanel::_fit_limits() {
    if (!_canvas || _canvas->size().x <= 0) return;
    const Vec2 size = _canvas->size();
    // A zone smaller than the canvas at the largest zoom keeps the largest zoom as its least.
    _min_scale = std::min({size.x / float(map_w(*_map)), size.y / float(map_h(*_map)), MAX_SCALE});
    // Keeps the scale above zero even for a canvas of no height, since _clamp_center and to_map
    // divide by it.
    _min_scale = std::max(_min_scale, 0.01f);
    _scale = std::clamp(_scale, _min_scale, MAX_SCALE);
    _clamp_center();
}

void ZoneMapPanel::_clamp_center() {
    if (!_canvas) return;
    const Vec2 half = _canvas->size() / (2.0f * _scale);
    const float w = float(map_w(*_map)), h = float(map_h(*_map));
    // half is half the canvas measured in tiles. An axis that fits whole is centred; otherwise the
    // map's edge stops at the canvas edge: 100 tiles at scale 8 on 400 pixels give half = 25 and a
    // centre between 25 and 75.
    _center.x = 2 * half.x >= w ? w / 2 : std::clamp(_center.x, half.x, w - half.x);
    _center.y = 2 * half.y >= h ? h / 2 : std::clamp(_center.y, half.y, h - half.y);
}

void ZoneMapPanel::_zoom_at(float factor, Vec2 point) {
    // A NaN would pass through std::clamp unchanged and then stay in _scale and _center for good.
    if (!_canvas || !std::isfinite(factor) || factor <= 0) return;
    const Vec2 before = (point - _origin()) / _scale;
    _scale = std::clamp(_scale * factor, _min_scale, MAX_SCALE);
    // Puts the map point that was under the given point back there. For a point 100 pixels right
    // of the middle, going from scale 4 to 8, before is 25 tiles right of the old centre and the
    // new centre 12.5 tiles left of before. Using the clamped scale means a zoom already at its
    // limit does not shift the view.
    _center = before - (point - _canvas->size() * 0.5f) / _scale;
    _clamp_center();
}

// ---- Input ----------------------------------------------------------------------------------

void ZoneMapPanel::_canvas_input(const InputEvent& e) {
    MapGesture::Handlers on;
    on.zoom = [this](float factor, Vec2 at) { _zoom_at(factor, at); };
    on.pan = [this](Vec2 delta) {
        // Pixels become tiles, and the sign makes the picture move with the drag: 40 pixels to the
        // right at scale 8 move the centre 5 tiles left.
        _center -= delta / _scale;
        _clamp_center();
    };
    on.tap = [this](Vec2 at) { _tap(at); };
    on.hover = [this](Vec2 at) { _show_coords(at); };
    on.closing = [this] { return _closing; };
    _gesture.handle(e, *_canvas, on);
}

void ZoneMapPanel::_show_coords(Vec2 p) {
    const Vec2i t = _tile_at(p);
    if (t.x >= 0 && t.y >= 0 && t.x < map_w(*_map) && t.y < map_h(*_map)) {
        _coords->set_text(TextFormat::fill("x: %d - y: %d", t.x, t.y));
    } else {
        _coords->set_text("");
    }
}

void ZoneMapPanel::_tap(Vec2 point) {
    const Vec2i tile = _tile_at(point);
    // Markers get the tap first, so one lying on a seen tile can be picked without sending the
    // player there. A tap in another zone or on an unseen tile leaves the panel open.
    if (_marker_tap(point, tile)) return;
    if (!_is_current() || !_seen(tile)) return;
    tile_pressed.emit(tile);
    _close();
}

// ---- Drawing --------------------------------------------------------------------------------

bool ZoneMapPanel::_text(CanvasItem& c, Vec2 centre, const std::string& text, float size,
                         Color color, bool always) {
    // The theme's font (the default face unless the theme names another).
    std::shared_ptr<Font> font = _canvas->theme_font();
    if (!font) font = Font::default_font();
    const float w = font ? font->string_width(text, size) : CanvasItem::string_width(text, size);
    // The box is the text with 2 pixels of room on each side, so accepted neighbours do not touch.
    const Rect2 box(centre - Vec2{w / 2 + 2, size / 2 + 2}, Vec2{w + 4, size + 4});
    if (!always) {
        for (const Rect2& r : _placed)
            if (r.intersects(box)) return false;
    }
    // A text placed with always skips the test above but is still recorded, so later texts give
    // way to it.
    _placed.push_back(box);
    _drawn_texts.push_back(text);
    // The baseline lies size / 2 - 1 below the centre, 3 pixels for size 8; draw_string is then
    // handed the point one ascent above it.
    const Vec2 baseline = centre + Vec2{-w / 2, size / 2 - 1};
    const float ascent = font ? font->ascent(size) : size * 0.8f;
    CanvasItem::TextStyle style;
    style.size = size;
    style.color = color;
    style.outline = 4;
    style.outline_color = INK;
    c.draw_string(font, baseline - Vec2{0, ascent}, text, style);
    return true;
}

// Names a hunting area after its highest-tier creature. Entries are separated by commas and only
// the part before a colon is read; unknown ids are skipped and the first of equal tiers wins. If
// wolf has tier 1 and bear tier 2, "wolf:3, bear:1" yields bear with T2.
std::string ZoneMapPanel::_hunting_name(std::string_view spec) const {
    const Json* best = nullptr;
    int64_t best_tier = 0;
    size_t from = 0;
    // After the last entry from becomes size + 1, which ends the loop. An empty spec or a trailing
    // comma still gets one pass, whose empty id is skipped.
    while (from <= spec.size()) {
        size_t comma = spec.find(',', from);
        if (comma == std::string_view::npos) comma = spec.size();
        std::string_view entry = spec.substr(from, comma - from);
        from = comma + 1;
        const std::string id = std::string(TextCase::trim(entry.substr(0, entry.find(':'))));
        if (id.empty()) continue;
        const Json& c = GameData::instance().creature(id);
        if (!c.is_object() || c.empty()) continue;
        const int64_t tier = jint(c, "tier", 1);
        if (!best || tier > best_tier) {
            best = &c;
            best_tier = tier;
        }
    }
    if (!best) return t("Área de caça");
    return TextFormat::fill(t("Caça: %s (T%d)"), jstr(*best, "name"), best_tier);
}

void ZoneMapPanel::_draw_map(CanvasItem& c) {
    // Overlap is judged within one drawing pass, so the boxes of the previous frame have to go
    // first. From here on drawing order is also priority: exits, hunting areas and NPC names each
    // give way to texts placed before them.
    _placed.clear();
    _drawn_texts.clear();
    if (!_detail || !_map) return;
    // Dots grow with the zoom between fixed limits: scale 4 gives 1.8, raised to 2, scale 10 gives
    // 4.5, and from about 13.3 upwards it stays at 6.
    const float r = std::clamp(_scale * 0.45f, 2.0f, 6.0f);
    auto centre_of = [this](Vec2i t) { return to_canvas(vec(t) + Vec2{0.5f, 0.5f}); };

    _draw_pins(c);

    for (const ZoneMap::Building& b : _map->buildings) {
        if (b.name.empty()) continue;
        const Vec2 pos = to_canvas(vec({b.rect.x, b.rect.y}) + vec(b.rect.size()) * 0.5f);
        const float s = std::floor(std::clamp(_scale * 0.9f, 7.0f, 13.0f));
        if (auto sign = GameData::instance().service_sign(b.service)) {
            const float side = std::clamp(_scale * 2.2f, 14.0f, 34.0f);
            // The sign's lower edge sits s / 2 + 2 above the centre, exactly where the name's box
            // begins, so picture and text never overlap.
            c.draw_texture_rect(sign, Rect2(pos - Vec2{side / 2, side + s / 2 + 2}, {side, side}));
        }
        _text(c, pos, t(b.name), s, UiKit::TEXT, true);
    }

    for (const ZoneNpc& n : _map->npcs) {
        if (_seen(n.tile)) c.draw_circle(centre_of(n.tile), r, NPC_DOT);
    }

    for (const ZoneMap::Portal& p : _map->portals) {
        // The middle tile alone decides whether the exit is shown, so an exit seen only at its rim
        // stays hidden. An area 4 tiles wide from x = 10 has its middle at 12.
        const Vec2i mid{p.rect.x + p.rect.w / 2, p.rect.y + p.rect.h / 2};
        if (!_seen(mid)) continue;
        const Vec2 q = centre_of(mid);
        GameData::instance().draw_exit_marker(c, q, r, _map->id, p.target_zone);
        _text(c, q + Vec2{0, 2 * r + 6}, zone_name(p.target_zone), 8, EXIT_TEXT);
    }

    for (const ZoneMap::HuntingArea& h : _map->hunting) {
        const Vec2i mid{h.rect.x + h.rect.w / 2, h.rect.y + h.rect.h / 2};
        if (!_seen(mid)) continue;
        _text(c, to_canvas(vec(mid)), _hunting_name(h.spec), 8, HUNT_TEXT);
    }

    // Below 10 pixels per tile NPCs are dots without names. The names come last, so they are the
    // first to be dropped where space is short.
    if (_scale >= 10) {
        for (const ZoneNpc& n : _map->npcs) {
            if (n.label.empty() || !_seen(n.tile)) continue;
            _text(c, centre_of(n.tile) + Vec2{0, -r - 6}, n.label, 7, NPC_LABEL);
        }
    }

    if (_is_current()) {
        const Vec2 me = centre_of(_me_tile);
        // Maps the sine from -1..1 to 0..1, one pulse in about 1.05 seconds (2π / 6); the halo's
        // opacity therefore swings between 0 and 0.25. The mark is drawn last so that nothing else
        // in this pass covers it.
        const float pulse = 0.5f + 0.5f * float(std::sin(6.0 * _blink));
        c.draw_circle(me, 2.6f * r, Color(0.88f, 0.66f, 0.23f, 0.25f * pulse));
        c.draw_circle(me, 1.4f * r, INK);
        c.draw_circle(me, r, UiKit::GOLD);
    }
}
