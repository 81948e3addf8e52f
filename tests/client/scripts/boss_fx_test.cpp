// Boss skills with and without art: the seconds each one answers, the pieces whose counts
// follow from their inputs, the sheet cut and its lazily read timing table, the whole-number
// scale, the floor warnings and the freeze's frame rate, and pushed values that would divide by
// zero or loop for ever.
#include "client/scripts/boss_fx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "client/scripts/boss_marks.h"
#include "client/scripts/boss_strips.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/fx_sparks.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/render/draw_command.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

const Vec2 FROM(320, 320);
const Vec2 CENTER(448, 352);

class BossFxTest : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        GameData::instance().load();
        BossStrips::reset();
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
        BossFx::trace() = [this](std::string_view r) { ran.emplace_back(r); };
        Random::shared().seed(3);
    }
    void TearDown() override {
        Camera2D::set_viewport_size({640, 360});
        BossFx::trace() = nullptr;
        BossStrips::reset();
        CharArtFixture::TearDown();
    }
    template <class T>
    static std::vector<T*> of(Node* parent) {
        std::vector<T*> out;
        for (const auto& c : parent->children())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion())
                out.push_back(t);
        return out;
    }
    int count(std::string_view piece) const {
        return static_cast<int>(std::count(ran.begin(), ran.end(), std::string(piece)));
    }
    // Runs the frames of `ms` and answers when sprites first showed, in ms after the start.
    std::vector<int64_t> sprites_during(int64_t ms) {
        std::vector<int64_t> at;
        size_t before = 0;
        for (int64_t t = 0; t <= ms; t += 10) {
            const size_t now = of<Sprite>(layer).size();
            for (size_t k = before; k < now; ++k)
                at.push_back(t);
            before = now;
            loop->frame(10);
        }
        return at;
    }
    void strip(std::string_view name, int w, int h) {
        picture("fx/" + std::string(name) + ".png", w, h);
    }

    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
    std::vector<std::string> ran;
};

TEST_F(BossFxTest, EverySkillDrawsWithoutArtAndAnswersItsSeconds) {
    struct Case {
        const char* id;
        double seconds;
    };
    // FROM to CENTER is 132 px: the scythe wave travels its shortest 0.3 s and answers half.
    const Case cases[] = {
        {"mordida_pesada", 0.12},
        {"rajada_bolhas", 0.67},
        {"rajada_fogo", 0.3},
        {"chuva_fogo", 0.45},
        {"inferno_general", 0.3},
        {"pisada_forte", 0.15},
        {"explosao_escuridao", 0.25},
        {"lanca_chamas", 0.0},
        {"onda_foice", 0.15},
        {"misseis", 0.62},
        {"nuvem_toxica", 0.25},
        {"chuva_acida", 0.55},
        {"investida_venenosa", 0.15},
        {"broca_perfurante", 0.15},
        {"teia", 0.3},
        {"bote_sombras", 0.2},
        {"pele_pedra", 0.15},
        {"desabamento", 0.5},
        {"prensa_hidraulica", 0.2},
        {"rajada_fuzil", 0.0},
        {"granadas_nevoa", 0.55},
        {"investida_escudo", 0.15},
        {"tres_sopros", 0.5},
        {"fenda_outro_lado", 0.25},
    };
    ASSERT_EQ(std::size(cases), BossFx::SKILLS.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ran.clear();
        const size_t before = layer->children().size();
        EXPECT_NEAR(BossFx::play(layer, ground, c.id, FROM, CENTER, 1, {CENTER}), c.seconds, 1e-9);
        loop->frame(16);
        // Something shows at once or is on its way (a delay, a painter, sparks).
        EXPECT_TRUE(!ran.empty() || layer->children().size() > before);
    }
    // Everything ends and frees itself.
    for (int k = 0; k < 700; ++k)
        loop->frame(16);
    EXPECT_TRUE(of<FxNode>(layer).empty());
    EXPECT_TRUE(of<FxNode>(ground).empty());
}

