// The marks that pushes leave on the map: shades of used-up nodes and trap rings, never twice
// for one tile however often the server repeats itself, node names that follow the kinds the
// player knows, and the corpse marks drawn again from each corpse list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scenes/world/corpse_marks.h"
#include "client/scenes/world/node_marks.h"
#include "client/scenes/world/trap_marks.h"
#include "engine/scene/node_2d.h"
#include "engine/ui/label.h"
#include "tests/client/scripts/city_fixture.h"

namespace {

class ZoneMarksTest : public CityFixture {
  protected:
    void SetUp() override {
        CityFixture::SetUp();
        map = zone(16, 16);
        map->nodes = {{{3, 3}, "rocha"}, {{8, 2}, "arvore"}};
        GameData::instance().gathering = Json::parse(
            R"({"node_kinds": {"rocha": {"name": "Rocha"}, "arvore": {"name": "Árvore"}}})");
        saved_known = Net::instance().known_nodes;
        saved_corpses = Net::instance().corpses;
        Net::instance().known_nodes = Json{{"rocha", true}};
        root = std::make_unique<Node2D>("World");
        shades = root->add<Node2D>("NodeShades");
        names = root->add<Node2D>("NodeNames");
        actors = root->add<Node2D>("Players");
        corpses = root->add<Node2D>("Corpses");
    }
    void TearDown() override {
        Net::instance().known_nodes = saved_known;
        Net::instance().corpses = saved_corpses;
        root.reset();
        CityFixture::TearDown();
    }
    std::vector<Label*> labels(Node* layer) const {
        std::vector<Label*> out;
        for (const auto& c : layer->children())
            if (auto* l = dynamic_cast<Label*>(c.get())) out.push_back(l);
        return out;
    }

    std::shared_ptr<ZoneMap> map;
    std::unique_ptr<Node2D> root;
    Node2D *shades = nullptr, *names = nullptr, *actors = nullptr, *corpses = nullptr;
    Json saved_known, saved_corpses;
};

TEST_F(ZoneMarksTest, ANodeGetsOneShadeWhileUsedUpWhateverThePushesRepeat) {
    int changes = 0;
    NodeMarks marks(map, shades, names, [&] { ++changes; });
    marks._on_node_changed({3, 3}, false);
    marks._on_node_changed({3, 3}, false);
    EXPECT_EQ(shades->child_count(), 1u);
    EXPECT_TRUE(marks.has_shade({3, 3}));
    EXPECT_EQ(static_cast<Node2D*>(shades->child(0))->position(), Vec2(96, 96));

    // Growing back takes the shade away; a second time, and a tile never shaded, do nothing.
    marks._on_node_changed({3, 3}, true);
    marks._on_node_changed({3, 3}, true);
    marks._on_node_changed({9, 9}, true);
    EXPECT_EQ(shades->child_count(), 0u);
    // A tile off the map is none of its nodes.
    marks._on_node_changed({-1, 4}, false);
    marks._on_node_changed({16, 0}, false);
    EXPECT_EQ(shades->child_count(), 0u);
    EXPECT_EQ(changes, 2);
}

TEST_F(ZoneMarksTest, NodeNamesFollowTheKindsThePlayerKnows) {
    NodeMarks marks(map, shades, names, nullptr);
    marks._show_node_names();
    std::vector<Label*> shown = labels(names);
    ASSERT_EQ(shown.size(), 2u);
    // The map's nodes in tile order: (3, 3) then (8, 2).
    EXPECT_EQ(shown[0]->text(), "Rocha");
    EXPECT_EQ(shown[0]->theme_color("font_color"), NodeMarks::KNOWN_COLOR);
    EXPECT_EQ(shown[0]->position(), Vec2(3 * 32 + 16 - 60, 3 * 32 - 14));
    EXPECT_EQ(shown[1]->text(), "?");
    EXPECT_EQ(shown[1]->theme_color("font_color"), NodeMarks::UNKNOWN_COLOR);

    // Learning the kind writes every name again, with no label left over.
    Net::instance().known_nodes["arvore"] = true;
    marks._show_node_names();
    shown = labels(names);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]->text(), "Árvore");
    EXPECT_EQ(NodeMarks::node_name("cristal"), "?");
    Net::instance().known_nodes["cristal"] = true;
    EXPECT_EQ(NodeMarks::node_name("cristal"), "cristal");
}

TEST_F(ZoneMarksTest, ATrapShowsOneRingUntilItIsDisarmed) {
    TrapMarks traps(map, actors);
    traps._on_trap(Json{{"x", 4}, {"y", 5}, {"on", 1}});
    traps._on_trap(Json{{"x", 4}, {"y", 5}, {"on", 1}});
    EXPECT_EQ(actors->child_count(), 1u);
    EXPECT_TRUE(traps.has_trap("4,5"));
    EXPECT_EQ(static_cast<Node2D*>(actors->child(0))->position(), Vec2(4 * 32 + 16, 5 * 32 + 16));

    // Disarming a tile without a ring, a push without coordinates and a tile off the map
    // change nothing.
    traps._on_trap(Json{{"x", 1}, {"y", 1}, {"on", 0}});
    traps._on_trap(Json{{"y", 5}, {"on", 1}});
    traps._on_trap(Json{{"x", "4"}, {"y", 5}, {"on", 1}});
    traps._on_trap(Json{{"x", 400000}, {"y", 5}, {"on", 1}});
    EXPECT_EQ(actors->child_count(), 1u);

    traps._on_trap(Json{{"x", 4}, {"y", 5}});
    EXPECT_EQ(actors->child_count(), 0u);
    EXPECT_EQ(traps.count(), 0u);
}

TEST_F(ZoneMarksTest, CorpseMarksAreDrawnAgainFromEachList) {
    CorpseMarks marks(corpses);
    Net::instance().corpses = Json::array({Json{{"id", 1}, {"x", 2}, {"y", 3}, {"name", "Lobo"}},
                                           Json{{"id", 2}, {"x", 6}, {"y", 6}, {"name", "Ana"}},
                                           Json{{"id", 3}, {"name", "sem lugar"}}, Json(7)});
    marks._draw_corpses();
    ASSERT_EQ(marks.count(), 2u);
    auto* first = static_cast<Node2D*>(corpses->child(0));
    EXPECT_EQ(first->position(), Vec2(64, 96));
    std::vector<Label*> name = labels(first);
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0]->text(), "Corpo de Lobo");
    EXPECT_EQ(name[0]->position(), Vec2(-16, -10));

    Net::instance().corpses = Json::array({Json{{"id", 2}, {"x", 6}, {"y", 6}, {"name", "Ana"}}});
    marks._draw_corpses();
    ASSERT_EQ(marks.count(), 1u);
    EXPECT_EQ(labels(corpses->child(0))[0]->text(), "Corpo de Ana");
    Net::instance().corpses = Json::object();
    marks._draw_corpses();
    EXPECT_EQ(marks.count(), 0u);
}

}  // namespace
