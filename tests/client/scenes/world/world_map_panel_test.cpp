// The world map: which zones show (known, "?", hidden), links, the game master's view and jump,
// taps that tell a zone's levels, failures, fitting, fog, and the underground chain lines.
#include "client/scenes/world/world_map_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/core/game_data.h"
#include "engine/io/vfs.h"
#include "engine/render/draw_command.h"
#include "engine/render/texture.h"
#include "engine/render/texture_page.h"
#include "tests/client/core/fake_socket.h"
#include "tests/client/scenes/world/map_panel_fixture.h"

namespace {

// cidade - floresta_negra - ruinas_do_norte in a row, vila_serra below cidade, and ilha_tutorial
// linked only to vila_serra.
constexpr const char* GRID = R"({
  "cells": {"cidade": [0, 0], "floresta_negra": [1, 0], "ruinas_do_norte": [2, 0],
            "vila_serra": [0, 1], "ilha_tutorial": [3, 3]},
  "links": [["cidade", "floresta_negra", "e"], ["floresta_negra", "ruinas_do_norte", "e"],
            ["vila_serra", "ilha_tutorial", "s"], ["cidade", "vila_serra", "s"]],
  "below": {}
})";

// Fixture that gives each test its own data folder holding a world grid, then opens the panel on
// it and feeds the server's reply in by hand. The usual path is grid(), open(), a redraw, then
// checks on the canvas's commands and drawn texts. A test that wants another layout must call
// grid() before open().
class WorldMapTest : public MapPanelTest {
  protected:
    void SetUp() override {
        MapPanelTest::SetUp();
        // The data root belongs to a shared Vfs instance, so the old one is kept here and put back
        // in TearDown; otherwise later tests would read from a deleted folder.
        _old_root = Vfs::instance().data_root();
        _root = std::filesystem::temp_directory_path() /
                ("veldrun-worldmap-" + std::to_string(::getpid()));
        // The folder is named after the process id, so one left behind by an earlier process with
        // the same id is emptied first.
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "shared" / "data");
        Vfs::instance().set_data_root(_root);
        grid(GRID);
        // The host's name decides whether the panel asks the server. Under this one the tests
        // supply the reply through apply(); the test that wants a real request renames the host to
        // "Hud".
        host->set_name("PreviewHud");
    }
    void TearDown() override {
        // The tree goes first, so no panel is still alive when the data root changes and its
        // folder disappears.
        SceneTree::instance().reset();
        Vfs::instance().set_data_root(_old_root);
        // With an error code the removal reports failure instead of throwing, so a file that can't
        // be deleted doesn't skip the base TearDown.
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
        MapPanelTest::TearDown();
    }
    void grid(const std::string& text) {
        // Replaces the whole file. The temporary stream closes at the end of this statement, so
        // the text is on disk before the next open() reads it.
        std::ofstream(_root / "shared" / "data" / "world_grid.json") << text;
    }
    // Opens the panel with the player at tile (10, 5) of a 20 x 10 zone and counts its closed
    // signals. An empty reply leaves the panel waiting; text that isn't a JSON object is applied
    // as an empty one.
    WorldMapPanel* open(const std::string& reply, bool gm = false) {
        WorldMapPanel* p = WorldMapPanel::open(host, gm, {10, 5}, {20, 10});
        p->closed.connect([this] { ++closed; });
        frames();
        if (!reply.empty()) p->apply(JsonIo::parse_object(reply).value_or(Json()));
        frames();
        return p;
    }
    // Taps the middle of a zone's cell.
    static void tap(WorldMapPanel* p, const std::string& id) {
        // to_canvas() gives a point within the canvas, so the canvas's own screen position is
        // added to get where the click lands.
        UiTester::click_at(p->canvas()->screen_rect().position +
                           p->to_canvas(p->thumb_rect(id).center()));
    }
    // The pointers lead into the canvas's command list, so use them before the next redraw.
    static std::vector<const DrawCommand*> lines(WorldMapPanel* p) {
        std::vector<const DrawCommand*> out;
        for (const DrawCommand& c : p->canvas()->commands())
            if (c.kind == DrawKind::LINE) out.push_back(&c);
        return out;
    }
    // Matches a whole drawn text, not a part of one: "?" isn't found inside a longer label.
    static bool drawn(WorldMapPanel* p, const std::string& text) {
        const auto& d = p->drawn_texts();
        return std::find(d.begin(), d.end(), text) != d.end();
    }
    std::string status(WorldMapPanel* p) const { return p->status()->text(); }

    int closed = 0;

  private:
    std::filesystem::path _root;
    std::filesystem::path _old_root;
};

