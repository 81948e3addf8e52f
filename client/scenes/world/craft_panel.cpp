/*
 * Shows the recipes of the stations that share one building service and sends craft and cancel
 * requests for them. Input handlers set a selection (station, mode, tier, group, search,
 * craftable-only) and then call redraw, which throws the list away and rebuilds it from that
 * state. Server pushes arrive through Net signals: inventory changes refill _bag, the per-item
 * counts behind the recipe cards, while craft states feed the progress row, which process then
 * advances by the local clock. open fills _stations before _build creates the widgets, and the
 * first selection and draw come last because they touch nearly all of those widgets.
 */
#include "client/scenes/world/craft_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/text_case.h"
#include "client/core/net.h"
#include "client/core/records/craft_state.h"
#include "client/core/records/crafted_notice.h"
#include "client/core/records/inventory_entry.h"
#include "client/core/records/profile_record.h"
#include "client/core/text_format.h"
#include "client/ui/guide_seen.h"
#include "client/ui/house_guide.h"
#include "client/ui/item_info.h"
#include "engine/core/clock.h"
#include "engine/ui/button.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// The [item id, quantity] pair of a recipe's output or input; ("", 0) when malformed.
std::pair<std::string, int64_t> pair_of(const Json& p) {
    // A one-element array still yields its id with quantity 0, so ["wood"] gives ("wood", 0),
    // which times_from rejects, while ["wood", 2] gives ("wood", 2).
    if (!p.is_array() || p.size() < 1 || !p[0].is_string()) return {"", 0};
    return {p[0].get<std::string>(), p.size() > 1 ? as_int(p[1], 0) : 0};
}

std::string output_id(const Json& recipe) {
    return pair_of(jget(recipe, "output")).first;
}

std::string item_name(const std::string& id) {
    // An item without a name shows its id, so the result can be displayed for unknown items too.
    return jstr(GameData::instance().item(id), "name", id);
}

int64_t item_tier(const std::string& id) {
    // An item with no tier counts as tier 1, which keeps it apart from 0, the value _draw_craft
    // reads as no tier filter.
    return jint(GameData::instance().item(id), "tier", 1);
}

size_t group_rank(const std::string& group) {
    // The position in GROUPS is the sort rank, so reordering that table reorders the cards within
    // a tier; an unlisted group ranks after all listed ones.
    for (size_t i = 0; i < CraftPanel::GROUPS.size(); ++i)
        if (CraftPanel::GROUPS[i].id == group) return i;
    return CraftPanel::GROUPS.size();
}

std::unique_ptr<Label> plain(std::string text, float size, Color color) {
    auto l = UiKit::label(std::move(text), size, color);
    // Callers pass finished text such as item names, counters or strings already put through t(),
    // so the label must not translate it a second time.
    l->set_auto_translate(false);
    return l;
}

}  // namespace

// ---- Class-level rules -----------------------------------------------------------------------

std::string CraftPanel::group_of(const Json& item) {
    const std::string category = jstr(item, "category");
    const Json& effect = jobj(item, "effect");
    if (category == "weapon") return "armas";
    // This test has to precede the plain consumable one below, or a thrown or area-damage
    // consumable would land in "consumiveis". The first two keys count by being present, whereas
    // "trap" must be true.
    if (category == "consumable" &&
        (jhas(effect, "area_damage") || jhas(effect, "throw_range") || jbool(effect, "trap")))
        return "armas";
    if (category == "armor" || category == "backpack") return "armaduras";
    if (category == "ammo") return "municao";
    if (category == "food") return "comidas";
    if (category == "consumable") return "consumiveis";
    if (category == "tool") return "ferramentas";
    if (category == "furniture") return "moveis";
    // Every category not matched above, including a missing one, falls here, so an unknown output
    // item is filed as a material.
    return "materiais";
}

bool CraftPanel::_is_production_tool(const Json& item) {
    if (jstr(item, "category") != "tool") return false;
    if (jnum(jobj(item, "stats"), "craft_speed_pct", 0) <= 0) return false;
    const std::string used_by = jstr(item, "used_by", "todos");
    return !used_by.empty() && used_by != "todos";
}

