/*
 * Shows the world as a grid of zone pictures that can be panned, zoomed and tapped, with links,
 * fog and underground floors. The grid file is read first, then the server's reply goes through
 * apply, which fills the known, rumoured and fog data that drawing and taps depend on; until then
 * only the background is drawn. Zones are laid out in map units, and _center and _scale turn these
 * into canvas pixels for drawing and back again for taps. The _closing flag ends late replies and
 * input once the panel is on its way out.
 */
#include "client/core/text_case.h"
#include "client/scenes/world/world_map_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/core/touch_scroll.h"
#include "client/scripts/exploration.h"
#include "client/scripts/map_loader.h"
#include "engine/core/log.h"
#include "engine/io/vfs.h"
#include "engine/render/font.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/canvas_item.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

bool plain_id(std::string_view id) {
    return MapLoader::is_plain_id(id);
}

// Returns a reference into the world table, or the shared empty record, so callers read fields
// without a null check.
const Json& zone_entry(std::string_view id) {
    for (const Json& z : jarr(GameData::instance().world, "zones")) {
        if (z.is_object() && jhas(z, "id") && jstr(z, "id") == id) return z;
    }
    return jempty();
}

// The [lowest, highest] levels of a zone entry, when it holds exactly two numbers.
bool level_pair(const Json& zone, int64_t& lo, int64_t& hi) {
    const Json& v = jget(zone, "level");
    if (!v.is_array() || v.size() != 2 || !is_number(v[0]) || !is_number(v[1])) return false;
    lo = as_int(v[0]);
    hi = as_int(v[1]);
    return true;
}

std::shared_ptr<Font> font() {
    return Font::default_font();
}

// Used for every fit and alignment here, so measuring and drawing go by the same font; the
// canvas's own measure steps in when there is none.
float width_of(const std::string& text, float size) {
    auto f = font();
    return f ? f->string_width(text, size) : CanvasItem::string_width(text, size);
}

float ascent_of(float size) {
    auto f = font();
    return f ? f->ascent(size) : size * 0.8f;
}

bool starts_with(std::string_view s, std::string_view head) {
    return s.size() >= head.size() && s.substr(0, head.size()) == head;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Whether the text begins with a letter that differs from its lower-case form: ASCII capitals
// and the accented capitals of Latin-1 (À to Þ, but not ×).
bool starts_upper(std::string_view s) {
    if (s.empty()) return false;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c >= 'A' && c <= 'Z') return true;
    // In UTF-8 these letters are the byte C3 and a second byte: É is C3 89 and passes, é is C3 A9
    // and does not, and × is C3 97, hence the exception.
    if (c == 0xC3 && s.size() > 1) {
        const auto d = static_cast<unsigned char>(s[1]);
        return d >= 0x80 && d <= 0x9E && d != 0x97;
    }
    return false;
}

