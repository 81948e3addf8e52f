/*
 * Tests the popup that asks for a quantity and the sheet that offers actions on an item. The popup
 * keeps a whole number between 1 and its maximum, which the buttons and the slider both change,
 * and hands it to the callback once, on confirmation. The sheet closes itself first and then runs
 * the chosen action. Both are added under the fixture's screen control and leave it at the end of
 * a frame, so after a frame the child count of screen tells whether one is still open.
 */
#include "client/ui/qty_popup.h"

#include <gtest/gtest.h>

#include <limits>

#include "client/ui/item_info.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class QtyPopupTest : public UiKitFixture {
  protected:
    // The popups get a parent of their own, filling the root, so that nothing else counts among
    // its children.
    QtyPopupTest() {
        table("items.json", R"({"items": [{"id": "pedra", "name": "Pedra"}]})");
        screen = add_root<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    }
    QtyPopup* ask(int64_t max, std::string item = "pedra") {
        // The callback appends to chosen, so a test sees both the reported quantity and how often
        // it was reported. A frame runs before the popup is handed to the test.
        QtyPopup* p = QtyPopup::ask(screen, item, max, "Transferir quantos?",
                                    [this](int64_t q) { chosen.push_back(q); });
        loop.frame();
        return p;
    }
    Button* find(std::string_view name) {
        return static_cast<Button*>(UiTester::find_by_name(name, screen));
    }
    bool press(std::string_view name) { return UiTester::click(find(name)); }
    // The header's close button, found by its tooltip (with the art it shows no text).
    static Button* close_of(Node* n) {
        // Searches depth first and returns the first match, or null when the subtree has none.
        if (auto* b = dynamic_cast<Button*>(n); b && b->tooltip_text() == "Fechar") return b;
        for (const auto& c : n->children()) {
            if (Button* b = close_of(c.get())) return b;
        }
        return nullptr;
    }

    Control* screen = nullptr;
    std::vector<int64_t> chosen;
};

}  // namespace

TEST_F(QtyPopupTest, StartsAtTheMaximumAndEveryButtonStaysInRange) {
    QtyPopup* p = ask(7);
    EXPECT_EQ(p->value(), 7);
    EXPECT_EQ(p->count()->text(), "7 / 7");
    EXPECT_DOUBLE_EQ(p->slider()->min(), 1);
    EXPECT_DOUBLE_EQ(p->slider()->max(), 7);
    EXPECT_DOUBLE_EQ(p->slider()->value(), 7);
    EXPECT_EQ(static_cast<Label*>(UiTester::find_by_name("ItemName", screen))->text(), "Pedra");
    EXPECT_NE(UiTester::find_by_text("Transferir quantos?", screen), nullptr);

    struct Step {
        std::string_view button;
        int64_t value;
    };
    // Plus at 7 and the third Minus at 1 change nothing, as the range ends there. Half gives 3
    // because 7 / 2 drops the fraction.
    for (Step s : std::initializer_list<Step>{{"Plus", 7},
                                              {"Half", 3},
                                              {"Minus", 2},
                                              {"Minus", 1},
                                              {"Minus", 1},
                                              {"Plus", 2},
                                              {"All", 7}}) {
        SCOPED_TRACE(s.button);
        ASSERT_TRUE(press(s.button));
        EXPECT_EQ(p->value(), s.value);
        EXPECT_DOUBLE_EQ(p->slider()->value(), double(s.value));
    }
    // So far the buttons moved the slider; here the slider has to move the value and the text.
    p->slider()->set_value(4);
    EXPECT_EQ(p->value(), 4);
    EXPECT_EQ(p->count()->text(), "4 / 7");
    EXPECT_TRUE(chosen.empty());

    ASSERT_TRUE(press("Ok"));
    EXPECT_EQ(chosen, std::vector<int64_t>{4});
    // This has to come before the frame, while the popup still exists; afterwards p points to a
    // removed node.
    p->confirm();  // a second confirmation reports nothing more
    loop.frame();
    EXPECT_EQ(chosen, std::vector<int64_t>{4});
    EXPECT_EQ(screen->child_count(), 0u);
}