int64_t CraftPanel::times_from(const Json& recipe, const std::map<std::string, int64_t>& bag) {
    const Json& inputs = jarr(recipe, "inputs");
    // Without inputs the loop below would leave INT64_MAX as the answer, so an empty list counts
    // as not craftable.
    if (inputs.empty()) return 0;
    int64_t times = INT64_MAX;
    for (const Json& in : inputs) {
        const auto [id, qty] = pair_of(in);
        // A material of no quantity is a broken recipe, not a free one.
        if (id.empty() || qty <= 0) return 0;
        auto it = bag.find(id);
        // The scarcest material decides: with 7 of one that needs 2 and 4 of another that needs 3,
        // the quotients are 3 and 1, so the result is 1. A material absent from the bag gives 0.
        times = std::min(times, (it == bag.end() ? 0 : it->second) / qty);
    }
    return times;
}

int CraftPanel::columns_for(float width) {
    // The scroll bar's width is taken off first so that cards are not laid out under it. A width
    // of zero or less, as before layout, still gives one column because of the clamp.
    const float usable = width - UiKit::SCROLL_W;
    const int cols = usable > 0 ? static_cast<int>(std::floor(usable / CARD_MIN_W)) : 0;
    return std::clamp(cols, 1, MAX_COLS);
}

std::string CraftPanel::counter_text(const Json& state) {
    const CraftState s(state);
    // Pushed figures are bounded first, so that no sum of them can overflow.
    const int64_t left = std::clamp<int64_t>(s.left(), -BIG, BIG);
    const int64_t count = std::clamp<int64_t>(s.count(), 1, BIG);
    // Shows which unit is in progress, counting from 1: with count 5, left 5 gives "1/5", left 3
    // gives "3/5" and left 1 gives "5/5".
    return std::to_string(count - left + 1) + "/" + std::to_string(count);
}

std::pair<std::string, Color> CraftPanel::crafted_notice(const Json& crafted) {
    const CraftedNotice n(crafted);
    // One index serves both RARITY_NAMES and RARITY_COLORS, so the two tables must keep the same
    // order and length.
    const auto grade = static_cast<size_t>(n.rarity());
    const std::string text = TextFormat::fill(t("Pronto: %d× %s (%s)"), n.qty(),
                                              item_name(n.item_id()), t(RARITY_NAMES[grade]));
    return {text, RARITY_COLORS[grade]};
}

Color CraftPanel::durability_color(int64_t now, int64_t max) {
    // Both figures are bounded before the multiplications below. Comparing now * 3 with max avoids
    // the rounding of a division: for max 90, 29 is red (87 < 90), 30 to 59 are gold, and 60 is
    // green (180 is not below 180).
    now = std::clamp<int64_t>(now, -BIG, BIG);
    max = std::clamp<int64_t>(max, -BIG, BIG);
    if (now * 3 < max) return UiKit::RED;
    if (now * 3 < 2 * max) return UiKit::GOLD;
    return UiKit::GREEN;
}

std::string CraftPanel::upgrade_gain(int64_t target, std::string_view category) {
    // Odd targets add durability whatever the category; even ones add defence to weapons and
    // armour alone. Target 3 gives the durability text, target 4 the defence text for armour and
    // an empty string for a tool.
    if (target % 2 != 0) return t("mais durabilidade");
    if (category == "weapon" || category == "armor") return t("+1 de defesa");
    return "";
}

int64_t CraftPanel::upgrade_material_count(const std::string& material, const Json& row,
                                           const std::map<std::string, int64_t>& bag) {
    auto it = bag.find(material);
    int64_t have = it == bag.end() ? 0 : it->second;
    // The bag map holds just the rows located in "bag", so one unit is taken off only when the
    // upgraded row is itself counted there: 3 in the bag leaves 2 usable. An item located
    // elsewhere was not in the count, and nothing is subtracted.
    const InventoryEntry r(row);
    // The item being upgraded is never its own material.
    if (material == r.item_id() && r.location() == "bag") have -= 1;
    return std::max<int64_t>(0, have);
}

// ---- Opening and closing ---------------------------------------------------------------------

CraftPanel* CraftPanel::open(Control* parent, const std::string& service) {
    // A null parent gives a null panel, so callers must check the result. Otherwise the parent's
    // tree holds the panel and the returned pointer is just a view of it.
    if (!parent) return nullptr;
    auto* panel = parent->add<CraftPanel>();
    panel->set_name("CraftPanel");
    // Stations are copied in here, before _build, which makes one tab per entry. When none matches
    // the service, _guide_id also stays unset and the panel offers no help.
    for (const Json& s : GameData::instance().stations)
        if (s.is_object() && jstr(s, "building_service") == service) panel->_stations.push_back(s);
    if (!panel->_stations.empty())
        panel->_guide_id = jstr(panel->_stations.front(), "building_service");
    panel->_build();
    return panel;
}

