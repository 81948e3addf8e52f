/*
 * Runs Lang against a small Portuguese data set written as files and checks what each language
 * switch makes readable. LangTest writes the tables and lang_en.json, then loads GameData; a test
 * calls start(), which takes the language from the saved choice or the device, and set_language(),
 * which lays the English values over the GameData tables or takes them back. Results are read
 * through t(), t_in() and server(), and from the tables themselves. Lang and GameData are shared
 * singletons, so a file must be written before the load or start that is to see it. LangSaveTest
 * also clears the preferences file around its tests.
 */
#include "client/core/lang.h"

#include <gtest/gtest.h>

#include <string>

#include "client/core/game_data.h"
#include "engine/io/settings.h"
#include "engine/io/vfs.h"
#include "tests/client/core/data_root_fixture.h"

namespace {

// A small world whose names and rules the tests translate.
class LangTest : public DataRootFixture {
  protected:
    void SetUp() override {
        DataRootFixture::SetUp();
        // "Pedra" is the beginning of "Pedra Lascada", so replacing the short name first would
        // spoil the long one. sem_traducao has no entry in lang_en.json and must stay "Coisa" in
        // English.
        write("items.json", R"({"items": [
            {"id": "pedra", "name": "Pedra"},
            {"id": "pedra_lascada", "name": "Pedra Lascada"},
            {"id": "faca", "name": "Faca", "category": "weapon"},
            {"id": "sem_traducao", "name": "Coisa"}]})");
        write("creatures.json", R"({"creatures": [{"id": "bandido", "name": "Bandido"}]})");
        write("world.json", R"({
            "zones": [{"id": "floresta", "name": "Floresta Negra", "kind": "wild"}],
            "regions": [{"id": "serra", "name": "Serra"}],
            "bands": {"verde": {"name": "Zona verde", "pvp": false}}})");
        write("npcs.json", R"({
            "kinds": {"mercador": {"title": "Mercador", "greeting": "Olá"}, "guia": {"title": "Guia"}},
            "blessings": [{"id": "forca", "name": "Bênção da Força", "pct": 10}],
            "guide": [{"service": "bank", "text": "O banco guarda."}, {"service": "outro", "text": "Fica."}]})");
        write("story.json", R"({
            "acts": [{"id": "ato_1", "title": "Ato 1", "steps": [{"id": "s1", "title": "Fale"}]}],
            "item_texts": {"carta": [["narrador", "A carta."]]}})");
        write("tutorial.json", R"({"steps": [{"id": "t1", "title": "Ande"}]})");
        write("wiki.json", R"({"categories": [{"name": "Começo"}]})");
        // Under "data" an entry is either a plain text, which becomes the record's "name" (its
        // "text" for the guide), or an object whose fields are laid one by one. Some fields must
        // not get through: the empty category, the step's "act" and the act's empty "steps". The
        // "server" pairs hold a pattern and its English form, and overlap on purpose.
        write("lang_en.json", R"({
            "texts": {"Olá": "Hello", "Mochila cheia.": "Backpack full.",
                      "Você ganhou 1 Pedra de Bandido": "Catalogue wins", "Sobrevivente": "Survivor",
                      "trinta": "thirty"},
            "server": [
                ["Você ganhou {0} de {1}", "You got {0} from {1}"],
                ["{0} e {1}", "{0} and {1}"],
                ["Você recebeu {0}.", "You received {0}."],
                ["Você recebeu {0} de {1}.", "{1} gave you {0}."],
                ["Troca: {0}", "Trade: {0} {1} {0}"],
                ["[{0}] vendido", "[{0}] sold"],
                ["Linha {0}", "Line {0}"]],
            "data": {
                "items": {"pedra": "Stone", "pedra_lascada": {"name": "Chipped Stone", "flavour": "sharp"},
                          "faca": {"name": "Knife", "category": ""}},
                "creatures": {"bandido": "Bandit"},
                "zones": {"floresta": {"name": "Black Forest", "outskirts": "Edge"}},
                "regions": {"serra": "Hills"},
                "blessings": {"forca": "Blessing of Strength"},
                "tutorial": {"t1": {"title": "Walk"}},
                "story": {"s1": {"title": "Talk", "act": 7}},
                "story_acts": {"ato_1": {"title": "Act 1", "steps": []}},
                "bands": {"verde": {"name": "Green zone"}},
                "npc_kinds": {"mercador": {"title": "Merchant", "greeting": "Hi"}, "guia": "Guide"},
                "guide": {"bank": "The bank keeps."},
                "wiki": {"categories": [{"name": "Start"}]},
                "item_texts": {"carta": [["narrador", "The letter."]]}}})");
        // The load comes after the last file is written. The language is not started here, so a
        // test can still set a locale or change a file before it calls start().
        GameData::instance().load();
    }

    GameData& gd = GameData::instance();
    Lang& lang = Lang::instance();
};

}  // namespace