// Drops the final UTF-8 character.
void drop_last(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    // Bytes of the form 10xxxxxx continue a character, so stepping back over them finds its first
    // byte. Cutting inside é would leave broken text.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}

// Counts the bytes that start a character: "ção" has 5 bytes and gives 3.
size_t char_count(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Where the ray from the rectangle's centre along the unit direction d leaves the rectangle.
Vec2 leave_point(const Rect2& r, Vec2 d) {
    const Vec2 half = r.size * 0.5f;
    const float inf = std::numeric_limits<float>::infinity();
    const float tx = std::abs(d.x) < 0.001f ? inf : half.x / std::abs(d.x);
    const float ty = std::abs(d.y) < 0.001f ? inf : half.y / std::abs(d.y);
    const float k = std::min(tx, ty);
    return r.center() + d * (std::isfinite(k) ? k : 0.0f);
}

void outline(CanvasItem& c, const Rect2& r, Color color, float width) {
    c.draw_rect(r, color, false, width);
}

}  // namespace

// The kind sets the colour, and for wild and pvp zones a known band then overrides it. An unknown
// band keeps the kind's colour, and an unknown kind the plain text colour.
Color WorldMapPanel::zone_color(const Json& zone) {
    const std::string kind = jstr(zone, "kind");
    Color c = UiKit::TEXT;
    if (kind == "city") c = Color::from_rgba8(0x4c, 0xc8, 0x60);
    if (kind == "wild") c = Color::from_rgba8(0xe0, 0x8a, 0x3a);
    if (kind == "pvp") c = Color::from_rgba8(0xd0, 0x40, 0x40);
    if (kind == "other_space") c = Color::from_rgba8(0xc8, 0xb8, 0xf0);
    if (kind == "dungeon") c = Color::from_rgba8(0x9c, 0x7a, 0xd0);
    if (kind == "wild" || kind == "pvp") {
        const std::string band = jstr(zone, "band");
        if (band == "verde") c = Color::from_rgba8(0x6f, 0xd0, 0x4a);
        if (band == "amarela") c = Color::from_rgba8(0xe8, 0xc0, 0x40);
        if (band == "vermelha") c = Color::from_rgba8(0xd0, 0x40, 0x40);
    }
    return c;
}

// The parent owns the returned panel. The fields are set before _build because that starts _load,
// and apply adds the reply's gm flag to the value given here.
WorldMapPanel* WorldMapPanel::open(Node* parent, bool gm, Vec2i me_tile, Vec2i map_size) {
    if (!parent) return nullptr;
    auto* panel = parent->add<WorldMapPanel>();
    panel->set_name("WorldMapPanel");
    panel->_gm = gm;
    panel->_me_tile = me_tile;
    panel->_me_map = {std::max(1, map_size.x), std::max(1, map_size.y)};
    panel->_build();
    return panel;
}

void WorldMapPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* header = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    auto* title =
        static_cast<Label*>(header->add_child(UiKit::label("Mapa do mundo", 11, UiKit::GOLD)));
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    title->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto add_button = [&](std::string text, float w, const char* name, auto fn) {
        auto* b = static_cast<Button*>(header->add_child(UiKit::button(std::move(text), w)));
        b->set_name(name);
        b->pressed.connect(this, fn);
    };
    // _canvas does not exist yet at this point; the handlers read it when pressed. The factors are
    // inverses, so one step in and one out return to the same scale unless a limit was met.
    add_button("\u2212", 28, "ZoomOut", [this] { _zoom_at(1.0f / 1.4f, _canvas->size() * 0.5f); });
    add_button("+", 28, "ZoomIn", [this] { _zoom_at(1.4f, _canvas->size() * 0.5f); });
    add_button("Centralizar", 28, "Fit", [this] { _fit(); });
    header->add_child(UiKit::close_gap());

    auto* frame = col->add<PanelContainer>();
    frame->add_theme_stylebox_override("panel",
                                       UiKit::style("inset", UiKit::_box(BACK, UiKit::EDGE, 1, 2)));
    frame->set_v_size_flags(SIZE_EXPAND_FILL);
    _canvas = frame->add<Control>();
    _canvas->set_name("WorldCanvas");
    _canvas->set_clip_contents(true);
    _canvas->set_mouse_filter(MouseFilter::STOP);
    _canvas->set_h_size_flags(SIZE_EXPAND_FILL);
    _canvas->set_v_size_flags(SIZE_EXPAND_FILL);
    _canvas->add_to_group(TouchScroll::DRAG_OK);
    _canvas->set_draw_callback([this](CanvasItem& c) { _draw_map(c); });
    _canvas->gui_input.connect(this, [this](const InputEvent& e) { _canvas_input(e); });

    _status = static_cast<Label*>(
        col->add_child(UiKit::wrapped("Carregando o que você já explorou…", 7, UiKit::MUTED)));
    _status->set_name("Status");

    // Escape comes through the root's unhandled input, which goes on while the panel waits to be
    // freed, hence the _closing test.
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) {
        if (!_closing && e.is_key_press(Key::ESCAPE)) _on_close();
    });

    // The grid comes before the request because apply works out rumours and fog from the cells and
    // links. Under a parent whose name starts with "Preview" no request is sent.
    _read_grid();
    const Node* p = parent();
    if (!(p && starts_with(p->name(), "Preview"))) start(_load());
}

