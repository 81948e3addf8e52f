// The character selection against the stand-in: opened by the routing after a sign-in, its
// cards, playing, the account's limit, deletion with its confirmation, and closing.
#include "client/scenes/login/character_select.h"

#include <gtest/gtest.h>

#include <thread>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "client/scenes/login/delete_character_dialog.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/text_translator.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/style_box_texture.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/entry_fixture.h"

namespace {

class CharacterSelectTest : public EntryScreens {
  protected:
    // Signs in with these characters on the account and routes as the sign-in screen does.
    CharacterSelect* open_with(const std::vector<Json>& characters) {
        // Signing in comes first because user() is empty without a session, and the characters
        // below are filed under that id.
        on_login();
        for (const Json& c : characters)
            local.characters().add_character(user(), c);
        // An empty string means routing reported no error. EXPECT is used since gtest's ASSERT
        // macros need a void function, so callers must check the returned pointer themselves.
        EXPECT_EQ(await(account->route_after_login()), "");
        frames();
        auto* s = dynamic_cast<CharacterSelect*>(
            UiTester::find_by_name("CharacterSelect", account->current_screen()));
        EXPECT_NE(s, nullptr);
        if (s) {
            // The cards arrive with a network reply. Accepting the error line as well lets tests
            // with a failing list go on at once instead of waiting out the full timeout.
            EXPECT_TRUE(until([&] { return button("Jogar", s) || s->error_line()->is_visible(); }));
        }
        return s;
    }
    // Sets a fixed reply for one remote call, and a later answer for the same id takes over from
    // it. The payload is captured by value because the handler outlives this function.
    void answer(const std::string& id, std::string payload) {
        server->on_rpc(id, [payload](const StandinServer::RpcCall&) {
            return StandinServer::Reply::ok(payload);
        });
    }
    // Picks the cards out by type among the list's direct children, so other rows such as messages
    // are not counted. The pointers own nothing; fetch them again after anything that may rebuild
    // the list.
    static std::vector<PanelContainer*> cards(CharacterSelect* s) {
        std::vector<PanelContainer*> out;
        for (const auto& c : s->list()->children())
            if (auto* p = dynamic_cast<PanelContainer*>(c.get())) out.push_back(p);
        return out;
    }
    // Whether a card's frame shows the gold edge of the active character.
    static bool gold_edge(PanelContainer* card) {
        // The frame can be a flat box, judged by its border colour, or a textured one, judged by
        // whether it uses the focus picture. Any other style, or none, counts as not gold.
        auto style = card->theme_stylebox_ptr("panel");
        if (auto* flat = dynamic_cast<StyleBoxFlat*>(style.get()))
            return flat->border_color() == UiKit::GOLD;
        auto* art = dynamic_cast<StyleBoxTexture*>(style.get());
        return art && art->texture() == GameData::instance().art("ui", "inset_focus.png");
    }
};

// Compares whole texts, so "Lia" is not found inside a longer line such as "Apagar Lia?".
bool has_text(Node* under, const std::string& text) {
    for (const std::string& t : UiTester::texts(under))
        if (t == text) return true;
    return false;
}

}  // namespace

