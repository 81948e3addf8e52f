// The library's generated sections: the number forms, every section from small tables that
// show its rules and its short or missing parts, and every section from the sample tables.
#include "client/scenes/world/wiki_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/client/scenes/world/wiki_fixture.h"

namespace {

// Finds an exact run of bytes, so accents, markup and the decimal sign must match as written. Long
// sections are checked by such fragments, short ones are compared whole.
bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// The three forms differ in their decimal sign. The first two write a comma and tenth writes a
// point, which is why the death section shows 2.5% while the attributes show +2,5. The middle form
// turns a gain per point into the points needed for a gain of 1: 0.25 gives 1 / 0.25 = 4.
TEST(WikiNumbers, WholeEveryAndTenthForms) {
    struct Case {
        double v;
        const char* whole;
        const char* every;
        const char* tenth;
    };
    // The rows pin the rounding. 1 / 7.46 is cut to six significant digits, 0,134048, and the tiny
    // excess in 2.0000000001 vanishes. 0.25 is exact in binary, so a formatter that rounds ties to
    // even would print 0.2, while the expected tenth is 0.3. Zero and negative values have no
    // reciprocal to show and give a dash.
    const Case cases[] = {
        {2.0, "2", "0,5", "2"},
        {2.5, "2,5", "0,4", "2.5"},
        {0.5, "0,5", "2", "0.5"},
        {0.25, "0,25", "4", "0.3"},
        {0.3, "0,3", "3,33333", "0.3"},
        {2.0000000001, "2", "0,5", "2"},
        {7.46, "7,46", "0,134048", "7.5"},
        {0.0, "0", "-", "0"},
        {-1.0, "-1", "-", "-1"},
        {100.0, "100", "0,01", "100"},
    };
    for (const Case& c : cases) {
        // Names the value in a failure, since the three checks below are the same lines for every
        // row.
        SCOPED_TRACE(c.v);
        EXPECT_EQ(WikiSections::whole(c.v), c.whole);
        EXPECT_EQ(WikiSections::every(c.v), c.every);
        EXPECT_EQ(WikiSections::tenth(c.v), c.tenth);
    }
}

using WikiSectionsTest = WikiFixture;

// A gain below 1 per point is worded as points needed for +1, others as the gain itself. The table
// holds one of each, a gain of 0, and leaves some gains out.
TEST_F(WikiSectionsTest, AttributesFillEveryGainAndDefaults) {
    set(data().combat, R"({"attributes": {"creation_free": 5, "per_level": 2,
        "per_point": {"str_atk": 0.5, "vit_hp": 2.5, "def": 0, "spd_move_pct": 0.25,
                      "spd_fire_pct": 1.5}},
        "player": {"base_hp": 100, "hp_per_level": 10, "regen_per_s": 1, "regen_delay_s": 8}})");
    set(data().npcs, R"({"respec_free_until_level": 10})");
    // Goes through compose, so the lookup by kind name is tested together with the text.
    const std::string s = WikiSections::compose("attributes");
    // soft_cap is 100 when the table has none.
    EXPECT_TRUE(has(s, "[b]Pontos[/b]: 5 na criação e 2 a cada nível. Acima de 100 pontos"));
    // 0.5 attack per point is 1 / 0.5 = 2 points for +1.
    EXPECT_TRUE(has(s, "+1 de ataque a cada 2 pontos"));
    EXPECT_TRUE(has(s, "+2,5 de vida."));
    // A gain of 0 must not be divided by; the dash stands where the number of points would be.
    EXPECT_TRUE(has(s, "+1 de defesa a cada - pontos"));
    EXPECT_TRUE(has(s, "a cada 4 pontos; +1,5% de cadência"));
    // A missing gain counts as 0.
    EXPECT_TRUE(has(s, "de XP de produção a cada - pontos."));
    // The four numbers come from the player table, and the sentence is matched across its line
    // pieces so that their order is fixed too.
    EXPECT_TRUE(has(s,
                    "[b]Vida[/b]: 100 no começo, +10 por nível, mais a Vitalidade. Fora de "
                    "combate a vida volta sozinha (1 por segundo, 8 s depois do último golpe)."));
    EXPECT_TRUE(has(s, "(grátis até o nível 10)."));
    // Eight breaks in total. A zero or missing gain still keeps its line, so the layout does not
    // shrink with the table.
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 8);
}

