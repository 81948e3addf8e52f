/*
 * Keeps the players of one zone, each as the Json entry that is sent to the others, and turns
 * arrivals, steps and departures into message bodies. A caller asks arrival_tile for a cell,
 * writes it into the entry and hands that to arrive; step then edits the stored entry in place.
 * `_players` finds an entry by session and `_order` remembers who came first, so both must hold
 * the same sessions.
 */
#include "tools/standin_server/zone_room.h"

#include <algorithm>

ZoneRoom::ZoneRoom(std::optional<StandinZone> ground, std::string match_id, int64_t fallback_x,
                   int64_t fallback_y)
    : _ground(std::move(ground)),
      _match_id(std::move(match_id)),
      _fallback_x(fallback_x),
      _fallback_y(fallback_y) {}

std::pair<int64_t, int64_t> ZoneRoom::arrival_tile(
    std::optional<std::pair<int64_t, int64_t>> saved) const {
    if (!_ground) return saved.value_or(std::pair{_fallback_x, _fallback_y});
    std::pair<int64_t, int64_t> from =
        _start.value_or(std::pair{_ground->start_x(), _ground->start_y()});
    // A saved tile off the map is dropped for the start cell; one inside it, even in a wall, is
    // where the search begins.
    if (saved && saved->first >= 0 && saved->second >= 0 && saved->first < _ground->width() &&
        saved->second < _ground->height())
        from = *saved;
    // Nobody arrives on top of someone already standing there.
    return _ground->nearest_open(from.first, from.second, [this](int64_t x, int64_t y) {
        for (const auto& [sid, p] : _players)
            if (jint(p, "x") == x && jint(p, "y") == y) return false;
        return true;
    });
}

Json ZoneRoom::arrive(const Json& player) {
    const std::string sid = jstr(player, "session_id");
    // A session arriving again keeps its place in the order and only has its entry replaced.
    if (!_players.count(sid)) _order.push_back(sid);
    _players[sid] = player;
    Json list = Json::array();
    list.push_back(player);
    for (const auto& other : _order)
        if (other != sid) list.push_back(_players.at(other));
    return list;
}

std::optional<ZoneRoom::Step> ZoneRoom::step(const std::string& session_id, int64_t dx, int64_t dy,
                                             std::optional<int64_t> seq) {
    auto it = _players.find(session_id);
    if (it == _players.end()) return std::nullopt;
    Json& me = it->second;
    const int64_t x = jint(me, "x"), y = jint(me, "y");
    // Diagonals, longer jumps and 0, 0 are refused. Other players don't block a step, only the
    // ground does.
    const bool one_step = std::abs(dx) + std::abs(dy) == 1;
    const bool taken = one_step && (!_ground || _ground->open(x + dx, y + dy));
    if (taken) {
        me["x"] = x + dx;
        me["y"] = y + dy;
        me["d"] = dx > 0 ? "e" : dx < 0 ? "w" : dy > 0 ? "s" : "n";
    }
    Step out;
    out.taken = taken;
    out.move = Json::object();
    out.move["i"] = jint(me, "i");
    if (seq) out.move["seq"] = *seq;
    out.move["x"] = jint(me, "x");
    out.move["y"] = jint(me, "y");
    out.move["d"] = jstr(me, "d", "s");
    if (!taken) out.move["r"] = 1;
    return out;
}

std::optional<Json> ZoneRoom::depart(const std::string& session_id) {
    auto it = _players.find(session_id);
    if (it == _players.end()) return std::nullopt;
    Json last = std::move(it->second);
    _players.erase(it);
    // Leaving the id here would make the at() in arrive and others throw.
    std::erase(_order, session_id);
    return last;
}

std::vector<std::string> ZoneRoom::others(const std::string& session_id) const {
    std::vector<std::string> out;
    for (const auto& sid : _order)
        if (sid != session_id) out.push_back(jstr(_players.at(sid), "user_id"));
    return out;
}

const Json* ZoneRoom::player(const std::string& session_id) const {
    auto it = _players.find(session_id);
    // The pointer holds until that session departs, and later steps show through it.
    return it == _players.end() ? nullptr : &it->second;
}