TEST_F(BossFxTest, UnknownSkillsAndMissingLayersDrawNothing) {
    EXPECT_EQ(BossFx::play(layer, ground, "danca_da_chuva", FROM, CENTER, 1, {}), 0.0);
    EXPECT_EQ(BossFx::play(layer, ground, "", FROM, CENTER, 1, {}), 0.0);
    EXPECT_EQ(BossFx::play(nullptr, ground, "misseis", FROM, CENTER, 1, {}), 0.0);
    loop->frame(16);
    EXPECT_TRUE(layer->children().empty());
    EXPECT_TRUE(ground->children().empty());
    // Without a floor layer the floor pieces are left out and the rest is drawn.
    EXPECT_EQ(BossFx::_glob(layer, nullptr, FROM, CENTER, 2.0, 0.0, 2), 0);
    EXPECT_EQ(BossFx::warn(nullptr, CENTER, 2, 1000), nullptr);
    EXPECT_EQ(BossFx::warn_line(nullptr, {1, 1}, {3, 3}, 0, 1000), nullptr);
    EXPECT_EQ(BossFx::warn_cone(nullptr, FROM, CENTER, 3, 1000), nullptr);
}

TEST_F(BossFxTest, BitesAndPouncesWithoutTargetsStillAnswerTheirTime) {
    EXPECT_DOUBLE_EQ(BossFx::play(layer, ground, "mordida_pesada", FROM, CENTER, 1, {}), 0.12);
    EXPECT_DOUBLE_EQ(BossFx::play(layer, ground, "bote_sombras", FROM, CENTER, 1, {}), 0.2);
}

TEST_F(BossFxTest, ScytheWaveTimeFollowsItsDistanceOrItsStrip) {
    // Drawn: travel clamped to 0.3..0.75 s, half of it answered.
    EXPECT_NEAR(BossFx::_scythe_wave(layer, {0, 0}, {130, 0}, Color(1, 1, 1)), 0.15, 1e-9);
    EXPECT_NEAR(BossFx::_scythe_wave(layer, {0, 0}, {650, 0}, Color(1, 1, 1)), 0.375, 1e-9);
    EXPECT_NEAR(BossFx::_scythe_wave(layer, {0, 0}, {2000, 0}, Color(1, 1, 1)), 0.375, 1e-9);
    BossFx::Opts opts;
    opts.end = FROM + Vec2(900, 0);
    EXPECT_NEAR(BossFx::play(layer, ground, "onda_foice", FROM, CENTER, 1, {}, 0, opts), 0.375,
                1e-9);
    // With its strip: 180 px a second, within 0.1..0.6 s.
    strip("boss_onda_foice", 64, 32);
    struct Case {
        float dist;
        double seconds;
    };
    for (const Case c : {Case{90, 0.5}, Case{9, 0.1}, Case{900, 0.6}}) {
        opts.end = FROM + Vec2(c.dist, 0);
        EXPECT_NEAR(BossFx::play(layer, ground, "onda_foice", FROM, CENTER, 1, {}, 0, opts),
                    c.seconds, 1e-6)
            << c.dist;
    }
}

TEST_F(BossFxTest, SpraysGlobsAndCracksCountFromTheirInputs) {
    // A tracer every 0.12 s over the spray's time.
    EXPECT_EQ(BossFx::_bullet_spray(layer, FROM, CENTER, 64, 0.6), 5);
    EXPECT_EQ(BossFx::_bullet_spray(layer, FROM, CENTER, 64, 0.12), 1);
    // Six blobs and six more per tile of radius.
    EXPECT_EQ(BossFx::_glob(layer, ground, FROM, CENTER, 1.0, 0.0, 0), 6);
    EXPECT_EQ(BossFx::_glob(layer, ground, FROM, CENTER, 1.0, 0.0, 2), 18);
    // A pushed radius past the widest blast is held there.
    EXPECT_EQ(BossFx::_glob(layer, ground, FROM, CENTER, 1.0, 0.0, 1000), 6 + 6 * 8);
    // A short press still lays four spark points; a far one is held.
    EXPECT_EQ(BossFx::_press_wave(layer, ground, FROM, FROM + Vec2(40, 0)), 4);
    EXPECT_EQ(BossFx::_press_wave(layer, ground, FROM, FROM + Vec2(160, 0)), 10);
    EXPECT_EQ(BossFx::_press_wave(layer, ground, FROM, FROM + Vec2(1e7f, 0)), 64);
}