// Rebuilds the layout from the grid file. A file that is absent or unreadable leaves an empty map,
// and malformed cells or links are skipped one by one.
void WorldMapPanel::_read_grid() {
    _cells.clear();
    _cell_index.clear();
    _links.clear();
    _below = Json::object();
    const auto text = Vfs::instance().read_data(GRID_PATH);
    if (!text) return;
    const auto grid = JsonIo::parse_object(*text);
    if (!grid) {
        Log::warn("WorldMapPanel: world grid unreadable");
        return;
    }
    for (const auto& [id, at] : jobj(*grid, "cells").items()) {
        if (!at.is_array() || at.size() < 2 || !is_number(at[0]) || !is_number(at[1])) continue;
        const double c = as_num(at[0]), r = as_num(at[1]);
        // The range is checked while the values are still doubles, before they are narrowed to
        // float and multiplied by CELL.
        if (!std::isfinite(c) || !std::isfinite(r) || std::abs(c) > 1e6 || std::abs(r) > 1e6)
            continue;
        // The index is taken before the push, so it equals the position the cell is about to get.
        _cell_index.emplace(id, _cells.size());
        _cells.push_back({id, {float(c) * CELL, float(r) * CELL}});
    }
    for (const Json& l : jarr(*grid, "links")) {
        if (!l.is_array() || l.size() < 2 || !l[0].is_string() || !l[1].is_string()) continue;
        _links.emplace_back(l[0].get<std::string>(), l[1].get<std::string>());
    }
    _below = jobj(*grid, "below");
}

Task<void> WorldMapPanel::_load() {
    Json reply = co_await Net::instance().call_rpc("world_map", Json::object());
    // The panel may have been closed or taken out of the tree during the call. Both set _closing,
    // and a late reply is then dropped.
    if (_closing) co_return;
    apply(reply);
}

void WorldMapPanel::_set_status(const std::string& text, Color color) {
    _status->set_text(text);
    _status->set_color(color);
}

