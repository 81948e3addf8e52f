// The player's own markers on the zone map: the pins, the side list and the edit dialog. The
// game server keeps them; every list it sends replaces the one shown.
#include <algorithm>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/zone_map.h"
#include "client/ui/fit_panel.h"
#include "engine/scene/canvas_item.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

const Json& rules() {
    return jobj(GameData::instance().world, "map_markers");
}

// The marker colours of the data; empty when it names none.
std::vector<Color> marker_colors() {
    std::vector<Color> out;
    for (const Json& c : jarr(rules(), "colors"))
        out.push_back(Color::from_hex(as_str(c), UiKit::GOLD));
    return out;
}

Vec2 vec2_of(Vec2i v) {
    return {float(v.x), float(v.y)};
}

constexpr const char* ROW_TIP = "Toque para ir até ele; toque no marcador do mapa para editar";

}  // namespace

bool ZoneMapPanel::marking() const {
    return _mark && _mark->is_pressed();
}

// The watch is asked first, because the raw pointer does not tell whether the dialog has been
// freed.
Control* ZoneMapPanel::marker_dialog() const {
    return _dialog_life.expired() ? nullptr : _dialog;
}

// An index outside the list goes to the nearest end: with five colours, 9 gives the last and -1
// the first. The empty case has to leave early, as the clamp would otherwise get an upper bound of
// -1, below its lower one.
Color ZoneMapPanel::_marker_color(int64_t index) {
    const std::vector<Color> colors = marker_colors();
    if (colors.empty()) return UiKit::GOLD;
    const int64_t i = std::clamp<int64_t>(index, 0, int64_t(colors.size()) - 1);
    return colors[size_t(i)];
}

void ZoneMapPanel::_load_markers() {
    _markers_zone = _map ? _map->id : "";
    start(_run_markers(_markers_zone));
}

// Takes the zone by value, since the coroutine still needs it after the call that started it has
// returned.
Task<void> ZoneMapPanel::_run_markers(std::string zone) {
    Json body = Json::object();
    body["zone_id"] = zone;
    Json reply = co_await Net::instance().call_rpc("map_markers_get", body);
    // While the reply was on its way the panel may have begun closing or the map may have changed,
    // so a list for another zone is dropped. A failed call leaves the markers as they are.
    if (_closing || !_map || _map->id != zone || !jbool(reply, "ok")) co_return;
    _set_markers(jarr(reply, "markers"));
}

// Replaces the parsed list and rebuilds the side rows from it. Loading, saving and deleting all
// pass the server's full list through here, so nothing is merged or patched locally.
void ZoneMapPanel::_set_markers(const Json& list) {
    _markers = list.is_array() ? list : Json::array();
    _marker_list.clear();
    for (const Json& m : _markers) {
        if (!m.is_object()) continue;
        Marker k;
        // Kept apart from the id itself, so an entry without one is not mistaken for id 0.
        k.has_id = jhas(m, "id");
        k.id = jint(m, "id");
        // Clamped while still 64 bits wide: a value like 5000000000 becomes 1000000 instead of
        // being cut down to fit an int.
        k.tile = {int(std::clamp<int64_t>(jint(m, "x"), -1000000, 1000000)),
                  int(std::clamp<int64_t>(jint(m, "y"), -1000000, 1000000))};
        k.text = jstr(m, "text");
        k.color = jint(m, "color", 0);
        _marker_list.push_back(std::move(k));
    }

    for (Control* row : _side_rows->child_controls())
        row->queue_free();
    const int64_t most = jint(rules(), "max_per_zone", 50);
    auto* heading = static_cast<Label*>(_side_rows->add_child(
        UiKit::label(TextFormat::fill(t("Marcadores (%d/%d)"), int64_t(_marker_list.size()), most),
                     9, UiKit::GOLD)));
    heading->set_auto_translate(false);
    if (_marker_list.empty()) {
        _side_rows->add_child(UiKit::wrapped(
            "Nenhum ainda. Toque em Marcar e depois no lugar do mapa.", 8, UiKit::MUTED));
    }
    for (const Marker& m : _marker_list) {
        auto* b = static_cast<Button*>(_side_rows->add_child(UiKit::button(m.text)));
        b->set_auto_translate(false);
        b->set_alignment(HAlign::LEFT);
        b->set_clip_text(true);
        b->set_font_size(8);
        b->set_text_color(_marker_color(m.color).lightened(0.2f));
        b->set_tooltip_text(ROW_TIP);
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        // The marker is captured by copy, because _marker_list is cleared and refilled with each
        // new list.
        b->pressed.connect(this, [this, m] { _jump_to(m); });
    }
}

