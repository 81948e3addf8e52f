/*
 * Plays the intro comic on a manual clock in 10 ms frames and checks what it shows and when. A
 * test writes its script to intro.json, calls open() to put the comic under the root, then runs
 * frames; the helpers read the current page or card from the node tree and measure the time to the
 * next change. The script must be written before open(). Other tests call the script reader, the
 * layout table and the placeholder picture directly. The seen flag and the sound state outlive a
 * comic, so setup and teardown clear both.
 */
#include "client/scenes/boot/intro_comic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "client/scripts/sound.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/data_root_fixture.h"
#include "tests/support/test_loop.h"

namespace {

constexpr int64_t FRAME_MS = 10;

class IntroComicTest : public DataRootFixture {
  protected:
    void SetUp() override {
        DataRootFixture::SetUp();
        ui.reset();
        ui.set_screen_size({640, 360});
        Sound::reset();
        Vfs::instance().remove_user(IntroComic::SEEN_PATH);
    }
    void TearDown() override {
        Sound::reset();
        ui.reset();
        Vfs::instance().remove_user(IntroComic::SEEN_PATH);
        DataRootFixture::TearDown();
    }

    // The counter is connected before any frame runs, so no finish can be missed. It counts
    // instead of setting a flag, which lets tests catch a second signal.
    IntroComic* open() {
        comic = SceneTree::instance().root()->add<IntroComic>();
        comic->finished.connect([this] { ++finished; });
        return comic;
    }

    // What the comic shows now: "Page:<panels shown>", "Card" or "" (nothing yet).
    std::string state() const {
        // Walks from the newest child to the oldest, so the latest page wins. The index is tested
        // before it is lowered, which ends the loop at 0 without wrapping the unsigned value; with
        // no children the result is "".
        for (size_t i = comic->child_count(); i-- > 0;) {
            Node* n = comic->child(i);
            if (n->is_queued_for_deletion()) continue;
            if (n->name() == "Card") return "Card";
            if (n->name() == "Page") return "Page:" + std::to_string(n->child_count());
        }
        return "";
    }
    // The same walk as state(), but it returns the node, and the card counts as a page. Null means
    // that nothing is shown yet.
    Control* page() const {
        for (size_t i = comic->child_count(); i-- > 0;) {
            Node* n = comic->child(i);
            if (!n->is_queued_for_deletion() && (n->name() == "Page" || n->name() == "Card"))
                return static_cast<Control*>(n);
        }
        return nullptr;
    }
    // Panels are numbered from 1 by node name. The result is null when no page is up.
    Control* panel(int number) const {
        Control* p = page();
        return p ? p->find_child_as<Control>("Panel" + std::to_string(number), false) : nullptr;
    }

    // Runs frames until the state or the page changes; returns the seconds that took.
    double until_change(double max_s = 30.0) {
        // Text and node are both compared, since two pages in a row can both read "Page:1" and
        // then differ by pointer alone. If nothing changes, the loop gives up at max_s and returns
        // about that value.
        const std::string from = state();
        const Control* from_page = page();
        double t = 0;
        while (state() == from && page() == from_page && t < max_s) {
            loop.frame(FRAME_MS);
            t += FRAME_MS / 1000.0;
        }
        return t;
    }
    // Rounding keeps a product that falls just below a whole millisecond from losing one in the
    // cast.
    void run_s(double s) { loop.run_for(static_cast<int64_t>(std::lround(s * 1000)), FRAME_MS); }
    // The point lies low in the middle, clear of the skip button in the top right corner.
    void press_on_page() { UiTester::click_at({320, 300}); }
    Button* skip() const { return comic->find_child_as<Button>("Pular"); }

