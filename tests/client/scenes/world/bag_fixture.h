/*
 * Loads four small JSON tables through table() and gives Net an in-memory fake socket, so a
 * derived test can run bag code and read back the requests it made. A test shapes its input with
 * row() or bag_cell(), acts, then calls sent(), which turns a message name into its opcode and
 * filters the fake's record by it. Net is shared by the whole process, so it is reset both before
 * and after each test.
 */
#pragma once
// A small item world for the bag's tests: one item of each kind the bag tells apart, a light
// with its fuels, and a story item with spoken lines; Net's inventory and profile start empty.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/net.h"
#include "engine/io/json.h"
#include "tests/client/core/fake_socket.h"
#include "tests/client/ui/ui_kit_fixture.h"

class BagFixture : public UiKitFixture {
  protected:
    BagFixture() {
        table("items.json", R"({"items": [
            {"id": "faca", "name": "Faca", "category": "weapon", "stats": {"durability": 100}},
            {"id": "jaqueta", "name": "Jaqueta", "category": "armor", "slot": "tronco",
             "stats": {"durability": 50}},
            {"id": "capacete", "name": "Capacete", "category": "armor", "slot": "cabeca"},
            {"id": "machado", "name": "Machado", "category": "tool"},
            {"id": "lanterna", "name": "Lanterna", "category": "tool", "slot": "luz"},
            {"id": "vela", "name": "Vela", "category": "component"},
            {"id": "flecha", "name": "Flecha", "category": "ammo"},
            {"id": "mochila_p", "name": "Mochila P", "category": "backpack"},
            {"id": "ensopado", "name": "Ensopado", "category": "food"},
            {"id": "bandagem", "name": "Bandagem", "category": "consumable"},
            {"id": "carne", "name": "Carne", "category": "ingredient",
             "effect": {"raw_food": true}},
            {"id": "pilha", "name": "Pilha", "category": "food"},
            {"id": "couro", "name": "Couro", "category": "raw"},
            {"id": "carta", "name": "Carta", "category": "quest", "quest": true,
             "story_use": "ler"},
            {"id": "kit_reparo", "name": "Kit", "category": "component"}
        ]})");
        // The two fuel entries differ in shape, one an object keyed by fuel id and the other a
        // plain list; readers must take both.
        table("light.json", R"({"items": {
            "lanterna": {"fuel": {"pilha": 60}},
            "vela": {"fuel": ["pilha"]}
        }})");
        // Of the four entries only the first and last hold both a speaker and a text, so
        // story_pages("carta") gives two pages.
        table("story.json", R"({"item_texts": {
            "carta": [["narrador", "Primeira linha."], ["narrador"], "solta",
                      ["radio", "Segunda linha."]]
        }})");
        table("protocol.json", R"({"opcodes": {"USE_ITEM": 38, "DISCARD": 39, "EQUIP": 41,
            "GROUND": 21, "STORY": 52}})");
        Net::reset();
        Net& net = Net::instance();
        // What the bag sends is read off a socket that talks to nobody.
        net.socket = fake;
        net.match_id = "m1";
    }
    ~BagFixture() override { Net::reset(); }

    // The bodies sent as that message, in order.
    std::vector<Json> sent(std::string_view name) const {
        std::vector<Json> out;
        const int64_t op = GameData::instance().opcode(name);
        // A body that does not parse is kept as null, so the size of the result is still the
        // number of messages sent.
        for (const FakeSocket::Sent& s : fake->sent)
            if (s.op_code == op) out.push_back(JsonIo::parse(s.data).value_or(Json()));
        return out;
    }

    // Members are initialised before the constructor body runs, so the socket exists by the time
    // Net is given it.
    std::shared_ptr<FakeSocket> fake = std::make_shared<FakeSocket>();

    static Json row(int64_t id, const std::string& item, int64_t qty = 1,
                    const std::string& where = "bag") {
        return Json{{"id", id}, {"item_id", item}, {"qty", qty}, {"location", where}};
    }
    // The row id is fixed at 7 and raw_food at false; a test that needs other values writes the
    // payload by hand.
    static Json bag_cell(const std::string& item, const std::string& category) {
        return Json{{"inv_id", 7}, {"item_id", item}, {"category", category}, {"raw_food", false}};
    }
};
