// The zone map: fog, the seen share in the title, fitting and zoom limits, taps that walk,
// drags, the world-map button, closing keys, the zone list and showing another zone, and what
// the drawing pass puts on the map.
#include "client/scenes/world/zone_map_panel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "client/core/game_data.h"
#include "client/ui/scroll_dropdown.h"
#include "tests/client/scenes/world/map_panel_fixture.h"

namespace {

class ZoneMapPanelTest : public MapPanelTest {
  protected:
    ZoneMapPanel* open(std::shared_ptr<ZoneMap> map, std::shared_ptr<Exploration> ex,
                       Vec2i me = {0, 0}) {
        ZoneMapPanel* p = ZoneMapPanel::open(host, std::move(map), std::move(ex), me);
        p->closed.connect([this] { ++closed; });
        p->tile_pressed.connect([this](Vec2i t) { pressed.push_back(t); });
        frames();
        return p;
    }
    // The screen point of a map point (in tiles) of the panel's canvas.
    static Vec2 on_screen(ZoneMapPanel* p, Vec2 map_point) {
        return p->canvas()->screen_rect().position + p->to_canvas(map_point);
    }
    static Vec2 tile_centre(ZoneMapPanel* p, Vec2i t) {
        return on_screen(p, {t.x + 0.5f, t.y + 0.5f});
    }

    int closed = 0;
    std::vector<Vec2i> pressed;
};

}  // namespace

TEST_F(ZoneMapPanelTest, TheFogDarkensUnseenCellsAndShadesTheEdgesOfWhatWasSeen) {
    auto map = zone("mata", 4, 3);
    ZoneMapPanel* p = open(map, explored(*map, [](int x, int y) { return !(x == 3 && y == 0); }));
    const Image& fog = p->fog_image();
    ASSERT_EQ(fog.size(), Vec2i(4, 3));
    struct Probe {
        Vec2i at;
        float alpha;
    };
    for (const Probe& probe : std::vector<Probe>{
             {{3, 0}, 1.0f},   // unseen
             {{2, 0}, 0.45f},  // beside the unseen cell
             {{0, 1}, 0.45f},  // on the outer ring, all neighbours inside seen
             {{1, 1}, 0.0f},   // inside
             {{2, 1}, 0.0f},
         }) {
        SCOPED_TRACE(testing::Message() << probe.at.x << "," << probe.at.y);
        const Color c = fog.get_pixel(probe.at.x, probe.at.y);
        EXPECT_NEAR(c.a, probe.alpha, 0.01f);
        EXPECT_NEAR(c.r + c.g + c.b, 0.0f, 0.01f);
    }
    p->queue_free();
    frames();

    ZoneMapPanel* open_map = open(zone("mata", 4, 3), nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(open_map->fog_image().get_pixel(x, y).a, 0.0f);
}

TEST_F(ZoneMapPanelTest, TheTitleGivesTheSeenShareAsAWholePercentRoundedHalfUp) {
    struct Case {
        int seen;  // of 8 cells
        int64_t pct;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 13}, {3, 38}, {4, 50}, {8, 100}}) {
        auto map = zone("vale", 8, 1, "Vale");
        ZoneMapPanel* p = open(map, explored(*map, [&](int x, int) { return x < c.seen; }));
        EXPECT_EQ(p->title_text(), TextFormat::fill(t("%s · explorado %d%%"), "Vale", c.pct));
        p->queue_free();
        frames();
    }
    ZoneMapPanel* plain = open(zone("vale", 8, 1, ""), nullptr);
    EXPECT_EQ(plain->title_text(), TextFormat::fill(t("%s · explorado %d%%"), t("Mapa"), 0));
}

