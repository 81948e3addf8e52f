/*
 * Checks the text and colours of the item card, from the single lines up to the popup that holds
 * it. The fixture writes small JSON tables, and ItemInfo joins them with the item's row and, for
 * light and requirements, with Net's my_profile. Most cases call the text functions directly;
 * show() and popup() are used where labels, colours or placement matter. Tables and profile are
 * shared state, so a test that replaces one affects the cards it builds afterwards, and the
 * fixture resets Net before and after each test.
 */
#include <gtest/gtest.h>

#include <limits>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/ui/item_info.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A small item table with one item of each kind the card describes, and the combat and rule
// tables the card reads.
class ItemCardTest : public UiKitFixture {
  protected:
    // Resets Net first, so that no profile of an earlier test adds light or requirement lines. The
    // tables leave gaps on purpose of the cases below: the family "porrete" has no hit value, and
    // "precisao" has a shot cost of 0.
    ItemCardTest() {
        Net::reset();
        table("vocations.json", R"({"vocations": [{"id": "ferreiro", "name": "Ferreiro"}]})");
        table(
            "skills.json",
            R"({"skills": [{"id": "pericia_tiro", "name": "Perícia: Tiro", "group": "pericia"}]})");
        table("combat.json", R"({
          "weapon_hit": {"families": {"arma_branca": 85}, "dmg_max_mult": 1.5,
                         "skill_hit_per_level": 0.5, "hit_cap": 95, "skill_pct_per_level": 2},
          "ballistic_armor": {"classes": ["balistica"], "slots": ["colete"],
                              "reduction_pct_by_tier": [10, 20, 30, 40, 50],
                              "shots_by_tier": [2, 4, 9, 12, 15],
                              "shot_cost": {"fuzil": 2, "espingarda": 3, "precisao": 0}},
          "heavy_firearm_resist": {"classes": ["pesada"], "pct_per_piece": 5, "max_pct": 15}})");
        // Several entries exist for what they lack or hold at zero: "capuz" has no stats, "placas"
        // has a defence of 0, "cha" has a buff with nothing but a duration, and "pa" is used by
        // everyone.
        table("items.json", R"({"items": [
          {"id": "faca", "name": "Faca", "category": "weapon", "tier": 2, "family": "arma_branca",
           "stats": {"atk": 7, "spd": 3, "range": 1, "durability": 50}},
          {"id": "clava", "name": "Clava", "category": "weapon", "family": "porrete",
           "stats": {"atk": 4, "range": 2}},
          {"id": "colete", "name": "Colete", "category": "armor", "tier": 3, "slot": "colete",
           "armor_class": "balistica",
           "stats": {"def": 4, "move_pct": -5, "noise_pct": 0, "durability": 100}},
          {"id": "placas", "name": "Placas", "category": "armor", "slot": "tronco",
           "armor_class": "pesada", "stats": {"def": 0, "move_pct": 5}},
          {"id": "capuz", "name": "Capuz", "category": "armor", "slot": "cabeca",
           "armor_class": "leve"},
          {"id": "sopa", "name": "Sopa", "category": "consumable", "effect": {
             "heal_per_s": 3, "duration_s": 10, "cure": ["veneno", "sangramento"],
             "fogo_dano_pct": 20, "buff": {"dano_pct": 10, "duration_s": 600},
             "profession_xp_mult": 1.5, "skill": "culinaria", "cooldown_s": 1800,
             "corte_perfuracao_dano_pct": 5}},
          {"id": "cha", "name": "Chá", "category": "food", "effect": {"buff": {"duration_s": 60}}},
          {"id": "sucata", "name": "Sucata", "category": "raw", "source": ["ruínas", "fábrica"],
           "use": "Produção"},
          {"id": "mochila", "name": "Mochila", "category": "backpack", "slots": 8,
           "storage_slots": 4},
          {"id": "flecha_ferro", "name": "Flecha de ferro", "category": "ammo",
           "ammo_type": "flecha", "stats": {"atk_bonus": 2}},
          {"id": "arco", "name": "Arco", "category": "weapon", "ammo": "flecha_ferro",
           "family": "arco_longo"},
          {"id": "martelo", "name": "Martelo", "category": "tool", "used_by": "ferreiro",
           "gathers": "minério", "stats": {"craft_speed_pct": 15}},
          {"id": "pa", "name": "Pá", "category": "tool", "used_by": "todos"},
          {"id": "lanterna", "name": "Lanterna", "category": "tool", "slot": "luz",
           "stats": {"light_radius": 4}}]})");
    }
    // Clears the profile that some tests write, since Net outlives the fixture.
    ~ItemCardTest() override { Net::reset(); }

    // The card placed on the screen and laid out.
    Control* show(const std::string& id, const Json& row = Json::object()) {
        // The scene tree owns the card; the pointer is good until the card is freed. Each call
        // adds another card under the root, so a search must start from the card and not from the
        // root.
        auto* c =
            static_cast<Control*>(SceneTree::instance().root()->add_child(ItemInfo::card(id, row)));
        layout();
        return c;
    }
    static std::string text_of(Control* card, std::string_view name) {
        auto* l = dynamic_cast<Label*>(card->find_child(name));
        return l ? l->text() : "<none>";
    }
    // Takes the first label with this text inside the card; a fully transparent black stands for
    // no such label.
    static Color color_of(Control* card, std::string_view text) {
        for (Control* c : UiTester::find_all_by_text(text, card)) {
            if (auto* l = dynamic_cast<Label*>(c)) return l->theme_color("font_color");
        }
        return Color(0, 0, 0, 0);
    }
};

}  // namespace

