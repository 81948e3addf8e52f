/*
 * Answers the map calls in memory: the zones a character has entered, the explored cells it saves
 * and the markers it places. The handlers registered by install() share one State and hold its
 * mutex while they touch it. Each checks the zone id first, then asks State::caller() for the
 * character's Book, which also counts the zone the character stands in as entered. Refusals before
 * that step therefore leave no trace in the books. Nothing is written to disk.
 */
#include "tools/standin_server/local_maps.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "engine/io/vfs.h"

namespace {

struct Marker {
    int64_t id = 0;
    int64_t x = 0;
    int64_t y = 0;
    std::string text;
    int64_t color = 0;
};

// One character's maps.
struct Book {
    std::vector<std::string> entered;             // zone ids, first entry first
    std::map<std::string, std::string> explored;  // zone id -> packed cells
    std::map<std::string, std::vector<Marker>> markers;
};

StandinServer::Reply reply_of(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

// The call itself still succeeds; the failure is told by "ok" false and the text in the body.
StandinServer::Reply refusal(const std::string& text) {
    return reply_of(Json{{"ok", false}, {"error", text}});
}

// Zone ids name map files: letters, digits and "_" only, never a path.
bool zone_id_ok(std::string_view id) {
    return !id.empty() && id.size() <= LocalMaps::MAX_ZONE_ID &&
           std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_';
           });
}

