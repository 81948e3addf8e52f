// The bank screen against a scripted "bank" call: the bodies its presses send (typed amounts,
// the empty field, letters), the one call in flight, the balances written into the character
// and announced once, the buttons and the hint that follow the balances, failures that change
// nothing and replies that come after the screen closed.
#include "client/scenes/world/bank_panel.h"

#include <gtest/gtest.h>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "tests/client/scenes/world/npc_screen_fixture.h"

namespace {

// Fixture for the bank screen. A test scripts the answer with balances() first and then calls
// open(), which returns once the opening call has been made, so the script has to be in place
// before that.
class BankPanelTest : public NpcScreenTest {
  protected:
    // The bank answers with these balances (and text) whatever is asked.
    void balances(int64_t carried, int64_t bank, std::string text = "") {
        // The handler captures by value because it runs after balances() has returned. It ignores
        // the request body, so a press gets these numbers whatever it asks for, and a later
        // balances() sets the answer for the calls that follow.
        script("bank", [carried, bank, text](const Json&) {
            Json r{{"ok", true}, {"carried", carried}, {"bank", bank}};
            // An empty text leaves the key out of the reply, which gives the tests an answer
            // without a message.
            if (!text.empty()) r["text"] = text;
            return r;
        });
    }
    BankPanel* open() {
        panel = BankPanel::open(parent, "cidade_banqueiro");
        // Opening sends a call of its own, and wait_calls() takes the total so far, so the first
        // press in a test is call 2.
        EXPECT_TRUE(wait_calls("bank", 1));
        return panel;
    }
    // Builds the expected line with the same translation and price formatting helpers the client
    // has, so the checks depend neither on the language nor on how a price is written.
    std::string shown(const char* pattern, int64_t cash) const {
        return TextFormat::fill(Lang::instance().t(pattern), GameData::format_price(cash));
    }
    BankPanel* panel = nullptr;
};

TEST_F(BankPanelTest, TheBodyCarriesCoinsOnlyForATypedAmount) {
    struct Case {
        const char* action;
        bool typed;
        const char* text;
        bool has_coins;
        int64_t coins;
    };
    // The dot groups thousands, so "1.500" is 1500 coins. A blank typed field sends no amount,
    // while letters send an explicit 0, and an action that is not typed drops whatever the field
    // holds, here the 70.
    for (const Case& c : std::initializer_list<Case>{
             {"withdraw", true, "1.500", true, 1500},
             {"deposit", true, "", false, 0},
             {"deposit", true, "   ", false, 0},
             {"deposit", true, "abc", true, 0},
             {"deposit", true, " 50 ", true, 50},
             {"deposit", false, "70", false, 0},
             {"get", false, "", false, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.action << " '" << c.text << "'");
        const Json body = BankPanel::request_body("n1", c.action, c.typed, c.text);
        EXPECT_EQ(jstr(body, "npc_id"), "n1");
        EXPECT_EQ(jstr(body, "action"), c.action);
        EXPECT_EQ(jhas(body, "coins"), c.has_coins);
        if (c.has_coins) {
            // The default of -1 keeps an unreadable amount from passing for the 0 expected of
            // "abc".
            EXPECT_EQ(jint(body, "coins", -1), c.coins);
        }
    }
}

TEST_F(BankPanelTest, TheFirstAnswerFillsTheLinesTheCharacterAndTheButtons) {
    balances(0, 250);
    int announced = 0;
    // Connected before open(), since the first answer announces the money during that call. The
    // connection ends with the test, as the lambda refers to a local counter.
    ScopedConnection c = net->money_changed.connect([&] { ++announced; });
    open();
    ASSERT_EQ(bodies("bank").size(), 1u);
    EXPECT_EQ(jstr(bodies("bank")[0], "action"), "get");
    EXPECT_FALSE(jhas(bodies("bank")[0], "coins"));
    EXPECT_EQ(panel->carried_label()->text(), shown("Na mochila: %s", 0));
    EXPECT_EQ(panel->bank_label()->text(), shown("No banco: %s", 250));
    EXPECT_TRUE(panel->deposit_all_button()->is_disabled());
    EXPECT_TRUE(panel->deposit_button()->is_disabled());
    EXPECT_FALSE(panel->withdraw_button()->is_disabled());
    EXPECT_TRUE(panel->hint_label()->is_visible());
    // With -1 as the default, a key that was never written cannot pass for a real balance of 0.
    EXPECT_EQ(jint(Account::instance().character, "cash_carried_coins", -1), 0);
    EXPECT_EQ(jint(Account::instance().character, "cash_bank_coins", -1), 250);
    EXPECT_EQ(announced, 1);

    // Cash in the purse and none in the bank turns the buttons round and hides the hint.
    balances(40, 0);
    // This press serves to fetch the new balances; the scripted answer does not depend on the
    // action.
    panel->withdraw();
    ASSERT_TRUE(wait_calls("bank", 2));
    EXPECT_FALSE(panel->deposit_all_button()->is_disabled());
    EXPECT_FALSE(panel->deposit_button()->is_disabled());
    EXPECT_TRUE(panel->withdraw_button()->is_disabled());
    EXPECT_FALSE(panel->hint_label()->is_visible());
    // One announcement for the opening answer and one for this one.
    EXPECT_EQ(announced, 2);
}

TEST_F(BankPanelTest, PressesSendTheirBodiesOneAtATimeAndATextClearsTheField) {
    balances(500, 0);
    open();
    panel->amount_field()->set_text("1.500");
    // From here until the answer arrives the panel is busy, which is what makes the next two
    // presses do nothing.
    panel->withdraw();
    // Pressed again before the answer: nothing more goes out.
    panel->deposit();
    panel->deposit_all();
    EXPECT_TRUE(panel->busy());
    ASSERT_TRUE(wait_calls("bank", 2));
    // wait_calls() shows that the second call came; the extra 200 ms give a wrongly sent third one
    // time to turn up before the count is checked.
    settle(200);
    ASSERT_EQ(bodies("bank").size(), 2u);
    // Comparing the whole object also catches a key too many, which checks on single fields would
    // let through.
    EXPECT_EQ(bodies("bank")[1],
              (Json{{"npc_id", "cidade_banqueiro"}, {"action", "withdraw"}, {"coins", 1500}}));
    EXPECT_FALSE(panel->busy());
    // Without a text the field stays as typed.
    EXPECT_EQ(panel->amount_field()->text(), "1.500");

    balances(450, 50, "Depositado.");
    panel->amount_field()->set_text("");
    panel->deposit();
    ASSERT_TRUE(wait_calls("bank", 3));
    EXPECT_EQ(bodies("bank")[2], (Json{{"npc_id", "cidade_banqueiro"}, {"action", "deposit"}}));
    panel->amount_field()->set_text("50");
    panel->deposit();
    ASSERT_TRUE(wait_calls("bank", 4));
    EXPECT_EQ(jint(bodies("bank")[3], "coins"), 50);
    // Call 4 was answered with "Depositado.", so the 50 typed for it is gone, unlike the "1.500"
    // after the answer without a text.
    EXPECT_EQ(panel->amount_field()->text(), "");
    EXPECT_NE(last_notice().find("Depositado."), std::string::npos);
    EXPECT_FALSE(last_notice_red());

    int closed = 0;
    ScopedConnection c = panel->closed.connect([&] { ++closed; });
    // A full key stroke is a press and a release; the two together must close the screen once, not
    // twice.
    UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, true));
    UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, false));
    EXPECT_EQ(closed, 1);
}

