// The player's markers on the zone map: the list the server keeps, the side list, marking mode,
// the edit dialog's calls and its failure line, pins picked by taps, and marker colours.
#include <gtest/gtest.h>

#include "client/core/game_data.h"
#include "client/scenes/world/zone_map_panel.h"
#include "engine/render/draw_command.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_flat.h"
#include "tests/client/scenes/world/map_panel_fixture.h"

namespace {

constexpr const char* TWO_MARKERS =
    R"({"ok":true,"markers":[{"id":1,"x":50,"y":40,"text":"Sucata","color":1},)"
    R"({"id":2,"x":50,"y":40,"text":"Poço","color":9}]})";

class ZoneMapMarkers : public MapPanelTest {
  protected:
    void SetUp() override {
        MapPanelTest::SetUp();
        sign_in();
        serve("world_map", R"({"ok":true,"current_zone":"mata","discovered":[]})");
    }
    ZoneMapPanel* open(const std::string& markers) {
        serve("map_markers_get", markers);
        auto map = zone("mata", 200, 120);
        ZoneMapPanel* p = ZoneMapPanel::open(host, map, nullptr, {50, 40});
        EXPECT_TRUE(until([&] { return !bodies("map_markers_get").empty(); }));
        NetServerTest::settle();
        frames();
        return p;
    }
    static std::string heading(ZoneMapPanel* p) {
        for (const std::string& s : UiTester::texts(p->side_list()))
            return s;
        return "";
    }
    static Vec2 tile_centre(ZoneMapPanel* p, Vec2i t) {
        return p->canvas()->screen_rect().position + p->to_canvas({t.x + 0.5f, t.y + 0.5f});
    }
    static std::vector<Color> polygon_colors(ZoneMapPanel* p) {
        std::vector<Color> out;
        auto* marks = dynamic_cast<CanvasItem*>(p->canvas()->find_child("MapMarks", false));
        if (!marks) return out;
        for (const DrawCommand& c : marks->commands())
            if (c.kind == DrawKind::POLYGON) out.push_back(c.color);
        return out;
    }
    static std::string dialog_heading(ZoneMapPanel* p) {
        Control* d = p->marker_dialog();
        if (!d) return "";
        const auto texts = UiTester::texts(d);
        return texts.empty() ? "" : texts.front();
    }
    static Color colour(const char* hex) { return Color::from_hex(hex); }
};

}  // namespace

TEST_F(ZoneMapMarkers, TheSideListHeadsTheServersListAndShowsAHintWhenEmpty) {
    ZoneMapPanel* p = open(R"({"ok":true})");
    EXPECT_FALSE(p->side_list()->is_visible());
    ASSERT_TRUE(UiTester::click(button("Marcadores", p)));
    EXPECT_TRUE(p->side_list()->is_visible());
    EXPECT_EQ(heading(p), TextFormat::fill(t("Marcadores (%d/%d)"), 0, 50));
    EXPECT_TRUE(UiTester::find_by_text("Nenhum ainda. Toque em Marcar e depois no lugar do mapa.",
                                       p->side_list()));
    ASSERT_EQ(bodies("map_markers_get").size(), 1u);
    EXPECT_EQ(bodies("map_markers_get")[0], (Json{{"zone_id", "mata"}}));
}

