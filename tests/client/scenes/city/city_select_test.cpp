// The home-city choice against the stand-in: the cards of the sample cities, their lines, closed
// cities, creation with the draft and the way back.
#include "client/scenes/city/city_select.h"

#include <gtest/gtest.h>

#include <thread>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "client/scenes/create/create_character.h"
#include "engine/ui/line_edit.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/panel_container.h"
#include "tests/client/scenes/entry_fixture.h"

namespace {

// Adds shortcuts for the city screen to the entry fixture. A test that needs its own city list
// calls cities() before the screen opens, since the list is asked for on opening.
class CityChoice : public EntryScreens {
  protected:
    // Signs in with a draft as the creation screen leaves it and opens the city choice.
    CitySelect* open(const std::string& name = "Lia") {
        sign_in();
        // The draft is set before the screen is shown, because the title takes the character's
        // name from it. It has no vocation, so tests about recommendations set up their own draft.
        account->draft = Json{
            {"name", name},
            {"appearance", {{"sex", 1}, {"skin", 0}, {"hair", 2}, {"shirt", 1}, {"pants", 0}}}};
        show(Account::CITY_SCENE);
        auto* s = dynamic_cast<CitySelect*>(account->current_screen());
        // A fatal ASSERT needs a function returning void, so this only records the failure and
        // callers check the returned pointer themselves.
        EXPECT_NE(s, nullptr);
        if (s) {
            // The loading line goes away on a failed list as well, so its absence alone doesn't
            // mean that there are cards.
            EXPECT_TRUE(until([&] { return !loading(s); }));
        }
        return s;
    }
    void cities(std::string payload) {
        // The payload is captured by value because the handler runs after this function has
        // returned.
        server->on_rpc("list_cities", [payload](const StandinServer::RpcCall&) {
            return StandinServer::Reply::ok(payload);
        });
    }
    static std::vector<PanelContainer*> cards(CitySelect* s) {
        std::vector<PanelContainer*> out;
        // Children of other types are skipped and the order is kept, so cards(s)[1] is the second
        // city that got a card.
        for (const auto& c : s->cards()->children())
            if (auto* p = dynamic_cast<PanelContainer*>(c.get())) out.push_back(p);
        return out;
    }
    // Whether the loading line is still there.
    static bool loading(CitySelect* s) {
        return UiTester::find_by_text("Carregando cidades…", s) != nullptr;
    }
    static bool has_text(Node* under, const std::string& text) {
        // Compares whole texts, so a longer line that merely contains the wanted words doesn't
        // count.
        for (const std::string& x : UiTester::texts(under))
            if (x == text) return true;
        return false;
    }
    static Label* label(Node* under, const std::string& text) {
        // Gives null both when the text is absent and when the control that shows it isn't a
        // Label.
        return dynamic_cast<Label*>(UiTester::find_by_text(text, under));
    }
    // Takes the expected name from the game tables, so the tests don't repeat the wording held
    // there.
    std::string vocation(const char* id) { return jstr(GameData::instance().vocation(id), "name"); }
};

}  // namespace

TEST_F(CityChoice, TheSampleCitiesShowAsCardsWithTheirLines) {
    CitySelect* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title()->text(), TextFormat::fill(t("Onde %s vai morar e renascer?"), "Lia"));
    auto list = cards(s);
    ASSERT_EQ(list.size(), 2u);
    // The server words the cards in Portuguese; a city the tables know keeps the one name they
    // give it in this language, the one the world screen shows.
    EXPECT_TRUE(has_text(list[0], "OLD HARBOUR"));
    EXPECT_TRUE(has_text(list[1], "HILL VILLAGE"));
    EXPECT_TRUE(has_text(list[0], "Coast"));
    // Zero residents still get their line; the same empty city is why the arrival bonus is
    // expected further down.
    EXPECT_TRUE(has_text(list[0], TextFormat::fill(t("Moradores: %d"), 0)));
    EXPECT_TRUE(has_text(list[0], TextFormat::fill(t("Tier de obra: %d"), 1)));
    // Several favoured vocations share one line, joined by a comma and a space in the order
    // expected here.
    EXPECT_TRUE(has_text(list[0], TextFormat::fill(t("Favorece: %s"), vocation("mecanico") + ", " +
                                                                          vocation("cozinheiro"))));
    Label* needs = label(list[0], TextFormat::fill(t("Precisa de: %s"), vocation("cientista")));
    ASSERT_NE(needs, nullptr);
    // The plain text colour is right here because the draft names no vocation; a match with the
    // drafted one turns this line green.
    EXPECT_EQ(needs->theme_color("font_color"), UiKit::TEXT);
    // The stand-in offers the bonus where nobody lives yet.
    EXPECT_TRUE(has_text(list[0], TextFormat::fill(t("Bônus de chegada: +%d cash"), 500)));
    EXPECT_TRUE(has_text(list[0], "A harbour city full of workshops and trade."));
    // The draft of the creation screen has no vocation: no city is recommended.
    for (const std::string& x : UiTester::texts(s))
        EXPECT_EQ(x.find(TextFormat::fill(t("Boa cidade para %s"), "")), std::string::npos) << x;
    // Both sample cities are open, so there is a choice button for each.
    EXPECT_EQ(s->choice_buttons().size(), 2u);
}