TEST_F(LangTest, TranslatesClientTextsThroughTheCatalogue) {
    lang.start();
    EXPECT_EQ(lang.code(), "pt");  // the device says pt_BR
    // The Portuguese texts are themselves the catalogue keys, so t() gives back its argument in
    // Portuguese, and in English whenever the catalogue lacks an entry.
    EXPECT_EQ(lang.t("Olá"), "Olá");
    lang.set_language("en", false);
    EXPECT_TRUE(lang.is_en());
    EXPECT_EQ(lang.t("Olá"), "Hello");
    EXPECT_EQ(lang.t("Não traduzido"), "Não traduzido");
    EXPECT_EQ(lang.t(""), "");
    lang.set_language("es", false);  // not offered
    EXPECT_EQ(lang.code(), "pt");
}

// Detection goes by the language part and ignores case: "pt_BR.UTF-8" and "PT" both give "pt".
// Other locales, the empty one included, give "en", unlike set_language(), where a code that is
// not offered gives "pt".
TEST_F(LangTest, DetectsTheDeviceLanguage) {
    struct Case {
        const char* locale;
        const char* code;
    };
    for (auto c : {Case{"pt_BR.UTF-8", "pt"}, Case{"en-US", "en"}, Case{"es_ES", "en"},
                   Case{"C", "en"}, Case{"", "en"}, Case{"PT", "pt"}}) {
        SCOPED_TRACE(c.locale);
        // Lang calls this function later and keeps it until another is set, so the lambda copies
        // c; a reference would outlive its loop turn.
        lang.set_locale_source([c] { return std::string(c.locale); });
        EXPECT_EQ(lang.detect(), c.code);
    }
    lang.set_locale_source([] { return std::string("es_AR"); });
    lang.start();
    EXPECT_EQ(lang.code(), "en");
}

TEST_F(LangTest, AMissingLanguageFileStillSetsTheCode) {
    // SetUp loaded the data with the file present, so GameData is loaded again once it is gone.
    // The switch still sets "en", while t(), server() and the item names fall back to Portuguese.
    remove("lang_en.json");
    GameData::instance().load();
    lang.start();
    lang.set_language("en", false);
    EXPECT_TRUE(lang.is_en());
    EXPECT_EQ(lang.t("Olá"), "Olá");
    EXPECT_EQ(lang.server("Você ganhou 1 Pedra de Bandido"), "Você ganhou 1 Pedra de Bandido");
    EXPECT_EQ(jstr(gd.item("pedra"), "name"), "Pedra");
}