// Lines for zero or missing values are left out, and the rest come in a fixed order, so whole
// lists are compared. The damage range ends at attack times 1.5, rounded: 7 gives 10.5 and shows
// 11, 4 gives 6. Quantity appears above one only, so 1 and -4 add no line.
TEST_F(ItemCardTest, StatLinesPerCategory) {
    struct Case {
        std::string id;
        Json row;
        Lines lines;
    };
    // For the vest, tier 3 picks the third entries, 30% and 9 shots. At 50 of 100 durability 4.5
    // shots remain, shown as 4 for a pistol; a rifle shot costing 2 leaves 2, a shotgun shot
    // costing 3 leaves 1. The soup heals 3 x 10 = 30 in total, and its times of 600 s and 1800 s
    // are written as 10 min and 30 min.
    const std::vector<Case> cases{
        {"faca",
         Json{{"durability", 20}},
         {"Dano: 1–11", "Acerto: 85%", "+0.5% de acerto por nível de perícia (até 95%)",
          "+2% de dano por nível de perícia", "Velocidade de ataque: 3", "Alcance: 1 tile",
          "Durabilidade: 20 / 50"}},
        // Without a row durability only the maximum; a family not listed hits as unarmed.
        {"faca",
         Json::object(),
         {"Dano: 1–11", "Acerto: 85%", "+0.5% de acerto por nível de perícia (até 95%)",
          "+2% de dano por nível de perícia", "Velocidade de ataque: 3", "Alcance: 1 tile",
          "Durabilidade: 50"}},
        {"clava",
         Json::object(),
         {"Dano: 1–6", "Acerto: 100%", "+0.5% de acerto por nível de perícia (até 95%)",
          "+2% de dano por nível de perícia", "Alcance: 2 tiles"}},
        // Half the durability: half of tier 3's 9 shots, each count cut down; a cost of 0
        // counts as one.
        {"colete",
         Json{{"durability", 50}},
         {"Defesa: 4", "Movimento: -5%", "Durabilidade: 50 / 100", "Contra tiro: -30% de dano",
          "Aguenta 4 tiros de pistola, 2 de fuzil, 1 de espingarda, 4 de rifle",
          "Sem conserto: quando os tiros acabam, é destruído"}},
        {"placas",
         Json::object(),
         {"Movimento: +5%", "Contra tiro: -5% por peça pesada (até 15%)"}},
        {"capuz", Json::object(), {"Não protege de tiro"}},
        // The row's own stats stand in for the item's.
        {"capuz", Json{{"stats", {{"def", 2}}}}, {"Defesa: 2", "Não protege de tiro"}},
        {"sopa",
         Json{{"qty", 3}},
         {"Cura 3 de vida por segundo por 10 s (total 30)", "Cura: veneno, sangramento",
          "Bônus: dano +10% por 10 min", "Treino: XP de culinaria ×1.5 por 30 min",
          "Resiste 20% ao dano de fogo", "Resiste 5% ao dano de corte/perfuracao",
          "Quantidade: 3"}},
        {"cha", Json::object(), {}},
        {"sucata", Json{{"qty", 1}}, {}},
        {"mochila", Json::object(), {"Espaços na mochila: 8", "Espaços no armazém: +4"}},
        {"flecha_ferro",
         Json{{"qty", 40}},
         {"Dano extra da munição: +2", "Tipo: flechas", "Quantidade: 40"}},
        {"arco", Json::object(), {"Usa munição: Flecha de ferro"}},
        {"martelo",
         Json::object(),
         {"Produção: 15% mais rápida",
          "Ferramenta de produção, não é arma (na mão, luta no soco)"}},
        {"lanterna", Json::object(), {"Luz: 4 tiles"}},
        {"sumido", Json{{"qty", -4}}, {}},
    };
    for (const Case& c : cases) {
        // Names the item and the row, because "faca", "colete" and others share one loop and
        // several items appear twice.
        SCOPED_TRACE(c.id + " " + c.row.dump());
        EXPECT_EQ(ItemInfo::lines(c.id, c.row), c.lines);
    }
}