bool CraftPanel::_on_close() {
    // The flag is set before the signal goes out, so a closed handler that closes the panel again
    // returns here, and closed is emitted once.
    if (_closing) return true;
    _closing = true;
    // The craft goes on at the server; closing sends nothing.
    closed.emit();
    queue_free();
    return true;
}

bool CraftPanel::_has_help() {
    if (_guide_id.empty()) return false;
    const Json pages = GameData::instance().guide(_guide_id);
    return pages.is_array() && !pages.empty();
}

void CraftPanel::_on_help() {
    if (_has_help()) HouseGuide::open_pages(this, GameData::instance().guide(_guide_id));
}

void CraftPanel::_ask_first_time() {
    if (!_has_help()) return;
    // The panel can be destroyed while the answer is awaited, so a weak token of its lifetime
    // travels with the coroutine.
    auto life = lifetime().watch();
    // The lambda captures nothing and takes self and life as parameters on purpose: parameters are
    // copied into the coroutine frame, while captures would die with the temporary lambda at the
    // first suspension.
    start([](CraftPanel* self, std::weak_ptr<void> life) -> Task<void> {
        const bool first = co_await GuideSeen::first_time(self->_guide_id);
        // life.expired() must be tested before any use of self after the await, since self may
        // dangle by then; the && order guarantees that.
        if (first && !life.expired() && !self->_closing && self->is_inside_tree()) self->_on_help();
    }(this, life));
}

void CraftPanel::_on_key(const InputEvent& e) {
    if (_closing || !e.is_key_press(Key::ESCAPE)) return;
    // One Escape closes one screen: a guide read over the panel goes first.
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        if (auto* guide = dynamic_cast<HouseGuide*>(it->get());
            guide && !guide->is_queued_for_deletion()) {
            guide->_on_close();
            return;
        }
    }
    _on_close();
}

// ---- Building --------------------------------------------------------------------------------

void CraftPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(5)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(8)));
    head->set_name("Header");
    _title = static_cast<Label*>(head->add_child(plain("", 12, UiKit::GOLD)));
    _title->set_name("StationTitle");
    _level = static_cast<Label*>(head->add_child(plain("", 9, UiKit::GREEN)));
    _level->set_name("StationLevel");
    _tool_box = static_cast<HBoxContainer*>(head->add_child(UiKit::hbox(4)));
    _tool_box->set_name("ToolBox");
    auto* gap = head->add<Control>("HeaderGap");
    gap->set_h_size_flags(SIZE_EXPAND_FILL);
    _tabs = static_cast<HBoxContainer*>(head->add_child(UiKit::hbox(3)));
    _tabs->set_name("StationTabs");
    for (size_t i = 0; i < _stations.size(); ++i) {
        std::string name = jstr(_stations[i], "name", jstr(_stations[i], "id"));
        // Drops the suffix and whatever follows it to keep tabs short: "Forno do Campo" becomes
        // "Forno". The full name still appears in the title.
        if (const size_t cut = name.find(" do Campo"); cut != std::string::npos) name.resize(cut);
        auto* b = static_cast<Button*>(_tabs->add_child(UiKit::button(name)));
        b->set_font_size(8);
        b->set_toggle_mode(true);
        // The index is captured by value and must match the tab's place among the children of
        // _tabs, because select_station compares the two.
        b->pressed.connect(this, [this, i] { select_station(i); });
    }
    _tabs->set_visible(_stations.size() > 1);
    // The corner close and help buttons sit over the header's right end.
    head->add_child(UiKit::close_gap());
    // Reserves room for the second corner button under the same test that decides whether help
    // exists, so the header's last widgets are not covered.
    if (_has_help()) head->add_child(UiKit::close_gap());

    auto* progress = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    progress->set_name("Progress");
    _progress_name = static_cast<Label*>(progress->add_child(plain("", 9, UiKit::TEXT)));
    _progress_name->set_name("ProgressName");
    _progress_name->set_ellipsis(true);
    _progress_name->set_custom_minimum_size({PROGRESS_NAME_W, 0});
    _counter = static_cast<Label*>(progress->add_child(plain("", 9, UiKit::GOLD)));
    _counter->set_name("ProgressCounter");
    _bar = progress->add<ProgressBar>();
    _bar->set_name("ProgressBar");
    _bar->set_range(0, 1, 0);
    _bar->set_show_percentage(false);
    _bar->set_h_size_flags(SIZE_EXPAND_FILL);
    _bar->set_custom_minimum_size({0, 8});
    _bar->add_theme_stylebox_override("fill", UiKit::_box(UiKit::GREEN, UiKit::GREEN, 0, 2));
    _cancel = static_cast<Button*>(progress->add_child(UiKit::button("Cancelar")));
    _cancel->set_name("CraftCancel");
    // A click just sends the request. The row itself clears when a state that is idle or empty
    // arrives through _on_craft_state.
    _cancel->pressed.connect(this, [] { Net::instance().send_craft_cancel(); });
    _cancel->set_disabled(true);

    _mode_row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(3)));
    _mode_row->set_name("ModeRow");
    for (auto [mode, caption] : {std::pair{"craft", "Workshop"}, std::pair{"repair", "Conserto"},
                                 std::pair{"forge", "Forja"}, std::pair{"upgrade", "Melhoria"}}) {
        // The key of each mode button is the string that _mode is compared with, so a mode added
        // here also needs its branch in redraw.
        auto* b = static_cast<Button*>(_mode_row->add_child(UiKit::button(caption)));
        b->set_font_size(8);
        b->set_toggle_mode(true);
        const std::string m = mode;
        b->pressed.connect(this, [this, m] { set_mode(m); });
        _mode_buttons[m] = b;
    }
    auto* mode_gap = _mode_row->add<Control>("ModeGap");
    mode_gap->set_h_size_flags(SIZE_EXPAND_FILL);
    _mode_level = static_cast<Label*>(_mode_row->add_child(plain("", 9, UiKit::GOLD)));
    _mode_level->set_name("ModeLevel");

    _filters = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    _filters->set_name("FilterRow");
    auto* down = static_cast<Button*>(_filters->add_child(UiKit::button("<")));
    down->set_name("TierDown");
    down->pressed.connect(this, [this] { step_tier(-1); });
    _tier_label = static_cast<Label*>(_filters->add_child(UiKit::label("Todos", 9, UiKit::TEXT)));
    _tier_label->set_name("TierLabel");
    _tier_label->set_custom_minimum_size({36, 0});
    _tier_label->set_horizontal_alignment(HAlign::CENTER);
    auto* up = static_cast<Button*>(_filters->add_child(UiKit::button(">")));
    up->set_name("TierUp");
    up->pressed.connect(this, [this] { step_tier(1); });
    _search = static_cast<LineEdit*>(_filters->add_child(UiKit::line_edit("Buscar item…")));
    _search->set_name("CraftSearch");
    _search->set_h_size_flags(SIZE_EXPAND_FILL);
    _search->text_changed.connect(this, [this](const std::string&) { redraw(); });
    _only_button = static_cast<Button*>(_filters->add_child(UiKit::button("Só o que dá")));
    _only_button->set_name("OnlyCraftable");
    _only_button->set_toggle_mode(true);
    _only_button->toggled.connect(this, [this](bool on) { set_only_craftable(on); });

    _groups = col->add<FlowContainer>();
    _groups->set_name("GroupBar");
    _groups->set_separation(3, 3);
    for (const Group& g : GROUPS) {
        auto* b = static_cast<Button*>(_groups->add_child(UiKit::button(std::string(g.label))));
        b->set_font_size(7);
        b->set_toggle_mode(true);
        const std::string id(g.id);
        b->pressed.connect(this, [this, id] { set_group(id); });
        _group_buttons[id] = b;
    }

    _scroll = col->add<ScrollArea>();
    _scroll->set_name("CraftList");
    _scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    _scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _list = _scroll->add<VBoxContainer>();
    _list->set_name("Recipes");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
    _list->add_theme_constant_override("separation", 5);
    // A first estimate from the screen's width, so that the first draw has a column count;
    // _on_list_resized replaces it once the list has its real width.
    _cols = columns_for(UiRoot::instance().screen_size().x - 40);
    _scroll->resized.connect(this, [this] { _on_list_resized(); });

    Net& net = Net::instance();
    // The listeners are in place before _reload_bag starts its fetch below, so an
    // inventory_changed raised by that fetch reaches the panel.
    net.system_message.connect(
        this, [this](bool ok, std::string text, std::string) { _on_system(ok, text); });
    net.craft_state.connect(this, [this](const Json& s) { _on_craft_state(s); });
    net.crafted.connect(this, [this](const Json& c) { _on_crafted(c); });
    net.inventory_changed.connect(this, [this] {
        _recount();
        redraw();
    });
    net.profile_changed.connect(this, [this](const Json&) { _draw_tool_box(); });
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });

    _tier_label->set_text(std::string(TIERS[0]));
    // Selecting the first station sets the title, level, mode row and groups and draws the list,
    // so it must come after the widgets exist. With no station, the controls that depend on one
    // are hidden instead.
    if (!_stations.empty()) {
        select_station(0);
    } else {
        _mode_row->hide();
        _groups->hide();
        _tool_box->hide();
    }
    _reload_bag();
    _ask_first_time();
}

