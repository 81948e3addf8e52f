// The creation screen: the look with its live preview (on tables and art of a test's own), and
// the name check against the stand-in.
#include "client/scenes/create/create_character.h"

#include <gtest/gtest.h>

#include <thread>

#include "client/core/text_format.h"
#include "client/scripts/appearance_palette.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/texture_rect.h"
#include "tests/client/scenes/entry_fixture.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

// A small table with known colours. Option 1 of the skin has the same colour as its "from" entry,
// and the default look uses that option. The shirt has a single option and the pants have five,
// which gives the wrapping tests both a list of one and a longer one.
constexpr const char* APPEARANCE = R"({
  "sex": {"options": [{"name": "Masculino", "sprite": "corpo_m"},
                      {"name": "Feminino", "sprite": "corpo_f"}]},
  "skin": {"from": ["#c8a080"], "options": [{"name": "Clara", "colors": ["#f0c8a8"]},
                                             {"name": "Morena", "colors": ["#c8a080"]},
                                             {"name": "Escura", "colors": ["#8a5a3a"]}]},
  "hair": {"from": ["#4a3020"], "options": [{"name": "Castanho", "colors": ["#4a3020"]},
                                             {"name": "Preto", "colors": ["#1b1a1f"]},
                                             {"name": "Ruivo", "colors": ["#b8682e"]}]},
  "shirt": {"from": ["#5a6a3a"], "options": [{"name": "Verde", "colors": ["#5a6a3a"]}]},
  "pants": {"from": ["#4a4552"], "options": [{"name": "a", "colors": ["#000001"]},
      {"name": "b", "colors": ["#000002"]}, {"name": "c", "colors": ["#000003"]},
      {"name": "d", "colors": ["#000004"]}, {"name": "e", "colors": ["#000005"]}]}
})";

// The look, on a data root of the test's own; no server is needed until the name is checked.
class CreatePreview : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        // The UI root is a singleton shared between tests, so it is reset before the screen size
        // is set.
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({640, 360});
    }
    void TearDown() override {
        // The account, the scene tree and the UI root are singletons too. They are cleared before
        // the base tear-down, so no screen outlives the data it was built on.
        Account::reset();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        CharArtFixture::TearDown();
    }
    CreateCharacter* screen() {
        // The scene root owns the screen and the returned pointer only borrows it; it must not be
        // used once queue_free() and a frame have run.
        auto* s = static_cast<CreateCharacter*>(
            SceneTree::instance().root()->add_child(std::make_unique<CreateCharacter>()));
        // Gives the controls their rectangles, without which clicks on the arrows would have
        // nothing to hit.
        UiRoot::instance().update_layout();
        return s;
    }
    static uint32_t first_to_colour(const TextureRect* preview) {
        const auto* p = preview->material() ? preview->material()->param("to_colors") : nullptr;
        // 0 stands for "no palette swap", whether the material or its parameter is missing. None
        // of the colours compared with it is 0.
        if (!p) return 0;
        // The tests compare this with skin colours, so the skin has to come first in to_colors.
        // The mask drops alpha, which sits in the top byte.
        return std::get<std::vector<Color>>(*p).front().to_rgba8() & 0xffffff;
    }
};

uint32_t rgb(uint32_t rrggbb) {  // in the packed order of to_rgba8
    // Swaps red and blue and leaves green in place: 0xc8a080 becomes 0x80a0c8.
    return ((rrggbb >> 16) & 0xff) | (rrggbb & 0xff00) | ((rrggbb & 0xff) << 16);
}

}  // namespace

