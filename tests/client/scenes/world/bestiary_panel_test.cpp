// The bestiary over small tables: stages from kill counts (short and missing count lists, the
// game master), what each stage reveals, the 25 % boundary of the common drops, the boss tab,
// the tier filter and the sorts with their name tie-break, the load counter and a failed call.
#include "client/scenes/world/bestiary_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/scenes/world/species_icon.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Fixture that writes small item, world and creature tables before a panel exists. Tests that need
// other species call table() again for creatures.json before they open the panel, and open_with()
// feeds a reply in by hand instead of going through the network.
class BestiaryPanelTest : public UiKitFixture {
  protected:
    BestiaryPanelTest() {
        table("items.json", R"({"items": [{"id": "carne", "name": "Carne"},
                                          {"id": "couro", "name": "Couro"}]})");
        // Two zones are incomplete on purpose: "sem_mapa" has levels but gets no map file below,
        // and "sem_nivel" gets a map file but has no levels. Neither may add to a level band.
        table("world.json", R"({"zones": [
            {"id": "mata", "name": "Mata Alta", "level": [3, 8]},
            {"id": "serra", "name": "Serra", "level": [6, 12]},
            {"id": "sem_mapa", "name": "Sem Mapa", "level": [40, 50]},
            {"id": "sem_nivel", "name": "Sem Nível"}]})");
        for (const char* zone : {"mata", "serra", "sem_nivel"})
            write_file(std::string("shared/maps/") + zone + ".tmj", "{}");
        // The loot of "lobo" lies on both sides of the 25 % limit, "rei" is a boss by flag and
        // "guardiao" by tier. The last two entries are for training and an event, so five species
        // are left to count.
        table("creatures.json", R"({
            "bestiary_stages": {"1": [5, 20, 50], "2": [5], "3": [3, 15, 60], "4": [],
                                "boss": [1, 3, 10]},
            "creatures": [
                {"id": "lobo", "name": "Lobo", "tier": 1, "habitat": ["mata", "sem_mapa"],
                 "behavior": "agressivo",
                 "loot": [["carne", 25], ["couro", 24.9]], "coins": true},
                {"id": "rato", "name": "Rato", "tier": 1, "habitat": ["mata"],
                 "behavior": "arisco", "hp_mult": 0.5},
                {"id": "aranha", "name": "Aranha", "tier": 2, "habitat": ["serra"],
                 "behavior": "coisa_nova", "pack": [2, 4]},
                {"id": "rei", "name": "Rei Rato", "tier": 3, "boss": true, "habitat": ["serra"],
                 "behavior": "neutro", "boss_skill": {"name": "Rugido"}},
                {"id": "guardiao", "name": "Guardião", "tier": "boss", "habitat": ["mata"]},
                {"id": "boneco", "name": "Boneco", "tier": 1, "training": true},
                {"id": "fantasma", "name": "Fantasma", "tier": 1, "event": "halloween"}
            ]})");
    }

    BestiaryPanel* open() {
        // The host gets a fixed size so that the panel opens inside a parent with real dimensions.
        Control* host = add_root<Control>();
        host->set_size({640, 360});
        panel = BestiaryPanel::open(host);
        return panel;
    }
    // The panel with this reply as the answer of its newest load.
    BestiaryPanel* open_with(const std::string& entries, bool gm = false) {
        // The load started by open() is then answered by hand. Entries that do not parse turn the
        // whole reply into an empty object, without "ok".
        open();
        Json reply = JsonIo::parse(R"({"ok": true, "hp": {"lobo": [28, 36], "rei": [900, 900]},
                                       "entries": )" +
                                   entries + "}")
                         .value_or(Json::object());
        reply["gm"] = gm;
        // The number of the newest load must go with the reply, because an older number makes the
        // panel drop it.
        panel->_on_reply(panel->load_number(), reply);
        return panel;
    }
    std::string title() const { return panel->title_label()->text(); }
    static Json species(std::string_view id) { return GameData::instance().creature(id); }

    BestiaryPanel* panel = nullptr;
};

