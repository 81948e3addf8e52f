// The zone's light placement: which nodes each kind of map gets and in which order, how the
// tints fold together, the carried light of a dark map following the held light, and the
// glows with and without scene effects.
#include "client/scenes/world/world_light.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/core/records/profile_record.h"
#include "client/scripts/atmosphere.h"
#include "client/scripts/gas_clouds.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/space_backdrop.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "client/scripts/screen_grade.h"
#include "engine/render/material.h"
#include "engine/render/null_renderer.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/canvas_frame.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/light_2d.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/sound_fixture.h"

namespace {

// "cidade" is the only outdoor biome. Tests that want no outdoor sky use "caverna", which is not
// listed.
constexpr const char* ATMOSPHERE = R"({
  "outdoor_biomes": ["cidade"],
  "grading": {"biomes": {"cidade": {"tint": "#f0f0ff"}}}
})";
// The id matches the one zone() gives its maps.
constexpr const char* WORLD = R"({"zones": [{"id": "z1", "band": "verde"}]})";

// Fixture that places lights under a bare host node and then inspects the host's children.
// SoundFixture supplies put_data for the small tables. apply() adds the nodes and update() only
// resizes the carried light, so a test can change the held light without building the scene again.
class WorldLightTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        put_data("shared/data/atmosphere.json", ATMOSPHERE);
        put_data("shared/data/world.json", WORLD);
        put_data("shared/data/light.json", R"({"base_radius": 2})");
        // Has to follow the put_data calls, as it reads the tables they write.
        GameData::instance().load();
        SceneFx::reset();
        SceneFx::set_level(SceneFx::HIGH);
        Camera2D::set_viewport_size({640, 360});
        // Time stands still from here on unless a test advances it, which keeps frames repeatable.
        Clock::set_manual(0, 1767225600000);
        fresh();
    }
    // A new world screen stand-in with its camera.
    void fresh() {
        // The reset destroys the earlier nodes, so host and camera must both be set again.
        // Pointers a test took before calling this are no longer valid.
        SceneTree::instance().reset();
        host = SceneTree::instance().root()->add<Node2D>("Mundo");
        camera = host->add<Camera2D>();
        camera->make_current();
    }
    void TearDown() override {
        SceneTree::instance().reset();
        // apply() installs this static hook, so it would outlive the test if it were not cleared.
        Atmosphere::fog_maker = nullptr;
        SceneFx::reset();
        Vfs::instance().remove_user(SceneFx::CFG);
        Clock::set_real();
        SoundFixture::TearDown();
    }
    // The default size of 100 x 60 gives 6000 tiles, the figure behind the expected cloud counts.
    static std::shared_ptr<ZoneMap> zone(std::string biome, int w = 100, int h = 60) {
        auto m = std::make_shared<ZoneMap>();
        m->id = "z1";
        m->biome = std::move(biome);
        m->width = w;
        m->height = h;
        return m;
    }
    // The names of what the placement added, in the host's order (the camera left out).
    std::vector<std::string> placed() const {
        std::vector<std::string> out;
        for (const auto& c : host->children()) {
            // The camera is told apart by address, not by name.
            if (c.get() != camera) out.push_back(c->name());
        }
        return out;
    }
    // Looks at direct children only and stops at the first with that name. Null means either no
    // such child or one of another type.
    template <class T>
    T* find(const std::string& name) const {
        for (const auto& c : host->children()) {
            if (c->name() == name) return dynamic_cast<T*>(c.get());
        }
        return nullptr;
    }
    // Sizes the light for a profile holding `held` under "light".
    void hold(const char* held) {
        // The JSON is kept in a local so that it outlives the record built on it for the whole
        // update. The argument must itself be valid JSON, such as an object.
        const Json profile = Json::parse(std::string(R"({"light": )") + held + "}");
        light.update(ProfileRecord(profile));
    }

    Node2D* host = nullptr;
    Camera2D* camera = nullptr;
    WorldLight light;
};