TEST_F(BossFxTest, RifleBurstPlaysItsStripOnceASecond) {
    strip("boss_rajada_fuzil", 96, 32);
    EXPECT_EQ(BossFx::play(layer, ground, "rajada_fuzil", FROM, CENTER, 2, {}, 2.5), 0.0);
    const std::vector<int64_t> at = sprites_during(2300);
    ASSERT_EQ(at.size(), 3u) << ::testing::PrintToString(at);
    EXPECT_LE(at[0], 20);
    EXPECT_NEAR(static_cast<double>(at[1]), 1000, 30);
    EXPECT_NEAR(static_cast<double>(at[2]), 2000, 30);
}

TEST_F(BossFxTest, ThreeBreathsTakeTheirElementsInTurn) {
    struct Case {
        std::vector<std::string> els;
        std::vector<int64_t> rs;
        std::vector<std::string> strips;
    };
    // Each element has its own strip, so the strips shown name the element of each point.
    for (const char* name : {"boss_quimera_fogo", "boss_quimera_veneno", "boss_gelo"})
        strip(name, 32, 32);
    const auto name_of = [](const Sprite* s) -> std::string {
        for (const char* name : {"boss_quimera_fogo", "boss_quimera_veneno", "boss_gelo"})
            if (s->texture() == GameData::instance().art("fx", std::string(name) + ".png"))
                return name;
        return "?";
    };
    const std::vector<Vec2> two{CENTER, CENTER + Vec2(64, 0)};
    const Case cases[] = {
        // No list and an empty one both take fire, poison, ice.
        {{}, {}, {"boss_quimera_fogo", "boss_quimera_veneno"}},
        {{"gelo"}, {}, {"boss_gelo", "boss_gelo"}},
        {{"veneno", "fogo"}, {1}, {"boss_quimera_veneno", "boss_quimera_fogo"}},
        {{"raio"}, {}, {"boss_gelo", "boss_gelo"}},
    };
    for (const Case& c : cases) {
        for (const auto& n : layer->children())
            n->queue_free();
        loop->frame(1);
        BossFx::Opts opts;
        opts.centers = two;
        opts.els = c.els;
        opts.rs = c.rs;
        EXPECT_DOUBLE_EQ(BossFx::play(layer, ground, "tres_sopros", FROM, CENTER, 1, {}, 0, opts),
                         0.5);
        // The two strips never overlap, so a sprite new since the last frame is the next one.
        std::vector<std::string> shown;
        std::vector<Sprite*> last;
        for (int t = 0; t < 70; ++t) {
            const std::vector<Sprite*> now = of<Sprite>(layer);
            for (const Sprite* s : now)
                if (std::find(last.begin(), last.end(), s) == last.end())
                    shown.push_back(name_of(s));
            last = now;
            loop->frame(10);
        }
        EXPECT_EQ(shown, c.strips);
    }
}

