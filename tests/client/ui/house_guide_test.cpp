// The paged guide viewer: page navigation and its counter, the housing guide as the fall-back,
// the icon row shown only for pages that name icons, and closing.
#include "client/ui/house_guide.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class HouseGuideTest : public UiKitFixture {
  protected:
    // Gives the viewer a host of a fixed 640 x 360 and lays it out. A null or empty list of pages
    // is left to open_pages to handle, which is how the fall-back is tested.
    HouseGuide* open(Json pages) {
        Control* host = add_root<Control>();
        host->set_size({640, 360});
        HouseGuide* g = HouseGuide::open_pages(host, std::move(pages));
        layout();
        return g;
    }
};

// Page 1 of 1 is the first and the last at once, so both ends of the navigation apply together.
TEST_F(HouseGuideTest, AOnePageGuideHasBothButtonsDisabled) {
    HouseGuide* g = open(Json::array({Json{{"title", "Casa"}, {"text", "Bem-vindo."}}}));
    EXPECT_EQ(g->counter()->text(), "1/1");
    EXPECT_TRUE(g->back_button()->is_disabled());
    EXPECT_TRUE(g->next_button()->is_disabled());
    EXPECT_EQ(g->title()->text(), "Casa");
    EXPECT_EQ(g->text()->text(), "Bem-vindo.");
}

TEST_F(HouseGuideTest, TheButtonsPageThroughAndStopAtBothEnds) {
    HouseGuide* g = open(
        Json::array({Json{{"title", "Um"}}, Json{{"title", "Dois"}}, Json{{"title", "Três"}}}));
    EXPECT_TRUE(g->back_button()->is_disabled());
    // Emitting the signal skips the pointer and the disabled check; two steps lead from index 0 to
    // index 2, which the counter shows as 3/3.
    g->next_button()->pressed.emit();
    g->next_button()->pressed.emit();
    EXPECT_EQ(g->counter()->text(), "3/3");
    EXPECT_EQ(g->title()->text(), "Três");
    EXPECT_TRUE(g->next_button()->is_disabled());
    EXPECT_FALSE(g->back_button()->is_disabled());
    // A page past the end is held to the last one: 99 becomes index 2. page() counts from 0 while
    // the counter text counts from 1.
    g->show_page(99);
    EXPECT_EQ(g->page(), 2u);
    g->back_button()->pressed.emit();
    EXPECT_EQ(g->title()->text(), "Dois");
}

// The 7 in the list is no record and is dropped before counting, so three entries give two pages
// and the counter reads 1/2.
TEST_F(HouseGuideTest, WithoutPagesItShowsTheHousingGuide) {
    table("housing.json",
          R"({"guide": {"pages": [{"title": "Sua casa"}, 7, {"title": "Quartos"}]}})");
    HouseGuide* g = open(Json::array());
    EXPECT_EQ(g->page_count(), 2u);
    EXPECT_EQ(g->title()->text(), "Sua casa");
    EXPECT_EQ(g->counter()->text(), "1/2");
}

// Naming the key is what shows the row: the second page has an empty list and still gets a visible
// row without cells.
TEST_F(HouseGuideTest, TheIconRowShowsForPagesThatNameItemsOrIcons) {
    HouseGuide* g = open(Json::array(
        {Json{{"title", "Sem"}}, Json{{"items", Json::array()}},
         Json{{"items", Json::array({"faca", 3})}, {"icons", Json::array({"quests"})}}}));
    EXPECT_FALSE(g->icon_row()->is_visible());
    g->show_page(1);
    EXPECT_TRUE(g->icon_row()->is_visible());
    EXPECT_TRUE(g->icon_row()->children().empty());
    // Two cells come from "faca" and "quests"; the number 3 is skipped.
    g->show_page(2);
    // An item missing from the table still gets its cell; a name that is no text none.
    EXPECT_EQ(g->icon_row()->children().size(), 2u);
    // The old cells must be gone at once, with no frame run in between.
    g->show_page(0);
    EXPECT_TRUE(g->icon_row()->children().empty());
}

// Both PNG files exist on disk, so the second page proves that the path is refused and not that
// the file is absent; "falta.png" covers the absent one.
TEST_F(HouseGuideTest, APictureOutsideTheGuideFolderOrMissingIsHidden) {
    write_png("client/assets/guide/casa.png", 8, 4);
    write_png("client/assets/segredo.png", 8, 4);
    HouseGuide* g =
        open(Json::array({Json{{"image", "casa.png"}}, Json{{"image", "../segredo.png"}},
                          Json{{"image", "falta.png"}}}));
    EXPECT_TRUE(g->picture()->is_visible());
    g->show_page(1);
    EXPECT_FALSE(g->picture()->is_visible());
    g->show_page(2);
    EXPECT_FALSE(g->picture()->is_visible());
}

TEST_F(HouseGuideTest, ClosingEmitsOnceAndFreesTheViewer) {
    HouseGuide* g = open(Json::array({Json{{"title", "Um"}}}));
    int closed = 0;
    g->closed.connect([&] { ++closed; });
    // The watch is taken before closing, because g itself may not be touched once the frame has
    // freed the viewer.
    auto life = g->lifetime().watch();
    g->_on_close();
    // A second close in the same frame still finds the viewer alive, as it is freed later, but
    // must not emit again.
    g->_on_close();
    loop.frame();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(life.expired());
}

}  // namespace
