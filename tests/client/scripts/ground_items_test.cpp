// Items on the floor: the layer follows the ground list of Net, draws the top item with its
// count over up to two older ones, and names the top item of a tile.
#include "client/scripts/ground_items.h"

#include <gtest/gtest.h>

#include "client/core/net.h"
#include "engine/core/scene_tree.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

// Feeds ground messages through Net to a GroundItems layer in the scene tree, then reads the
// outcome from tiles(), top_at() and the layer's draw commands.
class GroundItemsTest : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        write("protocol.json", R"({"opcodes": {"GROUND": 21}})");
        tables("{}", "{}",
               R"({"items": [{"id": "faca", "name": "Faca"}, {"id": "trapo", "name": "Trapo"},
                             {"id": "lata", "name": "Lata"}, {"id": "corda", "name": "Corda"}]})");
        // Only these four ids get a picture, so another id draws no icon. The pictures are 16 px
        // while the tests expect 24 px rects, which shows that icons are scaled.
        for (const char* id : {"faca", "trapo", "lata", "corda"})
            picture(std::string("items/") + id + ".png", 16, 16);
        // Net is reset before the layer is made, so the layer starts from an empty floor and
        // listens to the instance that the test will feed.
        Net::reset();
        layer = static_cast<GroundItems*>(
            SceneTree::instance().root()->add_child(std::make_unique<GroundItems>()));
        loop->frame();
    }
    // Undoes the setup backwards: the layer leaves with the tree before the Net it listens to is
    // reset, and the base fixture goes last.
    void TearDown() override {
        SceneTree::instance().reset();
        Net::reset();
        CharArtFixture::TearDown();
    }

    // Takes the same way as a message from the server. The 21 must match the GROUND number written
    // in SetUp.
    void ground(const char* items_json) {
        Net::instance().handle_message(21, std::string(R"({"items": )") + items_json + "}");
    }
    // Transform commands are left out, so the indexes and counts in the tests refer to icons and
    // texts alone.
    std::vector<DrawCommand> drawn() {
        std::vector<DrawCommand> out;
        for (const DrawCommand& c : layer->commands())
            if (c.kind != DrawKind::TRANSFORM) out.push_back(c);
        return out;
    }
    std::shared_ptr<Texture> icon(const char* id) { return GameData::instance().item_icon(id); }

    // Owned by the scene tree and valid until TearDown resets it.
    GroundItems* layer = nullptr;
};

TEST_F(GroundItemsTest, FourItemsOnATileShowTheTopWithItsCountOverTheTwoBeforeIt) {
    // List order decides the stack: on tile (2, 3) the ids come as 1, 2, 3, 4, so 4 is on top, 2
    // and 3 peek out and 1 is not drawn. Id 9 sits between them in the list but lies on another
    // tile.
    ground(R"([{"id": 1, "item_id": "faca", "x": 2, "y": 3},
               {"id": 2, "item_id": "trapo", "x": 2, "y": 3},
               {"id": 9, "item_id": "lata", "x": 5, "y": 1},
               {"id": 3, "item_id": "lata", "x": 2, "y": 3},
               {"id": 4, "item_id": "corda", "qty": 12, "x": 2, "y": 3}])");
    EXPECT_EQ(layer->tiles(), (std::vector<Vec2i>{{2, 3}, {5, 1}}));
    EXPECT_EQ(jint(layer->top_at({2, 3}), "id"), 4);
    EXPECT_EQ(jint(layer->top_at({5, 1}), "id"), 9);

    const auto cmds = drawn();
    ASSERT_EQ(cmds.size(), 5u);  // three icons and the count, then the other tile's icon
    // The tile's corner is (64, 96), and a margin of 4 px centres a 24 px icon in 32 px, which
    // makes c (68, 100).
    const Vec2 c{2 * 32 + 4, 3 * 32 + 4};
    struct Want {
        const char* item;
        Vec2 at;
        float alpha;
    };
    // Ordered from older to top, because a later command covers an earlier one. The older two are
    // also fainter.
    const Want icons[] = {{"trapo", c + Vec2{-3, -3}, 0.75f},
                          {"lata", c + Vec2{-1, -1}, 0.75f},
                          {"corda", c + Vec2{1, 2}, 1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(icons[i].item);
        EXPECT_EQ(cmds[i].kind, DrawKind::TEXTURE_RECT);
        EXPECT_EQ(cmds[i].texture, icon(icons[i].item));
        EXPECT_EQ(cmds[i].rect, Rect2(icons[i].at, {24, 24}));
        EXPECT_FLOAT_EQ(cmds[i].color.a, icons[i].alpha);
    }
    const DrawCommand& count = cmds[3];
    EXPECT_EQ(count.kind, DrawKind::STRING);
    EXPECT_EQ(count.text, "12");
    EXPECT_EQ(count.size, 8);
    EXPECT_EQ(count.outline, 3);
    EXPECT_EQ(count.outline_color, GroundItems::COUNT_OUTLINE_COLOR);
    EXPECT_EQ(count.color, GroundItems::COUNT_COLOR);
    if (auto font = Font::default_font()) {
        // The text ends 2 px inside the tile's right edge, at x = 94, and its baseline lies 2 px
        // above the bottom edge, at y = 126. Its start depends on the font's width, hence the sum.
        EXPECT_NEAR(count.a.x + font->string_width("12", 8), 2 * 32 + 30, 0.01);
        EXPECT_NEAR(count.a.y + font->ascent(8), 3 * 32 + 30, 0.01);
    }
    // A lone item gets the same shift of (1, 2) as the top of a stack, so its rect starts at (165,
    // 38).
    EXPECT_EQ(cmds[4].rect, Rect2(Vec2{5 * 32 + 4 + 1, 32 + 4 + 2}, {24, 24}));
}

