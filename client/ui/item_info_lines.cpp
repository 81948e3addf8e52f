// The texts of the item card: stat lines, effect lines, notes, gunfire lines and requirements.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/item_info.h"
#include "client/ui/ui_kit.h"

namespace {

// A translated pattern filled with its arguments; the arguments are never read as a pattern.
template <class... A>
std::string tf(std::string_view pattern, const A&... args) {
    // The Portuguese pattern is itself the lookup key, so rewording a literal at a call site also
    // changes the key that is looked up. Translation comes before filling, so the arguments stay
    // as given.
    return TextFormat::fill(Lang::instance().t(pattern), args...);
}

// Tells a stat that is present, even as 0, from one that is missing; a plain `jint` with a default
// would hide that difference.
bool has_num(const Json& rec, std::string_view key) {
    return jget(rec, key).is_number();
}

// A non-empty text under the key.
bool has_text(const Json& rec, std::string_view key) {
    // The type test must come first, because `get_ref` may be asked for a string only when the
    // value is one.
    const Json& v = jget(rec, key);
    return v.is_string() && !v.get_ref<const std::string&>().empty();
}

// Element i of a list of numbers; `def` when the list is short or the element no number.
double num_at(const Json& list, size_t i, double def) {
    if (!list.is_array() || i >= list.size() || !list[i].is_number()) return def;
    return as_num(list[i], def);
}
// Integer twin of `num_at`, used for the requirement tables: a list too short for a tier or grade
// yields `def` instead of reading past its end.
int64_t int_at(const Json& list, size_t i, int64_t def) {
    if (!list.is_array() || i >= list.size() || !list[i].is_number()) return def;
    return as_int(list[i], def);
}

// Products and sums of outside numbers saturate instead of overflowing.
int64_t mul(int64_t a, int64_t b) {
    // An overflow means neither factor is zero, so the signs alone pick the limit: 2^62 times -4
    // gives the minimum, 2^62 times 4 the maximum.
    int64_t r = 0;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min()
                              : std::numeric_limits<int64_t>::max();
}
// A sum can overflow only when both terms have the same sign, so the sign of `b` is enough to
// choose the limit.
int64_t add(int64_t a, int64_t b) {
    int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

// A real held into the 64-bit range; NaN gives 0.
int64_t whole(double v) {
    // Casting a double outside the target range is undefined, so the bounds sit just under 2^63
    // (about 9.223e18) and are tested before the cast. The cast drops the fraction: 2.9 gives 2,
    // -2.9 gives -2.
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}
// Rounded to the nearest whole number, halves away from zero.
int64_t rounded(double v) {
    return whole(std::round(v));
}

// Elements that are not strings are skipped without leaving a stray comma: ["a", 3, "b"] gives "a,
// b". Anything but an array gives an empty text.
std::string joined(const Json& list) {
    std::string out;
    if (!list.is_array()) return out;
    for (const Json& v : list) {
        if (!v.is_string()) continue;
        if (!out.empty()) out += ", ";
        out += v.get_ref<const std::string&>();
    }
    return out;
}

// A missing or malformed list counts as empty, so an absent rule list matches nothing. The
// comparison is exact, including case.
bool in_list(const Json& list, std::string_view s) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(), [&](const Json& v) {
        return v.is_string() && v.get_ref<const std::string&>() == s;
    });
}

// The search resumes after the inserted text, so a replacement containing `what` is not replaced
// again. An empty `what` would be found at every position and never finish, hence the early
// return.
std::string replaced(std::string s, std::string_view what, std::string_view with) {
    if (what.empty()) return s;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

// The length test guards the subtraction, which is unsigned and would wrap for a text shorter than
// the ending.
bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Returns a view of the name stored in the table, so the table must outlive it; the tables passed
// here are static. An empty view means the id is unknown, and callers then choose their own
// fallback.
std::string_view name_in(const auto& table, std::string_view id) {
    for (const auto& [key, name] : table) {
        if (key == id) return name;
    }
    return {};
}

// Tier 1..5 as an index 0..4 (1 when missing).
size_t tier_index(const Json& entry) {
    // The clamp runs on the signed value before the conversion, so a negative tier cannot wrap
    // into a huge index. Tier 3 gives 2, tier 0 gives 0, tier 9 gives 4.
    return size_t(std::clamp<int64_t>(jint(entry, "tier", 1), 1, 5) - 1);
}

}  // namespace

