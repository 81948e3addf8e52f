// The world screen's entry against the stand-in's local world over loopback: the character
// fetched, the notices that came before it, the loading cover lifted after the welcome, the
// retries of a lost link and the fresh screen of a zone transfer.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "client/core/text_format.h"
#include "client/scenes/screens.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scripts/exploration.h"
#include "client/scripts/tower_door.h"
#include "client/scripts/zone_map.h"
#include "engine/io/vfs.h"
#include "engine/io/zip_pack.h"
#include "tests/support/zip_writer.h"
#include "client/ui/notify_feed.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "tests/client/core/net_server_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tools/standin_server/local_world.h"

namespace {

class WorldEntry : public NetServerTest {
  protected:
    void SetUp() override {
        NetServerTest::SetUp();
        UiRoot::instance().set_screen_size({640, 360});
        server->set_canned_reply("inventory_get", R"({"ok":true,"items":[]})");
        local.install(*server);
        // The local world's welcome, refusing while refusals are left.
        server->on_join(
            [this](const StandinServer::JoinRequest& join) -> std::optional<std::string> {
                if (refusals.load() > 0) {
                    --refusals;
                    return std::string("Zona cheia");
                }
                return local.welcome(*server, join);
            });

        ScreenRegistry::instance().clear();
        stubs.install();
        Screens::install();
        // The world's own entry, with its loads counted.
        const ScreenRegistry::Entry real = *ScreenRegistry::instance().find(Account::WORLD_SCENE);
        ScreenRegistry::instance().add(std::string(Account::WORLD_SCENE),
                                       {real.build, [this, load = real.load] {
                                            ++loads;
                                            return load();
                                        }});
        account = &Account::instance();
        // A new character stands in the city's outskirts; with the range starting at its level
        // no danger line joins the notices these tests count.
        saved_levels = GameData::instance().area_levels;
        GameData::instance().area_levels["arredores"] = Json::array({1, 10});

        // Connected before any screen, so these run ahead of the screen's own handlers.
        net->status_changed.connect([this](std::string word) {
            if (word == "conectando…") {
                attempts.push_back(Clock::ticks_ms());
                line_at_attempt.push_back(world() ? world()->net_line()->text() : "");
            }
            if (word == "desconectado") lost_at = Clock::ticks_ms();
            busy = word == "conectando…";
        });
        net->players_changed.connect([this](const std::vector<Net::Record>&) {
            if (!net->my_session_id().empty()) welcomes.push_back(Clock::ticks_ms());
        });
    }
    void TearDown() override {
        GameData::instance().area_levels = saved_levels;
        Account::reset();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        ScreenRegistry::instance().clear();
        NetServerTest::TearDown();
    }

    World* world() const { return dynamic_cast<World*>(account->current_screen()); }
    int64_t op(std::string_view name) const { return GameData::instance().opcode(name); }
    std::string retry_text(int64_t seconds) const {
        return TextFormat::fill(Lang::instance().t("Conexão perdida. Tentando de novo em %d s…"),
                                seconds);
    }

    // A guest with a fresh character on its way into the world, as the city choice sends it.
    void go_to_world() {
        sign_in();
        account->draft["name"] = "Ana";
        ASSERT_TRUE(jbool(await(account->create_in_city("porto")), "ok"));
        // Emptied, so that the screen's own fetch shows.
        account->character = Json::object();
        account->show_loading();
        account->go(std::string(Account::WORLD_SCENE));
    }
    // Runs until the screen stands in the zone with its own player welcomed.
    void until_in_zone(size_t welcome_count = 1) {
        ASSERT_TRUE(loop.run_until_real([&] {
            return world() && welcomes.size() >= welcome_count && net->status == "conectado";
        }));
    }
    // Frames of `frame_ms` on the manual clock; while an attempt is out, real time only.
    void drive_until(const std::function<bool()>& done, int64_t max_ms = 60000) {
        const int64_t until = Clock::ticks_ms() + max_ms;
        while (!done() && Clock::ticks_ms() < until) {
            if (busy) {
                ASSERT_TRUE(loop.run_until_real([&] { return !busy; }));
            } else {
                loop.frame(50);
            }
        }
        ASSERT_TRUE(done());
    }