// The loss shown is the percentage for the player's level times the band's xp_mult. At level 10
// the curve gives 2, so yellow shows 2 x 1.25 = 2.5 and red 2 x 2 = 4. The flags choose the
// closing sentence about what is left on the body.
TEST_F(WikiSectionsTest, DeathRowsFollowTheBandsAndThePlayersLevel) {
    set(data().combat, R"({"player": {"death": {
        "bands": {"verde": {"equipped": false, "bag": false},
                  "amarela": {"bag": 25, "xp_mult": 1.25},
                  "vermelha": {"equipped": true, "bag": true, "xp_mult": 2}},
        "durability_pct": 10, "xp_pct_by_level": [[1, 0], [10, 2], [20, 4]]}}})");
    // Without stats or a character the level is 1: nothing lost.
    std::string s = WikiSections::death();
    EXPECT_TRUE(has(s, "• [color=6fbf5a]Área verde[/color]: 0% do XP total"));

    // The level is read anew on each call, so changing the record is enough and nothing has to be
    // reloaded.
    Account::instance().character = Json{{"level", 10}};
    s = WikiSections::death();
    EXPECT_TRUE(has(s,
                    "[color=6fbf5a]Área verde[/color]: 2% do XP total (no seu nível), no "
                    "máximo 1 nível. Perde o dinheiro que carrega."));
    // The yellow band's bag is the number 25, not true. Any rewrite of the flag test must still
    // count such a number as a bag that drops.
    EXPECT_TRUE(has(s,
                    "[color=e0c050]Área amarela[/color]: 2.5% do XP total (no seu nível), no "
                    "máximo 1 nível. Dinheiro e mochila ficam no corpo."));
    // Both flags: the equipped text.
    EXPECT_TRUE(has(s,
                    "[color=d86050]Área vermelha[/color]: 4% do XP total (no seu nível), no "
                    "máximo 1 nível. Dinheiro, mochila e equipamento vestido ficam no corpo."));
    // A band the table lacks: multiplier 1, only the money.
    EXPECT_TRUE(has(s,
                    "[color=a080c0]Dead Land[/color]: 2% do XP total (no seu nível), no "
                    "máximo 1 nível. Perde o dinheiro que carrega."));
    // The durability line is the same for all bands and comes from durability_pct alone.
    EXPECT_TRUE(has(s, "• Cada peça equipada perde 10% da durabilidade máxima."));
    EXPECT_TRUE(has(s, "[color=#e0a93a]Dica:[/color]"));

    // The live stats win over the character record.
    Net::instance().my_stats = Json{{"level", 15}};
    // Level 15 lies halfway between the points 10 and 20, so the loss is halfway between 2 and 4.
    // A lookup that only stepped to the last point reached would give 2, and so would the
    // character record, which still says level 10.
    EXPECT_TRUE(has(WikiSections::death(), "Área verde[/color]: 3% do XP total"));
}

// Each part of the section depends on its own list, so one short or wrong list drops or fills only
// its own part.
TEST_F(WikiSectionsTest, RequirementsLeaveOutWhatShortListsCannotFill) {
    // Without the table the section is empty, not a heading with nothing under it.
    EXPECT_EQ(WikiSections::compose("requirements"), "");
    set(data().item_rules, R"({"equip_requirements": {"attr_by_tier": [0, 10, 20],
        "skill_by_tier": [1, 12], "rarity_extra": [0, 1, 2, 4]}})");
    // The rows follow attr_by_tier. It has three entries and skill_by_tier only two, so tier 3
    // falls back to skill 1.
    std::string s = WikiSections::requirements();
    EXPECT_TRUE(has(s,
                    "[b]Mínimo por tier[/b] (item Comum)\n• Tier 1: atributo 0, perícia 1\n"
                    "• Tier 2: atributo 10, perícia 12\n• Tier 3: atributo 20, perícia 1\n"
                    "[b]Qual atributo[/b]"));
    // The sentence names four rarities at indexes 1 to 4, so it needs five entries. With four it
    // is left out whole instead of ending early.
    EXPECT_FALSE(has(s, "A raridade soma"));
    EXPECT_TRUE(has(s, "a máscara de gás é de todos."));
    set(data().item_rules, R"({"equip_requirements": {"attr_by_tier": "x",
        "rarity_extra": [0, 1, 2, 4, 6]}})");
    // Now the rarity list is long enough and the attribute list is a string, the reverse of the
    // case above.
    s = WikiSections::requirements();
    // Capital T matches the rows only; the heading writes "tier" in lower case.
    EXPECT_FALSE(has(s, "Tier"));
    // Index 0 is not mentioned. Index 4 gives the last number, +6.
    EXPECT_TRUE(has(s,
                    "A raridade soma: Incomum +1, Raro +2, Épico +4, Lendário +6 (no "
                    "atributo e na perícia)."));
}