// Takes in the server's reply and makes the map drawable. A refusal shows its error and leaves
// _loaded as it was, so on a first load the map stays blank. Sets are added to and not replaced,
// so a second reply can only widen what is known.
void WorldMapPanel::apply(const Json& reply) {
    if (!jbool(reply, "ok")) {
        std::string error = jstr(reply, "error");
        if (error.empty()) error = t("Não foi possível carregar o mapa.");
        _set_status(error, UiKit::RED);
        return;
    }
    _gm = _gm || jbool(reply, "gm");
    _current = jstr(reply, "current_zone");
    for (const Json& v : jarr(reply, "discovered")) {
        if (v.is_string()) {
            _discovered.insert(v.get<std::string>());
        } else if (v.is_number_integer()) {
            // Zone ids are compared as text, so an integer 7 is stored as "7".
            _discovered.insert(v.dump());
        }
    }
    if (!_current.empty()) _discovered.insert(_current);
    // Needs the complete discovered set. With links A-B and B-C and only A discovered, B becomes
    // rumoured and C stays hidden: rumours reach one step.
    for (const auto& [a, b] : _links) {
        if (_discovered.count(a) && !_discovered.count(b)) _rumored.insert(b);
        if (_discovered.count(b) && !_discovered.count(a)) _rumored.insert(a);
    }
    for (const auto& [id, f] : jobj(reply, "fog").items()) {
        // Only zones of the grid are ever drawn.
        if (!_cell(id)) continue;
        const int64_t w = jint(f, "w", 1), h = jint(f, "h", 1);
        // The sides are limited before they are multiplied and before the image is made, so a bad
        // reply can't ask for a huge one.
        if (w < 1 || h < 1 || w > MAX_FOG_SIDE || h > MAX_FOG_SIDE) {
            Log::warn("WorldMapPanel: fog of an odd size skipped");
            continue;
        }
        const std::vector<uint8_t> cells =
            Exploration::unpack(jstr(f, "bits"), size_t(w) * size_t(h));
        Image img{int(w), int(h)};
        const Color unseen(0.04f, 0.04f, 0.05f, 1.0f);
        for (int64_t i = 0; i < w * h; ++i) {
            // One pixel stands for one tile, stored row by row: index 7 at width 5 is x 2, y 1.
            // Cells that the data is too short to cover count as unseen.
            if (size_t(i) >= cells.size() || cells[size_t(i)] == 0)
                img.set_pixel(int(i % w), int(i / w), unseen);
        }
        _fog[id] = Texture::create(img);
    }
    for (const Cell& c : _cells) {
        // The id becomes part of a file name, so only ids of the plain form are looked up.
        if (!plain_id(c.id)) continue;
        if (auto pic = GameData::instance().art("world_thumbs", c.id + ".png")) _thumbs[c.id] = pic;
    }
    if (_gm) {
        _set_status(t("Game Master: mapa todo aberto. Toque num mapa para ir até ele."),
                    UiKit::MUTED);
    } else {
        int64_t found = 0;
        // Counts only zones that have a cell, so discovered zones outside the grid can't push the
        // number above the total.
        for (const Cell& c : _cells)
            found += _discovered.count(c.id) ? 1 : 0;
        _set_status(
            TextFormat::fill(t("Explorado: %d de %d mapas."), found, int64_t(_cells.size())),
            UiKit::MUTED);
    }
    _loaded = true;
    // The canvas may not have its size yet, so the fit is left to process.
    _fit_pending = true;
}

