/*
 * Fetches the player's kill counts and draws the species list, telling more about a species as its
 * kills pass three stages. open builds the frame and starts the fetch; _on_reply fills the kill,
 * life and zone maps and copies the listed species; _rebuild then drops the old rows and draws new
 * ones through _entry. Tab, filter and sort changes run the same _rebuild on the data already
 * held, with no new call. The rule methods at the top judge one species from the data tables and
 * use nothing from the reply but what they are passed. A set _error replaces the whole list.
 */
#include "client/scenes/world/bestiary_panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/species_icon.h"
#include "client/scripts/map_loader.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/core/scene_tree.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// Names from tables and replies shown on one label stay short and printable.
constexpr size_t MAX_SHOWN_BYTES = 80;

Label* add_label(Control* parent, const std::string& text, float size, Color color) {
    auto* l = static_cast<Label*>(parent->add_child(UiKit::label(text, size, color)));
    // Without this the label would look up finished text, with names and numbers in it, as if it
    // were a pattern.
    l->set_auto_translate(false);  // composed from translated patterns already
    return l;
}

// The list's old rows go at the end of the frame: one of them may be under the pointer.
void empty(Control* list) {
    // The rows leave the list at once, so new ones can take the same names in this very call; only
    // their destruction waits. Shared pointers keep the lambda copyable, which a captured
    // unique_ptr would not.
    std::vector<std::shared_ptr<Node>> gone;
    while (list->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(list->remove_child(list->child(0))));
    // The deferred function does nothing itself: the rows die when its capture is destroyed.
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});
}

// A whole-number tier from the table (1 by default); "boss" is none.
int64_t whole_tier(const Json& species) {
    const Json& tier = jget(species, "tier");
    // Text counts as 1 here, "boss" included, so tier_key and tier_label ask boss_tier first.
    if (!is_number(tier)) return 1;
    return std::clamp<int64_t>(as_int(tier, 1), -1000000, 1000000);
}

bool boss_tier(const Json& species) {
    return as_str(jget(species, "tier")) == "boss";
}

// A multiplier of the table: finite and not negative, else its default.
double mult(const Json& species, std::string_view key) {
    const double v = jnum(species, key, 1.0);
    // Zero is kept, -2 becomes 1 and 5e9 becomes 1e6. The cap also keeps the product in power
    // finite, at about 1e15 before its small bonuses.
    return std::isfinite(v) && v >= 0.0 ? std::min(v, 1e6) : 1.0;
}

bool listed(const Json& species) {
    // The id is required because kills, life and rows are all keyed by it. What is refused here is
    // also missing from the total in the title.
    if (!species.is_object() || jstr(species, "id").empty()) return false;
    return !jbool(species, "training") && !jhas(species, "event");
}

std::string zone_label(const std::string& id) {
    // A zone that is not in the world table, or has no name there, is shown by its id.
    for (const Json& z : jarr(GameData::instance().world, "zones"))
        if (jstr(z, "id") == id) return UiKit::printable(jstr(z, "name", id), MAX_SHOWN_BYTES);
    return UiKit::printable(id, MAX_SHOWN_BYTES);
}

}  // namespace

// ---- Rules -----------------------------------------------------------------------------------

bool BestiaryPanel::is_boss(const Json& species) {
    // Either mark is enough, but only the tier text changes the tier: a species of tier 4 with the
    // "boss" flag stands on the boss tab, yet keeps the label "T4" and the stage counts of tier 4.
    return boss_tier(species) || jbool(species, "boss");
}

std::string BestiaryPanel::tier_key(const Json& species) {
    return boss_tier(species) ? std::string("boss") : std::to_string(whole_tier(species));
}

std::string BestiaryPanel::tier_label(const Json& species) {
    return boss_tier(species) ? t("Chefe") : "T" + std::to_string(whole_tier(species));
}