TEST_F(QtyPopupTest, HostileMaximaStayWhole) {
    struct Case {
        int64_t max;
        int64_t half;
    };
    const int64_t big = std::numeric_limits<int64_t>::max();
    // A maximum of 0 or -5 is raised to 1, and half of 1 would be 0, so the half is raised to 1 as
    // well. The largest int64_t shows that stepping up does not overflow.
    for (Case c : std::initializer_list<Case>{{0, 1}, {-5, 1}, {1, 1}, {big, big / 2}}) {
        SCOPED_TRACE(c.max);
        chosen.clear();
        QtyPopup* p = ask(c.max, "sumido");
        const int64_t max = std::max<int64_t>(1, c.max);
        EXPECT_EQ(p->max_qty(), max);
        EXPECT_EQ(p->value(), max);
        ASSERT_TRUE(press("Plus"));
        EXPECT_EQ(p->value(), max);
        // The slider works in double, where the largest int64_t rounds up to 2^63, one more than
        // the type can hold. A slider value beyond the range has to become the exact integer
        // maximum, not a converted double.
        p->slider()->set_value(1e300);
        EXPECT_EQ(p->value(), max);
        ASSERT_TRUE(press("Half"));
        // For the largest maximum the half is 2^62 - 1, which a double cannot hold exactly, so the
        // value has to be worked out in integers and not read back from the slider.
        EXPECT_EQ(p->value(), c.half);
        ASSERT_TRUE(press("All"));
        ASSERT_TRUE(press("Ok"));
        loop.frame();
        EXPECT_EQ(chosen, std::vector<int64_t>{max});
    }
    // An unknown item is named by its id.
    ask(2, "sumido");
    EXPECT_EQ(static_cast<Label*>(UiTester::find_by_name("ItemName", screen))->text(), "sumido");
}

TEST_F(QtyPopupTest, ClosingWithoutChoosingCallsNothing) {
    ask(5);
    ASSERT_TRUE(UiTester::click(close_of(screen)));
    loop.frame();
    EXPECT_EQ(screen->child_count(), 0u);

    QtyPopup* p = ask(5);
    UiTester::click_at({3, 3});  // on the veil: nothing happens
    loop.frame();
    EXPECT_EQ(screen->child_count(), 1u);
    // Both calls fall in the same frame, so the popup still exists when confirm is called. Having
    // been cancelled, it must report nothing.
    p->cancel();
    p->confirm();
    loop.frame();
    EXPECT_EQ(screen->child_count(), 0u);
    EXPECT_TRUE(chosen.empty());
    // Without a parent nothing is opened and the result is null.
    EXPECT_EQ(QtyPopup::ask(nullptr, "pedra", 3, "t", nullptr), nullptr);
}

TEST_F(QtyPopupTest, TheActionSheetRunsOneActionAfterItIsGone) {
    with_generated_art();
    table("items.json", R"({"items": [{"id": "pedra", "name": "Pedra"}]})");
    std::vector<std::string> ran;
    Control* sheet = nullptr;
    // The action captures sheet by reference and runs only on a click, by which time the
    // assignment has been made. The second call points sheet at a new node, since the first one is
    // gone by then.
    auto build = [&] {
        sheet = QtyPopup::actions(screen, "pedra", 3,
                                  {{"Transferir",
                                    [&] {
                                        // The sheet is already queued for deletion when the action
                                        // runs, but it is removed only with the frame, so the
                                        // pointer can still be read here.
                                        EXPECT_TRUE(sheet->is_queued_for_deletion());
                                        ran.push_back("Transferir");
                                    },
                                    "btn_guardar_tudo"},
                                   {"Jogar fora", [&] { ran.push_back("Jogar fora"); }}});
        loop.frame();
    };
    build();
    ASSERT_TRUE(sheet);
    EXPECT_NE(UiTester::find_by_text("Pedra ×3", sheet), nullptr);
    auto buttons = UiTester::find_all_by_text("Transferir", sheet);
    ASSERT_EQ(buttons.size(), 1u);
    auto* jogar = static_cast<Button*>(UiTester::find_by_text("Jogar fora", sheet));
    ASSERT_TRUE(jogar);
    // Jogar fora was given no art name and has no icon, while Transferir names one and shows it.
    EXPECT_FALSE(jogar->icon());
    EXPECT_TRUE(static_cast<Button*>(buttons[0])->icon());
    // In the given order.
    EXPECT_LT(buttons[0]->index_in_parent(), jogar->index_in_parent());

    ASSERT_TRUE(UiTester::click(buttons[0]));
    EXPECT_EQ(ran, std::vector<std::string>{"Transferir"});
    loop.frame();
    EXPECT_EQ(screen->child_count(), 0u);

    build();
    // Closing runs no action, so ran still holds only the entry from the first sheet.
    ASSERT_TRUE(UiTester::click(close_of(sheet)));
    loop.frame();
    EXPECT_EQ(screen->child_count(), 0u);
    EXPECT_EQ(ran, std::vector<std::string>{"Transferir"});
    EXPECT_EQ(QtyPopup::actions(nullptr, "pedra", 1, {}), nullptr);
}