TEST_F(ItemCardTest, NotesAndAmmoNames) {
    EXPECT_EQ(ItemInfo::notes("martelo"),
              (Lines{"Acelera a produção na oficina do Ferreiro", "Coleta: minério"}));
    EXPECT_EQ(ItemInfo::notes("sucata"), (Lines{"Onde achar: ruínas, fábrica", "Uso: Produção"}));
    EXPECT_TRUE(ItemInfo::notes("pa").empty());
    EXPECT_TRUE(ItemInfo::notes("sumido").empty());
    // The three steps of the lookup: "pedra" is not in this item table and still has a readable
    // name, "flecha_ferro" takes its name from the table, and "laser", known nowhere, comes back
    // unchanged.
    EXPECT_EQ(ItemInfo::ammo_name("pedra"), "pedras de estilingue");
    EXPECT_EQ(ItemInfo::ammo_name("flecha_ferro"), "Flecha de ferro");
    EXPECT_EQ(ItemInfo::ammo_name("laser"), "laser");
}

// Effects come from data, so wrong types and extreme numbers must give a sensible line or none,
// never a crash.
TEST_F(ItemCardTest, EffectLinesHoldHostileValues) {
    // Twice this value does not fit in 64 bits, and signed overflow is undefined in C++, so the
    // total has to be held at the maximum before it is printed.
    const int64_t big = std::numeric_limits<int64_t>::max();
    EXPECT_TRUE(ItemInfo::effect_lines(Json::object()).empty());
    // Neither an empty record nor a plain text holds an effect, so both give no lines.
    EXPECT_TRUE(ItemInfo::effect_lines(Json("texto")).empty());
    // The product saturates instead of wrapping round.
    EXPECT_EQ(ItemInfo::effect_lines(Json{{"heal_per_s", big}, {"duration_s", 2}}),
              (Lines{"Cura 9223372036854775807 de vida por segundo por 2 s (total "
                     "9223372036854775807)"}));
    // Values of the wrong type are no lines; outside text is shown, never read as a pattern.
    EXPECT_EQ(ItemInfo::effect_lines(Json{
                  {"damage", "muito"}, {"target", "%s%d%n"}, {"cure", Json::array({1, "gripe"})}}),
              (Lines{"Cura: gripe", "Usa em: %s%d%n"}));
}

