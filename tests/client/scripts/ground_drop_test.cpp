// The drop target over the play area: what it takes, when it catches the pointer, and the
// exact ground request each drop sends for the tile under the pointer.
#include "client/scripts/ground_drop.h"

#include <gtest/gtest.h>

#include "client/core/net.h"
#include "client/ui/qty_prompt.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/fake_socket.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

// Runs one GroundDrop in a UI tree with a FakeSocket behind Net. Each test drops a JSON payload,
// by a simulated drag or a direct drop_data call, then compares the bodies that reached the socket
// with the exact text expected.
class GroundDropTest : public UiKitFixture {
  protected:
    GroundDropTest() {
        table("items.json", R"({"items": [{"id": "faca", "name": "Faca"}]})");
        // The number 21 given here is the op code that bodies() expects on each request.
        table("protocol.json", R"({"opcodes": {"GROUND": 21}})");
        Net::reset();
        net = &Net::instance();
        fake = std::make_shared<FakeSocket>();
        net->socket = fake;
        net->match_id = "m1.node1";
        // The two rows split the bag cases: row 12 holds one item and drops at once, while row 13
        // holds five and opens the quantity prompt.
        net->inventory = Json::parse(R"([{"id": 12, "item_id": "faca", "qty": 1},
                                          {"id": 13, "item_id": "faca", "qty": 5}])");
        drop = add_root<GroundDrop>();
        drop->tile_at = [](Vec2 p) { return Vec2i(int(p.x) / 32, int(p.y) / 32); };
        loop.frame();
        layout();
    }
    // The tree goes first, so the drop target is gone before the Net it sends through is reset.
    ~GroundDropTest() override {
        SceneTree::instance().reset();
        Net::reset();
    }

    // Checks the op code of each message on the way. EXPECT_EQ does not stop the loop, so a wrong
    // code still leaves the full list of bodies to compare.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& s : fake->sent) {
            EXPECT_EQ(s.op_code, 21);
            out.push_back(s.data);
        }
        return out;
    }
    // The canvas layer that holds the quantity prompt, or nullptr.
    static CanvasLayer* prompt_layer() {
        // The cast gives nullptr both when no child has that name and when the child is not a
        // CanvasLayer.
        return dynamic_cast<CanvasLayer*>(
            SceneTree::instance().root()->find_child("GroundDropPrompt", false));
    }

    Net* net = nullptr;
    // Shared with net->socket, so the test can read here what Net has sent.
    std::shared_ptr<FakeSocket> fake;
    // Owned by the scene tree. Once queue_free() has taken effect this pointer must not be used
    // again.
    GroundDrop* drop = nullptr;
};

