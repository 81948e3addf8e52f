// The rules and display helpers that many screens share, computed from the shared tables.
// Every table here is outside input: a missing key, a value of the wrong kind, a short list or
// a zero divisor gives the neutral result the reader names, never a crash.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "client/core/game_data.h"
#include "client/core/art_lookup_batch.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/canvas_item.h"

namespace {

// The first zone whose id matches wins, and an unknown id gives the shared empty value, so callers
// test the result with empty(). The result is a reference into the table, not a copy, and holds
// only while the table stays unchanged.
const Json& zone_entry(const Json& world, std::string_view id) {
    for (const Json& z : jarr(world, "zones")) {
        if (z.is_object() && jhas(z, "id") && jstr(z, "id") == id) return z;
    }
    return jempty();
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Lower case of a UTF-8 word, for the letters that Portuguese names use: ASCII and the
// accented capitals of Latin-1 (À to Þ, but not ×).
std::string lower_word(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            // These capitals are two bytes, C3 then 80 to 9E, and the small letter is 0x20 higher:
            // "Ã" is C3 83 and becomes C3 A3, "ã". 97 is "×", which has no small form. The extra
            // step of i afterwards skips the second byte, which is already dealt with.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A [a, b] pair of numbers read from data: at least two numbers, the rest ignored.
bool number_pair(const Json& v, double& a, double& b) {
    if (!v.is_array() || v.size() < 2 || !is_number(v[0]) || !is_number(v[1])) return false;
    a = as_num(v[0]);
    b = as_num(v[1]);
    // When this fails on an infinite number, a and b have already been written, so a caller may
    // use them only after true.
    return std::isfinite(a) && std::isfinite(b);
}

// Whole numbers from data are kept far from the 64-bit limits before any arithmetic.
int64_t bounded(int64_t v) {
    // With both sides held to a thousand million, sums of a few values and a product with a list
    // index stay far inside 64 bits.
    constexpr int64_t LIMIT = 1'000'000'000;
    return std::clamp(v, -LIMIT, LIMIT);
}

int64_t round_half_away(double x) {
    // llround has no defined result for NaN, infinity or a value outside 64 bits, so these are
    // dealt with first: the non-finite gives 0, the huge is cut to 1e15. Halves move away from
    // zero: 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(x)) return 0;
    x = std::clamp(x, -1e15, 1e15);
    return std::llround(x);
}

// A name that may reach a file path: letters, digits, "_" and "-" (and "." in file names, but
// never leading).
bool plain_name(std::string_view s, bool dots) {
    // A leading dot is refused even when dots are allowed, which rules out "." and ".." as names.
    // A slash is never accepted here; plain_group splits on it first.
    if (s.empty() || s.front() == '.') return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || (dots && c == '.');
        if (!ok) return false;
    }
    return true;
}

bool plain_group(std::string_view group) {
    if (group.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t slash = group.find('/', start);
        std::string_view part = group.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // An empty part fails the name check, so "/a", "a/" and "a//b" are all refused, while
        // "a/b" passes as "a" and then "b".
        if (!plain_name(part, false)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

std::string GameData::format_price(int64_t cash) {
    const bool negative = cash < 0;
    // The magnitude as unsigned, so that the most negative amount has one too.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(cash) : uint64_t(cash);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    // Groups of three are cut from the right: 1234567 leaves "1234" and ".567", then "1" and
    // ".234.567", and ends as "1.234.567". Three digits or fewer get no dot. The sign is added
    // after the loop so that it is never counted as a digit.
    while (digits.size() > 3) {
        grouped = "." + digits.substr(digits.size() - 3) + grouped;
        digits.resize(digits.size() - 3);
    }
    grouped = (negative ? "-" : "") + digits + grouped;
    return TextFormat::fill(Lang::instance().t("%s cash"), grouped);
}

// Gives a positive amount or 0. Zero, a negative amount and unreadable text all come back as 0, so
// a caller cannot tell them apart.
int64_t GameData::parse_cash(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && is_blank(text[b]))
        ++b;
    while (e > b && is_blank(text[e - 1]))
        --e;
    std::string s;
    for (char c : text.substr(b, e - b)) {
        // The dot is a thousands mark here, not a decimal point, and is dropped wherever it
        // stands: "1.234" reads 1234. Other blanks, such as a tab, are accepted at the ends but
        // make the amount unreadable in the middle.
        if (c != '.' && c != ' ') s += c;
    }
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return 0;
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        const int digit = s[i] - '0';
        // An amount too long to hold is refused like any other unreadable text.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return 0;
        // The check above runs before the multiplication because signed overflow is undefined. At
        // 922337203685477580 a following 7 lands exactly on the 64-bit maximum and is accepted,
        // while an 8 has already been refused.
        value = value * 10 + digit;
    }
    return negative || value <= 0 ? 0 : value;
}

// Puts the Portuguese "of the" before the zone name. A "prep" in the data wins; otherwise the
// first word decides, tried against the masculine prefixes, then one special word, then the
// endings. The prefixes must come before the endings, since a masculine word may end in "a", as
// "planeta" does.
std::string GameData::zone_with_prep(const Json& zone) const {
    const std::string name = jstr(zone, "name");
    if (jhas(zone, "prep")) return jstr(zone, "prep") + " " + name;
    const std::string word = lower_word(std::string_view(name).substr(0, name.find(' ')));
    const bool plural = ends_with(word, "s");
    for (const Json& p : jarr(dropship, "prep_masc")) {
        // An empty entry would make every zone masculine; it is a slip in the table.
        const std::string prefix = lower_word(as_str(p));
        if (!prefix.empty() && word.compare(0, prefix.size(), prefix) == 0) {
            return std::string(plural ? "dos" : "do") + " " + name;
        }
    }
    if (word == "dead") return "da " + name;
    // The word is already in lower case, so "ÃO" is caught by "ão" as well. A first word "Minas"
    // ends in "as" and gives "das", "Floresta" gives "da", and "Montes" matches no feminine ending
    // and gives "dos".
    const bool feminine = ends_with(word, "a") || ends_with(word, "as") || ends_with(word, "ão") ||
                          ends_with(word, "gem") || ends_with(word, "ade");
    const char* prep = feminine ? (plural ? "das" : "da") : (plural ? "dos" : "do");
    return std::string(prep) + " " + name;
}

// A creature without a name shows its id. The zone is added just for creatures flagged
// "zone_suffix", and an unknown zone leaves the name alone.
std::string GameData::creature_name(std::string_view id, std::string_view zone_id) const {
    const Json& def = creature(id);
    const std::string name = jstr(def, "name", id);
    if (!jbool(def, "zone_suffix")) return name;
    // Without a zone given, the zone the player stands in.
    const std::string zid = zone_id.empty() ? Net::instance().zone_id : std::string(zone_id);
    const Json& zone = zone_entry(world, zid);
    if (zone.empty()) return name;
    // English needs no gendered preposition, so the zone name is used directly, or the zone id
    // when the name is missing. The other branch leaves the preposition to zone_with_prep: "Lobo"
    // in "Floresta" reads "Lobo da Floresta".
    if (Lang::instance().is_en()) {
        return TextFormat::fill("%s of %s", name, jstr(zone, "name", zid));
    }
    return TextFormat::fill("%s %s", name, zone_with_prep(zone));
}

// Gives {lowest, highest}, or an empty vector when the zone is unknown or no source holds a usable
// pair, so callers must check the size before indexing. The sources are tried from the most
// specific to the most general, and a malformed range falls through to the next one.
std::vector<int64_t> GameData::zone_levels(std::string_view id) const {
    const Json& zone = zone_entry(world, id);
    if (zone.empty()) return {};
    const Json& a = area_levels;
    const std::string kind = jstr(zone, "kind");
    // Element `index` of a[key], or the reader's default when the list is short or absent.
    auto element = [&](std::string_view key, size_t index, int64_t def) {
        const Json& list = jget(a, key);
        if (!list.is_array() || index >= list.size() || !is_number(list[index])) return def;
        return as_int(list[index], def);
    };
    auto pair = [](const Json& v) -> std::vector<int64_t> {
        double lo = 0, hi = 0;
        if (!number_pair(v, lo, hi)) return {};
        return {as_int(Json(lo)), as_int(Json(hi))};
    };
    // A city spans two lists: the low end of "cidade" and the high end of "arredores". With [1, 5]
    // and [3, 10] the result is {1, 10}.
    if (kind == "city") return {element("cidade", 0, 1), element("arredores", 1, 10)};
    if (kind == "tutorial") {
        auto levels = pair(jget(a, "tutorial"));
        return levels.empty() ? std::vector<int64_t>{1, 3} : levels;
    }
    const Json& ranges = jobj(a, "zone_ranges");
    if (jhas(ranges, id)) {
        auto levels = pair(jget(ranges, id));
        if (!levels.empty()) return levels;
    }
    // Dungeons skip the shared bands and go straight to their own "level". For the rest, a "rift"
    // entry for this id beats the zone's "band"; either one is the name of a key in the same level
    // table.
    if (kind != "dungeon") {
        const Json& rift = jobj(a, "rift");
        const std::string band = jhas(rift, id) ? as_str(jget(rift, id)) : jstr(zone, "band");
        if (!band.empty()) {
            auto levels = pair(jget(a, band));
            if (!levels.empty()) return levels;
        }
    }
    return pair(jget(zone, "level"));
}

// An unknown zone reads as depth 0, the same as a zone that states none.
int64_t GameData::zone_depth(std::string_view zone_id) const {
    return jint(zone_entry(world, zone_id), "depth", 0);
}

// Reads the percentage off a line drawn through the [level, percent] points of the table. Levels
// at or below the first point take its value and levels past the last point take the last one. The
// points are used in file order and are expected to rise by level.
double GameData::death_xp_pct(int64_t level) const {
    const Json& d = jobj(jobj(combat, "player"), "death");
    std::vector<std::pair<double, double>> points;
    for (const Json& p : jarr(d, "xp_pct_by_level")) {
        double l = 0, pct = 0;
        if (number_pair(p, l, pct)) points.emplace_back(l, pct);
    }
    // With no usable point at all, one flat percentage holds for every level.
    if (points.empty()) return jnum(d, "xp_pct_of_total", 0.0);
    const double lv = double(level);
    if (lv <= points.front().first) return points.front().second;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        auto [l0, p0] = points[i];
        auto [l1, p1] = points[i + 1];
        if (lv > l1) continue;
        if (l1 <= l0) return p1;  // points out of order: no slope to follow
        // The first step whose upper end reaches the level is the one used. Between [10, 5] and
        // [20, 10], level 13 gives 5 + 5 * 3 / 10 = 6.5.
        const double pct = p0 + (p1 - p0) * (lv - l0) / (l1 - l0);
        // To the nearest tenth, halves upward; the small nudge keeps 7.45 from reading 7.4499.
        return std::floor(pct * 10.0 + 0.5 + 1e-9) / 10.0;
    }
    return points.back().second;
}

// Each key of the table is a workshop level, and its value lists the chance for each upgrade
// level, the first element being level 1. The result is interpolated between the two workshop
// levels around the one asked for.
int64_t GameData::upgrade_chance(int64_t level, int64_t workshop_level) const {
    const Json& table = jobj(jobj(quality, "upgrade"), "success_by_skill");
    std::vector<std::pair<int64_t, const Json*>> anchors;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string& key = it.key();
        if (key.empty() || key[0] == '_') continue;
        int64_t lv = 0;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), lv);
        // The whole key must be a number: "10x" is skipped, not read as 10.
        if (ec != std::errc() || end != key.data() + key.size()) continue;
        // Two keys for one workshop level would give a zero-width step; the first one holds.
        bool seen = false;
        for (auto& a : anchors)
            seen = seen || a.first == bounded(lv);
        if (!seen) anchors.emplace_back(bounded(lv), &it.value());
    }
    if (anchors.empty()) return 0;
    // The keys are text, and as text "10" comes before "5", so the anchors need a numeric sort
    // before neighbours can be compared.
    std::sort(anchors.begin(), anchors.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    auto chance = [level](const Json* list) {
        // The test for a level below 1 must come first: level - 1 would turn into a huge unsigned
        // number otherwise. A level outside the list counts as a chance of 0.
        if (!list->is_array() || level < 1 || uint64_t(level - 1) >= list->size()) return 0.0;
        const double v = as_num((*list)[size_t(level - 1)], 0.0);
        return std::isfinite(v) ? v : 0.0;
    };
    // A lone anchor has no neighbour to interpolate with, so its value holds for every workshop
    // level. It is cut toward zero here, 42.7 giving 42, whereas the interpolated result is
    // rounded.
    if (anchors.size() == 1)
        return int64_t(std::trunc(std::clamp(chance(anchors[0].second), -1e15, 1e15)));
    const int64_t lv =
        std::clamp(bounded(workshop_level), anchors.front().first, anchors.back().first);
    for (size_t i = 0; i + 1 < anchors.size(); ++i) {
        auto [a, ca] = anchors[i];
        auto [b, cb] = anchors[i + 1];
        if (lv > b) continue;
        // Anchors are distinct and sorted, so b - a is at least 1. With 40 at workshop level 0 and
        // 65 at level 10, level 5 gives 40 + 25 * 5 / 10 = 52.5, rounded to 53.
        const double x = chance(ca) + (chance(cb) - chance(ca)) * double(lv - a) / double(b - a);
        return round_half_away(x);
    }
    return round_half_away(chance(anchors.back().second));
}