TEST_F(CharacterSelectTest, CardsShowEachCharacterWithTheActiveOneInGold) {
    // The three records cover a vocation and city the tables know, none at all, and ids the tables
    // do not have.
    CharacterSelect* s =
        open_with({record("a1", "Lia", "mecanico", "porto_velho", 7), record("a2", "Bo", "", "", 1),
                   record("a3", "Rui", "pirata", "atlantida", 2)});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent(), account->current_screen());  // over the sign-in screen
    auto list = cards(s);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(gold_edge(list[0]));  // the first one made is the selected one
    EXPECT_FALSE(gold_edge(list[1]));
    EXPECT_FALSE(gold_edge(list[2]));

    GameData& data = GameData::instance();
    EXPECT_TRUE(has_text(list[0], "Lia"));
    // The expected line is built from the translated template and the loaded tables, so it follows
    // the language and the sample data instead of repeating their wording.
    EXPECT_TRUE(has_text(list[0], TextFormat::fill(t("Nível %d · %s · %s"), 7,
                                                   jstr(data.vocation("mecanico"), "name"),
                                                   jstr(data.city("porto_velho"), "name"))));
    // Empty pieces for what the character lacks, raw ids for what the tables lack.
    EXPECT_TRUE(has_text(list[1], TextFormat::fill(t("Nível %d · %s · %s"), 1, "", "")));
    // Before translation this line reads "Nível 2 · pirata · atlantida".
    EXPECT_TRUE(
        has_text(list[2], TextFormat::fill(t("Nível %d · %s · %s"), 2, "pirata", "atlantida")));
    // Each card carries the figure of its look.
    int figures = 0;
    // A std::function is needed because the lambda calls itself by name. It walks the whole
    // screen, so a figure outside the cards would raise the total too.
    std::function<void(Node*)> count = [&](Node* n) {
        if (dynamic_cast<CharacterSprite*>(n)) ++figures;
        for (const auto& c : n->children())
            count(c.get());
    };
    count(s);
    EXPECT_EQ(figures, 3);

    // The stand-in allows three: the account is full.
    EXPECT_TRUE(s->create_button()->is_disabled());
    EXPECT_EQ(s->create_button()->text(), TextFormat::fill(t("Limite de %d personagens"), 3));
}

TEST_F(CharacterSelectTest, TheLimitDefaultsToOneAndAFailedListKeepsTheCreateButton) {
    // Without "max" in the reply the limit is taken as one, which the single character listed
    // already fills.
    answer("character_list", R"({"ok":true,"characters":[{"id":"x","name":"Ana"}]})");
    CharacterSelect* s = open_with({record("x", "Ana", "", "")});
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->create_button()->is_disabled());
    EXPECT_EQ(s->create_button()->text(), TextFormat::fill(t("Limite de %d personagens"), 1));
    // The old screen goes away during the following frames. They must pass before routing again,
    // or the search by name could find the old one.
    s->queue_free();
    frames();

    // Two characters under a limit of three leave room, so creation stays open.
    answer("character_list",
           R"({"ok":true,"max":3,"characters":[{"id":"x","name":"Ana"},{"id":"y"}]})");
    ASSERT_EQ(await(account->route_after_login()), "");
    frames();
    s = dynamic_cast<CharacterSelect*>(UiTester::find_by_name("CharacterSelect"));
    ASSERT_TRUE(until([&] { return button("Jogar", s) != nullptr; }));
    EXPECT_FALSE(s->create_button()->is_disabled());
    EXPECT_EQ(s->create_button()->shown_text(), t("Criar personagem"));
    EXPECT_TRUE(has_text(s, "?"));  // a card without a name

    // With no "error" text in the reply the screen falls back to its own message, and with no
    // limit known it does not block creation.
    answer("character_list", R"({"ok":false})");
    s->queue_free();
    frames();
    ASSERT_EQ(await(account->route_after_login()), "");
    frames();
    s = dynamic_cast<CharacterSelect*>(UiTester::find_by_name("CharacterSelect"));
    ASSERT_TRUE(until([&] { return s->error_line()->is_visible(); }));
    EXPECT_EQ(s->error_line()->text(), t("Erro ao carregar os personagens."));
    EXPECT_TRUE(cards(s).empty());
    EXPECT_FALSE(s->create_button()->is_disabled());
    EXPECT_FALSE(has_text(s, "Carregando…"));
}

