/*
 * Drives a ChatBox through its fields, buttons, tabs and keys, then checks what it sends, stores
 * and shows. The fixture records the message_sent and open_changed signals in vectors, so a test
 * acts on the box and reads either those records or the box's own labels and lines. Typed text
 * leaves through message_sent, while incoming text enters through add_message or private_received
 * and reaches the stored lines, the history and the closed preview. A new box starts closed on the
 * local tab. The keyboard test needs no box, since keyboard_fit is a plain calculation.
 */
#include "client/ui/chat_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

using Sent = std::tuple<std::string, std::string, std::string>;

// A 400 x 40 strip at the bottom of a 640 x 360 screen.
class ChatBoxTest : public UiKitFixture {
  protected:
    ChatBoxTest() {
        box->set_anchors_preset(Control::Preset::TOP_LEFT);
        // With the top-left preset the offsets are plain edges: left 100, top 320, right 500,
        // bottom 360. Tests that hit a point or compare screen rectangles depend on these numbers.
        box->set_offsets(100, 320, 500, 360);
        box->message_sent.connect(box, [this](std::string c, std::string t, std::string to) {
            sent.emplace_back(c, t, to);
        });
        box->open_changed.connect(box, [this](bool on) { opened.push_back(on); });
        layout();
    }

    // Reads the texts from the labels rather than from lines(), so it checks what the open tab
    // displays, oldest first.
    std::vector<std::string> history() const {
        std::vector<std::string> out;
        for (Label* l : box->history_labels())
            out.push_back(l->text());
        return out;
    }
    std::vector<std::string> preview() const {
        std::vector<std::string> out;
        for (Label* l : box->preview_labels())
            out.push_back(l->text());
        return out;
    }
    // Types into the message field as the player would and presses Enter.
    void submit(std::string_view text) {
        // press_key names no control, so the field must hold the focus before Enter is pressed.
        // set_text replaces whatever an earlier submit left behind.
        box->message_field()->set_text(std::string(text));
        box->message_field()->grab_focus();
        UiTester::press_key(Key::ENTER);
    }

    // Default member initialisers run before the constructor body, so the box already exists when
    // the body places it and connects its signals.
    ChatBox* box = add_root<ChatBox>();
    std::vector<Sent> sent;
    std::vector<bool> opened;
};

}  // namespace

TEST_F(ChatBoxTest, SubmittingSendsTheTrimmedTextOnTheRightChannel) {
    struct Case {
        const char* channel;
        const char* text;
        const char* to;
        std::optional<Sent> want;
        bool stays_open;
    };
    // A leading slash beats the tab: "/sair" typed on guilda goes out as local, and "/quem" on
    // privado does too but keeps "Ana" as addressee. Blank text sends nothing yet still closes the
    // box. On sistema plain text is ignored with the box left open, while a command passes.
    const Case cases[] = {
        {"local", "  olá, mundo  ", "", Sent{"local", "olá, mundo", ""}, false},
        {"guilda", "/sair", "", Sent{"local", "/sair", ""}, false},
        {"privado", "/quem", "Ana", Sent{"local", "/quem", "Ana"}, false},
        {"privado", "oi", "  Ana ", Sent{"privado", "oi", "Ana"}, false},
        {"guilda", "bom dia", "", Sent{"guilda", "bom dia", ""}, false},
        {"guilda", "   ", "", std::nullopt, false},
        {"sistema", "oi", "", std::nullopt, true},
        {"sistema", "/ajuda", "", Sent{"local", "/ajuda", ""}, false},
    };
    for (const Case& c : cases) {
        // The record and the box are shared by all rows, so each row starts with an empty record
        // and ends with close_chat; otherwise the sistema row would hand its open box to the next
        // one.
        sent.clear();
        box->to_field()->set_text(c.to);
        box->set_channel(c.channel);
        box->open_chat();
        submit(c.text);
        SCOPED_TRACE(std::string(c.channel) + " '" + c.text + "'");
        if (c.want) {
            // An assert rather than an expect, because sent[0] does not exist when nothing was
            // sent.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], *c.want);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(box->is_open(), c.stays_open);
        // A sent or dropped line empties the field; an ignored one stays for the player.
        EXPECT_EQ(box->message_field()->text(), c.stays_open ? c.text : "");
        box->close_chat();
    }
}

TEST_F(ChatBoxTest, TheSendButtonSubmitsAndTheFieldKeepsTheProtocolLimit) {
    box->open_chat();
    box->message_field()->set_text("vendo espada");
    ASSERT_TRUE(UiTester::click(box->send_button()));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<1>(sent[0]), "vendo espada");

    box->open_chat();
    // Types the letters instead of calling set_text, so the field's length limit applies: 130
    // typed leave 120.
    UiTester::type_text(box->message_field(), std::string(130, 'a'));
    EXPECT_EQ(box->message_field()->text().size(), 120u);

    // The table has to be in place before the second box is built. With a limit of 8, the ten
    // digits stop after "01234567".
    table("protocol.json", R"({"limits": {"say_max_chars": 8}})");
    ChatBox* other = add_root<ChatBox>();
    other->open_chat();
    UiTester::type_text(other->message_field(), "0123456789");
    EXPECT_EQ(other->message_field()->text(), "01234567");
}