TEST_F(BestiaryPanelTest, StagesFollowTheKillCountsOfTheTierAndAGameMasterSeesAll) {
    struct Case {
        std::string_view id;
        int64_t kills;
        bool gm;
        int stage;
    };
    // lobo: [5, 20, 50]; aranha: [5] (the rest reached with stage 1); rei, boss by its flag
    // with tier 3: [3, 15, 60]; guardiao: "boss" [1, 3, 10].
    const Case cases[] = {
        {"lobo", 0, false, 0},   {"lobo", 4, false, 0},     {"lobo", 5, false, 1},
        {"lobo", 19, false, 1},  {"lobo", 20, false, 2},    {"lobo", 49, false, 2},
        {"lobo", 50, false, 3},  {"lobo", 0, true, 3},      {"aranha", 4, false, 0},
        {"aranha", 5, false, 3}, {"rei", 2, false, 0},      {"rei", 15, false, 2},
        {"rei", 60, false, 3},   {"guardiao", 3, false, 2}, {"guardiao", 10, false, 3},
    };
    // The kill counts come in pairs around the limits: 4 and 5, 19 and 20, 49 and 50 for "lobo". A
    // limit counts as reached when the kills equal it, so 20 kills give stage 2 and 19 still give
    // stage 1.
    for (const Case& c : cases) {
        // A short list is filled up before stage() sees it. For "aranha" [5] becomes {5, 5, 5}, so
        // the fifth kill jumps from stage 0 straight to 3.
        const auto counts = BestiaryPanel::stage_counts(species(c.id));
        EXPECT_EQ(BestiaryPanel::stage(c.kills, counts, c.gm), c.stage)
            << c.id << " with " << c.kills << (c.gm ? " as gm" : "");
    }
}

TEST_F(BestiaryPanelTest, MissingAndShortCountListsNeverLeaveAStageOutOfReach) {
    table("creatures.json", R"({"bestiary_stages": {"1": [5], "2": [], "3": [4, "x", 9], "4": 7},
        "creatures": [{"id": "a", "tier": 1}, {"id": "b", "tier": 2}, {"id": "c", "tier": 3},
                      {"id": "d", "tier": 5}, {"id": "e", "tier": 4}]})");
    using Counts = BestiaryPanel::Counts;
    // The last count stands in for the missing ones, so [5] reaches all three stages at 5 kills.
    EXPECT_EQ(BestiaryPanel::stage_counts(species("a")), (Counts{5, 5, 5}));
    // An empty list is valid and means no kills needed, unlike a missing list, which asks for one
    // kill.
    EXPECT_EQ(BestiaryPanel::stage_counts(species("b")), (Counts{0, 0, 0}));
    // The entry that is no number comes out as the 4 before it, and the 9 after it keeps its
    // place.
    EXPECT_EQ(BestiaryPanel::stage_counts(species("c")), (Counts{4, 4, 9}));
    // A tier the table lacks, or whose counts are no list: one kill completes the species.
    EXPECT_EQ(BestiaryPanel::stage_counts(species("d")), (Counts{1, 1, 1}));
    EXPECT_EQ(BestiaryPanel::stage_counts(species("e")), (Counts{1, 1, 1}));  // not a list
    EXPECT_EQ(BestiaryPanel::stage(1, BestiaryPanel::stage_counts(species("d")), false), 3);
}

