// The world screen's social side against the stand-in's city with its scripted companion: what
// each chat channel sends and shows, the zone's chat lines and bubbles, the lines of private,
// friends and game-master messages, and the player menu with the invitations it leads to.
#include "client/scenes/world/world_social.h"

#include <string>
#include <vector>

#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/ui/chat_box.h"
#include "client/ui/group_hud.h"
#include "client/ui/notify_feed.h"
#include "client/ui/player_menu.h"
#include "client/scenes/world/world_hud.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/combat_fixture.h"
#include "tools/standin_server/local_social.h"

namespace {

// Exercises chat, speech bubbles, the player menu and invitations from both ends. Outgoing paths
// start at the screen's handlers, such as _on_chat_sent and _on_player_action, and are checked by
// the messages the server received. Incoming ones start with a pushed zone message or an emitted
// Net signal and are checked on the chat box, the views, the notice feed or the group display.
// Messages that cross the link need real time, so the helpers wait for a count to be reached, and
// most tests take the count before they act.
const Vec2i COMPANION{static_cast<int>(LocalSocial::COMPANION_X),
                      static_cast<int>(LocalSocial::COMPANION_Y)};

// chat, group and rui are borrowed from the entered world screen, so they are usable only after
// SetUp has passed and while that screen stands.
class WorldSocialTest : public CombatFixture {
  protected:
    void before_install() override {
        CombatFixture::before_install();
        local.social().set_companion(true);
    }
    void SetUp() override {
        CombatFixture::SetUp();
        enter();
        // A fatal assertion inside enter() returns only from enter(), so this check keeps SetUp
        // from going on with a screen that never came up.
        ASSERT_FALSE(HasFatalFailure());
        chat = w->hud()->chat_box();
        group = dynamic_cast<GroupHud*>(w->hud()->group_holder());
        ASSERT_TRUE(group);
        // Checked first because at() on the next line throws for a missing key.
        ASSERT_TRUE(w->views().count(LocalSocial::COMPANION_SID));
        rui = w->views().at(LocalSocial::COMPANION_SID);
        // The companion's greeting comes with the entry; the tests start after it.
        loop.run_until_real([&] { return lines_in("sistema").size() >= 1; }, 3000);
    }

    // Returns copies, so a result stays valid while the chat goes on receiving lines.
    std::vector<ChatBox::Line> lines_in(std::string_view channel) const {
        std::vector<ChatBox::Line> out;
        for (const ChatBox::Line& l : chat->lines())
            if (l.channel == channel) out.push_back(l);
        return out;
    }
    // Waits (real time, for the link) until the channel holds n lines; its last line.
    ChatBox::Line wait_line(std::string_view channel, size_t n) {
        // n is the channel's total, not the number of new lines, so callers pass an earlier count
        // plus what they expect. A timeout is recorded without ending the test.
        EXPECT_TRUE(loop.run_until_real([&] { return lines_in(channel).size() >= n; }, 3000))
            << channel;
        const auto l = lines_in(channel);
        // After a timeout the channel may be empty, where back() would be undefined; a blank line
        // lets the caller's comparisons fail instead.
        return l.empty() ? ChatBox::Line{} : l.back();
    }
    // Returns everything received under that name since the start, not just the new messages.
    std::vector<Json> received_after(std::string_view name, size_t at_least) {
        loop.run_until_real([&] { return received(name).size() >= at_least; }, 3000);
        // Another 30 ms gives a surplus message time to arrive, so that exact size checks can
        // catch a double send. It is also the only wait when at_least is already met, as when
        // nothing should be sent.
        loop.run_until_real([] { return false; }, 30);
        return received(name);
    }
    // The speech bubbles now on a view.
    static std::vector<PanelContainer*> bubbles(Node* view) {
        std::vector<PanelContainer*> out;
        for (const auto& c : view->children()) {
            // The name is the only check before the static_cast, so nothing but a bubble panel may
            // carry it.
            if (c->name() == WorldSocial::BUBBLE_NAME)
                out.push_back(static_cast<PanelContainer*>(c.get()));
        }
        return out;
    }
    // Expects the label as the bubble's first child and gives "" for any other kind of node there.
    static std::string bubble_text(PanelContainer* bubble) {
        auto* label = dynamic_cast<Label*>(bubble->child(0));
        return label ? label->text() : "";
    }
    std::string t(std::string_view s) const { return Lang::instance().t(s); }

    ChatBox* chat = nullptr;
    GroupHud* group = nullptr;
    PlayerView* rui = nullptr;
};

}  // namespace