TEST_F(ChatBoxTest, OutsideTextIsShownAsTextAndBounded) {
    box->open_chat();
    // Each control character becomes one space, with no merging: the newline gives the single
    // space after "a", and "\r\x01" gives the two after "b". The literal is split after \x01
    // because a hex escape would otherwise swallow the following "c" as another digit. Format and
    // markup characters must come through unchanged.
    box->add_message("Eve",
                     "a\nb\r\x01"
                     "c %s%n {0} <b>[color=red]x",
                     UiKit::RED);
    ASSERT_EQ(box->lines().size(), 1u);
    EXPECT_EQ(box->lines()[0].text, "Eve: a b  c %s%n {0} <b>[color=red]x");
    ASSERT_EQ(box->history_labels().size(), 1u);
    Label* label = box->history_labels()[0];
    EXPECT_EQ(label->text(), box->lines()[0].text);
    // Without this, a player's words could be looked up as a translation key and replaced.
    EXPECT_FALSE(label->is_auto_translating());
    EXPECT_EQ(label->mouse_filter(), Control::MouseFilter::IGNORE);

    // A huge line of two-byte letters is cut whole-letter to the byte limit.
    std::string huge;
    for (int i = 0; i < 50000; ++i)
        huge += "é";
    // An empty sender adds no "name: " prefix, so the line holds only two-byte letters and an odd
    // size would mean a split letter. The 100000 bytes must shrink to the limit, or to one byte
    // less if the limit is odd.
    box->add_message("", huge);
    const std::string& kept = box->lines().back().text;
    EXPECT_LE(kept.size(), ChatBox::MAX_LINE_BYTES);
    EXPECT_GT(kept.size(), ChatBox::MAX_LINE_BYTES - 2);
    EXPECT_EQ(kept.size() % 2, 0u);
    EXPECT_EQ(kept.substr(0, 2), "é");
}

TEST_F(ChatBoxTest, KeepsAHundredEightyLinesAndSixtyLabels) {
    box->open_chat();
    // Numbers 0 to 180 make 181 lines, one over the limit, so l0 is dropped. Multiples of three go
    // to local, 61 of them, and the other 120 to guilda.
    for (int i = 0; i < 181; ++i)
        box->add_message("", "l" + std::to_string(i), UiKit::TEXT, i % 3 == 0 ? "local" : "guilda");
    ASSERT_EQ(box->lines().size(), 180u);
    EXPECT_EQ(box->lines().front().text, "l1");  // the oldest line went, of its own channel
    EXPECT_EQ(box->lines().back().text, "l180");
    // 61 local lines were added while open: the history shows the newest 60.
    const auto shown = history();
    ASSERT_EQ(shown.size(), 60u);
    EXPECT_EQ(shown.front(), "l3");
    EXPECT_EQ(shown.back(), "l180");

    // Switching tabs rebuilds the history from the stored lines: of guilda's 120 the newest 60
    // appear, ending with l179, as l180 is local.
    box->set_channel("guilda");
    EXPECT_EQ(history().size(), 60u);
    EXPECT_EQ(history().back(), "l179");
    // The new rows get two frames to settle before the scroll position is compared with its
    // maximum, which depends on their height.
    loop.frame();
    loop.frame();
    EXPECT_FLOAT_EQ(box->history()->scroll().y, box->history()->max_scroll().y);
}

