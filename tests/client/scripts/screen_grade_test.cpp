// The colour mood of a place: which grade a zone gets (zone prefix, biome, band), the shader
// parameters per level, and the rectangle it covers.
#include "client/scripts/screen_grade.h"

#include <gtest/gtest.h>

#include "client/scripts/scene_fx.h"
#include "client/scripts/zone_map.h"
#include "engine/render/material.h"
#include "engine/scene/camera_2d.h"
#include "tests/client/scripts/sound_fixture.h"

namespace {

// The zones list the short prefix before the longer one, so an id starting with ruinas_fundo
// matches both. An empty record appears once under zones and once under biomes because the two
// behave differently. The last band holds a text where a number belongs and a number too large for
// a float.
constexpr const char* ATMOSPHERE = R"({"grading": {
  "zones": {
    "ruinas": {"tint": "#ff0000", "sat": 0.8},
    "ruinas_fundo": {"tint": "#00ff00", "contrast": 1.3},
    "vazia": {}
  },
  "biomes": {
    "floresta": {"tint": "#f0fff0", "sat": 1.05, "haze": 0.1},
    "caverna": {}
  },
  "bands": {
    "vermelha": {"tint": "#ffe0d8", "vignette": 0.25, "haze": 0.4},
    "estranha": {"sat": "muito", "contrast": 1e300}
  }
}})";

class ScreenGradeTest : public SoundFixture {
  protected:
    // The base set-up comes first because it creates the data root that put_data writes to, and
    // the file must be there before load reads it. The 640 x 360 viewport is the basis of the
    // rectangle numbers in the camera test.
    void SetUp() override {
        SoundFixture::SetUp();
        put_data("shared/data/atmosphere.json", ATMOSPHERE);
        GameData::instance().load();
        SceneFx::reset();
        SceneFx::set_level(SceneFx::HIGH);
        Camera2D::set_viewport_size({640, 360});
    }
    // Nodes, effect level and stored setting are shared by the whole process, so they are cleared
    // here. The base goes last, since it drops the game data and deletes the data root.
    void TearDown() override {
        SceneTree::instance().reset();
        SceneFx::reset();
        Vfs::instance().remove_user(SceneFx::CFG);
        SoundFixture::TearDown();
    }
    static std::shared_ptr<ZoneMap> zone(std::string id, std::string biome) {
        auto m = std::make_shared<ZoneMap>();
        m->id = std::move(id);
        m->biome = std::move(biome);
        return m;
    }
    // A missing tint, or one that is not a colour, comes back as black. Each expected tint has a
    // channel well above 0, so that fallback cannot pass the comparison.
    static Color tint_of(const ScreenGrade& g) {
        const Material::Param* p = g.material()->param("tint");
        return p && std::holds_alternative<Color>(*p) ? std::get<Color>(*p) : Color(0, 0, 0, 0);
    }
};

TEST_F(ScreenGradeTest, TheGradeComesFromTheZoneThenTheBiomeThenTheBand) {
    struct Case {
        const char* id;
        const char* biome;
        const char* band;
        // When this is false no grade may be made, and the tint of the row is not read.
        bool made;
        Color tint;
    };
    const Case cases[] = {
        // The later of two matching prefixes wins.
        {"ruinas_fundo_2", "floresta", "vermelha", true, {0, 1, 0}},
        {"ruinas_1", "floresta", "vermelha", true, {1, 0, 0}},
        // An empty zone grade falls through to the biome.
        {"vazia_1", "floresta", "", true, Color::from_hex("#f0fff0")},
        {"campo", "floresta", "vermelha", true, Color::from_hex("#f0fff0")},
        // A biome listed with an empty grade gives none, even with a graded band.
        {"gruta", "caverna", "vermelha", false, {}},
        {"campo", "deserto", "vermelha", true, Color::from_hex("#ffe0d8")},
        {"campo", "deserto", "", false, {}},
        {"campo", "deserto", "azul", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.biome + " " + c.band);
        auto g = ScreenGrade::create(zone(c.id, c.biome), c.band);
        // Checks both directions: a grade where none belongs fails just as a missing one does.
        ASSERT_EQ(g != nullptr, c.made);
        if (!g) continue;
        EXPECT_EQ(g->name(), "CorDoLugar");
        EXPECT_EQ(g->z_index(), ScreenGrade::Z);
        ASSERT_TRUE(g->material());
        EXPECT_EQ(g->material()->shader(), "screen_grade");
        const Color t = tint_of(*g);
        // The tolerance is finer than one step of an 8-bit channel, 1/255 or about 0.0039.
        EXPECT_NEAR(t.r, c.tint.r, 1e-3);
        EXPECT_NEAR(t.g, c.tint.g, 1e-3);
        EXPECT_NEAR(t.b, c.tint.b, 1e-3);
    }
    // Without a zone there is no grade, even though this band has one of its own.
    EXPECT_EQ(ScreenGrade::create(nullptr, "vermelha"), nullptr);
}

