// The stand-in's map calls as the world screen makes them: the zones a character entered, its
// explored cells, its markers, the whole-map switch, and what a hostile body cannot make it
// keep.
#include "tools/standin_server/local_maps.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/io/json.h"
#include "tests/support/standin_fixture.h"

namespace {

// Drives the map calls over a real client session: SetUp installs the maps on the fixture's server
// and signs in, then each test sends named calls through call and reads the JSON that comes back.
// The character is not a stored one. The lookup given to install builds its record from the zone
// member, so a test moves the character by assigning zone between two calls.
class LocalMapsTest : public StandinFixture {
  protected:
    void SetUp() override {
        // The lookup captures this and reads zone each time it runs, so later assignments count
        // without a new install. The id "c-1" is the key under which maps.bits finds the saved
        // cells.
        maps.install(*server, [this](const std::string&) -> std::optional<Json> {
            if (zone.empty()) return std::nullopt;
            return Json{{"id", "c-1"}, {"zone_id", zone}};
        });
        auto r = finish(client.authenticate_device("device-0000000001", true));
        ASSERT_TRUE(r.ok());
        session = *r.value;
    }
    Json call(const std::string& id, const Json& body = Json::object()) {
        auto r = finish(client.rpc(session, id, JsonIo::dump(body)));
        EXPECT_TRUE(r.ok()) << id << ": " << r.error.message;
        if (!r.ok()) return Json::object();
        return JsonIo::parse_object(*r.value).value_or(Json::object());
    }

    LocalMaps maps;
    std::string zone = "cidade";
    GameClient client{client_config()};
    Session session;
};

}  // namespace

TEST_F(LocalMapsTest, TheWorldMapListsTheZonesEnteredWithTheirExploredCells) {
    Json reply = call("world_map");
    EXPECT_TRUE(jbool(reply, "ok"));
    EXPECT_FALSE(jbool(reply, "gm"));
    EXPECT_EQ(jstr(reply, "current_zone"), "cidade");
    EXPECT_EQ(reply["discovered"], Json::array({"cidade"}));
    EXPECT_TRUE(jobj(reply, "fog").empty());

    // The bits come back as they were saved, and the fog carries the zone's size from its map.
    EXPECT_EQ(jstr(call("explored_get", {{"zone_id", "cidade"}}), "bits"), "");
    // The saved string is four characters for a zone of 64 by 48 cells, so the reads below also
    // show that a short one comes back without padding.
    EXPECT_TRUE(jbool(call("explored_save", {{"zone_id", "cidade"}, {"bits", "0f00"}}), "ok"));
    EXPECT_EQ(jstr(call("explored_get", {{"zone_id", "cidade"}}), "bits"), "0f00");
    // Reads the store directly, past the calls, to show that the cells are kept by character id
    // and zone.
    EXPECT_EQ(maps.bits("c-1", "cidade"), "0f00");

    // Moves the character; the next world_map call is what adds the new zone to the discovered
    // list.
    zone = "floresta_negra";
    reply = call("world_map");
    EXPECT_EQ(jstr(reply, "current_zone"), "floresta_negra");
    // Zones stay in the order of entry, the first one included after the character has left it.
    EXPECT_EQ(reply["discovered"], Json::array({"cidade", "floresta_negra"}));
    const Json& fog = jobj(jobj(reply, "fog"), "cidade");
    EXPECT_EQ(jint(fog, "w"), 64);
    EXPECT_EQ(jint(fog, "h"), 48);
    EXPECT_EQ(jstr(fog, "bits"), "0f00");
}

TEST_F(LocalMapsTest, TheGameMasterSwitchOpensTheWholeMap) {
    EXPECT_FALSE(jbool(call("world_map"), "gm"));
    // The switch is thrown after install and takes effect on the very next call.
    maps.set_game_master(true);
    EXPECT_TRUE(jbool(call("world_map"), "gm"));
}

