/*
 * Checks how a character's chosen looks turn into a palette-swap material and a body picture. Each
 * test writes its own appearance table through the fixture, then asks for a look as a JSON object
 * of option indexes. The material pairs source colours with those of the chosen options, and looks
 * that come to the same colours share one material. The picture follows the chosen sex, with
 * fallbacks when the table names none.
 */
#include "client/scripts/appearance_palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

// A part's "from" list holds the colours to replace, and the colours of an option match it by
// position. Two entries are uneven on purpose: the shirt "Curta" gives one colour for two sources,
// and the pants have a source but no options.
constexpr const char* APPEARANCE = R"({
  "sex": {"options": [{"name": "Masculino", "sprite": "corpo_m"},
                      {"name": "Feminino", "sprite": "corpo_f"}]},
  "skin": {"from": ["#c8a080", "#a07858"],
           "options": [{"name": "Clara", "colors": ["#f0c8a8", "#c8a080"]},
                       {"name": "Morena", "colors": ["#c8a080", "#a07858"]},
                       {"name": "Escura", "colors": ["#8a5a3a", "#6a4028"]}]},
  "hair": {"from": ["#4a3020"], "options": [{"name": "Castanho", "colors": ["#4a3020"]},
                                             {"name": "Preto", "colors": ["#1b1a1f"]}]},
  "shirt": {"from": ["#5a6a3a", "#3a4a28"],
            "options": [{"name": "Verde", "colors": ["#5a6a3a", "#3a4a28"]},
                        {"name": "Curta", "colors": ["#3a5a8a"]}]},
  "pants": {"from": ["#4a4552"], "options": []}
})";

class AppearancePaletteTest : public CharArtFixture {};

// Reads a colour list parameter back as 24-bit numbers. The alpha byte is masked off, so
// comparisons look at red, green and blue alone.
std::vector<uint32_t> packed(const Material& m, const char* key) {
    std::vector<uint32_t> out;
    for (const Color& c : std::get<std::vector<Color>>(*m.param(key)))
        out.push_back(c.to_rgba8() & 0xffffff);
    return out;
}

// For example 0xc8a080 becomes 0x80a0c8: red and blue trade places and green stays.
uint32_t hex(uint32_t rrggbb) {  // to the packed order of to_rgba8: red in the lowest byte
    return ((rrggbb >> 16) & 0xff) | (rrggbb & 0xff00) | ((rrggbb & 0xff) << 16);
}

}  // namespace

TEST_F(AppearancePaletteTest, TheMaterialPairsEachPartsSourceColoursWithTheChosenOption) {
    tables("{}", APPEARANCE);
    // Skin out of range (clamped to the final option), hair below 0 (the first), shirt 1 whose
    // option lists one colour for two sources, pants without options.
    auto m =
        AppearancePalette::material_for({{"skin", 9}, {"hair", -3}, {"shirt", 1}, {"pants", 1}});
    EXPECT_EQ(m->shader(), "palette_swap");
    // Two pairs from skin, one from hair, one from the shirt, whose second source has no partner,
    // and none from pants. Both lists keep that order, so entry i of one belongs to entry i of the
    // other.
    EXPECT_EQ(std::get<int>(*m->param("color_count")), 4);
    EXPECT_EQ(packed(*m, "from_colors"),
              (std::vector<uint32_t>{hex(0xc8a080), hex(0xa07858), hex(0x4a3020), hex(0x5a6a3a)}));
    EXPECT_EQ(packed(*m, "to_colors"),
              (std::vector<uint32_t>{hex(0x8a5a3a), hex(0x6a4028), hex(0x4a3020), hex(0x3a5a8a)}));

    // A missing key counts as index 0.
    auto d = AppearancePalette::material_for(Json::object());
    // Skin index 0 is "Clara", whose first colour is f0c8a8.
    EXPECT_EQ(packed(*d, "to_colors")[0], hex(0xf0c8a8));

    // No table at all: a material that changes nothing.
    tables("{}", "{}");
    auto none = AppearancePalette::material_for({{"skin", 1}});
    EXPECT_EQ(std::get<int>(*none->param("color_count")), 0);
}

