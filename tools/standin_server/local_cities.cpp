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
    e.now.projects = {{"muralha", "Muralha", "materiais", 0},
                      {"mercado", "Mercado", "obra", BUILD_S},
                      {"poco", "Poço", "pronta", 0}};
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
    return _state_of(_entry(city_id.substr(0, MAX_ID)));
}

Json LocalCities::gm_city(const std::string& city_id, const Json& request) {
    std::lock_guard<std::mutex> lock(_m);
    Entry& e = _entry(city_id.substr(0, MAX_ID));
    const std::string a = jstr(request, "a", "get");
    auto refuse = [](const char* why) { return Json{{"ok", false}, {"error", why}}; };
    City changed = e.now;
    if (a == "get") {
        // Nothing changes.
    } else if (a == "tier_up") {
        if (changed.tier >= TOP_TIER) return refuse("A cidade já está no último tier.");
        ++changed.tier;
        changed.prosperity = std::max(changed.prosperity, TIER_GOALS[size_t(changed.tier) - 1]);
    } else if (a == "prosperity" || a == "treasury") {
        const int64_t amount = jint(request, "amount", 0);
        if (amount <= 0 || amount > MAX_AMOUNT) return refuse("Valor inválido.");
        int64_t& total = a == "prosperity" ? changed.prosperity : changed.treasury;
        total = std::min(MAX_TOTAL, total + amount);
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
        e.now = *e.copy;
        e.copy.reset();
        Json out = _state_of(e);
        out["ok"] = true;
        return out;
    } else {
        return refuse("Ação desconhecida.");
    }
    if (a != "get") {
        if (!e.copy) e.copy = e.now;
        e.now = std::move(changed);
    }
    Json out = _state_of(e);
    out["ok"] = true;
    return out;
}