Json GameData::upgrade_inputs(std::string_view item_id) const {
    const Json* taken = nullptr;
    for (const Json& r : recipes) {
        const Json& out = jget(r, "output");
        if (!out.is_array() || out.empty() || !out[0].is_string() ||
            out[0].get_ref<const std::string&>() != item_id) {
            continue;
        }
        // The first matching recipe is kept as a fallback, and the search goes on for one made at
        // another station than the workshop, which takes its place and ends the loop.
        if (!taken) taken = &r;
        if (jstr(r, "station") != "workshop") {
            taken = &r;
            break;
        }
    }
    if (taken) return jarr(*taken, "inputs");
    const Json& it = item(item_id);
    const Json& u = jobj(quality, "upgrade");
    const bool leather = jstr(it, "armor_class") == "leve" || jstr(it, "category") == "backpack";
    // An item without a recipe costs one material chosen by its tier. The tier is held to 1 to 5
    // before it becomes an index, so tier 0 reads the first entry and tier 9 the fifth; a list too
    // short for it gives an empty material name.
    const int64_t tier = std::clamp<int64_t>(jint(it, "tier", 1), 1, 5);
    const Json& mats = jarr(jobj(u, "material_by_tier"), leather ? "leather" : "metal");
    const std::string material =
        size_t(tier - 1) < mats.size() ? as_str(mats[size_t(tier - 1)]) : "";
    return Json::array({Json::array({material, jint(u, "no_recipe_qty", 3)})});
}

