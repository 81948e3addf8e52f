/*
 * Checks how a building lot is captioned, laid out, drawn and worked into the zone map. The layout
 * and caption tests call static functions on plain data and compare texts or ordered lists of
 * placements; the drawing tests create a view and read its draw commands. The swap tests change a
 * real map and pass one record of saved cells from call to call, because finishing a lot fills
 * that record and going back to an unfinished lot restores from it. The order of those calls
 * therefore matters.
 */
#include "client/scripts/lot_view.h"
#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/client/scripts/city_fixture.h"

namespace {

using Fit = LotView::Fit;
using Placement = LotView::Placement;

// Tests LotView without a map. The helpers cut a layout down to one piece or one row and keep its
// order, which matters because later placements are drawn over earlier ones.
class LotViewTest : public CityFixture {
  protected:
    static std::vector<Placement> plan(int w, int h, const char* status, const char* project = "",
                                       bool whole = false) {
        return LotView::layout({w, h}, status, project, whole);
    }
    // The placements of one piece, in drawing order.
    static std::vector<Placement> of(const std::vector<Placement>& p, const std::string& piece) {
        std::vector<Placement> out;
        std::copy_if(p.begin(), p.end(), std::back_inserter(out),
                     [&](const Placement& e) { return e.piece == piece; });
        return out;
    }
    // The placements on one row.
    static std::vector<Placement> row(const std::vector<Placement>& p, int y) {
        // Goes by the tile a placement starts on, so a piece tall enough to reach into other rows
        // is found only on its own.
        std::vector<Placement> out;
        std::copy_if(p.begin(), p.end(), std::back_inserter(out),
                     [&](const Placement& e) { return e.tile.y == y; });
        return out;
    }
};

// Builds an expected placement. Fit::OWN, the default, means that the piece keeps its own size
// with its top left corner on the tile.
Placement at(const char* piece, int x, int y, Fit fit = Fit::OWN) {
    return {piece, {x, y}, fit};
}

}  // namespace

