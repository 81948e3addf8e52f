// The city guide's welcome against the stand-in's city on the manual clock: the copy's start
// after the pause, its fade, its steps up beside the player and the profession screen it opens;
// the leaving when that screen closes or the character takes a profession; and who is not
// greeted at all.
#include "client/scenes/world/guide_welcome.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "client/core/net.h"
#include "client/scenes/world/npc_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/profession_panel.h"
#include "client/scenes/world/world_guidance.h"
#include "client/scripts/character_sprite.h"
#include "client/scripts/zone_map.h"
#include "client/ui/guide_arrow.h"
#include "client/ui/house_guide.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

const Json TOLD_STORY{{"step", 0}, {"done", 0}, {"kind", "talk"}};

int distance(Vec2i a, Vec2i b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

class GuideWelcomeTest : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }
    // Enters the city; the welcome has started but not yet passed its pause.
    void enter(const Json& story = TOLD_STORY) {
        enter_world(10000);
        ASSERT_FALSE(HasFatalFailure());
        Net::instance().story = story;
        loop.frame();
        ASSERT_NE(welcome(), nullptr);
    }
    GuideWelcome* welcome() { return w->guide_welcome(); }
    NpcView* walker() { return welcome()->walker(); }
    NpcView* real_guide() {
        return w->npc_views().count("cidade_guia") ? w->npc_views().at("cidade_guia") : nullptr;
    }
    GuideArrow* arrow() { return w->guidance()->arrow(); }
    ProfessionPanel* profession_screen() { return dynamic_cast<ProfessionPanel*>(w->shop_panel()); }
    void run_ms(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 10)
            loop.frame(10);
    }
};

TEST_F(GuideWelcomeTest, TheCopyWalksUpBesideThePlayerAndOpensTheProfessionScreen) {
    enter();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(welcome()->welcomed());
    run_ms(1100);
    EXPECT_EQ(walker(), nullptr);
    ASSERT_TRUE(loop.run_until([&] { return walker() != nullptr; }, 300, 10));

    NpcView* copy = walker();
    const Vec2i own = w->_me->tile;
    EXPECT_EQ(copy->info().id, "cidade_guia_recepcao");
    EXPECT_EQ(copy->info().kind, "guia");
    // It appears on one of the start tiles, a few tiles off, and the arrow now points at it.
    const Vec2i appeared{int(copy->position().x) / 32, int(copy->position().y) / 32};
    bool from_offset = false;
    for (Vec2i offset : GuideWelcome::START_OFFSETS)
        from_offset = from_offset || appeared == own + offset;
    EXPECT_TRUE(from_offset) << appeared.x << "," << appeared.y;
    EXPECT_LT(copy->modulate().a, 0.2f);
    ASSERT_NE(copy->figure(), nullptr);
    EXPECT_EQ(copy->figure()->position(), Vec2(0, 0));
    loop.frame();
    EXPECT_EQ(arrow()->target(), copy);
    EXPECT_EQ(w->npc_views().count("cidade_guia_recepcao"), 0u);

    // One tile every 0.3 s, each step one tile closer along the path, never onto the player.
    const int start_gap = distance(appeared, own);
    ASSERT_GE(start_gap, 3);
    run_ms(450);
    EXPECT_FLOAT_EQ(copy->modulate().a, 1.0f);
    Vec2i last = copy->tile;
    int steps = 0;
    while (!profession_screen() && steps < 20) {
        run_ms(300);
        EXPECT_LE(distance(copy->tile, last), 1);
        EXPECT_NE(copy->tile, own);
        last = copy->tile;
        ++steps;
    }
    ProfessionPanel* panel = profession_screen();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->npc_id(), "cidade_guia");
    EXPECT_EQ(distance(copy->tile, own), 1);
    EXPECT_EQ(copy->position(), Vec2(copy->tile.x * 32 + 16.0f, copy->tile.y * 32 + 16.0f));
    EXPECT_GE(steps, start_gap - 2);
    // Turned toward the player.
    const Vec2i to_me = own - copy->tile;
    const std::string toward = to_me.x > 0 ? "e" : to_me.x < 0 ? "w" : to_me.y > 0 ? "s" : "n";
    EXPECT_EQ(copy->figure()->dir, toward);

    // Closing it without a choice: the copy is forgotten at once and the arrow goes back to
    // the real guide, the copy fades after a pause and is freed, and the welcome may run again.
    const std::weak_ptr<void> copy_life = copy->lifetime().watch();
    panel->_on_close();
    EXPECT_EQ(walker(), nullptr);
    EXPECT_FALSE(welcome()->welcomed());
    loop.frame(10);
    EXPECT_EQ(arrow()->target(), real_guide());
    run_ms(700);
    ASSERT_FALSE(copy_life.expired());
    EXPECT_FLOAT_EQ(copy->modulate().a, 1.0f);
    run_ms(400);
    ASSERT_FALSE(copy_life.expired());
    EXPECT_LT(copy->modulate().a, 1.0f);
    run_ms(500);
    EXPECT_TRUE(copy_life.expired());
}

