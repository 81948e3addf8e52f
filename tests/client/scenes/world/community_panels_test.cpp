// The world screen's "Config." and "Amigos": one dialog of each at a time over the HUD, the
// automatic walk stopped, the settings' connection line following the screen's own, a friend's
// "Mensagem" opening the chat's private channel, and no steps while the friends list is open.
#include "client/scenes/world/community_panels.h"

#include <gtest/gtest.h>

#include <string>

#include "client/scenes/world/friends_panel.h"
#include "client/scenes/world/settings_panel.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/chat_box.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tools/standin_server/local_friends.h"

namespace {

class CommunityPanelsTest : public WorldScreenTest {
  protected:
    void enter() {
        enter_world();
        ASSERT_FALSE(HasFatalFailure());
        hud = w->hud();
        // The loading cover goes a moment after the own player stands.
        ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 3000));
    }
    size_t steps() const {
        size_t n = 0;
        for (const auto& d : server->received_match_data())
            n += d.op_code == op("STEP");
        return n;
    }
    WorldHud* hud = nullptr;
};

TEST_F(CommunityPanelsTest, ConfigOpensOneSettingsDialogShowingTheConnectionLine) {
    enter();
    w->_following = true;
    hud->menu_button("Config.")->pressed.emit();
    SettingsPanel* panel = hud->community().settings();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(w->_following);  // the automatic move stops
    EXPECT_EQ(panel->parent(), hud->game_area()->parent());
    ASSERT_NE(panel->character_line(), nullptr);
    EXPECT_EQ(panel->character_line()->text().rfind("Ana · ", 0), 0u);
    // The screen's own connection line, already filled in, frame by frame.
    EXPECT_EQ(panel->net_line()->text(), w->net_line()->text());
    EXPECT_FALSE(panel->net_line()->text().empty());
    w->net_line()->set_text("Conexão perdida. Tentando de novo em 4 s…");
    loop.frame();
    EXPECT_EQ(panel->net_line()->text(), "Conexão perdida. Tentando de novo em 4 s…");

    hud->menu_button("Config.")->pressed.emit();
    EXPECT_EQ(hud->community().settings(), panel);  // one at a time
    panel->_on_close();
    EXPECT_EQ(hud->community().settings(), nullptr);
    loop.frame();
    hud->menu_button("Config.")->pressed.emit();
    EXPECT_NE(hud->community().settings(), nullptr);
}

TEST_F(CommunityPanelsTest, FriendsOpenOnceBlockWalkingAndAWhisperOpensThePrivateChat) {
    enter();
    w->_following = true;
    hud->menu_button("Amigos")->pressed.emit();
    FriendsPanel* panel = hud->community().friends();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(w->_following);
    EXPECT_EQ(panel->parent(), hud->game_area()->parent());
    hud->menu_button("Amigos")->pressed.emit();
    EXPECT_EQ(hud->community().friends(), panel);

    // No step while the list is open.
    const size_t before = steps();
    UiRoot::instance().feed(InputEvent::key_event(Key::RIGHT, true));
    loop.run_until_real([] { return false; }, 300);
    UiRoot::instance().feed(InputEvent::key_event(Key::RIGHT, false));
    loop.run_until_real([] { return false; }, 100);
    EXPECT_EQ(steps(), before);

    ASSERT_TRUE(loop.run_until_real([&] { return panel->row_names().size() == 1; }, 3000));
    loop.frame();
    UiRoot::instance().update_layout();
    loop.frame();
    UiRoot::instance().update_layout();
    Control* row =
        panel->list()->find_child_as<Control>(std::string("Friend_") + LocalFriends::SAMPLE_FRIEND);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(UiTester::click(row->find_child_as<Button>("Whisper")));
    EXPECT_EQ(hud->community().friends(), nullptr);
    ChatBox* chat = hud->chat_box();
    EXPECT_EQ(chat->to_field()->text(), LocalFriends::SAMPLE_FRIEND);
    EXPECT_EQ(chat->channel(), "privado");
    EXPECT_TRUE(chat->is_open());
}

}  // namespace
