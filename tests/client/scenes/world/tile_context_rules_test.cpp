// The tile context beyond the map rules: which offer wins when several apply, what the context
// press sends for each, and the marks of field missions and the dropship on the map.
#include "client/scenes/world/tile_context_rules.h"

#include <gtest/gtest.h>

#include "client/scenes/world/craft_panel.h"
#include "client/scenes/world/world_hud.h"
#include "client/scenes/world/world_craft.h"
#include "client/scripts/character_sprite.h"
#include "client/ui/action_hud.h"
#include "engine/ui/button.h"
#include "client/ui/notify_feed.h"
#include "tests/client/scenes/world/combat_fixture.h"

namespace {

using Offers = TileContextRules::Offers;

TileContext talk_context() {
    TileContext c;
    c.text = "Falar com: Rosa";
    c.npc = "rosa";
    return c;
}

TileContext house_chest() {
    TileContext c;
    c.text = "Baú";
    c.house_chest = "house:main";
    return c;
}

// Which single action a context carries, by its key.
std::string action_of(const TileContext& c) {
    // The first action found is returned, so a context carrying two would report just one. The
    // test below therefore checks npc and house_chest separately for leftovers.
    if (c.story_find) return "story_find";
    if (c.field_rescue) return "field_rescue";
    if (c.dropship_pick) return "dropship_pick";
    if (c.house_leave) return "house_leave";
    if (!c.house_chest.empty()) return "house_chest";
    if (!c.npc.empty()) return "npc";
    return "";
}

}  // namespace

TEST(TileContextRulesLayered, TheMostSpecificOfferWinsAndCarriesOnlyItsOwnAction) {
    struct Case {
        const char* what;
        Offers offers;
        std::string text;
        std::string action;
    };
    // Offers is filled by position: house exit, house context, dropship, rescue, story text. An
    // empty context or an empty text means that offer is not made. The rows put each stronger
    // offer on top of weaker ones that apply at the same time.
    const Case cases[] = {
        {"nothing offered", Offers{}, "Falar com: Rosa", "npc"},
        {"house context", Offers{false, house_chest(), false, false, ""}, "Baú", "house_chest"},
        {"house exit over house context", Offers{true, house_chest(), false, false, ""},
         "Sair de casa", "house_leave"},
        {"dropship over house", Offers{true, house_chest(), true, false, ""}, "Resgatar dropship",
         "dropship_pick"},
        {"rescue over dropship", Offers{true, {}, true, true, ""}, "Resgatar", "field_rescue"},
        {"story over everything", Offers{true, house_chest(), true, true, "Rádio velho"},
         "Rádio velho", "story_find"},
        {"story next to the dropship", Offers{false, {}, true, false, "Rádio velho"}, "Rádio velho",
         "story_find"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TileContext got = TileContextRules::layered(talk_context(), c.offers);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(action_of(got), c.action);
        // An offer replaces the tile's answer whole: no action of the rules survives beneath.
        if (c.action != "npc") {
            EXPECT_TRUE(got.npc.empty());
        }
        if (c.action != "house_chest") {
            EXPECT_TRUE(got.house_chest.empty());
        }
        EXPECT_TRUE(got.walk.empty());
    }
}

class TileContextRulesTest : public CombatFixture {
  protected:
    TileContextRules& rules() const { return w->context_rules(); }
    // An empty zone stands for the map the player is on. It is read from w->_map, so the tests
    // call this after enter().
    Json mission(const char* kind, Vec2i at, std::string zone = "") const {
        return Json{
            {"kind", kind}, {"zone", zone.empty() ? w->_map->id : zone}, {"x", at.x}, {"y", at.y}};
    }
    void field(Json missions) { push("FIELD", Json{{"missions", std::move(missions)}}); }
    // Counts the nodes on the layer itself and not the rules' own list, so a mark dropped from the
    // list but left in the tree would be found. Nodes already waiting for deletion do not count.
    size_t fugitive_marks_on_plots() const {
        size_t n = 0;
        for (const auto& c : w->lot_layer()->children())
            if (c->name() == "FugitiveMark" && !c->is_queued_for_deletion()) ++n;
        return n;
    }
    // Gives up after 3000 and returns whatever has come by then, so callers check the size before
    // they index.
    std::vector<Json> wait_received(std::string_view name, size_t count) {
        loop.run_until_real([&] { return received(name).size() >= count; }, 3000);
        return received(name);
    }
};

TEST_F(TileContextRulesTest, EachFieldRecordRedrawsTheMarksOfItsOwnMissionsOnly) {
    enter();
    loop.frame(5);
    // Only the first two of these five get a label: the third lies in another zone, the fourth has
    // no tile, and the fifth is a rescue, which places a person instead.
    field(Json::array({mission("capture", rel(4, -2)), mission("capture", rel(-5, 3)),
                       mission("capture", rel(1, 1), "deserto"),
                       Json{{"kind", "capture"}, {"zone", w->_map->id}},
                       mission("rescue", rel(3, 3))}));
    const auto labels = rules().field_labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text(), "Foragido visto aqui");
    const Vec2i first = rel(4, -2);
    // A tile is 32 wide. The label starts 50 left of the tile's middle and 8 above its top edge,
    // so a tile at (10, 5) would give (286, 152).
    EXPECT_EQ(labels[0]->position(), Vec2(first.x * 32 + 16 - 50.0f, first.y * 32 - 8.0f));
    EXPECT_EQ(labels[0]->parent(), w->lot_layer());
    EXPECT_EQ(rules().rescue_tile(), rel(3, 3));
    Node2D* person = rules().rescue_figure();
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->parent(), w->players_root());
    EXPECT_EQ(person->position(), centre(rel(3, 3)));
    bool lies_dead = false;
    // The character is a child of the node that is placed on the tile, so it has to be looked for
    // among the children.
    for (const auto& c : person->children())
        if (auto* fig = dynamic_cast<CharacterSprite*>(c.get())) lies_dead = fig->is_dead();
    EXPECT_TRUE(lies_dead);

    // A new record leaves nothing of the previous one behind.
    field(Json::array({mission("capture", rel(2, 2))}));
    EXPECT_EQ(rules().field_labels().size(), 1u);
    // The rules' list is already down to one entry; the frames give the old marks time to leave
    // the layer before its nodes are counted.
    loop.frame(2);
    EXPECT_EQ(fugitive_marks_on_plots(), 1u);
    EXPECT_EQ(rules().rescue_figure(), nullptr);
    EXPECT_EQ(rules().rescue_tile(), Vec2i(-1, -1));

    // A person in another zone, or off this map, is nobody to rescue here; nor is one whose
    // number only lands on the map once cut to 32 bits.
    field(Json::array({mission("rescue", rel(1, 0), "deserto"), mission("rescue", {-4, 2})}));
    EXPECT_EQ(rules().rescue_tile(), Vec2i(-1, -1));
    // Cut to 32 bits, 2^32 + START.x becomes START.x. That is the player's own tile, so a rescue
    // would wrongly be offered there.
    field(Json::array({Json{{"kind", "rescue"},
                            {"zone", w->_map->id},
                            {"x", (int64_t{1} << 32) + START.x},
                            {"y", START.y}}}));
    EXPECT_EQ(rules().rescue_tile(), Vec2i(-1, -1));
    EXPECT_EQ(rules().rescue_figure(), nullptr);
    EXPECT_TRUE(rules().field_labels().empty());
}