BestiaryPanel::Counts BestiaryPanel::stage_counts(const Json& species) {
    const Json& stages = GameData::instance().bestiary_stages;
    const std::string key = tier_key(species);
    // A tier without a list of counts goes from stage 0 to stage 3 at the first kill.
    if (!jhas(stages, key)) return {1, 1, 1};
    const Json& list = jget(stages, key);
    if (!list.is_array()) return {1, 1, 1};
    Counts out{0, 0, 0};
    int64_t before = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        // A count the list lacks is reached together with the stage before it.
        if (i < list.size() && is_number(list[i])) {
            // The list [5, 20] gives {5, 20, 20}, so stages 2 and 3 come together at 20 kills. An
            // empty list gives {0, 0, 0}, which is complete with no kill at all.
            before = std::clamp<int64_t>(as_int(list[i]), 0, std::numeric_limits<int32_t>::max());
        }
        out[i] = before;
    }
    return out;
}

int BestiaryPanel::stage(int64_t kills, const Counts& counts, bool gm) {
    if (gm) return 3;
    // Tested from the top down, so that equal counts give the highest stage: with {5, 20, 20}, 4
    // kills is stage 0, 5 is stage 1 and 20 is stage 3.
    if (kills >= counts[2]) return 3;
    if (kills >= counts[1]) return 2;
    if (kills >= counts[0]) return 1;
    return 0;
}

// Defence counts by its square root, so it weighs less than life or attack. With life 4, attack 2
// and defence 4 the power is 4 * 2 * 2 = 16; a skill makes it 18.4.
double BestiaryPanel::power(const Json& species) {
    double p =
        mult(species, "hp_mult") * mult(species, "atk_mult") * std::sqrt(mult(species, "def_mult"));
    // Applied once, however many of the three the species has.
    if (jhas(species, "skill") || jhas(species, "ranged") || jhas(species, "boss_skill")) p *= 1.15;
    const Json& pack = jget(species, "pack");
    // Only the second number of the pack is judged: [1, 3] raises the power, [5, 2] does not.
    if (pack.is_array() && pack.size() >= 2 && as_num(pack[1]) >= 3) p *= 1.1;
    return p;
}

std::string_view BestiaryPanel::difficulty(const Json& species) {
    // Bosses are graded before anything else, and "arisco" species get the first grade however
    // high their power is.
    if (is_boss(species)) return GROUP;
    if (jstr(species, "behavior") == "arisco") return DIFFICULTY[0].name;
    const double p = power(species);
    // The first limit above the power wins, so DIFFICULTY must stay sorted by rising "below"; a
    // power past every limit gets the last grade.
    for (const Grade& g : DIFFICULTY)
        if (p < g.below) return g.name;
    return DIFFICULTY.back().name;
}

int BestiaryPanel::difficulty_rank(std::string_view grade) {
    for (size_t i = 0; i < DIFFICULTY.size(); ++i)
        if (DIFFICULTY[i].name == grade) return int(i);
    // A grade that is not in the table sorts after all those that are.
    return int(DIFFICULTY.size());
}

Color BestiaryPanel::difficulty_color(std::string_view grade) {
    for (const GradeColor& g : DIFFICULTY_COLOR)
        if (g.name == grade) return g.color;
    return UiKit::TEXT;
}

// The band spans every usable habitat zone: zones of 5–10 and 8–20 give {5, 20}. Gaps are not
// kept, so 1–5 and 30–40 give {1, 40}. {0, 0} means no level is known.
std::array<int64_t, 2> BestiaryPanel::level_band(const Json& species) {
    int64_t lo = std::numeric_limits<int64_t>::max();
    int64_t hi = 0;
    size_t seen = 0;
    for (const Json& zone : jarr(species, "habitat")) {
        // Skipped zones count towards the limit too, which bounds the work for one species.
        if (++seen > MAX_ZONES) break;
        const std::string id = as_str(zone);
        if (id.empty() || !MapLoader::map_exists(id)) continue;
        const std::vector<int64_t> band = GameData::instance().zone_levels(id);
        if (band.size() < 2) continue;
        lo = std::min(lo, band[0]);
        hi = std::max(hi, band[1]);
    }
    // lo still at its starting value means no zone gave a band.
    if (lo == std::numeric_limits<int64_t>::max()) return {0, 0};
    return {lo, hi};
}

std::string BestiaryPanel::level_text(const std::array<int64_t, 2>& band) {
    // Empty for an unknown band, and _entry then leaves the level label out.
    if (band[0] == 0 && band[1] == 0) return "";
    if (band[0] == band[1]) return TextFormat::fill(t("Level %d"), band[0]);
    return TextFormat::fill(t("Level %d–%d"), band[0], band[1]);
}