void CraftPanel::_on_list_resized() {
    const int cols = columns_for(_scroll->size().x);
    // Most resizes leave the column count alone and need no redraw, and one pending call is enough
    // for the rest.
    if (cols == _cols || _resize_queued) return;
    _resize_queued = true;
    // Once, at the end of the frame, however many resizes the layout makes meanwhile.
    call_deferred([this] {
        _resize_queued = false;
        // The width is read again because it may have changed since the call was queued, possibly
        // back to the drawn count, in which case nothing is rebuilt.
        const int now = columns_for(_scroll->size().x);
        if (now == _cols) return;
        _cols = now;
        redraw();
    });
}

// ---- Bag, pushes and notices -----------------------------------------------------------------

int64_t CraftPanel::bag_count(const std::string& item_id) const {
    auto it = _bag.find(item_id);
    return it == _bag.end() ? 0 : it->second;
}

void CraftPanel::_recount() {
    // Clearing comes before the check, so an inventory that is not an array leaves an empty bag
    // and not stale counts.
    _bag.clear();
    const Json& inv = Net::instance().inventory;
    if (!inv.is_array()) return;
    for (const Json& row : inv) {
        const InventoryEntry r(row);
        if (r.location() != "bag" || r.item_id().empty()) continue;
        // Several rows may hold the same item and are summed. A quantity is capped at a quarter of
        // the int64 range and the running sum at half, so sum + qty stays below three quarters of
        // it and cannot overflow; negative quantities count as 0.
        const int64_t qty = std::clamp<int64_t>(r.qty(), 0, INT64_MAX / 4);
        int64_t& sum = _bag[r.item_id()];
        sum = std::min<int64_t>(sum + qty, INT64_MAX / 2);
    }
}

void CraftPanel::_reload_bag() {
    // The fetch is started, not awaited: the count and draw below use the inventory already in
    // memory, and inventory_changed repeats both when new data comes.
    start(Net::instance().fetch_inventory());
    _recount();
    redraw();
}

void CraftPanel::_on_craft_state(const Json& state) {
    // Anything but an object is stored as an empty one, which _update_progress takes as no craft.
    _state = state.is_object() ? state : Json::object();
    // The arrival time is kept because left_ms is true for that moment; later frames subtract the
    // time elapsed since then.
    _state_at_ms = Clock::ticks_ms();
    _update_progress();
}

void CraftPanel::process(double) {
    if (!_state.empty() && !CraftState(_state).idle()) _update_progress();
}

void CraftPanel::_update_progress() {
    const CraftState s(_state);
    if (_state.empty() || s.idle()) {
        _progress_name->set_text("");
        _counter->set_text("");
        _bar->set_value(0);
        _cancel->set_disabled(true);
        return;
    }
    // With total 10000 and left 6000 pushed 2000 ms ago, 4000 ms remain and the bar stands at 0.6.
    // When the local countdown reaches zero the bar stays full until the next push. The floor of 1
    // on total rules out a division by zero.
    const int64_t since = std::max<int64_t>(0, Clock::ticks_ms() - _state_at_ms);
    const int64_t left_ms = std::max<int64_t>(0, std::clamp<int64_t>(s.left_ms(), 0, BIG) - since);
    const int64_t total = std::clamp<int64_t>(s.total_ms(), 1, BIG);
    // "?" stays when the recipe is unknown or its output item is not in the game data.
    std::string name = "?";
    for (const Json& r : GameData::instance().recipes) {
        if (jstr(r, "id") != s.recipe_id()) continue;
        const std::string out = output_id(r);
        if (!out.empty() && !GameData::instance().item(out).empty()) name = item_name(out);
        break;
    }
    _progress_name->set_text(name);
    _counter->set_text(counter_text(_state));
    _bar->set_value(std::clamp(1.0 - double(left_ms) / double(total), 0.0, 1.0));
    _cancel->set_disabled(false);
}