// `to_chars` writes the fewest digits that read back as the same double and ignores the locale, so
// the separator is a point everywhere. Infinity and NaN become "0".
std::string ItemInfo::short_number(double v) {
    if (!std::isfinite(v)) return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    if (res.ec != std::errc()) return "0";
    return std::string(buf, res.ptr);
}

std::string ItemInfo::category_name(std::string_view id) {
    const std::string_view name = name_in(CATEGORY_NAMES, id);
    return name.empty() ? std::string(id) : Lang::instance().t(name);
}

std::string ItemInfo::slot_name(std::string_view id) {
    const std::string_view name = name_in(SLOT_NAMES, id);
    return name.empty() ? std::string(id) : Lang::instance().t(name);
}

// Clamping first keeps the index inside the table: -1 reads as grade 0 and 7 as grade 4.
std::string ItemInfo::rarity_name(int64_t rarity) {
    return Lang::instance().t(RARITY_NAMES[size_t(std::clamp<int64_t>(rarity, 0, 4))]);
}

Color ItemInfo::rarity_color(int64_t rarity) {
    return RARITY_COLORS[size_t(std::clamp<int64_t>(rarity, 0, 4))];
}

// The kind table wins over an item with the same id. An item's name is returned as the item table
// stores it, without passing through `Lang`.
std::string ItemInfo::ammo_name(std::string_view kind) {
    const std::string_view name = name_in(AMMO_KINDS, kind);
    if (!name.empty()) return Lang::instance().t(name);
    const Json& item = GameData::instance().item(kind);
    if (has_text(item, "name")) return jstr(item, "name");
    return std::string(kind);
}

// The presence of `mag_max` is what marks a magazine weapon. A missing `mag` reads as 0, so a
// record with only `mag_max` 12 gives "0/12".
std::string ItemInfo::mag_text(const Json& stats) {
    if (!jhas(stats, "mag_max")) return "";
    return TextFormat::fill("%d/%d", jint(stats, "mag", 0), jint(stats, "mag_max", 0));
}

Color ItemInfo::mag_color(const Json& stats) {
    // The flag is accepted as a boolean or as a number, where nonzero means true; any other type
    // counts as not reloading.
    const Json& r = jget(stats, "reloading");
    const bool reloading = r.is_boolean() ? r.get<bool>() : (r.is_number() && as_num(r) != 0);
    // Tested before the empty case, since a weapon reloading with 0 rounds would otherwise show
    // the empty colour.
    if (reloading) return RELOAD_COLOR;
    if (jint(stats, "mag", 0) <= 0) return UiKit::RED;
    return UiKit::GOLD;
}