void ZoneMapPanel::_jump_to(const Marker& m) {
    _center = vec2_of(m.tile) + Vec2{0.5f, 0.5f};
    // Zooms in to at least 8 but never out. The clamp comes last so that it works on the new
    // centre and scale.
    _scale = std::max(_scale, 8.0f);
    _clamp_center();
}

void ZoneMapPanel::_draw_pins(CanvasItem& c) {
    for (const Marker& k : _marker_list) {
        // The pin's offsets are added after to_canvas, so it keeps its size at every zoom, with
        // its tip on the middle of the tile. The larger INK shapes go first and show as a rim 1.5
        // wide around the head.
        const Vec2 m = to_canvas(vec2_of(k.tile) + Vec2{0.5f, 0.5f});
        const Color col = _marker_color(k.color);
        c.draw_polygon({m, m + Vec2{-6, -11}, m + Vec2{6, -11}}, INK);
        c.draw_circle(m + Vec2{0, -13}, 6.5f, INK);
        c.draw_polygon({m + Vec2{0, -2}, m + Vec2{-4.5f, -11}, m + Vec2{4.5f, -11}}, col);
        c.draw_circle(m + Vec2{0, -13}, 5.0f, col);
        if (!k.text.empty()) _text(c, m + Vec2{0, -26}, k.text, 9, col.lightened(0.25f));
    }
}

// Returns true when the tap was used up. Marking mode is tested before the pins, so a tap on an
// existing pin then starts a new marker instead of opening the old one.
bool ZoneMapPanel::_marker_tap(Vec2 point, Vec2i tile) {
    if (marking()) {
        // Marking mode ends with the tap, whatever the dialog then does.
        _mark->set_pressed(false);
        Marker m;
        m.tile = tile;
        _marker_dialog(m);
        return true;
    }
    for (const Marker& k : _marker_list) {
        const Vec2 tip = to_canvas(vec2_of(k.tile) + Vec2{0.5f, 0.5f});
        // Measured from the pin's tip in canvas units; where several are in reach, the first in
        // the list wins.
        if ((tip - point).length() <= PIN_REACH) {
            _marker_dialog(k);
            return true;
        }
    }
    return false;
}

void ZoneMapPanel::_marker_dialog(Marker m) {
    _close_dialog();
    auto* layer = add<Control>();
    layer->set_name("MarkerDialog");
    layer->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    _dialog = layer;
    // _save_marker and _delete_marker compare this watch to tell whether their dialog is still the
    // open one.
    _dialog_life = layer->lifetime().watch();
    _dialog_busy = false;
    UiKit::dim(layer, 0.6f);
    auto* centre = layer->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    centre->set_mouse_filter(MouseFilter::IGNORE);
    auto* box = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    box->set_custom_minimum_size({280, 0});
    auto* col = static_cast<VBoxContainer*>(box->add_child(UiKit::vbox(8)));

    col->add_child(UiKit::label(m.has_id ? "Editar marcador" : "Novo marcador", 11, UiKit::GOLD));

    _dialog_text = static_cast<LineEdit*>(col->add_child(UiKit::line_edit("Ex.: Sucata aqui")));
    _dialog_text->set_name("MarkerText");
    const int64_t most = jint(rules(), "max_text", 40);
    if (most > 0) _dialog_text->set_max_length(size_t(std::min<int64_t>(most, 100000)));
    _dialog_text->set_text(m.text);
    LineEdit* field = _dialog_text;
    field->first_shown.connect(field, [field] { field->grab_focus(); });

    // An index beyond the colours marks no swatch and is sent back unchanged unless the player
    // picks one.
    _dialog_color = m.color;
    auto swatches = UiKit::hbox(6);
    // Taken before the move hands the row to the column.
    _swatch_row = swatches.get();
    _swatch_row->set_name("Swatches");
    col->add_child(std::move(swatches));
    const size_t count = marker_colors().size();
    for (size_t i = 0; i < count; ++i) {
        auto* s = static_cast<Button*>(
            _swatch_row->add_child(UiKit::button("", float(UiKit::TOUCH_HEIGHT))));
        s->set_name("Swatch" + std::to_string(i));
        s->set_custom_minimum_size({float(UiKit::TOUCH_HEIGHT), float(UiKit::TOUCH_HEIGHT)});
        s->pressed.connect(this, [this, i] {
            _dialog_color = int64_t(i);
            _paint_swatches();
        });
    }
    _paint_swatches();

    auto* buttons = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    auto* save = static_cast<Button*>(buttons->add_child(UiKit::primary_button("Salvar", 80)));
    save->set_name("Salvar");
    // The button and the text field's submit signal share this handler, and the busy flag keeps a
    // second press from sending another request while one is under way.
    auto on_save = [this, m] {
        if (_dialog_busy || !_dialog_text) return;
        _dialog_busy = true;
        start(_save_marker(m, _dialog_text->text(), _dialog_color));
    };
    save->pressed.connect(this, on_save);
    field->text_submitted.connect(this, [on_save](const std::string&) { on_save(); });
    if (m.has_id) {
        auto* del = static_cast<Button*>(buttons->add_child(UiKit::button("Apagar", 80)));
        del->set_name("Apagar");
        del->set_text_color(UiKit::RED);
        del->pressed.connect(this, [this, m] {
            if (_dialog_busy) return;
            _dialog_busy = true;
            start(_delete_marker(m));
        });
    }
    auto* cancel = static_cast<Button*>(buttons->add_child(UiKit::button("Cancelar", 80)));
    cancel->set_name("Cancelar");
    cancel->pressed.connect(this, [this] { _close_dialog(); });
    _dialog_error = static_cast<Label*>(col->add_child(UiKit::wrapped("", 8, UiKit::RED)));
    _dialog_error->set_name("MarkerError");
    _dialog_error->set_auto_translate(false);
}

