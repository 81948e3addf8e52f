// The creation screen with two looks and the city choice, drawn on the software GL renderer
// (SDL_VIDEODRIVER=offscreen) with the generated art, in Portuguese, and checked by probing
// pixels. Skipped when no GL 3.3 context can be made. With VELDRUN_SCREENSHOT_DIR set, the
// pictures are kept there.
#include <gtest/gtest.h>


#include "client/scenes/city/city_select.h"
#include "client/scenes/create/create_character.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/texture_rect.h"
#include "tests/client/scenes/entry_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

bool near(Color a, Color b, float tol) {
    return GlTestContext::near(a, b, tol);
}

class EntryScreenshot : public EntryScreens {
  protected:
    static constexpr int SCALE = 2;

    void SetUp() override {
        EntryScreens::SetUp();
        std::string why;
        if (!_gl.open(640 * SCALE, 360 * SCALE, &why)) GTEST_SKIP() << "no GL context: " << why;
        Lang::instance().set_language("pt", false);
        UiKit::reset_theme();
    }
    void TearDown() override {
        Account::reset();
        SceneTree::instance().reset();
        UiKit::reset_theme();
        _gl.close();
        EntryScreens::TearDown();
    }

    Image shoot(const char* name) {
        loop.run_for(300, 16);  // fades settle
        UiRoot::instance().update_layout();
        FrameInfo f;
        f.physical_size = {640 * SCALE, 360 * SCALE};
        f.scale = float(SCALE);
        f.clear_color = Color(0, 0, 0, 1);
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, name);
        return img;
    }
    // How many pixels inside a logical rectangle are near the colour.
    static int count(const Image& img, Rect2 logical, Color c, float tol = 0.03f) {
        int n = 0;
        for (int y = int(logical.position.y * SCALE); y < int(logical.end().y * SCALE); ++y)
            for (int x = int(logical.position.x * SCALE); x < int(logical.end().x * SCALE); ++x)
                if (near(img.get_pixel(x, y), c, tol)) ++n;
        return n;
    }

    GlTestContext _gl;
};

Color hex(const char* h) {
    return Color::from_hex(h);
}

}  // namespace

TEST_F(EntryScreenshot, CreationShowsTheLookItIsGiven) {
    sign_in();
    show(Account::CREATE_SCENE);
    auto* s = dynamic_cast<CreateCharacter*>(account->current_screen());
    ASSERT_NE(s, nullptr);
    UiTester::type_text(s->name_field(), "Nara");

    // First look: male, light skin, red hair, blue shirt, brown trousers.
    s->step("skin", -1);
    s->step("hair", +1);
    s->step("hair", +1);
    s->step("shirt", +1);
    s->step("pants", +1);
    Image a = shoot("create_character_a.png");
    ASSERT_FALSE(a.empty());
    const Rect2 preview = s->preview()->screen_rect();
    EXPECT_GE(preview.size.x, 128.0f);
    EXPECT_GT(count(a, preview, hex("f0c8a8")), 100);  // skin "Clara"
    EXPECT_GT(count(a, preview, hex("b8682e")), 40);   // hair "Ruivo"
    EXPECT_GT(count(a, preview, hex("3a5a8a")), 100);  // shirt "Azul"
    EXPECT_GT(count(a, preview, hex("5a4030")), 40);   // trousers "Marrom"
    // The art's own source colours are all swapped away.
    EXPECT_EQ(count(a, preview, hex("5a6a3a"), 0.01f), 0);
    EXPECT_EQ(count(a, preview, hex("4a3020"), 0.01f), 0);
    // The background and the gold title.
    EXPECT_TRUE(near(a.get_pixel(630 * SCALE, 350 * SCALE), UiKit::BACKGROUND, 0.03f));
    EXPECT_GT(count(a, {12, 12, 200, 24}, UiKit::GOLD, 0.1f), 20);

    // Second look: female, dark skin, black hair, red shirt, grey trousers.
    s->step("sex", +1);
    s->step("skin", -1);
    s->step("hair", -1);
    s->step("shirt", +1);
    s->step("pants", -1);
    Image b = shoot("create_character_b.png");
    EXPECT_GT(count(b, preview, hex("8a5a3a")), 100);        // skin "Escura"
    EXPECT_GT(count(b, preview, hex("1b1a1f"), 0.02f), 40);  // hair "Preto"
    EXPECT_GT(count(b, preview, hex("8a3a3a")), 100);        // shirt "Vermelha"
    EXPECT_GT(count(b, preview, hex("4a4552")), 40);         // trousers "Cinza"
    EXPECT_EQ(count(b, preview, hex("f0c8a8"), 0.01f), 0);
    EXPECT_EQ(s->option_label("sex")->text(), "Feminino");
}