bool WorldMapPanel::_on_close() {
    if (_closing) return true;
    // Set before the signal goes out, so a handler that calls _on_close again returns at once and
    // closed is emitted a single time.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

// Covers removal without _on_close, for instance together with the parent. No closed signal is
// sent on that path.
void WorldMapPanel::exit_tree() {
    _closing = true;
    Control::exit_tree();
}

void WorldMapPanel::process(double delta) {
    _blink += delta;
    if (_fit_pending && _canvas && _canvas->size().x >= 10) {
        _fit_pending = false;
        _fit();
    }
    // Redrawn each frame because the ring around the player's position pulses with _blink.
    if (_canvas) _canvas->queue_redraw();
}

bool WorldMapPanel::is_known(const std::string& id) const {
    return _gm || _discovered.count(id) != 0;
}

// A zone rumoured earlier and discovered later stays in _rumored, so the known test has to come
// first. A game master sees no rumours at all.
bool WorldMapPanel::is_rumored(const std::string& id) const {
    return !is_known(id) && _rumored.count(id) != 0;
}

bool WorldMapPanel::is_visible_zone(const std::string& id) const {
    return is_known(id) || _rumored.count(id) != 0;
}

std::shared_ptr<Texture> WorldMapPanel::fog_texture(const std::string& id) const {
    auto it = _fog.find(id);
    return it == _fog.end() ? nullptr : it->second;
}

const WorldMapPanel::Cell* WorldMapPanel::_cell(const std::string& id) const {
    auto it = _cell_index.find(id);
    return it == _cell_index.end() ? nullptr : &_cells[it->second];
}

// The zone's picture in map units, centred in its cell with its proportions kept. A 400 by 200
// picture becomes THUMB wide and half as high; without a picture the area is a THUMB square.
Rect2 WorldMapPanel::thumb_rect(const std::string& id) const {
    const Cell* cell = _cell(id);
    if (!cell) return {};
    Vec2 size{THUMB, THUMB};
    auto it = _thumbs.find(id);
    if (it != _thumbs.end() && it->second && it->second->width() > 0 && it->second->height() > 0) {
        const Vec2 s = it->second->size();
        size = s * (THUMB / std::max(s.x, s.y));
    }
    return Rect2(cell->corner + Vec2{CELL, CELL} * 0.5f - size * 0.5f, size);
}

// The canvas position of map point (0, 0), given that _center is the map point shown in the middle
// of the canvas.
Vec2 WorldMapPanel::_origin() const {
    return _canvas->size() * 0.5f - _center * _scale;
}

Vec2 WorldMapPanel::to_canvas(Vec2 p) const {
    return _origin() + p * _scale;
}

void WorldMapPanel::_fit() {
    if (!_canvas || _canvas->size().x < 10) return;
    bool have = false;
    Rect2 box;
    for (const Cell& c : _cells) {
        if (!is_visible_zone(c.id)) continue;
        const Rect2 r(c.corner, {CELL, CELL});
        box = have ? box.merge(r) : r;
        have = true;
    }
    if (!have) return;
    const Vec2 size = _canvas->size();
    // Uses the tighter side so the whole box fits: a 600 by 400 canvas and a 3000 by 1000 box give
    // min(0.2, 0.4) = 0.2.
    _scale = std::clamp(std::min(size.x / box.size.x, size.y / box.size.y), 0.12f, 1.2f);
    _center = box.center();
    // Below 0.3 the zones are too small to read, so the view gives up on showing everything and
    // centres on the current zone.
    if (const Cell* cur = _cell(_current); cur && _scale < 0.3f) {
        _scale = 0.3f;
        _center = cur->corner + Vec2{CELL, CELL} * 0.5f;
    }
}

// Zooms so that the map point under `point` stays there. On a 400 by 300 canvas at scale 1 and
// centre 0, x 300 lies over map x 100; factor 1.4 moves the centre to 100 - 100 / 1.4 = 28.6, and
// 100 still lands on 300. The point must be read before _scale changes, and the clamped scale is
// used so this also holds at the limits.
void WorldMapPanel::_zoom_at(float factor, Vec2 point) {
    if (!_canvas || !std::isfinite(factor) || factor <= 0) return;
    const Vec2 before = (point - _origin()) / _scale;
    _scale = std::clamp(_scale * factor, 0.1f, 2.0f);
    _center = before - (point - _canvas->size() * 0.5f) / _scale;
}

void WorldMapPanel::_canvas_input(const InputEvent& e) {
    MapGesture::Handlers on;
    on.zoom = [this](float factor, Vec2 at) { _zoom_at(factor, at); };
    // Dragging right moves the content right, so the centre goes left. Dividing by the scale keeps
    // the map under the finger at any zoom.
    on.pan = [this](Vec2 delta) { _center -= delta / _scale; };
    on.tap = [this](Vec2 at) { _tap(at); };
    on.closing = [this] { return _closing; };
    _gesture.handle(e, *_canvas, on);
}

std::string WorldMapPanel::_zone_name(const std::string& id) const {
    return t(jstr(zone_entry(id), "name", id));
}

// Finds the cell by its full square, not only its picture, and acts on the first match. A rumoured
// zone gives away nothing but the notice, a game master is sent to another zone and the panel
// closes, and otherwise the status line lists the zone's levels.
void WorldMapPanel::_tap(Vec2 point) {
    if (!_loaded) return;
    const Vec2 p = (point - _origin()) / _scale;
    for (const Cell& c : _cells) {
        if (!is_visible_zone(c.id) || !Rect2(c.corner, {CELL, CELL}).has_point(p)) continue;
        if (is_rumored(c.id)) {
            _set_status(t("Caminho ainda não explorado."), UiKit::MUTED);
            return;
        }
        if (_gm && c.id != _current) {
            Net::instance().say(TextFormat::fill("/tp %s", c.id));
            _on_close();
            return;
        }
        const Json& z = zone_entry(c.id);
        std::string line = _zone_name(c.id);
        const int64_t solo = jint(z, "solo_level"), duo = jint(z, "duo_level");
        if (solo > 0) line += "  ·  " + TextFormat::fill(t("sozinho nível %d+"), solo);
        if (duo > 0) line += "  ·  " + TextFormat::fill(t("em dupla %d+"), duo);
        int64_t lo = 0, hi = 0;
        if (level_pair(z, lo, hi)) line += "  ·  " + TextFormat::fill(t("monstros %d–%d"), lo, hi);
        _set_status(line, UiKit::MUTED);
        return;
    }
}

// ---- Drawing --------------------------------------------------------------------------------

void WorldMapPanel::_text(CanvasItem& c, Vec2 centre, const std::string& text, float size,
                          Color color) {
    const float w = width_of(text, size);
    // Places the baseline a little below the centre so the letters look centred: size 20, width 60
    // and centre (100, 50) give (70, 57). The ascent is then taken off because draw_string is
    // handed the top of the line.
    const Vec2 baseline{centre.x - w / 2, centre.y + 0.35f * size};
    CanvasItem::TextStyle style;
    style.size = size;
    style.color = color;
    style.outline = 4;
    style.outline_color = OUTLINE;
    c.draw_string(font(), baseline - Vec2{0, ascent_of(size)}, text, style);
    _drawn.push_back(text);
}

void WorldMapPanel::_plain(CanvasItem& c, Vec2 baseline, const std::string& text, float size,
                           Color color) {
    CanvasItem::TextStyle style;
    style.size = size;
    style.color = color;
    c.draw_string(font(), baseline - Vec2{0, ascent_of(size)}, text, style);
    _drawn.push_back(text);
}

std::string WorldMapPanel::_ellipsis(const std::string& text, float width, float size) {
    if (width_of(text, size) <= width) return text;
    std::string s = text;
    // Stops at one character, so a very narrow or negative width still gives a letter and the
    // dots, even if they don't fit.
    while (char_count(s) > 1 && width_of(s + "…", size) > width)
        drop_last(s);
    return std::string(TextCase::trim(s)) + "…";
}

// Reduces a first floor's name to the name of the whole chain. "Cripta — Piso 1" gives "Cripta"
// and "Mina I" gives "Mina", while "Mina II" stays. A separator at the very start is ignored,
// since cutting there would leave nothing.
std::string WorldMapPanel::_chain_name(const std::string& name) {
    for (std::string_view sep : {std::string_view(" — "), std::string_view(" - ")}) {
        const size_t at = name.find(sep);
        if (at != std::string::npos && at > 0) return name.substr(0, at);
    }
    std::string out = name;
    if (ends_with(out, " 1")) out.erase(out.size() - 2);
    if (ends_with(out, " I")) out.erase(out.size() - 2);
    return out;
}

// Makes one line for each chain of floors under the zone with at least one known floor. The name
// comes from the first floor, even when only a deeper one is known.
std::vector<std::pair<std::string, std::string>> WorldMapPanel::_chain_lines(
    const std::string& id) const {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const Json& chain : jarr(_below, id)) {
        if (!chain.is_array() || chain.empty()) continue;
        int64_t seen = 0;
        for (const Json& f : chain)
            seen += f.is_string() && is_known(f.get<std::string>()) ? 1 : 0;
        if (seen == 0) continue;
        const int64_t floors = int64_t(chain.size());
        std::string name = _chain_name(_zone_name(as_str(chain[0])));
        const std::string cave = t("Caverna") + " ";
        // Drops the word for cave only before a capital: "Caverna Azul" becomes "Azul", but
        // "Caverna do Sul" stays whole, since "do Sul" is no name by itself.
        if (floors > 1 && starts_with(name, cave) && starts_upper(name.substr(cave.size())))
            name = name.substr(cave.size());
        lines.emplace_back("▼ " + name,
                           floors > 1 ? TextFormat::fill("%d/%d", seen, floors) : std::string());
    }
    // Three lines still fit; with five, the first two remain and the third reads +3.
    if (lines.size() > 3) {
        const int64_t left_out = int64_t(lines.size()) - 2;
        lines.resize(2);
        lines.emplace_back(TextFormat::fill(t("▼ +%d subsolos"), left_out), "");
    }
    return lines;
}