// The title is the item's name, or the bare id when the table lacks it, with "+3" added for an
// upgrade above zero.
TEST_F(ItemCardTest, TheHeadShowsNameRarityTierAndKind) {
    struct Case {
        std::string id;
        Json row;
        std::string title, grade, kind;
        Color color;
    };
    // Rarity is held to the range 0 to 4 before it picks a word and a colour: 7 becomes 4,
    // Lendário, and -2 becomes 0, Comum. A missing tier reads as 1. The kind joins the category
    // with the family for a weapon, and with the slot and armour class for the vest.
    const std::vector<Case> cases{
        {"sumido", Json::object(), "sumido", "Comum · Tier 1", "", ItemInfo::RARITY_COLORS[0]},
        {"faca", Json{{"rarity", 7}, {"upgrade", 3}}, "Faca +3", "Lendário · Tier 2",
         "Arma · Arma Branca", ItemInfo::RARITY_COLORS[4]},
        {"faca", Json{{"rarity", -2}, {"upgrade", 0}}, "Faca", "Comum · Tier 2",
         "Arma · Arma Branca", ItemInfo::RARITY_COLORS[0]},
        {"colete", Json{{"rarity", 2}}, "Colete", "Raro · Tier 3", "Armadura · Colete (balistica)",
         ItemInfo::RARITY_COLORS[2]},
        {"lanterna", Json::object(), "Lanterna", "Comum · Tier 1", "Ferramenta · Tocha",
         ItemInfo::RARITY_COLORS[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.row.dump());
        Control* card = show(c.id, c.row);
        EXPECT_EQ(text_of(card, "Title"), c.title);
        EXPECT_EQ(text_of(card, "Grade"), c.grade);
        EXPECT_EQ(text_of(card, "Kind"), c.kind);
        EXPECT_EQ(static_cast<Label*>(card->find_child("Title"))->theme_color("font_color"),
                  c.color);
        EXPECT_FLOAT_EQ(card->size().x, ItemInfo::WIDTH);
        // Frees the card before the next case, so that cards do not pile up under the root; the
        // frame carries out the queued freeing.
        card->queue_free();
        loop.frame();
    }
    // A tier of 9 is shown as it is but looked up as tier 5.
    table("items.json",
          R"({"items": [{"id": "x", "category": "armor", "tier": 9, "slot": "colete",
                         "armor_class": "balistica"}]})");
    Control* card = show("x");
    EXPECT_EQ(text_of(card, "Grade"), "Comum · Tier 9");
    // This item has no stats, so no defence line comes before it and the shot line is the first.
    // Tier 9 read as 5 takes the last entry of the table, 50%.
    EXPECT_EQ(ItemInfo::lines("x")[0], "Contra tiro: -50% de dano");
}

// The knife is tier 2, so the second entry of attr_by_tier asks for 5 strength; the profile has 3,
// which turns the line red.
TEST_F(ItemCardTest, BonusLightAndRequirementLinesTakeTheirColours) {
    table("item_rules.json",
          R"({"equip_requirements": {"weapon_by_family": {"arma_branca": {"attr": "str"}},
                                     "attr_by_tier": [0, 5, 10, 15, 20]}})");
    // The profile must be set before a card is built, as its text is made from the profile at that
    // moment.
    Net::instance().my_profile = Json::parse(R"({"attrs": {"str": 3},
        "light": {"item_id": "lanterna", "on": false, "charge_s": 125, "max_s": 600}})");
    // The row has no rarity and so counts as common, and the entry 5 in the middle of the list
    // tests that one bad text does not cost the others.
    Control* card = show("faca", Json{{"effect_lines", {"+2 de dano", 5, "Crítico"}}});
    // A common item's bonus lines take the uncommon colour; a text that is no string is left out.
    EXPECT_EQ(color_of(card, "Bônus"), ItemInfo::RARITY_COLORS[1]);
    EXPECT_EQ(color_of(card, "• +2 de dano"), ItemInfo::RARITY_COLORS[1]);
    EXPECT_EQ(color_of(card, "• Crítico"), ItemInfo::RARITY_COLORS[1]);
    EXPECT_TRUE(UiTester::find_by_text("• 5", card) == nullptr);
    EXPECT_EQ(color_of(card, "Requer Str 5 (você: 3)"), UiKit::RED);

    // 125 s is written as 2 min 05 s, the seconds with two digits, and 600 s as 10 min. With
    // charge left the line is gold even though the lamp is off.
    Control* lamp = show("lanterna");
    EXPECT_EQ(color_of(lamp, "Desligada · carga 2 min 05 s de 10 min"), UiKit::GOLD);
    // Replaces the whole light record. Without "on" the lamp counts as lit, a charge of -9 is
    // shown as 0, and a missing maximum is 0 as well; an empty lamp is red.
    Net::instance().my_profile["light"] = Json{{"item_id", "lanterna"}, {"charge_s", -9}};
    Control* empty = show("lanterna");
    EXPECT_EQ(color_of(empty, "Ligada · carga 0 min 00 s de 0 min"), UiKit::RED);
    // Another item shows no light line.
    EXPECT_EQ(UiTester::find_by_text("Ligada · carga 0 min 00 s de 0 min", show("pa")), nullptr);
}

