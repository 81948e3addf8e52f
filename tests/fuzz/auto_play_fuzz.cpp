// Automatic play on hostile zones and tuning: a small map, its walls, portals, nodes and
// creatures, the tuning and the server's refusals all come from the input, and every mode runs
// for a while on the manual clock. Nothing crashes or hangs, every walk it writes stays on free
// tiles inside the map, and the searches never enter a portal's surroundings. The input is one
// JSON object: "tuning" (as "autoplay.json"), "w", "h", "walls" and "portals" (lists of
// [x, y, w, h]), "nodes" ([x, y, kind]), "creatures" ([i, x, y, hp, p, shown, on screen]),
// "me" ([x, y]), "modes" (text of "h", "e", "g"), "kinds" and "refusals" (texts).
// fuzz-replay-only: it links the whole game (Net and its HTTP client)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/core/net.h"
#include "client/scenes/world/auto_play.h"
#include "client/scenes/world/roam_search.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/io/json.h"
#include "tests/client/scenes/world/fake_auto_host.h"

namespace {

constexpr int MAX_SIDE = 48;
constexpr size_t MAX_ITEMS = 64;

int num(const Json& list, size_t k, int lo, int hi) {
    if (!list.is_array() || k >= list.size()) return lo;
    return int(std::clamp<int64_t>(as_int(list[k], lo), lo, hi));
}

void check_walk(const FakeAutoHost& host) {
    for (Vec2i t : host.path) {
        if (!host.map->in_bounds(t) || MapLoader::is_blocked(*host.map, t)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::set_level(Log::Level::NONE);
        Clock::set_manual(0);
        return true;
    }();
    (void)quiet;
    auto doc = JsonIo::parse_object(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!doc) return 0;
    const Json& in = *doc;
    FakeAutoHost host;
    host.open_map(int(std::clamp<int64_t>(jint(in, "w", 20), 1, MAX_SIDE)),
                  int(std::clamp<int64_t>(jint(in, "h", 12), 1, MAX_SIDE)), jstr(in, "id", "z"));
    const int w = host.map->width, h = host.map->height;
    size_t n = 0;
    for (const Json& r : jarr(in, "walls")) {
        if (++n > MAX_ITEMS) break;
        const int x = num(r, 0, 0, w - 1), y = num(r, 1, 0, h - 1);
        for (int dy = 0; dy < num(r, 3, 1, h) && y + dy < h; ++dy) {
            for (int dx = 0; dx < num(r, 2, 1, w) && x + dx < w; ++dx)
                host.block({x + dx, y + dy});
        }
    }
    n = 0;
    for (const Json& r : jarr(in, "portals")) {
        if (++n > MAX_ITEMS) break;
        host.add_portal(
            {num(r, 0, -4, w + 4), num(r, 1, -4, h + 4), num(r, 2, 0, 8), num(r, 3, 0, 8)});
    }
    n = 0;
    for (const Json& r : jarr(in, "nodes")) {
        if (++n > MAX_ITEMS) break;
        host.map->nodes[{num(r, 0, 0, w - 1), num(r, 1, 0, h - 1)}] =
            r.is_array() && r.size() > 2 ? as_str(r[2]) : "";
    }
    n = 0;
    for (const Json& r : jarr(in, "creatures")) {
        if (++n > MAX_ITEMS) break;
        auto& c =
            host.add_creature(num(r, 0, -5, 1000), {num(r, 1, -5, w + 5), num(r, 2, -5, h + 5)});
        c.hp = num(r, 3, -5, 100);
        c.p = num(r, 4, 0, 2);
        c.shown = num(r, 5, 0, 1) != 0;
        c.on_screen = num(r, 6, 0, 1) != 0;
    }
    const Json& me = jarr(in, "me");
    host.me = Vec2i{num(me, 0, 0, w - 1), num(me, 1, 0, h - 1)};
    host.instant_walks = jbool(in, "instant", true);

    Net::instance().my_stats = jobj(in, "stats");
    Net::instance().depleted.clear();
    AutoPlay autoplay(host, AutoPlay::Tuning::read(jobj(in, "tuning")));
    if (autoplay.tuning().tick_ms < 0 || autoplay.tuning().max_search < 0) std::abort();
    for (const Json& k : jarr(in, "kinds"))
        autoplay.gather_kinds.insert(as_str(k));
    const std::string modes = jstr(in, "modes", "he");
    autoplay.set_hunting(modes.find('h') != std::string::npos);
    autoplay.set_exploring(modes.find('e') != std::string::npos);
    if (modes.find('g') != std::string::npos) autoplay.set_gathering(true);
    const Json& refusals = jarr(in, "refusals");
    for (int step = 0; step < 60 && autoplay.any(); ++step) {
        Clock::advance(std::max<int64_t>(1, std::min<int64_t>(autoplay.tuning().tick_ms, 60000)));
        autoplay.tick();
        check_walk(host);
        if (!refusals.empty() && step % 3 == 2) {
            const std::string raw = as_str(refusals[size_t(step / 3) % refusals.size()]);
            Net::instance().system_message.emit(false, raw, raw);
        }
        if (step % 5 == 4 && autoplay.current_node()) {
            Net::instance().node_changed.emit(*autoplay.current_node(), false);
        }
    }
    // The shared searches keep off every portal's surroundings.
    for (RoamSearch::Goal goal : {RoamSearch::Goal::UNSEEN, RoamSearch::Goal::UNVISITED_CELL}) {
        const std::set<Vec2i> none;
        for (Vec2i t :
             RoamSearch::search(*host.map, *host.me, 4000, goal, &none, host.explored.get())) {
            if (RoamSearch::near_portal(*host.map, t) || MapLoader::is_blocked(*host.map, t))
                std::abort();
        }
    }
    return 0;
}