TEST_F(CreatePreview, TheLookStartsFromTheDraftAndStepsWrapRound) {
    // The tables have to be written before the screen is made, since its options come from them.
    tables(R"({"costumes": [{"id": "survivor", "file": "survivor"}]})", APPEARANCE);
    CreateCharacter* s = screen();
    EXPECT_EQ(s->appearance(),
              Json::parse(R"({"sex": 0, "skin": 1, "hair": 0, "shirt": 0, "pants": 0})"));
    EXPECT_EQ(s->option_label("skin")->text(), "Morena");
    // The first screen is removed before the draft changes, so the second one starts from the new
    // draft alone.
    s->queue_free();
    loop->frame();

    // Only hair and pants are usable here. The sex isn't a number and falls back to 0, and the
    // missing skin falls back to its default of 1.
    Account::instance().draft["appearance"] = Json{{"hair", 2}, {"pants", 4}, {"sex", "x"}};
    s = screen();
    EXPECT_EQ(s->appearance(),
              Json::parse(R"({"sex": 0, "skin": 1, "hair": 2, "shirt": 0, "pants": 4})"));
    s->step("pants", +1);  // past the final option: the first
    EXPECT_EQ(jint(s->appearance(), "pants"), 0);
    s->step("pants", -1);  // before the first: the final one
    EXPECT_EQ(jint(s->appearance(), "pants"), 4);
    EXPECT_EQ(s->option_label("pants")->text(), "e");
    s->step("shirt", +1);  // one option: stays
    EXPECT_EQ(jint(s->appearance(), "shirt"), 0);
    s->step("hat", +1);  // not a part
    EXPECT_FALSE(s->appearance().contains("hat"));
    // The arrows of the row do the same.
    auto arrows = UiTester::find_all_by_text("<", s->row("hair"));
    // The search is limited to the hair row, where exactly one left arrow is expected; the click
    // takes hair from 2 to 1.
    ASSERT_EQ(arrows.size(), 1u);
    ASSERT_TRUE(UiTester::click(arrows[0]));
    EXPECT_EQ(jint(s->appearance(), "hair"), 1);
    EXPECT_EQ(s->option_label("hair")->text(), "Preto");
}

TEST_F(CreatePreview, ThePreviewIsThePortraitInTheLooksColoursElseTheBody) {
    tables(R"({"costumes": [{"id": "survivor", "file": "survivor"}]})", APPEARANCE);
    // The three pictures differ in height (32, 31 and 20), so the height alone tells which one the
    // preview took.
    picture("generated/chars/survivor_male.png", 32, 32);
    picture("chars/corpo_f.png", 30, 31);
    picture("chars/survivor_test.png", 20, 20);
    CreateCharacter* s = screen();
    TextureRect* p = s->preview();
    EXPECT_EQ(p->texture()->height(), 32);  // the survivor's portrait
    // Nearest filtering keeps the pixels sharp when a 32-pixel portrait is shown at 128 or more.
    EXPECT_EQ(p->texture_filter(), TextureFilter::NEAREST);
    EXPECT_GE(p->custom_minimum_size().x, 128.0f);
    ASSERT_NE(p->material(), nullptr);
    EXPECT_EQ(p->material()->shader(), "palette_swap");
    EXPECT_EQ(first_to_colour(p), rgb(0xc8a080));  // skin 1
    s->step("skin", +1);
    EXPECT_EQ(first_to_colour(p), rgb(0x8a5a3a));
    s->step("sex", +1);  // no female portrait: the female body
    EXPECT_EQ(p->texture()->height(), 31);
    // The colours must be applied again when the picture changes; the skin chosen before still
    // holds.
    EXPECT_EQ(first_to_colour(p), rgb(0x8a5a3a));
    s->step("sex", +1);
    EXPECT_EQ(p->texture()->height(), 32);
}

TEST_F(CreatePreview, AHighResolutionLookShowsItsFirstFrameAndHidesTheColourRows) {
    // Only the female strips of this costume are high resolution.
    tables(R"({"costumes": [{"id": "survivor", "file": "mix"}], "actions": {"idle": {}}})",
           APPEARANCE);
    // The male strip is 32 high and the female one 64, so changing the sex also changes between
    // the two kinds of art.
    picture("chars/mix_male_idle_south.png", 64, 32);
    picture("chars/mix_female_idle_south.png", 128, 64);
    picture("chars/mix_male.png", 32, 32);
    CreateCharacter* s = screen();
    // Moves hair off its default, so the end of the test can tell a kept choice from a reset one.
    s->step("hair", +1);
    EXPECT_NE(s->preview()->material(), nullptr);
    for (const char* part : {"sex", "skin", "hair", "shirt", "pants"})
        EXPECT_TRUE(s->row(part)->is_visible()) << part;

    s->step("sex", +1);
    ASSERT_NE(s->preview()->texture(), nullptr);
    EXPECT_EQ(s->preview()->texture()->size(), Vec2(64, 64));  // frame 0 of "idle_south"
    // High-resolution art isn't recoloured, so there is no material and the colour rows would have
    // no effect.
    EXPECT_EQ(s->preview()->material(), nullptr);
    // This row has to stay, as it is the only way back to the look that can be coloured.
    EXPECT_TRUE(s->row("sex")->is_visible());
    for (const char* part : {"skin", "hair", "shirt", "pants"})
        EXPECT_FALSE(s->row(part)->is_visible()) << part;

    s->step("sex", -1);  // back: the rows return with what they held
    for (const char* part : {"skin", "hair", "shirt", "pants"})
        EXPECT_TRUE(s->row(part)->is_visible()) << part;
    // Hiding the rows leaves their values alone, so hair is still at option 1.
    EXPECT_EQ(jint(s->appearance(), "hair"), 1);
    EXPECT_EQ(s->option_label("hair")->text(), "Preto");
    EXPECT_EQ(s->preview()->texture()->size(), Vec2(32, 32));
}

