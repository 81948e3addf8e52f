// The friends list against the stand-in: the rows with their dots and buttons, the count line
// and the empty hint, adding and removing, the failures, the refresh every 10 s on the manual
// clock, and what closing ends.
#include "client/scenes/world/friends_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/community_fixture.h"
#include "tools/standin_server/local_friends.h"

namespace {

class FriendsPanelTest : public CommunityFixture {
  protected:
    FriendsPanel* open() {
        // Counted before opening: the panel's own request may reach the server at once or later.
        lists_seen = server->rpc_count("friends_list");
        panel = FriendsPanel::open(screen);
        wait_list(lists_seen + 1);
        return panel;
    }
    // Until the server has had `asked` lists (default: as many as it has had) and the last shown.
    void wait_list(int64_t asked = -1) {
        const int64_t want = asked < 0 ? server->rpc_count("friends_list") : asked;
        ASSERT_TRUE(wait([&] { return server->rpc_count("friends_list") >= want; }));
        pump(150);
        layout();
    }
    Control* row(const std::string& name) const {
        return panel->list()->find_child_as<Control>("Friend_" + name);
    }
    Button* row_button(const std::string& name, std::string_view button) const {
        Control* r = row(name);
        return r ? r->find_child_as<Button>(std::string(button)) : nullptr;
    }
    std::string status() const { return panel->status_line()->text(); }
    void add(const std::string& name) {
        panel->name_field()->set_text(name);
        ASSERT_TRUE(UiTester::click(panel->add_button()));
    }
    void list_of(const std::string& friends_json) {
        answer("friends_list", R"({"ok": true, "friends": )" + friends_json + "}");
    }

    FriendsPanel* panel = nullptr;
    int64_t lists_seen = 0;
};

TEST_F(FriendsPanelTest, RowsShowWhoIsOnlineAndTheCountLine) {
    list_of(R"([{"name": "Bruna", "online": false}, {"name": "Caio", "online": true},
                {"name": "Davi"}, {"name": 7}, "lixo"])");
    open();
    EXPECT_EQ(panel->row_names(), (std::vector<std::string>{"Bruna", "Caio", "Davi"}));
    // Only the online friend can be written to; every row can be removed.
    EXPECT_EQ(row_button("Bruna", "Whisper"), nullptr);
    EXPECT_EQ(row_button("Davi", "Whisper"), nullptr);
    ASSERT_NE(row_button("Caio", "Whisper"), nullptr);
    EXPECT_EQ(row_button("Caio", "Whisper")->text(), "Mensagem");
    for (const char* name : {"Bruna", "Caio", "Davi"}) {
        ASSERT_NE(row_button(name, "Remove"), nullptr) << name;
        EXPECT_EQ(row_button(name, "Remove")->tooltip_text(), "Remover");
    }
    std::vector<Label*> labels;
    for (const char* name : {"Bruna", "Caio"})
        labels.push_back(dynamic_cast<Label*>(row(name)->child(0)));
    ASSERT_TRUE(labels[0] && labels[1]);
    EXPECT_EQ(labels[0]->text(), "● Bruna");
    EXPECT_EQ(labels[0]->theme_color("font_color"), UiKit::RED);
    EXPECT_EQ(labels[1]->theme_color("font_color"), UiKit::GREEN);
    EXPECT_FALSE(labels[1]->is_auto_translating());
    EXPECT_EQ(status(), TextFormat::fill(Lang::instance().t("%d de %d online"), 1, 3));
    EXPECT_EQ(status(), "1 de 3 online");
}

TEST_F(FriendsPanelTest, AnEmptyListShowsTheHintAndAFailedOneItsError) {
    list_of("[]");
    open();
    EXPECT_NE(panel->list()->find_child_as<Label>("FriendsHint"), nullptr);
    EXPECT_EQ(status(), "");

    answer("friends_list", R"({"ok": false, "error": "Amigos indisponíveis agora."})");
    panel->refresh();
    wait_list(lists_seen + 2);  // the opening's list, then the refresh
    EXPECT_EQ(panel->list()->find_child_as<Label>("FriendsHint"), nullptr);
    EXPECT_TRUE(panel->row_names().empty());
    EXPECT_EQ(status(), "Amigos indisponíveis agora.");
}