std::string BestiaryPanel::hp_text(const Json& pair) {
    // _entry passes null when the reply had no life for the species, which ends here as "?".
    if (!pair.is_array() || pair.size() < 2 || !is_number(pair[0]) || !is_number(pair[1]))
        return "?";
    const int64_t lo = as_int(pair[0]);
    const int64_t hi = as_int(pair[1]);
    if (lo == hi) return std::to_string(lo);
    return TextFormat::fill("%d–%d", lo, hi);
}

std::string BestiaryPanel::behavior_text(std::string_view behavior) {
    for (const Named& b : BEHAVIOR)
        if (b.id == behavior) return t(b.text);
    return t(UiKit::printable(behavior, MAX_SHOWN_BYTES));
}

std::string BestiaryPanel::chance_text(double chance) {
    // Must come before the cast below, which is undefined for infinity or NaN.
    if (!std::isfinite(chance)) return "0";
    // 30.0 is written "30", without decimals; the bound keeps the value well inside int64_t.
    if (chance == std::floor(chance) && std::fabs(chance) < 1e15)
        return std::to_string(int64_t(chance));
    char buf[32];
    // Writes the shortest text that reads back as the same number, with a point in any locale:
    // 12.5 gives "12.5". No terminator is written, so the string is cut at res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof buf, chance);
    return std::string(buf, res.ptr);
}

// Below stage 2 rare drops are only counted, from stage 2 they are named, and from stage 3 each
// name carries its chance.
std::string BestiaryPanel::drops_text(const Json& species, int stage, const Counts& counts) {
    std::vector<std::string> parts;
    int64_t hidden = 0;
    size_t seen = 0;
    for (const Json& pair : jarr(species, "loot")) {
        // Entries past the limit are neither named nor counted as hidden.
        if (++seen > MAX_DROPS) break;
        if (!pair.is_array() || pair.empty()) continue;
        const std::string item = as_str(pair[0]);
        if (item.empty()) continue;
        const double chance = pair.size() > 1 ? as_num(pair[1]) : 0.0;
        // Negated so that a NaN chance counts as rare. A drop with no chance reads as 0 and is
        // hidden as well.
        if (stage < 2 && !(chance >= COMMON_CHANCE)) {
            ++hidden;
            continue;
        }
        std::string name =
            UiKit::printable(jstr(GameData::instance().item(item), "name", item), MAX_SHOWN_BYTES);
        if (stage >= 3) name = TextFormat::fill("%s (%s%%)", name, chance_text(chance));
        parts.push_back(std::move(name));
    }
    if (jbool(species, "coins")) parts.push_back(t("cash"));
    // counts[1] is where stage 2 begins and the names appear: with two hidden drops and {5, 20,
    // 50} the line says 2 and 20.
    if (hidden > 0) parts.push_back(TextFormat::fill(t("%d raro(s): abata %d"), hidden, counts[1]));
    std::string joined;
    for (const std::string& p : parts)
        joined += (joined.empty() ? "" : ", ") + p;
    return TextFormat::fill(t("Deixa cair: %s"), joined.empty() ? t("nada") : joined);
}

// ---- Opening -------------------------------------------------------------------------------

BestiaryPanel* BestiaryPanel::open(Control* parent) {
    // The frame comes before the load because the reply writes to its title and list. Until then
    // the list stays empty.
    if (!parent) return nullptr;
    auto* panel = parent->add<BestiaryPanel>();
    panel->set_name("BestiaryPanel");
    panel->_build_frame();
    panel->_load();
    return panel;
}