TEST_F(ZoneMapMarkers, ARowJumpsToItsMarkerAndPinsShowInTheFogInTheirColours) {
    ZoneMapPanel* p = open(TWO_MARKERS);
    ASSERT_TRUE(UiTester::click(button("Marcadores", p)));
    EXPECT_EQ(heading(p), TextFormat::fill(t("Marcadores (%d/%d)"), 2, 50));
    ASSERT_EQ(p->markers().size(), 2u);
    // The second marker's colour lies past the end of the list: it takes the final colour.
    const Json& colors = GameData::instance().world["map_markers"]["colors"];
    const Color last = Color::from_hex(colors.back().get<std::string>());
    const Color second = Color::from_hex(colors[1].get<std::string>());
    Button* row = button("Poço", p->side_list());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->theme_color("font_color"), last.lightened(0.2f));
    EXPECT_EQ(button("Sucata", p->side_list())->theme_color("font_color"), second.lightened(0.2f));
    frames(1);
    draw(p);
    const auto polys = polygon_colors(p);
    EXPECT_NE(std::find(polys.begin(), polys.end(), last), polys.end());
    EXPECT_NE(std::find(polys.begin(), polys.end(), second), polys.end());

    // Zoomed out, a row brings the marker to the middle at 8 px per tile at least.
    while (p->scale() > p->min_scale())
        ASSERT_TRUE(UiTester::click(named("ZoomOut", p)));
    ASSERT_TRUE(UiTester::click(row));
    EXPECT_GE(p->scale(), 8.0f);
    EXPECT_TRUE(p->side_list()->is_visible());
    // Centred on the marker's tile, then clamped like any view.
    const Vec2 half = p->canvas()->size() / (2 * p->scale());
    auto axis = [](float c, float h, float size) {
        return 2 * h >= size ? size / 2 : std::clamp(c, h, size - h);
    };
    EXPECT_FLOAT_EQ(p->center().x, axis(50.5f, half.x, 200));
    EXPECT_FLOAT_EQ(p->center().y, axis(40.5f, half.y, 120));
}

TEST_F(ZoneMapMarkers, MarkingModeOpensANewMarkerOnAnyTileAndEndsWithTheTap) {
    ZoneMapPanel* p = open(R"({"ok":true,"markers":[]})");
    ASSERT_TRUE(UiTester::click(button("Marcar", p)));
    EXPECT_TRUE(p->marking());
    UiTester::click_at(tile_centre(p, {56, 42}));
    frames();
    EXPECT_FALSE(p->marking());
    ASSERT_TRUE(p->marker_dialog());
    EXPECT_EQ(dialog_heading(p), "Novo marcador");
    EXPECT_FALSE(button("Apagar", p->marker_dialog()));
    EXPECT_FALSE(p->is_queued_for_deletion());  // no walking tap
    ASSERT_TRUE(UiTester::click(button("Cancelar", p->marker_dialog())));
    frames();
    EXPECT_FALSE(p->marker_dialog());
    EXPECT_FALSE(p->marking());
    EXPECT_TRUE(bodies("map_marker_save").empty());
}

TEST_F(ZoneMapMarkers, SavingSendsTheMarkerAndARefusalStaysOpenWithItsText) {
    ZoneMapPanel* p = open(R"({"ok":true,"markers":[]})");
    server->on_rpc("map_marker_save", [](const StandinServer::RpcCall& call) {
        auto body = JsonIo::parse_object(call.payload).value_or(Json());
        if (jstr(body, "text") == "demais")
            return StandinServer::Reply::ok(R"({"ok":false,"error":"Limite de marcadores"})");
        return StandinServer::Reply::ok(
            R"({"ok":true,"markers":[{"id":4,"x":56,"y":42,"text":"Água","color":2}]})");
    });
    ASSERT_TRUE(UiTester::click(button("Marcar", p)));
    UiTester::click_at(tile_centre(p, {56, 42}));
    frames();
    ASSERT_TRUE(p->marker_dialog());
    auto* field = dynamic_cast<LineEdit*>(UiTester::find_by_name("MarkerText", p));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->has_focus());
    UiTester::type_text(field, "demais");
    UiTester::press_key(static_cast<Key>('m'));  // a letter typed, not the map key
    EXPECT_FALSE(p->is_queued_for_deletion());
    ASSERT_TRUE(UiTester::click(button("Salvar", p->marker_dialog())));
    ASSERT_TRUE(until([&] { return !bodies("map_marker_save").empty(); }));
    NetServerTest::settle();
    frames();
    ASSERT_TRUE(p->marker_dialog());
    EXPECT_TRUE(has_text(p->marker_dialog(), "Limite de marcadores"));
    EXPECT_EQ(field->text(), "demais");
    EXPECT_EQ(bodies("map_marker_save")[0],
              (Json{{"zone_id", "mata"}, {"x", 56}, {"y", 42}, {"text", "demais"}, {"color", 0}}));

    field->set_text("Água");
    // The third swatch, then Enter in the field saves.
    ASSERT_TRUE(UiTester::click(
        dynamic_cast<Button*>(UiTester::find_by_name("Swatch2", p->marker_dialog()))));
    UiTester::click(field);
    UiTester::press_key(Key::ENTER);
    ASSERT_TRUE(until([&] { return p->markers().size() == 1; }));
    frames();
    EXPECT_FALSE(p->marker_dialog());
    EXPECT_EQ(jint(bodies("map_marker_save")[1], "color"), 2);
    EXPECT_EQ(jstr(bodies("map_marker_save")[1], "text"), "Água");
}