TEST_F(AppearancePaletteTest, LooksOfTheSameColoursShareOneMaterial) {
    tables("{}", APPEARANCE);
    auto a = AppearancePalette::material_for({{"skin", 1}, {"hair", 0}});
    // Another index that clamps to the same option, and a key the table ignores.
    auto b = AppearancePalette::material_for({{"skin", 1}, {"hair", -5}, {"hat", 3}});
    auto c = AppearancePalette::material_for({{"skin", 2}});
    // Pointer equality: the material is shared by resulting colours, not by the raw indexes asked
    // for. Hair -5 clamps to 0, which is what the first look chose.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(packed(*a, "to_colors"), packed(*c, "to_colors"));
    // A table read anew gives its own colours while the old material is still held.
    tables("{}", "{}");
    // The look is the same as that of the first material, which is still alive, so sharing by the
    // indexes would wrongly return it.
    auto none = AppearancePalette::material_for({{"skin", 1}, {"hair", 0}});
    EXPECT_NE(none, a);
    EXPECT_EQ(std::get<int>(*none->param("color_count")), 0);
}

TEST_F(AppearancePaletteTest, AHugeTableIsCappedAtWhatTheShaderTakes) {
    Json skin = {{"from", Json::array()}, {"options", Json::array()}};
    Json colors = Json::array();
    for (int i = 0; i < 100; ++i) {
        // Makes a hundred different source colours, #000000 to #000063, by padding the hex number
        // to two digits. Distinct sources make sure that dropping duplicates can't bring the count
        // down.
        skin["from"].push_back("#0000" + std::string(i < 16 ? "0" : "") + [&] {
            char b[3];
            std::snprintf(b, sizeof b, "%x", i);
            return std::string(b);
        }());
        colors.push_back("#ffffff");
    }
    skin["options"].push_back({{"name", "x"}, {"colors", colors}});
    tables("{}", JsonIo::dump(Json{{"skin", skin}}));
    auto m = AppearancePalette::material_for(Json::object());
    EXPECT_EQ(std::get<int>(*m->param("color_count")), AppearancePalette::MAX_PAIRS);
    // The list itself is cut too, not just color_count, so it can't outgrow the shader's array.
    EXPECT_EQ(packed(*m, "from_colors").size(), size_t(AppearancePalette::MAX_PAIRS));
}

TEST_F(AppearancePaletteTest, OptionNamesAndCounts) {
    tables("{}", APPEARANCE);
    EXPECT_EQ(AppearancePalette::option_count("skin"), 3);
    EXPECT_EQ(AppearancePalette::option_count("pants"), 0);
    EXPECT_EQ(AppearancePalette::option_count("hat"), 0);
    EXPECT_EQ(AppearancePalette::option_name("hair", 1), "Preto");
    // Names aren't clamped as materials are: hair has options 0 and 1, so both 2 and -1 give "?",
    // as does an unknown part.
    EXPECT_EQ(AppearancePalette::option_name("hair", 2), "?");
    EXPECT_EQ(AppearancePalette::option_name("hair", -1), "?");
    EXPECT_EQ(AppearancePalette::option_name("hat", 0), "?");
    EXPECT_EQ(AppearancePalette::CHOICES.front(), "sex");
}

// Each picture has a size of its own, so the width or height tells which one was found.
TEST_F(AppearancePaletteTest, BodyPictureByClampedSexWithThePlaceholderAsLastResort) {
    tables("{}", APPEARANCE);
    picture("chars/corpo_m.png", 10, 20);
    picture("chars/corpo_f.png", 12, 20);
    EXPECT_EQ(AppearancePalette::sprite_for({{"sex", 1}})->width(), 12);
    EXPECT_EQ(AppearancePalette::sprite_for({{"sex", 7}})->width(), 12);  // clamped
    EXPECT_EQ(AppearancePalette::sprite_for({{"sex", -2}})->width(), 10);
    // A sex part without options names "survivor_male".
    tables("{}", "{}");
    EXPECT_EQ(AppearancePalette::sprite_for({{"sex", 1}}),
              nullptr);  // neither it nor the placeholder
    picture("chars/survivor_test.png", 32, 30);
    GameData::instance().load();
    EXPECT_EQ(AppearancePalette::sprite_for({{"sex", 1}})->height(), 30);
    // With both present, the picture actually named wins over the placeholder: width 14 instead of
    // 32.
    picture("generated/chars/survivor_male.png", 14, 14);
    GameData::instance().load();
    EXPECT_EQ(AppearancePalette::sprite_for({{"sex", 1}})->width(), 14);
}