TEST_F(CreatePreview, TheNameFieldFollowsTheRulesAndAFixedNameShowsAsText) {
    tables(R"({"costumes": []})", APPEARANCE);
    write("character.json", R"({"name": {"min_length": 2, "max_length": 5}})");
    // Loaded again after the write, so the new length rules are in force when the screen is built.
    GameData::instance().load();
    CreateCharacter* s = screen();
    ASSERT_NE(s->name_field(), nullptr);
    EXPECT_EQ(s->fixed_name(), nullptr);
    EXPECT_EQ(s->name_field()->placeholder(),
              TextFormat::fill(Lang::instance().t("de %d a %d letras"), 2, 5));
    // Eight letters are typed against a maximum of five, and the field keeps the first five.
    UiTester::type_text(s->name_field(), "Abcdefgh");
    EXPECT_EQ(s->name_field()->text(), "Abcde");
    s->queue_free();
    loop->frame();

    Account::instance().draft["name"] = "Zeca";
    s = screen();
    // A name in the draft replaces the field with plain text, so one of name_field() and
    // fixed_name() is null and callers must check which.
    EXPECT_EQ(s->name_field(), nullptr);
    ASSERT_NE(s->fixed_name(), nullptr);
    EXPECT_EQ(s->fixed_name()->text(), "Zeca");
}

namespace {

class CreateNames : public EntryScreens {
  protected:
    CreateCharacter* creation() {
        // Null when another screen is current, for example after a check that succeeded and moved
        // on.
        return dynamic_cast<CreateCharacter*>(account->current_screen());
    }
    // The name check's reply has arrived.
    bool checked(CreateCharacter* s, int64_t calls) {
        // The count alone could be reached while the reply is still on its way; the button being
        // enabled again shows that the screen has handled it. The count runs over the whole test,
        // so a second check waits for 2. It suits refusals, since a success leaves the screen.
        return until([&] {
            return server->rpc_count("check_name") == calls && !s->next_button()->is_disabled();
        });
    }
};

}  // namespace

TEST_F(CreateNames, AReservedNameIsKeptAndGoesOnWithTheLook) {
    sign_in();
    // The name is reserved on the server before routing, which then has to bring it to the
    // creation screen.
    ASSERT_TRUE(jbool(await(net->call_rpc("reserve_name", {{"name", "Zeca Bom"}})), "ok"));
    show(Account::LOGIN_SCENE);
    // An empty string means that routing went through without an error.
    ASSERT_EQ(await(account->route_after_login()), "");
    frames();
    ASSERT_EQ(account->current_path(), Account::CREATE_SCENE);
    CreateCharacter* s = creation();
    ASSERT_NE(s->fixed_name(), nullptr);
    EXPECT_EQ(s->fixed_name()->text(), "Zeca Bom");
    s->step("sex", +1);
    // Hair starts at 0, so one step down wraps to 2, the last of three options.
    s->step("hair", -1);
    ASSERT_TRUE(UiTester::click(s->next_button()));
    EXPECT_TRUE(s->next_button()->is_disabled());
    ASSERT_TRUE(until([&] { return account->current_path() == Account::CITY_SCENE; }));
    // Even a reserved name that can't be edited is sent to the check before going on.
    EXPECT_EQ(bodies("check_name").back(), Json({{"name", "Zeca Bom"}}));
    EXPECT_EQ(account->draft, Json::parse(R"({"name": "Zeca Bom",
                  "appearance": {"sex": 1, "skin": 1, "hair": 2, "shirt": 0, "pants": 0}})"));
}