void ZoneMapPanel::_paint_swatches() {
    if (!_swatch_row) return;
    const std::vector<Color> colors = marker_colors();
    const std::vector<Control*> row = _swatch_row->child_controls();
    for (size_t i = 0; i < row.size() && i < colors.size(); ++i) {
        const bool chosen = int64_t(i) == _dialog_color;
        auto look =
            UiKit::_box(colors[i], chosen ? Color(1, 1, 1, 1) : INK, chosen ? 3.0f : 1.0f, 0);
        look->set_corner_radius_all(13);
        // The same look goes to each state, so hover or focus cannot hide the colour or the mark
        // of the chosen one.
        for (const char* state :
             {"normal", "hover", "pressed", "hover_pressed", "focus", "disabled"})
            row[i]->add_theme_stylebox_override(state, look);
    }
}

void ZoneMapPanel::_close_dialog() {
    // Dropping the watch makes replies still under way for this dialog count as outdated. The
    // field pointers are cleared with it, as their nodes belong to the dialog being freed.
    if (!_dialog_life.expired() && _dialog) _dialog->queue_free();
    _dialog = nullptr;
    _dialog_life.reset();
    _dialog_text = nullptr;
    _dialog_error = nullptr;
    _swatch_row = nullptr;
    _dialog_busy = false;
}

Task<void> ZoneMapPanel::_save_marker(Marker m, std::string text, int64_t color) {
    const std::string zone = _map ? _map->id : "";
    Json body = Json::object();
    body["zone_id"] = zone;
    body["x"] = m.tile.x;
    body["y"] = m.tile.y;
    body["text"] = text;
    body["color"] = color;
    if (m.has_id) body["id"] = m.id;
    const std::weak_ptr<void> dialog = _dialog_life;
    Json reply = co_await Net::instance().call_rpc("map_marker_save", body);
    // The watch was taken before the wait. If that dialog has since been freed, closed or followed
    // by another, the reply must not touch the fields, which by now are null or belong to the
    // newer one.
    if (_closing || dialog.expired() || dialog.lock() != _dialog_life.lock()) co_return;
    // Released before the result is looked at, so after a refusal the player can change the text
    // and save again.
    _dialog_busy = false;
    if (!jbool(reply, "ok")) {
        if (_dialog_error) _dialog_error->set_text(jstr(reply, "error"));
        co_return;
    }
    if (_map && _map->id == zone) _set_markers(jarr(reply, "markers"));
    _close_dialog();
}

Task<void> ZoneMapPanel::_delete_marker(Marker m) {
    const std::string zone = _map ? _map->id : "";
    Json body = Json::object();
    body["zone_id"] = zone;
    body["id"] = m.id;
    const std::weak_ptr<void> dialog = _dialog_life;
    Json reply = co_await Net::instance().call_rpc("map_marker_delete", body);
    // Same test as in _save_marker: only the dialog that asked may be closed by the answer.
    if (_closing || dialog.expired() || dialog.lock() != _dialog_life.lock()) co_return;
    if (jbool(reply, "ok") && _map && _map->id == zone) _set_markers(jarr(reply, "markers"));
    _close_dialog();
}