    LocalWorld local;
    ScreenStubs stubs;
    Account* account = nullptr;
    std::atomic<int> refusals{0};
    int loads = 0;
    bool busy = false;
    int64_t lost_at = -1;
    std::vector<int64_t> attempts;
    std::vector<std::string> line_at_attempt;
    std::vector<int64_t> welcomes;
    Json saved_levels;
};

}  // namespace

TEST_F(WorldEntry, TheEntryStoresTheCharacterShowsEarlierNoticesOnceAndLiftsTheCover) {
    net->pending_system = Json::array({Json{{"ok", true}, {"text", "Bem-vindo de volta."}},
                                       Json{{"ok", false}, {"text", "Linha 1\r\nLinha 2"}}});
    go_to_world();
    until_in_zone();
    World* w = world();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(jstr(account->character, "name"), "Ana");
    EXPECT_EQ(jstr(account->character, "zone_id"), LocalWorld::ZONE_ID);
    EXPECT_GE(server->rpc_count("get_character"), 1);

    NotifyFeed* feed = w->notify_feed();
    ASSERT_EQ(feed->line_count(), 3u);
    EXPECT_EQ(feed->line_text(0), "» Bem-vindo de volta.");
    EXPECT_EQ(feed->line_color(0), UiKit::GREEN);
    EXPECT_EQ(feed->line_text(1), "» Linha 1");
    EXPECT_EQ(feed->line_text(2), "» Linha 2");
    EXPECT_EQ(feed->line_color(2), UiKit::RED);
    EXPECT_TRUE(net->pending_system.empty());
    // The notices reach this screen's feed through the kit as well.
    UiKit::tell_color("Teste", UiKit::GOLD);
    EXPECT_EQ(feed->line_count(), 4u);

    // The cover stays 600 ms past the welcome with the own player, then goes.
    ASSERT_EQ(welcomes.size(), 1u);
    const int64_t welcomed = welcomes[0];
    while (Clock::ticks_ms() < welcomed + 590) {
        ASSERT_TRUE(account->is_loading()) << Clock::ticks_ms() - welcomed;
        loop.frame(10);
    }
    EXPECT_TRUE(account->is_loading());
    ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 100, 10));
    EXPECT_GE(Clock::ticks_ms() - welcomed, World::LOADING_SETTLE_MS);
    EXPECT_LE(Clock::ticks_ms() - welcomed, World::LOADING_SETTLE_MS + 10);
    // Connected: the connection line is out of the way.
    EXPECT_FALSE(w->net_line()->is_visible());
}

TEST_F(WorldEntry, ALostLinkIsRetriedAfter2_4_8_10_10SecondsAndThenAfter2Again) {
    go_to_world();
    until_in_zone();
    World* w = world();
    attempts.clear();
    line_at_attempt.clear();

    refusals = 4;
    server->drop_sockets();
    ASSERT_TRUE(loop.run_until_real([&] { return lost_at >= 0; }));
    EXPECT_TRUE(w->reconnecting());
    EXPECT_EQ(w->net_line()->text(), retry_text(2));
    EXPECT_TRUE(w->net_line()->is_visible());

    drive_until([&] { return attempts.size() == 5 && !busy; });
    EXPECT_EQ(net->status, "conectado");
    const std::vector<int64_t> waits{2, 4, 8, 10, 10};
    int64_t before = lost_at;
    for (size_t k = 0; k < waits.size(); ++k) {
        SCOPED_TRACE(k);
        // The clock stands still while an attempt is out, so each gap is the wait alone.
        EXPECT_GE(attempts[k] - before, waits[k] * 1000);
        EXPECT_LT(attempts[k] - before, waits[k] * 1000 + 50);
        EXPECT_EQ(line_at_attempt[k], retry_text(waits[k]));
        before = attempts[k];
    }
    EXPECT_FALSE(w->reconnecting());
    EXPECT_EQ(w->reconnect_delay(), World::RECONNECT_FIRST_S);
    EXPECT_EQ(world(), w);  // the same screen throughout

    // The next loss starts over at 2 s.
    lost_at = -1;
    server->drop_sockets();
    ASSERT_TRUE(loop.run_until_real([&] { return lost_at >= 0; }));
    drive_until([&] { return attempts.size() == 6 && !busy; });
    EXPECT_GE(attempts[5] - lost_at, 2000);
    EXPECT_LT(attempts[5] - lost_at, 2050);
    EXPECT_EQ(line_at_attempt[5], retry_text(2));
    EXPECT_EQ(net->status, "conectado");
    EXPECT_FALSE(w->reconnecting());
}