TEST_F(WorldSocialTest, EachChannelSendsOrAnswersAsItShould) {
    struct Case {
        const char* channel;
        const char* text;
        const char* to;
        const char* says;    // the SAY text the server gets, "" for none
        const char* red_in;  // the tab that gets a red line, "" for none
        std::string_view red;
    };
    const Case cases[] = {
        {"local", "bom dia", "", "bom dia", "", ""},
        {"privado", "oi", "", "", "privado", "Escreva o nome no campo Para."},
        {"guilda", "pessoal?", "", "", "guilda",
         "Você ainda não está numa guilda: o chat da guilda abre com o sistema de guildas."},
        {"sistema", "nada", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Messages and lines pile up over the cases, so each one is measured against the counts at
        // its own start.
        const size_t says = received("SAY").size();
        const size_t before = chat->lines().size();
        w->_on_chat_sent(c.channel, c.text, c.to);
        // A silent channel asks for the number already there, so the wait is just the short extra
        // one, and the exact size then proves that nothing went out.
        const auto sent = received_after("SAY", says + (*c.says ? 1 : 0));
        ASSERT_EQ(sent.size(), says + (*c.says ? 1 : 0));
        if (*c.says) {
            EXPECT_EQ(jstr(sent.back(), "text"), c.says);
        }
        // "sistema" has neither a sent text nor a red line, so its case checks only that no SAY
        // leaves.
        if (*c.red_in) {
            ASSERT_EQ(chat->lines().size(), before + 1);
            EXPECT_EQ(chat->lines().back().text, t(c.red));
            EXPECT_EQ(chat->lines().back().channel, c.red_in);
            EXPECT_EQ(chat->lines().back().color, UiKit::RED);
        }
    }
}

TEST_F(WorldSocialTest, ASentLineIsCutAtTheProtocolsLengthInWholeCharacters) {
    std::string long_line;
    for (int k = 0; k < ChatBox::say_max_chars() + 30; ++k)
        long_line += "é";
    w->_on_chat_sent("local", long_line, "");
    const auto sent = received_after("SAY", 1);
    ASSERT_EQ(sent.size(), 1u);
    // "é" takes two bytes in UTF-8. With a limit of N characters, N + 30 go in and N should come
    // out, which is 2N bytes; a cut counted in bytes would leave about half of that.
    EXPECT_EQ(jstr(sent[0], "text").size(), size_t(ChatBox::say_max_chars()) * 2);
}

TEST_F(WorldSocialTest, APrivateMessageShowsTheNameAsTheServerSpellsItOrTheServersError) {
    // The companion writes private lines of its own, so the tab need not be empty here.
    const size_t before = lines_in("privado").size();
    w->_on_chat_sent("privado", "oi", "rui");
    ChatBox::Line ok = wait_line("privado", before + 1);
    // "rui" was typed, but the line reads "Rui": the name is taken from the server's answer, not
    // from the field.
    EXPECT_EQ(ok.text, TextFormat::fill(t("Para %s"), "Rui") + ": oi");
    EXPECT_EQ(ok.color, UiKit::MUTED);

    w->_on_chat_sent("privado", "oi", "Zeca");
    // The refusal is a second line in the same tab, hence the count of two above the start.
    ChatBox::Line failed = wait_line("privado", before + 2);
    EXPECT_EQ(failed.text, Lang::instance().server("Jogador não encontrado."));
    EXPECT_EQ(failed.color, UiKit::RED);
}

TEST_F(WorldSocialTest, TheZonesChatComesBackAsALineAndABubbleOverTheSpeaker) {
    const size_t before = lines_in("local").size();
    w->_on_chat_sent("local", "alguém aí?", "");
    ChatBox::Line line = wait_line("local", before + 1);
    // "Ana" is the character created on entry, so the player's own words come back under that
    // name.
    EXPECT_EQ(line.text, "Ana: alguém aí?");
    ASSERT_EQ(bubbles(w->_me).size(), 1u);
    EXPECT_EQ(bubble_text(bubbles(w->_me)[0]), "alguém aí?");
    EXPECT_EQ(bubbles(w->_me)[0]->z_index(), WorldSocial::BUBBLE_Z);

    // A speaker who is not in the zone still reaches the chat, without a bubble.
    push("SAID", Json{{"name", "Zeca"}, {"text", "de longe"}});
    EXPECT_EQ(chat->lines().back().text, "Zeca: de longe");
    // No view belongs to "Zeca", and the words must not end up over somebody else either.
    EXPECT_TRUE(bubbles(rui).empty());
}

TEST_F(WorldSocialTest, ANewBubbleReplacesTheOldOneAndLivesItsOwnFiveSeconds) {
    push("SAID", Json{{"name", "Rui"}, {"text", "um"}});
    // The clock reaches 2000 ms, with the first bubble due to end at 5000 and the second, pushed
    // now, at 7000.
    loop.run_for(2000, 100);
    push("SAID", Json{{"name", "Rui"}, {"text", "dois\tlinhas"}});
    ASSERT_EQ(bubbles(rui).size(), 1u);
    // The tab in the message is shown as a plain space.
    EXPECT_EQ(bubble_text(bubbles(rui)[0]), "dois linhas");
    // Past the first bubble's end: the second stays.
    loop.run_for(3500, 100);
    // At 5500 ms the first bubble's time is over while the second is 3.5 seconds old. If the old
    // timer still acted on the view, it would have removed the new bubble.
    ASSERT_EQ(bubbles(rui).size(), 1u);
    // 3500 + 1400 puts the second bubble at 4.9 seconds, just inside its life; the next 300 ms
    // take it to 5.2, past the end.
    loop.run_for(1400, 100);
    EXPECT_EQ(bubbles(rui).size(), 1u);
    loop.run_for(300, 100);
    EXPECT_TRUE(bubbles(rui).empty());
}

TEST_F(WorldSocialTest, PrivateFriendsAndGameMasterLinesGoToTheirTabs) {
    // Emptied so that the name found below can come only from this message.
    chat->to_field()->set_text("");
    net->social_message.emit("privado", "Rui", "psiu");
    EXPECT_EQ(chat->lines().back().text, "Rui: psiu");
    EXPECT_EQ(chat->lines().back().color, UiKit::GOLD);
    EXPECT_EQ(chat->to_field()->text(), "Rui");

    // The text holds a "%s" on purpose: it must appear as written, so only the label may go
    // through the filling step, never the message.
    net->social_message.emit("amigos", "Caio", "%s chegou");
    EXPECT_EQ(chat->lines().back().text,
              TextFormat::fill("[%s] %s", t("Amigos"), "Caio") + ": %s chegou");
    EXPECT_EQ(chat->lines().back().color, UiKit::GREEN);
    // Friends lines arrive as "amigos" but are filed under the private tab.
    EXPECT_EQ(chat->lines().back().channel, "privado");
    // A friends line leaves the reply field alone.
    EXPECT_EQ(chat->to_field()->text(), "Rui");

    push("ANNOUNCE", Json{{"from", "Moderador"}, {"text", "manutenção às 3h"}});
    EXPECT_EQ(chat->lines().back().text, "[GM] Moderador: manutenção às 3h");
    EXPECT_EQ(chat->lines().back().color, WorldSocial::ANNOUNCE_COLOR);
    EXPECT_EQ(chat->lines().back().channel, "sistema");
    push("ANNOUNCE", Json{{"text", "reinício"}});
    // Without a sender the name goes together with the space before it, leaving "[GM]:" and not
    // "[GM] :".
    EXPECT_EQ(chat->lines().back().text, "[GM]: reinício");
}

TEST_F(WorldSocialTest, TheStandInsGreetingArrivesOnEntry) {
    ASSERT_FALSE(lines_in("sistema").empty());
    EXPECT_EQ(lines_in("sistema").back().text, "[GM] Moderador: Bem-vindos à cidade!");
    // Two private lines are awaited, and the greeting is read from the front because it is the
    // earlier one.
    wait_line("privado", 2);
    EXPECT_EQ(lines_in("privado").front().text, "Rui: Oi! Me chama para o grupo.");
}

TEST_F(WorldSocialTest, TappingAPlayerOpensItsMenuMutedForAttackInASafeZone) {
    // An empty safety value counts as safe, just like "safe"; of these three only "pvp" leaves the
    // attack unmuted.
    for (const char* safety : {"", "safe", "pvp"}) {
        SCOPED_TRACE(safety);
        // Set before the tap, because the menu is opened by it and has to see the new value.
        w->_map->safety = safety;
        tap(COMPANION);
        PlayerMenu* menu = w->social().player_menu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->player_name(), "Rui");
        EXPECT_EQ(w->target(), rui);
        const bool safe = std::string(safety) != "pvp";
        EXPECT_EQ(menu->safe(), safe);
        // The click needs the button's final place, and the menu has only just been opened.
        UiRoot::instance().update_layout();
        EXPECT_TRUE(UiTester::click(menu->button("attack")));
        // Muting does not block the button: already in the first round, where the zone is safe,
        // the click sends an ATTACK for the companion.
        const auto attacks = received_after("ATTACK", 1);
        ASSERT_FALSE(attacks.empty());
        EXPECT_EQ(jint(attacks.back(), "p", -1), LocalSocial::COMPANION_I);
        // The menu goes away with the next frame, and the following round needs a fresh one.
        loop.frame();
        EXPECT_EQ(w->social().player_menu(), nullptr);
    }
}