TEST_F(CharacterSelectTest, PlayingSelectsTheCharacterAndEntersTheWorldOnce) {
    CharacterSelect* s =
        open_with({record("a1", "Lia", "", "porto_velho"), record("a2", "Bo", "", "vila_serra")});
    ASSERT_NE(s, nullptr);
    auto list = cards(s);
    ASSERT_EQ(list.size(), 2u);
    Button* play = button("Jogar", list[1]);
    // The second card is played because the first character is the one selected by default; only a
    // real selection can send "a2".
    ASSERT_TRUE(UiTester::click(play));
    // The click itself still succeeds; that it is ignored shows in the single "character_select"
    // call counted below.
    ASSERT_TRUE(UiTester::click(play));  // while the first is pending: nothing more
    EXPECT_TRUE(s->busy());
    ASSERT_TRUE(until([&] { return account->current_path() == Account::WORLD_SCENE; }));
    EXPECT_EQ(server->rpc_count("character_select"), 1);
    EXPECT_EQ(bodies("character_select").front(), Json({{"id", "a2"}}));
    EXPECT_EQ(jstr(account->character, "name"), "Bo");
    // The loading cover stays up until the zone answers, then the world takes over.
    EXPECT_TRUE(account->is_loading() || net->status == "conectado");
    EXPECT_TRUE(until([&] { return net->status == "conectado"; }, 10000));
}

TEST_F(CharacterSelectTest, AFailedSelectionShowsItsErrorAndAllowsPlayingAgain) {
    CharacterSelect* s = open_with({record("a1", "Lia", "", "")});
    ASSERT_NE(s, nullptr);
    // Installed after the screen is open, so that the sign-in and the list still use the local
    // world and only the selection fails.
    answer("character_select", R"({"ok":false,"error":"Personagem em uso."})");
    ASSERT_TRUE(click("Jogar", s));
    ASSERT_TRUE(until([&] { return s->error_line()->is_visible(); }));
    EXPECT_EQ(s->error_line()->text(), "Personagem em uso.");
    EXPECT_FALSE(s->busy());
    answer("character_select", R"({"nope":1})");
    ASSERT_TRUE(click("Jogar", s));
    // The error line is still visible from the first failure, so waiting for it could end at once.
    // The busy flag is set by the click and drops once the second reply is handled.
    ASSERT_TRUE(until([&] { return !s->busy(); }));
    EXPECT_EQ(s->error_line()->text(), t("Não foi possível escolher o personagem."));
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);
}