TEST_F(WorldEntry, AZoneTransferBuildsAFreshScreenFromTheKeptResource) {
    go_to_world();
    until_in_zone();
    ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 1000, 10));
    World* first = world();
    const auto first_life = first->lifetime().watch();

    // A notice while in the zone shows at once, on this screen only.
    const std::string notice = "Mercado aberto.";
    server->push_match_data(local.zone_match_id(), op("SYSTEM"),
                            JsonIo::dump(Json{{"ok", true}, {"text", notice}}));
    ASSERT_TRUE(loop.run_until_real([&] { return first->notify_feed()->line_count() == 1; }));
    EXPECT_EQ(first->notify_feed()->line_text(0), "» " + Lang::instance().server(notice));
    EXPECT_TRUE(net->pending_system.empty());
    const int64_t fetches = server->rpc_count("get_character");

    server->push_match_data(local.zone_match_id(), op("ZONE_TRANSFER"), R"({"zone_id":"deserto"})");
    ASSERT_TRUE(loop.run_until_real([&] { return account->is_loading(); }));
    until_in_zone(2);
    World* second = world();
    EXPECT_TRUE(first_life.expired());
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(loads, 1);  // the kept resource, not a new load
    EXPECT_GT(server->rpc_count("get_character"), fetches);
    EXPECT_EQ(second->notify_feed()->line_count(), 0u);
    ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 1000, 10));
}

TEST_F(WorldEntry, TheServersTransferMovesThePlayerIntoTheOtherZonesMatch) {
    go_to_world();
    until_in_zone();
    ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 1000, 10));
    ASSERT_EQ(net->match_id, local.zone_match_id());
    StandinServer::Presence me;
    me.user_id = net->session->user_id();
    me.session_id = net->my_session_id();
    // An unknown zone, or a session that is not in the match, changes nothing.
    EXPECT_FALSE(local.transfer(*server, local.zone_match_id(), me, "atlantida"));
    StandinServer::Presence stranger = me;
    stranger.session_id = "someone-else";
    EXPECT_FALSE(local.transfer(*server, local.zone_match_id(), stranger, "vila_serra"));
    loop.run_for(200, 10);
    EXPECT_FALSE(account->is_loading());

    ASSERT_TRUE(local.transfer(*server, local.zone_match_id(), me, "vila_serra"));
    ASSERT_TRUE(loop.run_until_real([&] { return account->is_loading(); }));
    until_in_zone(2);
    ASSERT_TRUE(loop.run_until_real([&] { return net->match_id == local.match_of("vila_serra"); }));
    const auto character = local.characters().character(me.user_id);
    ASSERT_TRUE(character);
    EXPECT_EQ(jstr(*character, "zone_id"), "vila_serra");
    // The new zone welcomes the player on its own map's open ground, and the cover goes.
    ASSERT_TRUE(loop.run_until([&] { return !account->is_loading(); }, 3000, 10));
    EXPECT_EQ(jstr(account->character, "zone_id"), "vila_serra");
}

TEST_F(WorldEntry, AFailedFirstEntryIsShownAndNotRetried) {
    server->on_rpc("join_zone", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok":false,"error":"Zona em manutenção."})");
    });
    go_to_world();
    const std::string expected = TextFormat::fill(Lang::instance().t("Servidor: %s"),
                                                  Lang::instance().server("Zona em manutenção."));
    ASSERT_TRUE(
        loop.run_until_real([&] { return world() && world()->net_line()->text() == expected; }));
    World* w = world();
    EXPECT_TRUE(w->net_line()->is_visible());
    EXPECT_EQ(net->status, "fora da zona");
    loop.run_for(12000, 100);
    EXPECT_FALSE(w->reconnecting());
    EXPECT_EQ(server->rpc_count("join_zone"), 1);
    EXPECT_EQ(w->net_line()->text(), expected);
    // No own player: the cover stays, with its way back.
    EXPECT_TRUE(account->is_loading());
}