TEST_F(LangTest, OverlayGivesEveryFieldItsPortugueseValueBack) {
    lang.start();
    const Json portuguese_items = gd.items;
    lang.set_language("en", false);

    EXPECT_EQ(jstr(gd.item("pedra"), "name"), "Stone");
    EXPECT_EQ(jstr(gd.item("pedra"), "_pt_name"), "Pedra");
    EXPECT_EQ(jstr(gd.item("pedra_lascada"), "flavour"), "sharp");
    EXPECT_EQ(jstr(gd.item("faca"), "category"), "weapon");  // an empty translation keeps pt
    EXPECT_EQ(jstr(gd.item("sem_traducao"), "name"), "Coisa");
    EXPECT_EQ(jstr(gd.creature("bandido"), "name"), "Bandit");
    EXPECT_EQ(jstr(gd.world["zones"][0], "outskirts"), "Edge");
    EXPECT_EQ(jstr(gd.world["regions"][0], "name"), "Hills");
    EXPECT_EQ(jstr(gd.world["bands"]["verde"], "name"), "Green zone");
    EXPECT_EQ(jstr(gd.npcs["blessings"][0], "name"), "Blessing of Strength");
    EXPECT_EQ(jstr(gd.npc_kind("mercador"), "title"), "Merchant");
    EXPECT_EQ(jstr(gd.npc_kind("guia"), "name"), "Guide");  // a text renames "name" ...
    EXPECT_EQ(jstr(gd.npc_kind("guia"), "title"), "Guia");  // ... never "title"
    EXPECT_EQ(jstr(gd.npcs["guide"][0], "text"), "The bank keeps.");
    EXPECT_EQ(jstr(gd.npcs["guide"][1], "text"), "Fica.");
    EXPECT_EQ(jstr(gd.tutorial_step("t1"), "title"), "Walk");
    EXPECT_EQ(jstr(gd.story_step(0), "title"), "Talk");
    EXPECT_EQ(jint(gd.story_step(0), "act"), 0);  // the loader's index stays
    EXPECT_EQ(jstr(gd.story_act(0), "title"), "Act 1");
    EXPECT_EQ(gd.story_step_count(), 1u);  // the act keeps its steps
    EXPECT_EQ(jstr(gd.story["acts"][0]["steps"][0], "title"), "Talk");
    EXPECT_EQ(gd.wiki["categories"][0]["name"], "Start");
    EXPECT_EQ(gd.story["item_texts"]["carta"][0][1], "The letter.");

    lang.set_language("pt", false);
    EXPECT_EQ(jstr(gd.item("pedra"), "name"), "Pedra");
    EXPECT_EQ(jstr(gd.item("pedra"), "_pt_name"), "Pedra");    // the backups stay
    // A field that Portuguese lacked is blanked, not erased: "flavour" goes from "sharp" to "" and
    // its key remains. Readers must therefore test for an empty value, not for the key.
    EXPECT_EQ(jstr(gd.item("pedra_lascada"), "flavour"), "");  // only the translation had it
    EXPECT_TRUE(jhas(gd.item("pedra_lascada"), "flavour"));
    EXPECT_EQ(jstr(gd.world["zones"][0], "outskirts"), "");
    EXPECT_EQ(jstr(gd.world["zones"][0], "name"), "Floresta Negra");
    EXPECT_EQ(jstr(gd.world["bands"]["verde"], "name"), "Zona verde");
    EXPECT_EQ(jstr(gd.npc_kind("mercador"), "title"), "Mercador");
    EXPECT_EQ(jstr(gd.npc_kind("mercador"), "greeting"), "Olá");
    EXPECT_EQ(jstr(gd.npc_kind("guia"), "name"), "");
    EXPECT_EQ(jstr(gd.npcs["guide"][0], "text"), "O banco guarda.");
    EXPECT_EQ(jstr(gd.story_step(0), "title"), "Fale");
    EXPECT_EQ(jstr(gd.story_act(0), "title"), "Ato 1");
    EXPECT_EQ(gd.wiki["categories"][0]["name"], "Começo");
    EXPECT_EQ(gd.story["item_texts"]["carta"][0][1], "A carta.");
    // The loop follows the keys of the copy taken before the overlay, so added keys such as
    // "_pt_name" are allowed and just the original fields must match. Comparing the arrays whole
    // would fail on those backups.
    for (size_t i = 0; i < gd.items.size(); ++i) {
        for (auto it = portuguese_items[i].begin(); it != portuguese_items[i].end(); ++it) {
            EXPECT_EQ(gd.items[i][it.key()], it.value()) << it.key();
        }
    }
}

TEST_F(LangTest, SwitchingTwiceLaysTheSameValuesAndBacksUpOnce) {
    lang.start();
    lang.set_language("en", false);
    // Copied with English laid on, so it holds the backups as well as the translations; the second
    // switch must reproduce the tables whole, with no key added or lost.
    const Json first = gd.items;
    const Json first_kinds = gd.npcs;
    lang.set_language("pt", false);
    lang.set_language("en", false);
    EXPECT_EQ(gd.items, first);
    EXPECT_EQ(gd.npcs, first_kinds);
    EXPECT_FALSE(jhas(gd.item("pedra"), "_pt__pt_name"));
}