TEST_F(WikiSectionsTest, GroupAndServicesFromTheirTables) {
    EXPECT_EQ(WikiSections::compose("group"), "");
    set(data().combat, R"({"player": {"group": {"max_members": 4, "share_range_tiles": 20,
        "xp_bonus_pct_per_member": 5, "invite_s": 30}}})");
    // Compared whole, because the section is one line whose four numbers each come from one key.
    EXPECT_EQ(WikiSections::group(),
              "Até [b]4[/b] jogadores. Dividem quem está a até 20 tiles de quem matou, e o XP "
              "total ganha +5% por membro extra. O convite vale por 30 s.");

    set(data().npcs, R"({"heal_coins_per_hp": 2, "heal_min_coins": 1500,
        "blessings": [{"name": "Bênção da Força", "pct": 10, "minutes": 30, "price_coins": 2500}],
        "respec_free_until_level": 10, "respec_coins_per_level": 100})");
    // Amounts of cash are grouped with a dot: 1500 becomes 1.500 and 2500 becomes 2.500. That dot
    // is a thousands mark, unlike the one in the death percentages.
    const std::string s = WikiSections::services();
    EXPECT_TRUE(has(s,
                    "• [b]Médico[/b] (Hospital): enche a vida por 2 cash a cada ponto que "
                    "falta (mínimo 1.500 cash)."));
    EXPECT_TRUE(has(s,
                    "• [b]Bênção da Força[/b] (Sacerdote, Templo): +10% por 30 min, 2.500 "
                    "cash."));
    EXPECT_TRUE(has(s, "grátis até o nível 10, depois 100 cash por nível."));
    // The leading break checks that the rule about blessings starts a line of its own.
    EXPECT_TRUE(has(s, "\nUma bênção de cada tipo por vez; comprar de novo renova o tempo."));
}

// The PvP half of the note comes from the world table and the bag half from bag_drop_bands in the
// combat table. The number 3 in that list matches no band and must do no harm.
TEST_F(WikiSectionsTest, BandsNoteTheirPvpAndBagRules) {
    set(data().world, R"({"bands": {
        "verde": {"name": "Zona verde", "text": "Segura.", "pvp": false},
        "vermelha": {"name": "Zona vermelha", "text": "PvP livre.", "pvp": true},
        "roxa": {"text": "Sem lei.", "pvp": true}}})");
    set(data().combat, R"({"player": {"bag_drop_bands": ["vermelha", 3]}})");
    // The third band has no name and shows its key, in gold. The red band, whose own text already
    // says PvP, has the shorter note, and the third has the longer one.
    EXPECT_EQ(WikiSections::bands(),
              "[b][color=#5fbf4a]Zona verde[/color][/b]: Segura. [color=#97938a](sem PvP, morrer "
              "não derruba a mochila)[/color]\n\n"
              "[b][color=#e06050]Zona vermelha[/color][/b]: PvP livre. [color=#97938a](jogadores "
              "podem se atacar, morrer derruba a mochila)[/color]\n\n"
              "[b][color=#e0a93a]roxa[/color][/b]: Sem lei. [color=#97938a](com PvP (jogadores "
              "podem se atacar), morrer não derruba a mochila)[/color]");
}

// Groups appear in the order their tool is first met, and kinds keep table order inside them.
// Cristal joins Rocha although a tree stands between them. This needs a Json object that keeps
// insertion order; sorted keys would put Árvore first.
TEST_F(WikiSectionsTest, GatheringGroupsKindsByToolInTableOrder) {
    set(data().items, R"([{"id": "picareta", "name": "Picareta"}])");
    set(data().gathering, R"({"node_kinds": {
        "moita": {"name": "Moita", "tool": ""},
        "rocha": {"name": "Rocha", "tool": "picareta"},
        "arvore": {"name": "Árvore", "tool": "machado"},
        "entulho": {"tool": null},
        "cristal": {"name": "Cristal", "tool": "picareta"}}})");
    // An empty and a null tool both mean by hand. "machado" is not in the item table, so its id is
    // shown, and "entulho" has no name, so its key is.
    EXPECT_EQ(WikiSections::gathering(),
              "[b]O que coletar e com quê[/b]\n"
              "• [b]à mão (sem ferramenta)[/b]: Moita, entulho\n"
              "• [b]Picareta[/b]: Rocha, Cristal\n"
              "• [b]machado[/b]: Árvore\n"
              "A ferramenta vai na mão direita. Ferramentas de tier maior coletam os pontos mais "
              "difíceis (veios fundos da mina, cristais).");
    set(data().gathering, "{}");
    const std::string bare = WikiSections::gathering();
    // One break means two lines: the heading and the closing hint stay when there are no kinds.
    EXPECT_EQ(std::count(bare.begin(), bare.end(), '\n'), 1);
}