void WorldMapPanel::_draw_map(CanvasItem& c) {
    _drawn.clear();
    c.draw_rect(Rect2(Vec2{}, _canvas->size()), BACK);
    if (!_loaded) return;
    // Links are drawn first so the pictures cover their ends. At least one end must be known: a
    // link between two rumoured zones would reveal more than the player has learned.
    for (const auto& [a, b] : _links) {
        const Cell* ca = _cell(a);
        const Cell* cb = _cell(b);
        if (!ca || !cb || !is_visible_zone(a) || !is_visible_zone(b)) continue;
        if (!is_known(a) && !is_known(b)) continue;
        _draw_link(c, *ca, *cb);
    }
    for (const Cell& cell : _cells) {
        if (is_visible_zone(cell.id)) _draw_cell(c, cell);
    }
}

void WorldMapPanel::_draw_link(CanvasItem& c, const Cell& a, const Cell& b) {
    const Rect2 ra = thumb_rect(a.id), rb = thumb_rect(b.id);
    Vec2 d = rb.center() - ra.center();
    const float len = d.length();
    // Equal centres have no direction, and dividing by the length would give invalid numbers.
    if (len <= 0.0f) return;
    d = d / len;
    const Vec2 pa = leave_point(ra, d), pb = leave_point(rb, -d);
    const float alpha = is_known(a.id) && is_known(b.id) ? 0.85f : 0.35f;
    const Color color(0.92f, 0.85f, 0.6f, alpha);
    // Cells side by side have corners exactly CELL apart, with 1 unit of slack for rounding. A
    // diagonal pair is about 1.41 CELL apart, so it gets the thin line without arrowheads.
    const bool neighbours = std::abs((a.corner - b.corner).length() - CELL) <= 1.0f;
    const float w = neighbours ? std::max(2.0f, 10.0f * _scale) : std::max(2.0f, 3.0f * _scale);
    const Vec2 sa = to_canvas(pa), sb = to_canvas(pb);
    c.draw_line(sa, sb, Color(0, 0, 0, 0.6f), w + 2);
    c.draw_line(sa, sb, color, w);
    if (!neighbours) return;
    const float s = std::max(5.0f, 12.0f * _scale);
    auto head = [&](Vec2 tip, Vec2 e) {
        const Vec2 n{-e.y, e.x};
        // The tip sits on the picture's edge and the base lies s behind it, 0.6 s to each side.
        c.draw_polygon({tip, tip - e * s + n * (0.6f * s), tip - e * s - n * (0.6f * s)}, color);
    };
    head(sb, d);
    head(sa, -d);
}