// Two hex digits make a byte, so an odd length is refused. MAX_BITS limits the digits, not the
// cells. An empty string passes, and saving it blanks the zone.
bool hex_ok(std::string_view bits) {
    return bits.size() <= LocalMaps::MAX_BITS && bits.size() % 2 == 0 &&
           std::all_of(bits.begin(), bits.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

Json marker_list(const std::vector<Marker>& list) {
    Json out = Json::array();
    for (const Marker& m : list)
        out.push_back(
            Json{{"id", m.id}, {"x", m.x}, {"y", m.y}, {"text", m.text}, {"color", m.color}});
    return out;
}

// The zone's size in tiles from its map file; 1 x 1 when it cannot be read.
std::pair<int64_t, int64_t> zone_size(const std::string& zone_id) {
    // The id goes straight into a path, so it must have passed zone_id_ok() before it gets here.
    const auto text = Vfs::instance().read_data("shared/maps/" + zone_id + ".tmj");
    if (!text) return {1, 1};
    const auto doc = JsonIo::parse_object(*text);
    if (!doc) return {1, 1};
    return {std::clamp<int64_t>(jint(*doc, "width", 1), 1, LocalMaps::MAX_COORD),
            std::clamp<int64_t>(jint(*doc, "height", 1), 1, LocalMaps::MAX_COORD)};
}

// The text trimmed of blanks and cut to at most `limit` characters (whole UTF-8 sequences).
std::string marker_text(std::string_view text, size_t limit) {
    // Trimming comes before the cut, so leading blanks do not use up the limit; a text of blanks
    // alone ends up empty.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    size_t chars = 0, end = 0;
    while (end < text.size() && chars < limit) {
        ++end;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken along with its first
        // byte. With a limit of 3, "São Paulo" becomes "São", which is 4 bytes.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        ++chars;
    }
    return std::string(text.substr(0, end));
}

}  // namespace

// Everything the handlers share, guarded by m. The members that do the work take no lock
// themselves, so their callers must hold it.
struct LocalMaps::State {
    mutable std::mutex m;
    bool gm = false;
    int64_t next_marker = 1;
    std::map<std::string, Book> books;  // by character id (the user id without a character)
    CharacterOf character_of;
    std::map<std::string, std::pair<int64_t, int64_t>> sizes;  // zone id -> tiles
    size_t max_markers = MAX_MARKERS;
    size_t max_text = MAX_MARKER_TEXT;
    int64_t colors = MARKER_COLORS;

    // Who is calling and where the character stands; the zone is counted as entered.
    struct Caller {
        Book* book = nullptr;
        std::string zone;
    };
    Caller caller(const StandinServer::RpcCall& call) {
        // Runs with m held, so the callback must not call back into LocalMaps, which would lock
        // the same mutex again.
        const std::optional<Json> c = character_of ? character_of(call.user_id) : std::nullopt;
        const std::string id = c ? jstr(*c, "id") : "";
        std::string zone = c ? jstr(*c, "zone_id") : "";
        if (!zone_id_ok(zone)) zone = DEFAULT_ZONE;
        // The book is created on first use. The pointer returned below stays valid as the map
        // grows, since std::map does not move its elements, but it may be used only while m is
        // held.
        Book& book = books[id.empty() ? call.user_id : id];
        // A zone is listed once, at its first entry; past MAX_ZONES new ones are left out while
        // the call goes on as usual.
        if (std::find(book.entered.begin(), book.entered.end(), zone) == book.entered.end() &&
            book.entered.size() < MAX_ZONES) {
            book.entered.push_back(zone);
        }
        return {&book, zone};
    }
    std::pair<int64_t, int64_t> size_of(const std::string& zone) {
        auto it = sizes.find(zone);
        // The map file is read once per zone, and the 1 x 1 fallback is remembered too.
        if (it == sizes.end()) it = sizes.emplace(zone, zone_size(zone)).first;
        return it->second;
    }
};

LocalMaps::LocalMaps() : _state(std::make_shared<State>()) {
    if (auto text = Vfs::instance().read_data("shared/data/world.json")) {
        if (auto world = JsonIo::parse_object(*text)) {
            const Json& rules = jobj(*world, "map_markers");
            _state->max_markers =
                static_cast<size_t>(std::clamp<int64_t>(jint(rules, "max_per_zone", 50), 1, 1000));
            _state->max_text =
                static_cast<size_t>(std::clamp<int64_t>(jint(rules, "max_text", 40), 1, 200));
            const Json& colors = jarr(rules, "colors");
            // An empty list keeps the default count, because a count of 0 would give the colour
            // clamp in map_marker_save an upper bound of -1.
            if (!colors.empty()) _state->colors = static_cast<int64_t>(colors.size());
        }
    }
}

void LocalMaps::set_game_master(bool on) {
    std::lock_guard<std::mutex> lock(_state->m);
    _state->gm = on;
}

// Looks up without creating a book or counting an entry, unlike the handlers. Empty when the
// character or the zone is unknown.
std::string LocalMaps::bits(const std::string& character_id, const std::string& zone_id) const {
    std::lock_guard<std::mutex> lock(_state->m);
    auto book = _state->books.find(character_id);
    if (book == _state->books.end()) return "";
    auto it = book->second.explored.find(zone_id);
    return it == book->second.explored.end() ? "" : it->second;
}

void LocalMaps::install(StandinServer& server, CharacterOf character_of) {
    // The handlers capture this shared pointer rather than the object, so the state lives as long
    // as they do.
    auto state = _state;
    {
        std::lock_guard<std::mutex> lock(state->m);
        state->character_of = std::move(character_of);
    }
    using Call = StandinServer::RpcCall;
    auto body_of = [](const Call& call) {
        // A payload that does not parse becomes an empty object, leaving each handler's own field
        // checks to deal with it.
        return JsonIo::parse_object(call.payload).value_or(Json::object());
    };

    server.on_rpc("world_map", [state](const Call& call) {
        std::lock_guard<std::mutex> lock(state->m);
        const State::Caller who = state->caller(call);
        Json fog = Json::object();
        for (const auto& [zone, bits] : who.book->explored) {
            // The keys of explored passed zone_id_ok() when they were saved, so they can be used
            // to find the map file.
            const auto [w, h] = state->size_of(zone);
            fog[zone] = Json{{"w", w}, {"h", h}, {"bits", bits}};
        }
        return reply_of(Json{{"ok", true},
                             {"gm", state->gm},
                             {"current_zone", who.zone},
                             {"discovered", who.book->entered},
                             {"fog", fog}});
    });

    server.on_rpc("explored_get", [state, body_of](const Call& call) {
        const Json body = body_of(call);
        const std::string zone = jstr(body, "zone_id");
        if (!zone_id_ok(zone)) return refusal("Zona inválida.");
        std::lock_guard<std::mutex> lock(state->m);
        const State::Caller who = state->caller(call);
        auto it = who.book->explored.find(zone);
        return reply_of(
            Json{{"ok", true}, {"bits", it == who.book->explored.end() ? "" : it->second}});
    });

    server.on_rpc("explored_save", [state, body_of](const Call& call) {
        const Json body = body_of(call);
        const std::string zone = jstr(body, "zone_id");
        const std::string bits = jstr(body, "bits");
        if (!zone_id_ok(zone)) return refusal("Zona inválida.");
        if (!hex_ok(bits)) return refusal("Células inválidas.");
        std::lock_guard<std::mutex> lock(state->m);
        const State::Caller who = state->caller(call);
        // The limit stops new zones only; one already stored can still be updated when the book is
        // full.
        if (who.book->explored.size() >= MAX_ZONES && !who.book->explored.count(zone))
            return refusal("Zonas demais.");
        // The new cells replace the old ones whole and are not merged, so the client has to send
        // all it has explored.
        who.book->explored[zone] = bits;
        return reply_of(Json{{"ok", true}});
    });

    server.on_rpc("map_markers_get", [state, body_of](const Call& call) {
        const Json body = body_of(call);
        const std::string zone = jstr(body, "zone_id");
        if (!zone_id_ok(zone)) return refusal("Zona inválida.");
        std::lock_guard<std::mutex> lock(state->m);
        const State::Caller who = state->caller(call);
        return reply_of(Json{{"ok", true}, {"markers", marker_list(who.book->markers[zone])}});
    });

    server.on_rpc("map_marker_save", [state, body_of](const Call& call) {
        const Json body = body_of(call);
        const std::string zone = jstr(body, "zone_id");
        if (!zone_id_ok(zone)) return refusal("Zona inválida.");
        std::lock_guard<std::mutex> lock(state->m);
        const State::Caller who = state->caller(call);
        const std::string text = marker_text(jstr(body, "text"), state->max_text);
        if (text.empty()) return refusal("Escreva um nome para o marcador.");
        // A missing coordinate becomes -1 and is refused by the range check below.
        const int64_t x = jint(body, "x", -1), y = jint(body, "y", -1);
        const auto [w, h] = state->size_of(zone);
        // Tiles count from 0, so a map 40 wide takes x from 0 to 39. A zone whose map cannot be
        // read accepts only 0, 0.
        if (x < 0 || y < 0 || x >= w || y >= h) return refusal("Posição fora do mapa.");
        // An out-of-range colour is moved to the nearest index rather than refused: with 6
        // colours, 9 becomes 5.
        const int64_t color = std::clamp<int64_t>(jint(body, "color", 0), 0, state->colors - 1);
        std::vector<Marker>& list = who.book->markers[zone];
        // With an id the marker is replaced in place, keeping its id and its position in the list.
        // The limit is not checked, as the list does not grow.
        if (jhas(body, "id")) {
            const int64_t id = jint(body, "id", 0);
            auto it = std::find_if(list.begin(), list.end(),
                                   [id](const Marker& m) { return m.id == id; });
            if (it == list.end()) return refusal("Marcador não encontrado.");
            *it = Marker{id, x, y, text, color};
        } else {
            if (list.size() >= state->max_markers) return refusal("Limite de marcadores atingido.");
            // The counter is shared by all characters and zones and only goes up, so a deleted
            // marker's id is not given out again.
            list.push_back(Marker{state->next_marker++, x, y, text, color});
        }
        return reply_of(Json{{"ok", true}, {"markers", marker_list(list)}});
    });

    server.on_rpc("map_marker_delete", [state, body_of](const Call& call) {
        const Json body = body_of(call);
        const std::string zone = jstr(body, "zone_id");
        if (!zone_id_ok(zone)) return refusal("Zona inválida.");
        std::lock_guard<std::mutex> lock(state->m);
        const State::Caller who = state->caller(call);
        std::vector<Marker>& list = who.book->markers[zone];
        // Ids start at 1, so a missing id, read as 0, matches no marker. An unknown id is no error
        // either: the reply carries the unchanged list.
        const int64_t id = jint(body, "id", 0);
        std::erase_if(list, [id](const Marker& m) { return m.id == id; });
        return reply_of(Json{{"ok", true}, {"markers", marker_list(list)}});
    });
}