TEST_F(BestiaryPanelTest, EachStageRevealsMoreAndTheCommonDropsStartAtExactlyTwentyFive) {
    struct Case {
        std::string kills;
        bool gm;
        Strings lines;
    };
    // The heading shows the stage being worked on, one above the number stage() returns, along
    // with the kills that end it: 5 kills are stage 1 and read "5 de 20 (estágio 2 de 3)". Carne
    // at 25 % is named there, while Couro at 24.9 % is just counted as rare until 20 kills.
    // Chances in percent appear in the completed entry. The place "toca" is not in the world table
    // and is shown by its id.
    const Case cases[] = {
        {"0",
         false,
         {"Lobo · T1 · abatidos 0 de 5 (estágio 1 de 3)", "Level 3–8", "Difícil",
          "Abata 5 para ver a vida e o loot comum."}},
        {"5",
         false,
         {"Lobo · T1 · abatidos 5 de 20 (estágio 2 de 3)", "Level 3–8", "Difícil",
          "Vida 28–36 · Ataca quem chega perto", "Deixa cair: Carne, cash, 1 raro(s): abata 20"}},
        {"20",
         false,
         {"Lobo · T1 · abatidos 20 de 50 (estágio 3 de 3)", "Level 3–8", "Difícil",
          "Vida 28–36 · Ataca quem chega perto", "Deixa cair: Carne, Couro, cash",
          "Visto em: Mata Alta, toca"}},
        {"0",
         true,
         {"Lobo · T1 · completo", "Level 3–8", "Difícil", "Vida 28–36 · Ataca quem chega perto",
          "Deixa cair: Carne (25%), Couro (24.9%), cash", "Visto em: Mata Alta, toca"}},
    };
    for (const Case& c : cases) {
        // The kills are spliced into JSON text, which is why the case holds them as a string.
        open_with(
            R"([{"creature_id": "lobo", "kills": )" + c.kills + R"(, "zones": ["mata", "toca"]}])",
            c.gm);
        EXPECT_EQ(panel->entry_lines("lobo"), c.lines) << c.kills << (c.gm ? " gm" : "");
        // The frame carries out the queued deletion, so the next round does not open its panel
        // beside the old one.
        panel->queue_free();
        loop.frame();
    }
}

TEST_F(BestiaryPanelTest, UnseenSpeciesAreSilhouettesAndTheTitleCountsBothTabs) {
    // A strip of 96 by 32 holds three squares of 32. The pictures must exist before the panel
    // opens, since a species without one gets no icon.
    write_png("client/assets/creatures/rato_walk_south.png", 96, 32);
    write_png("client/assets/creatures/lobo_walk_south.png", 96, 32);
    // An entry with 0 kills still counts as discovered. "lobo" and "guardiao" make 2, one from
    // each tab, and the 9 kills of "boneco" add nothing.
    open_with(R"([{"creature_id": "lobo", "kills": 0}, {"creature_id": "guardiao", "kills": 1},
                  {"creature_id": "boneco", "kills": 9}])");
    // Training and event creatures are not species of the bestiary.
    EXPECT_EQ(title(), "Bestiário · 2 de 5 espécies descobertas");
    // An unseen species hides its name but still tells its tier, level band and difficulty, so a
    // player can judge what lives there.
    EXPECT_EQ(panel->entry_lines("rato"),
              (Strings{"??? · T1", "Level 3–8", "Fácil", "Ainda não avistado."}));
    // Gives nullptr for a missing row as well as for a row without an icon, so the result is
    // asserted before it is used.
    auto icon_of = [&](const std::string& id) {
        Control* row = panel->list()->find_child_as<Control>("Species_" + id, false);
        return row ? row->find_child_as<SpeciesIcon>("SpeciesIcon") : nullptr;
    };
    ASSERT_NE(icon_of("rato"), nullptr);
    EXPECT_FALSE(icon_of("rato")->sighted());
    EXPECT_EQ(icon_of("rato")->frame().size, Vec2(32, 32));  // the strip's first square
    ASSERT_NE(icon_of("lobo"), nullptr);
    EXPECT_TRUE(icon_of("lobo")->sighted());
    // Without its picture a species simply has no icon.
    EXPECT_EQ(icon_of("aranha"), nullptr);

    panel->set_tab("bosses");
    // Changing the tab leaves the numbers alone, because they cover creatures and bosses together.
    EXPECT_EQ(title(), "Bestiário · 2 de 5 espécies descobertas");
}

