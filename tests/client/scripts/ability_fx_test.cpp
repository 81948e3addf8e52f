// What an ability's effect record draws: the strip first, then the style, then the generic
// shape, with the big flash and the small ally auras; the shapes' sizes, the volley's targets
// and pacing, and the bounds put on what a record may ask for.
#include "client/scripts/ability_fx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/scripts/ability_styles.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

class AbilityFxTest : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        // One strip of the fx art exists: "zap.png", four frames.
        picture("fx/zap.png", 64, 16);
        GameData::instance().load();
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
        AbilityStyles::trace() = [this](std::string_view r) { ran.emplace_back(r); };
        Random::shared().seed(3);
    }
    void TearDown() override {
        AbilityStyles::trace() = nullptr;
        CharArtFixture::TearDown();
    }
    void play(const Json& fx, const std::vector<Vec2>& targets = {},
              const std::vector<Vec2>& allies = {}) {
        AbilityFx::play(layer, fx, FROM, CENTER, targets, allies, ground);
    }
    template <class T>
    std::vector<T*> of() const {
        std::vector<T*> out;
        for (const auto& c : layer->children())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion())
                out.push_back(t);
        return out;
    }
    void clear() {
        for (const auto& c : layer->children())
            c->queue_free();
        loop->frame(1);
        ran.clear();
    }
    // The largest radius a node's discs and rings reach at its end.
    static float reach(FxNode* n) {
        n->set_t(1.0f);
        float most = 0.0f;
        for (const DrawCommand& d : n->commands())
            if (d.kind == DrawKind::ELLIPSE || d.kind == DrawKind::ARC)
                most = std::max(most, d.b.x);
        return most;
    }

    static constexpr Vec2 FROM{100, 100};
    static constexpr Vec2 CENTER{240, 100};
    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
    std::vector<std::string> ran;
};

}  // namespace

TEST_F(AbilityFxTest, TheStripComesFirstThenTheStyleThenTheTypeThenTheFlash) {
    struct Case {
        const char* what;
        Json fx;
        std::vector<std::string> routines;
    };
    const std::vector<Case> cases{
        {"nothing to draw", Json{{"color", "#ff0000"}}, {}},
        {"nothing but big", Json{{"big", 1}}, {"_flash"}},
        {"big is exactly 1", Json{{"big", 2}, {"type", "beam"}}, {"_beam"}},
        {"strip and ring", Json{{"strip", "zap.png"}, {"type", "ring"}}, {"strip", "_ring"}},
        {"strip only",
         Json{{"strip", "zap.png"}, {"strip_only", true}, {"type", "ring"}},
         {"strip"}},
        {"strip only, big",
         Json{{"strip", "zap.png"}, {"strip_only", true}, {"type", "ring"}, {"big", 1}},
         {"strip", "_flash"}},
        {"strip art missing",
         Json{{"strip", "nope.png"}, {"strip_only", true}, {"type", "ring"}},
         {"_ring"}},
        {"strip and style",
         Json{{"strip", "zap.png"}, {"style", "rage"}, {"type", "ring"}},
         {"strip", "rage", "_rage"}},
        {"style wins over type", Json{{"style", "rage"}, {"type", "ring"}}, {"rage", "_rage"}},
        {"style then flash", Json{{"style", "rage"}, {"big", 1}}, {"rage", "_rage", "_flash"}},
        {"unknown style", Json{{"style", "fireball"}, {"type", "ring"}}, {"_ring"}},
        {"style in another case", Json{{"style", "Rage"}, {"type", "aura"}}, {"_aura"}},
        {"unknown type", Json{{"type", "Ring"}, {"big", 1}}, {"_flash"}},
        {"type then flash", Json{{"type", "burst"}, {"big", 1}}, {"_burst", "_flash"}},
        {"cloud", Json{{"type", "cloud"}}, {"_cloud"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.fx);
        EXPECT_EQ(ran, c.routines);
        clear();
    }
    // No layer, or an empty record, draws nothing at all.
    AbilityFx::play(nullptr, Json{{"type", "ring"}, {"big", 1}}, FROM, CENTER, {}, {});
    play(Json::object());
    play(Json::array({1, 2}));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(layer->children().empty());
}

TEST_F(AbilityFxTest, AStripPlaysAtEachSpotOfItsPlaceLiftedAndAimed) {
    const std::vector<Vec2> three{{200, 40}, {200, 140}, {200, 240}};
    const std::vector<Vec2> two_allies{{50, 50}, {60, 60}};
    struct Case {
        const char* at;
        std::vector<Vec2> targets;
        std::vector<Vec2> allies;
        std::vector<Vec2> spots;
    };
    for (const Case& c : std::vector<Case>{{"target", three, {}, three},
                                           {"target", {}, {}, {CENTER}},
                                           {"center", three, {}, {CENTER}},
                                           {"allies", {}, two_allies, two_allies},
                                           {"allies", three, {}, {FROM}},
                                           {"caster", three, two_allies, {FROM}},
                                           {"elsewhere", three, two_allies, {FROM}}}) {
        SCOPED_TRACE(c.at);
        play(Json{{"strip", "zap.png"}, {"strip_at", c.at}, {"strip_only", true}, {"strip_y", -12}},
             c.targets, c.allies);
        const auto strips = of<Sprite>();
        ASSERT_EQ(strips.size(), c.spots.size());
        for (size_t k = 0; k < strips.size(); ++k) {
            EXPECT_EQ(strips[k]->position(), c.spots[k] + Vec2(0, -12));
            EXPECT_EQ(strips[k]->z_index(), 7);
            EXPECT_FLOAT_EQ(strips[k]->rotation(), 0.0f);
        }
        clear();
    }
    // Aimed: turned along the line from the caster to the centre, at the record's z.
    play(Json{{"strip", "zap.png"},
              {"strip_at", "center"},
              {"strip_aim", true},
              {"strip_z", 9},
              {"strip_only", true}});
    AbilityFx::play(layer, Json{{"strip", "zap.png"}, {"strip_aim", true}, {"strip_only", true}},
                    FROM, FROM + Vec2(0, 50), {}, {});
    const auto strips = of<Sprite>();
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0]->z_index(), 9);
    EXPECT_FLOAT_EQ(strips[0]->rotation(), 0.0f);
    EXPECT_NEAR(strips[1]->rotation(), 1.5708f, 1e-3f);
}