TEST_F(ZoneMapPanelTest, TheTitleIsWholeOnTheSmallestScreenFromTheFirstFrame) {
    // 640 x 360 logical: the header's controls would leave the title nothing but an ellipsis.
    auto map = zone("vale", 8, 1, "Vale das Pedras Altas");
    ZoneMapPanel* p = open(map, explored(*map, [](int x, int) { return x < 3; }));
    UiRoot::instance().update_layout();
    Label* title = dynamic_cast<Label*>(p->find_child("Title", true));
    ASSERT_NE(title, nullptr);
    EXPECT_GE(title->size().x, title->combined_minimum_size().x);
    EXPECT_GE(title->size().x, title->theme_font()->string_width(p->title_text(), 11) - 0.5f)
        << "\"" << p->title_text() << "\" does not fit";
    // The controls are all on screen.
    for (const char* name :
         {"Zones", "ZoomOut", "ZoomIn", "Fit", "Marcar", "Marcadores", "WorldMap"}) {
        auto* c = dynamic_cast<Control*>(p->find_child(name, true));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_LE(c->global_rect().end().x, 640.0f) << name;
    }
}

TEST_F(ZoneMapPanelTest, FittingFramesThePlayerAndWhatWasSeen) {
    auto map = zone("campo", 100, 100);
    ZoneMapPanel* p = open(map, explored(*map, [](int, int) { return false; }), {50, 40});
    const Vec2 size = p->canvas()->size();
    ASSERT_GT(size.x, 100);
    // Nothing seen: the player's tile with 8 tiles of span.
    EXPECT_FLOAT_EQ(p->scale(), std::min({size.x / 8, size.y / 8, ZoneMapPanel::MAX_SCALE}));
    EXPECT_EQ(p->center(), Vec2(50.5f, 40.5f));

    // Seen cells from (10, 20) to (29, 29) and the player at (50, 40): a span of 48 x 28.
    auto seen = explored(*map, [](int x, int y) { return x >= 10 && x < 30 && y >= 20 && y < 30; });
    ZoneMapPanel* q = open(map, seen, {50, 40});
    const float s = std::min(size.x / 48, size.y / 28);
    EXPECT_FLOAT_EQ(q->scale(), s);
    const Vec2 half = size / (2 * s);
    EXPECT_FLOAT_EQ(q->center().x, std::clamp(30.5f, half.x, 100 - half.x));
    EXPECT_FLOAT_EQ(q->center().y, std::clamp(30.5f, half.y, 100 - half.y));
    q->_close();
    p->_close();
    frames();
}

TEST_F(ZoneMapPanelTest, ZoomStaysBetweenTheWholeZoneAndThirtyTwoPixelsPerTile) {
    auto map = zone("campo", 200, 120);
    ZoneMapPanel* p = open(map, nullptr, {100, 60});
    const Vec2 size = p->canvas()->size();
    const float whole = std::min(size.x / 200, size.y / 120);
    EXPECT_FLOAT_EQ(p->min_scale(), whole);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(UiTester::click(named("ZoomIn", p)));
    EXPECT_FLOAT_EQ(p->scale(), ZoneMapPanel::MAX_SCALE);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(UiTester::click(named("ZoomOut", p)));
    EXPECT_FLOAT_EQ(p->scale(), whole);

    // The wheel zooms about the pointer: the map point under it stays there.
    ASSERT_TRUE(UiTester::click(named("ZoomIn", p)));
    ASSERT_TRUE(UiTester::click(named("ZoomIn", p)));
    ASSERT_TRUE(UiTester::click(named("ZoomIn", p)));
    const Vec2 at = p->canvas()->size() * 0.5f + Vec2{40, 20};
    const Vec2 under = p->to_map(at);
    UiRoot::instance().feed(
        InputEvent::mouse_wheel(p->canvas()->screen_rect().position + at, {0, 1}));
    EXPECT_NEAR(p->to_map(at).x, under.x, 1e-3);
    EXPECT_NEAR(p->to_map(at).y, under.y, 1e-3);
}

TEST_F(ZoneMapPanelTest, AZoneNarrowerThanTheViewStaysCentredAndCannotBeDraggedSideways) {
    auto map = zone("corredor", 6, 300);
    ZoneMapPanel* p = open(map, nullptr, {3, 150});
    ASSERT_TRUE(UiTester::click(named("ZoomOut", p)));
    ASSERT_LT(6 * p->scale(), p->canvas()->size().x);
    EXPECT_FLOAT_EQ(p->center().x, 3.0f);
    const Vec2 mid = p->canvas()->screen_rect().center();
    const float y_before = p->center().y;
    UiTester::drag(mid, mid + Vec2{80, 60}, 8);
    EXPECT_FLOAT_EQ(p->center().x, 3.0f);
    EXPECT_LT(p->center().y, y_before);
    EXPECT_TRUE(pressed.empty());  // a drag taps nothing
}

