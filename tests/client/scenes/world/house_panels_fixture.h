/*
 * Puts a known housing table, clock, language and socket into the process-wide singletons before
 * each test and restores the clock, language and game data afterwards. Tests feed state in through
 * set_house() and set_bag(), which store a record in Net and then emit the signal that open
 * screens redraw on. What a screen does comes back by two ways: house_sends() reads the realtime
 * messages kept by the fake socket, and the static finders read the texts and buttons in the node
 * tree. Storage calls are answered from one shared field that a test may change at will.
 */
#pragma once
// The house's room and worker screens against a small housing table, a recipe table and items
// of known tiers: a signed-in Net whose storage calls the test scripts and whose realtime sends
// a fake socket keeps, the house record and bag the test sets, and finders for the shown texts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "engine/core/clock.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/client/core/fake_socket.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/house_fixture.h"
#include "tests/client/scenes/world/npc_screen_fixture.h"

class HousePanelsTest : public NpcScreenTest {
  protected:
    // 2026-01-01 00:00:00 UTC.
    static constexpr int64_t NOW_MS = 1767225600000;

    void SetUp() override {
        NpcScreenTest::SetUp();
        // Wage hours are counted from the current time, so the clock is held at NOW_MS and the
        // expected hours stay exact.
        Clock::set_manual(0, NOW_MS);
        Lang::instance().set_language("pt", false);
        GameData& data = GameData::instance();
        data.housing = house_fixture::table();
        // The outer list goes by tier: a piece at tier 0 needs 10 "tabua" and 4 "tijolo", and one
        // at tier 1 needs 5 "barra_ferro" to reach tier 2. There is no third entry, matching the
        // two tier names of the table.
        data.housing["costs"] = Json::parse(
            R"({"oficina_casa": [[["tabua", 10], ["tijolo", 4]], [["barra_ferro", 5]]]})");
        data.housing["worker"] = Json{{"contract", 500}, {"daily", 50}};
        data.items = Json::parse(R"([
            {"id": "tabua", "name": "Tábua"}, {"id": "tijolo", "name": "Tijolo"},
            {"id": "barra_ferro", "name": "Barra de Ferro", "tier": 1},
            {"id": "kit", "name": "Kit", "tier": 1}, {"id": "placa", "name": "Placa", "tier": 2},
            {"id": "cadeira_madeira", "name": "Cadeira de Madeira"},
            {"id": "mesa_madeira", "name": "Mesa de Madeira"}])");
        // Two recipes belong to the workshop's station, with outputs of tier 1 and tier 2, and the
        // second has no "time_s". The third belongs to another station.
        data.recipes = Json::parse(R"([
            {"id": "r_kit", "station": "oficina", "output": ["kit", 1],
             "inputs": [["tabua", 2], ["tijolo", 1]], "time_s": 20},
            {"id": "r_placa", "station": "oficina", "output": ["placa", 1],
             "inputs": [["barra_ferro", 1]]},
            {"id": "r_bolo", "station": "cozinha", "output": ["tabua", 1], "inputs": []}])");
        Net& net = Net::instance();
        // The socket is shared with the fixture, so the messages sent through Net can be read from
        // `fake`.
        net.socket = fake;
        net.match_id = "m1";
        storage = Json{{"ok", true},
                       {"storage", Json::array()},
                       {"bag", Json::array()},
                       {"storage_slots", 20},
                       {"bag_slots", 20}};
        // The handler captures `this` and reads `storage` at the moment of the call, so a value
        // assigned after SetUp is what the next call returns.
        for (const char* id : {"storage_get", "storage_move", "storage_take_all"})
            script(id, [this](const Json&) { return storage; });
    }
    void TearDown() override {
        // These singletons outlive the test; a clock left in manual mode would stand still for the
        // tests that follow.
        Clock::set_real();
        Lang::instance().reset();
        GameData::instance().reset();
        NpcScreenTest::TearDown();
    }

    // A house of the test layout: rooms 0 and 1 bought, room 0 with the workshop at tier 1 and
    // a worker, room 1 without a workshop.
    static Json house() {
        // The worker's "paid_until" lies 18,000,000 ms after NOW_MS, which is 5 hours. Every call
        // parses a new record, so a test can edit its copy freely.
        return Json::parse(R"({"layout": "lay", "rooms": 2, "jeweler": false,
          "tiers": [1, 0, 0, 0], "bonus": 0,
          "data": {"main": {"cadeira": "cadeira_madeira"},
            "rooms": [{"ws": "oficina_casa",
                       "pieces": [{"tier": 1}, {"tier": 1}, {"tier": 1}],
                       "worker": {"running": false, "queue": [], "made": 3,
                                  "paid_until": 1767243600000}},
                      {"ws": null, "pieces": []}]}})");
    }
    void set_house(Json h) {
        // The record is stored before the signal goes out, because listeners read it from Net and
        // would otherwise draw the old one.
        Net::instance().house = std::move(h);
        Net::instance().house_changed.emit();
    }
    void set_bag(Json rows) {
        Net::instance().inventory = std::move(rows);
        Net::instance().inventory_changed.emit();
    }
    static Json bag_row(int64_t id, const char* item, int64_t qty) {
        return Json{{"id", id}, {"item_id", item}, {"qty", qty}, {"location", "bag"}};
    }

    // The "HOUSE" bodies sent so far, oldest first.
    std::vector<std::string> house_sends() const {
        std::vector<std::string> out;
        for (const FakeSocket::Sent& s : fake->sent)
            if (s.op_code == GameData::instance().opcode("HOUSE")) out.push_back(s.data);
        return out;
    }
    // Every shown text under the node, in tree order (labels and buttons).
    static std::vector<std::string> texts(Node* root) {
        std::vector<std::string> out;
        std::function<void(Node*)> walk = [&](Node* n) {
            for (const auto& c : n->children()) {
                // Rows replaced by a redraw may still be in the tree, and counting them would
                // break tests that expect a text exactly once.
                if (c->is_queued_for_deletion()) continue;
                if (auto* l = dynamic_cast<Label*>(c.get())) out.push_back(l->text());
                if (auto* b = dynamic_cast<Button*>(c.get())) out.push_back(b->text());
                walk(c.get());
            }
        };
        walk(root);
        return out;
    }
    static bool shows(Node* root, std::string_view text) {
        for (const std::string& s : texts(root))
            if (s == text) return true;
        return false;
    }
    static Button* button(Node* root, std::string_view text) {
        Button* found = nullptr;
        std::function<void(Node*)> walk = [&](Node* n) {
            for (const auto& c : n->children()) {
                if (c->is_queued_for_deletion()) continue;
                // The walk goes on after a match, so with equal texts the last button in tree
                // order is returned, and null if there is none. The tree owns the button, and a
                // redraw may remove it.
                if (auto* b = dynamic_cast<Button*>(c.get()); b && b->text() == text) found = b;
                walk(c.get());
            }
        };
        walk(root);
        return found;
    }

    std::shared_ptr<FakeSocket> fake = std::make_shared<FakeSocket>();
    Json storage;
};
