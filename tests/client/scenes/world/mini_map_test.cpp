// The HUD's mini map on the recording canvas: the window under the fog, the marks, the taps and
// the hover, the goal, the zoom steps and their preference, the round variant's coordinates.
#include "client/scenes/world/mini_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "client/scripts/exploration.h"
#include "client/scripts/zone_map.h"
#include "engine/io/settings.h"
#include "tests/client/scenes/screen_fixture.h"

namespace {

constexpr Color NPC_DOT = Color::from_rgba8(0x5a, 0xa0, 0xe0);

// A base picture whose every pixel tells its own tile.
uint32_t tile_colour(int x, int y) {
    return uint32_t(x) | (uint32_t(y) << 8) | (100u << 16) | (255u << 24);
}
constexpr uint32_t OPAQUE_BLACK = 0xff000000u;

std::shared_ptr<ZoneMap> zone(int w, int h, std::string id = "z") {
    auto map = std::make_shared<ZoneMap>();
    map->id = std::move(id);
    map->width = w;
    map->height = h;
    return map;
}

class MiniMapTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        MiniMap::set_base_source([](const ZoneMap& m) {
            auto img = std::make_shared<Image>(m.width, m.height);
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < m.width; ++x)
                    img->set_rgba8(x, y, tile_colour(x, y));
            return std::shared_ptr<const Image>(img);
        });
    }
    void TearDown() override {
        MiniMap::set_base_source(nullptr);
        ScreenFixture::TearDown();
    }

    MiniMap* make(Vec2 size = {120, 90}, Vec2 at = {100, 50}) {
        mini = SceneTree::instance().root()->add<MiniMap>();
        mini->set_theme(UiKit::theme());
        mini->set_position(at);
        mini->set_size(size);
        mini->tile_pressed.connect([this](Vec2i t) { pressed.push_back(t); });
        ui.update_layout();
        return mini;
    }
    void frame() {
        loop.frame();
        ui.update_layout();
    }
    std::vector<DrawCommand> drawn(DrawKind kind) {
        std::vector<DrawCommand> out;
        for (const auto& c : mini->commands())
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    std::vector<DrawCommand> discs(Color colour) {
        std::vector<DrawCommand> out;
        for (const auto& c : drawn(DrawKind::ELLIPSE))
            if (c.color == colour) out.push_back(c);
        return out;
    }
    // The screen point of the mini map's centre shifted by whole tiles at the current zoom.
    Vec2 screen_point(Vec2i tiles) const {
        const float px = MiniMap::ZOOMS[size_t(mini->zoom_index())];
        return mini->screen_rect().position + mini->size() / 2 +
               Vec2{float(tiles.x), float(tiles.y)} * px;
    }
    // The screen point at the centre of a tile's square in the drawn window.
    Vec2 drawn_tile_centre(Vec2i t) {
        const Rect2 window = drawn(DrawKind::TEXTURE_RECT).at(0).rect;
        const float px = window.size.x / float(mini->window_cells().x);
        const Vec2i rel = t - mini->window_origin();
        return mini->screen_rect().position + window.position +
               Vec2{float(rel.x) + 0.5f, float(rel.y) + 0.5f} * px;
    }
    std::string coordinates_text() {
        auto s = drawn(DrawKind::STRING);
        return s.empty() ? "<none>" : s.back().text;
    }

    MiniMap* mini = nullptr;
    std::vector<Vec2i> pressed;
};

}  // namespace

TEST_F(MiniMapTest, TheWindowShowsOnlySeenCellsOfTheZone) {
    auto map = zone(40, 30);
    auto fog = std::make_shared<Exploration>("z", 40, 30, "");
    fog->reveal({10, 10});
    for (bool with_fog : {true, false}) {
        SCOPED_TRACE(with_fog);
        make();
        mini->set_zone(map, with_fog ? fog : nullptr);
        mini->set_me({10, 10});
        frame();
        const Image& w = mini->window_image();
        // The visible tiles (40 x 30 at 3 px per tile) and 8 more on every side.
        ASSERT_EQ(w.size(), Vec2i(56, 46));
        ASSERT_EQ(mini->window_origin(), Vec2i(10 - 28, 10 - 23));
        int shown = 0;
        for (int y = 0; y < w.height(); ++y) {
            for (int x = 0; x < w.width(); ++x) {
                const Vec2i t = mini->window_origin() + Vec2i{x, y};
                const bool in_zone = t.x >= 0 && t.y >= 0 && t.x < 40 && t.y < 30;
                const bool visible = in_zone && (!with_fog || fog->is_seen(t.x, t.y));
                ASSERT_EQ(w.get_rgba8(x, y), visible ? tile_colour(t.x, t.y) : OPAQUE_BLACK)
                    << t.x << "," << t.y;
                shown += visible;
            }
        }
        // The fog's window lies whole inside the zone here; without fog the part of the zone in
        // the window (columns 0 to 37, every row).
        EXPECT_EQ(shown, with_fog ? 257 : (10 + 28) * 30);
        mini->queue_free();
        frame();
    }
}