// An action may be a plain string or an object with an id. The merchant has no actions and gets no
// line at all.
TEST_F(WikiSectionsTest, NpcsDescribeTheirServicesAndTheBuildings) {
    set(data().npcs, R"({"kinds": {
        "mercador": {"title": "Mercador", "actions": []},
        "banqueiro": {"title": "Banqueiro", "actions": ["bank", "storage"]},
        "mestre": {"actions": [{"id": "profession"}, {"x": 1}, 7]}},
        "guide": [{"text": "Banco: no centro."}, {"text": "Hospital: ao norte."}]})");
    // "profession" is printed as its id. The two entries without an id keep their places as empty
    // words, which gives the bare commas. The guide's texts follow under their own heading.
    EXPECT_EQ(WikiSections::npcs(),
              "• [b]Banqueiro[/b]: banco (guardar e sacar dinheiro), armazém de itens.\n"
              "• [b]mestre[/b]: profession, , .\n\n"
              "[b]Prédios[/b]\n"
              "• Banco: no centro.\n"
              "• Hospital: ao norte.");
}

// At most two attributes are named, by falling value: str 3 and def 2 are shown, vit 1 is not.
TEST_F(WikiSectionsTest, ProfessionsNameWorkshopAndStrongestAttributes) {
    set(data().vocations, R"([
        {"id": "mecanico", "name": "Mecânico", "role": "Conserta.", "specialization": "Metal.",
         "perk": "Conserto barato.", "attributes": {"vit": 1, "str": 3, "def": 2}},
        {"id": "nomade", "name": "Nômade", "attributes": {"sorte": 2, "int": 2}}])");
    set(data().stations, R"([{"name": "Bancada", "profession": "mecanico"},
        {"name": "Oficina", "profession": "mecanico"}, {"name": "Fogão", "profession": "x"}])");
    // Two stations belong to the mechanic and the later one is named. The nomad's attributes tie
    // at 2 and keep table order, so the sort must be stable. His missing texts leave their lines
    // in place, and a dash stands for the workshop.
    EXPECT_EQ(WikiSections::professions(),
              "[b][color=#e0a93a]Mecânico[/color][/b] — Conserta.\nMetal.\n"
              "[color=#97938a]Vantagem:[/color] Conserto barato.\n"
              "[color=#97938a]Oficina:[/color] Oficina · [color=#97938a]Mais forte em:[/color] "
              "Força, Defesa\n\n"
              "[b][color=#e0a93a]Nômade[/color][/b] — \n\n"
              "[color=#97938a]Vantagem:[/color] \n"
              "[color=#97938a]Oficina:[/color] — · [color=#97938a]Mais forte em:[/color] "
              "sorte, Inteligência");
}

// An ability without a level counts as level 1. A profession whose abilities are an empty list, or
// no list, gets no heading either.
TEST_F(WikiSectionsTest, AbilitiesShowTheIconOnlyWhenItsFileExists) {
    // Only this one picture exists; its name is the ability's id plus ".png".
    write_file("client/assets/ui/abilities/chave.png", "png");
    set(data().vocations, R"([{"id": "mecanico", "name": "Mecânico"}, {"id": "vazio"},
        {"id": "cozinheiro", "name": "Cozinheiro"}])");
    set(data().abilities, R"({"professions": {"mecanico": [
        {"id": "chave", "name": "Chave", "level": 1, "text": "Atordoa."},
        {"id": "sem_icone", "name": "Martelo", "text": "Abala."},
        {"id": "../chave", "name": "Fora", "level": 3}], "vazio": [],
        "cozinheiro": "nada"}})");
    // The first row alone carries a picture tag. The others start straight at the name, with no
    // gap where the icon would be.
    EXPECT_EQ(WikiSections::abilities(),
              "[b][color=#e0a93a]Mecânico[/color][/b]\n"
              "[img=18]client/assets/ui/abilities/chave.png[/img] [b]Chave[/b] "
              "[color=#97938a](nível 1)[/color] — Atordoa.\n"
              "[b]Martelo[/b] [color=#97938a](nível 1)[/color] — Abala.\n"
              "[b]Fora[/b] [color=#97938a](nível 3)[/color] — \n");
}