TEST_F(LocalMapsTest, MarkersArePlacedEditedAndDeletedPerZone) {
    // With no id in the body the call creates a marker, and the text loses its outer spaces.
    Json r = call("map_marker_save",
                  {{"zone_id", "cidade"}, {"x", 3}, {"y", 4}, {"text", "  Casa  "}, {"color", 2}});
    ASSERT_TRUE(jbool(r, "ok"));
    ASSERT_EQ(jarr(r, "markers").size(), 1u);
    // A copy, because r is assigned again below while the id taken from this marker is still
    // needed.
    const Json first = r["markers"][0];
    EXPECT_EQ(jstr(first, "text"), "Casa");
    EXPECT_EQ(jint(first, "color"), 2);
    const int64_t id = jint(first, "id");

    // With a known id the same call edits in place: the list keeps its one marker, with the new
    // cell, text and colour.
    r = call(
        "map_marker_save",
        {{"zone_id", "cidade"}, {"id", id}, {"x", 5}, {"y", 6}, {"text", "Mina"}, {"color", 99}});
    ASSERT_TRUE(jbool(r, "ok"));
    ASSERT_EQ(jarr(r, "markers").size(), 1u);
    EXPECT_EQ(jint(r["markers"][0], "x"), 5);
    EXPECT_EQ(jint(r["markers"][0], "color"), 4) << "an unknown colour is the last one";
    // The marker belongs to one zone, so another zone's list is still empty.
    EXPECT_TRUE(jarr(call("map_markers_get", {{"zone_id", "vila_serra"}}), "markers").empty());

    // The reply to a deletion carries the markers that remain, so no second read is needed.
    r = call("map_marker_delete", {{"zone_id", "cidade"}, {"id", id}});
    EXPECT_TRUE(jbool(r, "ok"));
    EXPECT_TRUE(jarr(r, "markers").empty());
}

TEST_F(LocalMapsTest, WhatABodyCannotMakeTheStandInKeep) {
    struct Case {
        const char* id;
        Json body;
        const char* error;
    };
    // One character over the limit of 40, so the cut is visible in the stored length.
    const std::string long_text(41, 'a');
    for (const Case& c : {
             // Each case breaks one rule: a zone id with a path in it, a digit that is not
             // hexadecimal, an odd number of digits, a column past the last (a width of 64 allows
             // x from 0 to 63), a text that is empty once trimmed, an id that was never given out,
             // and a zone id of 65 characters.
             Case{"explored_get", {{"zone_id", "../x"}}, "Zona inválida."},
             Case{"explored_save", {{"zone_id", "cidade"}, {"bits", "0g"}}, "Células inválidas."},
             Case{"explored_save", {{"zone_id", "cidade"}, {"bits", "abc"}}, "Células inválidas."},
             Case{"map_marker_save",
                  {{"zone_id", "cidade"}, {"x", 64}, {"y", 0}, {"text", "a"}},
                  "Posição fora do mapa."},
             Case{"map_marker_save",
                  {{"zone_id", "cidade"}, {"x", 1}, {"y", 1}, {"text", "   "}},
                  "Escreva um nome para o marcador."},
             Case{"map_marker_save",
                  {{"zone_id", "cidade"}, {"id", 77}, {"x", 1}, {"y", 1}, {"text", "a"}},
                  "Marcador não encontrado."},
             Case{"map_markers_get", {{"zone_id", std::string(65, 'z')}}, "Zona inválida."},
         }) {
        SCOPED_TRACE(c.body.dump());
        const Json r = call(c.id, c.body);
        EXPECT_FALSE(jbool(r, "ok"));
        EXPECT_EQ(jstr(r, "error"), c.error);
    }
    // A long text is cut to the rule's length; the fifty-first marker is refused.
    Json r =
        call("map_marker_save", {{"zone_id", "cidade"}, {"x", 1}, {"y", 1}, {"text", long_text}});
    // Index 0 is the long marker only because none of the refused saves above left one behind.
    EXPECT_EQ(jstr(r["markers"][0], "text").size(), 40u);
    // Starts at 1 because the long marker already counts: 1 + 49 = 50, the limit.
    for (int i = 1; i < 50; ++i)
        call("map_marker_save", {{"zone_id", "cidade"}, {"x", 1}, {"y", 1}, {"text", "m"}});
    r = call("map_marker_save", {{"zone_id", "cidade"}, {"x", 1}, {"y", 1}, {"text", "m"}});
    EXPECT_FALSE(jbool(r, "ok"));
    EXPECT_EQ(jstr(r, "error"), "Limite de marcadores atingido.");
    // The refused marker was not added, and none was dropped to make room for it.
    EXPECT_EQ(jarr(call("map_markers_get", {{"zone_id", "cidade"}}), "markers").size(), 50u);
    // A character whose record names a zone that is no file name stands in the default one.
    zone = "../../etc";
    EXPECT_EQ(jstr(call("world_map"), "current_zone"), LocalMaps::DEFAULT_ZONE);
}