// Lines appear on the card in the order they are pushed here. Each block depends only on its own
// fields, so an item shows just the lines its data supports.
std::vector<std::string> ItemInfo::lines(const std::string& item_id, const Json& row) {
    GameData& data = GameData::instance();
    const Json& entry = data.item(item_id);
    const Json& row_stats = jget(row, "stats");
    // The row's stats replace the item's as a whole and are not merged: a stat absent from the
    // row's object is not taken from the item table, even when that object is empty.
    const Json& stats = row_stats.is_object() ? row_stats : jobj(entry, "stats");
    const std::string category = jstr(entry, "category");
    std::vector<std::string> out;

    if (has_num(stats, "atk") && category == "weapon") {
        const Json& hit = jobj(data.combat, "weapon_hit");
        const int64_t atk = jint(stats, "atk");
        const double mult = jnum(hit, "dmg_max_mult", 1.0);
        // The low end is fixed at 1 and the high end is attack times the multiplier, rounded:
        // attack 7 with 1.5 makes 10.5 and shows 1–11.
        out.push_back(tf("Dano: %d–%d", int64_t(1), rounded(double(atk) * mult)));
        // `unarmed_pct` doubles as the hit chance of a weapon whose family has no entry of its
        // own, and is 100 when that is missing too.
        const int64_t unarmed = jint(hit, "unarmed_pct", 100);
        out.push_back(
            tf("Acerto: %d%%", jint(jobj(hit, "families"), jstr(entry, "family"), unarmed)));
        // The per-level gain can be a fraction, so it is passed as text through `short_number`; a
        // whole-number placeholder would lose 0.5.
        out.push_back(tf("+%s%% de acerto por nível de perícia (até %d%%)",
                         short_number(jnum(hit, "skill_hit_per_level", 0)),
                         jint(hit, "hit_cap", 100)));
        out.push_back(
            tf("+%d%% de dano por nível de perícia", jint(hit, "skill_pct_per_level", 0)));
    }
    // Speed and range are shown whenever present, even at 0, while defence, movement and noise
    // below are left out at 0.
    if (has_num(stats, "spd")) out.push_back(tf("Velocidade de ataque: %d", jint(stats, "spd")));
    if (has_num(stats, "range")) {
        const int64_t range = jint(stats, "range");
        out.push_back(
            tf("Alcance: %d %s", range, Lang::instance().t(range == 1 ? "tile" : "tiles")));
    }
    if (jint(stats, "def") != 0) out.push_back(tf("Defesa: %d", jint(stats, "def")));
    if (jint(stats, "move_pct") != 0)
        out.push_back(tf("Movimento: %+d%%", jint(stats, "move_pct")));
    if (jint(stats, "noise_pct") != 0) out.push_back(tf("Ruído: %+d%%", jint(stats, "noise_pct")));
    if (has_num(stats, "atk_bonus"))
        out.push_back(tf("Dano extra da munição: %+d", jint(stats, "atk_bonus")));
    if (has_num(stats, "gather_bonus"))
        out.push_back(tf("Coleta: +%d%% de chance", jint(stats, "gather_bonus")));
    if (has_num(stats, "craft_speed_pct")) {
        out.push_back(tf("Produção: %d%% mais rápida", jint(stats, "craft_speed_pct")));
        out.push_back(
            Lang::instance().t("Ferramenta de produção, não é arma (na mão, luta no soco)"));
    }
    if (has_num(stats, "light_radius"))
        out.push_back(tf("Luz: %d tiles", jint(stats, "light_radius")));
    if (has_num(stats, "extinguish_uses"))
        out.push_back(tf("Apaga fogo: %d usos", jint(stats, "extinguish_uses")));
    if (jbool(stats, "arrest", false)) out.push_back(Lang::instance().t("Prende bandidos"));
    // The maximum comes from the chosen stats and the current value from the row itself. Without a
    // current value, as for an item shown from the table alone, only the maximum is printed.
    if (has_num(stats, "durability")) {
        const int64_t max = jint(stats, "durability");
        if (has_num(row, "durability")) {
            out.push_back(tf("Durabilidade: %d / %d", jint(row, "durability"), max));
        } else {
            out.push_back(tf("Durabilidade: %d", max));
        }
    }
    if (category == "armor") {
        // `stats` is the set already chosen above, so the shot count is measured against the same
        // maximum durability that the card prints.
        for (std::string& l : firearm_lines(entry, stats, row))
            out.push_back(std::move(l));
    }
    if (jhas(entry, "slots") || jhas(stats, "slots")) {
        // A numeric `slots` in the stats wins over the item's own, so an owned bag can show a
        // different size from its table entry.
        const int64_t slots = has_num(stats, "slots") ? jint(stats, "slots") : jint(entry, "slots");
        out.push_back(tf("Espaços na mochila: %d", slots));
    }
    if (has_num(entry, "storage_slots"))
        out.push_back(tf("Espaços no armazém: +%d", jint(entry, "storage_slots")));
    if (has_text(entry, "ammo_type"))
        out.push_back(tf("Tipo: %s", ammo_name(jstr(entry, "ammo_type"))));
    if (has_text(entry, "ammo"))
        out.push_back(tf("Usa munição: %s", ammo_name(jstr(entry, "ammo"))));
    for (std::string& l : effect_lines(jobj(entry, "effect")))
        out.push_back(std::move(l));
    // A missing quantity counts as 1, so single items and cards built without a row get no
    // quantity line.
    if (jint(row, "qty", 1) > 1) out.push_back(tf("Quantidade: %d", jint(row, "qty", 1)));
    return out;
}

