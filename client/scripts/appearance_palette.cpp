#include "client/scripts/appearance_palette.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "client/core/game_data.h"
#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace {

const Json& part_entry(std::string_view part) {
    return jobj(GameData::instance().appearance, part);
}

const Json& options_of(std::string_view part) {
    return jarr(part_entry(part), "options");
}

// The look's index for the part, clamped to 0 .. count - 1 (count > 0).
size_t clamped_index(const Json& choice, std::string_view part, size_t count) {
    const int64_t i = jint(choice, part, 0);
    return static_cast<size_t>(std::clamp<int64_t>(i, 0, static_cast<int64_t>(count) - 1));
}

// A colour text of the table; nothing for a value that is not a colour text.
bool read_colour(const Json& v, Color& out) {
    if (!v.is_string()) return false;
    const Color miss(-1, -1, -1, -1);
    const Color c = Color::from_hex(v.get_ref<const std::string&>(), miss);
    if (c == miss) return false;
    out = c;
    return true;
}

// Materials of the looks in use, by their colour pairs: figures of one look share one, so
// that a crowd's figures do not each load the pairs into the program again. Materials held by
// no figure are let go.
std::map<std::vector<uint32_t>, std::weak_ptr<Material>>& shared_materials() {
    static std::map<std::vector<uint32_t>, std::weak_ptr<Material>> m;
    return m;
}
constexpr size_t SWEEP_AT = 256;

uint32_t packed(const Color& c) {
    auto b = [](float v) {
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;
}

}  // namespace

std::shared_ptr<Material> AppearancePalette::material_for(const Json& choice) {
    std::vector<Color> from;
    std::vector<Color> to;
    for (std::string_view part : PARTS) {
        const Json& options = options_of(part);
        if (options.empty()) continue;
        const Json& option = options[clamped_index(choice, part, options.size())];
        const Json& sources = jarr(part_entry(part), "from");
        const Json& colors = jarr(option, "colors");
        for (size_t i = 0; i < sources.size(); ++i) {
            // A pair the shader cannot take, or one the table left half written, is skipped
            // rather than recolouring with a made-up colour.
            if (static_cast<int>(from.size()) >= MAX_PAIRS) break;
            Color f, t;
            if (i >= colors.size() || !read_colour(sources[i], f) || !read_colour(colors[i], t))
                continue;
            from.push_back(f);
            to.push_back(t);
        }
    }
    std::vector<uint32_t> key;
    key.reserve(from.size() * 2);
    for (size_t i = 0; i < from.size(); ++i)
        key.insert(key.end(), {packed(from[i]), packed(to[i])});
    auto& known = shared_materials();
    if (auto it = known.find(key); it != known.end()) {
        if (auto m = it->second.lock()) return m;
    }
    auto material = Material::create(std::string(SHADER));
    material->set_param("color_count", static_cast<int>(from.size()));
    material->set_param("from_colors", std::move(from));
    material->set_param("to_colors", std::move(to));
    if (known.size() >= SWEEP_AT)
        std::erase_if(known, [](const auto& e) { return e.second.expired(); });
    known[std::move(key)] = material;
    return material;
}

std::shared_ptr<Texture> AppearancePalette::sprite_for(const Json& choice) {
    std::string sprite = "survivor_male";
    const Json& options = options_of("sex");
    if (!options.empty()) {
        sprite =
            jstr(options[clamped_index(choice, "sex", options.size())], "sprite", "survivor_male");
    }
    if (auto tex = GameData::instance().art("chars", sprite + ".png")) return tex;
    return placeholder();
}

std::string AppearancePalette::option_name(std::string_view part, int64_t index) {
    const Json& options = options_of(part);
    if (index < 0 || index >= static_cast<int64_t>(options.size())) return "?";
    return jstr(options[static_cast<size_t>(index)], "name");
}

int AppearancePalette::option_count(std::string_view part) {
    return static_cast<int>(options_of(part).size());
}

std::shared_ptr<Texture> AppearancePalette::placeholder() {
    return GameData::instance().art("chars", PLACEHOLDER);
}
