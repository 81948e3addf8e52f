// The world screen's guidance against the stand-in's city: the closing guide of the tutorial
// and what its closing sends, the story's spoken lines as a dialogue, the marks the server
// gives the city's NPCs, and the arrow that points a character without a profession at the
// city guide.
#include "client/scenes/world/world_guidance.h"

#include <gtest/gtest.h>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scenes/world/npc_marks.h"
#include "client/scenes/world/npc_view.h"
#include "client/ui/guide_arrow.h"
#include "client/ui/house_guide.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

class WorldGuidanceTest : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }
    WorldGuidance* guidance() { return w->guidance(); }
    // The NPC_ACTION bodies the server received so far.
    std::vector<Json> npc_actions() {
        std::vector<Json> out;
        for (const auto& d : server->received_match_data())
            if (d.op_code == op("NPC_ACTION"))
                out.push_back(JsonIo::parse_object(d.data).value_or(Json::object()));
        return out;
    }
    NpcView* view_of_kind(const std::string& kind) {
        for (const auto& [id, view] : w->npc_views())
            if (view->info().kind == kind) return view;
        return nullptr;
    }
    static std::string mark_of(NpcView* view) {
        return view && view->mark() ? view->mark()->text() : "";
    }
    void push_tutorial(Json record) {
        Net& net = Net::instance();
        net.tutorial = record;
        net.tutorial_changed.emit(record);
    }
};

TEST_F(WorldGuidanceTest, ClosingTheClosingGuideSendsTheTutorialFinishOnce) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(guidance(), nullptr);
    push_tutorial(Json{{"finish", 1}, {"line", "Até logo, marujo."}});
    HouseGuide* guide = guidance()->finishing();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->title()->text(), "Capitão da Ilha");
    EXPECT_EQ(guide->text()->text(), "Até logo, marujo.");
    // The attributes guide follows the captain's words.
    EXPECT_GE(guide->page_count(), 2u);
    // A repeated record does not open a second guide.
    push_tutorial(Json{{"finish", 1}, {"line", "Até logo, marujo."}});
    EXPECT_EQ(guidance()->finishing(), guide);

    guide->_on_close();
    EXPECT_EQ(guidance()->finishing(), nullptr);
    settle(300);
    const auto sent = npc_actions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Json{{"npc_id", ""}, {"action", "tutorial_finish"}, {"arg", ""}}));
}

TEST_F(WorldGuidanceTest, CityMarksComeFromTheServerAndTheArrowLeadsASurvivorToTheGuide) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    settle(500);
    loop.frame();
    NpcView* guide =
        w->npc_views().count("cidade_guia") ? w->npc_views().at("cidade_guia") : nullptr;
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(mark_of(guide), "!");
    EXPECT_EQ(mark_of(w->npc_views().at("cidade_banqueiro")), "");
    ASSERT_NE(guidance()->arrow(), nullptr);
    EXPECT_EQ(guidance()->arrow()->target(), guide);

    // A failed reply leaves the marks; a later one without the guide takes its mark away.
    server->on_rpc("npc_marks", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok":false,"error":"x"})");
    });
    guidance()->refresh_npc_marks();
    settle(300);
    EXPECT_EQ(mark_of(guide), "!");
    server->on_rpc("npc_marks", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok":true,"marks":{"cidade_banqueiro":"?"}})");
    });
    const int64_t before = guidance()->marks()->calls();
    guidance()->refresh_npc_marks();
    settle(300);
    EXPECT_EQ(guidance()->marks()->calls(), before + 1);
    EXPECT_EQ(mark_of(guide), "");
    EXPECT_EQ(mark_of(w->npc_views().at("cidade_banqueiro")), "?");
}

TEST_F(WorldGuidanceTest, SpokenLinesOpenADialogueThatANewOneReplaces) {
    enter_world(10000);
    ASSERT_FALSE(HasFatalFailure());
    Net& net = Net::instance();
    net.story = Json{{"step", 0}};
    net.story_lines.emit(Json::array({Json::array({"narrador", "Oi, {name}."})}));
    HouseGuide* first = guidance()->story_talk();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text()->text(), "Oi, Ana.");
    net.story_lines.emit(Json::array({Json::array({"narrador", "De novo."})}));
    ASSERT_NE(guidance()->story_talk(), nullptr);
    EXPECT_NE(guidance()->story_talk(), first);
    EXPECT_EQ(guidance()->story_talk()->text()->text(), "De novo.");
    // Nothing to say opens nothing.
    HouseGuide* open = guidance()->story_talk();
    net.story_lines.emit(Json::array({Json("x")}));
    EXPECT_EQ(guidance()->story_talk(), open);
}

class IslandGuidanceTest : public WorldGuidanceTest {
  protected:
    void before_install() override {
        WorldGuidanceTest::before_install();
        ASSERT_TRUE(local.characters().set_start_zone("ilha_tutorial"));
    }
};

TEST_F(IslandGuidanceTest, TheFirstStepCallsTheInstructorWithMarkArrowAndCentreLine) {
    enter_world(10000, [] { return !Net::instance().tutorial.empty(); });
    ASSERT_FALSE(HasFatalFailure());
    settle(300);
    loop.frame();
    if (HouseGuide* p = guidance()->presentation()) p->_on_close();
    loop.frame();
    NpcView* instructor = view_of_kind("instrutor_ilha");
    ASSERT_NE(instructor, nullptr);
    EXPECT_EQ(mark_of(instructor), "!");
    EXPECT_EQ(guidance()->arrow()->target(), instructor);
    ASSERT_TRUE(guidance()->box()->center()->is_visible());
    EXPECT_EQ(guidance()->box()->center()->text(),
              Lang::instance().t("Fale com o Capitão da Ilha"));
    // No call for marks on the island.
    EXPECT_EQ(guidance()->marks()->calls(), 0);

    // A talk step asks with "?"; any other step takes the mark and the arrow away.
    push_tutorial(Json{{"id", "t_falar"}, {"step", 2}, {"kind", "talk"}});
    EXPECT_EQ(mark_of(instructor), "?");
    EXPECT_EQ(guidance()->arrow()->target(), instructor);
    push_tutorial(Json{{"id", "t_treinar"}, {"step", 3}, {"kind", "kill"}});
    EXPECT_EQ(mark_of(instructor), "");
    EXPECT_EQ(guidance()->arrow()->target(), nullptr);
    // The step just left shows on the done line.
    EXPECT_TRUE(guidance()->box()->done_row()->is_visible());
}

}  // namespace