TEST_F(TileContextRulesTest, ThePressRescuesBeforeThePickAndEachAnswerRecomputesTheContext) {
    enter();
    loop.frame(5);
    // The dropship art may be missing: its mark is then left out, but the offer stays.
    push("DROPSHIP", Json{{"zone", w->_map->id}, {"x", START.x + 1}, {"y", START.y}});
    EXPECT_EQ(w->tile_context().text, "Resgatar dropship");
    // Both offers are now within one tile, and the rescue covers the dropship. The player stands
    // still throughout, so each change of the text is owed to an arriving record and not to a
    // step.
    field(Json::array({mission("rescue", rel(-1, 1))}));
    EXPECT_EQ(w->tile_context().text, "Resgatar");
    EXPECT_TRUE(w->tile_context().field_rescue);

    w->_on_context_pressed();
    const auto rescues = wait_received("FIELD", 1);
    ASSERT_EQ(rescues.size(), 1u);
    EXPECT_EQ(jstr(rescues[0], "a"), "rescue");
    // One press sends one action; the dropship offer lying underneath must not go out together
    // with the rescue.
    EXPECT_TRUE(received("DROPSHIP").empty());
    // The stand-in answers with no missions left: the person is gone, the dropship remains.
    ASSERT_TRUE(loop.run_until_real([&] { return rules().rescue_figure() == nullptr; }, 3000));
    EXPECT_EQ(w->tile_context().text, "Resgatar dropship");

    w->_on_context_pressed();
    const auto picks = wait_received("DROPSHIP", 1);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(jstr(picks[0], "a"), "pick");
    // Once carried, the dropship is no longer offered.
    ASSERT_TRUE(loop.run_until_real([&] { return !w->tile_context().dropship_pick; }, 3000));
    EXPECT_EQ(rules().dropship_mark(), nullptr);
}