TEST_F(GroundItemsTest, TheCountShowsForStacksOnlyAndEvenWithoutAnIcon) {
    struct Case {
        const char* items;
        int icons;
        const char* count;  // "" for none
    };
    // A missing qty counts as one, and one shows no number. An id that yields no icon still shows
    // its count, so the text must not depend on the picture.
    const Case cases[] = {
        {R"([{"id": 1, "item_id": "faca", "qty": 1, "x": 0, "y": 0}])", 1, ""},
        {R"([{"id": 1, "item_id": "faca", "x": 0, "y": 0}])", 1, ""},
        {R"([{"id": 1, "item_id": "faca", "qty": 12, "x": 0, "y": 0}])", 1, "12"},
        {R"([{"id": 1, "item_id": "sem_icone", "qty": 3, "x": 0, "y": 0}])", 0, "3"},
        {R"([{"id": 1, "item_id": "../../segredo", "qty": 2, "x": 0, "y": 0}])", 0, "2"},
        // Two items: the older one peeks out, the count is the top one's.
        {R"([{"id": 1, "item_id": "faca", "qty": 7, "x": 0, "y": 0},
             {"id": 2, "item_id": "faca", "x": 0, "y": 0}])",
         2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // Each message replaces the whole list, so the items of earlier cases do not pile up on
        // tile (0, 0).
        ground(c.items);
        int icons = 0;
        std::string count;
        for (const DrawCommand& d : drawn()) {
            icons += d.kind == DrawKind::TEXTURE_RECT;
            if (d.kind == DrawKind::STRING) count = d.text;
        }
        EXPECT_EQ(icons, c.icons);
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(GroundItemsTest, EveryTileEmptiesWithAGroundListWithoutItemsAndJunkIsSkipped) {
    ground(R"([{"id": 1, "item_id": "faca", "x": 2, "y": 3}])");
    EXPECT_FALSE(layer->top_at({2, 3}).empty());
    // Tile (3, 2) is the filled tile with x and y exchanged, so a mix-up of the two would show
    // here.
    EXPECT_TRUE(layer->top_at({3, 2}).empty());
    // An empty tile gives an empty object and not null, so callers can read fields from it with
    // jint.
    EXPECT_TRUE(layer->top_at({3, 2}).is_object());

    ground("[]");
    EXPECT_TRUE(layer->top_at({2, 3}).empty());
    EXPECT_TRUE(layer->tiles().empty());
    EXPECT_TRUE(drawn().empty());

    // Entries that are not records are left out; a record without a place lies at (0, 0).
    ground(R"([7, "x", null, [1, 2], {"id": 5, "item_id": "faca"}])");
    EXPECT_EQ(layer->tiles(), std::vector<Vec2i>{Vec2i(0, 0)});
    EXPECT_EQ(jint(layer->top_at({0, 0}), "id"), 5);
    // A message whose list is missing empties the floor too.
    Net::instance().handle_message(21, "{}");
    EXPECT_TRUE(layer->tiles().empty());
}

TEST_F(GroundItemsTest, ALayerShownLaterStartsFromTheGroundAlreadyKnown) {
    ground(R"([{"id": 8, "item_id": "lata", "x": 1, "y": 1}])");
    // No message arrives between this line and the check, so the new layer must read the list that
    // Net already holds.
    auto* late = static_cast<GroundItems*>(
        SceneTree::instance().root()->add_child(std::make_unique<GroundItems>()));
    EXPECT_EQ(jint(late->top_at({1, 1}), "id"), 8);
    // Freed layers stop listening; the living one goes on.
    late->queue_free();
    // The frame lets queue_free() take effect. From here on late must not be used, and the next
    // message must not reach it.
    loop->frame();
    ground(R"([{"id": 9, "item_id": "lata", "x": 1, "y": 1}])");
    EXPECT_EQ(jint(layer->top_at({1, 1}), "id"), 9);
}

}  // namespace