void BestiaryPanel::_build_frame() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* page = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    page->set_name("BestiaryPage");
    page->set_h_size_flags(SIZE_EXPAND_FILL);
    _title = add_label(page, t("Bestiário"), 12, UiKit::GOLD);
    _title->set_name("BestiaryTitle");

    auto* row = static_cast<HBoxContainer*>(page->add_child(UiKit::hbox(4)));
    row->set_name("BestiaryControls");
    // The press handler keeps tab as a bare pointer, which holds only because the callers pass
    // string literals.
    auto tab_button = [&](const char* text, const char* name, const char* tab) {
        auto* b = static_cast<Button*>(row->add_child(UiKit::button(text)));
        b->set_name(name);
        b->set_toggle_mode(true);
        b->set_pressed_no_signal(_tab == tab);
        b->pressed.connect(this, [this, tab] { set_tab(tab); });
        return b;
    };
    _creatures_tab = tab_button("Criaturas", "TabCriaturas", "creatures");
    _bosses_tab = tab_button("Chefes", "TabChefes", "bosses");

    _filter_pick = row->add<ScrollDropdown>();
    _filter_pick->set_name("TierFilter");
    _filter_pick->set_custom_minimum_size({PICKER_W, 0});
    for (const Named& f : TIER_FILTERS)
        _filter_pick->add_item(std::string(f.text));
    // The picker gives a position, not an id, so its items must be added in the order of
    // TIER_FILTERS; the same goes for SORTS below.
    _filter_pick->item_selected.connect(this, [this](int64_t i) {
        if (i >= 0 && size_t(i) < TIER_FILTERS.size()) set_filter(std::string(TIER_FILTERS[i].id));
    });
    _sort_pick = row->add<ScrollDropdown>();
    _sort_pick->set_name("SortPicker");
    _sort_pick->set_custom_minimum_size({PICKER_W, 0});
    for (const Named& s : SORTS)
        _sort_pick->add_item(std::string(s.text));
    _sort_pick->item_selected.connect(this, [this](int64_t i) {
        if (i >= 0 && size_t(i) < SORTS.size()) set_sort(std::string(SORTS[i].id));
    });

    _list = static_cast<VBoxContainer*>(page->add_child(UiKit::vbox(6)));
    _list->set_name("BestiaryList");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
}

void BestiaryPanel::_load() {
    // Each load takes a new number, by which _on_reply tells the latest from older ones.
    start(_fetch(++_loads));
}

Task<void> BestiaryPanel::_fetch(int64_t load) {
    // The task dies with the panel: a reply after the close is never seen.
    const Json reply = co_await Net::instance().call_rpc("bestiary");
    _on_reply(load, reply);
}

void BestiaryPanel::_on_reply(int64_t load, const Json& reply) {
    // With loads 1 and 2 both out, the reply to 1 is dropped even if it arrives last.
    if (load != _loads) return;
    // Everything is cleared before the reply is judged, so a failure leaves no old rows behind the
    // error.
    _kills.clear();
    _hp.clear();
    _zones.clear();
    _species.clear();
    _error.clear();
    const Json& ok = jget(reply, "ok");
    // Only an explicit false is a failure; a reply with no "ok" is read as data.
    if (ok.is_boolean() && !ok.get<bool>()) {
        // A failed call is not a bestiary with nothing seen: the error says why.
        _error = jstr(reply, "error");
        if (_error.empty()) _error = t("O servidor não respondeu.");
        _error = UiKit::printable(_error, 200);
        _rebuild();
        return;
    }
    _gm = jbool(reply, "gm");
    const Json& hp = jobj(reply, "hp");
    for (const auto& el : hp.items()) {
        if (_hp.size() >= MAX_SPECIES) break;
        _hp[el.key()] = el.value();
    }
    for (const Json& e : jarr(reply, "entries")) {
        if (_kills.size() >= MAX_SPECIES) break;
        const std::string id = jstr(e, "creature_id");
        if (id.empty()) continue;
        // The entry itself marks the species as sighted, so one with 0 kills is stored too; a
        // negative count becomes 0.
        _kills[id] = std::max<int64_t>(0, jint(e, "kills"));
        std::vector<std::string>& zones = _zones[id];
        // Should an id come twice, the last entry replaces the first instead of adding its zones
        // to it.
        zones.clear();
        for (const Json& z : jarr(e, "zones")) {
            if (zones.size() >= MAX_ZONES) break;
            if (z.is_string()) zones.push_back(z.get<std::string>());
        }
    }
    for (const Json& c : GameData::instance().creatures) {
        if (_species.size() >= MAX_SPECIES) break;
        if (listed(c)) _species.push_back(c);
    }
    _rebuild();
}