    TestLoop loop;
    UiRoot& ui = UiRoot::instance();
    IntroComic* comic = nullptr;
    int finished = 0;
};

// One frame of slack either way for the frame-sized steps of the waits.
constexpr double SLACK = 0.015;

TEST_F(IntroComicTest, PlaysPanelsPagesAndTheClosingCardOnTheirTimings) {
    write("intro.json", R"({"panel_seconds": 1.0, "page_pause": 0.5, "pages": [
        {"layout": "top", "panels": [{"text": "Um"}, {"text": "Dois"}, {"text": "Três"}]},
        {"layout": "steps", "panels": [{"text": "Quatro"}]}]})");
    open();
    loop.frame(FRAME_MS);
    ASSERT_EQ(state(), "Page:1");
    // Each panel holds panel_seconds before the next one shows.
    EXPECT_NEAR(until_change(), 1.0, SLACK);
    EXPECT_EQ(state(), "Page:2");
    EXPECT_NEAR(until_change(), 1.0, SLACK);
    EXPECT_EQ(state(), "Page:3");
    // The final panel's hold, the page pause, then the 0.5 s fade-out.
    EXPECT_NEAR(until_change(), 1.0 + 0.5 + 0.5, 2 * SLACK);
    // The second page lists one panel, so the text goes from "Page:3" to "Page:1". It takes 1.0 s
    // of hold, 0.5 s of pause and 0.5 s of fade, 2.0 s in all.
    EXPECT_EQ(state(), "Page:1");
    EXPECT_NEAR(until_change(), 1.0 + 0.5 + 0.5, 2 * SLACK);
    EXPECT_EQ(state(), "Card");
    EXPECT_EQ(finished, 0);
    // The card fades in over 1.0 s and holds 2.2 s.
    loop.run_until([&] { return finished > 0; }, 10000, FRAME_MS);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(comic->has_ended());
    EXPECT_EQ(Vfs::instance().read_user(IntroComic::SEEN_PATH).value_or(""), "1");
    // Three further seconds show that the signal is not sent again after the end.
    run_s(3.0);
    EXPECT_EQ(finished, 1);
}

TEST_F(IntroComicTest, ClosingCardTakesItsFadeAndHold) {
    // An object without pages leads straight to the card, so the time measured is the card's
    // alone: 1.0 + 2.2 = 3.2 s, or 320 frames.
    write("intro.json", "{}");
    open();
    loop.frame(FRAME_MS);
    EXPECT_EQ(state(), "Card");
    double t = 0;
    while (finished == 0 && t < 10) {
        loop.frame(FRAME_MS);
        t += FRAME_MS / 1000.0;
    }
    EXPECT_NEAR(t, 1.0 + 2.2, 2 * SLACK);
}

TEST_F(IntroComicTest, DataThatIsNoObjectGivesOnlyTheClosingCard) {
    // An empty text, an array, text that is not JSON and pages of the wrong type all end as a
    // script with no pages, not as an error.
    for (const char* text : {"", "[1, 2]", "not json", "{\"pages\": \"lots\"}"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(IntroComic::read_script(text).pages.empty());
    }
    // A missing file gets the same treatment as unreadable content.
    remove("intro.json");
    open();
    loop.frame(FRAME_MS);
    EXPECT_EQ(state(), "Card");
    loop.run_until([&] { return finished > 0; }, 5000, FRAME_MS);
    EXPECT_EQ(finished, 1);
}

TEST_F(IntroComicTest, ScriptDefaultsAndLimits) {
    // Page one tests the cap on panels, page two an unknown layout name, and page three a page
    // with neither layout nor panels, which is kept in the list.
    auto s = IntroComic::read_script(R"({"pages": [
        {"layout": "columns", "panels": [{}, {}, {}, {}, {}]},
        {"layout": "spiral", "panels": [{"art": "a", "tint": "102030", "text": "t"}]},
        {}]})");
    EXPECT_DOUBLE_EQ(s.panel_seconds, 3.2);
    EXPECT_DOUBLE_EQ(s.page_pause, 1.6);
    ASSERT_EQ(s.pages.size(), 3u);
    EXPECT_EQ(s.pages[0].layout->name, "columns");
    EXPECT_EQ(s.pages[0].panels.size(), 3u);  // five listed, three shown
    EXPECT_EQ(s.pages[1].layout->name, "top");
    EXPECT_EQ(s.pages[1].panels[0].tint, Color::from_hex("102030"));
    EXPECT_EQ(s.pages[0].panels[0].tint, Color::from_hex("4a4a4a"));
    EXPECT_EQ(s.pages[2].layout->name, "top");
    EXPECT_TRUE(s.pages[2].panels.empty());
    // Hostile holds are kept within reach.
    auto h = IntroComic::read_script(R"({"panel_seconds": -3, "page_pause": 1e300})");
    // A negative hold becomes 0 and an enormous one is cut to MAX_HOLD_S, so neither value can
    // stall the comic.
    EXPECT_DOUBLE_EQ(h.panel_seconds, 0.0);
    EXPECT_DOUBLE_EQ(h.page_pause, IntroComic::MAX_HOLD_S);
}

TEST_F(IntroComicTest, APageWithoutPanelsShowsNothingForThePauseThenFades) {
    write("intro.json", R"({"page_pause": 0.8, "pages": [{"layout": "top"}]})");
    open();
    loop.frame(FRAME_MS);
    EXPECT_EQ(state(), "Page:0");
    // With no panel there is no panel hold to wait for: 0.8 s of pause plus 0.5 s of fade, 1.3 s
    // in all.
    EXPECT_NEAR(until_change(), 0.8 + 0.5, 2 * SLACK);
    EXPECT_EQ(state(), "Card");
}

