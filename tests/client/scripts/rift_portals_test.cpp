/*
 * Feeds rift records to a RiftPortals layer and checks what comes of them: the portal views, the
 * teleport sound and the map's exit list. apply() builds a record from portal() entries and hands
 * it over, then frames() or the loop's clock moves the animations on. The layer edits the same
 * ZoneMap the tests hold, so exits and path grids are read from the map, and views are looked up
 * in the layer by key. Sounds collect in an event log, which a test clears just before the step it
 * wants to hear.
 */
#include "client/scripts/rift_portals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/scripts/path_grid.h"
#include "engine/core/clock.h"
#include "engine/render/material.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/city_fixture.h"

namespace {

class RiftPortalsTest : public CityFixture {
  protected:
    void SetUp() override {
        CityFixture::SetUp();
        sfx("teleport");
        // Green: 6 opening frames of 16 px, 4 loop frames. Blue: no opening. Purple: nothing.
        picture("client/assets/fx/rift_verde_abrindo.png", 96, 16);
        picture("client/assets/fx/rift_verde_aberto.png", 64, 16);
        picture("client/assets/fx/rift_azul_aberto.png", 32, 32);
        map = zone(40, 20, "deserto");
        // The map's own exit sits at index 0 with its rift flag off. Rift exits are appended after
        // it and must never displace it.
        map->portals.push_back({{0, 0, 1, 3}, "cidade", "leste", false});
        layer = static_cast<RiftPortals*>(tree_root()->add_child(RiftPortals::create(map)));
    }

    static Json portal(const char* kind, int x, int y, int64_t opens_at = 0,
                       const char* color = nullptr, const char* rift = "r1") {
        Json p{{"rift", rift}, {"kind", kind}, {"x", x}, {"y", y}, {"opens_at", opens_at}};
        // Without a colour the key is left out altogether, and the views then show the green art
        // with its 6 opening frames.
        if (color) p["color"] = color;
        return p;
    }
    void apply(Json portals, int64_t now = 100000) {
        Json rec{{"zone", "deserto"}, {"portals", std::move(portals)}};
        // A negative now leaves the key out of the record, which is how a test gets the local
        // clock used.
        if (now >= 0) rec["now"] = now;
        layer->apply(RiftRecord(rec));
    }
    // Fills both cached grids, so that a later null check proves the record dropped them.
    void give_path_grids() {
        map->astar = std::make_shared<PathGrid>(40, 20);
        map->astar_safe = std::make_shared<PathGrid>(40, 20);
    }
    // Frames of a sixth of a frame time at 12 frames per second, so each shows a new frame.
    void frames(int n) {
        // Integer division gives 83, so each step is 84 ms, just over the 83.3 ms a frame lasts.
        // The surplus of about 0.67 ms would need some 125 steps to add up to an extra frame.
        for (int i = 0; i < n; ++i)
            loop->frame(1000 / 12 + 1);
    }

    std::shared_ptr<ZoneMap> map;
    RiftPortals* layer = nullptr;
};

// Rift, kind, x and y joined by colons, matching portal("entry", 20, 8) with its default rift.
const std::string ENTRY_KEY = "r1:entry:20:8";

}  // namespace