TEST_F(BestiaryPanelTest, BossesByFlagOrTierAreListedUnderChefesWhereTheTierFilterIsIgnored) {
    open_with(R"([{"creature_id": "rei", "kills": 3}])");
    // "rato" and "lobo" share tier 1 and lowest level 3, so power decides: 0.5 comes before 1.0.
    // "aranha" follows with tier 2.
    EXPECT_EQ(panel->shown(), (Strings{"rato", "lobo", "aranha"}));
    panel->set_filter("3");
    // "rei" has tier 3 but belongs to the other tab, so this filter finds nothing and the list
    // shows its placeholder.
    EXPECT_EQ(panel->shown(), Strings{});
    EXPECT_NE(panel->list()->find_child("NoSpecies", false), nullptr);

    // A real click on the tab button, so the path from input to tab change is covered along with
    // the drawing.
    ASSERT_TRUE(UiTester::click(panel->find_child_as<Button>("TabChefes")));
    EXPECT_EQ(panel->tab(), "bosses");
    EXPECT_FALSE(panel->filter_picker()->is_visible());
    EXPECT_EQ(panel->filter(), "3");  // kept for the return to the creatures
    // Tier key 0 for every boss, then the lowest level: the guardian's band starts at 3.
    EXPECT_EQ(panel->shown(), (Strings{"guardiao", "rei"}));
    // With 3 kills against [3, 15, 60] the first stage is done and 15 is the next goal. Equal ends
    // of the life range shrink to the single number 900, and a species without loot or coins drops
    // "nada".
    EXPECT_EQ(
        panel->entry_lines("rei"),
        (Strings{"Rei Rato · T3 · abatidos 3 de 15 (estágio 2 de 3)", "Level 6–12", "Para grupo",
                 "Habilidade: Rugido", "Vida 900 · Só ataca se for atacado", "Deixa cair: nada"}));
    // The tier "boss" is written "Chefe", whereas a boss by flag keeps its number, as in "T3"
    // above.
    EXPECT_EQ(panel->entry_lines("guardiao").front(), "??? · Chefe");
}

TEST_F(BestiaryPanelTest, SortsOrderByTheirKeysAndEqualKeysByName) {
    // Zebu stands before Bode in the table, so a sort that left equal keys in table order would
    // fail.
    table("creatures.json", R"({"creatures": [
        {"id": "z", "name": "Zebu", "tier": 2, "habitat": ["mata"]},
        {"id": "b", "name": "Bode", "tier": 2, "habitat": ["mata"]},
        {"id": "c", "name": "Cobra", "tier": 1, "habitat": ["serra"], "hp_mult": 2},
        {"id": "a", "name": "Anta", "tier": 1, "habitat": ["serra"], "hp_mult": 0.7},
        {"id": "f", "name": "Furão", "tier": 3, "behavior": "arisco", "hp_mult": 5}]})");
    // No species is sighted here, and the sorts still go by the real values and names from the
    // table.
    open_with("[]");
    // Tier, lowest level, power; Bode and Zebu tie on all three.
    EXPECT_EQ(panel->shown(), (Strings{"a", "c", "b", "z", "f"}));
    panel->set_sort("level");
    // The band [0, 0] of a species without mapped zones sorts first.
    EXPECT_EQ(panel->shown(), (Strings{"f", "b", "z", "a", "c"}));
    panel->set_sort("difficulty");
    // Furão is "Fácil" for running away, Anta "Média", Bode and Zebu "Difícil", Cobra above.
    EXPECT_EQ(panel->shown(), (Strings{"f", "a", "b", "z", "c"}));
    // The picker follows a sort set from code, and "difficulty" is its third entry.
    EXPECT_EQ(panel->sort_picker()->selected, 2);
}

