// The ambient dressing of a zone: which particle preset a zone gets and how many particles,
// where the strips and flames go, and the fire-glow lights of dark maps.
#include "client/scripts/ambient_fx.h"

#include <gtest/gtest.h>

#include "client/scripts/scene_fx.h"
#include "client/scripts/zone_map.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/light_2d.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/sound_fixture.h"

namespace {

// Each test starts from the HIGH level and a 640x360 view, because particle counts and the number
// of lights depend on the level. Tests that need another level set it before they create the node.
class AmbientFxTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        GameData::instance().load();
        SceneFx::reset();
        SceneFx::set_level(SceneFx::HIGH);
        Camera2D::set_viewport_size({640, 360});
    }
    void TearDown() override {
        // The nodes go before the effects state and the fixture beneath them. Removing the user
        // file SceneFx::CFG keeps a stored level from reaching the next test.
        SceneTree::instance().reset();
        SceneFx::reset();
        Vfs::instance().remove_user(SceneFx::CFG);
        SoundFixture::TearDown();
    }
    // A strip of `frames` square frames of side `side` as the art of `name`.
    void put_strip(const std::string& name, int frames, int side) {
        // The image is one row of square frames, so the frame count can be had from width over
        // height: 4 frames of side 16 make a 64x16 picture.
        const auto file = data_dir / ("client/assets/fx/amb_" + name + ".png");
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(Image(frames * side, side).save_png(file.string()));
    }
    static std::shared_ptr<ZoneMap> zone(std::string id, std::string biome, int w = 80,
                                         int h = 60) {
        auto m = std::make_shared<ZoneMap>();
        m->id = std::move(id);
        m->biome = std::move(biome);
        m->width = w;
        m->height = h;
        return m;
    }
    // Name and amount of each field in the order the node holds them, so comparing the whole list
    // also checks order and catches an extra field.
    static std::vector<std::pair<std::string, int>> fields_of(const AmbientFx& fx) {
        std::vector<std::pair<std::string, int>> out;
        for (Particles* p : fx.fields())
            out.emplace_back(p->name(), p->amount());
        return out;
    }
};