// Ends in one of three ways: ballistic armour, heavy armour that resists per piece, or no
// protection. Ballistic needs both class and slot to match, so a piece of a ballistic class in
// another slot falls through to the heavy test.
std::vector<std::string> ItemInfo::firearm_lines(const Json& entry, const Json& stats,
                                                 const Json& row) {
    const Json& combat = GameData::instance().combat;
    const size_t t = tier_index(entry);
    const std::string armor_class = jstr(entry, "armor_class");
    const Json& ballistic = jobj(combat, "ballistic_armor");
    const Json& heavy = jobj(combat, "heavy_firearm_resist");
    std::vector<std::string> out;
    if (in_list(jarr(ballistic, "classes"), armor_class) &&
        in_list(jarr(ballistic, "slots"), jstr(entry, "slot"))) {
        out.push_back(tf("Contra tiro: -%d%% de dano",
                         whole(num_at(jarr(ballistic, "reduction_pct_by_tier"), t, 0))));
        // Stays 1.0, a piece in full condition, when the maximum is not positive or the row gives
        // no durability. The first test also prevents a division by zero, and the clamp holds odd
        // rows within 0 to 1.
        double fraction = 1.0;
        const int64_t max = jint(stats, "durability");
        if (max > 0 && has_num(row, "durability")) {
            fraction = std::clamp(jnum(row, "durability") / double(max), 0.0, 1.0);
        }
        const double shots = num_at(jarr(ballistic, "shots_by_tier"), t, 0) * fraction;
        const Json& cost = jobj(ballistic, "shot_cost");
        auto count = [&](std::string_view gun) {
            // A cost of zero or less would divide by nothing: it counts as one shot.
            double c = jnum(cost, gun, 1.0);
            // Written as a negated comparison so that NaN is caught as well.
            if (!(c > 0)) c = 1.0;
            // With 40 shots for the tier and durability 30 of 60, `shots` is 20; a gun costing 3
            // leaves 6.67, shown as 6. The small addition offsets binary rounding: 0.3 / 0.1 comes
            // out just under 3 and would otherwise floor to 2.
            return whole(std::floor(shots / c + 0.000001));
        };
        // The arguments are keys of the cost table, not shown words; `precisao` fills the place
        // the text calls "rifle". Their order must follow the placeholders.
        out.push_back(tf("Aguenta %d tiros de pistola, %d de fuzil, %d de espingarda, %d de rifle",
                         count("pistola"), count("fuzil"), count("espingarda"), count("precisao")));
        out.push_back(Lang::instance().t("Sem conserto: quando os tiros acabam, é destruído"));
    } else if (in_list(jarr(heavy, "classes"), armor_class)) {
        out.push_back(tf("Contra tiro: -%d%% por peça pesada (até %d%%)",
                         jint(heavy, "pct_per_piece", 0), jint(heavy, "max_pct", 0)));
    } else {
        out.push_back(Lang::instance().t("Não protege de tiro"));
    }
    return out;
}