// The current zone is deliberately not in the discovered list, so tests using this reply also show
// that standing in a zone makes it known.
constexpr const char* PLAYER =
    R"({"ok":true,"current_zone":"cidade","discovered":["floresta_negra"]})";

}  // namespace

TEST_F(WorldMapTest, DiscoveredZonesShowLinkedOnesAreRumouredAndTheRestStayHidden) {
    WorldMapPanel* p = open(PLAYER);
    EXPECT_TRUE(p->is_known("cidade"));  // the current zone counts as discovered
    EXPECT_TRUE(p->is_known("floresta_negra"));
    EXPECT_TRUE(p->is_rumored("ruinas_do_norte"));
    EXPECT_TRUE(p->is_rumored("vila_serra"));
    EXPECT_FALSE(p->is_visible_zone("ilha_tutorial"));  // linked to a "?" cell only
    // Two is the current zone plus the one discovered; five is every cell in GRID, hidden ones
    // included.
    EXPECT_EQ(status(p), TextFormat::fill(t("Explorado: %d de %d mapas."), 2, 5));

    p->canvas()->queue_redraw();
    frames(1);
    draw(p);
    // Two known ends: strong; a known and a "?" end: faint; two "?" ends: no link.
    std::vector<float> alphas;
    // The red threshold picks the link lines out from darker lines on the canvas. GRID has four
    // links, but vila_serra to ilha_tutorial joins a "?" cell to a hidden one, so three remain.
    for (const DrawCommand* l : lines(p))
        if (l->color.r > 0.5f) alphas.push_back(l->color.a);
    // Sorted so that the order in which links are drawn doesn't matter.
    std::sort(alphas.begin(), alphas.end());
    EXPECT_EQ(alphas, (std::vector<float>{0.35f, 0.35f, 0.85f}));
    EXPECT_TRUE(drawn(p, "?"));
    EXPECT_TRUE(drawn(p, zone_name("cidade")));
    EXPECT_FALSE(drawn(p, zone_name("ilha_tutorial")));
}

TEST_F(WorldMapTest, ATapTellsAZoneLevelsOrThatItsPathIsUnexplored) {
    WorldMapPanel* p = open(PLAYER);
    tap(p, "vila_serra");
    EXPECT_EQ(status(p), t("Caminho ainda não explorado."));
    tap(p, "floresta_negra");
    EXPECT_EQ(status(p),
              zone_name("floresta_negra") + "  ·  " + TextFormat::fill(t("monstros %d–%d"), 3, 8));

    // The levels change after the panel was opened, so the tap has to show the table as it is now,
    // not a text prepared at opening.
    GameData::instance().world["zones"][0]["solo_level"] = 4;
    GameData::instance().world["zones"][0]["duo_level"] = 2;
    tap(p, "cidade");
    EXPECT_EQ(status(p), zone_name("cidade") + "  ·  " +
                             TextFormat::fill(t("sozinho nível %d+"), 4) + "  ·  " +
                             TextFormat::fill(t("em dupla %d+"), 2));
    EXPECT_EQ(closed, 0);
}

TEST_F(WorldMapTest, AGameMasterSeesEveryZoneWithoutFogAndJumpsByTapping) {
    auto fake = std::make_shared<FakeSocket>();
    // The jump goes out as a chat message in a match, so the panel needs both a socket and a match
    // id; the fake socket records what is sent.
    net->socket = fake;
    net->match_id = "m1";
    // open() passes gm as false here: it is the reply's "gm" that turns the master's view on. The
    // discovered list is empty, so no zone but cidade could be known without it.
    WorldMapPanel* p = open(R"({"ok":true,"gm":true,"current_zone":"cidade","discovered":[],)"
                            R"("fog":{"floresta_negra":{"w":2,"h":2,"bits":"0"}}})");
    EXPECT_TRUE(p->gm());
    for (const char* id :
         {"cidade", "floresta_negra", "ruinas_do_norte", "vila_serra", "ilha_tutorial"}) {
        EXPECT_TRUE(p->is_known(id)) << id;
        EXPECT_FALSE(p->is_rumored(id)) << id;
    }
    EXPECT_EQ(status(p), t("Game Master: mapa todo aberto. Toque num mapa para ir até ele."));
    p->canvas()->queue_redraw();
    frames(1);
    draw(p);
    EXPECT_FALSE(drawn(p, "?"));
    EXPECT_TRUE(drawn(p, zone_name("ruinas_do_norte")));
    const auto fog = p->fog_texture("floresta_negra");
    // The fog texture is built even for a game master and only left undrawn. A null one would make
    // the comparison below meaningless, since commands without a texture would equal it.
    ASSERT_TRUE(fog);
    for (const DrawCommand& c : p->canvas()->commands())
        EXPECT_NE(c.texture, fog);

    tap(p, "cidade");  // the own zone: its levels, no jump
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(fake->sent.empty());
    tap(p, "floresta_negra");
    ASSERT_EQ(fake->sent.size(), 1u);
    EXPECT_EQ(fake->sent[0].op_code, GameData::instance().opcode("SAY"));
    EXPECT_EQ(fake->sent[0].data, R"({"text":"/tp floresta_negra"})");
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(p->is_queued_for_deletion());
}