TEST_F(MiniMapTest, MarksShowOnlyOnSeenTilesInView) {
    auto map = zone(60, 40, "z");
    map->npcs.push_back({{12, 10}, "a"});  // seen
    map->npcs.push_back({{30, 10}, "b"});  // in view, unseen
    map->npcs.push_back({{59, 39}, "c"});  // out of view
    auto fog = std::make_shared<Exploration>("z", 60, 40, "");
    fog->reveal({10, 10});
    make();
    mini->set_zone(map, fog);
    mini->set_me({10, 10});
    frame();
    const auto dots = discs(NPC_DOT);
    ASSERT_EQ(dots.size(), 1u);
    // The NPC two tiles right of the player is drawn two tiles right of the centre.
    const float px = 3.0f;
    EXPECT_NEAR(dots[0].a.x, 60 + 2 * px, 0.51f);
    EXPECT_NEAR(dots[0].a.y, 45, 0.51f);
    EXPECT_FLOAT_EQ(dots[0].b.x, std::max(1.5f, px * 0.7f));

    // Exits: only the one whose centre tile is seen draws its marker.
    for (auto [rect, seen] : std::initializer_list<std::pair<Rect2i, bool>>{
             {{8, 8, 2, 2}, true}, {{30, 4, 2, 2}, false}}) {
        map->portals.clear();
        map->portals.push_back({rect, "z2"});
        frame();
        EXPECT_EQ(drawn(DrawKind::POLYGON).empty(), !seen) << rect.x;
    }
    // Without an exploration every cell counts as seen.
    mini->set_zone(map, nullptr);
    frame();
    EXPECT_EQ(discs(NPC_DOT).size(), 2u);
    EXPECT_FALSE(drawn(DrawKind::POLYGON).empty());
}

TEST_F(MiniMapTest, ServiceSignsStandOnSeenBuildings) {
    Image sign(4, 4);
    sign.fill(Color(1, 0, 0, 1));
    const auto tmp = std::filesystem::temp_directory_path() / "veldrun-mini-map-sign.png";
    ASSERT_TRUE(sign.save_png(tmp.string()));
    write_file("client/assets/house/placa_enfermaria.png", Vfs::read_file(tmp).value_or(""));
    std::filesystem::remove(tmp);

    auto map = zone(60, 40);
    map->buildings.push_back({{10, 12, 4, 2}, "Enfermaria", "hospital"});  // centre (12, 13), seen
    map->buildings.push_back({{28, 10, 4, 4}, "Enfermaria 2", "hospital"});  // centre unseen
    map->buildings.push_back({{8, 6, 2, 2}, "Casa", ""});                    // no service
    map->buildings.push_back({{6, 8, 2, 2}, "Banco", "banco"});              // no sign
    auto fog = std::make_shared<Exploration>("z", 60, 40, "");
    fog->reveal({10, 10});
    make();
    mini->set_zone(map, fog);
    mini->set_me({10, 10});
    frame();
    const auto textures = drawn(DrawKind::TEXTURE_RECT);
    ASSERT_EQ(textures.size(), 2u);  // the window, then the one sign
    const Rect2 r = textures[1].rect;
    // 15 px square (5 tiles at 3 px per tile, within 12 to 22) centred on the centre tile.
    EXPECT_FLOAT_EQ(r.size.x, 15);
    EXPECT_FLOAT_EQ(r.size.y, 15);
    EXPECT_NEAR(r.position.x + 7.5f, 60 + 2 * 3.0f, 0.51f);
    EXPECT_NEAR(r.position.y + 7.5f, 45 + 3 * 3.0f, 0.51f);
    // The side stays within its bounds at the extreme zooms.
    for (auto [step, side] : std::initializer_list<std::pair<int, float>>{{+4, 22}, {-9, 12}}) {
        mini->zoom(step);
        frame();
        const auto t = drawn(DrawKind::TEXTURE_RECT);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_FLOAT_EQ(t[1].rect.size.x, side);
    }
}

