// The world screen's bag: the menu opens one bag, fed by the stand-in's inventory and profile;
// its signals reach the screen's quick slots; closing it forgets it; equipping through it
// changes what the stand-in says is worn.
#include "client/scenes/world/world_bag.h"

#include <gtest/gtest.h>

#include <string>

#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/scenes/world/bag_panel.h"
#include "client/scenes/world/bag_slot.h"
#include "client/scenes/world/item_cell.h"
#include "client/scenes/world/quick_slots.h"
#include "client/scenes/world/world_hud.h"
#include "client/core/screen_fit.h"
#include "client/ui/notify_feed.h"
#include "client/ui/touch_joystick.h"
#include "engine/host/host.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tools/standin_server/local_bag.h"

namespace {

class WorldBagTest : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }
    void enter() {
        // Entering also waits for a non-empty inventory, so a bag opened afterwards has rows to
        // show.
        enter_world(10000, [] { return !Net::instance().inventory.empty(); });
        // A fatal assertion only leaves the function it stands in, so a failure inside enter_world
        // is asked for here before frames run on the screen.
        ASSERT_FALSE(HasFatalFailure());
        loop.frame(10);
    }
    // Emits the button's signal directly instead of feeding a pointer event, then runs one frame.
    // It uses EXPECT because ASSERT needs a void function, and it returns whichever panel is open,
    // be it new or old.
    BagPanel* press_menu() {
        Button* b = w->hud()->menu_button("Mochila");
        EXPECT_NE(b, nullptr);
        if (b) b->pressed.emit();
        loop.frame();
        return w->bag()->panel();
    }
    // The empty feed is handled first, since line_count() - 1 would wrap round at zero.
    std::string last_notice() const {
        NotifyFeed* feed = w->notify_feed();
        return feed->line_count() ? feed->line_text(feed->line_count() - 1) : "";
    }
    // Gives the first cell whose row has this item id, or null. Call it again after a change to
    // the bag instead of keeping the pointer.
    ItemCell* cell_of(BagPanel* bag, const std::string& item_id) const {
        for (ItemCell* c : bag->cells())
            if (jstr(c->row, "item_id") == item_id) return c;
        return nullptr;
    }
};

TEST_F(WorldBagTest, TheMenuOpensOneBagShowingTheStandinsBag) {
    enter();
    ASSERT_FALSE(w->bag_open());
    BagPanel* bag = press_menu();
    ASSERT_NE(bag, nullptr);
    EXPECT_TRUE(w->bag_open());
    ASSERT_TRUE(loop.run_until_real(
        [&] { return bag->title()->text() == BagPanel::title_text(15, 20); }, 3000));
    EXPECT_EQ(bag->doll_slot("mao")->item_id, "pistola_9mm");
    EXPECT_EQ(bag->doll_slot("cabeca")->item_id, "capacete_metal");
    EXPECT_EQ(bag->doll_slot("luz")->item_id, "lanterna");
    // The repair kit is found in the bag.
    EXPECT_GE(bag->kit_id(), 0);
    // The bag edits the screen's own list, not a copy.
    EXPECT_EQ(bag->quick_items(), w->quick_slots().items());
    // A second request leaves the one open.
    EXPECT_EQ(press_menu(), bag);
    EXPECT_EQ(bag->side(), "");
}

TEST_F(WorldBagTest, TheBagsSignalsAssignAndSetTheScreensQuickSlots) {
    enter();
    BagPanel* bag = press_menu();
    ASSERT_NE(bag, nullptr);
    // The signal names no slot. The item lands at index 0, which the notice counts as shortcut 1.
    bag->shortcut_requested.emit("bandagem");
    EXPECT_EQ(w->quick_slots().at(0), "bandagem");
    const std::string name = jstr(GameData::instance().item("bandagem"), "name");
    EXPECT_EQ(last_notice(),
              "» " + TextFormat::fill(Lang::instance().t("%s no atalho %d."), name, 1));
    // A drop goes to the slot it is made on, so index 2 is filled here.
    bag->quick_slot(2)->drop_data(
        {},
        Json{{"inv_id", 9}, {"item_id", "carne_crua"}, {"category", "food"}, {"raw_food", true}});
    EXPECT_EQ(w->quick_slots().at(2), "carne_crua");
    // The world's redraw reaches the open bag's quick slots.
    (*w->quick_slots().items())[4] = "bandagem";
    // The line above only changes the shared list; show() is what must carry the change to the
    // open bag.
    w->quick_slots().show();
    EXPECT_EQ(bag->quick_slot(4)->caption_label()->text(), "12");
}