TEST_F(BossFxTest, PushedValuesThatWouldDivideByZeroOrRunAwayAreSafe) {
    BossFx::Opts opts;
    opts.els = {};
    opts.centers = {FROM};
    // The boss on its own target point: the bubbles, breaths and press have no direction.
    for (const char* id : {"rajada_bolhas", "tres_sopros", "prensa_hidraulica", "lanca_chamas",
                           "onda_foice", "rajada_fuzil"}) {
        const double s = BossFx::play(layer, ground, id, FROM, FROM, 1, {FROM}, 0, opts);
        EXPECT_TRUE(std::isfinite(s)) << id;
    }
    EXPECT_EQ(BossFx::normal({0, 0}), Vec2(1, 0));
    // A huge radius, linger and list are held before they size anything.
    opts.centers.assign(1000, CENTER);
    opts.rs.assign(1000, 1'000'000);
    EXPECT_DOUBLE_EQ(
        BossFx::play(layer, ground, "desabamento", FROM, CENTER, 1'000'000, {}, 1e9, opts), 0.5);
    EXPECT_DOUBLE_EQ(
        BossFx::play(layer, ground, "granadas_nevoa", FROM, CENTER, -5, {}, -1.0, opts), 0.55);
    for (int k = 0; k < 60; ++k)
        loop->frame(16);
    for (FxNode* n : of<FxNode>(layer)) {
        for (const DrawCommand& c : n->commands())
            for (Vec2 p : c.points)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST_F(BossFxTest, WholeNumberScaleIsNeverBelowOne) {
    struct Case {
        float r, px, k;
    };
    for (const Case c : {Case{16, 50, 1}, Case{100, 50, 2}, Case{75, 50, 2}, Case{74, 50, 1},
                         Case{0, 50, 1}, Case{320, 62, 5}, Case{10, 0, 1}}) {
        EXPECT_FLOAT_EQ(BossFx::_k(c.r, c.px), c.k) << c.r << " / " << c.px;
    }
}

TEST_F(BossFxTest, SheetsAreCutByTheirTableEntryOrAsOneRow) {
    struct Case {
        std::optional<BossStrips::Entry> entry;
        int w, h;
        BossStrips::Layout cut;
    };
    const Case cases[] = {
        {std::nullopt, 96, 32, {32, 3, 1, 3}},
        {BossStrips::Entry{5, 3}, 96, 64, {32, 3, 2, 5}},
        // More frames than the sheet has cells plays the cells it has.
        {BossStrips::Entry{40, 4}, 128, 64, {32, 4, 2, 8}},
        {BossStrips::Entry{1, 1}, 48, 48, {48, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const BossStrips::Layout got = BossStrips::layout_of(c.entry, c.w, c.h);
        EXPECT_EQ(got.side, c.cut.side);
        EXPECT_EQ(got.columns, c.cut.columns);
        EXPECT_EQ(got.rows, c.cut.rows);
        EXPECT_EQ(got.frames, c.cut.frames);
    }
}

TEST_F(BossFxTest, TimingTableIsReadWhenFirstNeededAndAgainAfterAFailure) {
    strip("boss_fenda", 128, 64);
    // Nothing is read before a strip with art plays.
    EXPECT_FALSE(BossFx::_fx(layer, "boss_sem_arte", FROM));
    EXPECT_EQ(BossStrips::reads(), 0);
    // A missing file: one row, and the next strip tries again.
    EXPECT_TRUE(BossFx::_fx(layer, "boss_fenda", FROM));
    EXPECT_EQ(BossStrips::reads(), 1);
    write_file("client/assets/fx/boss_fx.json", "[1, 2]");
    EXPECT_TRUE(BossFx::_fx(layer, "boss_fenda", FROM));
    EXPECT_EQ(BossStrips::reads(), 2);
    EXPECT_FALSE(BossStrips::entry("boss_fenda"));
    write_file("client/assets/fx/boss_fx.json",
               R"({"boss_fenda": [6, 4], "boss_mau": [-1, 4], "boss_texto": "x"})");
    EXPECT_TRUE(BossFx::_fx(layer, "boss_fenda", FROM, 10));
    const int reads = BossStrips::reads();
    ASSERT_TRUE(BossStrips::entry("boss_fenda"));
    EXPECT_EQ(BossStrips::entry("boss_fenda")->frames, 6);
    EXPECT_FALSE(BossStrips::entry("boss_mau"));
    EXPECT_FALSE(BossStrips::entry("boss_texto"));
    // Kept for the run once it holds something.
    EXPECT_TRUE(BossFx::_fx(layer, "boss_fenda", FROM));
    EXPECT_EQ(BossStrips::reads(), reads);
    // The sheet of the last strip: a grid of 4 x 2, six frames at 10 a second, gone after 0.6 s.
    loop->frame(1);
    std::vector<Sprite*> sprites = of<Sprite>(layer);
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(sprites.back()->hframes(), 4);
    EXPECT_EQ(sprites.back()->vframes(), 2);
}

TEST_F(BossFxTest, FreezePlaysTheIceForTheFreezesLength) {
    EXPECT_NEAR(BossFx::freeze_fps(2000), 12.0, 1e-9);
    EXPECT_NEAR(BossFx::freeze_fps(300), 57.0, 1e-9);
    EXPECT_NEAR(BossFx::freeze_fps(-50), 57.0, 1e-9);
    // Without its art: a burst of ice sparks.
    BossFx::freeze(layer, FROM, 1000);
    EXPECT_EQ(of<FxSparks>(layer).size(), 1u);
    EXPECT_TRUE(of<Sprite>(layer).empty());
    strip("boss_quimera_gelo", 64, 32);
    BossFx::freeze(layer, FROM, 300);
    loop->frame(1);
    ASSERT_EQ(of<Sprite>(layer).size(), 1u);
    for (int k = 0; k < 3; ++k)
        loop->frame(10);
    // Two frames at 57 a second: about 35 ms in all.
    loop->frame(20);
    EXPECT_TRUE(of<Sprite>(layer).empty());
}

// ---- Warnings ---------------------------------------------------------------------------------

int lines_of(FxNode* n) {
    int lines = 0;
    for (const DrawCommand& c : n->commands())
        lines += c.kind == DrawKind::LINE;
    return lines;
}

TEST_F(BossFxTest, SquareWarningHasAGridLinePerInnerTileEdge) {
    struct Case {
        int64_t r;
        int lines;
    };
    // Two lines (one each way) per inner edge; a pushed radius is held to 32. The screen
    // holds the widest square whole.
    Camera2D::set_viewport_size({4096, 4096});
    ground->set_position({1200, 1200});
    for (const Case c : {Case{0, 0}, Case{2, 8}, Case{1'000'000, 128}, Case{-3, 0}}) {
        FxNode* n = BossFx::warn(ground, CENTER, c.r, 1000);
        ASSERT_NE(n, nullptr);
        loop->frame(16);
        EXPECT_EQ(lines_of(n), c.lines) << c.r;
    }
}

TEST_F(BossFxTest, WidestWarningsDrawOnlyWhatTheScreenShows) {
    // The 640×360 screen over the zone's corner, with a tile's margin: the widest band and
    // square reach far past it. What lies beyond is left out; the rest is drawn as before,
    // in order, each band tile lit by its place in the whole band.
    const Rect2 seen({-32, -32}, {704, 424});
    const std::vector<Vec2i> tiles = BossMarks::line_tiles({5, 5}, {25, 13}, 32);
    FxNode* band = BossFx::warn_line(ground, {5, 5}, {25, 13}, 32, 1000);
    FxNode* square = BossFx::warn(ground, CENTER, 32, 1000);
    ASSERT_TRUE(band && square);
    // Far enough into the band's life that the lit front crosses the screen.
    loop->run_for(24 * 16);
    const float t = band->t();
    const size_t lit =
        static_cast<size_t>(std::ceil(static_cast<float>(tiles.size()) * std::min(1.0f, 1.5f * t)));
    std::vector<Rect2> want;
    std::vector<float> want_alpha;
    for (size_t k = 0; k < tiles.size(); ++k) {
        const Rect2 cell({tiles[k].x * 32.0f, tiles[k].y * 32.0f}, {32, 32});
        if (!seen.intersects(cell)) continue;
        want.push_back(cell);
        want_alpha.push_back((k < lit ? 0.28f : 0.12f) * BossMarks::blink(t));
    }
    std::vector<Rect2> fills, edges;
    std::vector<float> alphas;
    for (const DrawCommand& c : band->commands()) {
        ASSERT_EQ(c.kind, DrawKind::RECT);
        (c.filled ? fills : edges).push_back(c.rect);
        if (c.filled) alphas.push_back(c.color.a);
    }
    EXPECT_EQ(fills, want);
    EXPECT_EQ(edges, want);
    ASSERT_EQ(alphas.size(), want_alpha.size());
    for (size_t k = 0; k < alphas.size(); ++k)
        EXPECT_NEAR(alphas[k], want_alpha[k], 1e-6) << k;
    EXPECT_TRUE(std::count(want_alpha.begin(), want_alpha.end(), want_alpha.front()) <
                static_cast<long>(want_alpha.size()))
        << "the lit front should cross the screen";

    // The square's grid: the lines on the screen, and no others.
    const float half = 32.5f * 32.0f;
    int want_lines = 0;
    for (int k = 1; k <= 64; ++k) {
        const float at = -half + 32.0f * static_cast<float>(k);
        want_lines += CENTER.x + at >= seen.position.x && CENTER.x + at <= seen.end().x;
        want_lines += CENTER.y + at >= seen.position.y && CENTER.y + at <= seen.end().y;
    }
    EXPECT_EQ(lines_of(square), want_lines);
    EXPECT_LT(want_lines, 64);
}

TEST_F(BossFxTest, BandWarningMarksItsTilesInOrderEachOnce) {
    using T = std::vector<Vec2i>;
    EXPECT_EQ(BossMarks::line_tiles({10, 10}, {13, 11}, 0), (T{{11, 10}, {12, 11}, {13, 11}}));
    // The boss's own tile only when the line ends there.
    EXPECT_EQ(BossMarks::line_tiles({10, 10}, {10, 10}, 0), (T{{10, 10}}));
    // A path replaces the line.
    EXPECT_EQ(BossMarks::line_tiles({0, 0}, {9, 9}, 0, {{4, 4}, {4, 5}}), (T{{4, 4}, {4, 5}}));
    // Each middle tile with its neighbours, x outer and y inner, overlaps once.
    const T wide = BossMarks::line_tiles({10, 10}, {13, 11}, 1);
    EXPECT_EQ(wide.size(), 9u + 5u + 3u);
    EXPECT_EQ((T(wide.begin(), wide.begin() + 4)), (T{{10, 9}, {10, 10}, {10, 11}, {11, 9}}));
    // A huge width or a far end tile is held.
    EXPECT_EQ(BossMarks::line_tiles({0, 0}, {0, 0}, 1'000'000).size(), 65u * 65u);
    EXPECT_EQ(BossMarks::line_tiles({0, 0}, {2'000'000'000, 0}, 0).size(), BossMarks::MAX_PATH);
    // A long band at the widest width marks no more than the widest square.
    EXPECT_EQ(BossMarks::line_tiles({0, 0}, {120, 0}, 32).size(), 65u * 65u);
    // A pushed path may leap across the whole map and come back: each tile still once, in
    // the order first reached, and no wrap-around at the ends of the coordinate range.
    constexpr int FAR = 2'147'483'000;
    const T leaps =
        BossMarks::line_tiles({0, 0}, {0, 0}, 1, {{-FAR, -FAR}, {FAR, FAR}, {-FAR, -FAR}});
    ASSERT_EQ(leaps.size(), 18u);
    EXPECT_EQ(leaps.front(), (Vec2i{-FAR - 1, -FAR - 1}));
    EXPECT_EQ(leaps[9], (Vec2i{FAR - 1, FAR - 1}));
    EXPECT_EQ(leaps.back(), (Vec2i{FAR + 1, FAR + 1}));
}

TEST_F(BossFxTest, WarningsBlinkAndEndOnTheirTime) {
    // Four pulses over any life.
    EXPECT_NEAR(BossMarks::blink(0.0f), 0.55f, 1e-6);
    EXPECT_NEAR(BossMarks::blink(0.125f), 1.0f, 1e-6);
    EXPECT_NEAR(BossMarks::blink(0.25f), 0.55f, 1e-5);
    FxNode* cone = BossFx::warn_cone(ground, FROM, FROM, 3, 500);
    ASSERT_NE(cone, nullptr);
    loop->frame(16);
    // With no direction it opens toward the east: the arc's middle point lies east of the apex.
    const DrawCommand& fill = cone->commands().front();
    ASSERT_EQ(fill.points.size(), 14u);
    EXPECT_NEAR(fill.points[7].x, 3.5f * 32.0f, 1e-3);
    EXPECT_NEAR(fill.points[7].y, 0.0f, 1e-3);
    for (int k = 0; k < 32; ++k)
        loop->frame(16);
    EXPECT_TRUE(of<FxNode>(ground).empty());
}

}  // namespace