TEST_F(ScreenGradeTest, ParametersTakeDefaultsAndHazeOnlyOnHigh) {
    struct Case {
        int level;
        const char* id;
        const char* band;
        float sat, contrast, vignette, haze;
    };
    // The biome used below has no entry, so the values come from the zone or the band alone. The
    // second and third rows differ just in level: haze drops from 0.4 to 0 while the vignette
    // stays at 0.25.
    const Case cases[] = {
        {SceneFx::HIGH, "ruinas_fundo", "", 1.0f, 1.3f, 0.0f, 0.0f},
        {SceneFx::HIGH, "campo", "vermelha", 1.0f, 1.0f, 0.25f, 0.4f},
        {SceneFx::LOW, "campo", "vermelha", 1.0f, 1.0f, 0.25f, 0.0f},
        // Values of the wrong kind fall back; absurd ones are held in range.
        {SceneFx::HIGH, "campo", "estranha", 1.0f, 16.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.band + " level " + std::to_string(c.level));
        SceneFx::set_level(c.level);
        auto g = ScreenGrade::create(zone(c.id, "deserto"), c.band);
        ASSERT_TRUE(g);
        const Material& m = *g->material();
        // The fallback of -1 is no expected value, so a parameter that was never set fails here.
        EXPECT_FLOAT_EQ(m.param_float("sat", -1), c.sat);
        EXPECT_FLOAT_EQ(m.param_float("contrast", -1), c.contrast);
        EXPECT_FLOAT_EQ(m.param_float("vignette", -1), c.vignette);
        EXPECT_FLOAT_EQ(m.param_float("haze", -1), c.haze);
    }
    // This zone got a red grade at the high level in the test above, so the null comes from the
    // level.
    SceneFx::set_level(SceneFx::OFF);
    EXPECT_EQ(ScreenGrade::create(zone("ruinas_1", "floresta"), "vermelha"), nullptr);
}

TEST_F(ScreenGradeTest, ItCoversTheCameraViewWithAMarginAndNothingWithoutACamera) {
    Node* root = SceneTree::instance().root();
    auto* g = static_cast<ScreenGrade*>(
        root->add_child(ScreenGrade::create(zone("campo", "floresta"), "")));
    // A frame is run so that the node has had its chance to draw before the empty list is checked.
    loop.frame(16);
    EXPECT_TRUE(g->commands().empty());

    auto* cam = root->add<Camera2D>();
    cam->set_position({1000, 500});
    cam->set_zoom({2, 2});
    cam->make_current();
    loop.frame(16);
    // Zoom 2 halves the 640 x 360 viewport to a view of 320 x 180 around the camera. With 8 more
    // on each side the rectangle starts at (832, 402) and measures 336 x 196.
    const Rect2 r = ScreenGrade::cover_rect();
    EXPECT_EQ(r.position, Vec2(1000 - 160 - 8, 500 - 90 - 8));
    EXPECT_EQ(r.size, Vec2(320 + 16, 180 + 16));
    EXPECT_EQ(g->commands().size(), 1u);

    // The view follows the camera every frame.
    cam->set_position({0, 0});
    loop.frame(16);
    EXPECT_EQ(ScreenGrade::cover_rect().position, Vec2(-168, -98));
}

}  // namespace
