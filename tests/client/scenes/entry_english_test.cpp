// English from the sample tables: every name and fixed text a new player meets has its English
// form, a city keeps one name per language, and the creation and city screens, read as the
// drive scripts read them, show no Portuguese text of the language table.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/text_case.h"
#include "client/scenes/city/city_select.h"
#include "client/scenes/create/create_character.h"
#include "engine/app/driver.h"
#include "engine/io/vfs.h"
#include "engine/ui/text_translator.h"
#include "tests/client/scenes/entry_fixture.h"

namespace {

Json table(const std::string& path) {
    return JsonIo::parse_object(Vfs::instance().read_data(path).value_or("")).value_or(Json());
}

// Words a player reads that the sample data writes in Portuguese outside the overlaid tables:
// the appearance options and what the sample maps put on the ground (zone names, people,
// buildings, signs).
std::set<std::string> shown_words() {
    std::set<std::string> out;
    const Json appearance = table("shared/data/appearance.json");
    for (const auto& [part, spec] : appearance.items())
        for (const Json& option : jarr(spec, "options"))
            out.insert(jstr(option, "name"));
    for (const Json& zone : jarr(GameData::instance().world, "zones")) {
        const Json map = table("shared/maps/" + jstr(zone, "id") + ".tmj");
        for (const Json& p : jarr(map, "properties"))
            if (jstr(p, "name") == "name") out.insert(jstr(p, "value"));
        for (const Json& layer : jarr(map, "layers")) {
            for (const Json& object : jarr(layer, "objects")) {
                for (const Json& p : jarr(object, "properties")) {
                    const std::string key = jstr(p, "name");
                    if (key == "label" || key == "name" || key == "text")
                        out.insert(jstr(p, "value"));
                }
            }
        }
    }
    out.erase("");
    return out;
}

class EnglishEntry : public EntryScreens {
  protected:
    // Controls translate on display through the program's catalogue, as the program sets it.
    void SetUp() override {
        EntryScreens::SetUp();
        TextTranslator::set_function(
            [](std::string_view text) { return Lang::instance().t(text); });
    }
    void TearDown() override {
        TextTranslator::set_function({});
        EntryScreens::TearDown();
    }
    // Every Portuguese text of the language table whose English differs, and every Portuguese
    // name of the overlaid tables: none of them may be on an English screen.
    std::set<std::string> portuguese() const {
        std::set<std::string> out;
        const Json en = table("shared/data/lang_en.json");
        for (const auto& [pt, english] : jobj(en, "texts").items())
            if (english.is_string() && english.get<std::string>() != pt) out.insert(pt);
        for (const Json* list : {&GameData::instance().cities, &GameData::instance().vocations}) {
            for (const Json& entry : *list) {
                const std::string pt = jstr(entry, "_pt_name");
                if (pt.empty() || pt == jstr(entry, "name")) continue;
                out.insert(pt);
                // City cards write the name in capitals.
                out.insert(TextCase::upper(pt));
            }
        }
        return out;
    }
    void expect_no_portuguese(const std::string& screen) {
        const std::set<std::string> pt = portuguese();
        const std::vector<std::string> seen = Driver::visible_texts();
        EXPECT_FALSE(seen.empty());
        for (const std::string& text : seen)
            EXPECT_FALSE(pt.count(text)) << screen << " shows \"" << text << "\"";
    }
};

}  // namespace

TEST_F(EnglishEntry, EveryWordOfTheSampleDataThatAPlayerSeesHasItsEnglish) {
    // An entry of the catalogue, even where both languages write it alike ("Hospital").
    const Json en = table("shared/data/lang_en.json");
    const Json& texts = jobj(en, "texts");
    for (const std::string& word : shown_words())
        EXPECT_TRUE(texts.contains(word)) << "no English for \"" << word << "\"";
    // The overlaid tables: each entry a player can meet has an English name.
    for (const Json* list : {&GameData::instance().cities, &GameData::instance().vocations,
                             &GameData::instance().items, &GameData::instance().creatures}) {
        for (const Json& entry : *list)
            EXPECT_TRUE(jhas(entry, "_pt_name"))
                << jstr(entry, "id") << " keeps its Portuguese name";
    }
}

TEST_F(EnglishEntry, ACityKeepsOneNameInEachLanguage) {
    for (const Json& city : GameData::instance().cities) {
        SCOPED_TRACE(jstr(city, "id"));
        Json zone;
        for (const Json& z : jarr(GameData::instance().world, "zones"))
            if (jstr(z, "id") == jstr(city, "zone")) zone = z;
        ASSERT_TRUE(zone.is_object());
        // The table's city, its zone, and the catalogue's word for the Portuguese name (the
        // name the maps and signs write) agree, in English and in Portuguese.
        EXPECT_EQ(jstr(city, "name"), jstr(zone, "name"));
        EXPECT_EQ(jstr(city, "_pt_name"), jstr(zone, "_pt_name"));
        EXPECT_EQ(t(jstr(city, "_pt_name")), jstr(city, "name"));
    }
}

TEST_F(EnglishEntry, TheCreationAndCityScreensShowNoPortugueseText) {
    sign_in();
    show(Account::CREATE_SCENE);
    auto* create = dynamic_cast<CreateCharacter*>(account->current_screen());
    ASSERT_NE(create, nullptr);
    // A look of every part changed, so that other option names are read too.
    for (const char* part : {"sex", "skin", "hair", "shirt", "pants"})
        create->step(part, 1);
    frames();
    expect_no_portuguese("the creation screen");

    account->draft = Json{{"name", "Nara"}, {"appearance", {{"sex", 1}, {"shirt", 1}}}};
    show(Account::CITY_SCENE);
    auto* city = dynamic_cast<CitySelect*>(account->current_screen());
    ASSERT_NE(city, nullptr);
    ASSERT_TRUE(until([&] { return UiTester::find_by_text("Live here", city) != nullptr; }));
    expect_no_portuguese("the city screen");
}
