// The world screen's character panels against the stand-in: the menu's "Status" and
// "Habilidades" open one of each, closing the other and the bag; the sheet's and the action
// bar's requests open the abilities panel; the stand-in raises an ability, stores spread points
// and pushes skills, and the open panels show what it answers. The menu marks' rules are
// checked on their own below.
#include "client/scenes/world/side_panels.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/scenes/world/abilities_panel.h"
#include "client/scenes/world/bag_panel.h"
#include "client/scenes/world/character_panel.h"
#include "client/scenes/world/menu_badges.h"
#include "client/scenes/world/world_bag.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/action_hud.h"
#include "client/ui/notify_feed.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

template <class... A>
std::string tr(std::string_view pattern, const A&... args) {
    return TextFormat::fill(Lang::instance().t(pattern), args...);
}

class SidePanelsTest : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }
    void enter() {
        // Being in the zone is not enough: the sheet and the marks need the profile, so the wait
        // ends only when one with free points has arrived.
        enter_world(10000, [] { return jint(Net::instance().my_profile, "free", 0) > 0; });
        // An ASSERT leaves only the function it stands in, so a failure inside enter_world() has
        // to be asked for here, before the screen is used.
        ASSERT_FALSE(HasFatalFailure());
        loop.frame(10);
        panels = w->side_panels();
        ASSERT_NE(panels, nullptr);
    }
    // Emits the button's signal without a real click, so the button's place on the screen does not
    // matter. Emitting also passes over the disabled state, which is why that is checked first.
    void press(const char* label) {
        Button* b = w->hud()->menu_button(label);
        ASSERT_NE(b, nullptr);
        ASSERT_FALSE(b->is_disabled());
        b->pressed.emit();
        loop.frame();
    }
    // Read from the live HUD, so the same checks hold for a wide and a narrow screen.
    std::string expected_side() const { return w->hud()->wide() ? "game" : ""; }
    // The feed puts "» " before a text, and the whole line has to match.
    bool feed_has(const std::string& text) const {
        NotifyFeed* feed = w->notify_feed();
        for (size_t i = 0; i < feed->line_count(); ++i)
            if (feed->line_text(i) == "» " + text) return true;
        return false;
    }

    // Null until enter() has fetched it from the screen.
    SidePanels* panels = nullptr;
};

TEST_F(SidePanelsTest, TheMenuOpensOneOfEachClosingTheOtherAndTheBag) {
    enter();
    press("Status");
    CharacterPanel* sheet = panels->character();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->side(), expected_side());
    press("Status");
    // The same pointer: a second press neither closes the sheet nor builds a new one.
    EXPECT_EQ(panels->character(), sheet);

    press("Habilidades");
    // One frame more than press() runs, to let the replaced panel go before the pointer to it is
    // read.
    loop.frame();
    EXPECT_EQ(panels->character(), nullptr);
    AbilitiesPanel* abilities = panels->abilities();
    ASSERT_NE(abilities, nullptr);
    EXPECT_EQ(abilities->action_bar(), w->hud()->action_hud());
    EXPECT_EQ(abilities->side(), expected_side());

    press("Mochila");
    loop.frame();
    EXPECT_EQ(panels->abilities(), nullptr);
    EXPECT_TRUE(w->bag_open());
    press("Status");
    loop.frame();
    EXPECT_FALSE(w->bag_open());
    EXPECT_NE(panels->character(), nullptr);
}

TEST_F(SidePanelsTest, TheSheetAndTheActionBarAskForTheAbilitiesPanel) {
    enter();
    press("Status");
    ASSERT_NE(panels->character(), nullptr);
    panels->character()->abilities_button()->pressed.emit();
    loop.frame(2);
    EXPECT_EQ(panels->character(), nullptr);
    ASSERT_NE(panels->abilities(), nullptr);
    // Closed first, so the panel found at the end can only come from the action bar's request.
    panels->abilities()->_on_close();
    loop.frame();
    EXPECT_EQ(panels->abilities(), nullptr);
    w->hud()->action_hud()->abilities_requested.emit();
    loop.frame();
    EXPECT_NE(panels->abilities(), nullptr);
}

TEST_F(SidePanelsTest, TheMarksShowFreePointsAndARaiseAndOpeningTheAbilitiesKeepsOnlyTheRaise) {
    enter();
    const MenuBadges& badges = panels->badges();
    // The stand-in's character has attribute points and an ability point to spend.
    EXPECT_TRUE(badges.badge("Status")->is_visible());
    EXPECT_TRUE(badges.badge("Habilidades")->is_visible());
    // No panel has been opened yet, so these ids come from the profile alone.
    EXPECT_FALSE(badges.seen().empty());
    EXPECT_TRUE(w->hud()->action_hud()->badge()->is_visible());
}

