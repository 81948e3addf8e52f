#include "client/scripts/appearance_palette.h"

#include <algorithm>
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
    auto material = Material::create(std::string(SHADER));
    material->set_param("color_count", static_cast<int>(from.size()));
    material->set_param("from_colors", std::move(from));
    material->set_param("to_colors", std::move(to));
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