TEST_F(IntroComicTest, PressingDuringAHoldBringsTheNextPanelAtOnce) {
    write("intro.json", R"({"panel_seconds": 3.0, "pages": [
        {"panels": [{"text": "a"}, {"text": "b"}, {"text": "c"}]}]})");
    open();
    run_s(0.5);
    ASSERT_EQ(state(), "Page:1");
    // The first panel has about 2.5 s of its hold left, so a second panel one frame later must be
    // due to the press.
    press_on_page();
    loop.frame(FRAME_MS);
    EXPECT_EQ(state(), "Page:2");
    // The new panel holds its full time again.
    EXPECT_NEAR(until_change(), 3.0, SLACK);
    EXPECT_EQ(finished, 0);
}

TEST_F(IntroComicTest, FadesAreNeverCutShortAndPressesDuringThemAreForgotten) {
    write("intro.json", R"({"panel_seconds": 1.0, "page_pause": 0.2, "pages": [
        {"panels": [{"text": "a"}]}, {"panels": [{"text": "b"}]}]})");
    open();
    // The hold and the pause end at 1.2 s, so 1.3 s is 0.1 s into the 0.5 s fade and leaves 0.4 s
    // of it.
    run_s(1.2 + 0.1);  // into the first page's fade-out
    ASSERT_EQ(state(), "Page:1");
    // An alpha below 1 confirms that the fade has begun; a press before it would count as a hurry.
    ASSERT_LT(page()->modulate().a, 1.0f);
    press_on_page();
    // The fade takes its remaining 0.4 s.
    EXPECT_NEAR(until_change(), 0.4, 2 * SLACK);
    // This is already the second page; it has one panel too, so its text is the same as before.
    ASSERT_EQ(state(), "Page:1");
    // The next page's first panel is not shortened by the press made during the fade.
    EXPECT_NEAR(until_change(), 1.0 + 0.2 + 0.5, 2 * SLACK);
    ASSERT_EQ(state(), "Card");
    // Nor is the card's fade, nor its hold by a press during that fade.
    run_s(0.3);
    press_on_page();
    double t = 0;
    while (finished == 0 && t < 10) {
        loop.frame(FRAME_MS);
        t += FRAME_MS / 1000.0;
    }
    // The press came 0.3 s into the card's fade. The remaining 0.7 s and the full 2.2 s hold must
    // still pass, 2.9 s together.
    EXPECT_NEAR(t, 0.7 + 2.2, 2 * SLACK);
}

TEST_F(IntroComicTest, PressingDuringTheCardHoldEndsIt) {
    write("intro.json", "{}");
    open();
    // 1.5 s is the 1.0 s fade plus 0.5 s of the hold, so 1.7 s would remain without the press.
    run_s(1.5);
    EXPECT_EQ(finished, 0);
    press_on_page();
    loop.frame(FRAME_MS);
    loop.frame(FRAME_MS);
    EXPECT_EQ(finished, 1);
}

TEST_F(IntroComicTest, SkipEndsOnceFromAnyPoint) {
    struct Case {
        double after_s;
        const char* where;
    };
    // With a hold of 0.5 s and a pause of 0.3 s, the page fades from 0.8 to 1.3 s and the card
    // fades in until 2.3 s. The times 0.2, 1.1 and 2.0 s therefore fall in a panel hold, a page
    // fade and the card's fade.
    for (auto c : std::initializer_list<Case>{
             {0.2, "first panel"}, {1.1, "page fade"}, {2.0, "closing card"}}) {
        SCOPED_TRACE(c.where);
        // The cases share one fixture, so the previous comic, the counter and the seen flag are
        // cleared before each new one.
        SceneTree::instance().reset();
        Sound::reset();
        ui.reset();
        ui.set_screen_size({640, 360});
        Vfs::instance().remove_user(IntroComic::SEEN_PATH);
        finished = 0;
        write("intro.json", R"({"panel_seconds": 0.5, "page_pause": 0.3, "pages": [
            {"panels": [{"text": "a"}]}]})");
        open();
        run_s(c.after_s);
        ASSERT_EQ(finished, 0);
        ASSERT_TRUE(UiTester::click(skip()));
        // No frame has run since the click, so the signal and the stored flag come from within the
        // click itself.
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(Vfs::instance().read_user(IntroComic::SEEN_PATH).value_or(""), "1");
        // The button can still be clicked here, and the second click must not end the comic again.
        ASSERT_TRUE(UiTester::click(skip()));
        run_s(5.0);
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(IntroComicTest, SkipButtonSitsTopRightAboveThePages) {
    write("intro.json", R"({"pages": [{"panels": [{"text": "a"}]}]})");
    open();
    loop.frame(FRAME_MS);
    ui.update_layout();
    Button* b = skip();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->shown_text(), "Pular  \u203a");
    const Rect2 r = b->screen_rect();
    // The right edge is at 636 and the left at 562, which makes the button 74 px wide with a 4 px
    // margin.
    EXPECT_FLOAT_EQ(r.position.x + r.size.x, 640 - 4);
    EXPECT_FLOAT_EQ(r.position.x, 640 - 78);
    EXPECT_FLOAT_EQ(r.position.y, 4);
    EXPECT_GE(r.size.x, 70);
    EXPECT_FLOAT_EQ(b->modulate().a, 0.85f);
    // A later sibling lies above an earlier one, so the button has to come after the page in the
    // child order.
    EXPECT_GT(b->index_in_parent(), page()->index_in_parent());
    // A click on it is its own, not a hurry of the page beneath.
    EXPECT_EQ(ui.control_at(UiTester::centre(b)), b);
}