TEST_F(GroundDropTest, OnlyGroundItemsAndBagItemsThatAreNotQuestItemsAreTaken) {
    struct Case {
        const char* data;
        bool taken;
    };
    // An empty "from" counts like a missing one, and then the row needs an inv_id and a category
    // other than "quest". A "from" that is not a string is refused even beside a valid inv_id, and
    // so is JSON that is not an object.
    const Case cases[] = {
        {R"({"from": "ground", "id": 4, "item_id": "faca"})", true},
        {R"({"inv_id": 12, "item_id": "faca", "category": "arma"})", true},
        {R"({"inv_id": 12, "item_id": "faca"})", true},
        {R"({"from": "", "inv_id": 12, "item_id": "faca"})", true},
        {R"({"inv_id": 12, "item_id": "carta", "category": "quest"})", false},
        {R"({"from": "equip", "inv_id": 12, "item_id": "faca"})", false},
        {R"({"from": "quick", "inv_id": 12, "item_id": "faca"})", false},
        {R"({"from": "ability", "id": "golpe"})", false},
        {R"({"from": "ability_slot", "id": "golpe"})", false},
        {R"({"from": 3, "inv_id": 12})", false},
        {R"({"item_id": "faca", "category": "arma"})", false},
        {R"([1, 2])", false},
        {R"("ground")", false},
        {R"(null)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const Json data = Json::parse(c.data);
        // The static rule and the method that the UI asks must agree as long as tile_at is set.
        EXPECT_EQ(GroundDrop::accepts(data), c.taken);
        EXPECT_EQ(drop->can_drop_data({10, 10}, data), c.taken);
    }
    // Without the tile source nothing is taken.
    drop->tile_at = nullptr;
    EXPECT_FALSE(drop->can_drop_data({10, 10}, Json::parse(R"({"from": "ground", "id": 4})")));
    // This call goes past can_drop_data, so drop_data itself has to cope with the empty tile_at.
    drop->drop_data({10, 10}, Json::parse(R"({"from": "ground", "id": 4})"));
    EXPECT_TRUE(fake->sent.empty());
}

TEST_F(GroundDropTest, ItCatchesThePointerOnlyWhileSomethingItTakesIsDragged) {
    EXPECT_EQ(drop->mouse_filter(), Control::MouseFilter::IGNORE);
    EXPECT_NE(ui.control_at({300, 140}), drop);  // taps go past it
    // A drag alone is not enough: this payload is one that accepts() refuses, so the filter stays
    // at IGNORE.
    ui.start_drag(Json::parse(R"({"from": "equip", "inv_id": 12})"));
    EXPECT_EQ(drop->mouse_filter(), Control::MouseFilter::IGNORE);
    ui.cancel_drag();
    ui.start_drag(Json::parse(R"({"inv_id": 12, "item_id": "faca"})"));
    EXPECT_EQ(drop->mouse_filter(), Control::MouseFilter::STOP);
    // The same point missed the target before the drag, so the change to STOP is what lets the
    // drop arrive.
    EXPECT_EQ(ui.control_at({300, 140}), drop);
    ui.cancel_drag();
    EXPECT_EQ(drop->mouse_filter(), Control::MouseFilter::IGNORE);
}

TEST_F(GroundDropTest, DraggingAGroundItemMovesItToTheTileUnderThePointerHoweverFar) {
    // The source covers (0, 0) to (40, 40), so the press at (20, 20) below starts on it and its
    // first callback supplies the payload.
    auto* source = add_root<Control>();
    source->set_position({0, 0});
    source->set_size({40, 40});
    source->set_drag_forwarding(
        [](Vec2) { return Json::parse(R"({"from": "ground", "id": 77, "item_id": "faca"})"); },
        nullptr, nullptr);
    layout();
    UiTester::drag({20, 20}, {601, 350}, 6);
    // 601 / 32 gives 18 and 350 / 32 gives 10. The drag starts over tile (0, 0), so a limit on
    // distance would show up here.
    EXPECT_EQ(bodies(), std::vector<std::string>{R"({"a":"move","id":77,"x":18,"y":10})"});
    EXPECT_EQ(drop->mouse_filter(), Control::MouseFilter::IGNORE);
    EXPECT_EQ(prompt_layer(), nullptr);
}

TEST_F(GroundDropTest, ASingleBagItemDropsAtOnceWithoutAQuantity) {
    struct Case {
        const char* data;
        Vec2 at;
        const char* body;
    };
    const Case cases[] = {
        {R"({"inv_id": 12, "item_id": "faca"})",
         {100, 140},
         R"({"a":"drop","inventory_id":12,"x":3,"y":4})"},
        // A row that is gone by now counts as one item.
        {R"({"inv_id": 99, "item_id": "faca"})",
         {0, 0},
         R"({"a":"drop","inventory_id":99,"x":0,"y":0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Cleared for each case, so bodies() holds just the request of the drop that follows.
        fake->sent.clear();
        drop->drop_data(c.at, Json::parse(c.data));
        EXPECT_EQ(bodies(), std::vector<std::string>{c.body});
        EXPECT_EQ(drop->prompt(), nullptr);
        EXPECT_EQ(prompt_layer(), nullptr);
    }
    // Without a joined match the drop goes nowhere, silently.
    fake->sent.clear();
    net->match_id.clear();
    drop->drop_data({100, 140}, Json::parse(R"({"inv_id": 12, "item_id": "faca"})"));
    EXPECT_TRUE(fake->sent.empty());
}

TEST_F(GroundDropTest, AStackAsksHowManyOnItsOwnLayerAndSendsTheChosenNumber) {
    drop->drop_data({100, 140}, Json::parse(R"({"inv_id": 13, "item_id": "faca"})"));
    EXPECT_TRUE(fake->sent.empty());
    QtyPrompt* p = drop->prompt();
    ASSERT_NE(p, nullptr);
    CanvasLayer* layer = prompt_layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->layer(), GroundDrop::PROMPT_LAYER);
    // The limit and the starting value both come from the qty of row 13.
    EXPECT_EQ(p->max_qty(), 5);
    EXPECT_EQ(p->value(), 5);
    loop.frame();
    layout();
    EXPECT_NE(UiTester::find_by_text("Jogar no chão: Faca", layer), nullptr);
    EXPECT_NE(UiTester::find_by_text("Jogar", layer), nullptr);

    p->set_value(2);
    // The request still carries tile (3, 4), so the place of the drop has to be kept while the
    // prompt is open.
    p->confirm();
    EXPECT_EQ(bodies(),
              std::vector<std::string>{R"({"a":"drop","inventory_id":13,"x":3,"y":4,"qty":2})"});
    // The layer is checked after two frames, so it need not vanish inside the confirm() call.
    loop.frame();
    loop.frame();
    EXPECT_EQ(prompt_layer(), nullptr);
    EXPECT_EQ(drop->prompt(), nullptr);

    // Cancelled: nothing goes out and the layer goes too.
    fake->sent.clear();
    drop->drop_data({100, 140}, Json::parse(R"({"inv_id": 13, "item_id": "faca"})"));
    ASSERT_NE(drop->prompt(), nullptr);
    // Asks the drop target for its prompt again, because p belonged to the first one, which is
    // gone by now.
    drop->prompt()->cancel();
    loop.frame();
    loop.frame();
    EXPECT_EQ(prompt_layer(), nullptr);
    EXPECT_TRUE(fake->sent.empty());
}

TEST_F(GroundDropTest, APromptLeftOpenGoesWithTheDropTargetAndSendsNothing) {
    drop->drop_data({100, 140}, Json::parse(R"({"inv_id": 13, "item_id": "faca"})"));
    ASSERT_NE(prompt_layer(), nullptr);
    // The prompt has a layer of its own, looked up from the root, so the drop target has to see to
    // its removal when it goes.
    drop->queue_free();
    loop.frame();
    loop.frame();
    EXPECT_EQ(prompt_layer(), nullptr);
    EXPECT_TRUE(fake->sent.empty());
}

}  // namespace