// The id wins over the biome: "sheol_2" is an inferno even in a desert. "dead_land" has to match
// whole, so "dead_land_2" falls through to its biome, and campo without a band has no preset.
// Leaves need a green or yellow band, while sand, drips and dust come from the biome,
// "caverna_funda" matching by its beginning.
TEST_F(AmbientFxTest, PresetsGoByZoneIdThenBiomeThenBand) {
    struct Case {
        const char *id, *biome, *band, *preset;
    };
    const Case cases[] = {
        {"sheol_2", "deserto", "", "inferno"},  {"dead_land", "campo", "", "inferno"},
        {"dead_land_2", "campo", "", ""},       {"rift_vermelho_1", "", "", "embers"},
        {"z", "deserto", "verde", "sand"},      {"z", "esgoto", "", "drips"},
        {"z", "caverna_funda", "", "dust"},     {"z", "floresta", "verde", "leaves"},
        {"z", "pedreira", "amarela", "leaves"}, {"z", "floresta", "vermelha", ""},
        {"z", "pantano", "verde", ""},          {"z", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmbientFx::preset_for(c.id, c.biome, c.band), c.preset)
            << c.id << " " << c.biome << " " << c.band;
}

// LOW keeps about four tenths of the particles: 36 embers become 14 (from 14.4) and 46 ash become
// 18 (from 18.4). The inferno is the case here with two fields.
TEST_F(AmbientFxTest, FieldCountsFallOnLowAndNothingIsMadeAtOff) {
    using Fields = std::vector<std::pair<std::string, int>>;
    struct Case {
        int level;
        const char *id, *biome, *band;
        Fields want;
    };
    const Case cases[] = {
        {SceneFx::HIGH, "sheol", "", "", {{"Particulas_embers", 36}, {"Particulas_ash", 46}}},
        {SceneFx::LOW, "sheol", "", "", {{"Particulas_embers", 14}, {"Particulas_ash", 18}}},
        {SceneFx::LOW, "rift_vermelho", "", "", {{"Particulas_embers", 8}}},
        {SceneFx::HIGH, "z", "campo", "verde", {{"Particulas_leaves", 10}}},
        {SceneFx::LOW, "z", "campo", "verde", {{"Particulas_leaves", 4}}},
        {SceneFx::LOW, "z", "esgoto", "", {{"Particulas_drips", 5}}},
        {SceneFx::HIGH, "z", "caverna", "", {{"Particulas_dust", 22}}},
        {SceneFx::HIGH, "z", "pantano", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.biome + " level " + std::to_string(c.level));
        // The level has to be set before create, which fixes the amounts of the fields it makes.
        SceneFx::set_level(c.level);
        auto fx = AmbientFx::create(zone(c.id, c.biome), c.band, false, nullptr);
        ASSERT_TRUE(fx);
        EXPECT_EQ(fx->name(), "Ambiente");
        EXPECT_EQ(fx->z_index(), AmbientFx::Z);
        EXPECT_EQ(fields_of(*fx), c.want);
    }
    SceneFx::set_level(SceneFx::OFF);
    // This map has a particle preset, a glow, the dark flag and a light image, enough for fields
    // and lights at the other levels, so the empty node comes from the level alone.
    auto m = zone("sheol", "deserto");
    m->ambient["agua"] = {{1, 1}};
    m->glows = {{2, 2}};
    auto fx = AmbientFx::create(m, "", true, Texture::create(Image(512, 512)));
    EXPECT_EQ(fx->child_count(), 0u);
}

// A field is filled when it appears instead of building up from nothing: after a single 16 ms
// frame at least nine tenths of the dust is alive. It is also moved to the camera's centre each
// frame, so it needs to cover the view and not the map.
TEST_F(AmbientFxTest, FieldsAreFullAtOnceAndFollowTheView) {
    Node* root = SceneTree::instance().root();
    auto* cam = root->add<Camera2D>();
    cam->set_position({1000, 800});
    cam->make_current();
    auto* fx = static_cast<AmbientFx*>(
        root->add_child(AmbientFx::create(zone("z", "caverna"), "", false, nullptr)));
    loop.frame(16);
    Particles* dust = fx->fields().at(0);
    EXPECT_GE(dust->alive_count(), dust->amount() * 9 / 10);
    EXPECT_EQ(dust->position(), Vec2(1000, 800));
    cam->set_position({200, 100});
    loop.frame(16);
    EXPECT_EQ(dust->position(), Vec2(200, 100));
}

// Spots start at cell 4 with a step of 14 divided by the density, and each second row is shifted
// by half a step. At 1.0 the columns are 4, 18, 32 and the shifted ones 11, 25. At 0.4 the step is
// 35 and the shift 17, giving 4, 39, 74 and 21, 56, 91.
TEST_F(AmbientFxTest, ADesertGetsAStaggeredSandGridSparserOnLow) {
    const auto high = AmbientFx::sand_grid(40, 40, 1.0);
    EXPECT_EQ(high,
              (std::vector<Vec2i>{
                  {4, 4}, {18, 4}, {32, 4}, {11, 18}, {25, 18}, {4, 32}, {18, 32}, {32, 32}}));
    const auto low = AmbientFx::sand_grid(100, 100, 0.4);
    EXPECT_EQ(
        low,
        (std::vector<Vec2i>{
            {4, 4}, {39, 4}, {74, 4}, {21, 39}, {56, 39}, {91, 39}, {4, 74}, {39, 74}, {74, 74}}));
    // The far edge keeps a margin as well: cell 4 is too close to the edge of an 8-cell map, just
    // as 39 is left out of a 40-cell row above. A negative size gives an empty grid.
    EXPECT_TRUE(AmbientFx::sand_grid(8, 8, 1.0).empty());
    EXPECT_TRUE(AmbientFx::sand_grid(-5, 3, 1.0).empty());
}

// Covers which spots become sprites, where each kind sits within its cell, and the material that
// animates it. Sprites are read by child index, so the test relies on water coming first, then
// fire, then the big flames.
TEST_F(AmbientFxTest, StripsSitOnTheirSpotsSharingOneMaterialPerKind) {
    put_strip("agua", 4, 16);
    put_strip("chama", 6, 24);
    put_strip("areia", 2, 32);
    put_strip("chama_fogueira", 8, 40);
    // No art for "vapor" and "chama_pequena"; "lava" is no strip kind.
    put_strip("lava", 2, 16);
    auto m = zone("z", "floresta", 40, 40);
    m->ambient["agua"] = {{2, 3}, {5, 6}};
    m->ambient["chama"] = {{1, 1}};
    m->ambient["vapor"] = {{7, 7}};
    m->ambient["lava"] = {{8, 8}};
    // The flame of size 30 is drawn with the "chama_fogueira" strip. The one of size 5 adds no
    // sprite, so one big flame is counted below.
    m->flames = {{{100, 200}, 30}, {{50, 60}, 5}};
    auto fx = AmbientFx::create(m, "", false, nullptr);
    Node2D* holder = fx->strips();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->name(), "EfeitosDesenhados");
    ASSERT_EQ(holder->child_count(), 4u);  // two water, one fire, one big flame

    auto* w1 = static_cast<Sprite*>(holder->child(0));
    auto* w2 = static_cast<Sprite*>(holder->child(1));
    // Water sits 2 pixels below the centre of its 32-pixel cell, whereas the fire of cell (1, 1)
    // sits 14 above it, at 32 + 2.
    EXPECT_EQ(w1->position(), Vec2(2 * 32 + 16, 3 * 32 + 18));
    EXPECT_EQ(w1->hframes(), 4);
    EXPECT_FLOAT_EQ(w1->modulate().a, 0.55f);
    // Same pointer, not just equal settings: both water sprites hold one material, so changing a
    // parameter on one would change the other.
    EXPECT_EQ(w1->material(), w2->material());
    EXPECT_EQ(w1->material()->shader(), "anim_strip");
    EXPECT_FLOAT_EQ(w1->material()->param_float("frames"), 4.0f);
    EXPECT_FLOAT_EQ(w1->material()->param_float("fps"), 8.0f);
    EXPECT_EQ(w1->effective_filter(), TextureFilter::NEAREST);

    auto* fire = static_cast<Sprite*>(holder->child(2));
    EXPECT_EQ(fire->material()->shader(), "anim_strip_lit");
    EXPECT_FLOAT_EQ(fire->material()->param_float("fps"), 12.0f);
    EXPECT_EQ(fire->position(), Vec2(32 + 16, 32 + 2));

    // size 30 -> 1.5, held at 1.3; raised by 0.35 of the scaled frame height.
    auto* flame = static_cast<Sprite*>(holder->child(3));
    EXPECT_EQ(flame->material()->shader(), "anim_strip_lit");
    EXPECT_FLOAT_EQ(flame->scale().x, 1.3f);
    // The frame is 40 high, so the flame is raised by 0.35 * 40 * 1.3 = 18.2 pixels, to y = 181.8.
    EXPECT_NEAR(flame->position().y, 200 - 0.35 * 40 * 1.3, 1e-3);
    EXPECT_FLOAT_EQ(flame->position().x, 100);

    // A desert swaps the map's sand cells for the grid.
    auto d = zone("z", "deserto", 40, 40);
    // One sand cell would make the count 9 if it were added to the grid; the expected 8 shows that
    // it is replaced.
    d->ambient["areia"] = {{0, 0}};
    fx = AmbientFx::create(d, "", false, nullptr);
    EXPECT_EQ(fx->strips()->child_count(), AmbientFx::sand_grid(40, 40, 1.0).size());
}