TEST_F(ZoneMapPanelTest, ATapWalksOnlyToASeenTileOfTheOwnZone) {
    auto map = zone("mata", 20, 20);
    auto ex = explored(*map, [](int x, int) { return x < 10; });
    {
        ZoneMapPanel* p = open(map, ex, {5, 5});
        UiTester::click_at(tile_centre(p, {12, 5}));  // unseen
        frames();
        EXPECT_TRUE(pressed.empty());
        EXPECT_EQ(closed, 0);
        ASSERT_FALSE(p->is_queued_for_deletion());
        // Six pixels of movement is still a tap.
        const Vec2 at = tile_centre(p, {6, 5});
        UiTester::drag(at, at + Vec2{6, 0}, 3);
        ASSERT_EQ(pressed.size(), 1u);
        EXPECT_EQ(pressed[0], Vec2i(6, 5));
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(p->is_queued_for_deletion());
        frames();
    }
    {
        pressed.clear();
        ZoneMapPanel* p = open(map, ex, {5, 5});
        const Vec2 at = tile_centre(p, {6, 5});
        UiTester::drag(at, at + Vec2{7, 0}, 3);
        EXPECT_TRUE(pressed.empty());
        EXPECT_FALSE(p->is_queued_for_deletion());
    }
}

TEST_F(ZoneMapPanelTest, TheWorldMapButtonAsksForTheWorldMapAndThenCloses) {
    ZoneMapPanel* p = open(zone("mata", 20, 20), nullptr);
    std::vector<std::string> order;
    p->world_map_requested.connect([&] { order.push_back("world"); });
    p->closed.connect([&] { order.push_back("closed"); });
    ASSERT_TRUE(UiTester::click(button("Mapa-múndi", p)));
    EXPECT_EQ(order, (std::vector<std::string>{"world", "closed"}));
    EXPECT_TRUE(p->is_queued_for_deletion());
}

TEST_F(ZoneMapPanelTest, EscapeMAndTheCornerButtonCloseThePanel) {
    for (Key key : {Key::ESCAPE, static_cast<Key>('m')}) {
        closed = 0;
        ZoneMapPanel* p = open(zone("mata", 20, 20), nullptr);
        UiTester::press_key(key);
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(p->is_queued_for_deletion());
        frames();
    }
    closed = 0;
    ZoneMapPanel* p = open(zone("mata", 20, 20), nullptr);
    Button* corner = nullptr;
    for (const auto& c : p->children())
        if (auto* b = dynamic_cast<Button*>(c.get()); b && b->tooltip_text() == "Fechar")
            corner = b;
    ASSERT_TRUE(corner);
    ASSERT_TRUE(UiTester::click(corner));
    EXPECT_EQ(closed, 1);
}

TEST_F(ZoneMapPanelTest, TheZoneListAddsDiscoveredZonesThatHaveAMapOnce) {
    sign_in();
    ZoneMapPanel::set_zone_source([](const std::string&) { return std::shared_ptr<ZoneMap>(); },
                                  [](const std::string& id) { return id != "sem_mapa"; });
    serve("world_map",
          R"({"ok":true,"current_zone":"cidade","discovered":["cidade","floresta_negra",)"
          R"("floresta_negra","sem_mapa","../segredo",7,"vale_das_cinzas"]})");
    ZoneMapPanel* p = open(zone("cidade", 20, 20), nullptr);
    ASSERT_TRUE(until([&] { return p->zone_ids().size() == 3; }));
    EXPECT_EQ(p->zone_ids(),
              (std::vector<std::string>{"cidade", "floresta_negra", "vale_das_cinzas"}));
    ScrollDropdown* list = p->zone_list();
    EXPECT_EQ(list->get_item_text(0), zone_name("cidade"));
    EXPECT_EQ(list->get_item_text(1), zone_name("floresta_negra"));
    EXPECT_EQ(list->get_item_text(2), "Vale Das Cinzas");
    EXPECT_EQ(list->selected, 0);
    ASSERT_EQ(bodies("world_map").size(), 1u);
    EXPECT_EQ(bodies("world_map")[0], Json::object());
}

