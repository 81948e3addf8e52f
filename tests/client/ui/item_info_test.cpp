/*
 * Tests the item icon with its hover card and tap popup, and the rule that places the popup. Icons
 * come from GameData::icon_rect, fed by the table and the picture that the fixture's constructor
 * writes. The interaction tests put an icon into the scene tree, drive it with simulated pointer
 * input, then read back the tooltip or popup. Layout has to run before a card's rectangle is read,
 * and a frame has to pass before a dismissed popup is looked for. The placement rule is tested
 * last on plain rectangles, without a scene.
 */
#include "client/ui/item_info.h"

#include <gtest/gtest.h>

#include "client/core/game_data.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class ItemInfoTest : public UiKitFixture {
  protected:
    // Only faca gets a picture, so pedra stands for a listed item without one, and sumido for an
    // id the table does not have. The picture is 16 by 8, unlike the square sizes asked for, so a
    // mix-up of picture size and icon size would show.
    ItemInfoTest() {
        write_png("client/assets/items/faca.png", 16, 8);
        table("items.json",
              R"({"items": [{"id": "faca", "name": "Faca"}, {"id": "pedra", "name": "Pedra"}]})");
    }
    // The top-left preset makes the offsets plain coordinates from the root's corner. Layout runs
    // before the return so that the icon's rectangle is current when a test clicks it.
    ItemInfo::Icon* place(std::string id, Vec2 at, float size = 20) {
        auto* icon = static_cast<ItemInfo::Icon*>(
            SceneTree::instance().root()->add_child(GameData::instance().icon_rect(id, size)));
        icon->set_anchors_preset(Control::Preset::TOP_LEFT);
        icon->set_offsets(at.x, at.y, at.x + size, at.y + size);
        layout();
        return icon;
    }
    // Gives null both when no popup is open and when the card has no Label named Title, so the
    // caller asserts on it before reading the text. The card is found by position, as child 1 of
    // the popup's root.
    Label* popup_label(ItemInfo::Icon* icon) {
        if (!icon->popup()) return nullptr;
        Node* card = icon->popup()->root()->child(1);
        return card ? dynamic_cast<Label*>(card->find_child("Title")) : nullptr;
    }
};

}  // namespace