TEST_F(RiftPortalsTest, OnlyAFreshEntryPortalWithOpeningArtPlaysItsOpening) {
    struct Case {
        const char* name;
        Json portal;
        const char* state;
        size_t sounds;
    };
    // Ages count back from the record's now of 100000: 99000 is 1000 ms old and still opens, 98500
    // is 1500 ms old and goes straight to its loop.
    const std::vector<Case> cases{
        {"entry opened 1 s ago", portal("entry", 20, 8, 99000), "opening", 1},
        {"entry opened 1.5 s ago", portal("entry", 20, 8, 98500), "loop", 0},
        {"entry opened long ago", portal("entry", 20, 8, 98000), "loop", 0},
        {"exit just opened", portal("exit", 20, 8, 99900), "loop", 0},
        {"entry without opening art", portal("entry", 20, 8, 99900, "azul"), "loop", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apply(Json::array());
        loop->run_for(1000);  // every earlier view gone
        ASSERT_EQ(layer->view_count(), 0u);
        // Cleared only after the earlier view has closed, since closing plays the same teleport
        // sound and would be counted for this case.
        rec->clear_events();
        apply(Json::array({c.portal}));
        settle();
        const std::string key = RiftPortals::key_of(RiftPortal(c.portal));
        EXPECT_EQ(layer->state_of(key), c.state);
        EXPECT_EQ(plays_of("teleport").size(), c.sounds);
        loop->run_for(100);
    }
}

TEST_F(RiftPortalsTest, TheSpriteStandsOnItsCellUnshadedWithTheFramesBottomBelowTheAnchor) {
    apply(Json::array({portal("entry", 20, 8, 99000)}));
    const Sprite* s = layer->sprite_of(ENTRY_KEY);
    ASSERT_NE(s, nullptr);
    // The anchor is (656, 284): the middle of the cell across, and 4 px above its lower edge at
    // 288.
    EXPECT_EQ(s->position(), Vec2(20 * 32 + 16, 8 * 32 + 28));
    EXPECT_EQ(s->hframes(), 6);
    EXPECT_EQ(s->offset(), Vec2(0, 2));  // a 16 px frame: centre 8 - 10 px above the anchor
    ASSERT_NE(s->material(), nullptr);
    EXPECT_TRUE(s->material()->unshaded());
    EXPECT_EQ(s->frame(), 0);
}

TEST_F(RiftPortalsTest, OpeningPlaysInHalfASecondThenLoopsAndClosingPlaysItBackward) {
    apply(Json::array({portal("entry", 20, 8, 99000)}));
    const Sprite* s = layer->sprite_of(ENTRY_KEY);
    std::vector<int> seen;
    // Frame 0 shows as soon as the record is applied, so five steps bring frames 1 to 5.
    for (int i = 0; i < 5; ++i) {
        frames(1);
        seen.push_back(s->frame());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    frames(1);  // the sixth frame time: the loop starts at its frame 0
    EXPECT_EQ(layer->state_of(ENTRY_KEY), "loop");
    EXPECT_EQ(s->hframes(), 4);
    EXPECT_EQ(s->frame(), 0);
    seen.clear();
    for (int i = 0; i < 5; ++i) {
        frames(1);
        seen.push_back(s->frame());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));

    rec->clear_events();
    apply(Json::array());
    settle();
    EXPECT_EQ(layer->state_of(ENTRY_KEY), "closing");
    EXPECT_TRUE(played_at("teleport", {-6}));
    seen.clear();
    // Closing starts on the last opening frame, 5, so the first step already shows 4. The sixth
    // step removes the view, and the sprite pointer must not be read after it.
    for (int i = 0; i < 5; ++i) {
        frames(1);
        seen.push_back(s->frame());
    }
    EXPECT_EQ(s->hframes(), 6);
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1, 0}));
    frames(1);
    EXPECT_EQ(layer->view_count(), 0u);
    EXPECT_EQ(layer->sprite_of(ENTRY_KEY), nullptr);
}

TEST_F(RiftPortalsTest, EveryRecordReplacesTheRiftExitsKeepsTheMapsOwnAndDropsThePathGrids) {
    give_path_grids();
    apply(Json::array({portal("entry", 20, 8), portal("exit", 5, 5, 0, nullptr, "r2")}));
    ASSERT_EQ(map->portals.size(), 3u);
    EXPECT_EQ(map->portals[0].target_zone, "cidade");
    EXPECT_FALSE(map->portals[0].rift);
    // This reference points into the exit list, which the next record rewrites, so it is used only
    // before that.
    const ZoneMap::Portal& in = map->portals[1];
    // The one cell (20, 8) becomes an exit three cells wide and centred on it, x 19 to 21.
    EXPECT_EQ(in.rect, (Rect2i{19, 8, 3, 1}));
    EXPECT_EQ(in.target_zone, "r1");
    EXPECT_EQ(in.target_spawn, "");
    EXPECT_TRUE(in.rift);
    EXPECT_EQ(map->portals[2].rect, (Rect2i{4, 5, 3, 1}));
    EXPECT_EQ(map->portals[2].target_zone, RiftPortals::ZONE_EXIT);
    EXPECT_TRUE(map->astar == nullptr && map->astar_safe == nullptr);

    // The same portals again: the views stay, the list is rewritten, not grown.
    const Sprite* before = layer->sprite_of(ENTRY_KEY);
    // The last record left both grids null, so they are filled again to give the next check
    // something to see dropped.
    give_path_grids();
    apply(Json::array({portal("entry", 20, 8), portal("exit", 5, 5, 0, nullptr, "r2")}));
    EXPECT_EQ(layer->sprite_of(ENTRY_KEY), before);
    EXPECT_EQ(layer->state_of(ENTRY_KEY), "loop");
    EXPECT_EQ(map->portals.size(), 3u);
    EXPECT_TRUE(map->astar == nullptr && map->astar_safe == nullptr);

    give_path_grids();
    apply(Json::array());
    ASSERT_EQ(map->portals.size(), 1u);
    EXPECT_EQ(map->portals[0].target_zone, "cidade");
    EXPECT_TRUE(map->astar == nullptr && map->astar_safe == nullptr);
    EXPECT_EQ(layer->state_of(ENTRY_KEY), "closing");
}