TEST_F(ZoneMapPanelTest, AFailedZoneListLeavesTheCurrentZoneAlone) {
    sign_in();
    serve("world_map", R"({"ok":false,"discovered":["floresta_negra"]})");
    ZoneMapPanel::set_zone_source(nullptr, [](const std::string&) { return true; });
    ZoneMapPanel* p = open(zone("cidade", 20, 20), nullptr);
    ASSERT_TRUE(until([&] { return !bodies("world_map").empty(); }));
    NetServerTest::settle();
    EXPECT_EQ(p->zone_ids(), std::vector<std::string>{"cidade"});
    EXPECT_EQ(p->zone_list()->item_count(), 1);
}

TEST_F(ZoneMapPanelTest, AnotherZoneIsShownFittedWholeAndItsTapsNeverWalk) {
    sign_in();
    std::vector<std::string> loaded;
    auto other = zone("floresta_negra", 40, 30, "Floresta");
    ZoneMapPanel::set_zone_source(
        [&](const std::string& id) {
            loaded.push_back(id);
            return id == "floresta_negra" ? other : std::shared_ptr<ZoneMap>();
        },
        [](const std::string&) { return true; });
    serve(
        "world_map",
        R"({"ok":true,"current_zone":"cidade","discovered":["floresta_negra","ruinas_do_norte"]})");
    auto home = zone("cidade", 20, 20, "Cidade");
    ZoneMapPanel* p = open(home, nullptr, {3, 3});
    ASSERT_TRUE(until([&] { return p->zone_ids().size() == 3; }));

    p->zone_list()->pick(2);  // a zone whose map does not load: nothing changes
    EXPECT_EQ(p->shown_map(), home);

    p->zone_list()->pick(1);
    frames();
    ASSERT_EQ(p->shown_map(), other);
    ASSERT_TRUE(p->shown_exploration());
    EXPECT_EQ(p->shown_exploration()->zone_id, "floresta_negra");
    EXPECT_EQ(p->title_text(), TextFormat::fill(t("%s · explorado %d%%"), "Floresta", 0) +
                                   t("  (você não está aqui)"));
    // Nothing seen in another zone: the whole zone fits.
    EXPECT_FLOAT_EQ(p->scale(), p->min_scale());

    UiTester::click_at(tile_centre(p, {5, 5}));
    frames();
    EXPECT_TRUE(pressed.empty());
    EXPECT_FALSE(p->is_queued_for_deletion());

    // Back to the own zone: read again from its map file, not the record the panel got.
    p->zone_list()->pick(0);
    EXPECT_EQ(loaded, (std::vector<std::string>{"ruinas_do_norte", "floresta_negra", "cidade"}));
    EXPECT_EQ(p->shown_map(), other);  // the source has no map for it
}

TEST_F(ZoneMapPanelTest, ExitsHuntingAreasAndLabelsShowOnlyWhereTheyWereSeen) {
    auto map = zone("mata", 100, 60);
    map->portals.push_back({{10, 10, 3, 1}, "floresta_negra", "", false});   // centre (11, 10)
    map->portals.push_back({{20, 10, 3, 1}, "vale_das_cinzas", "", false});  // centre (21, 10)
    map->hunting.push_back({{4, 4, 2, 2}, "lobo:3, aranha_gigante: 1, nada"});
    map->hunting.push_back({{30, 4, 2, 2}, "lobo"});
    map->npcs.push_back({{12, 14}, "n1", "Dona Rosa", "mercador"});
    map->buildings.push_back({{0, 0, 4, 2}, "Oficina", "oficina"});
    auto ex = explored(*map, [](int x, int) { return x <= 20 && x != 21; });
    ZoneMapPanel* p = open(map, ex, {5, 5});
    while (p->scale() >= 10)
        ASSERT_TRUE(UiTester::click(named("ZoomOut", p)));
    frames(1);
    draw(p);
    const auto& texts = p->drawn_texts();
    auto drawn = [&](const std::string& s) {
        return std::find(texts.begin(), texts.end(), s) != texts.end();
    };
    EXPECT_TRUE(drawn(zone_name("floresta_negra")));
    EXPECT_FALSE(drawn("Vale Das Cinzas"));  // its centre tile is unseen
    const Json& spider = GameData::instance().creature("aranha_gigante");
    EXPECT_TRUE(drawn(TextFormat::fill(t("Caça: %s (T%d)"), jstr(spider, "name"), 2)));
    // The second area lies in the fog.
    EXPECT_FALSE(drawn(TextFormat::fill(t("Caça: %s (T%d)"),
                                        jstr(GameData::instance().creature("lobo"), "name"), 1)));
    EXPECT_TRUE(drawn(t("Oficina")));
    EXPECT_FALSE(drawn("Dona Rosa"));  // below 10 px per tile

    while (p->scale() < 10)
        ASSERT_TRUE(UiTester::click(named("ZoomIn", p)));
    frames(1);
    draw(p);
    EXPECT_TRUE(drawn("Dona Rosa"));
}