TEST_F(WorldSocialTest, APlayerWhoseEntryLeftTheListGetsNoMenu) {
    // Only the entry in the player list is removed; the view stays on the map. Records can be
    // null, so r is tested before it is read.
    std::erase_if(net->players, [](const Net::Record& r) {
        return r && jstr(*r, "session_id") == LocalSocial::COMPANION_SID;
    });
    w->social().open_player_menu(rui);
    EXPECT_EQ(w->social().player_menu(), nullptr);
}

TEST_F(WorldSocialTest, MenuActionsInviteWhisperFollowAndBefriend) {
    const int64_t i = LocalSocial::COMPANION_I;
    for (const char* kind : {"GROUP_INVITE", "DUEL_INVITE", "TRADE_INVITE"}) {
        SCOPED_TRACE(kind);
        const std::string action = std::string(kind) == "GROUP_INVITE"  ? "group"
                                   : std::string(kind) == "DUEL_INVITE" ? "duel"
                                                                        : "trade";
        w->_on_player_action(action, "Rui", i);
        const auto sent = received_after(kind, 1);
        // Exactly one message per kind also shows that no action sends another kind's invitation,
        // since all three are checked in turn.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(jint(sent[0], "i", -1), i);
    }

    // Whispering sends nothing yet: it fills in the name, switches to the private channel and
    // opens the chat.
    w->_on_player_action("whisper", "Rui", i);
    EXPECT_EQ(chat->to_field()->text(), "Rui");
    EXPECT_EQ(chat->channel(), "privado");
    EXPECT_TRUE(chat->is_open());

    // A tap on the companion would have made it the target, so the test does that by hand before
    // asking to follow.
    w->_set_target(rui);
    w->_on_player_action("follow", "Rui", i);
    EXPECT_TRUE(w->_following);

    NotifyFeed* feed = w->notify_feed();
    const size_t notices = feed->line_count();
    w->_on_player_action("friend", "Rui", i);
    ASSERT_TRUE(loop.run_until_real([&] { return feed->line_count() > notices; }, 3000));
    EXPECT_EQ(feed->line_text(feed->line_count() - 1),
              "» " + Lang::instance().server("Rui agora é seu amigo."));
    EXPECT_EQ(feed->line_color(feed->line_count() - 1), UiKit::GREEN);
    w->_on_player_action("friend", "Zeca", i);
    // The success notice is still in the feed, so the refusal is the second new line.
    ASSERT_TRUE(loop.run_until_real([&] { return feed->line_count() > notices + 1; }, 3000));
    EXPECT_EQ(feed->line_color(feed->line_count() - 1), UiKit::RED);
}