// The map lists 90,000 water cells, yet the number of sprites stops at MAX_SPRITES, so the cost of
// a zone doesn't grow with its data.
TEST_F(AmbientFxTest, AMapFullOfSpotsStaysBounded) {
    put_strip("agua", 2, 16);
    auto m = zone("z", "campo", 300, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            m->ambient["agua"].push_back({x, y});
    auto fx = AmbientFx::create(m, "", false, nullptr);
    EXPECT_EQ(fx->strips()->child_count(), AmbientFx::MAX_SPRITES);
}

TEST_F(AmbientFxTest, DarkMapsLightTheGlowsNearestTheCamera) {
    auto m = zone("z", "mina", 100, 100);
    // Deliberately out of order, so the nearest-first result can't come from the order of the
    // list. Measured from (10, 10), the cells (10, 21), (20, 20) and (40, 40) lie beyond 10 tiles.
    m->glows = {{40, 40}, {20, 20}, {11, 10}, {10, 14}, {18, 10},
                {10, 10}, {14, 14}, {12, 12}, {10, 21}, {17, 15}};
    // Without the light image, or on a map lit normally, no lights.
    EXPECT_TRUE(AmbientFx::create(m, "", true, nullptr)->lights().empty());
    auto light = Texture::create(Image(512, 512));
    EXPECT_TRUE(AmbientFx::create(m, "", false, light)->lights().empty());
    SceneFx::set_level(SceneFx::LOW);
    // LOW has three lights, HIGH six. The number is fixed at creation, with or without glows in
    // reach.
    EXPECT_EQ(AmbientFx::create(m, "", true, light)->lights().size(), 3u);
    SceneFx::set_level(SceneFx::HIGH);

    Node* root = SceneTree::instance().root();
    auto* cam = root->add<Camera2D>();
    cam->set_position({10 * 32 + 16, 10 * 32 + 16});
    cam->make_current();
    auto* fx = static_cast<AmbientFx*>(root->add_child(AmbientFx::create(m, "", true, light)));
    ASSERT_EQ(fx->lights().size(), 6u);
    // The light image is 512 wide, so its radius is 256 pixels; scaling by 4.5 * 32 / 256 makes
    // the light reach 4.5 tiles, or 144 pixels.
    EXPECT_NEAR(fx->lights()[0]->texture_scale(), 4.5 * 32 / 256, 1e-6);
    loop.frame(16);
    // Seven glows within 10 tiles; the six nearest get the lights, nearest first.
    std::vector<Vec2> lit;
    for (Light2D* l : fx->lights()) {
        ASSERT_TRUE(l->is_enabled());
        lit.push_back(l->position());
        EXPECT_GT(l->energy(), 0.6f);
        EXPECT_LT(l->energy(), 1.2f);
    }
    const auto at = [](int x, int y) { return Vec2(x * 32 + 16, y * 32 + 16); };
    // The seventh glow in reach, (17, 15), is about 8.6 tiles away and loses to (18, 10) at 8.
    EXPECT_EQ(lit, (std::vector<Vec2>{at(10, 10), at(11, 10), at(12, 12), at(10, 14), at(14, 14),
                                      at(18, 10)}));

    // Far from every glow the lights go out at the next pick.
    cam->set_position({90 * 32, 90 * 32});
    loop.run_for(320);
    for (Light2D* l : fx->lights())
        EXPECT_FALSE(l->is_enabled());
}

}  // namespace