TEST_F(CityChoice, ChoosingCreatesTheDraftedCharacterThereAndGoesToTheWorld) {
    CitySelect* s = open();
    ASSERT_NE(s, nullptr);
    // Copied before the click, so the request is compared with what the screen was given and not
    // with a draft changed later.
    const Json draft = account->draft;
    ASSERT_EQ(cards(s).size(), 2u);
    ASSERT_TRUE(click("Morar aqui", cards(s)[1]));
    // Checked straight after the click, before any waiting, so the buttons must be locked by the
    // click itself and not by the reply.
    EXPECT_TRUE(s->back_button()->is_disabled());
    for (Button* b : s->choice_buttons())
        EXPECT_TRUE(b->is_disabled());
    ASSERT_TRUE(until([&] { return account->current_path() == Account::WORLD_SCENE; }));
    // The request has to be the draft plus city_id and nothing more, since the bodies are compared
    // as whole objects.
    Json sent = draft;
    sent["city_id"] = "vila_serra";
    // Exactly one request may go out; a second would mean the choice was sent twice.
    ASSERT_EQ(bodies("create_character").size(), 1u);
    EXPECT_EQ(bodies("create_character")[0], sent);
    EXPECT_EQ(jstr(account->character, "city_id"), "vila_serra");
    EXPECT_EQ(jstr(account->character, "name"), "Lia");
    // The look must come back from the server unchanged, index by index.
    EXPECT_EQ(account->character["appearance"], draft["appearance"]);
    // The cover is up until the world stands in its zone.
    EXPECT_TRUE(account->is_loading());
    ASSERT_TRUE(until([&] { return net->status == "conectado"; }, 10000));
}

TEST_F(CityChoice, ClosedCitiesStayClosedAndAFailedCreationCanBeTriedAgain) {
    // Of the five entries only the first two can become cards. One has no id, one has a number as
    // its id and one is a bare string, and these three are dropped without failing the list.
    cities(R"({"ok":true,"cities":[
        {"id":"a","name":"Aldeia","specialization":"Pesca","residents":4,"tier":2,
         "favored_vocations":["mecanico","pirata"],"needed_vocation":"mecanico",
         "arrival_bonus":true,"description":"Perto do mar.","open":true},
        {"id":"b","name":"Bastião","specialization":"Muralha","residents":0,"tier":3,
         "needed_vocation":"ninguem","description":"Ainda em obras.","open":false},
        {"name":"Sem id"},
        {"id":7,"name":"Id errado"},
        "nada"]})");
    CitySelect* s = open();
    ASSERT_NE(s, nullptr);
    auto list = cards(s);
    ASSERT_EQ(list.size(), 2u);
    // The tables know "mecanico" but not "pirata", so the second vocation is shown by its raw id.
    EXPECT_TRUE(
        has_text(list[0], TextFormat::fill(t("Favorece: %s"), vocation("mecanico") + ", pirata")));
    // The city grants a bonus but the reply has no arrival_bonus_cash, so the amount falls back to
    // 0 and the line still shows.
    EXPECT_TRUE(has_text(list[0], TextFormat::fill(t("Bônus de chegada: +%d cash"), 0)));
    // "Bastião" arrives in mixed case, so the capitals must cover accented letters such as ã as
    // well as plain ASCII.
    EXPECT_TRUE(has_text(list[1], "BASTIÃO"));
    // An unknown needed vocation shows as "?", unlike an unknown favoured one, which keeps its id.
    EXPECT_TRUE(has_text(list[1], TextFormat::fill(t("Precisa de: %s"), "?")));
    // Without favored_vocations the line stays, with an empty list after the label.
    EXPECT_TRUE(has_text(list[1], TextFormat::fill(t("Favorece: %s"), "")));
    // This city has no arrival_bonus, so the whole line is missing instead of showing +0.
    EXPECT_FALSE(has_text(list[1], TextFormat::fill(t("Bônus de chegada: +%d cash"), 0)));
    Button* soon = button(t("Em breve"), list[1]);
    ASSERT_NE(soon, nullptr);
    EXPECT_TRUE(soon->is_disabled());
    // The fade is set on the card itself, while an open card stays at full opacity.
    EXPECT_FLOAT_EQ(list[1]->modulate().a, CitySelect::CLOSED_ALPHA);
    EXPECT_FLOAT_EQ(list[0]->modulate().a, 1.0f);

    // The call itself succeeds and the refusal is inside the body, so the screen has to look at
    // "ok" and show the server's own wording.
    server->on_rpc("create_character", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok":false,"error":"Cidade lotada."})");
    });
    ASSERT_TRUE(click("Morar aqui", list[0]));
    // choosing() turns false once the reply has been handled; only then do the error line and the
    // buttons hold their final state.
    ASSERT_TRUE(until([&] { return !s->choosing(); }));
    EXPECT_EQ(s->error_line()->text(), "Cidade lotada.");
    EXPECT_FALSE(s->back_button()->is_disabled());
    EXPECT_FALSE(s->choice_buttons()[0]->is_disabled());
    // Unlocking after a failure must leave out the closed city, or its button would become usable
    // here.
    EXPECT_TRUE(soon->is_disabled());
    EXPECT_EQ(account->current_path(), Account::CITY_SCENE);

    // This reply has neither "ok" nor "error", so the screen falls back to its own message.
    // Reaching it also shows that a second try can be sent after a refusal.
    server->on_rpc("create_character", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"nope":true})");
    });
    ASSERT_TRUE(click("Morar aqui", list[0]));
    ASSERT_TRUE(until([&] { return !s->choosing(); }));
    EXPECT_EQ(s->error_line()->text(), t("Não foi possível criar o personagem."));
}

