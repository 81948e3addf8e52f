// Whole-number fields: typed text held in the field's bounds, anything else at its minimum,
// and what was typed counting before Enter.
#include "client/ui/number_field.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "tests/client/scenes/screen_fixture.h"

namespace {

// Whole numbers typed into a field: held in its bounds, anything else at its minimum.
TEST(NumberFieldRead, TypedTextIsAWholeNumberInsideTheField) {
    struct Case {
        const char* text;
        int64_t min, max, want;
    };
    for (const Case& c : {Case{"2500", 0, 100000000, 2500},
                          {"  42 ", 1, 1000, 42},
                          {"+7", 1, 10, 7},
                          {"-3", 0, 10, 0},
                          {"0", 1, 1000, 1},
                          {"5000", 1, 1000, 1000},
                          {"99999999999999999999999999", 0, 100000000, 100000000},
                          {"-99999999999999999999999999", -5, 5, -5},
                          {"", 1, 20, 1},
                          {"abc", 1, 20, 1},
                          {"12abc", 1, 200, 1},
                          {"1.5", 1, 200, 1},
                          {"1e9", 0, 100000000, 0},
                          {"+", 3, 9, 3},
                          {"7", 9, 3, 9}}) {
        EXPECT_EQ(NumberField::read_whole(c.text, c.min, c.max), c.want) << '"' << c.text << '"';
    }
}

class NumberFieldTest : public ScreenFixture {
  protected:
    NumberField* field(int64_t min, int64_t max, int64_t first) {
        auto* root = SceneTree::instance().root()->add<Control>();
        root->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        root->set_theme(UiKit::theme());
        auto* f = root->add<NumberField>(min, max, first);
        f->set_position({10, 10});
        f->set_size({120, 30});
        other = root->add<LineEdit>();
        other->set_position({10, 60});
        other->set_size({120, 30});
        ui.update_layout();
        return f;
    }
    void retype(NumberField* f, std::string_view text) {
        ASSERT_TRUE(UiTester::click(f->line_edit()));
        f->line_edit()->select_all();
        ASSERT_TRUE(UiTester::type_text(f->line_edit(), text));
    }
    LineEdit* other = nullptr;
};

TEST_F(NumberFieldTest, TheTypedNumberCountsAtOnceAndRubbishFallsToTheMinimum) {
    NumberField* f = field(1, 1000, 5000);
    EXPECT_EQ(f->whole(), 1000) << "the first value is held too";
    retype(f, "250");
    EXPECT_EQ(f->whole(), 250) << "read before Enter";
    EXPECT_EQ(f->line_edit()->text(), "250");

    // Leaving the field with text that is no number shows the minimum, not the old value.
    retype(f, "dez");
    ASSERT_TRUE(UiTester::click(other));
    EXPECT_EQ(f->line_edit()->text(), "1");
    EXPECT_EQ(f->whole(), 1);

    retype(f, "123456789012345678901234567890");
    UiTester::press_key(Key::ENTER);
    EXPECT_EQ(f->line_edit()->text(), "1000");
    EXPECT_EQ(f->whole(), 1000);

    // The arrows step inside the bounds.
    UiTester::click(f->up_button());
    EXPECT_EQ(f->whole(), 1000);
    UiTester::click(f->down_button());
    EXPECT_EQ(f->whole(), 999);
}

}  // namespace
