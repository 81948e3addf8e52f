/*
 * Drives a quantity prompt through its buttons, its slider and direct calls, and checks that the
 * amount, the count label and the slider stay in step. The fixture opens prompts on one
 * full-screen control, and their callback appends the confirmed amount to a shared list, so a test
 * can tell a confirm from a cancel and see how often it came. After a prompt closes, a frame runs
 * before a test counts children or opens another one.
 */
#include "client/ui/qty_prompt.h"

#include "client/core/touch_scroll.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class QtyPromptTest : public UiKitFixture {
  protected:
    QtyPromptTest() {
        screen = add_root<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    }
    QtyPrompt* ask(int64_t max) {
        QtyPrompt* p = QtyPrompt::ask(screen, "Largar quantos?", "pedra", max, "Largar",
                                      [this](int64_t q) { chosen.push_back(q); });
        loop.frame();
        return p;
    }
    Button* find(std::string_view name) {
        // The cast is unchecked, so the name must belong to a Button. A null result stays null.
        return static_cast<Button*>(UiTester::find_by_name(name, screen));
    }

    Control* screen = nullptr;
    std::vector<int64_t> chosen;
};

}  // namespace

TEST_F(QtyPromptTest, StartsAtTheMaximumAndClampsEveryChange) {
    QtyPrompt* p = ask(7);
    EXPECT_EQ(p->value(), 7);
    EXPECT_EQ(p->count()->text(), "7/7");
    EXPECT_DOUBLE_EQ(p->slider()->max(), 7);
    EXPECT_DOUBLE_EQ(p->slider()->value(), 7);
    EXPECT_TRUE(p->slider()->is_in_group(TouchScroll::DRAG_OK));

    ASSERT_TRUE(UiTester::click(find("Plus")));
    EXPECT_EQ(p->value(), 7);  // "+" at the maximum stays there
    // Moving the slider alone must carry through to the amount and the label. Minus then takes 3
    // to 2 and has to move the slider along with it.
    p->slider()->set_value(3);
    EXPECT_EQ(p->value(), 3);
    EXPECT_EQ(p->count()->text(), "3/7");
    ASSERT_TRUE(UiTester::click(find("Minus")));
    EXPECT_EQ(p->value(), 2);
    EXPECT_DOUBLE_EQ(p->slider()->value(), 2);
    // The lower bound is 1, not 0, so -40 ends at 1.
    p->set_value(-40);
    EXPECT_EQ(p->value(), 1);
    ASSERT_TRUE(UiTester::click(find("Minus")));
    EXPECT_EQ(p->value(), 1);  // "−" at 1 stays at 1
    ASSERT_TRUE(UiTester::click(UiTester::find_by_text("Tudo", screen)));
    EXPECT_EQ(p->value(), 7);
    EXPECT_EQ(p->count()->text(), "7/7");
}

TEST_F(QtyPromptTest, AMaximumOfZeroOrLessIsOne) {
    for (int64_t max : {0, -5}) {
        QtyPrompt* p = ask(max);
        EXPECT_EQ(p->max_qty(), 1);
        EXPECT_DOUBLE_EQ(p->slider()->min(), 1);
        EXPECT_DOUBLE_EQ(p->slider()->max(), 1);
        ASSERT_TRUE(UiTester::click(find("Ok")));
        // Lets the confirmed prompt leave before the next round, so that find meets one "Ok" only.
        loop.frame();
    }
    EXPECT_EQ(chosen, (std::vector<int64_t>{1, 1}));
}

TEST_F(QtyPromptTest, TheConfirmButtonReportsOnceAndRemovesThePrompt) {
    QtyPrompt* p = ask(5);
    p->set_value(2);
    Control* ok = find("Ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(static_cast<Button*>(ok)->text(), "Largar");
    ASSERT_TRUE(UiTester::click(ok));
    // No frame has run since the click, so the prompt still exists here. This second confirm must
    // add nothing: the list holds a single 2.
    p->confirm();
    EXPECT_EQ(chosen, std::vector<int64_t>{2});
    loop.frame();
    EXPECT_EQ(screen->child_count(), 0u);
}

TEST_F(QtyPromptTest, CancelAndAPressOutsideNeverCallBack) {
    ask(5);
    ASSERT_TRUE(UiTester::click(UiTester::find_by_text("Cancelar", screen)));
    loop.frame();
    EXPECT_EQ(screen->child_count(), 0u);

    ask(5);
    UiTester::click_at({5, 5});  // on the veil, outside the panel
    loop.frame();
    EXPECT_EQ(screen->child_count(), 0u);

    QtyPrompt* p = ask(5);
    UiTester::click_at({320, 180});  // inside the panel: nothing closes
    loop.frame();
    EXPECT_EQ(screen->child_count(), 1u);
    p->cancel();
    // A cancel settles the prompt, so a confirm in the same frame must stay silent.
    p->confirm();
    loop.frame();
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(QtyPrompt::ask(nullptr, "t", "pedra", 3, "ok", nullptr), nullptr);
}

TEST_F(QtyPromptTest, AHugeMaximumStaysWhole) {
    // 2^63 - 1 has no exact double and rounds to 2^63, one past the int64_t range, so an amount
    // that went through a double unguarded would not come back whole.
    const int64_t big = std::numeric_limits<int64_t>::max();
    QtyPrompt* p = ask(big);
    EXPECT_EQ(p->value(), big);
    ASSERT_TRUE(UiTester::click(find("Plus")));
    EXPECT_EQ(p->value(), big);
    // Casting 1e300 straight to int64_t is undefined, so the limit has to apply before the
    // conversion.
    p->slider()->set_value(1e300);
    EXPECT_EQ(p->value(), big);
    ASSERT_TRUE(UiTester::click(find("Ok")));
    loop.frame();
    EXPECT_EQ(chosen, std::vector<int64_t>{big});
}