TEST_F(WorldMapTest, AFailedReplyShowsItsErrorInRedAndLeavesTheMapEmpty) {
    struct Case {
        const char* reply;
        std::string shown;
    };
    // The first reply brings its own error text. The second has "ok" as a string, which doesn't
    // count as true, and no error, so the general message appears although a current zone is
    // given.
    for (const Case& c : std::vector<Case>{
             {R"({"ok":false,"error":"Servidor ocupado"})", "Servidor ocupado"},
             {R"({"ok":"true","current_zone":"cidade"})", t("Não foi possível carregar o mapa.")},
         }) {
        WorldMapPanel* p = open(c.reply);
        EXPECT_EQ(status(p), c.shown);
        EXPECT_EQ(p->status()->theme_color("font_color"), UiKit::RED);
        EXPECT_FALSE(p->loaded());
        p->canvas()->queue_redraw();
        frames(1);
        draw(p);
        EXPECT_EQ(p->canvas()->commands().size(), 1u);  // the dark fill alone
        // The panel is freed and frames are run before the next case, so two panels never share
        // the host.
        p->queue_free();
        frames();
    }
}

TEST_F(WorldMapTest, AFarSpreadFitZoomsToThreeTenthsOnTheCurrentZone) {
    // Cells are 320 units wide, so these two span 31 cells, or 9920 units: too far apart to show
    // together at a readable size.
    grid(R"({"cells": {"cidade": [0, 0], "floresta_negra": [30, 0]}})");
    WorldMapPanel* p =
        open(R"({"ok":true,"current_zone":"floresta_negra","discovered":["cidade"]})");
    EXPECT_FLOAT_EQ(p->scale(), 0.3f);
    // The middle of cell (30, 0): 30 * 320 + 160 = 9760 across and 160 down.
    EXPECT_EQ(p->center(), Vec2(30 * 320 + 160, 160));
    p->queue_free();
    frames();

    // Close zones fit whole within [0.12, 1.2].
    grid(R"({"cells": {"cidade": [0, 0], "floresta_negra": [1, 0]}})");
    // Without links the neighbour isn't even rumoured, so the fit covers one 320 x 320 cell. A 640
    // x 480 canvas would give min(2, 1.5) = 1.5, held to 1.2.
    WorldMapPanel* q = open(R"({"ok":true,"current_zone":"cidade","discovered":[]})");
    const Vec2 size = q->canvas()->size();
    EXPECT_FLOAT_EQ(q->scale(), std::clamp(std::min(size.x / 320, size.y / 320), 0.12f, 1.2f));
    EXPECT_EQ(q->center(), Vec2(160, 160));  // only the current zone is visible
}

TEST_F(WorldMapTest, FogBitsOfTheWrongLengthCoverTheWholeThumbnail) {
    // Read as hex, "ff" gives 8 bits where a 4 x 4 zone has 16 tiles. Bits of the wrong length
    // must not uncover anything, so the whole thumbnail stays fogged.
    WorldMapPanel* p =
        open(R"({"ok":true,"current_zone":"cidade","discovered":[],)"
             R"("fog":{"cidade":{"w":4,"h":4,"bits":"ff"},"nowhere":{"w":2,"h":2,"bits":"0f"},)"
             R"("floresta_negra":{"w":100000,"h":100000,"bits":""}}})");
    auto fog = p->fog_texture("cidade");
    ASSERT_TRUE(fog);
    ASSERT_EQ(fog->width(), 4);
    const Rect2i r = fog->page_rect();
    const TexturePage* page = fog->page();
    bool checked = false;
    for (const auto& piece : page->pieces()) {
        // The texture is a rectangle on a shared page made of pieces. Only a piece holding the
        // whole rectangle will do, and pixels are read relative to it: a texture at x 64 in a
        // piece starting at 60 begins at its column 4.
        if (r.x < piece.at.x || r.y < piece.at.y || r.x + r.w > piece.at.x + piece.image.width() ||
            r.y + r.h > piece.at.y + piece.image.height())
            continue;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(piece.image.get_pixel(r.x - piece.at.x + x, r.y - piece.at.y + y).a,
                          1.0f);
        checked = true;
        break;
    }
    // Without this the test would pass unnoticed when no piece held the texture and no pixel was
    // looked at.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(p->fog_texture("nowhere"));         // no grid cell: never drawn
    EXPECT_FALSE(p->fog_texture("floresta_negra"));  // an absurd size is refused
}