TEST_F(WorldBagTest, ADoubleTapOnAWeaponEquipsItThroughTheStandin) {
    enter();
    BagPanel* bag = press_menu();
    ASSERT_NE(bag, nullptr);
    ASSERT_TRUE(loop.run_until_real([&] { return cell_of(bag, "faca") != nullptr; }, 3000));
    cell_of(bag, "faca")->on_direct();
    ASSERT_TRUE(
        loop.run_until_real([&] { return bag->doll_slot("mao")->item_id == "faca"; }, 3000));
    // The two items change places: the knife leaves the cells and the pistol, worn until now,
    // comes back to them.
    EXPECT_EQ(cell_of(bag, "faca"), nullptr);
    EXPECT_NE(cell_of(bag, "pistola_9mm"), nullptr);
}

TEST_F(WorldBagTest, ClosingForgetsTheBagAndALaterPressOpensANewOne) {
    enter();
    BagPanel* bag = press_menu();
    ASSERT_NE(bag, nullptr);
    // The watch tells whether the old panel is gone without touching its pointer, which may dangle
    // after the frame below.
    auto life = bag->lifetime().watch();
    bag->_on_close();
    loop.frame();
    EXPECT_TRUE(life.expired());
    EXPECT_FALSE(w->bag_open());
    BagPanel* again = press_menu();
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(w->bag_open());
}

TEST_F(WorldBagTest, OnAPhoneTheBagSlidesInOverTheLeftHalfAndTheJoystickAndCameraStepAside) {
    // The argument is set and the screen fit started before entering, so the world screen is built
    // for a phone.
    Host::instance().set_user_args({"celular"});
    ScreenFit::instance().start();
    enter();
    loop.frame(5);
    TouchJoystick* joy = w->hud()->joystick();
    const Rect2 corner = joy->global_rect();
    BagPanel* bag = press_menu();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->side(), "game");
    EXPECT_TRUE(bag->phone());
    Control* holder = dynamic_cast<Control*>(bag->parent());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name(), "BagSlide");
    loop.run_for(400);
    // With a screen 800 wide and a share of one half, the slide covers 400. The joystick moves 400
    // to the right, and the camera offset of -200 shows the player at 600, the middle of the free
    // part.
    const float half = UiRoot::instance().screen_size().x * WorldBag::PHONE_SLIDE_W;
    EXPECT_FLOAT_EQ(holder->global_rect().position.x, 0);
    EXPECT_FLOAT_EQ(holder->global_rect().size.x, half);
    EXPECT_TRUE(w->bag()->joystick_beside());
    EXPECT_FLOAT_EQ(joy->global_rect().position.x, corner.position.x + half);
    EXPECT_FLOAT_EQ(joy->global_rect().position.y, corner.position.y - WorldBag::JOY_LIFT_BAG);
    // The player stays in the middle of the half left free.
    EXPECT_EQ(w->_camera_offset, Vec2(-half / 2, 0));

    // The holder that slides in must be freed along with the bag, not left empty on the screen.
    auto holder_life = holder->lifetime().watch();
    bag->_on_close();
    loop.frame(2);
    EXPECT_TRUE(holder_life.expired());
    EXPECT_FALSE(w->bag()->joystick_beside());
    EXPECT_EQ(joy->global_rect(), corner);
    EXPECT_EQ(w->_camera_offset, Vec2(0, 0));
    // Host and ScreenFit are shared by the whole test program, so the phone setting is taken back
    // for the tests that follow.
    Host::instance().set_user_args({});
    ScreenFit::instance().start();
}

}  // namespace