void WorldMapPanel::_draw_cell(CanvasItem& c, const Cell& cell) {
    const Rect2 tr = thumb_rect(cell.id);
    const Rect2 sr(to_canvas(tr.position), tr.size * _scale);
    // Skips cells outside the canvas. The 40 px margin is there because the name is drawn above
    // the picture and may still be in view.
    if (!sr.grown(0.5f).intersects(Rect2(Vec2{}, _canvas->size()).grown(40))) return;
    const Json& z = zone_entry(cell.id);
    const Color col = zone_color(z);
    // Returns before the name, picture or levels are drawn, so a rumoured zone shows only a
    // question mark.
    if (is_rumored(cell.id)) {
        c.draw_rect(sr, Color(0, 0, 0, 1));
        outline(c, sr, Color(1, 1, 1, 0.22f), 1);
        const float size = std::clamp(std::round(0.45f * sr.size.y), 12.0f, 96.0f);
        _text(c, sr.center(), "?", size, Color(1, 1, 1, 0.55f));
        return;
    }
    auto thumb = _thumbs.find(cell.id);
    if (thumb != _thumbs.end() && thumb->second) {
        c.draw_texture_rect(thumb->second, sr);
    } else {
        c.draw_rect(sr, Color(0.15f, 0.15f, 0.18f, 1));
    }
    if (!_gm) {
        if (auto fog = fog_texture(cell.id)) c.draw_texture_rect(fog, sr);
    }
    const bool current = cell.id == _current;
    outline(c, sr.grown(2), Color(0, 0, 0, 1), 3);
    outline(c, sr, current ? UiKit::GOLD : col, current ? 3.0f : 2.0f);

    const std::string name = _zone_name(cell.id);
    float size = std::clamp(std::round(15.0f * _scale / 0.45f), 8.0f, 22.0f);
    // Starts at 15 for scale 0.45 and shrinks by whole steps until the name fits its cell, but not
    // below 6, where a long name may stick out.
    while (size > 6 && width_of(name, size) > CELL * _scale - 8)
        size -= 1;
    _text(c, {sr.center().x, sr.position.y - 0.7f * size}, name, size, current ? UiKit::GOLD : col);

    const int64_t solo = jint(z, "solo_level");
    int64_t lo = 0, hi = 0;
    const bool has_levels = level_pair(z, lo, hi);
    if ((solo > 0 || has_levels) && _scale >= 0.2f) {
        const std::string badge = solo > 0 ? TextFormat::fill(t("nível %d+"), solo)
                                           : TextFormat::fill(t("nível %d–%d"), lo, hi);
        const float ls = std::clamp(std::round(10.0f * _scale / 0.45f), 7.0f, 14.0f);
        const float lw = width_of(badge, ls);
        const Vec2 at{sr.end().x - lw - 10, sr.position.y + 3};
        c.draw_rect(Rect2(at, {lw + 7, ls + 5}), Color(0, 0, 0, 0.7f));
        _plain(c, at + Vec2{3.5f, ls + 1}, badge, ls, BADGE_TEXT);
    }

    if (current && _me_tile.x >= 0) {
        // The tile becomes a fraction of the map: tile 25 on a map 100 wide is a quarter of the
        // way across the picture. The sides are at least 1, so the division holds.
        const Vec2 frac{float(_me_tile.x) / float(_me_map.x), float(_me_tile.y) / float(_me_map.y)};
        const Vec2 p = sr.position + frac * sr.size;
        const float pulse = 0.5f + 0.5f * float(std::sin(6.0 * _blink));
        c.draw_circle(p, 4 + 4 * pulse, Color(1, 0.85f, 0.2f, 0.35f));
        c.draw_circle(p, 3.5f, UiKit::GOLD);
        c.draw_circle(p, 3.5f, Color(0, 0, 0, 1), false, 1);
    }

    const auto lines = _chain_lines(cell.id);
    if (lines.empty() || _scale < 0.22f) return;
    const float ls = std::clamp(std::round(9.0f * _scale / 0.45f), 7.0f, 14.0f);
    // Each line takes its size plus 3, with 6 more for the edges: two lines at size 9 make 2 * 12
    // + 6 = 30. The box grows upwards from the picture's lower edge.
    const float h = float(lines.size()) * (ls + 3) + 6;
    const Rect2 box({sr.position.x, sr.end().y - h}, {sr.size.x, h});
    c.draw_rect(box, Color(0, 0, 0, 0.62f));
    for (size_t i = 0; i < lines.size(); ++i) {
        const float base = box.position.y + 4 + ls + float(i) * (ls + 3);
        const float cw = lines[i].second.empty() ? 0.0f : width_of(lines[i].second, ls);
        if (!lines[i].second.empty())
            _plain(c, {box.end().x - 5 - cw, base}, lines[i].second, ls, UiKit::GOLD);
        // The floor count is placed first at the right, and the name gets what is left of the
        // width, less 16 for the gaps.
        const std::string shown = _ellipsis(lines[i].first, box.size.x - cw - 16, ls);
        _plain(c, {box.position.x + 5, base}, shown, ls, CHAIN_TEXT);
    }
}