// ---- Controls ------------------------------------------------------------------------------

void BestiaryPanel::set_tab(const std::string& tab) {
    // Any other text opens the creatures tab.
    _tab = tab == "bosses" ? "bosses" : "creatures";
    // Both buttons are set each time because they toggle: pressing the open tab would otherwise
    // leave it looking released. No signal is sent, so set_tab is not called again from here.
    _creatures_tab->set_pressed_no_signal(_tab == "creatures");
    _bosses_tab->set_pressed_no_signal(_tab == "bosses");
    _filter_pick->set_visible(_tab == "creatures");
    _rebuild();
}

void BestiaryPanel::set_filter(const std::string& filter) {
    // Kept as given, even when the picker has no such item. An empty filter shows every tier.
    _filter = filter;
    for (size_t i = 0; i < TIER_FILTERS.size(); ++i)
        if (TIER_FILTERS[i].id == filter) _filter_pick->select(int64_t(i));
    _rebuild();
}

void BestiaryPanel::set_sort(const std::string& sort) {
    for (size_t i = 0; i < SORTS.size(); ++i) {
        // An unknown sort changes nothing, and the list is rebuilt in the old order.
        if (SORTS[i].id != sort) continue;
        _sort = sort;
        _sort_pick->select(int64_t(i));
    }
    _rebuild();
}

// ---- Building ------------------------------------------------------------------------------

void BestiaryPanel::_rebuild() {
    empty(_list);
    _shown.clear();
    if (!_error.empty()) {
        add_label(_list, _error, 10, UiKit::RED)->set_name("BestiaryError");
        return;
    }
    size_t sighted = 0;
    // Counts both tabs and ignores the filter, so the title stays the same while the player
    // browses.
    for (const Json& s : _species)
        if (_kills.contains(jstr(s, "id"))) ++sighted;
    _title->set_text(TextFormat::fill(t("Bestiário · %d de %d espécies descobertas"),
                                      int64_t(sighted), int64_t(_species.size())));

    struct Keyed {
        std::tuple<double, double, double> key;
        std::string name;
        const Json* species;
    };
    // Rows point into _species, which must not change until the last one is drawn.
    std::vector<Keyed> rows;
    const bool bosses = _tab == "bosses";
    for (const Json& s : _species) {
        if (is_boss(s) != bosses) continue;
        // The tier is compared as text, so "2" keeps tier 2 alone. The filter outlives a visit to
        // the boss tab but is not applied there.
        if (!bosses && !_filter.empty() && std::to_string(whole_tier(s)) != _filter) continue;
        const auto band = level_band(s);
        const double p = power(s);
        std::tuple<double, double, double> key;
        if (_sort == "level") {
            // Species with no known level have {0, 0} and so come first.
            key = {double(band[0]), double(band[1]), p};
        } else if (_sort == "difficulty") {
            key = {double(difficulty_rank(difficulty(s))), double(band[0]), p};
        } else {
            // Bosses share the key 0, which leaves them ordered by level and then power.
            key = {is_boss(s) ? 0.0 : double(whole_tier(s)), double(band[0]), p};
        }
        rows.push_back({key, jstr(s, "name"), &s});
    }
    // Equal keys go by name, and equal names keep the table's order. The comparison relies on keys
    // without NaN, which mult keeps out of the power.
    std::stable_sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.name < b.name;
    });
    if (rows.empty()) {
        add_label(_list, t("Nenhuma espécie neste tier."), 10, UiKit::MUTED)->set_name("NoSpecies");
        return;
    }
    for (const Keyed& r : rows)
        _entry(*r.species);
}