// Layout number i has its origin at block_x and block_y + i * block_gap, and its "exit" is an
// offset from there. With block 10, 20 and a gap of 8, the third layout's exit [3, 1] lies at 13,
// 37.
bool GameData::house_exit_near(std::string_view zone_id, Vec2i tile) const {
    const std::string zone = jstr(housing, "zone");
    if (zone.empty() || zone_id != zone) return false;
    const Json& layouts = jarr(housing, "layouts");
    if (layouts.empty()) return false;
    // Without the block geometry there is no place to put an exit.
    for (auto key : {"block_x", "block_y", "block_gap"}) {
        if (!is_number(jget(housing, key))) return false;
    }
    const int64_t bx = bounded(jint(housing, "block_x"));
    const int64_t by = bounded(jint(housing, "block_y"));
    const int64_t gap = bounded(jint(housing, "block_gap"));
    for (size_t i = 0; i < layouts.size(); ++i) {
        double ex = 0, ey = 0;
        // A layout without a usable exit is skipped but still takes up its index, so the ones
        // after it keep their place.
        if (!number_pair(jget(layouts[i], "exit"), ex, ey)) continue;
        const int64_t x = bx + bounded(as_int(Json(ex)));
        const int64_t y = by + int64_t(i) * gap + bounded(as_int(Json(ey)));
        // The larger of the two distances is compared, so the exit tile and its eight neighbours
        // count, diagonals included.
        if (std::max(std::llabs(tile.x - x), std::llabs(tile.y - y)) <= 1) return true;
    }
    return false;
}

