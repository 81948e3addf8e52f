/*
 * Turns Portuguese text into the current language, using one pack per language built from its JSON
 * file. At start the packs are loaded first and the language is applied after, because a pack's
 * name map is built from the data tables while they still hold Portuguese names. Client texts go
 * through exact lookups, while server texts also try pattern rules, whose captured pieces are
 * translated in turn. Switching the language changes the code, relays the data tables and then
 * notifies the listeners. Wherever a translation is missing, the Portuguese text is shown.
 */
#include "client/core/lang.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "engine/io/settings.h"
#include "engine/io/vfs.h"

namespace {

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: "ão" is
// three bytes but counts as 2.
size_t char_count(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string text_of(const Json& v) {
    return v.is_string() ? v.get<std::string>() : JsonIo::dump(v);
}

// The preferences file is shared with other screens (other keys of "jogo", the "tutoriais"
// section): our key lives in section "jogo".
constexpr std::string_view PREF_SECTION = "jogo";
constexpr std::string_view PREF_KEY = "idioma";

std::string env_locale() {
    // The first variable that is set and not empty wins, in the usual POSIX order, where LC_ALL
    // overrides the others.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "";
}

}  // namespace

Lang& Lang::instance() {
    static Lang lang;
    return lang;
}

bool Lang::has_language(std::string_view code) {
    return std::any_of(LANGUAGES.begin(), LANGUAGES.end(),
                       [&](const Language& l) { return l.code == code; });
}

void Lang::set_locale_source(std::function<std::string()> source) {
    _locale_source = std::move(source);
}

std::string Lang::detect() const {
    std::string locale = _locale_source ? _locale_source() : env_locale();
    std::string lang;
    for (char c : locale) {
        // Just the language part is kept: "pt_BR.UTF-8" stops at "_" and gives "pt". A locale such
        // as "C", or none at all, is not an offered language and gives "en".
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        lang.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    return has_language(lang) ? lang : "en";
}

void Lang::reset() {
    _code = "pt";
    _packs.clear();
}

void Lang::start() {
    _packs.clear();
    // Index 0 is the source language, which has no file, so loading starts at 1.
    for (size_t i = 1; i < LANGUAGES.size(); ++i)
        _load_pack(LANGUAGES[i].code);
    const std::string saved = _saved_code();
    set_language(has_language(saved) ? saved : detect(), false);
}

void Lang::_load_pack(std::string_view code) {
    auto text = Vfs::instance().read_data(
        TextFormat::fill("%slang_%s.json", GameData::DATA_DIR, std::string(code)));
    if (!text) return;
    auto doc = JsonIo::parse_object(*text);
    if (!doc) return;  // a broken file leaves the language without translations, silently

    Pack pack;
    const Json& texts = jobj(*doc, "texts");
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        // An empty translation keeps the Portuguese text rather than blanking it.
        std::string value = text_of(it.value());
        if (!value.empty()) pack.catalogue[it.key()] = std::move(value);
    }

    const Json& contexts = jobj(*doc, "contexts");
    for (auto ctx = contexts.begin(); ctx != contexts.end(); ++ctx) {
        if (!ctx.value().is_object()) continue;
        for (auto it = ctx.value().begin(); it != ctx.value().end(); ++it) {
            std::string value = text_of(it.value());
            // The separator keeps context and text apart, so that "a" with "bc" and "ab" with "c"
            // make different keys. t_in must build its key in exactly the same way.
            if (!value.empty()) pack.in_context[ctx.key() + '\x04' + it.key()] = std::move(value);
        }
    }

    for (const Json& pair : jarr(*doc, "server")) {
        if (!pair.is_array() || pair.size() < 2 || !pair[0].is_string()) continue;
        std::string translated = text_of(pair[1]);
        auto pattern = ServerPattern::compile(pair[0].get<std::string>());
        if (!pattern || translated.empty()) continue;
        pack.rules.push_back({std::move(*pattern), std::move(translated)});
    }
    // Longest pattern first; rules of equal length keep their file order.
    std::stable_sort(pack.rules.begin(), pack.rules.end(), [](const Rule& a, const Rule& b) {
        // server takes the first rule that matches, so a long, specific pattern has to be tried
        // before a short one that would match the same text.
        return a.pattern.expression_length() > b.pattern.expression_length();
    });

    pack.data = jobj(*doc, "data");

    // The name map, from the tables as loaded (in Portuguese), section by section.
    GameData& gd = GameData::instance();
    const std::pair<const char*, const Json*> sections[] = {
        {"items", &gd.items},   {"creatures", &gd.creatures}, {"vocations", &gd.vocations},
        {"skills", &gd.skills}, {"stations", &gd.stations},   {"zones", &jarr(gd.world, "zones")},
        {"cities", &gd.cities},
    };
    for (auto [name, table] : sections) {
        const Json& section = jobj(pack.data, name);
        for (const Json& entry : *table) {
            if (!entry.is_object()) continue;
            const Json& v = jget(section, jstr(entry, "id"));
            // The data section may give a translation either as an object with a "name" or as a
            // bare text.
            std::string translated = v.is_object() ? jstr(v, "name") : as_str(v);
            // "_pt_name" is preferred when present, since the map needs the Portuguese name as its
            // key even if "name" no longer holds it.
            std::string portuguese =
                jhas(entry, "_pt_name") ? jstr(entry, "_pt_name") : jstr(entry, "name");
            if (!portuguese.empty() && !translated.empty()) {
                pack.names[portuguese] = std::move(translated);
            }
        }
    }
    pack.name_keys.reserve(pack.names.size());
    for (const auto& [pt, _] : pack.names)
        pack.name_keys.push_back(pt);
    // Longest first, counted in characters. Ties are ordered by text, because an unordered map
    // would otherwise give an arbitrary order.
    std::sort(pack.name_keys.begin(), pack.name_keys.end(),
              [](const std::string& a, const std::string& b) {
                  size_t la = char_count(a), lb = char_count(b);
                  return la != lb ? la > lb : a < b;
              });
    // Filled only after the sort, so that one index means the same name in name_keys, name_values
    // and the matcher's hits. Reordering one of them alone would swap translations.
    for (const std::string& pt : pack.name_keys)
        pack.name_values.push_back(pack.names[pt]);
    pack.matcher = NameMatcher(pack.name_keys);

    _packs[std::string(code)] = std::move(pack);
}

// Null means that texts stay in Portuguese: either that is the current language or no pack was
// loaded for the chosen one.
const Lang::Pack* Lang::_pack() const {
    if (_code == LANGUAGES[0].code) return nullptr;
    auto it = _packs.find(_code);
    return it == _packs.end() ? nullptr : &it->second;
}

std::string Lang::t(std::string_view text) const {
    if (text.empty()) return "";
    const Pack* p = _pack();
    if (!p) return std::string(text);
    auto it = p->catalogue.find(std::string(text));
    return it == p->catalogue.end() ? std::string(text) : it->second;
}

std::string Lang::t_in(std::string_view context, std::string_view text) const {
    if (text.empty()) return "";
    const Pack* p = _pack();
    if (!p) return std::string(text);
    std::string key(context);
    key += '\x04';
    key += text;
    auto it = p->in_context.find(key);
    return it == p->in_context.end() ? t(text) : it->second;
}

std::string Lang::server(std::string_view text) const {
    const Pack* p = _pack();
    if (!p || text.empty() || text.size() > MAX_SERVER_TEXT) return std::string(text);
    // An exact catalogue entry beats every rule and costs a single lookup.
    auto it = p->catalogue.find(std::string(text));
    if (it != p->catalogue.end()) return it->second;
    for (const Rule& rule : p->rules) {
        if (auto pieces = rule.pattern.match(text)) return _fill_rule(rule, *pieces);
    }
    return std::string(text);
}

// Puts piece n in place of every "{n}" of the translated pattern, in one pass: a piece that
// itself reads "{1}" is never substituted again.
std::string Lang::_fill_rule(const Rule& rule, const std::vector<std::string_view>& pieces) const {
    std::vector<std::string> translated;
    translated.reserve(pieces.size());
    for (std::string_view piece : pieces)
        translated.push_back(_piece(piece));

    const std::string& pattern = rule.translated;
    std::string out;
    out.reserve(pattern.size() + 32);
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '{') {
            size_t j = i + 1;
            size_t n = 0;
            // At most four digits are read, so n cannot exceed 9999 or overflow.
            while (j < pattern.size() && j - i <= 4 && pattern[j] >= '0' && pattern[j] <= '9') {
                n = n * 10 + size_t(pattern[j] - '0');
                ++j;
            }
            // Anything that is not a complete reference to an existing piece is copied as it
            // stands: with two pieces, "{1}" is replaced but "{2}", "{}" and "{x}" remain in the
            // text.
            if (j > i + 1 && j < pattern.size() && pattern[j] == '}' && n < translated.size()) {
                out += translated[n];
                i = j + 1;
                continue;
            }
        }
        out.push_back(pattern[i]);
        ++i;
    }
    return out;
}