void CraftPanel::_on_crafted(const Json& notice) {
    if (!notice.is_object()) return;
    const auto [text, color] = crafted_notice(notice);
    UiKit::tell_color(text, color);
    const CraftedNotice n(notice);
    // The new level is taken from the notice itself and not from the profile. It goes to the mode
    // row where that is shown, which is at the workshop, and otherwise into the title.
    if (n.has_skill()) {
        const std::string skill = GameData::instance().skill_name(n.skill_id());
        if (_mode_row->is_visible()) {
            _mode_level->set_text(TextFormat::fill(t("Nv %d"), n.skill_level()));
        } else if (const Json* st = _station()) {
            _title->set_text(
                TextFormat::fill("%s · %s nv %d", jstr(*st, "name"), skill, n.skill_level()));
        }
    }
    // The craft may have changed the bag, so the counts and the cards' buttons are brought up to
    // date.
    _reload_bag();
}

void CraftPanel::_on_system(bool ok, const std::string& text) {
    if (_mode_row->is_visible())
        _mode_level->set_text(TextFormat::fill(t("Nv %d"), _trade_level(WORKSHOP)));
    UiKit::tell(text, ok);
}

// ---- Selections ------------------------------------------------------------------------------

const Json* CraftPanel::_station() const {
    // Null when there are no stations. The pointer refers into _stations, so it must not be kept
    // across a change to that vector.
    return _selected < _stations.size() ? &_stations[_selected] : nullptr;
}

void CraftPanel::select_station(size_t index) {
    if (index >= _stations.size()) return;
    _selected = index;
    // The tabs act as a radio group: all are set from the index, including the clicked one, which
    // as a toggle would otherwise switch off on a second click.
    for (size_t i = 0; i < _tabs->child_count(); ++i)
        if (auto* b = dynamic_cast<Button*>(_tabs->child(i))) b->set_pressed_no_signal(i == index);
    const Json& st = _stations[index];
    const bool workshop = jstr(st, "id") == WORKSHOP;
    _mode_row->set_visible(workshop);
    _mode_level->set_text("");
    // Other stations hide the mode row, so a repair or upgrade mode left over from the workshop
    // would have no button to leave it.
    if (!workshop) _mode = "craft";
    _title->set_text(jstr(st, "name", jstr(st, "id")));
    const std::string skill = jstr(st, "skill");
    _level->set_text(skill.empty() ? "" : TextFormat::fill(t("Nv %d"), _trade_level(skill)));
    _level->set_tooltip_text(skill.empty() ? "" : GameData::instance().skill_name(skill));
    _apply_mode();
}

void CraftPanel::set_mode(const std::string& mode) {
    _mode = mode;
    _apply_mode();
}

void CraftPanel::_apply_mode() {
    for (auto& [m, b] : _mode_buttons)
        b->set_pressed_no_signal(m == _mode);
    _filters->set_visible(_mode == "craft");
    // Groups are refreshed before the redraw because this may reset _group, which _draw_craft
    // filters by.
    _refresh_groups();
    redraw();
}

void CraftPanel::step_tier(int delta) {
    const int n = static_cast<int>(TIERS.size());
    // C++ keeps the sign of a remainder, so n is added before the second one. With 5 entries,
    // stepping down from 0 gives -1, then 4, and stepping up from 4 gives 0.
    _tier = ((_tier + delta) % n + n) % n;
    _tier_label->set_text(std::string(TIERS[static_cast<size_t>(_tier)]));
    redraw();
}

void CraftPanel::set_group(const std::string& group) {
    _group = group;
    _refresh_groups();
    redraw();
}

void CraftPanel::set_only_craftable(bool on) {
    _only = on;
    // The toggled signal of this button calls here, so its state is set silently to avoid calling
    // back in.
    _only_button->set_pressed_no_signal(on);
    redraw();
}

std::vector<const Json*> CraftPanel::_recipes() const {
    std::vector<const Json*> out;
    const Json* st = _station();
    if (!st) return out;
    const std::string id = jstr(*st, "id");
    const bool island = Net::instance().zone_id == TUTORIAL_ZONE;
    GameData& data = GameData::instance();
    // The result points into the GameData recipe table instead of copying it, so use it at once
    // and do not store it.
    for (const Json& r : data.recipes) {
        if (!r.is_object() || jstr(r, "station") != id) continue;
        if (_is_production_tool(data.item(output_id(r)))) continue;
        const std::string only = jstr(r, "zone_only");
        // In the tutorial zone just the recipes marked for it pass; elsewhere just those with no
        // zone mark pass, so one marked for some other zone is not listed anywhere.
        if (island ? only != TUTORIAL_ZONE : !only.empty()) continue;
        out.push_back(&r);
    }
    return out;
}