std::optional<std::string> GameData::art_path(std::string_view group, std::string_view file) const {
    // Both names are checked before they are joined, so no text that fails the check ever becomes
    // part of a path or a lookup key.
    if (!plain_group(group) || !plain_name(file, true)) return std::nullopt;
    std::string rel = std::string(group) + "/" + std::string(file);
    // There are two levels of answer: a null pointer means the file has not been looked up, while
    // an empty optional behind a valid pointer means it was looked up and not found.
    if (const auto* known = ArtLookupBatch::known(rel)) return *known;
    std::optional<std::string> found;
    for (std::string_view dir : {ART_DIR, GENERATED_ART_DIR}) {
        std::string path = std::string(dir) + rel;
        if (Vfs::instance().data_exists(path)) {
            found = std::move(path);
            break;
        }
    }
    // A miss is handed over as well as a hit. rel is moved here, so it must not be read after this
    // line.
    ArtLookupBatch::remember(std::move(rel), found);
    return found;
}

namespace {

// A file that is missing, empty or undecodable gives null. Nothing is cached here; each caller
// applies its own cache rule.
std::shared_ptr<Texture> load_picture(const std::string& path) {
    auto bytes = Vfs::instance().read_data(path);
    if (!bytes || bytes->empty()) return nullptr;
    Image img = Image::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (img.empty()) return nullptr;
    return Texture::create(img);
}

}  // namespace