TEST_F(BestiaryPanelTest, PowerDifficultyAndLevelBandFollowTheTable) {
    struct Case {
        std::string json;
        double power;
        std::string_view grade;
    };
    // Defence 4 and attack 0.5 cancel out to 1.0. A pack of up to 3 raises the power but one of up
    // to 2 does not, and 1.265 is 1.15 × 1.1. Behaviour and boss rank override the number: 9.0 is
    // still "Fácil" for "arisco", and a boss at 0.1 is "Para grupo".
    const Case cases[] = {
        {R"({"hp_mult": 0.5})", 0.5, "Fácil"},
        {R"({"hp_mult": 0.6})", 0.6, "Média"},
        {R"({"def_mult": 4, "atk_mult": 0.5})", 1.0, "Difícil"},
        {R"({"ranged": true})", 1.15, "Difícil"},
        {R"({"skill": 1, "pack": [1, 3]})", 1.265, "Muito difícil"},
        {R"({"pack": [1, 2]})", 1.0, "Difícil"},
        {R"({"hp_mult": 9, "behavior": "arisco"})", 9.0, "Fácil"},
        {R"({"tier": "boss", "hp_mult": 0.1})", 0.1, "Para grupo"},
        {R"({"def_mult": -4})", 1.0, "Difícil"},  // a negative multiplier counts as missing
    };
    for (const Case& c : cases) {
        const Json s = JsonIo::parse(c.json).value_or(Json());
        // Products such as 1.15 × 1.1 are not exact in floating point, hence the tolerance.
        EXPECT_NEAR(BestiaryPanel::power(s), c.power, 1e-9) << c.json;
        EXPECT_EQ(BestiaryPanel::difficulty(s), c.grade) << c.json;
    }
    using Band = std::array<int64_t, 2>;
    auto band = [](std::string_view json) {
        return BestiaryPanel::level_band(JsonIo::parse(json).value_or(Json()));
    };
    // The band spans the habitats, from the lowest start to the highest end: [3, 8] and [6, 12]
    // give 3 to 12.
    EXPECT_EQ(band(R"({"habitat": ["mata", "serra"]})"), (Band{3, 12}));
    // No map file, no band in the world table, unknown zone: no level text at all.
    EXPECT_EQ(band(R"({"habitat": ["sem_mapa", "sem_nivel", "nada", "../x"]})"), (Band{0, 0}));
    // The band {0, 0} stands for "unknown" and prints nothing; equal ends print one number.
    EXPECT_EQ(BestiaryPanel::level_text({0, 0}), "");
    EXPECT_EQ(BestiaryPanel::level_text({7, 7}), "Level 7");
    EXPECT_EQ(BestiaryPanel::hp_text(Json::array({5, 9})), "5–9");
    // A life value that is not a list must give a placeholder and not fail.
    EXPECT_EQ(BestiaryPanel::hp_text(Json("x")), "?");
}

TEST_F(BestiaryPanelTest, OnlyTheReplyOfTheNewestLoadDraws) {
    open();
    // Without a session the call fails at once; the red error says so.
    ASSERT_NE(panel->list()->find_child("BestiaryError", false), nullptr);
    // One below the newest number is a reply from an earlier load. Had it been drawn, the error
    // row would have given way to species rows.
    panel->_on_reply(panel->load_number() - 1,
                     JsonIo::parse(R"({"entries": [{"creature_id": "lobo"}]})").value());
    EXPECT_NE(panel->list()->find_child("BestiaryError", false), nullptr);
    // The title has no counter until a reply has been accepted, so it cannot claim "0 de 5" after
    // a failure.
    EXPECT_EQ(title(), "Bestiário");
}

TEST_F(BestiaryPanelTest, AFailedCallShowsTheRedErrorInsteadOfUnseenSpecies) {
    open();
    // This reply has the current number, so it is accepted and its failure drawn; the stale one in
    // the test before was dropped.
    panel->_on_reply(panel->load_number(),
                     JsonIo::parse(R"({"ok": false, "error": "Fora do ar."})").value());
    auto* error = panel->list()->find_child_as<Label>("BestiaryError", false);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "Fora do ar.");
    EXPECT_EQ(error->theme_color("font_color"), UiKit::RED);
    EXPECT_EQ(panel->shown(), Strings{});
    panel->set_tab("bosses");  // the error stays through the controls
    EXPECT_NE(panel->list()->find_child("BestiaryError", false), nullptr);
    EXPECT_EQ(title(), "Bestiário");
}

}  // namespace