TEST_F(EntryScreenshot, TheCityChoiceShowsOneCardPerCity) {
    server->on_rpc("list_cities", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok":true,"arrival_bonus_cash":500,"cities":[
          {"id":"porto_velho","name":"Porto Velho","specialization":"Oficinas e comércio",
           "residents":128,"tier":2,"favored_vocations":["mecanico","cozinheiro"],
           "needed_vocation":"cientista","arrival_bonus":false,
           "description":"Cidade portuária, cheia de oficinas e comércio.","open":true},
          {"id":"vila_serra","name":"Vila da Serra","specialization":"Mata e pesquisa",
           "residents":12,"tier":1,"favored_vocations":["cientista"],
           "needed_vocation":"mecanico","arrival_bonus":true,
           "description":"Vila pequena no alto da serra, cercada de mata.","open":true},
          {"id":"forte_sul","name":"Forte Sul","specialization":"Muralhas",
           "residents":0,"tier":1,"favored_vocations":[],"needed_vocation":"cozinheiro",
           "arrival_bonus":false,"description":"Ainda em obras.","open":false}]})");
    });
    sign_in();
    account->draft = Json{{"name", "Nara"}, {"appearance", Json::object()}};
    show(Account::CITY_SCENE);
    auto* s = dynamic_cast<CitySelect*>(account->current_screen());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(until([&] { return s->choice_buttons().size() == 2; }));
    Image img = shoot("city_select.png");
    ASSERT_FALSE(img.empty());
    // Three cards side by side; the closed one is dimmed over the background.
    const auto& cards = s->cards()->children();
    ASSERT_EQ(cards.size(), 3u);
    const Rect2 first = static_cast<Control*>(cards[0].get())->screen_rect();
    const Rect2 third = static_cast<Control*>(cards[2].get())->screen_rect();
    EXPECT_LT(first.end().x, third.position.x);
    EXPECT_NEAR(first.size.x, third.size.x, 2.0f);
    EXPECT_GT(count(img, first, UiKit::GOLD, 0.1f), 50);  // the title and "Morar aqui"
    const Rect2 title = s->title()->screen_rect();
    EXPECT_GT(count(img, title, UiKit::GOLD, 0.1f), 50);
    // The green bonus line on the second card only.
    const Rect2 second = static_cast<Control*>(cards[1].get())->screen_rect();
    EXPECT_GT(count(img, second, UiKit::GREEN, 0.1f), 20);
    EXPECT_EQ(count(img, first, UiKit::GREEN, 0.05f), 0);
}

TEST_F(EntryScreenshot, TheSelectionShowsACardPerCharacter) {
    on_login();
    local.characters().add_character(user(), record("a1", "Nara", "mecanico", "porto_velho", 4));
    local.characters().add_character(user(), record("a2", "Bento", "", "vila_serra", 1));
    ASSERT_EQ(await(account->route_after_login()), "");
    frames();
    ASSERT_TRUE(until([&] { return button("Jogar") != nullptr; }));
    Image img = shoot("character_select.png");
    ASSERT_FALSE(img.empty());
    Control* card = UiTester::find_by_name("Card");
    ASSERT_NE(card, nullptr);
    const Rect2 r = card->screen_rect();
    // The figure on the card wears the look's colours: skin "Escura", shirt "Azul".
    EXPECT_GT(count(img, r, hex("8a5a3a")), 20);
    EXPECT_GT(count(img, r, hex("3a5a8a")), 20);
    // The name in gold.
    EXPECT_GT(count(img, r, UiKit::GOLD, 0.1f), 20);
}