TEST_F(ZoneMapMarkers, ATapNearTwoPinsEditsTheEarlierAndKeepsAnUnknownColourIndex) {
    ZoneMapPanel* p = open(TWO_MARKERS);
    server->on_rpc("map_marker_delete", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok":true,"markers":[]})");
    });
    // 10 px from both tips.
    UiTester::click_at(tile_centre(p, {50, 40}) + Vec2{6, 8});
    frames();
    ASSERT_TRUE(p->marker_dialog());
    EXPECT_EQ(dialog_heading(p), "Editar marcador");
    auto* field = dynamic_cast<LineEdit*>(UiTester::find_by_name("MarkerText", p));
    EXPECT_EQ(field->text(), "Sucata");
    ASSERT_TRUE(UiTester::click(button("Apagar", p->marker_dialog())));
    ASSERT_TRUE(until([&] { return p->markers().empty(); }));
    frames();
    EXPECT_FALSE(p->marker_dialog());
    EXPECT_EQ(bodies("map_marker_delete")[0], (Json{{"zone_id", "mata"}, {"id", 1}}));
    EXPECT_FALSE(p->is_queued_for_deletion());
}

TEST_F(ZoneMapMarkers, AColourPastTheEndMarksNoSwatchAndIsSentUnchanged) {
    ZoneMapPanel* p =
        open(R"({"ok":true,"markers":[{"id":2,"x":50,"y":40,"text":"Poço","color":9}]})");
    serve("map_marker_save", R"({"ok":true,"markers":[]})");
    UiTester::click_at(tile_centre(p, {50, 40}));
    frames();
    ASSERT_TRUE(p->marker_dialog());
    auto* swatch = dynamic_cast<Button*>(UiTester::find_by_name("Swatch0", p->marker_dialog()));
    ASSERT_TRUE(swatch);
    auto* look = dynamic_cast<const StyleBoxFlat*>(&swatch->theme_stylebox("normal"));
    ASSERT_TRUE(look);
    EXPECT_EQ(look->border_color(), ZoneMapPanel::INK);
    ASSERT_TRUE(UiTester::click(button("Salvar", p->marker_dialog())));
    ASSERT_TRUE(until([&] { return !bodies("map_marker_save").empty(); }));
    EXPECT_EQ(
        bodies("map_marker_save")[0],
        (Json{
            {"zone_id", "mata"}, {"x", 50}, {"y", 40}, {"text", "Poço"}, {"color", 9}, {"id", 2}}));
}

TEST_F(ZoneMapMarkers, WithoutColoursInTheDataPinsAreGoldAndTheDialogHasNoSwatch) {
    GameData::instance().world["map_markers"] = Json::object();
    ZoneMapPanel* p =
        open(R"({"ok":true,"markers":[{"id":3,"x":52,"y":41,"text":"Aqui","color":4}]})");
    frames(1);
    draw(p);
    const auto polys = polygon_colors(p);
    EXPECT_NE(std::find(polys.begin(), polys.end(), UiKit::GOLD), polys.end());
    ASSERT_TRUE(UiTester::click(button("Marcar", p)));
    UiTester::click_at(tile_centre(p, {53, 43}));
    frames();
    ASSERT_TRUE(p->marker_dialog());
    EXPECT_FALSE(UiTester::find_by_name("Swatch0", p->marker_dialog()));
    serve("map_marker_save", R"({"ok":true,"markers":[]})");
    ASSERT_TRUE(UiTester::click(button("Salvar", p->marker_dialog())));
    ASSERT_TRUE(until([&] { return !bodies("map_marker_save").empty(); }));
    EXPECT_EQ(jint(bodies("map_marker_save")[0], "color"), 0);
}