// A requirement is the tier's entry plus the extra for rarity. For "fuzil", tier 3 and rarity 2,
// that is 10 + 2 = 12 speed and 3 + 2 = 5 skill. Items are listed under "starter" to skip both,
// and food has no rule, so "sopa" gives nothing even at tier 5.
TEST_F(ItemCardTest, RequirementsFollowTheRuleTables) {
    table("items.json", R"({"items": [
      {"id": "pistola", "category": "weapon", "family": "pistola", "tier": 2},
      {"id": "fuzil", "category": "weapon", "family": "pistola", "tier": 3},
      {"id": "faca_velha", "category": "weapon", "family": "pistola", "tier": 5},
      {"id": "escudo", "category": "armor", "armor_class": "pesada", "slot": "escudo", "tier": 1},
      {"id": "revolver_dourado", "category": "weapon", "family": "pistola", "tier": 1},
      {"id": "sopa", "category": "food", "tier": 5}]})");
    // "shield" is empty and "pericia_defesa" is absent from the skill table, which forces the
    // fall-backs. The override gives a minimum of its own, to which rarity still adds: 12 + 1 =
    // 13.
    table("item_rules.json", R"({"equip_requirements": {
      "weapon_by_family": {"pistola": {"attr": "spd", "skill": "pericia_tiro"}},
      "armor_by_class": {"pesada": {"attr": "str", "skill": "pericia_defesa"}},
      "shield": {}, "starter": ["faca_velha"], "attr_by_tier": [0, 5, 10, 15, 20],
      "skill_by_tier": [1, 1, 3, 5, 8], "rarity_extra": [0, 1, 2, 3, 4],
      "item_override": {"revolver_dourado": {"attr": "int", "min": 12}}}})");
    using Req = ItemInfo::EquipRequirement;
    // A line is a text and whether it is met; the bool decides the colour on the card.
    struct Case {
        std::string id;
        int64_t rarity;
        std::string profile;
        std::vector<Req> lines;
    };
    // A skill requirement of 1 gives no line, as for "pistola" at tier 2, since level 1 is where a
    // player starts: an empty skills record reads as level 1 in the fourth case. When the profile
    // lacks the attribute or the skills record altogether, the value is unknown, so the line
    // leaves out the player's part and counts as met.
    const std::vector<Case> cases{
        {"faca_velha", 4, "{}", {{"Sem requisito (item de início)", true}}},
        // Before the first profile: no "(você)" part, and met.
        {"pistola", 0, "{}", {{"Requer Spd 5", true}}},
        {"fuzil",
         2,
         R"({"attrs": {"spd": 8}, "skills": {"pericia_tiro": {"level": 4}}})",
         {{"Requer Spd 12 (você: 8)", false}, {"Requer Perícia Tiro 5 (você: 4)", false}}},
        {"fuzil",
         0,
         R"({"attrs": {"spd": 10}, "skills": {}})",
         {{"Requer Spd 10 (você: 10)", true}, {"Requer Perícia Tiro 3 (você: 1)", false}}},
        {"fuzil",
         0,
         R"({"attrs": {}})",
         {{"Requer Spd 10", true}, {"Requer Perícia Tiro 3", true}}},
        // A shield's attribute defaults to defence while its skill stays the class's; a skill
        // missing from the skill table is named by its id; rarity 9 counts as 4.
        {"escudo", 9, "{}", {{"Requer Def 4", true}, {"Requer pericia_defesa 5", true}}},
        // The item's own attribute and minimum; the family still gives the skill.
        {"revolver_dourado",
         1,
         R"({"attrs": {"int": 20}})",
         {{"Requer Int 13 (você: 20)", true}, {"Requer Perícia Tiro 2", true}}},
        {"sopa", 0, "{}", {}},
        {"sumido", 0, "{}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.profile);
        // The profile is replaced as a whole, so no attribute or skill of the case before remains.
        Net::instance().my_profile = Json::parse(c.profile);
        EXPECT_EQ(ItemInfo::requirements(c.id, c.rarity), c.lines);
    }
    // With no rules at all, even a weapon asks for nothing.
    table("item_rules.json", R"({"equip_requirements": {}})");
    EXPECT_TRUE(ItemInfo::requirements("pistola").empty());
}

