#pragma once
// The character's growth screens on their own: a weapon in the item table, a profession, the
// combat skills and a zone; Net talks to a socket that records what is sent; the profile, stats
// and character start empty; the action bar's slot file is removed before and after.
#include <string>
#include <string_view>
#include <vector>

#include "client/core/account.h"
#include "client/core/net.h"
#include "engine/io/vfs.h"
#include "engine/io/json.h"
#include "tests/client/core/fake_socket.h"
#include "tests/client/ui/ui_kit_fixture.h"
#include "client/ui/ability_slots.h"

class ProgressFixture : public UiKitFixture {
  protected:
    ProgressFixture() {
        table("items.json", R"({"items": [
            {"id": "faca", "name": "Faca", "category": "weapon"}
        ]})");
        table("vocations.json", R"({"vocations": [{"id": "medico", "name": "Médico"}]})");
        table("skills.json", R"({"skills": [
            {"id": "pericia_armas_brancas", "name": "Perícia: Armas brancas", "group": "pericia"},
            {"id": "pericia_arco", "name": "Perícia: Arco e besta", "group": "pericia"},
            {"id": "workshop", "name": "Workshop", "group": "producao"}
        ]})");
        table("world.json", R"({"zones": [{"id": "cidade", "name": "Porto Velho"}]})");
        table("protocol.json", R"({"opcodes": {"ABILITY_UP": 24, "SET_ATTRS": 54}})");
        Vfs::instance().remove_user(AbilitySlots::PATH);
        Net::reset();
        Net& net = Net::instance();
        net.socket = fake;
        net.match_id = "m1";
        Account::instance().character = Json::object();
    }
    ~ProgressFixture() override {
        Account::instance().character = Json::object();
        Net::reset();
        Vfs::instance().remove_user(AbilitySlots::PATH);
    }

    // A new profile from the server.
    void profile(const Json& p) {
        Net& net = Net::instance();
        net.my_profile = p;
        net.profile_changed.emit(net.my_profile);
    }
    // The bodies sent as that message, in order.
    std::vector<Json> sent(std::string_view name) const {
        std::vector<Json> out;
        const int64_t op = GameData::instance().opcode(name);
        for (const FakeSocket::Sent& s : fake->sent)
            if (s.op_code == op) out.push_back(JsonIo::parse(s.data).value_or(Json()));
        return out;
    }
    Control* host() {
        Control* h = add_root<Control>();
        h->set_size({640, 360});
        return h;
    }

    std::shared_ptr<FakeSocket> fake = std::make_shared<FakeSocket>();
};