TEST_F(MiniMapTest, ATapOnASeenTileAsksToWalkThere) {
    auto map = zone(80, 60);
    auto fog = std::make_shared<Exploration>("z", 80, 60, "");
    fog->reveal({40, 30});
    make();
    mini->set_zone(map, fog);
    mini->set_me({40, 30});
    for (int index : {9, 7, 5, 2, 0}) {
        SCOPED_TRACE(index);
        mini->zoom(index - mini->zoom_index());
        ASSERT_EQ(mini->zoom_index(), index);
        frame();
        // The player's tile is drawn within half a pixel of the centre.
        const Vec2 me_at = drawn_tile_centre({40, 30}) - mini->screen_rect().position;
        EXPECT_NEAR(me_at.x, 60, 0.5f);
        EXPECT_NEAR(me_at.y, 45, 0.5f);
        // Offsets that stay on the 120 x 90 mini map even at 12 px per tile.
        for (Vec2i d : {Vec2i{0, 0}, Vec2i{3, -2}, Vec2i{-4, 3}, Vec2i{1, 1}}) {
            pressed.clear();
            UiTester::click_at(drawn_tile_centre(Vec2i(40, 30) + d));
            ASSERT_EQ(pressed.size(), 1u) << d.x << "," << d.y;
            EXPECT_EQ(pressed[0], Vec2i(40, 30) + d);
        }
    }
    // Tiles beyond the reveal window are unseen: taps on them emit nothing.
    mini->zoom(+5);
    frame();
    pressed.clear();
    UiTester::click_at(screen_point({0, 7}));
    UiTester::click_at(screen_point({-4, -8}));
    UiTester::click_at(screen_point({11, 0}));
    EXPECT_TRUE(pressed.empty());
}

TEST_F(MiniMapTest, TapsOutsideTheZoneEmitNothingAndHoverSkipsTheFog) {
    auto map = zone(20, 20);
    auto fog = std::make_shared<Exploration>("z", 20, 20, "");
    fog->reveal({0, 0});
    make();
    mini->set_zone(map, fog);
    mini->set_me({0, 0});
    frame();
    EXPECT_EQ(coordinates_text(), "x: 0 - y: 0");
    UiTester::click_at(screen_point({-1, 0}));
    UiTester::click_at(screen_point({0, -1}));
    EXPECT_TRUE(pressed.empty());
    UiTester::click_at(screen_point({2, 3}));
    EXPECT_EQ(pressed, std::vector<Vec2i>{Vec2i(2, 3)});
    // Hovering an unseen tile still names it, in gold.
    UiTester::move_to(screen_point({1, 9}));
    frame();
    EXPECT_EQ(mini->hover(), Vec2i(1, 9));
    EXPECT_FALSE(fog->is_seen(1, 9));
    EXPECT_EQ(coordinates_text(), "x: 1 - y: 9");
    EXPECT_EQ(drawn(DrawKind::STRING).back().color, UiKit::GOLD);
    // Outside the zone there is nothing to name, so the player's own tile shows; off the mini
    // map neither.
    UiTester::move_to(screen_point({-2, 0}));
    frame();
    EXPECT_EQ(mini->hover(), Vec2i(-1, -1));
    EXPECT_EQ(coordinates_text(), "x: 0 - y: 0");
    EXPECT_EQ(drawn(DrawKind::STRING).back().color, UiKit::TEXT);
    UiTester::move_to(screen_point({1, 9}));
    frame();
    UiTester::move_to({2, 2});
    frame();
    EXPECT_EQ(mini->hover(), Vec2i(-1, -1));
}

TEST_F(MiniMapTest, TheGoalShowsUntilReachedOrANewZone) {
    auto map = zone(40, 30);
    make();
    mini->set_zone(map, nullptr);
    mini->set_me({10, 10});
    frame();
    auto white_lines = [&] {
        size_t n = 0;
        for (const auto& c : drawn(DrawKind::LINE))
            n += c.color == Color(1, 1, 1, 1);
        return n;
    };
    EXPECT_EQ(white_lines(), 0u);
    mini->set_goal({13, 12});
    frame();
    EXPECT_EQ(white_lines(), 2u);
    mini->set_me({11, 10});  // on the way: still shown
    frame();
    EXPECT_EQ(mini->goal(), Vec2i(13, 12));
    mini->set_me({13, 12});
    frame();
    EXPECT_EQ(mini->goal(), Vec2i(-1, -1));
    EXPECT_EQ(white_lines(), 0u);

    mini->set_goal({5, 5});
    mini->set_zone(map, nullptr);
    EXPECT_EQ(mini->goal(), Vec2i(-1, -1));
    mini->set_goal({5, 5});
    mini->set_goal({-1, -1});
    frame();
    EXPECT_EQ(white_lines(), 0u);
}

