// The screens that show what a remote call answered, with a hostile answer: the sign-in screen
// (the server's refusal), character selection (the character list), the home-city choice
// (the city list), the friends list (its rows and count, and an add's answer), the merchant's
// shop (both tabs), the market (every tab), the daily tasks (and a hand-in), the city screen
// (and a donation) and the game master's players, city box and player
// editor. The whole input is the answer's text, as large as
// it comes; each screen is built, fed, laid out and drawn on the null renderer, then freed.
// clang-format off
// fuzz-max-len: 1048576
// fuzz-replay-only: it links the HTTP client, which clang 14 cannot build with the fuzzer
// fuzz-link: veldrun_game
// fuzz-source: tests/fuzz/canned_game_client.cpp
// clang-format on
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scenes/city/city_select.h"
#include "client/scenes/login/character_select.h"
#include "client/scenes/login/login.h"
#include "client/scenes/world/city_panel.h"
#include "client/scenes/world/daily_panel.h"
#include "client/scenes/world/friends_panel.h"
#include "client/scenes/world/gm_events_tab.h"
#include "client/scenes/world/gm_panel.h"
#include "client/scenes/world/gm_player_editor.h"
#include "client/scenes/world/gm_players_tab.h"
#include "client/scenes/world/market_panel.h"
#include "client/scenes/world/shop_panel.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/io/vfs.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/fuzz/canned_game_client.h"
#include "tests/fuzz/screen_fuzz_kit.h"

namespace {

Login* start() {
    ScreenFuzzKit::start("veldrun-rpc-screens-fuzz");
    Account::instance().draft = Json{{"name", "Lia"}, {"vocation", "mecanico"}};
    Login* login = Login::open(SceneTree::instance().root());
    ScreenFuzzKit::settle();
    UiTester::type_text(UiTester::find_by_name("SignInName", login), "Caio");
    UiTester::type_text(UiTester::find_by_name("SignInPassword", login), "senha-longa");
    return login;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Login* login = start();
    CannedGameClient::reply().assign(reinterpret_cast<const char*>(data), size);
    Net& net = Net::instance();

    net.session.reset();
    UiTester::click(UiTester::find_by_text("Entrar", login));
    ScreenFuzzKit::settle();
    ScreenFuzzKit::draw();

    net.session = Session::from_tokens(ScreenFuzzKit::TOKEN, ScreenFuzzKit::TOKEN);
    if (CharacterSelect* select = CharacterSelect::open(SceneTree::instance().root())) {
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
        SceneTree::instance().root()->remove_child(select).reset();
    }
    auto* city = static_cast<CitySelect*>(
        SceneTree::instance().root()->add_child(std::make_unique<CitySelect>()));
    ScreenFuzzKit::settle();
    ScreenFuzzKit::draw();
    SceneTree::instance().root()->remove_child(city).reset();
    auto* holder =
        static_cast<Control*>(SceneTree::instance().root()->add_child(std::make_unique<Control>()));
    holder->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    if (FriendsPanel* friends = FriendsPanel::open(holder)) {
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
        friends->name_field()->set_text("Bruna");
        friends->add_friend();
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
    }
    SceneTree::instance().root()->remove_child(holder).reset();
    ScreenFuzzKit::settle();

    auto* hud = SceneTree::instance().root()->add<Control>();
    if (ShopPanel* shop = ShopPanel::open(hud, "m1")) {
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
        shop->set_tab("sell");
        ScreenFuzzKit::draw();
    }
    if (MarketPanel* market = MarketPanel::open(hud, "m1")) {
        for (const char* tab : {"buy", "sell", "instant", "mine"}) {
            market->set_tab(tab);
            ScreenFuzzKit::settle();
            ScreenFuzzKit::draw();
        }
    }
    if (DailyPanel* daily = DailyPanel::open(hud, "g1")) {
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
        daily->deliver();
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
    }
    if (CityPanel* city_screen = CityPanel::open(hud)) {
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
        city_screen->coin_field()->set_text("5");
        city_screen->donate_coins();
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
    }
    SceneTree::instance().root()->remove_child(hud).reset();
    ScreenFuzzKit::settle();

    hud = SceneTree::instance().root()->add<Control>();
    hud->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    if (GmPanel* gm = GmPanel::open(hud, Json{{"ok", true}, {"role", "gm"}})) {
        ScreenFuzzKit::settle();
        for (const char* tab : {"Jogadores", "Eventos"}) {
            gm->show_tab(tab);
            ScreenFuzzKit::draw();
        }
        // A city action answered by the same text, and an editor with its command's answer.
        gm->events_tab()->city_action(Json{{"a", "tier_up"}});
        const auto rows = gm->players_tab()->row_names();
        if (!rows.empty()) {
            if (Button* edit = gm->players_tab()->row_button(rows.front(), "Edit"))
                edit->pressed.emit();
        }
        ScreenFuzzKit::settle();
        if (auto* editor = dynamic_cast<GmPlayerEditor*>(gm->players_tab()->editor()))
            editor->send("/curar");
        ScreenFuzzKit::settle();
        ScreenFuzzKit::draw();
    }
    SceneTree::instance().root()->remove_child(hud).reset();
    ScreenFuzzKit::settle();
    return 0;
}
