// The settings dialog's in-world form: the character line, the connection line that follows
// its source every frame, the introduction guides in order, the feedback dialog that goes with
// it, and the switch of character and the sign-out against the stand-in.
#include <gtest/gtest.h>

#include <string>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "client/scenes/world/feedback_panel.h"
#include "client/scenes/world/settings_panel.h"
#include "client/ui/fit_panel.h"
#include "client/ui/house_guide.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/community_fixture.h"

namespace {

// Runs the settings dialog on the fixture's screen with two small tables and one character, so the
// expected lines can be traced to SetUp(). open() hands the dialog a closure over net_text, and a
// test changes the connection line by assigning that member and running a frame. button() comes
// before each click, as it scrolls the dialog until the button is in view. The last test also
// replaces the contents of the process-wide ScreenRegistry and changes the Account singleton, so
// it puts some of that state back by hand.
class SettingsWorldTest : public CommunityFixture {
  protected:
    void SetUp() override {
        CommunityFixture::SetUp();
        table("vocations.json", R"({"vocations": [{"id": "mecanico", "name": "Mecânico"}]})");
        // "workshop" is there to be left out: the introduction must come to three pages, and
        // "Outro" must not be among them.
        table("guides.json", R"({
            "apresentacao_ilha": {"pages": [{"title": "Ilha 1"}, {"title": "Ilha 2"}]},
            "apresentacao_cidade": {"pages": [{"title": "Cidade 1"}]},
            "workshop": {"pages": [{"title": "Outro"}]}})");
        Account::instance().character = Json{{"id", 3}, {"name", "Nara"}, {"vocation", "mecanico"}};
    }
    SettingsPanel* open() {
        // The closure reads net_text when it is called, so a later assignment shows without
        // reopening the dialog.
        panel = SettingsPanel::open(screen, [this] { return net_text; });
        layout();
        return panel;
    }
    // The button of that name, scrolled into the dialog's view (the box is taller than the
    // test's screen).
    Button* button(std::string_view name) {
        auto* b = find_name<Button>(name, panel);
        // Starts at the button and tries every ancestor, skipping panels that have no scroll. A
        // name that is not found leaves b null: the loop does not run and the click gets null.
        for (Node* up = b; up; up = up->parent()) {
            if (auto* fit = dynamic_cast<FitPanel*>(up); fit && fit->scroll())
                fit->scroll()->ensure_control_visible(b);
        }
        // Scrolling moves the button, so the layout runs again before the caller clicks on it.
        layout();
        return b;
    }

    std::string net_text = "Servidor: conectado · ping 40 ms · na zona: 2";
    // Set by open() and not cleared on closing, so it must not be read between a close and the
    // next open().
    SettingsPanel* panel = nullptr;
};

TEST_F(SettingsWorldTest, ShowsTheCharacterTheConnectionAndTheFourButtons) {
    open();
    ASSERT_NE(panel->character_line(), nullptr);
    EXPECT_EQ(panel->character_line()->text(), "Nara · Mecânico");
    EXPECT_EQ(panel->net_line()->text(), net_text);
    for (const char* text : {"Ver a apresentação", "Enviar feedback (bug, sugestão)",
                             "Trocar de personagem", "Sair da conta", "Idioma", "Versão 0.1"})
        EXPECT_NE(find_text(text, panel), nullptr) << text;

    // Frame by frame, the line is what its source says.
    for (const char* line : {"Conexão perdida. Tentando de novo em 2 s…", "Servidor: recusado"}) {
        // No signal is emitted here: assigning the string and running one frame has to be enough.
        net_text = line;
        loop.frame();
        EXPECT_EQ(panel->net_line()->text(), line);
    }
}