TEST_F(CharacterSelectTest, DeletionAsksForTheNameAndSendsItAsTyped) {
    CharacterSelect* s = open_with({record("a1", "Lia", "", ""), record("a2", "Bo", "", "")});
    ASSERT_NE(s, nullptr);
    // Each card has its own "Apagar", so the search is limited to the first card.
    ASSERT_TRUE(click("Apagar", cards(s)[0]));
    frames();
    auto* dialog =
        dynamic_cast<DeleteCharacterDialog*>(UiTester::find_by_name("DeleteCharacterDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(has_text(dialog, TextFormat::fill(t("Apagar %s?"), "Lia")));
    EXPECT_TRUE(has_text(dialog, TextFormat::fill(t("Digite %s para confirmar:"), "Lia")));
    EXPECT_TRUE(dialog->field()->has_focus());
    EXPECT_EQ(dialog->field()->placeholder(), "Lia");
    EXPECT_TRUE(dialog->confirm_button()->is_disabled());

    // Typing adds to what the field holds: "Li" is too short, "LiA" matches "Lia" without regard
    // to case, and "LiAx" no longer does.
    UiTester::type_text(dialog->field(), "Li");
    EXPECT_TRUE(dialog->confirm_button()->is_disabled());
    UiTester::type_text(dialog->field(), "A");
    EXPECT_FALSE(dialog->confirm_button()->is_disabled());
    UiTester::type_text(dialog->field(), "x");
    EXPECT_TRUE(dialog->confirm_button()->is_disabled());
    // Cleared by hand, since typing would otherwise continue after "LiAx".
    dialog->field()->set_text("");
    UiTester::type_text(dialog->field(), "  lIA ");
    EXPECT_FALSE(dialog->confirm_button()->is_disabled());

    // "Apagar" and creation are not held back by a pending deletion; the dialog's button is.
    ASSERT_TRUE(UiTester::click(dialog->confirm_button()));
    EXPECT_TRUE(dialog->confirm_button()->is_disabled());
    // Closing the dialog and refreshing the list are both awaited, and the cards are fetched anew
    // on each pass because the refresh can replace them.
    ASSERT_TRUE(until([&] {
        return UiTester::find_by_name("DeleteCharacterDialog") == nullptr && cards(s).size() == 1;
    }));
    // The name travels with its blanks and mixed case untouched; the local world accepts it in
    // that form, as the remaining single character shows.
    EXPECT_EQ(bodies("character_delete").front(), Json({{"id", "a1"}, {"name", "  lIA "}}));
    EXPECT_EQ(local.characters().characters(user()).size(), 1u);
    EXPECT_TRUE(has_text(cards(s)[0], "Bo"));
    // The notice of the deletion (a toast, as no world feed is there).
    EXPECT_NE(UiTester::find_by_text(TextFormat::fill(t("%s foi apagado."), "Lia")), nullptr);
    EXPECT_FALSE(s->create_button()->is_disabled());
}

TEST_F(CharacterSelectTest, AFailedDeletionKeepsTheDialogAndCancelClosesIt) {
    CharacterSelect* s = open_with({record("a1", "Lia", "", "")});
    ASSERT_NE(s, nullptr);
    answer("character_delete", R"({"ok":false,"error":"Não agora."})");
    ASSERT_TRUE(click("Apagar", s));
    frames();
    auto* dialog =
        dynamic_cast<DeleteCharacterDialog*>(UiTester::find_by_name("DeleteCharacterDialog"));
    ASSERT_NE(dialog, nullptr);
    UiTester::type_text(dialog->field(), "lia");
    ASSERT_TRUE(UiTester::click(dialog->confirm_button()));
    ASSERT_TRUE(until([&] { return dialog->error_line()->is_visible(); }));
    EXPECT_EQ(dialog->error_line()->text(), "Não agora.");
    // The button must come back after a failure, as the next step retries from the same dialog.
    EXPECT_FALSE(dialog->confirm_button()->is_disabled());
    answer("character_delete", R"({})");
    ASSERT_TRUE(UiTester::click(dialog->confirm_button()));
    // Waits for the new text, not for visibility, because the line is already showing the previous
    // error.
    ASSERT_TRUE(
        until([&] { return dialog->error_line()->text() == t("Não foi possível apagar."); }));

    // A reply that comes after the dialog was closed changes nothing.
    server->on_rpc("character_delete", [](const StandinServer::RpcCall&) {
        // Holds the reply back long enough for the cancel click to close the dialog first.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return StandinServer::Reply::ok(R"({"ok":true})");
    });
    ASSERT_TRUE(UiTester::click(dialog->confirm_button()));
    ASSERT_TRUE(click("Cancelar", dialog));
    frames();
    EXPECT_EQ(UiTester::find_by_name("DeleteCharacterDialog"), nullptr);
    // Longer than the handler's 150 ms delay, so the late reply has time to arrive before the
    // checks.
    settle(400);
    frames();
    EXPECT_EQ(cards(s).size(), 1u);
    EXPECT_EQ(UiTester::find_by_text(TextFormat::fill(t("%s foi apagado."), "Lia")), nullptr);
}

TEST_F(CharacterSelectTest, TheConfirmationIgnoresBlanksAndLetterCase) {
    struct Case {
        const char* typed;
        const char* name;
        bool ok;
    };
    // Only blanks at the ends are dropped, so "Li a" fails, and a mere beginning such as "Lia" for
    // "Lian" is not enough. The accented rows need case folding beyond ASCII. An empty name is
    // confirmed by an empty field. The list type is spelled out because nested braces alone cannot
    // be deduced in a range-for.
    for (Case c : std::initializer_list<Case>{{"lia", "Lia", true},
                                              {"  LIA\t", "Lia", true},
                                              {"lúcia", "LÚCIA", true},
                                              {"ÇÃO", "ção", true},
                                              {"Li a", "Lia", false},
                                              {"", "", true},
                                              {"Lia", "Lian", false}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DeleteCharacterDialog::confirms(c.typed, c.name), c.ok);
    }
}

TEST_F(CharacterSelectTest, ClosingSignsOutAndOpensAFreshSignIn) {
    CharacterSelect* s = open_with({record("a1", "Lia", "", "")});
    ASSERT_NE(s, nullptr);
    // The path is the login scene before and after closing, so only the count of built screens
    // tells that a fresh one opened. The earlier sign-in has already raised it, hence the
    // comparison with a starting value.
    const int logins = stubs.built[std::string(Account::LOGIN_SCENE)];
    int closed = 0;
    s->closed.connect([&] { ++closed; });
    ASSERT_TRUE(UiTester::click(UiTester::find_by_name("Close", s)));
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(
        until([&] { return stubs.built[std::string(Account::LOGIN_SCENE)] == logins + 1; }));
    EXPECT_FALSE(net->session.has_value());
    EXPECT_EQ(UiTester::find_by_name("CharacterSelect"), nullptr);
    EXPECT_EQ(server->counter("session_logout"), 1);
}

TEST_F(CharacterSelectTest, CreatingStartsAFreshDraft) {
    // A limit of two with one character keeps the create button enabled for the click below.
    answer("character_list", R"({"ok":true,"max":2,"characters":[{"id":"x","name":"Ana"}]})");
    CharacterSelect* s = open_with({record("x", "Ana", "", "")});
    ASSERT_NE(s, nullptr);
    // Stands for a name left over from an abandoned creation; the whole draft is compared
    // afterwards, so any leftover would show.
    account->draft["name"] = "Velho";
    ASSERT_TRUE(UiTester::click(s->create_button()));
    frames();
    EXPECT_EQ(account->current_path(), Account::CREATE_SCENE);
    EXPECT_EQ(account->draft, Account::start_draft());
}

// "Jogar" has two senses in English: playing a character and dropping an item. The selection
// says "Play"; the item's drop keeps "Drop"; Portuguese shows "Jogar" for both.
TEST_F(CharacterSelectTest, PlayReadsAsPlayWhileTheDropActionKeepsItsOwnWord) {
    // Controls translate what they show as the program sets it up.
    TextTranslator::set_function([](std::string_view text) { return Lang::instance().t(text); });
    Lang::instance().set_language("en", false);
    CharacterSelect* s = open_with({Json{{"name", "Ana"}, {"vocation", "sobrevivente"}}});
    ASSERT_NE(s, nullptr);
    Button* play = button("Jogar", s);
    ASSERT_NE(play, nullptr);
    // The button keeps the Portuguese text as its key and translates it on display, so the same
    // button can be asked again after the language changes below.
    EXPECT_EQ(play->tr(play->text()), "Play");
    EXPECT_EQ(Lang::instance().t_in("item", "Jogar"), "Drop");
    EXPECT_EQ(Lang::instance().t_in("item", "Jogar no chão: %s"), t("Jogar no chão: %s"))
        << "a text without a sense of its own reads as everywhere";
    Lang::instance().set_language("pt", false);
    EXPECT_EQ(play->tr(play->text()), "Jogar");
    EXPECT_EQ(Lang::instance().t_in("item", "Jogar"), "Jogar");
    // The translation function is shared by the whole program and the fixture's TearDown does not
    // clear it, so it is removed here to keep it out of later tests.
    TextTranslator::set_function(nullptr);
}