// A piece caught by a group: a data name whole, else a catalogue text whole, else every data
// name inside it, longest first, never matching inside a name already replaced.
std::string Lang::_piece(std::string_view piece) const {
    const Pack* p = _pack();
    if (!p) return std::string(piece);
    const std::string key(piece);
    if (auto it = p->names.find(key); it != p->names.end()) return it->second;
    if (auto it = p->catalogue.find(key); it != p->catalogue.end()) return it->second;

    // Names longest first; an occurrence that overlaps a name already taken is left alone, so
    // a shorter name never matches inside a longer one. All occurrences come from one scan.
    std::vector<NameMatcher::Hit> hits = p->matcher.find_all(piece);
    // A lower name index is a longer name, so sorting by index lets long names claim their place
    // first, each from left to right.
    std::sort(hits.begin(), hits.end(), [](const NameMatcher::Hit& a, const NameMatcher::Hit& b) {
        return a.name != b.name ? a.name < b.name : a.start < b.start;
    });
    std::map<uint32_t, uint32_t> taken;  // start -> name
    auto end_of = [&](const auto& it) {
        return it->first + uint32_t(p->matcher.length(it->second));
    };
    for (const NameMatcher::Hit& hit : hits) {
        const uint32_t end = hit.start + uint32_t(p->matcher.length(hit.name));
        auto next = taken.lower_bound(hit.start);
        // Kept names never overlap, so checking the nearest one on each side is enough. In "Lobo
        // Cinza e Lobo", the name "Lobo Cinza" takes bytes 0 to 10; "Lobo" at 0 is then refused,
        // and "Lobo" at 13 is kept.
        if (next != taken.end() && next->first < end) continue;
        if (next != taken.begin() && end_of(std::prev(next)) > hit.start) continue;
        taken.emplace(hit.start, hit.name);
    }
    std::string out;
    out.reserve(piece.size() + 16);
    size_t pos = 0;
    // The map is ordered by start, so the output is built from left to right, with the text
    // between names copied unchanged.
    for (auto it = taken.begin(); it != taken.end(); ++it) {
        out.append(piece.substr(pos, it->first - pos));
        out += p->name_values[it->second];
        pos = end_of(it);
    }
    out.append(piece.substr(pos));
    return out;
}

void Lang::set_language(std::string_view new_code, bool save) {
    // The code must be set first, since _pack reads it. The signal comes last, so that listeners
    // find the tables already in the new language.
    _code = has_language(new_code) ? std::string(new_code) : std::string(LANGUAGES[0].code);
    const Pack* p = _pack();
    // Without a pack an empty object is passed, so the tables are told of the change to Portuguese
    // as well.
    GameData::instance().apply_language(_code, p ? p->data : Json::object());
    if (save) _save_code(_code);
    changed.emit(_code);
}

std::string Lang::_saved_code() const {
    Settings prefs;
    prefs.load(SAVE);  // unreadable or malformed: no saved choice
    return prefs.get_text(PREF_SECTION, PREF_KEY);
}

void Lang::_save_code(std::string_view code) const {
    // Load the whole file, change our key, save the whole file: other keys and sections stay.
    Settings prefs;
    prefs.load(SAVE);
    prefs.set(PREF_SECTION, PREF_KEY, std::string(code));
    prefs.save(SAVE);  // a failed write loses the choice
}
