/*
 * Keeps sample cities in memory, each built on first request with the same four projects, and lets
 * game master commands, deliveries and coin gifts change them. Public methods take the lock, cut
 * the id and reach the city through _entry; the private helpers expect the lock to be held
 * already. The mutex isn't recursive, so public methods must not call one another. For a delivery,
 * room_for tells how much a project still takes and give_items then books it, turning what was
 * taken into points, prosperity and perhaps a new tier.
 */
#include "tools/standin_server/local_cities.h"

#include <algorithm>
#include <cctype>

namespace {

std::string city_name(const std::string& id) {
    if (id.empty()) return "Porto Velho";
    std::string name = id;
    // "porto_velho" reads "Porto Velho".
    bool start = true;
    for (char& c : name) {
        if (c == '_') c = ' ';
        // The cast matters: toupper is undefined for negative values, which the bytes of accented
        // letters can be where char is signed.
        if (start) c = char(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return name;
}

}  // namespace

LocalCities::Entry& LocalCities::_entry(const std::string& city_id) {
    auto it = _cities.find(city_id);
    if (it != _cities.end()) return it->second;
    Entry e;
    e.now.name = city_name(city_id);
    Project wall{"muralha", "Muralha", "materiais", 0};
    wall.text = "Protege a cidade dos saqueadores.";
    wall.coins = 2000;
    wall.hours = 6;
    // Five hides left to the five a new bag carries; the iron the bag holds is of a rarity.
    wall.materials = {{"couro", 8, 3}, {"tabua", 20, 4}, {"barra_ferro", 4, 0}};
    Project market{"mercado", "Mercado", "obra", BUILD_S};
    market.text = "Bancas para as trocas da cidade.";
    market.coins = 3500;
    market.hours = 2;
    // Fully delivered, as give_items leaves a project when it moves it to "obra".
    market.materials = {{"tabua", 30, 30}};
    Project well{"poco", "Poço", "pronta", 0};
    well.text = "Água limpa para todos.";
    well.coins = 800;
    well.hours = 1;
    // A finished work keeps the lock it had; the screen does not show it.
    well.lock = "Precisa da Muralha.";
    Project tower{"torre", "Torre de vigia", "materiais", 0};
    tower.text = "Avisa dos ataques antes que cheguem.";
    tower.coins = 5000;
    tower.hours = 12;
    // The lock is plain text: room_for returns it as the refusal until the project is ready, and
    // the city's tier is not consulted.
    tower.lock = "Libera no tier 3.";
    tower.materials = {{"sucata", 10, 0}};
    e.now.projects = {wall, market, well, tower};
    return _cities.emplace(city_id, std::move(e)).first->second;
}

Json LocalCities::_state_of(const Entry& e) {
    const City& c = e.now;
    Json projects = Json::array();
    for (const Project& p : c.projects) {
        projects.push_back(Json{{"id", p.id},
                                {"name", p.name},
                                {"status", p.status},
                                {"ends_in_s", p.status == "obra" ? Json(p.ends_in_s) : Json()}});
    }
    // Tiers count from 1 and the tables from 0, so tier 3 reads TIER_NAMES[2], while TIER_GOALS[3]
    // is the goal of tier 4. The clamp keeps the name's index inside the table.
    const size_t t = size_t(std::clamp<int64_t>(c.tier, 1, TOP_TIER));
    return Json{{"city_name", c.name},
                {"tier", c.tier},
                {"tier_name", TIER_NAMES[t - 1]},
                {"prosperity", c.prosperity},
                {"next_tier_goal", c.tier < TOP_TIER ? Json(TIER_GOALS[t]) : Json()},
                {"treasury", c.treasury},
                {"has_copy", e.copy.has_value()},
                {"projects", projects}};
}

Json LocalCities::state(const std::string& city_id) {
    std::lock_guard<std::mutex> lock(_m);
    // Every lookup cuts the id the same way, so longer ids that share their first MAX_ID bytes
    // mean the same city.
    return _state_of(_entry(city_id.substr(0, MAX_ID)));
}

Json LocalCities::gm_city(const std::string& city_id, const Json& request) {
    std::lock_guard<std::mutex> lock(_m);
    Entry& e = _entry(city_id.substr(0, MAX_ID));
    const std::string a = jstr(request, "a", "get");
    auto refuse = [](const char* why) { return Json{{"ok", false}, {"error", why}}; };
    // Commands work on this copy, so a refusal at any point leaves the city as it was. Only the
    // end of the method stores it.
    City changed = e.now;
    if (a == "get") {
        // Nothing changes.
    } else if (a == "tier_up") {
        if (changed.tier >= TOP_TIER) return refuse("A cidade já está no último tier.");
        ++changed.tier;
        // Lifts prosperity to the goal of the tier just reached, so the two stay in step; a higher
        // prosperity is kept.
        changed.prosperity = std::max(changed.prosperity, TIER_GOALS[size_t(changed.tier) - 1]);
    } else if (a == "prosperity" || a == "treasury") {
        const int64_t amount = jint(request, "amount", 0);
        if (amount <= 0 || amount > MAX_AMOUNT) return refuse("Valor inválido.");
        int64_t& total = a == "prosperity" ? changed.prosperity : changed.treasury;
        total = std::min(MAX_TOTAL, total + amount);
        // A loop, since one large amount can pass several goals at once. Treasury amounts leave
        // the tier alone.
        while (a == "prosperity" && changed.tier < TOP_TIER &&
               changed.prosperity >= TIER_GOALS[size_t(changed.tier)])
            ++changed.tier;
    } else if (a == "advance") {
        const std::string id = jstr(request, "project");
        auto p = std::find_if(changed.projects.begin(), changed.projects.end(),
                              [&](const Project& x) { return x.id == id; });
        if (p == changed.projects.end()) return refuse("Obra não encontrada.");
        if (p->status == "pronta") return refuse("Essa obra já está pronta.");
        if (p->status == "materiais") {
            p->status = "obra";
            p->ends_in_s = BUILD_S;
        } else if ((p->ends_in_s -= ADVANCE_S) <= 0) {
            p->status = "pronta";
            p->ends_in_s = 0;
        }
    } else if (a == "restore") {
        if (!e.copy) return refuse("Nada para restaurar.");
        // Replaces the whole city, so deliveries and gifts made since the copy was taken are
        // undone too. Returns early because the code at the end would take a new copy and store
        // `changed` over the restored city.
        e.now = *e.copy;
        e.copy.reset();
        Json out = _state_of(e);
        out["ok"] = true;
        return out;
    } else {
        return refuse("Ação desconhecida.");
    }
    if (a != "get") {
        // Only the first change takes a copy: after two "tier_up" calls from tier 1, "restore"
        // goes back to tier 1, not 2. Restoring clears it, so the next change takes a fresh one.
        if (!e.copy) e.copy = e.now;
        e.now = std::move(changed);
    }
    Json out = _state_of(e);
    out["ok"] = true;
    return out;
}

Json LocalCities::panel(const std::string& city_id) {
    std::lock_guard<std::mutex> lock(_m);
    const std::string id = city_id.substr(0, MAX_ID);
    const City& c = _entry(id).now;
    Json projects = Json::array();
    for (const Project& p : c.projects) {
        Json materials = Json::array();
        for (const Material& m : p.materials)
            materials.push_back(
                Json{{"item_id", m.item_id}, {"needed", m.needed}, {"delivered", m.delivered}});
        projects.push_back(Json{{"id", p.id},
                                {"name", p.name},
                                {"status", p.status},
                                {"lock", p.lock},
                                {"ends_in_s", p.status == "obra" ? Json(p.ends_in_s) : Json()},
                                {"text", p.text},
                                {"coins", p.coins},
                                {"hours", p.hours},
                                {"materials", materials}});
    }
    std::vector<std::pair<std::string, int64_t>> ranked(c.points.begin(), c.points.end());
    // Highest points first; equal scores keep the order in which c.points lists them.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    Json top = Json::array();
    for (const auto& [name, points] : ranked)
        if (top.size() < 10) top.push_back(Json{{"name", name}, {"points", points}});
    const size_t t = size_t(std::clamp<int64_t>(c.tier, 1, TOP_TIER));
    return Json{{"city_id", id},
                {"tier", c.tier},
                {"next_tier_goal", c.tier < TOP_TIER ? Json(TIER_GOALS[t]) : Json()},
                {"prosperity", c.prosperity},
                {"treasury_coins", c.treasury},
                {"daily_cap", DAILY_CAP},
                {"projects", projects},
                {"top", top},
                {"top_level", Json::array({Json{{"name", "Rui"}, {"level", 14}},
                                           Json{{"name", "Bruna"}, {"level", 9}}})}};
}

int64_t LocalCities::points_of(const std::string& city_id, const std::string& player) {
    std::lock_guard<std::mutex> lock(_m);
    const City& c = _entry(city_id.substr(0, MAX_ID)).now;
    auto it = c.points.find(player);
    return it == c.points.end() ? 0 : it->second;
}

int64_t LocalCities::room_for(const std::string& city_id, const std::string& project_id,
                              const std::string& item_id, std::string& refusal) {
    std::lock_guard<std::mutex> lock(_m);
    const City& c = _entry(city_id.substr(0, MAX_ID)).now;
    // Preset for when the loop finds no such project. It also stays in place when there is room,
    // so the refusal means something only when 0 is returned.
    refusal = "Obra não encontrada.";
    for (const Project& p : c.projects) {
        if (p.id != project_id) continue;
        // A finished project skips its lock, so "poco" is refused for taking no more materials,
        // not for "Precisa da Muralha."
        if (!p.lock.empty() && p.status != "pronta") {
            refusal = p.lock;
            return 0;
        }
        if (p.status != "materiais") {
            refusal = "Essa obra não recebe mais materiais.";
            return 0;
        }
        for (const Material& m : p.materials) {
            if (m.item_id != item_id) continue;
            if (m.delivered >= m.needed) refusal = "Esse material já foi entregue.";
            // For "muralha" at the start, 8 hides needed and 3 delivered leave room for 5.
            return std::max<int64_t>(0, m.needed - m.delivered);
        }
        refusal = "Essa obra não usa esse material.";
        return 0;
    }
    return 0;
}

void LocalCities::_credit(City& c, const std::string& player, int64_t points) {
    int64_t& mine = c.points[player.substr(0, MAX_ID)];
    // Points over the player's cap are dropped, and prosperity grows only by what was credited.
    // With 10 left under the cap, a gift worth 25 adds 10 to both; negative points add nothing.
    const int64_t added = std::clamp<int64_t>(points, 0, std::max<int64_t>(0, DAILY_CAP - mine));
    mine += added;
    c.prosperity = std::min(MAX_TOTAL, c.prosperity + added);
    while (c.tier < TOP_TIER && c.prosperity >= TIER_GOALS[size_t(c.tier)])
        ++c.tier;
}

// Returns how many units were taken, which can be fewer than offered: 9 hides offered where 5 are
// missing gives 5. The lock isn't checked here, so room_for has to be asked first.
int64_t LocalCities::give_items(const std::string& city_id, const std::string& player,
                                const std::string& project_id, const std::string& item_id,
                                int64_t qty) {
    std::lock_guard<std::mutex> lock(_m);
    City& c = _entry(city_id.substr(0, MAX_ID)).now;
    for (Project& p : c.projects) {
        if (p.id != project_id || p.status != "materiais") continue;
        int64_t taken = 0;
        bool all_in = true;
        for (Material& m : p.materials) {
            if (m.item_id == item_id) {
                taken = std::clamp<int64_t>(qty, 0, std::max<int64_t>(0, m.needed - m.delivered));
                m.delivered += taken;
            }
            // Judged after this delivery is added and over all the materials, so the unit that
            // completes the last one starts the work at once.
            all_in = all_in && m.delivered >= m.needed;
        }
        if (all_in) {
            p.status = "obra";
            p.ends_in_s = BUILD_S;
        }
        _credit(c, player, taken * POINTS_PER_UNIT);
        return taken;
    }
    return 0;
}

void LocalCities::give_coins(const std::string& city_id, const std::string& player, int64_t coins) {
    std::lock_guard<std::mutex> lock(_m);
    City& c = _entry(city_id.substr(0, MAX_ID)).now;
    // The treasury takes the full gift up to MAX_TOTAL, even when the daily cap leaves the player
    // fewer points. Each coin is worth one point.
    c.treasury = std::min(MAX_TOTAL, c.treasury + std::max<int64_t>(0, coins));
    _credit(c, player, coins);
}