std::vector<std::string> CraftPanel::_groups_present() const {
    std::vector<std::string> out{"todos"};
    for (const Json* r : _recipes()) {
        const std::string g = group_of(GameData::instance().item(output_id(*r)));
        if (std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    }
    return out;
}

void CraftPanel::_refresh_groups() {
    const std::vector<std::string> present = _groups_present();
    // A group chosen at one station may not exist at the next, and keeping it would filter out all
    // the cards there.
    if (std::find(present.begin(), present.end(), _group) == present.end()) _group = "todos";
    const bool several = present.size() >= 3;
    for (auto& [id, b] : _group_buttons) {
        const bool here = std::find(present.begin(), present.end(), id) != present.end();
        b->set_visible(here && several);
        b->set_pressed_no_signal(id == _group);
    }
    _groups->set_visible(_mode == "craft" && several);
}

int64_t CraftPanel::_trade_level(std::string_view skill) {
    const ProfileRecord p(Net::instance().my_profile);
    return p.trade_skill(skill).level();
}

std::string CraftPanel::_recipe_skill(const Json& recipe) const {
    const Json* st = _station();
    const std::string own = st ? jstr(*st, "skill") : "";
    // The station's own skill wins, and the recipe's is read when the station names none.
    return own.empty() ? jstr(recipe, "skill") : own;
}

bool CraftPanel::_too_hard(const Json& recipe, const std::string& skill) const {
    // With no skill known, nothing is too hard. A recipe without min_skill asks for level 1.
    return !skill.empty() && _trade_level(skill) < jint(recipe, "min_skill", 1);
}

// ---- Drawing ---------------------------------------------------------------------------------

void CraftPanel::redraw() {
    for (const auto& child : _list->children())
        child->queue_free();
    // Freed at the end of the frame; hidden now so a second redraw in the frame draws alone.
    for (const auto& child : _list->children())
        if (auto* c = dynamic_cast<Control*>(child.get())) c->hide();
    _draw_tool_box();
    // The drawing methods dereference _station() without a check, so they must not run without
    // stations.
    if (_stations.empty()) return;
    if (_mode == "repair") {
        _draw_repair();
    } else if (_mode == "upgrade") {
        _draw_upgrade();
    } else if (_mode == "forge") {
        _muted(t("Forja: em breve."));
    } else {
        _draw_craft();
    }
}

void CraftPanel::_muted(const std::string& text) {
    auto* l = static_cast<Label*>(_list->add_child(UiKit::wrapped(text, 8, UiKit::MUTED)));
    l->set_auto_translate(false);
}

GridContainer* CraftPanel::_tier_bar(int64_t tier, size_t count, int cols) {
    // Adds a heading with the tier and its card count, then an empty grid that the caller fills.
    // The grid belongs to _list and is gone after the next redraw.
    auto* bar = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(6)));
    bar->add_child(plain(TextFormat::fill(t("Tier %d"), tier) +
                             TextFormat::fill("  (%d)", static_cast<int64_t>(count)),
                         9, UiKit::GOLD));
    auto* rule = bar->add<Panel>();
    rule->add_theme_stylebox_override("panel", UiKit::_box(UiKit::GOLD, UiKit::GOLD, 0, 0));
    rule->set_custom_minimum_size({0, 1});
    rule->set_h_size_flags(SIZE_EXPAND_FILL);
    rule->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto* grid = _list->add<GridContainer>();
    grid->set_columns(cols);
    grid->set_separation(6, 6);
    grid->set_h_size_flags(SIZE_EXPAND_FILL);
    return grid;
}

std::unique_ptr<HBoxContainer> CraftPanel::_chip(const std::string& item_id, int64_t have,
                                                 int64_t need) {
    auto chip = UiKit::hbox(2);
    auto icon = GameData::instance().icon_rect(item_id, 14);
    icon->set_tooltip_text(item_name(item_id));
    chip->add_child(std::move(icon));
    chip->add_child(
        plain(TextFormat::fill("%d/%d", have, need), 8, have >= need ? UiKit::GREEN : UiKit::RED));
    return chip;
}

