// The profession screen on the manual clock, without a server: the survivor id, the intro and
// first selection of a survivor and of a character with a profession, the choose button's
// arming, sending and re-arming, and a guide file that is missing or broken.
#include "client/scenes/world/profession_panel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "client/core/account.h"
#include "client/scenes/world/profession_guide.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/client/scenes/screen_fixture.h"

namespace {

// "{name}" appears twice in the welcome to show that both places are filled. The order matters as
// well: the first vocation of the first role, "mecanico", is what a survivor starts with.
constexpr std::string_view GUIDE = R"({
  "welcome": "Bem-vindo, {name}! {name}, escolha.",
  "change": "Olá de novo, {name}.",
  "roles": [
    {"name": "Produção", "text": "Faz coisas.", "vocations": ["mecanico", "cozinheiro"]},
    {"name": "Ciência", "text": "Estuda.", "vocations": ["cientista"]}
  ],
  "pages": ["historia"]
})";

// Holds one panel at a time in `panel`. `label()` and `enabled()` read its choose button, so a
// test has to call `open()` before either of them.
class ProfessionPanelTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Written before a panel exists, because the panel takes its texts and roles from this
        // file when it opens.
        write_file("shared/data/profession_guide.json", GUIDE);
        table("vocations.json", R"({"vocations": [
            {"id": "mecanico", "name": "Mecânico", "role": "Conserta máquinas."},
            {"id": "cozinheiro", "name": "Cozinheiro", "role": "Cozinha."},
            {"id": "cientista", "name": "Cientista", "role": "Pesquisa."}]})");
        screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        screen->set_theme(UiKit::theme());
    }
    void TearDown() override {
        Account::reset();
        ScreenFixture::TearDown();
    }
    // The character is set before the panel is made, since its vocation decides the intro, the
    // first selection and the button's label.
    ProfessionPanel* open(const std::string& vocation) {
        Account::instance().character = Json{{"name", "Ana"}, {"vocation", vocation}};
        panel = ProfessionPanel::open(screen, "n_mestre");
        loop.frame();
        return panel;
    }
    std::string label() const { return panel->choose_button()->text(); }
    bool enabled() const { return !panel->choose_button()->is_disabled(); }

    Control* screen = nullptr;
    ProfessionPanel* panel = nullptr;
};

TEST_F(ProfessionPanelTest, SurvivorIdComesFromTheCharacterRulesElseSobrevivente) {
    struct Case {
        const char* rules;
        const char* id;
    };
    // Only a string under "profession" counts. An absent key, a number, a "profession" that is not
    // an object and a table that is a list all fall back to the default id.
    for (Case c : std::initializer_list<Case>{
             {R"({"profession": {"survivor": "naufrago"}})", "naufrago"},
             {R"({"profession": {}})", "sobrevivente"},
             {R"({"profession": {"survivor": 7}})", "sobrevivente"},
             {R"({"profession": "x"})", "sobrevivente"},
             {"[]", "sobrevivente"},
         }) {
        SCOPED_TRACE(c.rules);
        table("character.json", c.rules);
        EXPECT_EQ(ProfessionPanel::survivor_id(), c.id);
    }
}

TEST_F(ProfessionPanelTest, ASurvivorIsWelcomedWithTheFirstVocationOfTheFirstRole) {
    open("sobrevivente");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(ProfessionPanel::is_survivor());
    EXPECT_TRUE(panel->is_in_group(ProfessionPanel::GROUP));
    EXPECT_EQ(panel->intro_label()->text(), "Bem-vindo, Ana! Ana, escolha.");
    EXPECT_EQ(panel->selected(), "mecanico");
    EXPECT_TRUE(panel->vocation_button("mecanico")->is_pressed());
    EXPECT_FALSE(panel->vocation_button("cientista")->is_pressed());
    EXPECT_EQ(panel->heading_label()->text(), "Mecânico  ·  Produção");
    // Two sources joined by a line break: the role's text from the guide file, then the vocation's
    // own line from vocations.json.
    EXPECT_EQ(panel->description_label()->text(), "Faz coisas.\nConserta máquinas.");
    EXPECT_EQ(panel->guide()->vocation(), "mecanico");
    EXPECT_EQ(label(), "Quero ser Mecânico");
    EXPECT_TRUE(enabled());
}