// The maximum decides whether there is a magazine: without "mag_max" the text is empty. A missing
// "mag" reads as 0. An empty magazine is red unless it is being reloaded, when the reload colour
// goes first.
TEST_F(ItemCardTest, MagazineTextAndColour) {
    struct Case {
        std::string stats;
        std::string text;
        Color color;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"{}", "", UiKit::RED},
             {R"({"mag": 0, "mag_max": 6})", "0/6", UiKit::RED},
             {R"({"mag": 0, "mag_max": 6, "reloading": true})", "0/6", ItemInfo::RELOAD_COLOR},
             {R"({"mag": 4, "mag_max": 6})", "4/6", UiKit::GOLD},
             {R"({"mag_max": 6})", "0/6", UiKit::RED},
         }) {
        SCOPED_TRACE(c.stats);
        const Json stats = Json::parse(c.stats);
        EXPECT_EQ(ItemInfo::mag_text(stats), c.text);
        EXPECT_EQ(ItemInfo::mag_color(stats), c.color);
    }
}

// The tapped rectangle lies in the bottom right corner, where a card to the right or below would
// leave the 640 x 360 screen.
TEST_F(ItemCardTest, PopupButtonsCloseItAndItStaysOnScreen) {
    int bought = 0;
    auto actions = UiKit::button("Comprar");
    // Connected before the popup takes the button over, because the pointer is empty once it has
    // been moved.
    actions->pressed.connect([&] { ++bought; });
    auto corner = UiKit::button("X");
    OverlayLayer* layer =
        ItemInfo::popup(SceneTree::instance().root(), "faca", Json::object(), Rect2(630, 350, 8, 8),
                        std::move(actions), std::move(corner));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->layer(), ItemInfo::POPUP_LAYER);
    layout();
    // The card is the second child of the layer's root. Its position is known only after the
    // layout above.
    auto* card = static_cast<Control*>(layer->root()->child(1));
    // Left of the tapped rectangle, pinned above the bottom edge.
    EXPECT_FLOAT_EQ(card->rect().end().x, 626);
    // The gap is 4 px both ways: 630 - 4 = 626 beside the tapped rectangle, and 360 - 4 = 356
    // above the bottom edge.
    EXPECT_FLOAT_EQ(card->rect().end().y, 356);
    ASSERT_TRUE(UiTester::click(UiTester::find_by_text("Comprar", layer)));
    EXPECT_EQ(bought, 1);
    // The press runs its own handler and also closes the popup; the frame then removes the layer,
    // so neither layer nor card may be used after it.
    loop.frame();
    EXPECT_EQ(SceneTree::instance().root()->find_child("ItemPopup", false), nullptr);

    // A press on the card keeps it; the wheel outside it closes it.
    layer = ItemInfo::popup(nullptr, "faca", Json::object(), Rect2(10, 10, 8, 8));
    layout();
    // The click goes to the middle of the card, so it must count as a press inside and leave the
    // popup open.
    UiTester::click(static_cast<Control*>(layer->root()->child(1)));
    loop.frame();
    ASSERT_NE(SceneTree::instance().root()->find_child("ItemPopup", false), nullptr);
    InputEvent wheel;
    wheel.kind = InputEvent::Kind::MOUSE_WHEEL;
    // Far from the card, which opens beside the rectangle at (10, 10), so the wheel turns outside
    // it.
    wheel.position = {600, 300};
    wheel.wheel = {0, 1};
    // Fed as a raw event, so that it takes the same way through the UI as real input.
    ui.feed(wheel);
    loop.frame();
    EXPECT_EQ(SceneTree::instance().root()->find_child("ItemPopup", false), nullptr);
}