TEST_F(CityChoice, LongOrControlFilledServerTextsKeepMorarAquiOnTheScreen) {
    // One run of 5000 wide letters has no space to wrap at, so only shortening the text can keep
    // the card narrow.
    const std::string long_text(5000, 'M');
    Json city{{"id", "a"},
              {"name", long_text + "\x01"},
              {"specialization", long_text},
              {"residents", 4},
              {"tier", 2},
              {"needed_vocation", long_text},
              {"description", long_text + "\n\t"},
              {"open", true}};
    // The same city is sent twice, and the repeated id still gives two cards; the click at the end
    // uses the second.
    cities(JsonIo::dump(Json{{"ok", true}, {"cities", Json::array({city, city})}}));
    CitySelect* s = open();
    ASSERT_NE(s, nullptr);
    // Global rectangles are only meaningful after a layout with the new cards in place.
    UiRoot::instance().update_layout();
    const Rect2 screen(Vec2{}, UiRoot::instance().screen_size());
    for (PanelContainer* card : cards(s)) {
        for (const std::string& x : UiTester::texts(card)) {
            // size() counts bytes of the finished line, label words included, so the limit covers
            // more than the server's part of it.
            EXPECT_LE(x.size(), 200u);
            EXPECT_EQ(x.find_first_of("\x01\t\n"), std::string::npos);
        }
        auto* choose = dynamic_cast<Button*>(UiTester::find_by_text("Morar aqui", card));
        ASSERT_NE(choose, nullptr);
        const Rect2 r = choose->global_rect();
        // The end corner lies just past the button's last pixel, so one pixel is taken off; a
        // button flush with the screen edge still passes.
        EXPECT_TRUE(screen.has_point(r.position) && screen.has_point(r.end() - Vec2{1, 1}));
    }
    EXPECT_TRUE(
        UiTester::click(dynamic_cast<Button*>(UiTester::find_by_text("Morar aqui", cards(s)[1]))));
}