// Each recognised key adds its own line independently, so one effect can yield several. Apart from
// the resistance suffix and the keys inside `buff`, a new key shows nothing until it is handled
// here.
std::vector<std::string> ItemInfo::effect_lines(const Json& e) {
    std::vector<std::string> out;
    if (!e.is_object() || e.empty()) return out;
    const Lang& lang = Lang::instance();
    if (has_num(e, "heal_per_s")) {
        // A missing duration counts as one second, so the total then equals the per-second value.
        // 5 per second for 12 s gives 60, and `mul` keeps extreme values from overflowing.
        const int64_t per = jint(e, "heal_per_s"), secs = jint(e, "duration_s", 1);
        out.push_back(
            tf("Cura %d de vida por segundo por %d s (total %d)", per, secs, mul(per, secs)));
    }
    if (has_num(e, "heal_flat")) out.push_back(tf("Cura %d de vida na hora", jint(e, "heal_flat")));
    if (has_num(e, "regen_per_s"))
        out.push_back(tf("Regenera %d de vida por segundo", jint(e, "regen_per_s")));
    if (jbool(e, "raw_food", false))
        out.push_back(lang.t("Cru: cura pouco (cozinhe para render mais)"));
    if (jget(e, "cure").is_array()) out.push_back(tf("Cura: %s", joined(jarr(e, "cure"))));
    if (has_text(e, "immunity"))
        out.push_back(tf("Imunidade a %s por %d s", jstr(e, "immunity"), jint(e, "immunity_s", 0)));
    if (has_num(e, "radiation_protection_s"))
        out.push_back(tf("Protege da radiação por %d s", jint(e, "radiation_protection_s")));
    if (const Json& buff = jget(e, "buff"); buff.is_object()) {
        // Integer division keeps whole minutes only: 600 s gives 10, 90 s gives 1.
        const int64_t minutes = jint(buff, "duration_s", 0) / 60;
        for (const auto& [key, value] : buff.items()) {
            // Every other key of the buff is taken as a bonus, so the duration has to be skipped
            // or it would be listed as one.
            if (key == "duration_s") continue;
            // "_pct" must go first; once underscores are spaces it would no longer match.
            // "move_speed_pct" becomes "move speed".
            const std::string name = replaced(replaced(key, "_pct", ""), "_", " ");
            out.push_back(tf("Bônus: %s %+d%% por %d min", name, as_int(value, 0), minutes));
        }
    }
    if (has_num(e, "poison_dps")) {
        out.push_back(tf("Veneno: %d de dano por segundo por %d s (%d cargas)",
                         jint(e, "poison_dps"), jint(e, "poison_s", 0), jint(e, "charges", 0)));
    }
    if (has_num(e, "area_damage")) {
        out.push_back(tf("Dano em área: %d (raio %d, arremesso %d)", jint(e, "area_damage"),
                         jint(e, "radius_tiles", 1), jint(e, "throw_range", 0)));
    }
    if (has_num(e, "damage")) out.push_back(tf("Dano: %d", jint(e, "damage")));
    if (has_num(e, "burn_dps"))
        out.push_back(tf("Fogo: %d de dano por segundo", jint(e, "burn_dps")));
    if (has_num(e, "smoke_s")) out.push_back(tf("Fumaça por %d s", jint(e, "smoke_s")));
    if (has_num(e, "root_s")) out.push_back(tf("Prende no lugar por %d s", jint(e, "root_s")));
    if (has_num(e, "slow_pct"))
        out.push_back(
            tf("Deixa %d%% mais lento por %d s", jint(e, "slow_pct"), jint(e, "slow_s", 0)));
    if (jbool(e, "light", false)) {
        out.push_back(tf("Ilumina %d tiles por %d min", jint(e, "light_radius", 3),
                         jint(e, "burn_s", 0) / 60));
    }
    if (has_num(e, "revive_hp_pct"))
        out.push_back(tf("Reanima um aliado com %d%% da vida", jint(e, "revive_hp_pct")));
    if (has_num(e, "reveal_radius_tiles"))
        out.push_back(tf("Revela %d tiles em volta", jint(e, "reveal_radius_tiles")));
    if (has_num(e, "profession_xp_mult")) {
        out.push_back(tf("Treino: XP de %s ×%s por %d min", jstr(e, "skill"),
                         short_number(jnum(e, "profession_xp_mult")),
                         jint(e, "cooldown_s", 0) / 60));
    }
    if (has_num(e, "repair_pct"))
        out.push_back(tf("Conserta %d%% de um item", jint(e, "repair_pct")));
    if (jbool(e, "breaks_doors", false)) out.push_back(lang.t("Arromba portas"));
    constexpr std::string_view RESIST = "_dano_pct";
    // Resistances are found by key ending rather than by a fixed list, so a new damage type needs
    // no code. "a_b_dano_pct" is shown as "a/b".
    for (const auto& [key, value] : e.items()) {
        if (!ends_with(key, RESIST)) continue;
        const std::string what = replaced(key.substr(0, key.size() - RESIST.size()), "_", "/");
        out.push_back(tf("Resiste %d%% ao dano de %s", as_int(value, 0), what));
    }
    if (has_text(e, "target")) out.push_back(tf("Usa em: %s", jstr(e, "target")));
    return out;
}

std::vector<std::string> ItemInfo::notes(const std::string& item_id) {
    GameData& data = GameData::instance();
    const Json& entry = data.item(item_id);
    std::vector<std::string> out;
    const std::string used_by = jstr(entry, "used_by");
    if (!used_by.empty() && used_by != "todos") {
        const Json& voc = data.vocation(used_by);
        const std::string name = has_text(voc, "name") ? jstr(voc, "name") : used_by;
        out.push_back(tf("Acelera a produção na oficina do %s", name));
    }
    if (has_text(entry, "gathers")) out.push_back(tf("Coleta: %s", jstr(entry, "gathers")));
    if (jget(entry, "source").is_array())
        out.push_back(tf("Onde achar: %s", joined(jarr(entry, "source"))));
    if (has_text(entry, "use")) out.push_back(tf("Uso: %s", jstr(entry, "use")));
    return out;
}