TEST_F(ProfessionPanelTest, AProfessionalSeesItsOwnVocationAsTheCurrentOne) {
    open("cientista");
    EXPECT_EQ(panel->intro_label()->text(), "Olá de novo, Ana.");
    // The character's own vocation wins over the first one in the list, which would be "mecanico".
    EXPECT_EQ(panel->selected(), "cientista");
    EXPECT_EQ(label(), "Sua profissão atual");
    EXPECT_FALSE(enabled());
    // Pressing a disabled choice neither arms nor sends.
    panel->choose();
    EXPECT_FALSE(panel->confirming());
    // Emitting the signal runs the handler without a mouse click. The label now says "Trocar para"
    // because this character already has a profession; a survivor gets "Quero ser".
    panel->vocation_button("cozinheiro")->pressed.emit();
    EXPECT_EQ(panel->selected(), "cozinheiro");
    EXPECT_EQ(panel->heading_label()->text(), "Cozinheiro  ·  Produção");
    EXPECT_EQ(label(), "Trocar para Cozinheiro");
    EXPECT_TRUE(enabled());
}

TEST_F(ProfessionPanelTest, OnePressArmsTheSecondSendsAndTheButtonComesBackAfterTwoSeconds) {
    open("sobrevivente");
    // The first press only changes the label and sets `confirming()`; the button stays on to take
    // the second press.
    panel->choose();
    EXPECT_TRUE(panel->confirming());
    EXPECT_EQ(label(), "Confirmar: ser Mecânico");
    EXPECT_TRUE(enabled());
    // Another vocation disarms: its first press arms again.
    panel->vocation_button("cientista")->pressed.emit();
    EXPECT_FALSE(panel->confirming());
    EXPECT_EQ(label(), "Quero ser Cientista");
    panel->choose();
    EXPECT_EQ(label(), "Confirmar: ser Cientista");
    // The second press on the same vocation is the one that sends. What shows it here is the
    // button going off while an answer is awaited.
    panel->choose();
    EXPECT_FALSE(enabled());
    // Pressed again while waiting: nothing more happens.
    panel->choose();
    // The wait lasts two seconds: at 1900 ms the button is still off, and 200 ms more brings the
    // clock to 2100 ms, just past it.
    loop.run_for(1900);
    EXPECT_FALSE(enabled());
    // No answer: usable again, with the label for the state of that moment.
    loop.run_for(200);
    EXPECT_TRUE(enabled());
    EXPECT_FALSE(panel->confirming());
    EXPECT_EQ(label(), "Quero ser Cientista");
}

TEST_F(ProfessionPanelTest, TheButtonRearmsAsTheCurrentVocationWhenTheChangeHappenedMeanwhile) {
    open("sobrevivente");
    panel->choose();
    panel->choose();
    // The profession arrives during the wait. When the two seconds end, the label is worked out
    // anew from the character, so it does not return to "Quero ser Mecânico" and the button stays
    // off.
    Account::instance().character["vocation"] = "mecanico";
    loop.run_for(2100);
    EXPECT_EQ(label(), "Sua profissão atual");
    EXPECT_FALSE(enabled());
}

TEST_F(ProfessionPanelTest, AClosedPanelIsNeverRearmed) {
    open("sobrevivente");
    int closed = 0;
    // Counts the signal, because both calls to `_on_close` return true and the return value cannot
    // tell the first close from a repeated one.
    panel->closed.connect(screen, [&] { ++closed; });
    panel->choose();
    panel->choose();
    EXPECT_TRUE(panel->_on_close());
    EXPECT_TRUE(panel->_on_close());
    EXPECT_EQ(closed, 1);
    // Runs past the two-second mark with the panel already closed, so a re-arm still pending from
    // the second press must not reach it.
    loop.run_for(2500);
    EXPECT_EQ(screen->find_child("ProfessionPanel"), nullptr);
}

TEST_F(ProfessionPanelTest, AMissingOrBrokenGuideFileLeavesNothingToChoose) {
    // Text that is not an object, or an object whose fields have the wrong types, must give the
    // same empty panel: no intro, no selection, no vocation buttons and a choose button that is
    // off.
    for (const char* text : {"", "[1, 2]", "{\"roles\": 5, \"welcome\": 3}"}) {
        SCOPED_TRACE(text);
        write_file("shared/data/profession_guide.json", text);
        open("sobrevivente");
        EXPECT_EQ(panel->intro_label()->text(), "");
        EXPECT_EQ(panel->selected(), "");
        EXPECT_EQ(panel->vocation_button("mecanico"), nullptr);
        EXPECT_FALSE(enabled());
        // Closed, with a frame to finish, so the next round opens a new panel that reads the next
        // text.
        panel->_on_close();
        loop.frame();
    }
}

}  // namespace