TEST_F(CityChoice, AVocationInTheDraftIsRecommendedAndNeededInGreen) {
    cities(R"({"ok":true,"arrival_bonus_cash":250,"cities":[
        {"id":"a","name":"A","favored_vocations":["mecanico"],"needed_vocation":"mecanico",
         "arrival_bonus":true},
        {"id":"b","name":"B","favored_vocations":["cozinheiro"],"needed_vocation":"cientista"}]})");
    // The steps of open() are done by hand here, because open() would replace the draft with one
    // that has no vocation.
    sign_in();
    account->draft = Json{{"name", ""}, {"vocation", "mecanico"}, {"appearance", Json::object()}};
    show(Account::CITY_SCENE);
    auto* s = dynamic_cast<CitySelect*>(account->current_screen());
    ASSERT_TRUE(until([&] { return cards(s).size() == 2; }));
    // An empty name in the draft would leave a gap in the title, so the word for "you" stands in
    // for it.
    EXPECT_EQ(s->title()->text(), TextFormat::fill(t("Onde %s vai morar e renascer?"), t("você")));
    auto list = cards(s);
    Label* good = label(list[0], TextFormat::fill(t("Boa cidade para %s"), vocation("mecanico")));
    // City "a" both favours and needs the drafted vocation, so it gets the recommendation line and
    // a green need line.
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->theme_color("font_color"), UiKit::GREEN);
    EXPECT_EQ(label(list[0], TextFormat::fill(t("Precisa de: %s"), vocation("mecanico")))
                  ->theme_color("font_color"),
              UiKit::GREEN);
    // The amount comes from the top of the reply and applies to a city that has arrival_bonus set.
    EXPECT_TRUE(has_text(list[0], TextFormat::fill(t("Bônus de chegada: +%d cash"), 250)));
    EXPECT_EQ(label(list[1], TextFormat::fill(t("Precisa de: %s"), vocation("cientista")))
                  ->theme_color("font_color"),
              UiKit::TEXT);
    // City "b" favours another vocation, so the recommendation line is left out entirely.
    EXPECT_EQ(label(list[1], TextFormat::fill(t("Boa cidade para %s"), vocation("mecanico"))),
              nullptr);
}

TEST_F(CityChoice, AListThatFailsOrLacksItsCitiesShowsTheErrorAndOnlyTheWayBack) {
    struct Case {
        const char* reply;
        std::string error;
    };
    // The cases are a refusal with its own text, a success without a list, a list that is an
    // object instead of an array, and a list without "ok". The last shows that usable cities are
    // still rejected unless the reply says it succeeded.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"ok":false,"error":"Servidor cheio."})", "Servidor cheio."},
             {R"({"ok":true})", t("Não foi possível carregar as cidades.")},
             {R"({"ok":true,"cities":{"a":1}})", t("Não foi possível carregar as cidades.")},
             {R"({"cities":[{"id":"a","name":"A"}]})", t("Não foi possível carregar as cidades.")},
         }) {
        SCOPED_TRACE(c.reply);
        cities(c.reply);
        // The session lasts from one pass to the next, so signing in is needed only in the first.
        if (!net->session) sign_in();
        show(Account::CITY_SCENE);
        auto* s = dynamic_cast<CitySelect*>(account->current_screen());
        // Waits for the message itself, since the error line starts out empty on a new screen.
        ASSERT_TRUE(until([&] { return !s->error_line()->text().empty(); }));
        EXPECT_EQ(s->error_line()->text(), c.error);
        EXPECT_TRUE(cards(s).empty());
        EXPECT_FALSE(loading(s));
        EXPECT_FALSE(s->back_button()->is_disabled());
        // Leaves the city screen, so the next pass opens it again and its wait isn't met by the
        // old message.
        show(Account::LOGIN_SCENE);
    }
}

TEST_F(CityChoice, WhileTheCreationIsPendingNothingElseGoes) {
    CitySelect* s = open();
    ASSERT_NE(s, nullptr);
    server->on_rpc("create_character", [](const StandinServer::RpcCall&) {
        // Holds the reply back for 200 ms, so that the presses below happen while the request is
        // still out.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return StandinServer::Reply::ok(R"({"ok":false,"error":"Tente depois."})");
    });
    std::vector<Button*> choose = s->choice_buttons();
    ASSERT_EQ(choose.size(), 2u);
    ASSERT_TRUE(UiTester::click(choose[0]));
    EXPECT_TRUE(choose[1]->is_disabled());
    // The result is ignored on purpose: what counts is that no second request reaches the server.
    UiTester::click(choose[1]);
    s->back_button()->pressed.emit();  // even if it were pressed, the way back waits
    frames();
    EXPECT_EQ(account->current_path(), Account::CITY_SCENE);
    // The count is read after the reply, when any request caused by the extra presses has had time
    // to arrive.
    ASSERT_TRUE(until([&] { return !s->choosing(); }));
    EXPECT_EQ(server->rpc_count("create_character"), 1);
}

TEST_F(CityChoice, BackReturnsToCreationWithTheAcceptedNameAndLook) {
    CitySelect* s = open("Zeca");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(UiTester::click(s->back_button()));
    frames();
    ASSERT_EQ(account->current_path(), Account::CREATE_SCENE);
    auto* c = dynamic_cast<CreateCharacter*>(account->current_screen());
    ASSERT_NE(c->fixed_name(), nullptr);
    EXPECT_EQ(c->fixed_name()->text(), "Zeca");
    // The creation screen takes its look from the draft, so going back loses none of the choices.
    EXPECT_EQ(c->appearance(), account->draft["appearance"]);
}

