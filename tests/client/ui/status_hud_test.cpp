/*
 * Feeds a status display with JSON records and checks the texts, colours and pixel widths that
 * come out. The display keeps what it was told: a new bar width redraws the last stats, and a
 * level badge built later shows the level already received. The data root starts without pictures,
 * so the portrait test writes them one at a time and asks again after each. Sizes and positions
 * are read after a layout pass, since they are out of date before it.
 */
#include "client/ui/status_hud.h"

#include <gtest/gtest.h>

#include "client/ui/notify_feed.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class StatusHudTest : public UiKitFixture {
  protected:
    StatusHudTest() {
        hud->set_anchors_preset(Control::Preset::TOP_LEFT);
        // Equal offsets ask for an empty rectangle at (8, 8), which leaves the size to the
        // display's own minimum.
        hud->set_offsets(8, 8, 8, 8);
    }
    float width_of(Control* c) {
        layout();
        return c->size().x;
    }

    // Member initialisers run after the base fixture is set up and before the constructor body, so
    // the body can already use the pointer.
    StatusHud* hud = add_root<StatusHud>();
};

}  // namespace

TEST_F(StatusHudTest, StatsFillTheBarsAndLines) {
    // The bars are 150 wide here: 75 of 150 health fills 75 px, and 30 of 120 experience fills
    // 37.5. The fill is held between empty and full, while the text shows the raw numbers, as in
    // "500 / 100" and "-20 / 100". A missing or zero maximum counts as 1.
    struct Case {
        const char* stats;
        // In pixels. Below 2 the fill is hidden and no width is measured, so the 1.5 px case is
        // entered as 0.
        float hp_w;
        const char* hp_text;
        float xp_w;
        const char* xp_text;
        const char* level;
        const char* mag;
        // Compared only when the magazine text is not empty; in the other rows the value has no
        // effect. Red marks an empty magazine, but reloading takes precedence and stays gold.
        Color mag_color;
    };
    const Color gold = UiKit::GOLD;
    const Case cases[] = {
        {R"({"hp": 75, "hp_max": 150, "xp": 30, "xp_next": 120, "level": 4})", 75, "75 / 150",
         37.5f, "EXP 30 / 120", "Nv 4", "", gold},
        {R"({"hp": 0, "hp_max": 100})", 0, "0 / 100", 0, "EXP 0 / 1", "Nv 1", "", gold},
        {R"({"hp": 500, "hp_max": 100, "xp": 3})", 150, "500 / 100", 150, "EXP 3 / 1", "Nv 1", "",
         gold},
        {R"({"hp": 5, "hp_max": 0})", 150, "5 / 1", 0, "EXP 0 / 1", "Nv 1", "", gold},
        {R"({"hp": 1, "hp_max": 100})", 0, "1 / 100", 0, "EXP 0 / 1", "Nv 1", "", gold},  // 1.5 px
        {R"({"hp": -20, "hp_max": 100, "mag": 0, "mag_max": 30})", 0, "-20 / 100", 0, "EXP 0 / 1",
         "Nv 1", "Pente 0/30", UiKit::RED},
        {R"({"hp": 1, "mag": 0, "mag_max": 30, "reloading": true})", 150, "1 / 1", 0, "EXP 0 / 1",
         "Nv 1", "Recarregando…", gold},
        {R"({"mag": 12, "mag_max": 30})", 0, "0 / 1", 0, "EXP 0 / 1", "Nv 1", "Pente 12/30", gold},
        {R"(["not", "a", "record"])", 0, "0 / 1", 0, "EXP 0 / 1", "Nv 1", "", gold},
    };
    // One display takes the records in turn, so a field left out must fall back to its default and
    // not keep the previous value: the level returns from 4 to 1 in the second record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stats);
        hud->set_stats(Json::parse(c.stats));
        EXPECT_EQ(hud->hp_fill()->is_visible(), c.hp_w >= 2);
        if (c.hp_w >= 2) {
            EXPECT_FLOAT_EQ(width_of(hud->hp_fill()), c.hp_w);
        }
        EXPECT_EQ(hud->xp_fill()->is_visible(), c.xp_w >= 2);
        if (c.xp_w >= 2) {
            EXPECT_FLOAT_EQ(width_of(hud->xp_fill()), c.xp_w);
        }
        EXPECT_EQ(hud->hp_label()->text(), c.hp_text);
        EXPECT_EQ(hud->xp_label()->text(), c.xp_text);
        EXPECT_EQ(hud->level_label()->text(), c.level);
        EXPECT_EQ(hud->mag_label()->text(), c.mag);
        if (*c.mag) {
            EXPECT_EQ(hud->mag_label()->theme_color("font_color"), c.mag_color);
        }
    }
}

TEST_F(StatusHudTest, BarWidthHasAFloorAndRedrawsTheKeptRecord) {
    hud->set_stats(Json::parse(R"({"hp": 50, "hp_max": 100})"));
    // 50 is below the floor of 80. Half health then fills 40 px, and 85 px at a width of 170,
    // without the stats being sent again.
    hud->set_bar_width(50);
    EXPECT_FLOAT_EQ(hud->bar_width(), 80);
    EXPECT_FLOAT_EQ(width_of(hud->hp_back()), 80);
    EXPECT_FLOAT_EQ(width_of(hud->hp_fill()), 40);
    hud->set_bar_width(170);
    EXPECT_FLOAT_EQ(width_of(hud->hp_fill()), 85);
    EXPECT_FLOAT_EQ(hud->combined_minimum_size().x, 170);
    EXPECT_FLOAT_EQ(hud->level_label()->position().x, 136);
}