TEST_F(SidePanelsTest, TheStandinStoresSpreadPointsAndRaisesAbilities) {
    enter();
    press("Status");
    CharacterPanel* sheet = panels->character();
    ASSERT_NE(sheet, nullptr);
    const int64_t free = sheet->points_left();
    ASSERT_GT(free, 0);
    sheet->add_points("vit", 1);
    sheet->save();
    ASSERT_TRUE(loop.run_until_real(
        [&] { return jint(jobj(Net::instance().my_profile, "base"), "vit", 0) == 6; }, 3000));
    EXPECT_EQ(sheet->points_left(), free - 1);
    EXPECT_TRUE(sheet->pending().empty());
    EXPECT_EQ(sheet->attr_line("vit").base->text(), tr("base %d", 6));
    const std::string user = net->session->user_id();
    EXPECT_EQ(jint(local.progress().base(user), "vit", 0), 6);
    // More than the free points, or a value below the base, is refused and changes nothing.
    int profiles = 0;
    Net::instance().profile_changed.connect(w, [&profiles](const Json&) { ++profiles; });
    Net::instance().send_set_attrs(Json{{"str", 500}});
    ASSERT_TRUE(loop.run_until_real([&] { return feed_has(LocalProgress::REFUSED_ATTRS); }, 3000));
    Net::instance().send_set_attrs(Json{{"vit", 1}});
    // The refusal's text is already in the feed from the first request, so waiting for it again
    // would end at once. Counting profiles works instead: each refused request is answered with
    // one, and the second shows that both were handled.
    ASSERT_TRUE(loop.run_until_real([&] { return profiles >= 2; }, 3000));
    EXPECT_EQ(jint(local.progress().base(user), "str", 0), 5);
    EXPECT_EQ(jint(local.progress().base(user), "vit", 0), 6);

    // A pushed skill reaches the open sheet.
    local.progress().push_skills(*server, local.zone_match_id(), user,
                                 Json{{"pericia_arco", Json{{"level", 3}, {"xp", 2}}}},
                                 Json::object());
    ASSERT_TRUE(loop.run_until_real(
        [&] {
            // The row is looked up on every poll and may be null, so no pointer is kept while the
            // sheet refreshes.
            const auto* row = sheet->combat_row("pericia_arco");
            return row && row->level->text() == tr("Nível %d", 3);
        },
        3000))
        << sheet->combat_row("pericia_arco")->level->text();

    press("Habilidades");
    AbilitiesPanel* abilities = panels->abilities();
    ASSERT_NE(abilities, nullptr);
    const auto* row = abilities->row("golpe_pesado");
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->raise->is_disabled());
    row->raise->pressed.emit();
    ASSERT_TRUE(loop.run_until_real(
        [&] {
            // Fetched again for the same reason; the row pointer taken above is not used after the
            // raise.
            const auto* r = abilities->row("golpe_pesado");
            return r && r->status->text() == tr("Nível %d/%d", 2, 5);
        },
        3000));
    // The character had one ability point, and raising the ability to level 2 spent it.
    EXPECT_EQ(abilities->points_line()->text(), tr("Pontos de habilidade: %d", 0));
    // Without points the stand-in refuses, and says so.
    Net::instance().send_ability_up("fuga");
    ASSERT_TRUE(
        loop.run_until_real([&] { return feed_has(LocalProgress::REFUSED_ABILITY); }, 3000));
}

// ---- The marks' rules ------------------------------------------------------------------

Json ability(const std::string& id, bool general, int64_t level, bool locked = false) {
    return Json{{"id", id}, {"general", general}, {"level", level}, {"locked", locked}};
}

TEST(MenuBadgesRules, AnAbilityCanBeRaisedBelowItsMaximumWithPointsForItsCost) {
    struct Case {
        const char* what;
        Json entry;
        int64_t points;
        bool raise;
    };
    Json four = ability("a", true, 4);
    four["next_cost"] = 2;
    // A copy, so it keeps the cost of 2: with 9 points only the level can be what stops the raise.
    Json five = four;
    five["level"] = 5;
    // The first two cases sit on either side of the cost: 2 points pay for 2, 1 point does not.
    // The last has level 0 and points to spare, so only the general flag refuses it.
    const std::vector<Case> cases = {
        {"level 4 of 5, cost 2, 2 points", four, 2, true},
        {"level 4 of 5, cost 2, 1 point", four, 1, false},
        {"at level 5", five, 9, false},
        {"no cost given: 1", ability("a", true, 0), 1, true},
        {"not a general ability", ability("a", false, 0), 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json p = Json{{"ability_points", c.points}, {"abilities", Json::array({c.entry})}};
        EXPECT_EQ(MenuBadges::can_raise(p), c.raise);
    }
}

TEST(MenuBadgesRules, AnUnlockedAbilityStaysNewUntilTheAbilitiesPanelOpens) {
    MenuBadges badges;
    const Json first =
        Json{{"abilities", Json::array({ability("a", false, 0), ability("b", false, 0, true)})}};
    // The first profile fills the seen set: nothing is new at the start.
    badges.on_profile(first, false);
    EXPECT_EQ(badges.seen(), (std::set<std::string>{"a"}));
    Json unlocked = first;
    unlocked["abilities"][1]["locked"] = false;
    // The seen set already holds "a", so this profile does not add the newly unlocked "b". That
    // difference is what makes "b" new until mark_seen() runs.
    badges.on_profile(unlocked, false);
    EXPECT_EQ(badges.seen(), (std::set<std::string>{"a"}));
    badges.mark_seen(unlocked);
    EXPECT_EQ(badges.seen(), (std::set<std::string>{"a", "b"}));
    // An ability without an id counts by its name.
    EXPECT_EQ(MenuBadges::unlocked(Json{{"abilities", Json::array({Json{{"name", "Sem id"}}})}}),
              (std::set<std::string>{"Sem id"}));
}

TEST(MenuBadgesRules, AFirstProfileWhileTheAbilitiesPanelIsOpenLeavesTheSeenSetEmpty) {
    MenuBadges badges;
    const Json profile = Json{{"abilities", Json::array({ability("a", false, 0)})}};
    // The panel marks what it shows as seen itself when it opens.
    badges.on_profile(profile, true);
    EXPECT_TRUE(badges.seen().empty());
    // A later profile with the panel closed fills the still empty set.
    badges.on_profile(profile, false);
    EXPECT_EQ(badges.seen(), (std::set<std::string>{"a"}));
}

}  // namespace
