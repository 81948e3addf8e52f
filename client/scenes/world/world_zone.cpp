// The world screen's share of the zone set-up: it makes the classes that own the plots, the
// title, the doors, the node, trap and corpse marks and the PvP texts, connects them to what
// Net pushes, and forwards to them.
#include <optional>
#include <vector>

#include "client/core/account.h"
#include "client/core/net.h"
#include "client/core/records/profile_record.h"
#include "client/scenes/world/city_lots.h"
#include "client/scenes/world/corpse_marks.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/node_marks.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/trap_marks.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/zone_doors.h"
#include "client/scenes/world/zone_pvp.h"
#include "client/scenes/world/zone_title.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"

void World::_build_zone_header() {
    _zone_label = static_cast<Label*>(_hud->add_child(UiKit::label("", 11, UiKit::TEXT)));
    _zone_label->set_name("ZoneTitle");
    _safety_label = static_cast<Label*>(_hud->add_child(UiKit::label("", 8, UiKit::TEXT)));
    _safety_label->set_name("SafetyLine");
    // The title's top edge is at 4 and the safety line's at 20.
    float top = 4;
    for (Label* l : {_zone_label, _safety_label}) {
        // The title is composed already translated; the safety line translates on display.
        l->set_auto_translate(l == _safety_label);
        l->set_anchors_and_offsets_preset(Control::Preset::TOP_WIDE);
        l->set_horizontal_alignment(HAlign::CENTER);
        l->set_offset(Side::TOP, top);
        // Taps on the text must pass through to what lies below it.
        l->set_mouse_filter(Control::MouseFilter::IGNORE);
        l->set_outline(3, UiKit::BACKGROUND);
        top += 16;
    }
}

void World::_connect_zone_events() {
    Net& net = Net::instance();
    net.corpses_changed.connect(this, [this] { _draw_corpses(); });
    // One profile push feeds two things: the plots' bonus and the light.
    net.profile_changed.connect(this, [this](const Json& profile) {
        _on_city_bonus(profile);
        _update_light(ProfileRecord(profile));
    });
    net.trap_changed.connect(this, [this](const Json& data) { _on_trap(data); });
    net.node_changed.connect(this, [this](Vec2i tile, bool on) { _on_node_changed(tile, on); });
    net.known_nodes_changed.connect(this, [this] { _show_node_names(); });
}

// Can run more than once: the plots' object is made on the first call that has a map and a layer,
// and later calls, such as the one after the city screen closes, only load again.
void World::_load_lots() {
    if (!_map || !_lot_layer) return;
    if (!_city_lots) {
        // The position is asked for through a function, so each query reads the current own view
        // and gets nothing while there is none.
        _city_lots = add<CityLots>(_map, _lot_layer, [this]() -> std::optional<Vec2i> {
            return _me ? std::optional<Vec2i>(_me->tile) : std::nullopt;
        });
        // The title is given the city tier, so a new tier has to rewrite it.
        _city_lots->tier_changed = [this] { _refresh_zone_title(); };
    }
    _city_lots->_load_lots();
}

void World::_on_city_bonus(const Json& profile) {
    // The status display is given the list here once it exists.
    if (_city_lots) _city_lots->_on_city_bonus(profile);
}

void World::_refresh_zone_title() {
    if (!_zone_label) return;
    if (!_map) {
        // A throwaway title, with null for whatever needs a map, writes just this text. It is not
        // stored, so the first call with a map still builds the full one.
        ZoneTitle(nullptr, _zone_label, nullptr, nullptr, nullptr)
            .show_no_map(jstr(Account::instance().character, "zone_id"));
        return;
    }
    if (!_zone_title) {
        _zone_title = std::make_unique<ZoneTitle>(
            _map, _zone_label,
            [this]() -> std::optional<Vec2i> {
                return _me ? std::optional<Vec2i>(_me->tile) : std::nullopt;
            },
            [this] { return _city_lots ? _city_lots->city_tier() : 0; },
            [this](bool ok, const std::string& text) { _on_system(ok, text); });
        _zone_title->apply_colors(_safety_label);
    }
    _zone_title->_refresh_zone_title();
}

void World::_update_doors() {
    if (!_map) return;
    if (!_zone_doors) _zone_doors = std::make_unique<ZoneDoors>(_map);
    // The own view goes in first and is skipped among the views, so it is listed once whether or
    // not _views holds it. With three views, the own among them, and two creatures, the list has
    // five entries.
    std::vector<Node2D*> people;
    people.reserve(_views.size() + _creature_views.size() + 1);
    if (_me) people.push_back(_me);
    for (const auto& [sid, view] : _views) {
        if (view != _me) people.push_back(view);
    }
    for (const auto& [i, view] : _creature_views)
        people.push_back(view);
    _zone_doors->_update_doors(people);
}

void World::_on_trap(const Json& data) {
    // Without the layer that holds the players nothing is drawn; the marks are made on the first
    // trap push that finds it.
    if (!_players_root) return;
    if (!_trap_marks) _trap_marks = std::make_unique<TrapMarks>(_map, _players_root);
    _trap_marks->_on_trap(data);
}

void World::_on_node_changed(Vec2i tile, bool on) {
    // Changes that come before the marks exist are skipped here, because _show_node_names starts
    // the marks from Net's depleted list.
    if (_node_marks) _node_marks->_on_node_changed(tile, on);
}

void World::_show_node_names() {
    if (!_node_layer || !_node_names) return;
    if (!_node_marks) {
        // The function handed over repeats the own tile's change handling and does nothing without
        // an own view.
        _node_marks = std::make_unique<NodeMarks>(_map, _node_layer, _node_names, [this] {
            if (_me) _on_tile_changed();
        });
        // The used-up nodes that the welcome listed before the shade layer was there.
        for (const Vec2i& tile : Net::instance().depleted)
            _node_marks->_on_node_changed(tile, false);
    }
    _node_marks->_show_node_names();
}

void World::_draw_corpses() {
    if (!_corpse_layer) return;
    // The marks are made on the first draw that has a layer, then kept and redrawn.
    if (!_corpse_marks) _corpse_marks = std::make_unique<CorpseMarks>(_corpse_layer);
    _corpse_marks->_draw_corpses();
}

void World::_show_pvp() {
    // The PvP button is handed over here once the side bar places it.
    ZonePvp::_show_pvp(nullptr, _map.get());
}

void World::_toggle_pvp() {
    // ZonePvp reports its outcome through this function; a false flag makes it a red notice.
    ZonePvp::_toggle_pvp(_map.get(),
                         [this](bool ok, const std::string& text) { _on_system(ok, text); });
}