TEST_F(ZoneMapPanelTest, TheHuntingNameIsTheStrongestKnownCreature) {
    auto map = zone("mata", 10, 10);
    map->hunting.push_back({{0, 0, 2, 2}, ""});
    ZoneMapPanel* p = open(map, nullptr);
    const auto name = [](const char* id) {
        return jstr(GameData::instance().creature(id), "name");
    };
    struct Case {
        const char* spec;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"lobo:3, aranha_gigante: 1",
         TextFormat::fill(t("Caça: %s (T%d)"), name("aranha_gigante"), 2)},
        {" bandido , lobo", TextFormat::fill(t("Caça: %s (T%d)"), name("bandido"), 1)},
        {"ninguem:2,,", t("Área de caça")},
        {"", t("Área de caça")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        map->hunting[0].spec = c.spec;
        frames(1);
        draw(p);
        ASSERT_FALSE(p->drawn_texts().empty());
        EXPECT_EQ(p->drawn_texts().back(), c.shown);
    }
}

TEST_F(ZoneMapPanelTest, TheCoordinatesNameTheTileUnderThePointerInsideTheMap) {
    // A zone smaller than the view: there is canvas beside it.
    ZoneMapPanel* p = open(zone("mata", 4, 4), nullptr, {1, 1});
    UiTester::move_to(tile_centre(p, {2, 1}));
    EXPECT_EQ(p->coords_text(), "x: 2 - y: 1");
    UiTester::move_to(tile_centre(p, {-1, 1}));
    EXPECT_EQ(p->coords_text(), "");
    UiTester::move_to(tile_centre(p, {3, 2}));
    EXPECT_EQ(p->coords_text(), "x: 3 - y: 2");
    UiTester::move_to({1, 1});  // off the canvas
    EXPECT_EQ(p->coords_text(), "");
}

TEST_F(ZoneMapPanelTest, TheSampleMapsComeFromTheMapFilesUnlessReplaced) {
    sign_in();
    ZoneMapPanel::use_map_loader();
    serve("world_map",
          R"({"ok":true,"current_zone":"cidade","discovered":["floresta_negra","sem_mapa"]})");
    ZoneMapPanel* p = open(zone("cidade", 20, 20), nullptr);
    ASSERT_TRUE(until([&] { return p->zone_ids().size() == 2; }));
    NetServerTest::settle();
    EXPECT_EQ(p->zone_ids(), (std::vector<std::string>{"cidade", "floresta_negra"}));
    p->zone_list()->pick(1);
    frames();
    ASSERT_TRUE(p->shown_map());
    EXPECT_EQ(p->shown_map()->id, "floresta_negra");
    // Its tiles give its pictures colours other than the empty one.
    auto base = ZoneMapPanel::base_image(*p->shown_map());
    ASSERT_EQ(base->size(), Vec2i(p->shown_map()->width, p->shown_map()->height));
    int painted = 0;
    for (int y = 0; y < base->height(); ++y)
        for (int x = 0; x < base->width(); ++x)
            painted += base->get_rgba8(x, y) != 0xff1f1a1bu ? 1 : 0;
    EXPECT_GT(painted, base->width() * base->height() / 2);
}