TEST_F(CreateNames, ARefusedFixedNameBecomesEditableAndATypedOneIsSentAsTyped) {
    sign_in();
    account->draft["name"] = "Al";
    show(Account::CREATE_SCENE);
    CreateCharacter* s = creation();
    // Copied to show that a refused name changes nothing in the draft.
    const Json before = account->draft;
    ASSERT_TRUE(UiTester::click(s->next_button()));
    ASSERT_TRUE(checked(s, 1));
    EXPECT_EQ(s->error_line()->text(), "O nome deve ter de 3 a 16 letras.");
    // The same screen replaces the fixed text with a field holding the refused name; without that
    // the player couldn't correct it.
    EXPECT_EQ(s->fixed_name(), nullptr);
    ASSERT_NE(s->name_field(), nullptr);
    EXPECT_EQ(s->name_field()->text(), "Al");
    EXPECT_EQ(account->draft, before);
    EXPECT_EQ(account->current_path(), Account::CREATE_SCENE);

    // A name another account holds is refused; the field keeps what was typed.
    local.characters().add_character("someone-else", record("z1", "Tomada", "", "vila_serra"));
    s->name_field()->set_text("");
    // Typed in lower case against the stored "Tomada", so the comparison ignores case.
    UiTester::type_text(s->name_field(), "tomada");
    ASSERT_TRUE(UiTester::click(s->next_button()));
    ASSERT_TRUE(checked(s, 2));
    EXPECT_EQ(s->error_line()->text(), "Esse nome já está em uso.");
    EXPECT_EQ(s->name_field()->text(), "tomada");

    s->name_field()->set_text("");
    UiTester::type_text(s->name_field(), "  Lia  ");
    ASSERT_TRUE(UiTester::click(s->next_button()));
    ASSERT_TRUE(until([&] { return account->current_path() == Account::CITY_SCENE; }));
    // The spaces are sent as typed. The draft then holds "Lia", because it takes the name the
    // server accepted and not the content of the field.
    EXPECT_EQ(bodies("check_name").back(), Json({{"name", "  Lia  "}}));
    EXPECT_EQ(jstr(account->draft, "name"), "Lia");
    EXPECT_FALSE(account->draft.contains("vocation"));
}

TEST_F(CreateNames, ASuccessWithoutTheNameIsAFailure) {
    sign_in();
    account->draft["name"] = "Lia";
    show(Account::CREATE_SCENE);
    // Says yes but gives no name. The draft is filled from the name in the reply, so the screen
    // has to treat this as a failure.
    server->on_rpc("check_name", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok":true})");
    });
    CreateCharacter* s = creation();
    ASSERT_TRUE(UiTester::click(s->next_button()));
    ASSERT_TRUE(checked(s, 1));
    EXPECT_EQ(s->error_line()->text(), t("Não foi possível conferir o nome."));
    EXPECT_EQ(account->current_path(), Account::CREATE_SCENE);
    EXPECT_EQ(jstr(account->draft, "name"), "Lia");
}

TEST_F(CreateNames, BackReopensTheSelectionAndALateReplyIsDropped) {
    sign_in();
    // Come from "Criar personagem" of the selection: the account has characters.
    account->holds_characters = true;
    show(Account::CREATE_SCENE);
    server->on_rpc("check_name", [](const StandinServer::RpcCall&) {
        // Delays the reply by 150 ms, long enough to leave the screen while the check is out.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return StandinServer::Reply::ok(R"({"ok":true,"name":"Tarde"})");
    });
    CreateCharacter* s = creation();
    UiTester::type_text(s->name_field(), "Tarde");
    const Json before = account->draft;
    ASSERT_TRUE(UiTester::click(s->next_button()));
    ASSERT_TRUE(UiTester::click(s->back_button()));  // still enabled while the check is out
    frames();
    EXPECT_TRUE(account->reopen_select);
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);
    // Outlasts the 150 ms delay, so the late success has come in by now. It must neither open the
    // city choice nor write its name into the draft.
    settle(400);
    frames();
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);
    EXPECT_EQ(account->draft, before);
}

TEST_F(CreateNames, BackWithoutAnyCharacterSignsOutToTheSignIn) {
    // The sign-in routes an account without characters to this screen, and would route it back
    // here again: "Voltar" signs out instead of going round.
    sign_in();
    account->go(std::string(Account::LOGIN_SCENE));
    frames();
    ASSERT_EQ(await(account->route_after_login()), "");
    frames();
    ASSERT_EQ(account->current_path(), Account::CREATE_SCENE);
    // This flag decides what the back button does: false leads to a sign-out, true to the
    // selection.
    EXPECT_FALSE(account->holds_characters);
    CreateCharacter* s = creation();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(UiTester::click(s->back_button()));
    EXPECT_TRUE(until([&] { return !net->session; }));
    frames();
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);
    // Must stay false, or the sign-in screen would be asked to open a selection for an account
    // that has no characters.
    EXPECT_FALSE(account->reopen_select);
}
