// The feedback dialog against the stand-in: which reports are refused and which are sent
// trimmed, the facts sent along, one report in flight at a time, what a success and a failure
// leave in the dialog, and a reply that comes after the dialog went.
#include "client/scenes/world/feedback_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/host/build_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/text_edit.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/community_fixture.h"
#include "tools/standin_server/local_feedback.h"

namespace {

class FeedbackPanelTest : public CommunityFixture {
  protected:
    FeedbackPanel* open() {
        panel = FeedbackPanel::open(screen);
        layout();
        return panel;
    }
    // Writes the text and presses "Enviar" as a player would.
    void send(const std::string& text) {
        panel->text_box()->set_text(text);
        ASSERT_TRUE(UiTester::click(panel->send_button()));
    }
    std::vector<Json> bodies() {
        std::vector<Json> out;
        for (const Json& r : local.feedback().received())
            out.push_back(jget(r, "body"));
        return out;
    }

    FeedbackPanel* panel = nullptr;
};

TEST_F(FeedbackPanelTest, ShortReportsAreRefusedAndLongerOnesSentTrimmed) {
    open();
    struct Case {
        const char* typed;
        const char* sent;  // nullptr: refused
    };
    const Case cases[] = {
        {"", nullptr},    {"  ab  ", nullptr}, {"\n a \t", nullptr},
        {" abc ", "abc"}, {"ção", "ção"},      {"\n mapa travou \n", "mapa travou"},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        send(c.typed);
        if (!c.sent) {
            EXPECT_EQ(toast_text(), "Escreva o que aconteceu.");
            pump(100);
            EXPECT_EQ(bodies().size(), sent);
            EXPECT_FALSE(panel->busy());
            continue;
        }
        ++sent;
        ASSERT_TRUE(wait([&] { return bodies().size() == sent && !panel->busy(); }));
        EXPECT_EQ(jstr(bodies().back(), "text"), c.sent);
        EXPECT_EQ(toast_text(), LocalFeedback::THANKS);
    }
}

TEST_F(FeedbackPanelTest, AReportCarriesItsKindAndTheClientFactsAndLeavesTheKindChosen) {
    open();
    EXPECT_EQ(panel->kind(), "bug");
    EXPECT_TRUE(panel->kind_button(0)->is_disabled());
    ASSERT_TRUE(UiTester::click(panel->kind_button(1)));
    EXPECT_EQ(panel->kind(), "sugestao");
    EXPECT_FALSE(panel->kind_button(0)->is_disabled());
    EXPECT_TRUE(panel->kind_button(1)->is_disabled());
    EXPECT_FALSE(panel->kind_button(2)->is_disabled());

    ASSERT_EQ(net->last_ping_ms, -1);  // no PONG yet
    send("a porta não abre");
    ASSERT_TRUE(wait([&] { return bodies().size() == 1 && !panel->busy(); }));
    const Json body = bodies().front();
    EXPECT_EQ(jstr(body, "kind"), "sugestao");
    EXPECT_EQ(jstr(body, "text"), "a porta não abre");
    const Json& client = jget(body, "client");
    ASSERT_TRUE(client.is_object());
    std::vector<std::string> keys;
    for (auto it = client.begin(); it != client.end(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"fps", "model", "os", "ping_ms", "screen", "version"}));
    EXPECT_EQ(jint(client, "ping_ms", 0), -1);
    EXPECT_EQ(jstr(client, "model"), Host::instance().device_model());
    EXPECT_EQ(jstr(client, "os"), Host::instance().os_name());
    EXPECT_EQ(jstr(client, "version"), std::string(BuildSettings::app_version()));
    EXPECT_EQ(jstr(client, "screen"), std::to_string(Host::instance().window_width()) + "x" +
                                          std::to_string(Host::instance().window_height()));
    EXPECT_TRUE(jget(client, "fps").is_number_integer());

    // The box is empty for the next report, of the same kind, which brings the latest ping.
    EXPECT_EQ(panel->text_box()->text(), "");
    EXPECT_EQ(panel->kind(), "sugestao");
    EXPECT_TRUE(panel->kind_button(1)->is_disabled());
    net->last_ping_ms = 87;
    EXPECT_EQ(jint(FeedbackPanel::client_block(), "ping_ms", 0), 87);
}

TEST_F(FeedbackPanelTest, OneReportAtATimeAndAFailureKeepsTheText) {
    open();
    server->delay_next(300, "/v2/rpc/feedback");
    send("primeiro relato");
    EXPECT_TRUE(panel->busy());
    send("segundo relato");  // ignored while the first is on its way
    ASSERT_TRUE(wait([&] { return !panel->busy(); }));
    pump(150);
    ASSERT_EQ(bodies().size(), 1u);
    EXPECT_EQ(jstr(bodies()[0], "text"), "primeiro relato");

    answer("feedback", R"({"ok": false, "error": "Muitos relatos. Tente mais tarde."})");
    send("terceiro relato");
    ASSERT_TRUE(wait([&] { return !panel->busy(); }));
    EXPECT_EQ(toast_text(), "Muitos relatos. Tente mais tarde.");
    EXPECT_EQ(panel->text_box()->text(), "terceiro relato");
    loop.frame();
    EXPECT_EQ(effects().back(), "error");

    // A reply with neither text nor error still says something.
    answer("feedback", R"({"ok": false})");
    send("quarto relato");
    ASSERT_TRUE(wait([&] { return !panel->busy(); }));
    EXPECT_EQ(toast_text(), "O servidor não respondeu.");
}

TEST_F(FeedbackPanelTest, ClosingFreesAtOnceAndALateReplyChangesNothing) {
    open();
    server->delay_next(300, "/v2/rpc/feedback");
    send("relato que chega tarde");
    ASSERT_TRUE(panel->busy());
    ASSERT_TRUE(UiTester::click(find_name<Button>("FeedbackClose", panel)));
    layout();
    EXPECT_EQ(screen->find_child("FeedbackPanel"), nullptr);
    pump(600);
    EXPECT_EQ(toast_text(), "");
    EXPECT_EQ(bodies().size(), 1u);  // the server had it; the answer found no dialog
}

}  // namespace
