#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/io/json.h"

class Material;
class Texture;

// The colour choices of a human figure: the parts a player picks, their option names and counts
// (from the shared appearance table), the base body picture of a sex, and the palette-swap
// material that recolours the body art while drawing. Class-level only.
class AppearancePalette {
  public:
    AppearancePalette() = delete;

    // The palette-swap program (client/shaders/palette_swap).
    static constexpr std::string_view SHADER = "palette_swap";
    // The colour parts, in the order their colour pairs go to the shader.
    static constexpr std::array<std::string_view, 4> PARTS{"skin", "hair", "shirt", "pants"};
    // The parts a player picks, in the order of the chooser rows of character creation.
    static constexpr std::array<std::string_view, 5> CHOICES{"sex", "skin", "hair", "shirt",
                                                             "pants"};
    // Most colour pairs one material carries (what the shader takes); later pairs are dropped.
    static constexpr int MAX_PAIRS = 32;
    // The picture shown when a body picture or every strip of a costume is missing
    // (client/assets/chars/survivor_test.png).
    static constexpr std::string_view PLACEHOLDER = "survivor_test.png";

    // A palette-swap material for the look's colour choices, each index clamped to its
    // part's options; a part without options adds no pairs. Looks of the same colours get the
    // same material (nobody changes it after), so that a crowd's figures batch alike.
    static std::shared_ptr<Material> material_for(const Json& choice);
    // The base body picture of the chosen sex option ("<sprite>.png" of the "chars" art), or
    // the placeholder picture when that art is missing; nullptr only when both are.
    static std::shared_ptr<Texture> sprite_for(const Json& choice);
    // The option's "name" as stored; "?" when the index is outside the options.
    static std::string option_name(std::string_view part, int64_t index);
    // How many options the part has; 0 for a part the table lacks.
    static int option_count(std::string_view part);

    // The placeholder picture, or nullptr when it is missing too.
    static std::shared_ptr<Texture> placeholder();
};