TEST_F(MiniMapTest, TheZoomStepIsClampedAndSavedWithTheOtherPreferences) {
    {
        Settings prefs;
        prefs.set("jogo", "idioma", Json("en"));
        prefs.set("tutoriais", "bolsa", Json(true));
        ASSERT_TRUE(prefs.save(Lang::SAVE));
    }
    make();
    EXPECT_EQ(mini->zoom_index(), 5);  // no saved step: 3 px per tile
    for (int i = 0; i < 12; ++i)
        mini->zoom(+1);
    EXPECT_EQ(mini->zoom_index(), 9);
    Settings saved;
    ASSERT_TRUE(saved.load(Lang::SAVE));
    EXPECT_EQ(saved.get_int("jogo", "zoom_minimapa", -1), 9);
    EXPECT_EQ(saved.get_text("jogo", "idioma"), "en");
    EXPECT_TRUE(saved.get_bool("tutoriais", "bolsa"));
    for (int i = 0; i < 15; ++i)
        mini->zoom(-1);
    EXPECT_EQ(mini->zoom_index(), 0);
    ASSERT_TRUE(saved.load(Lang::SAVE));
    EXPECT_EQ(saved.get_int("jogo", "zoom_minimapa", -1), 0);

    // The wheel steps it too.
    ui.feed(InputEvent::mouse_wheel(mini->screen_rect().position + Vec2{5, 5}, {0, 1}));
    EXPECT_EQ(mini->zoom_index(), 1);
    ui.feed(InputEvent::mouse_wheel(mini->screen_rect().position + Vec2{5, 5}, {0, -1}));
    EXPECT_EQ(mini->zoom_index(), 0);
}

TEST_F(MiniMapTest, ASavedStepIsReadBackClamped) {
    struct Case {
        const char* file;
        int zoom;
    };
    for (auto c : std::initializer_list<Case>{
             {"[\"jogo\"]\n\"zoom_minimapa\" = 7\n", 7},
             {"[\"jogo\"]\n\"zoom_minimapa\" = 42\n", 9},
             {"[\"jogo\"]\n\"zoom_minimapa\" = -3\n", 0},
             {"[\"jogo\"]\n\"zoom_minimapa\" = \"perto\"\n", 5},
             {"[\"jogo\"]\n\"idioma\" = \"pt\"\n", 5},
             {"not a settings file", 5},
         }) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Vfs::instance().write_user(Lang::SAVE, c.file));
        MiniMap m;
        EXPECT_EQ(m.zoom_index(), c.zoom);
    }
    ASSERT_TRUE(Vfs::instance().remove_user(Lang::SAVE));
    MiniMap none;
    EXPECT_EQ(none.zoom_index(), 5);
}

TEST_F(MiniMapTest, TheWindowIsRebuiltWhenThePlayerStraysOrEveryHalfSecond) {
    auto map = zone(200, 200);
    make();
    mini->set_zone(map, nullptr);
    mini->set_me({100, 100});
    frame();
    const Vec2i origin = mini->window_origin();
    auto texture_x = [&] { return drawn(DrawKind::TEXTURE_RECT).at(0).rect.position.x; };
    const float x0 = texture_x();
    // Up to 6 tiles away the window slides under the fixed centre.
    mini->set_me({106, 100});
    frame();
    EXPECT_EQ(mini->window_origin(), origin);
    EXPECT_FLOAT_EQ(texture_x(), x0 - 6 * 3.0f);
    mini->set_me({106, 94});
    frame();
    EXPECT_EQ(mini->window_origin(), origin);
    // The 7th tile builds at the next frame, centred on the player again.
    mini->set_me({107, 100});
    frame();
    EXPECT_EQ(mini->window_origin(), origin + Vec2i(7, 0));
    EXPECT_FLOAT_EQ(texture_x(), x0);
    // A short step waits for the periodic build.
    mini->set_me({109, 100});
    frame();
    EXPECT_EQ(mini->window_origin(), origin + Vec2i(7, 0));
    loop.run_for(520);
    ui.update_layout();
    EXPECT_EQ(mini->window_origin(), origin + Vec2i(9, 0));
}