TEST_F(TileContextRulesTest, TheDropshipAndThePersonAreOfferedOnlyWithinOneTileInThisZone) {
    enter();
    loop.frame(5);
    struct Case {
        Vec2i at;
        std::string zone;
        bool offered;
    };
    // A diagonal counts as one tile, so (1, 1) is offered while (2, 0) is too far. The third case
    // is the player's own tile in another zone: being near is not enough when the zone differs.
    for (const Case& c : {Case{rel(1, 1), "", true}, Case{rel(2, 0), "", false},
                          Case{rel(0, 0), "deserto", false}, Case{rel(-1, -1), "", true}}) {
        SCOPED_TRACE(testing::Message()
                     << c.at.x - START.x << "," << c.at.y - START.y << " " << c.zone);
        const std::string zone = c.zone.empty() ? w->_map->id : c.zone;
        push("DROPSHIP", Json{{"zone", zone}, {"x", c.at.x}, {"y", c.at.y}});
        EXPECT_EQ(w->tile_context().dropship_pick, c.offered);
        // Takes the dropship away before the rescue is tried on the same tile, so the two records
        // are judged one at a time.
        push("DROPSHIP", Json{{"none", 1}});
        field(Json::array({mission("rescue", c.at, zone)}));
        EXPECT_EQ(w->tile_context().field_rescue, c.offered);
        field(Json::array());
        EXPECT_FALSE(w->tile_context().field_rescue);
    }
}

TEST_F(TileContextRulesTest, ThePressWalksTheContextsPathAndPostsItsMessage) {
    enter();
    loop.frame(5);
    ZoneMap::Portal portal;
    portal.rect = {rel(1, 0).x, rel(1, 0).y, 1, 1};
    portal.target_zone = "deserto";
    w->_map->portals = {portal};
    // Signs, people, nodes and buildings of the real map could answer for the player's tile
    // instead of the portal, so they are all removed.
    w->_map->signs.clear();
    w->_map->npcs.clear();
    w->_map->nodes.clear();
    w->_map->buildings.clear();
    field(Json::array());  // any field record recomputes the context
    ASSERT_EQ(w->tile_context().walk, std::vector<Vec2i>{rel(1, 0)});
    // Set beforehand so that the press has something to end: walking a context's path stops the
    // following.
    w->_following = true;
    w->_on_context_pressed();
    EXPECT_FALSE(w->_following);
    EXPECT_EQ(w->_path, std::vector<Vec2i>{rel(1, 0)});
    EXPECT_EQ(w->_path_goal, rel(1, 0));

    // Emptied by hand, so that the last check shows that reading a sign starts no walk.
    w->_path.clear();
    w->_map->portals.clear();
    w->_map->signs = {rel(1, 1)};
    field(Json::array());
    ASSERT_EQ(w->tile_context().text, "Ler placa");
    NotifyFeed* feed = w->notify_feed();
    const size_t before = feed->line_count();
    w->_on_context_pressed();
    // Lines are indexed from 0, so the old count is the index of the line just added.
    ASSERT_EQ(feed->line_count(), before + 1);
    EXPECT_EQ(feed->line_text(before), "» Placa: caminho fechado por enquanto.");
    EXPECT_TRUE(w->_path.empty());
}

TEST_F(TileContextRulesTest, AProductionBuildingShowsOnTheButtonAndOpensOneCraftPanel) {
    enter();
    loop.frame(5);
    w->_map->signs.clear();
    w->_map->npcs.clear();
    w->_map->nodes.clear();
    w->_map->portals.clear();
    // A hall without a door: the whole floor offers its service.
    const Vec2i corner = rel(-2, -2);
    // From (-2, -2) a side of 5 reaches to (2, 2), so the player stands on the hall's middle tile,
    // away from its walls.
    w->_map->buildings = {ZoneMap::Building{{corner.x, corner.y, 5, 5}, "Oficina", "workshop"}};
    field(Json::array());
    ASSERT_EQ(w->tile_context().craft_service, "workshop");
    // The context is already set at this point; the frames let the action bar take it over before
    // the button is read.
    loop.frame(2);
    Button* button = w->hud()->action_hud()->context_button();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->is_disabled());
    EXPECT_EQ(button->text(), "Produzir: Oficina");
    // A walk under way gives the press something to stop, as opening the panel clears the path.
    // This press comes through the button's signal, while the second one below calls the handler
    // directly.
    w->_path = {rel(3, 0)};
    w->hud()->action_hud()->context_pressed.emit();
    EXPECT_TRUE(w->_path.empty());
    CraftPanel* panel = w->craft()->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->stations().front().value("id", ""), "workshop");
    // Pressing again with the panel open has to keep the same one; a second panel would show up as
    // a different pointer.
    w->_on_context_pressed();
    EXPECT_EQ(w->craft()->panel(), panel);
    panel->_on_close();
    // The panel is looked up again after some frames, once the close has had time to take effect.
    loop.frame(5);
    EXPECT_FALSE(w->craft()->panel());

    // The bag takes the button's place while it is open.
    w->_open_bag();
    loop.frame(2);
    EXPECT_TRUE(button->is_disabled());
}