TEST_F(ChatBoxTest, UnreadPrivateTabTurnsGreenAndBlinksUntilShown) {
    box->private_received("Ana", "oi");
    EXPECT_TRUE(box->is_unread("privado"));
    Button* priv = box->tab("privado");
    EXPECT_EQ(priv->theme_color("font_color"), UiKit::GREEN);
    EXPECT_EQ(box->tab("local")->theme_color("font_color"), UiKit::GOLD);
    EXPECT_EQ(box->lines().back().text, "Ana: oi");
    EXPECT_EQ(box->lines().back().color, UiKit::GOLD);

    // Lit, then dark, each for 0.4 s (looked at in the middle of each phase).
    std::vector<bool> lit;
    // The steps add up to 200, 600, 1000 and 1400 ms, the middles of the phases 0-400, 400-800,
    // 800-1200 and 1200-1600. Sampling there keeps the check away from the moments of change.
    for (int64_t step : {200, 400, 400, 400}) {
        loop.frame(step);
        lit.push_back(priv->self_modulate() == ChatBox::BLINK_GOLD);
    }
    EXPECT_EQ(lit, (std::vector<bool>{true, false, true, false}));

    // The tabs belong to the window, which is hidden while the box is closed, so it must open
    // before the click can land.
    box->open_chat();
    ASSERT_TRUE(UiTester::click(priv));
    EXPECT_EQ(box->channel(), "privado");
    EXPECT_FALSE(box->is_unread("privado"));
    EXPECT_EQ(priv->theme_color("font_color"), UiKit::GOLD);
    // White is the neutral tint. The last sample was in a dark phase, so showing the tab has to
    // reset the colour as well as stop the blinking.
    EXPECT_EQ(priv->self_modulate(), Color(1, 1, 1, 1));
}