TEST_F(FriendsPanelTest, AddingAndRemovingGoThroughTheServersList) {
    open();  // the stand-in's own lists: the sample friend, online
    EXPECT_EQ(panel->row_names(), std::vector<std::string>{LocalFriends::SAMPLE_FRIEND});

    // A blank name sends nothing.
    for (const char* blank : {"", "   "}) {
        add(blank);
        pump(100);
        EXPECT_EQ(server->rpc_count("friend_add"), 0);
    }
    // A name is sent trimmed; the field empties and the list comes again.
    add("  bruna ");
    ASSERT_TRUE(wait([&] { return panel->row_names().size() == 2; }));
    layout();
    EXPECT_EQ(panel->row_names().back(), "Bruna");
    EXPECT_EQ(panel->name_field()->text(), "");
    EXPECT_EQ(status(), "1 de 2 online");  // the count replaces the add's text
    EXPECT_EQ(row_button("Bruna", "Whisper"), nullptr);

    // A refused name stays for correcting, and the list is not asked again.
    const int64_t lists = server->rpc_count("friends_list");
    add("Zeca");
    ASSERT_TRUE(wait([&] { return status() == "Jogador não encontrado."; }));
    pump(150);
    EXPECT_EQ(panel->name_field()->text(), "Zeca");
    EXPECT_EQ(server->rpc_count("friends_list"), lists);

    // Remove: the server's answer shows, and the list follows whatever it said.
    ASSERT_TRUE(UiTester::click(row_button("Bruna", "Remove")));
    ASSERT_TRUE(wait([&] { return panel->row_names().size() == 1; }));
    layout();
    EXPECT_EQ(local.friends().names(net->session->user_id()),
              std::vector<std::string>{LocalFriends::SAMPLE_FRIEND});
    answer("friend_remove", R"({"ok": false, "error": "Tente de novo."})");
    const int64_t before = server->rpc_count("friends_list");
    ASSERT_TRUE(UiTester::click(row_button("Caio", "Remove")));
    wait_list(before + 1);
    EXPECT_EQ(server->rpc_count("friends_list"), before + 1);
    EXPECT_EQ(panel->row_names(), std::vector<std::string>{"Caio"});
}

TEST_F(FriendsPanelTest, EnterInTheFieldAdds) {
    open();
    panel->name_field()->set_text("Davi");
    panel->name_field()->text_submitted.emit("Davi");
    ASSERT_TRUE(wait([&] { return panel->row_names().size() == 2; }));
}

TEST_F(FriendsPanelTest, TheListRefreshesEveryTenSecondsUntilItCloses) {
    open();
    ASSERT_EQ(server->rpc_count("friends_list"), 1);
    // The waits for the network step the frames too, by 5 ms each: 9.6 s leaves room for them.
    loop.run_for(9600);
    pump(100);
    EXPECT_EQ(server->rpc_count("friends_list"), 1);
    loop.run_for(500);
    ASSERT_TRUE(wait([&] { return server->rpc_count("friends_list") == 2; }));
    // An add's refresh does not move the period.
    add("Bruna");
    ASSERT_TRUE(wait([&] { return server->rpc_count("friends_list") == 3; }));
    loop.run_for(9900);
    ASSERT_TRUE(wait([&] { return server->rpc_count("friends_list") == 4; }));

    int closed = 0;
    panel->closed.connect([&] { ++closed; });
    InputEvent esc;
    esc.kind = InputEvent::Kind::KEY;
    esc.key = Key::ESCAPE;
    esc.pressed = true;
    ui.feed(esc);
    EXPECT_EQ(closed, 1);
    layout();
    EXPECT_EQ(screen->find_child("FriendsPanel"), nullptr);
    loop.run_for(25000);
    pump(200);
    EXPECT_EQ(server->rpc_count("friends_list"), 4);
}

TEST_F(FriendsPanelTest, MessageAsksForTheWhisperAndCloses) {
    open();
    std::vector<std::string> asked;
    int closed = 0;
    panel->whisper_requested.connect([&](std::string name) { asked.push_back(name); });
    panel->closed.connect([&] { ++closed; });
    ASSERT_TRUE(UiTester::click(row_button("Caio", "Whisper")));
    EXPECT_EQ(asked, std::vector<std::string>{"Caio"});
    EXPECT_EQ(closed, 1);
    layout();
    EXPECT_EQ(screen->find_child("FriendsPanel"), nullptr);
}

TEST_F(FriendsPanelTest, AReplyAfterClosingChangesNothing) {
    open();
    server->delay_next(300, "/v2/rpc/friend_add");
    add("Bruna");
    ASSERT_TRUE(UiTester::click(find_name<Button>("FriendsClose", panel)));
    layout();
    EXPECT_EQ(screen->find_child("FriendsPanel"), nullptr);
    pump(600);
    // The server took the friend; no list was asked for the closed panel.
    EXPECT_EQ(local.friends().names(net->session->user_id()).size(), 2u);
    EXPECT_EQ(server->rpc_count("friends_list"), 1);
}

}  // namespace