TEST_F(GuideWelcomeTest, TakingAProfessionOnTheWaySendsTheCopyAwayAndOpensNothing) {
    enter();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(loop.run_until([&] { return walker() != nullptr; }, 1500, 10));
    run_ms(320);
    NpcView* copy = walker();
    const std::weak_ptr<void> copy_life = copy->lifetime().watch();
    w->_on_player_act(Json{{"a", "voc"}, {"i", Net::instance().my_i()}, {"v", "cozinheiro"}});
    EXPECT_EQ(walker(), nullptr);
    // The walk ends where it was: no further step while the copy fades away.
    run_ms(300);
    const Vec2i stopped = copy->tile;
    run_ms(600);
    ASSERT_FALSE(copy_life.expired());
    EXPECT_EQ(copy->tile, stopped);
    run_ms(1000);
    EXPECT_TRUE(copy_life.expired());
    EXPECT_EQ(profession_screen(), nullptr);
    // The arrow leaves the copy for what the story asks: a talk with the real guide.
    EXPECT_EQ(arrow()->target(), real_guide());
}

TEST_F(GuideWelcomeTest, WithNoStartTileTheCopyStandsBesideThePlayerWithoutWalking) {
    enter();
    ASSERT_FALSE(HasFatalFailure());
    ZoneMap& map = *w->_map;
    const Vec2i own = w->_me->tile;
    for (Vec2i offset : GuideWelcome::START_OFFSETS) {
        const Vec2i t = own + offset;
        if (map.in_bounds(t)) map.blocked[size_t(t.y) * size_t(map.width) + size_t(t.x)] = 1;
    }
    map.invalidate_paths();
    ASSERT_TRUE(loop.run_until([&] { return walker() != nullptr; }, 1500, 10));
    NpcView* copy = walker();
    const Vec2 east{(own.x + 1) * 32 + 16.0f, own.y * 32 + 16.0f};
    EXPECT_EQ(copy->tile, (own + Vec2i{1, 0}));
    run_ms(600);
    EXPECT_EQ(copy->position(), east);
    ASSERT_NE(profession_screen(), nullptr);
    EXPECT_EQ(copy->figure()->dir, "w");
}

TEST_F(GuideWelcomeTest, AnOpenPresentationHoldsTheCopyBack) {
    enter();
    ASSERT_FALSE(HasFatalFailure());
    w->guidance()->show_presentation(WorldGuidance::CITY_GUIDE);
    HouseGuide* presentation = w->guidance()->presentation();
    ASSERT_NE(presentation, nullptr);
    run_ms(3000);
    EXPECT_EQ(walker(), nullptr);
    presentation->_on_close();
    run_ms(30);
    EXPECT_NE(walker(), nullptr);
}

// Who the welcome passes by: it checks again once its pause is over.
struct Passed {
    const char* name;
    const char* vocation;  // "" keeps the survivor
    Json story;            // what the server has told
};

class GuideWelcomeSkipTest : public GuideWelcomeTest,
                             public ::testing::WithParamInterface<Passed> {};

TEST_P(GuideWelcomeSkipTest, NoCopyComes) {
    enter(GetParam().story);
    ASSERT_FALSE(HasFatalFailure());
    if (*GetParam().vocation) account->character["vocation"] = GetParam().vocation;
    run_ms(5000);
    EXPECT_EQ(walker(), nullptr);
    EXPECT_EQ(profession_screen(), nullptr);
    EXPECT_EQ(w->find_child("Npc_cidade_guia_recepcao"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuideWelcomeSkipTest,
    ::testing::Values(Passed{"WithAProfession", "cozinheiro", TOLD_STORY},
                      Passed{"WithNoStoryTold", "", Json::object()},
                      Passed{"AlreadyOnALaterStep", "", Json{{"step", 1}, {"kind", "find"}}},
                      Passed{"WithTheStoryDone", "", Json{{"step", 0}, {"done", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