TEST_F(ChatBoxTest, AddresseeAndFocusFollowTheReplyRules) {
    box->private_received("Ana", "oi");
    EXPECT_EQ(box->to_field()->text(), "Ana");  // a blank field takes the sender
    box->private_received("Bia", "olá");
    EXPECT_EQ(box->to_field()->text(), "Ana");  // a held name stays

    // A blank addressee on the private tab makes open_chat focus the name field first. With a name
    // given, as whisper does below, the focus goes straight to the message.
    box->to_field()->set_text("");
    box->set_channel("privado");
    EXPECT_TRUE(box->to_field()->is_visible());
    box->open_chat();
    EXPECT_TRUE(box->to_field()->has_focus());
    box->close_chat();

    box->set_channel("local");
    EXPECT_FALSE(box->to_field()->is_visible());
    box->whisper("Caio");
    EXPECT_EQ(box->channel(), "privado");
    EXPECT_TRUE(box->is_open());
    EXPECT_EQ(box->to_field()->text(), "Caio");
    EXPECT_TRUE(box->message_field()->has_focus());
    // The message field is still empty here, so focus alone counts as typing. The docked test
    // shows the other case, leftover text without focus.
    EXPECT_TRUE(box->is_typing());
    UiTester::press_key(Key::ESCAPE);
    EXPECT_FALSE(box->is_open());
    EXPECT_FALSE(box->is_typing());
    // The pairs come from open_chat and close_chat, then from whisper and Escape. Changing the tab
    // or receiving a private message adds no entry.
    EXPECT_EQ(opened, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ChatBoxTest, TheSystemTabIsReadOnly) {
    // Selecting the tab is enough to lock the field and the button, even with the box closed, and
    // selecting another must undo all three changes.
    box->set_channel("sistema");
    EXPECT_FALSE(box->message_field()->is_editable());
    EXPECT_TRUE(box->send_button()->is_disabled());
    EXPECT_EQ(box->message_field()->placeholder(), "Só leitura");
    box->set_channel("local");
    EXPECT_TRUE(box->message_field()->is_editable());
    EXPECT_FALSE(box->send_button()->is_disabled());
    EXPECT_EQ(box->message_field()->placeholder(), "Mensagem (Enter envia)");
    box->set_channel("nenhum");  // not a tab: nothing changes
    EXPECT_EQ(box->channel(), "local");
}

TEST_F(ChatBoxTest, TheClosedStripPreviewsTheNewestTwoLines) {
    // Nothing to show: the strip neither shows nor takes taps.
    EXPECT_FALSE(box->preview_back()->is_visible());
    // The point is the middle of the strip. A null result means that neither the box nor its
    // hidden preview catches the pointer there.
    EXPECT_EQ(ui.control_at({300, 340}), nullptr);

    box->add_message("Ana", "um");
    // This line goes to guilda, so it is missing from the local history checked below; lines added
    // without a channel land in local.
    box->add_message("Bia", "dois", UiKit::TEXT, "guilda");
    box->add_message("Caio", "três");
    box->add_message("Duda", "quatro");
    EXPECT_EQ(preview(), (std::vector<std::string>{"Caio: três", "Duda: quatro"}));
    EXPECT_TRUE(box->preview_back()->is_visible());
    EXPECT_FALSE(box->window()->is_visible());

    ASSERT_TRUE(UiTester::click(box->preview_back()));
    EXPECT_TRUE(box->is_open());
    EXPECT_TRUE(box->window()->is_visible());
    EXPECT_FALSE(box->preview_back()->is_visible());
    EXPECT_EQ(history(), (std::vector<std::string>{"Ana: um", "Caio: três", "Duda: quatro"}));
    // Places the window that has just become visible, so its screen rectangle is up to date.
    layout();
    // The window rises above the strip, as wide as it.
    EXPECT_FLOAT_EQ(box->window()->screen_rect().size.y, ChatBox::OPEN_H);
    EXPECT_FLOAT_EQ(box->window()->screen_rect().end().y, 360.0f);

    // Closing the narrow strip drops the typed text.
    box->message_field()->set_text("rascunho");
    ASSERT_TRUE(UiTester::click(box->close_button()));
    EXPECT_FALSE(box->is_open());
    EXPECT_EQ(box->message_field()->text(), "");
    EXPECT_TRUE(box->preview_back()->is_visible());
}

TEST_F(ChatBoxTest, DockedTheWindowStaysAndKeepsTheTypedText) {
    box->add_message("Ana", "um");
    // Docking shows the window without opening the chat, so the history must fill from lines that
    // arrived earlier, while the strip was in use.
    box->set_docked(true);
    EXPECT_TRUE(box->window()->is_visible());
    EXPECT_FALSE(box->close_button()->is_visible());
    EXPECT_FALSE(box->preview_back()->is_visible());
    EXPECT_EQ(history(), (std::vector<std::string>{"Ana: um"}));
    box->add_message("Bia", "dois");  // docked lines reach the history while closed
    EXPECT_EQ(history().size(), 2u);

    box->open_chat();
    UiTester::type_text(box->message_field(), "meio escrito");
    // When docked, closing only gives up the focus. The draft stays and still counts as typing,
    // unlike in the narrow strip, where closing clears it.
    box->close_chat();
    EXPECT_TRUE(box->window()->is_visible());
    EXPECT_FALSE(box->message_field()->has_focus());
    EXPECT_EQ(box->message_field()->text(), "meio escrito");
    EXPECT_TRUE(box->is_typing());

    // Undocking a closed box returns it to the strip, and the preview includes the line that
    // arrived while docked.
    box->set_docked(false);
    EXPECT_FALSE(box->window()->is_visible());
    EXPECT_TRUE(box->close_button()->is_visible());
    EXPECT_EQ(preview(), (std::vector<std::string>{"Ana: um", "Bia: dois"}));
}

TEST(ChatBoxKeyboard, TheWindowStaysAboveTheKeyboard) {
    struct Case {
        Vec2 screen;
        float keyboard_px;
        float window_h;
        float want_h;
    };
    // Keyboard pixels are scaled from window to screen units: 600 * 416 / 1248 = 200, which leaves
    // 416 - 200 = 216. For 100 px the result is about 33, under a fifth of 416 (83.2), so the top
    // half, 208, is used. Half of 240 is 120, raised to 132.
    const Case cases[] = {
        {{740, 416}, 0, 832, 208},     // none reported: the top half
        {{740, 416}, 600, 1248, 216},  // 200 logical px of keyboard
        {{740, 416}, 100, 1248, 208},  // under a fifth of the screen counts as none
        {{740, 240}, 0, 480, 132},     // never lower than the open height
        {{740, 416}, 300, 0, 132},     // a window of no height cannot divide by zero
    };
    for (const Case& c : cases) {
        const Rect2 r = ChatBox::keyboard_fit(c.screen, c.keyboard_px, c.window_h);
        EXPECT_EQ(r.position, (Vec2{0, 0}));
        EXPECT_FLOAT_EQ(r.size.x, c.screen.x);
        EXPECT_FLOAT_EQ(r.size.y, c.want_h) << c.keyboard_px << " of " << c.window_h;
    }
}