TEST_F(LangTest, ChangedComesAfterTheTablesAreUpToDate) {
    lang.start();
    std::vector<std::string> seen;
    // The slot reads the item while the signal is being sent, which proves that the tables were
    // switched first. It refers to seen, so the connection is declared after the vector and
    // destroyed before it.
    ScopedConnection c = lang.changed.connect([&](std::string code) {
        seen.push_back(code + ":" + jstr(GameData::instance().item("pedra"), "name"));
    });
    lang.set_language("en", false);
    lang.set_language("xx", false);
    // "xx" is resolved before the signal goes out, so listeners hear "pt" and not the code that
    // was asked for.
    EXPECT_EQ(seen, (std::vector<std::string>{"en:Stone", "pt:Pedra"}));
}

TEST_F(LangTest, ServerTextsAreTranslatedByPattern) {
    lang.start();
    EXPECT_EQ(lang.server("Você ganhou 3 Pedra de Bandido"), "Você ganhou 3 Pedra de Bandido");
    lang.set_language("en", false);
    struct Case {
        const char* text;
        const char* want;
    };
    // A whole-text catalogue entry comes before the rules, and a longer pattern before a shorter
    // one, whatever their order in the file. "Você recebeu Pedra de Bandido." fits two rules; the
    // longer takes it with {0} = "Pedra" and {1} = "Bandido", and its English side puts {1} first.
    // Each caught piece is translated by itself, so "3 Pedra" becomes "3 Stone". In "a e b e c"
    // the first gap takes just "a" and the second "b e c".
    const Case cases[] = {
        {"Mochila cheia.", "Backpack full."},                                // catalogue, whole
        {"Você ganhou 1 Pedra de Bandido", "Catalogue wins"},                // over a rule
        {"Você ganhou 3 Pedra de Bandido", "You got 3 Stone from Bandit"},   // names in pieces
        {"a e b e c", "a and b e c"},                                        // shortest first gap
        {"Você recebeu 2 Pedra Lascada.", "You received 2 Chipped Stone."},  // longest name
        {"Você recebeu Pedra de Bandido.", "Bandit gave you Stone."},        // longest rule
        {"Você recebeu trinta.", "You received thirty."},                    // catalogue piece
        {"Troca: Faca", "Trade: Knife {1} Knife"},                           // every {0}; {1} none
        {"[Faca] vendido", "[Knife] sold"},                                  // literal brackets
        {"Linha 1\nLinha 2", "Linha 1\nLinha 2"},                            // no line crossing
        {"Nada a ver", "Nada a ver"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lang.server(c.text), c.want);
    }
}

TEST_F(LangTest, NamesInsideAPieceNeverMix) {
    lang.start();
    lang.set_language("en", false);
    // The caught piece is "2 Pedra Lascada e 1 Pedra". Names inside it are replaced, but the rule
    // "{0} e {1}" is not applied to it, so the " e " stays.
    EXPECT_EQ(lang.server("Você recebeu 2 Pedra Lascada e 1 Pedra."),
              "You received 2 Chipped Stone e 1 Stone.");
    EXPECT_EQ(lang.server("Você recebeu Pedra LascadaPedra."), "You received Chipped StoneStone.");
    // A caught piece that reads like a placeholder is never filled again.
    EXPECT_EQ(lang.server("Você recebeu {1} de Bandido."), "Bandit gave you {1}.");
    // Marker-like bytes from the server stay as they came.
    EXPECT_EQ(lang.server("Você recebeu \x01"
                          "0\x01 Pedra."),
              "You received \x01"
              "0\x01 Stone.");
}