TEST_F(RiftPortalsTest, MissingArtStillAddsTheExitAndTheNextRecordTriesAgain) {
    apply(Json::array({portal("entry", 3, 3, 0, "roxo")}));
    EXPECT_EQ(layer->view_count(), 0u);
    ASSERT_EQ(map->portals.size(), 2u);
    EXPECT_EQ(map->portals[1].target_zone, "r1");

    picture("client/assets/fx/rift_roxo_aberto.png", 32, 32);
    apply(Json::array({portal("entry", 3, 3, 0, "roxo")}));
    EXPECT_EQ(layer->state_of("r1:entry:3:3"), "loop");

    // Without opening art a portal goes at once when it closes.
    apply(Json::array());
    EXPECT_EQ(layer->view_count(), 0u);
}

TEST_F(RiftPortalsTest, APortalListedAgainWhileClosingKeepsClosingAndComesBackAfterwards) {
    apply(Json::array({portal("entry", 20, 8)}));
    apply(Json::array());
    frames(2);
    // Two of the six closing frames have passed. This record neither stops nor restarts them, so
    // five more steps reach seven and the view is gone.
    apply(Json::array({portal("entry", 20, 8)}));
    EXPECT_EQ(layer->state_of(ENTRY_KEY), "closing");
    frames(5);
    EXPECT_EQ(layer->view_count(), 0u);
    apply(Json::array({portal("entry", 20, 8)}));
    EXPECT_EQ(layer->state_of(ENTRY_KEY), "loop");
}

TEST_F(RiftPortalsTest, ClosingAgainStartsTheClosingOverWithItsSound) {
    apply(Json::array({portal("entry", 20, 8)}));
    apply(Json::array());
    frames(4);
    rec->clear_events();
    // An empty record restarts a view that is already closing, unlike one that lists the portal
    // again. Without the restart, 4 + 5 steps would have run past the sixth frame.
    apply(Json::array());
    settle();
    EXPECT_TRUE(played_at("teleport", {-6}));
    frames(5);
    EXPECT_EQ(layer->state_of(ENTRY_KEY), "closing");  // nine frame times in, from the top
    EXPECT_EQ(layer->sprite_of(ENTRY_KEY)->frame(), 0);
    frames(1);
    EXPECT_EQ(layer->view_count(), 0u);
}

TEST_F(RiftPortalsTest, ARecordWithoutNowIsTimedByTheLocalClock) {
    const int64_t wall = Clock::wall_ms();
    // 500 ms back leaves half a second of slack before the portal would count as too old to open.
    apply(Json::array({portal("entry", 20, 8, wall - 500)}), -1);
    EXPECT_EQ(layer->state_of(ENTRY_KEY), "opening");
    apply(Json::array({portal("entry", 9, 9, wall - 5000)}), -1);
    EXPECT_EQ(layer->state_of("r1:entry:9:9"), "loop");
}

TEST_F(RiftPortalsTest, AFloodOfPortalsOrWildCellsStaysBounded) {
    Json many = Json::array();
    for (int i = 0; i < 500; ++i)
        many.push_back(portal("entry", i, 1));
    // This is beyond the range of int64_t, so the cell has to be limited before it becomes an
    // integer. Index 0 here is index 1 in the map, after the map's own exit.
    many[0]["x"] = 9.9e18;
    many[1]["y"] = "norte";
    apply(many);
    EXPECT_EQ(map->portals.size(), 1u + RiftPortals::MAX_PORTALS);
    EXPECT_EQ(layer->view_count(), RiftPortals::MAX_PORTALS);
    EXPECT_LT(map->portals[1].rect.x, 1 << 21);
    EXPECT_EQ(map->portals[2].rect.y, 0);  // a cell that is not a number counts as 0
}