TEST_F(AbilityFxTest, AVolleyTakesTheTargetsInTurnSpreadOverSixTenthsOfASecond) {
    const std::vector<Vec2> two{{300, 60}, {300, 200}};
    play(Json{{"type", "shot"}, {"count", 3}}, two);
    // Tracer and impact of each shot, in order: the impact lands near its target.
    const auto nodes = of<FxNode>();
    ASSERT_EQ(nodes.size(), 6u);
    const std::vector<Vec2> aims{two[0], two[1], two[0]};
    for (size_t k = 0; k < 3; ++k) {
        FxNode* tracer = nodes[2 * k];
        FxNode* impact = nodes[2 * k + 1];
        EXPECT_EQ(tracer->position(), FROM);
        const Vec2 off = impact->position() - aims[k];
        EXPECT_TRUE(off.x >= -5 && off.x <= 5 && off.y >= -8 && off.y <= 2)
            << k << ": " << off.x << "," << off.y;
    }
    // Shot k leaves after 0.2 k s; each impact shows 0.14 s after its tracer. A node that
    // ended is gone, so each is looked at through its lifetime.
    std::vector<std::weak_ptr<void>> lives;
    for (FxNode* n : nodes)
        lives.push_back(n->lifetime().watch());
    auto shown = [&](size_t k) { return !lives[k].expired() && nodes[k]->is_visible(); };
    struct Step {
        int64_t ms;
        std::vector<size_t> shown;
        std::vector<size_t> hidden;
    };
    int64_t now = 0;
    for (const Step& s : std::vector<Step>{
             {10, {0}, {1, 2, 4}}, {150, {1}, {2}}, {210, {2}, {4}}, {410, {4}, {}}}) {
        loop->run_for(s.ms - now, 5);
        now = s.ms;
        SCOPED_TRACE(now);
        for (size_t k : s.shown)
            EXPECT_TRUE(shown(k)) << "node " << k;
        for (size_t k : s.hidden)
            EXPECT_FALSE(shown(k)) << "node " << k;
    }
    clear();
    // No targets: every shot flies to the centre; a count of 0 or less fires none.
    play(Json{{"type", "shot"}, {"count", 2}});
    for (FxNode* n : of<FxNode>()) {
        if (n->position() != FROM) {
            EXPECT_LE(n->position().distance_to(CENTER), 9.5f);
        }
    }
    clear();
    play(Json{{"type", "shot"}, {"count", 0}});
    play(Json{{"type", "shot"}, {"count", -3}});
    EXPECT_TRUE(ran.empty());
}