TEST_F(WikiSectionsTest, UnknownKindsAndHostileTablesGiveBoundedTexts) {
    // An unknown kind gives an empty text, not an error.
    EXPECT_EQ(WikiSections::compose(""), "");
    EXPECT_EQ(WikiSections::compose("tudo"), "");
    // Every table of the wrong shape: each section still composes.
    for (Json* member : {&data().combat, &data().npcs, &data().item_rules, &data().world,
                         &data().gathering, &data().abilities, &data().vocations, &data().stations})
        *member = Json::array({1, "x", nullptr});
    // Runs over KINDS itself, so a kind added there is covered at once.
    for (std::string_view kind : WikiSections::KINDS)
        EXPECT_NO_THROW(WikiSections::compose(kind)) << kind;
    // A list far longer than any table: only the first entries are read.
    Json many = Json::object();
    // One title and one known action each, so that every entry read makes exactly one line.
    for (int i = 0; i < 5000; ++i)
        many["k" + std::to_string(i)] = Json{{"title", "T"}, {"actions", Json::array({"bank"})}};
    // Replaces the whole table, so no guide is left to add lines of buildings.
    data().npcs = Json{{"kinds", many}};
    const std::string s = WikiSections::npcs();
    // Lines are joined without a break at the end, so MAX_ENTRIES lines hold one break fewer. The
    // cast is there because std::count returns a signed type.
    EXPECT_EQ(size_t(std::count(s.begin(), s.end(), '\n')), WikiSections::MAX_ENTRIES - 1);
}

// The sample tables of shared/data, loaded as the program loads them.
class WikiSampleSections : public WikiFixture {
  protected:
    // Overriding SetUp hides the base one, which has to be called by hand before the tables are
    // loaded.
    void SetUp() override {
        WikiFixture::SetUp();
        load_sample_tables();
    }
};

// Checks fragments, so the sample tables can grow freely, but a changed number or name that is
// quoted here must be changed here too.
TEST_F(WikiSampleSections, EveryKindComposesFromTheSampleTables) {
    // The death figures below hold for level 10 only; without a character the section would use
    // level 1.
    Account::instance().character = Json{{"level", 10}};
    struct Case {
        std::string_view kind;
        std::vector<std::string_view> parts;
    };
    // The rows are written out, not taken from KINDS, so a new kind needs its own row. The
    // abilities row expects the name right after the heading, which holds only while no icon file
    // is found.
    const Case cases[] = {
        {"professions",
         {"[b][color=#e0a93a]Mecânico[/color][/b] — Conserta e monta máquinas e armas.",
          "[color=#97938a]Oficina:[/color] Oficina Mecânica · [color=#97938a]Mais forte "
          "em:[/color] Força, Defesa"}},
        {"attributes", {"+1 de ataque a cada 2 pontos", "+5 de vida.", "a cada 4 pontos; +1%"}},
        {"death",
         {"Área verde[/color]: 5% do XP total", "Área amarela[/color]: 7.5% do XP total",
          "Dead Land[/color]: 15% do XP total (no seu nível), no máximo 1 nível. Dinheiro, "
          "mochila e equipamento vestido ficam no corpo."}},
        {"requirements",
         {"• Tier 5: atributo 50, perícia 50", "Incomum +1, Raro +2, Épico +4, Lendário +6"}},
        {"group", {"Até [b]4[/b] jogadores"}},
        {"bands",
         {"[b][color=#e06050]Zona vermelha[/color][/b]: PvP livre e morte pesada.",
          "morrer derruba a mochila"}},
        {"gathering", {"• [b]à mão (sem ferramenta)[/b]: Moita de ervas, Entulho"}},
        {"npcs",
         {"• [b]Banqueiro[/b]: banco (guardar e sacar dinheiro), armazém de itens, "
          "compra e venda imediata entre jogadores, leilão entre jogadores."}},
        {"services", {"• [b]Médico[/b] (Hospital): enche a vida por"}},
        {"abilities",
         {"[b][color=#e0a93a]Mecânico[/color][/b]\n[b]Chave Inglesa[/b] "
          "[color=#97938a](nível 1)[/color] — Um golpe pesado que atordoa."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string s = WikiSections::compose(c.kind);
        // A failure prints the fragment and the whole text, since the fragment alone would not
        // show what was composed instead.
        for (std::string_view part : c.parts)
            EXPECT_TRUE(has(s, part)) << part << "\n---\n" << s;
    }
}

}  // namespace