TEST_F(WorldSocialTest, InvitationsAreAnsweredForTheirKindAndTheGroupFollowsTheServer) {
    // The companion joins at once and the display counts both.
    w->_on_player_action("group", "Rui", LocalSocial::COMPANION_I);
    // Three lines stand for a group of two: the heading with the count, then one line for each
    // member.
    ASSERT_TRUE(loop.run_until_real([&] { return group->member_lines().size() == 3; }, 3000));
    EXPECT_EQ(group->member_lines()[0], TextFormat::fill(t("Grupo (%d)"), 2));

    // A trade invitation from it replaces a group invitation shown before; accepting answers
    // the trade.
    net->group_invited.emit("Bia");
    w->_on_player_action("trade", "Rui", LocalSocial::COMPANION_I);
    // The click below answers whichever invitation is showing, so the trade must have taken over
    // first.
    ASSERT_TRUE(loop.run_until_real([&] { return group->invite_kind() == "trade"; }, 3000));
    UiRoot::instance().update_layout();
    EXPECT_TRUE(UiTester::click(group->accept_button()));
    const auto answers = received_after("TRADE_ANSWER", 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(jbool(answers[0], "accept"));
    // The replaced invitation from "Bia" gets no answer at all, neither a yes nor a refusal.
    EXPECT_TRUE(received("GROUP_ANSWER").empty());
    // The accepted trade's window holds the world until the server closes it.
    ASSERT_TRUE(loop.run_until_real([&] { return w->trade_panel() != nullptr; }, 3000));
    // Cancelling is a request too, so the panel is awaited again instead of being expected gone at
    // once.
    net->send_trade_cancel();
    ASSERT_TRUE(loop.run_until_real([&] { return w->trade_panel() == nullptr; }, 3000));

    // Leaving only asks; the list empties when the server's next group message comes.
    UiRoot::instance().update_layout();
    EXPECT_TRUE(UiTester::click(group->leave_button()));
    // Read straight after the click, before the loop runs, so a list cleared locally would show up
    // here.
    EXPECT_EQ(group->member_lines().size(), 3u);
    ASSERT_EQ(received_after("GROUP_LEAVE", 1).size(), 1u);
    ASSERT_TRUE(loop.run_until_real([&] { return group->member_lines().empty(); }, 3000));
    // With no group left there is nothing to leave, and the button hides along with the list.
    EXPECT_FALSE(group->leave_button()->is_visible());
}