TEST_F(LangTest, HostileServerTextsComeBackUnchanged) {
    lang.start();
    lang.set_language("en", false);
    EXPECT_EQ(lang.server("%s%n%d"), "%s%n%d");
    EXPECT_EQ(lang.server("Você recebeu %s%n%d."), "You received %s%n%d.");
    // This fits the rule "Você recebeu {0}.", so nothing but its length, above the cap, keeps it
    // from being translated.
    std::string huge = "Você recebeu " + std::string(100 * 1024, 'a') + ".";
    EXPECT_EQ(lang.server(huge), huge);
    std::string lines;
    // Each of the 2000 lines offers the " e " of the rule "{0} e {1}", which gives many places to
    // try. A piece may not cross a line break, so no rule fits the whole text.
    for (int i = 0; i < 2000; ++i)
        lines += " e \n";
    EXPECT_EQ(lang.server(lines), lines);
    // At the cap a text is still translated; past it, it is not.
    std::string at_cap = "Você recebeu " + std::string(Lang::MAX_SERVER_TEXT - 15, 'x') + ".";
    // The fixed parts take 15 bytes: 14 for "Você recebeu " with its space, as "ê" is two bytes in
    // UTF-8, and 1 for the full stop. The text therefore fills the cap exactly.
    ASSERT_LE(at_cap.size(), Lang::MAX_SERVER_TEXT);
    EXPECT_EQ(lang.server(at_cap).rfind("You received ", 0), 0u);
    std::string past_cap = at_cap + "y.";
    // Removes the old full stop, now third from the end. The result is one byte over the cap and
    // still has the shape of the rule, so length alone decides.
    past_cap.erase(past_cap.size() - 3, 1);
    EXPECT_EQ(lang.server(past_cap), past_cap);
}

TEST_F(LangTest, ABrokenLanguageFileLeavesTheLanguageEmpty) {
    write("lang_en.json", R"({"texts": {"Olá": "Hello", "Vazio": ""},
                              "server": [["Nada {0}", ""], ["{0}", 5], "x", [1, "y"]],
                              "data": {"items": [1, 2], "npc_kinds": "guia",
                                       "tutorial": {"t1": {"_pt_title": "hack", "title": "Walk"}}}})");
    GameData::instance().load();
    lang.start();
    lang.set_language("en", false);
    EXPECT_EQ(lang.t("Olá"), "Hello");
    EXPECT_EQ(lang.t("Vazio"), "Vazio");       // an empty translation keeps the Portuguese text
    EXPECT_EQ(lang.server("Nada aqui"), "5");  // the empty rule is skipped, the next one matches
    EXPECT_EQ(lang.server("qualquer"), "5");   // a rule whose side is not a text is still a text
    EXPECT_EQ(jstr(gd.item("pedra"), "name"), "Pedra");
    EXPECT_EQ(jstr(gd.tutorial_step("t1"), "title"), "Walk");
    lang.set_language("pt", false);
    EXPECT_EQ(jstr(gd.tutorial_step("t1"), "title"), "Ande");  // the backup was not overwritten

    // Senses of a word: a section that is not an object, or an entry that is not a text, is
    // skipped; the word then reads as everywhere.
    write("lang_en.json", R"({"texts": {"Jogar": "Play"},
                              "contexts": {"item": {"Jogar": "Drop", "Usar": 3}, "bag": [1],
                                           "x": "y"}})");
    // GameData is not loaded again: start() followed by set_language() is enough to pick up the
    // rewritten language file.
    lang.start();
    lang.set_language("en", false);
    EXPECT_EQ(lang.t("Jogar"), "Play");
    EXPECT_EQ(lang.t_in("item", "Jogar"), "Drop");
    EXPECT_EQ(lang.t_in("bag", "Jogar"), "Play");
    // The number 3 is read as the text "3", like the 5 in the server rule above.
    EXPECT_EQ(lang.t_in("item", "Usar"), "3");
    EXPECT_EQ(lang.t_in("item", ""), "");
    write("lang_en.json", R"({"texts": {}, "contexts": 7})");
    lang.start();
    lang.set_language("en", false);
    EXPECT_EQ(lang.t_in("item", "Jogar"), "Jogar");

    write("lang_en.json", "[1, 2, 3]");
    lang.start();
    lang.set_language("en", false);
    EXPECT_EQ(lang.t("Olá"), "Olá");
}