// Adds one row and returns early at the point where the player's knowledge ends: not sighted,
// stage 0, stage 1, then stage 2 and up with the zones.
void BestiaryPanel::_entry(const Json& species) {
    const std::string id = jstr(species, "id");
    auto kills = _kills.find(id);
    const bool sighted = kills != _kills.end();
    _shown.push_back(id);

    auto* row = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(6)));
    // entry_lines finds the row by this name.
    row->set_name("Species_" + id);
    const std::string art = jstr(species, "art", id);
    auto strip = GameData::instance().art("creatures", art + "_walk_south.png");
    // Without art the row has only its text. A species not yet sighted still gets its icon, with
    // sighted passed as false.
    if (strip) row->add_child(std::make_unique<SpeciesIcon>(std::move(strip), sighted));
    auto* col = static_cast<VBoxContainer*>(row->add_child(UiKit::vbox(1)));
    col->set_name("Lines");
    col->set_h_size_flags(SIZE_EXPAND_FILL);

    auto meta = [&] {
        auto* line = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
        line->set_name("Meta");
        const std::string level = level_text(level_band(species));
        if (!level.empty()) add_label(line, level, 8, UiKit::MUTED);
        const std::string_view grade = difficulty(species);
        add_label(line, t(grade), 8, difficulty_color(grade));
    };
    const std::string tier = tier_label(species);
    if (!sighted) {
        add_label(col, TextFormat::fill("??? · %s", tier), 10, UiKit::MUTED);
        meta();
        add_label(col, t("Ainda não avistado."), 8, UiKit::MUTED);
        return;
    }
    const int64_t n = kills->second;
    const Counts counts = stage_counts(species);
    const int st = stage(n, counts, _gm);
    // counts[st] is the next goal, and is in range because st is at most 2 on that branch: 7 kills
    // with {5, 20, 50} is stage 1 and reads 7 of 20, stage 2 of 3.
    const std::string progress = st >= 3
                                     ? t("completo")
                                     : TextFormat::fill(t("abatidos %d de %d (estágio %d de 3)"), n,
                                                        counts[size_t(st)], int64_t(st + 1));
    const std::string name = UiKit::printable(jstr(species, "name", id), MAX_SHOWN_BYTES);
    add_label(col, TextFormat::fill("%s · %s · %s", name, tier, progress), 10,
              st >= 3 ? UiKit::GOLD : UiKit::TEXT);
    meta();
    // Stands before the stage 0 return, so a boss's skill is told from the first sighting, without
    // a kill.
    const Json& skill = jget(species, "boss_skill");
    if (skill.is_object() && !skill.empty()) {
        add_label(col,
                  TextFormat::fill(t("Habilidade: %s"),
                                   t(UiKit::printable(jstr(skill, "name"), MAX_SHOWN_BYTES))),
                  8, VIOLET);
    }
    if (st == 0) {
        add_label(col, TextFormat::fill(t("Abata %d para ver a vida e o loot comum."), counts[0]),
                  8, UiKit::MUTED);
        return;
    }
    auto hp = _hp.find(id);
    add_label(col,
              TextFormat::fill(t("Vida %s · %s"), hp_text(hp == _hp.end() ? Json() : hp->second),
                               behavior_text(jstr(species, "behavior"))),
              8, UiKit::TEXT);
    Label* drops = add_label(col, drops_text(species, st, counts), 8, UiKit::TEXT);
    drops->set_autowrap(true);
    drops->set_h_size_flags(SIZE_EXPAND_FILL);
    if (st < 2) return;
    std::string seen;
    // The lookup adds no stray key: _on_reply makes a zone list for each id it puts in _kills.
    for (const std::string& z : _zones[id])
        seen += (seen.empty() ? "" : ", ") + zone_label(z);
    Label* where = add_label(col, TextFormat::fill(t("Visto em: %s"), seen.empty() ? "—" : seen), 8,
                             UiKit::MUTED);
    where->set_autowrap(true);
    where->set_h_size_flags(SIZE_EXPAND_FILL);
}

// Gives the row's texts from top to bottom, going into nested boxes such as "Meta" where they
// stand. The result is empty when the species is not in the list as now filtered.
std::vector<std::string> BestiaryPanel::entry_lines(const std::string& id) const {
    std::vector<std::string> out;
    Control* row = _list->find_child_as<Control>("Species_" + id, false);
    if (!row) return out;
    // A std::function held by name, because the lambda has to call itself.
    std::function<void(const Node*)> walk = [&](const Node* n) {
        for (const auto& c : n->children()) {
            if (const auto* l = dynamic_cast<const Label*>(c.get())) {
                if (!l->text().empty()) out.push_back(l->text());
            }
            walk(c.get());
        }
    };
    walk(row);
    return out;
}
