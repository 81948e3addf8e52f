/*
 * Drives the one-line and multi-line text fields through the same key, click and clipboard input a
 * player would give, and checks the text, the signals and what is left for the game. Input goes to
 * whichever control has the focus, so a test first types into or clicks a field and then presses
 * keys. The code point buffer is also tested alone, without any interface.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/text_buffer.h"
#include "engine/ui/text_edit.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Holds one placed field and records what comes out of it. world_keys counts the key presses that
// no control took, which is how the tests tell whether typing leaks into the game. Only presses
// count, so a key that is pressed and released adds one.
class LineEditTest : public UiFixture {
  protected:
    LineEditTest() {
        ui.unhandled_input.connect([this](const InputEvent& e) {
            if (e.kind == InputEvent::Kind::KEY && e.pressed) ++world_keys;
        });
        field = add_root<LineEdit>("Nome");
        field->set_rect(Rect2(10, 10, 200, 26));
        field->text_changed.connect([this](const std::string& t) { changes.push_back(t); });
        field->text_submitted.connect([this](const std::string& t) { submitted.push_back(t); });
    }
    LineEdit* field = nullptr;
    std::vector<std::string> changes, submitted;
    int world_keys = 0;
};

// type_text() gives the field the focus itself, so no click is needed first. A whole call counts
// as one change: two calls leave two entries in changes, not one for each letter. Backspace then
// removes ú as one character, although it takes two bytes in UTF-8.
TEST_F(LineEditTest, TypingGoesIntoTheFocusedFieldAndEnterSubmits) {
    EXPECT_FALSE(ui.is_typing());
    ASSERT_TRUE(UiTester::type_text(field, "Ana"));
    EXPECT_TRUE(ui.is_typing());
    UiTester::type_text(field, " Lú");
    EXPECT_EQ(field->text(), "Ana Lú");
    EXPECT_EQ(changes, (std::vector<std::string>{"Ana", "Ana Lú"}));
    UiTester::press_key(Key::BACKSPACE);
    EXPECT_EQ(field->text(), "Ana L");
    // Letter keys while typing never reach the world (no walking while typing a name).
    UiTester::press_key(Key::A);
    UiTester::press_key(Key::NUM_0);
    EXPECT_EQ(world_keys, 0);
    UiTester::press_key(Key::ENTER);
    EXPECT_EQ(submitted, (std::vector<std::string>{"Ana L"}));
    // Escape is left to the screen.
    UiTester::press_key(Key::ESCAPE);
    // The count of exactly one also shows that the Enter before it was used up by the field.
    EXPECT_EQ(world_keys, 1);
    // A press elsewhere ends the typing.
    UiTester::click_at({400, 300});
    EXPECT_FALSE(ui.is_typing());
    UiTester::press_key(Key::A);
    EXPECT_EQ(world_keys, 2);
}

// The caret follows the end of the text, so a field that settled its scroll position while it
// still had no width could go on hiding the start of the name. The test therefore reads the text
// from the draw commands and not from text(), which would be right in either case.
TEST_F(LineEditTest, TextSetBeforeTheFirstLayoutShowsWholeOnceSized) {
    // A field in a box that gets its width only at the next layout (a saved name filled in
    // while the screen is built, or a box just shown).
    auto* box = add_root<VBoxContainer>();
    box->set_rect(Rect2(10, 60, 200, 60));
    auto* late = box->add<LineEdit>("Tarde");
    late->set_text("Nina Maria");
    layout();
    std::string drawn;
    for (const auto& c : late->commands())
        if (c.kind == DrawKind::STRING) drawn = c.text;
    EXPECT_EQ(drawn, "Nina Maria");
}

// The limit applies to the result, not to each insertion. Left and Backspace turn abcde into abce
// with the caret before e; one place is free, so only the x of the pasted xyz goes in, giving
// abcxe.
TEST_F(LineEditTest, MaximumLengthCutsTypedAndPastedText) {
    field->set_max_length(5);
    UiTester::type_text(field, "abcdefgh");
    EXPECT_EQ(field->text(), "abcde");
    ui.set_clipboard("xyz");
    UiTester::press_key(Key::LEFT);
    UiTester::press_key(Key::BACKSPACE);
    UiTester::press_key(Key::V, InputEvent::MOD_CTRL);
    EXPECT_EQ(field->text(), "abcxe");
    // Control characters and line breaks never enter a one-line field.
    field->set_max_length(0);
    field->set_text("");
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the c would become part of the escape and not a letter of its own.
    UiTester::type_text(field,
                        "a\nb\x01"
                        "c");
    EXPECT_EQ(field->text(), "abc");
}

// Masking affects only display_text(): six letters give six bullets while text() keeps the real
// value. The mode is switched with text already in the field, so it must take effect at once.
TEST_F(LineEditTest, SecretModeHidesTheTextLiveAndRefusesCopying) {
    UiTester::type_text(field, "senha1");
    EXPECT_EQ(field->display_text(), "senha1");
    field->set_secret(true);
    EXPECT_EQ(field->display_text(), "\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(field->text(), "senha1");
    EXPECT_EQ(field->virtual_keyboard(), VirtualKeyboard::PASSWORD);
    ui.set_clipboard("antes");
    UiTester::press_key(Key::A, InputEvent::MOD_CTRL);
    UiTester::press_key(Key::C, InputEvent::MOD_CTRL);
    EXPECT_EQ(ui.clipboard(), "antes");
    field->set_secret(false);
    // The selection made by Ctrl+A is still in force, so the same key now copies. This shows that
    // the earlier copy failed because of the mode and not for want of a selection.
    UiTester::press_key(Key::C, InputEvent::MOD_CTRL);
    EXPECT_EQ(ui.clipboard(), "senha1");
}

// The field's rect goes with the request, so that the platform can keep it clear of the keyboard.
// Hiding a focused field has to end the typing as well, or the keyboard would stay up for a field
// nobody can see.
TEST_F(LineEditTest, FocusAsksForTheOnScreenKeyboardAndReleasesIt) {
    std::vector<std::string> log;
    ui.text_input_started.connect([&](VirtualKeyboard k, Rect2 r) {
        log.push_back(k == VirtualKeyboard::DEFAULT ? "start" : "start other");
        EXPECT_EQ(r, Rect2(10, 10, 200, 26));
    });
    ui.text_input_stopped.connect([&] { log.push_back("stop"); });
    UiTester::click(field);
    field->hide();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(ui.is_typing());
}

// Typing replaces the selected ab and leaves the caret after the new letter. Typing again into the
// focused field must not move the caret first, or the X would land elsewhere. Delete at the end of
// the text has nothing to remove and does nothing.
TEST_F(LineEditTest, CaretMovesAndSelectionIsReplaced) {
    UiTester::type_text(field, "abcd");
    UiTester::press_key(Key::HOME);
    UiTester::press_key(Key::RIGHT, InputEvent::MOD_SHIFT);
    UiTester::press_key(Key::RIGHT, InputEvent::MOD_SHIFT);
    EXPECT_EQ(field->selected_text(), "ab");
    UiTester::type_text(field, "X");
    EXPECT_EQ(field->text(), "Xcd");
    EXPECT_EQ(field->caret(), 1u);
    UiTester::press_key(Key::END);
    UiTester::press_key(Key::DEL);
    EXPECT_EQ(field->text(), "Xcd");
}

// The word has 4 code points but 6 bytes, since ç and ã take two each. Counting in bytes would
// give a wrong length, and erasing or moving by one byte would split a character and leave broken
// UTF-8.
TEST(TextBuffer, EditsByCodePointsNotBytes) {
    TextBuffer b;
    b.set_text("ação");
    EXPECT_EQ(b.length(), 4u);
    b.erase_back();
    EXPECT_EQ(b.text(), "açã");
    b.move_left(false);
    b.insert("ç");
    EXPECT_EQ(b.text(), "açç\u00e3");
}

// Enter is text here and not a submit. At 120 px the second paragraph wraps, hence more than two
// visual lines for two paragraphs. Up moves by visual line, and Home then has to reach the start
// of that paragraph: the first 10 characters are the 8 of the first word, the line break and the
// new sign.
TEST_F(LineEditTest, MultiLineFieldTakesEnterAndWrapsAtItsWidth) {
    auto* box = add_root<VBoxContainer>();
    box->set_custom_minimum_size({120, 0});
    auto* text = box->add<TextEdit>();
    std::string last;
    text->text_changed.connect([&](const std::string& t) { last = t; });
    UiTester::type_text(text, "primeira");
    UiTester::press_key(Key::ENTER);
    UiTester::type_text(text, "uma segunda linha que quebra");
    EXPECT_EQ(last, "primeira\numa segunda linha que quebra");
    layout();
    const auto lines = text->visual_lines();
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "primeira");
    UiTester::press_key(Key::UP);
    UiTester::press_key(Key::HOME);
    UiTester::type_text(text, ">");
    EXPECT_EQ(text->text().substr(0, 10), "primeira\n>");
}

}  // namespace