TEST_F(StatusHudTest, BuffLinesReadAsTheyShould) {
    // Time is minutes and two-digit seconds, so 125 s gives 2:05, and negative time reads 0:00.
    // The percentage always carries a sign, even +0%, but "revive" and "gas_proof" show none,
    // although the latter's record has one. An unknown kind is printed as it came, with its "%s"
    // left alone.
    struct Case {
        const char* buff;
        const char* want;
    };
    const Case cases[] = {
        {R"({"kind": "move_pct", "pct": 15, "left_s": 125})", "Movimento +15% (2:05)"},
        {R"({"kind": "def_pct", "pct": -10, "left_s": 59})", "Defesa -10% (0:59)"},
        {R"({"kind": "dmg_pct", "pct": 0, "left_s": 0})", "Dano +0% (0:00)"},
        {R"({"kind": "revive", "left_s": 600})", "Reanimação pronta (10:00)"},
        {R"({"kind": "gas_proof", "pct": 50, "left_s": 61})", "Protegido do gás (1:01)"},
        {R"({"kind": "novo_%s", "pct": 5, "left_s": 5})", "novo_%s +5% (0:05)"},
        {R"({"kind": "flare", "left_s": -30})", "Sinalizador (0:00)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusHud::buff_text(Json::parse(c.buff)), c.want) << c.buff;

    hud->set_buffs(Json::parse(R"([{"kind": "move_pct", "pct": 15, "left_s": 125},
                                   {"kind": "revive", "left_s": 600}])"));
    EXPECT_EQ(hud->buff_label()->text(), "Movimento +15% (2:05)  Reanimação pronta (10:00)");
    hud->set_buffs(Json::array());
    EXPECT_EQ(hud->buff_label()->text(), "");
}

TEST_F(StatusHudTest, CityBonusIconsShiftTheMagazineLineAndPostTheirText) {
    // The display is never handed this feed; being in the tree is enough for the click below to
    // reach it.
    auto* feed = add_root<NotifyFeed>();
    hud->set_city_bonus(Json::parse(R"([
        {"name": "Muralha", "text": "+5% defesa", "icon": "muralha"},
        {"name": "Feira", "text": "preços baixos", "icon": "../../segredo"}])"));
    layout();
    const auto icons = hud->bonus_icons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_FLOAT_EQ(icons[0]->position().x, 0);
    EXPECT_FLOAT_EQ(icons[1]->position().x, 13);
    EXPECT_EQ(icons[0]->tooltip_text(), "Muralha: +5% defesa");
    // Two icons, 13 px apart, push the magazine line to x 28. Clearing the bonuses has to bring it
    // back to 0.
    EXPECT_FLOAT_EQ(hud->mag_label()->position().x, 28);
    EXPECT_EQ(icons[1]->child_count(), 0u);  // a path in the icon name loads nothing

    ASSERT_TRUE(UiTester::click(icons[0]));
    ASSERT_EQ(feed->line_count(), 1u);
    EXPECT_EQ(feed->line_text(0), "» Muralha: +5% defesa");

    hud->set_city_bonus(Json::array());
    EXPECT_TRUE(hud->bonus_icons().empty());
    layout();
    EXPECT_FLOAT_EQ(hud->mag_label()->position().x, 0);
}

TEST_F(StatusHudTest, ThePortraitNeedsItsFrameAndTheBadgeItsPicture) {
    // The level arrives before there is a badge to show it, which the 7 checked further down
    // relies on.
    hud->set_stats(Json::parse(R"({"level": 7})"));
    // Without the frame picture the request changes nothing, and the content keeps its place.
    hud->set_portrait(true);
    EXPECT_FALSE(hud->has_portrait());
    EXPECT_FLOAT_EQ(hud->content()->offset(Side::LEFT), 0);

    write_png("client/assets/ui/portrait_frame.png", 40, 40);
    hud->set_portrait(true);
    ASSERT_TRUE(hud->has_portrait());
    EXPECT_EQ(hud->badge_label(), nullptr);
    EXPECT_FLOAT_EQ(hud->content()->offset(Side::LEFT), 44);

    write_png("client/assets/ui/level_hex.png", 16, 16);
    // Asking again while the portrait is on must build it anew, or the badge picture written just
    // now would not show up.
    hud->set_portrait(true);
    ASSERT_NE(hud->badge_label(), nullptr);
    EXPECT_EQ(hud->badge_label()->text(), "7");
    hud->set_stats(Json::parse(R"({"level": 8})"));
    EXPECT_EQ(hud->badge_label()->text(), "8");

    hud->set_portrait(false);
    EXPECT_FALSE(hud->has_portrait());
    EXPECT_EQ(hud->badge_label(), nullptr);
    EXPECT_FLOAT_EQ(hud->content()->offset(Side::LEFT), 0);
}

TEST_F(StatusHudTest, NameLineTakesOutsideTextAsIs) {
    // Placeholders stay as typed, the line break becomes a space to keep the name on one line, and
    // translation is off so that a name is not looked up as a key.
    hud->set_player_name("Zé %s\n{0}");
    EXPECT_EQ(hud->name_label()->text(), "Zé %s {0}");
    EXPECT_FALSE(hud->name_label()->is_auto_translating());
    hud->set_player_name("  ");
    EXPECT_EQ(hud->name_label()->text(), "?");
}