TEST_F(LotViewTest, CaptionsFollowTheStage) {
    struct Case {
        Json info;
        const char* caption;
    };
    // Time is cut to whole minutes: 3725 s is 1 h, 2 min and 5 s and reads "1h 02min", while 59 s
    // reads "0h 00min". A null time counts as 0. Names that contain %d or %s must come out
    // unchanged, so they may not be read as part of the format. An unknown status shows the bare
    // name.
    const std::vector<Case> cases{
        {{{"status", "materiais"}, {"name", "Enfermaria"}, {"pct", 40}},
         "Lote: Enfermaria · materiais 40%"},
        {{{"name", "Depósito"}}, "Lote: Depósito · materiais 0%"},  // the stage by default
        {{{"status", "obra"}, {"name", "Armazém"}, {"ends_in_s", 3725}},
         "Em obra: Armazém · 1h 02min"},
        {{{"status", "obra"}, {"name", "Armazém"}, {"ends_in_s", 59}},
         "Em obra: Armazém · 0h 00min"},
        {{{"status", "obra"}, {"name", "Armazém"}, {"ends_in_s", nullptr}},
         "Em obra: Armazém · 0h 00min"},
        {{{"status", "pronta"}, {"name", "Pátio %d de treino"}}, "Pátio %d de treino"},
        {{{"status", "materiais"}, {"name", "50%d %s"}, {"pct", 7}},
         "Lote: 50%d %s · materiais 7%"},
        {{{"status", "outra"}, {"name", "X"}}, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(LotView::caption_of(LotInfo(c.info)), c.caption);
    }

    // The key is the format text itself, with its %s, %d and %% still in place. The translation
    // must therefore be looked up before the name and the number are filled in.
    write("lang_en.json",
          R"({"texts": {"Lote: %s · materiais %d%%": "Lot: %s · materials %d%%"}})");
    Lang::instance().start();
    Lang::instance().set_language("en", false);
    Json info{{"status", "materiais"}, {"name", "Infirmary"}, {"pct", 40}};
    EXPECT_EQ(LotView::caption_of(LotInfo(info)), "Lot: Infirmary · materials 40%");
}

TEST_F(LotViewTest, TheCaptionSitsAboveTheLotOrAboveTheBuildingsSolidRowsInGoldWhenFinished) {
    struct Case {
        Json info;
        float y;
        bool gold;
    };
    // The lot is 5 tiles high, so 2 solid rows leave 3 rows above them: -14 + 3 * 32 puts the
    // caption at y = 82. Without solid_rows, or while the building is unfinished, it stays 14 px
    // above the lot.
    for (const Case& c : {Case{{{"status", "pronta"}, {"solid_rows", 2}}, -14 + 3 * 32, true},
                          Case{{{"status", "pronta"}}, -14, true},
                          Case{{{"status", "obra"}, {"solid_rows", 2}}, -14, false},
                          Case{{{"status", "materiais"}}, -14, false}}) {
        SCOPED_TRACE(c.info.dump());
        // The rect is in tiles: place (2, 3) and size 4 x 5. The view's position is in pixels, so
        // it becomes (64, 96).
        auto view = LotView::create({2, 3, 4, 5}, LotInfo(c.info));
        EXPECT_EQ(view->position(), Vec2(64, 96));
        EXPECT_EQ(view->z_index(), 1);
        EXPECT_FLOAT_EQ(view->caption_position().y, c.y);
        // Half the lot's width is 64 px. A centred caption starts left of that by half its own
        // width, or exactly there if it has no width, so equality is allowed.
        EXPECT_LE(view->caption_position().x, 4 * 32 / 2.0f);  // centred over 128 px
        EXPECT_EQ(view->caption_color(),
                  c.gold ? LotView::CAPTION_DONE_COLOR : LotView::CAPTION_COLOR);
    }
}

TEST_F(LotViewTest, SiteFencesUseTwoTilePiecesWithALeftHalfAtAnEvenEnd) {
    const auto six = plan(6, 6, "obra");
    for (int y : {0, 5}) {
        SCOPED_TRACE(y);
        auto fence = row(six, y);
        // Earth lies on every tile, fence rows included, so it is taken out to compare the fence
        // alone.
        std::erase_if(fence, [](const Placement& p) { return p.piece == "terra_obra"; });
        EXPECT_EQ(fence, (std::vector<Placement>{at("cerca_h", 0, y), at("cerca_h", 2, y),
                                                 at("cerca_h", 4, y, Fit::LEFT_HALF)}));
    }
    const auto seven = plan(7, 7, "obra");
    auto top = row(seven, 0);
    std::erase_if(top, [](const Placement& p) { return p.piece == "terra_obra"; });
    // At width 7 three whole pieces cover columns 0 to 5 and a side piece closes the row at column
    // 6. At width 6 the third piece is cut to its left half instead.
    EXPECT_EQ(top, (std::vector<Placement>{at("cerca_h", 0, 0), at("cerca_h", 2, 0),
                                           at("cerca_h", 4, 0), at("cerca_v", 6, 0)}));
    // Side fences on the rows between, the whole lot under earth first.
    EXPECT_EQ(of(six, "cerca_v").size(), 2u * 4u);
    // Earth has to come first in the list, since whatever was placed before it would be painted
    // over. The 36 pieces are one for each tile of the 6 x 6 lot.
    EXPECT_EQ(six.front(), at("terra_obra", 0, 0));
    EXPECT_EQ(of(six, "terra_obra").size(), 36u);
}

TEST_F(LotViewTest, OnlyASiteSevenTilesHighGetsBeamsScaffoldAndSand) {
    // Height 6 is the last one without these three pieces and height 7 the first one with them.
    // The lot is 8 wide both times, so only the height differs.
    for (const char* piece : {"vigas", "andaime", "areia"})
        EXPECT_TRUE(of(plan(8, 6, "obra"), piece).empty()) << piece;
    const auto seven = plan(8, 7, "obra");
    EXPECT_EQ(of(seven, "vigas"), std::vector<Placement>{at("vigas", 2, 4)});
    EXPECT_EQ(of(seven, "andaime"), std::vector<Placement>{at("andaime", 2, 3)});
    EXPECT_EQ(of(seven, "areia"), std::vector<Placement>{at("areia", 5, 5)});
    // This piece and the bricks below are checked for their place only; nothing here ties them to
    // the height of the lot.
    EXPECT_EQ(of(seven, "andaime_largo"), std::vector<Placement>{at("andaime_largo", 3, 1)});
    EXPECT_EQ(of(seven, "tijolos"), std::vector<Placement>{at("tijolos", 6, 3)});
}

TEST_F(LotViewTest, FinishedBuildingsHaveTheirDoorCentredOnTheFrontRow) {
    struct Case {
        int w;
        const char* project;
        std::vector<Placement> front;
    };
    // The door starts at (lot width - door width) / 2, rounded down. The one-tile enf_porta in 4
    // tiles starts at 1, the two-tile arm_portao in 5 also at 1, and the two-tile dep_doca in 6 at
    // 2. Wall pieces leave out the columns that the door covers.
    const std::vector<Case> cases{
        {4,
         "enfermaria",
         {at("enf_parede", 0, 4), at("enf_parede", 2, 4), at("enf_janela", 3, 4),
          at("enf_porta", 1, 4)}},
        {5,
         "armazem_ampliado",
         {at("arm_parede", 0, 4), at("arm_parede", 3, 4), at("arm_parede", 4, 4),
          at("arm_portao", 1, 4)}},
        {5,
         "sem_desenho",  // no drawn building of its own: the warehouse
         {at("arm_parede", 0, 4), at("arm_parede", 3, 4), at("arm_parede", 4, 4),
          at("arm_portao", 1, 4)}},
        {6,
         "deposito_mercado",
         {at("dep_parede", 0, 4), at("dep_parede", 1, 4), at("dep_parede", 4, 4),
          at("dep_parede", 5, 4), at("dep_doca", 2, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        // The comparison includes order: the door comes after the walls although its column lies
        // between theirs.
        EXPECT_EQ(row(plan(c.w, 5, "pronta", c.project), 4), c.front);
    }
    // The infirmary's roof takes every tile and carries the cross; the warehouse's roof is
    // two tiles wide with a left half at an odd end.
    const auto inf = plan(4, 5, "pronta", "enfermaria");
    // Four columns by the four rows above the front row. The cross is a piece of its own on top of
    // that count.
    EXPECT_EQ(of(inf, "enf_telhado").size(), 4u * 4u);
    EXPECT_EQ(of(inf, "enf_telhado_cruz"), std::vector<Placement>{at("enf_telhado_cruz", 1, 1)});
    // Pieces start at 0 and 2, and the one at 4 is halved because its right half would stick out
    // past the 5 tiles.
    EXPECT_EQ(row(plan(5, 5, "pronta", "armazem_ampliado"), 0),
              (std::vector<Placement>{at("arm_telhado", 0, 0), at("arm_telhado", 2, 0),
                                      at("arm_telhado", 4, 0, Fit::LEFT_HALF)}));
}

TEST_F(LotViewTest, OtherStagesAndAWholePicture) {
    EXPECT_EQ(plan(6, 4, "materiais"),
              (std::vector<Placement>{at("placa", 3, 2), at("tijolos", 4, 3), at("areia", 2, 3)}));
    // With the whole flag set, one picture named after the project replaces all the single pieces
    // and is fitted to the lot.
    EXPECT_EQ(plan(6, 4, "pronta", "enfermaria", true),
              std::vector<Placement>{at("predio_enfermaria", 0, 0, Fit::WHOLE_LOT)});
    // An unknown status gives an empty layout, with no fallback to another stage.
    EXPECT_TRUE(plan(6, 4, "demolida").empty());
    const auto yard = plan(6, 5, "pronta", "patio_treino");
    // One floor piece for each tile of the 6 x 5 yard.
    EXPECT_EQ(of(yard, "patio_chao").size(), 30u);
    EXPECT_EQ(of(yard, "patio_supino"),
              (std::vector<Placement>{at("patio_supino", 1, 2), at("patio_supino", 3, 3)}));
    // The yard's top fence ends like that of a site of even width, with a left half at column 4.
    EXPECT_EQ(of(yard, "cerca_h").back(), at("cerca_h", 4, 0, Fit::LEFT_HALF));
}

TEST_F(LotViewTest, DrawingSkipsMissingPiecesAndStretchesAWholePicture) {
    // These are the only lot pictures this test writes. The layout for this stage also holds
    // bricks and sand, and those must be skipped without an error or an empty rect.
    picture("client/assets/lots/placa.png", 32, 48);
    picture("client/assets/lots/predio_enfermaria.png", 40, 40);
    auto count = [](LotView& v, DrawKind kind) {
        const auto& cmds = v.commands();
        return std::count_if(cmds.begin(), cmds.end(),
                             [kind](const DrawCommand& c) { return c.kind == kind; });
    };
    // The same size and stage as plan(6, 4, "materiais"), where the sign stands on tile (3, 2).
    // That is pixel (96, 64), the corner checked below.
    auto site = LotView::create({0, 0, 6, 4}, LotInfo(Json{{"status", "materiais"}}));
    EXPECT_EQ(count(*site, DrawKind::TEXTURE_RECT), 1);  // only the sign has a picture
    // The caption is a label of its own, shown like any other text.
    EXPECT_EQ(count(*site, DrawKind::STRING), 0);
    const auto* caption = site->find_child_as<Label>("Caption", false);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), site->caption());
    EXPECT_EQ(caption->position(), site->caption_position());
    const auto& cmds = site->commands();
    auto sign = std::find_if(cmds.begin(), cmds.end(),
                             [](const DrawCommand& c) { return c.kind == DrawKind::TEXTURE_RECT; });
    EXPECT_EQ(sign->rect, Rect2(96, 64, 32, 48));  // its own size, top-left on its tile

    // Nothing here asks for the whole picture; the view has to find predio_enfermaria.png through
    // the id. The 40 px square is then stretched to 6 * 32 by 4 * 32, which is 192 x 128.
    auto done =
        LotView::create({0, 0, 6, 4}, LotInfo(Json{{"status", "pronta"}, {"id", "enfermaria"}}));
    const auto& dc = done->commands();
    ASSERT_EQ(count(*done, DrawKind::TEXTURE_RECT), 1);
    EXPECT_EQ(dc.front().rect, Rect2(0, 0, 192, 128));
}

namespace {

// Holds a small map and the record of saved cells that goes into each swap_ground call. Both
// belong together: the record's keys are cell positions, so a record kept from another map would
// restore the wrong tiles.
class SwapGroundTest : public CityFixture {
  protected:
    // A 10 x 8 map whose ground is all tile (0, 0) and whose lot (3, 3, 3, 2) has its own
    // ground (5, 5) and a wall (6, 6) on its first cell.
    void SetUp() override {
        CityFixture::SetUp();
        build();
    }
    // Also called in the middle of a test to start again from a fresh map and an empty record.
    void build() {
        saved.clear();
        map = zone(10, 8);
        layers(*map, {"ground", "walls"});
        // The whole map is filled first and the lot's six cells are then overwritten, so this
        // order must stay.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                map->layer("ground")->set_cell({x, y}, source, {0, 0});
        for (int y = 3; y < 5; ++y)
            for (int x = 3; x < 6; ++x)
                map->layer("ground")->set_cell({x, y}, source, {5, 5});
        // Alternative 1 differs from the default 0, so a save or restore that loses the
        // alternative is noticed.
        map->layer("walls")->set_cell({3, 3}, source, {6, 6}, 1);
    }
    // The four numbers are source, atlas x, atlas y and alternative, the same order that tile()
    // builds. A source of -1 means an empty cell.
    std::array<int, 4> ground(Vec2i c) const { return cell(*map, "ground", c); }
    std::array<int, 4> walls(Vec2i c) const { return cell(*map, "walls", c); }
    std::array<int, 4> tile(int ax, int ay, int alt = 0) const { return {source, ax, ay, alt}; }

    const Rect2i LOT{3, 3, 3, 2};
    std::shared_ptr<ZoneMap> map;
    LotView::SavedCells saved;
};

}  // namespace

TEST_F(SwapGroundTest, FinishedTwiceThenNotFinishedEndsWithTheMapsOwnTiles) {
    // Each ring cell holds (0, 0), so that tile becomes the fill. The wall on the lot is cleared
    // in the same call.
    LotView::swap_ground(*map, LOT, true, saved);
    for (int y = 3; y < 5; ++y)
        for (int x = 3; x < 6; ++x) {
            EXPECT_EQ(ground({x, y}), tile(0, 0));
            EXPECT_EQ(walls({x, y})[0], -1);
        }
    // Six cells on two layers. Empty cells are saved too, which is why there are 12 entries and
    // not 7.
    EXPECT_EQ(saved.size(), 12u);
    EXPECT_EQ(saved.at("ground:3,3").atlas, Vec2i(5, 5));
    EXPECT_EQ(saved.at("walls:3,3").alternative, 1);
    // The -1 records that this cell had no wall, so the way back can leave it empty and not just
    // skip it.
    EXPECT_EQ(saved.at("walls:4,3").source, -1);

    LotView::swap_ground(*map, LOT, true, saved);  // the fill is not saved over the map's own
    EXPECT_EQ(saved.at("ground:4,4").atlas, Vec2i(5, 5));
    // The lot's own ground must return here, after two finished calls. Had the second call saved
    // again, the record would hold the fill (0, 0) and the original tiles would be lost.
    LotView::swap_ground(*map, LOT, false, saved);
    for (int y = 3; y < 5; ++y)
        for (int x = 3; x < 6; ++x)
            EXPECT_EQ(ground({x, y}), tile(5, 5));
    EXPECT_EQ(walls({3, 3}), tile(6, 6, 1));
    EXPECT_EQ(walls({4, 3})[0], -1);
    EXPECT_EQ(ground({2, 2}), tile(0, 0));  // the ring is never changed
}

TEST_F(SwapGroundTest, TheFillIsTheRingsMostCommonGroundTileAndTiesGoToTheFirstMet) {
    // The ring in order: (2..6, 2) and (2..6, 5) in turns, then (2, 3), (6, 3), (2, 4), (6, 4).
    struct Case {
        const char* name;
        std::vector<std::pair<Vec2i, Vec2i>> ring;  // cell -> atlas, the rest stays (0, 0)
        std::array<int, 4> fill;
    };
    // Five cells of the top row and two on the left side make 7 of 14, a tie with (0, 0). Cell (2,
    // 2) is met first and holds (1, 0), so (1, 0) wins.
    std::vector<std::pair<Vec2i, Vec2i>> half;  // 7 of 14 ring cells: (1, 0) first
    for (int x = 2; x <= 6; ++x)
        half.push_back({{x, 2}, {1, 0}});
    half.push_back({{2, 3}, {1, 0}});
    half.push_back({{2, 4}, {1, 0}});
    auto later = half;
    later[0].first = {6, 5};  // (2, 2) keeps (0, 0), met first
    // An eighth cell breaks the tie, 8 against 6.
    auto more = half;
    more.push_back({{6, 4}, {1, 0}});
    const std::vector<Case> cases{
        {"tie, (1, 0) met first", half, {0, 1, 0, 0}},
        {"tie, (0, 0) met first", later, {0, 0, 0, 0}},
        {"(1, 0) more often", more, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has changed both the map and the record, so each case needs new ones.
        build();
        for (auto [cell_at, atlas] : c.ring)
            map->layer("ground")->set_cell(cell_at, source, atlas);
        LotView::swap_ground(*map, LOT, true, saved);
        // Both a cell without a wall and the one that had a wall must get the fill.
        EXPECT_EQ(ground({4, 4}), tile(c.fill[1], c.fill[2]));
        EXPECT_EQ(ground({3, 3}), tile(c.fill[1], c.fill[2]));
    }
}

TEST_F(SwapGroundTest, NoGroundAroundOrAMissingLayerChangesNothing) {
    // Erases just the 14 cells of the ring. The lot keeps its ground, but there is no tile left to
    // take as the fill.
    for (int x = 2; x <= 6; ++x)
        for (int y = 2; y <= 5; ++y)
            if (x == 2 || x == 6 || y == 2 || y == 5) map->layer("ground")->erase_cell({x, y});
    LotView::swap_ground(*map, LOT, true, saved);
    // Nothing may be saved or cleared before a fill is found; otherwise the lot would lose its
    // wall without getting new ground.
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(ground({4, 4}), tile(5, 5));
    EXPECT_EQ(walls({3, 3}), tile(6, 6, 1));

    auto bare = zone(10, 8);
    layers(*bare, {"ground"});
    LotView::swap_ground(*bare, LOT, true, saved);
    EXPECT_TRUE(saved.empty());
}

TEST_F(SwapGroundTest, NotFinishedLeavesCellsWithoutASavedKeyAlone) {
    // Written by hand, with no finished call before it. The tile (9, 7) differs from what the map
    // holds there, so the check shows that the record decides and not the map.
    saved["ground:3,3"] = {source, {9, 7}, 0};
    // A saved source of -1 makes the restore erase the wall that stands there now.
    saved["walls:3,3"] = {-1, {}, 0};
    LotView::swap_ground(*map, LOT, false, saved);
    EXPECT_EQ(ground({3, 3}), tile(9, 7));
    EXPECT_EQ(walls({3, 3})[0], -1);
    // No key exists for this cell, so it keeps its tile and is not treated as saved empty.
    EXPECT_EQ(ground({4, 3}), tile(5, 5));
    EXPECT_TRUE(tiles->has_tile(source, {9, 7}));  // made before the cell used it
}