TEST_F(MiniMapTest, NothingIsBuiltWithoutAZoneOrASize) {
    make({0, 0});
    mini->set_zone(zone(10, 10), nullptr);
    frame();
    EXPECT_TRUE(mini->window_image().empty());
    EXPECT_TRUE(drawn(DrawKind::TEXTURE_RECT).empty());
    // Black all over, and taps fall on nothing.
    mini->set_size({60, 60});
    mini->set_zone(nullptr, nullptr);
    frame();
    ASSERT_EQ(drawn(DrawKind::RECT).size(), 1u);
    EXPECT_EQ(drawn(DrawKind::RECT)[0].color, Color(0, 0, 0, 1));
    UiTester::click_at(mini->screen_rect().position + Vec2{30, 30});
    EXPECT_TRUE(pressed.empty());
    // A size and a zone build at the next frame.
    mini->set_zone(zone(10, 10), nullptr);
    frame();
    EXPECT_FALSE(mini->window_image().empty());
}

TEST_F(MiniMapTest, TheRoundVariantCentresItsCoordinatesOrLeavesThemOut) {
    struct Case {
        bool circular;
        float width;
        bool shown;
    };
    for (auto c : std::initializer_list<Case>{{false, 120, true},
                                              {true, 120, false},
                                              {true, 129, false},
                                              {true, 130, true},
                                              {true, 160, true}}) {
        SCOPED_TRACE(std::to_string(c.circular) + " " + std::to_string(c.width));
        make({c.width, 100});
        mini->circular = c.circular;
        mini->set_zone(zone(30, 30), nullptr);
        mini->set_me({4, 5});
        frame();
        const auto strings = drawn(DrawKind::STRING);
        ASSERT_EQ(strings.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(strings[0].text, "x: 4 - y: 5");
            // The backdrop: 2 px around the text, its top 10 px above the baseline.
            const auto rects = drawn(DrawKind::RECT);
            const Rect2 back = rects.back().rect;
            EXPECT_FLOAT_EQ(back.size.y, 12);
            if (c.circular) {
                EXPECT_NEAR(back.position.x + back.size.x / 2, c.width / 2, 0.01);
                EXPECT_NEAR(back.position.y, 0.8f * 100 - 10, 0.01);
            } else {
                EXPECT_NEAR(back.position.x + back.size.x, c.width - 2, 0.01);
                EXPECT_NEAR(back.position.y, 100 - 4 - 10, 0.01);
            }
        }
        mini->queue_free();
        frame();
    }
}

TEST_F(MiniMapTest, TheRoundVariantTakesNoTapsInTheCornersUnderItsFrame) {
    for (bool round : {false, true}) {
        SCOPED_TRACE(round);
        make({100, 100});
        mini->circular = round;
        mini->set_zone(zone(60, 60), nullptr);
        mini->set_me({30, 30});
        frame();
        const Vec2 at = mini->screen_rect().position;
        pressed.clear();
        for (Vec2 corner : {Vec2{3, 3}, Vec2{97, 3}, Vec2{3, 97}, Vec2{97, 97}, Vec2{12, 12}}) {
            UiTester::click_at(at + corner);
            EXPECT_EQ(ui.control_at(at + corner) == mini, !round);
        }
        EXPECT_EQ(pressed.size(), round ? 0u : 5u);
        // Inside the disc, right up to its edge, taps count either way.
        pressed.clear();
        for (Vec2 inside : {Vec2{50, 50}, Vec2{50, 2}, Vec2{2, 50}, Vec2{80, 80}})
            UiTester::click_at(at + inside);
        EXPECT_EQ(pressed.size(), 4u);
        mini->queue_free();
        frame();
    }
}

TEST_F(MiniMapTest, TheDefaultBaseIsTheZonePictureSharedWithTheZoneMap) {
    MiniMap::set_base_source(nullptr);
    // A zone without tile layers is all in the colour of a tile without art.
    auto map = zone(12, 8, "mini_map_plain");
    make();
    mini->set_zone(map, nullptr);
    mini->set_me({6, 4});
    frame();
    const Image& w = mini->window_image();
    ASSERT_FALSE(w.empty());
    const Vec2i o = mini->window_origin();
    const uint32_t no_art = 0xff1f1a1bu;
    for (Vec2i t : {Vec2i{0, 0}, Vec2i{11, 7}, Vec2i{6, 4}})
        EXPECT_EQ(w.get_rgba8(t.x - o.x, t.y - o.y), no_art) << t.x << "," << t.y;
    for (Vec2i t : {Vec2i{-1, 0}, Vec2i{12, 7}, Vec2i{6, 8}})
        EXPECT_EQ(w.get_rgba8(t.x - o.x, t.y - o.y), OPAQUE_BLACK) << t.x << "," << t.y;
}
