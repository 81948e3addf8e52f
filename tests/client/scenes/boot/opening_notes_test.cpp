/*
 * Runs the opening credit and the notice that can follow it in frames of 10 ms, and checks when
 * the finished signal fires and when the seen flag is stored. The fixture removes the flag around
 * a test, so notes that count as already read need "1" written before open(). The helpers read the
 * notes pointer, which is null until open() has run. Time adds up from open(), whose own frame
 * already takes 10 ms.
 */
#include "client/scenes/boot/opening_notes.h"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/data_root_fixture.h"
#include "tests/support/test_loop.h"

namespace {

constexpr int64_t FRAME_MS = 10;

class OpeningNotesTest : public DataRootFixture {
  protected:
    void SetUp() override {
        DataRootFixture::SetUp();
        ui.set_screen_size({640, 360});
        Vfs::instance().remove_user(OpeningNotes::SEEN_PATH);
    }
    void TearDown() override {
        Vfs::instance().remove_user(OpeningNotes::SEEN_PATH);
        DataRootFixture::TearDown();
    }

    void open() {
        notes = SceneTree::instance().root()->add<OpeningNotes>();
        // Counts emissions instead of setting a bool, so a second finish would show as 2.
        notes->finished.connect([this] { ++finished; });
        loop.frame(FRAME_MS);
        ui.update_layout();
    }
    // The name of the content on screen: "Credit", "Notice" or "".
    std::string shown() const {
        Control* c = notes->content();
        // Content queued for deletion counts as gone, even while the pointer to it is still there.
        return c && !c->is_queued_for_deletion() ? c->name() : "";
    }
    void press_anywhere() { UiTester::click_at({20, 20}); }
    Button* continuar() const {
        return dynamic_cast<Button*>(UiTester::find_by_name("Continuar", notes));
    }
    bool flag_written() const {
        // A missing file reads as "" here and so gives false, just like a file with another value.
        return Vfs::instance().read_user(OpeningNotes::SEEN_PATH).value_or("") == "1";
    }

    TestLoop loop;
    UiRoot& ui = UiRoot::instance();
    OpeningNotes* notes = nullptr;
    int finished = 0;
};

}  // namespace

TEST_F(OpeningNotesTest, TheCreditShowsTheAuthorAndFadesIn) {
    open();
    EXPECT_EQ(shown(), "Credit");
    EXPECT_TRUE(notes->showing_credit());
    auto* author = dynamic_cast<Label*>(UiTester::find_by_name("Author", notes));
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->shown_text(), "Orlevant");
    EXPECT_NE(UiTester::find_by_text("Criado por:", notes), nullptr);
    // The fade is sampled at 10, 210 and 410 ms after opening: below 0.5, then between 0.4 and 1,
    // then full.
    EXPECT_LT(notes->content()->modulate().a, 0.5f);
    loop.run_for(200, FRAME_MS);
    EXPECT_GT(notes->content()->modulate().a, 0.4f);
    EXPECT_LT(notes->content()->modulate().a, 1.0f);
    loop.run_for(200, FRAME_MS);
    EXPECT_FLOAT_EQ(notes->content()->modulate().a, 1.0f);
}

TEST_F(OpeningNotesTest, OnceReadTheNotesEndAfterTheCreditOrAtTheFirstPress) {
    Vfs::instance().write_user(OpeningNotes::SEEN_PATH, "1");
    for (bool press : {false, true}) {
        SCOPED_TRACE(press ? "press" : "time");
        // Both passes share the fixture, so the count left by the first has to be cleared.
        finished = 0;
        open();
        if (press) {
            loop.run_for(500, FRAME_MS);
            press_anywhere();
            EXPECT_EQ(finished, 1);
        } else {
            // With the frame of open() this reaches 2490 ms, just before the credit ends; the 30
            // ms below carry it to 2520 ms.
            loop.run_for(2480, FRAME_MS);
            EXPECT_EQ(finished, 0);
            loop.run_for(30, FRAME_MS);
            EXPECT_EQ(finished, 1);
        }
        // The credit left by a press is not left again when its time runs out.
        press_anywhere();
        loop.run_for(3000, FRAME_MS);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(UiTester::find_by_text("Um recado do desenvolvedor", notes), nullptr);
        // Deletion is queued, so a frame has to run before the next pass adds its own notes.
        notes->queue_free();
        loop.frame(FRAME_MS);
    }
}

TEST_F(OpeningNotesTest, TheNoticeComesUntilReadAndContinuarWritesTheFlag) {
    open();
    loop.run_for(2510, FRAME_MS);
    EXPECT_FALSE(notes->showing_credit());
    EXPECT_EQ(shown(), "Notice");
    EXPECT_NE(UiTester::find_by_text("Um recado do desenvolvedor", notes), nullptr);
    auto* text = dynamic_cast<Label*>(UiTester::find_by_name("NoticeText", notes));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), std::string(OpeningNotes::NOTICE));
    EXPECT_NE(text->text().find(".\n\nSua opinião"), std::string::npos);
    // Presses beside the panel change nothing now.
    press_anywhere();
    loop.run_for(3000, FRAME_MS);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(flag_written());

    // The notice was built after the layout in open(), so its button needs a new one before it is
    // measured and clicked.
    ui.update_layout();
    ASSERT_NE(continuar(), nullptr);
    EXPECT_GE(continuar()->size().x, 160.0f);
    EXPECT_TRUE(UiTester::click(continuar()));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(flag_written());
}

TEST_F(OpeningNotesTest, LeavingWhileTheNoticeShowsKeepsItForTheNextStart) {
    open();
    press_anywhere();
    EXPECT_EQ(shown(), "Notice");
    notes->queue_free();
    loop.frame(FRAME_MS);
    // Stricter than flag_written(), which would also be false for a file holding something else.
    EXPECT_FALSE(Vfs::instance().user_exists(OpeningNotes::SEEN_PATH));
    EXPECT_EQ(finished, 0);
}