TEST_F(LangTest, LongerNamesAreReplacedFirstWhereverTheyStand) {
    write("items.json", R"({"items": [{"id": "ab", "name": "ab"}, {"id": "bcd", "name": "bcd"}]})");
    write("lang_en.json", R"({"server": [["Você recebeu {0}.", "You received {0}."]],
                              "data": {"items": {"ab": "AB", "bcd": "BCD"}}})");
    GameData::instance().load();
    lang.start();
    lang.set_language("en", false);
    // "bcd" is longer, so it is taken first even though "ab" starts earlier.
    EXPECT_EQ(lang.server("Você recebeu abcd."), "You received aBCD.");
    EXPECT_EQ(lang.server("Você recebeu ab bcd ab."), "You received AB BCD AB.");
}

namespace {

std::string prefs() {
    return Vfs::instance().read_user(Lang::SAVE).value_or("<none>");
}

// The preferences file, cleared around each test of the saved choice.
class LangSaveTest : public LangTest {
  protected:
    void SetUp() override {
        LangTest::SetUp();
        Vfs::instance().remove_user(Lang::SAVE);
    }
    void TearDown() override {
        Vfs::instance().remove_user(Lang::SAVE);
        LangTest::TearDown();
    }
};

}  // namespace

TEST_F(LangSaveTest, TheStartChoiceIsNotSavedAndAPickedOneIs) {
    lang.set_locale_source([] { return std::string("es_ES"); });
    lang.start();
    EXPECT_EQ(lang.code(), "en");
    EXPECT_EQ(prefs(), "<none>");
    // Without the second argument set_language() also writes the choice; with false, as further
    // down, the language changes and the file keeps "pt".
    lang.set_language("pt");
    Settings saved;
    ASSERT_TRUE(saved.load(Lang::SAVE));
    EXPECT_EQ(saved.get_text("jogo", "idioma"), "pt");
    lang.set_language("en", false);
    saved.load(Lang::SAVE);
    EXPECT_EQ(saved.get_text("jogo", "idioma"), "pt");
}

TEST_F(LangSaveTest, SavingKeepsEveryOtherKeyOfTheFile) {
    Settings before;
    before.set("jogo", "zoom_minimapa", 3);
    before.set("jogo", "idioma", "pt");
    before.set("tutoriais", "c1_apresentacao_ilha", true);
    before.save(Lang::SAVE);
    const std::string text = prefs();
    lang.start();
    EXPECT_EQ(prefs(), text);  // the start writes nothing
    lang.set_language("en");
    Settings after;
    ASSERT_TRUE(after.load(Lang::SAVE));
    EXPECT_EQ(after.get_text("jogo", "idioma"), "en");
    EXPECT_EQ(after.get_int("jogo", "zoom_minimapa"), 3);
    EXPECT_TRUE(after.get_bool("tutoriais", "c1_apresentacao_ilha"));

    // A file without our key gets it, the rest untouched.
    Settings other;
    // These settings start out empty, so the saved file has no "jogo" section; picking a language
    // has to create both section and key.
    other.set("tutoriais", "x", 1);
    other.save(Lang::SAVE);
    lang.set_language("pt");
    after.load(Lang::SAVE);
    EXPECT_EQ(after.get_text("jogo", "idioma"), "pt");
    EXPECT_EQ(after.get_int("tutoriais", "x"), 1);
}

TEST_F(LangSaveTest, TheSavedLanguageWinsOverTheDevice) {
    struct Case {
        const char* file;
        const char* device;
        const char* code;
    };
    // The first two rows set file and device against each other, so the result shows which one
    // won. In the rest the file gives no usable choice and the device decides.
    const Case cases[] = {
        {"[\"jogo\"]\n\"idioma\" = \"en\"\n", "pt_BR", "en"},
        {"[\"jogo\"]\n\"idioma\" = \"pt\"\n", "en_US", "pt"},
        {"[\"jogo\"]\n\"idioma\" = \"xx\"\n", "pt_BR", "pt"},   // not offered: no choice
        {"[\"outra\"]\n\"idioma\" = \"en\"\n", "pt_BR", "pt"},  // another section's key
        {"\xff\xfe\x00garbage[[[", "pt_BR", "pt"},              // unreadable: no choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Vfs::instance().write_user(Lang::SAVE, c.file);
        lang.set_locale_source([c] { return std::string(c.device); });
        lang.start();
        EXPECT_EQ(lang.code(), c.code);
    }
}