void CraftPanel::_draw_craft() {
    const Json* st = _station();
    const Account& account = Account::instance();
    const std::string profession = jstr(*st, "profession");
    const bool island = Net::instance().zone_id == TUTORIAL_ZONE;
    // The notice informs and blocks nothing. It appears when the station names a profession that
    // is not the character's vocation, except for the "gm" role and in the tutorial zone.
    if (!profession.empty() && jstr(account.character, "vocation") != profession &&
        jstr(account.character, "gm_role") != "gm" && !island) {
        const std::string name =
            jstr(GameData::instance().vocation(profession), "name", profession);
        auto* l = static_cast<Label*>(_list->add_child(UiKit::wrapped(
            TextFormat::fill(
                t("Oficina da profissão %s: você pode produzir aqui, mas os itens saem sempre "
                  "Comuns."),
                name),
            8, UiKit::GOLD)));
        l->set_name("ProfessionNotice");
        l->set_auto_translate(false);
    }
    GameData& data = GameData::instance();
    const std::string search = TextCase::lower(UiKit::trimmed(_search->text()));
    struct Row {
        const Json* recipe;
        int64_t tier;
        size_t rank;
        std::string name;
    };
    std::vector<Row> rows;
    for (const Json* r : _recipes()) {
        const std::string out = output_id(*r);
        const Json& item = data.item(out);
        const std::string group = group_of(item);
        const int64_t tier = item_tier(out);
        const std::string name = item_name(out);
        // Filters combine, so a card must pass all those in use. Both sides of the search are
        // lower-cased and a match anywhere in the name is enough.
        if (_group != "todos" && group != _group) continue;
        if (_tier != 0 && tier != _tier) continue;
        if (!search.empty() && TextCase::lower(name).find(search) == std::string::npos) continue;
        if (_only && times_from(*r, _bag) < 1) continue;
        rows.push_back({r, tier, group_rank(group), name});
    }
    if (rows.empty()) {
        _muted(t("Nenhuma receita com esse filtro."));
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Tier comes first, so rows of one tier sit together, then the group's place in GROUPS,
        // then the name. The sort is stable, so recipes equal in all three keep their table order.
        return std::tie(a.tier, a.rank, a.name) < std::tie(b.tier, b.rank, b.name);
    });
    _draw_tiers(rows, _cols,
                [this](GridContainer* grid, const Row& r) { _draw_card(grid, *r.recipe); });
}

void CraftPanel::_draw_card(GridContainer* grid, const Json& recipe) {
    const auto [out, makes] = pair_of(jget(recipe, "output"));
    const int64_t times = times_from(recipe, _bag);
    const bool hard = _too_hard(recipe, _recipe_skill(recipe));
    auto* card = grid->add<PanelContainer>();
    card->set_name("Recipe_" + jstr(recipe, "id"));
    card->add_theme_stylebox_override("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 3));
    card->set_h_size_flags(SIZE_EXPAND_FILL);
    card->set_custom_minimum_size({CARD_MIN_W - 10, 0});
    auto* row = static_cast<HBoxContainer*>(card->add_child(UiKit::hbox(6)));
    row->add_child(GameData::instance().icon_rect(out, 32));
    auto* col = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(2)));
    col->set_h_size_flags(SIZE_EXPAND_FILL);
    std::string name = item_name(out);
    if (makes > 1) name += TextFormat::fill(" ×%d", makes);
    // Too low a skill shows in red even when the materials are there; otherwise the name is bright
    // if one craft is possible and muted if not.
    const Color name_color = hard ? UiKit::RED : times >= 1 ? UiKit::TEXT : UiKit::MUTED;
    auto* title = static_cast<Label*>(col->add_child(plain(name, 9, name_color)));
    title->set_name("RecipeName");
    auto* line = static_cast<Label*>(
        col->add_child(plain(TextFormat::fill(t("%d s · nível %d"), jint(recipe, "time_s", 0),
                                              jint(recipe, "min_skill", 1)),
                             7, hard ? UiKit::RED : UiKit::MUTED)));
    line->set_name("RecipeLevel");
    auto* chips = col->add<FlowContainer>();
    chips->set_separation(6, 2);
    for (const Json& in : jarr(recipe, "inputs")) {
        const auto [id, qty] = pair_of(in);
        chips->add_child(_chip(id, bag_count(id), qty));
    }
    auto* buttons = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(3)));
    const std::string id = jstr(recipe, "id");
    for (int64_t n : {int64_t(1), int64_t(5)}) {
        auto* b =
            static_cast<Button*>(buttons->add_child(UiKit::button(TextFormat::fill("×%d", n))));
        b->set_name(TextFormat::fill("Make%d_%s", n, id));
        b->set_disabled(times < 1 || hard);
        // ×5 sends what the bag allows: with materials for 3 it asks for 3. The figure is fixed
        // when the card is drawn, which is why inventory changes rebuild the cards. For 0 the
        // button is disabled, so no empty request goes out.
        const int64_t count = std::min(n, times);
        b->pressed.connect(this, [id, count] { Net::instance().send_craft(id, count); });
    }
}