TEST_F(WorldMapTest, ChainsListTheirKnownFloorsAndFoldBeyondThree) {
    Json& zones = GameData::instance().world["zones"];
    const std::string cave = t("Caverna");
    auto add = [&](const std::string& id, const std::string& name) {
        zones.push_back({{"id", id}, {"name", name}, {"kind", "dungeon"}});
    };
    add("cv1", cave + " Funda — 1");
    add("cv2", cave + " Funda — 2");
    add("cv_solo", cave + " Rasa 1");
    add("mina1", "Mina Velha I");
    add("t1", "Túnel");
    add("t2", "Túnel Escuro - Fim");
    grid(R"({"cells": {"cidade": [0, 0]},
             "below": {"cidade": [["cv1", "cv2"], ["cv_solo"], ["nunca_visto"]]}})");
    WorldMapPanel* p = open(
        R"({"ok":true,"current_zone":"cidade","discovered":["cv1","cv_solo","mina1","t1","t2"]})");
    using Lines = std::vector<std::pair<std::string, std::string>>;
    // The first chain has one of its two floors discovered, hence "1/2", and loses the leading
    // cave word. The single-floor chain keeps that word and has no count. The chain with no
    // discovered floor gives no line, nor do discovered zones outside "below".
    EXPECT_EQ(p->_chain_lines("cidade"), (Lines{{"▼ Funda", "1/2"}, {"▼ " + cave + " Rasa", ""}}));
    p->queue_free();
    frames();

    grid(R"({"cells": {"cidade": [0, 0]},
             "below": {"cidade": [["cv1", "cv2"], ["cv_solo"], ["mina1"], ["t1"], ["t2"]]}})");
    WorldMapPanel* q = open(
        R"({"ok":true,"current_zone":"cidade","discovered":["cv1","cv_solo","mina1","t1","t2"]})");
    // Five known chains exceed the three lines available, so the first two stay and the third line
    // stands for the other 5 - 2 = 3.
    EXPECT_EQ(q->_chain_lines("cidade"), (Lines{{"▼ Funda", "1/2"},
                                                {"▼ " + cave + " Rasa", ""},
                                                {TextFormat::fill(t("▼ +%d subsolos"), 3), ""}}));
}

TEST_F(WorldMapTest, ChainNamesAndShortenedTexts) {
    struct Case {
        const char* name;
        const char* chain;
    };
    // A spaced dash cuts off what follows, but one at the very start isn't a separator. Otherwise
    // a final number or "I" is dropped, and just one: "Fosso 1 I" keeps its 1.
    for (const Case& c : std::vector<Case>{{"Mina — Piso 1", "Mina"},
                                           {"Mina - Piso 1", "Mina"},
                                           {"— Mina - Piso", "— Mina"},
                                           {"Poço 1", "Poço"},
                                           {"Fosso I", "Fosso"},
                                           {"Fosso 1 I", "Fosso 1"},
                                           {"Galeria", "Galeria"}}) {
        EXPECT_EQ(WorldMapPanel::_chain_name(c.name), c.chain) << c.name;
    }
    EXPECT_EQ(WorldMapPanel::_ellipsis("Curto", 200, 9), "Curto");
    const std::string longer = "Uma galeria muito comprida debaixo da cidade";
    const std::string cut = WorldMapPanel::_ellipsis(longer, 60, 9);
    // The ellipsis takes three bytes in UTF-8, so four bytes means at least one letter stands
    // before it.
    ASSERT_GE(cut.size(), 4u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "…");
    EXPECT_LE(CanvasItem::string_width(cut, 9), 60.0f);
    EXPECT_EQ(cut.find(" …"), std::string::npos);  // blanks trimmed before the mark
    // Even when nothing fits, the first letter is kept before the mark.
    EXPECT_EQ(WorldMapPanel::_ellipsis(longer, 1, 9), "U…");
}

