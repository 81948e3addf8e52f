#include "client/ui/qty_prompt.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/scene_tree.h"
#include "tests/support/test_loop.h"

namespace {

class QtyPromptTest : public testing::Test {
  protected:
    TestLoop loop;
    Node* root = SceneTree::instance().root();
    std::vector<int64_t> chosen;
    QtyPrompt* ask(int64_t max) {
        return QtyPrompt::ask(root, "Largar quantos?", "pedra", max, "Largar",
                              [this](int64_t q) { chosen.push_back(q); });
    }
};

}  // namespace

TEST_F(QtyPromptTest, StartsAtTheMaximumAndClamps) {
    struct Case {
        int64_t max, start;
    };
    for (auto c : std::initializer_list<Case>{{7, 7}, {1, 1}, {0, 1}, {-5, 1}}) {
        SCOPED_TRACE(c.max);
        QtyPrompt* p = ask(c.max);
        EXPECT_EQ(p->value(), c.start);
        EXPECT_EQ(p->max_qty(), c.start);
        p->step(+1);
        EXPECT_EQ(p->value(), c.start);
        p->set_value(-100);
        EXPECT_EQ(p->value(), 1);
        p->step(-1);
        EXPECT_EQ(p->value(), 1);
        p->cancel();
    }
    QtyPrompt* p = ask(7);
    p->set_value(3);
    p->step(+1);
    EXPECT_EQ(p->value(), 4);
    p->take_all();
    EXPECT_EQ(p->value(), 7);
}

TEST_F(QtyPromptTest, ConfirmReportsOnceAndCancelNeverCallsBack) {
    QtyPrompt* p = ask(5);
    p->set_value(2);
    p->confirm();
    p->confirm();
    EXPECT_EQ(chosen, std::vector<int64_t>{2});
    loop.frame();
    EXPECT_EQ(root->child_count(), 0u);

    p = ask(0);
    p->confirm();
    EXPECT_EQ(chosen, (std::vector<int64_t>{2, 1}));

    p = ask(5);
    p->cancel();
    p->confirm();
    loop.frame();
    EXPECT_EQ(chosen, (std::vector<int64_t>{2, 1}));
    EXPECT_EQ(root->child_count(), 0u);
    EXPECT_EQ(QtyPrompt::ask(nullptr, "t", "pedra", 3, "ok", nullptr), nullptr);
}