// Runs the placement once for each kind of map and compares the host's children by name and order.
TEST_F(WorldLightTest, EachKindOfMapGetsItsNodesInOrder) {
    struct Case {
        const char* what;
        int gas;
        bool space;
        const char* fog;
        double dim;
        const char* light;
        std::vector<std::string> want;
    };
    // Gas, dim and a dark map each call for "TintaDoMapa", while fog alone brings only its clouds.
    // The sky comes first and the three shared nodes come last in every row.
    const std::vector<Case> cases = {
        {"plain outdoor", 0, false, "", 0.0, "", {"Ambiente", "Atmosfera", "CorDoLugar"}},
        {"gas",
         3,
         false,
         "",
         0.0,
         "",
         {"TintaDoMapa", "GasVenenoso", "Ambiente", "Atmosfera", "CorDoLugar"}},
        {"space", 0, true, "", 0.0, "", {"FundoEspacial", "Ambiente", "Atmosfera", "CorDoLugar"}},
        {"space with fog and dim",
         0,
         true,
         "#8040ff",
         0.3,
         "",
         {"FundoEspacial", "NevoaDoMapa", "TintaDoMapa", "Ambiente", "Atmosfera", "CorDoLugar"}},
        {"dark",
         0,
         false,
         "",
         0.0,
         "escura",
         {"TintaDoMapa", "Brilhos", "Ambiente", "Atmosfera", "CorDoLugar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a new host the nodes of the previous row would still be listed.
        fresh();
        auto m = zone("cidade");
        m->gas = c.gas;
        m->space = c.space;
        m->fog = c.fog;
        m->dim = c.dim;
        m->light = c.light;
        light.apply(*host, m, camera, ProfileRecord(Json::object()));
        EXPECT_EQ(placed(), c.want);
        // Only a map with no tint or sky of its own gets the day-night cycle.
        EXPECT_EQ(Atmosphere::outdoor,
                  c.gas == 0 && c.dim == 0.0 && !c.space && c.light[0] == '\0');
        // The carried light hangs under the camera, so placed() cannot show it and it is checked
        // on its own.
        EXPECT_EQ(light.cave_light() != nullptr, std::string(c.light) == "escura");
    }
}

TEST_F(WorldLightTest, CloudCountsAndColoursFollowTheMapArea) {
    auto m = zone("caverna");
    m->gas = 1;
    m->fog = "#336699";
    light.apply(*host, m, camera, ProfileRecord(Json::object()));
    auto* gas = find<GasClouds>("GasVenenoso");
    auto* fog = find<GasClouds>("NevoaDoMapa");
    ASSERT_TRUE(gas && fog);
    EXPECT_EQ(gas->count(), 100);  // 6000 / 60
    // 6000 / 90 is 66.7, cut down to a whole cloud.
    EXPECT_EQ(fog->count(), 66);   // 6000 / 90
    EXPECT_FLOAT_EQ(gas->color().a, GasClouds::DEFAULT_COLOR.a);
    // The last two hex digits, 0x99, are blue: 153 / 255 = 0.6. The map's colour has no alpha, so
    // the layer's own 0.3 applies.
    EXPECT_NEAR(fog->color().b, 0x99 / 255.0, 0.01);
    EXPECT_FLOAT_EQ(fog->color().a, 0.3f);
    // Both layers are seeded from the map's size alike.
    EXPECT_EQ(gas->clouds()[0]->position(), fog->clouds()[0]->position());
    // The weather's fog is made of the same clouds.
    ASSERT_TRUE(Atmosphere::fog_maker);
    // The maker's result is a temporary that lives until the end of this statement, long enough
    // for the cast and the comparison.
    EXPECT_NE(dynamic_cast<GasClouds*>(Atmosphere::fog_maker(10, 10, 3, Color()).get()), nullptr);
}

// Gas and dim together must give one multiplied tint, not two nodes.
TEST_F(WorldLightTest, TintsFoldIntoOneAndASpaceSkyWithoutFogIsWhite) {
    auto m = zone("caverna");
    m->gas = 2;
    m->dim = 0.5;
    m->space = true;
    light.apply(*host, m, camera, ProfileRecord(Json::object()));
    ASSERT_NE(light.tint(), nullptr);
    // Gas gives 0.9 in red and dim 0.5, so 0.45 in all. Blue comes to 0.98 * 0.525 = 0.5145, since
    // dim darkens it slightly less.
    EXPECT_NEAR(light.tint()->color().r, 0.9 * 0.5, 1e-5);
    EXPECT_NEAR(light.tint()->color().b, 0.98 * 0.525, 1e-5);
    auto* sky = find<SpaceBackdrop>("FundoEspacial");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->tint(), Color(1, 1, 1, 1));
}

// The same light node is resized by each update, so the pointer taken once serves the whole test.
TEST_F(WorldLightTest, TheDarkMapLightFollowsTheHeldLight) {
    auto m = zone("caverna");
    m->light = "escura";
    light.apply(*host, m, camera, ProfileRecord(Json::object()));
    Light2D* l = light.cave_light();
    ASSERT_NE(l, nullptr);
    // As a child of the camera it moves along with the view.
    EXPECT_EQ(l->parent(), camera);
    EXPECT_FLOAT_EQ(l->energy(), 1.6f);
    // The 512-px image reaches 256 px times its scale.
    auto lit_tiles = [&] { return 256.0 * l->texture_scale() / WorldLight::TILE; };
    // The base radius of 2 plus half a tile. With 32-px tiles that is a scale of 2.5 * 32 / 256 =
    // 0.3125.
    EXPECT_NEAR(lit_tiles(), 2.5, 1e-5);
    hold(R"({"item_id": "lanterna", "charge_s": 300, "radius": 5})");
    EXPECT_NEAR(lit_tiles(), 5.5, 1e-5);
    // A spent lantern falls back to the base radius although its own is still 5.
    hold(R"({"item_id": "lanterna", "charge_s": 0, "radius": 5})");
    EXPECT_NEAR(lit_tiles(), 2.5, 1e-5);
    // A hostile radius is held to a sane size.
    hold(R"({"charge_s": 9, "radius": 1e300})");
    EXPECT_NEAR(lit_tiles(), WorldLight::MAX_RADIUS + 0.5, 1e-3);
    // Without a base radius in the table the light reaches 2 tiles.
    put_data("shared/data/light.json", "{}");
    // The new table takes effect only once it is loaded, and the update after it then sizes the
    // light.
    GameData::instance().load();
    light.update(ProfileRecord(Json::object()));
    EXPECT_NEAR(lit_tiles(), 2.5, 1e-5);
}

// Places the same two glows at both effect levels. Position and size must agree, and only the way
// they are drawn may differ.
TEST_F(WorldLightTest, GlowsUseTheHaloShaderOrAPlainAdditiveSpriteWhenEffectsAreOff) {
    for (int level : {SceneFx::HIGH, SceneFx::OFF}) {
        SCOPED_TRACE(level);
        // Set before apply() so that the glows are placed under this level.
        SceneFx::set_level(level);
        fresh();
        auto m = zone("caverna");
        m->light = "escura";
        m->glows = {{3, 4}, {10, 2}};
        light.apply(*host, m, camera, ProfileRecord(Json::object()));
        auto* glows = find<Node2D>("Brilhos");
        ASSERT_NE(glows, nullptr);
        ASSERT_EQ(glows->child_count(), 2u);
        auto* s = dynamic_cast<Sprite*>(glows->children()[0].get());
        ASSERT_NE(s, nullptr);
        // The centre of tile (3, 4): 3 * 32 + 16 = 112 and 4 * 32 + 16 = 144.
        EXPECT_EQ(s->position(), Vec2(3 * 32 + 16, 4 * 32 + 16));
        // The 256-px image is scaled to 3.2 tiles across, a scale of 3.2 * 32 / 256 = 0.4.
        EXPECT_NEAR(s->scale().x * 256.0f / 32.0f, 3.2f, 1e-4);
        if (level == SceneFx::OFF) {
            EXPECT_EQ(s->material()->blend(), BlendMode::ADD);
            EXPECT_EQ(s->modulate(), WorldLight::GLOW_TINT);
        } else {
            EXPECT_EQ(s->material()->shader(), "halo");
        }
    }
}

}  // namespace

