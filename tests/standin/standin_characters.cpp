/*
 * Keeps every account's characters as JSON records in one shared, mutex-guarded state and answers
 * the server's character calls from it. The constructor fills the city, region and vocation
 * tables, install() registers handlers that hold a share of the state, and the scripting methods
 * read or change the same records under the same lock. Handlers lock the state, go through Rules
 * for lookups and checks, and answer with a JSON body whose "ok" tells success from refusal. The
 * selected character is found by comparing each record's "id" with the roster's `active`, so the
 * two must be kept in step.
 */
#include "tests/standin/standin_characters.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <optional>
#include <vector>

#include "engine/io/vfs.h"
#include "tests/standin/standin_server.h"

namespace {

// Works on a copy, byte by byte. The cast to unsigned char is needed because std::tolower is
// undefined for negative values, which the bytes of accented UTF-8 letters can be where char is
// signed.
std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips blanks, tabs and line ends from both ends and leaves inner ones alone, so "  Ana Clara\n"
// becomes "Ana Clara". Text made only of such characters has no first kept position and gives "".
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

StandinServer::Reply answer(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

// A refusal is still sent through Reply::ok; the caller learns of it from "ok": false in the body
// and can show the "error" text to the player.
StandinServer::Reply refused(const std::string& error) {
    Json body = Json::object();
    body["ok"] = false;
    body["error"] = error;
    return answer(body);
}

StandinServer::Reply done() {
    Json ok = Json::object();
    ok["ok"] = true;
    return answer(ok);
}

Json read_table(const char* file, const char* key) {
    auto text = Vfs::instance().read_data(std::string("shared/data/") + file);
    if (!text) return Json::array();
    auto doc = JsonIo::parse_object(*text);
    return doc ? jarr(*doc, key) : Json::array();
}

// The code points of a UTF-8 text; nothing when it is not well formed.
std::optional<std::vector<char32_t>> code_points(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many continuation bytes follow: 0xxxxxxx none,
        // 110xxxxx one, 1110xxxx two, 11110xxx three. Anything else, such as a stray continuation
        // byte, gives -1 and ends the decoding.
        const int extra = b < 0x80           ? 0
                          : (b >> 5) == 0x6  ? 1
                          : (b >> 4) == 0xE  ? 2
                          : (b >> 3) == 0x1E ? 3
                                             : -1;
        // The last byte of the sequence sits at i + extra, so that index must be inside the text.
        // This check comes before the inner loop, which reads those bytes without looking at the
        // size.
        if (extra < 0 || i + size_t(extra) >= s.size()) return std::nullopt;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three extra bytes. For "é" (C3 A9) that is 0xC3 & 0x1F = 3, and the loop then makes (3
        // << 6) | 0x29 = 0xE9.
        char32_t c = extra == 0 ? b : char32_t(b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((n & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (n & 0x3F);
        }
        out.push_back(c);
        i += size_t(extra) + 1;
    }
    return out;
}

// A letter of the names: the Latin letters, accented ones included (not the signs × and ÷ that
// sit among them).
bool name_letter(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    if (c == 0xD7 || c == 0xF7) return false;
    return c >= 0xC0 && c <= 0x24F;
}

}  // namespace

// Decodes first and then judges code points, so the length limits count letters rather than bytes:
// "Zoé" is four bytes but three letters and passes. Blanks count towards the length too.
bool StandinCharacters::name_allowed(const std::string& name) {
    // What the screens promise: "de 3 a 16 letras", words of letters with one blank between
    // them; no digits, signs, markup or pictures.
    const auto points = code_points(name);
    if (!points) return false;
    const size_t n = points->size();
    if (n < size_t(SHORTEST_NAME) || n > size_t(LONGEST_NAME)) return false;
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = (*points)[i];
        if (c == ' ') {
            // Refuses a blank at either end or right after another blank. The i == 0 test must
            // come first, since it keeps [i - 1] from reading before the start.
            if (i == 0 || i + 1 == n || (*points)[i - 1] == ' ') return false;
        } else if (!name_letter(c)) {
            return false;
        }
    }
    return true;
}

namespace {

bool name_length_ok(const std::string& name) {
    return StandinCharacters::name_allowed(name);
}

}  // namespace

// Runs before any handler can see the state, so it fills the tables without taking the lock.
StandinCharacters::StandinCharacters() {
    _state->cities = read_table("cities.json", "cities");
    if (auto text = Vfs::instance().read_data("shared/data/character.json")) {
        const Json rules = JsonIo::parse_object(*text).value_or(Json::object());
        const std::string id = jstr(jobj(rules, "profession"), "survivor");
        // The default survivor id of State stays in place when the file is missing or names an
        // empty one, so there is a vocation to fall back on at creation.
        if (!id.empty()) _state->survivor = id;
    }
    for (const Json& r : read_table("world.json", "regions")) {
        // Rows without an id are skipped, and when two rows share an id the later name replaces
        // the earlier one.
        if (!jstr(r, "id").empty()) _state->region_names[jstr(r, "id")] = jstr(r, "name");
    }
    for (const Json& v : read_table("vocations.json", "vocations")) {
        const std::string id = jstr(v, "id");
        if (!id.empty()) _state->vocations.push_back(id);
    }
}

namespace {

// Everything below runs with the state locked.
template <class State, class Roster>
struct Rules {
    State& st;
    StandinServer* srv;

    // The account's roster; an account seen for the first time without a reserved name takes
    // the canned character, when there is one.
    Roster& roster(const std::string& user) {
        // Creates an empty roster for an unknown user. References into a std::map survive later
        // insertions, so the caller can keep this one while other accounts are added.
        Roster& r = st.rosters[user];
        if (r.seeded) return r;
        // Set before the checks below, so the canned character is considered once per account. An
        // account that later deletes its last character therefore stays empty instead of getting
        // the canned one back.
        r.seeded = true;
        if (!r.list.empty() || !srv->reserved_name(user).empty()) return r;
        if (auto canned = srv->canned_reply("get_character")) {
            auto doc = JsonIo::parse_object(*canned);
            if (doc && jget(*doc, "character").is_object()) {
                r.list.push_back(jobj(*doc, "character"));
                r.active = jstr(r.list.back(), "id");
            }
        }
        return r;
    }

    // Whether any account's character bears the name (compared without case).
    bool name_used(const std::string& name) const {
        const std::string key = lower(name);
        for (const auto& [user, r] : st.rosters)
            for (const Json& c : r.list)
                if (lower(jstr(c, "name")) == key) return true;
        return false;
    }

    // Why the account may not take the name, or "".
    std::string name_problem(const std::string& user, const std::string& name) const {
        if (!name_length_ok(name)) return "O nome deve ter de 3 a 16 letras.";
        const std::string holder = srv->name_holder(name);
        if ((!holder.empty() && holder != user) || name_used(name))
            return "Esse nome já está em uso.";
        return "";
    }

    // Counts the characters of all accounts, selected or not. It is recomputed on each call, so
    // creating or deleting a character shows in the next list of cards.
    int64_t residents(const std::string& city) const {
        int64_t n = 0;
        for (const auto& [user, r] : st.rosters)
            for (const Json& c : r.list)
                if (jstr(c, "city_id") == city) ++n;
        return n;
    }

    // The cards of "list_cities": scripted ones, else one per city of the sample table.
    Json cards() const {
        if (st.cards.is_array()) return st.cards;
        Json out = Json::array();
        for (const Json& city : st.cities) {
            const std::string id = jstr(city, "id");
            if (id.empty()) continue;
            // The table may list favoured vocations under either key; "favored_vocations" wins
            // when both are present.
            Json favored = jhas(city, "favored_vocations") ? jarr(city, "favored_vocations")
                                                           : jarr(city, "favors");
            std::string needed = jstr(city, "needed_vocation");
            // Without a needed vocation in the table, the first one in table order that the city
            // doesn't favour is taken. With vocations a, b, c and a favoured, that is b. If all
            // are favoured it stays empty.
            if (needed.empty()) {
                for (const std::string& v : st.vocations) {
                    if (std::find(favored.begin(), favored.end(), Json(v)) == favored.end()) {
                        needed = v;
                        break;
                    }
                }
            }
            const int64_t people = residents(id);
            Json card = Json::object();
            card["id"] = id;
            card["name"] = jstr(city, "name", id);
            // The region's name, as a server words it, rather than its id.
            const std::string region = jstr(city, "region");
            const auto named = st.region_names.find(region);
            card["specialization"] = jstr(city, "specialization",
                                          named == st.region_names.end() ? region : named->second);
            card["residents"] = people;
            card["tier"] = jint(city, "tier", 1);
            card["favored_vocations"] = favored;
            card["needed_vocation"] = needed;
            // Unless the table decides it, the bonus is offered only while nobody lives in the
            // city, so the first arrival ends it for those who follow.
            card["arrival_bonus"] = jbool(city, "arrival_bonus", people == 0);
            card["description"] = jstr(city, "description", jstr(city, "text"));
            card["open"] = jbool(city, "open", true);
            out.push_back(card);
        }
        return out;
    }

    // Goes through cards(), so scripted cards and table cities follow the same rules. The result
    // is a copy, and nothing is returned for an unknown city, which create_character treats
    // differently from a closed one.
    std::optional<Json> card(const std::string& city) const {
        for (const Json& c : cards()) {
            if (jstr(c, "id") == city) return c;
        }
        return std::nullopt;
    }
};

}  // namespace

// Each handler captures its own shared_ptr to the state, so the state lives as long as any handler
// does, even past this object. The server is captured as a plain pointer and isn't kept alive by
// it.
void StandinCharacters::install(StandinServer& server) {
    auto st = _state;
    StandinServer* srv = &server;
    using R = Rules<State, Roster>;

    server.on_rpc("reserve_name", [st, srv](const StandinServer::RpcCall& call) {
        // A payload that doesn't parse becomes an empty object, so the name reads as "" and is
        // refused by the length rule further down.
        const Json body = JsonIo::parse_object(call.payload).value_or(Json::object());
        const std::string name = trimmed(jstr(body, "name"));
        {
            // The lock covers only the roster checks and ends with this block; the length rule and
            // the server's own reservation run without it.
            std::lock_guard<std::mutex> lock(st->m);
            R rules{*st, srv};
            // Looked at without the canned character: a new account reserves before its first
            // character fetch.
            if (auto it = st->rosters.find(call.user_id);
                it != st->rosters.end() && !it->second.list.empty())
                return refused("Esta conta já tem um personagem.");
            if (rules.name_used(name)) return refused("Esse nome já está em uso.");
        }
        if (!name_length_ok(name)) return refused("O nome deve ter de 3 a 16 letras.");
        // The server has the last word: its refusal is reported as a name already in use, even
        // though no character bears it.
        if (!srv->reserve_name(call.user_id, name)) return refused("Esse nome já está em uso.");
        return done();
    });

    server.on_rpc("get_character", [st, srv](const StandinServer::RpcCall& call) {
        Json reply = Json::object();
        reply["ok"] = true;
        std::lock_guard<std::mutex> lock(st->m);
        R rules{*st, srv};
        // May add the canned character on the account's first call, so this has to run before the
        // search below.
        Roster& r = rules.roster(call.user_id);
        for (const Json& c : r.list) {
            if (jstr(c, "id") == r.active) {
                reply["character"] = c;
                return answer(reply);
            }
        }
        // Reached when no record matches the selected id, as with an empty roster. The reply is
        // still "ok", with a null character and, if there is one, the reserved name, so the client
        // can offer to create the character.
        reply["character"] = nullptr;
        const std::string reserved = srv->reserved_name(call.user_id);
        if (!reserved.empty()) reply["reserved_name"] = reserved;
        return answer(reply);
    });

    server.on_rpc("character_list", [st, srv](const StandinServer::RpcCall& call) {
        std::lock_guard<std::mutex> lock(st->m);
        R rules{*st, srv};
        const Roster& r = rules.roster(call.user_id);
        Json list = Json::array();
        for (const Json& c : r.list) {
            // Only a summary goes out: money, zone and position are left to "get_character", which
            // returns the whole record.
            Json summary = Json::object();
            summary["id"] = jstr(c, "id");
            summary["name"] = jstr(c, "name");
            summary["vocation"] = jstr(c, "vocation");
            summary["level"] = jint(c, "level", 1);
            summary["city_id"] = jstr(c, "city_id");
            summary["appearance"] = jobj(c, "appearance");
            summary["active"] = jstr(c, "id") == r.active;
            list.push_back(summary);
        }
        Json reply = Json::object();
        reply["ok"] = true;
        reply["characters"] = list;
        reply["max"] = MAX_CHARACTERS;
        return answer(reply);
    });

    server.on_rpc("character_select", [st, srv](const StandinServer::RpcCall& call) {
        const Json body = JsonIo::parse_object(call.payload).value_or(Json::object());
        const std::string id = jstr(body, "id");
        std::lock_guard<std::mutex> lock(st->m);
        R rules{*st, srv};
        Roster& r = rules.roster(call.user_id);
        for (const Json& c : r.list) {
            // An empty id is refused even if some scripted record has no "id", since that record
            // would read as "" and match.
            if (jstr(c, "id") == id && !id.empty()) {
                r.active = id;
                return done();
            }
        }
        return refused("Personagem não encontrado.");
    });

    server.on_rpc("character_delete", [st, srv](const StandinServer::RpcCall& call) {
        const Json body = JsonIo::parse_object(call.payload).value_or(Json::object());
        const std::string id = jstr(body, "id");
        std::lock_guard<std::mutex> lock(st->m);
        R rules{*st, srv};
        Roster& r = rules.roster(call.user_id);
        auto it = std::find_if(r.list.begin(), r.list.end(),
                               [&](const Json& c) { return !id.empty() && jstr(c, "id") == id; });
        if (it == r.list.end()) return refused("Personagem não encontrado.");
        // The player must retype the name to confirm. Blanks around it and differences of case are
        // forgiven.
        if (lower(trimmed(jstr(body, "name"))) != lower(jstr(*it, "name")))
            return refused("O nome digitado não confere.");
        r.list.erase(it);
        // Deleting the selected character selects the first one left, or none. With ch1, ch2, ch3
        // and ch2 selected, deleting ch2 selects ch1, while deleting ch3 keeps ch2. It uses the id
        // copied from the request because `it` is invalid after the erase.
        if (r.active == id) r.active = r.list.empty() ? "" : jstr(r.list.front(), "id");
        return done();
    });

    // Only asks; nothing is reserved, so the name can still be taken before "create_character",
    // which repeats the same check. It doesn't call roster() and so never hands out the canned
    // character. The reply carries the trimmed name as it would be stored.
    server.on_rpc("check_name", [st, srv](const StandinServer::RpcCall& call) {
        const Json body = JsonIo::parse_object(call.payload).value_or(Json::object());
        const std::string name = trimmed(jstr(body, "name"));
        std::lock_guard<std::mutex> lock(st->m);
        R rules{*st, srv};
        if (const std::string why = rules.name_problem(call.user_id, name); !why.empty())
            return refused(why);
        Json reply = Json::object();
        reply["ok"] = true;
        reply["name"] = name;
        return answer(reply);
    });

    server.on_rpc("list_cities", [st, srv](const StandinServer::RpcCall&) {
        std::lock_guard<std::mutex> lock(st->m);
        R rules{*st, srv};
        Json reply = Json::object();
        reply["ok"] = true;
        reply["cities"] = rules.cards();
        reply["arrival_bonus_cash"] = ARRIVAL_BONUS_CASH;
        return answer(reply);
    });

    server.on_rpc("create_character", [st, srv](const StandinServer::RpcCall& call) {
        const auto body = JsonIo::parse_object(call.payload);
        if (!body) return refused("Pedido inválido.");
        const std::string name = trimmed(jstr(*body, "name"));
        const std::string city = jstr(*body, "city_id");
        std::lock_guard<std::mutex> lock(st->m);
        R rules{*st, srv};
        // A canned character given here counts towards the limit tested next.
        Roster& r = rules.roster(call.user_id);
        if (r.list.size() >= size_t(MAX_CHARACTERS))
            return refused("Esta conta já tem personagens demais.");
        if (const std::string why = rules.name_problem(call.user_id, name); !why.empty())
            return refused(why);
        // Only a city known to be closed is refused: tests may name cities of their own.
        const auto card = rules.card(city);
        if (city.empty() || (card && !jbool(*card, "open", true)))
            return refused("Essa cidade não recebe moradores.");
        // Read from the card built before the new character joins the roster. Built afterwards,
        // the card would already count them as a resident and the default bonus of an empty city
        // would be lost.
        const bool bonus = card && jbool(*card, "arrival_bonus");
        Json c = Json::object();
        // The counter only goes up, so an id freed by a deletion isn't given out again: after ch1
        // and ch2, deleting ch2 makes the next one ch3.
        c["id"] = "ch" + std::to_string(st->next_id++);
        c["name"] = name;
        // A new character is a survivor unless the body names a vocation.
        c["vocation"] = jstr(*body, "vocation", st->survivor);
        // Covers a body that sends "vocation" as an empty string.
        if (jstr(c, "vocation").empty()) c["vocation"] = st->survivor;
        c["level"] = 1;
        // A new character starts in the zone the server was told to start everyone in, else
        // in its city's zone.
        std::string zone = st->start_zone.empty() ? START_ZONE : st->start_zone;
        if (st->start_zone.empty())
            for (const Json& known : st->cities)
                if (jstr(known, "id") == city && !jstr(known, "zone").empty())
                    zone = jstr(known, "zone");
        c["zone_id"] = zone;
        c["city_id"] = city;
        c["realm"] = "world";
        // The flag is used up by the first creation that gets this far. Refusals return earlier
        // and leave it set for the next attempt.
        c["gm_role"] = st->first_game_master ? "gm" : "";
        st->first_game_master = false;
        c["cash_carried_coins"] = bonus ? ARRIVAL_BONUS_CASH : 0;
        c["cash_bank_coins"] = 0;
        c["appearance"] = jobj(*body, "appearance");
        // The newcomer is selected straight away, so "get_character" answers with them without a
        // "character_select" in between.
        r.list.push_back(c);
        r.active = jstr(c, "id");
        Json reply = Json::object();
        reply["ok"] = true;
        reply["character"] = c;
        return answer(reply);
    });
}

// Takes 1 to 64 lower-case ASCII letters, digits, "_" or "-". A set zone overrides the city's zone
// for later creations only; existing characters stay where they are. Since "" is refused, this
// call can't return to using the cities' zones.
bool StandinCharacters::set_start_zone(const std::string& zone_id) {
    if (zone_id.empty() || zone_id.size() > 64 ||
        zone_id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
        return false;
    std::lock_guard<std::mutex> lock(_state->m);
    _state->start_zone = zone_id;
    return true;
}

void StandinCharacters::set_first_game_master(bool on) {
    std::lock_guard<std::mutex> lock(_state->m);
    _state->first_game_master = on;
}

// Replaces whatever the account had. Marking the roster as seeded keeps the canned character from
// being considered on the account's first call.
void StandinCharacters::set_character(const std::string& user_id, Json record) {
    std::lock_guard<std::mutex> lock(_state->m);
    Roster& r = _state->rosters[user_id];
    r.seeded = true;
    // The id must be read before the record is moved into the list on the next line.
    r.active = jstr(record, "id");
    r.list = {std::move(record)};
}

// Does not apply MAX_CHARACTERS or the name rules, which only the handlers enforce, so a script
// can set up a roster that players couldn't make.
void StandinCharacters::add_character(const std::string& user_id, Json record) {
    std::lock_guard<std::mutex> lock(_state->m);
    Roster& r = _state->rosters[user_id];
    r.seeded = true;
    if (r.list.empty()) r.active = jstr(record, "id");
    r.list.push_back(std::move(record));
}

// Looks the account up without creating or seeding it, so an account that has made no call yet has
// no character here, even when a canned one is loaded. The caller gets a copy, and changing it
// doesn't touch the roster.
std::optional<Json> StandinCharacters::character(const std::string& user_id) const {
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->rosters.find(user_id);
    if (it == _state->rosters.end()) return std::nullopt;
    for (const Json& c : it->second.list)
        if (jstr(c, "id") == it->second.active) return c;
    return std::nullopt;
}

std::vector<Json> StandinCharacters::characters(const std::string& user_id) const {
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->rosters.find(user_id);
    return it == _state->rosters.end() ? std::vector<Json>{} : it->second.list;
}

void StandinCharacters::set_cities(Json cards) {
    std::lock_guard<std::mutex> lock(_state->m);
    // Anything but an array is stored as null, which makes cards() build from the sample table
    // again. An empty array is kept as such and means no cities at all.
    _state->cards = cards.is_array() ? std::move(cards) : Json();
}

std::optional<int64_t> StandinCharacters::add_cash(const std::string& user_id, int64_t coins) {
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->rosters.find(user_id);
    if (it == _state->rosters.end()) return std::nullopt;
    for (Json& c : it->second.list) {
        if (jstr(c, "id") != it->second.active) continue;
        const int64_t now = jint(c, "cash_carried_coins", 0);
        // Saturating: a long local run must not wrap the purse round.
        const int64_t room = INT64_MAX - std::max<int64_t>(now, 0);
        // Negative amounts count as 0, and the sum stops at INT64_MAX. With 5 coins of room left,
        // adding 10 adds 5. Taking max(now, 0) above keeps the subtraction itself from overflowing
        // on a negative balance.
        c["cash_carried_coins"] = now + std::min(std::max<int64_t>(coins, 0), room);
        return jint(c, "cash_carried_coins", 0);
    }
    return std::nullopt;
}

namespace {
// `now + delta` when it stays within [0, INT64_MAX].
std::optional<int64_t> moved(int64_t now, int64_t delta) {
    int64_t out = 0;
    if (__builtin_add_overflow(now, delta, &out) || out < 0) return std::nullopt;
    return out;
}
}  // namespace

std::optional<StandinCharacters::Wallet> StandinCharacters::move_cash(const std::string& user_id,
                                                                      int64_t carried_delta,
                                                                      int64_t bank_delta) {
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->rosters.find(user_id);
    if (it == _state->rosters.end()) return std::nullopt;
    for (Json& c : it->second.list) {
        if (jstr(c, "id") != it->second.active) continue;
        const auto carried = moved(jint(c, "cash_carried_coins", 0), carried_delta);
        const auto bank = moved(jint(c, "cash_bank_coins", 0), bank_delta);
        // Both amounts are worked out before either is written, so a failure on one side leaves
        // both as they were. With 300 carried and 50 in the bank, (-200, +200) gives 100 and 250,
        // while (-400, +400) changes nothing.
        if (!carried || !bank) return std::nullopt;
        c["cash_carried_coins"] = *carried;
        c["cash_bank_coins"] = *bank;
        return Wallet{*carried, *bank};
    }
    return std::nullopt;
}

std::optional<StandinCharacters::Wallet> StandinCharacters::wallet(
    const std::string& user_id) const {
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->rosters.find(user_id);
    if (it == _state->rosters.end()) return std::nullopt;
    for (const Json& c : it->second.list) {
        if (jstr(c, "id") != it->second.active) continue;
        // A record without these fields, as a scripted one may be, reads as 0 coins.
        return Wallet{jint(c, "cash_carried_coins", 0), jint(c, "cash_bank_coins", 0)};
    }
    return std::nullopt;
}

// Stores the text as given, without checking it against the vocation table.
bool StandinCharacters::set_vocation(const std::string& user_id, const std::string& vocation) {
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->rosters.find(user_id);
    if (it == _state->rosters.end()) return false;
    for (Json& c : it->second.list) {
        if (jstr(c, "id") != it->second.active) continue;
        c["vocation"] = vocation;
        return true;
    }
    return false;
}

// Does nothing when the account has no selected character. The values go into the record itself,
// so the next "get_character" returns them with the rest.
void StandinCharacters::set_place(const std::string& user_id, const std::string& zone_id, int64_t x,
                                  int64_t y, const std::string& facing) {
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->rosters.find(user_id);
    if (it == _state->rosters.end()) return;
    for (Json& c : it->second.list) {
        if (jstr(c, "id") != it->second.active) continue;
        c["zone_id"] = zone_id;
        c["x"] = x;
        c["y"] = y;
        c["d"] = facing;
    }
}