std::shared_ptr<Texture> GameData::art(std::string_view group, std::string_view file) const {
    auto path = art_path(group, file);
    if (!path) return nullptr;
    if (auto it = _art_cache.find(*path); it != _art_cache.end()) return it->second;
    auto tex = load_picture(*path);
    // Failures are not stored, so a later call tries the file again. Once the cache is full, new
    // pictures are still returned but are loaded again on each call.
    if (tex && _art_cache.size() < MAX_CACHED_PICTURES) _art_cache.emplace(*path, tex);
    return tex;
}

void GameData::keep_art(const std::string& path, const Image& picture) const {
    // The key must be the full path that art_path returns, since art looks it up under that. A
    // picture already held under the path stays.
    if (_art_cache.contains(path) || _art_cache.size() >= MAX_CACHED_PICTURES) return;
    if (auto tex = Texture::create(picture)) _art_cache.emplace(path, std::move(tex));
}

std::shared_ptr<Texture> GameData::item_icon(std::string_view id) const {
    const std::string key(id);
    if (auto it = _icon_cache.find(key); it != _icon_cache.end()) return it->second;
    auto tex = art("items", key + ".png");
    // Unlike art, this stores a null result too, so an item without a picture is not looked up
    // again on every draw.
    if (_icon_cache.size() < MAX_CACHED_PICTURES) _icon_cache.emplace(key, tex);
    return tex;
}

std::shared_ptr<Texture> GameData::service_sign(std::string_view service) const {
    const std::string_view sign = service_sign_id(service);
    if (sign.empty()) return nullptr;
    const std::string key(sign);
    // The key is the sign and not the service, so services that share a sign share one texture.
    // Null results are stored as well, and no size limit is needed because the keys come from the
    // fixed sign table.
    if (auto it = _sign_cache.find(key); it != _sign_cache.end()) return it->second;
    auto path = service_sign_path(service);
    auto tex = path ? load_picture(*path) : nullptr;
    _sign_cache.emplace(key, tex);
    return tex;
}