TEST_F(WorldMapTest, BadgesAndChainBoxesGoAtSmallScales) {
    grid(R"({"cells": {"cidade": [0, 0], "floresta_negra": [1, 0]},
             "below": {"floresta_negra": [["ruinas_do_norte"]]}})");
    WorldMapPanel* p = open(
        R"({"ok":true,"current_zone":"cidade","discovered":["floresta_negra","ruinas_do_norte"]})");
    const std::string badge = TextFormat::fill(t("nível %d–%d"), 3, 8);
    const std::string chain = "▼ " + WorldMapPanel::_chain_name(zone_name("ruinas_do_norte"));
    auto at_scale = [&](float most) {
        // Zooms by real clicks until the scale is at or below the limit. A click that fails leaves
        // the lambda at once, so a missing button can't make this loop forever.
        while (p->scale() > most)
            ASSERT_TRUE(UiTester::click(named("ZoomOut", p)));
        p->canvas()->queue_redraw();
        frames(1);
        draw(p);
    };
    ASSERT_GE(p->scale(), 0.22f);
    p->canvas()->queue_redraw();
    frames(1);
    draw(p);
    EXPECT_TRUE(drawn(p, badge));
    EXPECT_TRUE(drawn(p, chain));
    at_scale(0.219f);
    // Between 0.2 and 0.22 the badge still shows and the chain box doesn't. A zoom step may jump
    // past that narrow band, so it is checked only when the scale landed in it.
    if (p->scale() >= 0.2f) {
        EXPECT_TRUE(drawn(p, badge));
        EXPECT_FALSE(drawn(p, chain));
    }
    at_scale(0.199f);
    EXPECT_FALSE(drawn(p, badge));
    EXPECT_FALSE(drawn(p, chain));
    EXPECT_TRUE(drawn(p, zone_name("floresta_negra")));
}

TEST_F(WorldMapTest, OutsideAPreviewThePanelAsksTheServerAndEscapeClosesIt) {
    sign_in();
    // The answer and the host's name must be in place before open(), because the request starts
    // there.
    serve("world_map", PLAYER);
    host->set_name("Hud");
    WorldMapPanel* p = WorldMapPanel::open(host);
    p->closed.connect([this] { ++closed; });
    EXPECT_EQ(status(p), "Carregando o que você já explorou…");
    ASSERT_TRUE(until([&] { return p->loaded(); }));
    EXPECT_TRUE(p->is_known("floresta_negra"));
    EXPECT_EQ(bodies("world_map").size(), 1u);
    UiTester::press_key(Key::ESCAPE);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(p->is_queued_for_deletion());
}

TEST_F(WorldMapTest, ZoneColoursFollowKindAndBand) {
    struct Case {
        Json zone;
        Color color;
    };
    // The kind decides first: a city keeps its green whatever its band. Wild and pvp zones take
    // the band's colour, wild without a band has its own, and a kind without a colour or an empty
    // zone falls back to the text colour.
    for (const Case& c : std::vector<Case>{
             {{{"kind", "city"}, {"band", "vermelha"}}, Color::from_hex("4cc860")},
             {{{"kind", "wild"}}, Color::from_hex("e08a3a")},
             {{{"kind", "wild"}, {"band", "amarela"}}, Color::from_hex("e8c040")},
             {{{"kind", "pvp"}, {"band", "verde"}}, Color::from_hex("6fd04a")},
             {{{"kind", "dungeon"}}, Color::from_hex("9c7ad0")},
             {{{"kind", "other_space"}}, Color::from_hex("c8b8f0")},
             {{{"kind", "house"}}, UiKit::TEXT},
             {Json::object(), UiKit::TEXT},
         }) {
        EXPECT_EQ(WorldMapPanel::zone_color(c.zone), c.color) << c.zone.dump();
    }
}

TEST_F(WorldMapTest, ThePlayersMarkStandsAtItsShareOfTheCurrentThumbnail) {
    WorldMapPanel* p = open(PLAYER);  // tile (10, 5) of a 20 x 10 zone: the thumbnail's middle
    draw(p);
    const Rect2 r = p->thumb_rect("cidade");
    // 10 / 20 and 5 / 10 are both one half, hence the middle of the thumbnail.
    const Vec2 want = p->to_canvas(r.position + r.size * 0.5f);
    bool found = false;
    for (const DrawCommand& c : p->canvas()->commands()) {
        if (c.kind == DrawKind::ELLIPSE && c.filled && c.color == UiKit::GOLD &&
            (c.a - want).length() < 0.01f)
            found = true;
    }
    EXPECT_TRUE(found);
    // Neighbouring known zones get an arrowhead at each end of their link.
    int heads = 0;
    // The alpha limit leaves out anything as faint as a link to a "?" cell, so only the cidade to
    // floresta_negra link counts.
    for (const DrawCommand& c : p->canvas()->commands())
        if (c.kind == DrawKind::POLYGON && c.points.size() == 3 && c.color.a > 0.8f) ++heads;
    EXPECT_EQ(heads, 2);
}