TEST_F(IntroComicTest, PanelsAreSixPixelsApartAndTouchThePageMargin) {
    write("intro.json", R"({"panel_seconds": 0.1, "pages": [
        {"layout": "top", "panels": [{}, {}, {}]}]})");
    open();
    // At 0.1 s a panel the third one appears at about 0.2 s. By 0.35 s the page is complete and
    // still in its default pause, so it has not begun to fade.
    run_s(0.35);
    ASSERT_EQ(state(), "Page:3");
    ui.update_layout();
    const Rect2 a = panel(1)->screen_rect(), b = panel(2)->screen_rect(),
                c = panel(3)->screen_rect();
    // The page is inset by 8 px on all sides, which leaves 624 x 344.
    const float page_w = 640 - 16, page_h = 360 - 16;
    // Panel 1 runs along the page's top and sides.
    EXPECT_FLOAT_EQ(a.position.x, 8);
    EXPECT_FLOAT_EQ(a.position.y, 8);
    EXPECT_FLOAT_EQ(a.position.x + a.size.x, 640 - 8);
    // Inner edges give up 3 px, half of the gap: 8 + 0.56 * 344 - 3 = 197.64. Edges on the page's
    // border give up nothing.
    EXPECT_NEAR(a.position.y + a.size.y, 8 + 0.56f * page_h - 3, 0.01);
    // Vertical neighbours and side-by-side neighbours stand 6 px apart.
    EXPECT_NEAR(b.position.y - (a.position.y + a.size.y), 6, 0.01);
    EXPECT_NEAR(c.position.x - (b.position.x + b.size.x), 6, 0.01);
    EXPECT_NEAR(b.position.x + b.size.x, 8 + 0.5f * page_w - 3, 0.01);
    EXPECT_FLOAT_EQ(b.position.y + b.size.y, 360 - 8);
    EXPECT_FLOAT_EQ(c.position.x + c.size.x, 640 - 8);
}

TEST_F(IntroComicTest, LayoutsByNameWithTopForUnknownOnes) {
    // Addresses are compared because the lookup returns a reference into the table, not a copy;
    // unknown names get entry 0.
    EXPECT_EQ(&IntroComic::layout_named("nada"), &IntroComic::LAYOUTS[0]);
    EXPECT_EQ(IntroComic::layout_named("").name, "top");
    // This also keeps the names unique: two entries sharing a name could not both be found at
    // their own address.
    for (const auto& l : IntroComic::LAYOUTS)
        EXPECT_EQ(&IntroComic::layout_named(l.name), &l);
    EXPECT_EQ(IntroComic::layout_named("steps").panels[1],
              (IntroComic::Fractions{0.15f, 0.333f, 0.85f, 0.667f}));
}