std::unique_ptr<ItemInfo::Icon> GameData::icon_rect(std::string_view id, float size) const {
    auto icon = std::make_unique<ItemInfo::Icon>();
    icon->item_id = std::string(id);
    icon->set_tooltip_text(jstr(item(id), "name", id));
    icon->set_texture(item_icon(id));
    icon->set_ignore_texture_size(true);
    icon->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    icon->set_texture_filter(TextureFilter::LINEAR);
    icon->set_custom_minimum_size({size, size});
    return icon;
}

void GameData::draw_exit_marker(CanvasItem& surface, Vec2 centre, float r,
                                std::string_view from_zone, std::string_view to_zone) const {
    // The shapes are built around the origin, and this loop moves its own temporary copy to the
    // centre. They are drawn in list order, so later shapes cover earlier ones.
    for (MarkerShape& shape : exit_marker_shapes(r, from_zone, to_zone)) {
        for (Vec2& p : shape.points)
            p += centre;
        surface.draw_polygon(shape.points, shape.color);
    }
}

std::string_view GameData::service_sign_id(std::string_view service) {
    for (auto& [s, sign] : SERVICE_SIGNS) {
        if (s == service) return sign;
    }
    return {};
}

std::optional<std::string> GameData::service_sign_path(std::string_view service) const {
    const std::string_view sign = service_sign_id(service);
    if (sign.empty()) return std::nullopt;
    std::string path = std::string(SIGN_DIR) + "placa_" + std::string(sign) + ".png";
    if (!Vfs::instance().data_exists(path)) return std::nullopt;
    return path;
}

// Chooses the marker by comparing the depths of the two zones: a plain triangle for equal depth,
// an outlined arrow pointing down for a deeper zone and up for a shallower one. Unknown zones
// count as depth 0.
std::vector<GameData::MarkerShape> GameData::exit_marker_shapes(float r, std::string_view from_zone,
                                                                std::string_view to_zone) const {
    const int64_t step = zone_depth(to_zone) - zone_depth(from_zone);
    if (step == 0) {
        return {{{{0, -2 * r}, {1.6f * r, r}, {-1.6f * r, r}}, Color::from_hex("e06a3a")}};
    }
    const bool deeper = step > 0;
    // y grows downward, so a positive s points the head down. With r = 10 the deeper arrow has its
    // tip at y = 22, its base at 2 and its shaft from -20 to 2; the other has its tip at -22, its
    // base at -2 and its shaft from -2 to 20.
    const float s = deeper ? 1.0f : -1.0f;
    const Color color = Color::from_hex(deeper ? "e04040" : "4cc860");
    const Color outline = Color::from_hex("0e0d10");
    const std::vector<Vec2> head{
        {0, 2.2f * r * s}, {1.9f * r, 0.2f * r * s}, {-1.9f * r, 0.2f * r * s}};
    // The shaft meets the head's base in both directions: an upward arrow is the downward one
    // mirrored (its shaft starts at -0.2r, not +0.2r, which would leave a gap under the head).
    const float top = deeper ? -2.0f * r : -0.2f * r;
    auto rect = [](float x, float y, float w, float h) {
        return std::vector<Vec2>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    };
    std::vector<Vec2> head_out;
    for (Vec2 p : head) {
        // Each corner moves 1.2 units away from the origin, which gives the head a thin border
        // whatever r is.
        head_out.push_back(p + p.normalized() * 1.2f);
    }
    // Back to front: both outlines come first, then both fills. If the head's outline came after
    // the shaft's fill, it would draw a dark line across the arrow where they join.
    return {
        {rect(-0.7f * r - 1, top - 1, 1.4f * r + 2, 2.2f * r + 2), outline},
        {head_out, outline},
        {rect(-0.7f * r, top, 1.4f * r, 2.2f * r), color},
        {head, color},
    };
}