TEST_F(ItemInfoTest, IconRectCarriesTheItemItsNameAndItsPicture) {
    auto icon = GameData::instance().icon_rect("faca", 32);
    EXPECT_EQ(icon->item_id, "faca");
    EXPECT_EQ(icon->tooltip_text(), "Faca");
    ASSERT_TRUE(icon->texture());
    EXPECT_EQ(icon->texture()->width(), 16);
    EXPECT_EQ(icon->custom_minimum_size(), Vec2(32, 32));
    EXPECT_EQ(icon->combined_minimum_size(),
              Vec2(32, 32));  // the picture's own size does not count
    EXPECT_EQ(icon->stretch(), TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    EXPECT_EQ(icon->mouse_filter(), Control::MouseFilter::PASS);
    EXPECT_TRUE(icon->tap_popup);

    // Without a picture: no picture, still its id and tooltip.
    auto bare = GameData::instance().icon_rect("pedra");
    EXPECT_FALSE(bare->texture());
    EXPECT_EQ(bare->item_id, "pedra");
    EXPECT_EQ(bare->tooltip_text(), "Pedra");
    EXPECT_EQ(bare->custom_minimum_size(), Vec2(20, 20));
    // An id that is not in the table still gives an icon, with the id itself as the tooltip.
    EXPECT_EQ(GameData::instance().icon_rect("sumido")->tooltip_text(), "sumido");
}

TEST_F(ItemInfoTest, HoveringShowsTheCardWithTheName) {
    ItemInfo::Icon* icon = place("faca", {100, 100});
    UiTester::hover(icon);
    ui.show_tooltip_now();
    ASSERT_TRUE(ui.tooltip());
    EXPECT_EQ(ui.tooltip_owner(), icon);
    auto texts = UiTester::texts(ui.tooltip());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Faca"), texts.end());
}

TEST_F(ItemInfoTest, ATapOpensThePopupBesideTheIconAndAPressOutsideClosesIt) {
    ItemInfo::Icon* icon = place("faca", {100, 100});
    ASSERT_TRUE(UiTester::click(icon));
    ASSERT_TRUE(icon->popup());
    EXPECT_EQ(icon->popup()->layer(), ItemInfo::POPUP_LAYER);
    ASSERT_TRUE(popup_label(icon));
    EXPECT_EQ(popup_label(icon)->text(), "Faca");
    layout();
    // The icon spans x 100 to 120, and a gap of 4 puts the card at 124, with its top level with
    // the icon's.
    const Rect2 card = static_cast<Control*>(icon->popup()->root()->child(1))->rect();
    EXPECT_FLOAT_EQ(card.position.x, 124);  // right of the icon
    EXPECT_FLOAT_EQ(card.position.y, 100);

    UiTester::click_at({500, 300});
    loop.frame();
    EXPECT_EQ(icon->popup(), nullptr);
    EXPECT_EQ(SceneTree::instance().root()->find_child("ItemPopup", false), nullptr);

    // This icon ends at x 630, so a card on its right would start at 634. On the left it ends at
    // 610 - 4 = 606, and checking that edge keeps the test independent of the card's width.
    ItemInfo::Icon* edge = place("faca", {610, 100});
    ASSERT_TRUE(UiTester::click(edge));
    layout();
    const Rect2 left = static_cast<Control*>(edge->popup()->root()->child(1))->rect();
    EXPECT_FLOAT_EQ(left.end().x, 606);  // it would leave the screen: left of the icon
}

TEST_F(ItemInfoTest, TheHolderStillGetsThePressAndTheSwitchesHold) {
    auto* slot = SceneTree::instance().root()->add<Button>("");
    slot->set_anchors_preset(Control::Preset::TOP_LEFT);
    slot->set_offsets(10, 10, 50, 50);
    // The icon covers the whole 40 by 40 button, so a click on it reaches the button only because
    // its mouse filter is PASS.
    auto* icon =
        static_cast<ItemInfo::Icon*>(slot->add_child(GameData::instance().icon_rect("faca", 40)));
    int presses = 0;
    slot->pressed.connect([&] { ++presses; });
    layout();
    ASSERT_TRUE(UiTester::click(icon));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(icon->popup());
    // The first popup has to be gone here, or the check after the next click would find it and
    // could not show that no new one opened.
    icon->close_popup();
    loop.frame();

    icon->tap_popup = false;
    ASSERT_TRUE(UiTester::click(icon));
    EXPECT_FALSE(icon->popup());
    icon->tap_popup = true;
    // An empty id opens no popup even with tap_popup on. The button still counts this click, which
    // makes three.
    icon->item_id = "";
    ASSERT_TRUE(UiTester::click(icon));
    EXPECT_FALSE(icon->popup());
    EXPECT_EQ(presses, 3);
}

TEST(ItemInfoRules, PopupPositionsStayOnTheScreen) {
    const Vec2 screen{640, 360};
    struct Case {
        Rect2 icon;
        Vec2 size, at;
    };
    // In the second case the right side would end at 500 + 20 + 4 + 200 = 724, past 640, so x
    // becomes 500 - 4 - 200 = 296. In the third, y is 360 - 80 - 4 = 276. In the last, the left
    // side would give 300 - 4 - 700 = -404, so x is held at 4 and the card runs off the right
    // edge.
    for (auto c : std::initializer_list<Case>{
             {{100, 100, 20, 20}, {200, 80}, {124, 100}},
             {{500, 100, 20, 20}, {200, 80}, {296, 100}},  // left of it
             {{100, 330, 20, 20}, {200, 80}, {124, 276}},  // kept 4 px above the bottom
             {{100, -30, 20, 20}, {200, 80}, {124, 4}},
             {{300, 100, 20, 20}, {700, 80}, {4, 100}},  // wider than the screen
         }) {
        SCOPED_TRACE(testing::Message() << c.icon.position.x << "," << c.icon.position.y);
        EXPECT_EQ(ItemInfo::popup_position(c.icon, c.size, screen), c.at);
    }
}