TEST_F(AbilityFxTest, ShapesTakeTheirSizesAndSmallAreasAreRaisedToTheirLeast) {
    struct Case {
        Json fx;
        float radius;
    };
    for (const Case& c : std::vector<Case>{
             {Json{{"type", "burst"}, {"radius", 0.5}}, 25.6f},
             {Json{{"type", "burst"}, {"radius", 2}}, 64.0f},
             {Json{{"type", "cloud"}, {"radius", 0.5}}, 32.0f},
             {Json{{"type", "cloud"}, {"radius", 3}}, 96.0f},
             {Json{{"type", "ring"}}, 32.0f},
             {Json{{"type", "ring"}, {"radius", 3}}, 96.0f},
             // A radius from outside is held to eight tiles before it sizes anything.
             {Json{{"type", "ring"}, {"radius", 1e12}}, 256.0f},
             {Json{{"type", "ring"}, {"radius", "wide"}}, 32.0f},
         }) {
        SCOPED_TRACE(c.fx.dump());
        play(c.fx);
        const auto nodes = of<FxNode>();
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_NEAR(reach(nodes[0]), c.radius, 1e-3f);
        clear();
    }
    // Counts and lists from outside are cut before they drive loops.
    play(Json{{"type", "shot"}, {"count", 1e12}});
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "_shot"), AbilityFx::MAX_SHOTS);
    clear();
    play(Json{{"type", "slash"}}, std::vector<Vec2>(500, Vec2(10, 10)));
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "_slash"), int64_t(AbilityFx::MAX_POINTS));
}

TEST_F(AbilityFxTest, HealsGoOverTheAlliesOrTheCasterAndRingsGiveOtherAlliesSmallAuras) {
    const std::vector<Vec2> allies{FROM, {300, 300}, {320, 320}};
    auto count = [this](const char* r) { return std::count(ran.begin(), ran.end(), r); };
    // A ring that heals, without allies, draws no crosses; the heal type uses the caster.
    play(Json{{"type", "ring"}, {"heal", 1}});
    EXPECT_EQ(ran, std::vector<std::string>{"_ring"});
    clear();
    play(Json{{"type", "heal"}});
    EXPECT_EQ(ran, std::vector<std::string>{"_heal"});
    const auto crosses = of<FxNode>();
    ASSERT_EQ(crosses.size(), 4u);
    for (FxNode* n : crosses)
        EXPECT_LE(n->position().distance_to(FROM), 11.0f);
    clear();
    play(Json{{"type", "ring"}, {"heal", 1}}, {}, allies);
    EXPECT_EQ(count("_heal"), 3);
    // The caster among the allies gets no small aura; every other ally does, for 0.6 s.
    EXPECT_EQ(count("_aura"), 2);
    std::vector<Vec2> auras;
    for (FxNode* n : of<FxNode>())
        if (n->position() == allies[1] + Vec2(0, -6) || n->position() == allies[2] + Vec2(0, -6))
            auras.push_back(n->position());
    EXPECT_EQ(auras.size(), 2u);
    clear();
    play(Json{{"type", "aura"}}, {}, allies);
    EXPECT_EQ(count("_aura"), 3);
    clear();
    // Neither a missing type nor another shape gives allies auras.
    play(Json{{"type", "heal"}, {"big", 1}}, {}, allies);
    EXPECT_EQ(count("_aura"), 0);
    play(Json{{"big", 1}}, {}, allies);
    EXPECT_EQ(count("_aura"), 0);
}
