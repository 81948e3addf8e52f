/*
 * Sorts tiles by tests on their type names and builds materials to suit the stored effect level.
 * The level is read from disk at the first query and then kept in a static, which set_level
 * overwrites and reset clears. ambient_of builds on kind_of, so a name excluded there can get
 * particles only through the direct name tests. materials combines the level with the biome's wind
 * and leaves the sway material behind for plant_material to hand out.
 */
#include "client/scripts/scene_fx.h"

#include <algorithm>

#include "engine/io/settings.h"
#include "engine/render/material.h"

namespace {

template <size_t N>
bool starts_with_any(std::string_view name, const std::array<std::string_view, N>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [name](std::string_view p) { return name.starts_with(p); });
}

}  // namespace

int SceneFx::level() {
    if (!_level) {
        Settings cfg;
        int v = HIGH;
        // A failed load keeps High; clamping in 64 bits before the cast keeps an oversized number
        // from wrapping into another level.
        if (cfg.load(CFG))
            v = static_cast<int>(std::clamp<int64_t>(cfg.get_int("fx", "level", HIGH), OFF, HIGH));
        _level = v;
    }
    return *_level;
}

void SceneFx::set_level(int v) {
    _level = std::clamp(v, OFF, HIGH);
    Settings cfg;
    cfg.set("fx", "level", *_level);
    cfg.save(CFG);
}

std::string SceneFx::kind_of(std::string_view name) {
    // Exclusions go first because they overlap the lists below: "arvore_canteiro" would otherwise
    // match the plant prefix "arvore".
    if (name.empty() || starts_with_any(name, NOT_FX)) return "";
    // "_lava" anywhere in the name beats fire: "sheol_caverna_lava" also begins with a fire
    // prefix, yet gives "lava".
    if (starts_with_any(name, LAVA) || name.find("_lava") != std::string_view::npos) return "lava";
    if (starts_with_any(name, FIRE)) return "fire";
    if (starts_with_any(name, WATER)) return "water";
    if (starts_with_any(name, PLANTS)) return "plant";
    return "";
}

std::string SceneFx::ambient_of(std::string_view name) {
    static constexpr std::array<std::string_view, 5> SMOKING{"sheol_casa_1_0", "sheol_predio_1_0",
                                                             "sheol_igreja_1_0", "sheol_loja_1_0",
                                                             "sheol_casa_desabada_1_0"};
    const std::string k = kind_of(name);
    // Must come before the water test: "esg_agua" is also a water prefix and would give "agua".
    if (name.starts_with("esg_agua")) return "vapor";
    if (k == "water") return "agua";
    if (name == "sheol_pneus" || name == "cint_pneu_fogo") return "chama";
    if (std::find(SMOKING.begin(), SMOKING.end(), name) != SMOKING.end()) return "fumaca";
    // Only the top-left piece of a tree sheds leaves, so a tree gives one spot, not four.
    if (k == "plant" && name.ends_with("_0_0") &&
        (name.find("arvore") != std::string_view::npos ||
         name.find("pinheiro") != std::string_view::npos ||
         name.find("palmeira") != std::string_view::npos))
        return "folhas";
    return "";
}

double SceneFx::wind_for(std::string_view biome) {
    if (biome.starts_with("caverna") || biome == "esgoto") return 0.0;
    if (biome == "deserto" || biome == "litoral") return 1.4;
    return 1.0;
}

std::map<std::string, std::shared_ptr<Material>> SceneFx::materials(std::string_view biome) {
    std::map<std::string, std::shared_ptr<Material>> out;
    // Cleared before the early return, so Off does not keep an earlier map's sway.
    _plant_material = nullptr;
    const int lv = level();
    if (lv == OFF) {
        // Lava and fire stay bright in the dark without their shaders; water and plants go plain.
        auto glow = Material::create_unshaded();
        out["lava"] = glow;
        out["fire"] = glow;
        return out;
    }
    const float strength = lv == HIGH ? 1.0f : 0.6f;
    for (const char* kind : {"lava", "fire", "water"}) {
        auto m = Material::create(kind);
        m->set_param("strength", strength);
        out[kind] = m;
    }
    const double wind = wind_for(biome);
    // With no wind, Low leaves out the plant entry, while High still makes a sway material with
    // wind 0.
    if (wind > 0.0 || lv == HIGH) {
        auto sway = Material::create("sway");
        // For "deserto" this gives 1.4 at High and 1.4 * 0.6 = 0.84 at Low.
        sway->set_param("wind", static_cast<float>(wind * (lv == HIGH ? 1.0 : 0.6)));
        out["plant"] = sway;
        _plant_material = sway;
    }
    return out;
}

const std::shared_ptr<Material>& SceneFx::plant_material() {
    return _plant_material;
}

void SceneFx::set_plant_material(std::shared_ptr<Material> material) {
    _plant_material = std::move(material);
}

void SceneFx::reset() {
    _level.reset();
    _plant_material = nullptr;
}