// Finds the rule for the weapon family or armour class, derives the attribute and skill minimums
// from tier and rarity, then compares them with the profile. An empty result means no requirement
// is known; only the display is decided here.
std::vector<ItemInfo::EquipRequirement> ItemInfo::requirements(const std::string& item_id,
                                                               int64_t rarity) {
    GameData& data = GameData::instance();
    const Json& rules = jobj(data.item_rules, "equip_requirements");
    std::vector<EquipRequirement> out;
    if (rules.empty()) return out;
    const Json& entry = data.item(item_id);
    const std::string category = jstr(entry, "category");

    const Json* source = nullptr;
    std::string source_attr;
    if (category == "weapon") {
        const Json& r = jobj(jobj(rules, "weapon_by_family"), jstr(entry, "family"));
        // `source` is set only when the table really holds an object for this family, because a
        // null `source` later means that no family or class rule applies.
        if (jget(jobj(rules, "weapon_by_family"), jstr(entry, "family")).is_object()) source = &r;
    } else if (category == "armor") {
        const Json& r = jobj(jobj(rules, "armor_by_class"), jstr(entry, "armor_class"));
        if (jget(jobj(rules, "armor_by_class"), jstr(entry, "armor_class")).is_object())
            source = &r;
    }
    if (source) {
        source_attr = jstr(*source, "attr");
        // A shield takes its attribute from the shield rule, "def" by default, but its skill still
        // comes from its armour class.
        if (category == "armor" && jstr(entry, "slot") == "escudo")
            source_attr = jstr(jobj(rules, "shield"), "attr", "def");
    }
    // Comes before overrides and tier minimums, so a starter item shows this single met line
    // whatever its tier, rarity or the player's profile.
    if (in_list(jarr(rules, "starter"), item_id)) {
        out.push_back({Lang::instance().t("Sem requisito (item de início)"), true});
        return out;
    }
    const size_t t = tier_index(entry);
    const int64_t extra =
        int_at(jarr(rules, "rarity_extra"), size_t(std::clamp<int64_t>(rarity, 0, 4)), 0);
    const bool has_override = jget(jobj(rules, "item_override"), item_id).is_object();
    const Json& override_rule = jobj(jobj(rules, "item_override"), item_id);
    if (!source && !has_override) return out;

    // An override replaces the tier's minimum, yet the rarity extra is still added. With an extra
    // of 5, a tier value of 20 gives 25 and an override of 30 gives 35.
    const int64_t attr_min = add(
        has_override ? jint(override_rule, "min", 0) : int_at(jarr(rules, "attr_by_tier"), t, 0),
        extra);
    const std::string attr =
        has_text(override_rule, "attr") ? jstr(override_rule, "attr") : source_attr;
    // Overrides do not touch the skill minimum. An item known only through an override gets 0
    // here, and so no skill line below.
    const int64_t skill_min = source ? add(int_at(jarr(rules, "skill_by_tier"), t, 1), extra) : 0;
    const std::string skill = source ? jstr(*source, "skill") : "";

    const Json& profile = Net::instance().my_profile;
    // -1 stands for an unknown value, which `line` treats differently from a real 0.
    const int64_t have_attr = jint(jobj(profile, "attrs"), attr, -1);
    const Json& skills = jget(profile, "skills");
    // Once the profile has a skills object, a skill missing from it counts as level 1; without
    // that object the level is unknown.
    const int64_t have_skill =
        skills.is_object() ? jint(jobj(skills, skill), "level", 1) : int64_t(-1);

    auto line = [](std::string_view name, int64_t min, int64_t have) {
        const std::string you = have >= 0 ? tf(" (você: %d)", have) : std::string();
        // An unknown value leaves out the "você" part and counts as met, so a card is not marked
        // as failing before the profile is there. With minimum 25 and 18 owned, the line reads
        // "Requer Str 25 (você: 18)" and `ok` is false.
        return EquipRequirement{tf("Requer %s %d%s", name, min, you), have == -1 || have >= min};
    };
    const std::string_view short_name = name_in(ATTR_SHORT, attr);
    out.push_back(
        line(short_name.empty() ? std::string_view(attr) : short_name, attr_min, have_attr));
    // Level 1 is what a missing skill already counts as, so a minimum of 1 would tell the player
    // nothing.
    if (skill_min > 1) {
        // Drops the colon after the prefix so that the name reads as part of the "Requer"
        // sentence.
        const std::string name = replaced(data.skill_name(skill), "Perícia: ", "Perícia ");
        out.push_back(line(name, skill_min, have_skill));
    }
    return out;
}