namespace {

// One sorted list across layers: a higher z draws on top whatever its parent, and at equal z
// the floor layer, added first, draws under the actors.
TEST_F(WorldLightTest, TheSkyHalosRainFlashAndGradeDrawInOneOrderAcrossLayers) {
    // Night makes the halos show, and the storm brings both rain and lightning, so each of those
    // layers has something to draw.
    Atmosphere::force_time = 0.8;
    Atmosphere::force_weather = "storm";
    auto m = zone("cidade");
    m->night_lights = {{5, 5}};
    auto* floor = host->add<Node2D>("Lots");
    auto* floor_mark = floor->add<Node2D>("Mancha");
    floor_mark->set_draw_callback([](CanvasItem& c) { c.draw_rect({0, 0, 8, 8}, Color(1, 0, 0)); });
    auto* actors = host->add<Node2D>("Players");
    auto* actor = actors->add<Node2D>("Ator");
    actor->set_draw_callback([](CanvasItem& c) { c.draw_rect({0, 0, 8, 8}, Color(0, 1, 0)); });
    // The map is not a space map, so apply() adds no sky of its own and this is the only one.
    auto sky = std::make_unique<SpaceBackdrop>();
    sky->setup(20, 20, Color(1, 1, 1, 1));
    // Added last, drawn first.
    host->add_child(std::move(sky));
    light.apply(*host, m, camera, ProfileRecord(Json::object()));
    // A few frames: rain is falling and the first flash has not faded yet.
    for (int i = 0; i < 3; ++i) {
        // The clock and the tree are moved by the same 16 ms, as effects may read either.
        Clock::advance(16);
        SceneTree::instance().step(0.016);
    }
    // Records the draw calls instead of drawing them, so no GL context is needed.
    NullRenderer renderer;
    CanvasFrame frame;
    FrameInfo info;
    info.physical_size = {640, 360};
    info.scale = 1.0f;
    frame.render(SceneTree::instance().root(), renderer, info);
    const auto& r = renderer.records();
    ASSERT_FALSE(r.empty());
    std::vector<int> zs;
    for (const auto& rec : r)
        zs.push_back(rec.z);
    // Equal neighbours are allowed, so this checks z alone. The order within one z is checked at
    // the end.
    EXPECT_TRUE(std::is_sorted(zs.begin(), zs.end()));
    EXPECT_EQ(zs.front(), SpaceBackdrop::Z);
    EXPECT_EQ(zs.back(), ScreenGrade::Z);
    for (int z : {Atmosphere::HALO_Z, Atmosphere::RAIN_Z, Atmosphere::FLASH_Z})
        EXPECT_NE(std::find(zs.begin(), zs.end(), z), zs.end()) << z;
    // Finds the first record drawn by that node, or -1 if it drew nothing.
    auto index_of = [&](const void* src) {
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i].source == src) return int(i);
        return -1;
    };
    // Needed before the comparison below, where a -1 for a mark never drawn would pass as
    // "earlier".
    ASSERT_GE(index_of(floor_mark), 0);
    EXPECT_LT(index_of(floor_mark), index_of(actor));
    // TearDown does not touch these two statics, so the forced night and storm are lifted here.
    Atmosphere::force_time = -1.0;
    Atmosphere::force_weather = "-";
}

}  // namespace