TEST_F(SettingsWorldTest, MissingNameOrVocationShowsAQuestionMark) {
    struct Case {
        Json character;
        const char* line;
    };
    // An id the vocation table lacks, then no name, then neither. Each half of the line falls back
    // to "?" on its own.
    const Case cases[] = {
        {Json{{"name", "Nara"}, {"vocation", "astronauta"}}, "Nara · ?"},
        {Json{{"vocation", "mecanico"}}, "? · Mecânico"},
        {Json::object(), "? · ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Account::instance().character = c.character;
        open();
        EXPECT_EQ(panel->character_line()->text(), c.line);
        panel->_on_close();
        layout();
    }
}

TEST_F(SettingsWorldTest, TheIntroductionShowsBothGuidesInOrderOnTheParentAndCloses) {
    open();
    int closed = 0;
    panel->closed.connect([&] { ++closed; });
    ASSERT_TRUE(UiTester::click(button("Intro")));
    EXPECT_EQ(closed, 1);
    // The signal is checked before this layout and the removal after it, as the node may still be
    // a child of the screen until then.
    layout();
    EXPECT_EQ(screen->find_child("SettingsPanel"), nullptr);
    HouseGuide* guide = nullptr;
    // Only the screen's own children are searched, so a guide placed inside the dialog, which
    // would go away with it, does not count.
    for (const auto& c : screen->children())
        if (auto* g = dynamic_cast<HouseGuide*>(c.get())) guide = g;
    ASSERT_NE(guide, nullptr);
    // Two pages of the island guide and one of the city guide.
    ASSERT_EQ(guide->page_count(), 3u);
    for (const char* title : {"Ilha 1", "Ilha 2", "Cidade 1"}) {
        EXPECT_EQ(guide->title()->text(), title);
        // The last turn asks for page 3, one past the last index, but only after the third title
        // has been checked.
        guide->show_page(int(guide->page()) + 1);
    }
}

TEST_F(SettingsWorldTest, FeedbackOpensInsideAndGoesWithTheDialog) {
    open();
    ASSERT_TRUE(UiTester::click(button("Feedback")));
    layout();
    auto* feedback = dynamic_cast<FeedbackPanel*>(panel->feedback());
    ASSERT_NE(feedback, nullptr);
    // Being a child of the dialog is what makes the feedback panel go when the dialog closes.
    EXPECT_EQ(feedback->parent(), panel);
    EXPECT_NE(find_text("Enviar feedback", feedback), nullptr);
    panel->_on_close();
    layout();
    EXPECT_EQ(screen->find_child("SettingsPanel"), nullptr);
    EXPECT_EQ(UiTester::find_by_name("FeedbackPanel"), nullptr);
}

TEST_F(SettingsWorldTest, SwitchingAndSigningOutLeaveForTheSignInScreen) {
    int logins = 0;
    ScreenRegistry::instance().clear();
    ScreenRegistry::instance().add(std::string(Account::LOGIN_SCENE),
                                   {[&logins](std::shared_ptr<ScreenResource>) {
                                        ++logins;
                                        auto c = std::make_unique<Control>();
                                        c->set_name("LoginStub");
                                        return std::unique_ptr<Node>(std::move(c));
                                    },
                                    nullptr});
    open();
    ASSERT_TRUE(UiTester::click(button("SwitchCharacter")));
    ASSERT_TRUE(wait([&] { return logins == 1; }));
    EXPECT_TRUE(Account::instance().reopen_select);
    EXPECT_TRUE(Account::instance().character.empty());
    EXPECT_TRUE(net->session.has_value());  // the session stays for the selection

    // Reset by hand, so that the last check shows the sign-out does not set it again.
    Account::instance().reopen_select = false;
    screen = SceneTree::instance().root()->add<Control>();
    screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    open();
    ASSERT_TRUE(UiTester::click(button("LogOut")));
    ASSERT_TRUE(UiTester::click(button("LogOut")));  // a second press starts nothing more
    ASSERT_TRUE(wait([&] { return logins == 2; }));
    EXPECT_FALSE(net->session.has_value());
    EXPECT_FALSE(Account::instance().reopen_select);
    // The stub's factory holds a reference to the local logins, so it must not stay registered
    // after the test returns.
    ScreenRegistry::instance().clear();
}

}  // namespace
