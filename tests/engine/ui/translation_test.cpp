/*
 * Checks that controls keep their source text as the key and show what the translator makes of it.
 * A test fills the table, announces the language change and reads the shown text, the width or
 * what a search by text finds. The table and the announcement belong together: changing the table
 * alone does not tell existing controls to refresh.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/text_translator.h"
#include "engine/ui/ui_tester.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// The translator function is shared by the whole process and captures this fixture, so the
// destructor takes it away; the destructor's body runs while the table still exists. A text
// without an entry comes back unchanged, so an empty table means the source language.
class TranslationTest : public UiFixture {
  protected:
    TranslationTest() {
        TextTranslator::set_function([this](std::string_view t) {
            auto it = table.find(std::string(t));
            return it == table.end() ? std::string(t) : it->second;
        });
    }
    ~TranslationTest() override { TextTranslator::set_function(nullptr); }
    std::map<std::string, std::string> table;
};

// Labels, buttons and placeholders follow the language, while a control with auto-translate off
// keeps its text even when the table has an entry for it.
TEST_F(TranslationTest, ControlsShowTextsInTheCurrentLanguageAndAgainWhenItChanges) {
    auto* title = add_root<Label>("Mochila");
    auto* button = add_root<Button>("Fechar");
    auto* field = add_root<LineEdit>("Buscar item…");
    auto* name = add_root<Label>("Mochila");
    name->set_auto_translate(false);
    EXPECT_EQ(title->shown_text(), "Mochila");

    table = {{"Mochila", "Backpack"}, {"Fechar", "Close"}, {"Buscar item…", "Search item…"}};
    TextTranslator::notify_language_changed();
    EXPECT_EQ(title->shown_text(), "Backpack");
    EXPECT_EQ(button->shown_text(), "Close");
    EXPECT_EQ(field->tr(field->placeholder()), "Search item…");
    // A player's name stays as typed.
    EXPECT_EQ(name->shown_text(), "Mochila");
    // The source text stays the key.
    EXPECT_EQ(title->text(), "Mochila");
    // Widths follow the shown text.
    layout();
    const float english = title->size().x;
    table.clear();
    TextTranslator::notify_language_changed();
    layout();
    EXPECT_NE(title->size().x, english);
    // Typed text is never translated.
    table = {{"Fechar", "Close"}};
    TextTranslator::notify_language_changed();
    // The typed word is one the table would turn into Close, so the check would fail if typed text
    // went through the translator.
    UiTester::type_text(field, "Fechar");
    EXPECT_EQ(field->display_text(), "Fechar");
}

// Tests can go on using source texts whatever the language is. A hidden control is not found, so a
// null result can mean hidden as well as missing.
TEST_F(TranslationTest, FinderMatchesTheSourceOrTheShownText) {
    table = {{"Sair", "Leave"}};
    TextTranslator::notify_language_changed();
    auto* b = add_root<Button>("Sair");
    EXPECT_EQ(UiTester::find_by_text("Sair"), b);
    EXPECT_EQ(UiTester::find_by_text("Leave"), b);
    b->hide();
    EXPECT_EQ(UiTester::find_by_text("Sair"), nullptr);
}

// An entry has both an index and an id. The second one has index 1 and the given id 7:
// item_selected reports the index, selected_id() the id.
TEST_F(TranslationTest, ControlsBuiltLaterAndDropDownEntriesTranslateToo) {
    table = {{"Fácil", "Easy"}, {"Difícil", "Hard"}};
    TextTranslator::notify_language_changed();
    auto* drop = add_root<OptionButton>();
    drop->set_rect(Rect2(10, 10, 120, 26));
    drop->add_item("Fácil");
    drop->add_item("Difícil", 7);
    EXPECT_EQ(drop->shown_text(), "Easy");
    EXPECT_EQ(drop->item_id(1), 7);
    EXPECT_EQ(drop->item_id(0), 0);
    int picked = -1;
    drop->item_selected.connect([&](int i) { picked = i; });
    UiTester::click(drop);
    ASSERT_TRUE(drop->is_popup_open());
    ASSERT_EQ(drop->popup_entries().size(), 2u);
    // The closed control still shows Easy, so Hard can match only the entry in the open list.
    Control* hard = UiTester::find_by_text("Hard");
    ASSERT_NE(hard, nullptr);
    UiTester::click(hard);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(drop->selected_id(), 7);
    EXPECT_EQ(drop->shown_text(), "Hard");
    // The list is checked after a frame, as its closing need not be complete when the click
    // returns.
    loop.frame();
    EXPECT_FALSE(drop->is_popup_open());
    // A press on the veil closes the list without a choice.
    UiTester::click(drop);
    // The point lies on the 640 x 360 screen but away from the control and its list. picked keeps
    // its 1, so no second choice was reported.
    UiTester::click_at({600, 340});
    loop.frame();
    EXPECT_FALSE(drop->is_popup_open());
    EXPECT_EQ(picked, 1);
}

}  // namespace