TEST_F(IntroComicTest, APanelsMovementsRunOnTheirOwnTimings) {
    write("intro.json", R"({"panel_seconds": 2.0, "pages": [
        {"panels": [{"text": "Uma legenda que se escreve sozinha."}, {"text": "b"}]}]})");
    open();
    loop.frame(FRAME_MS);
    Control* frame = panel(1);
    Control* box = frame->find_child_as<Control>("Caption");
    ASSERT_NE(box, nullptr);
    auto* label = dynamic_cast<Label*>(box->child(0));
    ASSERT_NE(label, nullptr);
    auto* picture = frame->find_child_as<TextureRect>("Picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(label->text(), "Uma legenda que se escreve sozinha.");
    // One frame in, the movements have barely begun: the frame is nearly transparent, the caption
    // is unwritten and the picture is close to its starting zoom.
    EXPECT_LT(frame->modulate().a, 0.1f);
    EXPECT_FLOAT_EQ(label->visible_ratio(), 0.0f);
    EXPECT_NEAR(picture->scale().x, 1.12f, 0.01f);

    run_s(0.25);  // the caption waits 0.3 s
    EXPECT_FLOAT_EQ(label->visible_ratio(), 0.0f);
    run_s(0.25);  // 0.5 s: the frame is in
    EXPECT_FLOAT_EQ(frame->modulate().a, 1.0f);
    EXPECT_GT(label->visible_ratio(), 0.0f);
    EXPECT_LT(label->visible_ratio(), 1.0f);
    run_s(0.75);  // 1.25 s > 0.3 + min(1.4, 2.0 * 0.45) = 1.2 s
    EXPECT_FLOAT_EQ(label->visible_ratio(), 1.0f);
    // The zoom (2.0 * 2.5 = 5 s) runs on past the next panel, eased out.
    run_s(1.0);
    ASSERT_EQ(state(), "Page:2");
    EXPECT_GT(picture->scale().x, 1.0f);
    // About 2.25 s of the 5 s zoom have passed. A linear run would stand near 1.066 and miss the
    // limit of 1.06, while the sine ease is already near 1.042.
    EXPECT_LT(picture->scale().x, 1.12f - 0.12f * 0.5f);  // past half way at 45 %: sine out
    // This brings the zoom past its 5 s, while the page is still up until 2.0 + 2.0 + 1.6 = 5.6 s
    // and its nodes can be read.
    run_s(3.0);
    EXPECT_FLOAT_EQ(picture->scale().x, 1.0f);
}

TEST_F(IntroComicTest, PicturesComeFromTheArtFolderByPlainNameOnly) {
    const auto art = Vfs::instance().data_root() / "client" / "assets" / "intro";
    std::filesystem::create_directories(art);
    // 10 x 20 differs from the 64 x 64 placeholder, so the texture size alone tells which of the
    // two a panel shows.
    Image img(10, 20);
    img.fill(Color(1, 0, 0, 1));
    ASSERT_TRUE(img.save_png((art / "cena_1.png").string()));
    ASSERT_TRUE(img.save_png((Vfs::instance().data_root() / "fora.png").string()));
    write("intro.json", R"({"panel_seconds": 0.1, "pages": [{"panels": [
        {"art": "cena_1"}, {"art": "falta"}, {"art": "../../fora"}]}]})");
    open();
    run_s(0.35);
    ASSERT_EQ(state(), "Page:3");
    auto size_of = [&](int n) {
        return panel(n)->find_child_as<TextureRect>("Picture")->texture()->size();
    };
    EXPECT_EQ(size_of(1), (Vec2{10, 20}));
    EXPECT_EQ(size_of(2), (Vec2{64, 64}));
    EXPECT_EQ(size_of(3), (Vec2{64, 64}));
}

TEST(IntroComicPicture, PlaceholderIsARadialGradientOfTheTint) {
    const Color tint = Color::from_hex("806040");
    const Image img = IntroComic::placeholder(tint);
    ASSERT_EQ(img.width(), 64);
    ASSERT_EQ(img.height(), 64);
    // Compares the colour channels within a tolerance, but wants the first colour's alpha to be
    // exactly 1, so a translucent pixel fails.
    auto near = [](Color a, Color b, float tol) {
        return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol &&
               std::fabs(a.b - b.b) < tol && a.a == 1.0f;
    };
    // The tint itself at 50 % across and 35 % down.
    EXPECT_TRUE(near(img.get_pixel(32, 22), tint, 0.02f));
    // Darker towards the bottom right, reaching 25 % of the tint only beyond the picture.
    const Color corner = img.get_pixel(63, 63);
    // The tint's red is 128 of 255, so the corner must lie between 32 and about 58.
    EXPECT_GT(corner.r, tint.r * 0.25f);
    EXPECT_LT(corner.r, tint.r * 0.45f);
    // The centre is near row 22. The top row is 22 rows away and the bottom row 41, so the top is
    // the brighter one.
    EXPECT_GT(img.get_pixel(32, 0).r, img.get_pixel(32, 63).r);
    EXPECT_GT(img.get_pixel(0, 22).r, corner.r);
}

}  // namespace
