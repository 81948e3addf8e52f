#include "client/scenes/world/profession_panel.h"

#include <gtest/gtest.h>

#include "tests/client/core/data_root_fixture.h"

namespace {
class ProfessionPanelTest : public DataRootFixture {};
}  // namespace

TEST_F(ProfessionPanelTest, SurvivorIdComesFromTheCharacterRulesElseSobrevivente) {
    struct Case {
        const char* rules;
        const char* id;
    };
    for (Case c : std::initializer_list<Case>{
             {R"({"profession": {"survivor": "naufrago"}})", "naufrago"},
             {R"({"profession": {}})", "sobrevivente"},
             {R"({"profession": {"survivor": 7}})", "sobrevivente"},
             {R"({"profession": "x"})", "sobrevivente"},
             {"[]", "sobrevivente"},
         }) {
        SCOPED_TRACE(c.rules);
        write("character.json", c.rules);
        GameData::instance().load();
        EXPECT_EQ(ProfessionPanel::survivor_id(), c.id);
    }
}