TEST_F(BankPanelTest, AFailureChangesNothingAndALateReplyIsDropped) {
    balances(80, 20);
    open();
    Account::instance().character["cash_carried_coins"] = 80;
    // Counting starts after open(), so the announcement of the first answer is left out and the
    // expected total stays 0.
    int announced = 0;
    ScopedConnection c = net->money_changed.connect([&] { ++announced; });
    // One refusal brings its own words, the other has no "error" and must fall back to the panel's
    // sentence.
    for (const Json& refusal :
         {Json{{"ok", false}, {"error", "Saldo insuficiente."}}, Json{{"ok", false}}}) {
        script("bank", [refusal](const Json&) { return refusal; });
        // Calls made so far: 1 in the first round and 2 in the second, so the rounds wait for
        // calls 2 and 3.
        const size_t before = bodies("bank").size();
        panel->amount_field()->set_text("999");
        panel->withdraw();
        ASSERT_TRUE(wait_calls("bank", before + 1));
        EXPECT_TRUE(last_notice_red());
        const std::string error = jstr(refusal, "error");
        const std::string expected =
            error.empty() ? Lang::instance().t("O banco não respondeu.") : error;
        EXPECT_NE(last_notice().find(expected), std::string::npos);
        EXPECT_EQ(panel->carried_label()->text(), shown("Na mochila: %s", 80));
        EXPECT_EQ(panel->bank_label()->text(), shown("No banco: %s", 20));
        // The typed amount survives a refusal, so the player can correct it instead of typing it
        // again.
        EXPECT_EQ(panel->amount_field()->text(), "999");
        EXPECT_FALSE(panel->busy());
    }
    EXPECT_EQ(announced, 0);

    // Closed while its call is out: the answer changes nothing any more.
    balances(1, 2);
    panel->deposit_all();
    panel->_close();
    // The opening, two refusals and this deposit make four. Waiting for it proves that the call
    // really went out before the screen closed.
    ASSERT_TRUE(wait_calls("bank", 4));
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(jint(Account::instance().character, "cash_bank_coins", -1), 20);
}

}  // namespace