namespace {

// A guardian's tower door in the zone: the stand-in's zone map with a guardian added and a story
// whose gate step is the second, laid over the data as a pack.
class WorldDoor : public WorldEntry {
  protected:
    static constexpr int GATE = 1;
    const Vec2i SIDE{30, 20};

    void SetUp() override {
        WorldEntry::SetUp();
        auto text = Vfs::instance().read_data("shared/maps/cidade.tmj");
        ASSERT_TRUE(text);
        Json map = *JsonIo::parse_object(*text);
        for (Json& layer : map["layers"]) {
            if (jstr(layer, "name") != "logic") continue;
            layer["objects"].push_back(
                Json{{"id", 9001},
                     {"type", "npc"},
                     {"x", SIDE.x * 32},
                     {"y", SIDE.y * 32},
                     {"width", 32},
                     {"height", 32},
                     {"properties",
                      Json::array(
                          {Json{{"name", "npc_id"}, {"type", "string"}, {"value", "guarda"}},
                           Json{{"name", "kind"}, {"type", "string"}, {"value", "guardiao_torre"}},
                           Json{{"name", "label"}, {"type", "string"}, {"value", "Guarda"}}})}});
        }
        pack = std::filesystem::temp_directory_path() /
               ("veldrun-door-" + std::to_string(::getpid()) + ".zip");
        ASSERT_TRUE(ZipWriter::write(
            pack,
            {{"shared/maps/cidade.tmj", JsonIo::dump(map)},
             {"shared/data/story.json",
              R"({"acts": [{"steps": [{"id": "s0"}, {"id": "a4_entrega"}, {"id": "s2"}]}]})"}}));
        Vfs::instance().mount(ZipPack::open(pack));
        GameData::instance().reset();
        GameData::instance().load();
        ASSERT_EQ(TowerDoor::step_index(), GATE);
    }
    void TearDown() override {
        WorldEntry::TearDown();
        Vfs::instance().mount(nullptr);
        std::filesystem::remove(pack);
    }
    Vec2i guardian_tile() const {
        for (const ZoneNpc& npc : world()->_map->npcs)
            if (npc.kind == "guardiao_torre") return npc.tile;
        return {-1, -1};
    }
    std::filesystem::path pack;
};

}  // namespace

TEST_F(WorldDoor, AStoryPushPassingTheGateOpensTheDoorWithItsScene) {
    net->story = Json{{"step", GATE}};
    go_to_world();
    until_in_zone();
    TowerDoor* door = world()->tower_door();
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->is_open());
    EXPECT_EQ(guardian_tile(), SIDE + TowerDoor::FRONT);

    server->push_match_data(local.zone_match_id(), op("STORY"), R"({"step": 2})");
    ASSERT_TRUE(loop.run_until_real([&] { return door->is_open(); }));
    // The scene plays: the guardian still stands in front until the door has broken.
    EXPECT_EQ(guardian_tile(), SIDE + TowerDoor::FRONT);
    ASSERT_TRUE(loop.run_until([&] { return guardian_tile() == SIDE; }, 8000));
}

TEST_F(WorldDoor, AZoneEnteredPastTheGateShowsTheDoorOpenAtOnce) {
    net->story = Json{{"step", GATE + 1}};
    go_to_world();
    until_in_zone();
    TowerDoor* door = world()->tower_door();
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->is_open());
    EXPECT_EQ(guardian_tile(), SIDE);
}