namespace {

// The sign-in screen is the real one.
class EntryRoad : public CityChoice {
  protected:
    // Set in the constructor because googletest runs it before SetUp(), so the choice is already
    // made when the fixture is prepared.
    EntryRoad() { real_login = true; }
};

}  // namespace

TEST_F(EntryRoad, FromAGuestSignInThroughCreationAndTheCityToTheWorld) {
    show(Account::LOGIN_SCENE);
    ASSERT_TRUE(click("Convidado"));
    ASSERT_TRUE(until([&] { return account->current_path() == Account::CREATE_SCENE; }));
    EXPECT_TRUE(net->session.has_value());
    auto* create = dynamic_cast<CreateCharacter*>(account->current_screen());
    UiTester::type_text(create->name_field(), "Nara");
    // One step up for the skin; the index 2 expected at the end is the starting index 1 plus this
    // step.
    create->step("skin", +1);
    create->step("shirt", +1);
    ASSERT_TRUE(UiTester::click(create->next_button()));
    ASSERT_TRUE(until([&] { return account->current_path() == Account::CITY_SCENE; }));
    auto* city = dynamic_cast<CitySelect*>(account->current_screen());
    // The buttons exist only once the city list has arrived, so the screen being open isn't enough
    // to click.
    ASSERT_TRUE(until([&] { return !city->choice_buttons().empty(); }));
    ASSERT_TRUE(UiTester::click(city->choice_buttons()[0]));
    ASSERT_TRUE(until([&] { return account->current_path() == Account::WORLD_SCENE; }));
    EXPECT_TRUE(account->is_loading());
    ASSERT_TRUE(until([&] { return net->status == "conectado"; }, 10000));
    // The world lifts the cover a moment after its own player is there (on the loop's clock).
    EXPECT_TRUE(account->is_loading());
    // At most 40 frames of 50 ms, so two seconds on the loop's clock. The loop stops as soon as
    // the cover is gone, and the check after it fails if it never went.
    for (int i = 0; i < 40 && account->is_loading(); ++i) {
        loop.frame(50);
        settle(5);
    }
    EXPECT_FALSE(account->is_loading());
    EXPECT_EQ(local.character_name(user()), "Nara");
    auto made = local.characters().character(user());
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(jstr(*made, "city_id"), "porto_velho");
    EXPECT_EQ(jint((*made)["appearance"], "skin"), 2);
}

TEST_F(EntryRoad, BackFromCreationLeadsToTheSignInOrBackToTheSelection) {
    show(Account::LOGIN_SCENE);
    ASSERT_TRUE(click("Convidado"));
    ASSERT_TRUE(until([&] { return account->current_path() == Account::CREATE_SCENE; }));
    // Kept before the sign-out, when the user can still be read. The character added later goes to
    // this id, so the second guest sign-in has to return to the same account.
    const std::string guest = user();
    ASSERT_TRUE(
        UiTester::click(dynamic_cast<CreateCharacter*>(account->current_screen())->back_button()));
    // No character yet: being routed straight back here would be a dead end, so "Voltar"
    // signs out and the sign-in screen stays.
    ASSERT_TRUE(until([&] { return !net->session.has_value(); }));
    frames();
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);
    // The path is checked again after a pause, so a late reply that routed back to creation would
    // be noticed.
    settle();
    frames();
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);

    // With a character the road goes through the selection, and "Voltar" from "Criar
    // personagem" opens the selection again.
    local.characters().add_character(guest, record("a1", "Lia", "", "porto_velho"));
    ASSERT_TRUE(click("Convidado"));
    ASSERT_TRUE(until([&] { return UiTester::find_by_name("CharacterSelect") != nullptr; }));
    // The selection's list is in (the character's card shows); then what its "Criar
    // personagem" does.
    ASSERT_TRUE(until([&] { return UiTester::find_by_text("Lia") != nullptr; }));
    // Called directly instead of clicking the button, once the list is in, so no reply is still
    // due for the selection.
    account->start_new_character();
    ASSERT_TRUE(until([&] { return account->current_path() == Account::CREATE_SCENE; }));
    ASSERT_TRUE(
        UiTester::click(dynamic_cast<CreateCharacter*>(account->current_screen())->back_button()));
    ASSERT_TRUE(until([&] { return UiTester::find_by_name("CharacterSelect") != nullptr; }));
    // The selection belongs to the sign-in scene, so the path is the same as after a sign-out;
    // only the session tells the two apart.
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);
    EXPECT_TRUE(net->session.has_value());
}
