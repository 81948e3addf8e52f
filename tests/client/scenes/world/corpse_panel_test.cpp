// The corpse window and its loot cells on the manual clock: what it asks for, which pushes it
// shows, how a tap and a drag take a row, and what the HUD's mini bag will take from a drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/net.h"
#include "client/scenes/world/corpse_panel.h"
#include "client/scenes/world/corpse_slot.h"
#include "client/ui/drag_payload.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/fake_socket.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class CorpsePanelTest : public UiKitFixture {
  protected:
    CorpsePanelTest() {
        table("items.json", R"({"items": [{"id": "couro", "name": "Couro"},
                                          {"id": "osso", "name": "Osso"}]})");
        table("protocol.json", R"({"opcodes": {"CORPSE": 19, "CORPSE_ITEMS": 20}})");
        Net::reset();
        Net::instance().socket = fake;
        Net::instance().match_id = "m1";
        screen = add_root<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    }
    ~CorpsePanelTest() override { Net::reset(); }

    CorpsePanel* open(int64_t id = 7) {
        CorpsePanel* p = CorpsePanel::open(screen, id);
        life = p ? p->lifetime().watch() : std::weak_ptr<void>();
        layout();
        return p;
    }
    bool gone() {
        loop.frame();
        return life.expired();
    }
    void push(const Json& body) {
        Net::instance().handle_message(20, JsonIo::dump(body));
        loop.frame();
        layout();
    }
    std::vector<Json> sent() const {
        std::vector<Json> out;
        for (const FakeSocket::Sent& s : fake->sent)
            if (s.op_code == 19) out.push_back(JsonIo::parse(s.data).value_or(Json()));
        return out;
    }
    CorpseSlot* slot(const CorpsePanel* p, size_t i) const {
        return dynamic_cast<CorpseSlot*>(p->grid()->child(i));
    }
    // A press at `from` and a release at `to`, both in screen points.
    void press_release(Vec2 from, Vec2 to) {
        ui.feed(InputEvent::mouse_button(from, MouseButton::LEFT, true));
        ui.feed(InputEvent::mouse_button(to, MouseButton::LEFT, false));
    }

    std::shared_ptr<FakeSocket> fake = std::make_shared<FakeSocket>();
    Control* screen = nullptr;
    std::weak_ptr<void> life;
};

const Json LOOT = Json{{"id", 7},
                       {"name", "Lobo"},
                       {"minutes_left", 4},
                       {"coins", 1500},
                       {"items", Json::array({Json{{"row", 3}, {"item_id", "couro"}, {"qty", 2}},
                                              Json{{"item_id", "osso"}}})}};

}  // namespace

TEST_F(CorpsePanelTest, AsksOnceAndShowsOnlyItsOwnCorpsesPushes) {
    CorpsePanel* p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], (Json{{"action", "open"}, {"id", 7}}));
    // Before the first push: the plain title, an empty grid and no money.
    EXPECT_EQ(p->title()->text(), "Corpo");
    EXPECT_EQ(p->grid()->child_count(), 0u);
    EXPECT_FALSE(p->money_button()->is_visible());
    // The world around the box stays in reach.
    EXPECT_EQ(p->mouse_filter(), Control::MouseFilter::IGNORE);

    Json other = LOOT;
    other["id"] = 8;
    push(other);
    EXPECT_EQ(p->title()->text(), "Corpo");
    EXPECT_EQ(p->grid()->child_count(), 0u);

    push(LOOT);
    EXPECT_EQ(p->title()->text(), "Corpo de Lobo · some em 4 min");
    ASSERT_TRUE(p->money_button()->is_visible());
    EXPECT_EQ(p->money_button()->text(), "Pegar 1.500 cash");
    ASSERT_EQ(p->grid()->child_count(), 2u);
    EXPECT_EQ(slot(p, 0)->row(), 3);
    EXPECT_EQ(slot(p, 0)->tooltip_text(), "Couro");
    EXPECT_NE(slot(p, 0)->find_child("Qty"), nullptr);
    // A row without "row" is row 0; one of a single item shows no number.
    EXPECT_EQ(slot(p, 1)->row(), 0);
    EXPECT_EQ(slot(p, 1)->find_child("Qty"), nullptr);

    ASSERT_TRUE(UiTester::click(p->money_button()));
    EXPECT_EQ(sent().back(), (Json{{"action", "take"}, {"id", 7}, {"row", 0}, {"coins", 1}}));

    // A take changes nothing by itself; the next push redraws whole.
    Json less = LOOT;
    less["coins"] = 0;
    less["items"] = Json::array();
    push(less);
    EXPECT_FALSE(p->money_button()->is_visible());
    EXPECT_EQ(p->grid()->child_count(), 0u);
    EXPECT_FALSE(gone());
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(CorpsePanelTest, GoneWinsOverItemsAndTheCloseButtonSendsNothing) {
    open();
    Json gone_body = LOOT;
    gone_body["gone"] = 1;
    push(gone_body);
    EXPECT_TRUE(gone());

    CorpsePanel* p = open(9);
    Json other = LOOT;
    other["gone"] = true;  // another corpse's "gone" is not this one's
    push(other);
    EXPECT_FALSE(gone());
    Button* close = nullptr;
    for (Control* c : UiTester::find_all_by_text("X", p))
        close = dynamic_cast<Button*>(c);
    ASSERT_NE(close, nullptr);
    const size_t before = sent().size();
    ASSERT_TRUE(UiTester::click(close));
    EXPECT_TRUE(gone());
    EXPECT_EQ(sent().size(), before);
}

TEST_F(CorpsePanelTest, AReleaseTakesTheRowOnlyCloseToItsPressAndInsideTheCell) {
    CorpsePanel* p = open();
    push(LOOT);
    CorpseSlot* cell = slot(p, 0);
    ASSERT_NE(cell, nullptr);
    const Vec2 at = UiTester::centre(cell);
    struct Case {
        const char* what;
        Vec2 release;
        bool takes;
    };
    const Case cases[] = {
        {"in place", at, true},
        {"7 px away", at + Vec2{7, 0}, true},
        {"8 px away", at + Vec2{0, 8}, false},
        {"outside the cell", at + Vec2{CorpseSlot::SIZE, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = sent().size();
        press_release(at, c.release);
        loop.frame();
        ASSERT_EQ(sent().size(), before + (c.takes ? 1 : 0));
        if (c.takes) {
            EXPECT_EQ(sent().back(),
                      (Json{{"action", "take"}, {"id", 7}, {"row", 3}, {"coins", 0}}));
        }
    }
}

TEST_F(CorpsePanelTest, ADragCarriesTheCorpseRowThatOnlyTheMiniBagTakes) {
    CorpsePanel* p = open();
    push(LOOT);
    CorpseSlot* cell = slot(p, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->is_in_group("drag_ok"));
    const Json payload = cell->get_drag_data({});
    EXPECT_EQ(payload, DragPayload::corpse_row(7, 0));
    // The mini bag tells it from every other drag by its keys alone.
    EXPECT_TRUE(DragPayload::is_corpse_row(payload));
    EXPECT_FALSE(DragPayload::is_bag_cell(payload));
    EXPECT_FALSE(DragPayload::is_slot_drag(payload));
    EXPECT_FALSE(DragPayload::quick_accepts(payload));
    EXPECT_FALSE(DragPayload::fits("mao", payload));
    // A drag from the cell takes nothing on its release.
    const size_t before = sent().size();
    UiTester::drag(UiTester::centre(cell), UiTester::centre(cell) + Vec2{60, 40}, 6);
    loop.frame();
    EXPECT_EQ(sent().size(), before);
}