// The exploration's last moments: a close request sends the server copy and waits for it, a
// pause or a lost focus writes the file.
TEST_F(WorldEntry, TheCloseRequestSendsTheExploredCellsBeforeTheProgramEnds) {
    Host& host = Host::instance();
    host.reset_quit();
    go_to_world();
    until_in_zone();
    World* w = world();
    ASSERT_TRUE(w->_explored);
    // A far reveal may send at once; one right after it stays behind the server.
    w->_explored->reveal({2, 40});
    loop.run_until_real([] { return false; }, 300);
    const int64_t sent = server->rpc_count("explored_save");
    w->_explored->reveal({60, 2});
    loop.run_until_real([] { return false; }, 300);
    ASSERT_EQ(server->rpc_count("explored_save"), sent);

    host.request_close(0);
    EXPECT_TRUE(host.close_pending());
    EXPECT_FALSE(host.quit_requested()) << "the send is awaited first";
    ASSERT_TRUE(loop.run_until_real([&] {
        host.poll_close();
        return host.quit_requested();
    }));
    EXPECT_EQ(server->rpc_count("explored_save"), sent + 1);
    const std::string id = jstr(account->character, "id");
    EXPECT_EQ(local.maps().bits(id, LocalWorld::ZONE_ID), Exploration::pack(w->_explored->seen));
    host.reset_quit();
}

TEST_F(WorldEntry, APauseOrALostFocusWritesTheExplorationFile) {
    go_to_world();
    until_in_zone();
    World* w = world();
    ASSERT_TRUE(w->_explored);
    const std::string file =
        Exploration::file_name(LocalWorld::ZONE_ID, jstr(account->character, "id"));
    ASSERT_FALSE(file.empty());
    const int width = w->_explored->width;
    auto seen_in_file = [&](Vec2i cell) {
        auto bytes = Vfs::instance().read_user(file);
        const size_t i = size_t(cell.y * width + cell.x);
        return bytes && bytes->size() > i && (*bytes)[i] == 1;
    };
    struct Case {
        const char* notice;
        Vec2i cell;
        void (Host::*notify)();
    };
    // A reveal now writes the file (or finds it written within ten seconds): either way the
    // next ten seconds of reveals wait.
    w->_explored->reveal({40, 40});
    w->_explored->save();
    for (const Case& c : {Case{"pause", {2, 40}, &Host::notify_paused},
                          Case{"focus out", {60, 2}, &Host::notify_focus_out}}) {
        SCOPED_TRACE(c.notice);
        w->_explored->reveal(c.cell);
        // Within ten seconds of the last write the reveal itself does not write.
        ASSERT_FALSE(seen_in_file(c.cell));
        (Host::instance().*c.notify)();
        EXPECT_TRUE(seen_in_file(c.cell));
    }
}

TEST_F(WorldEntry, OnlyShownPlayersScareTheFauna) {
    go_to_world();
    until_in_zone();
    World* w = world();
    ASSERT_NE(w->_me, nullptr);
    const std::vector<Vec2> all = w->_scarers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], w->_me->position());
    w->_me->hide();
    EXPECT_TRUE(w->_scarers().empty());
}

// A server that forgot its tokens (a restart) refuses the refresh: the world stops retrying
// and the player is back at the sign-in with a line that says why.
TEST_F(WorldEntry, ARefusedRefreshEndsTheRetriesAndReturnsToTheSignIn) {
    std::vector<std::string> told;
    NoticeSink::set([&](const std::string& text, uint32_t) { told.push_back(text); });
    go_to_world();
    until_in_zone();
    const auto world_life = world()->lifetime().watch();

    server->forget_tokens();
    server->drop_sockets();
    ASSERT_TRUE(loop.run_until_real([&] { return lost_at >= 0; }));
    drive_until([&] { return account->current_path() == Account::LOGIN_SCENE; }, 30000);
    EXPECT_TRUE(world_life.expired());
    EXPECT_FALSE(net->session.has_value());
    EXPECT_FALSE(Vfs::instance().user_exists(Net::SESSION_FILE));
    EXPECT_EQ(told, std::vector<std::string>{"Your session has ended. Please sign in again."});

    // Nothing retries any more.
    const int64_t upgrades = server->counter("socket_connect");
    const int64_t refreshes = server->refresh_count();
    loop.run_for(30000, 100);
    EXPECT_EQ(server->counter("socket_connect"), upgrades);
    EXPECT_EQ(server->refresh_count(), refreshes);
}
